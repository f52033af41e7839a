/*
 * Reworks 24-bit pictures through lookup tables and flood masks. User values become a contrast
 * factor and offsets, these fill one table per channel, and a single walk over the rows applies
 * them; greyscale and histogram stretching are passes that run before that. The magic fill and the
 * wand both take their area from FloodFillMask: the fill repaints it, the wand draws its border.
 * The wand keeps its scaled picture, mask and phase between timer ticks until it is stopped.
 */
#include "imaging/adjust.h"

#include "foundation/rounding.h"

#include <array>
#include <cmath>

namespace {

int ClampValue(int v)
{
    return qBound(-50, v, 50);
}

using ChannelTable = std::array<uchar, 256>;

ChannelTable TableOf(int contrastFactor, int brightnessOffset, int channelOffset)
{
    ChannelTable t{};
    for (int v = 0; v < 256; ++v)
        t[v] = uchar(AdjustChannel(v, contrastFactor, brightnessOffset, channelOffset));
    return t;
}

} // namespace

int ContrastFactorOf(int contrast)
{
    // The clamp limits the factor to -127..127, since 50 x 2.54 is 127; AdjustChannel divides by
    // the same 127.
    return int(RoundScaled(ClampValue(contrast), 2.54));
}

int OffsetOf(int value)
{
    // Yields -64..64, as 50 x 1.28 is 64.
    return int(RoundScaled(ClampValue(value), 1.28));
}

int AdjustChannel(int v, int c, int b, int k)
{
    int t = 0;
    // 127 is the pivot: a positive factor pushes values away from it, a negative one pulls them
    // towards it. With c = 127 a 200 gains 73 and is cut to 255. With c = -127 the pull of -73 is
    // halved to -36, giving 164, so the lowest contrast still leaves about half the distance.
    if (c != 0 && v != 127) {
        t = v > 127 ? int(RoundHalfEven(double(c) * (v - 127) / 127))
                    : int(RoundHalfEven(double(-c) * (127 - v) / 127));
        if (c < 0)
            t /= 2;
    }
    // The offsets can carry the sum outside a byte; TableOf casts the result to uchar and relies
    // on this bound.
    return qBound(0, v + t + b + k, 255);
}

QImage AdjustPixels(const QImage& sourceImage, const Adjustment& a)
{
    QImage image = To24Bit(sourceImage).copy();
    if (image.isNull())
        return image;
    const int c = ContrastFactorOf(a.contrast), b = OffsetOf(a.brightness);
    const ChannelTable tr = TableOf(c, b, OffsetOf(a.red));
    const ChannelTable tg = TableOf(c, b, OffsetOf(a.green));
    const ChannelTable tb = TableOf(c, b, OffsetOf(a.blue));
    const int s = ClampValue(a.saturation);
    // With m = 256 sat[v] would be v + 1 and base avg - (avg + 1), so the added ones cancel and
    // the pixel keeps its value. Saturation 50 gives m = 512 and about 2v - avg; -50 gives m = 0
    // and plain avg, which is grey.
    std::array<int, 256> sat{};
    // Indexed by r + g + b, which reaches 765 at most.
    std::array<int, 768> base{};
    if (s != 0) {
        const int m = int(RoundHalfEven((s + 50) / 100.0 * 512));
        for (int v = 0; v < 256; ++v)
            sat[v] = (m * (v + 1)) >> 8;
        for (int sum = 0; sum < 768; ++sum) {
            const int avg = sum / 3;
            base[sum] = avg - sat[avg];
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 3) {
            int r = p[0], g = p[1], bl = p[2];
            if (s != 0) {
                // Example at saturation 50: (200, 100, 60) has the average 120 and the shift 120 -
                // 242 = -122, so the channels become 280 cut to 255, 80 and 0. The bounds also
                // keep them valid as indexes into the 256-entry tables below.
                const int shift = base[r + g + bl];
                r = qBound(0, sat[r] + shift, 255);
                g = qBound(0, sat[g] + shift, 255);
                bl = qBound(0, sat[bl] + shift, 255);
            }
            p[0] = tr[r];
            p[1] = tg[g];
            p[2] = tb[bl];
        }
    }
    return image;
}

// Despite the name the argument stays untouched and the result is returned. With histogram set,
// greyscale changes nothing further, because HistogramContrast greys a coloured picture itself.
QImage AdjustImageInPlace(const QImage& image, const Adjustment& adjustment, bool histogram, bool greyscale)
{
    QImage out = image;
    if (greyscale)
        out = GrayScaleGraphic(out);
    if (histogram)
        out = HistogramContrast(out);
    Adjustment noSaturation = adjustment;
    noSaturation.saturation = 0;
    return AdjustPixels(out, noSaturation);
}

QImage GrayScaleGraphic(const QImage& sourceImage)
{
    QImage image = To24Bit(sourceImage).copy();
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        // Grey pixels would come out of Luminance unchanged, as its weights add up to 256; the
        // test merely saves the work.
        for (int x = 0; x < image.width(); ++x, p += 3)
            if (p[0] != p[1] || p[1] != p[2])
                p[0] = p[1] = p[2] = uchar(Luminance(p[0], p[1], p[2]));
    }
    return image;
}

QImage HistogramContrast(const QImage& sourceImage)
{
    QImage image = To24Bit(sourceImage).copy();
    if (image.isNull())
        return image;
    // The extremes are read from the red byte alone, so they describe the picture only once it is
    // grey. That is why a coloured picture is greyed and measured again.
    auto range = [](const QImage& img, int* lo, int* hi, bool* colour) {
        *lo = 255;
        *hi = 0;
        *colour = false;
        for (int y = 0; y < img.height(); ++y) {
            const uchar* p = img.constScanLine(y);
            for (int x = 0; x < img.width(); ++x, p += 3) {
                *lo = qMin(*lo, int(p[0]));
                *hi = qMax(*hi, int(p[0]));
                if (p[0] != p[1] || p[1] != p[2])
                    *colour = true;
            }
        }
    };
    int lo, hi;
    bool colour;
    range(image, &lo, &hi, &colour);
    if (colour) {
        image = GrayScaleGraphic(image);
        range(image, &lo, &hi, &colour);
    }
    // A single grey level would make the divisor below zero.
    if (hi <= lo)
        return image;
    // With lo = 50 and hi = 101 the factor is 5, so 50 maps to 0, 60 to 50 and 101 to 255. Table
    // entries outside lo..hi are clamped and not used by this picture.
    const double factor = 255.0 / (hi - lo);
    std::array<uchar, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(qBound(qint64(0), RoundHalfEven(factor * (v - lo)), qint64(255)));
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 3)
            p[0] = p[1] = p[2] = table[p[0]];
    }
    return image;
}

QImage MagicFill(const QImage& sourceImage, QRgb seedColour, QRgb fillColour, int tolerance, int seedX, int seedY,
    FillMask* maskOut)
{
    QImage image = To24Bit(sourceImage).copy();
    if (image.isNull())
        return image;
    const int sr = qRed(seedColour), sg = qGreen(seedColour), sb = qBlue(seedColour);
    const uchar fr = uchar(qRed(fillColour)), fg = uchar(qGreen(fillColour)), fb = uchar(qBlue(fillColour));
    FillMask local;
    FillMask& mask = maskOut ? *maskOut : local;
    // Only seedX selects the mode. A seed outside the picture still counts as seeded, but the
    // flood then leaves an empty mask and nothing is painted.
    const bool seeded = seedX >= 0;
    if (seeded)
        FloodFillMask(image, sr, sg, sb, tolerance, seedX, seedY, &mask);
    else
        mask.clear();
    constexpr int kEdgeGrowth = 5;
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 3) {
            // The growth applies to the seeded area alone. Tolerance is inclusive per channel:
            // seed red 100 with tolerance 10 accepts 90 to 110.
            const bool paint = seeded ? MaskedWithin(mask, x, y, kEdgeGrowth)
                                      : std::abs(p[0] - sr) <= tolerance && std::abs(p[1] - sg) <= tolerance
                                          && std::abs(p[2] - sb) <= tolerance;
            if (paint) {
                p[0] = fr;
                p[1] = fg;
                p[2] = fb;
            }
        }
    }
    return image;
}

void DrawWandOutline(QImage* overlay, const FillMask& mask, int phase)
{
    *overlay = To24Bit(*overlay);
    // Counts border pixels in scan order across rows, not along the contour. Phase 0 starts with
    // five white pixels; phase 2 starts with three white, then five black.
    int counter = phase;
    for (int y = 1; y < overlay->height() - 1; ++y) {
        uchar* p = overlay->scanLine(y);
        for (int x = 1; x < overlay->width() - 1; ++x) {
            if (!mask.at(x, y))
                continue;
            // A marked pixel with all four neighbours marked lies inside the area. The loops leave
            // out the outermost rows and columns, so these neighbours are within the picture.
            if (mask.at(x + 1, y) && mask.at(x - 1, y) && mask.at(x, y + 1) && mask.at(x, y - 1))
                continue;
            const uchar v = (counter / 5) % 2 == 0 ? 255 : 0;
            p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = v;
            ++counter;
        }
    }
}

MagicWand::MagicWand(QObject* parent)
    : QObject(parent)
{
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, &MagicWand::step);
}

void MagicWand::start(const QImage& picture, QSize controlSize, QPoint at, int tolerance)
{
    // Clears the previous run first, so an unusable picture or size leaves the wand inactive with
    // no overlay.
    stop();
    if (picture.isNull() || controlSize.isEmpty())
        return;
    active_ = true;
    const QImage source = To24Bit(picture);
    const QPoint seedAt(qBound(0, at.x(), source.width() - 1), qBound(0, at.y(), source.height() - 1));
    // Points into the buffer of source, which must stay alive until the flood has read the three
    // bytes.
    const uchar* seed = PixelAt(source, seedAt.x(), seedAt.y());
    // Fast scaling picks existing pixels instead of blending them, so no mixed colours appear at
    // edges to disturb the tolerance test.
    working_ = To24Bit(source.scaled(controlSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    FloodFillMask(working_, seed[0], seed[1], seed[2], tolerance, at.x(), at.y(), &mask_);
    phase_ = 0;
    overlay_ = working_.copy();
    DrawWandOutline(&overlay_, mask_, phase_);
    emit overlayChanged();
    timer_.start();
}

void MagicWand::stop()
{
    timer_.stop();
    overlay_ = QImage();
    working_ = QImage();
    mask_.clear();
    active_ = false;
}

void MagicWand::step()
{
    if (!active_)
        return;
    phase_ += 2;
    // Starts from the unmarked picture on each tick; drawing on the old overlay would leave
    // earlier ants behind. The pattern is ten pixels long, so it repeats after five ticks.
    overlay_ = working_.copy();
    DrawWandOutline(&overlay_, mask_, phase_);
    emit overlayChanged();
}

// Modes other than 1 and 2 skip the first pass. Saturation is dropped, as in AdjustImageInPlace.
QImage ApplyAdjustResult(const AdjustResult& result, const QImage& picture)
{
    QImage out = picture;
    if (result.mode == 1)
        out = GrayScaleGraphic(out);
    else if (result.mode == 2)
        out = HistogramContrast(out);
    Adjustment values = result.values;
    values.saturation = 0;
    return AdjustPixels(out, values);
}
