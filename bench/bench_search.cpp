// Searches of the visit list through the data layer on the database of a
// large site: 200,000 current and 2,000,000 earlier visits
// (ZZ_BENCH_VISITS_CURRENT and ZZ_BENCH_VISITS_EARLIER scale it), on SQLite
// and on MariaDB.
//
// Per search (a tab, a filter field or all fields, a text):
//   first_ms    the list statement opened as the list opens it (a Dataset
//               reading its first chunk of 200 rows, a page on MariaDB) and
//               every value of a screen of the grid (64 rows) read as the
//               grid reads it: what the list can show first
//   list_ms     the list built as the window builds it: the statement, every row read into the
//               list, the grid settings and the status bar counts
//   client_*    the same statement in the engine's own client (the sqlite3
//               shell with the Swedish extension, the mariadb client), with
//               the first chunk's LIMIT (on MariaDB the page statement the
//               list sends) for the first screenful, as the client times it
//               (sqlite3's .timer, the mariadb client's "(n sec)")
//   ratio_*     the layer's figure over the client's
// IndexBuild/sqlite/N: the earlier visits' words made afresh, as at the
// first opening of a database of the older form, beside the same statements
// in the sqlite3 shell (speed_vs_client: the shell's time over the layer's);
// IndexBuild/mariadb/N the same with the statements the layer sent run in
// the mariadb client.
// Growth/...: first_ms of some searches at 20,000, 200,000 and 2,000,000
// earlier visits (ZZ_BENCH_SEARCH_GROWTH lists them); it should stay flat.
// A table of every figure is printed at the end. bench_searchdesk measures
// the same searches typed into the main window.
//
// The databases are the ones bench_visits generates (cache folder
// ZZ_BENCH_CACHE, else ~/.cache/zozuror-bench); a missing one is generated
// by running bench_visits. SQLite works on a private copy of the file.
// MariaDB uses the server ZZ_MARIADB_CONNECTION names, else a server of this
// bench kept in the cache folder between runs (started, and stopped again at
// the end). ZZ_BENCH_ENGINES=sqlite or =mariadb runs one engine only.
#include "searchbench.h"

namespace {

// --- the cases ---------------------------------------------------------------------------

// Surnames of the generated visitors: "and" finds about 1 in 40 of them.
// "eva" and "lund" are both common and never meet in a row: the engine has
// to read both words' visits to find nothing. "anna" and "2022" (a year of
// the earlier visits' dates) are both common and meet in many rows.
const QList<Search> kSearches = {
    { "Aktiva", "ENAMN", "and" },     { "Aktiva", "ENAMN", "åbe" },       { "Aktiva", "ENAMN", "a" },
    { "Aktiva", "FORETAG", "företag 12" }, { "Dagens", "ENAMN", "lin" },  { "Arkiv", "FNAMN", "ör" },
    { "Alla", "ENAMN", "wal" },       { "Alla", "ENAMN", "and" },         { "Aktiva", "", "anna lind" },
    { "Dagens", "", "per" },          { "Alla", "", "sven sjö" },         { "Alla", "", "k" },
    { "Aktiva", "", "eva lund" },     { "Alla", "", "eva lund" },         { "Alla", "", "lund eva" },
    { "Alla", "", "anna 2022" },
    // The tab of the day alone: today has about 60,000 of the current
    // visits, the day ten days back about 270.
    { "Dagens", "ENAMN", "" },        { "Dagens", "ENAMN", "", -10 },    { "DagensIncheckade", "ENAMN", "" },
};

// The engine's database opened for an index build, no cursor left on the
// tables it changes; false, the benchmark skipped, when it cannot be.
bool openForIndexBuild(benchmark::State& state, Engine engine, int earlier)
{
    QString why;
    if (!openEngine(engine, earlier, &why)) {
        state.SkipWithError(qPrintable(why));
        return false;
    }
    Dataset::releaseCursors(frmDbLite()->ADOConnection1());
    frmDbLite()->Table1.close();
    return true;
}

// The figures of the builds timed beside the client's.
void recordIndexBuild(Engine engine, int earlier, const QList<double>& project, const QList<double>& floor)
{
    const QString row = QStringLiteral("index build %1 %2 earlier").arg(engineName(engine)).arg(earlier);
    record(row, QStringLiteral("runs"), project.size());
    record(row, QStringLiteral("build_ms"), median(project));
    record(row, QStringLiteral("client_ms"), median(floor));
    record(row, QStringLiteral("speed_vs_client"), median(project) > 0 ? median(floor) / median(project) : 0);
}

// The first opening of a database of the older form: the earlier visits'
// words made afresh, as EnsureSearchIndexes makes them at an opening (here
// on the opening's connection, as the thread beside the window does on its
// own), against the floor: the same statements as the file keeps them, the
// table filled by FTS5's own 'rebuild', in one transaction in the sqlite3
// shell, as the shell times them.
void indexBuild(benchmark::State& state, int earlier)
{
    if (!openForIndexBuild(state, Engine::Sqlite, earlier))
        return;
    QString why;
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    const QStringList parts = { "BesOld_words", "BesOld_words_ai", "BesOld_words_ad", "BesOld_words_au" };
    QStringList made;
    for (const QString& name : parts) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"));
        q.addBindValue(name);
        if (!q.exec() || !q.next()) {
            state.SkipWithError("the earlier visits have no words to make again");
            return;
        }
        made << q.value(0).toString();
    }
    const QStringList drop = { "DROP TRIGGER BesOld_words_ai", "DROP TRIGGER BesOld_words_ad",
                               "DROP TRIGGER BesOld_words_au", "DROP TABLE BesOld_words" };
    auto dropWords = [&] {
        for (const QString& sql : drop) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                return false;
        }
        return true;
    };
    const QString floorScript = QStringLiteral("BEGIN;\n") + made.join(QStringLiteral(";\n"))
        + QStringLiteral(";\nINSERT INTO BesOld_words (BesOld_words) VALUES ('rebuild');\nCOMMIT;\n");
    QList<double> project, floor;
    for (auto _ : state) {
        if (!dropWords()) {
            state.SkipWithError("the words could not be dropped");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const bool built = EnsureSearchIndexes(db, &why);
        const double ms = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        if (!built || !dropWords()) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        project << ms;
        double client = 0;
        for (const double t : runClient(floorScript))
            client += t;
        floor << client;
        std::fprintf(stderr, "  words of %d earlier visits: %.0f ms, the shell %.0f ms\n", earlier, ms, client);
    }
    // The words are made again for the searches that follow.
    EnsureSearchIndexes(db, &why);
    recordIndexBuild(Engine::Sqlite, earlier, project, floor);
}

// The same on MariaDB: the earlier visits' words made afresh by the layer,
// beside the floor: the statements the layer sent for it (the server's
// general log holds them with their values), one after the other in the
// mariadb client, as the client times them.
void indexBuildMaria(benchmark::State& state, int earlier)
{
    if (!openForIndexBuild(state, Engine::MariaDb, earlier))
        return;
    QString why;
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    auto exec = [&db](const QString& sql) {
        QSqlQuery q(db);
        return q.exec(sql);
    };
    QList<double> project, floor;
    for (auto _ : state) {
        if (!exec(QStringLiteral("DROP TABLE IF EXISTS BesOld_words")) || !exec(QStringLiteral("TRUNCATE mysql.general_log"))
            || !exec(QStringLiteral("SET GLOBAL log_output = 'TABLE'")) || !exec(QStringLiteral("SET GLOBAL general_log = 1"))) {
            state.SkipWithError("the words could not be dropped or the statements not logged");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        const bool built = EnsureSearchIndexes(db, &why);
        const double ms = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        exec(QStringLiteral("SET GLOBAL general_log = 0"));
        if (!built) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        project << ms;
        // The statements of the build, from the first that changes the
        // words on; the client reads them between delimiters of their own
        // (the triggers' bodies hold semicolons).
        QStringList sent;
        QSqlQuery log(db);
        if (!log.exec(QStringLiteral("SELECT CONVERT(argument USING utf8mb4) FROM mysql.general_log WHERE thread_id = CONNECTION_ID() "
                                     "AND command_type IN ('Query', 'Execute')"))) {
            state.SkipWithError("the general log could not be read");
            return;
        }
        while (log.next()) {
            const QString sql = log.value(0).toString();
            if (sent.isEmpty() && !sql.startsWith(QLatin1String("DROP TRIGGER IF EXISTS `BesOld_words")))
                continue;
            if (!sql.startsWith(QLatin1String("SET GLOBAL")))
                sent << sql;
        }
        if (sent.isEmpty() || !exec(QStringLiteral("DROP TABLE IF EXISTS BesOld_words"))) {
            state.SkipWithError("no statements of the build were logged");
            return;
        }
        double client = 0;
        for (const double t : runClient(QStringLiteral("DELIMITER $$\n") + sent.join(QStringLiteral("$$\n")) + QStringLiteral("$$\n")))
            client += t;
        floor << client;
        std::fprintf(stderr, "  words of %d earlier visits: %.0f ms, the client %.0f ms (%d statements)\n", earlier, ms, client,
                     int(sent.size()));
    }
    recordIndexBuild(Engine::MariaDb, earlier, project, floor);
}

void registerAll()
{
    const QList<Engine> engines = enginesToRun();
    if (engines.contains(Engine::Sqlite)) {
        const int earlier = earlierVisits();
        benchmark::RegisterBenchmark(("IndexBuild/sqlite/" + QString::number(earlier)).toStdString().c_str(),
                                     [earlier](benchmark::State& st) { indexBuild(st, earlier); })
            ->Iterations(BenchVisits::envInt("ZZ_BENCH_INDEX_RUNS", 1))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    if (engines.contains(Engine::MariaDb)) {
        const int earlier = earlierVisits();
        benchmark::RegisterBenchmark(("IndexBuild/mariadb/" + QString::number(earlier)).toStdString().c_str(),
                                     [earlier](benchmark::State& st) { indexBuildMaria(st, earlier); })
            ->Iterations(BenchVisits::envInt("ZZ_BENCH_INDEX_RUNS", 1))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    const int earlier = earlierVisits();
    for (Engine e : engines) {
        for (const Search& s : kSearches) {
            benchmark::RegisterBenchmark(("Search/" + engineName(e) + u'/' + s.name()).toStdString().c_str(),
                                         [e, s, earlier](benchmark::State& st) { layerSearch(st, e, earlier, s, false); })
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        }
    }
    QList<int> growth;
    for (const QString& n : qEnvironmentVariable("ZZ_BENCH_SEARCH_GROWTH", "20000,200000,2000000").split(u','))
        growth << n.toInt();
    const QList<Search> grown = { { "Aktiva", "ENAMN", "and" }, { "Aktiva", "", "anna lind" },
                                  { "Alla", "ENAMN", "wal" },   { "Alla", "ENAMN", "and" },   { "Alla", "", "sven sjö" },
                                  { "Alla", "", "anna 2022" }, { "Alla", "", "eva lund" },
                                  { "Dagens", "ENAMN", "" },    { "Dagens", "ENAMN", "", -10 } };
    for (Engine e : engines) {
        for (const int scale : growth) {
            for (const Search& s : grown) {
                benchmark::RegisterBenchmark(
                    ("Growth/" + engineName(e) + u'/' + QString::number(scale) + u'/' + s.name()).toStdString().c_str(),
                    [e, s, scale](benchmark::State& st) { layerSearch(st, e, scale, s, true); })
                    ->Iterations(3)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    PinLocalTimeZone(); // as the program does at start
    QCoreApplication app(argc, argv);
    const BenchVisits::CacheLock cacheLock;
    Prompt::setUnattended(true);
    Clock::setFixed(QDateTime(kToday, kNow));
    benchmark::Initialize(&argc, argv);
    registerAll();
    DataHooks::installDesk(&benchDesk);
    DataHooks::installLists(&controls);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    CloseDatabase();
    stopStartedServer();
    return 0;
}
