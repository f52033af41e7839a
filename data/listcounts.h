#pragma once
// Counts that run beside the user-interface thread.
//
// A COUNT over a long visit list takes the engine from a tenth of a second to
// seconds; run where the desk runs, it would freeze typing, clicks and the
// list's scrolling for that long. ListCounts runs such statements on one
// thread of its own, on a connection of its own opened through the data
// layer's connect path with the parameters of the desk's connection (the same
// file on SQLite, the same server and settings on MariaDB and SQL Server).
// Every statement is a SqlStatement: its values stay bound.
//
// Only the newest request counts: a request sent while an older one waits
// replaces it, one sent while an older one runs stops it (an SQLite
// statement is interrupted, a MariaDB one ended by KILL QUERY from the
// asking connection, on other engines the older one ends at its next
// statement), and a result reaches the caller only while no newer request has
// been made. The result runs on the thread that asked, through its event
// loop. Each statement is finished as soon as its number is read, so the
// counting connection holds no read lock past its statement, and on SQLite a
// write of this process gets the file at once (yieldToWriter). The connection
// is closed when the desk's connection is closed (cancel) and after a few
// idle seconds.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

#include "data/sqlstatement.h"

namespace ListCounts {

struct Count {
    QString key;
    SqlStatement statement; // one row, one number
};
// key -> rows; -1 for a statement that failed.
using Results = QHash<QString, int>;
using Delivery = std::function<void(const Results& results)>;

// Whether counts over db can run off the calling thread: an event loop's
// thread to deliver to, and a database a second connection reaches (not an
// SQLite database in memory).
bool canCountAside(const QSqlDatabase& db);

// Counts on the counting thread and calls delivery on this thread's event
// loop with every count, unless a newer request or cancel() came first;
// with no count at all when no second connection could be opened.
// False, nothing sent, when !canCountAside(db): the caller counts itself.
bool request(const QSqlDatabase& db, const QList<Count>& counts, Delivery delivery);

// As request, with the counts made (counts()) and sent once this thread's
// event loop turns next, after the work it is doing now (the rows of a
// list shown first); a newer request, drop() or cancel() meanwhile drops
// them, and isBusy() tells of them meanwhile. False, nothing made or sent,
// when !canCountAside(db).
bool requestSoon(const QSqlDatabase& db, std::function<QList<Count>()> counts, Delivery delivery);

// Counts on db itself, on this thread: for callers that need the numbers now.
Results countNow(const QSqlDatabase& db, const QList<Count>& counts);

// Drops the request waiting or running and any result on its way, and
// closes the counting connection (the desk's connection closes or changes).
// A running MariaDB count is ended through asking, when it is given.
void cancel(const QSqlDatabase& asking = QSqlDatabase());

// The same, the counting connection kept: the counts asked for are of a
// list about to be read again, and the engine's time is the new list's.
void drop(const QSqlDatabase& asking);

// True while a request is waiting, running or its result is on its way.
bool isBusy();

// True while a count reads an SQLite file (cheap: asked before statements).
bool readingSqlite();
// A write on db is about to run: a count reading the same SQLite file lets
// go of its read lock (its statement is interrupted and runs again a moment
// later), so that the write's commit need not wait for the count. Returns
// once the counting connection holds no lock, or after a second.
void yieldToWriter(const QSqlDatabase& db);

} // namespace ListCounts
