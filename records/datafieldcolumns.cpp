/*
 * Adds or resizes one text column across a list of tables so that they stay alike. Name, size and
 * the column's present state are checked for the whole list first, and the user is asked before a
 * shrink; then statements are built and run table by table. On SQLite that walk sits in one
 * transaction, and a resize rebuilds the table from its stored create text. On other engines the
 * types read during the check drive the undo of tables already altered when a later one fails.
 * Errors travel up as text through a pointer, along with a false result.
 */
#include "records/datafieldcolumns.h"

#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/sqltoolbox.h"
#include "foundation/prompt.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Returns false whatever happens, so a caller can store the reason and leave in a single return
// statement; a null error pointer just drops the text.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A refusal from RunStatement takes precedence over the driver's error. The driver's message gets
// the SQL appended, since by itself it may not tell which of several statements failed.
bool run(const QSqlDatabase& db, const SqlStatement& statement, QString* error)
{
    QSqlQuery q(db);
    QString refusal;
    if (RunStatement(statement, db, q, &refusal))
        return true;
    return fail(error, !refusal.isEmpty() ? refusal : q.lastError().text() + QStringLiteral("\r\n") + statement.text);
}

QString textType(const Dialect& dialect, int size)
{
    return (dialect.engine() == SqlEngine::MySql ? QStringLiteral("VARCHAR(%1)") : QStringLiteral("NVARCHAR(%1)"))
        .arg(size);
}

// SQLite has no ALTER COLUMN: the table is made anew from its own create text
// with the column's type changed, its rows copied and its indexes restored.
QList<SqlStatement> sqliteRebuild(const QSqlDatabase& db, const QString& table, const QString& column, int size,
                                  QString* error)
{
    QSqlQuery q(db);
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have a null sql and are left out:
    // they come back with the table's create text.
    q.prepare(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL"));
    q.addBindValue(table);
    if (!q.exec())
        return { SqlStatement::refused(q.lastError().text()) };
    QString create;
    QStringList indexes;
    while (q.next()) {
        if (q.value(0).toString() == QLatin1String("table"))
            create = q.value(1).toString();
        else if (q.value(0).toString() == QLatin1String("index"))
            indexes << q.value(1).toString();
    }
    if (create.isEmpty())
        return { SqlStatement::refused(QStringLiteral("Tabellen %1 kan inte byggas om.").arg(table)) };
    // The column's name (bare or quoted) followed by its declared type.
    const QString name = QRegularExpression::escape(column);
    // Group 1 takes the parenthesis or comma, the name and the space after it; group 2 takes the
    // type with its optional length. In "(Id INTEGER, Namn NVARCHAR(50))" the column Namn gives
    // group 2 "NVARCHAR(50)". The delimiter and the space keep longer names such as FNamn or Namn2
    // from matching.
    const QRegularExpression declaration(
        QStringLiteral("([(,]\\s*(?:\\[%1\\]|\"%1\"|`%1`|%1)\\s+)(\\w+(?:\\s*\\(\\s*\\d+\\s*\\))?)").arg(name),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declaration.match(create);
    const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(?:\\[[^\\]]+\\]|\"[^\"]+\"|`[^`]+`|\\S+)"),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch h = head.match(create);
    if (!m.hasMatch() || !h.hasMatch())
        return { SqlStatement::refused(QStringLiteral("Fältet %1 hittades inte i tabellen %2.").arg(column, table)) };
    Q_UNUSED(error)
    const Dialect& dialect = Dialect::of(db);
    const QString quoted = dialect.quoteIdentifier(table);
    const QString scratch = dialect.quoteIdentifier(table + QStringLiteral("_ny"));
    QString changed = create;
    // Both offsets were taken from the unchanged text. The type stands after the table's head, so
    // it is replaced first; the other way round, a head of another length would shift the type and
    // the wrong characters would be overwritten.
    changed.replace(m.capturedStart(2), m.capturedLength(2), textType(dialect, size));
    changed.replace(h.capturedStart(), h.capturedLength(), QStringLiteral("CREATE TABLE ") + scratch);
    // The order matters: rows are copied before the old table is dropped, and the rename waits
    // until the drop has freed the name. SELECT * fits because the new table has the same columns
    // in the same order.
    QList<SqlStatement> out { SqlStatement(changed),
                              SqlStatement(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(scratch, quoted)),
                              SqlStatement(QStringLiteral("DROP TABLE %1").arg(quoted)),
                              SqlStatement(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(scratch, quoted)) };
    // Dropping the table took its indexes with it, and their create texts name the table by its
    // real name, so they run after the rename.
    for (const QString& index : indexes)
        out << SqlStatement(index);
    return out;
}

QList<SqlStatement> changeStatements(const QSqlDatabase& db, const QString& table, const QString& column, int size,
                                     ColumnChange change, QString* error)
{
    const Dialect& dialect = Dialect::of(db);
    if (change == ColumnChange::Resize && dialect.engine() == SqlEngine::Sqlite)
        return sqliteRebuild(db, table, column, size, error);
    // The last argument is 1 for a new column and 0 for a changed one; undoStatements passes -1 to
    // take an added column away again.
    return dialect.alterColumnStatements(dialect.quoteIdentifier(table), dialect.quoteIdentifier(column), size,
                                         change == ColumnChange::Add ? 1 : 0);
}

// What puts one table back after its change succeeded but a later table's
// failed, on engines whose DDL commits at once.
QList<SqlStatement> undoStatements(const QSqlDatabase& db, const QString& table, const QString& column,
                                   ColumnChange change, const QString& declaredType)
{
    const Dialect& dialect = Dialect::of(db);
    const QString quotedTable = dialect.quoteIdentifier(table);
    const QString quotedColumn = dialect.quoteIdentifier(column);
    // Undoing an add needs no type. Undoing a resize writes back the type text read before the
    // change, since the new size says nothing about the old one.
    if (change == ColumnChange::Add)
        return dialect.alterColumnStatements(quotedTable, quotedColumn, 0, -1);
    if (dialect.engine() == SqlEngine::MySql)
        return { SqlStatement(QStringLiteral("Alter Table %1 Modify Column %2 %3").arg(quotedTable, quotedColumn, declaredType)) };
    return { SqlStatement(QStringLiteral("Alter Table %1 Alter Column %2 %3").arg(quotedTable, quotedColumn, declaredType)) };
}

// Gives the type as declared, for example "NVARCHAR(50)" where DeclaredColumnSize gives 50. It is
// empty when the table lacks the column, as is the case on an Add.
QString declaredType(const QSqlDatabase& db, const QString& table, const QString& column)
{
    for (const ColumnDeclaration& c : Dialect::of(db).columnDeclarations(db, table)) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.declaredType;
    }
    return QString();
}

} // namespace

QStringList VisitColumnTables()
{
    return { QStringLiteral("Besokare"), QStringLiteral("BesOld"), QStringLiteral("BesArc") };
}

bool IsValidDataFieldName(const QString& name, QString* error)
{
    // One letter plus at most 63 more characters makes the limit of 64. "Extra1" passes, while
    // "1Extra" and "Extra 1" don't.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-zÅÄÖåäö][A-Za-z0-9_ÅÄÖåäö]{0,63}$"));
    if (pattern.match(name).hasMatch())
        return true;
    return fail(error, QStringLiteral("\"%1\" kan inte användas som fältnamn. Använd bokstäver, siffror och _, "
                                      "och börja med en bokstav.")
                           .arg(name));
}

int DeclaredColumnSize(const QSqlDatabase& db, const QString& table, const QString& column)
{
    for (const ColumnDeclaration& c : Dialect::of(db).columnDeclarations(db, table)) {
        if (c.name.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        // Takes a single number in parentheses: "NVARCHAR(50)" gives 50, while "TEXT" and
        // "DECIMAL(10,2)" give 0. The 0 must stay apart from the -1 below, as
        // ChangeDataFieldColumn lets an Add through only on a negative result.
        static const QRegularExpression length(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        const QRegularExpressionMatch m = length.match(c.declaredType);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    return -1;
}

bool ChangeDataFieldColumn(const QSqlDatabase& db, const QString& column, int size, ColumnChange change,
                           QString* error, const QStringList& tables)
{
    if (!IsValidDataFieldName(column, error))
        return false;
    if (size < 1 || size > 255)
        return fail(error, QStringLiteral("Fältstorleken %1 för %2 ska vara 1 till 255 tecken.").arg(size).arg(column));
    const Dialect& dialect = Dialect::of(db);

    // Everything is checked before the first statement, so that a refusal
    // never leaves one table changed.
    QStringList types;
    // The widest column decides whether to ask: with sizes 50, 80 and 50, a resize to 60 asks and
    // names the second table, though the other two grow. On an Add the sizes are -1, so largest
    // stays 0.
    int largest = 0;
    QString largestTable;
    for (const QString& table : tables) {
        if (dialect.quoteIdentifier(table).isEmpty())
            return fail(error, QStringLiteral("Tabellnamnet \"%1\" kan inte användas.").arg(table));
        const int current = DeclaredColumnSize(db, table, column);
        if (change == ColumnChange::Add && current >= 0)
            return fail(error, QStringLiteral("Fältet %1 finns redan i tabellen %2.").arg(column, table));
        if (change == ColumnChange::Resize && current < 0)
            return fail(error, QStringLiteral("Fältet %1 finns inte i tabellen %2.").arg(column, table));
        if (change == ColumnChange::Resize && current == 0)
            return fail(error, QStringLiteral("Fältet %1 i tabellen %2 har ingen textlängd.").arg(column, table));
        if (current > largest) {
            largest = current;
            largestTable = table;
        }
        // Kept in step with tables, so types[i] belongs to tables[i] in the undo. It has to be
        // read here, before an ALTER changes the declaration.
        types << declaredType(db, table, column);
    }
    if (change == ColumnChange::Resize && size < largest) {
        const int answer = MsgBoxEx(QStringLiteral("Fältet %1 är %2 tecken i tabellen %3. Längre värden kortas av om "
                                                   "det görs %4 tecken.\r\n\r\nVill du minska fältet?")
                                        .arg(column)
                                        .arg(largest)
                                        .arg(largestTable)
                                        .arg(size),
                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 0);
        // Anything but an explicit yes stops here, before a transaction is opened or a statement
        // run.
        if (answer != IDYES)
            return fail(error, QStringLiteral("Fältet %1 ändrades inte.").arg(column));
    }

    // SQLite changes its schema inside a transaction; MariaDB and SQL Server
    // commit each ALTER at once, so what was done is undone by hand.
    const bool transactional = dialect.engine() == SqlEngine::Sqlite;
    // Copies of a QSqlDatabase refer to the same connection, so the statements run through db
    // belong to the transaction begun on this non-const copy.
    QSqlDatabase connection = db;
    if (transactional && !connection.transaction())
        return fail(error, connection.lastError().text());
    // A rebuilt table is renamed into place while views may still name it;
    // the legacy rename leaves those views alone instead of refusing.
    const bool rebuilds = transactional && change == ColumnChange::Resize;
    if (rebuilds)
        QSqlQuery(db).exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    struct LegacyRenameOff {
        QSqlDatabase db;
        bool on;
        ~LegacyRenameOff()
        {
            if (on)
                QSqlQuery(db).exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        }
    } legacyOff { db, rebuilds };
    int done = 0;
    QString why;
    for (; done < tables.size(); ++done) {
        bool ok = true;
        for (const SqlStatement& s : changeStatements(db, tables[done], column, size, change, &why)) {
            if (!(ok = run(db, s, &why)))
                break;
        }
        // done stays at the failing table's index, so it equals tables.size() only when the whole
        // list went through.
        if (!ok)
            break;
    }
    if (done == tables.size()) {
        if (transactional && !connection.commit()) {
            // The text is fetched before the rollback, which could replace the connection's last
            // error.
            const QString text = connection.lastError().text();
            connection.rollback();
            return fail(error, text);
        }
        return true;
    }
    const QString failedTable = tables[done];
    if (transactional) {
        connection.rollback();
    } else {
        // Works backwards from the table before the failing one: a failure in the third leaves
        // done at 2, so indexes 1 and 0 are undone. An undo statement that fails doesn't stop the
        // rest, and its message goes into ignored so that why keeps the original cause.
        for (int i = done - 1; i >= 0; --i) {
            QString ignored;
            for (const SqlStatement& s : undoStatements(db, tables[i], column, change, types[i]))
                run(db, s, &ignored);
        }
    }
    return fail(error, QStringLiteral("Kunde inte ändra fältet %1 i tabellen %2: %3").arg(column, failedTable, why));
}
