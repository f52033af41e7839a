/*
 * Renders a layout file into the caller's bitmap as a small framed picture. The file is loaded
 * first, its first line supplies the card size, and that size decides the zoom and offsets. The
 * print engine then draws through a job whose canvas is a painter on the bitmap. Early failures
 * return a list with one text; after that the job's own problem list is the result.
 */
#include "thumbnails.h"

#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "printvalues.h"
#include "renderer.h"

#include "layout/layoutlookup.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"

#include <QPainter>

ThumbnailFit FitThumbnail(double widthMm, double heightMm, QSize bitmap)
{
    ThumbnailFit fit;
    const double e = RoundPx(widthMm * 4);
    const double f = RoundPx(heightMm * 4);
    // Without a positive size there is nothing to divide by, so the default fit stays: zoom 100
    // and no offsets.
    if (e <= 0 || f <= 0)
        return fit;
    const double bw = bitmap.width();
    const double bh = bitmap.height();
    // A layout wider than tall fills the bitmap's width and is centred vertically; others fill the
    // height. Example: 80 x 50 mm is 320 x 200 design pixels, so a 160 x 160 bitmap gives zoom 50
    // and topMm (160 - 100) / 2 / 4 = 7.5.
    if (e / f > 1) {
        fit.zoom = RoundPx(bw / e * 100);
        fit.topMm = (bh - f * bw / e) / 2 / 4;
    } else {
        fit.zoom = RoundPx(bh / f * 100);
        fit.leftMm = (bw - e * bh / f) / 2 / 4;
    }
    return fit;
}

QStringList DrawLayoutThumbnail(const QString& fileName, QImage& bitmap, const QImage& photo)
{
    if (!PathExists(fileName)) {
        const QString text = QStringLiteral("Failed to open ") + fileName;
        ShowPrintProblem(text);
        return { text };
    }
    PrintJob job;
    job.record.photo = photo;
    Layout layout;
    try {
        LoadLayoutFile(fileName, layout);
        if (layout.lines().isEmpty()) {
            InfoBox(QStringLiteral("fel på lay"));
            return { QStringLiteral("fel på lay") };
        }
        const QString firstLine = layout.lines().first().line().text();
        // The header may follow other text on its line, ended by a 0xFE character; only what comes
        // after that is parsed.
        const qsizetype marker = firstLine.indexOf(QChar(0xFE));
        const LayoutLine header = marker >= 0 ? LayoutLine::parse(firstLine.mid(marker + 1)) : layout.lines().first().line();
        if (header.value(QStringLiteral("typ")).compare(QLatin1String("csz"), Qt::CaseInsensitive) != 0) {
            InfoBox(QStringLiteral("fel på csz ") + firstLine);
            return { QStringLiteral("fel på csz ") + firstLine };
        }
        const double wid = LayoutMm(header, QStringLiteral("wid"), 0);
        const double hei = LayoutMm(header, QStringLiteral("hei"), 0);
        const ThumbnailFit fit = FitThumbnail(wid, hei, bitmap.size());
        job.zoom = fit.zoom;

        const QString table = header.value(QStringLiteral("tbl"));
        // The data file gives the values that conditions and data pictures read.
        const QString dataFile = LayoutFileIn(FolderOfFile(fileName), table + QStringLiteral(".dat"));
        if (!table.isEmpty() && PathExists(dataFile))
            LoadValueLines(dataFile, job.record.values);
        // Declared inside the try block, so the painter has released the bitmap before the handler
        // or the final return runs.
        QPainter painter(&bitmap);
        job.outputKind = OutputThumbnail;
        job.canvas = &painter;
        // Drawn at the design scale the fit is computed in (4 pixels per
        // millimetre); at the screen's 3.78 the card would fall short of the
        // bitmap and sit off centre.
        job.setDensity(102, 102);
        job.pixelsPerMmX = 4;
        job.pixelsPerMmY = 4;
        job.dibTransfer = false;
        PrintOut(layout, job, 0, fit.leftMm, fit.topMm);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        // The frame takes its size from the extents held in the job, so it has to come after
        // PrintOut.
        const int left = RoundPx(fit.leftMm * 4);
        const int top = RoundPx(fit.topMm * 4);
        painter.drawRect(QRect(left, top, job.drawnExtentX - 1, job.drawnExtentY - 1).adjusted(0, 0, -1, -1));
    } catch (const LayoutError& e) {
        job.report(QStringLiteral("Layouten %1 är felaktig: %2").arg(fileName, e.message()));
    }
    return job.problems;
}
