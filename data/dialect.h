#pragma once
// What differs between the database engines, in one place. Builders ask the
// connection's Dialect how to quote, limit, cast, concatenate, declare a key or
// write a date; none of them tests an engine itself.
//
// Engines:
// - SQLite, the embedded database (a file in the data root's database folder).
//   It takes the place of the Access file, so it answers isJet(): where the
//   stored statements have a Jet form, SQLite gets its equivalent.
// - MySQL (served by MariaDB), isMySql(); also an ODBC data source whose driver
//   is MySQL's, which is opened natively.
// - SQL Server through ODBC (FreeTDS), isSqlServer(): the "other connection" form.
// - Access: render-only. No engine here opens Access files; the dialect writes
//   the Jet text (Counter, WITH COMPRESSION, #date#) for the places that
//   compare against it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/fieldtype.h"
#include "data/sqlstatement.h"

class QSqlDatabase;
class QSqlQuery;

enum class SqlEngine { Sqlite, MySql, SqlServer, Access };

// A column as the table declares it.
struct ColumnDeclaration {
    QString name;
    QString declaredType; // "nvarchar(40)", "int", "ntext" ... as the engine reports it
    bool autoValue = false;
    bool primaryKey = false;
};

class Dialect {
public:
    static const Dialect& sqlite();
    static const Dialect& mysql();
    static const Dialect& sqlServer();
    static const Dialect& access();
    static const Dialect& forEngine(SqlEngine engine);
    // The dialect of an open or configured connection (by its Qt driver; an
    // ODBC connection is SQL Server unless its data source's driver is MySQL's,
    // and so is any other driver).
    static const Dialect& of(const QSqlDatabase& db);

    SqlEngine engine() const { return engine_; }
    QString name() const;

    // The dialect questions of the stored code.
    bool isJet() const { return engine_ == SqlEngine::Sqlite || engine_ == SqlEngine::Access; }
    bool isMySql() const { return engine_ == SqlEngine::MySql; }
    bool isSqlServer() const { return engine_ == SqlEngine::SqlServer; }

    // --- identifiers ---------------------------------------------------
    // Names that hold a quote character of any engine ([ ] ` " '), a control
    // character or NUL cannot be quoted safely everywhere and are refused.
    static bool isQuotableName(const QString& name);
    // [name] or `name`; a dotted name has each part quoted (dbo.T -> [dbo].[T]).
    // Empty for a name isQuotableName refuses; callers turn that into a refusal.
    QString quoteIdentifier(const QString& name) const;
    // The stored statements name tables and columns in [ ]: this rewrites them
    // in the dialect's quotes, leaving literals alone.
    QString adaptIdentifierQuotes(const QString& sql) const;

    // --- table definitions ---------------------------------------------
    QString keyText() const;          // {auto}: the auto-number column type
    QString autoKeyColumnType() const; // the whole type of an "auto" column
    QString compressionText() const;  // {comp}: text-column suffix
    // The column type text of a type word of a field definition list.
    QString columnTypeText(const QString& typeWord) const;
    // ALTER statements adding columns ("[name] type" each); SQLite needs one
    // statement per column, the others take them in one.
    QStringList addColumnsStatements(const QString& quotedTable, const QStringList& columns) const;
    // The statement that changes one column (mode 1 add, 0 alter, -1 drop);
    // an empty list when there is nothing to do (SQLite does not hold sizes),
    // a refused statement when the engine cannot do it.
    QList<SqlStatement> alterColumnStatements(const QString& quotedTable, const QString& quotedColumn, int size,
                                              int mode) const;
    // The columns as declared, with their auto and key flags; empty on failure.
    // Kept while schemaStamp() stays the same: a list opens without asking.
    QList<ColumnDeclaration> columnDeclarations(const QSqlDatabase& db, const QString& table) const;
    // The columns of the table of a result read by the statement the
    // result holds: kept while the result's columns (as resultColumns gives
    // them) are those of a result of the table when they were read. A
    // MariaDB server describes a result's columns with it, so a change of
    // the table by any connection is seen without asking; without a
    // description (another engine) this is columnDeclarations.
    QList<ColumnDeclaration> columnDeclarations(const QSqlDatabase& db, const QString& table,
                                                const QByteArray& resultColumns) const;
    // The server's description of the columns of a query's result (names,
    // tables, types, lengths, flags and character sets); empty where the
    // driver gives none.
    static QByteArray resultColumns(const QSqlQuery& query);
    // The table's column names (the driver's record of it), kept as columnDeclarations.
    QStringList columnNames(const QSqlDatabase& db, const QString& table) const;
    // A number that moves whenever a table of the connection's database may
    // have other columns or indexes: on SQLite the file's schema version (a
    // change by any connection moves it); -1 on the servers, where another
    // workstation's change is not told (then nothing is kept).
    qint64 schemaStamp(const QSqlDatabase& db) const;
    // A text naming the connection's link (a connection added anew is
    // another link) and the stamp: equal texts, same columns. Empty for -1.
    QString schemaKey(const QSqlDatabase& db) const;
    // The number of the connection's link: a connection added anew is
    // another link, though its name, database and handle be the same; 0 without a driver.
    static quint64 linkSerial(const QSqlDatabase& db);
    // Before a statement whose columns are read from the table ("select *"):
    // on SQLite a change of the schema by another connection is brought into
    // this one's first, so that the statement is prepared on the tables as
    // they are (Qt's driver sizes its rows by the columns as prepared).
    static void prepareForStatement(const QSqlDatabase& db);

    // --- values --------------------------------------------------------
    // A date as the Jet form writes it (the text read as a date, yyyy-mm-dd)
    // or, for the other connections, the text as given; bound either way.
    SqlStatement dateLiteral(const QString& dateText) const;
    // A value written as a literal of this dialect, for display only.
    QString literal(const QVariant& value) const;
    // The bound value an integer or a text becomes.
    static QVariant textOrInteger(const QString& text);
    // A value as it is bound on this engine: SQLite keeps dates and times as
    // text ("yyyy-mm-dd hh:nn:ss", "yyyy-mm-dd") and truth values as 1 and 0.
    QVariant bindValue(const QVariant& value) const;

    // --- LIKE ----------------------------------------------------------
    // "column Like ?" with the pattern leading + value + trailing bound, the
    // value's wildcards escaped; the ESCAPE clause is added only when the value
    // has something to escape, so ordinary values read as the stored code wrote them.
    SqlStatement likeCondition(const QString& quotedColumn, const QString& leading, const QString& value,
                               const QString& trailing) const;
    QString escapeLikeValue(const QString& value, bool* escaped = nullptr) const;
    static QChar likeEscapeChar() { return QLatin1Char('!'); }

    // --- row limits, casts, concatenation ------------------------------
    QString topClause(int count) const;   // "top n " after SELECT [DISTINCT], or empty
    QString limitClause(int count) const; // " LIMIT n" at the end, or empty
    QString castToText(const QString& expression) const;
    QString castToInteger(const QString& expression) const;
    QString concat(const QStringList& expressions) const;
    // The text of the expression up to its first blank (all of it without one).
    QString textBeforeBlank(const QString& expression) const;

    // --- locks ---------------------------------------------------------
    // Added at the end of a SELECT inside a transaction, it locks the rows
    // read against other writers until the end of the transaction (MySQL's
    // FOR UPDATE); empty on engines whose writer locks more than rows.
    QString lockRowsClause() const;
    // SQLite: one writer holds the whole database, and a transaction that
    // reads before it writes may find the lock taken meanwhile; a
    // transaction that will write takes the lock first (takeWriteLock).
    bool writerLocksDatabase() const { return engine_ == SqlEngine::Sqlite; }
    // A statement that changes no row but takes the write lock of the
    // database for the transaction (writerLocksDatabase); any table and
    // column will do.
    QString takeWriteLock(const QString& quotedTable, const QString& quotedColumn) const;
    QString insertDefaultValues(const QString& quotedTable) const;

    // --- scripts -------------------------------------------------------
    // The statements of a script: split at ";" outside quotes and comments
    // (and at "GO" lines for SQL Server); empty statements dropped.
    QStringList splitStatements(const QString& script) const;

    // --- results -------------------------------------------------------
    // Rows a statement changed. SQLite leaves its change counter at the last
    // INSERT/UPDATE/DELETE after any other statement, so those count 0.
    int rowsAffected(const QSqlQuery& query, const QString& sqlText) const;
    // Whether a column of this type can be compared with "=" in a WHERE
    // (SQL Server refuses text and image columns).
    bool canCompare(FieldType type) const;

private:
    explicit Dialect(SqlEngine engine) : engine_(engine) { }
    QList<ColumnDeclaration> readColumnDeclarations(const QSqlDatabase& db, const QString& table) const;
    QList<ColumnDeclaration> keptColumnDeclarations(const QSqlDatabase& db, const QString& table, const QString& key) const;
    SqlEngine engine_;
};

// The sqlite3 handle of an open connection of Qt's SQLite driver when the
// driver runs on the SQLite library linked here (so that its handles may be
// used here); null otherwise.
void* SharedSqliteHandle(const QSqlDatabase& db);

// The stored text result (MYSQL_RES*) behind an executed query of Qt's
// MariaDB driver; for a prepared statement the result's description alone
// (no rows); null elsewhere.
void* MySqlTextResult(const QSqlQuery& query);

// The prepared statement (MYSQL_STMT*) behind an executed query of Qt's
// MariaDB driver with bound values, its result's columns bound to the
// driver's buffers (which hold the row the query stands on); null for a
// text result and elsewhere.
void* MySqlBoundStatement(const QSqlQuery& query);
