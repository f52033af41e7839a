#pragma once
// Handing out person ids, visitor numbers and group ids.
//
// Several workstations register visitors into one database, so the next id
// cannot be "the largest one plus 1" read by each of them: two registrations
// at the same moment would read the same largest value. The database decides
// instead: the table IdCounter holds the last value handed out of each kind,
// and a value is taken by raising it inside a transaction (the update locks
// the counter row until the commit, so a second workstation waits and then
// gets the next value). A conflict (a lock timeout, a deadlock, two
// workstations creating the counter at once) is retried.
//
// The counter never hands out less than the visit tables already hold: the
// first value of a kind is one more than the largest id of Besokare, BesOld
// and BesArc together, so a person whose rows have all moved to earlier visits
// or the archive keeps an id no one else gets. Every value taken is also
// checked against the largest id of Besokare, so rows written without the
// counter (an import, an older program at another workstation) are not
// handed out a second time either.
//
// The ids are six digits, zero-padded; past 999999 there is no seventh digit
// (the columns hold six characters), so the routines then refuse instead of
// cutting the number down to an id already in use.
//
// Each routine works on the connection it is given and may run on any thread
// with a connection of that thread.
#include <QSqlDatabase>
#include <QString>

inline constexpr int kLargestSixDigitId = 999999;

// The counter table. Opening the database creates it (dbschema); this makes
// it when it is missing all the same, outside a transaction only.
inline constexpr const char* kIdCounterTable = "IdCounter";
bool EnsureIdCounterTable(const QSqlDatabase& db, QString* error = nullptr);

// The next person id ("000001" ...); false, with the reason, when none can be taken.
bool AllocatePersonId(const QSqlDatabase& db, QString& personId, QString* error = nullptr);
// The next visitor number (the ID column), the same way.
bool AllocateVisitNumber(const QSqlDatabase& db, QString& visitNumber, QString* error = nullptr);
// The next group id (1 ...).
bool AllocateGroupId(const QSqlDatabase& db, int& groupId, QString* error = nullptr);

// The largest whole-number value of a six-character id column of one table
// (0 when the table holds none); -1 with the reason when it cannot be read.
qint64 LargestNumericId(const QSqlDatabase& db, const QString& table, const QString& column, QString* error = nullptr);
