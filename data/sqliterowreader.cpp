#include "sqliterowreader.h"
#include "datasetrows.h"
#include "dialect.h"
#include "packedrows.h"

#include <QSqlResult>

#include <sqlite3.h>

SqliteRowReader::SqliteRowReader(std::unique_ptr<QSqlQuery> query, sqlite3_stmt* statement)
    : RowReader(std::move(query)), statement_(statement), precision_(int(query_->numericalPrecisionPolicy()))
{
}

std::unique_ptr<RowReader> SqliteRowReader::over(std::unique_ptr<QSqlQuery>& query, const QSqlDatabase& db)
{
    const QVariant handle = query->result() ? query->result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0 || !SharedSqliteHandle(db))
        return nullptr;
    sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
    if (!statement)
        return nullptr;
    return std::unique_ptr<RowReader>(new SqliteRowReader(std::move(query), statement));
}

RowReader::Step SqliteRowReader::next(DatasetRows& rows, DatasetRow& row, PackedRows** block, int rowsWanted,
                                      QString* error)
{
    if (!stepping_) {
        const Step step = advance(error);
        if (step == Step::Row) {
            valuesByDriver(rows, row);
            stepping_ = true;
        }
        return step;
    }
    const int rc = sqlite3_step(statement_);
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_DONE)
            return Step::End;
        *error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement_)));
        return Step::Failed;
    }
    if (!*block || (*block)->isFull()) {
        const qsizetype bytesPerRow = bytesPerRowSoFar(rows);
        startBlock(rows, block, std::make_unique<PackedRows>(sqlite3_column_count(statement_), rowsWanted, bytesPerRow));
    }
    row.packedAt = pack(**block);
    row.packed = *block;
    return Step::Row;
}

// Each value is taken once from the statement (sqlite3_column_value) and
// read from there: the column functions each lock the connection and check
// it again, three times a cell. The connection is read by this thread alone.
int SqliteRowReader::pack(PackedRows& block) const
{
    const int first = int(block.cells.size());
    for (int column = 0; column < block.columns; ++column) {
        sqlite3_value* value = sqlite3_column_value(statement_, column);
        PackedRows::Cell cell;
        cell.bytes = 0;
        const int type = sqlite3_value_type(value);
        switch (type) {
        case SQLITE_INTEGER:
            cell.kind = PackedRows::Integer;
            cell.integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            if (precision_ == QSql::LowPrecisionInt32) {
                cell.kind = PackedRows::Int32;
                cell.integer = sqlite3_value_int(value);
            } else if (precision_ == QSql::LowPrecisionInt64) {
                cell.kind = PackedRows::Integer;
                cell.integer = sqlite3_value_int64(value);
            } else {
                cell.kind = PackedRows::Real;
                cell.real = sqlite3_value_double(value);
            }
            break;
        case SQLITE_NULL:
            cell.kind = PackedRows::Null;
            cell.integer = 0;
            break;
        case SQLITE_BLOB:
        default: {
            const bool blob = type == SQLITE_BLOB;
            const void* data = blob ? sqlite3_value_blob(value) : sqlite3_value_text(value);
            block.addBytes(blob ? PackedRows::Blob : PackedRows::Text, static_cast<const char*>(data),
                           sqlite3_value_bytes(value));
            continue;
        }
        }
        block.cells.push_back(cell);
    }
    ++block.rows;
    return first;
}
