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
#include "mariasetup.h"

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
        if (readConnection(named, server))
            applyBenchSetUp(server.host, server.port, server.user, server.password);
        return server;
    }
    const QString folder = BenchVisits::cacheFolder() + QStringLiteral("/mariadb-server");
    const QString connection = folder + QStringLiteral("/connection");
    const bool kept = QFile::exists(connection) && startTestServer(QStringLiteral("restart"), folder);
    if ((kept || startTestServer(QStringLiteral("start"), folder)) && readConnection(connection, server)) {
        server.startedIn = folder;
        server.connectionFile = connection;
        applyBenchSetUp(server.host, server.port, server.user, server.password);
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
