#include "labelsheetjob.h"

#include "cardjob.h"
#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "printeraccess.h"
#include "printout.h"
#include "printvalues.h"
#include "renderer.h"

#include "foundation/paths.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <memory>

bool LabelSheetCellsOf(const LayoutLine& header, LabelSheetCells* cells)
{
    bool okAcross = false;
    bool okDown = false;
    cells->across = header.valueNoCase(QStringLiteral("etk")).toInt(&okAcross);
    cells->down = header.valueNoCase(QStringLiteral("etr")).toInt(&okDown);
    if (!okAcross || !okDown || cells->across <= 0 || cells->down <= 0)
        return false;
    const auto mm = [&header](const char* key) { return ParseLayoutDecimal(header.valueNoCase(QLatin1String(key))); };
    cells->leftMm = mm("eml");
    cells->topMm = mm("emt");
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
    QImage preview;
    std::unique_ptr<QPainter> previewPainter;
    std::unique_ptr<QPainter> printerPainter;
    QPrinter* printer = nullptr;
    PdfOutput pdf;
    try {
        LoadLayoutFile(fileName, layout);
        if (layout.lines().isEmpty() || !LabelSheetCellsOf(layout.lines().first().line(), &cells))
            return fail(QStringLiteral("Etikettlayouten %1 saknar giltigt antal etiketter").arg(fileName));
        SplitLabelSheet(layout, cells, &sheetLines, &labelLines);

        double left = 0;
        double top = 0;
        if (output == OutputPreview) {
            preview = QImage(1188, 1188, QImage::Format_RGB888);
            preview.fill(Qt::white);
            previewPainter = std::make_unique<QPainter>(&preview);
            job.canvas = previewPainter.get();
            job.setDensity(preview.logicalDpiX(), preview.logicalDpiY());
        } else if (output == OutputPrinter) {
            ResetPrinterDevMode();
            printer = &EnginePrinter();
            const QString ori = layout.lines().first().line().value(QStringLiteral("ori"));
            const QString wanted = ori.isEmpty() ? QString::number(orientation) : ori;
            if (wanted == QLatin1String("1"))
                printer->setPageOrientation(QPageLayout::Portrait);
            else if (wanted == QLatin1String("2"))
                printer->setPageOrientation(QPageLayout::Landscape);
            printer->setDocName(QStringLiteral("Vilmaro"));
            printerPainter = std::make_unique<QPainter>();
            if (!printerPainter->begin(printer))
                return fail(QStringLiteral("Utskriften kunde inte startas på skrivaren \"%1\"").arg(printer->printerName()));
            job.canvas = printerPainter.get();
            job.setDensity(printer->logicalDpiX(), printer->logicalDpiY());
            const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
            const QRectF page = printer->pageRect(QPrinter::DevicePixel);
            left -= (page.left() - paper.left()) / job.pixelsPerMmX;
            top -= (page.top() - paper.top()) / job.pixelsPerMmY;
        } else if (output == OutputPdf) {
            if (!pdf.begin(job, fileName))
                return fail(QStringLiteral("Ingen PDF-fil valdes; utskriften avbröts"));
        } else {
            return fail(QStringLiteral("Okänt utdata %1 för etiketter").arg(output));
        }
        job.dibTransfer = UseDibTransfer(*job.canvas);
        job.drawnExtentX = 0;
        job.drawnExtentY = 0;

        const int perSheet = cells.across * cells.down;
        const bool skipPhotos = !LayoutHasPhoto(labelLines);
        int sheet = firstLabelNumber > 0 ? firstLabelNumber / perSheet : 0;
        const int totalSheets = recordCount > 0 ? (recordCount + perSheet - 1) / perSheet : 0;
        int row = 0;
        int column = 0;
        int number = firstLabelNumber;
        bool firstSheet = true;
        QStringList& values = job.record.values;
        while (nextRecord && nextRecord(skipPhotos, job.record)) {
            if (column == 0 && row == 0) {
                if (!firstSheet) {
                    if (output == OutputPrinter)
                        printer->newPage();
                    else if (output == OutputPdf)
                        pdf.newPage();
                }
                firstSheet = false;
                ++sheet;
                SetPrintValueIn(values, QStringLiteral("Sida"), QString::number(sheet));
                if (recordCount > 0)
                    SetPrintValueIn(values, QStringLiteral("Sidor totalt"), QString::number(totalSheets));
                PrintOut(sheetLines, job, 0, left, top);
            }
            SetPrintValueIn(values, QStringLiteral("Rad"), QString::number(row + 1));
            SetPrintValueIn(values, QStringLiteral("EtNr"), QString::number(++number));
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
        if (printerPainter && printerPainter->isActive()) {
            printer->abort();
            printerPainter->end();
        }
        pdf.end(false);
        job.canvas = nullptr;
        const QString text = QStringLiteral("Layouten %1 är felaktig: %2").arg(fileName, e.message());
        job.report(text);
        return fail(text);
    }
    job.canvas = nullptr;
    if (printerPainter)
        printerPainter->end();
    if (output == OutputPdf && !pdf.end(true))
        return fail(QStringLiteral("PDF-filen kunde inte sparas"));
    if (output == OutputPreview) {
        previewPainter.reset();
        const bool chosen = PreviewShower() && PreviewShower()(preview, nullptr, previewMayPrint, false);
        if (outcome)
            outcome->previewPrintChosen = previewMayPrint && chosen;
    }
    return true;
}
