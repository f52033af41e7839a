#pragma once
// The engines the visit benchmarks run on and the MariaDB server they use:
// the one ZZ_MARIADB_CONNECTION names, or one of their own started with
// scripts/mariadb-test-server.
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "benchlock.h"
#include "clientrun.h"

namespace BenchEngines {

// Both engines, or the one ZZ_BENCH_ENGINES names (sqlite or mariadb).
inline QList<Engine> enginesToRun()
{
    const QString only = qEnvironmentVariable("ZZ_BENCH_ENGINES");
    if (only == QLatin1String("sqlite"))
        return { Engine::Sqlite };
    if (only == QLatin1String("mariadb"))
        return { Engine::MariaDb };
    return { Engine::Sqlite, Engine::MariaDb };
}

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

// scripts/mariadb-test-server with the command ("start", "restart") on the folder; true when it succeeded.
inline bool startTestServer(const QString& command, const QString& folder)
{
    QProcess start;
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.start(QStringLiteral(ZZ_SOURCE_DIR "/scripts/mariadb-test-server"), { command, folder });
    return start.waitForFinished(180000) && start.exitCode() == 0;
}

// Stops the server when the bench started it.
inline void stopTestServer(const Server& server)
{
    if (!server.startedIn.isEmpty())
        QProcess::execute(QStringLiteral(ZZ_SOURCE_DIR "/scripts/mariadb-test-server"), { QStringLiteral("stop"), server.startedIn });
}

// The server of the benchmarks' cache: the one ZZ_MARIADB_CONNECTION names,
// else the cache's own, started again on its data when it has some (the
// generated databases stay between runs), else started afresh. Asked once
// per run; no port when there is none.
inline bool& cacheServerAsked()
{
    static bool asked = false;
    return asked;
}

inline Server& cacheServer()
{
    static Server server;
    if (cacheServerAsked())
        return server;
    cacheServerAsked() = true;
    const QString named = qEnvironmentVariable("ZZ_MARIADB_CONNECTION");
    if (!named.isEmpty()) {
        server.connectionFile = named;
        readConnection(named, server);
        return server;
    }
    const QString folder = BenchVisits::cacheFolder() + QStringLiteral("/mariadb-server");
    const QString connection = folder + QStringLiteral("/connection");
    const bool kept = QFile::exists(connection) && startTestServer(QStringLiteral("restart"), folder);
    if ((kept || startTestServer(QStringLiteral("start"), folder)) && readConnection(connection, server)) {
        server.startedIn = folder;
        server.connectionFile = connection;
        // One set-up for every benchmark: a site of this size gives its
        // server more than the test server's 64 MB of buffer pool, which
        // would read each statement from the disk.
        QProcess::execute(QStringLiteral("mariadb"), { QStringLiteral("--no-defaults"),
                                                       QStringLiteral("--socket=") + folder + QStringLiteral("/mysqld.sock"),
                                                       QStringLiteral("-uroot"), QStringLiteral("-e"),
                                                       QStringLiteral("SET GLOBAL innodb_buffer_pool_size = 1073741824") });
    }
    return server;
}

// Writes the ODBC ini file naming one MariaDB data source per scale (prefix
// followed by the scale) on the server, each on database(scale), readable by
// its owner only, and points the ODBC layer at it; false when it cannot be written.
template <typename DatabaseOf>
inline bool writeOdbcSources(const QString& file, const Server& server, const QString& prefix, const QList<int>& scales,
                             DatabaseOf database)
{
    QString ini = QStringLiteral("[ODBC Data Sources]\n");
    for (const int scale : scales)
        ini += QStringLiteral("%1%2=MariaDB\n").arg(prefix).arg(scale);
    for (const int scale : scales) {
        ini += QStringLiteral("\n[%1%2]\nDriver=MariaDB\nServer=%3\nPort=%4\nDatabase=%5\nUser=%6\nPassword=%7\n")
                   .arg(prefix)
                   .arg(scale)
                   .arg(server.host)
                   .arg(server.port)
                   .arg(database(scale), server.user, server.password);
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(ini.toUtf8());
    f.close();
    qputenv("ODBCINI", QFile::encodeName(file));
    return true;
}

} // namespace BenchEngines
