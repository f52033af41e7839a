/*
 * Runs one card job from layout file to finished output. PrintCardJob copies the caller's record
 * into a PrintJob, opens an OutputDevice, loads the layouts and settles orientation and offsets,
 * then draws each copy through PrintOut, either directly or at the places a template sheet gives.
 * Only after the device has finished is a preview shown, through the window function kept in
 * previewShower. Failures return false with a text, and problems met on the way are added to the
 * caller's card.
 */
#include "cardjob.h"

#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "magtracks.h"
#include "outputdevice.h"
#include "printeraccess.h"
#include "printout.h"
#include "printvalues.h"
#include "renderer.h"

#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/prompt.h"

#include <QPainter>

#include <memory>
#include <optional>

namespace {

// Shared by the whole program and null until a window is installed; PrintCardJob tests it before
// the call.
CardPreviewShower previewShower = nullptr;

int lineCountOf(const Layout& layout)
{
    return int(layout.lines().size());
}

// A layout's orientation: "1" portrait, "2" landscape, anything else none.
std::optional<QPageLayout::Orientation> orientationOf(const QString& ori)
{
    if (ori == QLatin1String("1"))
        return QPageLayout::Portrait;
    if (ori == QLatin1String("2"))
        return QPageLayout::Landscape;
    return std::nullopt;
}

} // namespace

void SetCardPreviewShower(CardPreviewShower shower)
{
    previewShower = shower;
}

CardPreviewShower PreviewShower()
{
    return previewShower;
}

// Drops both the result and the reason; a caller of this form learns of trouble only through
// card.problems.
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
    // Cleared before the first return, so a card used again cannot carry over the choice from an
    // earlier preview.
    card.previewPrintChosen = false;
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Compared as text, which rounds to six significant digits, so a value that is 0.99 but for
    // floating-point noise still matches. It returns before any job or device exists.
    if (output == OutputPrinter && QString::number(left) == QString::number(0.99)) {
        ShowPrinterCapabilities(QString());
        return true;
    }
    PrintJob job;
    job.outputKind = output;
    // The job works on its own copy: sample values and changes made by beforeCopy do not reach
    // card.record.
    job.record = card.record;
    job.magEncoder = card.magEncoder;
    job.quietProblems = card.quietProblems;
    job.zoom = zoom;
    // The job's problems go back to the caller however the job ends.
    const struct Problems {
        // Declared after job and therefore destroyed before it, so job.problems is still there to
        // read on every return. It appends, which lets a caller collect problems over several jobs
        // with one card.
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

    if (output != OutputPreview && output != OutputPrinter && output != OutputPdf)
        return fail(QStringLiteral("Okänt utdata %1 för kortutskrift").arg(output));

    // Stands outside the try block because both the catch below and the finish after it need the
    // device.
    OutputDevice device(job);
    try {
        const CardLayouts layouts = LoadCardLayouts(fileName);
        // A record without values shows the layout's sample values instead.
        if (job.record.values.isEmpty())
            job.record.values = layouts.sampleValues;
        // A layout without lines gets a default line, so the lookups below need no check of their
        // own.
        const LayoutLine header = layouts.card.lines().isEmpty() ? LayoutLine() : layouts.card.lines().first().line();
        const QString sheetName = header.value(QStringLiteral("mal"));
        const bool backOnNewPage = layouts.hasBack && sheetName == QLatin1String("BacksideNewPage");

        OutputDevice::Options options;
        options.output = output;
        options.layoutFile = fileName;
        options.docName = Prompt::applicationTitle();
        // The layout's own orientation wins over the caller's.
        options.orientation
            = orientationOf((layouts.hasSheet && !layouts.sheet.lines().isEmpty() ? layouts.sheet.lines().first().line() : header)
                                .value(QStringLiteral("ori")));
        // The caller's orientation counts only when the layout names none; 0 leaves the option
        // unset.
        if (!options.orientation && (orientation == 1 || orientation == 2))
            options.orientation = orientationOf(QString::number(orientation));
        QString why;
        if (!device.open(options, &why))
            return fail(why);
        // Done before the test for -999, so a preview never sees that marker and starts at the
        // corner.
        if (output == OutputPreview) {
            left = 0;
            top = 0;
        }

        // A top of -999 means "cancel the printer's margin" and ignores the given left. With
        // margins of 4 and 3 mm it gives -4 and -3, while subtractPhysicalOffsets turns 10 and 10
        // into 6 and 7. A PDF has no such margin to cancel, so there -999 becomes 0.
        if (output == OutputPrinter && (top == -999 || subtractPhysicalOffsets)) {
            const QPointF margin = device.printerMarginMm();
            if (top == -999) {
                left = -margin.x();
                top = -margin.y();
            } else {
                left -= margin.x();
                top -= margin.y();
            }
        } else if (top == -999) {
            left = 0;
            top = 0;
        }
        job.drawnExtentX = 0;
        job.drawnExtentY = 0;
        // Offsets shrink and grow with the card: 10 mm at zoom 50 becomes 5 mm.
        const double oL = job.zoom / 100 * left;
        const double oT = job.zoom / 100 * top;

        // One card (with its back side or on its sheet) on the current page.
        const auto drawCard = [&] {
            if (layouts.hasSheet) {
                // Counts the lines to be drawn, for the progress display: a sheet of 5 lines with
                // one front of 10 and one back of 8 gives 23. The test for a back must match the
                // one in the drawing loop, or the total is off.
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
                // The sheet goes first, so the cards lie on top of it.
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
                    // A place meant for a back side stays empty when the layout has none; the
                    // front is not put there instead.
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
                    // On the preview the back side is a page of its own too.
                    device.newPage();
                    PumpMessages();
                    PrintOut(layouts.back, job, 0, oL, oT);
                    device.drawOnPreviewPage(0);
                }
                JobProgressClose(job);
            }
        };
        for (int copy = 0; copy < copies; ++copy) {
            // A new page is started before each copy but the first, which leaves no blank page at
            // the end.
            if (copy > 0)
                device.newPage();
            if (card.beforeCopy)
                card.beforeCopy(copy, job.record);
            // Cleared for each card, so that the state left by one copy does not carry into the
            // next.
            job.tracksDrawn = false;
            drawCard();
        }
    } catch (const LayoutError& e) {
        // The error may have left drawCard before its own close, so progress is closed here. The
        // device is aborted before the report, and the return skips finish.
        JobProgressClose(job);
        device.abort();
        const QString text = QStringLiteral("Layouten %1 är felaktig: %2").arg(fileName, e.message());
        job.report(text);
        return fail(text);
    }

    JobProgressClose(job);
    if (!device.finish())
        return fail(QStringLiteral("PDF-filen %1 kunde inte sparas").arg(device.pdfFileName()));
    if (output == OutputPreview) {
        // The pages are fetched after finish has succeeded. A second page is taken as the back
        // side; otherwise the window gets a null pointer for it.
        QImage front = device.drawnPreviewPage(0);
        const bool backDrawn = device.previewPageCount() > 1;
        QImage back = backDrawn ? device.drawnPreviewPage(1) : QImage();
        const bool allowed = card.previewMayPrint;
        const bool chosen = previewShower && previewShower(front, backDrawn ? &back : nullptr, allowed, false);
        // A print choice counts only if the card allowed it, whatever the window returns. Closing
        // the preview without printing is still a successful job.
        card.previewPrintChosen = chosen && allowed;
    }
    return true;
}
