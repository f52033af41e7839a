#pragma once
// Where a report's rows go: a TAB-separated text file, a workbook, a list
// through a list layout (".vml"), label sheets through a label layout
// (".vme") or one card through a card layout (".vmb").
//
// The files are written through a temporary file renamed over the target,
// so a failed output leaves no half file behind; every output says why it
// failed, and the caller keeps its dialog open.
//
// Text file: Windows-1252, lines ending CR LF; the first line the captions
// of the visible fields in field order, TAB between them; then one line per
// row. A TAB inside a value is written as ";", a line break as a blank.
//
// Workbook: an ".xlsx" file with one sheet "Data", the field names in bold
// in row 1 and the columns as wide as the fields' display widths; then the
// rows' texts. A name ending in ".xls" (the older kind) gets the ".xlsx"
// workbook under the same name with ".xlsx" as its extension.
//
// The printed outputs offer every row's values and the four report values
// "Rapportnamn", "Antal poster", "Dagens datum" and "Dagens datum och tid".
#include <QDateTime>
#include <QString>
#include <QStringList>

class Dataset;

struct ReportOutputContext {
    QString reportName;
    QString fieldCaptions; // field=caption TAB record
    QString columnWidths;  // the report's own widths
    QString gridWidths;    // the main grid's widths
    QDateTime now;         // for the report values
};

// The name a workbook is written under: ".xls" becomes ".xlsx".
QString ReportWorkbookFileName(const QString& chosen);
bool IsReportWorkbookName(const QString& fileName); // ".xls" or ".xlsx", ignoring case

// The text of one value as the files write it.
QString ReportCellText(QString text);

bool SaveReportText(const QString& fileName, Dataset& rows, const ReportOutputContext& context,
                    QString* error = nullptr);
bool SaveReportWorkbook(const QString& fileName, Dataset& rows, QString* error = nullptr);
// The workbook for an ".xls"/".xlsx" name, else the text file; *written
// gets the file actually written.
bool SaveReportFile(const QString& fileName, Dataset& rows, const ReportOutputContext& context,
                    QString* written = nullptr, QString* error = nullptr);

// The four report values as name TAB value lines.
QStringList ReportValues(const ReportOutputContext& context, int rowCount);

// output 1 preview (printing from it on request), 2 printer, 6 PDF (the print
// job's "Filename"). printer: empty for the current one.
bool PrintReportList(int output, const QString& printer, const QString& layoutFile, Dataset& rows,
                     const ReportOutputContext& context, QString* error = nullptr);
bool PrintReportLabels(int output, const QString& printer, const QString& layoutFile, Dataset& rows,
                       const ReportOutputContext& context, QString* error = nullptr);
bool PrintReportCard(int output, const QString& printer, const QString& layoutFile, Dataset& rows,
                     const ReportOutputContext& context, QString* error = nullptr);
