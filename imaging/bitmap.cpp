/*
 * Converts pictures to the shared 24-bit form, turns a colour key into alpha and supplies the
 * colour and rounding helpers.
 */
#include "imaging/bitmap.h"

#include <cmath>

Bitmap::Bitmap(QImage image)
    : pixels(To24Bit(image))
{
}

QImage Bitmap::toArgb() const
{
    if (!transparent || pixels.isNull())
        return pixels;
    QImage out = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The converted pixels are opaque, so the key needs full alpha to compare equal.
    const QRgb key = transparentColor | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (row[x] == key)
                row[x] = 0;
    }
    return out;
}

void Bitmap::makeTransparent(QRgb colour)
{
    transparent = true;
    transparentColor = colour | 0xFF000000u;
}

QImage To24Bit(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB888)
        return image;
    return image.convertToFormat(QImage::Format_RGB888);
}

QImage NewBitmap24(int width, int height, QRgb fill)
{
    QImage image(qMax(width, 0), qMax(height, 0), QImage::Format_RGB888);
    if (!image.isNull())
        image.fill(QColor(fill));
    return image;
}

QRgb RgbFromWinColor(int winColor)
{
    // Windows keeps red in the lowest byte: 0x0000FF becomes pure red.
    return qRgb(winColor & 0xFF, (winColor >> 8) & 0xFF, (winColor >> 16) & 0xFF);
}

int WinColorFromRgb(QRgb rgb)
{
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

qint64 RoundScaled(int value, double factor)
{
    const long double product = static_cast<long double>(value) * static_cast<long double>(factor);
    const long double down = std::floor(product);
    const long double rest = product - down;
    qint64 n = qint64(down);
    // Rounding up from the floor also serves negatives: -2.5 has floor -3 and rest 0.5, and -3 is
    // odd, so it becomes -2. The remainder of a negative odd number is -1, hence the test against
    // zero.
    if (rest > 0.5L || (rest == 0.5L && n % 2 != 0))
        ++n;
    return n;
}
