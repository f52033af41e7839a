// Reports and statistics on SQLite and on MariaDB: a report of N visits
// (ZZ_BENCH_REPORT_ROWS, 200,000 unless told) to a text file and to a
// workbook, in rows per second and the process's peak memory during the run,
// each beside its floor (the engine's own client writing the same columns as
// TAB text; libxlsxwriter fed straight from the cursor); and the statistics
// of one year over M earlier visits (ZZ_BENCH_STAT_ROWS, 2,000,000 unless
// told, spread over two years) beside the same grouped counts run in the
// engine's own client. Each prints its ratio (the floor's time over the
// project's; 1.0 is as fast as the floor).
//
// ZZ_BENCH_ENGINES (sqlite or mariadb) runs one engine only. MariaDB uses the
// server ZZ_MARIADB_CONNECTION names, else one of its own in the bench cache
// (ZZ_BENCH_CACHE), stopped at the end.
#include "reports/reportoutput.h"
#include "reports/reportquery.h"
#include "reports/statisticscounts.h"

#include "clientrun.h"
#include "mariaserver.h"
#include "dbmodulefixture.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/dialect.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using DbHarness::Engine;

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}
int reportRows() { return envInt("ZZ_BENCH_REPORT_ROWS", 200000); }
int statisticsRows() { return envInt("ZZ_BENCH_STAT_ROWS", 2000000); }

const QString kCaptions = QStringLiteral("ID=Nummer\tEnamn=Efternamn\tFnamn=Förnamn\tForetag=Företag\tMottagare=Mottagare\t"
                                         "Status=Status\tCheckIn=Incheckad\tCheckUt=Utcheckad\tGiltFrom=Giltig från");
const char* const kColumns = "ID,Enamn,Fnamn,Foretag,Mottagare,Status,CheckIn,CheckUt,GiltFrom";

// A line of /proc/self/status in kB ("VmHWM:", "VmRSS:").
long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The peak resident size starts again from the present one.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

BenchEngines::Engine clientEngine(Engine e)
{
    return e == Engine::Sqlite ? BenchEngines::Engine::Sqlite : BenchEngines::Engine::MariaDb;
}

// Appends rows visits to the table, checked in from 1 January 2023 over two
// years, made by the engine itself, 50,000 to a statement and a
// transaction: sent from here, two million rows would take longer than
// every measurement together. SQLite counts them with a recursive query.
bool fillVisitsInSqlite(QSqlDatabase db, const char* table, int rows, QString* why)
{
    const qint64 step = 2 * 365 * 86400LL / qMax(1, rows);
    const QString time = QStringLiteral("strftime('%Y-%m-%d %H:%M', '2023-01-01 07:00:00', (n * %1 + %2) || ' seconds')");
    for (int first = 0; first < rows; first += 50000) {
        const int last = qMin(rows, first + 50000) - 1;
        const QString text
            = QStringLiteral("INSERT INTO %1 (ID, ENAMN, FNAMN, FORETAG, MOTTAGARE, STATUS, CHECKIN, CHECKUT, GILTFROM) "
                             "WITH RECURSIVE s(n) AS (SELECT %2 UNION ALL SELECT n + 1 FROM s WHERE n < %3) "
                             "SELECT substr('000000' || (n % 999999 + 1), -6), "
                             "CASE n % 7 WHEN 0 THEN 'Åberg' WHEN 1 THEN 'Lind' WHEN 2 THEN 'Holm' WHEN 3 THEN 'Ek' "
                             "WHEN 4 THEN 'Nyström' WHEN 5 THEN 'Larsson' ELSE 'Andersson' END || n, 'Eva', "
                             "CASE n % 5 WHEN 0 THEN 'Alfa AB' WHEN 1 THEN 'Beta' WHEN 2 THEN 'Gamma & Co' WHEN 3 THEN 'Delta' "
                             "ELSE 'Öst AB' END, 'Reception', '3', ")
                  .arg(QLatin1String(table))
                  .arg(first)
                  .arg(last)
            + time.arg(step).arg(0) + QStringLiteral(", ") + time.arg(step).arg(3600) + QStringLiteral(", ")
            + time.arg(step).arg(-1800) + QStringLiteral(" FROM s");
        QSqlQuery q(db);
        if (!db.transaction() || !q.exec(text) || !db.commit()) {
            *why = q.lastError().text() + db.lastError().text();
            db.rollback();
            return false;
        }
    }
    return true;
}

// The same rows on MariaDB, from its sequence tables.
bool fillVisitsOnServer(QSqlDatabase db, const char* table, int rows, QString* why)
{
    const qint64 step = 2 * 365 * 86400LL / qMax(1, rows);
    const QString time = QStringLiteral("DATE_FORMAT(TIMESTAMPADD(SECOND, CAST(seq AS SIGNED) * %1 + %2, '2023-01-01 07:00:00'), "
                                        "'%Y-%m-%d %H:%i')");
    for (int first = 0; first < rows; first += 50000) {
        const int last = qMin(rows, first + 50000) - 1;
        QSqlQuery q(db);
        const QString text
            = QStringLiteral("INSERT INTO %1 (ID, ENAMN, FNAMN, FORETAG, MOTTAGARE, STATUS, CHECKIN, CHECKUT, GILTFROM) "
                             "SELECT LPAD(seq %% 999999 + 1, 6, '0'), "
                             "CONCAT(ELT(seq %% 7 + 1, 'Åberg', 'Lind', 'Holm', 'Ek', 'Nyström', 'Larsson', 'Andersson'), seq), "
                             "'Eva', ELT(seq %% 5 + 1, 'Alfa AB', 'Beta', 'Gamma & Co', 'Delta', 'Öst AB'), 'Reception', '3', ")
                  .arg(QLatin1String(table))
                  .replace(QLatin1String("%%"), QLatin1String("%"))
            + time.arg(step).arg(0) + QStringLiteral(", ") + time.arg(step).arg(3600) + QStringLiteral(", ")
            + time.arg(step).arg(-1800) + QStringLiteral(" FROM seq_%1_to_%2").arg(first).arg(last);
        if (!q.exec(text)) {
            *why = q.lastError().text();
            return false;
        }
    }
    return true;
}

// Drops the search-word triggers of the tables: they keep the search
// indexes, which no report nor statistic reads, and would make each of the
// millions of rows cost a write of its words.
bool dropTriggers(QSqlDatabase db, Engine e, QString* why)
{
    QSqlQuery q(db);
    if (!q.exec(e == Engine::Sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'")
                                    : QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS "
                                                     "WHERE TRIGGER_SCHEMA = DATABASE()"))) {
        *why = q.lastError().text();
        return false;
    }
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    q.finish();
    for (const QString& name : names) {
        QSqlQuery drop(db);
        if (!drop.exec(QStringLiteral("DROP TRIGGER ") + db.driver()->escapeIdentifier(name, QSqlDriver::TableName))) {
            *why = drop.lastError().text();
            return false;
        }
    }
    return true;
}

struct Database {
    Engine engine = Engine::Sqlite;
    std::unique_ptr<DbHarness::TestDatabase> t;
    QTemporaryDir dir;
    QString clientTarget; // the sqlite3 shell's file, or the mariadb client's option file
    QString why;
    bool ready = false;

    // The program's tables with rows visits in Besokare and earlier ones in BesOld.
    bool open(Engine e, int current, int earlier)
    {
        engine = e;
        BenchEngines::Server server;
        if (e == Engine::MariaDb) {
            server = BenchEngines::cacheServer();
            if (server.port <= 0) {
                why = QStringLiteral("no MariaDB server: set ZZ_MARIADB_CONNECTION or make scripts/mariadb-test-server work");
                return false;
            }
            qputenv("ZZ_MARIADB_CONNECTION", QFile::encodeName(server.connectionFile));
        }
        t = std::make_unique<DbHarness::TestDatabase>(e);
        if (!t->isOpen() || !DbModuleTest::openModuleOn(*t, &why)) {
            why += t->error();
            return false;
        }
        if (e == Engine::Sqlite) {
            clientTarget = t->db().databaseName();
        } else {
            clientTarget = dir.filePath(QStringLiteral("client.cnf"));
            BenchEngines::writeClientOptions(clientTarget, server.host, server.port, server.user, server.password,
                                             t->db().databaseName());
        }
        QElapsedTimer timer;
        timer.start();
        const auto fill = e == Engine::Sqlite ? fillVisitsInSqlite : fillVisitsOnServer;
        if (!dropTriggers(t->db(), e, &why) || !fill(t->db(), "Besokare", current, &why) || !fill(t->db(), "BesOld", earlier, &why))
            return false;
        if (e == Engine::MariaDb)
            QSqlQuery(t->db()).exec(QStringLiteral("ANALYZE TABLE Besokare, BesOld"));
        std::printf("%s: %d report rows in Besokare, %d earlier visits in BesOld, made in %.1f s\n",
                    qPrintable(DbHarness::engineName(e)), current, earlier, timer.elapsed() / 1000.0);
        ready = true;
        return true;
    }
    ReportModuleState state() const
    {
        ReportModuleState s;
        s.fieldCaptions = kCaptions;
        s.db = t->db();
        return s;
    }
};

std::map<Engine, std::unique_ptr<Database>>& databases()
{
    static std::map<Engine, std::unique_ptr<Database>> d;
    return d;
}

// The engine's database, made on first use; null (the reason told) when it cannot be.
Database* databaseOf(Engine e)
{
    std::unique_ptr<Database>& d = databases()[e];
    if (!d) {
        d = std::make_unique<Database>();
        if (!d->open(e, reportRows(), statisticsRows()))
            std::fprintf(stderr, "%s database: %s\n", qPrintable(DbHarness::engineName(e)), qPrintable(d->why));
    }
    return d->ready ? d.get() : nullptr;
}

std::map<std::string, double>& times()
{
    static std::map<std::string, double> t;
    return t;
}

// The report of every visit through the report query to the writer, with
// the peak memory above the resident size at its start.
template <class Writer> void runReport(benchmark::State& state, Engine e, const QString& file, Writer write)
{
    Database* d = databaseOf(e);
    if (!d) {
        state.SkipWithError("no database");
        return;
    }
    QTemporaryDir dir;
    resetPeak();
    const long before = statusKb("VmRSS:");
    for (auto _ : state) {
        Dataset rows;
        QString error;
        if (!OpenReportQuery(rows, d->state(), ReportQuerySpec(), &error) || !write(dir.filePath(file), rows, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["rows/s"] = benchmark::Counter(double(reportRows()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak MB"] = double(statusKb("VmHWM:")) / 1024.0;
    state.counters["growth MB"] = double(statusKb("VmHWM:") - before) / 1024.0;
}

// A script in the engine's own client, timed by the run.
void runClient(benchmark::State& state, Engine e, const QString& script)
{
    Database* d = databaseOf(e);
    if (!d) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        const double seconds = BenchEngines::timeClientRun(clientEngine(e), d->clientTarget, script);
        if (seconds < 0) {
            state.SkipWithError("the client failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void reportToText(benchmark::State& state, Engine e)
{
    runReport(state, e, QStringLiteral("r.txt"), [](const QString& file, Dataset& rows, QString* error) {
        return SaveReportText(file, rows, ReportOutputContext(), error);
    });
}

// The shell writes TAB text into a file; the mariadb client writes its
// batch output (TAB text) to the null device, a floor a little below a file.
void reportToTextFloor(benchmark::State& state, Engine e)
{
    QTemporaryDir dir;
    const QString select = QStringLiteral("SELECT %1 FROM Besokare;\n").arg(QLatin1String(kColumns));
    runClient(state, e,
              e == Engine::Sqlite ? QStringLiteral(".mode tabs\n.headers on\n.output %1\n").arg(dir.filePath(QStringLiteral("floor.txt"))) + select
                                  : select);
    state.counters["rows/s"] = benchmark::Counter(double(reportRows()), benchmark::Counter::kIsIterationInvariantRate);
}

void reportToWorkbook(benchmark::State& state, Engine e)
{
    runReport(state, e, QStringLiteral("r.xlsx"),
              [](const QString& file, Dataset& rows, QString* error) { return SaveReportWorkbook(file, rows, error); });
}

// The bare primitive: the cursor's values handed to libxlsxwriter as they come.
void reportToWorkbookFloor(benchmark::State& state, Engine e)
{
    Database* d = databaseOf(e);
    if (!d) {
        state.SkipWithError("no database");
        return;
    }
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("floor.xlsx")));
    for (auto _ : state) {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
        QSqlQuery q(d->t->db());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT %1 FROM Besokare").arg(QLatin1String(kColumns)));
        lxw_row_t row = 1;
        while (q.next()) {
            for (int c = 0; c < 9; ++c)
                worksheet_write_string(sheet, row, lxw_col_t(c), q.value(c).toString().toUtf8().constData(), nullptr);
            ++row;
        }
        workbook_close(book);
    }
    state.counters["rows/s"] = benchmark::Counter(double(reportRows()), benchmark::Counter::kIsIterationInvariantRate);
}

StatisticsRequest yearRequest()
{
    StatisticsRequest r;
    r.from = QStringLiteral("2024-01-01");
    r.to = QStringLiteral("2024-12-31");
    r.today = QDate(2024, 6, 1);
    return r;
}

const Dialect& dialectOf(Engine e) { return e == Engine::Sqlite ? Dialect::sqlite() : Dialect::mysql(); }

QList<SqlStatement> yearStatements(Engine e)
{
    QList<SqlStatement> statements;
    for (const char* table : { "Besokare", "BesOld", "BesArc" }) {
        for (const char* column : { "CHECKIN", "GILTFROM", "CHECKUT" })
            statements << StatisticsCountStatement(QLatin1String(table), QLatin1String(column), yearRequest(),
                                                   SqlStatement(), dialectOf(e));
    }
    return statements;
}

void statisticsYear(benchmark::State& state, Engine e)
{
    Database* d = databaseOf(e);
    if (!d) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        StatisticsPeriod period;
        QString error;
        if (!CountStatisticsPeriod(d->t->db(), yearRequest(), period, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(period.counts[0][0]);
    }
}

// The same statements through the toolkit's driver alone (the layer left out).
void statisticsYearDriver(benchmark::State& state, Engine e)
{
    Database* d = databaseOf(e);
    if (!d) {
        state.SkipWithError("no database");
        return;
    }
    const QList<SqlStatement> statements = yearStatements(e);
    for (auto _ : state) {
        qint64 sum = 0;
        for (const SqlStatement& s : statements) {
            QSqlQuery q(d->t->db());
            q.setForwardOnly(true);
            q.prepare(s.text);
            for (const QVariant& v : s.binds)
                q.addBindValue(v);
            q.exec();
            while (q.next())
                sum += q.value(1).toLongLong();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void statisticsYearFloor(benchmark::State& state, Engine e)
{
    QString script;
    for (const SqlStatement& s : yearStatements(e))
        script += s.displayText(dialectOf(e)) + QStringLiteral(";\n");
    runClient(state, e, script);
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // "ReportToText/sqlite/iterations:3/manual_time" is kept as "ReportToText/sqlite".
            const std::string name = run.benchmark_name();
            if (!run.error_occurred)
                times()[name.substr(0, name.find("/iterations"))] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

QList<Engine> engines()
{
    QList<Engine> out;
    for (BenchEngines::Engine e : BenchEngines::enginesToRun())
        out << (e == BenchEngines::Engine::Sqlite ? Engine::Sqlite : Engine::MariaDb);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    using Work = void (*)(benchmark::State&, Engine);
    static const struct {
        const char* name;
        Work work;
        int iterations;
        bool clientTimed;
    } works[] = {
        { "ReportToText", reportToText, 3, false },
        { "ReportToTextFloor", reportToTextFloor, 3, true },
        { "ReportToWorkbook", reportToWorkbook, 3, false },
        { "ReportToWorkbookFloor", reportToWorkbookFloor, 3, false },
        { "StatisticsYear", statisticsYear, 5, false },
        { "StatisticsYearDriver", statisticsYearDriver, 5, false },
        { "StatisticsYearFloor", statisticsYearFloor, 5, true },
    };
    for (Engine e : engines()) {
        for (const auto& w : works) {
            const std::string name = std::string(w.name) + "/" + qPrintable(DbHarness::engineName(e));
            benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), w.work, e);
            b->Unit(benchmark::kMillisecond)->Iterations(w.iterations);
            if (w.clientTimed)
                b->UseManualTime();
        }
    }
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (Engine e : engines()) {
        const std::string engine = qPrintable(DbHarness::engineName(e));
        const auto ratio = [&](const char* what, const char* project, const char* floor) {
            const double p = times()[std::string(project) + "/" + engine];
            const double f = times()[std::string(floor) + "/" + engine];
            if (p > 0 && f > 0)
                std::printf("%s, %s: project %.1f ms, floor %.1f ms, ratio %.2f (floor time / project time)\n",
                            engine.c_str(), what, p, f, f / p);
        };
        ratio("report to text", "ReportToText", "ReportToTextFloor");
        ratio("report to workbook", "ReportToWorkbook", "ReportToWorkbookFloor");
        ratio("statistics of a year", "StatisticsYear", "StatisticsYearFloor");
        ratio("the same statements through the driver alone", "StatisticsYearDriver", "StatisticsYearFloor");
    }
    std::fflush(stdout);
    // The databases and the data module go while the application still stands.
    if (!databases().empty()) {
        CloseDatabase();
        databases().clear();
    }
    if (BenchEngines::cacheServerAsked())
        BenchEngines::stopTestServer(BenchEngines::cacheServer());
    benchmark::Shutdown();
    return 0;
}
