/*
 * Turns a dataset's fields into editor rows and turns the edited rows back into column changes and
 * records of what differs. A row carries its field record from the start, and an edited record
 * beside it once something has changed; comparing the two decides what is done. ApplyDataFieldRows
 * reaches the database through a function it is given, for which DatabaseDataFieldAlterer supplies
 * the version that alters real tables.
 */
#include "records/datafieldrows.h"

#include "data/dataset.h"
#include "data/fieldtype.h"
#include "data/rowrecords.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QRegularExpression>

namespace {

// Blanks around an item are ignored, but the name is compared as given, apart from case. Empty
// items are skipped, so an empty list contains nothing.
bool inTabList(const QString& name, const QString& list)
{
    for (const QString& item : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (item.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// fieldRecord is the baseline for later comparisons. system and builtIn stay false for the caller
// to set, and the empty editedRecord marks the row as unchanged.
DataFieldRow rowOf(const DatasetField& field)
{
    DataFieldRow row;
    row.caption = field.label();
    row.name = field.name;
    row.typeName = FieldTypeNameSwe(int(field.type));
    row.size = field.size > 0 ? QString::number(field.size) : QString();
    row.fieldRecord = FieldInfo(field, false);
    row.checked = field.visible;
    return row;
}

// The system list uses semicolons where inTabList expects tabs.
QString systemTabs(const QString& systemFields) { return QString(systemFields).replace(QLatin1Char(';'), QLatin1Char('\t')); }

} // namespace

QList<DataFieldRow> SystemFieldRowsOf(const Dataset& dataset, const QString& systemFields)
{
    QList<DataFieldRow> out;
    const QString system = systemTabs(systemFields);
    // Rows follow the dataset's field order, not the order of the names in the list.
    for (const DatasetField& f : dataset.fields()) {
        if (!inTabList(f.name, system))
            continue;
        DataFieldRow row = rowOf(f);
        row.system = true;
        out << row;
    }
    return out;
}

QList<DataFieldRow> DataFieldRowsOf(const Dataset& dataset, const QString& builtInFields,
                                    const QString& systemFields, bool showSystemFields)
{
    QList<DataFieldRow> out;
    const QString system = systemTabs(systemFields);
    if (!builtInFields.isEmpty()) {
        for (const DatasetField& f : dataset.fields()) {
            // A name in both lists counts as a system field and is kept out of this block, so it
            // isn't shown twice when the system rows are added.
            if (inTabList(f.name, builtInFields) && !inTabList(f.name, system)) {
                DataFieldRow row = rowOf(f);
                row.builtIn = true;
                out << row;
            }
        }
        // The separator's name stays empty; isSeparator() goes by that, and ApplyDataFieldRows
        // skips the row.
        DataFieldRow separator;
        separator.caption = QStringLiteral("-");
        out << separator;
    }
    for (const DatasetField& f : dataset.fields()) {
        if (!inTabList(f.name, builtInFields) && !inTabList(f.name, system))
            out << rowOf(f);
    }
    if (showSystemFields)
        out << SystemFieldRowsOf(dataset, systemFields);
    return out;
}

QString NextExtraFieldName(const QList<DataFieldRow>& rows)
{
    // The anchors demand digits right after "extra" and nothing more: rows Extra2, extra7 and
    // ExtraInfo give Extra8. The highest number counts, so gaps aren't filled.
    static const QRegularExpression extra(QStringLiteral("^extra(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    int highest = 0;
    for (const DataFieldRow& row : rows) {
        const QRegularExpressionMatch m = extra.match(row.name);
        if (m.hasMatch())
            highest = qMax(highest, m.captured(1).toInt());
    }
    return QStringLiteral("Extra") + QString::number(highest + 1);
}

void ApplyEditedRecord(DataFieldRow& row, const QString& editedRecord)
{
    row.caption = GetRecordValue(QStringLiteral("FieldDisplayLabel"), editedRecord);
    const int size = GetRecordInt(QStringLiteral("FieldSize"), editedRecord, 0);
    row.size = size > 0 ? QString::number(size) : QString();
    // A row edited back to its opening state drops its edited record and so causes no column
    // change. A new row's fieldRecord is empty, so its non-empty record is kept.
    row.editedRecord = editedRecord == row.fieldRecord ? QString() : editedRecord;
}

DataFieldRow NewDataFieldRow(const QString& editedRecord)
{
    DataFieldRow row;
    row.name = GetRecordValue(QStringLiteral("FieldName"), editedRecord);
    row.typeName = QStringLiteral("Text");
    row.checked = true;
    ApplyEditedRecord(row, editedRecord);
    return row;
}

DataFieldAlterer DatabaseDataFieldAlterer(const QSqlDatabase& db)
{
    // db is captured by value, so the returned function doesn't depend on the caller's variable
    // staying alive.
    return [db](const QString& table, const QString& column, int size, ColumnChange change, QString* error) {
        const bool visitTable = inTabList(table, VisitColumnTables().join(QLatin1Char('\t')));
        return ChangeDataFieldColumn(db, column, size, change, error, visitTable ? VisitColumnTables() : QStringList { table });
    };
}

DataFieldOutputs ApplyDataFieldRows(const QList<DataFieldRow>& rows, const QString& defaultTable,
                                    const DataFieldAlterer& alter)
{
    DataFieldOutputs out;
    const QString firstTable = rows.isEmpty() ? QString()
                                              : GetRecordValue(QStringLiteral("FieldTable"), rows.first().fieldRecord);
    for (const DataFieldRow& row : rows) {
        if (row.isSeparator())
            continue;
        // A new row keeps this flag until alter succeeds, so one without a usable size or table
        // also counts as never made.
        bool neverMade = row.isNew();
        if (!row.editedRecord.isEmpty() && row.editedRecord != row.fieldRecord) {
            bool isInt = false;
            int size = row.size.toInt(&isInt);
            // An empty size becomes -1, which bars the alter below: a new caption on a field
            // without a length touches no column.
            if (!isInt)
                size = -1;
            const int oldSize = GetRecordInt(QStringLiteral("FieldSize"), row.fieldRecord, 0);
            if (size >= 0 && (row.isNew() || size != oldSize)) {
                // An existing field names its own table. A new one has no such record and uses
                // defaultTable, or the first row's table when that is empty.
                QString table = row.isNew() ? QString() : GetRecordValue(QStringLiteral("FieldTable"), row.fieldRecord);
                if (table.isEmpty())
                    table = defaultTable.isEmpty() ? firstTable : defaultTable;
                if (!table.isEmpty()) {
                    const ColumnChange change = row.isNew() ? ColumnChange::Add : ColumnChange::Resize;
                    QString error;
                    if (alter(table, row.name, size, change, &error)) {
                        (row.isNew() ? out.added : out.resized) += row.name + QLatin1Char('\t');
                        out.columnsChanged = true;
                        neverMade = false;
                    } else if (!error.isEmpty()) {
                        // The loop goes on after a failure, so one column doesn't hold up the
                        // rest, and an existing field whose resize failed still gets its caption
                        // and visibility recorded.
                        InfoBox(error);
                    }
                }
            }
        }
        if (neverMade)
            continue;
        if (row.caption != GetRecordValue(QStringLiteral("FieldDisplayLabel"), row.fieldRecord))
            out.captions = SetRecordValue(row.name, row.caption, out.captions);
        const bool wasVisible = GetRecordValue(QStringLiteral("FieldVisible"), row.fieldRecord) == QLatin1String("1");
        if (row.checked && !wasVisible)
            out.visibility = SetRecordValue(row.name, QStringLiteral("1"), out.visibility);
        else if (!row.checked && wasVisible)
            out.visibility = SetRecordValue(row.name, QStringLiteral("0"), out.visibility);
    }
    return out;
}
