/*
 * Mixes one picture into another with a constant weight, optionally scaled by the source's own
 * alpha. The public calls turn an opacity into a weight and end in BlendRect, which clips,
 * converts to 24-bit, blends and restores the destination's format. For the held background the
 * order is capture, draw the object, AlphaBlendRect, then free, since blending does not release
 * the copy.
 */
#include "imaging/alphablend.h"

#include "foundation/rounding.h"
#include "imaging/bitmap.h"

namespace {

QImage& HeldBackground()
{
    static QImage background;
    return background;
}

// Set while AlphaBlendRect runs so that a nested call is refused; the bitmap variants neither
// check nor set it. It is a plain flag without locking, so calls are expected on one thread.
bool blending = false;

struct BlendGuard {
    BlendGuard() { blending = true; }
    ~BlendGuard() { blending = false; }
};

// Adding 127 before dividing by 255 rounds to nearest: s = 1, d = 0, a = 128 gives 255 / 255 = 1,
// where plain division would give 0.
inline uchar Mix(int s, int d, int a)
{
    return uchar((s * a + d * (255 - a) + 127) / 255);
}

// Blends source rectangle `from` onto destination rectangle `to` of the same size.
bool BlendRect(int alpha, QImage* destination, const QRect& to, const QImage& source, const QPoint& from,
    bool premultiplied)
{
    if (destination->isNull() || source.isNull())
        return false;
    alpha = qBound(0, alpha, 255);
    const QRect target = to.intersected(destination->rect());
    // Nothing to cover counts as success; false is kept for null pictures.
    if (target.isEmpty())
        return true;
    // Remembered so the caller gets its own format back. The detour through RGB888 carries no
    // alpha, so a destination with alpha comes back opaque.
    const QImage::Format keep = destination->format();
    QImage dst = destination->format() == QImage::Format_RGB888 ? *destination
                                                               : destination->convertToFormat(QImage::Format_RGB888);
    const QImage src = source.convertToFormat(premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = target.top(); y <= target.bottom(); ++y) {
        // Measured from the unclipped rectangle, so clipping drops the matching part of the
        // source: with to.top() = -3, row 0 reads source row from.y() + 3.
        const int sy = from.y() + (y - to.top());
        if (sy < 0 || sy >= src.height())
            continue;
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        uchar* d = dst.scanLine(y);
        for (int x = target.left(); x <= target.right(); ++x) {
            const int sx = from.x() + (x - to.left());
            if (sx < 0 || sx >= src.width())
                continue;
            const QRgb p = s[sx];
            uchar* o = d + 3 * x;
            if (premultiplied) {
                // Source-over with premultiplied colour: src x ca + dst x (1 - sa x ca).
                const int sa = qAlpha(p) * alpha / 255;
                // sa is rounded down, so the sum can pass 255: red 1 with pixel alpha 1 and alpha
                // 254 over 255 gives 256, which would wrap to 0 without the minimum.
                o[0] = uchar(qMin(255, (qRed(p) * alpha + o[0] * (255 - sa) + 127) / 255));
                o[1] = uchar(qMin(255, (qGreen(p) * alpha + o[1] * (255 - sa) + 127) / 255));
                o[2] = uchar(qMin(255, (qBlue(p) * alpha + o[2] * (255 - sa) + 127) / 255));
            } else {
                o[0] = Mix(qRed(p), o[0], alpha);
                o[1] = Mix(qGreen(p), o[1], alpha);
                o[2] = Mix(qBlue(p), o[2], alpha);
            }
        }
    }
    *destination = keep == QImage::Format_RGB888 ? dst : dst.convertToFormat(keep);
    return true;
}

} // namespace

int BlendAlphaOfPercent(int percent)
{
    percent = qBound(0, percent, 100);
    // The weight belongs to the background, hence the inversion: 100 percent gives 0, 40 percent
    // gives 153 and 0 percent gives 255.
    return int(RoundScaled(100 - percent, 2.55));
}

void CaptureAlphaBackground(const QImage& canvas, const QRect& rect)
{
    FreeAlphaBackground();
    HeldBackground() = To24Bit(canvas.copy(rect));
}

void FreeAlphaBackground()
{
    HeldBackground() = QImage();
}

bool HasAlphaBackground()
{
    return !HeldBackground().isNull();
}

bool AlphaBlendRect(int percent, const QRect& rect, QImage* destination, const QImage* source)
{
    const QImage& from = source ? *source : HeldBackground();
    if (from.isNull() || blending)
        return false;
    BlendGuard guard;
    // The held copy has its origin at the corner of the captured rectangle, so it is read from (0,
    // 0); a whole canvas is read at the rectangle's own position.
    return BlendRect(BlendAlphaOfPercent(percent), destination, rect, from,
        source ? rect.topLeft() : QPoint(0, 0), false);
}

bool AlphaBlendBitmap(int percent, QImage* destination, const QImage& source)
{
    return AlphaBlendBitmapRaw(BlendAlphaOfPercent(percent), destination, source, false);
}

bool AlphaBlendBitmapRaw(int alpha, QImage* destination, const QImage& source, bool premultiplied)
{
    return BlendRect(alpha, destination, destination->rect(), source, QPoint(0, 0), premultiplied);
}
