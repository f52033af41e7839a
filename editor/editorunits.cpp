/*
 * Holds the designer's arithmetic: unit conversions at 4 pixels per millimetre and 96 dpi, grid
 * snapping, and the fitting of pictures and text labels. The functions keep no state and return
 * new values. The label functions take text measurements made by the caller, and the rotation
 * decides which side follows the text and which edge stays put.
 */
#include "editor/editorunits.h"

#include "foundation/rounding.h"
#include "foundation/text.h"
#include "layout/layoutbuffers.h"
#include "layout/layoutobjects.h"
#include "layout/layoutunits.h"

#include <variant>

// Expects the negative heights Windows uses for character height: -15 gives 11.25, so 11 points.
int FontPointSize(int pixelHeight)
{
    return int(RoundHalfEven(pixelHeight * -72.0 / 96.0));
}

QString PixelsToPointsText(const QString& pixels)
{
    return FormatGeneral(ToFloat(pixels) * 72.0 / 96.0);
}

QString PointsToPixelsText(const QString& points)
{
    return FormatGeneral(ToFloat(points) * 96.0 / 72.0);
}

// Works out at 3 points per millimetre, so 5 mm gives 15.
QString MmToPointsText(const QString& mm)
{
    return FormatUpTo2(ToFloat(mm) * 4.0 * 72.0 / 96.0);
}

QString EditorPixelsToMmText(const QString& pixels)
{
    return FormatUpTo2(ToFloat(pixels) / 4.0);
}

QString MmToEditorPixelsText(const QString& mm)
{
    return FormatUpTo2(ToFloat(mm) * 4.0);
}

// Negative values therefore snap towards zero: with a cell of 5, 7 becomes 5 and -7 becomes -5. A
// cell of 0 or less turns snapping off and avoids dividing by zero.
int SnapDown(int cell, int value)
{
    if (cell <= 0)
        return value;
    return value - value % cell; // C++ % truncates toward zero
}

bool KeepsPictureRatio(const LayoutObject& object)
{
    const PictureObject* picture = object.as<PictureObject>();
    // Any text but "0" keeps the ratio, an empty one included.
    if (!picture || picture->keepRatio == QLatin1String("0"))
        return false;
    return !(picture->photo && picture->photoKind == PhotoKind::DataPicture);
}

QSize PictureRatioSize(QSize objectSize, QSize pictureSize)
{
    const int pw = pictureSize.width(), ph = pictureSize.height();
    if (pw <= 0 || ph <= 0)
        return objectSize;
    int w = objectSize.width(), h = objectSize.height();
    // The side with more room shrinks, so the result stays inside the object: a 200 x 100 picture
    // in 100 x 100 gives 100 x 50.
    if (double(h) / ph >= double(w) / pw)
        h = int(RoundHalfEven(double(w) * ph / pw));
    else
        w = int(RoundHalfEven(double(h) * pw / ph));
    return QSize(w, h);
}

namespace {

int wrappedHeight(const TextMeasure& measure)
{
    return std::max(1, measure.lineCount) * measure.lineHeight;
}

} // namespace

// Wrapped text only makes the rectangle taller, never lower, and counts as at least one line.
// Unwrapped text sets the size exactly, on the width when the text runs vertically.
QRect FitLabelHeight(const QRect& rect, int angle, const TextMeasure& measure)
{
    QRect out = rect;
    if (measure.wordWrap) {
        if (out.height() < wrappedHeight(measure))
            out.setHeight(wrappedHeight(measure));
        return out;
    }
    const int m = measure.labelHeight + 1;
    if (angle == 90 || angle == 270)
        out.setWidth(m);
    else
        out.setHeight(m);
    return out;
}

// Unlike FitLabelHeight, this keeps the edge where the turned text begins its height. At 90
// degrees that is the right one: left 10, width 30 and a needed 20 give left 20. At 180 degrees it
// is the bottom.
QRect FitLabelSize(const QRect& rect, int angle, const TextMeasure& measure)
{
    if (measure.wordWrap)
        return FitLabelHeight(rect, angle, measure);
    const int m = measure.labelHeight + 1;
    QRect out = rect;
    switch (angle) {
    case 90:
        if (out.width() != m)
            out = QRect(out.left() + out.width() - m, out.top(), m, out.height());
        break;
    case 180:
        if (out.height() != m)
            out = QRect(out.left(), out.top() + out.height() - m, out.width(), m);
        break;
    case 270:
        out.setWidth(m);
        break;
    default:
        out.setHeight(m);
        break;
    }
    return out;
}

// Only grows, and away from the text's start: down at 90 degrees, left at 180, up at 270. Wrapped
// text is left alone, as its width is what sets the line breaks.
QRect FitLabelWidth(const QRect& rect, int angle, const TextMeasure& measure)
{
    if (measure.wordWrap)
        return rect;
    const int t = measure.textWidth;
    QRect out = rect;
    switch (angle) {
    case 90:
        if (out.height() < t)
            out.setHeight(t);
        break;
    case 180:
        if (out.width() < t)
            out = QRect(out.left() + out.width() - t, out.top(), t, out.height());
        break;
    case 270:
        if (out.height() < t)
            out = QRect(out.left(), out.top() + out.height() - t, out.width(), t);
        break;
    default:
        if (out.width() < t)
            out.setWidth(t);
        break;
    }
    return out;
}

QRect EditorRectOf(const LayoutObject& object, double zoom)
{
    return std::visit(
        [zoom](const auto& data) -> QRect {
            // Tested at compile time, as object types without a rectangle would not compile in the
            // first branch; they give a null rectangle.
            if constexpr (requires { data.rect; }) {
                const LayoutRect& r = data.rect;
                return QRect(ZoomedEditorPixels(r.left.mm(), zoom), ZoomedEditorPixels(r.top.mm(), zoom),
                    ZoomedEditorPixels(r.width.mm(), zoom), ZoomedEditorPixels(r.height.mm(), zoom));
            } else {
                return QRect();
            }
        },
        object.data());
}
