#pragma once
// The SQL toolbox: plain routines over a connection that every part touching
// a database calls. They run statements and keep their error texts, list
// tables, and render the few table-definition statements. No table of the
// system is named here and no connection is held: each routine takes one.
//
// Statements are SqlStatement values (text with "?" + bound values, see
// sqlstatement.h). Before a statement runs, its [ ] identifier quotes are
// written in the connection's dialect; a refused statement is not run and its
// reason becomes the error.
//
// The last-error text is process-wide, as the callers expect, and guarded:
// the automatic jobs run toolbox statements on their own thread.
//
// On MariaDB, Qt's driver cannot fetch a result column that is nothing but a
// bound value ("select ?", "select upper(?)"): select table columns, or cast
// such a value to a sized type.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>

#include "data/sqlstatement.h"

class Dataset;
class ReusedStatement;

// --- statements and errors ---------------------------------------------

QString LastSqlError();
void ClearLastSqlError();

// Nothing here is shown to the user: a failure leaves its text (the error and
// the statement) in LastSqlError for the caller to show.
//
// True with the query positioned before its first row (forward only); false with query left
// inactive.
bool OpenSql(const SqlStatement& statement, const QSqlDatabase& db, QSqlQuery& query);
// OpenSql with a way of the caller's own tried first, once the statement is
// checked and observed (RunStatementOr): true with *sentOwn when sendOwn(text)
// ran it (query left inactive), else as OpenSql.
bool OpenSqlOr(const SqlStatement& statement, const QSqlDatabase& db, QSqlQuery& query,
               const std::function<bool(const QString& text)>& sendOwn, bool* sentOwn);
// OpenSql through a statement kept for reuse (dbmodule.h ReusedStatement):
// the same text runs again without being prepared again.
bool OpenSqlReused(ReusedStatement& reused, const SqlStatement& statement, const QSqlDatabase& db);
bool OpenSqlFmt(const QString& format, const QVariantList& arguments, const QSqlDatabase& db, QSqlQuery& query);
// Rows affected, or -1 on failure.
int ExecSql(const SqlStatement& statement, const QSqlDatabase& db);
// ExecSql of a statement sent again and again with other values (a row's
// update by its key), kept prepared where the engine gains by it
// (RunKeptStatement).
int ExecSqlKept(const SqlStatement& statement, const QSqlDatabase& db);
int ExecSqlFmt(const QString& format, const QVariantList& arguments, const QSqlDatabase& db);
// The rows of a reading statement sent again and again with other values,
// whose rows are few (an estimate, a lookup of the server's): read as a
// dataset, so that on MariaDB the statement stays prepared on its
// connection and runs again in one exchange with the server, with no reset
// of it first. read gets the rows; false, nothing read, when the statement
// failed (LastSqlError tells why). A union is to end in an order of the
// whole: a dataset reads an unordered one select after select.
bool ReadRowsKept(const SqlStatement& statement, const QSqlDatabase& db, const std::function<void(const Dataset& rows)>& read);

// "%d (%s) %s - %s": the native error number, its 32 bits in hex, the
// database's description and the driver's; empty when there is no error.
QString ConnectionErrorText(const QSqlDatabase& db);
// The query's error; with withSql ("DB Error" when there is none) followed by
// CR LF CR LF, "SQL: " and the statement with its values written in.
QString QueryErrorText(const QSqlQuery& query, bool withSql);
QString GetQueryErrorText(const QSqlQuery& query, bool withSql);

// True when the connection answers; with a table, when that table can be read.
bool ProbeConnection(const QSqlDatabase& db, const QString& table);

// --- transactions --------------------------------------------------------

// Every transaction of the data layer goes through SqlTransaction, so that
// they nest. A second BEGIN on a connection does not: MariaDB's commits the
// open transaction without a word (a rollback of the caller's then undoes
// nothing), SQLite's fails. So the outermost SqlTransaction of a connection
// begins and ends the real transaction, and one opened inside it sets a
// SAVEPOINT instead: its commit releases the savepoint, its rollback undoes
// only what was done since, and the outer transaction goes on.
// A connection is used by one thread only, and so is its count of open
// SqlTransactions.
class SqlTransaction {
public:
    // Begins at once; isActive() tells whether that worked. forWriting: on
    // SQLite the outermost one takes the write lock at its start (waiting
    // for it as for any lock), so that a transaction that reads before it
    // writes is not refused midway by a writer on another connection.
    explicit SqlTransaction(const QSqlDatabase& db, bool forWriting = false);
    // Rolls back what was neither committed nor rolled back.
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    bool isActive() const { return active_; }
    bool isNested() const { return nested_; }
    // False, with the reason in error(), when begin or commit failed; a
    // failed commit leaves the transaction active for the rollback.
    bool commit();
    bool rollback();
    const QSqlError& error() const { return error_; }

private:
    bool run(const QString& sql);
    void leave();

    QSqlDatabase db_;
    QString savepoint_;
    QSqlError error_;
    bool active_ = false;
    bool nested_ = false;
};

// Whether an SqlTransaction is open on the connection.
bool InSqlTransaction(const QSqlDatabase& db);

// --- tables --------------------------------------------------------------

// The user tables, each ended by the separator (CR LF when it is empty).
// A failure to read them is returned in error.
QString TableNameList(const QSqlDatabase& db, const QString& separator, QString* error = nullptr);
bool TableExists(const QString& table, const QSqlDatabase& db, QString* error = nullptr);
// The table's columns, each followed by a TAB; empty when they cannot be read.
QString TableFieldNames(const QString& table, const QSqlDatabase& db);

// Field definition lists: TAB records of column name = type word ("auto",
// "int", "date", "datetime", "memo", "image", a text size, or a type text
// with {auto} and {comp}).
class Dialect;
SqlStatement CreateTableStatement(const QString& table, const QString& fieldDefinitions, const Dialect& dialect);
bool CreateTableFromFields(const QString& table, const QString& fieldDefinitions, const QSqlDatabase& db);
bool AddColumnsFromFields(const QString& table, const QString& fieldDefinitions, const QSqlDatabase& db);
// mode 1 adds a text column of size, 0 changes its size (0: memo), -1 drops it.
bool AlterColumn(const QString& table, const QString& column, int size, int mode, const QSqlDatabase& db);

bool DeleteRows(const QString& table, const QSqlDatabase& db, const SqlStatement& condition = SqlStatement());
int CountTableRows(const SqlStatement& condition, const QString& table, const QSqlDatabase& db);
// The distinct values of the fields (TAB-separated names, each a column of the
// table; unknown ones give an empty result), one line per row ended by CR LF,
// the values of a row separated by TAB.
QString SelectDistinctValues(const QString& fieldNames, const SqlStatement& condition, const QString& table,
                             bool brackets, int topCount, const QSqlDatabase& db, bool sort);
// Columns TAB-separated, rows ended by CR, NULL empty; at most maxRows (> 0).
// The current row is left where it was.
QString DatasetAsText(const Dataset& dataset, int maxRows);
QString CleanLines(const QString& text, bool dropEmpty, bool sort);

// --- identifier quotes (text routines) ------------------------------------

QString QuoteIdentifier(const QString& name);
QString QuoteIdentifierWith(const QString& name, const QString& openQuote, const QString& closeQuote);
QString ReplaceIdentifierQuotes(const QString& statement, const QString& openQuote, const QString& closeQuote);
QString MySqlIdentifierQuotes(const QString& statement);
