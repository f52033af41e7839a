#include "visitmoves.h"

#include "dataset.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "rowrecords.h"
#include "searchindexes.h"
#include "sqltoolbox.h"
#include "dialect.h"
#include "visitsql.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

thread_local QString lastNativeCode;
thread_local QString lastNativeText;

QMutex lastErrorMutex;
QString lastErrorText;

// A transaction that lost a race is run again this many times in all.
constexpr int kTransactionAttempts = 6;

void clearNative()
{
    lastNativeCode.clear();
    lastNativeText.clear();
}

void noteNative(const QSqlError& e)
{
    lastNativeCode = e.nativeErrorCode();
    lastNativeText = e.text();
}

// SQL Server takes a value for an identity column only while the table's
// identity insert is on; the other engines take it as it stands.
bool setExplicitKeys(const QSqlDatabase& db, const QString& table, bool on, QString* error)
{
    if (!Dialect::of(db).isSqlServer())
        return true;
    return VisitExec(db,
                     SqlStatement(QStringLiteral("SET IDENTITY_INSERT [%1] %2").arg(table, on ? QStringLiteral("ON")
                                                                                             : QStringLiteral("OFF"))),
                     nullptr, error);
}

// The columns both tables have, as the destination and the source spell them.
struct CommonColumns {
    QStringList destination; // quoted
    QStringList source;      // quoted
    int idVisit = -1;        // the position of ID_Visit
};

// The columns of both tables, each read afresh where not given (the
// columns of a result of the table's rows, which come with the result).
bool commonColumns(const QSqlDatabase& db, const QString& from, const QString& to, CommonColumns& out, QString* error,
                   const QStringList& sourceColumns = {}, const QStringList& destinationColumns = {})
{
    const Dialect& dialect = Dialect::of(db);
    const QStringList source = sourceColumns.isEmpty() ? VisitTableColumns(db, from) : sourceColumns;
    const QStringList destination = destinationColumns.isEmpty() ? VisitTableColumns(db, to) : destinationColumns;
    if (source.isEmpty() || destination.isEmpty()) {
        *error = QStringLiteral("The columns of %1 cannot be read").arg(source.isEmpty() ? from : to);
        return false;
    }
    out = CommonColumns();
    for (const QString& column : destination) {
        const QString same = FindColumn(source, column);
        if (same.isEmpty())
            continue;
        const QString d = dialect.quoteIdentifier(column);
        const QString s = dialect.quoteIdentifier(same);
        if (d.isEmpty() || s.isEmpty()) {
            *error = QStringLiteral("The column name \"%1\" cannot be used").arg(column);
            return false;
        }
        if (column.compare(QLatin1String("ID_Visit"), Qt::CaseInsensitive) == 0)
            out.idVisit = int(out.destination.size());
        out.destination << d;
        out.source << s;
    }
    if (out.idVisit < 0) {
        *error = QStringLiteral("%1 or %2 has no ID_Visit").arg(from, to);
        return false;
    }
    return true;
}

// INSERT INTO to (...) SELECT ... FROM from WHERE ID_Visit = id; with a fresh
// id above 0 the copy gets that ID_Visit instead of the source's.
bool copyRow(const QSqlDatabase& db, const QString& from, const QString& to, const CommonColumns& c, qint64 id,
             qint64 freshId, QString* error)
{
    QStringList selected = c.source;
    QVariantList binds;
    if (freshId > 0) {
        selected[c.idVisit] = QStringLiteral("?");
        binds << freshId;
    }
    binds << id;
    const SqlStatement insert(QStringLiteral("INSERT INTO [%1] (%2) SELECT %3 FROM [%4] WHERE [ID_Visit] = ?")
                                  .arg(to, c.destination.join(QStringLiteral(", ")),
                                       selected.join(QStringLiteral(", ")), from),
                              binds);
    if (!setExplicitKeys(db, to, true, error))
        return false;
    int rows = 0;
    const bool ok = VisitExecKept(db, insert, &rows, error);
    QString ignored;
    setExplicitKeys(db, to, false, &ignored);
    if (!ok)
        return false;
    if (rows != 1) {
        *error = QStringLiteral("The visit %1 could not be copied from %2 to %3").arg(id).arg(from, to);
        return false;
    }
    return true;
}

// The names of the columns of the query's result.
QStringList resultColumns(const QSqlQuery& q)
{
    QStringList out;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        out << record.fieldName(i);
    return out;
}

// Locks the source row for the rest of the transaction (and, on SQLite,
// takes the write lock before anything is read) and makes sure it is there.
// Where the row is read, columns gets the table's columns as the result
// has them (no question of its own to the engine).
bool lockRow(const QSqlDatabase& db, const QString& table, qint64 id, QString* error, QStringList* columns = nullptr)
{
    const QString lock = Dialect::of(db).lockRowsClause();
    if (!lock.isEmpty()) {
        // A locking read where the engine has one: an update, even of
        // nothing, runs the table's update trigger, which remakes words.
        QSqlQuery q;
        if (!VisitOpen(db, SqlStatement(QStringLiteral("SELECT * FROM [%1] WHERE [ID_Visit] = ?").arg(table) + lock, { id }), q,
                       error))
            return false;
        if (columns)
            *columns = resultColumns(q);
        if (!q.next()) {
            *error = QStringLiteral("The visit %1 is not in %2").arg(id).arg(table);
            return false;
        }
        q.finish();
        return true;
    }
    int rows = 0;
    if (!VisitExec(db,
                   SqlStatement(QStringLiteral("UPDATE [%1] SET [STATUS] = [STATUS] WHERE [ID_Visit] = ?").arg(table),
                                { id }),
                   &rows, error))
        return false;
    if (rows != 1) {
        *error = QStringLiteral("The visit %1 is not in %2").arg(id).arg(table);
        return false;
    }
    return true;
}

// A row of the key, taken in Besokare and given back, moves its key counter
// up to the key the same way on every engine, inside the transaction; the
// table must not hold the key.
bool moveCounterTo(const QSqlDatabase& db, qint64 key, QString* error)
{
    const QString current = QLatin1String(kCurrentVisitTable);
    if (!setExplicitKeys(db, current, true, error))
        return false;
    const bool ok = VisitExec(
        db, SqlStatement(QStringLiteral("INSERT INTO [%1] ([ID_Visit]) VALUES (?)").arg(current), { key }), nullptr,
        error);
    QString ignored;
    setExplicitKeys(db, current, false, &ignored);
    return ok
        && VisitExec(db, SqlStatement(QStringLiteral("DELETE FROM [%1] WHERE [ID_Visit] = ?").arg(current), { key }),
                     nullptr, error);
}

// An ID_Visit no visit table holds and Besokare's auto key will never hand
// out: a value above every table's largest, taken once in Besokare so that its
// key counter moves past it (the row is removed again in the same transaction).
bool reserveFreshId(const QSqlDatabase& db, const QString& destination, qint64& freshId, QString* error)
{
    freshId = NextFreeIdVisit(db, error);
    if (freshId <= 0)
        return false;
    if (destination == QLatin1String(kCurrentVisitTable))
        return true; // the copy itself is the row that moves the counter
    return moveCounterTo(db, freshId, error);
}

// The rows that refer to a visit by its ID_Visit follow it to a new value.
bool relinkVisit(const QSqlDatabase& db, qint64 oldId, qint64 newId, QString* error)
{
    static const QList<QPair<QString, QString>> kLinks = {
        { QStringLiteral("Ant"), QStringLiteral("ID_Visit") },
        { QStringLiteral("Log"), QStringLiteral("id_visit") },
        { QStringLiteral("Work"), QStringLiteral("id_visit") },
        { QStringLiteral("RcoM5"), QStringLiteral("id_visit") },
    };
    const Dialect& dialect = Dialect::of(db);
    for (const auto& [table, name] : kLinks) {
        const QString column = FindColumn(VisitTableColumns(db, table), name);
        if (column.isEmpty())
            continue;
        const QString quoted = dialect.quoteIdentifier(column);
        if (quoted.isEmpty())
            continue;
        if (!VisitExec(db,
                       SqlStatement(QStringLiteral("UPDATE [%1] SET %2 = ? WHERE %2 = ?").arg(table, quoted),
                                    { newId, oldId }),
                       nullptr, error))
            return false;
    }
    return true;
}

bool deleteRowIn(const QSqlDatabase& db, const QString& table, qint64 id, QString* error)
{
    int rows = 0;
    if (!VisitExecKept(db, SqlStatement(QStringLiteral("DELETE FROM [%1] WHERE [ID_Visit] = ?").arg(table), { id }), &rows,
                       error))
        return false;
    if (rows != 1) {
        *error = QStringLiteral("The visit %1 could not be deleted from %2").arg(id).arg(table);
        return false;
    }
    return true;
}

} // namespace

// --- statements ------------------------------------------------------------------

bool VisitOpen(const QSqlDatabase& db, const SqlStatement& statement, QSqlQuery& query, QString* error)
{
    clearNative();
    QString why;
    QSqlQuery q;
    if (RunStatement(statement, db, q, &why)) {
        query = std::move(q);
        return true;
    }
    if (!why.isEmpty()) {
        if (error)
            *error = why + kCrLf + kCrLf + QStringLiteral("SQL: ") + statement.text;
        return false;
    }
    const QSqlError e = q.lastError();
    noteNative(e);
    if (error)
        *error = e.text() + kCrLf + kCrLf + QStringLiteral("SQL: ")
            + SqlStatement(q.lastQuery(), statement.binds).displayText(Dialect::of(db));
    return false;
}

bool VisitExec(const QSqlDatabase& db, const SqlStatement& statement, int* rowsAffected, QString* error)
{
    QSqlQuery q;
    if (!VisitOpen(db, statement, q, error))
        return false;
    if (rowsAffected)
        *rowsAffected = qMax(0, q.numRowsAffected());
    return true;
}

bool VisitScalar(const QSqlDatabase& db, const SqlStatement& statement, QVariant& value, QString* error)
{
    value = QVariant();
    QSqlQuery q;
    if (!VisitOpen(db, statement, q, error))
        return false;
    if (q.next())
        value = q.value(0);
    q.finish();
    return true;
}

namespace {

bool keptRun(const QSqlDatabase& db, const SqlStatement& statement, int* rowsAffected, QVariant* value, QString* error)
{
    clearNative();
    QString why;
    QSqlError failure;
    const bool ok = RunKeptStatement(statement, db, &why, &failure, [&](QSqlQuery& q) {
        if (rowsAffected)
            *rowsAffected = qMax(0, q.numRowsAffected());
        if (value && q.next())
            *value = q.value(0);
    });
    if (ok)
        return true;
    if (why.isEmpty()) {
        noteNative(failure);
        why = failure.text();
    }
    if (error)
        *error = why + kCrLf + kCrLf + QStringLiteral("SQL: ") + statement.displayText(Dialect::of(db));
    return false;
}

} // namespace

bool VisitExecKept(const QSqlDatabase& db, const SqlStatement& statement, int* rowsAffected, QString* error)
{
    return keptRun(db, statement, rowsAffected, nullptr, error);
}

bool VisitScalarKept(const QSqlDatabase& db, const SqlStatement& statement, QVariant& value, QString* error)
{
    value = QVariant();
    return keptRun(db, statement, nullptr, &value, error);
}

QString LastVisitNativeErrorCode() { return lastNativeCode; }
QString LastVisitNativeErrorText() { return lastNativeText; }

QStringList VisitTableColumns(const QSqlDatabase& db, const QString& table)
{
    QStringList out;
    if (!db.isOpen())
        return out;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i) {
        if (!IsSearchIndexColumn(table, record.fieldName(i)))
            out << record.fieldName(i);
    }
    return out;
}

QString FindColumn(const QStringList& columns, const QString& name)
{
    for (const QString& c : columns) {
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return QString();
}

// --- tables ----------------------------------------------------------------------------

bool IsVisitTable(const QString& table) { return !VisitTableName(table).isEmpty(); }

QString VisitTableName(const QString& table)
{
    for (const char* name : { kCurrentVisitTable, kEarlierVisitTable, kArchiveVisitTable }) {
        if (table.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1String(name);
    }
    return QString();
}

qint64 NextFreeIdVisit(const QSqlDatabase& db, QString* error)
{
    qint64 largest = 0;
    for (const char* table : { kCurrentVisitTable, kEarlierVisitTable, kArchiveVisitTable }) {
        const QString column = FindColumn(VisitTableColumns(db, QLatin1String(table)), QStringLiteral("ID_Visit"));
        if (column.isEmpty())
            continue;
        QVariant value;
        if (!VisitScalar(db, SqlStatement(QStringLiteral("SELECT MAX([ID_Visit]) FROM [%1]").arg(QLatin1String(table))),
                         value, error))
            return -1;
        largest = qMax(largest, value.toLongLong());
    }
    return largest + 1;
}

namespace {

// The last key the current table's own counter handed out or was moved to; 0
// when it has handed out none, -1 with the reason when it cannot be read.
qint64 currentKeyCounter(const QSqlDatabase& db, QString* error)
{
    const Dialect& dialect = Dialect::of(db);
    SqlStatement statement;
    if (dialect.engine() == SqlEngine::Sqlite)
        statement = SqlStatement(QStringLiteral("SELECT MAX([seq]) FROM [sqlite_sequence] WHERE [name] = ?"),
                                 { QLatin1String(kCurrentVisitTable) });
    else if (dialect.isMySql())
        statement = SqlStatement(QStringLiteral("SELECT MAX([AUTO_INCREMENT]) - 1 FROM [information_schema].[TABLES] "
                                                "WHERE [TABLE_SCHEMA] = DATABASE() AND [TABLE_NAME] = ?"),
                                 { QLatin1String(kCurrentVisitTable) });
    else if (dialect.isSqlServer())
        statement = SqlStatement(QStringLiteral("SELECT IDENT_CURRENT(?)"), { QLatin1String(kCurrentVisitTable) });
    else
        return 0;
    QVariant value;
    if (!VisitScalar(db, statement, value, error))
        return -1;
    return qMax<qint64>(0, value.toLongLong());
}

} // namespace

bool RaiseIdVisitCounter(const QSqlDatabase& db, QString* error)
{
    const QString current = QLatin1String(kCurrentVisitTable);
    if (FindColumn(VisitTableColumns(db, current), QStringLiteral("ID_Visit")).isEmpty())
        return true;
    const qint64 largest = NextFreeIdVisit(db, error) - 1;
    if (largest < 0)
        return false;
    const qint64 counter = currentKeyCounter(db, error);
    if (counter < 0)
        return false;
    if (counter >= largest)
        return true;
    // The current table does not hold the largest key: its counter would stand there already.
    return RunInTransaction(db, [&](QString* e) { return moveCounterTo(db, largest, e); }, error);
}

qint64 NextCurrentIdVisit(const QSqlDatabase& db, QString* error)
{
    if (!RaiseIdVisitCounter(db, error))
        return -1;
    const qint64 counter = currentKeyCounter(db, error);
    const qint64 free = counter < 0 ? -1 : NextFreeIdVisit(db, error);
    if (free < 0)
        return -1;
    return qMax(counter + 1, free);
}

// --- moves ---------------------------------------------------------------------------------

bool MoveVisitRow(const QSqlDatabase& db, const QString& fromTable, const QString& toTable, qint64 idVisit,
                  qint64* newIdVisit, QString* error)
{
    const QString from = VisitTableName(fromTable);
    const QString to = VisitTableName(toTable);
    QString why;
    if (from.isEmpty() || to.isEmpty() || from == to)
        why = QStringLiteral("A visit cannot be moved from \"%1\" to \"%2\"").arg(fromTable, toTable);
    else if (idVisit <= 0)
        why = QStringLiteral("The row has no ID_Visit");
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    qint64 result = idVisit;
    const bool ok = RunInTransaction(
        db,
        [&](QString* e) {
            // The rows read tell both tables' columns as they are now:
            // the copy needs no questions of its own for them.
            QStringList sourceColumns, destinationColumns;
            if (!lockRow(db, from, idVisit, e, &sourceColumns))
                return false;
            QSqlQuery held;
            if (!VisitOpen(db, SqlStatement(QStringLiteral("SELECT * FROM [%1] WHERE [ID_Visit] = ?").arg(to), { idVisit }),
                           held, e))
                return false;
            destinationColumns = resultColumns(held);
            const bool taken = held.next();
            held.finish();
            CommonColumns columns;
            if (!commonColumns(db, from, to, columns, e, sourceColumns, destinationColumns))
                return false;
            if (!taken) {
                result = idVisit;
                if (!copyRow(db, from, to, columns, idVisit, 0, e))
                    return false;
            } else {
                // The destination holds another visit under this ID_Visit
                // (written before ids were kept over moves).
                if (!reserveFreshId(db, to, result, e) || !copyRow(db, from, to, columns, idVisit, result, e))
                    return false;
                if (from == QLatin1String(kCurrentVisitTable) && !relinkVisit(db, idVisit, result, e))
                    return false;
            }
            return deleteRowIn(db, from, idVisit, e);
        },
        &why);
    if (!ok) {
        if (error)
            *error = why;
        return false;
    }
    if (newIdVisit)
        *newIdVisit = result;
    return true;
}

namespace {

bool checkedTables(const QString& fromTable, const QString& toTable, QString& from, QString& to, QString* error)
{
    from = VisitTableName(fromTable);
    to = VisitTableName(toTable);
    if (!from.isEmpty() && !to.isEmpty() && from != to)
        return true;
    if (error)
        *error = QStringLiteral("Visits cannot be moved from \"%1\" to \"%2\"").arg(fromTable, toTable);
    return false;
}

// The lock a transaction that writes takes before it reads, where the
// engine's writer locks the whole database.
bool takeWriteLock(const QSqlDatabase& db, const QString& table, QString* error)
{
    const Dialect& dialect = Dialect::of(db);
    if (!dialect.writerLocksDatabase())
        return true;
    return VisitExec(db, SqlStatement(dialect.takeWriteLock(QStringLiteral("[%1]").arg(table), QStringLiteral("[ID_Visit]"))),
                     nullptr, error);
}

// Moves the rows of from that meet where, which the caller holds and knows
// to be the rows of the ids, in one transaction (a part of the caller's).
int moveRowsWhere(const QSqlDatabase& db, const QString& from, const QString& to, const SqlStatement& where,
                  const QList<qint64>& ids, QString* error)
{
    if (ids.isEmpty())
        return 0;
    const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
    const QVariantList range = { *lowest, *highest };
    int moved = 0;
    const bool ok = RunInTransaction(
        db,
        [&](QString* e) {
            moved = 0;
            // Keys written before ids were kept over moves: the rare row that
            // meets one is moved alone, with a fresh key.
            QList<qint64> taken;
            {
                QSqlQuery q;
                if (!VisitOpen(db,
                               SqlStatement(QStringLiteral("SELECT [ID_Visit] FROM [%1] WHERE [ID_Visit] >= ? AND [ID_Visit] <= ?").arg(to),
                                            range),
                               q, e))
                    return false;
                const QSet<qint64> moving(ids.begin(), ids.end());
                while (q.next()) {
                    if (const qint64 id = q.value(0).toLongLong(); moving.contains(id))
                        taken << id;
                }
            }
            for (qint64 id : taken) {
                if (!MoveVisitRow(db, from, to, id, nullptr, e))
                    return false;
            }
            CommonColumns columns;
            if (!commonColumns(db, from, to, columns, e) || !setExplicitKeys(db, to, true, e))
                return false;
            int copied = 0;
            const bool inserted = VisitExec(db,
                                            SqlStatement(QStringLiteral("INSERT INTO [%1] (%2) SELECT %3 FROM [%4] WHERE ")
                                                             .arg(to, columns.destination.join(QStringLiteral(", ")),
                                                                  columns.source.join(QStringLiteral(", ")), from))
                                                + where,
                                            &copied, e);
            QString ignored;
            setExplicitKeys(db, to, false, &ignored);
            if (!inserted)
                return false;
            int deleted = 0;
            if (!VisitExec(db, SqlStatement(QStringLiteral("DELETE FROM [%1] WHERE ").arg(from)) + where, &deleted, e))
                return false;
            // Each row once in one of the two tables, never in both or none.
            const int expected = int(ids.size() - taken.size());
            if (copied != expected || deleted != expected) {
                *e = QStringLiteral("The visits changed while they were moved from %1 to %2").arg(from, to);
                return false;
            }
            moved = int(ids.size());
            return true;
        },
        error);
    return ok ? moved : -1;
}

} // namespace

int MoveVisitRows(const QSqlDatabase& db, const QString& fromTable, const QString& toTable, const QList<qint64>& ids,
                  QString* error)
{
    QString from, to;
    if (!checkedTables(fromTable, toTable, from, to, error))
        return -1;
    if (ids.isEmpty())
        return 0;
    const QString lock = Dialect::of(db).lockRowsClause();
    int moved = 0;
    const bool ok = RunInTransaction(
        db,
        [&](QString* e) {
            moved = 0;
            if (!takeWriteLock(db, from, e))
                return false;
            QVariantList values;
            for (qint64 id : ids)
                values << id;
            for (const SqlStatement& among : InListsOf(db, QStringLiteral("[ID_Visit]"), values)) {
                // The rows still there, locked before they are moved.
                QList<qint64> present;
                QSqlQuery q;
                if (!VisitOpen(db, SqlStatement(QStringLiteral("SELECT [ID_Visit] FROM [%1] WHERE ").arg(from)) + among + lock, q, e))
                    return false;
                while (q.next())
                    present << q.value(0).toLongLong();
                q = QSqlQuery();
                const int n = moveRowsWhere(db, from, to, among, present, e);
                if (n < 0)
                    return false;
                moved += n;
            }
            return true;
        },
        error);
    return ok ? moved : -1;
}

QList<SqlStatement> InListsOf(const QSqlDatabase& db, const QString& quotedColumn, const QVariantList& values)
{
    const Dialect& dialect = Dialect::of(db);
    const qsizetype perList = dialect.isMySql() ? 5000 : dialect.isSqlServer() ? 2000 : 200;
    QList<SqlStatement> out;
    for (qsizetype at = 0; at < values.size(); at += perList) {
        const QVariantList part = values.mid(at, perList);
        QStringList marks(part.size(), QStringLiteral("?"));
        out << SqlStatement(QStringLiteral("%1 IN (%2)").arg(quotedColumn, marks.join(u',')), part);
    }
    return out;
}

bool ReadVisitBatch(const QSqlDatabase& db, const QString& table, const SqlStatement& condition, qint64 after,
                    int limit, const QStringList& columns, VisitBatch& batch, QString* error)
{
    batch = VisitBatch();
    const QString name = VisitTableName(table);
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("\"%1\" is no visit table").arg(table);
        return false;
    }
    const Dialect& dialect = Dialect::of(db);
    if (!takeWriteLock(db, name, error))
        return false;
    QString selected = QStringLiteral("[ID_Visit]");
    for (const QString& column : columns)
        selected += QStringLiteral(", ") + column;
    const SqlStatement statement
        = SqlStatement(QStringLiteral("SELECT %1%2 FROM [%3] WHERE [ID_Visit] > ? AND (")
                           .arg(dialect.topClause(limit), selected, name),
                       { after })
        + condition
        + QStringLiteral(") ORDER BY [ID_Visit]") + dialect.limitClause(limit) + dialect.lockRowsClause();
    QSqlQuery q;
    if (!VisitOpen(db, statement, q, error))
        return false;
    while (q.next()) {
        batch.ids << q.value(0).toLongLong();
        QVariantList values;
        for (int i = 1; i <= columns.size(); ++i)
            values << q.value(i);
        batch.values << values;
    }
    if (!batch.ids.isEmpty())
        batch.where = QStringLiteral("(") + condition
            + SqlStatement(QStringLiteral(") AND [ID_Visit] >= ? AND [ID_Visit] <= ?"), { batch.ids.first(), batch.ids.last() });
    return true;
}

int MoveVisitBatch(const QSqlDatabase& db, const QString& fromTable, const QString& toTable, const VisitBatch& batch,
                   QString* error)
{
    QString from, to;
    if (!checkedTables(fromTable, toTable, from, to, error))
        return -1;
    return moveRowsWhere(db, from, to, batch.where, batch.ids, error);
}

bool CopyVisitRow(const QSqlDatabase& db, const QString& fromTable, const QString& toTable, qint64 idVisit,
                  qint64* copyIdVisit, QString* error)
{
    const QString from = VisitTableName(fromTable);
    const QString to = VisitTableName(toTable);
    QString why;
    if (from.isEmpty() || to.isEmpty())
        why = QStringLiteral("A visit cannot be copied from \"%1\" to \"%2\"").arg(fromTable, toTable);
    else if (idVisit <= 0)
        why = QStringLiteral("The row has no ID_Visit");
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    qint64 fresh = 0;
    const bool ok = RunInTransaction(
        db,
        [&](QString* e) {
            CommonColumns columns;
            return lockRow(db, from, idVisit, e) && commonColumns(db, from, to, columns, e)
                && reserveFreshId(db, to, fresh, e) && copyRow(db, from, to, columns, idVisit, fresh, e);
        },
        &why);
    if (!ok) {
        if (error)
            *error = why;
        return false;
    }
    if (copyIdVisit)
        *copyIdVisit = fresh;
    return true;
}

bool DeleteVisitRow(const QSqlDatabase& db, const QString& table, qint64 idVisit, QString* error)
{
    const QString name = VisitTableName(table);
    QString why;
    if (name.isEmpty())
        why = QStringLiteral("\"%1\" is no visit table").arg(table);
    else
        deleteRowIn(db, name, idVisit, &why);
    if (why.isEmpty())
        return true;
    if (error)
        *error = why;
    return false;
}

// --- rows of a dataset ---------------------------------------------------------------------

namespace {

// The visit table a dataset lists, or the reason it lists none.
QString sourceTableOf(const Dataset& dataset, QString* error)
{
    if (!dataset.isActive() || dataset.isEmpty()) {
        *error = QStringLiteral("The list has no row");
        return QString();
    }
    const QString table = VisitTableName(dataset.updateTable());
    if (table.isEmpty())
        *error = QStringLiteral("The list is no list of one visit table");
    return table;
}

// Before ID_Visit: the copy is appended through a dataset of the destination.
bool copyByDataset(Dataset& dataset, const QString& to, Dataset& copy, QString* error)
{
    if (!copy.open(dataset.database(), SqlStatement(QStringLiteral("Select * From [%1] Where 1 = 2").arg(to)))
        || !copy.append()) {
        *error = copy.lastError();
        return false;
    }
    CopyRowFields(dataset, copy, QString(), QString());
    if (!copy.post()) {
        *error = copy.lastError();
        copy.cancel();
        return false;
    }
    return true;
}

} // namespace

qint64 CurrentIdVisit(const Dataset& dataset)
{
    if (!dataset.isActive() || dataset.isEmpty() || !dataset.hasField(QStringLiteral("ID_Visit")))
        return 0;
    return dataset.value(QStringLiteral("ID_Visit")).toLongLong();
}

bool MoveCurrentVisitRow(Dataset& dataset, const QString& toTable, QString* error)
{
    QString why;
    const QString to = VisitTableName(toTable);
    const QString from = sourceTableOf(dataset, &why);
    if (!from.isEmpty() && dataset.state() != Dataset::State::Browse && !dataset.post())
        why = dataset.lastError();
    if (why.isEmpty() && (to.isEmpty() || to == from))
        why = QStringLiteral("A visit cannot be moved from \"%1\" to \"%2\"").arg(from, toTable);
    if (why.isEmpty()) {
        const qint64 id = CurrentIdVisit(dataset);
        if (id > 0) {
            if (MoveVisitRow(dataset.database(), from, to, id, nullptr, &why))
                dataset.forgetCurrentRow();
        } else {
            Dataset copy;
            if (copyByDataset(dataset, to, copy, &why) && !dataset.deleteRow()) {
                why = dataset.lastError();
                copy.deleteRow(); // not in both tables
            }
        }
    }
    if (why.isEmpty())
        return true;
    if (error)
        *error = why;
    return false;
}

bool CopyCurrentVisitRow(Dataset& dataset, const QString& toTable, qint64* copyIdVisit, QString* error)
{
    QString why;
    const QString from = sourceTableOf(dataset, &why);
    const QString to = VisitTableName(toTable);
    if (why.isEmpty() && to.isEmpty())
        why = QStringLiteral("\"%1\" is no visit table").arg(toTable);
    if (why.isEmpty()) {
        const qint64 id = CurrentIdVisit(dataset);
        if (id > 0) {
            CopyVisitRow(dataset.database(), from, to, id, copyIdVisit, &why);
        } else {
            Dataset copy;
            copyByDataset(dataset, to, copy, &why);
            if (copyIdVisit)
                *copyIdVisit = 0;
        }
    }
    if (why.isEmpty())
        return true;
    if (error)
        *error = why;
    return false;
}

// --- transactions ---------------------------------------------------------------------------

bool IsTransientConflict(const QString& nativeErrorCode, const QString& errorText)
{
    // SQLite: busy, locked, a key taken meanwhile. MariaDB: deadlock, lock
    // wait timeout, duplicate key, record changed since it was read.
    static const QStringList kCodes = { QStringLiteral("5"),    QStringLiteral("6"),    QStringLiteral("261"),
                                        QStringLiteral("517"),  QStringLiteral("1213"), QStringLiteral("1205"),
                                        QStringLiteral("1062"), QStringLiteral("1020") };
    if (kCodes.contains(nativeErrorCode.trimmed()))
        return true;
    static const QStringList kTexts = { QStringLiteral("database is locked"), QStringLiteral("database table is locked"),
                                        QStringLiteral("UNIQUE constraint failed"), QStringLiteral("Deadlock found"),
                                        QStringLiteral("Lock wait timeout"), QStringLiteral("Duplicate entry") };
    for (const QString& t : kTexts) {
        if (errorText.contains(t, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool RunInTransaction(const QSqlDatabase& db, const TransactionBody& body, QString* error)
{
    QString why;
    for (int attempt = 1;; ++attempt) {
        why.clear();
        clearNative();
        bool nested = false;
        {
            SqlTransaction transaction(db);
            nested = transaction.isNested();
            if (!transaction.isActive()) {
                noteNative(transaction.error());
                why = QStringLiteral("The transaction could not be started: ") + transaction.error().text();
            } else {
                if (body(&why)) {
                    if (transaction.commit())
                        return true;
                    noteNative(transaction.error());
                    why = QStringLiteral("The changes could not be committed: ") + transaction.error().text();
                }
                transaction.rollback();
            }
        }
        // Inside a caller's transaction a conflict is the caller's to run
        // again: the engine may have undone all of it (MariaDB does at a
        // deadlock), and a second run would then write outside any transaction.
        if (nested || attempt >= kTransactionAttempts || !IsTransientConflict(lastNativeCode, lastNativeText))
            break;
        QThread::msleep(5 * attempt + QRandomGenerator::global()->bounded(15));
    }
    if (error)
        *error = why;
    return false;
}

QString LastVisitError()
{
    QMutexLocker lock(&lastErrorMutex);
    return lastErrorText;
}

void SetLastVisitError(const QString& error)
{
    QMutexLocker lock(&lastErrorMutex);
    lastErrorText = error;
}
