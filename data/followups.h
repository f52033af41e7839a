#pragma once
// Follow-ups that must outlive the process: the export lines and the alert
// mails of a visit event are rows of the table FollowUp, written in the
// transaction that changes the visit, and carried out afterwards by a worker
// thread on a connection of its own. A crash, a restart of the desk or a
// mail server that is down loses none of them.
//
// An item is claimed in the database before it touches the outside: Status
// 0 (due) becomes 1 (claimed, ClaimedBy "host:pid", Claimed the time) by one
// UPDATE whose condition still asks for 0, so among desks and threads exactly
// one wins. It then becomes 2 (done) or 3 (given up), or goes back to 0 with
// a later Scheduled to be tried again. A claim whose process is gone (on this
// host and no longer running) or older than the lease is due again: only the
// item whose delivery a crash interrupted can ever be carried out twice, and
// a handler that can check the outside (an export line against its file)
// leaves even that one alone.
//
// An item written with localOnly (a line for a file of this workstation's
// folders) is claimed by a worker of the same workstation only.
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

inline constexpr const char* kFollowUpTable = "FollowUp";

namespace FollowUpKind {
inline constexpr int ExportLine = 1;
inline constexpr int Mail = 2;
} // namespace FollowUpKind

namespace FollowUpStatus {
inline constexpr int Due = 0;
inline constexpr int Claimed = 1;
inline constexpr int Done = 2;
inline constexpr int GivenUp = 3;
} // namespace FollowUpStatus

// A claim older than this is taken to belong to a desk that stopped.
inline constexpr int kFollowUpLeaseSeconds = 600;

struct FollowUpItem {
    qint64 id = 0;
    int kind = 0;
    qint64 idVisit = 0;
    int attempts = 0; // this one included
    QDateTime created;
    QString payload;
    QString progress; // what an earlier attempt saved before it reached the outside
};

struct FollowUpOutcome {
    enum Result { Done, Retry, GiveUp };
    Result result = Done;
    QString text;          // the Result column (the reason of a retry or a failure)
    qint64 retryAfterMs = 0;
};

// Saves the claimed item's progress before the handler reaches the outside;
// false when it could not be saved (the handler then stops and is retried).
using FollowUpProgress = std::function<bool(const QString& progress)>;
using FollowUpHandler = std::function<FollowUpOutcome(const FollowUpItem& item, const FollowUpProgress& saveProgress)>;

// "host:pid" of this process, as claims name it.
QString FollowUpClaimant();

// Inside the caller's transaction when one is open. False with the reason.
bool AddFollowUp(const QSqlDatabase& db, int kind, qint64 idVisit, const QString& payload, bool localOnly,
                 QString* error = nullptr);
// Items of the kind not yet done or given up (-1 when they cannot be counted).
int OpenFollowUpCount(const QSqlDatabase& db, int kind);

// Claims, carries out and marks the items of its kinds, oldest first, one at
// a time, on a thread with a connection of its own cloned from the named one.
class FollowUpWorker {
public:
    FollowUpWorker(const QString& connectionName, QList<int> kinds, FollowUpHandler handler, int pollMs = 1000);
    ~FollowUpWorker();
    FollowUpWorker(const FollowUpWorker&) = delete;
    FollowUpWorker& operator=(const FollowUpWorker&) = delete;

    void start();
    // Lets the item at hand end, then stops the thread.
    void stop();
    // Looks for due items now instead of at the next poll.
    void wake();
    // Waits until a pass found nothing due; false when the time ran out.
    bool waitIdle(int timeoutMs);
    bool running() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
