#include "autojobs.h"

#include "connections.h"
#include "datahooks.h"
#include "dataset.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "dbsettings.h"
#include "dialect.h"
#include "sqltoolbox.h"
#include "visitlists.h"
#include "visitmoves.h"
#include "visitstatus.h"

#include "foundation/datetext.h"
#include "foundation/delayedrunner.h"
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

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kAnonymised = QStringLiteral("Anonymiserad");
const QString kCheckoutJob = QStringLiteral("AutoCheckout");
const QString kArchiveJob = QStringLiteral("AutoArchive");
const QString kAnonymiseJob = QStringLiteral("AnonymizeArchive");
// The lease is renewed after this many rows, long before it could expire.
constexpr int kRenewEveryRows = 200;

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

    const Dialect& dialect() const { return Dialect::of(db); }
};

Context uiContext(bool progress)
{
    Context c;
    c.db = frmDbLite()->ADOConnection1();
    c.settings = AutoJobs();
    c.userRules = UserDbRulesSql;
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
// Only the user-interface thread has window messages to let run.
void letMessagesRun(const Context&) { ProcessMessages(); }

// The lease for the length of one job.
class Lease {
public:
    Lease(Context& c, const QString& job) : c_(c), job_(job) { held_ = TakeJobLease(c.db, job, c.holder, &c.error); }
    ~Lease()
    {
        if (held_)
            ReleaseJobLease(c_.db, job_, c_.holder);
    }
    bool held() const { return held_; }
    // Renewed every so many rows; false when another holder took it over.
    bool keep(int rowsDone)
    {
        if (rowsDone > 0 && rowsDone % kRenewEveryRows == 0)
            held_ = TakeJobLease(c_.db, job_, c_.holder, &c_.error);
        return held_;
    }

private:
    Context& c_;
    QString job_;
    bool held_ = false;
};

// --- check-out ---------------------------------------------------------------------

SqlStatement checkOutCondition(const Context& c)
{
    const QString yesterday = IsoDate(Clock::today() - 1);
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

int checkOutJob(Context& c, bool countOnly)
{
    const SqlStatement condition = checkOutCondition(c);
    if (countOnly)
        return int(scalarCount(c, QStringLiteral("SELECT COUNT(*) FROM [Besokare] WHERE ") + condition));

    const QStringList columns = columnsOf(c.db, QStringLiteral("Besokare"));
    if (!hasColumn(columns, QStringLiteral("ID_Visit")))
        return 0; // rows that cannot be told apart are not changed unattended
    Lease lease(c, kCheckoutJob);
    if (!lease.held())
        return 0;
    struct Visit {
        qint64 idVisit;
        QString personId;
        QString checkIn;
        QString giltTom;
    };
    QList<Visit> visits;
    {
        QSqlQuery q;
        if (!run(c,
                 QStringLiteral("Select [id], [checkin], [checkut], [giltfrom], [gilttom], [id_visit], [id_person] "
                                "From [Besokare] WHERE ")
                     + condition,
                 &q, &c.error))
            return 0;
        while (q.next())
            visits.append({ q.value(5).toLongLong(), q.value(6).toString(), q.value(1).toString(), q.value(4).toString() });
    }
    const bool stamps = hasColumn(columns, QStringLiteral("Changed"));
    const bool stampUser = hasColumn(columns, QStringLiteral("ChangedUser"));
    progressStart(c, QStringLiteral("Automatisk utcheckning..."), int(visits.size()));
    int done = 0;
    for (const Visit& v : visits) {
        progressStep(c);
        if (!lease.keep(done))
            break;
        const QString at = DatePartOf(v.checkIn) + QLatin1Char(' ') + c.settings.autoCheckoutTime;
        SqlStatement update(QStringLiteral("UPDATE [Besokare] SET [CHECKUT] = ?, [STATUS] = ?"),
                            { at, VisitStatusOf(QString(), v.checkIn, at) });
        if (stamps) {
            QDateTime now = Clock::currentDateTime();
            now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
            update += SqlStatement(QStringLiteral(", [Changed] = ?"), { now });
        }
        if (stampUser)
            update += SqlStatement(QStringLiteral(", [ChangedUser] = ?"), { c.userName });
        // Only while it is still checked in: a visit someone checked out
        // meanwhile keeps that check-out.
        update += SqlStatement(QStringLiteral(" WHERE [ID_Visit] = ? AND [STATUS] = ? AND ([CHECKUT] IS NULL OR [CHECKUT] = '')"),
                               { v.idVisit, QStringLiteral("2") });
        QSqlQuery q;
        if (!run(c, update, &q) || q.numRowsAffected() != 1)
            continue;
        ++done;
        // The usual move of a finished visit: to the earlier visits when the
        // person has other current visits and the booking has ended.
        const qint64 rows = scalarCount(
            c, SqlStatement(QStringLiteral("SELECT COUNT(*) FROM [Besokare] WHERE [ID_PERSON] = ?"), { v.personId }));
        if (rows >= 2 && !stillValid(v.giltTom, NowText()))
            MoveVisitRow(c.db, QLatin1String(kCurrentVisitTable), QLatin1String(kEarlierVisitTable), v.idVisit);
    }
    progressClose(c);
    return done;
}

// --- archive ------------------------------------------------------------------------

SqlStatement archiveCondition(const Context& c)
{
    const QString last = IsoDate(Clock::today() - c.settings.autoArchiveDays) + QStringLiteral(" 23:59");
    SqlStatement condition(QStringLiteral("([CheckUt] is not null) and ([CheckUt] <> '') and ([CheckUt] <= ?)"), { last });
    condition = withUserRules(condition, c.userRules, true);
    setLastCondition(condition.displayText(c.dialect()));
    return condition;
}

int archiveJob(Context& c, bool countOnly)
{
    const SqlStatement condition = archiveCondition(c);
    if (countOnly)
        return int(scalarCount(c, QStringLiteral("SELECT COUNT(*) FROM [Besokare] WHERE ") + condition));
    if (!hasColumn(columnsOf(c.db, QStringLiteral("Besokare")), QStringLiteral("ID_Visit")))
        return 0;
    Lease lease(c, kArchiveJob);
    if (!lease.held())
        return 0;
    QList<qint64> ids;
    {
        QSqlQuery q;
        if (!run(c, QStringLiteral("Select [ID_Visit] From [Besokare] WHERE ") + condition, &q, &c.error))
            return 0;
        while (q.next())
            ids << q.value(0).toLongLong();
    }
    progressStart(c, QStringLiteral("Automatisk arkivering..."), int(ids.size()));
    int done = 0;
    for (qint64 id : ids) {
        progressStep(c);
        if (!lease.keep(done))
            break;
        QString why;
        if (MoveVisitRow(c.db, QLatin1String(kCurrentVisitTable), QLatin1String(kArchiveVisitTable), id, nullptr, &why)) {
            ++done;
            continue;
        }
        // A row that is no longer there went elsewhere meanwhile; any other
        // failure ends the job.
        const qint64 still = scalarCount(
            c, SqlStatement(QStringLiteral("SELECT COUNT(*) FROM [Besokare] WHERE [ID_Visit] = ?"), { id }));
        if (still != 0) {
            c.error = why;
            break;
        }
    }
    progressClose(c);
    return done;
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

// Every row of the person in the table that is not anonymised yet.
bool anonymiseRows(const Context& c, const QString& table, const QString& personId)
{
    const Dialect& d = c.dialect();
    QString sets;
    QVariantList binds;
    for (const QString& field : personFieldsOf(columnsOf(c.db, table))) {
        const QString quoted = d.quoteIdentifier(field);
        if (quoted.isEmpty())
            continue;
        if (!sets.isEmpty())
            sets += QStringLiteral(", ");
        sets += quoted + QStringLiteral(" = ?");
        // The empty text, not NULL: an emptied field is still a text.
        binds << (field.compare(QLatin1String("ENAMN"), Qt::CaseInsensitive) == 0 ? kAnonymised : QStringLiteral(""));
    }
    if (sets.isEmpty())
        return false;
    binds << personId << kAnonymised.toUpper();
    return run(c, SqlStatement(QStringLiteral("UPDATE [%1] SET %2 WHERE [ID_PERSON] = ? AND ([ENAMN] IS NULL OR "
                                              "UPPER([ENAMN]) <> ?)")
                                   .arg(table, sets),
                               binds));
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

int anonymiseJob(Context& c, bool countOnly)
{
    const SqlStatement condition = anonymiseCondition(c);
    if (countOnly)
        return int(scalarCount(c, QStringLiteral("SELECT COUNT(*) FROM [BesArc] WHERE ") + condition));
    Lease lease(c, kAnonymiseJob);
    if (!lease.held())
        return 0;
    QStringList persons;
    {
        QSqlQuery q;
        if (!run(c, QStringLiteral("select [id_person] from [BesArc] where ") + condition, &q, &c.error))
            return 0;
        while (q.next())
            persons << q.value(0).toString();
    }
    progressStart(c, QStringLiteral("Anonymiserar..."), int(persons.size()));
    QSet<QString> done;
    for (const QString& person : persons) {
        progressStep(c);
        if (done.contains(person))
            continue;
        if (!lease.keep(int(done.size())))
            break;
        done.insert(person);
        anonymisePerson(c, person);
    }
    progressClose(c);
    return 0;
}

AutoJobRun runJobs(Context& c)
{
    AutoJobRun result;
    if (c.settings.autoCheckout && checkOutJob(c, true) > 0) {
        result.checkedOut = checkOutJob(c, false);
        result.ran = true;
    }
    if (c.settings.autoArchive && archiveJob(c, true) > 0) {
        result.archived = archiveJob(c, false);
        result.ran = true;
    }
    if (c.settings.anonymizeArchive && anonymiseJob(c, true) > 0) {
        anonymiseJob(c, false);
        result.anonymised = true;
        result.ran = true;
    }
    result.error = c.error;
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
        return checkOutJob(c, true);
    if (!c.settings.autoCheckout)
        return 0;
    BusyScope scope;
    if (!scope.held())
        return 0;
    letMessagesRun(c);
    const int n = checkOutJob(c, false);
    letMessagesRun(c);
    return n;
}

int AutoArchive(bool countOnly, bool progress)
{
    if (!EnsureDbAlive())
        return 0;
    Context c = uiContext(progress);
    if (countOnly)
        return archiveJob(c, true);
    if (!c.settings.autoArchive)
        return 0;
    BusyScope scope;
    if (!scope.held())
        return 0;
    return archiveJob(c, false);
}

int AutoAnonymize(bool countOnly, bool progress)
{
    if (!EnsureDbAlive())
        return 0;
    Context c = uiContext(progress);
    if (countOnly)
        return anonymiseJob(c, true);
    if (!c.settings.anonymizeArchive)
        return 0;
    return anonymiseJob(c, false);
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

bool RunAutomaticChanges(bool progress)
{
    if (!EnsureDbAlive())
        return false;
    BusyScope scope;
    if (!scope.held())
        return false;
    Context c = uiContext(progress);
    letMessagesRun(c);
    const AutoJobRun result = runJobs(c);
    letMessagesRun(c);
    return result.ran;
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

bool ConfirmAutomaticChanges()
{
    if (!EnsureDbAlive())
        return false;
    const AutoJobSettings s = AutoJobs();
    if (!s.autoCheckout && !s.autoArchive && !s.anonymizeArchive)
        return false;
    const int checkOuts = s.autoCheckout ? AutoCheckOut(true, false) : -1;
    const int archivings = s.autoArchive ? AutoArchive(true, false) : -1;
    const int anonymisations = s.anonymizeArchive ? AutoAnonymize(true, false) : -1;
    if (qMax(checkOuts, 0) + qMax(archivings, 0) + qMax(anonymisations, 0) == 0)
        return false;
    const bool ask = (s.autoCheckout && !s.autoCheckoutNoConfirm) || (s.autoArchive && !s.autoArchiveNoConfirm);
    if (ask && MsgBox(AutomaticChangesQuestion(checkOuts, archivings, anonymisations), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return RunAutomaticChanges(true);
}

void StartAutomaticChangesThread()
{
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->isConnected())
        return;
    if (busy.exchange(true))
        return;
    const AutoJobSettings settings = AutoJobs();
    const SqlStatement rules = UserDbRulesSql;
    const QString user = DataHooks::desk().currentUserName();
    RunInThread(
        [settings, rules, user] {
            struct Release {
                ~Release() { busy = false; }
            } release;
            ThreadConnection connection(TfrmDbLite::kConnectionName);
            if (connection.isOpen())
                RunAutomaticChangesOn(connection.database(), settings, rules, user);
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

// --- the lease ---------------------------------------------------------------------

QString JobLeaseHolder()
{
    static const QString holder = QStringLiteral("%1:%2:%3")
                                      .arg(QSysInfo::machineHostName().left(40))
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    return holder;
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
    // No row yet (or another holder's): the key lets only one INSERT through.
    if (scalarCount(Context { db, {}, {}, {}, {}, false, {} },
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
