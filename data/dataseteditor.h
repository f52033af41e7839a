#pragma once
// Writing a dataset's rows back to its update table. Writing touches
// exactly one row. A table with a primary key is written by its key. A
// table without one names every original column value in the WHERE (bound,
// NULL as IS NULL), inside a transaction (a savepoint within the caller's
// SqlTransaction, when one is open), and the change is rolled back and
// refused unless exactly one row matched, so a change can never spread to
// look-alike rows. Auto keys are read-only and come back from the database
// after an insert; appends of many rows run one prepared INSERT again.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

#include "data/sqlstatement.h"

#include "data/datasetrows.h"

// What DatasetEditor::findTable found of a statement's table: the fields as
// it left them, the table's column of each, the table and its key.
struct DatasetTableFound {
    QString requested; // the update table asked for
    QList<DatasetField> fields;
    QVector<int> columnOf;
    QString table;
    QStringList keyFields;
    bool found = false;
};

class DatasetEditor {
public:
    explicit DatasetEditor(DatasetRows& rows);
    ~DatasetEditor();
    DatasetEditor(const DatasetEditor&) = delete;
    DatasetEditor& operator=(const DatasetEditor&) = delete;

    // No update table: nothing is written.
    void clear();
    // Finds the update table (requested, else the one table the statement
    // reads, every field a column of it): the fields take the types of its
    // columns, those that are none of its columns become read-only, and the
    // key is found. False when there is none.
    bool findTable(const QSqlDatabase& db, const QString& statementText, const QString& requested,
                   const QByteArray& resultColumns);
    // What findTable found last (its result is found), to be taken again by
    // takeFound for the same statement's fields on the same schema, without
    // asking the engine.
    std::shared_ptr<const DatasetTableFound> found(const QString& requested, bool found) const;
    bool takeFound(const DatasetTableFound& found);
    // The fields of an in-memory dataset: none is a column.
    void openInMemory();
    void moveField(int from, int to);

    const QString& table() const { return table_; }
    const QStringList& keyFields() const { return keyFields_; }

    // Writes the row: an UPDATE of the columns changed from original, or an
    // INSERT without one; *written is the row as the table holds it then
    // (its auto key and defaults read back). False with error() on a refusal.
    bool write(const QSqlDatabase& db, const QVector<QVariant>* original, const QVector<QVariant>& values,
               QVector<QVariant>* written);
    // Deletes the row holding the values.
    bool remove(const QSqlDatabase& db, const QVector<QVariant>& values);
    QString error() const { return error_; }

private:
    bool fail(const QString& error);
    SqlStatement rowCondition(const QSqlDatabase& db, const QVector<QVariant>& values, bool* usable) const;
    bool runSingleRow(const QSqlDatabase& db, const SqlStatement& statement, const SqlStatement& countCheck);

    DatasetRows& rows_;
    QString table_;
    QStringList keyFields_;
    QVector<int> columnOf_; // field index -> column of the update table (-1: none)
    QString error_;
    struct InsertCache;
    std::unique_ptr<InsertCache> insert_;
};
