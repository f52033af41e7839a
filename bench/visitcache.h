#pragma once
// The generated visit database that the desk benchmarks share: bench_visits
// makes it once into a cache folder, the others copy it.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTime>

#include <cstdio>

#include "benchlock.h"
#include "data/connections.h"
#include "data/searchindexes.h"

namespace BenchVisits {

// The day bench_visits generates its visits around.
inline const QDate kToday(2024, 5, 3);
inline const QTime kNow(9, 30);

// The scale the benchmarks run at: ZZ_BENCH_VISITS_CURRENT and ZZ_BENCH_VISITS_EARLIER.
inline int currentVisits() { return envInt("ZZ_BENCH_VISITS_CURRENT", 200000); }
inline int earlierVisits() { return envInt("ZZ_BENCH_VISITS_EARLIER", 2000000); }

inline QString cacheFile(int current, int earlier)
{
    return cacheFolder() + QStringLiteral("/visits_%1_%2.sqlite").arg(current).arg(earlier);
}

inline QString cacheFile() { return cacheFile(currentVisits(), earlierVisits()); }

inline bool isGenerated(const QString& file)
{
    if (!QFileInfo::exists(file))
        return false;
    bool complete = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-probe"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            complete
                = q.exec(QStringLiteral("SELECT Value FROM BenchInfo WHERE Name = 'complete'")) && q.next();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-probe"));
    return complete;
}

// Runs bench_visits just far enough for it to generate the database of the
// scale on the engine ("sqlite", or "mariadb" on the server the connection
// file names).
inline bool runGenerator(const QString& engine, int current, int earlier, const QString& mariaConnection, QString* why)
{
    const QString program = QStringLiteral(ZZ_BINARY_DIR "/bench/bench_visits");
    if (!QFileInfo(program).isExecutable()) {
        *why = QStringLiteral("%1 is not built; it generates the database").arg(program);
        return false;
    }
    std::fprintf(stderr, "generating %d current and %d earlier visits on %s with bench_visits ...\n", current, earlier,
                 qPrintable(engine));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZZ_BENCH_ENGINES"), engine);
    env.insert(QStringLiteral("ZZ_BENCH_VISITS_CURRENT"), QString::number(current));
    env.insert(QStringLiteral("ZZ_BENCH_VISITS_EARLIER"), QString::number(earlier));
    if (!mariaConnection.isEmpty())
        env.insert(QStringLiteral("ZZ_MARIADB_CONNECTION"), mariaConnection);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, { QStringLiteral("--benchmark_filter=TabCounts/") + engine });
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        *why = QStringLiteral("bench_visits did not generate the %1 database").arg(engine);
        return false;
    }
    return true;
}

// The SQLite database of the scale (the benchmark's own by default).
inline bool generate(const QString& file, QString* why, int current = currentVisits(), int earlier = earlierVisits())
{
    if (!runGenerator(QStringLiteral("sqlite"), current, earlier, QString(), why))
        return false;
    if (!isGenerated(file)) {
        *why = QStringLiteral("bench_visits did not generate %1").arg(file);
        return false;
    }
    return true;
}

// Whether the visit tables' words are of the form an opening makes (a
// prepared SQLite connection).
inline bool visitWordsCurrent(const QSqlDatabase& db)
{
    for (const char* table : { "Besokare", "BesArc", "BesOld" }) {
        if (SqliteVisitWordsToMake(db, QString::fromLatin1(table)))
            return false;
    }
    return true;
}

// The search indexes that the desk builds at its first opening of a database
// (minutes at this size), built once into the cached file, so that every copy
// of it opens as a desk's database does from its second start on.
inline bool carriesSearchIndexes(const QString& file, QString* why)
{
    const QString name = QStringLiteral("bench-index");
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QString error;
        if (!db.open() || !PrepareConnection(db, &error)) {
            *why = QStringLiteral("cannot open %1: %2").arg(file, error.isEmpty() ? db.lastError().text() : error);
        } else {
            QSqlQuery q(db);
            const bool marked = q.exec(QStringLiteral("SELECT Value FROM BenchInfo WHERE Name = 'indexed'")) && q.next();
            q.finish();
            // Words of an older form are made afresh once here too, not at every copy's opening.
            done = marked && visitWordsCurrent(db);
            if (!done) {
                std::fprintf(stderr, "building the search indexes of %s once ...\n", qPrintable(file));
                done = EnsureSearchIndexes(db, &error)
                    && (marked || q.exec(QStringLiteral("INSERT INTO BenchInfo VALUES ('indexed', '1')")));
                if (!done)
                    *why = QStringLiteral("cannot index %1: %2").arg(file, error.isEmpty() ? q.lastError().text() : error);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

} // namespace BenchVisits
