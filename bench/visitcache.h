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
#include <QSqlQuery>
#include <QString>
#include <QTime>

#include <cstdio>

#include "benchlock.h"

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

// Runs bench_visits just far enough for it to generate the SQLite database
// of the scale (the benchmark's own by default).
inline bool generate(const QString& file, QString* why, int current = currentVisits(), int earlier = earlierVisits())
{
    const QString program = QStringLiteral(ZZ_BINARY_DIR "/bench/bench_visits");
    if (!QFileInfo(program).isExecutable()) {
        *why = QStringLiteral("%1 is not built; it generates the database").arg(program);
        return false;
    }
    std::fprintf(stderr, "generating %s with bench_visits ...\n", qPrintable(file));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZZ_BENCH_ENGINES"), QStringLiteral("sqlite"));
    env.insert(QStringLiteral("ZZ_BENCH_VISITS_CURRENT"), QString::number(current));
    env.insert(QStringLiteral("ZZ_BENCH_VISITS_EARLIER"), QString::number(earlier));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, { QStringLiteral("--benchmark_filter=TabCounts/sqlite") });
    if (!process.waitForFinished(-1) || !isGenerated(file)) {
        *why = QStringLiteral("bench_visits did not generate %1").arg(file);
        return false;
    }
    return true;
}

} // namespace BenchVisits
