#pragma once
// Reading the rows of an executed query into a dataset's rows, one by one,
// each engine its own way: SQLite's statement stepped past Qt's driver,
// MariaDB's rows taken from the client library's, any other through the
// driver's values. The reader owns the query; dropping it ends the reading.
#include <QList>
#include <QMetaType>
#include <QSqlQuery>
#include <QVector>
#include <QString>

#include <memory>

class QSqlDatabase;
class QSqlRecord;
struct DatasetField;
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
    // Keeps the statement, once its reading ends, for a reading of the same
    // text again on a schema of this stamp, which the rows' fields (as
    // found now) will serve; an engine's reader that keeps none ignores it.
    virtual void keepFor(const QString& text, qint64 schema, const QList<DatasetField>& fields);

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
    // A block for rows of the columns, the rows' spare block when they have
    // one, with room for the rows wanted (their bytes guessed from the rows
    // read before); it becomes the last of rows.blocks and *block, the block
    // before fitted. With kinds and types (MariaDB's), of those.
    static void startBlock(DatasetRows& rows, PackedRows** block, int columns, int rowsWanted);
    static void startBlock(DatasetRows& rows, PackedRows** block, const QVector<int>& kinds,
                           const QVector<QMetaType>& types, int rowsWanted);

    std::unique_ptr<QSqlQuery> query_;
};
