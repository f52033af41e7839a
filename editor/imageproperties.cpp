/*
 * Turns a picture's layout record into the values the image page and its dialogs show, and writes
 * the user's choices back into that record. ImagePageStateOf builds the page from the selection
 * and lets FillTransparency add the transparency and effect part; the setters change the record's
 * keys directly, so no state is kept between calls. The advanced transparency, data picture
 * location and line effect parts each pair a reader with a writer, which must agree on keys,
 * ranges and defaults. Lists such as TransparencyItems and DataPictureExtensions are also index
 * tables, so their order matters.
 */
#include "editor/imageproperties.h"

#include "editor/propertypages.h"

#include "imaging/bitmapprocessing.h"
#include "layout/layoutunits.h"

#include "foundation/language.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QHash>
#include <QPainter>

#include <functional>

namespace {

const QString kTrp = QStringLiteral("trp");
const QString kTpf = QStringLiteral("tpf");
const QString kTpt = QStringLiteral("tpt");
const QString kTpx = QStringLiteral("tpx");
// The "=" belongs to the key itself, so reads, writes and removals must all use this exact
// spelling.
const QString kImFx = QStringLiteral("ImFx=");

// The keypad digit of each position item, in the box's order.
constexpr int kKeypad[4] = { 1, 7, 9, 3 };

// A fixed picture's file: `fln`, else the stored name in `dat`.
QString fixedFile(const LayoutLine& record)
{
    const QString fln = record.value(QStringLiteral("fln"));
    return fln.isEmpty() ? record.value(QStringLiteral("dat")) : fln;
}

// Applies the change to the record in place and compares it with a copy taken before, so writing a
// value that was already there reports false.
bool changedBy(LayoutLine* record, const std::function<void(LayoutLine*)>& change)
{
    const LayoutLine before = *record;
    change(record);
    return !(before == *record);
}

} // namespace

// --- the image page ------------------------------------------------------------

QStringList PlacementNames()
{
    return { QStringLiteral("UpperLeft"), QStringLiteral("UpperRight"), QStringLiteral("Center"),
        QStringLiteral("LowerLeft"), QStringLiteral("LowerRight") };
}

int PlacementPicture(const QString& pos)
{
    // An unknown name (-1) and UpperLeft (0) both give 24; Center, at index 2, gives 26.
    const qsizetype at = PlacementNames().indexOf(pos);
    return at <= 0 ? 24 : 24 + int(at);
}

QString PlacementOfPicture(int picture)
{
    // The inverse of PlacementPicture: 26 gives index 2, Center. A picture outside 24..28 falls
    // back to UpperLeft.
    return PlacementNames().value(picture - 24, QStringLiteral("UpperLeft"));
}

QStringList TransparencyItems()
{
    // The index is the item number used elsewhere: 0 none, 1 to 4 in the order of kKeypad, 5 to 20
    // the colours from kTransparencyFirstColour on, 21 kTransparencyChoose. Moving an entry means
    // changing those with it.
    return { QStringLiteral("(Ingen)"), QStringLiteral("#1:Nere till vänster"), QStringLiteral("#7:Uppe till vänster"),
        QStringLiteral("#9:Uppe till höger"), QStringLiteral("#3:Nere till höger"), QStringLiteral("Svart"),
        QStringLiteral("Rödgul"), QStringLiteral("Grön"), QStringLiteral("Olivgrön"), QStringLiteral("Marinblå"),
        QStringLiteral("Lila"), QStringLiteral("Blågrön"), QStringLiteral("Grå"), QStringLiteral("Ljusgrå"),
        QStringLiteral("Röd"), QStringLiteral("Gröngul"), QStringLiteral("Gul"), QStringLiteral("Blå"),
        QStringLiteral("Magenta"), QStringLiteral("Turkos"), QStringLiteral("Vit"), QStringLiteral("Välj...") };
}

bool FixedPictureTakesEffects(const QString& file)
{
    const QString ext = file.section(QLatin1Char('.'), -1).toLower();
    // The test for a dot is needed because section() returns the whole text when there is none, so
    // a file named just "bmp" would otherwise pass.
    return file.contains(QLatin1Char('.')) && (ext == QLatin1String("bmp") || ext == QLatin1String("jpg"));
}

void FillTransparency(const LayoutLine& record, ImagePageState* state)
{
    // Everything is reset first, so a state that is filled again keeps no button or number from
    // the previous object.
    state->magicEnabled = false;
    state->magicDown = false;
    state->feather = 0;
    state->toleranceEnabled = false;
    state->tolerance = 0;
    const QString trp = record.value(kTrp);
    state->transparencyItem = 0;
    if (trp.isEmpty() || trp == QLatin1String("0")) {
        state->transparencyItem = 0;
    } else if (trp.size() <= 2 && ParseInteger(trp)) {
        // A text of one or two characters is a keypad digit: "7" is kKeypad[1] and selects item 2.
        // The length limit keeps a colour such as "000000", which is also a number, out of this
        // branch.
        const int digit = *ParseInteger(trp);
        for (int i = 0; i < 4; ++i) {
            if (kKeypad[i] == digit)
                state->transparencyItem = 1 + i;
        }
        state->magicEnabled = true;
    } else if (const std::optional<int> colour = ColourOfHex(trp)) {
        const int index = StandardColourIndex(*colour);
        // The colour is kept for the "Välj..." item even when it is a standard one; the index then
        // decides which item is shown, for instance index 2 gives item 7.
        state->customColour = trp.toUpper();
        state->transparencyItem = index >= 0 ? kTransparencyFirstColour + index : kTransparencyChoose;
    } else {
        // A value that is neither digit nor colour still shows as "Välj...", with customColour
        // left as it was.
        state->transparencyItem = kTransparencyChoose;
    }
    if (state->magicEnabled) {
        const std::optional<int> feather = ParseInteger(record.value(kTpf));
        // The presence of a number means the button is down, so "0" is down with no growth while a
        // missing key is up.
        state->magicDown = feather.has_value();
        state->feather = feather.value_or(0);
    }
    // The tolerance applies to keypad positions and colours alike, so it hangs on the item and not
    // on magicEnabled. With no transparency a stored `tpt` is left unread and 0 is shown.
    state->toleranceEnabled = state->transparencyItem != 0;
    if (state->toleranceEnabled)
        state->tolerance = ParseInteger(record.value(kTpt)).value_or(0);
    const QString fx = record.value(kImFx);
    // Case must be ignored here: SetEffect writes "Grayscale", which differs from the spelling
    // compared. An unknown effect shows as none.
    state->effect = fx.compare(QLatin1String("GrayScale"), Qt::CaseInsensitive) == 0 ? kEffectGray
        : fx.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0                 ? kEffectLines
                                                                                      : kEffectNone;
}

ImagePageState ImagePageStateOf(const QList<LayoutLine>& selection, const QString& shownData)
{
    ImagePageState state;
    if (selection.isEmpty())
        return state;
    // The kind of page, the data text and the placement follow the first record even in a multiple
    // selection; the ratio, file and effect controls need a single picture.
    const bool single = selection.size() == 1;
    const LayoutLine& first = selection.first();
    const bool photo = first.typ() == QLatin1String("pho");
    state.photo = photo;
    if (photo) {
        const QString knd = first.value(QStringLiteral("knd"));
        const bool data = knd.compare(QLatin1String("db"), Qt::CaseInsensitive) == 0;
        state.dataEnabled = single && data;
        state.ratioEnabled = single && !data;
        state.kindIcon = knd == QLatin1String("41") ? 1 : knd == QLatin1String("DB") ? 2 : 0;
        state.data = shownData;
        state.placement = PlacementPicture(first.value(QStringLiteral("pos")));
    } else {
        state.ratioEnabled = single;
        state.fileEnabled = single;
        state.file = single ? fixedFile(first) : QString();
    }
    if (single) {
        // Anything but "0" keeps the proportions, so a record without `rat` does too.
        state.keepRatio = first.value(QStringLiteral("rat")) != QLatin1String("0");
        // Photos take effects whatever their source, while a fixed picture depends on its file's
        // extension.
        state.effectsEnabled = photo || FixedPictureTakesEffects(fixedFile(first));
        FillTransparency(first, &state);
    }
    return state;
}

bool SetTransparencyItem(LayoutLine* record, int item, const QString& chosenHex)
{
    // Just `trp` is touched. `tpf` and `tpt` stay in the record when item 0 is chosen, so they
    // show again once a position is picked.
    return changedBy(record, [&](LayoutLine* r) {
        if (item <= 0) {
            r->remove(kTrp);
        } else if (item <= 4) {
            // Items start at 1 and the array at 0: item 3 writes kKeypad[2], which is "9".
            r->set(kTrp, QString::number(kKeypad[item - 1]));
        } else if (item < kTransparencyChoose) {
            r->set(kTrp, ColourHex(StandardColourValue(item - kTransparencyFirstColour)));
        } else {
            // "Välj..." takes the dialog's colour; a cancelled dialog gives "none",
            // written as the colour the records hold for it.
            r->set(kTrp, chosenHex.isEmpty() ? QStringLiteral("FFFFFF") : chosenHex.toUpper());
        }
    });
}

bool SetMagicEdge(LayoutLine* record, bool down, int feather)
{
    return changedBy(record, [&](LayoutLine* r) {
        // Down with 0 must still write "0", since FillTransparency takes a missing key for a
        // button that is up.
        if (down)
            r->set(kTpf, QString::number(std::clamp(feather, 0, 255)));
        else
            r->remove(kTpf);
    });
}

bool SetTolerance(LayoutLine* record, int tolerance)
{
    // Values are held to 0..255, so 300 is stored as 255; 0 is written out and does not remove the
    // key.
    return changedBy(record, [&](LayoutLine* r) { r->set(kTpt, QString::number(std::clamp(tolerance, 0, 255))); });
}

bool SetEffect(LayoutLine* record, int effect)
{
    // Any other effect, kEffectLines included, leaves the record alone and returns false;
    // SetLineEffect writes that one with its settings.
    return changedBy(record, [&](LayoutLine* r) {
        if (effect == kEffectGray)
            r->set(kImFx, QStringLiteral("Grayscale"));
        else if (effect == kEffectNone)
            r->remove(kImFx);
    });
}

void SetPlacement(LayoutLine* record, const QString& pos)
{
    // The comparison is case-sensitive, as in PlacementPicture, so the record gets one of the five
    // exact names.
    record->set(QStringLiteral("pos"), PlacementNames().contains(pos) ? pos : QStringLiteral("UpperLeft"));
}

void SetKeepRatio(LayoutLine* record, bool keep)
{
    record->set(QStringLiteral("rat"), keep ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- advanced transparency ----------------------------------------------------

QStringList RelativePositions()
{
    return { QStringLiteral("UL"), QStringLiteral("UC"), QStringLiteral("UR"), QStringLiteral("ML"), QStringLiteral("MR"),
        QStringLiteral("LL"), QStringLiteral("LC"), QStringLiteral("LR") };
}

AdvancedTransparency AdvancedTransparencyOf(const LayoutLine& record)
{
    AdvancedTransparency s;
    // The record functions work on tab-separated fields; the tab in front gives the first field,
    // Method, the same lead as the others.
    const QString value = QLatin1Char('\t') + SemicolonsToTabs(record.value(kTpx));
    // An out-of-range method is pulled to the nearest valid one, so Method=7 reads as 2.
    s.method = std::clamp(GetRecordInt(QStringLiteral("Method"), value, 0), 0, 2);
    if (s.method == 1)
        s.fixedColour = GetRecordValueDef(QStringLiteral("FixedColor"), value, QStringLiteral("FFFFFF"));
    if (s.method == 2) {
        s.position = GetRecordValueDef(QStringLiteral("RelativePosition"), value, QStringLiteral("UL"));
        // An unknown position becomes empty, meaning no button is down; RelativeSeed then gives
        // (0, 0).
        if (!RelativePositions().contains(s.position))
            s.position.clear();
        // The key is tested first because a feather of 0 differs from none: the preview takes
        // another path when it is set.
        if (RecordHasKey(QStringLiteral("MagicFeather"), value))
            s.feather = std::clamp(GetRecordInt(QStringLiteral("MagicFeather"), value, 0), 0, 255);
    }
    s.tolerance = std::clamp(GetRecordInt(QStringLiteral("Tolerance"), value, 0), 0, 255);
    return s;
}

QString AdvancedTransparencyValue(const AdvancedTransparency& s)
{
    // Method 0 drops the other settings altogether, tolerance included, so they are not found
    // again on the next read.
    if (s.method == 0)
        return QString();
    QString record;
    // Only fields of the chosen method are written: method 1 with FF0000 and tolerance 10 gives
    // Method, FixedColor and Tolerance, and a feather left in the struct is ignored.
    record = SetRecordValue(QStringLiteral("Method"), QString::number(s.method), record);
    if (s.method == 1) {
        record = SetRecordValue(QStringLiteral("FixedColor"), s.fixedColour, record);
    } else {
        record = SetRecordValueKeepEmpty(QStringLiteral("RelativePosition"), s.position, record);
        if (s.feather)
            record = SetRecordValue(QStringLiteral("MagicFeather"), QString::number(*s.feather), record);
    }
    record = SetRecordValue(QStringLiteral("Tolerance"), QString::number(s.tolerance), record);
    return TabsToSemicolons(record);
}

void SetAdvancedTransparency(LayoutLine* record, const AdvancedTransparency& settings)
{
    record->setOrRemove(kTpx, AdvancedTransparencyValue(settings));
}

QPoint RelativeSeed(const QString& position, QSize size)
{
    const int w = size.width(), h = size.height();
    // The last pixel is at size minus one: for 100 x 60, LR is (99, 59), UC is (50, 0) and ML is
    // (0, 30).
    const QHash<QString, QPoint> seeds { { QStringLiteral("UL"), { 0, 0 } }, { QStringLiteral("UC"), { w / 2, 0 } },
        { QStringLiteral("UR"), { w - 1, 0 } }, { QStringLiteral("ML"), { 0, h / 2 } }, { QStringLiteral("MR"), { w - 1, h / 2 } },
        { QStringLiteral("LL"), { 0, h - 1 } }, { QStringLiteral("LC"), { w / 2, h - 1 } }, { QStringLiteral("LR"), { w - 1, h - 1 } } };
    return seeds.value(position, QPoint(0, 0));
}

QImage AdvancedTransparencyPreview(const QImage& picture, const AdvancedTransparency& s, QRgb background)
{
    if (s.method == 0 || picture.isNull())
        return picture;
    // Converting to RGB888 drops any alpha the picture had and leaves the caller's picture
    // untouched.
    Bitmap bitmap(picture.convertToFormat(QImage::Format_RGB888));
    QPoint seed(0, 0);
    QRgb colour = 0xFFFFFFFF;
    if (s.method == 1) {
        colour = qRgb(0, 0, 0);
        // ColourOfHex gives red in the lowest byte, the reverse of QRgb, so the bytes are taken
        // apart: 255 becomes pure red. An unreadable colour leaves black.
        if (const std::optional<int> win = ColourOfHex(s.fixedColour))
            colour = qRgb(*win & 0xFF, (*win >> 8) & 0xFF, (*win >> 16) & 0xFF);
    } else {
        seed = RelativeSeed(s.position, picture.size());
        colour = bitmap.pixels.pixel(seed);
    }
    // With a feather the seed point goes along with the colour. Without one, -1, -1 is passed, and
    // a relative position serves merely to pick the colour.
    if (s.feather)
        MakeColorTransparent(&bitmap, colour, s.tolerance, seed.x(), seed.y(), *s.feather);
    else
        MakeColorTransparent(&bitmap, colour, s.tolerance, -1, -1, 0);
    // The result is opaque: the background is filled first and shows wherever the drawn picture is
    // transparent.
    QImage shown(picture.size(), QImage::Format_RGB32);
    shown.fill(background);
    QPainter painter(&shown);
    painter.drawImage(0, 0, bitmap.toArgb());
    return shown;
}

// --- data picture location ------------------------------------------------------

QStringList DataPictureExtensions()
{
    return { QStringLiteral("(Automatisk)"), QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
        QStringLiteral(".emf"), QStringLiteral(".wmf") };
}

DataPictureLocation SplitDataPictureLocation(const QString& location)
{
    DataPictureLocation result;
    // Separators are looked for before the first "{" alone, so a slash inside a placeholder cannot
    // end the folder. "C:\Pics\{Id}.jpg" gives folder "C:\Pics\", file "{Id}" and extension 2.
    const qsizetype brace = location.indexOf(QLatin1Char('{'));
    const QString head = brace >= 0 ? location.left(brace) : location;
    const qsizetype separator = std::max(head.lastIndexOf(QLatin1Char('\\')), head.lastIndexOf(QLatin1Char('/')));
    const QString folder = separator >= 0 ? head.left(separator + 1) : QString();
    QString file = location;
    // A location that is nothing but a folder stays whole in the file part.
    if (!folder.isEmpty() && folder != location) {
        result.folder = folder;
        file = location.mid(folder.size());
    }
    const QStringList extensions = DataPictureExtensions();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // A "}" after the last dot means the dot lies inside a placeholder, as in "{Photo.jpg}", and
    // starts no extension.
    if (dot >= 0 && file.indexOf(QLatin1Char('}'), dot) < 0) {
        const QString ext = file.mid(dot);
        // Starts at 1 to skip "(Automatisk)". An extension not listed, such as ".png", stays in
        // the file name with index 0, so joining restores it.
        for (int i = 1; i < extensions.size(); ++i) {
            if (extensions[i].compare(ext, Qt::CaseInsensitive) == 0) {
                result.extension = i;
                file.truncate(dot);
                break;
            }
        }
    }
    result.file = file;
    return result;
}

QString JoinDataPictureLocation(const DataPictureLocation& location)
{
    // The extension returns in the list's spelling: "a.JPG" split and joined becomes "a.jpg".
    const QString ext = location.extension > 0 ? DataPictureExtensions().value(location.extension) : QString();
    return location.folder + location.file + ext;
}

// --- line effect ------------------------------------------------------------

LineEffectSettings LineEffectOf(const LayoutLine& record)
{
    LineEffectSettings s;
    const QString spacing = record.value(QStringLiteral("ImFxLineSpace="));
    // The presence test lets an empty stored spacing show as empty, while a missing key keeps the
    // default "1,00".
    if (record.has(QStringLiteral("ImFxLineSpace=")))
        s.spacing = spacing;
    s.threshold = std::clamp(ParseInteger(record.value(QStringLiteral("ImFxLineThreshold="))).value_or(127), 0, 255);
    const QString colour = record.value(QStringLiteral("ImFxLineColor="));
    if (ColourOfHex(colour))
        s.colour = colour.toUpper();
    return s;
}

QString StepLineSpacing(const QString& box, bool up)
{
    const double value = ParseDecimal(box).value_or(0);
    const double next = up ? value + 0.25 : value - 0.25;
    // A step below zero returns the box text as it was: 0.10 down stays 0.10, while 0.25 down
    // gives 0. The small margin lets a rounding remainder count as zero.
    if (next < -1e-9)
        return box;
    return FormatFixed2(std::max(0.0, next));
}

bool SetLineEffect(LayoutLine* record, const LineEffectSettings& s, QString* error)
{
    // The check comes before the first write, so a refused spacing leaves all four keys unchanged.
    // The error pointer may be null.
    const std::optional<double> spacing = ParseDecimal(s.spacing);
    if (!spacing || *spacing <= 0) {
        if (error)
            *error = Translate(QStringLiteral("The line distance must be a number above 0."),
                QStringLiteral("Linjeavståndet måste vara ett tal större än 0."));
        return false;
    }
    record->set(kImFx, QStringLiteral("Line"));
    // The spacing is stored as typed apart from outer blanks, not reformatted from the parsed
    // number.
    record->set(QStringLiteral("ImFxLineSpace="), s.spacing.trimmed());
    record->set(QStringLiteral("ImFxLineThreshold="), QString::number(std::clamp(s.threshold, 0, 255)));
    record->set(QStringLiteral("ImFxLineColor="), s.colour);
    return true;
}
