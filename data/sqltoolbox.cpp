/*
 * Runs statements on a connection, keeps the text of the last failure, and builds the table,
 * column, count and text-list routines on top of that. Most routines quote the names they are
 * given through the connection's Dialect, compose an SqlStatement, and hand it to OpenSql or
 * ExecSql, which clear the shared error text first and fill it when they fail. SqlTransaction
 * nests by savepoints, guided by a depth count stored on the driver. The last routines work on
 * plain text only and touch no connection.
 */
#include "sqltoolbox.h"

#include "dataset.h"
#include "dbmodule.h"
#include "dialect.h"
#include "listcounts.h"
#include "searchindexes.h"
#include "swedishtext.h"

#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

namespace {

// One text for the whole process, not one per thread: a statement run on another thread can
// replace it before the caller reads it.
QMutex lastErrorMutex;
QString lastErrorText;

void setLastError(const QString& text)
{
    QMutexLocker lock(&lastErrorMutex);
    lastErrorText = text;
}

const QString kCrLf = QStringLiteral("\r\n");

const Dialect& dialectOfDriver(const QSqlDriver* driver)
{
    // A missing driver and any server type not listed fall through to SQLite.
    if (driver) {
        switch (driver->dbmsType()) {
        case QSqlDriver::MySqlServer:
            return Dialect::mysql();
        case QSqlDriver::MSSqlServer:
            return Dialect::sqlServer();
        default:
            break;
        }
    }
    return Dialect::sqlite();
}

QString errorLine(const QSqlError& e)
{
    bool ok = false;
    const qint32 number = e.nativeErrorCode().toInt(&ok);
    // A native code that is not a number is shown as 0, while the description still tells what
    // happened.
    const qint32 code = ok ? number : 0;
    const QString description = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    // The cast to unsigned keeps negative codes at eight digits: 19 gives 00000013 and -1 gives
    // FFFFFFFF.
    const QString hex = QStringLiteral("%1").arg(quint32(code), 8, 16, QLatin1Char('0')).toUpper();
    // The four texts go in with a single arg call, so a "%1" inside the engine's own message is
    // not taken for a place to fill.
    return QStringLiteral("%1 (%2) %3 - %4").arg(QString::number(code), hex, description, e.driverText());
}

QString withSqlText(const QString& errors, const QString& sql)
{
    return (errors.isEmpty() ? QStringLiteral("DB Error") : errors) + kCrLf + kCrLf + QStringLiteral("SQL: ") + sql;
}

// The statement as it was meant, its values apart on a line of their own
// and never written into it: a value may be anything a file, a peer or a
// user gave. A long value is shown by its start.
QString statementWithValues(const QString& text, const QVariantList& binds, const Dialect& dialect)
{
    if (binds.isEmpty())
        return text;
    constexpr qsizetype kShownCharacters = 200;
    QStringList values;
    for (const QVariant& v : binds) {
        // The value is cut after it is written as a literal, so the 200 characters include its
        // opening quote, and a cut value shows no closing one.
        const QString literal = dialect.literal(v);
        values << (literal.size() > kShownCharacters ? literal.left(kShownCharacters) + QStringLiteral("...") : literal);
    }
    return text + kCrLf + QStringLiteral("Värden: ") + values.join(QStringLiteral(", "));
}

QString refusedText(const SqlStatement& statement, const QString& why)
{
    return withSqlText(why, statement.text);
}

// The query's error with the statement as it was meant and its values: a
// statement that failed to prepare has no values in the query.
QString failureText(const QSqlQuery& q, const SqlStatement& statement, const QSqlDatabase& db)
{
    const QSqlError e = q.lastError();
    const QString errors = e.type() == QSqlError::NoError ? QString() : errorLine(e);
    const Dialect& dialect = Dialect::of(db);
    // The quotes are adapted here as well, so that the text shown has the identifier quotes of the
    // connection's dialect.
    return withSqlText(errors, statementWithValues(dialect.adaptIdentifierQuotes(statement.text), statement.binds, dialect));
}

// A type text of a definition list is SQL written into the statement: it may
// hold words, numbers, parentheses, commas and blanks, nothing that ends the
// statement, quotes or comments.
bool isSafeTypeText(const QString& text)
{
    static const QRegularExpression bad(QStringLiteral("[;'\"`]|--|/\\*"));
    return !text.contains(bad);
}

SqlStatement whereClause(const SqlStatement& condition)
{
    // A refused condition does not count as empty, so its error reaches the composed statement.
    // Dropping it here would turn a filtered statement into one for the whole table.
    if (condition.isEmpty())
        return SqlStatement();
    return QStringLiteral(" where ") + condition;
}

QString columnsText(const QSqlDatabase& db, const QString& table, const QString& fieldNames, bool* ok)
{
    const Dialect& dialect = Dialect::of(db);
    // The names are looked up in the table's real columns, and the record's own spelling is what
    // gets quoted. Text from the caller never enters the statement.
    const QSqlRecord record = db.record(table);
    QStringList quoted;
    *ok = true;
    for (const QString& name : fieldNames.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const int index = record.indexOf(name.trimmed());
        int found = index;
        if (found < 0) {
            for (int i = 0; i < record.count(); ++i) {
                if (record.fieldName(i).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                    found = i;
            }
        }
        const QString q = found < 0 ? QString() : dialect.quoteIdentifier(record.fieldName(found));
        // One unknown or unquotable name fails the whole list, so the caller cannot get fewer
        // columns than it asked for without noticing.
        if (q.isEmpty()) {
            *ok = false;
            return QString();
        }
        quoted << q;
    }
    *ok = !quoted.isEmpty();
    return quoted.join(QStringLiteral(", "));
}

} // namespace

// --- statements and errors ---------------------------------------------

QString LastSqlError()
{
    QMutexLocker lock(&lastErrorMutex);
    return lastErrorText;
}

void ClearLastSqlError() { setLastError(QString()); }

bool OpenSql(const SqlStatement& statement, const QSqlDatabase& db, QSqlQuery& query)
{
    ClearLastSqlError();
    // The caller's query is emptied before the run, so after a failure it holds no rows from an
    // earlier statement that could be read by mistake.
    query = QSqlQuery();
    QSqlQuery q;
    QString why;
    // Forward only: every reader walks its rows once, so the driver need not
    // keep a second copy of every value the caller copies.
    if (RunStatement(statement, db, q, &why)) {
        query = std::move(q);
        return true;
    }
    // A filled why means the statement was refused, so the query has no error worth showing; an
    // empty one means the query itself carries the driver's error.
    const QString error = why.isEmpty() ? failureText(q, statement, db) : refusedText(statement, why);
    setLastError(error);
    return false;
}

bool OpenSqlOr(const SqlStatement& statement, const QSqlDatabase& db, QSqlQuery& query,
               const std::function<bool(const QString& text)>& sendOwn, bool* sentOwn)
{
    ClearLastSqlError();
    query = QSqlQuery();
    QSqlQuery q;
    QString why;
    // Same contract as OpenSql: the query is handed over only on success. sendOwn and sentOwn are
    // passed straight through.
    if (RunStatementOr(statement, db, q, &why, sendOwn, sentOwn)) {
        query = std::move(q);
        return true;
    }
    setLastError(why.isEmpty() ? failureText(q, statement, db) : refusedText(statement, why));
    return false;
}

bool OpenSqlReused(ReusedStatement& reused, const SqlStatement& statement, const QSqlDatabase& db)
{
    ClearLastSqlError();
    QString why;
    if (reused.run(statement, db, &why))
        return true;
    // The failed query stays inside the reused statement, so its error is read from there instead
    // of from a local query.
    const QString error = why.isEmpty() ? failureText(reused.query(), statement, db) : refusedText(statement, why);
    setLastError(error);
    return false;
}

bool OpenSqlFmt(const QString& format, const QVariantList& arguments, const QSqlDatabase& db, QSqlQuery& query)
{
    return OpenSql(SqlFromFormat(format, arguments), db, query);
}

int ExecSql(const SqlStatement& statement, const QSqlDatabase& db)
{
    ClearLastSqlError();
    QSqlQuery q;
    QString why;
    // 0 is a success that changed no rows; only -1 means failure, so callers must not test the
    // result as a truth value.
    if (RunStatement(statement, db, q, &why))
        return Dialect::of(db).rowsAffected(q, q.lastQuery());
    const QString error = why.isEmpty() ? failureText(q, statement, db) : refusedText(statement, why);
    setLastError(error);
    return -1;
}

bool ReadRowsKept(const SqlStatement& statement, const QSqlDatabase& db, const std::function<void(const Dataset& rows)>& read)
{
    Dataset rows;
    if (!rows.open(db, statement))
        return false;
    // The rows live in this call only: read has to copy what it wants to keep. Without a read
    // function the statement is still opened, and its success reported.
    if (read)
        read(rows);
    return true;
}

int ExecSqlKept(const SqlStatement& statement, const QSqlDatabase& db)
{
    ClearLastSqlError();
    QString why;
    QSqlError failure;
    int rows = 0;
    const Dialect& dialect = Dialect::of(db);
    // The count is taken inside the callback, while the query is at hand; afterwards only the
    // plain number is left. A failure comes back as a QSqlError for the same reason, and the text
    // below is put together as failureText does it.
    if (RunKeptStatement(statement, db, &why, &failure, [&](QSqlQuery& q) { rows = dialect.rowsAffected(q, q.lastQuery()); }))
        return rows;
    setLastError(why.isEmpty()
                     ? withSqlText(failure.type() == QSqlError::NoError ? QString() : errorLine(failure),
                                   statementWithValues(dialect.adaptIdentifierQuotes(statement.text), statement.binds, dialect))
                     : refusedText(statement, why));
    return -1;
}

int ExecSqlFmt(const QString& format, const QVariantList& arguments, const QSqlDatabase& db)
{
    return ExecSql(SqlFromFormat(format, arguments), db);
}

QString ConnectionErrorText(const QSqlDatabase& db)
{
    const QSqlError e = db.lastError();
    if (e.type() == QSqlError::NoError)
        return QString();
    return errorLine(e);
}

QString QueryErrorText(const QSqlQuery& query, bool withSql)
{
    const QSqlError e = query.lastError();
    const QString errors = e.type() == QSqlError::NoError ? QString() : errorLine(e);
    if (!withSql)
        return errors;
    // No connection is at hand here, so the dialect that writes the values comes from the query's
    // driver.
    return withSqlText(errors, statementWithValues(query.lastQuery(), query.boundValues(), dialectOfDriver(query.driver())));
}

QString GetQueryErrorText(const QSqlQuery& query, bool withSql) { return QueryErrorText(query, withSql); }

bool ProbeConnection(const QSqlDatabase& db, const QString& table)
{
    // isOpen only tells what this side believes, so a small statement follows to make the engine
    // answer.
    if (!db.isOpen())
        return false;
    QSqlQuery q;
    if (table.isEmpty())
        return RunStatement(SqlStatement(QStringLiteral("select 1")), db, q, nullptr);
    const QString quoted = Dialect::of(db).quoteIdentifier(table);
    // The condition is false for every row, so nothing is fetched, yet the engine must still find
    // the table to prepare the statement.
    return !quoted.isEmpty()
        && RunStatement(SqlStatement(QStringLiteral("select * from %1 where 1=2").arg(quoted)), db, q, nullptr);
}

// --- transactions --------------------------------------------------------

namespace {

// Kept on the driver, which belongs to one connection and lives as long as it.
const char* const kOpenTransactionsProperty = "openSqlTransactions";

// A driver that never had the property yields an invalid variant, which reads as 0. Copies of a
// QSqlDatabase share their driver and therefore see the same depth.
int openTransactions(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    return driver ? driver->property(kOpenTransactionsProperty).toInt() : 0;
}

void setOpenTransactions(const QSqlDatabase& db, int count)
{
    if (QSqlDriver* driver = db.driver())
        driver->setProperty(kOpenTransactionsProperty, qMax(0, count));
}

struct SavepointTexts {
    QString set, rollbackTo, release; // release empty: the engine has none
};

SavepointTexts savepointTexts(const QSqlDatabase& db, const QString& name)
{
    // SQL Server has no statement for releasing a savepoint; the empty text tells commit and
    // rollback to leave that step out.
    if (dialectOfDriver(db.driver()).isSqlServer())
        return { QStringLiteral("SAVE TRANSACTION ") + name, QStringLiteral("ROLLBACK TRANSACTION ") + name, QString() };
    return { QStringLiteral("SAVEPOINT ") + name, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name,
             QStringLiteral("RELEASE SAVEPOINT ") + name };
}

} // namespace

SqlTransaction::SqlTransaction(const QSqlDatabase& db, bool forWriting)
    : db_(db)
{
    // The depth decides the kind: at 0 a real transaction is begun, above it only a savepoint
    // inside the one already open. forWriting has no effect on a nested one.
    const int open = openTransactions(db_);
    if (open > 0) {
        nested_ = true;
        // The name carries the depth: the first nested one is zz_savepoint_1, one inside that is
        // zz_savepoint_2. Savepoints open at the same time thus differ in name.
        savepoint_ = QStringLiteral("zz_savepoint_%1").arg(open);
        active_ = run(savepointTexts(db_, savepoint_).set);
    } else if (forWriting && db_.isOpen() && db_.driverName() == QLatin1String("QSQLITE")) {
        // The driver's commit and rollback are plain COMMIT and ROLLBACK.
        QSqlQuery begin(db_);
        // IMMEDIATE takes SQLite's write lock at once. With a plain BEGIN the lock is first sought
        // at the first write, which can then fail after work has been done on what was read.
        active_ = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!active_)
            error_ = begin.lastError();
    } else {
        active_ = db_.transaction();
        if (!active_)
            error_ = db_.lastError();
        // A driver may decline without setting an error; the caller still gets a reason to show.
        if (!active_ && error_.type() == QSqlError::NoError)
            error_ = QSqlError(db_.isOpen() ? QStringLiteral("The transaction could not be started")
                                            : QStringLiteral("The database is not connected"),
                               QString(), QSqlError::TransactionError);
    }
    // Counted only once it has really begun, so that a failed start does not make the next
    // transaction believe it is nested.
    if (active_)
        setOpenTransactions(db_, open + 1);
}

SqlTransaction::~SqlTransaction()
{
    // Leaving the scope without a commit undoes the work, so an early return needs no rollback of
    // its own.
    if (active_)
        rollback();
}

bool SqlTransaction::commit()
{
    if (!active_)
        return false;
    if (nested_) {
        const QString release = savepointTexts(db_, savepoint_).release;
        // A failed release or commit returns before leave, so the object stays active: the caller
        // can try again, and otherwise the destructor rolls back. A nested commit makes nothing
        // permanent; that waits for the outermost one.
        if (!release.isEmpty() && !run(release))
            return false;
    } else {
        ListCounts::yieldToWriter(db_); // a count reading the file lets the commit have it
        if (!db_.commit()) {
            error_ = db_.lastError();
            return false;
        }
    }
    leave();
    return true;
}

bool SqlTransaction::rollback()
{
    if (!active_)
        return false;
    bool ok = false;
    if (nested_) {
        const SavepointTexts texts = savepointTexts(db_, savepoint_);
        // Rolling back to a savepoint undoes the changes but keeps the savepoint itself, so it is
        // released afterwards where the engine can do that.
        ok = run(texts.rollbackTo) && (texts.release.isEmpty() || run(texts.release));
    } else {
        ok = db_.rollback();
        if (!ok)
            error_ = db_.lastError();
    }
    // Left even when the rollback failed, unlike in commit: the destructor does not try a second
    // time, and the depth goes down.
    leave();
    return ok;
}

bool SqlTransaction::run(const QString& sql)
{
    QSqlQuery q;
    QString refusal;
    if (RunStatement(SqlStatement(sql), db_, q, &refusal))
        return true;
    // A refusal never reached the driver, so the query has no error; the reason is wrapped as a
    // statement error to give callers one kind of value.
    error_ = refusal.isEmpty() ? q.lastError() : QSqlError(refusal, QString(), QSqlError::StatementError);
    return false;
}

void SqlTransaction::leave()
{
    active_ = false;
    // The depth is read again and lowered by one, whichever object ends. Transactions must
    // therefore end in the reverse order of their start, as scoped objects do.
    setOpenTransactions(db_, openTransactions(db_) - 1);
}

// True inside a savepoint as well as in the outermost transaction, since both raise the depth.
bool InSqlTransaction(const QSqlDatabase& db) { return openTransactions(db) > 0; }

// --- tables --------------------------------------------------------------

QString TableNameList(const QSqlDatabase& db, const QString& separator, QString* error)
{
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("The database is not connected");
        return QString();
    }
    QStringList names;
    for (const QString& name : db.tables(QSql::Tables)) {
        // SQLite's own tables and those of the search indexes are hidden from callers, so
        // TableExists reports them as missing too.
        if (!name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) && !IsSearchIndexTable(name))
            names << name;
    }
    // An empty list can mean an empty database or a failed read, and the driver's list does not
    // say which. The probe settles it: if it succeeds, an empty text is returned and *error is
    // left as it was.
    if (names.isEmpty() && !ProbeConnection(db, QString())) {
        if (error)
            *error = ConnectionErrorText(db).isEmpty() ? QStringLiteral("The table names could not be read")
                                                       : ConnectionErrorText(db);
        return QString();
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return SwedishText::compare(a, b) < 0; });
    const QString sep = separator.isEmpty() ? kCrLf : separator;
    QString out;
    // The separator follows the last name as well: A and B with a tab give "A", tab, "B", tab.
    for (const QString& name : names)
        out += name + sep;
    return out;
}

bool TableExists(const QString& table, const QSqlDatabase& db, QString* error)
{
    // False also when the list could not be read; *error is what tells that from a table that is
    // not there. It is not cleared here, so it should come in empty.
    const QString list = TableNameList(db, QStringLiteral("\t"), error);
    for (const QString& name : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TableFieldNames(const QString& table, const QSqlDatabase& db)
{
    if (!db.isOpen() || !Dialect::isQuotableName(table))
        return QString();
    // An unknown table gives a record without fields, and so an empty text, the same as a closed
    // connection or a name that cannot be quoted.
    const QSqlRecord record = db.record(table);
    QString out;
    for (int i = 0; i < record.count(); ++i) {
        if (!IsSearchIndexColumn(table, record.fieldName(i)))
            out += record.fieldName(i) + QLatin1Char('\t');
    }
    return out;
}

namespace {

// The "[name] type" texts of a definition list, or a refusal.
QStringList columnDefinitions(const Dialect& dialect, const QString& fieldDefinitions, QString* refusedWhy)
{
    QStringList columns;
    const int count = TabFieldCount(fieldDefinitions);
    for (int i = 0; i < count; ++i) {
        const QString name = RecordKeyAt(i, fieldDefinitions);
        // An entry without a name is passed over and refuses nothing.
        if (name.isEmpty())
            continue;
        const QString quoted = dialect.quoteIdentifier(name);
        // The type is checked after the dialect has translated it, so the test covers the text
        // that really goes into the statement.
        const QString type = dialect.columnTypeText(RecordValueAt(i, fieldDefinitions));
        if (quoted.isEmpty()) {
            *refusedWhy = QStringLiteral("The column name \"%1\" cannot be used").arg(name);
            return {};
        }
        if (!isSafeTypeText(type)) {
            *refusedWhy = QStringLiteral("The column type \"%1\" of %2 cannot be used").arg(type, name);
            return {};
        }
        columns << QStringLiteral("%1 %2").arg(quoted, type);
    }
    // An empty result always comes with a reason in *refusedWhy, so callers need only test whether
    // the list is empty.
    if (columns.isEmpty())
        *refusedWhy = QStringLiteral("The field definition list is empty");
    return columns;
}

// Returns false so that a caller can record the reason and leave in one statement.
bool failWith(const QString& why)
{
    setLastError(why);
    return false;
}

} // namespace

SqlStatement CreateTableStatement(const QString& table, const QString& fieldDefinitions, const Dialect& dialect)
{
    QString why;
    const QString quotedTable = dialect.quoteIdentifier(table);
    if (quotedTable.isEmpty())
        return SqlStatement::refused(QStringLiteral("The table name \"%1\" cannot be used").arg(table));
    // Only composes the text, with no connection needed. Columns "[ID] int" and "[NAMN]
    // varchar(50)" for [T] give "Create Table [T] ( [ID] int, [NAMN] varchar(50) )".
    const QStringList columns = columnDefinitions(dialect, fieldDefinitions, &why);
    if (columns.isEmpty())
        return SqlStatement::refused(why);
    return SqlStatement(QStringLiteral("Create Table %1 ( %2 )").arg(quotedTable, columns.join(QStringLiteral(", "))));
}

bool CreateTableFromFields(const QString& table, const QString& fieldDefinitions, const QSqlDatabase& db)
{
    ClearLastSqlError();
    const SqlStatement statement = CreateTableStatement(table, fieldDefinitions, Dialect::of(db));
    if (statement.isRefused())
        return failWith(statement.error);
    // Creating a table changes no rows, so success is exactly 0 and not merely a result that is
    // not negative.
    return ExecSql(statement, db) == 0;
}

bool AddColumnsFromFields(const QString& table, const QString& fieldDefinitions, const QSqlDatabase& db)
{
    ClearLastSqlError();
    const Dialect& dialect = Dialect::of(db);
    const QString quotedTable = dialect.quoteIdentifier(table);
    if (quotedTable.isEmpty())
        return failWith(QStringLiteral("The table name \"%1\" cannot be used").arg(table));
    QString why;
    const QStringList columns = columnDefinitions(dialect, fieldDefinitions, &why);
    if (columns.isEmpty())
        return failWith(why);
    const QStringList statements = dialect.addColumnsStatements(quotedTable, columns);
    // One statement per column (SQLite) is made all-or-nothing like the one
    // statement of the other engines.
    std::optional<SqlTransaction> transaction;
    // With a single statement the optional stays empty. Called inside an open transaction this
    // becomes a savepoint, so a failing column undoes the added columns and leaves the caller's
    // earlier work alone.
    if (statements.size() > 1)
        transaction.emplace(db);
    for (const QString& sql : statements) {
        if (ExecSql(SqlStatement(sql), db) != 0)
            return false; // the transaction rolls back as it ends
    }
    if (transaction && transaction->isActive() && !transaction->commit())
        return failWith(ConnectionErrorText(db));
    return true;
}

bool AlterColumn(const QString& table, const QString& column, int size, int mode, const QSqlDatabase& db)
{
    const Dialect& dialect = Dialect::of(db);
    const QString quotedTable = dialect.quoteIdentifier(table);
    const QString quotedColumn = dialect.quoteIdentifier(column);
    if (quotedTable.isEmpty() || quotedColumn.isEmpty()) {
        // Names the table if its quoting failed, otherwise the column, so the message points at
        // the name that was refused.
        setLastError(QStringLiteral("The name \"%1\" cannot be used").arg(quotedTable.isEmpty() ? table : column));
        return false;
    }
    for (const SqlStatement& statement : dialect.alterColumnStatements(quotedTable, quotedColumn, size, mode)) {
        // Any count from 0 up is a success here, unlike when columns are added: a statement that
        // alters a column may report rows. The first failure ends the loop.
        if (ExecSql(statement, db) < 0)
            return false;
    }
    return true;
}

bool DeleteRows(const QString& table, const QSqlDatabase& db, const SqlStatement& condition)
{
    const QString quoted = Dialect::of(db).quoteIdentifier(table);
    if (quoted.isEmpty())
        return false;
    // An empty condition deletes all rows of the table. A refused one keeps its error through
    // whereClause, so the statement fails instead of running without its filter.
    return ExecSql(QStringLiteral("Delete From %1").arg(quoted) + whereClause(condition), db) >= 0;
}

int CountTableRows(const SqlStatement& condition, const QString& table, const QSqlDatabase& db)
{
    const QString quoted = Dialect::of(db).quoteIdentifier(table);
    // A name that cannot be quoted becomes a refused statement, so the reason takes the normal way
    // through OpenSql into the last error.
    const SqlStatement statement = quoted.isEmpty()
        ? SqlStatement::refused(QStringLiteral("The table name \"%1\" cannot be used").arg(table))
        : QStringLiteral("select count(*) from %1").arg(quoted) + whereClause(condition);
    QSqlQuery q;
    // The engine answers a count with one row even for an empty table, so a missing row is a
    // failure: -1, as against 0 for no rows.
    if (!OpenSql(statement, db, q) || !q.next())
        return -1;
    return q.value(0).toInt();
}

QString SelectDistinctValues(const QString& fieldNames, const SqlStatement& condition, const QString& table,
                             bool brackets, int topCount, const QSqlDatabase& db, bool sort)
{
    Q_UNUSED(brackets) // names are always checked and quoted
    const Dialect& dialect = Dialect::of(db);
    bool ok = false;
    const QString fields = columnsText(db, table, fieldNames, &ok);
    const QString quotedTable = dialect.quoteIdentifier(table);
    if (!ok || quotedTable.isEmpty())
        return QString();
    // The dialect places the row limit: topClause writes into the start of the statement,
    // limitClause below adds to its end.
    SqlStatement statement(QStringLiteral("SELECT DISTINCT %1%2 FROM %3").arg(dialect.topClause(topCount), fields, quotedTable));
    if (!condition.isEmpty())
        statement += QStringLiteral(" where (") + condition + QStringLiteral(")");
    if (sort)
        statement += QStringLiteral(" order by ") + fields;
    statement += dialect.limitClause(topCount);
    QSqlQuery q;
    if (!OpenSql(statement, db, q))
        return QString();
    QString text;
    int rows = 0;
    // The limit is kept here too, whatever the dialect wrote into the statement; 0 or less means
    // no limit.
    while (q.next() && (topCount <= 0 || rows < topCount)) {
        const QSqlRecord record = q.record();
        QStringList values;
        for (int i = 0; i < record.count(); ++i)
            values << Dataset::valueText(q.value(i), FieldTypeOfMetaType(record.field(i).metaType()));
        text += values.join(QLatin1Char('\t')) + QLatin1Char('\r');
        ++rows;
    }
    // The rows are already in the engine's order, so nothing is sorted here. Rows that come out
    // blank are dropped, and the single returns become CR LF pairs.
    return CleanLines(text, true, false);
}

QString DatasetAsText(const Dataset& dataset, int maxRows)
{
    QString out;
    // A maxRows of 0 or less means all rows.
    const int rows = maxRows > 0 ? qMin(maxRows, dataset.rowCount()) : dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (int f = 0; f < dataset.fieldCount(); ++f)
            values << dataset.textAt(r, f);
        // The text is not passed through CleanLines, so tabs for empty last columns stay and a row
        // keeps its number of fields.
        out += values.join(QLatin1Char('\t')) + QLatin1Char('\r');
    }
    return out;
}

QString CleanLines(const QString& text, bool dropEmpty, bool sort)
{
    // The pair stands first among the alternatives, so CR LF counts as one break; otherwise it
    // would give an empty line between two lines.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // Only one empty line is taken off: "a" followed by two breaks keeps its blank second line. An
    // empty text splits into one empty line, which goes here and leaves an empty result.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a final line break ends the last line, it opens none
    QStringList kept;
    for (QString line : lines) {
        qsizetype end = line.size();
        // Spaces, tabs and other control characters go from the end of the line only; leading ones
        // stay, as they may be indentation or empty first fields.
        while (end > 0 && line[end - 1].unicode() <= ' ')
            --end;
        line.truncate(end);
        if (dropEmpty && line.isEmpty())
            continue;
        kept << line;
    }
    if (sort)
        std::stable_sort(kept.begin(), kept.end(),
                         [](const QString& a, const QString& b) { return SwedishText::compare(a, b) < 0; });
    QString out;
    for (const QString& line : kept)
        out += line + kCrLf;
    return out;
}

// --- identifier quotes (text routines) ------------------------------------

QString QuoteIdentifier(const QString& name)
{
    // Always square brackets, whatever the engine; the statement routines above use the dialect's
    // quoting instead.
    return QuoteIdentifierWith(name, QStringLiteral("["), QStringLiteral("]"));
}

QString QuoteIdentifierWith(const QString& name, const QString& openQuote, const QString& closeQuote)
{
    if (name.isEmpty())
        return QString();
    if (openQuote.isEmpty() && closeQuote.isEmpty())
        return name;
    QStringList parts = name.split(QLatin1Char('.'));
    // The parts between dots are quoted one by one: "dbo.T" becomes "[dbo].[T]", a qualified name
    // and not one name with a dot in it.
    for (QString& part : parts)
        part = openQuote + part + closeQuote;
    return parts.join(QLatin1Char('.'));
}

QString ReplaceIdentifierQuotes(const QString& statement, const QString& openQuote, const QString& closeQuote)
{
    // An empty quote means that the bracket on that side stays, so two empty ones give back the
    // text unchanged.
    const QString open = openQuote.isEmpty() ? QStringLiteral("[") : openQuote;
    const QString close = closeQuote.isEmpty() ? QStringLiteral("]") : closeQuote;
    QString result;
    result.reserve(statement.size());
    for (const QChar c : statement) {
        // Opening and closing brackets are mapped apart, so the two new quotes may differ. With a
        // double quote for both, "select [ID] from [T]" becomes select "ID" from "T".
        if (c == QLatin1Char('['))
            result += open;
        else if (c == QLatin1Char(']'))
            result += close;
        else
            result += c;
    }
    return result;
}

QString MySqlIdentifierQuotes(const QString& statement)
{
    return ReplaceIdentifierQuotes(statement, QStringLiteral("`"), QStringLiteral("`"));
}
