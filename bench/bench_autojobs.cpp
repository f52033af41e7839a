// The housekeeping jobs at a large site, on SQLite and on MariaDB: the rows
// per second of the automatic archive, the automatic check-out and the
// anonymisation, each run as the hourly run does it (RunAutomaticChangesOn on
// the data module's connection, only that job on: batches of rows, one
// transaction each, the lease renewed in each), beside the rows per second
// of the bare statements that make the same changes to the same rows in the
// engine's own client (the sqlite3 shell with the layer's Swedish collation,
// the mariadb client), the client's start-up subtracted. The floor is the
// strictest one: the whole job as two or three statements over the whole
// table in one transaction, no batches, no lease, no reads.
//
// Each figure and its floor run on fresh databases of their own, filled
// alike by the same statements; afterwards the two must hold the same rows,
// and on MariaDB the same words tables, or the benchmark fails. A second
// floor runs the same statements narrowed to the job's batches (the ranges
// of 5,000 of its rows in ID_Visit order), a transaction each, to tell what
// batching itself costs from what the job adds. The three take turns in going first, ZZ_BENCH_AUTOJOB_RUNS times
// (6); the table gives the medians and ranges, and the load average before
// and after. ZZ_BENCH_AUTOJOB_ROWS sets the rows each job does (100,000).
// MariaDB needs a server: ZZ_MARIADB_CONNECTION names its connection file
// (scripts/mariadb-test-server start DIR writes DIR/connection); without it
// those benchmarks are skipped, saying so.
#include <benchmark/benchmark.h>

#include "data/autojobs.h"
#include "data/dialect.h"
#include "dbmodulefixture.h"
#include "engineclient.h"
#include "mariasetup.h"

#include "foundation/datetext.h"
#include "foundation/paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using DbHarness::Engine;

enum class Job { Archive, CheckOut, Anonymise };

const QDateTime kNow(QDate(2024, 5, 11), QTime(10, 0));

int runsPerJob()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZZ_BENCH_AUTOJOB_RUNS", &ok);
    return ok && n >= 1 ? n : 6;
}

int rowsPerJob()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZZ_BENCH_AUTOJOB_ROWS", &ok);
    return ok && n >= 100 ? n : 100000;
}

QString jobName(Job job)
{
    switch (job) {
    case Job::Archive:
        return QStringLiteral("archive");
    case Job::CheckOut:
        return QStringLiteral("check-out");
    case Job::Anonymise:
        return QStringLiteral("anonymise");
    }
    return QString();
}

QString key(int n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

// Rows of a visit table written 500 to a statement, in one transaction.
class Filler {
public:
    Filler(QSqlDatabase db, const QString& table) : db_(db), table_(table) { }
    // person, status, check-in, check-out (empty: NULL)
    void add(int visitor, int person, const char* status, const QString& checkIn, const QString& checkUt)
    {
        auto text = [](const QString& v) { return v.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + v + QLatin1Char('\''); };
        rows_ << QStringLiteral("('%1', '%2', 'M%3', 'Berg', 'Anna', 'Firma %3', '19700101-%2', 'Mottagare %3', '%4', %5, %6)")
                     .arg(key(visitor), key(person))
                     .arg(visitor % 500)
                     .arg(QLatin1String(status), text(checkIn), text(checkUt));
        if (rows_.size() == 500)
            flush();
    }
    bool finish()
    {
        flush();
        return ok_;
    }

private:
    void flush()
    {
        if (rows_.isEmpty() || !ok_)
            return;
        QSqlQuery q(db_);
        ok_ = q.exec(QStringLiteral("INSERT INTO %1 (ID, ID_PERSON, ID_MOTTAG, ENAMN, FNAMN, FORETAG, PERSONNR, MOTTAGARE, "
                                    "STATUS, CHECKIN, CHECKUT) VALUES ")
                         .arg(table_)
                     + rows_.join(QLatin1Char(',')));
        if (!ok_)
            std::fprintf(stderr, "fill: %s\n", qPrintable(q.lastError().text()));
        rows_.clear();
    }

    QSqlDatabase db_;
    QString table_;
    QStringList rows_;
    bool ok_ = true;
};

// About n rows of the job and, between them, rows it leaves alone; the
// rows the job does, -1 when they could not be written.
int fill(QSqlDatabase db, Job job, int n)
{
    if (!db.transaction())
        return -1;
    bool ok = true;
    int due = 0;
    if (job == Job::Archive) {
        Filler current(db, QStringLiteral("Besokare"));
        for (int i = 0; i < n + n / 5; ++i) {
            if (i % 6 == 5) {
                current.add(i, i, "2", QStringLiteral("2024-05-11 08:00"), QString()); // today's visit
            } else {
                current.add(i, i, "3", QStringLiteral("2024-01-02 08:00"), QStringLiteral("2024-01-02 09:00"));
                ++due;
            }
        }
        ok = current.finish();
    } else if (job == Job::CheckOut) {
        // Every tenth checked-in person also has a booked visit, so that the
        // check-out moves the finished visit to the earlier visits.
        Filler current(db, QStringLiteral("Besokare"));
        for (int i = 0; i < n + n / 5; ++i) {
            if (i % 6 == 5) {
                current.add(i, i, "2", QStringLiteral("2024-05-11 08:00"), QString());
            } else {
                current.add(i, i, "2", QStringLiteral("2024-05-0%1 08:00").arg(1 + i % 9), QString());
                ++due;
            }
            if (i % 10 == 0)
                current.add(n * 2 + i, i, "1", QString(), QString());
        }
        ok = current.finish();
    } else {
        // Two archived visits per person; earlier visits of the first fifth,
        // of whom the first half is visiting now.
        Filler archive(db, QStringLiteral("BesArc"));
        Filler earlier(db, QStringLiteral("BesOld"));
        Filler current(db, QStringLiteral("Besokare"));
        for (int i = 0; i < n; ++i)
            archive.add(i, i / 2, "3", QStringLiteral("2020-01-02 08:00"), QStringLiteral("2020-01-02 09:00"));
        for (int i = 0; i < n / 5; ++i)
            earlier.add(n + i, i, "3", QStringLiteral("2019-01-02 08:00"), QStringLiteral("2019-01-02 09:00"));
        for (int i = 0; i < n / 10; ++i)
            current.add(2 * n + i, i, "1", QString(), QString());
        ok = archive.finish() && earlier.finish() && current.finish();
        due = n;
    }
    return ok && db.commit() ? due : -1;
}

// The columns the visit tables share, in the destination's order.
QString commonColumns(const QSqlDatabase& db, const QString& from, const QString& to)
{
    const QSqlRecord source = db.record(from);
    const QSqlRecord destination = db.record(to);
    QStringList out;
    for (int i = 0; i < destination.count(); ++i) {
        if (source.indexOf(destination.fieldName(i)) >= 0)
            out << destination.fieldName(i);
    }
    return out.join(QStringLiteral(", "));
}

QString anonymisedFields(const QSqlDatabase& db, const QString& table)
{
    const QSqlRecord r = db.record(table);
    QStringList sets;
    for (const char* name : { "ENAMN", "FNAMN", "FORETAG", "PERSONNR", "NR", "REGNR", "EXTRA", "EXTRA2" }) {
        if (r.indexOf(QLatin1String(name)) >= 0)
            sets << QStringLiteral("%1 = '%2'").arg(QLatin1String(name), qstrcmp(name, "ENAMN") == 0 ? "Anonymiserad" : "");
    }
    return sets.join(QStringLiteral(", "));
}

// The job's rows: the table and condition the job goes through.
QString jobTable(Job job) { return job == Job::Anonymise ? QStringLiteral("BesArc") : QStringLiteral("Besokare"); }
QString jobRows(Job job)
{
    switch (job) {
    case Job::Archive:
        return QStringLiteral("CHECKUT IS NOT NULL AND CHECKUT <> '' AND CHECKUT <= '2024-03-12 23:59'");
    case Job::CheckOut:
        return QStringLiteral("STATUS = '2' AND CHECKIN <= '2024-05-10 23:59' AND (CHECKUT IS NULL OR CHECKUT = '')");
    case Job::Anonymise:
        break;
    }
    return QStringLiteral("NOT ENAMN LIKE 'Anonymiserad'");
}

// The ID_Visit ranges of the job's rows, 5,000 to a range in ID_Visit
// order, as the job's batches take them.
QList<QPair<qint64, qint64>> batchRanges(const QSqlDatabase& db, Job job)
{
    QList<QPair<qint64, qint64>> out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT ID_Visit FROM %1 WHERE %2 ORDER BY ID_Visit").arg(jobTable(job), jobRows(job)));
    for (int i = 0; q.next(); ++i) {
        const qint64 id = q.value(0).toLongLong();
        if (i % 5000 == 0)
            out.append({ id, id });
        out.last().second = id;
    }
    return out;
}

// The bare statements that make the job's changes on its filled database:
// over the whole table in one transaction, or, with the batches' ranges,
// the same statements narrowed to each range, a transaction per range.
QString floorScript(const QSqlDatabase& db, Job job, const QList<QPair<qint64, qint64>>& ranges = {})
{
    const Dialect& d = Dialect::of(db);
    const QString rows = jobRows(job);
    // %R: the range of the job's table, where the statement picks its rows.
    QStringList s;
    switch (job) {
    case Job::Archive: {
        const QString columns = commonColumns(db, QStringLiteral("Besokare"), QStringLiteral("BesArc"));
        s << QStringLiteral("INSERT INTO BesArc (%1) SELECT %1 FROM Besokare WHERE %2%R").arg(columns, rows)
          << QStringLiteral("DELETE FROM Besokare WHERE %1%R").arg(rows);
        break;
    }
    case Job::CheckOut: {
        const QString columns = commonColumns(db, QStringLiteral("Besokare"), QStringLiteral("BesOld"));
        const QString moved = QStringLiteral("ChangedUser = 'bench' AND ID_PERSON IN (SELECT ID_PERSON FROM Besokare WHERE STATUS = '1')");
        s << QStringLiteral("UPDATE Besokare SET CHECKUT = %1, STATUS = '3', Changed = '2024-05-11 10:00:00', "
                            "ChangedUser = 'bench' WHERE %2%R")
                 .arg(d.concat({ d.textBeforeBlank(QStringLiteral("CHECKIN")), QStringLiteral("' 23:59'") }), rows)
          << QStringLiteral("INSERT INTO BesOld (%1) SELECT %1 FROM Besokare WHERE %2%R").arg(columns, moved)
          << QStringLiteral("DELETE FROM Besokare WHERE %1%R").arg(moved);
        break;
    }
    case Job::Anonymise:
        s << QStringLiteral("UPDATE BesOld SET %1 WHERE ID_PERSON IN (SELECT ID_PERSON FROM BesArc WHERE %2%R) AND NOT "
                            "EXISTS (SELECT 1 FROM Besokare p WHERE p.ID_PERSON = BesOld.ID_PERSON) AND (ENAMN IS NULL OR "
                            "UPPER(ENAMN) <> 'ANONYMISERAD')")
                 .arg(anonymisedFields(db, QStringLiteral("BesOld")), rows)
          << QStringLiteral("UPDATE BesArc SET %1 WHERE %2%R").arg(anonymisedFields(db, QStringLiteral("BesArc")), rows);
        break;
    }
    const QString begin = d.engine() == SqlEngine::Sqlite ? QStringLiteral("BEGIN;\n") : QStringLiteral("START TRANSACTION;\n");
    const QString range = QStringLiteral(" AND %1.ID_Visit >= %2 AND %1.ID_Visit <= %3").arg(jobTable(job));
    if (ranges.isEmpty())
        return begin + s.join(QStringLiteral(";\n")).replace(QStringLiteral("%R"), QString()) + QStringLiteral(";\nCOMMIT;\n");
    QString out;
    for (const auto& [first, last] : ranges)
        out += begin + s.join(QStringLiteral(";\n")).replace(QStringLiteral("%R"), range.arg(first).arg(last))
            + QStringLiteral(";\nCOMMIT;\n");
    return out;
}

// What the three visit tables hold, to tell that the job and its floor did the same.
QString contents(const QSqlDatabase& db)
{
    QStringList out;
    for (const char* table : { "Besokare", "BesArc", "BesOld" }) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(ID_Visit), 0), COUNT(CHECKUT), MIN(CHECKUT), MAX(CHECKUT), "
                              "SUM(CASE WHEN ENAMN = 'Anonymiserad' AND FNAMN = '' THEN 1 ELSE 0 END), "
                              "SUM(CASE WHEN STATUS = '3' THEN 1 ELSE 0 END) FROM %1")
                   .arg(QLatin1String(table)));
        QStringList values;
        if (q.next()) {
            for (int i = 0; i < 7; ++i)
                values << q.value(i).toString();
        }
        out << QLatin1String(table) + QLatin1Char('=') + values.join(u'|');
        // MariaDB's words tables, which the job may keep otherwise than the
        // triggers the bare statements fire, must end alike too.
        if (!Dialect::of(db).isMySql())
            continue;
        QSqlQuery words(db);
        words.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CRC32(CONCAT_WS('|', ID_Visit, COL, POS, WORD))), 0) FROM %1_words")
                       .arg(QLatin1String(table)));
        out << QLatin1String(table) + QStringLiteral("_words=")
                + (words.next() ? words.value(0).toString() + u'|' + words.value(1).toString() : QStringLiteral("none"));
    }
    return out.join(QStringLiteral(" "));
}

// A fresh database of the engine with the job's rows, the data module open on it.
std::unique_ptr<DbHarness::TestDatabase> filledDatabase(Engine engine, Job job, int* due, QString* why)
{
    auto t = std::make_unique<DbHarness::TestDatabase>(engine);
    if (t->skipped() || !t->isOpen()) {
        *why = t->error().isEmpty() ? QStringLiteral("no database") : t->error();
        return nullptr;
    }
    if (!DbModuleTest::openModuleOn(*t, why))
        return nullptr;
    *due = fill(t->db(), job, rowsPerJob());
    if (*due < 0) {
        *why = QStringLiteral("the rows could not be written");
        return nullptr;
    }
    QSqlQuery(t->db()).exec(engine == Engine::Sqlite ? QStringLiteral("ANALYZE")
                                                     : QStringLiteral("ANALYZE TABLE Besokare, BesArc, BesOld"));
    return t;
}

struct Figures {
    QList<double> project; // rows per second, one per run
    QList<double> floor;   // the whole job in one transaction
    QList<double> ratio;   // of each run's pair
    QList<double> batchFloor; // the same statements a range of 5,000 rows per transaction
    QList<double> batchRatio;
};
QMap<QString, Figures> results; // "job/engine"

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// The rows per second of the bare statements in the client on a fresh
// database; 0 with the reason in why when they could not be measured.
double floorRun(Engine engine, Job job, bool batches, QString* contentsAfter, QString* why)
{
    int n = 0;
    const auto t = filledDatabase(engine, job, &n, why);
    if (!t)
        return 0;
    const QString script = floorScript(t->db(), job, batches ? batchRanges(t->db(), job) : QList<QPair<qint64, qint64>>());
    CloseDatabase(); // the client alone on the database
    const EngineClient client(*t);
    const double startup = client.startup();
    const double seconds = client.run(script);
    if (seconds < 0) {
        *why = QStringLiteral("the client failed");
        return 0;
    }
    *contentsAfter = contents(t->db());
    return n / qMax(seconds - startup, 1e-6);
}

// The rows per second of the job as the hourly run does it on a fresh database.
double projectRun(Engine engine, Job job, QString* contentsAfter, QString* why)
{
    int n = 0;
    const auto t = filledDatabase(engine, job, &n, why);
    if (!t)
        return 0;
    AutoJobSettings settings;
    settings.autoArchive = job == Job::Archive;
    settings.autoArchiveDays = 60;
    settings.autoCheckout = job == Job::CheckOut;
    settings.anonymizeArchive = job == Job::Anonymise;
    QElapsedTimer timer;
    timer.start();
    const AutoJobRun run = RunAutomaticChangesOn(frmDbLite()->ADOConnection1(), settings, SqlStatement(),
                                                 QStringLiteral("bench"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    CloseDatabase();
    const int done = job == Job::Archive ? run.archived : job == Job::CheckOut ? run.checkedOut : n;
    *contentsAfter = contents(t->db());
    if (!run.error.isEmpty() || done != n) {
        *why = QStringLiteral("%1 of %2 rows done (%3)").arg(done).arg(n).arg(run.error);
        return 0;
    }
    return n / seconds;
}

void measure(benchmark::State& state, Job job, Engine engine)
{
    Figures& figures = results[jobName(job) + QLatin1Char('/') + DbHarness::engineName(engine)];
    for (auto _ : state) {
        // Taking turns: each of the three goes first, second and third in turn.
        const qsizetype turn = figures.ratio.size() % 3;
        QString why;
        QString contents[3];
        double rowsPerSecond[3] = { 0, 0, 0 }; // the job, the floor, the floor in batches
        for (qsizetype i = 0; i < 3 && why.isEmpty(); ++i) {
            const qsizetype which = (turn + i) % 3;
            rowsPerSecond[which] = which == 0 ? projectRun(engine, job, &contents[0], &why)
                                              : floorRun(engine, job, which == 2, &contents[which], &why);
        }
        if (why.isEmpty() && (contents[0] != contents[1] || contents[0] != contents[2]))
            why = QStringLiteral("not the same rows\n  job:   %1\n  floor: %2\n  floor in batches: %3")
                      .arg(contents[0], contents[1], contents[2]);
        if (!why.isEmpty()) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        figures.project << rowsPerSecond[0];
        figures.floor << rowsPerSecond[1];
        figures.ratio << rowsPerSecond[0] / rowsPerSecond[1];
        figures.batchFloor << rowsPerSecond[2];
        figures.batchRatio << rowsPerSecond[0] / rowsPerSecond[2];
        state.counters["rows_per_second"] = rowsPerSecond[0];
        state.counters["floor_rows_per_second"] = rowsPerSecond[1];
        state.counters["ratio"] = figures.ratio.last();
        state.counters["batch_ratio"] = figures.batchRatio.last();
    }
}

// --- the words tables' triggers (SQLite) -------------------------------------------
//
// What the triggers that keep the words tables cost the writes of visits: a
// desk's single writes, each its own transaction as the desk commits them
// (a new visit; a check-out: status, check-out time, changed, changed by),
// and an import (rows in one transaction, 500 to a statement), on a database
// with the triggers and on one filled alike whose triggers are dropped.

constexpr int kSingleWrites = 200;
constexpr int kImportRows = 20000;

struct WriteFigures {
    QList<double> insertMs; // per single insert
    QList<double> updateMs; // per single check-out
    QList<double> importRowsPerSecond;
};
QMap<QString, WriteFigures> writeResults; // "with triggers" / "without"

bool dropWordTriggers(QSqlDatabase db)
{
    for (const char* table : { "Besokare", "BesOld", "BesArc" }) {
        for (const char* suffix : { "_words_ai", "_words_ad", "_words_au" }) {
            if (!QSqlQuery(db).exec(QStringLiteral("DROP TRIGGER %1%2").arg(QLatin1String(table), QLatin1String(suffix))))
                return false;
        }
    }
    return true;
}

bool timeWrites(bool triggers, WriteFigures& figures, QString* why)
{
    DbHarness::TestDatabase t(Engine::Sqlite);
    if (!t.isOpen() || !DbModuleTest::openModuleOn(t, why))
        return false;
    CloseDatabase();
    QSqlDatabase db = t.db();
    Filler base(db, QStringLiteral("Besokare"));
    db.transaction();
    for (int i = 0; i < 20000; ++i)
        base.add(i, i, "3", QStringLiteral("2024-01-02 08:00"), QStringLiteral("2024-01-02 09:00"));
    if (!base.finish() || !db.commit() || (!triggers && !dropWordTriggers(db))) {
        *why = QStringLiteral("the rows could not be written");
        return false;
    }
    QElapsedTimer timer;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO Besokare (ID, ID_PERSON, ENAMN, FNAMN, FORETAG, PERSONNR, MOTTAGARE, STATUS, "
                                  "CHECKIN) VALUES (?, ?, 'Lind', 'Sven', 'Firma Lind', '19800101-1234', 'Mottagare', '2', ?)"));
    timer.start();
    for (int i = 0; i < kSingleWrites; ++i) {
        insert.addBindValue(key(100000 + i));
        insert.addBindValue(key(100000 + i));
        insert.addBindValue(QStringLiteral("2024-05-11 08:00"));
        if (!insert.exec()) {
            *why = insert.lastError().text();
            return false;
        }
    }
    figures.insertMs << timer.nsecsElapsed() / 1e6 / kSingleWrites;
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE Besokare SET STATUS = '3', CHECKUT = ?, Changed = ?, ChangedUser = ? WHERE ID_Visit = ?"));
    timer.restart();
    for (int i = 0; i < kSingleWrites; ++i) {
        update.addBindValue(QStringLiteral("2024-05-11 17:00"));
        update.addBindValue(QStringLiteral("2024-05-11 17:00:00"));
        update.addBindValue(QStringLiteral("anna"));
        update.addBindValue(1 + i * 50);
        if (!update.exec() || update.numRowsAffected() != 1) {
            *why = QStringLiteral("check-out: ") + update.lastError().text();
            return false;
        }
    }
    figures.updateMs << timer.nsecsElapsed() / 1e6 / kSingleWrites;
    timer.restart();
    Filler import(db, QStringLiteral("Besokare"));
    db.transaction();
    for (int i = 0; i < kImportRows; ++i)
        import.add(200000 + i, 200000 + i, "1", QString(), QString());
    if (!import.finish() || !db.commit()) {
        *why = QStringLiteral("the import failed");
        return false;
    }
    figures.importRowsPerSecond << kImportRows / (timer.nsecsElapsed() / 1e9);
    return true;
}

void measureWrites(benchmark::State& state)
{
    for (auto _ : state) {
        // Taking turns: with the triggers first in even runs.
        const bool withFirst = writeResults.value(QStringLiteral("with triggers")).insertMs.size() % 2 == 0;
        for (const bool triggers : { withFirst, !withFirst }) {
            QString why;
            if (!timeWrites(triggers, writeResults[triggers ? QStringLiteral("with triggers") : QStringLiteral("without")],
                            &why)) {
                state.SkipWithError(qPrintable(why));
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    PinLocalTimeZone(); // as the program does at start
    QCoreApplication app(argc, argv);
    Clock::setFixed(kNow);
    BenchEngines::applyBenchSetUpOf(qEnvironmentVariable("ZZ_MARIADB_CONNECTION"));
    static ScriptedPrompter prompter;
    Prompt::install(&prompter);
    static DbModuleTest::RecordingDesk desk;
    DataHooks::installDesk(&desk);
    for (Job job : { Job::Archive, Job::CheckOut, Job::Anonymise }) {
        for (Engine engine : { Engine::Sqlite, Engine::MariaDb }) {
            const QString name = jobName(job) + QLatin1Char('/') + DbHarness::engineName(engine);
            benchmark::RegisterBenchmark(qPrintable(name), [job, engine](benchmark::State& s) { measure(s, job, engine); })
                ->Iterations(runsPerJob())
                ->Unit(benchmark::kSecond)
                ->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("visit-writes/sqlite", measureWrites)
        ->Iterations(runsPerJob())
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    const QString loadBefore = loadAverage();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d rows per job, %d runs each, load average %s before, %s after; rows/s of the job (project) and "
                "of the bare statements in the engine's client (floor): the whole job in one transaction, and the same "
                "statements a range of 5,000 rows per transaction; median (lowest-highest)\n",
                rowsPerJob(), runsPerJob(), qPrintable(loadBefore), qPrintable(loadAverage()));
    std::printf("%-18s %22s %22s %17s %22s %17s\n", "job/engine", "project", "floor", "ratio", "floor, batches",
                "ratio");
    auto cell = [](const QList<double>& v, const char* format) {
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        return QString::asprintf(format, median(v), *low, *high);
    };
    for (auto it = results.cbegin(); it != results.cend(); ++it) {
        if (it->ratio.isEmpty())
            continue;
        std::printf("%-18s %22s %22s %17s %22s %17s\n", qPrintable(it.key()),
                    qPrintable(cell(it->project, "%.0f (%.0f-%.0f)")), qPrintable(cell(it->floor, "%.0f (%.0f-%.0f)")),
                    qPrintable(cell(it->ratio, "%.2f (%.2f-%.2f)")), qPrintable(cell(it->batchFloor, "%.0f (%.0f-%.0f)")),
                    qPrintable(cell(it->batchRatio, "%.2f (%.2f-%.2f)")));
    }
    if (!writeResults.isEmpty()) {
        std::printf("\nSQLite visit writes with and without the words tables' triggers (%d single writes, %d rows "
                    "imported): median (lowest-highest)\n",
                    kSingleWrites, kImportRows);
        std::printf("%-16s %24s %24s %28s\n", "", "insert (ms)", "check-out (ms)", "import (rows/s)");
        for (auto it = writeResults.cbegin(); it != writeResults.cend(); ++it)
            std::printf("%-16s %24s %24s %28s\n", qPrintable(it.key()), qPrintable(cell(it->insertMs, "%.3f (%.3f-%.3f)")),
                        qPrintable(cell(it->updateMs, "%.3f (%.3f-%.3f)")),
                        qPrintable(cell(it->importRowsPerSecond, "%.0f (%.0f-%.0f)")));
    }
    return 0;
}
