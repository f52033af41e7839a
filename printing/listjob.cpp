/*
 * Prints a series of records in steps, either as rows of a table or as cards repeated down and
 * across a page, to a preview, a printer or a PDF. A job goes through PrintListJob as one begin, a
 * row step for each record and an end or abort; RunListJob drives that sequence from a callback.
 * Its position on the page, its layouts and its output device live in ListJobRun::State between
 * the steps. A page is turned when the next row arrives, not when the page fills. A LayoutError
 * from any step aborts the job and comes back as the step's error text.
 */
#include "listjob.h"

#include "cardjob.h"
#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "printeraccess.h"
#include "outputdevice.h"
#include "printout.h"
#include "printvalues.h"
#include "renderer.h"

#include "layout/layoutline.h"
#include "layout/layoutlookup.h"
#include "layout/layoutunits.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <memory>

namespace {

// The colour that stands for none.
constexpr int kNoColour = 0x1FFFFFFF;

// Shared by every job in the process. While it is null, a preview ends at its first page, since
// showPreviewPage then takes the answer 2.
ListPageShower pageShower = nullptr;

// An optional colour key: empty (or the no-colour value) gives fallback.
QColor colourOf(const LayoutLine& line, const char* key, const QColor& fallback)
{
    const QString text = line.value(QLatin1String(key));
    if (text.isEmpty())
        return fallback;
    const int value = LayoutInteger(text, key);
    return value == kNoColour ? fallback : WindowsColour(value);
}

// An index past the end reads as empty text and so gives the fallback, which lets a layout list
// fewer alignments or colours than it has titles.
int integerItem(const QStringList& items, int index, const char* what, int fallback)
{
    const QString text = items.value(index).trimmed();
    return text.isEmpty() ? fallback : LayoutInteger(text, what);
}

// Sets the font and the pen together; drawRow later takes this pen as the colour of columns
// without one of their own. It must run before tableGeometry, which centres text by the painter's
// font.
void applyTableFont(const LayoutLine& line, QPainter& painter, const PrintJob& job)
{
    QFont font(line.value(QStringLiteral("fnm")));
    const QString points = line.value(QStringLiteral("fsp"));
    // A size in points (fsp) wins over one in millimetres (fsz). At 300 dpi, 12 points become 12 *
    // 300 / 72 = 50 pixels.
    const int height = points.isEmpty() ? RoundPx(LayoutMm(line, QStringLiteral("fsz"), job.zoom) * job.pixelsPerMmY)
                                        : RoundPx(ParseLayoutDecimal(points) * job.deviceDpiY / 72);
    // Qt accepts only pixel sizes above zero, so a missing or tiny size still gives a font of one
    // pixel.
    font.setPixelSize(qMax(1, height));
    const QString styleText = line.value(QStringLiteral("fst"));
    // Style 1 is bold, 2 italic and 3 both; other values leave the font plain.
    const int style = styleText.isEmpty() ? 0 : LayoutInteger(styleText, "fst");
    font.setBold(style == 1 || style == 3);
    font.setItalic(style == 2 || style == 3);
    painter.setFont(font);
    painter.setPen(QPen(colourOf(line, "col", Qt::black), 1));
}

// A length key in millimetres (zoom-scaled), fallback when absent.
double mmKey(const LayoutLine& line, const char* key, const char* fallback, double zoom)
{
    const QString name = QLatin1String(key);
    return line.value(name).isEmpty() ? ParseLayoutDecimal(QLatin1String(fallback)) : LayoutMm(line, name, zoom);
}

// The table measured in device pixels. It is worked out anew for the frame and for each row from
// the same line and offsets, which is what keeps the rows inside the frame drawn earlier.
struct TableGeometry {
    int x = 0;
    int y = 0;
    int pad = 0;
    int lineWidth = 0;
    int columnLine = 0;
    int rowLine = 0;
    int rowHeight = 0;
    int rows = 0;
    int right = 0;
    int titleBottom = 0;
    int textOffset = 0;
    QList<int> columnWidths; // the columns that fit
};

// Without rco the row height stays and the rows are what fits below the titles: a 500 pixel box
// with 50 pixel rows, a 2 pixel line and no row lines holds (500 - 0 - 50 - 2) / 50 = 8. With rco
// the count is fixed and the row height is written back, so callers must read it after the call.
// An rco below 1 throws LayoutError.
int rowsFromBox(const LayoutLine& line, int tableHeight, int rowLine, int lineWidth, int* rowHeight)
{
    const QString count = line.value(QStringLiteral("rco"));
    if (count.isEmpty())
        return *rowHeight > 0 ? (tableHeight - rowLine - *rowHeight - lineWidth) / *rowHeight : 0;
    const int rows = LayoutInteger(count, "rco");
    if (rows < 1)
        throw LayoutError(QStringLiteral("En listtabell behöver minst en rad (rco %1)").arg(count));
    // One row shares the box with the titles.
    *rowHeight = (tableHeight - rowLine) / qMax(1, rows - 1);
    // In a 100 pixel box without row lines the division gives 100; halved, the titles and the
    // single row take 50 pixels each.
    if (rows == 1)
        *rowHeight /= 2;
    return rows;
}

TableGeometry tableGeometry(const ListTableState& table, const PrintJob& job, double xOffsetMm, double yOffsetMm,
    const QPainter& painter)
{
    const LayoutLine& line = table.tableLine;
    const double pxX = job.pixelsPerMmX;
    const double pxY = job.pixelsPerMmY;
    const auto mm = [&line, &job](const char* key, const char* fallback) { return mmKey(line, key, fallback, job.zoom); };
    TableGeometry g;
    g.x = RoundPx(mm("lft", "0") * pxX) + RoundPx(xOffsetMm * pxX);
    g.y = RoundPx(mm("top", "0") * pxY) + RoundPx(yOffsetMm * pxY);
    const int tableWidth = RoundPx(mm("wid", "0") * pxX);
    const int tableHeight = RoundPx(mm("hei", "0") * pxY);
    g.pad = RoundPx(0.25 * pxX);
    g.lineWidth = qMax(2, RoundPx(mm("psz", "0,25") * pxX));
    // The two defaults differ: column lines are drawn unless con is 0, row lines only when ron is
    // 1.
    g.columnLine = line.value(QStringLiteral("con")) == QLatin1String("0") ? 0 : g.lineWidth;
    g.rowLine = line.value(QStringLiteral("ron")) == QLatin1String("1") ? g.lineWidth : 0;
    g.rowHeight = RoundPx(mm("rhe", "5") * pxY);

    const ListTableColumns& columns = table.columns;
    int used = g.columnLine;
    for (int i = 0; i < columns.titles.size(); ++i) {
        // Column widths are stored in quarters of a millimetre: 80 means 20 mm, or 200 pixels at
        // 10 pixels per millimetre. In a 500 pixel table with 2 pixel column lines, three such
        // columns use 204, then 406, and the third would need 608, so two are kept. Stopping there
        // instead of skipping keeps the index of a width equal to that of its title.
        const int width = RoundPx(integerItem(columns.widths, i, "kolumnbredd", 0) / 4.0 * pxX);
        // The first column that does not fit ends the table.
        if (used + width + g.columnLine > tableWidth)
            break;
        used += width + g.columnLine;
        g.columnWidths.append(width);
    }
    g.right = g.x + used;
    g.rows = rowsFromBox(line, tableHeight, g.rowLine, g.lineWidth, &g.rowHeight);
    // Uses the row height that rowsFromBox may just have replaced, so this and the text offset
    // have to follow that call.
    g.titleBottom = g.y + g.rowHeight;
    g.textOffset = (g.rowHeight - QFontMetrics(painter.font(), painter.device()).height()) / 2;
    return g;
}

// Align 1 is right, 0 is centred and anything else, including the -1 used for a missing entry, is
// left. In a 200 pixel cell with 60 pixel text and a padding of 4 the offsets are 136, 70 and 4.
int alignedOffset(int align, int cellWidth, int textWidth, int pad)
{
    if (align == 1)
        return cellWidth - textWidth - pad;
    if (align == 0)
        return (cellWidth - textWidth) / 2;
    return pad;
}

// Cut from its end until it fits inside the padding.
QString fitted(const QPainter& painter, QString text, int cellWidth, int pad)
{
    while (!text.isEmpty() && CanvasTextWidth(painter, text) > cellWidth - 2 * pad)
        text.chop(1);
    return text;
}

// QPainter places text by its baseline, so the ascent is added to let callers work with the top of
// the text.
void drawTextAt(QPainter& painter, int x, int top, const QString& text)
{
    painter.drawText(QPoint(x, top + CanvasAscent(painter)), text);
}

// The right and bottom edges are exclusive, so a line of width w covers exactly w pixels. Empty or
// reversed boxes are skipped. Table lines go through here too, which makes their thickness
// independent of the pen.
void fillBox(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& colour)
{
    if (x2 > x1 && y2 > y1)
        painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), colour);
}

// Drawn once per page, before its rows, for the full number of rows in the geometry however few
// records follow. The background must come first or it would cover the lines and titles.
void drawFrame(QPainter& painter, const ListTableState& table, const TableGeometry& g)
{
    const LayoutLine& line = table.tableLine;
    const ListTableColumns& columns = table.columns;
    const int bottom = g.y + g.lineWidth + g.rowHeight + g.rows * g.rowHeight;
    if (const QColor back = colourOf(line, "bcl", QColor()); back.isValid())
        fillBox(painter, g.x, g.y, g.right, bottom, back);
    const QColor lines = colourOf(line, "pcl", QColor());
    // Without a pcl colour the lines are left out, but their widths still count in the column
    // positions.
    if (lines.isValid()) {
        fillBox(painter, g.x, g.titleBottom, g.right, g.titleBottom + g.lineWidth, lines);
        if (g.rowLine > 0) {
            fillBox(painter, g.x, g.y, g.right, g.y + g.rowLine, lines);
            for (int i = 1; i <= g.rows; ++i) {
                const int y = g.titleBottom + i * g.rowHeight;
                fillBox(painter, g.x, y, g.right, y + g.rowLine, lines);
            }
        }
        if (g.columnLine > 0) {
            int x = g.x;
            fillBox(painter, x, g.y, x + g.columnLine, bottom, lines);
            x += g.columnLine;
            for (const int width : g.columnWidths) {
                x += width;
                fillBox(painter, x, g.y, x + g.columnLine, bottom, lines);
                x += g.columnLine;
            }
        }
    }
    int x = g.columnLine;
    for (int i = 0; i < g.columnWidths.size(); ++i) {
        const int width = g.columnWidths.at(i);
        const QString title = fitted(painter, columns.titles.at(i), width, g.pad);
        const int offset = alignedOffset(integerItem(columns.aligns, i, "justering", -1), width,
            CanvasTextWidth(painter, title), g.pad);
        drawTextAt(painter, g.x + x + offset, g.y + g.rowLine + g.textOffset, title);
        x += width + g.columnLine;
    }
}

// A record is shown in one of three ways: a SumInfo value wins and stands against the table's
// right edge, then a RowInfo value placed by the first column's alignment, and otherwise one value
// per column. The first two are not cut to a cell, so they may run across several columns, and
// both take the colour of column 0.
void drawRow(QPainter& painter, const ListTableState& table, const QStringList& values, int row, const TableGeometry& g)
{
    const ListTableColumns& columns = table.columns;
    const int top = g.titleBottom + g.lineWidth + row * g.rowHeight + g.textOffset;
    const QPen fontPen = painter.pen();
    const auto colourFor = [&](int column) {
        const int colour = integerItem(columns.rowColors, column, "radfärg", -1);
        painter.setPen(colour < 0 ? fontPen : QPen(WindowsColour(colour), 1));
    };
    const QString sum = PrintValue(values, QStringLiteral("SumInfo"));
    const QString info = PrintValue(values, QStringLiteral("RowInfo"));
    if (!sum.isEmpty()) {
        colourFor(0);
        drawTextAt(painter, g.right - g.pad - CanvasTextWidth(painter, sum), top, sum);
    } else if (!info.isEmpty()) {
        colourFor(0);
        // Gives 0 rather than failing when not even the first column fits the table.
        const int width = g.columnWidths.value(0);
        const int offset = alignedOffset(integerItem(columns.aligns, 0, "justering", -1), width,
            CanvasTextWidth(painter, info), g.pad);
        drawTextAt(painter, g.x + g.columnLine + offset, top, info);
    } else {
        int x = g.columnLine;
        for (int i = 0; i < g.columnWidths.size(); ++i) {
            const int width = g.columnWidths.at(i);
            // The value is looked up by the column's full title, although drawFrame may have
            // printed that title shortened.
            const QString text = fitted(painter, PrintValue(values, columns.titles.at(i)), width, g.pad);
            const int offset = alignedOffset(integerItem(columns.aligns, i, "justering", -1), width,
                CanvasTextWidth(painter, text), g.pad);
            colourFor(i);
            drawTextAt(painter, g.x + x + offset, top, text);
            x += width + g.columnLine;
        }
    }
    painter.setPen(fontPen);
}

// An exact comparison: a layout even half a millimetre off 297 by 210 does not count as landscape.
bool isLandscapeSheet(const LayoutLine& header)
{
    return ParseDecimal(header.value(QStringLiteral("wid"))) == 297 && ParseDecimal(header.value(QStringLiteral("hei"))) == 210;
}

} // namespace

// The state of the running list job, kept between its steps.
struct ListJobRun::State {
    bool running = false;
    int output = 0;
    QString file;
    bool isList = false;
    int rowsPerPage = 50;
    // Counts table rows in a list and rows of cards otherwise. It may equal rowsPerPage between
    // steps: the page is then full and the next row turns it.
    int rowOnPage = 0;
    int columnOnPage = 0;
    int extraColumns = 0;
    double columnPitch = 0;
    double cardHeight = 0;
    double cardWidth = 0;
    double templateHeight = 0;
    int currentPage = 1;
    // Here -1 means that the caller gave no number and the layout decides. Both are set before
    // beginJob, because takeLayout reads them.
    int givenRowsPerPage = -1;
    int givenColumns = -1;
    // The PDF's page when the layout's own size is not the page's.
    QSizeF pdfPageMm;
    // The job's drawing: its device, zoom and the row's record.
    PrintJob device;
    CardLayouts layouts;
    // Built from device, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    OutputDevice out { device };
};

namespace {

using ListJob = ListJobRun::State;

// A job that did not end as done: the printer document is aborted and the
// printer's orientation put back, no PDF is written.
void abortJob(ListJob& job)
{
    job.out.abort();
    job.running = false;
}

// Returns at least 1 on every path, which setPageValues relies on when it divides by it. It reads
// the layout's kind, the card and template heights and the file name, so takeLayout has to set
// those first.
int rowsPerPageOf(const ListJob& job, const ListTableState& tableState)
{
    const PrintJob& device = job.device;
    if (job.isList) {
        if (job.givenRowsPerPage != -1)
            return qMax(1, job.givenRowsPerPage);
        const LayoutLine& table = tableState.tableLine;
        if (table.isEmpty())
            return 50;
        const QString count = table.value(QStringLiteral("rco"));
        if (count.isEmpty()) {
            // As many rows as the table's box holds: rows past its bottom
            // would be drawn under the table or off the paper.
            const int rows = ListTableRows(table, device);
            return rows >= 1 ? rows : 50;
        }
        bool ok = false;
        const int rows = count.toInt(&ok);
        return ok && rows >= 1 ? rows : 50;
    }
    if (job.givenRowsPerPage != -1)
        return qMax(1, job.givenRowsPerPage);
    const int card = RoundPx(job.cardHeight * device.pixelsPerMmY);
    // A layout without a card size has height 0; one card per page avoids dividing by it.
    if (card <= 0)
        return 1;
    int pageHeight = 1128;
    if (job.output == OutputPrinter)
        pageHeight = RoundPx(job.out.printer()->pageRect(QPrinter::DevicePixel).height());
    else if (job.output == OutputPdf) {
        double w = job.pdfPageMm.width();
        double h = job.pdfPageMm.height();
        // pdfPageFor returns a default QSizeF, whose height is -1, when the layout is itself the
        // page; the size then comes from the layout.
        if (h <= 0)
            LayoutPageSize(job.file, w, h, device.zoom);
        pageHeight = RoundPx(h * device.pixelsPerMmY);
    }
    // The template's height is taken off before the cards are counted. At zoom 100 with 10 pixels
    // per millimetre, a 297 mm page without a template holds 2970 / 540 = 5 cards of 54 mm.
    const int rows = (RoundPx(device.zoom / 100 * pageHeight) - RoundPx(device.pixelsPerMmY * job.templateHeight)) / card;
    return qMax(1, rows);
}

// Takes the layout for the job: the card slot (and the template slot) of the
// cache, the table line, the card size, rows per page and columns.
void takeLayout(ListJob& job, ListTableState& table, const QString& fileName)
{
    // A list job shows no sample data.
    job.layouts = LoadCardLayouts(fileName);
    job.file = fileName;
    job.isList = QFileInfo(fileName).suffix().toLower() == QLatin1String("vml");
    table.tableLine = FindListObjectLine(job.layouts.card);
    const double zoom = job.device.zoom;
    job.templateHeight = job.layouts.hasSheet ? CardLayoutHeight(job.layouts.sheet, zoom) : 0;
    job.cardHeight = CardLayoutHeight(job.layouts.card, zoom);
    job.cardWidth = CardLayoutWidth(job.layouts.card, zoom);
    job.rowsPerPage = rowsPerPageOf(job, table);
    // Three given columns make two extra ones at a pitch of 210 / 3 = 70 mm, sharing out the width
    // of an A4 page whatever the card's own width. With no number given there is a single column.
    job.extraColumns = job.givenColumns >= 1 ? job.givenColumns - 1 : 0;
    job.columnPitch = job.extraColumns > 0 ? 210.0 / job.givenColumns : job.cardWidth;
}

// The orientation a printer job starts in: automatic by the page size, the
// template sheet's (or else the layout's) own orientation winning.
QPageLayout::Orientation printerOrientationFor(const QString& fileName, int orientation)
{
    // The asked orientation is the weakest rule: 2 is landscape, 0 goes by the page size, others
    // are portrait. The layout's ori overrides it, and an existing template sheet replaces that
    // ori even when its own is empty. Last, ori 1 on a 297 by 210 layout is turned into 2. So a
    // request for 2 with ori 1 on a 210 by 297 layout gives portrait.
    const LayoutLine header = ReadLayoutHeader(fileName);
    bool landscape = orientation == 2 || (orientation == 0 && isLandscapeSheet(header));
    QString ori = header.value(QStringLiteral("ori"));
    const QString sheet = header.value(QStringLiteral("mal"));
    if (!sheet.isEmpty() && sheet != QLatin1String("BacksideNewPage")) {
        const QString sheetFile = LayoutFileIn(FolderOfFile(fileName), sheet + QStringLiteral(".vmm"));
        if (PathExists(sheetFile))
            ori = ReadLayoutHeader(sheetFile).value(QStringLiteral("ori"));
    }
    if (ori == QLatin1String("1") && isLandscapeSheet(header))
        ori = QStringLiteral("2");
    if (ori == QLatin1String("1"))
        landscape = false;
    else if (ori == QLatin1String("2"))
        landscape = true;
    return landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A card layout repeated without a template sheet is laid out on A4, like
// the printer's paper; list layouts and sheets are pages themselves.
QSizeF pdfPageFor(const QString& fileName, int orientation)
{
    if (QFileInfo(fileName).suffix().toLower() == QLatin1String("vml"))
        return {};
    const LayoutLine header = ReadLayoutHeader(fileName);
    const QString sheet = header.value(QStringLiteral("mal"));
    if (!sheet.isEmpty() && sheet != QLatin1String("BacksideNewPage")
        && PathExists(LayoutFileIn(FolderOfFile(fileName), sheet + QStringLiteral(".vmm"))))
        return {};
    return orientation == 2 ? QSizeF(297, 210) : QSizeF(210, 297);
}

bool beginJob(ListJobRun& list, const QString& fileName, int output, int orientation, double zoom, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    ListJob& job = *list.state;
    job.output = output;
    PrintJob& device = job.device;
    // Replaces the drawing state of the job before, including its list of problems; PrintListJob
    // therefore counts a begin's problems from 0.
    device = PrintJob();
    device.zoom = zoom;
    device.outputKind = output;
    device.quietProblems = list.quietProblems;
    if (output != OutputPreview && output != OutputPrinter && output != OutputPdf)
        return fail(QStringLiteral("Okänt utdata %1 för listutskrift").arg(output));
    if (output == OutputPreview)
        list.previewDone = false;
    OutputDevice::Options options;
    options.output = output;
    options.layoutFile = fileName;
    if (output == OutputPdf) {
        job.pdfPageMm = pdfPageFor(fileName, orientation);
        options.pdfPageMm = job.pdfPageMm;
    }
    options.docName = QStringLiteral("Vilmaro");
    if (output == OutputPrinter)
        options.orientation = printerOrientationFor(fileName, orientation);
    options.restoreOrientation = true;
    if (!job.out.open(options, error))
        return false;
    // From here a document is open, and this flag is what makes the destructor or a new begin
    // abort it.
    job.running = true;
    // Has to follow the opening of the device, because the rows per page of a printer job are
    // worked out from the printer's page.
    takeLayout(job, list.table, fileName);
    job.rowOnPage = 0;
    job.columnOnPage = 0;
    job.currentPage = 1;
    return true;
}

// Shows the preview's page; false when the preview has ended.
bool showPreviewPage(ListJobRun& list, bool showNext)
{
    ListJob& job = *list.state;
    QImage shown = job.out.drawnPreviewPage();
    const bool allowed = list.previewMayPrint;
    // The answer 4 asks for the next page and 6 for printing, which counts only when the caller
    // allowed it. Any answer but 4 ends the preview.
    const int result = pageShower ? pageShower(shown, allowed, showNext) : 2;
    list.previewPrintChosen = allowed && result == 6;
    return result == 4;
}

void setPageValues(ListJob& job, int pageNo, int pageCount, int recordCount)
{
    QString count;
    if (pageCount >= 0)
        count = QString::number(pageCount);
    else if (recordCount >= 0)
        count = QString::number((recordCount + job.rowsPerPage - 1) / job.rowsPerPage);
    SetPrintValueIn(job.device.record.values, QStringLiteral("PageCount"), count);
    SetPrintValueIn(job.device.record.values, QStringLiteral("PageNo"), QString::number(pageNo >= 0 ? pageNo : job.currentPage));
}

// Places one record. The page turn comes first, then whatever a fresh page needs beneath its
// contents, then the record itself, and last the position moves on.
void rowStep(ListJobRun& list, const QString& fileName, int pageNo, int pageCount, int recordCount, double left,
    double top)
{
    ListJob& job = *list.state;
    PrintJob& device = job.device;
    // The page values are written into this copy, so the caller's record stays as it was given.
    device.record = list.record;
    const QPointF margin = job.out.printerMarginMm();
    left -= margin.x();
    top -= margin.y();
    setPageValues(job, pageNo, pageCount, recordCount);
    if (job.output == OutputPreview && list.previewDone)
        return;
    // Turning the page only when another row arrives keeps a list that exactly fills its last page
    // from ending in a blank one. The last preview page is therefore still unshown at the end, and
    // endJob shows it.
    if (job.rowOnPage >= job.rowsPerPage) {
        job.rowOnPage = 0;
        job.currentPage += 1;
        if (job.output != OutputPreview) {
            job.out.newPage();
        } else {
            const bool next = showPreviewPage(list, recordCount >= 0);
            job.out.clearPreviewPage();
            if (!next) {
                list.previewDone = true;
                return;
            }
        }
        // Another layout takes effect only here, at a page turn; a new file name in the middle of
        // a page is passed over, since rows of two layouts cannot share one frame.
        if (!fileName.isEmpty() && fileName != job.file)
            takeLayout(job, list.table, fileName);
        // Written a second time because the page number has moved on and a new layout may have
        // changed the rows per page.
        setPageValues(job, pageNo, pageCount, recordCount);
    }
    const CardLayouts& layouts = job.layouts;
    // True once per page, for its first row or card. The layout and table frame, or the template
    // sheet, are drawn now so that the records land on top.
    if (job.rowOnPage == 0 && job.columnOnPage == 0) {
        if (job.isList) {
            PrintOut(layouts.card, device, 0, left, top);
            if (!list.table.tableLine.isEmpty())
                DrawListTable(list.table, device, -1, left, top);
        } else if (layouts.hasSheet) {
            PrintOut(layouts.sheet, device, 0, left, top);
        }
    }
    if (job.isList) {
        if (!list.table.tableLine.isEmpty())
            DrawListTable(list.table, device, job.rowOnPage, left, top);
        job.rowOnPage += 1;
        return;
    }
    // Cards fill a row from left to right, then move down. With a pitch of 70 mm, a 20 mm template
    // and 54 mm cards, column 2 of row 3 lies 140 mm to the right and 20 + 3 * 54 = 182 mm down.
    PrintOut(layouts.card, device, 0, left + job.columnOnPage * job.columnPitch,
        top + job.templateHeight + job.rowOnPage * job.cardHeight);
    if (job.columnOnPage < job.extraColumns) {
        job.columnOnPage += 1;
    } else {
        job.columnOnPage = 0;
        job.rowOnPage += 1;
    }
}

bool endJob(ListJobRun& list, QString* error)
{
    ListJob& job = *list.state;
    if (job.output == OutputPreview && !list.previewDone) {
        showPreviewPage(list, false);
        list.previewDone = true;
    }
    // Cleared before finishing, so a PDF that cannot be saved is not aborted again by the
    // destructor.
    job.running = false;
    if (!job.out.finish()) {
        if (error)
            *error = QStringLiteral("PDF-filen kunde inte sparas");
        return false;
    }
    return true;
}

} // namespace

ListJobRun::ListJobRun()
    : state(std::make_unique<State>())
{
}

// Defined here because deleting the state needs its complete type, which is declared in this file.
ListJobRun::~ListJobRun()
{
    // A job its caller never ended leaves no document open.
    if (state->running)
        abortJob(*state);
}

// A negative row draws the frame with its titles; row 0 is the first line below them. Does nothing
// without a canvas or a table line.
void DrawListTable(const ListTableState& table, PrintJob& job, int row, double xOffsetMm, double yOffsetMm)
{
    QPainter* painter = job.canvas;
    const LayoutLine& line = table.tableLine;
    if (!painter || line.isEmpty())
        return;
    // The canvas's pen, brush and font come back whatever happens here.
    struct Restore {
        QPainter* painter;
        ~Restore() { painter->restore(); }
    } restore { painter };
    painter->save();
    applyTableFont(line, *painter, job);
    painter->setBrush(Qt::NoBrush);
    const TableGeometry g = tableGeometry(table, job, xOffsetMm, yOffsetMm, *painter);
    if (row < 0)
        drawFrame(*painter, table, g);
    else
        drawRow(*painter, table, job.record.values, row, g);
}

// Repeats the measures of tableGeometry, with the same keys and fallbacks, so that the rows put on
// a page match the rows of the drawn frame. A change to either must be made in both. The row
// height is a local copy and is dropped.
int ListTableRows(const LayoutLine& tableLine, const PrintJob& job)
{
    const double zoom = job.zoom;
    const int lineWidth = qMax(2, RoundPx(mmKey(tableLine, "psz", "0,25", zoom) * job.pixelsPerMmX));
    const int rowLine = tableLine.value(QStringLiteral("ron")) == QLatin1String("1") ? lineWidth : 0;
    int rowHeight = RoundPx(mmKey(tableLine, "rhe", "5", zoom) * job.pixelsPerMmY);
    return rowsFromBox(tableLine, RoundPx(mmKey(tableLine, "hei", "0", zoom) * job.pixelsPerMmY), rowLine, lineWidth, &rowHeight);
}

void SetListPageShower(ListPageShower shower)
{
    pageShower = shower;
}

bool PrintListJob(ListJobRun& list, const QString& fileName, int output, int step, int pageNo, int pageCount,
    int recordCount, int orientation, int rowsPerPage, int columns, double zoom, double left, double top, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // A selected printer named pdf, in any case, turns a printer job into a PDF job. This matters
    // at begin; later steps go by the output stored in the state.
    if (output == OutputPrinter && SelectedPrinterName().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        output = OutputPdf;
    // Checked at every step that names a layout. A row step that fails here returns before
    // touching the state, so the job is still running and can be continued, ended or aborted.
    if (!fileName.isEmpty() && !PathExists(fileName)) {
        const QString text = QStringLiteral("Layout ") + fileName + QStringLiteral(" missing.");
        MsgBoxCaption(text, QStringLiteral("Error"), MB_ICONERROR | MB_SYSTEMMODAL);
        return fail(text);
    }
    ListJob& job = *list.state;
    if (step == ListJobBegin) {
        if (job.running) {
            // A new begin replaces a job that never ended.
            abortJob(job);
        }
        if (fileName.isEmpty())
            return fail(QStringLiteral("Ingen layout angavs för listutskriften"));
        job.givenRowsPerPage = rowsPerPage;
        job.givenColumns = columns;
    } else if (!job.running) {
        return fail(QStringLiteral("Ingen listutskrift pågår"));
    }
    const QString layoutName = fileName.isEmpty() ? job.file : fileName;
    // The problems of this step go back to the caller however it ends.
    const struct Problems {
        PrintJob& device;
        ListJobRun& list;
        qsizetype before;
        ~Problems() { list.problems << device.problems.mid(before); }
    } problems { job.device, list, step == ListJobBegin ? 0 : job.device.problems.size() };
    try {
        switch (step) {
        case ListJobBegin:
            return beginJob(list, fileName, output, orientation, zoom, error);
        case ListJobRow:
            rowStep(list, fileName, pageNo, pageCount, recordCount, left, top);
            return true;
        case ListJobEnd:
            return endJob(list, error);
        case ListJobAbort:
            abortJob(job);
            return true;
        default:
            return fail(QStringLiteral("Okänt steg %1 i listutskriften").arg(step));
        }
    } catch (const LayoutError& e) {
        abortJob(job);
        const QString text = QStringLiteral("Layouten %1 är felaktig: %2").arg(layoutName, e.message());
        job.device.report(text);
        return fail(text);
    }
}

// Runs a whole job at zoom 100 with the layout deciding the rows per page. The callback fills the
// same record each time and nothing clears it in between, so values it does not overwrite carry
// over to the next row. It returns false when there are no more records; without a callback the
// job goes straight from begin to end.
bool RunListJob(ListJobRun& list, const QString& fileName, int output, int recordCount, int orientation,
    const std::function<bool(PrintRecord&)>& nextRecord, QString* error)
{
    if (!PrintListJob(list, fileName, output, ListJobBegin, -1, -1, recordCount, orientation, -1, -1, 100, 0, 0, error))
        return false;
    while (nextRecord && nextRecord(list.record)) {
        if (!PrintListJob(list, QString(), output, ListJobRow, -1, -1, recordCount, orientation, -1, -1, 100, 0, 0, error))
            return false;
        // A closed preview stops the fetching of records, but the end step still runs to finish
        // the output.
        if (output == OutputPreview && list.previewDone)
            break;
    }
    return PrintListJob(list, QString(), output, ListJobEnd, -1, -1, recordCount, orientation, -1, -1, 100, 0, 0, error);
}

// The first line of type lob is the table. An empty line means the layout has none, and both the
// drawing and the row count test for that.
LayoutLine FindListObjectLine(const Layout& layout)
{
    for (const LayoutObject& object : layout.lines()) {
        if (object.line().value(QStringLiteral("typ")) == QLatin1String("lob"))
            return object.line();
    }
    return {};
}

namespace {
// The size comes from the first csz line. A layout without one gives 0, which rowsPerPageOf turns
// into one card per page.
double cardHeaderMm(const Layout& layout, const QString& key, double zoom)
{
    for (const LayoutObject& object : layout.lines()) {
        if (object.line().value(QStringLiteral("typ")) == QLatin1String("csz"))
            return LayoutMm(object.line(), key, zoom);
    }
    return 0;
}
} // namespace

double CardLayoutHeight(const Layout& layout, double zoom)
{
    return cardHeaderMm(layout, QStringLiteral("hei"), zoom);
}

double CardLayoutWidth(const Layout& layout, double zoom)
{
    return cardHeaderMm(layout, QStringLiteral("wid"), zoom);
}
