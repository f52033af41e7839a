#pragma once
// One timed run of a script in the engine's own client (the sqlite3 shell
// with the layer's Swedish collation and functions loaded from
// ZZ_SQLITE_SWEDISH, or the mariadb client on an option file), and the
// option file itself: the password stays out of the command line.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdio>

namespace BenchEngines {

enum class Engine { Sqlite, MariaDb };

inline QString engineName(Engine e) { return e == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("mariadb"); }

// The mariadb client's options in a file only its owner reads.
inline void writeClientOptions(const QString& file, const QString& host, int port, const QString& user,
                               const QString& password, const QString& database)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=%4\ndatabase=%5\n")
                    .arg(host)
                    .arg(port)
                    .arg(user, password, database)
                    .toUtf8());
    }
}

// Starts the client on the target (sqlite: the database file; mariadb: the
// option file) with the script as its input, its output thrown away; false
// when it did not start. The caller waits for it or lets it run beside.
inline bool startClientRun(QProcess& p, Engine engine, const QString& target, const QString& script)
{
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::SeparateChannels);
    if (engine == Engine::Sqlite)
        p.start(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                             QStringLiteral(".load " ZZ_SQLITE_SWEDISH " sqlite3_extension_init"),
                                             target });
    else
        p.start(QStringLiteral("mariadb"), { QStringLiteral("--defaults-file=") + target });
    if (!p.waitForStarted(10000))
        return false;
    p.write(script.toUtf8());
    p.closeWriteChannel();
    return true;
}

// Wall seconds of one client run of the script on the target, its output
// thrown away; -1 when it failed, the client's errors on stderr after the prefix.
inline double timeClientRun(Engine engine, const QString& target, const QString& script, const char* prefix = "")
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    if (!startClientRun(p, engine, target, script))
        return -1;
    if (!p.waitForFinished(-1))
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QByteArray errors = p.readAllStandardError();
    if (p.exitCode() != 0 || !errors.trimmed().isEmpty()) {
        std::fprintf(stderr, "%s%s client: %s\n", prefix, qPrintable(engineName(engine)), errors.constData());
        return -1;
    }
    return seconds;
}

} // namespace BenchEngines
