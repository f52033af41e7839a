#pragma once
// A dataset: the rows of one query, held on the client, with a current row.
//
// By default open() reads every row. With a fetch chunk (setFetchChunk) it
// reads that many and keeps the rest in the engine's forward-only cursor:
// views ask for more as they scroll (fetchMore), and whatever needs a row not
// read yet reads on as far as it needs (moving past the last row read,
// last(), a locate that finds nothing among the rows read). While rows are
// left in the cursor, a sort is the engine's ORDER BY over the statement
// (the columns' own collations, Swedish on every engine) and the count is a
// COUNT over it (totalRowCount), so neither reads the rows. Each row is held
// once: the cursor keeps no copy. On MariaDB, whose driver takes a whole
// result in before its first row, the rows come in pages (LIMIT/OFFSET), the
// first the size of a chunk.
//
// It behaves as the desk's code expects of a client-side recordset: one row is
// current; edit() or append() starts a change of that row, setValue()/setText()
// change the edit buffer, post() writes the row to the database and cancel()
// drops the change; deleteRow() removes the current row; moving to another row
// posts a pending change first (and stays put when that fails). Sorting and
// locate() work on the rows in memory.
//
// Writing back touches exactly one row. A table with a primary key is written
// by its key. A table without one names every original column value in the
// WHERE (bound, NULL as IS NULL), inside a transaction (a savepoint within
// the caller's SqlTransaction, when one is open), and the change is rolled
// back and refused unless exactly one row matched, so a change can never
// spread to look-alike rows. Auto keys are read-only and come back from the
// database after an append.
//
// A dataset opened from a join, a grouping or an expression list has no update
// table and is read-only; an in-memory dataset (openInMemory) keeps its changes
// in memory. Not thread-safe: one thread per dataset.
#include <QFlags>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>
#include <vector>

class QTimer;
struct sqlite3_stmt;

#include "data/fieldtype.h"
#include "data/sqlstatement.h"

struct DatasetField {
    QString name;
    FieldType type = FieldType::WideString;
    int size = 0;            // characters of a sized text field, else 0
    QString displayLabel;    // shown as the column title; the name when empty
    bool visible = true;
    int displayWidth = 0;    // characters; 0 leaves it to the view
    Qt::Alignment alignment = Qt::AlignLeft; // of the column in a grid
    QString origin;          // the table the value comes from, when known
    bool readOnly = false;   // auto keys, expressions, read-only datasets
    bool autoValue = false;  // set by the database (auto key)

    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
    // Bytes of the field's value buffer, as field information reports it.
    int dataSize() const;
};

class Dataset : public QObject {
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    // --- opening -------------------------------------------------------
    // Runs the SELECT and reads its rows. The update table is found from the
    // statement (one table, every field a column of it) unless one is given.
    bool open(const QSqlDatabase& db, const SqlStatement& select, const QString& updateTable = QString());
    // An empty dataset with these fields that lives only in memory.
    void openInMemory(const QList<DatasetField>& fields);
    // The same, holding these rows (each with one value per field) in the
    // order given, the first current.
    void openInMemory(const QList<DatasetField>& fields, QList<QVector<QVariant>> rows);
    // Reads the rows again with the same statement; the current row is kept
    // when a row with the same key (or, without a key, the same position) is there.
    bool refresh();
    void close();

    // --- reading in chunks ---------------------------------------------------
    // 0 (the default) reads every row at open; else the rows read at open and by fetchMore().
    void setFetchChunk(int rows) { fetchChunk_ = qMax(0, rows); }
    int fetchChunk() const { return fetchChunk_; }
    // Whether rows of the statement are left to read.
    bool canFetchMore() const;
    // Reads up to rows more (the fetch chunk for 0); the rows read.
    int fetchMore(int rows = 0);
    // Reads the rest; false when the cursor failed (the rows read stay).
    bool fetchAll();
    // The rows of the statement: rowCount() once every row is read, else a
    // COUNT over the statement; -1 when it cannot be counted.
    int totalRowCount() const;
    // The COUNT over the statement that totalRowCount runs while rows are
    // unread, for a caller that counts elsewhere (on a connection of its own).
    SqlStatement rowCountStatement() const;
    // Stops reading in every dataset on the connection, keeping the rows read:
    // SQLite refuses to rebuild or drop a table, or to pack the file, while a
    // cursor of the connection is open. The callers refresh their lists afterwards.
    static void releaseCursors(const QSqlDatabase& db);

    bool isActive() const { return state_ != State::Inactive; }
    bool isInMemory() const { return inMemory_; }
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    QString statementText() const { return statement_.text; }
    SqlStatement statement() const { return statement_; }
    QString updateTable() const { return updateTable_; }
    QStringList keyFields() const { return keyFields_; }
    QSqlDatabase database() const;
    QString lastError() const { return lastError_; }

    // --- fields --------------------------------------------------------
    int fieldCount() const { return int(fields_.size()); }
    const DatasetField& field(int index) const { return fields_.at(index); }
    const QList<DatasetField>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // ignoring case; -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;
    bool isFieldReadOnly(int index) const;
    // Field properties the grids and editors set; each emits fieldsChanged.
    void moveField(int from, int to);
    void setDisplayLabel(int index, const QString& label);
    void setFieldVisible(int index, bool visible);
    void setDisplayWidth(int index, int width);
    void setAlignment(int index, Qt::Alignment alignment);

    // --- rows and the current row --------------------------------------
    int rowCount() const { return int(rows_.size()); } // the rows read
    bool isEmpty() const { return rows_.isEmpty(); }
    int currentRow() const { return current_; } // -1 when empty
    // Bof: the cursor stands on the first row after first() or a prior() that
    // could not move; eof likewise at the end. Both are true for an empty dataset.
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    bool first();
    bool last();
    bool next();
    bool prior();
    bool moveTo(int row);
    // Finds the first row whose fields (a ";"-list of names) hold the values;
    // makes it current and returns true, else leaves the cursor. Texts compare
    // under the Swedish collation with CaseInsensitive, as prefixes with PartialKey.
    bool locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});
    // The same among the rows read alone: it never reads on, so finding a row
    // again after a list is built costs no more than the rows already shown.
    bool locateInRowsRead(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});
    // The statement locate asks whether a row not read yet is among the rows
    // at all, in place of the opening statement: one that gives the same
    // rows and that the engine answers for one row without building them
    // all. Cleared by each opening.
    void setRowQuestion(const SqlStatement& statement) { rowQuestion_ = statement; }

    // --- values --------------------------------------------------------
    // Of the current row; in Edit and Insert state the edit buffer.
    QVariant value(int field) const;
    QVariant value(const QString& name) const;
    QString text(int field) const; // the value as text, NULL as empty
    QString text(const QString& name) const;
    bool isNull(int field) const;
    // Of any row, as stored (the models read these).
    QVariant valueAt(int row, int field) const;
    QString textAt(int row, int field) const;
    // Only in Edit or Insert state and for fields that are not read-only.
    bool setValue(int field, const QVariant& value);
    bool setValue(const QString& name, const QVariant& value);
    // The text converted by the field's type; an empty text is NULL for a
    // field that is not text and the empty text for a text field.
    bool setText(int field, const QString& text);
    bool setText(const QString& name, const QString& text);
    bool isModified() const { return modified_; }

    // --- editing -------------------------------------------------------
    State state() const { return state_; }
    bool edit();
    bool append();
    bool post();
    void cancel();
    bool deleteRow();
    // Drops the current row from the rows held without touching the database:
    // for a row that a statement of the caller has moved or deleted.
    bool forgetCurrentRow();

    // --- client sort ---------------------------------------------------
    // "NAMN", "NAMN DESC", "ENAMN, FNAMN DESC"; empty restores the read order.
    // Texts sort under the Swedish collation, NULL first. False for an unknown field.
    QString sort() const { return sort_; }
    bool setSort(const QString& sortText);

    static QString valueText(const QVariant& value, FieldType type);

signals:
    void reset();                  // opened, closed, refreshed, sorted; currentRowChanged follows
    void fieldsChanged();          // order, labels, visibility, widths
    void rowChanged(int row);
    void rowInserted(int row);
    void rowsAppended(int first, int last); // read from the cursor
    void rowRemoved(int row);
    void currentRowChanged(int row);
    void stateChanged(Dataset::State state);

private:
    // Rows read from SQLite's own statement or MariaDB's client library are
    // kept as the engine gave them, a block of rows in one buffer
    // (PackedRows), and become QVariant values only when they are read; a
    // row written here holds its values.
    struct PackedRows;
    struct Row {
        QVector<QVariant> values; // by field; empty while the row is packed
        const PackedRows* packed = nullptr; // the block holding the row as read
        int packedAt = 0; // the row's first cell in the block (its columns follow in the cursor's order)
        int readOrder = 0;
        bool fromCursor = false; // read from the engine (not appended here)
    };

    bool checkBrowseMode();
    bool setCurrent(int row);
    bool fail(const QString& error);
    QVariant valueOf(const Row& row, int field) const;
    QVector<QVariant> valuesOf(const Row& row) const;
    bool writeRow(const QVector<QVariant>* original, const QVector<QVariant>& values, QVector<QVariant>* written);
    bool deleteFromDatabase(const Row& row);
    bool findUpdateTable(const QString& requested);
    SqlStatement rowCondition(const QVector<QVariant>& values, bool* usable) const;
    bool runSingleRow(const SqlStatement& statement, const SqlStatement& countCheck);
    void clearAll();
    bool runSelect(const QSqlDatabase& db, const SqlStatement& select, bool readFields);
    int readRows(int count);
    bool nextRow(Row& row, PackedRows** block, int rowsWanted, bool* failed);
    void takeCursor(std::unique_ptr<QSqlQuery> query, const QSqlRecord* record = nullptr);
    void finishReading();
    SqlStatement orderedStatement(const QString& orderBy) const;
    QString engineOrderBy(const QString& sortText) const;
    bool sortInEngine(const QString& sortText);
    int readingChunk() const;
    bool rowInStatement(const QList<int>& indexes, const QVariantList& values) const;
    bool rowMatches(int row, const QList<int>& indexes, const QVariantList& values, LocateOptions options) const;
    int findRow(const QList<int>& indexes, const QVariantList& values, LocateOptions options, bool readOn = true);
    bool locateRow(const QString& fieldNames, const QVariantList& values, LocateOptions options, bool readOn);
    static QSet<Dataset*>& openCursors();
    void suspendReading();
    bool resumeReading();
    void rowLeaves(int row);
    bool fromReading(const Row& row) const;
    void rowWritten(int row, bool edited);
    QString heldKey(const Row& row) const;

    QString connectionName_;
    SqlStatement statement_;
    SqlStatement rowQuestion_; // asked in place of statement_ whether a row is among its rows
    QString updateTable_;
    QByteArray resultColumns_; // the server's description of the opening result's columns (Dialect::resultColumns)
    QStringList keyFields_;
    QVector<int> columnOf_; // field index -> column of the update table (-1: none)
    QVector<int> resultColumn_; // field index -> column of the cursor's rows
    std::unique_ptr<QSqlQuery> cursor_; // the rows not read yet; null once all are
    // On SQLite the rows after the first are stepped here on the driver's own
    // statement: the driver would turn every text into UTF-16 in the engine,
    // then copy it into its row cache and out again.
    sqlite3_stmt* sqliteRows_ = nullptr; // owned by cursor_
    bool stepping_ = false; // the driver has read its first row: the rest are stepped here
    int precision_ = 0; // the cursor's QSql::NumericalPrecisionPolicy, as the driver reads a float
    // On MariaDB the values of a text result's row are read here from the
    // driver's row (its lengths found once a row, a date and time made
    // without parsing it as a text), as the driver converts them; a kind of
    // value the driver reads otherwise is read through it.
    void* mySqlRows_ = nullptr; // the driver's MYSQL_RES, owned by cursor_
    void* mySqlBound_ = nullptr; // the driver's MYSQL_STMT of a result with bound values, owned by cursor_
    QVector<int> mySqlKinds_; // result column -> how its values are read (of mySqlRows_ or mySqlBound_)
    QVector<QMetaType> mySqlTypes_; // result column -> the type the driver gives its values
    // An idle SQLite cursor is closed (its read lock would keep every other
    // connection from writing) and opened again past the rows read when more are wanted.
    SqlStatement reading_; // the statement the rows come from (with its ORDER BY)
    bool suspended_ = false;
    int readFromEngine_ = 0; // rows of reading_ read
    int goneFromEngine_ = 0; // of those, rows deleted or dropped here
    int pageLimit_ = 0; // rows asked for by the page read now; 0: one cursor over every row
    bool firstSelectOnly_ = false; // the page read now is of the first select of a union alone
    // Once the first select of such a union gave all its rows: the other
    // selects, which reading goes on with, and the read order of their first
    // row (a row read before is none of theirs).
    SqlStatement afterFirstSelect_;
    int afterFirstSelectFrom_ = 0;
    // Once this dataset wrote a row while others wait: the keys of the rows
    // held, which reading on passes over, and the edits since the last read
    // that may have moved a row across the place reading stands at.
    std::optional<QSet<QString>> held_;
    QVector<int> heldKeyFields_;
    int shiftedByEdits_ = 0;
    int readInPage_ = 0;
    QTimer* idleTimer_ = nullptr;
    int fetchChunk_ = 0;
    bool announceRows_ = true;
    QList<DatasetField> fields_;
    QList<Row> rows_;
    std::vector<std::unique_ptr<PackedRows>> packedRows_; // the blocks the rows read refer to
    QVector<QVariant> buffer_;
    int current_ = -1;
    int nextReadOrder_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    bool inMemory_ = false;
    bool readOnly_ = false;
    State state_ = State::Inactive;
    QString sort_;
    QString lastError_;
    // Appends of many rows run one prepared INSERT again.
    struct InsertCache;
    std::unique_ptr<InsertCache> insert_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)

// The in-memory recordset of the import wizard and the main window: the query
// dataset becomes an empty in-memory dataset with fields copied from source
// (options Fields, NotFields: ";"- or TAB-lists) and added (FixedFields:
// entries "name" or "name=Type=Integer|Size=40" with Type Integer, Float,
// DateTime or Text, else a text of Size characters, default 100).
bool CreateMemoryRecordset(const Dataset* source, Dataset& query, const QString& options);

// One page of the rows of a statement (offset 0: the first count rows) for
// an engine that takes LIMIT. A UNION ALL gets the limit in each of its
// selects as well (each its ORDER BY), since MariaDB builds the whole union
// before the first row otherwise; the rows are the same.
SqlStatement PagedStatement(const SqlStatement& statement, int count, int offset);

// The first page (count rows) of a UNION ALL without an order of the whole
// union, read from its first select alone: the rows come in the order of
// the selects, so a page the first select fills needs nothing of the others,
// and a page it does not fill goes on at the rows read (PagedStatement).
// An empty statement for any other statement.
SqlStatement FirstSelectPage(const SqlStatement& statement, int count);

// The statement a paged reading sends for its first page (count rows): the
// first select's page of such a union (*firstSelectOnly true), else the
// statement's own first page.
SqlStatement FirstPageStatement(const SqlStatement& statement, int count, bool* firstSelectOnly = nullptr);

// The selects of such a union after its first: once the first select's rows
// are all read, the rest of the union's rows are theirs. An empty statement
// for any other statement.
SqlStatement UnionAfterFirstSelect(const SqlStatement& statement);

// The selects of a top-level UNION ALL, each with its values, without an
// order of the whole union (which only sorts their rows); the statement
// alone for any other statement, or one with a limit of the whole.
QList<SqlStatement> UnionSelects(const SqlStatement& statement);
