#pragma once
// The rows a dataset holds and the fields they have: what its reader fills,
// its editor writes back and its cursor moves over. A row read from SQLite's
// own statement or MariaDB's client library stays as the engine gave it, in
// a block of rows (PackedRows), and becomes QVariant values only when one is
// read; a row written here holds its values.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

#include "data/fieldtype.h"

struct PackedRows;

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

struct DatasetRow {
    QVector<QVariant> values; // by field; empty while the row is packed
    const PackedRows* packed = nullptr; // the block holding the row as read
    int packedAt = 0; // the row's first cell in the block (its columns follow in the cursor's order)
    int readOrder = 0;
    bool fromCursor = false; // read from the engine (not appended here)
};

struct DatasetRows {
    DatasetRows();
    ~DatasetRows();
    DatasetRows(const DatasetRows&) = delete;
    DatasetRows& operator=(const DatasetRows&) = delete;

    QList<DatasetField> fields;
    QVector<int> resultColumn; // field index -> column of the cursor's rows
    QList<DatasetRow> rows;
    std::vector<std::unique_ptr<PackedRows>> blocks; // the blocks the rows read refer to
    int nextReadOrder = 0;
    // Of the rows dropped last: their first block, emptied, whose memory the
    // next reading fills (a list opened anew takes no allocation for its
    // first rows), and the bytes a row took, the next reading's guess.
    std::unique_ptr<PackedRows> spareBlock;
    qsizetype lastBytesPerRow = 0;

    int fieldIndex(const QString& name) const; // ignoring case; -1 when absent
    QVariant valueOf(const DatasetRow& row, int field) const;
    QVector<QVariant> valuesOf(const DatasetRow& row) const;
    // The text of a packed text value (the null text of NULL), straight from
    // its block; false for a row of values or a value that is not a text.
    bool packedText(const DatasetRow& row, int field, QString* text) const;
    // Drops the rows and their blocks (the first kept as the spare block); the fields stay.
    void clearRows();
};
