// A second designer for the clipboard test: "paste" waits for layout objects
// on the system clipboard and prints what it took, with the picture that came
// along for other programs; "copy" puts a text and a picture object there and
// keeps them until its input closes.
#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextStream>
#include <QThread>

#include "editor/designerclipboard.h"
#include "layout/layoutclipboard.h"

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
        // The offer is tested first, so the text is parsed only when layout objects are there. The
        // loop ends with content filled by a successful read.
        while (!ClipboardOfferOf(QGuiApplication::clipboard()->mimeData()).layoutObjects
            || ReadLayoutClipboardText(QGuiApplication::clipboard()->text(), &content, &error) != ClipboardRead::Ok) {
            // Checked after a failed try, so even a slow start gets one attempt before the 15
            // seconds count.
            if (clock.elapsed() > 15000) {
                out << "nothing pasted\n";
                return 1;
            }
            // No event loop runs in this branch, so clipboard notices from the platform are
            // handled only here.
            app.processEvents();
            QThread::msleep(50);
        }
        for (const QString& line : content.lines)
            out << "line " << line << '\n';
        for (const auto& [dat, bytes] : content.pictures)
            out << "picture " << dat << ' ' << QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() << '\n';
        // Without a picture on the clipboard the cast gives a null image and the line reads "image
        // 0x0".
        const QImage image = qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
        out << "image " << image.width() << 'x' << image.height() << '\n';
        return 0;
    }
    if (args.value(1) == QLatin1String("copy")) {
        QImage picture(5, 7, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const QStringList lines { QStringLiteral("typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tdatFrån peer"),
            QStringLiteral("typfim\tlft2,00\ttop8,00\twid5,00\thei7,00\trat1\tang0\tdatgreen.png") };
        QString error;
        // The callback ignores the name it is asked for and returns the one PNG; bytes lives until
        // main returns, so the reference stays valid.
        std::unique_ptr<QMimeData> data = CopyMimeData(QStringLiteral("2"), lines, [&bytes](const QString&) { return bytes; }, &error);
        if (!data)
            return 3;
        // The clipboard takes ownership, hence the release.
        QGuiApplication::clipboard()->setMimeData(data.release());
        out << "ready\n";
        // A piped output is buffered; without the flush the waiting process would not see "ready"
        // while the event loop runs.
        out.flush();
        // Descriptor 0 also becomes readable at end of input, so closing it quits; so does any
        // input sent.
        QSocketNotifier input(0, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        return app.exec();
    }
    return 2;
}
