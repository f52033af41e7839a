// Reports and statistics on SQLite: a report of N visits (ZZ_BENCH_REPORT_ROWS,
// 20,000 unless told) to a text file and to a workbook, in rows per second
// and the process's peak memory, each beside its floor (the sqlite3 shell
// writing the same columns as TAB text; libxlsxwriter fed straight from the
// cursor); and the statistics of one year over M earlier visits
// (ZZ_BENCH_STAT_ROWS, 20,000 unless told) beside the same grouped counts
// run in the sqlite3 shell. Each prints its ratio (the project's speed over
// the floor's; 1.0 is as fast as the floor).
#include "reports/reportoutput.h"
#include "reports/reportquery.h"
#include "reports/statisticscounts.h"

#include "benchmain.h"
#include "clientrun.h"
#include "dbmodulefixture.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/dialect.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using DbHarness::Engine;

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}
int reportRows() { return envInt("ZZ_BENCH_REPORT_ROWS", 20000); }
int statisticsRows() { return envInt("ZZ_BENCH_STAT_ROWS", 20000); }

const QString kCaptions = QStringLiteral("ID=Nummer\tEnamn=Efternamn\tFnamn=Förnamn\tForetag=Företag\tMottagare=Mottagare\t"
                                         "Status=Status\tCheckIn=Incheckad\tCheckUt=Utcheckad\tGiltFrom=Giltig från");
const char* const kColumns = "ID,Enamn,Fnamn,Foretag,Mottagare,Status,CheckIn,CheckUt,GiltFrom";

long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

struct Database {
    std::unique_ptr<DbHarness::TestDatabase> t;
    QString why;
    // The program's tables with rows visits in Besokare and earlier ones in BesOld.
    bool open(int current, int earlier)
    {
        t = std::make_unique<DbHarness::TestDatabase>(Engine::Sqlite);
        if (!t->isOpen() || !DbModuleTest::openModuleOn(*t, &why)) {
            why += t->error();
            return false;
        }
        QSqlDatabase db = t->db();
        static const char* const names[] = { "Åberg", "Lind", "Holm", "Ek", "Nyström", "Larsson", "Andersson" };
        static const char* const firms[] = { "Alfa AB", "Beta", "Gamma & Co", "Delta", "Öst AB" };
        for (const auto& [table, rows] : { std::pair { "Besokare", current }, std::pair { "BesOld", earlier } }) {
            QSqlQuery q(db);
            db.transaction();
            q.prepare(QStringLiteral("INSERT INTO %1 (ID, ENAMN, FNAMN, FORETAG, MOTTAGARE, STATUS, CHECKIN, CHECKUT, "
                                     "GILTFROM) VALUES (?,?,?,?,?,?,?,?,?)")
                          .arg(QLatin1String(table)));
            const QDateTime start(QDate(2023, 1, 1), QTime(7, 0));
            for (int i = 0; i < rows; ++i) {
                const QDateTime in = start.addSecs(qint64(i) * (2 * 365 * 86400LL / qMax(1, rows)));
                q.addBindValue(QString::number(i + 1).rightJustified(6, u'0'));
                q.addBindValue(QString::fromUtf8(names[i % 7]) + QString::number(i));
                q.addBindValue(QStringLiteral("Eva"));
                q.addBindValue(QString::fromUtf8(firms[i % 5]));
                q.addBindValue(QStringLiteral("Reception"));
                q.addBindValue(QStringLiteral("3"));
                q.addBindValue(in.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
                q.addBindValue(in.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd hh:mm")));
                q.addBindValue(in.addSecs(-1800).toString(QStringLiteral("yyyy-MM-dd hh:mm")));
                if (!q.exec()) {
                    why = q.lastError().text();
                    return false;
                }
            }
            db.commit();
        }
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

std::unique_ptr<Database>& sharedSlot()
{
    static std::unique_ptr<Database> d;
    return d;
}

Database& shared()
{
    std::unique_ptr<Database>& d = sharedSlot();
    if (!d) {
        d = std::make_unique<Database>();
        if (!d->open(reportRows(), statisticsRows()))
            std::fprintf(stderr, "database: %s\n", qPrintable(d->why));
        std::printf("sizes: %d report rows in Besokare, %d earlier visits in BesOld\n", reportRows(), statisticsRows());
    }
    return *d;
}

double g_statDriver = 0, g_text = 0, g_textFloor = 0, g_book = 0, g_bookFloor = 0, g_stat = 0, g_statFloor = 0;

// The report of every visit through the report query to the writer.
template <class Writer> void runReport(benchmark::State& state, const QString& file, Writer write)
{
    Database& d = shared();
    QTemporaryDir dir;
    for (auto _ : state) {
        Dataset rows;
        QString error;
        if (!OpenReportQuery(rows, d.state(), ReportQuerySpec(), &error) || !write(dir.filePath(file), rows, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["rows/s"] = benchmark::Counter(double(reportRows()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak kB"] = double(peakKb());
}

// A script in the sqlite3 shell, timed by the run.
void runShell(benchmark::State& state, const QString& script)
{
    Database& d = shared();
    for (auto _ : state) {
        const double seconds = BenchEngines::timeClientRun(BenchEngines::Engine::Sqlite, d.t->db().databaseName(), script);
        if (seconds < 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ReportToText(benchmark::State& state)
{
    runReport(state, QStringLiteral("r.txt"), [](const QString& file, Dataset& rows, QString* error) {
        return SaveReportText(file, rows, ReportOutputContext(), error);
    });
}

void BM_ReportToTextFloor(benchmark::State& state)
{
    QTemporaryDir dir;
    runShell(state, QStringLiteral(".mode tabs\n.headers on\n.output %1\nSELECT %2 FROM Besokare;\n")
                        .arg(dir.filePath(QStringLiteral("floor.txt")), QLatin1String(kColumns)));
    state.counters["rows/s"] = benchmark::Counter(double(reportRows()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReportToWorkbook(benchmark::State& state)
{
    runReport(state, QStringLiteral("r.xlsx"),
              [](const QString& file, Dataset& rows, QString* error) { return SaveReportWorkbook(file, rows, error); });
}

// The bare primitive: the cursor's values handed to libxlsxwriter as they come.
void BM_ReportToWorkbookFloor(benchmark::State& state)
{
    Database& d = shared();
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("floor.xlsx")));
    for (auto _ : state) {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
        QSqlQuery q(d.t->db());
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

void BM_StatisticsYear(benchmark::State& state)
{
    Database& d = shared();
    for (auto _ : state) {
        StatisticsPeriod period;
        QString error;
        if (!CountStatisticsPeriod(d.t->db(), yearRequest(), period, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(period.counts[0][0]);
    }
}

// The same statements through the toolkit's driver alone (the layer left out).
void BM_StatisticsYearDriver(benchmark::State& state)
{
    Database& d = shared();
    QList<SqlStatement> statements;
    for (const char* table : { "Besokare", "BesOld", "BesArc" }) {
        for (const char* column : { "CHECKIN", "GILTFROM", "CHECKUT" })
            statements << StatisticsCountStatement(QLatin1String(table), QLatin1String(column), yearRequest(),
                                                   SqlStatement(), Dialect::sqlite());
    }
    for (auto _ : state) {
        qint64 sum = 0;
        for (const SqlStatement& s : statements) {
            QSqlQuery q(d.t->db());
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

void BM_StatisticsYearFloor(benchmark::State& state)
{
    QString script;
    for (const char* table : { "Besokare", "BesOld", "BesArc" }) {
        for (const char* column : { "CHECKIN", "GILTFROM", "CHECKUT" }) {
            const SqlStatement s = StatisticsCountStatement(QLatin1String(table), QLatin1String(column), yearRequest(),
                                                            SqlStatement(), Dialect::sqlite());
            script += s.displayText(Dialect::sqlite()) + QStringLiteral(";\n");
        }
    }
    runShell(state, script);
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string n = run.benchmark_name();
            double* slot = n.find("TextFloor") != std::string::npos ? &g_textFloor
                : n.find("Text") != std::string::npos                 ? &g_text
                : n.find("WorkbookFloor") != std::string::npos        ? &g_bookFloor
                : n.find("Workbook") != std::string::npos             ? &g_book
                : n.find("YearFloor") != std::string::npos            ? &g_statFloor
                : n.find("YearDriver") != std::string::npos           ? &g_statDriver
                                                                      : &g_stat;
            *slot = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_ReportToText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportToTextFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ReportToWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportToWorkbookFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StatisticsYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StatisticsYearDriver)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StatisticsYearFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [](const char* what, double project, double floor) {
        if (project > 0 && floor > 0)
            std::printf("%s: project %.1f ms, floor %.1f ms, ratio %.2f (floor time / project time)\n", what, project,
                        floor, floor / project);
    };
    ratio("report to text", g_text, g_textFloor);
    ratio("report to workbook", g_book, g_bookFloor);
    ratio("statistics of a year", g_stat, g_statFloor);
    ratio("the same statements through the driver alone", g_statDriver, g_statFloor);
    std::fflush(stdout);
    // The database and the data module go while the application still stands.
    if (sharedSlot()) {
        CloseDatabase();
        sharedSlot().reset();
    }
    benchmark::Shutdown();
    return 0;
}
