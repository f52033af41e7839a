#pragma once
// The engine's own client on a harness database, for the floors the
// benchmarks print beside the layer's figures: the sqlite3 shell with the
// layer's Swedish collation and functions loaded (ZZ_SQLITE_SWEDISH), or the
// mariadb client with the database's options in a private file (the password
// stays out of the command line).
#include "clientrun.h"
#include "dbharness.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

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
        BenchEngines::writeClientOptions(target_, db.hostName(), db.port(), db.userName(), db.password(),
                                         db.databaseName());
    }

    // Wall seconds of one client run of the script, its output thrown away;
    // -1 when it failed (the client's errors on stderr).
    double run(const QString& script) const
    {
        return BenchEngines::timeClientRun(engine_ == DbHarness::Engine::Sqlite ? BenchEngines::Engine::Sqlite
                                                                                : BenchEngines::Engine::MariaDb,
                                           target_, script);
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
