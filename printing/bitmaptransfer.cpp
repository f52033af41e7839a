/*
 * Puts pictures into rectangles of a painter, either by way of a 24-bit DIB or by direct
 * stretching. On the DIB way the image is packed into bottom-up rows, read back, turned upright
 * and then drawn, opaque or combined with the page. The fitted variants first shrink the rectangle
 * to the picture's proportions and then draw in the same manner.
 */
#include "bitmaptransfer.h"

#include "geometry.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QtEndian>

QRect FitToAnchor(const QRect& rect, const QSize& pictureSize, const QString& anchor)
{
    QRect out = rect;
    const double pw = pictureSize.width();
    const double ph = pictureSize.height();
    const double w = rect.width();
    const double h = rect.height();
    // An empty picture or rectangle has no proportions to keep; the rectangle goes back unchanged
    // and the divisions below are avoided.
    if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0)
        return out;
    const auto is = [&anchor](const char* name) { return anchor.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // The side with the larger ratio fills the rectangle and the other shrinks. A 200 x 100
    // picture in a 100 x 100 rectangle has ratios 2 and 1, so the height becomes 50; "Center" then
    // moves the top down by 25 and "LowerLeft" by 50. Equal ratios leave the rectangle as it is.
    if (pw / w > ph / h) {
        const int fitted = RoundPx(ph / pw * w);
        if (is("LowerLeft") || is("LowerRight"))
            out.moveTop(out.top() + (rect.height() - fitted));
        else if (is("Center"))
            out.moveTop(out.top() + RoundPx((rect.height() - fitted) / 2.0));
        out.setHeight(fitted);
    } else if (pw / w < ph / h) {
        const int fitted = RoundPx(pw / ph * h);
        if (is("UpperRight") || is("LowerRight"))
            out.moveLeft(out.left() + (rect.width() - fitted));
        else if (is("Center"))
            out.moveLeft(out.left() + RoundPx((rect.width() - fitted) / 2.0));
        out.setWidth(fitted);
    }
    return out;
}

Dib ImageToDib(const QImage& image)
{
    Dib dib;
    const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
    dib.width = rgb.width();
    dib.height = rgb.height();
    // Rounds the row up to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    dib.stride = (dib.width * 3 + 3) / 4 * 4;
    dib.header = QByteArray(40, '\0');
    char* h = dib.header.data();
    // Fields of a BITMAPINFOHEADER, little-endian on any host. Those not written stay zero, which
    // for the compression field means plain RGB.
    qToLittleEndian<quint32>(40, h);
    qToLittleEndian<qint32>(dib.width, h + 4);
    qToLittleEndian<qint32>(dib.height, h + 8); // positive: bottom-up
    qToLittleEndian<quint16>(1, h + 12);
    qToLittleEndian<quint16>(24, h + 14);
    qToLittleEndian<quint32>(quint32(dib.stride * dib.height), h + 20);
    dib.bits = QByteArray(dib.stride * dib.height, '\0');
    // The top row goes last: with three rows, row 0 lands at 2 * stride. Only width * 3 bytes are
    // copied, so the padding stays zero.
    for (int row = 0; row < dib.height; ++row) {
        // Format_BGR888 holds blue, green, red in memory: the DIB's order.
        memcpy(dib.bits.data() + (dib.height - 1 - row) * dib.stride, rgb.constScanLine(row), size_t(dib.width) * 3);
    }
    return dib;
}

namespace {

bool rasterTarget(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster;
}

void drawCombined(QPainter& painter, const QRect& rect, const QImage& picture)
{
    if (rasterTarget(painter)) {
        // Save and restore keep the AND mode from affecting whatever is painted next.
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        painter.drawImage(rect, picture);
        painter.restore();
        return;
    }
    // Vector devices (PDF, printers) cannot AND with the page: white, which
    // leaves the page as it is under AND, is drawn as transparent instead.
    QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
    // The match is exact: only pure white turns transparent, while a pixel of 254, 255, 255 is
    // still drawn opaque.
    const QImage mask = picture.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskOutColor);
    masked.setAlphaChannel(mask);
    painter.drawImage(rect, masked);
}

} // namespace

bool BltTBitmapAsDib(QPainter& painter, const QRect& rect, const QImage& image, bool transparent)
{
    if (image.isNull() || !painter.isActive() || rect.width() <= 0 || rect.height() <= 0
        || rect.width() > 65535 || rect.height() > 65535)
        return false;
    // rows below borrows this buffer without copying it, so dib must live as long as rows is read.
    const Dib dib = ImageToDib(image);
    // The bottom-up rows read back as an image the device takes unchanged.
    const QImage rows(reinterpret_cast<const uchar*>(dib.bits.constData()), dib.width, dib.height, dib.stride,
        QImage::Format_BGR888);
    const QImage upright = rows.mirrored(false, true);
    if (transparent)
        drawCombined(painter, rect, upright);
    else
        painter.drawImage(rect, upright);
    return true;
}

bool BltTBitmapAsDibFitted(QPainter& painter, QRect rect, const QImage& image, bool transparent,
    const QString& anchor, bool fit)
{
    // The fit uses the image's own size. A null image leaves the rectangle unchanged here and is
    // refused by the call below.
    if (fit)
        rect = FitToAnchor(rect, image.size(), anchor);
    return BltTBitmapAsDib(painter, rect, image, transparent);
}

bool DoStrechDraw(QPainter& painter, QRect rect, const QImage& image, const QString& anchor, bool fit)
{
    if (image.isNull() || !painter.isActive())
        return false;
    if (fit)
        rect = FitToAnchor(rect, image.size(), anchor);
    painter.drawImage(QRect(rect.left(), rect.top(), rect.width(), rect.height()), image);
    return true;
}
