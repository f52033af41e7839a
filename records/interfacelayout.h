#pragma once
// The first version of the visit dialog's interface layout ("Interface.vmi"),
// generated from the person fields the data-field dialog has checked: one
// data-field line per field, 10 mm apart, each with its caption line above.
// The entry form (records/ui/interfaceform.h) reads it back by the field
// numbers written into `dat`.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The person field's number as the layout writes it: at least two digits
// ("04" for enamn, "25" for Extra5); empty for a field that has none. The
// numbers are those of records/fieldnumbers.h, so that the entry form finds
// every generated field again (Extra20 and later are numbered 100 above).
QString FieldNumberText(const QString& field);

// The layout text: the header and one line per field, each line ended by
// CR LF; lengths "0.00" with the workstation's decimal separator.
QString InterfaceLayoutText(const QStringList& fields);
// The file's bytes: the package form without pictures (text length, TAB,
// the byte FE, the Windows-1252 text).
QByteArray InterfaceLayoutBytes(const QStringList& fields);
// Writes the bytes, replacing any earlier file; false with the reason.
bool WriteInterfaceLayout(const QString& fileName, const QStringList& fields, QString* error);

// The data-field list the layout editor gets for the interface layout: one
// line "caption=number" per person field, hidden ones included, joined by
// CR LF. personFields: name=caption entries (TAB list).
QString InterfaceLayoutFieldListOf(const QString& personFields);
QString InterfaceLayoutFieldList();
