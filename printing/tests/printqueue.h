#pragma once
// The test print queue (CUPS with a cups-pdf queue) that ctest starts: its
// connection file's values and the PDFs its backend writes.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThread>

namespace PrintQueue {

// A value of the fixture's connection file ("queue", "pdfdir"); empty
// when the fixture is not running.
inline QString connectionValue(const QString& key)
{
    QFile file(qEnvironmentVariable("ZZ_CUPS_CONNECTION"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

inline QStringList queuedPdfs()
{
    return QDir(connectionValue(QStringLiteral("pdfdir"))).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
}

// The PDF the queue's backend writes for the next job: one not in "before",
// once complete. Empty after a minute without one.
inline QString waitForQueuedPdf(const QStringList& before)
{
    const QString folder = connectionValue(QStringLiteral("pdfdir"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        const QStringList now = QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
        for (const QString& name : now) {
            if (!before.contains(name)) {
                const QString file = folder + QLatin1Char('/') + name;
                // cups-pdf writes the file and then closes it; wait for a stable size.
                qint64 size = -1;
                while (timer.elapsed() < 60000) {
                    const qint64 current = QFileInfo(file).size();
                    if (current > 0 && current == size)
                        return file;
                    size = current;
                    QThread::msleep(300);
                }
            }
        }
        QThread::msleep(200);
    }
    return {};
}

} // namespace PrintQueue
