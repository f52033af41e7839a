#pragma once
// The desk's side of the follow-ups that outlive the process
// (data/followups.h): a visit event's export lines and alert mails are
// written as rows of FollowUp on the desk's connection, inside the event's
// transaction when one is open, and the workers the desk runs are woken once
// they can see them.
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace DeskFollowUps {

// The database has the table: the follow-ups are written there.
bool Durable();
QSqlDatabase Connection();

// Writes one follow-up of the visit; a failure is also noted for the
// transaction it belongs to (TakeWriteFailure).
bool Add(int kind, qint64 idVisit, const QString& payload, bool localOnly, QString* error = nullptr);
// The first follow-up that could not be written since the last call; empty
// for none. The event's transaction is rolled back when there is one.
QString TakeWriteFailure();

// What wakes the workers (the desk's wiring installs it).
void SetWaker(std::function<void()> waker);
// Wakes them unless a transaction is still open on the desk's connection
// (its commit is followed by a call of its own).
void Wake();

} // namespace DeskFollowUps
