#pragma once
// User-defined visitor fields are columns of the visit table and must stay
// in step in the earlier-visits and archive tables: a column is added or
// resized in all three in one step, and a failure in any leaves all three
// as they were.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Besokare, BesOld, BesArc, in the order they are changed.
QStringList VisitColumnTables();

// A data-field name is a letter followed by letters, digits or "_" (at most
// 64), so it can never change what a statement does.
bool IsValidDataFieldName(const QString& name, QString* error = nullptr);

// The declared text size of the column: 0 for a memo or another type without
// a length, -1 when the table has no such column.
int DeclaredColumnSize(const QSqlDatabase& db, const QString& table, const QString& column);

enum class ColumnChange { Add, Resize };

// Adds a text column of size characters (1..255) to, or resizes it in, every
// table of the list (the visit tables by default). Before a size is made
// smaller than it is in any table the user is asked; "Nej" changes nothing.
// False with the reason in error when nothing was changed.
bool ChangeDataFieldColumn(const QSqlDatabase& db, const QString& column, int size, ColumnChange change,
                           QString* error, const QStringList& tables = VisitColumnTables());
