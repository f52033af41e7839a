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
// It is made of three parts: the rows it holds (DatasetRows), the reader
// that fills them from the engine (DatasetReader, with a row reader of each
// engine) and the editor that writes a changed row back to the update table
// (DatasetEditor, which tells how a write touches exactly one row). The
// dataset keeps the cursor, the edit buffer, the sort and locate.
//
// A dataset opened from a join, a grouping or an expression list has no update
// table and is read-only; an in-memory dataset (openInMemory) keeps its changes
// in memory. Not thread-safe: one thread per dataset.
#include <QFlags>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "data/dataseteditor.h"
#include "data/datasetreader.h"
#include "data/datasetrows.h"
#include "data/fieldtype.h"
#include "data/sqlstatement.h"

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
    void setFetchChunk(int rows) { reader_.setFetchChunk(rows); }
    int fetchChunk() const { return reader_.fetchChunk(); }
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
    QString updateTable() const { return editor_.table(); }
    QStringList keyFields() const { return editor_.keyFields(); }
    QSqlDatabase database() const;
    QString lastError() const { return lastError_; }

    // --- fields --------------------------------------------------------
    int fieldCount() const { return int(data_.fields.size()); }
    const DatasetField& field(int index) const { return data_.fields.at(index); }
    const QList<DatasetField>& fields() const { return data_.fields; }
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
    int rowCount() const { return int(data_.rows.size()); } // the rows read
    bool isEmpty() const { return data_.rows.isEmpty(); }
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
    bool checkBrowseMode();
    bool setCurrent(int row);
    bool fail(const QString& error);
    void clearAll();
    int readRows(int count);
    SqlStatement orderedStatement(const QString& orderBy) const;
    QString engineOrderBy(const QString& sortText) const;
    bool sortInEngine(const QString& sortText);
    bool rowInStatement(const QList<int>& indexes, const QVariantList& values) const;
    bool rowMatches(int row, const QList<int>& indexes, const QVariantList& values, LocateOptions options) const;
    int findRow(const QList<int>& indexes, const QVariantList& values, LocateOptions options, bool readOn = true);
    bool locateRow(const QString& fieldNames, const QVariantList& values, LocateOptions options, bool readOn);
    bool dropCurrentRow();

    // Declared in this order: the reader and the editor work on the rows.
    DatasetRows data_;
    DatasetReader reader_;
    DatasetEditor editor_;
    QString connectionName_;
    SqlStatement statement_;
    SqlStatement rowQuestion_; // asked in place of statement_ whether a row is among its rows
    QByteArray resultColumns_; // the server's description of the opening result's columns (Dialect::resultColumns)
    bool announceRows_ = true;
    QVector<QVariant> buffer_;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    bool inMemory_ = false;
    bool readOnly_ = false;
    State state_ = State::Inactive;
    QString sort_;
    QString lastError_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)

// The in-memory recordset of the import wizard and the main window: the query
// dataset becomes an empty in-memory dataset with fields copied from source
// (options Fields, NotFields: ";"- or TAB-lists) and added (FixedFields:
// entries "name" or "name=Type=Integer|Size=40" with Type Integer, Float,
// DateTime or Text, else a text of Size characters, default 100).
bool CreateMemoryRecordset(const Dataset* source, Dataset& query, const QString& options);
