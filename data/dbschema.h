#pragma once
// The visitor database's schema: the tables the system creates, how their
// statements are written for each engine, the columns that opening adds to
// older databases, the user's data-field columns, and the column tests the
// other data-layer routines adapt by.
//
// The statements are written once, per column, and rendered per Dialect:
// - SQL Server and Access get the canonical texts as they stand (auto key
//   "[int] IDENTITY (1, 1)" or "Counter Unique", compression marker empty or
//   "WITH COMPRESSION").
// - MySQL gets backquoted names, AUTO_INCREMENT keys and its own text types
//   (VARCHAR keeps the database's Swedish collation, LONGTEXT for long texts).
// - SQLite gets INTEGER PRIMARY KEY AUTOINCREMENT keys, the Swedish collation
//   on every text column (the other engines compare texts without case), and
//   index names prefixed with their table, because SQLite's index names are
//   global to the database while the canonical names repeat per table.
// Statements that the canonical form joins into one text (the index statements
// of a table) are run one at a time on every engine.
//
// A column with an auto key cannot be added to an existing SQLite table, so
// there AddColumnIfMissing rebuilds the table with the new key column last
// (rows numbered in their stored order, indexes recreated), in one transaction.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class Dataset;
class Dialect;

// The tables CreateTables knows, in the order it creates them.
QStringList SchemaTableNames();

// The create statement of a known table as sent to an engine (empty for an
// unknown table and for RcoM5, which the access-control link creates).
QString SchemaCreateText(const QString& table, const Dialect& dialect, bool areasInUse);
// Its index statements, one per index, as sent.
QStringList SchemaIndexStatements(const QString& table, const Dialect& dialect);
// The index statements as one text: each followed by a blank for Access and
// SQL Server (the canonical form), by "; " for the engines that need a separator.
QString SchemaIndexText(const QString& table, const Dialect& dialect);

// Creates the known tables of the TAB list (ignoring case) in the fixed order
// on the connection (invalid: the visitor database). Result: "-1" when it ran
// nothing itself, empty when all were created, else the first error text;
// nothing after a failure is attempted. CreatedTables lists what was created.
// With a script text, nothing runs: each create statement, CR LF and the index
// text are appended to it (blocks separated by three CR LF) and the result is "-1".
QString CreateTables(const QString& tableNames, const QSqlDatabase& connection = QSqlDatabase(),
                     QString* scriptText = nullptr);

// On the visitor database: true when the column was added, resultWhenPresent
// when it exists already (no statement sent), false when adding failed ("Kunde
// inte ändra tabell" and the errors appended to messages). A type "Auto" is
// the engine's auto-number key.
bool AddColumnIfMissing(const QString& column, const QString& type, const QString& table, bool resultWhenPresent,
                        QStringList* messages = nullptr);
// Adds the column to the table of that connection, the type as
// AddColumnIfMissing takes it; false (the engine's error kept for
// ReportDbErrors) when it could not.
bool AddColumn(const QSqlDatabase& db, const QString& column, const QString& type, const QString& table);

// Adds the new data fields (name = size) to the three visit tables and widens
// the existing ones, then reopens the database. Names that failed are added
// to failedNames, each followed by a TAB; what could not be done is
// appended to messages ("Kunde inte skapa fält ...", the reopening's).
void CreateDataFieldColumns(const QString& dataFields, QString* failedNames = nullptr, QStringList* messages = nullptr);

bool TableHasField(const QString& field, const Dataset& dataset);
bool TableHasColumn(const QString& column, const QString& table, bool reload);
bool VisitTableHasColumn(const QString& column, bool reload);
// Keeps the names that are columns of Besokare, TAB-separated without a final TAB.
void KeepExistingVisitColumns(QString& names);
void RefreshVisitColumnCache();
bool StringListHasText(const QString& text, const QStringList& list);
