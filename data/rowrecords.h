#pragma once
// Field information and row records: the fields of a dataset described in
// Swedish and English, and dataset rows moved to and from TAB key=value
// records, the form in which the subsystems hand rows to each other.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "data/sqlstatement.h"

class Dataset;
struct DatasetField;

// --- field-name lists -------------------------------------------------------

// The items of a field-name list typed with ";" or TAB, trimmed, empty ones
// skipped; and whether a list names a field (ignoring case).
QStringList FieldNameListItems(const QString& text);
bool FieldNameListHas(const QStringList& list, const QString& name);

// --- field information -----------------------------------------------------

// The field information record (FieldName, FieldTypeInt, FieldType,
// FieldTypeSimple, FieldTypeEng, FieldTypeSimpleEng, FieldSize, FieldDataSize,
// FieldDisplayLabel, FieldVisible, FieldTable); with simpleOnly just the
// simple English type name.
QString FieldInfo(const DatasetField& field, bool simpleOnly);
QString FieldInfoByName(const QString& fieldName, const Dataset& dataset, bool simpleOnly);
// The field names joined by TAB; with captions "name=label", else with info
// "name=" and the information record with its TABs as ";". A type filter
// (";"- or TAB-list of simple English type names) skips the other fields.
QString DatasetFieldList(const Dataset& dataset, bool withCaptions, const QString& typeFilter, bool withInfo);
bool ColumnExists(const QString& column, const QString& table, const QSqlDatabase& db);
bool DatasetHasField(const QString& fieldName, const Dataset* dataset);
QString TextFieldNamesOfDataset(const Dataset& dataset);
QString TextFieldNamesOfTable(const QString& table, const QSqlDatabase& db);
// The word after the last " from " of the dataset's statement, when a blank
// follows it; empty for an in-memory dataset.
QString TableNameOfQuery(const Dataset* dataset);

// --- row records -------------------------------------------------------------

// The current row as name=value entries in field order (NULL and empty values
// left out unless keepEmpty). A TAB inside a value would end its entry, so it
// is written as ";", the record form of a TAB.
QString RowToRecord(const Dataset* dataset, bool keepEmpty);
QString QueryFirstRow(const SqlStatement& statement, const QSqlDatabase& db, bool keepEmpty);
QString QueryFirstRowFmt(const QString& format, const QVariantList& arguments, bool keepEmpty, const QSqlDatabase& db);
// The field takes the record's value for its name, else the default text when
// one is given. The dataset must be in edit or insert mode.
bool SetFieldFromRecord(Dataset& dataset, const QString& fieldName, const QString& record, const QString& defaultText);
// Fields of the destination that can be modified, are in onlyList (when
// given) and not in exceptList (TAB lists, ignoring case) take the value of
// the same-named source field; a failing field is skipped.
bool CopyRowFields(const Dataset& source, Dataset& destination, const QString& onlyList, const QString& exceptList);
bool SaveBlobToFile(const Dataset& dataset, const QString& fieldName, const QString& fileName, QString* error = nullptr);
