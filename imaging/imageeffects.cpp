/*
 * Turns a key=value record into changes on a picture's pixels, for the screen and for a print
 * canvas. Both entry points scale the picture to its final size, run the shared transparency and
 * greyscale-or-line steps on that working copy, and then, where needed, lay it over a background
 * and blend by the opacity. The control's picture is replaced at the very end, so an early return
 * leaves it alone, except that the screen path puts the kept picture back when the record asks for
 * nothing. The held background is process-wide state which the screen path prefers to its
 * callback; printing uses the canvas it is given.
 */
#include "imaging/imageeffects.h"

#include "foundation/datetext.h"
#include "foundation/delimitedlists.h"
#include "foundation/records.h"
#include "foundation/rounding.h"
#include "foundation/text.h"
#include "imaging/alphablend.h"
#include "imaging/bitmapprocessing.h"

#include <cmath>

namespace {

// Built on first use and shared by the whole process; a null image means that no background is
// held.
QImage& HeldEffectBackground()
{
    static QImage background;
    return background;
}

QString Value(const QString& key, const QString& record, const QString& defaultValue)
{
    return GetRecordValueDef(key, record, defaultValue);
}

// Text that is not a whole number counts as not set, so "12.5" gives the default.
int IntValue(const QString& key, const QString& record, int defaultValue)
{
    bool ok = false;
    const int v = Value(key, record, QString()).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

// Lines every so many pixels: working height / (hei / line space), 1..255.
int LineSpacingPixels(int height, const QString& record)
{
    const double hei = ToFloat(Value(QStringLiteral("hei"), record, QStringLiteral("40")));
    const double space = ToFloat(Value(QStringLiteral("ImFxLineSpace"), record, QStringLiteral("1")));
    if (hei <= 0 || space <= 0)
        return 1;
    // A working height of 400 with hei 40 and a line space of 1 gives 400 / 40 = 10 pixels; a line
    // space of 2 gives 400 / 20 = 20.
    const double pixels = height / (hei / space);
    if (!std::isfinite(pixels) || pixels < 1)
        return 1;
    return int(qMin<qint64>(RoundHalfEven(pixels), 255));
}

struct EffectSteps {
    bool transparency = false; // the transparency step's result
    bool stop = false;         // an invalid keypad position ends everything
};

// The transparency step: a keypad position's colour (everywhere, or flooded
// from the position when "tpf" is not -1) or a colour given in hex.
EffectSteps Transparency(const QString& record, Bitmap* working)
{
    EffectSteps steps;
    const QString trp = Value(QStringLiteral("trp"), record, QStringLiteral("0")).trimmed();
    if (trp == QLatin1String("0"))
        return steps;
    bool isNumber = false;
    const int position = trp.toInt(&isNumber);
    QRgb colour;
    int seedX = -1, seedY = 0, growth = 0;
    // Length tells the two forms apart, because "000000" would also parse as a number: "7" is a
    // position, "000000" a colour. A two-digit number such as "12" is taken as a position, fails
    // in KeypadPoint and stops the whole effect.
    if (trp.size() < 3 && isNumber) {
        QPoint at;
        if (!KeypadPoint(position, working->pixels.size(), &at)) {
            steps.stop = true;
            return steps;
        }
        colour = working->pixels.pixel(at);
        // Without tpf, seedX stays -1 and the colour is matched over the whole bitmap; any other
        // value becomes the growth of a flood that starts at the sampled pixel.
        const int tpf = IntValue(QStringLiteral("tpf"), record, -1);
        if (tpf != -1) {
            seedX = at.x();
            seedY = at.y();
            growth = tpf;
        }
    } else {
        const int win = HexToColor(trp);
        if (win < 0)
            return steps; // neither a position nor a colour: nothing to make transparent
        colour = RgbFromWinColor(win);
    }
    steps.transparency = MakeColorTransparent(working, colour,
        qBound(0, IntValue(QStringLiteral("tpt"), record, 0), 255), seedX, seedY, growth);
    return steps;
}

// Transparency, then greyscale or lines, on the working bitmap.
EffectSteps TransparencyAndEffect(const QString& record, Bitmap* working)
{
    const EffectSteps steps = Transparency(record, working);
    // The callers check stop again and return before they store anything, so an invalid position
    // leaves the shown picture unchanged.
    if (steps.stop)
        return steps;
    const QString fx = Value(QStringLiteral("ImFx"), record, QString());
    if (fx.compare(QLatin1String("GrayScale"), Qt::CaseInsensitive) == 0) {
        GrayScaleBitmap(working);
    } else if (fx.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0) {
        // A line colour that is not valid hex falls back to black.
        const int win = HexToColor(Value(QStringLiteral("ImFxLineColor"), record, QStringLiteral("000000")));
        LineEffect(working, IntValue(QStringLiteral("ImFxLineThreshold"), record, 127),
            LineSpacingPixels(working->height(), record), RgbFromWinColor(win < 0 ? 0 : win), 0);
    }
    return steps;
}

int Opacity(const QString& record)
{
    return IntValue(QStringLiteral("opa"), record, 100);
}

bool AsksForOpacity(const QString& record)
{
    return Value(QStringLiteral("opa"), record, QStringLiteral("100")).trimmed() != QLatin1String("100");
}

// The working bitmap laid over a copy of the background; keyed pixels let it show.
QImage OverBackground(const QImage& background, const Bitmap& working, bool stretch)
{
    QImage copy = background.convertToFormat(QImage::Format_RGB32);
    {
        // The inner block ends the painter before the copy is converted, so the drawing is
        // complete when its pixels are read.
        QPainter p(&copy);
        const QImage top = working.toArgb();
        if (stretch)
            p.drawImage(copy.rect(), top);
        else
            p.drawImage(QPoint(0, 0), top);
    }
    return To24Bit(copy);
}

Bitmap WorkingBitmap(const Bitmap& source, QSize size)
{
    // An empty source or size gives an empty bitmap, which both callers take as nothing to do.
    if (source.isEmpty() || size.isEmpty())
        return {};
    return Bitmap(source.pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

QString NormalizeHintRecord(const QString& hint)
{
    QString out;
    const QStringList fields = hint.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    for (QString field : fields) {
        // "trp5" becomes "trp=5"; the minimum keeps the insertion inside a shorter field, so "ab"
        // becomes "ab=".
        if (!field.contains(QLatin1Char('=')))
            field.insert(qMin(3, int(field.size())), QLatin1Char('='));
        out = AppendWithSeparator(field, out, QStringLiteral("\t"));
    }
    return out;
}

bool HasImageEffects(const QString& recordText)
{
    const QString record = SemicolonsToTabs(recordText);
    return Value(QStringLiteral("trp"), record, QStringLiteral("0")).trimmed() != QLatin1String("0")
        || Value(QStringLiteral("opa"), record, QStringLiteral("0")).trimmed() != QLatin1String("0")
        || !Value(QStringLiteral("ImFx"), record, QString()).isEmpty();
}

bool ControlHasImageEffects(const EffectImage& image)
{
    // A kept picture counts even when the hint no longer asks for effects; otherwise
    // ApplyImageEffects would return before it could put that picture back.
    return HasImageEffects(NormalizeHintRecord(image.hint)) || image.cache.has_value();
}

bool KeypadPoint(int position, QSize size, QPoint* at)
{
    if (position < 1 || position > 9 || size.isEmpty())
        return false;
    const int w = size.width(), h = size.height();
    // Positions follow a numeric keypad, with 1 at the bottom left and 9 at the top right. On a
    // picture of 100 x 50, position 3 has column 2 and row 0, which is the point (99, 49);
    // position 7 is (0, 0).
    const int column = (position - 1) % 3;
    const int row = (position - 1) / 3; // 0 bottom, 1 middle, 2 top
    const int xs[3] = {0, w / 2, w - 1};
    const int ys[3] = {h - 1, h / 2, 0};
    *at = QPoint(xs[column], ys[row]);
    return true;
}

int PixelAtPosition(int position, const QImage& picture)
{
    QPoint at;
    if (!KeypadPoint(position, picture.size(), &at))
        return kNoColor;
    return WinColorFromRgb(picture.pixel(at));
}

bool CompositeBackground(QSize parentSize, const QRect& control, const QList<BackgroundItem>& below, QImage* out)
{
    if (parentSize.isEmpty() || control.isEmpty())
        return false;
    QImage parent(parentSize, QImage::Format_RGB32);
    parent.fill(Qt::white);
    {
        QPainter p(&parent);
        for (const BackgroundItem& item : below) {
            const QRect& r = item.rect;
            // Edges are built from left plus width because QRect::right() is one less than that.
            // An item at left 0 with width 10 only touches a control at left 10, since 10 < 10 is
            // false, and is not painted.
            const bool overlaps = r.left() < control.left() + control.width() && r.top() < control.top() + control.height()
                && control.left() < r.left() + r.width() && control.top() < r.top() + r.height();
            if (overlaps && item.paint)
                item.paint(&p, r);
        }
    }
    *out = To24Bit(parent.copy(control));
    return true;
}

void CaptureEffectBackground(const QImage& background)
{
    HeldEffectBackground() = To24Bit(background);
}

void FreeEffectBackground()
{
    HeldEffectBackground() = QImage();
}

bool HasEffectBackground()
{
    return !HeldEffectBackground().isNull();
}

bool RestoreCachedImage(EffectImage* image, bool restore)
{
    // With restore false the picture stays as it is shown and only the kept one is dropped.
    // Without a kept picture nothing happens, and the result is true either way.
    if (image->cache) {
        if (restore)
            image->picture = *image->cache;
        image->cache.reset();
    }
    return true;
}

bool ApplyImageEffects(EffectImage* image, const QString* recordText, bool keepSource,
    const std::function<bool(QImage*)>& background)
{
    const QString record = recordText ? SemicolonsToTabs(*recordText) : NormalizeHintRecord(image->hint);
    if (!ControlHasImageEffects(*image))
        return false;
    Bitmap source = image->picture;
    if (keepSource) {
        // The effects have been switched off: the unaltered picture returns and the cache is
        // emptied, so a later effect starts by keeping the picture anew.
        if (!HasImageEffects(record)) {
            RestoreCachedImage(image, true);
            return false;
        }
        // Filled only when empty, because after the first run image->picture already holds a
        // result; keeping that one would stack effect upon effect.
        if (!image->cache)
            image->cache = image->picture;
        source = *image->cache;
    }
    // Scaling comes before the effects, so keypad points and line spacing refer to pixels of the
    // control, not of the source picture.
    Bitmap working = WorkingBitmap(source, image->size);
    if (working.isEmpty())
        return false;
    const EffectSteps steps = TransparencyAndEffect(record, &working);
    if (steps.stop)
        return false;
    if (AsksForOpacity(record)) {
        // The held background wins; the callback is asked only when there is none, and its failure
        // counts as nothing known beneath.
        QImage beneath = HeldEffectBackground();
        if (beneath.isNull() && background && !background(&beneath))
            beneath = QImage();
        if (beneath.isNull()) {
            // Nothing known beneath: the page is taken as white.
            beneath = NewBitmap24(working.width(), working.height());
        }
        // Brought to the working size so that the picture and its background match pixel for pixel
        // in the blend. The same base serves for laying over and for blending.
        const QImage base = To24Bit(beneath.scaled(working.pixels.size()));
        Bitmap laid(OverBackground(base, working, image->stretch));
        AlphaBlendBitmap(Opacity(record), &laid.pixels, base);
        working = laid;
    }
    image->picture = working;
    // False does not mean that the picture is unchanged: greyscale alone replaces it and still
    // returns false.
    return steps.transparency;
}

bool ApplyImageEffectsToCanvas(const QRect& rect, EffectImage* image, const QImage* canvas)
{
    const QString record = NormalizeHintRecord(image->hint);
    if (!ControlHasImageEffects(*image))
        return false;
    QImage background;
    if (canvas)
        background = To24Bit(canvas->copy(rect));
    Bitmap working = WorkingBitmap(image->picture, rect.size());
    if (working.isEmpty())
        return false;
    const EffectSteps steps = TransparencyAndEffect(record, &working);
    if (steps.stop)
        return false;
    bool result = steps.transparency;
    if (canvas) {
        // The working bitmap already has the size of rect, so stretching it over the background
        // does not scale it again.
        working = Bitmap(OverBackground(background, working, true));
        // Opacity needs a canvas and is skipped without one. When it applies, the result is that
        // of the blend and no longer that of the transparency step.
        if (AsksForOpacity(record))
            result = AlphaBlendBitmap(Opacity(record), &working.pixels, background);
    }
    image->picture = working;
    return result;
}
