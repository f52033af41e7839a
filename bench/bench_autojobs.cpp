// The automatic archive of 100,000 checked-out visits, on SQLite and on
// MariaDB: the rows moved per second by one run of the jobs on its own
// connection, as the hourly run does it. MariaDB needs the test server
// (scripts/mariadb-test-server start DIR; ZZ_MARIADB_CONNECTION=DIR/connection).
#include "data/autojobs.h"
#include "data/connections.h"
#include "data/dbschema.h"
#include "foundation/paths.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kVisits = 100000;
constexpr int kRowsPerInsert = 500;

struct BenchDatabase {
    QSqlDatabase db;
    QString name;
    QString dropName; // the MariaDB database made for the run
    std::unique_ptr<QTemporaryDir> dir;
    QString error;

    ~BenchDatabase()
    {
        if (!dropName.isEmpty()) {
            QSqlQuery(db).exec(QStringLiteral("DROP DATABASE %1").arg(dropName));
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

bool openSqlite(BenchDatabase& b)
{
    b.dir = std::make_unique<QTemporaryDir>();
    b.name = QStringLiteral("bench-sqlite");
    b.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), b.name);
    b.db.setDatabaseName(b.dir->filePath(QStringLiteral("bench.sqlite")));
    return OpenDatabase(b.db, &b.error);
}

bool openMariaDb(BenchDatabase& b)
{
    QFile f(qEnvironmentVariable("ZZ_MARIADB_CONNECTION"));
    if (!f.open(QIODevice::ReadOnly)) {
        b.error = QStringLiteral("set ZZ_MARIADB_CONNECTION to a test server's connection file");
        return false;
    }
    QMap<QString, QString> server;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0)
            server.insert(line.left(eq), line.mid(eq + 1));
    }
    b.name = QStringLiteral("bench-mariadb");
    b.db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), b.name);
    b.db.setHostName(server.value(QStringLiteral("host")));
    b.db.setPort(server.value(QStringLiteral("port")).toInt());
    b.db.setUserName(server.value(QStringLiteral("user")));
    b.db.setPassword(server.value(QStringLiteral("password")));
    b.db.setDatabaseName(server.value(QStringLiteral("database")));
    if (!OpenDatabase(b.db, &b.error))
        return false;
    const QString database = QStringLiteral("zz_bench_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QSqlQuery q(b.db);
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_swedish_ci").arg(database))) {
        b.error = q.lastError().text();
        return false;
    }
    b.dropName = database;
    q = QSqlQuery();
    b.db.close();
    b.db.setDatabaseName(database);
    return OpenDatabase(b.db, &b.error);
}

// The visit tables with kVisits current visits checked out long ago.
bool fill(BenchDatabase& b)
{
    const QString created = CreateTables(QStringLiteral("Besokare\tBesArc\tBesOld\tAnt\tLog\tWork"), b.db);
    if (!created.isEmpty() && created != QLatin1String("-1")) {
        b.error = created;
        return false;
    }
    QSqlQuery q(b.db);
    if (!b.db.transaction())
        return false;
    for (int first = 0; first < kVisits; first += kRowsPerInsert) {
        QStringList rows;
        for (int i = first; i < qMin(first + kRowsPerInsert, kVisits); ++i)
            rows << QStringLiteral("('%1', '%1', 'Berg', 'Anna', '3', '2020-01-02 08:00', '2020-01-02 09:00')")
                        .arg(i + 1, 6, 10, QLatin1Char('0'));
        if (!q.exec(QStringLiteral("INSERT INTO Besokare (ID, ID_PERSON, ENAMN, FNAMN, STATUS, CHECKIN, CHECKUT) VALUES ")
                    + rows.join(QLatin1Char(',')))) {
            b.error = q.lastError().text();
            b.db.rollback();
            return false;
        }
    }
    return b.db.commit();
}

// The floor: the same rows moved by the toolkit's bare statements, one
// INSERT ... SELECT and one DELETE in one transaction; rows per second.
double bareMoveRowsPerSecond(bool (*open)(BenchDatabase&))
{
    BenchDatabase b;
    if (!open(b) || !fill(b))
        return -1;
    const QString condition = QStringLiteral("CHECKUT IS NOT NULL AND CHECKUT <> '' AND CHECKUT <= '2020-03-01 23:59'");
    QStringList columns;
    const QSqlRecord record = b.db.record(QStringLiteral("BesArc"));
    const QSqlRecord source = b.db.record(QStringLiteral("Besokare"));
    for (int i = 0; i < record.count(); ++i) {
        if (source.indexOf(record.fieldName(i)) >= 0)
            columns << record.fieldName(i);
    }
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q(b.db);
    if (!b.db.transaction()
        || !q.exec(QStringLiteral("INSERT INTO BesArc (%1) SELECT %1 FROM Besokare WHERE %2").arg(columns.join(u','), condition))
        || q.numRowsAffected() != kVisits || !q.exec(QStringLiteral("DELETE FROM Besokare WHERE %1").arg(condition))
        || !b.db.commit())
        return -1;
    return kVisits / (timer.nsecsElapsed() / 1e9);
}

void archive(benchmark::State& state, bool (*open)(BenchDatabase&))
{
    // Measured first, on a database of its own that is gone before the run's.
    const double floor = bareMoveRowsPerSecond(open);
    for (auto _ : state) {
        state.PauseTiming();
        BenchDatabase b;
        if (!open(b) || !fill(b)) {
            state.SkipWithError(qPrintable(b.error));
            return;
        }
        AutoJobSettings settings;
        settings.autoArchive = true;
        settings.autoArchiveDays = 60;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const AutoJobRun run = RunAutomaticChangesOn(b.db, settings, SqlStatement(), QStringLiteral("bench"));
        const double seconds = timer.elapsed() / 1000.0;
        state.PauseTiming();
        if (run.archived != kVisits) {
            state.SkipWithError(qPrintable(QStringLiteral("archived %1 of %2: %3").arg(run.archived).arg(kVisits).arg(run.error)));
            return;
        }
        state.counters["rows_per_second"] = benchmark::Counter(run.archived / seconds);
        state.counters["rows"] = run.archived;
        state.counters["floor_rows_per_second"] = benchmark::Counter(floor);
        state.counters["ratio"] = benchmark::Counter(floor > 0 ? (run.archived / seconds) / floor : 0);
        std::printf("archive: project %.0f rows/s, floor %.0f rows/s (bare INSERT ... SELECT + DELETE), ratio %.2f\n",
                    run.archived / seconds, floor, floor > 0 ? (run.archived / seconds) / floor : 0.0);
        state.ResumeTiming();
    }
}

void BM_AutoArchiveSqlite(benchmark::State& state) { archive(state, &openSqlite); }
void BM_AutoArchiveMariaDb(benchmark::State& state) { archive(state, &openMariaDb); }

} // namespace

BENCHMARK(BM_AutoArchiveSqlite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_AutoArchiveMariaDb)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    PinLocalTimeZone(); // as the program does at start
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
