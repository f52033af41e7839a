#pragma once
// How the visit routines run their statements: identifiers written in the
// connection's quotes, every value bound in the engine's form, the error kept
// as text with the statement. Safe on any thread with a connection of that
// thread; the last failure's native error code is kept per thread, so that
// RunInTransaction can tell a lock conflict from a real error.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/sqlstatement.h"

// Runs a statement that returns no rows; rowsAffected gets the rows it changed.
bool VisitExec(const QSqlDatabase& db, const SqlStatement& statement, int* rowsAffected = nullptr,
               QString* error = nullptr);
// Opens a statement; the query stands before its first row.
bool VisitOpen(const QSqlDatabase& db, const SqlStatement& statement, QSqlQuery& query, QString* error = nullptr);
// The first value of the first row (invalid when there is no row).
bool VisitScalar(const QSqlDatabase& db, const SqlStatement& statement, QVariant& value, QString* error = nullptr);
// VisitExec and VisitScalar of a statement sent again and again with other
// values (a visit's copy and removal by key, the count of a person's
// visits), kept prepared on its connection where the engine gains by it
// (RunKeptStatement).
bool VisitExecKept(const QSqlDatabase& db, const SqlStatement& statement, int* rowsAffected = nullptr,
                   QString* error = nullptr);
bool VisitScalarKept(const QSqlDatabase& db, const SqlStatement& statement, QVariant& value, QString* error = nullptr);
// The native error code and text of the calling thread's latest failure.
QString LastVisitNativeErrorCode();
QString LastVisitNativeErrorText();

// The table's column names as the engine reports them; empty when the table
// cannot be read.
QStringList VisitTableColumns(const QSqlDatabase& db, const QString& table);
// The column of the list equal to name ignoring case; empty when none is.
QString FindColumn(const QStringList& columns, const QString& name);
