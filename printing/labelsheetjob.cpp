/*
 * Prints records onto a sheet of equal cells. PrintLabelSheet loads the layout, takes the cell
 * grid from its header and splits the objects into those drawn once per sheet and those drawn per
 * label. It then pulls records from the callback one by one, filling each row from the left and
 * the rows downwards. Page numbers, row and label number are written into the same job record that
 * the callback fills, so they must be set after the callback and before PrintOut.
 */
#include "labelsheetjob.h"

#include "cardjob.h"
#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "printeraccess.h"
#include "outputdevice.h"
#include "printout.h"
#include "printvalues.h"
#include "renderer.h"

#include "foundation/paths.h"

#include <QPainter>

#include <cmath>
#include <memory>

bool LabelSheetCellsOf(const LayoutLine& header, LabelSheetCells* cells)
{
    bool okAcross = false;
    bool okDown = false;
    // A missing or non-numeric count ends here with false, before any length is parsed; a bad
    // length further down throws LayoutError instead.
    cells->across = header.valueNoCase(QStringLiteral("etk")).toInt(&okAcross);
    cells->down = header.valueNoCase(QStringLiteral("etr")).toInt(&okDown);
    if (!okAcross || !okDown || cells->across <= 0 || cells->down <= 0)
        return false;
    const auto mm = [&header](const char* key) { return ParseLayoutDecimal(header.valueNoCase(QLatin1String(key))); };
    cells->leftMm = mm("eml");
    cells->topMm = mm("emt");
    // Cells adjoin without gaps: a sheet 210 mm wide with margins of 5 mm on both sides and 4
    // labels across gives 50 mm each.
    cells->cellWidthMm = (mm("wid") - cells->leftMm - mm("emr")) / cells->across;
    cells->cellHeightMm = (mm("hei") - cells->topMm - mm("emb")) / cells->down;
    return true;
}

void SplitLabelSheet(const Layout& layout, const LabelSheetCells& cells, Layout* sheet, Layout* label)
{
    *sheet = layout;
    // The label keeps the pictures the layout carries.
    *label = layout;
    label->lines().clear();
    if (layout.lines().isEmpty())
        return;
    label->append(layout.lines().first());
    for (int i = int(sheet->lines().size()) - 1; i >= 1; --i) {
        const LayoutObject& object = sheet->lines().at(i);
        const double left = ParseLayoutDecimal(object.line().valueNoCase(QStringLiteral("lft")));
        const double top = ParseLayoutDecimal(object.line().valueNoCase(QStringLiteral("top")));
        // An object at the label's very corner belongs to the label, so it
        // prints on every label and not once at the sheet's first cell.
        if (left >= cells.leftMm && left < cells.leftMm + cells.cellWidthMm && top >= cells.topMm
            && top < cells.topMm + cells.cellHeightMm) {
            label->lines().insert(1, object);
            sheet->lines().removeAt(i);
        }
    }
}

bool LayoutHasPhoto(const Layout& layout)
{
    for (const LayoutObject& object : layout.lines()) {
        if (object.line().value(QStringLiteral("typ")).compare(QLatin1String("pho"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool PrintLabelSheet(const QString& fileName, int output, int orientation, const NextLabelRecord& nextRecord, int recordCount,
    int firstLabelNumber, QString* error, LabelSheetOutcome* outcome, bool previewMayPrint)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!PathExists(fileName))
        return fail(QStringLiteral("Etikettlayouten %1 finns inte").arg(fileName));
    PrintJob job;
    job.outputKind = output;
    job.zoom = 100;
    // Hands the job's problems to the caller on every way out, early returns included. It is
    // declared after job, so job still exists when its destructor runs.
    const struct Problems {
        PrintJob& job;
        LabelSheetOutcome* outcome;
        ~Problems()
        {
            if (outcome)
                outcome->problems << job.problems;
        }
    } problems { job, outcome };
    Layout layout;
    Layout sheetLines;
    Layout labelLines;
    LabelSheetCells cells;
    if (output != OutputPreview && output != OutputPrinter && output != OutputPdf)
        return fail(QStringLiteral("Okänt utdata %1 för etiketter").arg(output));
    OutputDevice device(job);
    try {
        LoadLayoutFile(fileName, layout);
        if (layout.lines().isEmpty() || !LabelSheetCellsOf(layout.lines().first().line(), &cells))
            return fail(QStringLiteral("Etikettlayouten %1 saknar giltigt antal etiketter").arg(fileName));
        SplitLabelSheet(layout, cells, &sheetLines, &labelLines);

        OutputDevice::Options options;
        options.output = output;
        options.layoutFile = fileName;
        options.previewDpi = 96;
        options.docName = QStringLiteral("Vilmaro");
        // The sheet's own orientation wins over the caller's.
        const QString ori = layout.lines().first().line().value(QStringLiteral("ori"));
        // Anything other than "1" or "2" leaves the orientation at the option's default.
        const QString wanted = ori.isEmpty() ? QString::number(orientation) : ori;
        if (wanted == QLatin1String("1"))
            options.orientation = QPageLayout::Portrait;
        else if (wanted == QLatin1String("2"))
            options.orientation = QPageLayout::Landscape;
        QString why;
        if (!device.open(options, &why))
            return fail(why);
        const QPointF margin = device.printerMarginMm();
        const double left = -margin.x();
        const double top = -margin.y();

        const int perSheet = cells.across * cells.down;
        // Looks at the label's lines only; a photo among the sheet's own objects does not make the
        // callback supply one.
        const bool skipPhotos = !LayoutHasPhoto(labelLines);
        // firstLabelNumber is the count of labels already used. With 24 per sheet, 30 gives 1
        // here, so the first sheet is numbered 2 and its first label 31. It moves the numbering
        // only; printing still starts in the top left cell.
        int sheet = firstLabelNumber > 0 ? firstLabelNumber / perSheet : 0;
        // Rounds up: 50 records at 24 per sheet make 3 sheets. Without a record count the total is
        // never set.
        const int totalSheets = recordCount > 0 ? (recordCount + perSheet - 1) / perSheet : 0;
        int row = 0;
        int column = 0;
        int number = firstLabelNumber;
        bool firstSheet = true;
        QStringList& values = job.record.values;
        // The record is fetched before a new page begins, so records that exactly fill the last
        // sheet leave no blank page behind. The sheet's own objects therefore show the values of
        // its first label.
        while (nextRecord && nextRecord(skipPhotos, job.record)) {
            if (column == 0 && row == 0) {
                if (!firstSheet)
                    device.newPage();
                firstSheet = false;
                ++sheet;
                SetPrintValueIn(values, QStringLiteral("Sida"), QString::number(sheet));
                if (recordCount > 0)
                    SetPrintValueIn(values, QStringLiteral("Sidor totalt"), QString::number(totalSheets));
                PrintOut(sheetLines, job, 0, left, top);
            }
            SetPrintValueIn(values, QStringLiteral("Rad"), QString::number(row + 1));
            SetPrintValueIn(values, QStringLiteral("EtNr"), QString::number(++number));
            // Label objects keep their sheet coordinates, so the offset is just the distance from
            // the first cell: with 50 mm cells, column 2 adds 100 mm.
            PrintOut(labelLines, job, 0, left + column * cells.cellWidthMm, top + row * cells.cellHeightMm);
            if (++column == cells.across) {
                column = 0;
                if (++row == cells.down)
                    row = 0;
            }
            if (output == OutputPreview && column == 0 && row == 0)
                break;
        }
    } catch (const LayoutError& e) {
        device.abort();
        const QString text = QStringLiteral("Layouten %1 är felaktig: %2").arg(fileName, e.message());
        job.report(text);
        return fail(text);
    }
    if (!device.finish())
        return fail(QStringLiteral("PDF-filen kunde inte sparas"));
    if (output == OutputPreview) {
        QImage preview = device.previewPage(0);
        // Closing the preview without choosing print still counts as success; the choice is told
        // only through outcome.
        const bool chosen = PreviewShower() && PreviewShower()(preview, nullptr, previewMayPrint, false);
        if (outcome)
            outcome->previewPrintChosen = previewMayPrint && chosen;
    }
    return true;
}
