#include "sqliterowreader.h"
#include "dialect.h"
#include "packedrows.h"

#include <QSqlResult>

#include <sqlite3.h>

#include <vector>

namespace {

// The driver's statement of a query; null once the driver finalized it
// (its connection closed) or for a query of another driver.
sqlite3_stmt* statementOf(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// A statement kept prepared after its reading, with what it is kept for.
// The query owns the statement: the driver finalizes it when its
// connection closes, and the query when it is dropped.
struct KeptStatement {
    QString connection;
    QString text;
    qint64 schema = -1;
    QList<DatasetField> fields;
    std::unique_ptr<QSqlQuery> query;
    std::shared_ptr<const DatasetTableFound> table; // what the dataset found of its table
};

std::vector<KeptStatement>* keptStatements() { return RowReader::threadKept<KeptStatement>(); }

// Whether each value is bound here as the driver binds it (texts as UTF-16,
// a null text, null bytes and a null value as NULL); the driver alone
// binds the other kinds.
bool bindable(const QVector<QVariant>& values)
{
    for (const QVariant& v : values) {
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Double:
            break;
        default:
            return false;
        }
    }
    return true;
}

bool bind(sqlite3_stmt* statement, const QVector<QVariant>& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(statement, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::QString: {
                const QString* text = static_cast<const QString*>(v.constData());
                rc = text->isNull() ? sqlite3_bind_null(statement, at)
                                    : sqlite3_bind_text16(statement, at, text->utf16(), int(text->size() * sizeof(QChar)),
                                                          SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray* bytes = static_cast<const QByteArray*>(v.constData());
                rc = bytes->isNull() ? sqlite3_bind_null(statement, at)
                                     : sqlite3_bind_blob(statement, at, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Int:
            case QMetaType::Bool:
                rc = sqlite3_bind_int(statement, at, v.toInt());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(statement, at, v.toDouble());
                break;
            default: // UInt, LongLong
                rc = sqlite3_bind_int64(statement, at, v.toLongLong());
                break;
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace

SqliteRowReader::SqliteRowReader(std::unique_ptr<QSqlQuery> query, sqlite3_stmt* statement, const QString& connection,
                                 bool standing)
    : RowReader(std::move(query))
    , statement_(statement)
    , connection_(connection)
    , standing_(standing)
    , ended_(!standing)
    , precision_(int(query_->numericalPrecisionPolicy()))
{
}

SqliteRowReader::~SqliteRowReader()
{
    if (keptText_.isEmpty() || !query_ || statementOf(*query_) != statement_)
        return;
    // Reset, it holds no read lock while it waits.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    std::vector<KeptStatement>* kept = keptStatements();
    if (!kept)
        return;
    if (int(kept->size()) >= kKeptPerThread)
        kept->erase(kept->begin());
    kept->push_back({ connection_, keptText_, keptSchema_, keptFields_, std::move(query_), std::move(tableFound_) });
}

std::unique_ptr<RowReader> SqliteRowReader::over(std::unique_ptr<QSqlQuery>& query, const QSqlDatabase& db)
{
    sqlite3_stmt* statement = statementOf(*query);
    if (!statement || !SharedSqliteHandle(db))
        return nullptr;
    // The driver stepped to the first row and read it; the statement stands
    // there. Where there was none the driver reset the statement.
    const bool standing = sqlite3_stmt_busy(statement) != 0;
    return std::unique_ptr<RowReader>(new SqliteRowReader(std::move(query), statement, db.connectionName(), standing));
}

std::unique_ptr<RowReader> SqliteRowReader::rerun(const QSqlDatabase& db, const QString& text, const QVector<QVariant>& values,
                                                  QList<DatasetField>* fields, qint64* schema)
{
    if (!bindable(values))
        return nullptr;
    const QString connection = db.connectionName();
    std::optional<KeptStatement> taken
        = takeKept<KeptStatement>([&](const KeptStatement& k) { return k.text == text && k.connection == connection; });
    if (!taken)
        return nullptr;
    KeptStatement entry = std::move(*taken);
    // Of this link of the connection (the driver finalized those of a closed one).
    sqlite3_stmt* statement = statementOf(*entry.query);
    void* link = SharedSqliteHandle(db);
    if (!statement || !link || sqlite3_db_handle(statement) != link || entry.schema < 0)
        return nullptr;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (sqlite3_bind_parameter_count(statement) != values.size() || !bind(statement, values))
        return nullptr;
    // A change of the schema since the statement was read (by any
    // connection) makes the engine prepare it again at its step: the fields
    // found then may no longer be its columns, and the connection's own
    // idea of the schema is to be brought up to date (Dialect::schemaStamp)
    // before the driver prepares anything. A value whose plan depends on it
    // (the pattern of a LIKE) has it prepared again too, on the same schema.
    const int prepared = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0);
    const int rc = sqlite3_step(statement);
    const bool again = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0) != prepared;
    if ((rc != SQLITE_ROW && rc != SQLITE_DONE) || sqlite3_column_count(statement) != entry.fields.size()
        || (again && Dialect::of(db).schemaStamp(db) != entry.schema)) {
        sqlite3_reset(statement);
        return nullptr;
    }
    *fields = entry.fields;
    *schema = entry.schema;
    std::unique_ptr<SqliteRowReader> reader(
        new SqliteRowReader(std::move(entry.query), statement, connection, rc == SQLITE_ROW));
    reader->keepFor(text, entry.schema, entry.fields);
    reader->tableFound_ = std::move(entry.table);
    return reader;
}

void SqliteRowReader::keepTableFound(std::shared_ptr<const DatasetTableFound> found)
{
    if (!keptText_.isEmpty())
        tableFound_ = std::move(found);
}

void SqliteRowReader::keepFor(const QString& text, qint64 schema, const QList<DatasetField>& fields)
{
    // Kept only when the fields are the statement's alone: a column without
    // a declared type takes the type of the first row's value.
    const int columns = sqlite3_column_count(statement_);
    if (schema < 0 || columns == 0 || columns != fields.size())
        return;
    for (int column = 0; column < columns; ++column) {
        if (!sqlite3_column_decltype(statement_, column))
            return;
    }
    keptText_ = text;
    keptSchema_ = schema;
    keptFields_ = fields;
}

RowReader::Step SqliteRowReader::next(DatasetRows& rows, DatasetRow& row, PackedRows** block, int rowsWanted,
                                      QString* error)
{
    if (ended_)
        return Step::End;
    if (standing_) {
        standing_ = false;
    } else {
        const int rc = sqlite3_step(statement_);
        if (rc != SQLITE_ROW) {
            if (rc == SQLITE_DONE) {
                ended_ = true;
                return Step::End;
            }
            *error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement_)));
            return Step::Failed;
        }
    }
    if (!*block || (*block)->isFull())
        startBlock(rows, block, sqlite3_column_count(statement_), rowsWanted);
    row.packedAt = pack(**block);
    row.packed = *block;
    return Step::Row;
}

// Each value is taken once from the statement (sqlite3_column_value) and
// read from there: the column functions each lock the connection and check
// it again, three times a cell. The connection is read by this thread alone.
// The row's cells are made at once and filled in place.
int SqliteRowReader::pack(PackedRows& block) const
{
    const size_t first = block.cells.size();
    block.cells.resize(first + size_t(block.columns));
    PackedRows::Cell* cell = block.cells.data() + first;
    for (int column = 0; column < block.columns; ++column, ++cell) {
        sqlite3_value* value = sqlite3_column_value(statement_, column);
        switch (sqlite3_value_type(value)) {
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            const int size = sqlite3_value_bytes(value);
            cell->kind = PackedRows::Text;
            cell->bytes = size;
            cell->offset = qsizetype(block.bytes.size());
            if (size > 0)
                block.bytes.append(text, size_t(size));
            break;
        }
        case SQLITE_INTEGER:
            cell->kind = PackedRows::Integer;
            cell->integer = sqlite3_value_int64(value);
            break;
        case SQLITE_NULL:
            cell->kind = PackedRows::Null;
            cell->integer = 0;
            break;
        case SQLITE_FLOAT:
            if (precision_ == QSql::LowPrecisionInt32) {
                cell->kind = PackedRows::Int32;
                cell->integer = sqlite3_value_int(value);
            } else if (precision_ == QSql::LowPrecisionInt64) {
                cell->kind = PackedRows::Integer;
                cell->integer = sqlite3_value_int64(value);
            } else {
                cell->kind = PackedRows::Real;
                cell->real = sqlite3_value_double(value);
            }
            break;
        case SQLITE_BLOB:
        default: {
            const char* data = static_cast<const char*>(sqlite3_value_blob(value));
            const int size = sqlite3_value_bytes(value);
            cell->kind = PackedRows::Blob;
            cell->bytes = size;
            cell->offset = qsizetype(block.bytes.size());
            if (size > 0)
                block.bytes.append(data, size_t(size));
            break;
        }
        }
    }
    ++block.rows;
    return int(first);
}
