#pragma once
// The picture every pixel routine works on: 24-bit pixels (QImage RGB888,
// rows top to bottom) plus the colour-key transparency that layouts rely on.
// A keyed bitmap is opaque pixel data and one colour that stands for "let
// what lies beneath show"; the key is kept as data rather than baked into an
// alpha channel so that greyscale, fills and saving can still change or read
// it. toArgb() turns it into alpha only where a painter needs it.
//
// Colours cross the library's interface as Windows colour values (red in the
// low byte) where they come from layouts and settings, and as QRgb inside.
#include <QColor>
#include <QImage>

struct Bitmap {
    QImage pixels;
    bool transparent = false;
    QRgb transparentColor = 0; // fixed mode: exactly this colour is see-through

    Bitmap() = default;
    explicit Bitmap(QImage image);

    bool isEmpty() const { return pixels.isNull(); }
    int width() const { return pixels.width(); }
    int height() const { return pixels.height(); }
    // The pixels with the key colour at alpha 0 (ARGB32 premultiplied), or
    // the plain pixels when the bitmap is not transparent.
    QImage toArgb() const;
    void makeTransparent(QRgb colour);
};

// The picture as 24-bit pixels; a null image stays null.
QImage To24Bit(const QImage& image);
// A new white 24-bit picture.
QImage NewBitmap24(int width, int height, QRgb fill = qRgb(255, 255, 255));

QRgb RgbFromWinColor(int winColor);
int WinColorFromRgb(QRgb rgb);

// (77 R + 150 G + 29 B) >> 8: the weights add up to 256, so white stays 255.
inline int Luminance(int r, int g, int b) { return (77 * r + 150 * g + 29 * b) >> 8; }

inline uchar* PixelAt(QImage& image, int x, int y) { return image.scanLine(y) + 3 * x; }
inline const uchar* PixelAt(const QImage& image, int x, int y) { return image.constScanLine(y) + 3 * x; }

// round(value x factor), halves to even, with the factor a double (2.55,
// 2.54, 1.28) and the product taken at extended precision: the layouts'
// weight table was made so, where 10 x 2.55 stays just below 25.5.
qint64 RoundScaled(int value, double factor);
