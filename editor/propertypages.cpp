/*
 * Fills the property pages from the selected layout lines and carries one changed control back
 * into a line. When reading, the first line of the page's kind supplies the plain values, while
 * flags are folded over all such lines into on, off or mixed. When writing, a change either goes
 * through a typed copy, taken with dataOf and stored with writeBack, or sets keys of the record
 * directly and returns without writeBack. Lines of another kind are passed over. The item lists,
 * state readers and change functions share positions and spellings, so they have to be changed
 * together.
 */
#include "editor/propertypages.h"

#include "layout/objectediting.h"

#include "foundation/rounding.h"

#include <algorithm>

namespace {

const QString kDat = QStringLiteral("dat");

// The standard colours as RRGGBB.
constexpr int kStandardRgb[16] = { 0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF };

// Swaps the outer two bytes, so 0x800000 becomes 0x000080. Doing it twice gives the colour back,
// which is why the same function serves both directions; bits above the lowest 24 are dropped.
int swapRb(int rgb)
{
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Returns a copy, because the pointer from as() belongs to the local object, which is gone when
// the function returns. A line of another kind gives no value, and the callers use that as their
// kind check.
template <class T> std::optional<T> dataOf(const LayoutLine& record)
{
    const LayoutObject object = LayoutObject::read(record);
    if (const T* data = object.as<T>())
        return *data;
    return std::nullopt;
}

// Reads the line afresh and puts the changed data into it, then replaces the whole record with the
// result.
template <class T> void writeBack(LayoutLine* record, const T& data)
{
    LayoutObject object = LayoutObject::read(*record);
    object.update(data);
    *record = object.line();
}

// The result comes from the two flags alone, 1 for bold and 2 for italic, so both together give 3.
// A caller that changes one flag must therefore pass the font's present state for the other.
int styleWith(int style, bool bold, bool italic)
{
    Q_UNUSED(style)
    return (bold ? 1 : 0) + (italic ? 2 : 0);
}

} // namespace

PropertyPage PageOfKind(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::FixedText:
    case ObjectKind::DataText:
    case ObjectKind::Text:
        return PropertyPage::Text;
    case ObjectKind::Shape:
        return PropertyPage::Shape;
    case ObjectKind::CardPlaceholder:
        return PropertyPage::Card;
    case ObjectKind::BarcodePicture:
        return PropertyPage::Barcode;
    case ObjectKind::DataField:
        return PropertyPage::Interface;
    case ObjectKind::FixedPicture:
    case ObjectKind::Photo:
        return PropertyPage::Image;
    default:
        return PropertyPage::Nada;
    }
}

// The kinds must be equal, not just share a page: a FixedText selected with a DataText gives Nada,
// although each alone would give the text page.
PropertyPage PropertyPageFor(const QList<ObjectKind>& selection, std::optional<ObjectKind> current)
{
    if (!current || selection.isEmpty())
        return PropertyPage::Nada;
    for (ObjectKind kind : selection) {
        if (kind != *current)
            return PropertyPage::Nada;
    }
    return PageOfKind(*current);
}

// The first call must pass first as true, as it overwrites whatever the state held. After that, a
// differing value turns it to Mixed, and Mixed stays: on, off, on ends as Mixed.
void FoldState(TriState* state, bool value, bool first)
{
    if (first)
        *state = value ? TriState::On : TriState::Off;
    else if (*state != TriState::Mixed && (*state == TriState::On) != value)
        *state = TriState::Mixed;
}

// The table is written red first, while layout colours have red in the lowest byte: index 1 is
// 0x800000 in the table and comes out as 0x000080. An index outside 0 to 15 gives kNoColour.
int StandardColourValue(int index)
{
    return index >= 0 && index < 16 ? swapRb(kStandardRgb[index]) : kNoColour;
}

// Compares in the layout's byte order by way of StandardColourValue. A colour outside the sixteen
// gives -1.
int StandardColourIndex(int colour)
{
    for (int i = 0; i < 16; ++i) {
        if (StandardColourValue(i) == colour)
            return i;
    }
    return -1;
}

// No colour and negative values show the same text as black. Others are padded to six digits, so
// 0xFF0000 in the layout's order becomes "0000FF" and not "FF".
QString ColourHex(int colour)
{
    if (colour == kNoColour || colour < 0)
        return QStringLiteral("000000");
    return QStringLiteral("%1").arg(swapRb(colour & 0xFFFFFF), 6, 16, QLatin1Char('0')).toUpper();
}

// The text must be exactly six characters, without a leading "#": "FF0000" gives 0x0000FF, and
// other lengths give no value.
std::optional<int> ColourOfHex(const QString& rrggbb)
{
    if (rrggbb.size() != 6)
        return std::nullopt;
    bool ok = false;
    const int rgb = rrggbb.toInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return swapRb(rgb);
}

// Only the text "0" under "prn" marks a line as not printed, so a line without the key counts as
// printed. An empty selection returns the defaults of CommonMarks.
CommonMarks CommonMarksOf(const QList<LayoutLine>& selection)
{
    CommonMarks marks;
    for (int i = 0; i < selection.size(); ++i) {
        FoldState(&marks.notPrint, selection[i].value(QStringLiteral("prn")) == QLatin1String("0"), i == 0);
        // Opacity is taken from the first line alone and not folded. A missing or unreadable value
        // counts as 100, and the rest is kept within 0 to 100.
        if (i == 0)
            marks.opacity = std::clamp(ParseInteger(selection[i].value(QStringLiteral("opa"))).value_or(100), 0, 100);
    }
    return marks;
}

// --- text page ---------------------------------------------------------------

int FontPointsOf(const QString& sizeText)
{
    // Fonts get whole points, and text that is no number gives 0. The text page and the interface
    // page both use this.
    return int(RoundHalfEven(ParseDecimal(sizeText).value_or(0)));
}

// Lines that are not text are skipped without using up the first turn, so the first text line
// supplies the values. The single flag, in contrast, counts the whole selection.
TextPageState TextPageStateOf(const QList<LayoutLine>& selection, const DataFieldList& fields)
{
    TextPageState state;
    state.single = selection.size() == 1;
    bool first = true;
    for (const LayoutLine& record : selection) {
        const std::optional<TextObject> text = dataOf<TextObject>(record);
        if (!text)
            continue;
        if (first) {
            state.fontName = text->font.name;
            // The typed size is preferred, because the font itself may hold only its rounded
            // points; those are shown when the line has no typed size.
            state.fontSize = record.value(QStringLiteral("fsp"));
            if (state.fontSize.isEmpty())
                state.fontSize = FormatGeneral(text->font.points);
            state.text = EditorTextOf(*text, fields);
            state.extraSpace = text->extraSpace;
            state.colour = text->font.colour;
        }
        FoldState(&state.bold, text->font.bold(), first);
        FoldState(&state.italic, text->font.italic(), first);
        // The three alignments are folded as separate flags: one left-aligned and one
        // right-aligned text give Mixed for left and right, and Off for centre.
        FoldState(&state.alignLeft, text->align == TextAlign::Left, first);
        FoldState(&state.alignCenter, text->align == TextAlign::Center, first);
        FoldState(&state.alignRight, text->align == TextAlign::Right, first);
        first = false;
    }
    return state;
}

// The returned flags only tell the caller what follow-up the change calls for; nothing is
// refitted, regrouped or widened here. A line that is not text is left alone and gives the default
// effect.
ChangeEffect ApplyTextChange(LayoutLine* record, const TextChange& change, const DataFieldList& fields)
{
    ChangeEffect effect;
    std::optional<TextObject> text = dataOf<TextObject>(*record);
    if (!text)
        return effect;
    switch (change.control) {
    case TextControl::FontName:
        text->font.name = change.text;
        effect.refit = true;
        break;
    case TextControl::FontSize: {
        text->font.points = FontPointsOf(change.text);
        // The object goes back first because writeBack replaces the whole record. The typed text
        // is then set on the new line, and the early return keeps the common writeBack below from
        // running after it.
        writeBack(record, *text);
        // The size as typed stays in the record beside the whole points the font takes.
        record->setOrRemove(QStringLiteral("fsp"), change.text);
        effect.refit = true;
        return effect;
    }
    case TextControl::Bold:
        text->font.style = styleWith(text->font.style, change.on, text->font.italic());
        effect.refit = true;
        break;
    case TextControl::Italic:
        text->font.style = styleWith(text->font.style, text->font.bold(), change.on);
        effect.refit = true;
        break;
    case TextControl::AlignLeft:
    case TextControl::AlignCenter:
    case TextControl::AlignRight:
        // The control itself names the alignment; change.on is not looked at.
        text->align = change.control == TextControl::AlignLeft ? TextAlign::Left
            : change.control == TextControl::AlignCenter       ? TextAlign::Center
                                                               : TextAlign::Right;
        effect.regroup = true;
        break;
    case TextControl::Text:
        SetEditorText(&*text, change.text, fields);
        effect.widen = text->angle == 0 && !text->wordWrap;
        break;
    case TextControl::Colour:
        text->font.colour = change.colour;
        break;
    case TextControl::ExtraSpace:
        // Text that is not a whole number resets the extra space to 0.
        text->extraSpace = ParseInteger(change.text.trimmed()).value_or(0);
        break;
    }
    writeBack(record, *text);
    return effect;
}

// An empty or unreadable box counts as 0, and there is no lower limit: stepping 0 by -1 gives
// "-1".
QString StepExtraSpace(const QString& box, int step)
{
    const int value = ParseInteger(box.trimmed()).value_or(0);
    return QString::number(value + step);
}

// --- shape page --------------------------------------------------------------

ShapePageState ShapePageStateOf(const QList<LayoutLine>& selection)
{
    ShapePageState state;
    state.single = selection.size() == 1;
    bool first = true;
    for (const LayoutLine& record : selection) {
        const std::optional<ShapeObject> shape = dataOf<ShapeObject>(record);
        if (!shape)
            continue;
        // Line width, colours and figure come from the first shape. Unlike the flags on the other
        // pages, differing widths or colours in later shapes are not reported.
        if (first) {
            state.lineWidth = record.value(QStringLiteral("psz"));
            // In the object, a negative value stands for no colour, while the page uses kNoColour.
            // ApplyShapeChange turns it back into -1.
            state.fill = shape->fill < 0 ? kNoColour : shape->fill;
            state.pen = shape->outline < 0 ? kNoColour : shape->outline;
            // Later shapes add their figure to mixedFigures only when it differs from this one and
            // is not listed yet: figures 1, 3, 1, 3 give figure 1 and the list 3.
            state.figure = int(shape->figure);
        } else if (int(shape->figure) != state.figure && !state.mixedFigures.contains(int(shape->figure))) {
            state.mixedFigures.append(int(shape->figure));
        }
        first = false;
    }
    return state;
}

// The line width is a key of the record and returns at once; figure and colours change the typed
// copy and reach the record through writeBack at the end.
void ApplyShapeChange(LayoutLine* record, const ShapeChange& change)
{
    std::optional<ShapeObject> shape = dataOf<ShapeObject>(*record);
    if (!shape)
        return;
    switch (change.control) {
    case ShapeControl::LineWidth:
        // Kept as typed; a width that is no number counts as 0, so the line stays readable.
        record->set(QStringLiteral("psz"), ParseDecimal(change.text) ? change.text.trimmed() : QStringLiteral("0"));
        return;
    case ShapeControl::Figure:
        // The value is limited before the cast, so an index outside 0 to 5 becomes the nearest end
        // of that range.
        shape->figure = ShapeFigure(std::clamp(change.value, 0, 5));
        break;
    case ShapeControl::PenColour:
        shape->outline = change.value == kNoColour ? -1 : change.value;
        break;
    case ShapeControl::FillColour:
        shape->fill = change.value == kNoColour ? -1 : change.value;
        break;
    }
    writeBack(record, *shape);
}

// A width above 0 gets at least one pixel, so a thin line stays visible at a low zoom. Dividing by
// 100.0 matters, since integer division would turn each zoom under 100 into 0.
int PenPixels(const QString& lineWidth, int zoomPercent)
{
    const double mm = ParseDecimal(lineWidth).value_or(0);
    const int pixels = Length::fromMm(mm).editorPixels(zoomPercent / 100.0);
    return mm > 0 ? std::max(1, pixels) : pixels;
}

// Steps by 0.05 and counts unreadable text as 0. A step down that would pass below zero is not
// taken, so 0.03 stays 0.03, while 0.05 goes to 0.00.
QString StepLineWidth(const QString& box, bool up)
{
    const double value = ParseDecimal(box).value_or(0);
    const double next = up ? value + 0.05 : value - 0.05;
    // The small tolerance lets a result that misses zero only by floating-point error count as
    // zero; the max below then cuts it to exactly 0.
    if (!up && next < -1e-9)
        return FormatFixed2(value);
    return FormatFixed2(std::max(0.0, next));
}

// --- card-object page --------------------------------------------------------

namespace {

struct CardSize {
    double width, height;
};
// The order must match the first four texts of CardObjectSizeItems, because the list index is used
// directly as the index here.
constexpr CardSize kCardObjectSizes[4] = { { 100, 82 }, { 164, 50 }, { 54, 85.6 }, { 85.6, 54 } };

} // namespace

QStringList CardObjectSizeItems()
{
    return { QStringLiteral("100 x 82 mm"), QStringLiteral("164 x 50 mm"), QStringLiteral("54 x 85,6 mm"),
        QStringLiteral("85,6 x 54 mm"), QStringLiteral("Annan") };
}

CardObjectPageState CardObjectPageStateOf(const QList<LayoutLine>& selection)
{
    CardObjectPageState state;
    state.single = selection.size() == 1;
    bool first = true;
    for (const LayoutLine& record : selection) {
        const std::optional<CardPlaceholder> card = dataOf<CardPlaceholder>(record);
        if (!card)
            continue;
        // Two keys can place a card on the back: "tpe" with a "b" in either case, or "bak" with
        // "1". Either one is enough.
        const bool back = record.value(QStringLiteral("tpe")).compare(QLatin1String("b"), Qt::CaseInsensitive) == 0
            || record.value(QStringLiteral("bak")) == QLatin1String("1");
        if (first) {
            // Index 4 is "Annan" and stays when no size fits. Sizes are compared as two-decimal
            // texts in the given orientation, so 54 by 85.6 is index 2 and 85.6 by 54 is index 3.
            state.sizeIndex = 4;
            for (int i = 0; i < 4; ++i) {
                if (FormatFixed2(card->rect.width.mm()) == FormatFixed2(kCardObjectSizes[i].width)
                    && FormatFixed2(card->rect.height.mm()) == FormatFixed2(kCardObjectSizes[i].height)) {
                    state.sizeIndex = i;
                    break;
                }
            }
            const QString angle = record.value(QStringLiteral("ang"));
            // The angle is compared as text, and anything other than the three right angles shows
            // as 0.
            state.angle = angle == QLatin1String("90") ? 90 : angle == QLatin1String("180") ? 180 : angle == QLatin1String("270") ? 270 : 0;
        }
        FoldState(&state.back, back, first);
        first = false;
    }
    return state;
}

// The typed copy serves only to check the kind; each control writes its keys straight into the
// record, so no writeBack follows.
void ApplyCardObjectChange(LayoutLine* record, CardControl control, int value)
{
    std::optional<CardPlaceholder> card = dataOf<CardPlaceholder>(*record);
    if (!card)
        return;
    switch (control) {
    case CardControl::Size:
        // Choosing "Annan", index 4, ends here too, so the card keeps the size it has.
        if (value < 0 || value > 3)
            return;
        record->set(QStringLiteral("wid"), Length::fromMm(kCardObjectSizes[value].width).text());
        record->set(QStringLiteral("hei"), Length::fromMm(kCardObjectSizes[value].height).text());
        return;
    case CardControl::Front:
    case CardControl::Back:
        record->set(QStringLiteral("bak"), control == CardControl::Back ? QStringLiteral("1") : QStringLiteral("0"));
        // An older "tpeb" would keep the place on the back whatever bak says.
        if (control == CardControl::Front)
            record->remove(QStringLiteral("tpe"));
        return;
    case CardControl::Angle:
        // Only the angles that CardObjectPageStateOf can show are stored; other values become 0.
        record->set(QStringLiteral("ang"), QString::number(value == 90 || value == 180 || value == 270 ? value : 0));
        return;
    }
}

// --- barcode page ------------------------------------------------------------

QStringList BarcodeTypeItems(bool plessey, bool dataMatrix)
{
    // These four keep positions 0 to 3, which ApplyBarcodeChange relies on. The entries after them
    // shift with the two flags: "QrCode" is at 4 with neither and at 6 with both, so those are
    // recognised by text.
    QStringList items { QStringLiteral("Code39"), QStringLiteral("Interleaved2of5"), QStringLiteral("EAN128"),
        QStringLiteral("Code128") };
    if (plessey)
        items.append(QStringLiteral("Plessey"));
    if (dataMatrix)
        items.append(QStringLiteral("DataMatrix"));
    items << QStringLiteral("QrCode") << QStringLiteral("EAN13");
    return items;
}

// "Auto" has to stay at index 0. The " x " between the numbers is part of the contract:
// BarcodePageStateOf builds the same text to find an entry, and ApplyBarcodeChange splits at it.
QStringList DataMatrixSizeItems()
{
    QStringList items { QStringLiteral("Auto") };
    for (int size : { 10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40, 44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144 })
        items.append(QStringLiteral("%1 x %1").arg(size));
    // The rectangular sizes, width first, follow the 24 square ones, so "18 x 8" is at index 25.
    for (auto [w, h] : { std::pair { 18, 8 }, { 32, 8 }, { 26, 12 }, { 36, 12 }, { 36, 16 }, { 48, 16 } })
        items.append(QStringLiteral("%1 x %2").arg(w).arg(h));
    return items;
}

BarcodePageState BarcodePageStateOf(const QList<LayoutLine>& selection, const QStringList& typeItems,
    const DataFieldList& fields)
{
    BarcodePageState state;
    state.single = selection.size() == 1;
    bool first = true;
    const QStringList checkTypes { QStringLiteral("Standard Mod 10 Weight 2,1,2..."), QStringLiteral("Mod 10 Weight 3,1,3...") };
    for (const LayoutLine& record : selection) {
        const std::optional<BarcodePicture> barcode = dataOf<BarcodePicture>(record);
        if (!barcode)
            continue;
        const QString chk = record.value(QStringLiteral("chk"));
        // A "chk" key that is present counts as checked unless it is "0", even when its value is
        // empty; such a value then gives the first check type below.
        const bool checked = record.has(QStringLiteral("chk")) && chk != QLatin1String("0");
        if (first) {
            const QString btp = record.value(QStringLiteral("btp"));
            // A type that is not in the offered list leaves the selection on the first entry.
            state.typeIndex = 0;
            for (int i = 0; i < typeItems.size(); ++i) {
                if (typeItems[i].compare(btp, Qt::CaseInsensitive) == 0) {
                    state.typeIndex = i;
                    break;
                }
            }
            state.dataMatrixPanel = btp == QLatin1String("DataMatrix");
            state.lineBreakPanel = btp == QLatin1String("QrCode");
            state.matrixType = ParseInteger(record.value(QStringLiteral("dxt"))).value_or(3);
            // The size is looked up only when "dxw" is a whole number. A pair that is not in the
            // list falls back to 0, which is "Auto".
            if (ParseInteger(record.value(QStringLiteral("dxw")))) {
                const qsizetype at = DataMatrixSizeItems().indexOf(
                    record.value(QStringLiteral("dxw")) + QStringLiteral(" x ") + record.value(QStringLiteral("dxh")));
                state.matrixSize = at < 0 ? 0 : int(at);
            }
            const QString lbk = record.value(QStringLiteral("lbk"));
            state.lineBreak = lbk == QLatin1String("Lf") ? 1 : lbk == QLatin1String("CrLf") ? 2 : 0;
            state.data = EditorDataOf(*barcode, fields);
            state.testData = record.value(QStringLiteral("tdt"));
            state.checkVisible = btp != QLatin1String("EAN13");
            state.checkTypeEnabled = checked;
            if (checked) {
                const int c = ParseInteger(chk).value_or(1);
                // The stored number is one higher than the list index: 1 gives 0 and 2 gives 1. A
                // number with no entry, such as 3, also gives 0.
                state.checkType = c == 1 ? 0 : (c - 1 >= 0 && c - 1 < checkTypes.size() ? c - 1 : 0);
            }
        }
        FoldState(&state.check, checked, first);
        // The first line may have enabled the check type; once the lines disagree about the check
        // itself, the type is disabled again.
        if (state.check == TriState::Mixed)
            state.checkTypeEnabled = false;
        first = false;
    }
    return state;
}

// Type, check, data and test data return true; the matrix settings, the line break and a line that
// is no barcode return false. So false does not mean that nothing was written.
bool ApplyBarcodeChange(LayoutLine* record, const BarcodeChange& change, const DataFieldList& fields)
{
    std::optional<BarcodePicture> barcode = dataOf<BarcodePicture>(*record);
    if (!barcode)
        return false;
    switch (change.control) {
    case BarcodeControl::Type: {
        static const QStringList fixed { QStringLiteral("Code39"), QStringLiteral("Interleaved2of5"),
            QStringLiteral("EAN128"), QStringLiteral("Code128") };
        // Stays in force when the index is outside 0 to 3 and the text names none of the known
        // types.
        QString type = QStringLiteral("Code39");
        if (change.index >= 0 && change.index < 4) {
            type = fixed[change.index];
        } else {
            for (const QString& known :
                { QStringLiteral("QrCode"), QStringLiteral("EAN13"), QStringLiteral("Plessey"), QStringLiteral("DataMatrix") }) {
                // The comparison ignores case, but the list's own spelling is stored, which the
                // exact comparisons with "btp" in BarcodePageStateOf need.
                if (known.compare(change.text, Qt::CaseInsensitive) == 0)
                    type = known;
            }
        }
        record->set(QStringLiteral("btp"), type);
        return true;
    }
    case BarcodeControl::Check:
        // Writes what BarcodePageStateOf reads back: unchecked is "0", no selection or the first
        // type is "1", and index 1 is "2".
        record->set(QStringLiteral("chk"),
            !change.checked ? QStringLiteral("0") : change.index < 1 ? QStringLiteral("1") : QString::number(change.index + 1));
        return true;
    case BarcodeControl::Data:
        // The typed copy is used to convert the editor's text, but only the data key is written;
        // the rest of the line is left as it is.
        SetEditorData(&*barcode, change.text, fields);
        record->set(kDat, StoredBarcodeData(barcode->data));
        return true;
    case BarcodeControl::TestData:
        record->set(QStringLiteral("tdt"), change.text);
        return true;
    case BarcodeControl::MatrixType:
        record->set(QStringLiteral("dxt"), QString::number(std::clamp(change.index, 0, 3)));
        return false;
    case BarcodeControl::MatrixSize:
        // "Auto", or text that is not a pair, removes both keys together, so that no width is left
        // without its height.
        if (change.index <= 0 || !change.text.contains(QLatin1String(" x "))) {
            record->remove(QStringLiteral("dxw"));
            record->remove(QStringLiteral("dxh"));
        } else {
            record->set(QStringLiteral("dxw"), change.text.section(QStringLiteral(" x "), 0, 0));
            record->set(QStringLiteral("dxh"), change.text.section(QStringLiteral(" x "), 1, 1));
        }
        return false;
    case BarcodeControl::LineBreak:
        // Any other index removes the key, which BarcodePageStateOf reads as index 0.
        if (change.index == 1 || change.index == 2)
            record->set(QStringLiteral("lbk"), change.index == 1 ? QStringLiteral("Lf") : QStringLiteral("CrLf"));
        else
            record->remove(QStringLiteral("lbk"));
        return false;
    }
    return false;
}

// --- interface-field page ---------------------------------------------------

InterfacePageState InterfacePageStateOf(const QList<LayoutLine>& selection)
{
    InterfacePageState state;
    state.single = selection.size() == 1;
    bool first = true;
    for (const LayoutLine& record : selection) {
        const std::optional<DataFieldBox> field = dataOf<DataFieldBox>(record);
        if (!field)
            continue;
        if (first) {
            state.fontName = field->font.name;
            // Here the presence of the key decides, so an empty stored size shows as empty; the
            // text page falls back to the font's points in that case.
            state.fontSize = record.has(QStringLiteral("fsp")) ? record.value(QStringLiteral("fsp"))
                                                                : QString::number(RoundHalfEven(field->font.points));
            state.field = record.value(kDat);
            state.captionLine = record.value(QStringLiteral("lon")) == QLatin1String("1");
            state.freeHeight = record.value(QStringLiteral("mul")) == QLatin1String("1");
            state.fixedText = record.value(QStringLiteral("lfx"));
        }
        FoldState(&state.bold, field->font.bold(), first);
        FoldState(&state.italic, field->font.italic(), first);
        first = false;
    }
    return state;
}

void ApplyInterfaceChange(LayoutLine* record, const InterfaceChange& change)
{
    std::optional<DataFieldBox> field = dataOf<DataFieldBox>(*record);
    if (!field)
        return;
    // Switching off stores an explicit "0" and does not remove the key.
    const auto flag = [record](const QString& key, bool on) {
        record->set(key, on ? QStringLiteral("1") : QStringLiteral("0"));
    };
    switch (change.control) {
    case InterfaceControl::FontName:
        field->font.name = change.text;
        break;
    case InterfaceControl::FontSize:
        // Only the whole points are handed on; the text as typed is not set on the record, as the
        // text page does.
        field->font.points = FontPointsOf(change.text);
        field->hasFontSize = true;
        break;
    case InterfaceControl::Bold:
        field->font.style = styleWith(field->font.style, change.on, field->font.italic());
        break;
    case InterfaceControl::Italic:
        field->font.style = styleWith(field->font.style, field->font.bold(), change.on);
        break;
    case InterfaceControl::Field:
        record->set(kDat, change.text);
        return;
    case InterfaceControl::CaptionLine:
        flag(QStringLiteral("lon"), change.on);
        return;
    case InterfaceControl::FreeHeight:
        // A height that already reads as a number is kept, and switching off leaves it in the
        // line. Otherwise a 12-point font starts with 12 * 25.4 / 72 * 1.5 = 6.35 mm.
        flag(QStringLiteral("mul"), change.on);
        // A free-height field keeps a height of its own: one and a half lines of its font to start with.
        if (change.on && !ParseDecimal(record->value(QStringLiteral("hei"))))
            record->set(QStringLiteral("hei"), FormatFixed2(field->font.points * 25.4 / 72.0 * 1.5));
        return;
    case InterfaceControl::FixedText:
        record->setOrRemove(QStringLiteral("lfx"), change.text);
        return;
    case InterfaceControl::FontColour:
        field->font.colour = change.colour;
        break;
    case InterfaceControl::FillColour:
        field->background = change.colour;
        break;
    }
    // Reached only by the font and colour changes; the controls that set a key of the record have
    // returned by now.
    writeBack(record, *field);
}
