#include "visitids.h"

#include "dbschema.h"
#include "dialect.h"
#include "sqltoolbox.h"
#include "visitmoves.h"
#include "visitsql.h"

#include "foundation/text.h"

#include <functional>
#include <limits>

namespace {

const char* const kVisitTables[] = { kCurrentVisitTable, kEarlierVisitTable, kArchiveVisitTable };

QString counterTable() { return QLatin1String(kIdCounterTable); }

bool isSixDigits(const QString& text) { return text.size() == 6 && IsDigits(text); }

// The largest value of an integer column (0 for none, -1 on error); a table
// or column that does not exist counts as empty.
qint64 largestInteger(const QSqlDatabase& db, const QString& table, const QString& name, QString* error)
{
    const QString column = FindColumn(VisitTableColumns(db, table), name);
    if (column.isEmpty())
        return 0;
    const QString quoted = Dialect::of(db).quoteIdentifier(column);
    QVariant value;
    if (quoted.isEmpty()
        || !VisitScalar(db, SqlStatement(QStringLiteral("SELECT MAX(%1) FROM [%2]").arg(quoted, table)), value, error))
        return -1;
    return qMax<qint64>(0, value.toLongLong());
}

using Floor = std::function<qint64(const QSqlDatabase&, bool allTables, QString*)>;

// Takes the next value of a kind: the counter raised by one, but at least one
// more than the floor (all visit tables when the kind is new, Besokare else).
bool allocate(const QSqlDatabase& db, const QString& kind, const Floor& floor, qint64 largestAllowed, qint64& value,
              QString* error)
{
    QString why;
    auto body = [&](QString* e) -> bool {
        int rows = 0;
        if (!VisitExec(db,
                       SqlStatement(QStringLiteral("UPDATE [%1] SET [LastValue] = [LastValue] + 1 WHERE [Name] = ?")
                                        .arg(counterTable()),
                                    { kind }),
                       &rows, e))
            return false;
        if (rows == 0) {
            const qint64 largest = floor(db, true, e);
            if (largest < 0)
                return false;
            value = largest + 1;
            if (value > largestAllowed) {
                *e = QStringLiteral("No %1 is left: the largest one, %2, is taken").arg(kind).arg(largestAllowed);
                return false;
            }
            // A second workstation creating the same entry now makes this
            // insert fail with a duplicate key; the transaction is then run again.
            return VisitExec(db,
                             SqlStatement(QStringLiteral("INSERT INTO [%1] ([Name], [LastValue]) VALUES (?, ?)")
                                              .arg(counterTable()),
                                          { kind, value }),
                             nullptr, e);
        }
        QVariant current;
        if (!VisitScalar(db,
                         SqlStatement(QStringLiteral("SELECT [LastValue] FROM [%1] WHERE [Name] = ?").arg(counterTable()),
                                      { kind }),
                         current, e))
            return false;
        value = current.toLongLong();
        const qint64 largest = floor(db, false, e);
        if (largest < 0)
            return false;
        if (largest >= value) {
            value = largest + 1;
            if (!VisitExec(db,
                           SqlStatement(QStringLiteral("UPDATE [%1] SET [LastValue] = ? WHERE [Name] = ?").arg(counterTable()),
                                        { value, kind }),
                           nullptr, e))
                return false;
        }
        if (value > largestAllowed) {
            *e = QStringLiteral("No %1 is left: the largest one, %2, is taken").arg(kind).arg(largestAllowed);
            return false;
        }
        return true;
    };
    if (RunInTransaction(db, body, &why))
        return true;
    // Opening the database creates the counter table; one that lost it
    // meanwhile gets it here, but only outside any transaction (MariaDB would
    // commit an open one at the CREATE).
    if (!InSqlTransaction(db) && VisitTableColumns(db, counterTable()).isEmpty()) {
        QString created;
        if (!EnsureIdCounterTable(db, &created)) {
            if (error)
                *error = created;
            return false;
        }
        if (RunInTransaction(db, body, &why))
            return true;
    }
    if (error)
        *error = why;
    return false;
}

qint64 largestSixDigitOver(const QSqlDatabase& db, const QString& column, bool allTables, QString* error)
{
    qint64 largest = 0;
    for (const char* table : kVisitTables) {
        const QString name = QLatin1String(table);
        if (!allTables && name != QLatin1String(kCurrentVisitTable))
            continue;
        if (name != QLatin1String(kCurrentVisitTable) && VisitTableColumns(db, name).isEmpty())
            continue;
        const qint64 v = LargestNumericId(db, name, column, error);
        if (v < 0)
            return -1;
        largest = qMax(largest, v);
    }
    return largest;
}

} // namespace

bool EnsureIdCounterTable(const QSqlDatabase& db, QString* error)
{
    if (!VisitTableColumns(db, counterTable()).isEmpty())
        return true;
    QString why;
    if (InSqlTransaction(db)) {
        // MariaDB would commit the caller's transaction at the CREATE.
        why = QStringLiteral("The table %1 cannot be created inside a transaction").arg(counterTable());
    } else if (VisitExec(db, SqlStatement(SchemaCreateText(counterTable(), Dialect::of(db), false)), nullptr, &why)) {
        return true;
    }
    // Another workstation may have created it meanwhile.
    if (!VisitTableColumns(db, counterTable()).isEmpty())
        return true;
    if (error)
        *error = why;
    return false;
}

qint64 LargestNumericId(const QSqlDatabase& db, const QString& table, const QString& name, QString* error)
{
    const Dialect& dialect = Dialect::of(db);
    const QString column = dialect.quoteIdentifier(FindColumn(VisitTableColumns(db, table), name));
    if (column.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 has no column %2").arg(table, name);
        return -1;
    }
    // Six-digit ids sort as text the way they sort as numbers, so the index
    // answers with the largest one at once.
    const SqlStatement top(QStringLiteral("SELECT %1%2 FROM [%3] WHERE %2 >= ? AND %2 <= ? ORDER BY %2 DESC%4")
                               .arg(dialect.topClause(1), column, table, dialect.limitClause(1)),
                           { QStringLiteral("000000"), QStringLiteral("999999") });
    QVariant value;
    if (!VisitScalar(db, top, value, error))
        return -1;
    const QString text = value.toString();
    if (!value.isValid() || isSixDigits(text))
        return value.isValid() ? text.toLongLong() : 0;
    // Shorter or mixed ids in the range: the numeric maximum of them all.
    // (A mixed id such as "12a" is read as 12 by some engines, which can only
    // raise the result a little: harmless for a lower bound.)
    SqlStatement all(QStringLiteral("SELECT MAX(%1) FROM [%2] WHERE %3 >= ? AND %3 <= ?")
                         .arg(dialect.castToInteger(column), table, column),
                     { QStringLiteral("0"), QStringLiteral("999999") });
    if (dialect.isSqlServer())
        all += QStringLiteral(" AND IsNumeric(%1) = 1").arg(column);
    if (!VisitScalar(db, all, value, error))
        return -1;
    return qMax<qint64>(0, value.toLongLong());
}

bool AllocatePersonId(const QSqlDatabase& db, QString& personId, QString* error)
{
    qint64 value = 0;
    const Floor floor = [](const QSqlDatabase& d, bool allTables, QString* e) {
        return largestSixDigitOver(d, QStringLiteral("ID_PERSON"), allTables, e);
    };
    if (!allocate(db, QStringLiteral("ID_PERSON"), floor, kLargestSixDigitId, value, error))
        return false;
    personId = ZeroPad(6, int(value), false);
    return true;
}

bool AllocateVisitNumber(const QSqlDatabase& db, QString& visitNumber, QString* error)
{
    qint64 value = 0;
    const Floor floor = [](const QSqlDatabase& d, bool allTables, QString* e) {
        return largestSixDigitOver(d, QStringLiteral("ID"), allTables, e);
    };
    if (!allocate(db, QStringLiteral("ID"), floor, kLargestSixDigitId, value, error))
        return false;
    visitNumber = ZeroPad(6, int(value), false);
    return true;
}

bool AllocateGroupId(const QSqlDatabase& db, int& groupId, QString* error)
{
    qint64 value = 0;
    const Floor floor = [](const QSqlDatabase& d, bool allTables, QString* e) -> qint64 {
        qint64 largest = 0;
        for (const char* table : kVisitTables) {
            if (!allTables && QLatin1String(table) != QLatin1String(kCurrentVisitTable))
                continue;
            const qint64 v = largestInteger(d, QLatin1String(table), QStringLiteral("ID_Group"), e);
            if (v < 0)
                return -1;
            largest = qMax(largest, v);
        }
        return largest;
    };
    if (!allocate(db, QStringLiteral("ID_Group"), floor, std::numeric_limits<int>::max(), value, error))
        return false;
    groupId = int(value);
    return true;
}
