#include "datasetreader.h"
#include "datasetrows.h"
#include "mysqlrowreader.h"
#include "packedrows.h"
#include "rowreader.h"
#include "sqliterowreader.h"

#include "dbmodule.h"
#include "dialect.h"
#include "sqltoolbox.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {

// An SQLite cursor left this long without a read is closed until more rows are wanted.
constexpr int kIdleCursorMs = 1500;
// Where rows come in pages, each page is the statement run again past the
// rows read, and the engine walks those again: the next page is this many
// times the rows read, up to the largest page asked for at once (the driver
// holds a page whole): a scroll to the end of 100,000 rows walks them about
// 1.3 times, where pages as large as the rows read, of at most 20,000, made
// it 3 times.
constexpr int kPageGrowth = 4;
constexpr int kLargestPage = 100000;

bool hasLimit(const SqlStatement& statement)
{
    const QString bare = SqlText::masked(statement.text).toLower().simplified();
    return bare.contains(QLatin1String(" limit ")) || bare.contains(QLatin1String(" top "));
}

// Positions of the top-level occurrences of the keyword (" union all ",
// lower case) in the masked, lower-cased text.
QList<qsizetype> topLevel(const QString& bare, const QString& keyword)
{
    QList<qsizetype> at;
    int depth = 0;
    for (qsizetype i = 0; i < bare.size(); ++i) {
        const QChar c = bare.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && c == u' ' && QStringView(bare).mid(i).startsWith(keyword))
            at << i;
    }
    return at;
}

// Where the first " union all " of a top-level UNION ALL without an order
// of the whole union stands; -1 for any other statement.
qsizetype firstUnionOfUnordered(const SqlStatement& statement)
{
    const QString bare = SqlText::masked(statement.text).toLower();
    const QList<qsizetype> unions = topLevel(bare, QStringLiteral(" union all "));
    if (unions.isEmpty())
        return -1;
    const QList<qsizetype> orders = topLevel(bare, QStringLiteral(" order by "));
    if (!orders.isEmpty() && orders.last() > unions.last())
        return -1; // the order is of the whole union
    return unions.first();
}

// A select of every column of its table ("select * from"): its rows hold the table's key.
bool readsEveryColumn(const SqlStatement& select)
{
    return SqlText::masked(select.text).simplified().startsWith(QLatin1String("select * from "), Qt::CaseInsensitive);
}

QMutex cursorsMutex; // the readers with open cursors: connections of other threads release theirs

} // namespace

SqlStatement PagedStatement(const SqlStatement& statement, int count, int offset)
{
    const QString page = offset > 0 ? QStringLiteral(" LIMIT %1 OFFSET %2").arg(count).arg(offset)
                                    : QStringLiteral(" LIMIT %1").arg(count);
    const QString bare = SqlText::masked(statement.text).toLower();
    const QList<qsizetype> unions = topLevel(bare, QStringLiteral(" union all "));
    if (unions.isEmpty())
        return statement + page;
    const QList<qsizetype> orders = topLevel(bare, QStringLiteral(" order by "));
    const qsizetype end = !orders.isEmpty() && orders.last() > unions.last() ? orders.last() : statement.text.size();
    const QString order = statement.text.mid(end);
    const QString branchEnd = order + QStringLiteral(" LIMIT %1) ").arg(qint64(count) + offset);
    // Back to front, so that the positions before stay where they are.
    SqlStatement out = statement;
    out.text.truncate(end);
    out = out + branchEnd + order + page;
    for (qsizetype i = unions.size() - 1; i >= 0; --i) {
        const qsizetype next = unions[i] + QStringLiteral(" union all ").size();
        out = out.inserted(next, SqlStatement(QStringLiteral("(")));
        out = out.inserted(unions[i], SqlStatement(branchEnd.chopped(1)));
    }
    return SqlStatement(QStringLiteral("(")) + out;
}

QList<SqlStatement> UnionSelects(const SqlStatement& statement)
{
    const QString bare = SqlText::masked(statement.text).toLower();
    const QList<qsizetype> unions = topLevel(bare, QStringLiteral(" union all "));
    if (unions.isEmpty() || topLevel(bare, QStringLiteral(" union ")).size() != unions.size()
        || !topLevel(bare, QStringLiteral(" intersect ")).isEmpty() || !topLevel(bare, QStringLiteral(" except ")).isEmpty()
        || hasLimit(statement))
        return { statement };
    const QList<qsizetype> orders = topLevel(bare, QStringLiteral(" order by "));
    const qsizetype end = !orders.isEmpty() && orders.last() > unions.last() ? orders.last() : statement.text.size();
    QList<SqlStatement> out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= unions.size(); ++i) {
        const qsizetype to = i < unions.size() ? unions[i] : end;
        out << statement.mid(from, to - from);
        if (i < unions.size())
            from = unions[i] + QStringLiteral(" union all ").size();
    }
    return out;
}

QString SelectOfOneTable(const SqlStatement& select, qsizetype* whereAt)
{
    if (whereAt)
        *whereAt = -1;
    // The top level of the text alone: what stands in parentheses is blanked.
    QString flat = SqlText::masked(select.text).toLower();
    int depth = 0;
    for (QChar& c : flat) {
        if (c == u'(')
            ++depth;
        const bool inner = depth > 0;
        if (c == u')')
            --depth;
        if (inner || c == u')' || c.isSpace())
            c = u' ';
    }
    static const QRegularExpression word(QStringLiteral("\\b(from|where|join|straight_join|distinct|group|having|order|"
                                                        "limit|union|intersect|except|window|into|for|lock|offset|fetch|procedure)\\b"));
    qsizetype from = -1, where = -1;
    for (auto it = word.globalMatch(flat); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == QLatin1String("from") && from < 0)
            from = m.capturedStart(1);
        else if (m.captured(1) == QLatin1String("where") && from >= 0 && where < 0)
            where = m.capturedStart(1);
        else
            return QString();
    }
    if (!flat.trimmed().startsWith(QLatin1String("select ")) || from < 0)
        return QString();
    const qsizetype nameFrom = from + 4;
    const QString name = select.text.mid(nameFrom, (where < 0 ? flat.size() : where) - nameFrom).trimmed();
    if (name.isEmpty() || SqlText::masked(name).contains(QLatin1Char(' ')) || SqlText::masked(name).contains(QLatin1Char(','))
        || SqlText::masked(name).contains(QLatin1Char('.')))
        return QString(); // an alias, a list of tables, another database's table
    if (whereAt)
        *whereAt = where;
    QString table = name;
    table.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('`')).remove(QLatin1Char('"'));
    return table;
}

namespace {

QMutex singleKeysMutex;
QHash<QString, QString> singleKeys; // link + database + table -> its single key column ("" none)

} // namespace

QString SingleKeyColumn(const QSqlDatabase& db, const QString& table)
{
    if (!db.isOpen() || table.isEmpty())
        return QString();
    // The driver of a link stays while it is open; a key of a table changes with no opening of a list.
    const QString entry = QStringLiteral("%1\x1f%2\x1f%3\x1f%4")
                              .arg(db.connectionName(), db.databaseName())
                              .arg(quintptr(db.driver()))
                              .arg(table.toLower());
    {
        QMutexLocker lock(&singleKeysMutex);
        if (const auto it = singleKeys.constFind(entry); it != singleKeys.constEnd())
            return it.value();
    }
    QString key;
    int keys = 0;
    const QList<ColumnDeclaration> columns = Dialect::of(db).columnDeclarations(db, table);
    for (const ColumnDeclaration& c : columns) {
        if (c.primaryKey) {
            key = c.name;
            ++keys;
        }
    }
    if (keys != 1)
        key.clear();
    if (!columns.isEmpty()) {
        QMutexLocker lock(&singleKeysMutex);
        if (singleKeys.size() > 1000) // links gone by
            singleKeys.clear();
        singleKeys.insert(entry, key);
    }
    return key;
}

SqlStatement KeyedSelectPage(const SqlStatement& select, qsizetype whereAt, const QString& quotedKey, const QVariant& after,
                             int count, int skip, bool fromAfter)
{
    SqlStatement page = select;
    if (after.isValid()) {
        if (whereAt >= 0) {
            const qsizetype condition = whereAt + 5;
            page = page.inserted(condition, SqlStatement(QStringLiteral(" (")));
            page = page + QStringLiteral(") AND ");
        } else {
            page = page + QStringLiteral(" WHERE ");
        }
        page = page + quotedKey + (fromAfter ? QStringLiteral(" >= ") : QStringLiteral(" > ")) + SqlStatement::value(after);
    }
    page = page + QStringLiteral(" ORDER BY %1 LIMIT %2").arg(quotedKey).arg(count);
    if (!after.isValid() && skip > 0)
        page = page + QStringLiteral(" OFFSET %1").arg(skip);
    return page;
}

SqlStatement FirstSelectPage(const SqlStatement& statement, int count, const QSqlDatabase& db)
{
    const qsizetype at = firstUnionOfUnordered(statement);
    if (at < 0)
        return SqlStatement();
    return UnionSelectFirstPage(statement.mid(0, at), count, db);
}

SqlStatement UnionSelectFirstPage(const SqlStatement& select, int count, const QSqlDatabase& db)
{
    qsizetype whereAt = -1;
    const QString key
        = db.isValid() && Dialect::of(db).isMySql() ? SingleKeyColumn(db, SelectOfOneTable(select, &whereAt)) : QString();
    if (!key.isEmpty() && !readsEveryColumn(select))
        return KeyedSelectPage(select, whereAt, Dialect::of(db).quoteIdentifier(key), QVariant(), count, 0);
    return select + QStringLiteral(" LIMIT %1").arg(count);
}

SqlStatement FirstPageStatement(const SqlStatement& statement, int count, bool* firstSelectOnly, const QSqlDatabase& db)
{
    SqlStatement page = FirstSelectPage(statement, count, db);
    const bool firstOnly = !page.text.isEmpty();
    if (firstSelectOnly)
        *firstSelectOnly = firstOnly;
    return firstOnly ? page : PagedStatement(statement, count, 0);
}

SqlStatement UnionAfterFirstSelect(const SqlStatement& statement)
{
    const qsizetype at = firstUnionOfUnordered(statement);
    if (at < 0)
        return SqlStatement();
    return statement.mid(at + QStringLiteral(" union all ").size());
}

DatasetReader::DatasetReader(DatasetRows& rows, QObject* owner) : rows_(rows), owner_(owner) { }

DatasetReader::~DatasetReader() { finish(); }

QSqlDatabase DatasetReader::database() const
{
    return connectionName_.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(connectionName_, false);
}

int DatasetReader::startChunk(const QSqlDatabase& db) const
{
    // SQL Server serves one pending result per connection: every other
    // statement of the connection would fail while rows wait in the cursor.
    if (fetchChunk_ <= 0 || Dialect::of(db).isSqlServer())
        return -1;
    return fetchChunk_;
}

namespace {

// The fields of a result as the driver describes its columns.
QList<DatasetField> fieldsOf(const QSqlRecord& record)
{
    QList<DatasetField> fields;
    fields.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        DatasetField df;
        df.name = f.name();
        df.type = FieldTypeOfMetaType(f.metaType());
        df.origin = f.tableName();
        if (df.type == FieldType::WideString && f.length() > 0 && f.length() < 65535)
            df.size = f.length();
        fields << df;
    }
    return fields;
}

} // namespace

bool DatasetReader::start(const QSqlDatabase& db, const SqlStatement& select, bool readFields, QByteArray* resultColumns)
{
    // MariaDB's driver takes in a whole result before the first row: the
    // rows come in pages there, the first the size of a chunk.
    pageLimit_ = fetchChunk_ > 0 && Dialect::of(db).engine() == SqlEngine::MySql && !hasLimit(select) ? fetchChunk_ : 0;
    readInPage_ = 0;
    // The schema's version; reading it also has the connection read a schema
    // another changed (Dialect::prepareForStatement), as the driver is to
    // prepare on it. A kept statement needs neither: the engine tells at its
    // step whether the schema changed since it was kept.
    qint64 schema = -1;
    bool schemaRead = false;
    const auto readSchema = [&] {
        if (!schemaRead)
            schema = Dialect::of(db).schemaStamp(db);
        schemaRead = true;
    };
    auto q = std::make_unique<QSqlQuery>();
    // A union without an order of the whole is read select after select:
    // MariaDB runs every select of a union before it sends a row, even when
    // the first fills the page, and a row's select tells which rows a row
    // written here can come again among.
    // (SQL Server's reading is never taken up again: it reads the whole.)
    const SqlEngine engine = Dialect::of(db).engine();
    const bool bySelect = (engine == SqlEngine::Sqlite || engine == SqlEngine::MySql) && firstUnionOfUnordered(select) >= 0;
    selects_.clear();
    for (const SqlStatement& part : bySelect ? UnionSelects(select) : QList<SqlStatement> { select }) {
        Select one;
        one.statement = part;
        if (pageLimit_ > 0 && bySelect) {
            one.table = SelectOfOneTable(part, &one.whereAt);
            one.key = SingleKeyColumn(db, one.table);
            one.unorderedFirst = !one.key.isEmpty() && readsEveryColumn(part);
            one.tableFound = true;
        }
        selects_ << one;
    }
    select_ = 0;
    selectFrom_ = { rows_.nextReadOrder };
    keyField_ = -1;
    lastKey_ = QVariant();
    selectPages_ = 1;
    keyedBegun_ = false;
    passOver_.clear();
    reading_ = select;
    SqlStatement first = selects_.size() > 1 ? selects_.first().statement : select;
    if (pageLimit_ > 0)
        first = pageOfSelect(pageLimit_, 0);
    // A text read before on the connection runs again on the statement
    // kept from then, with the fields found then.
    std::unique_ptr<RowReader> kept;
    QByteArray keptColumns;
    const auto rerun = [&](const QString& text) {
        const Dialect& dialect = Dialect::of(db);
        const SqlEngine engine = dialect.engine();
        // MariaDB's statements without values are sent as they are, not prepared.
        if (!readFields || (engine != SqlEngine::Sqlite && (engine != SqlEngine::MySql || first.binds.isEmpty()))) {
            readSchema();
            return false;
        }
        QVector<QVariant> values;
        values.reserve(first.binds.size());
        for (const QVariant& v : std::as_const(first.binds))
            values << dialect.bindValue(v);
        QList<DatasetField> fields;
        kept = engine == SqlEngine::Sqlite ? SqliteRowReader::rerun(db, text, values, &fields, &schema)
                                           : MySqlRowReader::rerun(db, text, values, &fields, &keptColumns);
        if (!kept) {
            readSchema();
            return false;
        }
        schemaRead = true;
        rows_.fields = std::move(fields);
        rows_.resultColumn.resize(rows_.fields.size());
        for (int i = 0; i < rows_.resultColumn.size(); ++i)
            rows_.resultColumn[i] = i;
        return true;
    };
    bool rerunKept = false;
    if (!OpenSqlOr(first, db, *q, rerun, &rerunKept))
        return false;
    connectionName_ = db.connectionName();
    if (rerunKept) {
        if (resultColumns)
            *resultColumns = keptColumns;
        cursor_ = std::move(kept);
    } else {
        QSqlRecord record;
        if (readFields) {
            if (resultColumns)
                *resultColumns = Dialect::resultColumns(*q);
            record = q->record();
            rows_.fields = fieldsOf(record);
            rows_.resultColumn.clear();
            for (int i = 0; i < record.count(); ++i)
                rows_.resultColumn << i;
        }
        const QString text = q->lastQuery();
        if (!readFields)
            record = q->record();
        findKeyField(record);
        cursor_ = RowReader::over(std::move(q), db, readFields ? &record : nullptr);
        if (readFields && cursor_)
            cursor_->keepFor(text, schema, rows_.fields);
    }
    if (rerunKept)
        findKeyField(QSqlRecord());
    suspended_ = false;
    readFromEngine_ = 0;
    goneFromEngine_ = 0;
    held_.reset();
    updateTable_.clear();
    shiftedByEdits_ = 0;
    QMutexLocker lock(&cursorsMutex);
    openCursors().insert(this);
    return true;
}

const DatasetTableFound* DatasetReader::keptTableFound() const { return cursor_ ? cursor_->tableFound() : nullptr; }

void DatasetReader::keepTableFound(std::shared_ptr<const DatasetTableFound> found)
{
    if (cursor_)
        cursor_->keepTableFound(std::move(found));
}

void DatasetReader::suspend()
{
    if (!cursor_)
        return;
    cursor_.reset();
    suspended_ = true;
}

// The page of the select read now: past the last key read when its pages
// follow a key of the rows, else past skip rows of it.
SqlStatement DatasetReader::pageOfSelect(int count, int skip) const
{
    const Select& select = selects_[select_];
    if (select.unorderedFirst && !keyedBegun_)
        return select.statement + QStringLiteral(" LIMIT %1").arg(count);
    if (!select.key.isEmpty()) {
        const QVariant after = keyField_ >= 0 ? lastKey_ : QVariant();
        return KeyedSelectPage(select.statement, select.whereAt, Dialect::of(database()).quoteIdentifier(select.key),
                               after, count, keyedFromStart_ ? 0 : skip, keyedFromStart_);
    }
    return selects_.size() > 1 || select_ > 0 ? select.statement + QStringLiteral(" LIMIT %1").arg(count)
            + (skip > 0 ? QStringLiteral(" OFFSET %1").arg(skip) : QString())
                                              : PagedStatement(select.statement, count, skip);
}

// The field of the select's key in the rows of the result described (by
// the rows' fields when empty): -1 when the select's pages go by no key
// or the key is not among its columns.
void DatasetReader::findKeyField(const QSqlRecord& record)
{
    keyField_ = -1;
    const QString& key = selects_[select_].key;
    if (key.isEmpty())
        return;
    const int column = record.isEmpty() ? rows_.resultColumn.value(rows_.fieldIndex(key), -1) : record.indexOf(key);
    keyField_ = int(rows_.resultColumn.indexOf(column));
    if (column < 0)
        keyField_ = -1;
}

// The select's first page came in the plan's order and more rows may
// follow: the rest come by the key from the start, passing over the rows
// read (those of the first page that left the rows are passed over already).
void DatasetReader::beginKeyedPages()
{
    keyedBegun_ = true;
    keyedFromStart_ = true;
    lastKey_ = QVariant();
    if (keyField_ < 0) {
        // Not found among the columns after all: every row held is passed over by its values.
        if (!held_)
            holdEveryRow({ -1 });
        return;
    }
    for (const DatasetRow& row : std::as_const(rows_.rows)) {
        if (fromReading(row))
            passOver_.insert(rows_.valueOf(row, keyField_).toString());
    }
    // From the table's first key: a bound on the key lets the engine walk
    // it in its order where the words of a search are found by their
    // visits (the plan of the pages after), instead of sorting every row
    // the select finds.
    const Select& select = selects_[select_];
    const Dialect& dialect = Dialect::of(database());
    QSqlQuery first(database());
    if (first.exec(QStringLiteral("SELECT MIN(%1) FROM %2").arg(dialect.quoteIdentifier(select.key), dialect.quoteIdentifier(select.table)))
        && first.next() && !first.isNull(0))
        lastKey_ = first.value(0);
}

// The select read now again, past the rows read (less those gone from the table since).
bool DatasetReader::resume()
{
    suspended_ = false;
    if (pageLimit_ > 0 && selectPages_ > 0 && selects_[select_].unorderedFirst && !keyedBegun_)
        beginKeyedPages();
    const QSqlDatabase db = database();
    const Dialect& dialect = Dialect::of(db);
    const int skip = qMax(0, readFromEngine_ - goneFromEngine_ - shiftedByEdits_);
    SqlStatement rest;
    if (pageLimit_ > 0) {
        // The next page, larger as more are read, so that a long scroll asks few times.
        pageLimit_ = int(qBound(qint64(fetchChunk_), qint64(kPageGrowth) * readFromEngine_, qint64(kLargestPage)));
        rest = pageOfSelect(pageLimit_, skip);
    } else {
        const SqlStatement& from = selects_[select_].statement;
        rest = hasLimit(from) ? QStringLiteral("SELECT * FROM (") + from + QStringLiteral(") zz_rows") : from;
        if (skip > 0)
            rest += dialect.isMySql() ? QStringLiteral(" LIMIT 18446744073709551615 OFFSET %1").arg(skip)
                                      : QStringLiteral(" LIMIT -1 OFFSET %1").arg(skip);
    }
    readInPage_ = 0;
    auto q = std::make_unique<QSqlQuery>();
    // On MariaDB the first page of a union's next select (a search's
    // earlier visits after the current ones), read before on the link,
    // runs again on the statement kept from then. (The pages after grow,
    // each of another text: they are not kept.)
    const bool keep = dialect.isMySql() && !rest.binds.isEmpty() && selectPages_ == 0;
    std::unique_ptr<RowReader> kept;
    QList<DatasetField> keptFields;
    const auto rerun = [&](const QString& text) {
        if (!keep)
            return false;
        QVector<QVariant> values;
        values.reserve(rest.binds.size());
        for (const QVariant& v : std::as_const(rest.binds))
            values << dialect.bindValue(v);
        kept = MySqlRowReader::rerun(db, text, values, &keptFields, nullptr);
        return kept != nullptr;
    };
    bool rerunKept = false;
    if (dialect.engine() == SqlEngine::SqlServer || !OpenSqlOr(rest, db, *q, rerun, &rerunKept)) {
        error_ = LastSqlError();
        finish();
        return false;
    }
    if (rerunKept) {
        // The key among the select's own columns, as its result gave them.
        QSqlRecord columns;
        for (const DatasetField& f : std::as_const(keptFields))
            columns.append(QSqlField(f.name));
        findKeyField(columns);
        cursor_ = std::move(kept);
    } else {
        const QSqlRecord record = q->record();
        findKeyField(record);
        const QString text = q->lastQuery();
        cursor_ = RowReader::over(std::move(q), db, &record);
        // Kept with the fields of its own result (its own table's).
        if (keep && cursor_)
            cursor_->keepFor(text, -1, fieldsOf(record));
    }
    ++selectPages_;
    keyedFromStart_ = false;
    readFromEngine_ = skip;
    goneFromEngine_ = 0;
    shiftedByEdits_ = 0;
    return true;
}

void DatasetReader::rowLeaves(int row)
{
    if (row >= 0 && row < rows_.rows.size() && fromReading(rows_.rows[row]) && canFetchMore()) {
        ++goneFromEngine_;
        // A row of a first page in the plan's order is passed over by the keyed pages after it.
        if (selects_[select_].unorderedFirst && !keyedBegun_ && keyField_ >= 0)
            passOver_.insert(rows_.valueOf(rows_.rows[row], keyField_).toString());
    }
}

// The select a row read came from; -1 for a row not read from the engine.
int DatasetReader::selectOf(const DatasetRow& row) const
{
    if (!row.fromCursor)
        return -1;
    const auto after = std::upper_bound(selectFrom_.cbegin(), selectFrom_.cend(), row.readOrder);
    return qMax(0, int(after - selectFrom_.cbegin()) - 1);
}

// The row came from the select reading goes on with.
bool DatasetReader::fromReading(const DatasetRow& row) const
{
    return row.fromCursor && selectOf(row) == select_;
}

// A row written while others wait in the engine can come from it again (an
// appended row, one whose edit moved it past the place reading stands at),
// and an edit that moves a row back before that place would make reading on
// skip one. So the rest is read by a statement of its own, started one row
// earlier per edit, and every row already held is passed over; an open
// cursor might or might not see its own connection's write.
void DatasetReader::rowWritten(int row, bool edited, const QString& table, const QStringList& keyFields)
{
    if (!canFetchMore())
        return;
    updateTable_ = table;
    if (!held_) {
        QVector<int> fields;
        for (const QString& key : keyFields)
            fields << rows_.fieldIndex(key);
        holdEveryRow(fields);
    } else {
        holdRow(rows_.rows[row]);
    }
    if (edited && fromReading(rows_.rows[row]))
        ++shiftedByEdits_;
    suspend();
}

// The row's key among the rows of the select: its key values (every value
// for a table without a key), behind the select, whose keys are of its own table.
QString DatasetReader::heldKey(const DatasetRow& row, int select) const
{
    QString key = QString::number(select) + QChar(0x1f);
    if (heldKeyFields_.isEmpty() || heldKeyFields_.contains(-1)) {
        for (int field = 0; field < rows_.fields.size(); ++field)
            key += rows_.valueOf(row, field).toString() + QChar(0x1f);
    } else {
        for (int field : heldKeyFields_)
            key += rows_.valueOf(row, field).toString() + QChar(0x1f);
    }
    return key;
}

// Every row there is among the rows held, each known by the key fields
// (-1 among them: by every value).
void DatasetReader::holdEveryRow(const QVector<int>& keyFields)
{
    heldKeyFields_ = keyFields;
    held_.emplace();
    held_->reserve(int(rows_.rows.size()) + fetchChunk_);
    for (const DatasetRow& row : std::as_const(rows_.rows))
        holdRow(row);
}

// The row among the rows held: under the select it came from, or a row
// written here under each select that reads the table it was written to
// (each select when none reads that table alone).
void DatasetReader::holdRow(const DatasetRow& row)
{
    const int from = selectOf(row);
    if (from >= 0) {
        held_->insert(heldKey(row, from));
        return;
    }
    bool any = false;
    for (int s = 0; s < selects_.size(); ++s) {
        Select& select = selects_[s];
        if (!select.tableFound) {
            select.table = SelectOfOneTable(select.statement, &select.whereAt);
            select.tableFound = true;
        }
        if (!updateTable_.isEmpty() && select.table.compare(updateTable_, Qt::CaseInsensitive) == 0) {
            held_->insert(heldKey(row, s));
            any = true;
        }
    }
    for (int s = 0; !any && s < selects_.size(); ++s)
        held_->insert(heldKey(row, s));
}

int DatasetReader::read(int count)
{
    error_.clear();
    if (!cursor_ && (!suspended_ || !resume()))
        return 0;
    PackedRows* block = nullptr;
    int read = 0;
    while (count < 0 || read < count) {
        DatasetRow row;
        const RowReader::Step step = cursor_->next(rows_, row, &block, count < 0 ? -1 : count - read, &error_);
        if (step != RowReader::Step::Row) {
            if (step != RowReader::Step::End) {
                finish();
                break;
            }
            // A full page: the select may hold more rows.
            const bool more = pageLimit_ > 0 && readInPage_ >= pageLimit_;
            if (!more && select_ + 1 < selects_.size()) {
                // The select has no more rows: the rest are the next one's.
                ++select_;
                selectFrom_ << rows_.nextReadOrder;
                readFromEngine_ = goneFromEngine_ = shiftedByEdits_ = 0;
                keyField_ = -1;
                lastKey_ = QVariant();
                selectPages_ = 0;
                keyedBegun_ = false;
                passOver_.clear();
                if (pageLimit_ > 0)
                    pageLimit_ = fetchChunk_;
            } else if (!more) {
                finish();
                break;
            }
            suspend();
            if (resume())
                continue;
            break;
        }
        ++readInPage_;
        ++readFromEngine_;
        if (keyField_ >= 0) {
            lastKey_ = rows_.valueOf(row, keyField_);
            if (!passOver_.isEmpty() && passOver_.remove(lastKey_.toString()))
                continue;
        }
        if (held_) {
            QString key = heldKey(row, select_);
            if (held_->contains(key))
                continue;
            held_->insert(std::move(key));
        }
        row.readOrder = rows_.nextReadOrder++;
        row.fromCursor = true;
        rows_.rows.append(std::move(row));
        ++read;
    }
    if (block)
        block->fit();
    if (cursor_ && pageLimit_ == 0 && Dialect::of(database()).engine() == SqlEngine::Sqlite) {
        if (!idleTimer_) {
            idleTimer_ = new QTimer(owner_);
            idleTimer_->setSingleShot(true);
            idleTimer_->setInterval(kIdleCursorMs);
            QObject::connect(idleTimer_, &QTimer::timeout, idleTimer_, [this] { suspend(); });
        }
        idleTimer_->start();
    }
    return read;
}

void DatasetReader::finish()
{
    cursor_.reset();
    suspended_ = false;
    held_.reset();
    passOver_.clear();
    shiftedByEdits_ = 0;
    if (idleTimer_)
        idleTimer_->stop();
    QMutexLocker lock(&cursorsMutex);
    openCursors().remove(this);
}

QSet<DatasetReader*>& DatasetReader::openCursors()
{
    static QSet<DatasetReader*> readers;
    return readers;
}

void DatasetReader::releaseCursors(const QSqlDatabase& db)
{
    const QString name = db.connectionName();
    QMutexLocker lock(&cursorsMutex);
    for (DatasetReader* reader : std::as_const(openCursors())) {
        if (reader->connectionName_ == name)
            reader->suspend();
    }
}
