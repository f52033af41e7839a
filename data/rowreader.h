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

#include <iterator>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlRecord;
struct DatasetField;
struct DatasetRow;
struct DatasetRows;
struct DatasetTableFound;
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
    // What the dataset found of the statement's table, kept with the
    // statement (where it is kept) and given with its reading again.
    virtual void keepTableFound(std::shared_ptr<const DatasetTableFound> found);
    // Of a statement kept from a reading before: what was found then; null otherwise.
    const DatasetTableFound* tableFound() const { return tableFound_.get(); }

    // The reader for the query's rows on the connection; record is the
    // query's record when the caller has it already.
    static std::unique_ptr<RowReader> over(std::unique_ptr<QSqlQuery> query, const QSqlDatabase& db,
                                           const QSqlRecord* record = nullptr);

    // The thread's statements of an engine's reader kept after their
    // reading, the most recently kept last. A reader ending after the
    // thread's own objects went (a dataset of a static object at the
    // program's end) finds none and keeps nothing.
    template <typename Kept>
    static std::vector<Kept>* threadKept()
    {
        thread_local bool gone = false;
        struct List {
            std::vector<Kept> kept;
            ~List() { gone = true; }
        };
        if (gone)
            return nullptr;
        thread_local List list;
        return &list.kept;
    }
    // Takes the newest of them that matches from the list.
    template <typename Kept, typename Match>
    static std::optional<Kept> takeKept(const Match& match)
    {
        std::vector<Kept>* kept = threadKept<Kept>();
        if (!kept)
            return std::nullopt;
        for (auto it = kept->rbegin(); it != kept->rend(); ++it) {
            if (match(*it)) {
                std::optional<Kept> entry(std::move(*it));
                kept->erase(std::prev(it.base()));
                return entry;
            }
        }
        return std::nullopt;
    }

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
    std::shared_ptr<const DatasetTableFound> tableFound_;
};
