/*
 * Turns pictures by walking over the pixels of the result and fetching each from the place it came
 * from, so no pixel of the result is left unset. Quarter turns copy pixels exactly through
 * QuarterTurn. RotateBitmapFree and RotatePng take the nearest source pixel for other angles, the
 * first on a square with a movable centre, the second on a box fitted to the turned picture.
 * RotateGraphic and RotateImage choose between these by angle and by alpha channel.
 */
#include "imaging/rotation.h"

#include "foundation/rounding.h"

#include <cmath>

namespace {

// The callback gets a position in the result and the source's width and height, and must return a
// position inside the source. swapSides has to be true for the turns that exchange width and
// height.
template <typename From>
void QuarterTurn(QImage* image, bool swapSides, From from)
{
    const QImage source = To24Bit(*image);
    const int w = source.width(), h = source.height();
    if (source.isNull())
        return;
    QImage out(swapSides ? h : w, swapSides ? w : h, QImage::Format_RGB888);
    for (int y = 0; y < out.height(); ++y) {
        uchar* o = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, o += 3) {
            const QPoint s = from(x, y, w, h);
            const uchar* p = PixelAt(source, s.x(), s.y());
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
        }
    }
    *image = out;
}

} // namespace

void RotateBitmap90(QImage* image)
{
    // The result's top-left pixel comes from (0, h - 1), the source's bottom-left, which makes the
    // turn clockwise.
    QuarterTurn(image, true, [](int x, int y, int, int h) { return QPoint(y, h - 1 - x); });
}

void RotateBitmap180(QImage* image)
{
    QuarterTurn(image, false, [](int x, int y, int w, int h) { return QPoint(w - 1 - x, h - 1 - y); });
}

void RotateBitmap270(QImage* image)
{
    QuarterTurn(image, true, [](int x, int y, int w, int) { return QPoint(w - 1 - y, x); });
}

bool TurnQuarter(int angle, QImage* image)
{
    if (angle == 90)
        RotateBitmap90(image);
    else if (angle == 180)
        RotateBitmap180(image);
    else if (angle == 270)
        RotateBitmap270(image);
    else
        return false;
    return true;
}

namespace {

// Truncating division of the doubled, centre-based coordinate.
int Half(qint64 v)
{
    // Rounds toward zero, so -1 gives 0 where a right shift would give -1.
    return int(v / 2);
}

} // namespace

void RotateBitmapFree(int angle, QImage* image, int centreX, int centreY, QRgb background)
{
    if (angle == 0 || image->isNull())
        return;
    const QImage source = To24Bit(*image);
    const int w = source.width(), h = source.height();
    const int side = qMax(w, h);
    QImage square = NewBitmap24(side, side, background);
    // The picture is centred on the square: 100 x 60 gives side 100, dx 0 and dy 20.
    const int dx = (side - w) / 2, dy = (side - h) / 2;
    for (int y = 0; y < h; ++y)
        memcpy(square.scanLine(y + dy) + 3 * dx, source.constScanLine(y), size_t(w) * 3);
    // A given centre counts in the picture's own pixels, so it moves along with the padding.
    const int cx = (centreX < 0 ? w / 2 : centreX) + dx;
    const int cy = (centreY < 0 ? h / 2 : centreY) + dy;
    // The angle is negated because the loop goes backwards, from result to source.
    const long double theta = -angle * 3.14159265358979323846264338327950288L / 180;
    const double s = double(std::sin(theta)), c = double(std::cos(theta));
    const uchar br = uchar(qRed(background)), bg = uchar(qGreen(background)), bb = uchar(qBlue(background));

    QImage out(side, side, QImage::Format_RGB888);
    for (int y = 0; y < side; ++y) {
        uchar* o = out.scanLine(y);
        // Doubling keeps the half-pixel centres in whole numbers. With side 100, centre 50 and
        // angle 90 the formulas give sx = y and sy = 99 - x, the same as the exact turn.
        const qint64 Y = 2 * qint64(y - cy) + 1;
        for (int x = 0; x < side; ++x, o += 3) {
            const qint64 X = 2 * qint64(x - cx) + 1;
            const int sx = cx + Half(RoundHalfEven(X * c - Y * s) - 1);
            const int sy = cy + Half(RoundHalfEven(X * s + Y * c) - 1);
            if (sx >= 0 && sy >= 0 && sx < side && sy < side) {
                const uchar* p = PixelAt(square, sx, sy);
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
            } else {
                o[0] = br;
                o[1] = bg;
                o[2] = bb;
            }
        }
    }
    *image = out;
}

void RotateGraphic(int angle, QImage* image)
{
    *image = To24Bit(*image);
    // Angle 0 falls through to RotateBitmapFree, which returns at once.
    if (!TurnQuarter(angle, image))
        RotateBitmapFree(angle, image, -1, -1, qRgb(255, 255, 255));
}

void RotateImage(int angle, QImage* image)
{
    if (image->isNull())
        return;
    // Tested before the conversion to 24 bits, which has no room for alpha.
    if (image->hasAlphaChannel()) {
        *image = RotatePng(*image, angle);
        return;
    }
    *image = To24Bit(*image);
    TurnQuarter(angle, image);
}

QImage RotateImageInto(const QImage& source, int angle, int centreX, int centreY)
{
    QImage out = source;
    if (angle != 0)
        RotateBitmapFree(angle, &out, centreX, centreY, qRgb(255, 255, 255));
    return out;
}

double NormalizeAngle360(double angle)
{
    // Whole turns are dropped first, then a negative rest is lifted: -450 becomes -90 and then
    // 270.
    double a = angle / 360;
    a = 360 * (a - std::trunc(a));
    if (a < 0)
        a += 360;
    return a;
}

QImage RotatePng(const QImage& sourceImage, double angle)
{
    if (sourceImage.isNull())
        return sourceImage;
    const bool alpha = sourceImage.hasAlphaChannel();
    const QImage source = sourceImage.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = source.width(), h = source.height();
    const double theta = -NormalizeAngle360(angle) * 2 * M_PI / 360;
    const double s = double(float(std::sin(theta))), c = double(float(std::cos(theta)));
    // Each term is made positive by itself, since sine and cosine change sign with the quadrant. A
    // 100 x 60 picture turned by 90 gives 60 x 100.
    const int nw = int(std::abs(RoundHalfEven(h * s)) + std::abs(RoundHalfEven(w * c)));
    const int nh = int(std::abs(RoundHalfEven(w * s)) + std::abs(RoundHalfEven(h * c)));
    // At 0.5 degrees a side of 100 moves by about 0.87 pixels, so the picture is returned as it
    // came, in its own format.
    if (std::fabs(theta) * qMax(w, h) <= 1 || nw <= 0 || nh <= 0)
        return sourceImage;
    // Masking clears only the alpha byte and leaves the colour.
    QRgb background = source.pixel(0, h - 1);
    if (alpha)
        background &= 0x00FFFFFFu;
    QImage out(nw, nh, source.format());
    for (int y = 0; y < nh; ++y) {
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Doubled distances from the exact middle, valid for odd and even sizes. For 100 x 60
        // turned by 90, result pixel (0, 0) has X = -59 and Y = -99, which leads to sx = 0 and sy
        // = 59, the bottom-left source pixel.
        const qint64 Y = 2 * qint64(y) - nh + 1;
        for (int x = 0; x < nw; ++x) {
            const qint64 X = 2 * qint64(x) - nw + 1;
            const int sx = int((w - 1 + RoundHalfEven(c * X - s * Y)) / 2);
            const int sy = int((h - 1 + RoundHalfEven(s * X + c * Y)) / 2);
            o[x] = sx >= 0 && sy >= 0 && sx < w && sy < h
                ? reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx]
                : background;
        }
    }
    return alpha ? out : To24Bit(out);
}
