/*
 * Turns fields and rows into text records of names and values, and puts a record's values back
 * into a row. Records are built by passing the text so far through a setter that returns it with
 * the next entry, while lists of fields are joined by tabs. Questions about a table's columns are
 * answered by a select that matches no row. Most functions report failure as an empty string or
 * false, the same answer as for nothing found, so callers can't tell these apart.
 */
#include "rowrecords.h"

#include "dataset.h"
#include "dialect.h"
#include "sqltoolbox.h"

#include "foundation/paths.h"
#include "foundation/records.h"

#include <QFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {


// Replaces tabs in a value with semicolons, so "a\tb" is stored as "a;b". Nothing turns them back
// when the record is read.
QString recordValue(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(';'));
    return text;
}

QString setEntry(const QString& record, const QString& name, const QString& value, bool keepEmpty)
{
    return keepEmpty ? SetRecordValueKeepEmpty(name, recordValue(value), record)
                     : SetRecordValue(name, recordValue(value), record);
}

} // namespace

// --- field information -----------------------------------------------------

QString FieldInfo(const DatasetField& field, bool simpleOnly)
{
    const int code = int(field.type);
    // The short form is the bare type name, not a record with one entry.
    if (simpleOnly)
        return SimpleFieldTypeNameEng(code);
    QString r;
    r = SetRecordValue(QStringLiteral("FieldName"), field.name, r);
    r = SetRecordValue(QStringLiteral("FieldTypeInt"), QString::number(code), r);
    r = SetRecordValue(QStringLiteral("FieldType"), FieldTypeNameSwe(code), r);
    r = SetRecordValue(QStringLiteral("FieldTypeSimple"), SimpleFieldTypeNameSwe(code), r);
    r = SetRecordValue(QStringLiteral("FieldTypeEng"), FieldTypeNameEng(code), r);
    r = SetRecordValue(QStringLiteral("FieldTypeSimpleEng"), SimpleFieldTypeNameEng(code), r);
    // A size of zero or less leaves the entry out, while FieldDataSize below is written for every
    // field.
    if (field.size > 0)
        r = SetRecordValue(QStringLiteral("FieldSize"), QString::number(field.size), r);
    r = SetRecordValue(QStringLiteral("FieldDataSize"), QString::number(field.dataSize()), r);
    r = SetRecordValue(QStringLiteral("FieldDisplayLabel"), field.label(), r);
    r = SetRecordValue(QStringLiteral("FieldVisible"), field.visible ? QStringLiteral("1") : QStringLiteral("0"), r);
    r = SetRecordValue(QStringLiteral("FieldTable"), field.origin, r);
    return r;
}

QString FieldInfoByName(const QString& fieldName, const Dataset& dataset, bool simpleOnly)
{
    const int i = dataset.fieldIndex(fieldName);
    return i < 0 ? QString() : FieldInfo(dataset.field(i), simpleOnly);
}

// Entries are "name", "name=label" or "name=info"; withCaptions wins when both flags are set. The
// filter lists simple English type names, compared without regard to case, and an empty filter
// lets every field through.
QString DatasetFieldList(const Dataset& dataset, bool withCaptions, const QString& typeFilter, bool withInfo)
{
    const QStringList filter = FieldNameListItems(typeFilter);
    QStringList entries;
    for (const DatasetField& f : dataset.fields()) {
        if (!filter.isEmpty() && !FieldNameListHas(filter, SimpleFieldTypeNameEng(int(f.type))))
            continue;
        // The info is a record of its own, so its tabs become semicolons to keep it within one
        // entry of the tab-separated list.
        if (withCaptions)
            entries << f.name + QLatin1Char('=') + f.label();
        else if (withInfo)
            entries << f.name + QLatin1Char('=') + TabsToSemicolons(FieldInfo(f, false));
        else
            entries << f.name;
    }
    return entries.join(QLatin1Char('\t'));
}

bool ColumnExists(const QString& column, const QString& table, const QSqlDatabase& db)
{
    // The table's name becomes part of the SQL text, so it goes in quoted by the connection's
    // dialect; a name the dialect returns empty ends the check before any SQL runs.
    const QString quoted = Dialect::of(db).quoteIdentifier(table);
    if (quoted.isEmpty())
        return false;
    QSqlQuery q;
    // The condition is never true, so the result brings the columns without reading rows. A
    // statement that can't be opened also answers false.
    if (!OpenSql(SqlStatement(QStringLiteral("select * from %1 where 1 = 2 ").arg(quoted)), db, q))
        return false;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool DatasetHasField(const QString& fieldName, const Dataset* dataset)
{
    return dataset && dataset->hasField(fieldName);
}

QString TextFieldNamesOfDataset(const Dataset& dataset)
{
    QStringList names;
    for (const DatasetField& f : dataset.fields()) {
        if (IsTextFieldType(int(f.type)))
            names << f.name;
    }
    return names.join(QLatin1Char('\t'));
}

QString TextFieldNamesOfTable(const QString& table, const QSqlDatabase& db)
{
    const QString quoted = Dialect::of(db).quoteIdentifier(table);
    if (quoted.isEmpty())
        return QString();
    // A Dataset is opened here rather than a plain query because the choice of text fields needs
    // the field types it works out.
    Dataset dataset;
    if (!dataset.open(db, SqlStatement(QStringLiteral("select * from %1 where 1 = 2").arg(quoted)), table))
        return QString();
    return TextFieldNamesOfDataset(dataset);
}

// Finds the table by text search, not by parsing: the word after the last " from ", in any case,
// up to the next blank. Of "select a from Orders where x = 1" the 6 characters of " from " are
// skipped and "Orders" is left. Without that blank the result is empty, as it is for a dataset in
// memory.
QString TableNameOfQuery(const Dataset* dataset)
{
    if (!dataset || dataset->isInMemory())
        return QString();
    const QString text = dataset->statementText();
    const qsizetype from = text.lastIndexOf(QLatin1String(" from "), -1, Qt::CaseInsensitive);
    if (from < 0)
        return QString();
    const QString after = text.mid(from + 6);
    const qsizetype blank = after.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return QString();
    return after.left(blank).trimmed();
}

// --- row records -------------------------------------------------------------

QString RowToRecord(const Dataset* dataset, bool keepEmpty)
{
    // Needs an open dataset standing on a row; otherwise the record is empty.
    if (!dataset || !dataset->isActive() || dataset->currentRow() < 0)
        return QString();
    QString record;
    for (int i = 0; i < dataset->fieldCount(); ++i)
        record = setEntry(record, dataset->field(i).name, dataset->text(i), keepEmpty);
    return record;
}

QString QueryFirstRow(const SqlStatement& statement, const QSqlDatabase& db, bool keepEmpty)
{
    QSqlQuery q;
    if (!OpenSql(statement, db, q) || !q.next())
        return QString();
    const QSqlRecord fields = q.record();
    QString record;
    for (int i = 0; i < fields.count(); ++i) {
        // No Dataset is at hand, so the field type is derived from the column's metatype, and
        // valueText then makes the text by that type.
        const QString text = Dataset::valueText(q.value(i), FieldTypeOfMetaType(fields.field(i).metaType()));
        record = setEntry(record, fields.fieldName(i), text, keepEmpty);
    }
    return record;
}

QString QueryFirstRowFmt(const QString& format, const QVariantList& arguments, bool keepEmpty, const QSqlDatabase& db)
{
    return QueryFirstRow(SqlFromFormat(format, arguments), db, keepEmpty);
}

bool SetFieldFromRecord(Dataset& dataset, const QString& fieldName, const QString& record, const QString& defaultText)
{
    // A key present in the record wins even when its value is empty; the default serves only when
    // the key is missing. With neither a key nor a default the field stays as it was and the
    // result is false.
    if (RecordHasKey(fieldName, record) && dataset.hasField(fieldName))
        return dataset.setText(fieldName, GetRecordValue(fieldName, record));
    if (!defaultText.isEmpty())
        return dataset.hasField(fieldName) && dataset.setText(fieldName, defaultText);
    return false;
}

// Walks the destination's fields and matches the source's by name, so the order of fields may
// differ. An empty onlyList means all fields, and exceptList wins over it: only "Id;Name" with
// except "Id" copies Name alone. The result is true however many fields were copied.
bool CopyRowFields(const Dataset& source, Dataset& destination, const QString& onlyList, const QString& exceptList)
{
    const QStringList only = FieldNameListItems(onlyList);
    const QStringList except = FieldNameListItems(exceptList);
    for (int i = 0; i < destination.fieldCount(); ++i) {
        const QString& name = destination.field(i).name;
        if (destination.isFieldReadOnly(i) || (!only.isEmpty() && !FieldNameListHas(only, name)) || FieldNameListHas(except, name))
            continue;
        const int from = source.fieldIndex(name);
        // A field the source lacks keeps the value it has in the destination.
        if (from < 0)
            continue;
        destination.setValue(i, source.value(from)); // a refusing field is skipped
    }
    return true;
}

bool SaveBlobToFile(const Dataset& dataset, const QString& fieldName, const QString& fileName, QString* error)
{
    const int i = dataset.fieldIndex(fieldName);
    if (i < 0) {
        if (error)
            *error = QStringLiteral("No field %1").arg(fieldName);
        return false;
    }
    const QVariant value = dataset.value(i);
    // Byte arrays are written unchanged and any other value as its text in UTF-8; a NULL gives an
    // empty file.
    const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    QFile file(ResolvePath(fileName));
    // Truncating keeps the tail of a longer old file from staying behind the new bytes, and a
    // short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

// Accepts semicolons and tabs alike: "Id; Name;\tCity" gives Id, Name and City, the empty part
// between the two separators being dropped.
QStringList FieldNameListItems(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\t'), QLatin1Char(';'));
    QStringList out;
    for (const QString& item : t.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << item.trimmed();
    return out;
}

// An empty list has no name in it, so callers for which empty means all must test for that first.
bool FieldNameListHas(const QStringList& list, const QString& name)
{
    for (const QString& item : list) {
        if (item.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
