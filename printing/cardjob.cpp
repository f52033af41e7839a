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

bool& PreviewPrintAllowed()
{
    static bool allowed = false;
    return allowed;
}

bool& PreviewPrintChosen()
{
    static bool chosen = false;
    return chosen;
}

void SetCardPreviewShower(CardPreviewShower shower)
{
    previewShower = shower;
}

CardPreviewShower PreviewShower()
{
    return previewShower;
}

void PrintCard(const QString& fileName, int output, int orientation, double zoom, double left, double top)
{
    PrintCardJob(fileName, output, orientation, zoom, left, top, false, nullptr);
}

void PrintCardWithOffsets(const QString& fileName, int output, int orientation, double zoom, double left, double top,
    bool subtractPhysicalOffsets)
{
    PrintCardJob(fileName, output, orientation, zoom, left, top, subtractPhysicalOffsets, nullptr);
}

bool PrintCardJob(const QString& fileName, int output, int orientation, double zoom, double left, double top,
    bool subtractPhysicalOffsets, QString* error, int copies, const std::function<void(int)>& beforeCopy)
{
    if (output != OutputPdf)
        copies = 1;
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (output == OutputPrinter && QString::number(left) == QString::number(0.99)) {
        ShowPrinterCapabilities(QString());
        return true;
    }
    PrintJobState& job = JobState();
    job.outputKind = output;
    PumpMessages();
    MagEncoder().tracksDrawn = false;
    if (!PathExists(fileName)) {
        const QString text = QStringLiteral("Failed to open ") + fileName;
        ReportPrintProblem(text);
        return fail(text);
    }
    PrintZoom() = zoom;

    PreviewPages preview;
    QPrinter* printer = nullptr;
    std::unique_ptr<QPainter> printerPainter;
    bool pdfStarted = false;
    // Whatever ends the job, the printer document and the PDF are closed.
    const auto closeOutputs = [&](bool completed) {
        JobProgressClose();
        if (printerPainter && printerPainter->isActive()) {
            if (!completed)
                printer->abort();
            printerPainter->end();
        }
        if (pdfStarted && !completed)
            EndPdfOutput(false);
        job.outputCanvas = nullptr;
    };

    try {
        PrepareCardLayouts(fileName, PrintValueList());
        CardLayoutCache& cache = LayoutCache();
        const LayoutLine header = ReadLayoutHeader(QString());
        const QString sheetName = header.value(QStringLiteral("mal"));
        const bool backOnNewPage = cache.hasBack && sheetName == QLatin1String("BacksideNewPage");

        if (output == OutputPreview) {
            const int dpi = PreviewScreenDpi();
            preview.front = NewPreviewPage(dpi);
            preview.back = NewPreviewPage(dpi);
            preview.frontPainter = std::make_unique<QPainter>(&preview.front);
            job.outputCanvas = preview.frontPainter.get();
            left = 0;
            top = 0;
            SetDeviceDensity(dpi, dpi);
        } else if (output == OutputPrinter) {
            ResetPrinterDevMode();
            printer = &EnginePrinter();
            if (orientation == 1 || orientation == 2)
                setOrientation(*printer, QString::number(orientation));
            // The layout's own orientation wins; it is known before the
            // document starts, so no started document has to be thrown away.
            setOrientation(*printer,
                (cache.hasSheet && !cache.sheet.lines().isEmpty() ? cache.sheet.lines().first().line() : header)
                    .value(QStringLiteral("ori")));
            printer->setDocName(Prompt::applicationTitle());
            printerPainter = std::make_unique<QPainter>();
            if (!printerPainter->begin(printer)) {
                printerPainter.reset();
                return fail(QStringLiteral("Utskriften kunde inte startas på skrivaren \"%1\"").arg(printer->printerName()));
            }
            job.outputCanvas = printerPainter.get();
            SetDeviceDensity(printer->logicalDpiX(), printer->logicalDpiY());
        } else if (output == OutputPdf) {
            if (!BeginPdfOutput(fileName))
                return fail(QStringLiteral("Ingen PDF-fil valdes; utskriften avbröts"));
            pdfStarted = true;
            SetDeviceDensity(job.pdfResolution, job.pdfResolution);
        } else {
            return fail(QStringLiteral("Okänt utdata %1 för kortutskrift").arg(output));
        }
        job.dibTransfer = UseDibTransfer(*job.outputCanvas);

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
        const double oL = PrintZoom() / 100 * left;
        const double oT = PrintZoom() / 100 * top;

        // One card (with its back side or on its sheet) on the current page.
        const auto drawCard = [&] {
            if (cache.hasSheet) {
                int steps = lineCountOf(cache.sheet);
                for (const LayoutObject& object : cache.sheet.lines()) {
                    const LayoutLine& position = object.line();
                    if (position.value(QStringLiteral("typ")) != QLatin1String("crd"))
                        continue;
                    const bool back = position.value(QStringLiteral("tpe")) == QLatin1String("b")
                        || position.value(QStringLiteral("bak")) == QLatin1String("1");
                    steps += back ? (cache.hasBack ? lineCountOf(cache.back) : 0) : lineCountOf(cache.card);
                }
                JobProgressStart(FileNameOnly(fileName, true), steps);
                PumpMessages();
                PrintOut(cache.sheet, output, 0, oL, oT);
                for (const LayoutObject& object : cache.sheet.lines()) {
                    const LayoutLine& position = object.line();
                    if (position.value(QStringLiteral("typ")) != QLatin1String("crd"))
                        continue;
                    PumpMessages();
                    const QString angle = position.value(QStringLiteral("ang"));
                    const int rotation = angle.isEmpty() ? 0 : angle.toInt();
                    const double x = oL + LayoutMm(position, QStringLiteral("lft"));
                    const double y = oT + LayoutMm(position, QStringLiteral("top"));
                    const bool back = position.value(QStringLiteral("tpe")) == QLatin1String("b")
                        || position.value(QStringLiteral("bak")) == QLatin1String("1");
                    if (!back)
                        PrintOut(cache.card, output, rotation, x, y);
                    else if (cache.hasBack)
                        PrintOut(cache.back, output, rotation, x, y);
                }
                JobProgressClose();
            } else {
                JobProgressStart(FileNameOnly(fileName, true),
                    lineCountOf(cache.card) + (backOnNewPage ? lineCountOf(cache.back) : 0));
                PumpMessages();
                PrintOut(cache.card, output, 0, oL, oT);
                if (backOnNewPage) {
                    if (output == OutputPrinter)
                        printer->newPage();
                    else if (output == OutputPdf)
                        NewPdfPage();
                    PumpMessages();
                    if (output == OutputPreview) {
                        preview.backDrawn = true;
                        preview.backPainter = std::make_unique<QPainter>(&preview.back);
                        job.outputCanvas = preview.backPainter.get();
                        PrintOut(cache.back, output, 0, oL, oT);
                        job.outputCanvas = preview.frontPainter.get();
                    } else {
                        PrintOut(cache.back, output, 0, oL, oT);
                    }
                }
                JobProgressClose();
            }
        };
        for (int copy = 0; copy < copies; ++copy) {
            if (copy > 0)
                NewPdfPage();
            if (beforeCopy)
                beforeCopy(copy);
            drawCard();
        }
    } catch (const LayoutError& e) {
        closeOutputs(false);
        const QString text = QStringLiteral("Layouten %1 är felaktig: %2").arg(fileName, e.message());
        ReportPrintProblem(text);
        return fail(text);
    }

    closeOutputs(true);
    if (output == OutputPreview) {
        preview.frontPainter.reset();
        preview.backPainter.reset();
        const QRect drawn(0, 0, qMax(1, qMin(1188, job.drawnExtentX)), qMax(1, qMin(1188, job.drawnExtentY)));
        QImage front = preview.front.copy(drawn);
        QImage back = preview.back.copy(drawn);
        const bool allowed = PreviewPrintAllowed();
        const bool chosen = previewShower && previewShower(front, preview.backDrawn ? &back : nullptr, allowed, false);
        PreviewPrintChosen() = chosen && allowed;
    } else if (output == OutputPdf) {
        if (!EndPdfOutput(true)) {
            return fail(QStringLiteral("PDF-filen %1 kunde inte sparas")
                            .arg(ResolvePath(GetRecordValue(QStringLiteral("Filename"), PdfSettings()))));
        }
    }
    return true;
}
