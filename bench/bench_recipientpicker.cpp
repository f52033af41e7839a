// The recipient picker's type-ahead on a register of 100,000 recipients
// (ZZ_BENCH_RECIPIENTS scales it): for every key a user types, the count of
// all matches and the first 10 rows (FindRecipientRows with the limit 10, as
// the picker runs it), on SQLite and MariaDB.
//
// Each benchmark types a set of names key by key and reports over all keys:
//   p50_ms, p95_ms         the layer: statement, rows into the picker's
//                          dataset, the grid's columns and the count
//   client_p50_ms, client_p95_ms   the same two statements, values written in,
//                          in the engine's own client (sqlite3 with the
//                          layer's Swedish functions, the mariadb client), its
//                          start-up subtracted
//   ratio_p50, ratio_p95   the layer over the client
// MariaDB needs a server: ZZ_MARIADB_CONNECTION names its connection file
// (scripts/mariadb-test-server start DIR writes DIR/connection); without it
// that benchmark is skipped, saying so.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "data/dialect.h"
#include "data/fieldlists.h"
#include "data/gridcolumns.h"
#include "data/notes.h"
#include "benchlock.h"
#include "dbmodulefixture.h"
#include "engineclient.h"
#include "mariasetup.h"
#include "generatedrecipients.h"

namespace {

using DbHarness::Engine;

int recipientCount() { return BenchVisits::envInt("ZZ_BENCH_RECIPIENTS", 100000); }

// What users type, key by key.
QStringList typedKeys()
{
    QStringList keys;
    for (const char* name : { "holm12", "eva ö", "anna berg3", "08-1234", "003", "karin led", "lind", "nys", "ek 7" }) {
        const QString text = QString::fromUtf8(name);
        for (int i = 1; i <= text.size(); ++i) {
            if (!text.left(i).trimmed().isEmpty())
                keys << text.left(i);
        }
    }
    return keys;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int at = qBound(0, int(std::ceil(p * values.size())) - 1, int(values.size()) - 1);
    return values.at(at);
}

struct Open {
    std::unique_ptr<DbHarness::TestDatabase> database;
    std::unique_ptr<EngineClient> client;
    QString why;
};

Open& openedOf(Engine engine)
{
    static Open engines[2];
    return engines[int(engine)];
}

// The databases closed and their folders removed while the application is
// still there (static destruction after it left them in the temporary folder).
void closeAll()
{
    for (Engine engine : { Engine::Sqlite, Engine::MariaDb }) {
        Open& o = openedOf(engine);
        o.client.reset();
        o.database.reset();
    }
}

Open& opened(Engine engine)
{
    Open& o = openedOf(engine);
    if (o.database || !o.why.isEmpty())
        return o;
    o.database = std::make_unique<DbHarness::TestDatabase>(engine);
    if (o.database->skipped() || !o.database->isOpen()) {
        o.why = o.database->error().isEmpty() ? QStringLiteral("no database") : o.database->error();
        return o;
    }
    QString why;
    if (!DbModuleTest::openModuleOn(*o.database, &why)) {
        o.why = why;
        return o;
    }
    std::fprintf(stderr, "filling %d recipients on %s ...\n", recipientCount(), qPrintable(DbHarness::engineName(engine)));
    if (!GeneratedRecipients::fill(o.database->db(), recipientCount())) {
        o.why = QStringLiteral("could not fill the register");
        return o;
    }
    QSqlQuery(o.database->db()).exec(engine == Engine::Sqlite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE TABLE Mottag"));
    o.client = std::make_unique<EngineClient>(*o.database);
    return o;
}

// Milliseconds of one run of the statements in the client, repeated to stand
// out from the client's start-up, which is measured alone and subtracted.
double clientMs(const Open& o, const QString& statements, double baseline)
{
    double t = o.client->run(statements);
    if (t < 0)
        return -1;
    int repeats = 1;
    if (t - baseline < 0.2) {
        repeats = qBound(2, int(std::ceil(0.3 / qMax(t - baseline, 0.002))), 40);
        t = o.client->run(statements.repeated(repeats));
        if (t < 0)
            return -1;
    }
    return qMax(0.0, t - baseline) * 1000.0 / repeats;
}

void typeAhead(benchmark::State& state, Engine engine)
{
    Open& o = opened(engine);
    if (!o.why.isEmpty()) {
        state.SkipWithError(qPrintable(o.why));
        return;
    }
    RecipientSortField = QStringLiteral("enamn");
    DatasetModel grid;
    const QStringList keys = typedKeys();
    QList<double> layer;
    QList<std::pair<double, QString>> slowest; // of the last run, the key and its count
    for (auto _ : state) {
        slowest.clear();
        for (const QString& key : keys) {
            QElapsedTimer timer;
            timer.start();
            const int count = FindRecipientRows(key, &grid, 10);
            layer << timer.nsecsElapsed() / 1e6;
            slowest.append({ layer.last(), QStringLiteral("\"%1\" (%2 found)").arg(key).arg(count) });
            benchmark::DoNotOptimize(count);
            if (count < 0) {
                state.SkipWithError("the picker query failed");
                return;
            }
        }
    }
    std::sort(slowest.begin(), slowest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (qsizetype i = 0; i < qMin<qsizetype>(5, slowest.size()); ++i)
        std::fprintf(stderr, "  slow key on %s: %.1f ms %s\n", qPrintable(DbHarness::engineName(engine)), slowest[i].first,
                     qPrintable(slowest[i].second));
    const QSqlDatabase db = o.database->db();
    const Dialect& dialect = Dialect::of(db);
    const double baseline = o.client->startup();
    QList<double> client;
    for (const QString& key : keys) {
        SqlStatement count;
        const SqlStatement list = RecipientPickerStatement(key, 10, dialect, &count);
        const QString once = dialect.adaptIdentifierQuotes(AdaptSqlDialect(list).displayText(dialect)) + QStringLiteral(";\n")
            + dialect.adaptIdentifierQuotes(AdaptSqlDialect(count).displayText(dialect)) + QStringLiteral(";\n");
        const double ms = clientMs(o, once, baseline);
        if (ms < 0) {
            state.SkipWithError("the engine's client failed");
            return;
        }
        client << ms;
    }
    const double p50 = percentile(layer, 0.50);
    const double p95 = percentile(layer, 0.95);
    const double c50 = percentile(client, 0.50);
    const double c95 = percentile(client, 0.95);
    state.counters["keys"] = double(keys.size());
    state.counters["p50_ms"] = p50;
    state.counters["p95_ms"] = p95;
    state.counters["client_p50_ms"] = c50;
    state.counters["client_p95_ms"] = c95;
    state.counters["ratio_p50"] = c50 > 0 ? p50 / c50 : 0;
    state.counters["ratio_p95"] = c95 > 0 ? p95 / c95 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchEngines::applyBenchSetUpOf(qEnvironmentVariable("ZZ_MARIADB_CONNECTION"));
    static ScriptedPrompter prompter;
    Prompt::install(&prompter);
    static DbModuleTest::RecordingDesk desk;
    DataHooks::installDesk(&desk);
    benchmark::RegisterBenchmark("TypeAhead/sqlite", [](benchmark::State& s) { typeAhead(s, Engine::Sqlite); })
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TypeAhead/mariadb", [](benchmark::State& s) { typeAhead(s, Engine::MariaDb); })
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseDatabase();
    closeAll();
    return 0;
}
