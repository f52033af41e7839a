#pragma once
// Moving and copying a visit row between the visit tables Besokare (current
// visits), BesOld (earlier visits) and BesArc (archive).
//
// A move is one transaction: the copy into the destination and the delete from
// the source are committed together or not at all, so a visit is never lost
// between two tables nor left in both. The row keeps its ID_Visit, which the
// visit's notes (Ant), log rows (Log), work items (Work) and access-control
// links refer to, so they stay with their visit wherever it goes.
//
// ID_Visit values are born in Besokare (its auto key) and never reused there,
// so in a database written by this program they are unique over the three
// tables. A database from before that rule can hold an earlier visit or an
// archived one under the same ID_Visit as the row being moved; the row then
// gets a fresh ID_Visit in Besokare (above every visit table's largest), and
// when it comes from Besokare its notes, log rows and work items are moved to
// the new value in the same transaction. A copy that leaves the row where it
// is (the snapshot of a repeated check-in) is also given a fresh ID_Visit.
//
// Each routine works on the connection it is given. The tables have the same
// columns as a rule; where one lacks a column of the other (a data field that
// could not be added everywhere) only the common columns are copied.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

#include "data/sqlstatement.h"

inline constexpr const char* kCurrentVisitTable = "Besokare";
inline constexpr const char* kEarlierVisitTable = "BesOld";
inline constexpr const char* kArchiveVisitTable = "BesArc";

// True for Besokare, BesOld and BesArc (ignoring case).
bool IsVisitTable(const QString& table);
// The name as the schema spells it ("besarc" -> "BesArc"); empty for another table.
QString VisitTableName(const QString& table);

// Moves the row with that ID_Visit from one visit table to another. newIdVisit
// receives the row's ID_Visit in the destination (the same value unless the
// destination already held it). False, with nothing changed, when the row is
// not in the source table or a statement fails.
bool MoveVisitRow(const QSqlDatabase& db, const QString& fromTable, const QString& toTable, qint64 idVisit,
                  qint64* newIdVisit = nullptr, QString* error = nullptr);
// Moves the rows of the ids (those still in the source table) in one
// transaction: an INSERT ... SELECT and a DELETE per few hundred ids,
// ID_Visit kept. A crash leaves every row in exactly one of the two tables.
// A row whose key the destination holds already is moved alone, with a
// fresh key (MoveVisitRow). The number moved; -1 with the reason when
// nothing was.
int MoveVisitRows(const QSqlDatabase& db, const QString& fromTable, const QString& toTable, const QList<qint64>& ids,
                  QString* error = nullptr);

// --- batches ---------------------------------------------------------------------
//
// The housekeeping jobs go through a table a batch of rows at a time, each
// batch in a transaction of its own: the rows meeting the job's condition
// are read in ID_Visit order after the previous batch's last row, locked for
// the transaction, and then changed by statements over the batch's range
// and condition, so that a batch costs a handful of statements however many
// rows it has, and a crash loses or repeats no part of one.

struct VisitBatch {
    QList<qint64> ids;          // ascending
    QList<QVariantList> values; // per row, the further columns asked for
    // The job's condition and the batch's range: exactly the batch's rows
    // while its transaction holds them.
    SqlStatement where;

    bool isEmpty() const { return ids.isEmpty(); }
    qint64 last() const { return ids.isEmpty() ? 0 : ids.last(); }
};

// Inside the caller's transaction: up to limit rows of the table that meet
// the condition (over the table's own columns) and whose ID_Visit is above
// after, locked against other writers until the transaction ends. columns
// are further expressions over the row to read with it. An empty batch when
// none is left; false with the reason when the statement fails.
bool ReadVisitBatch(const QSqlDatabase& db, const QString& table, const SqlStatement& condition, qint64 after,
                    int limit, const QStringList& columns, VisitBatch& batch, QString* error = nullptr);
// Moves the batch's rows to another visit table: one INSERT ... SELECT and
// one DELETE over the batch's condition, ID_Visit kept (a row whose key the
// destination holds already is moved alone, with a fresh key). Inside the
// caller's transaction a part of it. The number moved; -1 with the reason,
// and nothing moved, when a statement fails or the rows are no longer the
// batch's.
int MoveVisitBatch(const QSqlDatabase& db, const QString& fromTable, const QString& toTable, const VisitBatch& batch,
                   QString* error = nullptr);

// "column IN (?, ...)" over the values, as many to a statement as suits the
// connection's engine: a batch's worth (5,000) on MariaDB and MySQL, where
// every statement is a round trip and a long list costs no more per value;
// 2,000 on SQL Server (its limit is 2,100 values a statement); a few hundred
// elsewhere: QSQLITE looks each bound value's name up among all of the
// statement's, so that a long list costs the square of its length.
QList<SqlStatement> InListsOf(const QSqlDatabase& db, const QString& quotedColumn, const QVariantList& values);

// Copies the row into another visit table under a fresh ID_Visit; the row
// itself stays. copyIdVisit receives the copy's ID_Visit.
bool CopyVisitRow(const QSqlDatabase& db, const QString& fromTable, const QString& toTable, qint64 idVisit,
                  qint64* copyIdVisit = nullptr, QString* error = nullptr);
// Removes a copy made by CopyVisitRow again (when the change it went with failed).
bool DeleteVisitRow(const QSqlDatabase& db, const QString& table, qint64 idVisit, QString* error = nullptr);

class Dataset;

// The current row's ID_Visit; 0 when the dataset has none.
qint64 CurrentIdVisit(const Dataset& dataset);
// Moves the current row of the dataset (a list of one visit table) to
// another visit table and drops it from the dataset. A dataset without
// ID_Visit (a database from before the column) is moved by copy and delete.
bool MoveCurrentVisitRow(Dataset& dataset, const QString& toTable, QString* error = nullptr);
// Copies the current row into another visit table; the copy's ID_Visit is
// fresh (0 when the dataset has no ID_Visit).
bool CopyCurrentVisitRow(Dataset& dataset, const QString& toTable, qint64* copyIdVisit = nullptr,
                         QString* error = nullptr);

// One more than the largest ID_Visit of the three visit tables (1 for none);
// -1 with the reason when it cannot be read.
qint64 NextFreeIdVisit(const QSqlDatabase& db, QString* error = nullptr);
// Moves the current table's key counter up to the largest ID_Visit of the
// three tables, so that a new current row never gets a key an earlier or
// archived visit holds (rows written there with their keys by imports, other
// programs or copies). Opening the database does it; true when nothing needed it.
bool RaiseIdVisitCounter(const QSqlDatabase& db, QString* error = nullptr);
// The ID_Visit the next row of the current table gets (the counter raised
// first); -1 with the reason when it cannot be read.
qint64 NextCurrentIdVisit(const QSqlDatabase& db, QString* error = nullptr);

// Runs body inside a transaction on the connection and commits it when body
// returns true; otherwise, and when the commit fails, everything is rolled
// back. A body that fails because another connection holds a lock or took
// the same key (busy, deadlock, duplicate key) is run again, a few times.
// Inside a caller's transaction (an open SqlTransaction) it is a savepoint
// of that one, and a conflict is not run again but returned to the caller.
using TransactionBody = std::function<bool(QString* error)>;
bool RunInTransaction(const QSqlDatabase& db, const TransactionBody& body, QString* error = nullptr);
// Whether a statement failed only because another connection was in the way.
bool IsTransientConflict(const QString& nativeErrorCode, const QString& errorText);

// The error text of the latest visit routine (rows, status, moves, notes)
// that failed; the desk shows it.
QString LastVisitError();
void SetLastVisitError(const QString& error);
