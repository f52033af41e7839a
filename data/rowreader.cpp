/*
 * Picks the reader for an executed query and holds the steps the readers share. RowReader::over
 * offers the query to the SQLite reader, then to MariaDB's, and otherwise wraps it in a reader
 * that goes through the driver alone. A reader that packs its rows calls startBlock for room,
 * which reuses the spare block before allocating one. The dataset's rows carry the state between
 * calls: their blocks, the spare block and the last count of bytes per row.
 */
#include "rowreader.h"
#include "datasetrows.h"
#include "mysqlrowreader.h"
#include "packedrows.h"
#include "sqliterowreader.h"

#include <QSqlError>

namespace {

// Every engine the driver reads alone (SQL Server, a driver the engines'
// readers do not know).
class DriverRowReader final : public RowReader {
public:
    explicit DriverRowReader(std::unique_ptr<QSqlQuery> query) : RowReader(std::move(query)) { }

    Step next(DatasetRows& rows, DatasetRow& row, PackedRows**, int, QString* error) override
    {
        const Step step = advance(error);
        if (step == Step::Row)
            valuesByDriver(rows, row);
        return step;
    }
};

} // namespace

RowReader::RowReader(std::unique_ptr<QSqlQuery> query) : query_(std::move(query)) { }

RowReader::~RowReader() = default;

void RowReader::keepFor(const QString&, qint64, const QList<DatasetField>&) { }

void RowReader::keepTableFound(std::shared_ptr<const DatasetTableFound>) { }

std::unique_ptr<RowReader> RowReader::over(std::unique_ptr<QSqlQuery> query, const QSqlDatabase& db,
                                           const QSqlRecord* record)
{
    // The query is passed without being moved, so a reader that declines must leave it in place
    // for the next one; only the fallback takes it unconditionally.
    if (auto reader = SqliteRowReader::over(query, db))
        return reader;
    if (auto reader = MySqlRowReader::over(query, record))
        return reader;
    return std::make_unique<DriverRowReader>(std::move(query));
}

RowReader::Step RowReader::advance(QString* error)
{
    if (query_->next())
        return Step::Row;
    // QSqlQuery::next gives false both after the last row and on an error, so the query's last
    // error tells the two apart.
    if (query_->lastError().type() == QSqlError::NoError)
        return Step::End;
    *error = query_->lastError().text();
    return Step::Failed;
}

void RowReader::valuesByDriver(const DatasetRows& rows, DatasetRow& row) const
{
    // Values stand in field order, not result order: with resultColumn[0] = 2, values[0] comes
    // from the result's third column.
    row.values.resize(rows.fields.size());
    for (int i = 0; i < row.values.size(); ++i)
        row.values[i] = query_->value(rows.resultColumn[i]);
}

namespace {

// The bytes a row took in the last block (or, before the first, among the rows dropped last), for the guess of the next.
qsizetype bytesPerRowSoFar(const DatasetRows& rows)
{
    return rows.blocks.empty() ? rows.lastBytesPerRow : rows.blocks.back()->bytesPerRow();
}

void addBlock(DatasetRows& rows, PackedRows** block, std::unique_ptr<PackedRows> made)
{
    if (*block)
        (*block)->fit();
    // The list owns the block and *block only points at it; the pointer holds while the list
    // grows, since the block itself does not move.
    rows.blocks.push_back(std::move(made));
    *block = rows.blocks.back().get();
}

} // namespace

void RowReader::startBlock(DatasetRows& rows, PackedRows** block, int columns, int rowsWanted)
{
    // Taken before addBlock, as the new block becomes the last one and, having no rows, would give
    // a guess of 0.
    const qsizetype bytesPerRow = bytesPerRowSoFar(rows);
    // The move leaves spareBlock null, so a spare is handed out once.
    std::unique_ptr<PackedRows> made = std::move(rows.spareBlock);
    if (made)
        made->restart(columns, rowsWanted, bytesPerRow);
    else
        made = std::make_unique<PackedRows>(columns, rowsWanted, bytesPerRow);
    addBlock(rows, block, std::move(made));
}

void RowReader::startBlock(DatasetRows& rows, PackedRows** block, const QVector<int>& kinds,
                           const QVector<QMetaType>& types, int rowsWanted)
{
    const qsizetype bytesPerRow = bytesPerRowSoFar(rows);
    std::unique_ptr<PackedRows> made = std::move(rows.spareBlock);
    if (made)
        made->restart(kinds, types, rowsWanted, bytesPerRow);
    else
        made = std::make_unique<PackedRows>(kinds, types, rowsWanted, bytesPerRow);
    addBlock(rows, block, std::move(made));
}
