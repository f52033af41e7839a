#pragma once
// The list job: a series of records printed page by page, driven by its
// caller in steps (begin, one row per record, end or abort). A list layout
// (".vml") draws one table row per record under the column titles, which are
// drawn again on every page; any other layout is repeated per record, row
// after row and optionally in columns, under its template sheet. Pages go to
// the current printer, to PDF or to the preview window one page at a time.
//
// A caller's loop:
//
//     ListJobRun job;
//     job.table.columns = { {"Namn", "Företag"}, {"160", "120"}, {"-1", "-1"}, {} };
//     if (!PrintListJob(job, file, output, ListJobBegin, -1, -1, records.size(), 0, -1, -1, 100, 0, 0, &error))
//         return;                                   // missing layout, PDF dialog cancelled, ...
//     for (const Record& r : records) {
//         job.record.values.clear();
//         SetPrintValueIn(job.record.values, "Namn", r.name);     // each cell under its column title
//         SetPrintValueIn(job.record.values, "Företag", r.company);
//         PrintListJob(job, {}, output, ListJobRow, -1, -1, records.size(), 0, -1, -1, 100, 0, 0);
//         if (job.previewDone)                      // the user closed the preview
//             break;
//     }
//     PrintListJob(job, {}, output, ListJobEnd, -1, -1, records.size(), 0, -1, -1, 100, 0, 0);
//
// RunListJob does exactly that with a record callback. For a preview that
// may print, set previewMayPrint first and run the series again with output
// 2 when previewPrintChosen is set afterwards.
//
// The job's state lives in the caller's ListJobRun between the steps. A
// faulty layout met in a step ends the job cleanly (printer document
// aborted, no PDF written) and later steps of that job do nothing.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

#include "engine.h"

#include "layout/layout.h"

#include <memory>

enum ListJobStep : int {
    ListJobBegin = 1,
    ListJobRow = 2,
    ListJobEnd = 3,
    ListJobAbort = 4,
};

// The columns of the table, set by the caller before the job: one item per
// column. The titles also name each row's cell values in the row's record. Widths in quarter millimetres; aligns "-1" left, "0" centred, "1"
// right; rowColors the text colour (a Windows colour number) per column for
// the current row, an empty item keeping the table's text colour. A row
// whose print value "SumInfo" is set prints only that text, right-aligned
// against the table's right edge; one whose "RowInfo" is set prints only that
// text in the first column. Callers clear both for ordinary rows.
struct ListTableColumns {
    QStringList titles;
    QStringList widths;
    QStringList aligns;
    QStringList rowColors;
};
struct ListTableState {
    ListTableColumns columns;
    // The layout line of the table object (typ "lob") of the job's layout.
    LayoutLine tableLine;
};

// A list print job, held by its caller from its begin to its end; destroyed
// unended, its document is aborted.
class ListJobRun {
public:
    ListJobRun();
    ~ListJobRun();
    ListJobRun(const ListJobRun&) = delete;
    ListJobRun& operator=(const ListJobRun&) = delete;

    // The columns, set before the begin step; the begin step sets the table
    // line from the layout.
    ListTableState table;
    // The row's record, filled by the caller before each row step.
    PrintRecord record;
    // The preview offers its print button.
    bool previewMayPrint = false;
    // Problems are kept in problems only, not shown in boxes.
    bool quietProblems = false;

    // Set by the job: the preview has ended (closed or print chosen) and
    // callers stop feeding rows; it stays set until the next preview begins.
    bool previewDone = false;
    // The user chose print in the preview (and may).
    bool previewPrintChosen = false;
    QStringList problems;

    struct State;
    std::unique_ptr<State> state;
};

// Draws the table on the job's canvas: row -1 the frame, lines and titles,
// else the row's cells from the job's record (the row's number on the page
// from 0). Offsets in millimetres. A faulty table line throws LayoutError.
void DrawListTable(const ListTableState& table, PrintJob& job, int row, double xOffsetMm, double yOffsetMm);

// The table's rows per page as the drawing computes them (at the job's
// density and zoom): rco when the line has it, else as many as fit the box.
int ListTableRows(const LayoutLine& tableLine, const PrintJob& job);

// output 1 preview, 2 the current printer (PDF when the printer selected is
// named "PDF"), 6 PDF (PdfSettings). pageNo, pageCount, rowsPerPage, columns:
// -1 or explicit values; recordCount -1 when unknown; orientation 0
// automatic, 1 portrait, 2 landscape; zoom in percent; left, top in
// millimetres. fileName may be empty on the row, end and abort steps (the
// begin step's layout is kept). False with the reason when the step printed
// nothing: a missing layout (also shown in a box), no job running, a
// cancelled PDF dialog, a faulty layout.
bool PrintListJob(ListJobRun& job, const QString& fileName, int output, int step, int pageNo, int pageCount,
    int recordCount, int orientation, int rowsPerPage, int columns, double zoom, double left, double top,
    QString* error = nullptr);

// Begin, one row per record while nextRecord(record) puts a record into the
// job's record and returns true, and end; rows stop when the preview is
// done. output, recordCount and orientation as for PrintListJob; the other
// arguments take their defaults.
bool RunListJob(ListJobRun& job, const QString& fileName, int output, int recordCount, int orientation,
    const std::function<bool(PrintRecord&)>& nextRecord, QString* error = nullptr);

// Shows one preview page (print button when showPrint, "Nästa sida >" when
// showNext) and returns 6 print, 4 next page or 2 close. Installed by
// printing/ui; without one a page is not shown and the preview ends.
using ListPageShower = int (*)(QImage& page, bool showPrint, bool showNext);
void SetListPageShower(ListPageShower shower);

// The first line whose typ is "lob"; empty when none.
LayoutLine FindListObjectLine(const Layout& layout);
// hei and wid of the first csz line (zoom-scaled), 0 when there is none.
double CardLayoutHeight(const Layout& layout, double zoom);
double CardLayoutWidth(const Layout& layout, double zoom);
