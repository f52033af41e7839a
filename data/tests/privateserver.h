#pragma once
// A MariaDB server of the test's own (scripts/mariadb-test-server in a
// folder of the test), for tests that stop and restart it under the data
// module without disturbing the shared server of the other tests.
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>

namespace PrivateServer {

// "start", "stop" or "restart" (same port and data) on the folder.
inline bool script(const QString& scriptPath, const QString& verb, const QString& folder, QString* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(scriptPath, { verb, folder });
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// The key=value lines of the server's connection file.
inline QMap<QString, QString> connection(const QString& path)
{
    QMap<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return out;
}

} // namespace PrivateServer
