#pragma once
// Reading the rows of an executed query into a dataset's rows, one by one,
// each engine its own way: SQLite's statement stepped past Qt's driver,
// MariaDB's rows taken from the client library's, any other through the
// driver's values. The reader owns the query; dropping it ends the reading.
#include <QSqlQuery>
#include <QString>

#include <memory>

class QSqlDatabase;
class QSqlRecord;
struct DatasetRow;
struct DatasetRows;
struct PackedRows;

class RowReader {
public:
    enum class Step { Row, End, Failed };

    virtual ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The next row into row: its values by field (through rows.resultColumn),
    // or its cells packed into *block, a block of rows.blocks (a new one,
    // sized for the rows wanted, when there is none, it is full or it is of
    // other columns). On Failed *error tells why.
    virtual Step next(DatasetRows& rows, DatasetRow& row, PackedRows** block, int rowsWanted, QString* error) = 0;

    // The reader for the query's rows on the connection; record is the
    // query's record when the caller has it already.
    static std::unique_ptr<RowReader> over(std::unique_ptr<QSqlQuery> query, const QSqlDatabase& db,
                                           const QSqlRecord* record = nullptr);

protected:
    explicit RowReader(std::unique_ptr<QSqlQuery> query);
    // Moves the driver's query to its next row.
    Step advance(QString* error);
    // The row's values as the driver gives them.
    void valuesByDriver(const DatasetRows& rows, DatasetRow& row) const;
    // The bytes a row took in the last block, for the guess of the next.
    static qsizetype bytesPerRowSoFar(const DatasetRows& rows);
    // The block made becomes the last of rows.blocks and *block, the block before fitted.
    static void startBlock(DatasetRows& rows, PackedRows** block, std::unique_ptr<PackedRows> made);

    std::unique_ptr<QSqlQuery> query_;
};
