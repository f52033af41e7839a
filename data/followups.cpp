/*
 * Stores follow-up work as database rows and carries it out on a worker thread. Each pass of the
 * worker frees stale claims at intervals, claims one due row, hands it to the handler and writes
 * the outcome, and it sleeps only when nothing could be claimed. Writes to a claimed row ask for
 * this process as claimant, so a claim lost meanwhile is not overwritten. The public worker
 * methods and the thread meet through one mutex-guarded state, where numbered requests tell
 * waiters which pass covered them.
 */
#include "followups.h"

#include "connections.h"
#include "sqltoolbox.h"

#include "foundation/datetimevalue.h"
#include "foundation/logfile.h"
#include "foundation/system.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <cerrno>
#include <unistd.h>

namespace {

// Looked up once per process; claims and the Workstation column are compared with this exact text.
QString hostName()
{
    static const QString name = ComputerName();
    return name;
}

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Whole seconds, as every engine's datetime column keeps them.
QDateTime now()
{
    QDateTime t = Clock::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

// The values are integers, so they can stand in the SQL text without quoting or binding.
QString kindList(const QList<int>& kinds)
{
    QStringList out;
    for (int k : kinds)
        out << QString::number(k);
    return out.join(QLatin1Char(','));
}

bool processRuns(qint64 pid)
{
    // Zero and negative numbers address process groups in kill, so they must not reach it. A claim
    // whose pid part is not a number also arrives as 0.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only tests existence. EPERM means the process exists but
    // belongs to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Whether a row meets the condition. The worker writes only when it has
// something to write: on SQLite a write of its, even one that changes
// nothing, holds the lock that refuses the desk's own transactions midway.
bool anyRow(const QSqlDatabase& db, const QString& condition, const QVariantList& values)
{
    QSqlQuery q(db);
    return OpenSql(SqlStatement(QStringLiteral("select count(*) from [FollowUp] where ") + condition, values), db, q)
        && q.next() && q.value(0).toInt() > 0;
}

// Claims of processes that are gone, and those older than the lease, are
// due again; done items of last week are dropped.
void releaseStaleClaims(const QSqlDatabase& db)
{
    const QDateTime t = now();
    // With the lease of 600 seconds, a claim made at 12:00:00 expires once the clock has passed
    // 12:10:00.
    const QString expired = QStringLiteral("[Status] = ? and [Claimed] < ?");
    const QVariantList expiredValues { FollowUpStatus::Claimed, t.addSecs(-kFollowUpLeaseSeconds) };
    if (anyRow(db, expired, expiredValues)) {
        ExecSql(SqlStatement(QStringLiteral("update [FollowUp] set [Status] = ?, [ClaimedBy] = null where ") + expired,
                             QVariantList { FollowUpStatus::Due } + expiredValues),
                db);
    }
    QSqlQuery q(db);
    QStringList gone;
    if (OpenSql(SqlStatement(QStringLiteral("select distinct [ClaimedBy] from [FollowUp] where [Status] = ?"),
                             { FollowUpStatus::Claimed }),
                db, q)) {
        const QString mine = hostName() + QLatin1Char(':');
        while (q.next()) {
            const QString by = q.value(0).toString();
            // A pid can only be checked on its own host, so claims from other hosts wait for the
            // lease. This process's own claims are skipped, as its workers may be busy with them.
            if (by.startsWith(mine) && by != FollowUpClaimant() && !processRuns(by.mid(mine.size()).toLongLong()))
                gone << by;
        }
    }
    // The names are collected and the query ended first, so no read is open on the table during
    // the updates.
    q.finish();
    for (const QString& by : gone) {
        ExecSql(SqlStatement(QStringLiteral("update [FollowUp] set [Status] = ?, [ClaimedBy] = null "
                                            "where [Status] = ? and [ClaimedBy] = ?"),
                             { FollowUpStatus::Due, FollowUpStatus::Claimed, by }),
                db);
    }
    // Given-up rows do not match and stay in the table.
    const QString old = QStringLiteral("[Status] = ? and [Performed] < ?");
    const QVariantList oldValues { FollowUpStatus::Done, t.addDays(-7) };
    if (anyRow(db, old, oldValues))
        ExecSql(SqlStatement(QStringLiteral("delete from [FollowUp] where ") + old, oldValues), db);
}

// The oldest due item of the kinds that this process wins; false for none.
bool claimNext(const QSqlDatabase& db, const QList<int>& kinds, FollowUpItem* item)
{
    // Only ids are gathered here, and the block closes the query before the claiming updates
    // begin.
    QList<qint64> due;
    {
        QSqlQuery q(db);
        const SqlStatement select(
            QStringLiteral("select [FollowUpID] from [FollowUp] where [Status] = ? and [Kind] in (%1) "
                           "and ([Scheduled] is null or [Scheduled] <= ?) "
                           "and ([Workstation] is null or [Workstation] = '' or [Workstation] = ?) order by [FollowUpID]")
                .arg(kindList(kinds)),
            { FollowUpStatus::Due, now(), hostName() });
        if (!OpenSql(select, db, q))
            return false;
        // Several candidates are kept so that losing one to another desk leads to the next instead
        // of ending the pass.
        while (due.size() < 20 && q.next())
            due << q.value(0).toLongLong();
    }
    for (qint64 id : due) {
        // The attempt is counted at the claim, so one cut short by a crash counts too; coalesce
        // lets a null counter start at 1.
        const int claimed = ExecSql(
            SqlStatement(QStringLiteral("update [FollowUp] set [Status] = ?, [ClaimedBy] = ?, [Claimed] = ?, "
                                        "[Attempts] = coalesce([Attempts], 0) + 1 where [FollowUpID] = ? and [Status] = ?"),
                         { FollowUpStatus::Claimed, FollowUpClaimant(), now(), id, FollowUpStatus::Due }),
            db);
        // No row changed means that another worker took the item after it was listed.
        if (claimed != 1)
            continue;
        QSqlQuery q(db);
        if (!OpenSql(SqlStatement(QStringLiteral("select [Kind], [id_visit], [Attempts], [Created], [Payload], [Progress] "
                                                 "from [FollowUp] where [FollowUpID] = ?"),
                                  { id }),
                     db, q)
            || !q.next())
            return false;
        item->id = id;
        item->kind = q.value(0).toInt();
        item->idVisit = q.value(1).toLongLong();
        item->attempts = q.value(2).toInt();
        item->created = q.value(3).toDateTime();
        item->payload = q.value(4).toString();
        item->progress = q.value(5).toString();
        return true;
    }
    return false;
}

// False also when the row is no longer claimed by this process, for instance after its lease ran
// out and it was released.
bool finishItem(const QSqlDatabase& db, const FollowUpItem& item, const FollowUpOutcome& outcome)
{
    const QString text = outcome.text.left(255);
    SqlStatement update;
    if (outcome.result == FollowUpOutcome::Retry) {
        // The claimant is cleared and the item waits for its new time: a delay of 60000 ms set at
        // 12:00:00 makes it due at 12:01:00. A negative delay counts as none.
        update = SqlStatement(QStringLiteral("update [FollowUp] set [Status] = ?, [ClaimedBy] = null, [Scheduled] = ?, "
                                             "[Result] = ? where [FollowUpID] = ? and [ClaimedBy] = ?"),
                              { FollowUpStatus::Due, now().addMSecs(qMax<qint64>(0, outcome.retryAfterMs)), text,
                                item.id, FollowUpClaimant() });
    } else {
        // ClaimedBy is left in place, so a finished row still shows which process handled it.
        update = SqlStatement(QStringLiteral("update [FollowUp] set [Status] = ?, [Performed] = ?, [Result] = ? "
                                             "where [FollowUpID] = ? and [ClaimedBy] = ?"),
                              { outcome.result == FollowUpOutcome::Done ? FollowUpStatus::Done : FollowUpStatus::GivenUp,
                                now(), text, item.id, FollowUpClaimant() });
    }
    return ExecSql(update, db) == 1;
}

} // namespace

// Names the process, not the thread, so all workers in one process share it.
QString FollowUpClaimant()
{
    return hostName() + QLatin1Char(':') + QString::number(QCoreApplication::applicationPid());
}

bool AddFollowUp(const QSqlDatabase& db, int kind, qint64 idVisit, const QString& payload, bool localOnly, QString* error)
{
    // Scheduled is not set, which claimNext reads as due at once. A null Workstation lets any host
    // claim the row.
    const SqlStatement insert(
        QStringLiteral("insert into [FollowUp] ([Kind], [Status], [id_visit], [Workstation], [Created], [Attempts], [Payload]) "
                       "values (?, ?, ?, ?, ?, ?, ?)"),
        { kind, FollowUpStatus::Due, idVisit, localOnly ? hostName() : QString(), now(), 0, payload });
    if (ExecSql(insert, db) == 1)
        return true;
    return fail(error, LastSqlError().isEmpty() ? QStringLiteral("The follow-up could not be written") : LastSqlError());
}

int OpenFollowUpCount(const QSqlDatabase& db, int kind)
{
    QSqlQuery q(db);
    if (!OpenSql(SqlStatement(QStringLiteral("select count(*) from [FollowUp] where [Kind] = ? and [Status] in (?, ?)"),
                              { kind, FollowUpStatus::Due, FollowUpStatus::Claimed }),
                 db, q)
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

// --- the worker --------------------------------------------------------------

struct FollowUpWorker::State {
    // The first four fields are set before the thread starts and only read by it; the mutex guards
    // the flags and counters below.
    QString connectionName;
    QList<int> kinds;
    FollowUpHandler handler;
    int pollMs = 1000;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::thread thread;
    bool stopping = false;
    bool woken = false;
    quint64 asked = 0;     // waitIdle's requests
    quint64 idleAfter = 0; // the latest request a pass that found nothing began after

    void run()
    {
        // Opened inside the thread, because a Qt database connection may only be used by the
        // thread that created it.
        ThreadConnection connection(connectionName);
        if (!connection.isOpen()) {
            WriteLogLine(QStringLiteral("FollowUp: no connection: ") + connection.error());
            std::lock_guard lock(mutex);
            // The highest value satisfies every request number, so waitIdle does not sit out its
            // timeout for a thread that has ended.
            idleAfter = ~quint64(0);
            idle.notify_all();
            return;
        }
        const QSqlDatabase db = connection.database();
        qint64 lastRelease = 0;
        for (;;) {
            quint64 passFor = 0;
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    return;
                // Taken before the table is read: if request 3 arrives during a pass that noted 2,
                // that pass only answers 2 and the next one answers 3.
                passFor = asked;
                // Cleared before the search, so a wake() during the pass is kept and ends the
                // coming wait at once.
                woken = false;
            }
            const qint64 t = QDateTime::currentMSecsSinceEpoch();
            // Stale claims are looked for at most about every ten seconds; the zero start makes
            // the first pass do it.
            if (t - lastRelease > 10000) {
                releaseStaleClaims(db);
                lastRelease = t;
            }
            FollowUpItem item;
            if (claimNext(db, kinds, &item)) {
                // Holds references to this pass's item and connection, so the handler must not
                // keep it after returning.
                const FollowUpProgress save = [&db, &item](const QString& progress) {
                    return ExecSql(SqlStatement(QStringLiteral("update [FollowUp] set [Progress] = ? "
                                                               "where [FollowUpID] = ? and [ClaimedBy] = ?"),
                                                { progress, item.id, FollowUpClaimant() }),
                                   db)
                        == 1;
                };
                FollowUpOutcome outcome;
                try {
                    // An exception leaving the thread function would end the whole process. It
                    // becomes a retry after a minute, which must be set explicitly because a fresh
                    // outcome says Done.
                    outcome = handler(item, save);
                } catch (...) {
                    outcome.result = FollowUpOutcome::Retry;
                    outcome.text = QStringLiteral("the handler failed");
                    outcome.retryAfterMs = 60000;
                }
                if (!finishItem(db, item, outcome))
                    WriteLogLine(QStringLiteral("FollowUp %1: the outcome could not be written: %2").arg(item.id).arg(LastSqlError()));
                // Goes straight to the next item without reporting idle; a stop request is seen at
                // the top of the loop.
                continue;
            }
            std::unique_lock lock(mutex);
            idleAfter = qMax(idleAfter, passFor);
            idle.notify_all();
            if (stopping)
                return;
            // The wait releases the mutex while sleeping, and the predicate keeps a spurious
            // wakeup from starting a pass.
            wake.wait_for(lock, std::chrono::milliseconds(pollMs), [this] { return stopping || woken; });
        }
    }
};

FollowUpWorker::FollowUpWorker(const QString& connectionName, QList<int> kinds, FollowUpHandler handler, int pollMs)
    : state_(std::make_shared<State>())
{
    state_->connectionName = connectionName;
    state_->kinds = std::move(kinds);
    state_->handler = std::move(handler);
    // The floor of 10 ms keeps a zero or negative interval from turning the loop into a busy one.
    state_->pollMs = qMax(10, pollMs);
}

// The thread works on a raw pointer to the state, so it must be joined before the state goes.
FollowUpWorker::~FollowUpWorker() { stop(); }

void FollowUpWorker::start()
{
    std::lock_guard lock(state_->mutex);
    // A thread whose run() has returned is still joinable, so stop() has to come before a new
    // start.
    if (state_->thread.joinable())
        return;
    state_->stopping = false;
    state_->idleAfter = 0;
    state_->asked = 0;
    State* s = state_.get();
    state_->thread = std::thread([s] { s->run(); });
}

void FollowUpWorker::stop()
{
    // The thread is moved out under the lock but joined outside it, since run() needs the mutex to
    // see the flag. A second stop() finds nothing to join.
    std::thread t;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->wake.notify_all();
        t.swap(state_->thread);
    }
    if (t.joinable())
        t.join();
}

void FollowUpWorker::wake()
{
    std::lock_guard lock(state_->mutex);
    state_->woken = true;
    state_->wake.notify_all();
}

bool FollowUpWorker::waitIdle(int timeoutMs)
{
    std::unique_lock lock(state_->mutex);
    if (!state_->thread.joinable())
        return false;
    // The new number is higher than any running pass has noted, so only a pass that begins after
    // this call can answer it.
    const quint64 request = ++state_->asked;
    state_->woken = true;
    state_->wake.notify_all();
    return state_->idle.wait_for(lock, std::chrono::milliseconds(qMax(0, timeoutMs)),
                                 [this, request] { return state_->idleAfter >= request; });
}

// True from start() until stop(), even if the thread function has already returned.
bool FollowUpWorker::running() const
{
    std::lock_guard lock(state_->mutex);
    return state_->thread.joinable();
}
