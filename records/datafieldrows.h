#pragma once
// The rows of the data-field editor and what its OK makes of them: columns
// added or resized, caption and visibility records. Kept apart from the
// widgets so that the outcome can be checked without a dialog.
#include <QList>
#include <QString>

#include <functional>

#include "records/datafieldcolumns.h"

class Dataset;

struct DataFieldRow {
    QString caption;
    QString name;         // empty for the separator row
    QString typeName;     // Swedish type name
    QString size;         // empty for built-in fields without a size
    QString fieldRecord;  // as read when the editor opened; empty for a new field
    QString editedRecord; // empty while the row is unchanged
    bool checked = false;
    bool system = false;
    bool builtIn = false;

    bool isSeparator() const { return name.isEmpty(); }
    bool isNew() const { return fieldRecord.isEmpty() && !name.isEmpty(); }
};

// Built-in fields (TAB list; none: no block and no separator), then "-",
// then the other columns; system fields (";" list) only when shown, last.
QList<DataFieldRow> DataFieldRowsOf(const Dataset& dataset, const QString& builtInFields,
                                    const QString& systemFields, bool showSystemFields);
QList<DataFieldRow> SystemFieldRowsOf(const Dataset& dataset, const QString& systemFields);

// "Extra" followed by one more than the highest N of the rows named "Extra"N.
QString NextExtraFieldName(const QList<DataFieldRow>& rows);

// A row after a field edit: keeps the edited record only while it differs
// from the field record.
void ApplyEditedRecord(DataFieldRow& row, const QString& editedRecord);

// The new row "Nytt" makes of an edited record.
DataFieldRow NewDataFieldRow(const QString& editedRecord);

struct DataFieldOutputs {
    QString captions;    // column=caption
    QString visibility;  // column=1 / column=0
    QString added;       // TAB list
    QString resized;     // TAB list
    bool columnsChanged = false;
    QString fieldOrder;  // from the input-field arrangement
};

using DataFieldAlterer
    = std::function<bool(const QString& table, const QString& column, int size, ColumnChange change, QString* error)>;

// The columns of a visit table change in all three visit tables; any other
// table alone.
DataFieldAlterer DatabaseDataFieldAlterer(const QSqlDatabase& db);

// What "OK" does. A column that cannot be changed is reported (its error in
// a box) and left out of the lists; a new column that was never made also
// leaves no caption or visibility behind.
DataFieldOutputs ApplyDataFieldRows(const QList<DataFieldRow>& rows, const QString& defaultTable,
                                    const DataFieldAlterer& alter);
