#pragma once
// The one set-up every MariaDB benchmark runs its server with, whoever
// started the server: a site of this size gives its server more than a test
// server's 64 MB of buffer pool, which would read each statement from the
// disk.
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <cstdio>

namespace BenchEngines {

struct Server {
    QString connectionFile;
    QString host, user, password;
    int port = 0;
    QString startedIn; // the folder of a server the bench started
};

// Host, port, user and password from a server's connection file; true when it names a server.
inline bool readConnection(const QString& file, Server& server)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const QString key = line.section(u'=', 0, 0);
        const QString value = line.section(u'=', 1);
        if (key == QLatin1String("host"))
            server.host = value;
        else if (key == QLatin1String("port"))
            server.port = value.toInt();
        else if (key == QLatin1String("user"))
            server.user = value;
        else if (key == QLatin1String("password"))
            server.password = value;
    }
    return !server.host.isEmpty() && server.port > 0;
}

inline constexpr qint64 kBenchBufferPoolBytes = 1073741824;

// Gives the server of host and port the benchmarks' set-up, as the user
// (who may set the server's variables); says on stderr what it runs with.
inline void applyBenchSetUp(const QString& host, int port, const QString& user, const QString& password)
{
    const QString name = QStringLiteral("bench-set-up");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(host);
        db.setPort(port);
        db.setUserName(user);
        db.setPassword(password);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET GLOBAL innodb_buffer_pool_size = %1").arg(kBenchBufferPoolBytes));
            if (q.exec(QStringLiteral("SELECT @@innodb_buffer_pool_size")) && q.next())
                std::fprintf(stderr, "MariaDB on port %d: buffer pool of %lld MB\n", port,
                             static_cast<long long>(q.value(0).toLongLong() >> 20));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The same for the server a connection file names (ZZ_MARIADB_CONNECTION's), if any.
inline void applyBenchSetUpOf(const QString& connectionFile)
{
    Server server;
    if (!connectionFile.isEmpty() && readConnection(connectionFile, server))
        applyBenchSetUp(server.host, server.port, server.user, server.password);
}

} // namespace BenchEngines
