#pragma once
// Reading the rows of a dataset's statement from the engine, all at once or
// in chunks. With a fetch chunk it reads that many and keeps the rest in the
// engine's forward-only cursor, read on as the dataset asks. On MariaDB, whose
// driver takes a whole result in before its first row, the rows come in
// pages (LIMIT), the first the size of a chunk; an idle SQLite cursor is
// closed (its read lock would keep every other connection from writing) and
// opened again past the rows read when more are wanted. A top-level UNION
// ALL without an order of the whole union is read select after select, and
// on MariaDB the pages of a select of one table with a key follow its key
// (each the rows past the last key read), so that every page of it comes in
// one order, whatever plan the engine takes for each. The first page of a
// select of every column goes in the order of the engine's plan, which
// needs no sort (a sort by the key can cost the engine every row the select
// finds): a select it gives all of is read; when more follow, they come by
// the key from the start, passing over the rows read. Each row is held
// once, in the dataset's rows: the cursor keeps no copy.
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

#include "data/sqlstatement.h"

class QObject;
class QSqlRecord;
class QTimer;
class RowReader;
struct DatasetRow;
struct DatasetTableFound;
struct DatasetRows;

class DatasetReader {
public:
    // Fills rows; owner holds the idle timer (its thread reads).
    DatasetReader(DatasetRows& rows, QObject* owner);
    ~DatasetReader();
    DatasetReader(const DatasetReader&) = delete;
    DatasetReader& operator=(const DatasetReader&) = delete;

    // 0 (the default) reads every row at the start; else the rows read then and by each read(0).
    void setFetchChunk(int rows) { fetchChunk_ = qMax(0, rows); }
    int fetchChunk() const { return fetchChunk_; }
    // The rows to read at the start on the connection: -1 for all.
    int startChunk(const QSqlDatabase& db) const;

    // Runs the statement; with readFields the rows' fields become the
    // result's (and *resultColumns the server's description of its columns,
    // Dialect::resultColumns). False when it failed (the reason is LastSqlError).
    bool start(const QSqlDatabase& db, const SqlStatement& select, bool readFields, QByteArray* resultColumns = nullptr);
    // Reads up to count rows more (-1: every row) into the rows; the rows read.
    // A failed cursor stops the reading (error() tells why; the rows read stay).
    int read(int count);
    // Whether rows of the statement are left to read.
    bool canFetchMore() const { return cursor_ != nullptr || suspended_; }
    // Ends the reading: the rows left are not read.
    void finish();
    // Closes the cursor, to be opened again past the rows read when more are wanted.
    void suspend();
    // The statement the rows come from (with the engine's ORDER BY of a sort).
    const SqlStatement& statement() const { return reading_; }
    // Of a statement kept from a reading of the same text before (which the
    // reading runs again, on the same schema): what the dataset found of
    // its table then; null otherwise.
    const DatasetTableFound* keptTableFound() const;
    // What the dataset found of the statement's table, kept with it for a reading of it again.
    void keepTableFound(std::shared_ptr<const DatasetTableFound> found);
    QString error() const { return error_; }

    // The dataset dropped or deleted the row (still held), or wrote it
    // (appended, or edited when edited) to the table while rows wait in the
    // engine. keyFields find a row again among the rows read on.
    void rowLeaves(int row);
    void rowWritten(int row, bool edited, const QString& table, const QStringList& keyFields);

    // Stops reading in every dataset on the connection, keeping the rows read.
    static void releaseCursors(const QSqlDatabase& db);

private:
    // A select read on its own: the statement read whole, or one select of
    // a top-level UNION ALL without an order of the whole union, which is
    // read select after select.
    struct Select {
        SqlStatement statement;
        QString table; // the one table it reads, else empty (once tableFound)
        qsizetype whereAt = -1; // where its top-level WHERE stands
        bool tableFound = false;
        QString key; // paged on MariaDB: the table's key column its pages are ordered by, else empty
        // Its first page goes in the plan's order (a select of every column, so of the key).
        bool unorderedFirst = false;
    };

    QSqlDatabase database() const;
    bool resume();
    SqlStatement pageOfSelect(int count, int skip) const;
    void findKeyField(const QSqlRecord& record);
    void beginKeyedPages();
    int selectOf(const DatasetRow& row) const;
    bool fromReading(const DatasetRow& row) const;
    QString heldKey(const DatasetRow& row, int select) const;
    void holdEveryRow(const QVector<int>& keyFields);
    void holdRow(const DatasetRow& row);
    static QSet<DatasetReader*>& openCursors();

    DatasetRows& rows_;
    QObject* owner_;
    QString connectionName_;
    std::unique_ptr<RowReader> cursor_; // the rows not read yet; null once all are
    SqlStatement reading_; // the statement the rows come from (with its ORDER BY)
    QString error_;
    bool suspended_ = false;
    int readFromEngine_ = 0; // rows read of the select read now
    int goneFromEngine_ = 0; // of those, rows deleted or dropped here
    int pageLimit_ = 0; // rows asked for by the page read now; 0: one cursor over every row
    QList<Select> selects_; // the statement's selects as they are read (one: read whole)
    int select_ = 0; // the select read now
    QVector<int> selectFrom_; // the read order of each select's first row, of the selects begun
    // Of pages ordered by a key: the key's field in the rows (-1: not among
    // them, the pages go by offset) and its value in the last row read.
    int keyField_ = -1;
    QVariant lastKey_;
    // Statements sent for the select read now; whether its pages go by the
    // key (after a first page in the plan's order, or from the start); the
    // keys of the rows of that first page that the keyed pages pass over.
    int selectPages_ = 0;
    bool keyedBegun_ = false;
    bool keyedFromStart_ = false; // the next page is the first by the key
    QSet<QString> passOver_;
    QString updateTable_; // the table the dataset writes its rows to
    // Once the dataset wrote a row while others wait: the keys of the rows
    // held, which reading on passes over, and the edits since the last read
    // that may have moved a row across the place reading stands at.
    std::optional<QSet<QString>> held_;
    QVector<int> heldKeyFields_;
    int shiftedByEdits_ = 0;
    int readInPage_ = 0;
    QTimer* idleTimer_ = nullptr; // a child of owner_
    int fetchChunk_ = 0;
};

// One page of the rows of a statement (offset 0: the first count rows) for
// an engine that takes LIMIT. A UNION ALL gets the limit in each of its
// selects as well (each its ORDER BY), since MariaDB builds the whole union
// before the first row otherwise; the rows are the same.
SqlStatement PagedStatement(const SqlStatement& statement, int count, int offset);

// The first page (count rows) of a UNION ALL without an order of the whole
// union, read from its first select alone: the rows come in the order of
// the selects, so a page the first select fills needs nothing of the
// others. With a MariaDB connection, as DatasetReader reads it there: in
// the plan's order for a select of every column, else ordered by the key of
// the first select's table (KeyedSelectPage). An empty statement for any
// other statement.
SqlStatement FirstSelectPage(const SqlStatement& statement, int count, const QSqlDatabase& db = QSqlDatabase());

// The first page (count rows) of one select of such a union, read alone as
// DatasetReader reads it: with a MariaDB connection, ordered by its table's
// key unless it reads every column.
SqlStatement UnionSelectFirstPage(const SqlStatement& select, int count, const QSqlDatabase& db = QSqlDatabase());

// The statement a paged reading sends for its first page (count rows): the
// first select's page of such a union (*firstSelectOnly true), else the
// statement's own first page.
SqlStatement FirstPageStatement(const SqlStatement& statement, int count, bool* firstSelectOnly = nullptr,
                                const QSqlDatabase& db = QSqlDatabase());

// The selects of such a union after its first: once the first select's rows
// are all read, the rest of the union's rows are theirs. An empty statement
// for any other statement.
SqlStatement UnionAfterFirstSelect(const SqlStatement& statement);

// A page of count rows of a select of one table, ordered by the table's key
// column (quoted), past the key value after when it is valid (from it, with
// fromAfter), else past skip rows: the rows of every page in one order.
// whereAt: where the select's top-level WHERE stands (-1: none), as
// SelectOfOneTable tells.
SqlStatement KeyedSelectPage(const SqlStatement& select, qsizetype whereAt, const QString& quotedKey,
                             const QVariant& after, int count, int skip, bool fromAfter = false);

// The table a select reads alone, "select ... from <table> [where ...]"
// with nothing else at its top level (no join, list of tables, grouping,
// order or limit), and *whereAt where its WHERE stands (-1: none); empty
// for any other statement.
QString SelectOfOneTable(const SqlStatement& select, qsizetype* whereAt = nullptr);

// The single key column of the table on the connection, as the engine
// declares it (kept per link); empty for a table of no key or of several.
QString SingleKeyColumn(const QSqlDatabase& db, const QString& table);

// The selects of a top-level UNION ALL, each with its values, without an
// order of the whole union (which only sorts their rows); the statement
// alone for any other statement, or one with a limit of the whole.
QList<SqlStatement> UnionSelects(const SqlStatement& statement);
