#include "autojobs.h"

#include "connections.h"
#include "datahooks.h"
#include "dataset.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "dbsettings.h"
#include "dialect.h"
#include "searchindexes.h"
#include "sqltoolbox.h"
#include "visitlists.h"
#include "visitmoves.h"
#include "visitsql.h"
#include "visitstatus.h"

#include "foundation/datetext.h"
#include "foundation/delayedrunner.h"
#include "foundation/logfile.h"
#include "foundation/swedishcollation.h"
#include "foundation/prompt.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <functional>
#include <map>

#include <signal.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kAnonymised = QStringLiteral("Anonymiserad");
const QString kCheckoutJob = QStringLiteral("AutoCheckout");
const QString kArchiveJob = QStringLiteral("AutoArchive");
const QString kAnonymiseJob = QStringLiteral("AnonymizeArchive");
// Rows a job does in one transaction: a lock of well under a second on
// every engine, and a few statements and one commit for the lot.
constexpr int kBatchRows = 5000;

std::atomic<bool> busy { false };

QMutex stateMutex;
AutoJobSettings settingsInUse;
QString lastCondition;

void setLastCondition(const QString& text)
{
    QMutexLocker lock(&stateMutex);
    lastCondition = text;
}

// Holds the busy flag for a scope when it could take it.
class BusyScope {
public:
    BusyScope() : held_(!busy.exchange(true)) { }
    ~BusyScope()
    {
        if (held_)
            busy = false;
    }
    bool held() const { return held_; }

private:
    bool held_;
};

// Everything one run needs, so that it can run on any thread's connection.
struct Context {
    QSqlDatabase db;
    AutoJobSettings settings;
    SqlStatement userRules;
    QString userName;
    QString holder;
    bool progress = false; // only on the user-interface thread
    QString error;
    QStringList heldElsewhere; // jobs whose work another holder's lease kept from this run
    // The one reading of the clock that the jobs' conditions and checks of
    // this run go by: a run across midnight keeps to the day it started in.
    QDateTime now = Clock::currentDateTime();

    const Dialect& dialect() const { return Dialect::of(db); }
};

Context uiContext(bool progress, const QDateTime& now = Clock::currentDateTime())
{
    Context c;
    c.now = now;
    c.db = frmDbLite()->ADOConnection1();
    c.settings = AutoJobs();
    c.userRules = DataHooks::desk().userDbRules();
    c.userName = DataHooks::desk().currentUserName();
    c.holder = JobLeaseHolder();
    c.progress = progress;
    return c;
}

bool run(const Context& c, const SqlStatement& statement, QSqlQuery* query = nullptr, QString* error = nullptr)
{
    if (DbExec(statement, c.db, query))
        return true;
    if (error) {
        *error = ReportDbErrors(c.db).trimmed();
        if (error->isEmpty())
            *error = QStringLiteral("The statement failed");
    }
    return false;
}

qint64 scalarCount(const Context& c, const SqlStatement& statement)
{
    QSqlQuery q;
    if (!run(c, statement, &q) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// What a job is asked to do: count its rows, tell whether it has any (1 or
// 0; -1 when that cannot be read), or do them.
enum class Pass { Count, Probe, Run };

int countRows(const Context& c, const QString& table, const SqlStatement& condition, Pass pass)
{
    const Dialect& d = c.dialect();
    if (pass == Pass::Count)
        return int(scalarCount(c, QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE ").arg(table) + condition));
    QSqlQuery q;
    if (!run(c, QStringLiteral("SELECT %1 1 FROM [%2] WHERE (").arg(d.topClause(1), table) + condition + QStringLiteral(")") + d.limitClause(1), &q))
        return -1;
    return q.next() ? 1 : 0;
}

QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    QStringList out;
    const QSqlRecord r = db.record(table);
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

bool hasColumn(const QStringList& columns, const QString& name)
{
    return columns.contains(name, Qt::CaseInsensitive);
}

// The user's rule after the job's condition; then the bare names the rule
// may use for visit and recipient columns alike are tied to Besokare.
SqlStatement withUserRules(SqlStatement condition, const SqlStatement& rules, bool qualifyNames)
{
    if (!rules.isEmpty())
        condition += QStringLiteral(" and (") + rules + QStringLiteral(")");
    if (!qualifyNames)
        return condition;
    static const QRegularExpression bare(QStringLiteral("(?<![\\w.\\[`\"])(enamn|fnamn|extra2|extra) "),
                                         QRegularExpression::CaseInsensitiveOption);
    // Found on the text with its quoted parts masked, so a name inside a
    // quoted identifier or literal is left alone.
    const QString masked = SqlText::masked(condition.text);
    QString out;
    qsizetype from = 0;
    auto it = bare.globalMatch(masked);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += condition.text.mid(from, m.capturedStart(1) - from) + QStringLiteral("Besokare.");
        from = m.capturedStart(1);
    }
    out += condition.text.mid(from);
    condition.text = out;
    return condition;
}

void progressStart(const Context& c, const QString& title, int maximum)
{
    if (c.progress)
        DataHooks::progress().progressStart(title, maximum);
}
void progressStep(const Context& c)
{
    if (c.progress)
        DataHooks::progress().progressStep();
}
void progressClose(const Context& c)
{
    if (c.progress)
        DataHooks::progress().progressClose();
}

// A job's progress, a batch at a time. On the user-interface thread the
// progress window, a step per batch (a step repaints the window, too dear
// for every row); a run nobody watches (the hourly run, the unattended mode)
// writes a line to the program's log now and then while a long job goes on,
// and one when it ends, so that the log shows the job was at work.
class JobProgress {
public:
    JobProgress(const Context& c, const QString& title, const QString& table, const SqlStatement& condition)
        : c_(c)
        , title_(title)
    {
        if (c.progress) {
            const int rows = countRows(c, table, condition, Pass::Count);
            progressStart(c, title, qMax(1, (rows + kBatchRows - 1) / kBatchRows));
        }
        sinceLine_.start();
    }
    ~JobProgress()
    {
        progressClose(c_);
        if (!c_.progress && batches_ > 1)
            WriteLogLine(QStringLiteral("Automatiska jobb: %1 %2 rader klara").arg(name(), QString::number(rows_)));
    }
    void batchDone(int rows)
    {
        rows_ += rows;
        ++batches_;
        progressStep(c_);
        if (!c_.progress && sinceLine_.elapsed() >= kLogEveryMs) {
            WriteLogLine(QStringLiteral("Automatiska jobb: %1 %2 rader hittills").arg(name(), QString::number(rows_)));
            sinceLine_.restart();
        }
    }

private:
    static constexpr qint64 kLogEveryMs = 30000;
    QString name() const
    {
        QString n = title_;
        while (n.endsWith(u'.'))
            n.chop(1);
        return n + u':';
    }

    const Context& c_;
    QString title_;
    qint64 rows_ = 0;
    int batches_ = 0;
    QElapsedTimer sinceLine_;
};

// Only the user-interface thread has window messages to let run.
void letMessagesRun(const Context&) { ProcessMessages(); }

// The lease for the length of one job.
class Lease {
public:
    Lease(Context& c, const QString& job) : c_(c), job_(job)
    {
        held_ = TakeJobLease(c.db, job, c.holder, &c.error);
        if (!held_ && c.error.isEmpty())
            c.heldElsewhere << QStringLiteral("%1 (%2)").arg(job, JobLeaseHolderOf(c.db, job));
    }
    ~Lease()
    {
        if (held_)
            ReleaseJobLease(c_.db, job_, c_.holder);
    }
    bool held() const { return held_; }
    // Renewed between batches; false when another holder took it over.
    bool renew()
    {
        held_ = TakeJobLease(c_.db, job_, c_.holder, &c_.error);
        return held_;
    }

private:
    Context& c_;
    QString job_;
    bool held_ = false;
};

// One batch's work inside its transaction: false with the reason undoes
// the batch. rowsDone gets the rows the job counts as done. The work may be
// run again when the engine undid the batch for a conflict; what it keeps
// beyond the transaction it hands over once the batch is committed.
using BatchWork = std::function<bool(const VisitBatch& batch, int* rowsDone, QString* error)>;
using BatchCommitted = std::function<void()>;

// Goes through the rows of the table that meet the condition a batch per
// transaction, the lease renewed between batches, until none is left, the
// lease is lost or a batch fails (its reason in the run's error; the
// batches before it stay done). The rows done.
int runBatches(Context& c, Lease& lease, JobProgress& progress, const QString& table, const SqlStatement& condition,
               const QStringList& columns, const BatchWork& work, const BatchCommitted& committed = {})
{
    qint64 after = 0;
    int done = 0;
    for (int n = 0;; ++n) {
        VisitBatch batch;
        int rows = 0;
        bool lost = false;
        QString why;
        const bool ok = RunInTransaction(
            c.db,
            [&](QString* e) {
                rows = 0;
                batch = VisitBatch();
                // Renewed as the batch begins, in its transaction: no commit
                // of its own, and the lease is the batch's first lock.
                lost = n > 0 && !lease.renew();
                if (lost)
                    return true;
                return ReadVisitBatch(c.db, table, condition, after, kBatchRows, columns, batch, e)
                    && (batch.isEmpty() || work(batch, &rows, e));
            },
            &why);
        if (!ok) {
            c.error = why;
            break;
        }
        if (lost || batch.isEmpty())
            break;
        if (committed)
            committed();
        after = batch.last();
        done += rows;
        progress.batchDone(rows);
    }
    return done;
}

// Person ids compared as the visit tables' collation compares them.
struct SwedishLess {
    bool operator()(const QString& a, const QString& b) const { return SwedishText::compare(a, b) < 0; }
};

// --- check-out ---------------------------------------------------------------------

SqlStatement checkOutCondition(const Context& c)
{
    const QString yesterday = IsoDate(DateOf(ToDateTimeValue(c.now)) - 1);
    SqlStatement condition(QStringLiteral("([Status] = ?) and ([checkin] <= ?)"),
                           { QStringLiteral("2"), yesterday + QLatin1Char(' ') + c.settings.autoCheckoutTime });
    condition = withUserRules(condition, c.userRules, true);
    setLastCondition(condition.displayText(c.dialect()));
    return condition;
}

// The booked period has not ended: valid-to not before now, compared over
// its own length, so that a date-only valid-to holds for the whole day.
bool stillValid(const QString& giltTom, const QString& now)
{
    return !giltTom.isEmpty() && giltTom >= now.left(giltTom.size());
}

int checkOutJob(Context& c, Pass pass)
{
    const SqlStatement condition = checkOutCondition(c);
    if (pass != Pass::Run)
        return countRows(c, QStringLiteral("Besokare"), condition, pass);

    const QStringList columns = columnsOf(c.db, QStringLiteral("Besokare"));
    if (!hasColumn(columns, QStringLiteral("ID_Visit")))
        return 0; // rows that cannot be told apart are not changed unattended
    Lease lease(c, kCheckoutJob);
    if (!lease.held())
        return 0;
    const Dialect& d = c.dialect();
    // The check-out time is the check-in day at the job's time; the status
    // that of a visit with a check-out.
    SqlStatement update(QStringLiteral("UPDATE [Besokare] SET [CHECKUT] = %1, [STATUS] = ?")
                            .arg(d.concat({ d.textBeforeBlank(QStringLiteral("[CHECKIN]")), QStringLiteral("?") })),
                        { QLatin1Char(' ') + c.settings.autoCheckoutTime, VisitStatusOf(QString(), QString(), c.settings.autoCheckoutTime) });
    if (hasColumn(columns, QStringLiteral("Changed"))) {
        QDateTime now = Clock::currentDateTime();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        update += SqlStatement(QStringLiteral(", [Changed] = ?"), { now });
    }
    if (hasColumn(columns, QStringLiteral("ChangedUser")))
        update += SqlStatement(QStringLiteral(", [ChangedUser] = ?"), { c.userName });
    update += QStringLiteral(" WHERE ");
    // Only while it is still checked in: a visit someone checked out
    // meanwhile keeps that check-out.
    const SqlStatement stillCheckedIn(QStringLiteral(" AND [STATUS] = ? AND ([CHECKUT] IS NULL OR [CHECKUT] = '')"),
                                      { QStringLiteral("2") });
    // The persons with more than one current visit, and how many; read once
    // (one pass over the person index), and kept as the job moves visits.
    std::map<QString, qint64, SwedishLess> visitsOfPerson;
    {
        QSqlQuery q;
        if (!run(c,
                 SqlStatement(QStringLiteral("SELECT [ID_PERSON], COUNT(*) FROM [Besokare] WHERE [ID_PERSON] IS NOT NULL "
                                             "GROUP BY [ID_PERSON] HAVING COUNT(*) >= 2")),
                 &q, &c.error))
            return 0;
        while (q.next())
            visitsOfPerson.emplace(q.value(0).toString(), q.value(1).toLongLong());
    }
    std::map<QString, qint64, SwedishLess> batchVisits; // the batch's changes to them
    const QString now = IsoDateShortTime(ToDateTimeValue(c.now));
    JobProgress progress(c, QStringLiteral("Automatisk utcheckning..."), QStringLiteral("Besokare"), condition);
    const QStringList read = { QStringLiteral("[CHECKUT]"), QStringLiteral("[GILTTOM]"), QStringLiteral("[ID_PERSON]") };
    const BatchWork work = [&](const VisitBatch& batch, int* rowsDone, QString* e) {
        QList<qint64> toEarlier;
        batchVisits.clear();
        int checkedIn = 0;
        for (qsizetype i = 0; i < batch.ids.size(); ++i) {
            const QVariantList& v = batch.values[i];
            if (!v[0].toString().isEmpty())
                continue;
            ++checkedIn;
            // The usual move of a finished visit, in the order the visits
            // are checked out: to the earlier visits when the person has
            // other current visits and the booking has ended.
            const auto many = visitsOfPerson.find(v[2].toString());
            if (many == visitsOfPerson.end())
                continue;
            qint64& visits = batchVisits.try_emplace(many->first, many->second).first->second;
            if (visits >= 2 && !stillValid(v[1].toString(), now)) {
                toEarlier << batch.ids[i];
                --visits;
            }
        }
        int changed = 0;
        if (!VisitExec(c.db, update + batch.where + stillCheckedIn, &changed, e))
            return false;
        if (changed != checkedIn) {
            *e = QStringLiteral("The visits changed while they were checked out");
            return false;
        }
        if (MoveVisitRows(c.db, QLatin1String(kCurrentVisitTable), QLatin1String(kEarlierVisitTable), toEarlier, e)
            != toEarlier.size())
            return false;
        *rowsDone = checkedIn;
        return true;
    };
    return runBatches(c, lease, progress, QStringLiteral("Besokare"), condition, read, work, [&] {
        for (const auto& [person, visits] : batchVisits)
            visitsOfPerson[person] = visits;
    });
}

// --- archive ------------------------------------------------------------------------

SqlStatement archiveCondition(const Context& c)
{
    const QString last
        = IsoDate(DateOf(ToDateTimeValue(c.now)) - c.settings.autoArchiveDays) + QStringLiteral(" 23:59");
    SqlStatement condition(QStringLiteral("([CheckUt] is not null) and ([CheckUt] <> '') and ([CheckUt] <= ?)"), { last });
    condition = withUserRules(condition, c.userRules, true);
    setLastCondition(condition.displayText(c.dialect()));
    return condition;
}

int archiveJob(Context& c, Pass pass)
{
    const SqlStatement condition = archiveCondition(c);
    if (pass != Pass::Run)
        return countRows(c, QStringLiteral("Besokare"), condition, pass);
    if (!hasColumn(columnsOf(c.db, QStringLiteral("Besokare")), QStringLiteral("ID_Visit")))
        return 0;
    Lease lease(c, kArchiveJob);
    if (!lease.held())
        return 0;
    JobProgress progress(c, QStringLiteral("Automatisk arkivering..."), QStringLiteral("Besokare"), condition);
    // A row that went elsewhere meanwhile is simply not in a batch; any
    // failure ends the job with the batches done kept.
    return runBatches(c, lease, progress, QStringLiteral("Besokare"), condition, {},
                      [&](const VisitBatch& batch, int* rowsDone, QString* e) {
        *rowsDone = MoveVisitBatch(c.db, QLatin1String(kCurrentVisitTable), QLatin1String(kArchiveVisitTable), batch, e);
        return *rowsDone >= 0;
    });
}

// --- anonymisation ------------------------------------------------------------------

SqlStatement anonymiseCondition(const Context& c)
{
    return withUserRules(SqlStatement(QStringLiteral("(not [enamn] like ?) "), { kAnonymised }), c.userRules, false);
}

// enamn, fnamn, foretag, personnr, nr, regnr, extra, extra2 and the numbered
// extra fields, as the table has them.
QStringList personFieldsOf(const QStringList& columns)
{
    QStringList out;
    for (const char* name : { "ENAMN", "FNAMN", "FORETAG", "PERSONNR", "NR", "REGNR", "EXTRA", "EXTRA2" }) {
        for (const QString& c : columns) {
            if (c.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                out << c;
        }
    }
    static const QRegularExpression numbered(QStringLiteral("^extra([0-9]+)$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& c : columns) {
        const QRegularExpressionMatch m = numbered.match(c);
        if (m.hasMatch() && m.captured(1).toInt() >= 3)
            out << c;
    }
    return out;
}

// "ENAMN = ?, FNAMN = ?, ..." over the person fields the table has: the
// anonymised name and, not NULL, the empty text (an emptied field is still a
// text). Empty when the table has none.
SqlStatement anonymisedFields(const Context& c, const QString& table)
{
    const Dialect& d = c.dialect();
    SqlStatement sets;
    for (const QString& field : personFieldsOf(columnsOf(c.db, table))) {
        const QString quoted = d.quoteIdentifier(field);
        if (quoted.isEmpty())
            continue;
        if (!sets.isEmpty())
            sets += QStringLiteral(", ");
        sets += SqlStatement(quoted + QStringLiteral(" = ?"),
                             { field.compare(QLatin1String("ENAMN"), Qt::CaseInsensitive) == 0 ? kAnonymised : QStringLiteral("") });
    }
    return sets;
}

SqlStatement notAnonymisedYet()
{
    return SqlStatement(QStringLiteral(" AND ([ENAMN] IS NULL OR UPPER([ENAMN]) <> ?)"), { kAnonymised.toUpper() });
}

// Every row of the person in the table that is not anonymised yet.
bool anonymiseRows(const Context& c, const QString& table, const QString& personId)
{
    const SqlStatement sets = anonymisedFields(c, table);
    if (sets.isEmpty())
        return false;
    return run(c, SqlStatement(QStringLiteral("UPDATE [%1] SET ").arg(table)) + sets
                   + SqlStatement(QStringLiteral(" WHERE [ID_PERSON] = ?"), { personId }) + notAnonymisedYet());
}

void anonymisePerson(const Context& c, const QString& personId)
{
    anonymiseRows(c, QLatin1String(kArchiveVisitTable), personId);
    // Earlier visits only of a person who is not visiting now; a count that
    // fails leaves them as they are.
    const qint64 current = scalarCount(
        c, SqlStatement(QStringLiteral("SELECT COUNT(*) FROM [Besokare] WHERE [ID_PERSON] = ?"), { personId }));
    if (current == 0)
        anonymiseRows(c, QLatin1String(kEarlierVisitTable), personId);
}

// An archive from before ID_Visit: person by person.
void anonymiseEachPerson(Context& c, Lease& lease, const SqlStatement& condition)
{
    QStringList persons;
    {
        QSqlQuery q;
        if (!run(c, QStringLiteral("select [id_person] from [BesArc] where ") + condition, &q, &c.error))
            return;
        while (q.next())
            persons << q.value(0).toString();
    }
    progressStart(c, QStringLiteral("Anonymiserar..."), int(persons.size()));
    QSet<QString> done;
    for (const QString& person : persons) {
        progressStep(c);
        if (done.contains(person))
            continue;
        if (!done.isEmpty() && done.size() % kBatchRows == 0 && !lease.renew())
            break;
        done.insert(person);
        anonymisePerson(c, person);
    }
    progressClose(c);
}

int anonymiseJob(Context& c, Pass pass)
{
    const SqlStatement condition = anonymiseCondition(c);
    if (pass != Pass::Run)
        return countRows(c, QStringLiteral("BesArc"), condition, pass);
    Lease lease(c, kAnonymiseJob);
    if (!lease.held())
        return 0;
    const QString archive = QLatin1String(kArchiveVisitTable);
    const QString earlier = QLatin1String(kEarlierVisitTable);
    if (!hasColumn(columnsOf(c.db, archive), QStringLiteral("ID_Visit"))) {
        anonymiseEachPerson(c, lease, condition);
        return 0;
    }
    const QStringList archiveFields = personFieldsOf(columnsOf(c.db, archive));
    const SqlStatement archiveSets = anonymisedFields(c, archive);
    const SqlStatement earlierSets = anonymisedFields(c, earlier);
    if (archiveSets.isEmpty())
        return 0;
    // A person's archived rows that the condition does not take (no name,
    // or outside the user's rule) go with the person's other rows. They are
    // few, read once: the batches then change their own rows by their range
    // instead of looking every person up.
    SqlStatement outside(QStringLiteral("([ENAMN] IS NULL"));
    if (!c.userRules.isEmpty())
        outside += QStringLiteral(" OR CASE WHEN (") + c.userRules + QStringLiteral(") THEN 0 ELSE 1 END = 1");
    outside += QStringLiteral(")") + notAnonymisedYet();
    std::multimap<QString, qint64, SwedishLess> outsideRows; // person -> ID_Visit
    {
        QSqlQuery q;
        if (!run(c, SqlStatement(QStringLiteral("SELECT [ID_Visit], [ID_PERSON] FROM [%1] WHERE ").arg(archive)) + outside, &q,
                 &c.error))
            return 0;
        while (q.next())
            outsideRows.emplace(q.value(1).toString(), q.value(0).toLongLong());
    }
    JobProgress progress(c, QStringLiteral("Anonymiserar..."), archive, condition);
    // Earlier visits only of a person who is not visiting now.
    const SqlStatement notVisiting(
        QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM [Besokare] p WHERE p.[ID_PERSON] = [%1].[ID_PERSON])").arg(earlier));
    runBatches(c, lease, progress, archive, condition, { QStringLiteral("[ID_PERSON]") },
               [&](const VisitBatch& batch, int* rowsDone, QString* e) {
        // Ids that differ only as the collation ignores stand for the same
        // person; each finds the same rows.
        QSet<QString> seen;
        QVariantList persons;
        QVariantList more;
        for (const QVariantList& values : batch.values) {
            const QString person = values[0].toString();
            if (seen.contains(person))
                continue;
            seen.insert(person);
            persons << person;
            if (outsideRows.empty())
                continue;
            const auto [from, to] = outsideRows.equal_range(person);
            for (auto it = from; it != to; ++it)
                more << it->second;
        }
        const SqlStatement updateArchive = SqlStatement(QStringLiteral("UPDATE [%1] SET ").arg(archive)) + archiveSets;
        // The batch's rows are exactly those of its ids: their words are
        // written by two statements over them, not by a trigger per row.
        if (!VisitUpdateKeepingWords(
                c.db, archive, batch.ids, archiveFields,
                [&](QString* why) { return VisitExec(c.db, updateArchive + QStringLiteral(" WHERE ") + batch.where, nullptr, why); },
                e))
            return false;
        for (const SqlStatement& among : InListsOf(c.db, QStringLiteral("[ID_Visit]"), more)) {
            if (!VisitExec(c.db, updateArchive + QStringLiteral(" WHERE ") + among + notAnonymisedYet(), nullptr, e))
                return false;
        }
        if (!earlierSets.isEmpty()) {
            for (const SqlStatement& among : InListsOf(c.db, QStringLiteral("[ID_PERSON]"), persons)) {
                if (!VisitExec(c.db,
                               SqlStatement(QStringLiteral("UPDATE [%1] SET ").arg(earlier)) + earlierSets
                                   + QStringLiteral(" WHERE ") + among + notVisiting + notAnonymisedYet(),
                               nullptr, e))
                    return false;
            }
        }
        *rowsDone = int(batch.ids.size());
        return true;
    });
    return 0;
}

AutoJobRun runJobs(Context& c)
{
    AutoJobRun result;
    if (c.settings.autoCheckout && checkOutJob(c, Pass::Probe) > 0) {
        result.checkedOut = checkOutJob(c, Pass::Run);
        result.ran = true;
    }
    if (c.settings.autoArchive && archiveJob(c, Pass::Probe) > 0) {
        result.archived = archiveJob(c, Pass::Run);
        result.ran = true;
    }
    if (c.settings.anonymizeArchive && anonymiseJob(c, Pass::Probe) > 0) {
        anonymiseJob(c, Pass::Run);
        result.anonymised = true;
        result.ran = true;
    }
    result.error = c.error;
    result.heldElsewhere = c.heldElsewhere;
    return result;
}

bool parseBool(const QVariant& value, bool fallback)
{
    const QString t = value.toString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1") || t == QLatin1String("-1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return fallback;
}

bool isClockTime(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return form.match(text).hasMatch();
}

} // namespace

// --- settings ------------------------------------------------------------------

AutoJobSettings ReadAutoJobSettings()
{
    AutoJobSettings s;
    s.autoCheckout = parseBool(ReadSystemValueDef(QStringLiteral("AutoCheckout"), QStringLiteral("False")), false);
    const QString time = ReadSystemValueDef(QStringLiteral("AutoCheckoutTime"), s.autoCheckoutTime).toString().trimmed();
    if (isClockTime(time))
        s.autoCheckoutTime = time;
    s.autoCheckoutNoConfirm
        = parseBool(ReadSystemValueDef(QStringLiteral("AutoCheckoutNoConfirm"), QStringLiteral("False")), false);
    s.autoArchive = parseBool(ReadSystemValueDef(QStringLiteral("AutoArchive"), QStringLiteral("False")), false);
    bool whole = false;
    const int days = ReadSystemValueDef(QStringLiteral("AutoArchiveDays"), 60).toString().trimmed().toInt(&whole);
    if (whole && days >= 0)
        s.autoArchiveDays = days;
    s.autoArchiveNoConfirm
        = parseBool(ReadSystemValueDef(QStringLiteral("AutoArchiveNoConfirm"), QStringLiteral("False")), false);
    s.anonymizeArchive = parseBool(ReadSystemValueDef(QStringLiteral("AnonymizeArchive"), QStringLiteral("False")), false);
    return s;
}

AutoJobSettings AutoJobs()
{
    QMutexLocker lock(&stateMutex);
    return settingsInUse;
}

void SetAutoJobs(const AutoJobSettings& settings)
{
    QMutexLocker lock(&stateMutex);
    settingsInUse = settings;
}

void LoadAutoJobSettings() { SetAutoJobs(ReadAutoJobSettings()); }

bool AutoJobsBusy() { return busy; }

QString LastAutoJobCondition()
{
    QMutexLocker lock(&stateMutex);
    return lastCondition;
}

// --- the jobs on the user-interface thread ----------------------------------------

int AutoCheckOut(bool countOnly, bool progress)
{
    if (!EnsureDbAlive())
        return 0;
    Context c = uiContext(progress);
    if (countOnly)
        return checkOutJob(c, Pass::Count);
    if (!c.settings.autoCheckout)
        return 0;
    BusyScope scope;
    if (!scope.held())
        return 0;
    letMessagesRun(c);
    const int n = checkOutJob(c, Pass::Run);
    letMessagesRun(c);
    return n;
}

int AutoArchive(bool countOnly, bool progress)
{
    if (!EnsureDbAlive())
        return 0;
    Context c = uiContext(progress);
    if (countOnly)
        return archiveJob(c, Pass::Count);
    if (!c.settings.autoArchive)
        return 0;
    BusyScope scope;
    if (!scope.held())
        return 0;
    return archiveJob(c, Pass::Run);
}

int AutoAnonymize(bool countOnly, bool progress)
{
    if (!EnsureDbAlive())
        return 0;
    Context c = uiContext(progress);
    if (countOnly)
        return anonymiseJob(c, Pass::Count);
    if (!c.settings.anonymizeArchive)
        return 0;
    return anonymiseJob(c, Pass::Run);
}

void AnonymizePerson(const QString& personId)
{
    if (!EnsureDbAlive())
        return;
    anonymisePerson(uiContext(false), personId);
}

bool AnonymizeRow(Dataset& dataset)
{
    if (!EnsureDbAlive() || !dataset.isActive() || dataset.isEmpty())
        return false;
    if (dataset.text(QStringLiteral("ENAMN")).compare(kAnonymised, Qt::CaseInsensitive) == 0)
        return false;
    if (!dataset.edit())
        return false;
    for (const QString& field : personFieldsOf(dataset.fieldNames())) {
        const int i = dataset.fieldIndex(field);
        if (i >= 0 && !dataset.isFieldReadOnly(i))
            dataset.setText(i, field.compare(QLatin1String("ENAMN"), Qt::CaseInsensitive) == 0 ? kAnonymised : QString());
    }
    if (!dataset.post()) {
        dataset.cancel();
        return false;
    }
    return true;
}

namespace {

bool runAutomaticChangesAt(bool progress, const QDateTime& now)
{
    if (!EnsureDbAlive())
        return false;
    BusyScope scope;
    if (!scope.held())
        return false;
    Context c = uiContext(progress, now);
    letMessagesRun(c);
    const AutoJobRun result = runJobs(c);
    letMessagesRun(c);
    return result.ran;
}

} // namespace

bool RunAutomaticChanges(bool progress)
{
    return runAutomaticChangesAt(progress, Clock::currentDateTime());
}

QString AutomaticChangesQuestion(int checkOuts, int archivings, int anonymisations)
{
    QString text = QStringLiteral("Automatiska förändringar i databasen.") + kCrLf + kCrLf;
    if (checkOuts >= 0)
        text += QStringLiteral("Utcheckningar: %1").arg(checkOuts) + kCrLf;
    if (archivings >= 0)
        text += QStringLiteral("Arkiveringar: %1").arg(archivings) + kCrLf;
    if (anonymisations >= 0)
        text += QStringLiteral("Anonymiseringar: %1").arg(anonymisations) + kCrLf;
    return text + kCrLf + QStringLiteral("Vill du utföra dessa nu?");
}

bool ConfirmAutomaticChanges(const DataQuestion& ask)
{
    if (!EnsureDbAlive())
        return false;
    const AutoJobSettings s = AutoJobs();
    if (!s.autoCheckout && !s.autoArchive && !s.anonymizeArchive)
        return false;
    // The run does what the question counted: the same day, also when the
    // answer comes after midnight.
    Context c = uiContext(false);
    const int checkOuts = s.autoCheckout ? checkOutJob(c, Pass::Count) : -1;
    const int archivings = s.autoArchive ? archiveJob(c, Pass::Count) : -1;
    const int anonymisations = s.anonymizeArchive ? anonymiseJob(c, Pass::Count) : -1;
    if (qMax(checkOuts, 0) + qMax(archivings, 0) + qMax(anonymisations, 0) == 0)
        return false;
    const bool asked = (s.autoCheckout && !s.autoCheckoutNoConfirm) || (s.autoArchive && !s.autoArchiveNoConfirm);
    if (asked && !AskDataQuestion(ask, AutomaticChangesQuestion(checkOuts, archivings, anonymisations)))
        return false;
    return runAutomaticChangesAt(true, c.now);
}

void StartAutomaticChangesThread()
{
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->isConnected())
        return;
    if (busy.exchange(true))
        return;
    const AutoJobSettings settings = AutoJobs();
    const SqlStatement rules = DataHooks::desk().userDbRules();
    const QString user = DataHooks::desk().currentUserName();
    RunInThread(
        [settings, rules, user] {
            struct Release {
                ~Release() { busy = false; }
            } release;
            ThreadConnection connection(TfrmDbLite::kConnectionName);
            if (!connection.isOpen())
                return;
            // Nobody watches this run: what kept it from its work goes to the log.
            const QString problem = AutoJobRunProblem(RunAutomaticChangesOn(connection.database(), settings, rules, user));
            if (!problem.isEmpty())
                WriteLogLine(QStringLiteral("Automatiska jobb: ") + problem);
        },
        false, 0);
}

bool WaitForAutomaticChanges(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (busy) {
        if (timer.elapsed() > timeoutMs)
            return false;
        ProcessMessages();
        QThread::msleep(5);
    }
    return true;
}

void InstallAutomaticChanges()
{
    SetAutomaticChangesRunner([](bool withProgress) { return RunAutomaticChanges(withProgress); });
}

AutoJobRun RunAutomaticChangesOn(const QSqlDatabase& db, const AutoJobSettings& settings, const SqlStatement& userRules,
                                 const QString& userName)
{
    Context c;
    c.db = db;
    c.settings = settings;
    c.userRules = userRules;
    c.userName = userName;
    c.holder = JobLeaseHolder();
    return runJobs(c);
}

QString AutoJobRunProblem(const AutoJobRun& run)
{
    QStringList parts;
    if (!run.error.isEmpty())
        parts << QString(run.error).replace(kCrLf, QStringLiteral(" "));
    if (!run.heldElsewhere.isEmpty())
        parts << QStringLiteral("jobbet körs av en annan dator: ") + run.heldElsewhere.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}

// --- the lease ---------------------------------------------------------------------

QString JobLeaseHolder()
{
    static const QString holder = QStringLiteral("%1:%2:%3")
                                      .arg(QSysInfo::machineHostName().left(40))
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    return holder;
}

QString JobLeaseHolderOf(const QSqlDatabase& db, const QString& job)
{
    QSqlQuery q;
    if (!DbExec(SqlStatement(QStringLiteral("SELECT [Holder] FROM [%1] WHERE [JobName] = ? AND [Expires] >= ?")
                                 .arg(QLatin1String(kJobLeaseTable)),
                             { job, Clock::currentDateTime().toMSecsSinceEpoch() }),
                db, &q)
        || !q.next())
        return QString();
    return q.value(0).toString();
}

bool HolderProcessIsGone(const QString& holder)
{
    const QStringList parts = holder.split(u':');
    if (parts.size() != 3 || parts[0] != QSysInfo::machineHostName().left(40))
        return false;
    bool ok = false;
    const qint64 pid = parts[1].toLongLong(&ok);
    if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool TakeJobLease(const QSqlDatabase& db, const QString& job, const QString& holder, QString* error)
{
    const Dialect& dialect = Dialect::of(db);
    const QString table = QLatin1String(kJobLeaseTable);
    QString why;
    if (!TableExists(table, db, &why)) {
        if (!why.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
        const QString ifMissing = dialect.isSqlServer() ? QString() : QStringLiteral("IF NOT EXISTS ");
        // Two workstations may create it at the same moment: the second
        // one's failure is no failure when the table is there.
        if (!DbExec(SqlStatement(QStringLiteral("CREATE TABLE %1[%2] ([JobName] VARCHAR(50) NOT NULL PRIMARY KEY, "
                                                "[Holder] VARCHAR(100), [Expires] BIGINT)")
                                     .arg(ifMissing, table)),
                    db)
            && !TableExists(table, db)) {
            if (error)
                *error = ReportDbErrors(db).trimmed();
            return false;
        }
    }
    const qint64 now = Clock::currentDateTime().toMSecsSinceEpoch();
    const qint64 until = now + kJobLeaseMs;
    QSqlQuery q;
    if (DbExec(SqlStatement(QStringLiteral("UPDATE [%1] SET [Holder] = ?, [Expires] = ? WHERE [JobName] = ? AND "
                                           "([Expires] < ? OR [Holder] = ?)")
                                .arg(table),
                            { holder, until, job, now, holder }),
               db, &q)
        && q.numRowsAffected() == 1)
        return true;
    q = QSqlQuery();
    // A holder of this computer whose process is gone (killed, crashed) left
    // its lease behind: taken over at once, not after it expires.
    const QString left = JobLeaseHolderOf(db, job);
    if (!left.isEmpty() && HolderProcessIsGone(left)) {
        if (DbExec(SqlStatement(QStringLiteral("UPDATE [%1] SET [Holder] = ?, [Expires] = ? WHERE [JobName] = ? AND [Holder] = ?")
                                    .arg(table),
                                { holder, until, job, left }),
                   db, &q)
            && q.numRowsAffected() == 1)
            return true;
        q = QSqlQuery();
    }
    // No row yet (or another holder's): the key lets only one INSERT through.
    if (scalarCount(Context { db, {}, {}, {}, {}, false, {}, {} },
                    SqlStatement(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [JobName] = ?").arg(table), { job }))
        != 0)
        return false;
    return DbExec(SqlStatement(QStringLiteral("INSERT INTO [%1] ([JobName], [Holder], [Expires]) VALUES (?, ?, ?)").arg(table),
                               { job, holder, until }),
                  db);
}

void ReleaseJobLease(const QSqlDatabase& db, const QString& job, const QString& holder)
{
    DbExec(SqlStatement(QStringLiteral("UPDATE [%1] SET [Expires] = ? WHERE [JobName] = ? AND [Holder] = ?")
                            .arg(QLatin1String(kJobLeaseTable)),
                        { qint64(0), job, holder }),
           db);
}
