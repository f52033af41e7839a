// The visit list on a database of a large site: 200,000 current and
// 2,000,000 earlier visits (ZZ_BENCH_VISITS_CURRENT and
// ZZ_BENCH_VISITS_EARLIER scale it), on SQLite and on MariaDB.
//
// Measured through the data layer: each tab's list query up to its first
// screenful (the list built as the window builds it: the statement, the first chunk of rows read
// into Table1 and the grid settings, then every value of the rows a screen of
// the grid shows read as the grid reads it, Table1.textAt, since the rows
// hold their values as the engine gave them until they are read; the counts
// it asks for run beside it and are let finish untimed; the client runs the
// statement limited to as many rows as the chunk), the memory of "Alla" opened and scrolled twenty chunks, "Aktiva"
// and "Alla" scrolled to their ends (every chunk; the client runs the whole statement), a
// search typed into a filter box, the counts of all tabs (on the desk's
// connection, as a caller that needs them at once counts), the same counts
// beside the desk after the first screenful of "Aktiva" and "Alla", also of
// "Alla" searched for one letter in all fields (the event
// loop's longest stall meanwhile beside a bare timer's, and the time to the
// counts shown beside the client), and one check-in and one check-out (with the move of the row to
// the earlier visits). Beside each the same statements run straight in the
// engine's own client (the sqlite3 shell, the mariadb client), the client's
// start-up subtracted: "client_ms" is that time, "ratio" the layer's time over it.
// The first screenful compares the median of 5 openings (ZZ_BENCH_LIST_RUNS
// sets how many, e.g. for a profiler) with the median of as many runs of the
// statement in one client kept open for the whole run, as the desk keeps its
// connection: each round the client runs the statement once, then the layer
// opens the list once; "in a row" is the median of as many rows of ten
// statements in the client and ten openings, each its share of its row's
// time (each opening's counts then run beside the next). Both read the same
// statement text (the layer's with its values written in) up to the same
// rows: the client writes them to /dev/null, the layer holds them in Table1. Every run of both
// sides is printed after the table.
//
// The database is generated once and reused: the SQLite file in the cache
// folder (ZZ_BENCH_CACHE, else ~/.cache/zozuror-bench), the MariaDB database
// on the server ZZ_MARIADB_CONNECTION names; without one the bench starts a
// private server with scripts/mariadb-test-server (its data lives only for
// the run). ZZ_BENCH_ENGINES=sqlite or =mariadb runs one engine only.
#include <benchmark/benchmark.h>

#include "data/datahooks.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/fieldlists.h"
#include "data/listcounts.h"
#include "data/visitlists.h"
#include "data/visitmoves.h"
#include "data/visitstatus.h"

#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "benchlock.h"
#include "gridscreen.h"
#include "keptclient.h"
#include "mariaserver.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using BenchEngines::Engine;
using BenchEngines::engineName;
using BenchEngines::Server;

const QDate kToday(2024, 5, 3);
const QTime kNow(9, 30);
constexpr int kRoadRows = 100; // check-ins and check-outs measured (and as many run in the client)
constexpr int kRepeatedOpenings = 10; // a list opened one time after another, for the figure measured as the client's
constexpr const char* kBenchPersonFrom = "900000"; // persons of the check-in rows; removed afterwards

using BenchVisits::envInt;

struct Scale {
    int current = envInt("ZZ_BENCH_VISITS_CURRENT", 200000);
    int earlier = envInt("ZZ_BENCH_VISITS_EARLIER", 2000000);
    int archive() const { return qMax(100, current / 20); }
    static constexpr int recipients = 500;
    QString tag() const { return QStringLiteral("%1_%2").arg(current).arg(earlier); }
};

using BenchVisits::cacheFolder;
using BenchVisits::residentMb;

// --- the engines ------------------------------------------------------------------

Server& mariaServer() { return BenchEngines::cacheServer(); }

void stopStartedServer()
{
    if (BenchEngines::cacheServerAsked()) // none is started only to be stopped
        BenchEngines::stopTestServer(mariaServer());
}

QString sqliteFile(const Scale& s) { return cacheFolder() + QStringLiteral("/visits_%1.sqlite").arg(s.tag()); }
QString mariaDatabase(const Scale& s) { return QStringLiteral("zzbench_%1").arg(s.tag()); }

// The client's options in a file of the bench's own (the password stays out of the command line).
QString mariaOptionFile(const Scale& s)
{
    static QTemporaryDir dir;
    const Server& server = mariaServer();
    const QString file = dir.filePath(QStringLiteral("client.cnf"));
    BenchEngines::writeClientOptions(file, server.host, server.port, server.user, server.password, mariaDatabase(s));
    return file;
}

// The data-source name by which the data module opens the MariaDB database.
QString mariaDataSource(const Scale& s)
{
    static QTemporaryDir dir;
    const Server& server = mariaServer();
    const QString dsn = QStringLiteral("zzbench");
    QFile f(dir.filePath(QStringLiteral("odbc.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QStringLiteral("[ODBC Data Sources]\n%1=MariaDB\n\n[%1]\nDriver=MariaDB\nServer=%2\nPort=%3\nDatabase=%4\n"
                           "User=%5\nPassword=%6\n")
                .arg(dsn, server.host)
                .arg(server.port)
                .arg(mariaDatabase(s), server.user, server.password)
                .toUtf8());
    f.close();
    qputenv("ODBCINI", QFile::encodeName(f.fileName()));
    return dsn;
}

bool createMariaDatabase(const Scale& s, QString* why)
{
    const Server& server = mariaServer();
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench-admin"));
        admin.setHostName(server.host);
        admin.setPort(server.port);
        admin.setUserName(server.user);
        admin.setPassword(server.password);
        if (admin.open()) {
            QSqlQuery q(admin);
            ok = q.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_swedish_ci")
                            .arg(mariaDatabase(s)));
            if (!ok)
                *why = q.lastError().text();
        } else {
            *why = admin.lastError().text();
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    return ok;
}

// --- the generated database ------------------------------------------------------------

const QStringList kSurnames = { "Andersson", "Johansson", "Karlsson", "Nilsson", "Eriksson", "Larsson", "Olsson",
                                "Persson", "Svensson", "Gustafsson", "Pettersson", "Jonsson", "Jansson", "Hansson",
                                "Bengtsson", "Jönsson", "Lindberg", "Jakobsson", "Magnusson", "Olofsson", "Lindström",
                                "Lindqvist", "Lindgren", "Berg", "Axelsson", "Bergström", "Lundberg", "Lind",
                                "Lundgren", "Lundqvist", "Mattsson", "Berglund", "Fredriksson", "Sandberg", "Henriksson",
                                "Forsberg", "Sjöberg", "Wallin", "Ali", "Åberg" };
const QStringList kFirstNames = { "Anna", "Eva", "Maria", "Karin", "Sara", "Kristina", "Lena", "Emma", "Kerstin",
                                  "Ingrid", "Lars", "Mikael", "Anders", "Johan", "Per", "Erik", "Karl", "Peter",
                                  "Jan", "Thomas", "Daniel", "Fredrik", "Hans", "Bengt", "Åsa", "Örjan", "Sven",
                                  "Nils", "Ulf", "Björn" };
const QStringList kErrands = { "Möte", "Leverans", "Intervju", "Service", "Konsult", "Studiebesök" };

QString padded(qint64 n) { return QStringLiteral("%1").arg(n % 1000000, 6, 10, QLatin1Char('0')); }
QString day(int offset) { return kToday.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }
QString at(int offset, int hour, int minute)
{
    return QStringLiteral("%1 %2:%3").arg(day(offset)).arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}
QString quoted(const QString& s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

const QString kVisitColumns = QStringLiteral("ID_Visit,ID,ID_PERSON,ID_MOTTAG,ENAMN,FNAMN,FORETAG,PERSONNR,ARENDE,"
                                             "MOTTAGARE,CHECKIN,CHECKUT,GILTFROM,GILTTOM,STATUS,Created,CreatedUser,"
                                             "Changed,ChangedUser");

struct VisitValues {
    qint64 idVisit;
    QString id, person;
    int n; // picks the names
    QString checkIn, checkUt, giltFrom, giltTom, status;
};

QString tuple(const VisitValues& v)
{
    const QString stamp = (v.checkIn.isEmpty() ? at(-1, 8, 0) : v.checkIn) + QStringLiteral(":00");
    return QStringLiteral("(%1,'%2','%3','M%4',%5,%6,%7,'%8',%9,%10,'%11','%12','%13','%14','%15','%16','gen','%16','gen')")
        .arg(v.idVisit)
        .arg(v.id, v.person)
        .arg(v.n % Scale::recipients)
        .arg(quoted(kSurnames.at(v.n % kSurnames.size())), quoted(kFirstNames.at(v.n % kFirstNames.size())),
             quoted(QStringLiteral("Företag %1").arg(v.n % 300)), QStringLiteral("19%1").arg(50 + v.n % 50),
             quoted(kErrands.at(v.n % kErrands.size())), quoted(QStringLiteral("Mottagare %1").arg(v.n % Scale::recipients)))
        .arg(v.checkIn, v.checkUt, v.giltFrom, v.giltTom, v.status, stamp);
}

// A current visit of every kind the tabs tell apart, by i modulo 10.
VisitValues currentVisit(int i, qint64 idVisit)
{
    VisitValues v { idVisit, padded(i), padded(i), i, {}, {}, {}, {}, {} };
    const int hour = 7 + i % 9;
    switch (i % 10) {
    case 5: // checked in today
        v.checkIn = at(0, hour, i % 60);
        v.status = QStringLiteral("2");
        break;
    case 6: // booked today
        v.giltFrom = at(0, hour + 1, 0);
        v.status = QStringLiteral("1");
        break;
    case 7: // booked later
        v.giltFrom = at(1 + i % 60, hour, 0);
        v.giltTom = day(1 + i % 60);
        v.status = QStringLiteral("1");
        break;
    case 8: // registered
        break;
    case 9: // checked in and out today
        v.checkIn = at(0, 7, i % 60);
        v.checkUt = at(0, 8, i % 60);
        v.status = QStringLiteral("3");
        break;
    default: // checked out on an earlier day
        v.checkIn = at(-1 - i % 365, hour, i % 60);
        v.checkUt = at(-1 - i % 365, hour + 1, i % 60);
        v.status = QStringLiteral("3");
        break;
    }
    return v;
}

VisitValues finishedVisit(qint64 n, qint64 idVisit, int person, int daysBack)
{
    VisitValues v { idVisit, padded(n), padded(person), int(n % 100003), {}, {}, {}, {}, QStringLiteral("3") };
    const int hour = 7 + int(n % 9);
    v.checkIn = at(-daysBack, hour, int(n % 60));
    v.checkUt = at(-daysBack, hour + 1, int(n % 60));
    return v;
}

bool exec(const QSqlDatabase& db, const QString& sql, QString* why)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *why = q.lastError().text() + QStringLiteral(" in: ") + sql.left(300);
    return false;
}

bool insertRows(const QSqlDatabase& db, const QString& table, int count, const std::function<QString(int)>& row,
                QString* why)
{
    constexpr int kPerStatement = 500;
    // Committed every 50,000 rows: one transaction of 2,000,000 rows makes
    // MariaDB's undo log the work (the database is marked complete only at
    // the end, so a generation that stops part way is made again).
    constexpr int kPerTransaction = 50000;
    QSqlDatabase d = db;
    d.transaction();
    for (int from = 1; from <= count; from += kPerStatement) {
        if (from > 1 && (from - 1) % kPerTransaction == 0) {
            if (!d.commit()) {
                *why = d.lastError().text();
                return false;
            }
            d.transaction();
        }
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, kVisitColumns);
        for (int i = from; i < from + kPerStatement && i <= count; ++i) {
            if (i > from)
                sql += QLatin1Char(',');
            sql += row(i);
        }
        if (!exec(db, sql, why)) {
            d.rollback();
            return false;
        }
    }
    return d.commit();
}

bool isGenerated(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT Value FROM BenchInfo WHERE Name = 'complete'")) && q.next();
}

bool generate(const QSqlDatabase& db, Engine engine, const Scale& s, QString* why)
{
    std::fprintf(stderr, "bench_visits: generating %d current, %d earlier and %d archived visits on %s ...\n",
                 s.current, s.earlier, s.archive(), qPrintable(engineName(engine)));
    QElapsedTimer timer;
    timer.start();
    if (engine == Engine::Sqlite && !exec(db, QStringLiteral("PRAGMA synchronous = OFF"), why))
        return false;
    for (const char* table : { "Besokare", "BesOld", "BesArc", "Mottag" }) {
        if (!exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)), why))
            return false;
    }
    // MariaDB's words tables are made afresh after the rows are in: the
    // opening that follows fills them a range of visits at a time and
    // builds their index once, where their triggers would write each row's
    // words (and remake its signatures) one row at a time.
    if (engine == Engine::MariaDb) {
        for (const char* table : { "Besokare", "BesOld", "BesArc" }) {
            for (const char* suffix : { "_ai", "_ad", "_au" }) {
                if (!exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1_words%2").arg(QLatin1String(table), QLatin1String(suffix)), why))
                    return false;
            }
            if (!exec(db, QStringLiteral("DROP TABLE IF EXISTS %1_words").arg(QLatin1String(table)), why))
                return false;
        }
    }
    QString recipients = QStringLiteral("INSERT INTO Mottag (ID_MOTTAG,ENAMN,FNAMN,COMDEP,TELEFON) VALUES ");
    for (int i = 0; i < Scale::recipients; ++i) {
        recipients += QStringLiteral("%1('M%2',%3,%4,'Avdelning %5','%6')")
                          .arg(i ? QStringLiteral(",") : QString())
                          .arg(i)
                          .arg(quoted(kSurnames.at((i * 7) % kSurnames.size())), quoted(kFirstNames.at(i % kFirstNames.size())))
                          .arg(i % 20)
                          .arg(1000 + i);
    }
    if (!exec(db, recipients, why))
        return false;
    // Earlier visits take ID_Visit 1 .. earlier, the current ones and the
    // archive the values above, as a database of this program has them.
    const qint64 earlierBase = 0;
    const qint64 currentBase = s.earlier;
    const qint64 archiveBase = qint64(s.earlier) + s.current;
    if (!insertRows(db, QStringLiteral("BesOld"), s.earlier,
                    [&](int j) { return tuple(finishedVisit(j, earlierBase + j, 1 + (j - 1) % s.current, 1 + j % 1825)); },
                    why)
        || !insertRows(db, QStringLiteral("Besokare"), s.current,
                       [&](int i) { return tuple(currentVisit(i, currentBase + i)); }, why)
        || !insertRows(db, QStringLiteral("BesArc"), s.archive(),
                       [&](int k) { return tuple(finishedVisit(800000 + k, archiveBase + k, 1 + k % s.current, 1826 + k % 365)); },
                       why))
        return false;
    const QString analyze = engine == Engine::Sqlite ? QStringLiteral("ANALYZE")
                                                     : QStringLiteral("ANALYZE TABLE Besokare, BesOld, BesArc, Mottag");
    // The engine's own default again, as the client has it.
    if (engine == Engine::Sqlite && !exec(db, QStringLiteral("PRAGMA synchronous = FULL"), why))
        return false;
    if (!exec(db, analyze, why) || !exec(db, QStringLiteral("CREATE TABLE BenchInfo (Name VARCHAR(20), Value VARCHAR(20))"), why)
        || !exec(db, QStringLiteral("INSERT INTO BenchInfo VALUES ('complete', '%1')").arg(s.tag()), why))
        return false;
    std::fprintf(stderr, "bench_visits: generated in %.0f s\n", timer.elapsed() / 1000.0);
    return true;
}

// --- the layer's surroundings ------------------------------------------------------------

// The main window's list as the benchmarks drive it: the tab and the three
// filter boxes, the list opened and its counts shown as the window does.
class BenchControls : public ListOpeners {
public:
    QString tab = QStringLiteral("Aktiva");
    QStringList fields { QString(), QString(), QString() };
    QStringList values { QString(), QString(), QString() };
    bool showTabCounts = false;
    QHash<QString, int> tabCounts; // shown with showTabCounts
    bool statusShown = false;
    void clearFilters()
    {
        fields = { QString(), QString(), QString() };
        values = fields;
    }
    VisitListRequest request() const
    {
        QList<VisitListFilter> filters;
        for (int i = 0; i < 3; ++i)
            filters.append({ fields.value(i), values.value(i) });
        TfrmDbLite* module = frmDbLite();
        return SessionVisitListRequest(tab, filters, module ? &module->Table1 : nullptr);
    }
    bool build(QString* why)
    {
        TfrmDbLite* module = frmDbLite();
        const int shown = ++generation_;
        return module
            && OpenVisitList(module->Table1, request(), nullptr, showTabCounts,
                             [this, shown](const VisitListCounts& counts) {
                                 if (shown != generation_)
                                     return;
                                 statusShown = true;
                                 tabCounts = counts.tabs;
                             },
                             nullptr, why);
    }
    bool buildVisitList(QString* error) override { return build(error); }
    bool openRecipientList(QString* error) override { return OpenRecipientList(error) == 1; }

private:
    int generation_ = 0;
};

class BenchDesk : public DeskHooks {
public:
    QString currentUserName() override { return QStringLiteral("bench"); }
};

BenchControls controls;
BenchDesk desk;

struct Opened {
    bool ok = false;
    Engine engine = Engine::Sqlite;
    QString error;
};
Opened current;

// Opens the data module on the engine's generated database (generating it first when needed).
bool ensureEngine(Engine engine, QString* why)
{
    if (current.ok && current.engine == engine)
        return true;
    const Scale s;
    CloseDatabase();
    current = Opened();
    current.engine = engine;
    controls.tab = QStringLiteral("Aktiva");
    controls.clearFilters();
    // The first opening lists no rows; the benchmarks open the lists themselves.
    controls.fields[0] = QStringLiteral("ID");
    controls.values[0] = QStringLiteral("=none");
    if (engine == Engine::Sqlite) {
        const QString file = sqliteFile(s);
        if (!QFileInfo::exists(file)) {
            QSqlDatabase create = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-create"));
            create.setDatabaseName(file);
            // A file of the engine's own: the data module takes an empty one for a lost database.
            if (create.open())
                QSqlQuery(create).exec(QStringLiteral("PRAGMA user_version = 1"));
            create.close();
            create = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("bench-create"));
        }
        DbSource = file;
    } else {
        if (mariaServer().port == 0) {
            *why = QStringLiteral("No MariaDB server: set ZZ_MARIADB_CONNECTION or make scripts/mariadb-test-server work");
            return false;
        }
        if (!createMariaDatabase(s, why))
            return false;
        DbSource = mariaDataSource(s);
    }
    if (!OpenDatabase(why)) {
        if (why->isEmpty())
            *why = ReportMainDbErrors();
        return false;
    }
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    if (!isGenerated(db)) {
        if (!generate(db, engine, s, why))
            return false;
        if (engine == Engine::MariaDb) {
            // Opened again: the opening makes the words tables of the rows.
            QElapsedTimer timer;
            timer.start();
            CloseDatabase();
            if (!OpenDatabase(why)) {
                if (why->isEmpty())
                    *why = ReportMainDbErrors();
                return false;
            }
            std::fprintf(stderr, "bench_visits: words tables made in %.0f s\n", timer.elapsed() / 1000.0);
        }
    }
    current.ok = true;
    controls.clearFilters();
    return true;
}

// The engine's database opened for a benchmark, the filters cleared; false,
// the benchmark skipped, when it cannot be.
bool openForBenchmark(benchmark::State& state, Engine engine)
{
    QString why;
    if (!ensureEngine(engine, &why)) {
        state.SkipWithError(qPrintable(why));
        return false;
    }
    controls.clearFilters();
    return true;
}

// --- the engine's own client --------------------------------------------------------------

// What the client opens: the SQLite file, or the option file of the MariaDB database.
QString clientTarget(Engine engine)
{
    const Scale s;
    return engine == Engine::Sqlite ? sqliteFile(s) : mariaOptionFile(s);
}

// Wall seconds of one client run of the script, its output thrown away; -1 when it failed.
double runClient(Engine engine, const QString& script)
{
    return BenchEngines::timeClientRun(engine, clientTarget(engine), script, "bench_visits: ");
}

// The client's start-up and connection alone.
double clientBaseline(Engine engine)
{
    static double baseline[2] = { -1, -1 };
    double& b = baseline[int(engine)];
    if (b < 0) {
        b = 1e9;
        for (int i = 0; i < 5; ++i)
            b = qMin(b, runClient(engine, QStringLiteral("SELECT 1;\n")));
    }
    return b;
}

// Milliseconds of one run of the statements in the client: repeated until
// the run is long enough to tell from the start-up.
double clientMs(Engine engine, const QStringList& statements, bool repeatable = true)
{
    QString once;
    for (const QString& s : statements)
        once += s + QStringLiteral(";\n");
    const double base = clientBaseline(engine);
    double t = runClient(engine, once);
    if (t < 0)
        return -1;
    if (repeatable && t - base < 0.3) {
        // A short statement: many runs against one in the same client, the
        // client's start-up cancelled out. Each script's best of five, as the
        // machine is shared: the best of the differences would pick a run
        // whose start-up happened to be slow for the single statement. How
        // many runs is told by 40 of them, not by the single run: on a loaded
        // machine its start-up varies by more than a short statement takes,
        // and too few runs left a difference of nothing.
        const double forty = runClient(engine, once.repeated(40));
        if (forty < 0)
            return -1;
        const double each = qMax((forty - t) / 39, 0.00005);
        const int repeats = qBound(40, int(std::ceil(0.6 / each)), 4000);
        double one = 1e9, many = 1e9;
        for (int k = 0; k < 5; ++k) {
            const double a = runClient(engine, once);
            const double b = runClient(engine, once.repeated(repeats));
            if (a < 0 || b < 0)
                return -1;
            one = qMin(one, a);
            many = qMin(many, b);
        }
        return qMax(0.0, (many - one) / (repeats - 1)) * 1000.0;
    }
    return qMax(0.0, t - base) * 1000.0;
}

// The client kept open beside the layer for the engine's benchmarks (one
// engine's at a time: the other's is stopped); null when it cannot start.
BenchEngines::KeptClient* keptClient(Engine engine)
{
    static std::unique_ptr<BenchEngines::KeptClient> kept;
    if (kept && (kept->engine() != engine || !kept->isRunning()))
        kept.reset();
    if (!kept) {
        kept = std::make_unique<BenchEngines::KeptClient>(engine, clientTarget(engine));
        if (!kept->start())
            kept.reset();
    }
    return kept.get();
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

QString clientText(const SqlStatement& statement)
{
    const Dialect& dialect = Dialect::of(frmDbLite()->ADOConnection1());
    return dialect.adaptIdentifierQuotes(statement.displayText(dialect));
}

// Every figure beside its floor, for the table printed at the end.
struct Figure {
    std::string name;
    double layerMs = 0, clientMs = 0;
    qint64 runs = 0, clientRuns = 0;
    QList<double> layerRuns, floorRuns; // each run's time, where the figure is a median
};
// The name of the benchmark running (this library's State does not tell it).
std::string& runningName()
{
    static std::string name;
    return name;
}

std::vector<Figure>& figures()
{
    static std::vector<Figure> all;
    return all;
}

// clientRuns: the client's runs of the work, when not one per run of the layer's.
void report(benchmark::State& state, double layerMs, double client, qint64 clientRuns = -1)
{
    state.counters["layer_ms"] = layerMs;
    state.counters["client_ms"] = client;
    state.counters["ratio"] = client > 0 ? layerMs / client : 0.0;
    figures().push_back({ runningName(), layerMs, client, state.iterations(), clientRuns < 0 ? state.iterations() : clientRuns, {}, {} });
}

// Lets the counts a list build asked for finish outside the timed part, so
// that they do not run beside the next measurement.
void settleCounts()
{
    ListCounts::cancel(frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase());
    while (ListCounts::isBusy()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
}

void printFigures()
{
    std::printf("\n%-52s %12s %12s %8s %6s %6s\n", "figure", "project ms", "floor ms", "ratio", "runs", "floor");
    for (const Figure& f : figures())
        std::printf("%-52s %12.2f %12.2f %8.2f %6lld %6lld\n", f.name.c_str(), f.layerMs, f.clientMs,
                    f.clientMs > 0 ? f.layerMs / f.clientMs : 0.0, static_cast<long long>(f.runs),
                    static_cast<long long>(f.clientRuns));
    auto runs = [](const QList<double>& v) {
        std::string line;
        for (double ms : v)
            line += QStringLiteral(" %1").arg(ms, 0, 'f', 2).toStdString();
        return line;
    };
    bool heading = false;
    for (const Figure& f : figures()) {
        if (f.layerRuns.isEmpty())
            continue;
        if (!heading)
            std::printf("\nruns, ms, in the order taken (project / floor)\n");
        heading = true;
        std::printf("%s\n  project:%s\n  floor:  %s\n", f.name.c_str(), runs(f.layerRuns).c_str(), runs(f.floorRuns).c_str());
    }
}


// --- the benchmarks ----------------------------------------------------------------------------

// A free search typed into the first filter box (none for an empty text):
// it looks in the list's visible fields, so the list is opened (empty)
// first, as it is open when the user types.
void typeIntoOpenList(const QString& search)
{
    if (search.isEmpty())
        return;
    QString why;
    controls.fields[0] = QStringLiteral("ID");
    controls.values[0] = QStringLiteral("=none");
    controls.build(&why);
    controls.fields[0].clear();
    controls.values[0] = search;
}

// The list of a tab up to its first screenful in Table1 (the chunk the grid
// reads at once, every value of a screen of its rows read; the rest are read
// as it scrolls), against the same statement limited to the chunk's rows in the client.
void listQuery(benchmark::State& state, Engine engine, const QString& tab, const QString& search)
{
    if (!openForBenchmark(state, engine))
        return;
    QString why;
    controls.tab = tab;
    typeIntoOpenList(search);
    Dataset& list = frmDbLite()->Table1;
    // The chunk the list reads at once: what a first opening reads.
    controls.build(&why);
    const int screenful = list.fetchChunk();
    // The statement the engine is sent for it: on MariaDB the list's first
    // page (a union's from its first select: the engine would build the
    // whole union before a LIMIT after it), elsewhere the list's statement
    // for a screenful.
    const SqlStatement listed = VisitListStatementsOf(controls.request()).select;
    const QString clientStatement = engine == Engine::MariaDb
        ? clientText(FirstPageStatement(listed, screenful, nullptr, frmDbLite()->ADOConnection1()))
        : clientText(listed) + QStringLiteral(" LIMIT %1").arg(screenful);
    // One client kept open for the whole run beside the layer, as the desk
    // keeps its connection. Each round: the client runs the statement once,
    // then the layer opens the list once; then the client runs it
    // kRepeatedOpenings times in a row and the layer opens it as many times,
    // each opening its share of the row's time. Each client round is timed
    // from writing the statements to the marker printed after them, less a
    // round of the marker alone met as the statements meet the client: after
    // the layer's opening (reported as "marker_ms"). So the statements come
    // to the client as the opening comes to the layer, after the other
    // side's work, and what is taken off is the marker's round with the
    // client's and the server's waking in it (the statements' own waking
    // of the server is taken off with it: the floor errs on the fast side).
    // The median of each side over the same number of runs.
    BenchEngines::KeptClient* client = keptClient(engine);
    const QStringList once { clientStatement };
    QStringList inARow;
    for (int i = 0; i < kRepeatedOpenings; ++i)
        inARow << clientStatement;
    QList<double> layer, repeated, clientOnce, clientRepeated, marker;
    QElapsedTimer timer;
    auto open = [&] {
        if (!controls.build(&why)) {
            state.SkipWithError(qPrintable(why));
            return false;
        }
        benchmark::DoNotOptimize(BenchVisits::readScreen(list));
        return true;
    };
    // The marker's round after an opening, then an opening more (untimed)
    // so that the next round of statements does not find the client awake.
    double alone = -1;
    auto markerRound = [&] {
        alone = client ? client->round({}) : -1;
        if (alone >= 0)
            marker << alone;
        const bool opened = open();
        settleCounts();
        return opened;
    };
    // The client's time of the statements less the marker's own.
    auto clientRound = [&](const QStringList& statements, QList<double>& into) {
        const double round = alone >= 0 ? client->round(statements) : -1;
        if (round < 0)
            return false;
        into << qMax(0.0, round - alone) / statements.size();
        return true;
    };
    if (!open() || !markerRound())
        return;
    bool clientOk = true;
    for (auto _ : state) {
        state.PauseTiming();
        clientOk = clientOk && clientRound(once, clientOnce);
        state.ResumeTiming();
        timer.start();
        if (!open())
            return;
        layer << timer.nsecsElapsed() / 1e6;
        settleCounts();
        state.PauseTiming();
        clientOk = clientOk && clientRound(inARow, clientRepeated);
        timer.start();
        for (int i = 0; i < kRepeatedOpenings; ++i) {
            if (!open())
                return;
        }
        repeated << timer.nsecsElapsed() / 1e6 / kRepeatedOpenings;
        settleCounts();
        if (!markerRound())
            return;
        state.ResumeTiming();
    }
    const double floorOnce = clientOk ? median(clientOnce) : -1;
    const double floorRepeated = clientOk ? median(clientRepeated) : -1;
    state.counters["rows"] = list.rowCount();
    state.counters["repeated_ms"] = median(repeated);
    state.counters["marker_ms"] = median(marker);
    report(state, median(layer), floorOnce);
    figures().back().layerRuns = layer;
    figures().back().floorRuns = clientOnce;
    figures().push_back({ runningName() + " in a row", median(repeated), floorRepeated, state.iterations(),
                          clientRepeated.size(), repeated, clientRepeated });
    list.close(); // the next benchmark starts without this list's memory
}

// The longest time the event loop did not turn while it ran until done()
// (a precise 1 ms timer's largest gap between two ticks); its whole time in *ms.
double longestStallMs(const std::function<bool()>& done, double* ms, double* atMs = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0, at = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > longest) {
            longest = now - last;
            at = now;
        }
        last = now;
        if (done())
            loop.quit();
    });
    tick.start();
    loop.exec();
    *ms = clock.nsecsElapsed() / 1e6;
    if (atMs)
        *atMs = at / 1e6;
    return longest / 1e6;
}

// The status bar's and the tab captions' counts of a tab, counted beside
// the desk: from the first screenful in Table1 to the counts shown, the
// longest stall of the event loop, beside the same loop's longest stall
// while nothing runs for as long (the floor of a bare timer tick); and the
// time to the counts shown beside the same COUNT statements in the client.
// The floor's loop runs while the client counts the same, so the engine is
// as busy and the loop bare; "idle_tick_ms" is its longest stall with nothing running.
// "ui_before_ms" is what the desk stood still for when it counted itself.
void countsAside(benchmark::State& state, Engine engine, const QString& tab, const QString& search = QString())
{
    if (!openForBenchmark(state, engine))
        return;
    QString why;
    controls.tab = tab;
    typeIntoOpenList(search);
    controls.showTabCounts = true;
    if (!controls.build(&why)) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    settleCounts();
    const Dataset& list = frmDbLite()->Table1;
    QList<ListCounts::Count> counts;
    if (list.canFetchMore()) {
        for (const SqlStatement& part : VisitListRowCountStatements(list.statement()))
            counts.append({ QStringLiteral("rows%1").arg(counts.size()), part });
    }
    counts.append({ QStringLiteral("table"), CountRowsStatement(VisitListTable(controls.tab), SqlStatement()) });
    for (const TabCountStatement& c : VisitTabCountStatements(controls.request()))
        counts.append({ c.tabKey, c.statement });
    QStringList statements;
    for (const ListCounts::Count& c : counts)
        statements << clientText(c.statement);
    const double client = clientMs(engine, statements);
    QElapsedTimer before;
    before.start();
    ListCounts::countNow(frmDbLite()->ADOConnection1(), counts);
    const double uiBeforeMs = before.nsecsElapsed() / 1e6;

    QString clientScript;
    for (const QString& text : std::as_const(statements))
        clientScript += text + QStringLiteral(";\n");
    double stall = 0, stallAt = 0, floor = 0, idleFloor = 0, shownMs = 0;
    for (auto _ : state) {
        controls.statusShown = false;
        if (!controls.build(&why)) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        double ms = 0, at = 0;
        const double one = longestStallMs([] { return controls.statusShown; }, &ms, &at);
        if (one > stall) {
            stall = one;
            stallAt = at;
        }
        shownMs = qMax(shownMs, ms);
        QElapsedTimer idle;
        idle.start();
        double idleMs = 0;
        idleFloor = qMax(idleFloor, longestStallMs([&] { return idle.nsecsElapsed() / 1e6 >= ms; }, &idleMs));
        // The same counts in the engine's own client meanwhile: the engine as busy, the loop bare.
        QProcess beside;
        if (!BenchEngines::startClientRun(beside, engine, clientTarget(engine), clientScript)) {
            state.SkipWithError("the client did not start");
            return;
        }
        floor = qMax(floor, longestStallMs([&] { return beside.state() == QProcess::NotRunning; }, &idleMs));
        beside.waitForFinished(-1);
    }
    controls.showTabCounts = false;
    controls.tabCounts.clear();
    state.counters["stall_ms"] = stall;
    state.counters["stall_at_ms"] = stallAt; // after the first screenful
    state.counters["tick_floor_ms"] = floor; // while the client counts
    state.counters["idle_tick_ms"] = idleFloor;
    state.counters["stall_ratio"] = floor > 0 ? stall / floor : 0.0;
    state.counters["ui_before_ms"] = uiBeforeMs;
    state.counters["counts"] = counts.size();
    figures().push_back({ runningName() + " UI stall", stall, floor, 0, 0, {}, {} });
    report(state, shownMs, client);
    frmDbLite()->Table1.close();
}

// Scrolling a list to its end: every chunk read into Table1 after the first
// screenful, against the whole statement in the client. With the resident
// memory before and after (the rows are held once).
void scrollList(benchmark::State& state, Engine engine, const QString& tab)
{
    if (!openForBenchmark(state, engine))
        return;
    QString why;
    controls.tab = tab;
    const double client = clientMs(engine, { clientText(VisitListStatementsOf(controls.request()).select) });
    Dataset& list = frmDbLite()->Table1;
    QElapsedTimer timer;
    qint64 ns = 0;
    const double before = residentMb().first;
    double after = before;
    for (auto _ : state) {
        timer.start();
        if (!controls.build(&why)) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        while (list.canFetchMore() && list.fetchMore() > 0) { }
        ns += timer.nsecsElapsed();
        after = residentMb().first;
        state.counters["rows"] = list.rowCount();
        list.close();
    }
    state.counters["rows_mb"] = after - before;
    report(state, ns / 1e6 / qMax<qint64>(1, state.iterations()), client);
}

// Opening "Alla" and scrolling twenty screens: the memory it takes.
void allaMemory(benchmark::State& state, Engine engine)
{
    if (!openForBenchmark(state, engine))
        return;
    QString why;
    controls.tab = QStringLiteral("Alla");
    Dataset& list = frmDbLite()->Table1;
    const double before = residentMb().first;
    double after = before;
    for (auto _ : state) {
        if (!controls.build(&why)) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        settleCounts();
        for (int i = 0; i < 20 && list.canFetchMore(); ++i)
            list.fetchMore();
        after = residentMb().first;
        state.counters["rows"] = list.rowCount();
        state.counters["total"] = list.totalRowCount();
    }
    state.counters["resident_mb"] = after;
    state.counters["list_mb"] = after - before;
    state.counters["peak_mb"] = residentMb().second;
    list.close();
}

void tabCounts(benchmark::State& state, Engine engine)
{
    if (!openForBenchmark(state, engine))
        return;
    QStringList statements;
    for (const TabCountStatement& c : VisitTabCountStatements(controls.request()))
        statements << clientText(c.statement);
    const double client = clientMs(engine, statements);
    QElapsedTimer timer;
    qint64 ns = 0;
    QString counts;
    for (auto _ : state) {
        timer.start();
        counts = CountVisitsPerTabFiltered(controls.request());
        ns += timer.nsecsElapsed();
    }
    state.SetLabel(qPrintable(counts.left(200).replace(QLatin1Char('\t'), QLatin1Char(' '))));
    report(state, ns / 1e6 / qMax<qint64>(1, state.iterations()), client);
}

// The check-in rows: per person a registered visit (the one checked in and
// out) and a booked later one, so that the check-out moves the first to the
// earlier visits. The first half is the layer's, the second the client's.
bool writeRoadRows(QString* why)
{
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    for (const char* table : { "Besokare", "BesOld" }) {
        if (!exec(db, QStringLiteral("DELETE FROM %1 WHERE ID_PERSON >= '%2'").arg(QLatin1String(table), QLatin1String(kBenchPersonFrom)), why))
            return false;
    }
    QString sql = QStringLiteral("INSERT INTO Besokare (ID,ID_PERSON,ENAMN,FNAMN,STATUS,GILTFROM,GILTTOM) VALUES ");
    for (int i = 1; i <= 2 * kRoadRows; ++i) {
        const QString person = QString::number(900000 + i);
        sql += QStringLiteral("%1('%2','%2','Bench','Väg','','',''),('b%3','%2','Bench','Väg','1','%4','%5')")
                   .arg(i > 1 ? QStringLiteral(",") : QString(), person)
                   .arg(i, 5, 10, QLatin1Char('0'))
                   .arg(at(40, 9, 0), day(40));
    }
    return exec(db, sql, why);
}

void removeRoadRows()
{
    QString why;
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    for (const char* table : { "Besokare", "BesOld" })
        exec(db, QStringLiteral("DELETE FROM %1 WHERE ID_PERSON >= '%2'").arg(QLatin1String(table), QLatin1String(kBenchPersonFrom)), &why);
}

// The road rows of the given half (0 layer, 1 client) that are in the status, listed in Table1.
bool listRoadRows(int half, const QString& status, QString* why)
{
    controls.clearFilters();
    controls.tab = QStringLiteral("Aktiva");
    controls.fields = { QStringLiteral("ID_PERSON"), QStringLiteral("ID_PERSON"), QStringLiteral("ID") };
    controls.values = { QStringLiteral(">") + QString::number(900000 + half * kRoadRows),
                        QStringLiteral("<") + QString::number(900001 + (half + 1) * kRoadRows),
                        QStringLiteral("9") };
    if (!controls.build(why))
        return false;
    const Dataset& list = frmDbLite()->Table1;
    const int statusField = list.fieldIndex(QStringLiteral("STATUS"));
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.textAt(row, statusField) != status) {
            *why = QStringLiteral("a road row has the status \"%1\"").arg(list.textAt(row, statusField));
            return false;
        }
    }
    if (list.rowCount() != kRoadRows) {
        *why = QStringLiteral("%1 road rows listed instead of %2").arg(list.rowCount()).arg(kRoadRows);
        return false;
    }
    return true;
}

QList<qint64> clientRoadIds(const QString& status)
{
    QList<qint64> ids;
    QSqlQuery q(frmDbLite()->ADOConnection1());
    q.exec(QStringLiteral("SELECT ID_Visit FROM Besokare WHERE ID_PERSON > '%1' AND ID LIKE '9%' AND STATUS = '%2' ORDER BY ID_Visit")
               .arg(900000 + kRoadRows)
               .arg(status));
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

const QString kStamp = QStringLiteral("'2024-05-03 09:30:00'");

void checkIn(benchmark::State& state, Engine engine)
{
    QString why;
    if (!ensureEngine(engine, &why) || !writeRoadRows(&why) || !listRoadRows(0, QString(), &why)) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    // The client: the update the check-in writes, for each of its rows.
    QStringList statements;
    for (qint64 id : clientRoadIds(QString()))
        statements << QStringLiteral("UPDATE Besokare SET CHECKIN='2024-05-03 09:30', CHECKUT='', STATUS='2', Changed=%1, "
                                     "ChangedUser='bench' WHERE ID_Visit=%2")
                          .arg(kStamp)
                          .arg(id);
    const double client = statements.size() == kRoadRows ? clientMs(engine, statements, false) / kRoadRows : -1;
    Dataset& list = frmDbLite()->Table1;
    int row = 0;
    QElapsedTimer timer;
    qint64 ns = 0;
    for (auto _ : state) {
        list.moveTo(row++);
        timer.start();
        if (!CheckInVisit(list)) {
            state.SkipWithError(qPrintable(LastVisitError()));
            return;
        }
        ns += timer.nsecsElapsed();
    }
    report(state, ns / 1e6 / qMax<qint64>(1, state.iterations()), client);
}

void checkOut(benchmark::State& state, Engine engine)
{
    QString why;
    if (!ensureEngine(engine, &why) || !listRoadRows(0, QStringLiteral("2"), &why)) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    // The client: the check-out's update, the test for other visits of the
    // person, and the move to the earlier visits in one transaction.
    const QString columns = QStringLiteral("ID_Visit,ID,ID_PERSON,ID_MOTTAG,PFILTER,ENAMN,FNAMN,PERSONNR,FORETAG,NR,"
                                           "REGNR,EXTRA,ARENDE,MOTTAGARE,ANTAL,EXTRA2,CHECKIN,CHECKUT,GILTFROM,GILTTOM,"
                                           "STATUS,ID_Group,Created,CreatedUser,Changed,ChangedUser");
    QStringList statements;
    const QList<qint64> ids = clientRoadIds(QStringLiteral("2"));
    for (int i = 0; i < ids.size(); ++i) {
        statements << QStringLiteral("UPDATE Besokare SET CHECKUT='2024-05-03 09:30', STATUS='3', Changed=%1, "
                                     "ChangedUser='bench' WHERE ID_Visit=%2")
                          .arg(kStamp)
                          .arg(ids[i])
                   << QStringLiteral("SELECT Count(*) FROM Besokare WHERE ID_PERSON='%1'").arg(900001 + kRoadRows + i)
                   << QStringLiteral("BEGIN")
                   << QStringLiteral("INSERT INTO BesOld (%1) SELECT %1 FROM Besokare WHERE ID_Visit=%2").arg(columns).arg(ids[i])
                   << QStringLiteral("DELETE FROM Besokare WHERE ID_Visit=%1").arg(ids[i]) << QStringLiteral("COMMIT");
    }
    const double client = ids.size() == kRoadRows ? clientMs(engine, statements, false) / kRoadRows : -1;
    Dataset& list = frmDbLite()->Table1;
    QElapsedTimer timer;
    qint64 ns = 0;
    for (auto _ : state) {
        list.first(); // the row checked out leaves the list
        timer.start();
        if (!CheckOutVisit(list, true, QString())) {
            state.SkipWithError(qPrintable(LastVisitError()));
            return;
        }
        ns += timer.nsecsElapsed();
    }
    state.counters["left"] = list.rowCount();
    report(state, ns / 1e6 / qMax<qint64>(1, state.iterations()), client);
    removeRoadRows();
}

// Registers a benchmark that knows its name while it runs.
benchmark::internal::Benchmark* named(const std::string& name, std::function<void(benchmark::State&)> run)
{
    return benchmark::RegisterBenchmark(name.c_str(), [name, run](benchmark::State& state) {
        runningName() = name;
        run(state);
    });
}

void registerAll()
{
    const QList<Engine> engines = BenchEngines::enginesToRun();
    // Runs of each list (and as many rounds of the client), the median of each taken.
    constexpr int kListRuns = 5;
    const QStringList tabs = { "Aktiva", "Dagens", "Bokade", "EjKlara", "DagensBokade", "DagensIncheckade", "Incheckade",
                               "Arkiv", "Alla" };
    for (Engine e : engines) {
        const std::string n = engineName(e).toStdString();
        for (const QString& tab : tabs) {
            named(("List/" + n + "/" + tab.toStdString()),
                                         [e, tab](benchmark::State& s) { listQuery(s, e, tab, QString()); })
                ->Iterations(envInt("ZZ_BENCH_LIST_RUNS", kListRuns))
                ->Unit(benchmark::kMillisecond);
        }
        named(("Memory/" + n + "/Alla"), [e](benchmark::State& s) { allaMemory(s, e); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        for (const char* tab : { "Aktiva", "Alla" }) {
            named(("Scroll/" + n + "/" + tab), [e, tab](benchmark::State& s) { scrollList(s, e, QString::fromLatin1(tab)); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
        named(("Search/" + n + "/Aktiva \"anders\""),
                                     [e](benchmark::State& s) { listQuery(s, e, QStringLiteral("Aktiva"), QStringLiteral("anders")); })
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        for (const char* tab : { "Aktiva", "Alla" }) {
            named(("CountsAside/" + n + "/" + tab),
                  [e, tab](benchmark::State& s) { countsAside(s, e, QString::fromLatin1(tab)); })
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        }
        // A letter begins a word of most visits: the list shows its first
        // rows at once, and its counts read most of the words.
        named(("CountsAside/" + n + "/Alla all fields \"k\""),
              [e](benchmark::State& s) { countsAside(s, e, QStringLiteral("Alla"), QStringLiteral("k")); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        named(("TabCounts/" + n), [e](benchmark::State& s) { tabCounts(s, e); })
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        named(("CheckIn/" + n), [e](benchmark::State& s) { checkIn(s, e); })
            ->Iterations(kRoadRows)
            ->Unit(benchmark::kMillisecond);
        named(("CheckOut/" + n), [e](benchmark::State& s) { checkOut(s, e); })
            ->Iterations(kRoadRows)
            ->Unit(benchmark::kMillisecond);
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
    DataHooks::installDesk(&desk);
    DataHooks::installLists(&controls);
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFigures();
    CloseDatabase();
    stopStartedServer();
    return 0;
}
