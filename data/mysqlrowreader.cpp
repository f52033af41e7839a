#include "mysqlrowreader.h"
#include "datasetrows.h"
#include "dialect.h"
#include "packedrows.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>

#include <mysql.h>

#include <cstring>
#include <vector>

namespace {

// The driver's stored text result behind an executed query, when its rows
// were taken in whole (the driver's way: they have their data with the
// result); null otherwise.
MYSQL_RES* storedRows(const QSqlQuery& q)
{
    auto* result = static_cast<MYSQL_RES*>(MySqlTextResult(q));
    return result && result->data ? result : nullptr;
}

int kindOf(const MYSQL_FIELD& field, QMetaType type)
{
    if (field.type == MYSQL_TYPE_BIT)
        return PackedRows::kMySqlByDriver;
    switch (type.id()) {
    case QMetaType::QString:
        return PackedRows::kMySqlText;
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int:
        return PackedRows::kMySqlInt;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return PackedRows::kMySqlUInt;
    case QMetaType::LongLong:
        return PackedRows::kMySqlLongLong;
    case QMetaType::ULongLong:
        return PackedRows::kMySqlULongLong;
    case QMetaType::QByteArray:
        return PackedRows::kMySqlBytes;
    case QMetaType::QDate:
        return PackedRows::kMySqlDate;
    case QMetaType::QDateTime:
        return PackedRows::kMySqlDateTime;
    default:
        return PackedRows::kMySqlByDriver;
    }
}

// How a value of a prepared statement's result column is read from the
// buffer Qt's driver bound it to (as the driver converts it: texts as UTF-8,
// integers at the width of their type, dates and times from the client
// library's time record), or by the driver.
int boundKindOf(const MYSQL_BIND& bind, QMetaType type)
{
    switch (bind.buffer_type) {
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
        return type.id() == QMetaType::QString ? PackedRows::kMySqlText
            : type.id() == QMetaType::QByteArray ? PackedRows::kMySqlBytes
                                                 : PackedRows::kMySqlByDriver;
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        switch (type.id()) {
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return PackedRows::kMySqlBoundInt;
        default:
            return PackedRows::kMySqlByDriver;
        }
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return type.id() == QMetaType::QDate ? PackedRows::kMySqlBoundDate
            : type.id() == QMetaType::QDateTime ? PackedRows::kMySqlBoundDateTime
                                                : PackedRows::kMySqlByDriver;
    default:
        return PackedRows::kMySqlByDriver;
    }
}

// A prepared statement kept after its reading, with what it is kept for:
// the query owns it.
struct KeptStatement {
    const QSqlDriver* driver = nullptr;
    void* link = nullptr; // the connection's MYSQL
    void* bound = nullptr; // the query's MYSQL_STMT
    QString text;
    QList<DatasetField> fields;
    QVector<int> kinds;
    QVector<QMetaType> types;
    QByteArray columns;
    std::shared_ptr<const DatasetTableFound> table;
    std::unique_ptr<QSqlQuery> query;
};

std::vector<KeptStatement>* keptStatements() { return RowReader::threadKept<KeptStatement>(); }

// The connection's MYSQL; null for a connection that is not open.
void* linkOf(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), QMetaType::fromType<MYSQL*>().name()) != 0)
        return nullptr;
    return *static_cast<MYSQL* const*>(handle.constData());
}

bool isTextKind(int kind) { return kind == PackedRows::kMySqlText || kind == PackedRows::kMySqlBytes; }

// Whether the rows of the statement's result can be read straight from the
// buffers the driver bound (every column read here), so that it can run
// again without the driver. A long value (a memo) the driver sized its
// buffer for at the first reading: a longer one of a later reading is
// fetched whole on its own (MySqlRowReader::packBound).
bool readableWithoutDriver(const MYSQL_STMT& stmt, const QVector<int>& kinds)
{
    if (!stmt.bind || !stmt.bind_result_done || int(stmt.field_count) != kinds.size())
        return false;
    for (int i = 0; i < kinds.size(); ++i) {
        const MYSQL_BIND& bind = stmt.bind[i];
        switch (bind.buffer_type) {
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
            if (!isTextKind(kinds[i]) || !bind.error)
                return false;
            break;
        default:
            break;
        }
        if (kinds[i] == PackedRows::kMySqlByDriver || !bind.buffer || !bind.length || !bind.is_null)
            return false;
        if ((kinds[i] == PackedRows::kMySqlBoundDate || kinds[i] == PackedRows::kMySqlBoundDateTime)
            && bind.buffer_length < sizeof(MYSQL_TIME))
            return false;
    }
    return true;
}

// Runs the prepared statement again with the values, bound as the driver
// binds them (texts as UTF-8, numbers at their width), and takes its rows in:
// one exchange with the server, where the driver resets the statement on
// the server first. False, nothing sent, for a value of another kind or
// another count; false after sending when the server refused it or now
// describes another number of columns (*sent then tells).
bool executeAgain(MYSQL_STMT* stmt, const QVector<QVariant>& values, bool* sent)
{
    *sent = false;
    if (mysql_stmt_param_count(stmt) != static_cast<unsigned long>(values.size()))
        return false;
    const int n = int(values.size());
    const size_t count = static_cast<size_t>(n);
    std::vector<MYSQL_BIND> binds(count);
    std::vector<QByteArray> texts(count);
    std::vector<qint64> integers(count);
    std::vector<double> reals(count);
    std::vector<my_bool> nulls(count);
    for (int i = 0; i < n; ++i) {
        const QVariant& v = values[i];
        MYSQL_BIND& b = binds[size_t(i)];
        std::memset(&b, 0, sizeof b);
        nulls[size_t(i)] = v.isNull();
        b.is_null = &nulls[size_t(i)];
        switch (v.userType()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            integers[size_t(i)] = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &integers[size_t(i)];
            b.buffer_length = sizeof(qint64);
            b.is_unsigned = v.userType() == QMetaType::ULongLong || v.userType() == QMetaType::UInt;
            if (v.userType() == QMetaType::ULongLong)
                integers[size_t(i)] = qint64(v.toULongLong());
            break;
        case QMetaType::Double:
            reals[size_t(i)] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &reals[size_t(i)];
            b.buffer_length = sizeof(double);
            break;
        case QMetaType::QString:
            texts[size_t(i)] = v.toString().toUtf8();
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = texts[size_t(i)].data();
            b.buffer_length = static_cast<unsigned long>(texts[size_t(i)].size());
            break;
        default:
            return false; // dates, bytes: as the driver binds them
        }
    }
    if (n > 0 && mysql_stmt_bind_param(stmt, binds.data()) != 0)
        return false;
    *sent = true;
    return mysql_stmt_execute(stmt) == 0;
}

} // namespace

MySqlRowReader::~MySqlRowReader()
{
    if (keptText_.isEmpty() || !query_ || !bound_ || (!direct_ && !query_->isActive()))
        return;
    std::vector<KeptStatement>* kept = keptStatements();
    const QSqlDriver* driver = query_->driver();
    if (!kept || !driver || !driver->isOpen())
        return;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), QMetaType::fromType<MYSQL*>().name()) != 0)
        return;
    // Its result given back; it stays prepared on the server.
    if (direct_)
        mysql_stmt_free_result(static_cast<MYSQL_STMT*>(bound_));
    else
        query_->finish();
    if (int(kept->size()) >= kKeptPerThread)
        kept->erase(kept->begin());
    kept->push_back({ driver, *static_cast<MYSQL* const*>(handle.constData()), bound_, keptText_, keptFields_, kinds_,
                      types_, keptColumns_, std::move(tableFound_), std::move(query_) });
}

void MySqlRowReader::keepFor(const QString& text, qint64, const QList<DatasetField>& fields)
{
    if (!bound_ || fields.size() != kinds_.size())
        return;
    keptText_ = text;
    keptFields_ = fields;
    keptColumns_ = Dialect::resultColumns(*query_);
}

void MySqlRowReader::keepTableFound(std::shared_ptr<const DatasetTableFound> found)
{
    if (!keptText_.isEmpty())
        tableFound_ = std::move(found);
}

std::unique_ptr<RowReader> MySqlRowReader::rerun(const QSqlDatabase& db, const QString& text, const QVector<QVariant>& values,
                                                 QList<DatasetField>* fields, QByteArray* columns)
{
    const QSqlDriver* driver = db.driver();
    std::optional<KeptStatement> taken
        = takeKept<KeptStatement>([&](const KeptStatement& k) { return k.driver == driver && k.text == text; });
    if (!taken)
        return nullptr;
    KeptStatement entry = std::move(*taken);
    // Of this link of the connection: a statement of a closed one is gone on the server.
    void* link = linkOf(db);
    if (!link || link != entry.link || entry.query->driver() != driver)
        return nullptr;
    QSqlQuery& q = *entry.query;
    // Run again past the driver where its rows can be read here: the
    // driver would first have the server reset the statement, an exchange
    // of its own before every run.
    auto* bound = static_cast<MYSQL_STMT*>(entry.bound);
    bool direct = false;
    if (bound && readableWithoutDriver(*bound, entry.kinds)) {
        bool sent = false;
        direct = executeAgain(bound, values, &sent);
        if (sent && !direct)
            return nullptr;
    }
    if (!direct) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            return nullptr;
        bound = static_cast<MYSQL_STMT*>(MySqlBoundStatement(q));
    }
    // The same columns as the server described them then (a table changed
    // meanwhile has the statement prepared on it again, with its own).
    if (!bound || int(bound->field_count) != entry.kinds.size() || Dialect::resultColumns(q) != entry.columns)
        return nullptr;
    if (direct && mysql_stmt_store_result(bound) != 0)
        return nullptr;
    *fields = entry.fields;
    if (columns)
        *columns = entry.columns;
    std::unique_ptr<MySqlRowReader> reader(
        new MySqlRowReader(std::move(entry.query), nullptr, bound, std::move(entry.kinds), std::move(entry.types)));
    reader->direct_ = direct;
    reader->keptText_ = text;
    reader->keptFields_ = entry.fields;
    reader->keptColumns_ = std::move(entry.columns);
    reader->tableFound_ = std::move(entry.table);
    return reader;
}

MySqlRowReader::MySqlRowReader(std::unique_ptr<QSqlQuery> query, void* result, void* bound, QVector<int> kinds,
                               QVector<QMetaType> types)
    : RowReader(std::move(query)), result_(result), bound_(bound), kinds_(std::move(kinds)), types_(std::move(types))
{
}

std::unique_ptr<RowReader> MySqlRowReader::over(std::unique_ptr<QSqlQuery>& query, const QSqlRecord* record)
{
    MYSQL_RES* result = storedRows(*query);
    auto* bound = result ? nullptr : static_cast<MYSQL_STMT*>(MySqlBoundStatement(*query));
    if (!result && !bound)
        return nullptr;
    const QSqlRecord read = record ? QSqlRecord() : query->record();
    if (!record)
        record = &read;
    if (record->count() != int(result ? result->field_count : bound->field_count))
        return nullptr;
    QVector<int> kinds;
    QVector<QMetaType> types;
    kinds.reserve(record->count());
    for (int i = 0; i < record->count(); ++i) {
        types << record->field(i).metaType();
        kinds << (result ? kindOf(result->fields[i], types.last()) : boundKindOf(bound->bind[i], types.last()));
    }
    return std::unique_ptr<RowReader>(new MySqlRowReader(std::move(query), result, bound, std::move(kinds), std::move(types)));
}

// The next row of a statement run again past the driver, into the buffers the driver bound.
RowReader::Step MySqlRowReader::fetchBound(QString* error)
{
    auto* stmt = static_cast<MYSQL_STMT*>(bound_);
    const int fetched = mysql_stmt_fetch(stmt);
    if (fetched == 0)
        return Step::Row;
    if (fetched == MYSQL_NO_DATA)
        return Step::End;
    // A text longer than the buffer bound at the first reading is fetched
    // whole here; any other value cut short fails the reading.
    if (fetched == MYSQL_DATA_TRUNCATED) {
        bool textsOnly = true;
        for (int i = 0; textsOnly && i < kinds_.size(); ++i) {
            const MYSQL_BIND& bind = stmt->bind[i];
            textsOnly = !bind.error || !*bind.error || isTextKind(kinds_[i]);
        }
        for (int i = 0; textsOnly && i < kinds_.size(); ++i) {
            const MYSQL_BIND& bind = stmt->bind[i];
            if (!bind.error || !*bind.error || !bind.length)
                continue;
            whole_.resize(kinds_.size());
            QByteArray& whole = whole_[i];
            whole.resize(qsizetype(*bind.length));
            MYSQL_BIND one;
            std::memset(&one, 0, sizeof one);
            unsigned long length = 0;
            one.buffer_type = bind.buffer_type;
            one.buffer = whole.data();
            one.buffer_length = *bind.length;
            one.length = &length;
            if (mysql_stmt_fetch_column(stmt, &one, unsigned(i), 0) != 0 || length != *bind.length) {
                *error = QString::fromUtf8(mysql_stmt_error(stmt));
                if (error->isEmpty())
                    *error = QStringLiteral("A value of the row was cut short");
                return Step::Failed;
            }
        }
        if (textsOnly)
            return Step::Row;
    }
    *error = fetched == MYSQL_DATA_TRUNCATED ? QStringLiteral("A value of the row was cut short")
                                              : QString::fromUtf8(mysql_stmt_error(stmt));
    return Step::Failed;
}

RowReader::Step MySqlRowReader::next(DatasetRows& rows, DatasetRow& row, PackedRows** block, int rowsWanted,
                                     QString* error)
{
    const Step step = direct_ ? fetchBound(error) : advance(error);
    if (step != Step::Row)
        return step;
    auto* result = static_cast<MYSQL_RES*>(result_);
    const MYSQL_ROW current = result ? result->current_row : nullptr; // the row the driver fetched
    const unsigned long* lengths = current ? mysql_fetch_lengths(result) : nullptr;
    if (!lengths && !bound_) {
        valuesByDriver(rows, row);
        return Step::Row;
    }
    // A block is of one result's columns: a page read after a change of the table starts its own.
    if (!*block || (*block)->isFull() || (*block)->mySqlKinds != kinds_ || (*block)->mySqlTypes != types_)
        startBlock(rows, block, kinds_, types_, rowsWanted);
    row.packedAt = lengths ? packSent(**block, current, lengths) : packBound(**block);
    row.packed = *block;
    return Step::Row;
}

// A row of a text result: its values and their lengths as the client library holds them.
int MySqlRowReader::packSent(PackedRows& block, const char* const* values, const unsigned long* lengths) const
{
    const int first = int(block.cells.size());
    for (int column = 0; column < block.columns; ++column) {
        const char* text = values[column];
        if (!PackedRows::mySqlConvertible(kinds_[column], text, lengths[column])) {
            block.addHeld(query_->value(column));
        } else if (text) {
            block.addBytes(PackedRows::MySqlSent, text, int(lengths[column]));
        } else {
            PackedRows::Cell cell;
            cell.kind = PackedRows::MySqlSent;
            cell.bytes = 0;
            cell.offset = -1;
            block.cells.push_back(cell);
        }
    }
    ++block.rows;
    return first;
}

// The row a prepared statement's result stands on, from the buffers the driver bound its columns to.
int MySqlRowReader::packBound(PackedRows& block) const
{
    const MYSQL_BIND* binds = static_cast<MYSQL_STMT*>(bound_)->bind;
    const int first = int(block.cells.size());
    for (int column = 0; column < block.columns; ++column) {
        const MYSQL_BIND& bind = binds[column];
        const int kind = kinds_[column];
        const bool null = bind.is_null && *bind.is_null;
        const unsigned long length = bind.length ? *bind.length : 0;
        // Run past the driver, a date's buffer always holds the client
        // library's time record (readableWithoutDriver).
        if (kind == PackedRows::kMySqlByDriver
            || (!null && !bind.buffer && kind != PackedRows::kMySqlText && kind != PackedRows::kMySqlBytes)
            || (!null && !direct_ && (kind == PackedRows::kMySqlBoundDate || kind == PackedRows::kMySqlBoundDateTime)
                && length < sizeof(MYSQL_TIME))) {
            block.addHeld(query_->value(column));
            continue;
        }
        if (!null && isTextKind(kind)) {
            // Longer than the buffer bound at the first reading: fetched whole (fetchBound).
            const bool whole = length > bind.buffer_length;
            if (whole && (column >= whole_.size() || whole_[column].size() != qsizetype(length))) {
                block.addHeld(query_->value(column));
                continue;
            }
            block.addBytes(PackedRows::MySqlSent, whole ? whole_[column].constData() : static_cast<const char*>(bind.buffer),
                           int(length));
            continue;
        }
        PackedRows::Cell cell;
        cell.bytes = 0;
        if (null) {
            cell.kind = PackedRows::MySqlSent;
            cell.offset = -1;
        } else if (kind == PackedRows::kMySqlBoundInt) {
            cell.kind = PackedRows::MySqlBound;
            cell.bound = 0;
            std::memcpy(&cell.bound, bind.buffer, size_t(qMin(8, int(types_[column].sizeOf()))));
        } else {
            const auto& t = *static_cast<const MYSQL_TIME*>(bind.buffer);
            cell.kind = PackedRows::MySqlBound;
            cell.bound = PackedRows::packedTime(int(t.year), int(t.month), int(t.day), int(t.hour), int(t.minute),
                                                int(t.second), int(t.second_part / 1000));
        }
        block.cells.push_back(cell);
    }
    ++block.rows;
    return first;
}
