// A second desk for the clipboard test: "paste" waits for layout objects on
// the system clipboard and prints what it took; "copy <file>" puts the lines
// of a file there and keeps them until its input closes.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "layout/layoutclipboard.h"

// Exits with 0 when the job is done, 1 when nothing could be pasted in time, 2 for an unknown word
// or a file that cannot be opened, and 3 when the lines make no clipboard text.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.value(1) == QLatin1String("paste")) {
        QElapsedTimer clock;
        clock.start();
        LayoutClipboardContent content;
        QString error;
        while (ReadLayoutClipboardText(SystemClipboardText(), &content, &error) != ClipboardRead::Ok) {
            if (clock.elapsed() > 10000) {
                out << "nothing pasted\n";
                return 1;
            }
            // No event loop runs in this branch, so news of a changed clipboard can come in only
            // through this call.
            app.processEvents();
            QThread::msleep(50);
        }
        out << "source " << content.source << '\n';
        for (const QString& line : content.lines)
            out << "line " << line << '\n';
        for (const auto& [dat, bytes] : content.pictures)
            out << "picture " << dat << ' ' << QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() << '\n';
        return 0;
    }
    if (args.value(1) == QLatin1String("copy")) {
        QFile file(args.value(2));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n"), Qt::SkipEmptyParts);
        QString text;
        QString error;
        if (!LayoutClipboardText(QStringLiteral("4711"), lines, {}, &text, &error))
            return 3;
        SetSystemClipboardText(text);
        out << "ready\n";
        // The stream buffers, so without this the process waiting for the word would not see it
        // while the loop below runs.
        out.flush();
        // Descriptor 0 also turns readable when the other end closes, so end of input ends the
        // loop; a single byte of input does the same.
        QSocketNotifier input(0, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        return app.exec();
    }
    return 2;
}
