/*
 * Ties each dataset field to a column of one table and turns row changes into INSERT, UPDATE and
 * DELETE statements. findTable, or takeFound with an earlier result, has to come first, because it
 * fills the table name, the key and columnOf_, which runs parallel to rows_.fields. Updates and
 * deletes take their WHERE from rowCondition and go through runSingleRow, which insists on one
 * affected row. Inserts keep a statement for reuse and read the new row back. A refusal goes
 * through fail, which leaves its text for error().
 */
#include "dataseteditor.h"
#include "datasetrows.h"

#include "dbmodule.h"
#include "dialect.h"
#include "sqltoolbox.h"

#include <QHash>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>

namespace {

// Decides whether a field needs writing. Values of different types are compared as text, so the
// number 5 and the string "5" count as unchanged.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Null is settled first, because a typed null variant can compare equal to a default value
    // such as an empty string, and a change between NULL and that value would then go unwritten.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == b.typeId())
        return a == b;
    return a.toString() == b.toString();
}

// The table of "select ... from <table> ..." when the statement reads one
// table as it stands (no join, grouping, union or list of tables).
QString singleTableOf(const QString& statement)
{
    const QString bare = SqlText::masked(statement).toLower();
    // Only a select's rows are a table's ("explain select ... from t" reads a plan).
    const QString lead = bare.trimmed();
    // "select" fills positions 0 to 5, so position 6 must be white space; the size test keeps
    // at(6) within the text.
    if (!lead.startsWith(QLatin1String("select")) || lead.size() < 7 || !lead.at(6).isSpace())
        return QString();
    for (const char* word : { " join ", " group by ", " union ", " distinct ", " having " }) {
        if (bare.contains(QLatin1String(word)))
            return QString();
    }
    const qsizetype from = bare.lastIndexOf(QLatin1String(" from "));
    // The first and the last " from " must be the same one.
    if (from < 0 || bare.indexOf(QLatin1String(" from ")) != from)
        return QString(); // sub-selects
    qsizetype start = from + 6;
    qsizetype end = bare.size();
    // The name ends at the earliest clause that follows it. In "select * from Orders where id = 1
    // order by id", from is 8, start is 14 and " where " is at 20, which leaves the six letters
    // "Orders".
    for (const char* word : { " where ", " order by ", " limit " }) {
        const qsizetype at = bare.indexOf(QLatin1String(word), start);
        if (at >= 0 && at < end)
            end = at;
    }
    // The positions were found in the masked lower-case copy but cut the original text, so that
    // the name keeps its letter case. This relies on masking and lower-casing leaving every
    // character at its position.
    const QString part = statement.mid(start, end - start).trimmed();
    if (part.isEmpty() || SqlText::masked(part).contains(QLatin1Char(',')))
        return QString();
    QString name = part;
    if (SqlText::masked(part).contains(QLatin1Char(' ')))
        return QString(); // an alias
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('`'));
    return name;
}

// FieldTypeOfDeclared, worked out once per declared type: every opening
// asks it for each column of its table.
FieldType keptFieldTypeOfDeclared(const QString& declared, int* size)
{
    struct Kept {
        FieldType type;
        int size;
    };
    // Each thread has its own table, so no lock is needed.
    thread_local QHash<QString, Kept> kept;
    if (const auto it = kept.constFind(declared); it != kept.constEnd()) {
        *size = it->size;
        return it->type;
    }
    const FieldType type = FieldTypeOfDeclared(declared, size);
    // Keeps the table bounded: it is emptied once it has passed 1000 entries, just before the next
    // one goes in.
    if (kept.size() > 1000)
        kept.clear();
    kept.insert(declared, { type, *size });
    return type;
}

} // namespace

// The INSERT kept between appends: the prepared statement, its text, and the indexes of the fields
// that text has a column for.
struct DatasetEditor::InsertCache {
    ReusedStatement statement;
    QVector<int> columns;
    QString text;
};

DatasetEditor::DatasetEditor(DatasetRows& rows) : rows_(rows) { }

// Defaulted here rather than in the header because unique_ptr needs the complete InsertCache to
// delete it.
DatasetEditor::~DatasetEditor() = default;

// Returns false so that callers can refuse in one statement. The text stays until the next
// refusal; success does not clear it.
bool DatasetEditor::fail(const QString& error)
{
    error_ = error;
    return false;
}

// The kept INSERT names the old table, so it must go too. Neither findTable nor takeFound drops
// it, so clear() belongs between two different tables.
void DatasetEditor::clear()
{
    table_.clear();
    keyFields_.clear();
    columnOf_.clear();
    insert_.reset();
}

// Copies the state as it is now, so call it right after findTable. Later changes to the fields or
// the key do not reach the copy.
std::shared_ptr<const DatasetTableFound> DatasetEditor::found(const QString& requested, bool found) const
{
    return std::make_shared<const DatasetTableFound>(
        DatasetTableFound { requested, rows_.fields, columnOf_, table_, keyFields_, found });
}

// Replaces the whole field list, not just the types, so the result must come from the same
// statement. A kept failure comes back as false again.
bool DatasetEditor::takeFound(const DatasetTableFound& found)
{
    rows_.fields = found.fields;
    columnOf_ = found.columnOf;
    table_ = found.table;
    keyFields_ = found.keyFields;
    return found.found;
}

void DatasetEditor::openInMemory() { columnOf_ = QVector<int>(rows_.fields.size(), -1); }

// Moves the column entry alone; the caller has to move the field in rows_ the same way, or the two
// lists no longer match.
void DatasetEditor::moveField(int from, int to) { columnOf_.move(from, to); }

// Picks the table, matches the fields to its columns, then finds the key. table_ and keyFields_
// are set only after some field has matched, so an earlier false leaves them as they were.
bool DatasetEditor::findTable(const QSqlDatabase& db, const QString& statementText, const QString& requested,
                              const QByteArray& resultColumns)
{
    QList<DatasetField>& fields = rows_.fields;
    columnOf_ = QVector<int>(fields.size(), -1);
    QString table = requested;
    if (table.isEmpty()) {
        QString common;
        // Stays true only if every field names an origin and all the origins agree, letter case
        // aside.
        bool same = !fields.isEmpty();
        for (const DatasetField& f : fields) {
            if (f.origin.isEmpty() || (!common.isEmpty() && common.compare(f.origin, Qt::CaseInsensitive) != 0)) {
                same = false;
                break;
            }
            common = f.origin;
        }
        // Agreeing origins are not enough: a join may select columns of just one of its tables. An
        // empty parse therefore means no update table, whatever the driver reports.
        const QString parsed = singleTableOf(statementText);
        // The driver's origin wins, but only for a statement of one table.
        table = parsed.isEmpty() ? QString() : (same ? common : parsed);
    }
    if (table.isEmpty())
        return false;
    const Dialect& dialect = Dialect::of(db);
    const QList<ColumnDeclaration> columns = dialect.columnDeclarations(db, table, resultColumns);
    if (columns.isEmpty())
        return false;
    bool any = false;
    for (int i = 0; i < fields.size(); ++i) {
        DatasetField& f = fields[i];
        // The table's columns in their own order, as "select *" gives them, are found at once.
        for (int n = 0; n < columns.size(); ++n) {
            // Tries column i first and then the others in order, each once. For i = 2 the sequence
            // is 2, 0, 1, 3, 4 and so on; a field beyond the last column gets the plain order.
            const int c = i < columns.size() ? (n == 0 ? i : (n <= i ? n - 1 : n)) : n;
            if (columns[c].name.compare(f.name, Qt::CaseInsensitive) != 0)
                continue;
            if (!f.origin.isEmpty() && f.origin.compare(table, Qt::CaseInsensitive) != 0)
                break; // a same-named column of another table
            columnOf_[i] = c;
            any = true;
            int size = 0;
            const FieldType declared = keptFieldTypeOfDeclared(columns[c].declaredType, &size);
            // An unknown declared type leaves the field with the type it already had.
            if (declared != FieldType::Unknown) {
                f.type = declared;
                f.size = size;
            }
            // Comes after the declared type so that AutoInc wins over it. Being read-only keeps
            // the field out of both SET and INSERT; write fills it from the new id.
            if (columns[c].autoValue) {
                f.type = FieldType::AutoInc;
                f.autoValue = true;
                f.readOnly = true;
            }
            f.origin = table;
            break;
        }
        if (columnOf_[i] < 0)
            f.readOnly = true; // an expression or a renamed column
    }
    if (!any)
        return false;
    table_ = table;
    QStringList keys;
    for (const ColumnDeclaration& c : columns) {
        if (c.primaryKey)
            keys << c.name;
    }
    // MariaDB's columns tell its primary key already (a table without one,
    // the recipients', would ask the server twice again at every opening).
    if (keys.isEmpty() && !(dialect.isMySql() && !columns.isEmpty())) {
        const QSqlIndex index = db.primaryIndex(table);
        for (int i = 0; i < index.count(); ++i)
            keys << index.fieldName(i);
    }
    // Writing by key needs every key column among the fields.
    for (const QString& key : keys) {
        // One missing key column drops the whole key, since part of a composite key could match
        // several rows. rowCondition then compares all the comparable columns instead. The break
        // has to follow the clear, because the loop is walking this very list.
        if (rows_.fieldIndex(key) < 0 || columnOf_[rows_.fieldIndex(key)] < 0) {
            keys.clear();
            break;
        }
    }
    keyFields_ = keys;
    return true;
}

// Builds the WHERE from values, which holds one entry per field. With the key Id, Part and the
// values 7 and NULL, it reads Id = 7 AND Part IS NULL. *usable becomes false when there is no
// column to compare or a name cannot be quoted.
SqlStatement DatasetEditor::rowCondition(const QSqlDatabase& db, const QVector<QVariant>& values, bool* usable) const
{
    const QList<DatasetField>& fields = rows_.fields;
    const Dialect& dialect = Dialect::of(db);
    QStringList names = keyFields_;
    if (names.isEmpty()) {
        for (int i = 0; i < fields.size(); ++i) {
            // Types the dialect cannot compare are left out, so the condition may match more than
            // one row; runSingleRow is what catches that.
            if (columnOf_.value(i, -1) >= 0 && dialect.canCompare(fields[i].type))
                names << fields[i].name;
        }
    }
    SqlStatement condition;
    for (const QString& name : names) {
        const int i = rows_.fieldIndex(name);
        const QString column = dialect.quoteIdentifier(fields[i].name);
        if (column.isEmpty()) {
            *usable = false;
            return SqlStatement::refused(QStringLiteral("The column name \"%1\" cannot be used").arg(fields[i].name));
        }
        if (!condition.text.isEmpty())
            condition += QStringLiteral(" AND ");
        // In SQL "= NULL" is never true, so a null value needs its own form.
        if (values[i].isNull())
            condition += column + QStringLiteral(" IS NULL");
        else
            condition += column + QStringLiteral(" = ") + SqlStatement::value(values[i]);
    }
    *usable = !names.isEmpty();
    return condition;
}

bool DatasetEditor::runSingleRow(const QSqlDatabase& connection, const SqlStatement& statement,
                                 const SqlStatement& countCheck)
{
    // QSqlDatabase is a handle, so the copy still works on the caller's connection.
    QSqlDatabase db = connection;
    // Inside a transaction of the caller this is a savepoint in it, so a
    // refused change is undone without ending the caller's transaction.
    SqlTransaction transaction(db);
    if (!transaction.isActive()) {
        // No transaction to be had: make sure first, then change.
        QSqlQuery q;
        if (!OpenSql(countCheck, db, q) || !q.next())
            return fail(LastSqlError());
        const int matching = q.value(0).toInt();
        if (matching != 1)
            return fail(matching == 0 ? QStringLiteral("The row was not saved: it was changed or deleted by another user")
                                      : QStringLiteral("The row was not saved: %1 rows of the table hold the same values "
                                                       "and cannot be told apart").arg(matching));
    }
    const int n = ExecSqlKept(statement, db);
    if (n != 1) {
        // The reason is taken before the rollback, so that nothing the rollback does can replace
        // the last error.
        const QString why = n < 0 ? LastSqlError()
            : n == 0 ? QStringLiteral("The row was not saved: it was changed or deleted by another user")
                     : QStringLiteral("The row was not saved: %1 rows of the table hold the same values and "
                                      "cannot be told apart").arg(n);
        transaction.rollback();
        return fail(why);
    }
    if (transaction.isActive() && !transaction.commit())
        return fail(QStringLiteral("The row could not be committed: ") + transaction.error().text());
    return true;
}

// A null original means INSERT. After an UPDATE *written is simply the values given; only the
// INSERT path goes on to fill in the new key and the stored values.
bool DatasetEditor::write(const QSqlDatabase& db, const QVector<QVariant>* original, const QVector<QVariant>& values,
                          QVector<QVariant>* written)
{
    const QList<DatasetField>& fields = rows_.fields;
    const Dialect& dialect = Dialect::of(db);
    const QString table = dialect.quoteIdentifier(table_);
    if (table.isEmpty())
        return fail(QStringLiteral("The table name \"%1\" cannot be used").arg(table_));
    *written = values;
    if (original) {
        SqlStatement sets;
        for (int i = 0; i < fields.size(); ++i) {
            // Changes to read-only fields or to fields without a column are passed over without an
            // error.
            if (columnOf_[i] < 0 || fields[i].readOnly || sameValue((*original)[i], values[i]))
                continue;
            if (!sets.text.isEmpty())
                sets += QStringLiteral(", ");
            sets += dialect.quoteIdentifier(fields[i].name) + QStringLiteral(" = ") + SqlStatement::value(values[i]);
        }
        // Nothing differs, so no statement runs; this success does not tell whether the row still
        // exists.
        if (sets.text.isEmpty())
            return true;
        bool usable = false;
        // Uses the original values because the table still holds those. Changing a key from 7 to 8
        // must set 8 where the key is 7.
        const SqlStatement where = rowCondition(db, *original, &usable);
        if (!usable)
            return fail(where.error.isEmpty() ? QStringLiteral("The row has no column to find it by") : where.error);
        const SqlStatement update = QStringLiteral("UPDATE %1 SET ").arg(table) + sets + QStringLiteral(" WHERE ") + where;
        const SqlStatement count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(table) + where;
        return runSingleRow(db, update, count);
    }

    // The text is built again only when another set of columns has values.
    if (!insert_)
        insert_ = std::make_unique<InsertCache>();
    QVector<int> included;
    QVariantList binds;
    for (int i = 0; i < fields.size(); ++i) {
        // Null fields are left out so that the column's default applies; an explicit NULL would
        // override it.
        if (columnOf_[i] < 0 || fields[i].readOnly || values[i].isNull())
            continue;
        included << i;
        binds << values[i];
    }
    // Compares which fields have values, not the values. A row filling fields 1 and 2 followed by
    // one filling only field 1 needs a new text; two rows filling the same fields share it.
    if (insert_->text.isEmpty() || included != insert_->columns) {
        QStringList columns;
        QStringList marks;
        for (const int i : included) {
            columns << dialect.quoteIdentifier(fields[i].name);
            marks << QStringLiteral("?");
        }
        insert_->columns = included;
        // With no values at all the column list would be empty, so the dialect supplies its own
        // form of the statement.
        insert_->text = columns.isEmpty() ? dialect.insertDefaultValues(table)
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    const SqlStatement insert(insert_->text, binds);
    // The new key is read from the statement's query.
    if (!OpenSqlReused(insert_->statement, insert, db))
        return fail(LastSqlError());
    const QVariant newId = insert_->statement.query().lastInsertId();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].autoValue && newId.isValid())
            (*written)[i] = newId;
    }
    // Read the row back by its key, so that defaults and the engine's own
    // forms of the values are what the dataset shows.
    if (!keyFields_.isEmpty()) {
        // Runs after the new id has been put into *written, since the condition needs the key. The
        // row is already inserted here, so a failed read back keeps the values at hand and still
        // returns true.
        bool usable = false;
        const SqlStatement where = rowCondition(db, *written, &usable);
        QStringList names;
        QList<int> indexes;
        for (int i = 0; i < fields.size(); ++i) {
            if (columnOf_[i] >= 0) {
                names << dialect.quoteIdentifier(fields[i].name);
                indexes << i;
            }
        }
        QSqlQuery back;
        if (usable
            && OpenSql(QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(names.join(QStringLiteral(", ")), table) + where, db, back)
            && back.next()) {
            // names and indexes were filled together, so result column k belongs to field
            // indexes[k]. Fields without a column keep the value they were given.
            for (int k = 0; k < indexes.size(); ++k)
                (*written)[indexes[k]] = back.value(k);
        }
    }
    return true;
}

// The values must be those the table holds, not unsaved edits, because they become the WHERE.
bool DatasetEditor::remove(const QSqlDatabase& db, const QVector<QVariant>& values)
{
    const Dialect& dialect = Dialect::of(db);
    const QString table = dialect.quoteIdentifier(table_);
    bool usable = false;
    const SqlStatement where = rowCondition(db, values, &usable);
    if (table.isEmpty() || !usable)
        return fail(where.error.isEmpty() ? QStringLiteral("The row has no column to find it by") : where.error);
    return runSingleRow(db, QStringLiteral("DELETE FROM %1 WHERE ").arg(table) + where,
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(table) + where);
}
