#pragma once
// Work items of background integrations in the table Work: the desk writes
// one per check-in (401) or check-out (402) and tells the visitor web service
// that work was added. Dates are bound as date-times, so scheduling and the
// due test compare typed values in every engine.
//
// PerformDueWork carries the link's items out from the desk as well, so a
// withdrawal whose service was down (or whose desk stopped) is done as soon
// as the service answers again: each item is claimed in the database first
// (Status 0 -> 1, one winner among desks and the service), then done
// (Status 2 with Performed and Result) or put back (Status 0, Scheduled
// later, Result the reason).
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

inline constexpr int kWorkVisitorSet = 401;
inline constexpr int kWorkVisitorDelete = 402;

inline constexpr int kWorkDue = 0;
inline constexpr int kWorkClaimed = 1;
inline constexpr int kWorkDone = 2;

void InitVisitorWork(const QString& applicationName, const QString& userName, const QString& serviceAddress,
    const QSqlDatabase& connection);
QString WorkTypeName(int type);

// A work item from a visit row; the new WorkID, or -1 with the reason.
int AddWork(int type, const QString& visitRow, const QString& description, const QDateTime& scheduled,
    QString* error = nullptr);
// Inserts (no or unknown "workid") or updates one row; its WorkID or -1.
int WriteWork(const QString& record, QString* error = nullptr);
QString NotifyWorkAdded(int workId);
// Items still due (Status empty or 0, Scheduled empty or past); -1 on failure.
int VisitorWorkToDo();

struct WorkRun {
    int done = 0;
    int failed = 0;
    QString error; // the database's, when the queue could not be read
};
// Performs the due items of the access-control link, oldest first; an item
// that fails is retried after retrySeconds, and later items of the same
// visit wait for it.
WorkRun PerformDueWork(int retrySeconds = 60);
