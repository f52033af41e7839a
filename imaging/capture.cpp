/*
 * Turns capture settings and proportion texts into the values a capture works with. ReadProportion
 * and ParseProportionSize split a text with the same helpers; the first fills the frame memory,
 * the second gives the sides of a crop, which FitRatioInto can shrink into a picture and
 * CentredRect can place. The remaining functions serve the settings dialogs with display texts and
 * unit changes.
 */
#include "imaging/capture.h"

#include "foundation/records.h"
#include "foundation/rounding.h"
#include "foundation/text.h"

#include <cmath>

namespace {

struct ProportionParts {
    QString width, height, unit;
};

// Semicolons become TABs first, so both forms are read: "30:40;300" gives 30, 40 and 300, and
// "3:4" gives an empty unit.
ProportionParts partsOf(const QString& proportion)
{
    const QString tabbed = SemicolonsToTabs(proportion);
    const QString size = TabField(0, tabbed);
    return { TextBefore(QStringLiteral(":"), size), TextAfter(QStringLiteral(":"), size), TabField(1, tabbed).trimmed() };
}

// A whole number of pixels: digits with an optional sign, nothing else.
bool wholeNumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

// An integer unit is a resolution in dots per inch.
bool resolutionUnit(const QString& unit, int* dpi)
{
    bool ok = false;
    *dpi = unit.toInt(&ok);
    return ok && IsIntegerText(unit);
}

// 35 mm at 300 dpi is 35 * 300 / 25.4 = 413.4, so 413 pixels.
int millimetresToPixels(double mm, int dpi)
{
    return int(RoundHalfEven(mm * dpi / 25.4));
}

} // namespace

// Every kind but the signature takes the photo settings. sourceName stays empty for methods the
// switch does not name.
CaptureRequestArgs CaptureArgsOf(const CaptureSettings& s, int kind, int keepMode, const QString& caption)
{
    const bool sign = kind == ImageKind::Signature;
    CaptureRequestArgs a;
    a.method = sign ? s.signatureMethod : s.photoMethod;
    a.kind = kind;
    a.keepMode = keepMode;
    a.caption = caption;
    a.splitVertical = s.splitVertical;
    a.showUI = sign ? s.signatureTwainUI : s.photoTwainUI;
    switch (a.method) {
    case CaptureMethod::Video:
        a.sourceName = sign ? s.signatureVideoDriver : s.photoVideoDriver;
        break;
    case CaptureMethod::Scanner:
        a.sourceName = sign ? s.signatureTwainDriver : s.photoTwainDriver;
        break;
    case CaptureMethod::DirectShow:
        a.sourceName = sign ? s.signatureDsSource : s.photoDsSource;
        a.dsFormat = sign ? s.signatureDsFormat : s.photoDsFormat;
        break;
    default:
        break;
    }
    a.useOpenDialog = sign ? s.signatureFileNoPreview : s.photoFileNoPreview;
    a.proportion = sign ? s.signatureProportion : s.photoProportion;
    a.angle = sign ? s.signatureAngle : s.photoAngle;
    a.fileName = s.imageDir;
    return a;
}

// Built at the first call and the same object ever after, so a change made through the reference
// is seen by later captures.
FrameMemory& CaptureFrameMemory()
{
    static FrameMemory memory;
    return memory;
}

// "600:150<TAB>px" for a signature gives the target 600 x 150 and the ratio 4; "3:4" for a photo
// gives the ratio 0.75 and no target size.
bool ReadProportion(const QString& proportion, int kind, FrameMemory* memory, QString* error)
{
    memory->targetWidth = 0;
    memory->targetHeight = 0;
    if (proportion.isEmpty())
        return true;
    const ProportionParts p = partsOf(proportion);
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Bildformatet \"%1\" kan inte användas: %2")
                         .arg(TabsToSemicolons(SemicolonsToTabs(proportion)), why);
        return false;
    };
    const double w = ToFloat(p.width);
    const double h = ToFloat(p.height);
    if (h == 0 || w == 0)
        return refuse(QStringLiteral("bredd och höjd måste vara tal större än 0."));
    int targetW = 0, targetH = 0;
    int dpi = 0;
    // A unit that is neither an integer nor px passes both branches, and the text then counts as a
    // bare ratio with a target of 0 x 0.
    if (resolutionUnit(p.unit, &dpi)) {
        targetW = millimetresToPixels(w, dpi);
        targetH = millimetresToPixels(h, dpi);
    } else if (p.unit.compare(QLatin1String("px"), Qt::CaseInsensitive) == 0) {
        if (!wholeNumber(p.width, &targetW) || !wholeNumber(p.height, &targetH))
            return refuse(QStringLiteral("en storlek i pixlar måste vara hela tal."));
        if (targetW <= 0 || targetH <= 0)
            return refuse(QStringLiteral("bredd och höjd måste vara tal större än 0."));
    }
    // Nothing can be refused from here on, which is why a refused text leaves the old ratios
    // intact. Clearing both leaves a ratio only for the kind read last.
    memory->photoRatio = 0;
    memory->signatureRatio = 0;
    memory->targetWidth = targetW;
    memory->targetHeight = targetH;
    (kind == ImageKind::Signature ? memory->signatureRatio : memory->photoRatio) = w / h;
    return true;
}

// The sides are pixels only when *hasSize is set. They may have been overwritten even when the
// result is false.
bool ParseProportionSize(const QString& proportion, int* width, int* height, bool* hasSize)
{
    *hasSize = false;
    if (proportion.isEmpty())
        return false;
    const ProportionParts p = partsOf(proportion);
    int dpi = 0;
    if (resolutionUnit(p.unit, &dpi)) {
        *width = millimetresToPixels(ToFloat(p.width), dpi);
        *height = millimetresToPixels(ToFloat(p.height), dpi);
        *hasSize = *width > 0 && *height > 0;
        return *hasSize;
    }
    if (p.unit.compare(QLatin1String("px"), Qt::CaseInsensitive) == 0) {
        if (!wholeNumber(p.width, width) || !wholeNumber(p.height, height) || *width <= 0 || *height <= 0)
            return false;
        *hasSize = true;
        return true;
    }
    // A bare proportion: the crop keeps its ratio.
    const double w = ToFloat(p.width), h = ToFloat(p.height);
    // The factor 1000 below keeps decimals of the ratio in whole numbers: 3.5:4.5 becomes 3500 x
    // 4500.
    if (w <= 0 || h <= 0)
        return false;
    *width = int(RoundHalfEven(w * 1000));
    *height = int(RoundHalfEven(h * 1000));
    return true;
}

void FitRatioInto(int* rw, int* rh, int pw, int ph)
{
    // Without a usable ratio the whole picture is taken, which also keeps zeros out of the
    // divisions below.
    if (*rw <= 0 || *rh <= 0 || pw <= 0 || ph <= 0) {
        *rw = qMax(pw, 0);
        *rh = qMax(ph, 0);
        return;
    }
    // The side that overshoots more sets the scale. 3000:4000 in 1200 x 800 overshoots 2.5 times
    // in width and 5 times in height, so the height becomes 800 and the width 800 * 3000 / 4000 =
    // 600. The computed side must come first, as it needs both old values.
    if (double(*rh) / ph > double(*rw) / pw) {
        *rw = int(RoundHalfEven(double(ph) * *rw / *rh));
        *rh = ph;
    } else {
        *rh = int(RoundHalfEven(double(pw) * *rh / *rw));
        *rw = pw;
    }
}

// Half pixels go to the even number: 103 - 100 leaves 1.5, so the corner is at 2. A crop larger
// than the picture gets a negative corner.
QRect CentredRect(int pw, int ph, int cw, int ch)
{
    const int left = int(RoundHalfEven((pw - cw) / 2.0));
    const int top = int(RoundHalfEven((ph - ch) / 2.0));
    return QRect(left, top, cw, ch);
}

// At most one turn is added or taken off, so both angles should lie in 0..359. Only one branch
// runs: 10 - 50 gives 320 and stays so, while 320 - 0 gives -40.
int NormaliseCameraRotation(int cameraAngle, int configuredAngle)
{
    int d = cameraAngle - configuredAngle;
    if (d < 0)
        d += 360;
    else if (d > 270)
        d -= 360;
    return d;
}

QString DefaultProportion(bool signature)
{
    return signature ? QStringLiteral("4:1") : QStringLiteral("3:4");
}

QString ProportionDisplayText(const QString& proportion, bool signature)
{
    if (proportion.isEmpty())
        return DefaultProportion(signature);
    const QString tabbed = SemicolonsToTabs(proportion);
    const QString unit = TabField(1, tabbed);
    if (unit.isEmpty())
        return tabbed;
    const QString size = ReplaceAll(QStringLiteral(":"), QStringLiteral(" x "), TabField(0, tabbed));
    if (unit == u"px")
        return size + QStringLiteral(" px");
    return size + QStringLiteral(" mm  ") + unit + QStringLiteral(" dpi");
}

bool ConvertProportionValues(int fromUnit, int toUnit, int dpi, QString* width, QString* height, QString* error)
{
    if (fromUnit == toUnit)
        return true;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const auto text = [](double v) { return QString::number(RoundHalfEven(v)); };
    double w = ToFloat(*width), h = ToFloat(*height);
    int wi = 0, hi = 0;
    if (fromUnit == 2 || toUnit == 2) {
        // Only a conversion from pixels divides by the resolution.
        if (dpi <= 0 && fromUnit == 2)
            return fail(QStringLiteral("Upplösningen måste vara ett tal större än 0."));
    }
    if (fromUnit == 2 && (!wholeNumber(*width, &wi) || !wholeNumber(*height, &hi)))
        return fail(QStringLiteral("Bredd och höjd i pixlar måste vara hela tal."));
    // Starting from the given texts means a conversion that sets nothing hands them back
    // unchanged.
    QString nw = *width, nh = *height;
    if (fromUnit == 1 && toUnit == 0) {
        // A proportion is counted in centimetres: 30 x 40 mm becomes 3 x 4. With a side under 1 cm
        // the millimetres serve as the ratio, since 5 mm would round to 0.
        if (w / 10 >= 1 && h / 10 >= 1) {
            nw = text(w / 10);
            nh = text(h / 10);
        } else {
            nw = text(w);
            nh = text(h);
        }
    } else if (fromUnit == 2 && toUnit == 0) {
        // 354 x 472 pixels at 300 dpi are 2.997 x 3.996 cm, so 3 x 4. With a side under 1 cm, such
        // as 100 pixels (0.85 cm), the pixel values stay.
        const double cw = double(wi) / dpi * 25.4 / 10, ch = double(hi) / dpi * 25.4 / 10;
        if (cw >= 1 && ch >= 1) {
            nw = text(cw);
            nh = text(ch);
        }
    } else if (fromUnit == 0 && toUnit == 1) {
        nw = text(w * 10);
        nh = text(h * 10);
    } else if (fromUnit == 2 && toUnit == 1) {
        nw = text(double(wi) / dpi * 25.4);
        nh = text(double(hi) / dpi * 25.4);
    } else if (fromUnit == 0 && toUnit == 2) {
        // The proportion is read as centimetres: 3 at 300 dpi is 300 * 3 * 10 / 25.4 = 354.3, so
        // 354.
        nw = text(dpi * w * 10 / 25.4);
        nh = text(dpi * h * 10 / 25.4);
    } else if (fromUnit == 1 && toUnit == 2) {
        nw = text(dpi * w / 25.4);
        nh = text(dpi * h / 25.4);
    }
    *width = nw;
    *height = nh;
    return true;
}

QString SplitLabelText(int position)
{
    // The second share is whatever remains to 100; the position itself is not checked.
    return QStringLiteral("Dela (%1/%2)").arg(position).arg(100 - position);
}
