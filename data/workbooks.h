#pragma once
// Workbooks and Paradox tables as import sources (importsource.h).
//
// A workbook is read whole, every worksheet a table named by the sheet:
// ".xlsx" files from their XML parts (shared strings, inline strings,
// numbers, booleans, and the number formats that make a number a date or a
// time), ".xls" files (the binary form) through FreeXL. Which form a file
// has is told by its first bytes, not its extension, since workbooks are
// often saved under the other one. With "FieldNamesIncluded" "1" the
// first row of a sheet names its columns; without, the columns are "F1",
// "F2"... (delimitedtext.h names them either way). Rows with no value at all
// are left out. Cells come as texts: a whole number without decimals, other
// numbers with up to 15 digits and the decimal sign of the regional
// settings, dates "yyyy-mm-dd", times "hh:nn", date-times "yyyy-mm-dd hh:nn"
// (with seconds when the cell has them), booleans "True" and "False".
//
// A Paradox table (".db", with its memo file ".mb" beside it when there is
// one) is read through pxlib with its field types, texts converted from the
// table's code page.
//
// A file that is no such workbook or table, or is damaged, is refused with
// a reason; nothing is guessed from it.
#include <QList>
#include <QString>

#include "data/delimitedtext.h"

struct WorkbookSheet {
    QString name;
    DelimitedTable table;
};

bool ReadWorkbook(const QString& path, const QString& options, QList<WorkbookSheet>& sheets, QString* error = nullptr);

// The import sources' reader of ".db" files.
bool ReadParadoxImportTable(const QString& path, const QString& options, DelimitedTable& table,
                            QString* error = nullptr);
