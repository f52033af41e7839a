// The recipient import of a 100,000-row CSV file into SQLite: rows per second
// through the project's path (the import source's delimited reader, then
// ImportRecipientRows into Mottag with the data module open on the file),
// beside the sqlite3 shell's ".import" of the same file into the same table
// as the floor, printed as a ratio. The same on MariaDB (ZZ_MARIADB_CONNECTION
// names the server's connection file; skipped without it), whose floor is the
// server's LOAD DATA of the file into Mottag in the mariadb client, the plain
// bulk insert: its session leaves the register's words to the writer, as the
// import's does (which then writes them). Beside it, for the cost of the
// words, the same LOAD DATA with the triggers keeping them row by row.
#include "data/dataset.h"
#include "data/importsource.h"
#include "data/tableimport.h"
#include "benchlock.h"
#include "dbmodulefixture.h"
#include "engineclient.h"
#include "mariasetup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using DbHarness::Engine;

int rowCount() { return BenchVisits::envInt("ZZ_BENCH_IMPORT_ROWS", 100000); }

const char* const kColumns[] = { "ID_MOTTAG", "ENAMN", "FNAMN", "COMDEP", "TELEFON", "EXTRA",
                                 "EXTRA2",    "ANT",   "PassVer", "Email", "WantsEmail" };

// Every column of Mottag in its order, so that the shell can import the file
// into the table as it stands; some values quoted with a comma inside.
QString generateCsv(const QString& folder)
{
    const QString path = folder + QStringLiteral("/mottagare.csv");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    QByteArray out;
    QStringList header;
    for (const char* c : kColumns)
        header << QString::fromLatin1(c);
    out += header.join(u',').toLatin1() + "\r\n";
    static const char* const last[] = { "Berg", "Lind", "Holm", "Ek", "Nystrom", "Larsson", "Andersson" };
    static const char* const first[] = { "Anna", "Per", "Eva", "Karin", "Lars", "Maria" };
    for (int i = 0; i < rowCount(); ++i) {
        const QByteArray id = QByteArray::number(i + 1).rightJustified(6, '0');
        const QByteArray comdep = i % 5 == 0 ? "\"Ekonomi, lön\"" : "Reception";
        out += id + ',' + QByteArray(last[i % 7]) + QByteArray::number(i) + ',' + first[i % 6] + ',' + comdep + ",08-555 "
            + QByteArray::number(10000 + i % 90000) + ",,,,," + QByteArray(first[i % 6]).toLower() + '.' + id
            + "@zz.test," + (i % 2 ? "1" : "0") + "\r\n";
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    }
    f.write(out);
    return path;
}

QString templates()
{
    QString t;
    for (const char* c : kColumns) {
        const QString name = QString::fromLatin1(c);
        t += name + QStringLiteral("={") + name + QStringLiteral("}\t");
    }
    return t;
}

qint64 count(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM Mottag")) && q.next() ? q.value(0).toLongLong() : -1;
}

// A fresh database with the program's tables, opened by the data module.
struct Target {
    Engine engine = Engine::Sqlite;
    std::unique_ptr<DbHarness::TestDatabase> database;
    QString why;
    bool open()
    {
        database = std::make_unique<DbHarness::TestDatabase>(engine);
        if (database->skipped() || !database->isOpen()) {
            why = database->error().isEmpty() ? QStringLiteral("no database") : database->error();
            return false;
        }
        return DbModuleTest::openModuleOn(*database, &why);
    }
};

// The floor on MariaDB: the server's LOAD DATA of the file into Mottag, in
// the client, the words left to the session or kept by the triggers; rows
// per second.
double loadDataRowsPerSecond(const QString& csv, bool wordsByTriggers)
{
    Target t { Engine::MariaDb };
    if (!t.open()) {
        std::fprintf(stderr, "floor: %s\n", qPrintable(t.why));
        return -1;
    }
    EngineClient client(*t.database);
    QStringList columns;
    for (const char* c : kColumns)
        columns << QString::fromLatin1(c);
    const double seconds = client.run(QString(wordsByTriggers ? "" : "SET @zz_recipient_words_by_writer = 1;\n")
                                      + QStringLiteral("LOAD DATA INFILE '%1' INTO TABLE Mottag CHARACTER SET utf8mb4 "
                                                     "FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' "
                                                     "LINES TERMINATED BY '\\r\\n' IGNORE 1 LINES (%2);\n")
                                          .arg(csv, columns.join(u',')));
    const qint64 rows = count(t.database->db());
    if (seconds < 0 || rows != rowCount()) {
        std::fprintf(stderr, "LOAD DATA imported %lld rows\n", rows);
        return -1;
    }
    return rows / seconds;
}

// The floor: sqlite3's own ".import" of the file into Mottag; rows per second.
double shellImportRowsPerSecond(const QString& csv)
{
    Target t;
    if (!t.open()) {
        std::fprintf(stderr, "floor: %s\n", qPrintable(t.why));
        return -1;
    }
    const QString file = t.database->db().databaseName();
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                           QStringLiteral(".load " ZZ_SQLITE_SWEDISH " sqlite3_extension_init"), file,
                                           QStringLiteral(".import --csv --skip 1 %1 Mottag").arg(csv) });
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 rows = count(t.database->db());
    if (rows != rowCount()) {
        std::fprintf(stderr, "sqlite3 imported %lld rows\n", rows);
        return -1;
    }
    return rows / seconds;
}

void importRecipientsCsv(benchmark::State& state, Engine engine)
{
    BenchVisits::CacheLock lock;
    QTemporaryDir dir;
    const QString csv = generateCsv(dir.path());
    if (csv.isEmpty()) {
        state.SkipWithError("could not write the CSV file");
        return;
    }
    {
        Target probe { engine };
        if (!probe.open()) {
            state.SkipWithError(qPrintable(probe.why));
            return;
        }
    }
    const double floor = engine == Engine::Sqlite ? shellImportRowsPerSecond(csv) : loadDataRowsPerSecond(csv, false);
    const double byTriggers = engine == Engine::Sqlite || !qEnvironmentVariableIsSet("ZZ_BENCH_IMPORT_TRIGGERS")
        ? -1
        : loadDataRowsPerSecond(csv, true);
    for (auto _ : state) {
        state.PauseTiming();
        Target t { engine };
        if (!t.open()) {
            state.SkipWithError(qPrintable(t.why));
            return;
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        ImportSource source;
        Dataset rows;
        QString error;
        const QString options = QStringLiteral("DataType=Text\tDelimiter=CSV\tFieldNamesIncluded=1\t");
        if (!source.open(csv, options, &error)
            || !source.load(source.defaultSelection(source.tableNames().value(0)), rows, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        const double readSeconds = timer.nsecsElapsed() / 1e9;
        const int read = ImportRecipientRows(templates(), rows, QString(), QString()).inserted;
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.PauseTiming();
        const qint64 stored = count(t.database->db());
        if (read != rowCount() || stored != rowCount()) {
            state.SkipWithError(qPrintable(QStringLiteral("read %1, stored %2 of %3").arg(read).arg(stored).arg(rowCount())));
            return;
        }
        const double rate = stored / seconds;
        state.counters["rows_per_second"] = benchmark::Counter(rate);
        state.counters["floor_rows_per_second"] = benchmark::Counter(floor);
        state.counters["ratio"] = benchmark::Counter(floor > 0 ? rate / floor : 0);
        std::printf("import csv on %s: project %.0f rows/s (reading %.2f s of %.2f s), floor %.0f rows/s (%s), "
                    "ratio %.2f\n",
                    qPrintable(DbHarness::engineName(engine)), rate, readSeconds, seconds, floor,
                    engine == Engine::Sqlite ? "sqlite3 .import" : "LOAD DATA", floor > 0 ? rate / floor : 0.0);
        if (byTriggers > 0)
            std::printf("  LOAD DATA with the triggers keeping the words: %.0f rows/s, project / that %.2f\n", byTriggers,
                        rate / byTriggers);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchEngines::applyBenchSetUpOf(qEnvironmentVariable("ZZ_MARIADB_CONNECTION"));
    benchmark::RegisterBenchmark("ImportRecipientsCsv/sqlite", [](benchmark::State& s) { importRecipientsCsv(s, Engine::Sqlite); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ImportRecipientsCsv/mariadb", [](benchmark::State& s) { importRecipientsCsv(s, Engine::MariaDb); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
