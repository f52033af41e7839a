/*
 * Writes follow-up rows on the desk's database connection, remembers the first write that failed
 * and calls the installed waker. The failure text and the waker are shared state, guarded by one
 * mutex.
 */
#include "desk/deskfollowups.h"

#include "data/dbmodule.h"
#include "data/followups.h"
#include "data/sqltoolbox.h"

#include <QMutex>

namespace {

QMutex mutex;
QString firstFailure;
std::function<void()> waker;

} // namespace

namespace DeskFollowUps {

bool Durable()
{
    TfrmDbLite* module = frmDbLite();
    return HasFollowUpTable && module && module->isConnected();
}

QSqlDatabase Connection()
{
    TfrmDbLite* module = frmDbLite();
    return module ? module->ADOConnection1() : QSqlDatabase();
}

bool Add(int kind, qint64 idVisit, const QString& payload, bool localOnly, QString* error)
{
    QString why;
    if (AddFollowUp(Connection(), kind, idVisit, payload, localOnly, &why)) {
        Wake();
        return true;
    }
    {
        QMutexLocker lock(&mutex);
        // Later failures do not replace the first one; it stays until TakeWriteFailure empties it.
        if (firstFailure.isEmpty())
            firstFailure = why;
    }
    if (error)
        *error = why;
    return false;
}

QString TakeWriteFailure()
{
    QMutexLocker lock(&mutex);
    return std::exchange(firstFailure, QString());
}

void SetWaker(std::function<void()> value)
{
    QMutexLocker lock(&mutex);
    waker = std::move(value);
}

void Wake()
{
    if (InSqlTransaction(Connection()))
        return;
    std::function<void()> w;
    {
        // The waker is copied here and called outside the lock: QMutex is not recursive by
        // default, so a waker that itself called Wake or SetWaker would deadlock.
        QMutexLocker lock(&mutex);
        w = waker;
    }
    if (w)
        w();
}

} // namespace DeskFollowUps
