#pragma once
// The pixel routines the rest of the system shares: fitting a picture into a
// frame, greyscale, the engraving-line effect, palette reduction, colour
// counting, filtered resampling, the flood fill and colour-key transparency,
// and the sixteen standard colours.
//
// The flood fill keeps the order of a queue flood (right, left, below, above)
// but its queue grows with the area, so no picture is too large for it and
// nothing recurses; each pixel is marked when queued and so queued once.
#include "imaging/bitmap.h"

#include <QPainter>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

// The area a flood fill found: one flag per pixel, false outside.
class FillMask {
public:
    void reset(int width, int height);
    void clear() { reset(0, 0); }
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && bits_[size_t(y) * width_ + x];
    }
    void set(int x, int y) { bits_[size_t(y) * width_ + x] = 1; }
    int width() const { return width_; }
    int height() const { return height_; }
    int count() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bits_;
};

// The size a W x H source is drawn at inside a TW x TH target keeping its
// aspect ratio, and where (top-left, or centred).
QRect FittedRect(QSize source, QSize target, bool centre);

// Stretches the picture into the fitted rectangle of the target; the target's
// other pixels stay. Returns the drawn size.
QSize DrawGraphicFitted(const QImage& graphic, QImage* target, bool centre);
void DrawBitmapFittedOnColour(const QImage& source, QImage* target, bool centre, QRgb background);

// Every pixel that is not grey becomes its luminance; a transparent colour is
// replaced by its own grey so the key still matches the greyed pixels.
void GrayScaleBitmap(Bitmap* bitmap);

// Horizontal engraving lines: one pixel thick where the picture is at or above
// the threshold, three below it, every spacing-th row, on white, and white is
// made transparent. Spacing is 1..255 (values outside are clamped); angles of
// 90, 180 and 270 turn the lines, any other angle is taken as 0.
void LineEffect(Bitmap* bitmap, int threshold, int spacing, QRgb lineColour, int angle);

// An 8-bit indexed copy whose 256 colours are the system palette's ten first
// and ten last entries around 236 colours of an octree quantisation.
QImage ReduceToOptimizedPalette(const QImage& image);

// 2^(bits per pixel) of the primary screen (1 for 32-bit, as the desk only
// asks whether it is 256); 0 without a screen.
qint64 ScreenColorCount();

// Distinct colours; the picture is made 24-bit first.
int CountBitmapColors(QImage* image);
// The same on a picture that already is 24-bit (asserts otherwise).
int CountColors24(const QImage& image);

enum class ResampleFilter { Box, Triangle, Hermite, Bell, BSpline, Lanczos3, Mitchell };
// The filter of a stored index: 0..6, -1 (and anything else) Lanczos3.
ResampleFilter ResampleFilterOfIndex(int index);
double ResampleFilterSupport(ResampleFilter filter);
// The source resampled into the target's current size.
void ResampleBitmap(const QImage& source, QImage* target, int filterIndex);

// The area connected to the seed whose channels each lie within the tolerance
// of (r, g, b). The seed itself is not tested: it joins only when one of its
// neighbours leads back to it. False when the picture is empty or the seed
// lies outside it.
bool FloodFillMask(const QImage& image, int r, int g, int b, int tolerance, int seedX, int seedY, FillMask* mask);

// True when a masked pixel lies 0..growth pixels right, left, below or above.
bool MaskedWithin(const FillMask& mask, int x, int y, int growth);

// Paints with exactly the colour the flood area of the seed grown by
// `growth` pixels, or, with a seed x below 0, every pixel within tolerance of
// the colour anywhere.
bool ColorFillBitmap(Bitmap* bitmap, QRgb colour, int tolerance, int seedX, int seedY, int growth);
// ColorFillBitmap, then the colour becomes the bitmap's transparent colour.
bool MakeColorTransparent(Bitmap* bitmap, QRgb colour, int tolerance, int seedX, int seedY, int growth);

// 0..15 in the standard colour table, -1 for any other colour.
int StandardColorIndex(QRgb colour);
QRgb StandardColor(int index);
