#pragma once
// What the search benchmarks share (bench_search through the data layer,
// bench_searchdesk through the main window): the generated databases on
// SQLite and MariaDB, the data module opened on them, the engine's own
// client as the floor, the layer's search figures and the table printed at
// the end. One benchmark program includes it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "data/datahooks.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/fieldlists.h"
#include "data/sqltoolbox.h"
#include "data/visitlists.h"
#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "mariaserver.h"
#include "gridscreen.h"
#include "visitcache.h"

namespace {
using namespace BenchVisits;
using namespace BenchEngines;

int currentVisits() { return envInt("ZZ_BENCH_VISITS_CURRENT", 200000); }
int earlierVisits() { return envInt("ZZ_BENCH_VISITS_EARLIER", 2000000); }

// --- what is printed at the end -------------------------------------------------------

struct Figures {
    std::map<QString, double> values; // column -> value
};
std::map<QString, Figures> table; // row name -> figures, in name order
QStringList rowOrder;

void record(const QString& row, const QString& column, double value)
{
    if (!table.count(row))
        rowOrder << row;
    table[row].values[column] = value;
}

// --- MariaDB ------------------------------------------------------------------------------

bool serverTried = false;

// The benchmarks' one MariaDB server (BenchEngines::cacheServer).
Server& mariaServer()
{
    serverTried = true;
    return cacheServer();
}

void stopStartedServer()
{
    if (!serverTried)
        return; // none was asked for, so none was started
    stopTestServer(mariaServer());
}

// The database bench_visits generates for the scale.
QString mariaDatabase(int earlier) { return QStringLiteral("zzbench_%1_%2").arg(currentVisits()).arg(earlier); }

QTemporaryDir& privateFolder()
{
    static QTemporaryDir dir;
    return dir;
}

QString mariaOptionFile(int earlier)
{
    const Server& server = mariaServer();
    const QString file = privateFolder().filePath(QStringLiteral("client-%1.cnf").arg(earlier));
    writeClientOptions(file, server.host, server.port, server.user, server.password, mariaDatabase(earlier));
    return file;
}

// The data source by which the data module opens the MariaDB database of
// the scale. The ODBC layer reads its ini file once, so the file names every
// scale's source from the start.
QString mariaDataSource(int earlier)
{
    const Server& server = mariaServer();
    const QString file = privateFolder().filePath(QStringLiteral("odbc.ini"));
    if (!QFileInfo::exists(file)) {
        QList<int> scales = { earlierVisits() };
        for (const QString& n : qEnvironmentVariable("ZZ_BENCH_SEARCH_GROWTH", "20000,200000,2000000").split(u','))
            scales << n.toInt();
        if (!BenchEngines::writeOdbcSources(file, server, QStringLiteral("zzsearch"), scales,
                                            [](int scale) { return mariaDatabase(scale); }))
            return QString();
    }
    return QStringLiteral("zzsearch%1").arg(earlier);
}

// --- the generated databases -----------------------------------------------------------

QString sqliteCache(int earlier)
{
    return cacheFolder() + QStringLiteral("/visits_%1_%2.sqlite").arg(currentVisits()).arg(earlier);
}

// Runs bench_visits far enough for it to generate the engine's database at the scale.
bool runGenerator(Engine engine, int earlier, QString* why)
{
    const QString program = QStringLiteral(ZZ_BINARY_DIR "/bench/bench_visits");
    if (!QFileInfo(program).isExecutable()) {
        *why = QStringLiteral("%1 is not built; it generates the database").arg(program);
        return false;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZZ_BENCH_ENGINES"), engineName(engine));
    env.insert(QStringLiteral("ZZ_BENCH_VISITS_EARLIER"), QString::number(earlier));
    env.insert(QStringLiteral("ZZ_BENCH_VISITS_CURRENT"), QString::number(currentVisits()));
    // The generator's SQLite file must be a database already (the data
    // module refuses an empty file); for SQLite it needs no MariaDB server.
    if (engine == Engine::Sqlite) {
        QSqlDatabase create = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("search-create"));
        create.setDatabaseName(sqliteCache(earlier));
        if (create.open()) {
            QSqlQuery q(create);
            q.exec(QStringLiteral("CREATE TABLE zz_new (x INTEGER)"));
            q.exec(QStringLiteral("DROP TABLE zz_new"));
        }
        create.close();
        create = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("search-create"));
    }
    env.insert(QStringLiteral("ZZ_MARIADB_CONNECTION"),
               engine == Engine::MariaDb ? mariaServer().connectionFile : QStringLiteral("/nonexistent"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, { QStringLiteral("--benchmark_filter=TabCounts/") + engineName(engine) });
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        *why = QStringLiteral("bench_visits did not generate the %1 database").arg(engineName(engine));
        return false;
    }
    return true;
}

bool isComplete(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT Value FROM BenchInfo WHERE Name = 'complete'")) && q.next();
}

// The main window's list as the bench drives it: the tab and the first
// filter box, the list opened and its counts asked for as the window does.
class BenchControls : public ListOpeners {
public:
    QString tab = QStringLiteral("Aktiva");
    QString field, value;

    VisitListRequest request() const
    {
        TfrmDbLite* module = frmDbLite();
        return SessionVisitListRequest(tab, { { field, value }, {}, {} }, module ? &module->Table1 : nullptr);
    }
    bool build(QString* why)
    {
        TfrmDbLite* module = frmDbLite();
        return module
            && OpenVisitList(module->Table1, request(), nullptr, false, [](const VisitListCounts&) { }, nullptr, why);
    }
    bool buildVisitList(QString* error) override { return build(error); }
    bool openRecipientList(QString* error) override { return OpenRecipientList(error) == 1; }
};
BenchControls controls;

struct Opened {
    Engine engine = Engine::Sqlite;
    int earlier = -1;
    std::unique_ptr<QTemporaryDir> copyDir;
};
Opened opened;

// The cached file has the search indexes the data module builds at its
// first opening (minutes at this size), of the form it makes them in.
bool hasSearchIndexes(const QString& file)
{
    bool has = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("search-probe"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QString why;
        if (db.open() && PrepareConnection(db, &why)) {
            QSqlQuery q(db);
            has = q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'BesOld_words'")) && q.next()
                && visitWordsCurrent(db);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("search-probe"));
    return has;
}

// The opened copy, its search indexes built, becomes the cached file, so
// that later runs copy a database that has them (the bench holds the cache
// lock; the copy is closed meanwhile).
void keepIndexedCopy(int earlier)
{
    const QString copy = DbSource;
    CloseDatabase();
    const QString cached = sqliteCache(earlier);
    const QString next = cached + QStringLiteral(".indexed");
    QFile::remove(next);
    if (QFile::copy(copy, next)) {
        QFile::remove(cached);
        QFile::rename(next, cached);
        std::fprintf(stderr, "bench_search: %s now has the search indexes\n", qPrintable(cached));
    }
    QString why;
    if (!OpenDatabase(&why))
        std::fprintf(stderr, "bench_search: reopening: %s\n", qPrintable(why));
}

// The data module on the engine's database at the scale (generated first
// when needed); a SQLite database is a private copy of the cached file.
bool openEngine(Engine engine, int earlier, QString* why)
{
    if (opened.earlier == earlier && opened.engine == engine && frmDbLite())
        return true;
    CloseDatabase();
    opened = Opened();
    if (engine == Engine::Sqlite) {
        const QString cached = sqliteCache(earlier);
        qputenv("ZZ_BENCH_VISITS_EARLIER", QByteArray::number(earlier));
        if (!isGenerated(cached) && !runGenerator(engine, earlier, why))
            return false;
        opened.copyDir = std::make_unique<QTemporaryDir>(cacheFolder() + QStringLiteral("/search-copy-XXXXXX"));
        const QString copy = opened.copyDir->filePath(QStringLiteral("visits.sqlite"));
        std::fprintf(stderr, "bench_search: copying %s ...\n", qPrintable(cached));
        if (!QFile::copy(cached, copy)) {
            *why = QStringLiteral("cannot copy %1").arg(cached);
            return false;
        }
        DbSource = copy;
    } else {
        if (mariaServer().port == 0) {
            *why = QStringLiteral("No MariaDB server: set ZZ_MARIADB_CONNECTION or make scripts/mariadb-test-server work");
            return false;
        }
        DbSource = mariaDataSource(earlier);
    }
    // The opening lists no rows; the searches open their lists themselves.
    controls.tab = QStringLiteral("Aktiva");
    controls.field = QStringLiteral("ID");
    controls.value = QStringLiteral("=none");
    QElapsedTimer timer;
    timer.start();
    if (!OpenDatabase(why) || !isComplete(frmDbLite()->ADOConnection1())) {
        CloseDatabase();
        if (engine == Engine::Sqlite || !runGenerator(engine, earlier, why) || !OpenDatabase(why)) {
            if (why->isEmpty())
                *why = ReportMainDbErrors();
            return false;
        }
    }
    std::fprintf(stderr, "bench_search: %s at %d earlier visits opened in %.1f s\n", qPrintable(engineName(engine)),
                 earlier, timer.elapsed() / 1000.0);
    if (engine == Engine::Sqlite && !hasSearchIndexes(sqliteCache(earlier)))
        keepIndexedCopy(earlier);
    opened.engine = engine;
    opened.earlier = earlier;
    return true;
}

// --- the engine's own client -------------------------------------------------------------

// The client's own timings of the statements of the script (its
// ".timer", or the "(n sec)" of the mariadb client's verbose output), in
// milliseconds, the rows thrown away; empty when the client failed.
QList<double> runClient(const QString& statements)
{
    QProcess p;
    QString script = statements;
    if (opened.engine == Engine::Sqlite) {
        script = QStringLiteral(".output /dev/null\n.timer on\n") + statements;
        p.start(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                             QStringLiteral(".load " ZZ_SQLITE_SWEDISH " sqlite3_extension_init"),
                                             DbSource });
    } else {
        p.start(QStringLiteral("mariadb"), { QStringLiteral("--defaults-file=") + mariaOptionFile(opened.earlier),
                                             QStringLiteral("-vvv") });
    }
    if (!p.waitForStarted(10000))
        return {};
    p.write(script.toUtf8());
    p.closeWriteChannel();
    QByteArray out;
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(1000);
        // Only the timing lines are kept: a statement's rows can be many.
        out += p.readAllStandardOutput();
        const qsizetype cut = out.lastIndexOf('\n');
        if (cut > 0) {
            QByteArray kept;
            for (const QByteArray& line : out.left(cut).split('\n')) {
                if (line.startsWith("Run Time: real") || line.endsWith(" sec)"))
                    kept += line + '\n';
            }
            out = kept + out.mid(cut + 1);
        }
    }
    out += p.readAllStandardOutput();
    const QByteArray errors = p.readAllStandardError();
    if (p.exitCode() != 0 || !errors.trimmed().isEmpty()) {
        std::fprintf(stderr, "bench_search: %s client: %s\n", qPrintable(engineName(opened.engine)), errors.constData());
        return {};
    }
    QList<double> times;
    static const QRegularExpression sqliteTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    static const QRegularExpression mariaTime(QStringLiteral("\\(([0-9.]+) sec\\)$"));
    for (const QByteArray& line : out.split('\n')) {
        const QRegularExpressionMatch m = (opened.engine == Engine::Sqlite ? sqliteTime : mariaTime).match(QString::fromLatin1(line));
        if (m.hasMatch())
            times << m.captured(1).toDouble() * 1000.0;
    }
    return times;
}

// Milliseconds of the statement in the client, as the client times it: the
// mean of the runs after the first.
double clientMs(const QString& statement)
{
    const QList<double> first = runClient(statement + QStringLiteral(";\n"));
    if (first.isEmpty())
        return -1;
    const int repeats = first.first() > 1000 ? 2 : 10;
    const QList<double> times = runClient((statement + QStringLiteral(";\n")).repeated(repeats + 1));
    if (times.size() < 2)
        return -1;
    double sum = 0;
    for (qsizetype i = 1; i < times.size(); ++i)
        sum += times[i];
    return sum / (times.size() - 1);
}

QString clientText(const SqlStatement& statement)
{
    const Dialect& dialect = Dialect::of(frmDbLite()->ADOConnection1());
    return dialect.adaptIdentifierQuotes(statement.displayText(dialect));
}

// --- the layer's figures ---------------------------------------------------------------


class BenchDesk : public DeskHooks {
public:
    QString currentUserName() override { return QStringLiteral("bench"); }
};
BenchDesk benchDesk;

struct Search {
    QString tab, field, text;
    int dayOffset = 0; // the day the desk's clock shows, from the generated day (a tab of one day lists that day)
    QString name() const
    {
        return tab + u'/' + (field.isEmpty() ? QStringLiteral("all fields") : field) + QStringLiteral(" \"") + text
            + u'"' + (dayOffset ? QStringLiteral(" day %1").arg(dayOffset) : QString());
    }
};

// The desk's clock on the search's day for a while.
struct SearchDay {
    explicit SearchDay(const Search& s) { Clock::setFixed(QDateTime(kToday.addDays(s.dayOffset), kNow)); }
    ~SearchDay() { Clock::setFixed(QDateTime(kToday, kNow)); }
};

// The statement of the search, with the list open as it is when the user
// types (a free search looks in the list's visible fields).
SqlStatement prepareSearch(const Search& s)
{
    controls.tab = s.tab;
    controls.field = QStringLiteral("ID");
    controls.value = QStringLiteral("=none");
    QString why;
    controls.build(&why);
    controls.field = s.field;
    controls.value = s.text;
    return VisitListStatementsOf(controls.request()).select;
}

// The rows the list reads at once: its first chunk (a page on MariaDB).
constexpr int kFirstChunk = 200;

// The client's milliseconds for the statements the engine is sent for the
// list's first chunk: on MariaDB the list's first page (of a union without
// an order of its own the first select's page, and when that holds fewer
// rows the union's page after them), elsewhere the statement read for
// kFirstChunk rows.
double clientFirstChunkMs(const SqlStatement& statement)
{
    if (opened.engine != Engine::MariaDb)
        return clientMs(clientText(statement + QStringLiteral(" LIMIT %1").arg(kFirstChunk)));
    bool firstSelectOnly = false;
    const SqlStatement first = FirstPageStatement(statement, kFirstChunk, &firstSelectOnly, frmDbLite()->ADOConnection1());
    if (!firstSelectOnly)
        return clientMs(clientText(first));
    int rows = 0;
    QSqlQuery q;
    if (OpenSql(first, frmDbLite()->ADOConnection1(), q)) {
        while (q.next())
            ++rows;
    }
    const double ms = clientMs(clientText(first));
    if (rows >= kFirstChunk || ms < 0)
        return ms;
    const SqlStatement after = UnionAfterFirstSelect(statement);
    const bool oneSelect = UnionSelects(after).size() == 1;
    const double rest = clientMs(clientText(oneSelect ? UnionSelectFirstPage(after, kFirstChunk, frmDbLite()->ADOConnection1())
                                                      : PagedStatement(after, kFirstChunk, 0)));
    return rest < 0 ? rest : ms + rest;
}

// Milliseconds to the first screenful of the statement read as the list
// reads it: a Dataset reading its first chunk, the values of a screen of its
// rows read as the grid reads them.
double firstScreenfulMs(const SqlStatement& statement, const QString& table, int* rows)
{
    QElapsedTimer timer;
    timer.start();
    Dataset list;
    list.setFetchChunk(kFirstChunk);
    if (!list.open(frmDbLite()->ADOConnection1(), statement, table)) {
        std::fprintf(stderr, "bench_search: %s\n", qPrintable(list.lastError()));
        return -1;
    }
    benchmark::DoNotOptimize(readScreen(list));
    *rows = qMin(kScreenRows, list.rowCount());
    return timer.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

// Puts the bench's own controls in place of the main window's for a while.
struct BenchControlsScope {
    ListOpeners* previous = DataHooks::installLists(&controls);
    ~BenchControlsScope() { DataHooks::installLists(previous); }
};

[[maybe_unused]] void layerSearch(benchmark::State& state, Engine engine, int earlier, const Search& s, bool growthOnly)
{
    const BenchControlsScope scope;
    QString why;
    if (!openEngine(engine, earlier, &why)) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    const SearchDay day(s);
    const SqlStatement statement = prepareSearch(s);
    if (statement.isRefused()) {
        state.SkipWithError(qPrintable(statement.error));
        return;
    }
    QList<double> first, list;
    int shown = 0;
    for (auto _ : state) {
        first << firstScreenfulMs(statement, s.tab == QLatin1String("Alla") ? QString() : VisitListTable(s.tab), &shown);
        if (!growthOnly) {
            QElapsedTimer timer;
            timer.start();
            if (!controls.build(&why)) {
                state.SkipWithError(qPrintable(why));
                return;
            }
            list << timer.nsecsElapsed() / 1e6;
        }
    }
    const QString row = growthOnly ? QStringLiteral("growth %1 %2").arg(engineName(engine), s.name())
                                   : QStringLiteral("%1 %2").arg(engineName(engine), s.name());
    const double firstMs = median(first);
    state.counters["first_ms"] = firstMs;
    if (growthOnly) {
        record(row, QString::number(earlier), firstMs);
        return;
    }
    const QString text = clientText(statement);
    const double clientFirst = clientFirstChunkMs(statement);
    const double listMs = median(list);
    const double clientAll = clientMs(text);
    const int rows = frmDbLite()->Table1.rowCount();
    frmDbLite()->Table1.close();
    state.counters["client_first_ms"] = clientFirst;
    state.counters["ratio_first"] = clientFirst > 0 ? firstMs / clientFirst : 0;
    state.counters["list_ms"] = listMs;
    state.counters["client_all_ms"] = clientAll;
    state.counters["ratio_all"] = clientAll > 0 ? listMs / clientAll : 0;
    state.counters["rows"] = rows;
    record(row, QStringLiteral("rows"), rows);
    record(row, QStringLiteral("first_ms"), firstMs);
    // The slowest run too: a goal holds for every run, not the median alone.
    record(row, QStringLiteral("first_max_ms"), *std::max_element(first.cbegin(), first.cend()));
    record(row, QStringLiteral("client_first_ms"), clientFirst);
    record(row, QStringLiteral("ratio_first"), clientFirst > 0 ? firstMs / clientFirst : 0);
    record(row, QStringLiteral("list_ms"), listMs);
    record(row, QStringLiteral("client_all_ms"), clientAll);
    record(row, QStringLiteral("ratio_all"), clientAll > 0 ? listMs / clientAll : 0);
}

void printTable()
{
    QStringList columns;
    for (const QString& row : rowOrder) {
        for (const auto& [column, value] : table[row].values) {
            if (!columns.contains(column))
                columns << column;
        }
    }
    const QStringList main = { "rows", "first_ms", "client_first_ms", "ratio_first", "list_ms", "client_all_ms", "ratio_all" };
    QStringList scales, others; // growth columns (earlier visits), and the desk's figures of their own
    for (const QString& c : columns) {
        bool scale = false;
        c.toInt(&scale);
        if (!main.contains(c))
            (scale ? scales : others) << c;
    }
    std::sort(scales.begin(), scales.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    std::printf("\nSearch figures at %d current and %d earlier visits (ms; ratio = project / floor)\n", currentVisits(),
                earlierVisits());
    std::printf("%-46s", "search");
    for (const QString& c : main)
        std::printf(" %15s", qPrintable(c));
    std::printf("\n");
    for (const QString& row : rowOrder) {
        if (row.startsWith(QLatin1String("growth")))
            continue;
        std::printf("%-46s", qPrintable(row));
        for (const QString& c : main) {
            const auto& v = table[row].values;
            if (v.count(c))
                std::printf(" %15.*f", c == QLatin1String("rows") ? 0 : 2, v.at(c));
            else
                std::printf(" %15s", "-");
        }
        std::printf("\n");
    }
    if (!others.isEmpty()) {
        std::printf("\nThe desk's other figures\n%-46s", "figure");
        for (const QString& c : others)
            std::printf(" %14s", qPrintable(c));
        std::printf("\n");
        for (const QString& row : rowOrder) {
            const auto& v = table[row].values;
            if (row.startsWith(QLatin1String("growth"))
                || std::none_of(others.cbegin(), others.cend(), [&](const QString& c) { return v.count(c) > 0; }))
                continue;
            std::printf("%-46s", qPrintable(row));
            for (const QString& c : others) {
                if (v.count(c))
                    std::printf(" %14.2f", v.at(c));
                else
                    std::printf(" %14s", "-");
            }
            std::printf("\n");
        }
    }
    if (scales.isEmpty())
        return;
    std::printf("\nFirst screenful (ms) by earlier visits, %d current\n%-53s", currentVisits(), "search");
    for (const QString& s : scales)
        std::printf(" %10s", qPrintable(s));
    std::printf("\n");
    for (const QString& row : rowOrder) {
        if (!row.startsWith(QLatin1String("growth")))
            continue;
        std::printf("%-53s", qPrintable(row.mid(7)));
        for (const QString& s : scales) {
            const auto& v = table[row].values;
            if (v.count(s))
                std::printf(" %10.2f", v.at(s));
            else
                std::printf(" %10s", "-");
        }
        std::printf("\n");
    }
}

} // namespace
