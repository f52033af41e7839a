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

std::unique_ptr<RowReader> RowReader::over(std::unique_ptr<QSqlQuery> query, const QSqlDatabase& db,
                                           const QSqlRecord* record)
{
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
    if (query_->lastError().type() == QSqlError::NoError)
        return Step::End;
    *error = query_->lastError().text();
    return Step::Failed;
}

void RowReader::valuesByDriver(const DatasetRows& rows, DatasetRow& row) const
{
    row.values.resize(rows.fields.size());
    for (int i = 0; i < row.values.size(); ++i)
        row.values[i] = query_->value(rows.resultColumn[i]);
}

qsizetype RowReader::bytesPerRowSoFar(const DatasetRows& rows)
{
    return rows.blocks.empty() ? 0 : rows.blocks.back()->bytesPerRow();
}

void RowReader::startBlock(DatasetRows& rows, PackedRows** block, std::unique_ptr<PackedRows> made)
{
    if (*block)
        (*block)->fit();
    rows.blocks.push_back(std::move(made));
    *block = rows.blocks.back().get();
}
