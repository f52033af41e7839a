#include "cardjob.h"

#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "magtracks.h"
#include "printeraccess.h"
#include "printout.h"
#include "printvalues.h"
#include "renderer.h"

#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/prompt.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <memory>

namespace {

CardPreviewShower previewShower = nullptr;

struct PreviewPages {
    QImage front;
    QImage back;
    std::unique_ptr<QPainter> frontPainter;
    std::unique_ptr<QPainter> backPainter;
    bool backDrawn = false;
};

int lineCountOf(const Layout& layout)
{
    return int(layout.lines().size());
}

void setOrientation(QPrinter& printer, const QString& ori)
{
    if (ori == QLatin1String("1"))
        printer.setPageOrientation(QPageLayout::Portrait);
    else if (ori == QLatin1String("2"))
        printer.setPageOrientation(QPageLayout::Landscape);
}

} // namespace

int PreviewScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

QImage NewPreviewPage(int dpi)
{
    QImage image(1188, 1188, QImage::Format_RGB888);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

void SetCardPreviewShower(CardPreviewShower shower)
{
    previewShower = shower;
}

CardPreviewShower PreviewShower()
{
    return previewShower;
}

void PrintCard(CardPrintJob& card, const QString& fileName, int output, int orientation, double zoom, double left, double top)
{
    PrintCardJob(card, fileName, output, orientation, zoom, left, top, false, nullptr);
}

void PrintCardWithOffsets(CardPrintJob& card, const QString& fileName, int output, int orientation, double zoom, double left,
    double top, bool subtractPhysicalOffsets)
{
    PrintCardJob(card, fileName, output, orientation, zoom, left, top, subtractPhysicalOffsets, nullptr);
}

bool PrintCardJob(CardPrintJob& card, const QString& fileName, int output, int orientation, double zoom, double left,
    double top, bool subtractPhysicalOffsets, QString* error)
{
    const int copies = output == OutputPdf ? qMax(1, card.copies) : 1;
    card.previewPrintChosen = false;
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (output == OutputPrinter && QString::number(left) == QString::number(0.99)) {
        ShowPrinterCapabilities(QString());
        return true;
    }
    PrintJob job;
    job.outputKind = output;
    job.record = card.record;
    job.magEncoder = card.magEncoder;
    job.quietProblems = card.quietProblems;
    job.zoom = zoom;
    // The job's problems go back to the caller however the job ends.
    const struct Problems {
        PrintJob& job;
        CardPrintJob& card;
        ~Problems() { card.problems << job.problems; }
    } problems { job, card };
    PumpMessages();
    if (!PathExists(fileName)) {
        const QString text = QStringLiteral("Failed to open ") + fileName;
        job.report(text);
        return fail(text);
    }

    PreviewPages preview;
    QPrinter* printer = nullptr;
    std::unique_ptr<QPainter> printerPainter;
    PdfOutput pdf;
    // Whatever ends the job, the printer document and the PDF are closed.
    const auto closeOutputs = [&](bool completed) {
        JobProgressClose(job);
        if (printerPainter && printerPainter->isActive()) {
            if (!completed)
                printer->abort();
            printerPainter->end();
        }
        if (!completed)
            pdf.end(false);
        job.canvas = nullptr;
    };

    try {
        const CardLayouts layouts = LoadCardLayouts(fileName);
        if (job.record.values.isEmpty())
            job.record.values = layouts.sampleValues;
        const LayoutLine header = layouts.card.lines().isEmpty() ? LayoutLine() : layouts.card.lines().first().line();
        const QString sheetName = header.value(QStringLiteral("mal"));
        const bool backOnNewPage = layouts.hasBack && sheetName == QLatin1String("BacksideNewPage");

        if (output == OutputPreview) {
            const int dpi = PreviewScreenDpi();
            preview.front = NewPreviewPage(dpi);
            preview.back = NewPreviewPage(dpi);
            preview.frontPainter = std::make_unique<QPainter>(&preview.front);
            job.canvas = preview.frontPainter.get();
            left = 0;
            top = 0;
            job.setDensity(dpi, dpi);
        } else if (output == OutputPrinter) {
            ResetPrinterDevMode();
            printer = &EnginePrinter();
            if (orientation == 1 || orientation == 2)
                setOrientation(*printer, QString::number(orientation));
            // The layout's own orientation wins; it is known before the
            // document starts, so no started document has to be thrown away.
            setOrientation(*printer,
                (layouts.hasSheet && !layouts.sheet.lines().isEmpty() ? layouts.sheet.lines().first().line() : header)
                    .value(QStringLiteral("ori")));
            printer->setDocName(Prompt::applicationTitle());
            printerPainter = std::make_unique<QPainter>();
            if (!printerPainter->begin(printer)) {
                printerPainter.reset();
                return fail(QStringLiteral("Utskriften kunde inte startas på skrivaren \"%1\"").arg(printer->printerName()));
            }
            job.canvas = printerPainter.get();
            job.setDensity(printer->logicalDpiX(), printer->logicalDpiY());
        } else if (output == OutputPdf) {
            if (!pdf.begin(job, fileName))
                return fail(QStringLiteral("Ingen PDF-fil valdes; utskriften avbröts"));
        } else {
            return fail(QStringLiteral("Okänt utdata %1 för kortutskrift").arg(output));
        }
        job.dibTransfer = UseDibTransfer(*job.canvas);

        if (output == OutputPrinter && (top == -999 || subtractPhysicalOffsets)) {
            const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
            const QRectF page = printer->pageRect(QPrinter::DevicePixel);
            const double offsetX = (page.left() - paper.left()) / job.pixelsPerMmX;
            const double offsetY = (page.top() - paper.top()) / job.pixelsPerMmY;
            if (top == -999) {
                left = -offsetX;
                top = -offsetY;
            } else {
                left -= offsetX;
                top -= offsetY;
            }
        } else if (top == -999) {
            left = 0;
            top = 0;
        }
        job.drawnExtentX = 0;
        job.drawnExtentY = 0;
        const double oL = job.zoom / 100 * left;
        const double oT = job.zoom / 100 * top;

        // One card (with its back side or on its sheet) on the current page.
        const auto drawCard = [&] {
            if (layouts.hasSheet) {
                int steps = lineCountOf(layouts.sheet);
                for (const LayoutObject& object : layouts.sheet.lines()) {
                    const LayoutLine& position = object.line();
                    if (position.value(QStringLiteral("typ")) != QLatin1String("crd"))
                        continue;
                    const bool back = position.value(QStringLiteral("tpe")) == QLatin1String("b")
                        || position.value(QStringLiteral("bak")) == QLatin1String("1");
                    steps += back ? (layouts.hasBack ? lineCountOf(layouts.back) : 0) : lineCountOf(layouts.card);
                }
                JobProgressStart(job, FileNameOnly(fileName, true), steps);
                PumpMessages();
                PrintOut(layouts.sheet, job, 0, oL, oT);
                for (const LayoutObject& object : layouts.sheet.lines()) {
                    const LayoutLine& position = object.line();
                    if (position.value(QStringLiteral("typ")) != QLatin1String("crd"))
                        continue;
                    PumpMessages();
                    const QString angle = position.value(QStringLiteral("ang"));
                    const int rotation = angle.isEmpty() ? 0 : angle.toInt();
                    const double x = oL + LayoutMm(position, QStringLiteral("lft"), job.zoom);
                    const double y = oT + LayoutMm(position, QStringLiteral("top"), job.zoom);
                    const bool back = position.value(QStringLiteral("tpe")) == QLatin1String("b")
                        || position.value(QStringLiteral("bak")) == QLatin1String("1");
                    if (!back)
                        PrintOut(layouts.card, job, rotation, x, y);
                    else if (layouts.hasBack)
                        PrintOut(layouts.back, job, rotation, x, y);
                }
                JobProgressClose(job);
            } else {
                JobProgressStart(job, FileNameOnly(fileName, true),
                    lineCountOf(layouts.card) + (backOnNewPage ? lineCountOf(layouts.back) : 0));
                PumpMessages();
                PrintOut(layouts.card, job, 0, oL, oT);
                if (backOnNewPage) {
                    if (output == OutputPrinter)
                        printer->newPage();
                    else if (output == OutputPdf)
                        pdf.newPage();
                    PumpMessages();
                    if (output == OutputPreview) {
                        preview.backDrawn = true;
                        preview.backPainter = std::make_unique<QPainter>(&preview.back);
                        job.canvas = preview.backPainter.get();
                        PrintOut(layouts.back, job, 0, oL, oT);
                        job.canvas = preview.frontPainter.get();
                    } else {
                        PrintOut(layouts.back, job, 0, oL, oT);
                    }
                }
                JobProgressClose(job);
            }
        };
        for (int copy = 0; copy < copies; ++copy) {
            if (copy > 0)
                pdf.newPage();
            if (card.beforeCopy)
                card.beforeCopy(copy, job.record);
            job.tracksDrawn = false;
            drawCard();
        }
    } catch (const LayoutError& e) {
        closeOutputs(false);
        const QString text = QStringLiteral("Layouten %1 är felaktig: %2").arg(fileName, e.message());
        job.report(text);
        return fail(text);
    }

    closeOutputs(true);
    if (output == OutputPreview) {
        preview.frontPainter.reset();
        preview.backPainter.reset();
        const QRect drawn(0, 0, qMax(1, qMin(1188, job.drawnExtentX)), qMax(1, qMin(1188, job.drawnExtentY)));
        QImage front = preview.front.copy(drawn);
        QImage back = preview.back.copy(drawn);
        const bool allowed = card.previewMayPrint;
        const bool chosen = previewShower && previewShower(front, preview.backDrawn ? &back : nullptr, allowed, false);
        card.previewPrintChosen = chosen && allowed;
    } else if (output == OutputPdf) {
        if (!pdf.end(true))
            return fail(QStringLiteral("PDF-filen %1 kunde inte sparas").arg(pdf.fileName()));
    }
    return true;
}
