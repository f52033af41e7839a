#pragma once
// The engine's own client on a harness database, for the floors the
// benchmarks print beside the layer's figures: the sqlite3 shell with the
// layer's Swedish collation and functions loaded (ZZ_SQLITE_SWEDISH), or the
// mariadb client with the database's options in a private file (the password
// stays out of the command line).
#include "dbharness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

class EngineClient {
public:
    explicit EngineClient(const DbHarness::TestDatabase& t) : engine_(t.engine())
    {
        const QSqlDatabase db = t.db();
        if (engine_ == DbHarness::Engine::Sqlite) {
            target_ = db.databaseName();
            return;
        }
        dir_ = std::make_unique<QTemporaryDir>();
        target_ = dir_->filePath(QStringLiteral("client.cnf"));
        QFile f(target_);
        if (f.open(QIODevice::WriteOnly)) {
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=%4\ndatabase=%5\n")
                        .arg(db.hostName())
                        .arg(db.port())
                        .arg(db.userName(), db.password(), db.databaseName())
                        .toUtf8());
        }
    }

    // Wall seconds of one client run of the script, its output thrown away;
    // -1 when it failed (the client's errors on stderr).
    double run(const QString& script) const
    {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setProcessChannelMode(QProcess::SeparateChannels);
        if (engine_ == DbHarness::Engine::Sqlite)
            p.start(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                                 QStringLiteral(".load " ZZ_SQLITE_SWEDISH " sqlite3_extension_init"),
                                                 target_ });
        else
            p.start(QStringLiteral("mariadb"), { QStringLiteral("--defaults-file=") + target_ });
        QElapsedTimer timer;
        timer.start();
        if (!p.waitForStarted(10000))
            return -1;
        p.write(script.toUtf8());
        p.closeWriteChannel();
        if (!p.waitForFinished(-1))
            return -1;
        const double seconds = timer.nsecsElapsed() / 1e9;
        const QByteArray errors = p.readAllStandardError();
        if (p.exitCode() != 0 || !errors.trimmed().isEmpty()) {
            std::fprintf(stderr, "%s client: %s\n", qPrintable(DbHarness::engineName(engine_)), errors.constData());
            return -1;
        }
        return seconds;
    }

    // The client's start-up and connection alone: the best of a few runs.
    double startup() const
    {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const double t = run(QStringLiteral("SELECT 1;\n"));
            if (t >= 0)
                best = qMin(best, t);
        }
        return best;
    }

private:
    DbHarness::Engine engine_;
    QString target_; // sqlite: the file; mariadb: the option file
    std::unique_ptr<QTemporaryDir> dir_;
};
