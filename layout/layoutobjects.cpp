/*
 * Turns a layout line into a typed object and writes such an object back into a line.
 * LayoutObject::read() picks a read function by the line's `typ`, and that function pulls its
 * values through a Reader, which keeps the first fault while reading goes on. WriteLayoutObject()
 * picks the write() overload for the struct held in the variant, which edits the line through a
 * Writer. Entries no write() names stay as they were, and on an empty line the order of the calls
 * becomes the order of the entries, so `dat` is written last.
 */
#include "layout/layoutobjects.h"

#include "layout/compositetext.h"

#include <cmath>

namespace {

// Marks a `fim` line as a background picture. read() tests for it, readBackground() cuts it off
// and write() puts it back, so the three must use the same text.
const QString kBackgroundPrefix = QStringLiteral("bgb_");
// The system window colour of the entry form's fields.
constexpr int kWindowColour = int(0x80000005u);

// Reads the values of one line; the first value that does not convert names
// the fault, and reading goes on so that the caller gets the whole struct.
class Reader {
public:
    explicit Reader(const LayoutLine& line)
        : line_(line)
    {
    }

    QString text(const QString& key) const { return line_.value(key); }
    QString textNoCase(const QString& key) const { return line_.valueNoCase(key); }
    bool is(const QString& key, const QString& value) const { return line_.value(key) == value; }

    Length length(const QString& key)
    {
        const QString value = line_.value(key);
        const std::optional<Length> length = Length::parse(value);
        if (!length)
            fail(QStringLiteral("\"%1\" is not a length in `%2`").arg(value, key));
        return length.value_or(Length());
    }
    Length lengthNoCase(const QString& key)
    {
        const QString value = line_.valueNoCase(key);
        const std::optional<Length> length = Length::parse(value);
        if (!length)
            fail(QStringLiteral("\"%1\" is not a length in `%2`").arg(value, key));
        return length.value_or(Length());
    }
    LayoutRect rect()
    {
        // A braced list is evaluated from left to right, so with several bad values the fault
        // names the first of `lft`, `top`, `wid` and `hei`.
        return { length(QStringLiteral("lft")), length(QStringLiteral("top")), length(QStringLiteral("wid")),
            length(QStringLiteral("hei")) };
    }
    // A whole number that must be there.
    int required(const QString& key, const QString& value)
    {
        const std::optional<int> number = ParseInteger(value);
        if (!number)
            fail(QStringLiteral("\"%1\" is not a whole number in `%2`").arg(value, key));
        return number.value_or(0);
    }
    int required(const QString& key) { return required(key, line_.value(key)); }
    // A whole number when present, else the default.
    int strictOr(const QString& key, int fallback)
    {
        const QString value = line_.value(key);
        // An absent and an empty value both give the default. A value that is there but does not
        // convert gives 0 and a fault, not the default.
        return value.isEmpty() ? fallback : required(key, value);
    }
    // Any value that is not a whole number gives the default.
    int lenient(const QString& key, int fallback) const
    {
        return ParseInteger(line_.value(key)).value_or(fallback);
    }

    const QString& error() const { return error_; }

private:
    void fail(const QString& message)
    {
        // Later messages are dropped, so the order in which a read function asks for its values
        // decides which fault is reported.
        if (error_.isEmpty())
            error_ = message;
    }

    // A reference, not a copy: the line must outlive the reader.
    const LayoutLine& line_;
    QString error_;
};

// Writes values into a line, touching an entry only when its value changes,
// so that a value read and written back keeps the text it had.
class Writer {
public:
    explicit Writer(LayoutLine* line)
        : line_(*line)
        , fresh_(line->isEmpty())
    {
    }

    void typ(const QString& typ)
    {
        // Compared in lower case, so a line that says "typFTX" keeps its spelling when it is
        // written as "ftx".
        if (line_.value(QStringLiteral("typ")).toLower() != typ)
            line_.set(QStringLiteral("typ"), typ);
    }
    void text(const QString& key, const QString& value)
    {
        // value() is empty both for an absent key and for a bare one. Asking has() as well makes
        // an empty value still add the bare key to a line that lacks it.
        if (!line_.has(key) || line_.value(key) != value)
            line_.set(key, value);
    }
    // Written only when not empty; an empty value removes the entry.
    void optional(const QString& key, const QString& value)
    {
        if (value.isEmpty())
            line_.remove(key);
        else
            text(key, value);
    }
    void length(const QString& key, Length value)
    {
        // Differences below half a hundredth of a mm count as no change: an old 12.50 mm stays for
        // a new 12.504 mm and is replaced for 12.51 mm. Old text that does not parse is replaced.
        const std::optional<Length> old = Length::parse(line_.value(key));
        if (!old || std::abs(old->mm() - value.mm()) >= 0.005)
            line_.set(key, value.text());
    }
    void rect(const LayoutRect& rect)
    {
        length(QStringLiteral("lft"), rect.left);
        length(QStringLiteral("top"), rect.top);
        length(QStringLiteral("wid"), rect.width);
        length(QStringLiteral("hei"), rect.height);
    }
    // An entry the format always writes: an edited line that lacks it and
    // reads the default for its absence is left without it.
    void always(const QString& key, int value, int absent)
    {
        // With `ang` at 0 and 0 as the absent value, a new line gets "ang0", an edited line
        // without `ang` stays without it, and one with "ang90" is changed to "ang0".
        if (fresh_ || line_.has(key) || value != absent)
            number(key, value);
    }
    void number(const QString& key, int value)
    {
        // An empty optional is unequal to any int, so text that does not parse is replaced, while
        // text that parses to the same number keeps its spelling.
        if (ParseInteger(line_.value(key)) != value || !line_.has(key))
            line_.set(key, QString::number(value));
    }
    // "key0" while off; nothing while on.
    void zeroFlag(const QString& key, bool off)
    {
        // Switching on removes only an exact "0". Another value, such as "prn1", already reads as
        // on and is left as it stands.
        if (off)
            text(key, QStringLiteral("0"));
        else if (line_.value(key) == QLatin1String("0"))
            line_.remove(key);
    }
    // "key1" while on; nothing while off.
    void oneFlag(const QString& key, bool on)
    {
        // The mirror of zeroFlag(): switching off removes only an exact "1", because any other
        // value already reads as off.
        if (on)
            text(key, QStringLiteral("1"));
        else if (line_.value(key) == QLatin1String("1"))
            line_.remove(key);
    }
    void dat(const QString& value) { text(QStringLiteral("dat"), value); }
    // Written below 100 only: full opacity is the default.
    void opacity(int value)
    {
        // A stored 150 reads as 100 through the clamp in the read functions, so at full opacity it
        // may stay; only a stored number below 100 has to go. Text that is no number counts as 100
        // here too.
        if (value < 100)
            number(QStringLiteral("opa"), value);
        else if (ParseInteger(line_.value(QStringLiteral("opa"))).value_or(100) < 100)
            line_.remove(QStringLiteral("opa"));
    }

    // Lets the write functions look at the old text before they decide whether to replace it.
    const LayoutLine& line() const { return line_; }

private:
    LayoutLine& line_;
    // Taken in the constructor, before typ() adds the first entry. always() relies on it to tell a
    // new line from an edited one.
    bool fresh_;
};

// --- reading, one function per kind --------------------------------------------

LayoutHeader readHeader(Reader& r)
{
    LayoutHeader h;
    h.version = r.text(QStringLiteral("ver"));
    h.width = r.length(QStringLiteral("wid"));
    h.height = r.length(QStringLiteral("hei"));
    // A bad orientation becomes 0 without a fault, whereas a bad `wid` or `hei` is reported.
    h.orientation = r.lenient(QStringLiteral("ori"), 0);
    h.templateName = r.text(QStringLiteral("mal"));
    h.backSide = r.text(QStringLiteral("bak"));
    h.table = r.text(QStringLiteral("tbl"));
    h.background = r.text(QStringLiteral("bgb"));
    h.marginTop = r.textNoCase(QStringLiteral("emt"));
    h.marginLeft = r.textNoCase(QStringLiteral("eml"));
    h.marginRight = r.textNoCase(QStringLiteral("emr"));
    h.marginBottom = r.textNoCase(QStringLiteral("emb"));
    const QString columns = r.textNoCase(QStringLiteral("etk"));
    const QString rows = r.textNoCase(QStringLiteral("etr"));
    // Either count is enough to make the header a label sheet, and then both are read as required
    // numbers. The margins above are kept as text and are not checked.
    h.labelSheet = !columns.isEmpty() || !rows.isEmpty();
    if (h.labelSheet) {
        h.labelColumns = r.required(QStringLiteral("etk"), columns);
        h.labelRows = r.required(QStringLiteral("etr"), rows);
    }
    h.track1 = r.text(QStringLiteral("mt1"));
    h.track2 = r.text(QStringLiteral("mt2"));
    h.track3 = r.text(QStringLiteral("mt3"));
    h.chipLayout = r.text(QStringLiteral("che"));
    return h;
}

int styleOf(Reader& r, const QString& key, const QString& value)
{
    const int style = r.required(key, value);
    // A number outside 1 to 3 becomes 0 without a fault, so 7 gives 0. Only text that is no whole
    // number is reported.
    return style >= 1 && style <= 3 ? style : 0;
}

ListTable readListTable(Reader& r)
{
    ListTable t;
    t.left = r.textNoCase(QStringLiteral("lft"));
    t.top = r.textNoCase(QStringLiteral("top"));
    // The results are dropped on purpose: `lft` and `top` are kept as text, and these calls only
    // record a fault when that text is not a length.
    r.lengthNoCase(QStringLiteral("lft"));
    r.lengthNoCase(QStringLiteral("top"));
    // Unlike the position, a width or height that does not parse becomes 0 mm silently.
    t.width = Length::fromMm(ParseDecimal(r.textNoCase(QStringLiteral("wid"))).value_or(0));
    t.height = Length::fromMm(ParseDecimal(r.textNoCase(QStringLiteral("hei"))).value_or(0));
    t.background = r.strictOr(QStringLiteral("bcl"), 0xFFFFFF);
    t.lineColour = r.strictOr(QStringLiteral("pcl"), 0);
    const QString lineWidth = r.text(QStringLiteral("psz"));
    t.lineWidth = lineWidth.isEmpty() ? QStringLiteral("0,25") : lineWidth;
    t.rowFont.colour = r.lenient(QStringLiteral("col"), 0);
    t.rowFont.name = r.text(QStringLiteral("fnm"));
    t.rowFontSize = r.text(QStringLiteral("fsp"));
    // The size in points comes from `fsp`, else from the length in `fsz`, else it is 8. The
    // conversion takes 96 pixels and 72 points to the inch, so a height of 16 editor pixels gives
    // 16 * 72 / 96 = 12 points.
    if (t.rowFontSize.isEmpty()) {
        const std::optional<Length> height = Length::parse(r.text(QStringLiteral("fsz")));
        t.rowFontSize = height ? FormatGeneral(height->editorPixels() * 72.0 / 96.0) : QStringLiteral("8");
    }
    // The text is kept even when it is no number; only the numeric size then falls back to 8.
    t.rowFont.points = ParseDecimal(t.rowFontSize).value_or(8);
    const QString style = r.text(QStringLiteral("fst"));
    t.rowFont.style = style.isEmpty() ? 0 : styleOf(r, QStringLiteral("fst"), style);
    t.rowHeight = r.text(QStringLiteral("rhe"));
    t.rowLines = r.is(QStringLiteral("ron"), QStringLiteral("1"));
    t.columnLines = r.is(QStringLiteral("con"), QStringLiteral("1"));
    t.rowsPerPage = r.text(QStringLiteral("rco"));
    // The header font takes colour, name, size and style from the row font wherever its own entry
    // is missing, so the row font has to be read first.
    t.headerFont.colour = r.strictOr(QStringLiteral("cco"), t.rowFont.colour);
    const QString headerName = r.text(QStringLiteral("cfn"));
    t.headerFont.name = headerName.isEmpty() ? t.rowFont.name : headerName;
    const QString headerSize = r.text(QStringLiteral("cfp"));
    t.headerFontSize = headerSize.isEmpty() ? t.rowFontSize : headerSize;
    t.headerFont.points = ParseDecimal(t.headerFontSize).value_or(t.rowFont.points);
    QString headerStyle = r.text(QStringLiteral("cft"));
    // The row style is handed on as raw text and checked again: a row `fst` of 7 gives style 0 for
    // rows and header alike.
    if (headerStyle.isEmpty())
        headerStyle = style.isEmpty() ? QStringLiteral("0") : style;
    t.headerFont.style = styleOf(r, QStringLiteral("cft"), headerStyle);
    t.columnNames = r.text(QStringLiteral("cnm"));
    t.columnWidths = r.text(QStringLiteral("cwd"));
    return t;
}

BackgroundPicture readBackground(Reader& r)
{
    BackgroundPicture b;
    // Parsed directly instead of through rect(), so a bad position or size falls back to a default
    // length and leaves no fault.
    b.rect = { Length::parse(r.text(QStringLiteral("lft"))).value_or(Length()),
        Length::parse(r.text(QStringLiteral("top"))).value_or(Length()),
        Length::parse(r.text(QStringLiteral("wid"))).value_or(Length()),
        Length::parse(r.text(QStringLiteral("hei"))).value_or(Length()) };
    // A background is printed only with an exact "1"; an absent `prn` means not printed, the
    // reverse of the text and picture objects.
    b.printed = r.is(QStringLiteral("prn"), QStringLiteral("1"));
    // read() has already checked the prefix, so cutting its length is enough: "bgb_kort.jpg" gives
    // "kort.jpg".
    b.name = r.text(QStringLiteral("dat")).mid(kBackgroundPrefix.size());
    return b;
}

TextObject readText(Reader& r, const QString& typ)
{
    TextObject t;
    const QString angle = r.text(QStringLiteral("ang"));
    // Only these three exact texts turn the object; anything else, such as "45", gives 0 without a
    // fault.
    t.angle = angle == QLatin1String("90") ? 90 : angle == QLatin1String("180") ? 180 : angle == QLatin1String("270") ? 270 : 0;
    t.rect = r.rect();
    const QString align = r.text(QStringLiteral("ali")).toLower();
    t.align = align == QLatin1String("center") ? TextAlign::Center
        : align == QLatin1String("right")      ? TextAlign::Right
                                               : TextAlign::Left;
    t.font.colour = r.strictOr(QStringLiteral("col"), 0);
    t.font.name = r.text(QStringLiteral("fnm"));
    const QString points = r.text(QStringLiteral("fsp"));
    // `fsp` holds points and wins over `fsz`, which holds mm and is taken times 3, so 4 mm gives
    // 12 points. An `fsp` that is no number gives 11.
    if (!points.isEmpty()) {
        const std::optional<double> size = ParseDecimal(points);
        if (!size)
            r.length(QStringLiteral("fsp")); // names the fault
        t.font.points = size.value_or(11);
    } else {
        t.font.points = r.length(QStringLiteral("fsz")).mm() * 3;
    }
    t.font.style = styleOf(r, QStringLiteral("fst"), r.text(QStringLiteral("fst")));
    // Only an exact "0" switches printing off; an absent or different value leaves it on. `ena`
    // below works the same way.
    t.printed = !r.is(QStringLiteral("prn"), QStringLiteral("0"));
    t.enabled = !r.is(QStringLiteral("ena"), QStringLiteral("0"));
    // Here `ctx` is the key of an entry, not the `typ` value with the same letters.
    t.clip = r.is(QStringLiteral("ctx"), QStringLiteral("1"));
    t.group = r.text(QStringLiteral("grp"));
    t.printCondition = r.text(QStringLiteral("dbl"));
    t.extraSpace = r.lenient(QStringLiteral("fxs"), 0);
    t.autoFit = r.text(QStringLiteral("afs"));
    t.lineSpacing = r.text(QStringLiteral("lsp"));
    // 150 becomes 100, -5 becomes 0, and text that is no whole number counts as 100. None of them
    // is a fault.
    t.opacity = std::clamp(r.lenient(QStringLiteral("opa"), 100), 0, 100);
    t.wordWrap = r.is(QStringLiteral("wwp"), QStringLiteral("1"));
    // The vertical placement is looked at only with word wrap on; without it, or with another word
    // in `val`, the struct keeps its default.
    if (t.wordWrap) {
        const QString layout = r.text(QStringLiteral("val"));
        if (layout.compare(QLatin1String("Bottom"), Qt::CaseInsensitive) == 0)
            t.layout = TextLayout::Bottom;
        else if (layout.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0)
            t.layout = TextLayout::Center;
    }
    // "ftx" and "ctx" lines both end up false here, and so both are written as "ftx".
    t.dataText = typ == QLatin1String("dtx");
    t.data = r.text(QStringLiteral("dat"));
    return t;
}

DataFieldBox readDataField(Reader& r)
{
    DataFieldBox d;
    // Read first because it decides how strict the height is: a multi-line box reports a bad
    // `hei`, a single-line box falls back to a default length.
    d.multiLine = r.is(QStringLiteral("mul"), QStringLiteral("1"));
    d.rect.left = r.length(QStringLiteral("lft"));
    d.rect.top = r.length(QStringLiteral("top"));
    d.rect.width = r.length(QStringLiteral("wid"));
    d.rect.height = d.multiLine ? r.length(QStringLiteral("hei"))
                                : Length::parse(r.text(QStringLiteral("hei"))).value_or(Length());
    d.background = r.strictOr(QStringLiteral("bcl"), kWindowColour);
    d.font.colour = r.strictOr(QStringLiteral("col"), 0);
    d.font.name = r.text(QStringLiteral("fnm"));
    // Remembers whether the line had a size at all, so that write() does not add an `fsz` to a box
    // that was using the default of 8 points.
    d.hasFontSize = !r.text(QStringLiteral("fsz")).isEmpty();
    d.font.points = d.hasFontSize ? r.length(QStringLiteral("fsz")).mm() * 3 : 8;
    const QString style = r.text(QStringLiteral("fst"));
    d.font.style = style.isEmpty() ? 0 : styleOf(r, QStringLiteral("fst"), style);
    d.printed = !r.is(QStringLiteral("prn"), QStringLiteral("0"));
    d.enabled = !r.is(QStringLiteral("ena"), QStringLiteral("0"));
    d.captionLine = r.is(QStringLiteral("lon"), QStringLiteral("1"));
    d.caption = r.text(QStringLiteral("lfx"));
    d.field = r.text(QStringLiteral("dat"));
    return d;
}

// Any code not listed, the empty one included, counts as a plain photo. photoKindText() depends on
// this to keep such a code when writing.
PhotoKind photoKindOf(const QString& knd)
{
    if (knd == QLatin1String("41"))
        return PhotoKind::Signature;
    if (knd == QLatin1String("DB"))
        return PhotoKind::DataPicture;
    if (knd == QLatin1String("11"))
        return PhotoKind::Square;
    return PhotoKind::Photo;
}

PictureObject readPicture(Reader& r, bool photo)
{
    PictureObject p;
    p.photo = photo;
    p.rect = r.rect();
    p.printed = !r.is(QStringLiteral("prn"), QStringLiteral("0"));
    p.enabled = !r.is(QStringLiteral("ena"), QStringLiteral("0"));
    p.keepRatio = r.text(QStringLiteral("rat"));
    // A bad angle is a fault for a photo but silently 0 for a fixed picture.
    p.angle = photo ? r.strictOr(QStringLiteral("ang"), 0) : r.lenient(QStringLiteral("ang"), 0);
    p.opacity = std::clamp(r.lenient(QStringLiteral("opa"), 100), 0, 100);
    p.transparentColour = r.text(QStringLiteral("trp"));
    // Both an empty value and "0" mean opaque. The text is kept beside the flag so that write()
    // can put back the same colour.
    p.transparent = !p.transparentColour.isEmpty() && p.transparentColour != QLatin1String("0");
    if (photo) {
        p.photoKind = photoKindOf(r.text(QStringLiteral("knd")));
        p.anchor = r.text(QStringLiteral("pos"));
        // For the other photo kinds a `dat` entry is ignored, and write() removes it.
        if (p.photoKind == PhotoKind::DataPicture)
            p.dataReference = r.text(QStringLiteral("dat"));
    } else {
        p.file = r.text(QStringLiteral("dat"));
    }
    return p;
}

ShapeObject readShape(Reader& r)
{
    ShapeObject s;
    const int figure = r.strictOr(QStringLiteral("knd"), 0);
    // The range is checked before the cast, so a number outside 0 to 5 becomes a rectangle instead
    // of an invalid enum value, without a fault.
    s.figure = figure >= 0 && figure <= 5 ? ShapeFigure(figure) : ShapeFigure::Rectangle;
    s.fill = r.required(QStringLiteral("bcl"));
    s.outline = r.required(QStringLiteral("pcl"));
    // An empty `psz` leaves the pen width unset rather than zero; write() keeps the difference by
    // writing the bare key.
    if (!r.text(QStringLiteral("psz")).isEmpty())
        s.penWidth = r.length(QStringLiteral("psz"));
    s.rect = r.rect();
    s.opacity = std::clamp(r.lenient(QStringLiteral("opa"), 100), 0, 100);
    s.printed = !r.is(QStringLiteral("prn"), QStringLiteral("0"));
    s.enabled = !r.is(QStringLiteral("ena"), QStringLiteral("0"));
    return s;
}

CardPlaceholder readPlaceholder(Reader& r)
{
    CardPlaceholder c;
    c.rect = r.rect();
    // The back side can be marked in two ways, "tpeb" or "bak1"; either is enough.
    c.backSide = r.is(QStringLiteral("tpe"), QStringLiteral("b")) || r.is(QStringLiteral("bak"), QStringLiteral("1"));
    c.angle = r.text(QStringLiteral("ang"));
    // Any text after `prn` switches a placeholder's printing off, even "1". The other kinds look
    // at the value itself.
    c.printed = r.text(QStringLiteral("prn")).isEmpty();
    c.enabled = !r.is(QStringLiteral("ena"), QStringLiteral("0"));
    return c;
}

Barcode2of5 read2of5(Reader& r)
{
    Barcode2of5 b;
    b.maxDigits = r.required(QStringLiteral("dig"));
    b.thickBar = r.length(QStringLiteral("tic"));
    b.thinBar = r.length(QStringLiteral("tin"));
    b.check = r.is(QStringLiteral("chk"), QStringLiteral("1"));
    // Only an exact "0" lies flat, so a bar code line without `ang` is vertical.
    b.vertical = !r.is(QStringLiteral("ang"), QStringLiteral("0"));
    b.text = r.text(QStringLiteral("dat"));
    b.rect = r.rect();
    return b;
}

BarcodePicture readBarcode(Reader& r)
{
    BarcodePicture b;
    b.rect = r.rect();
    b.symbology = r.text(QStringLiteral("btp"));
    b.angle = r.lenient(QStringLiteral("ang"), 0);
    b.testData = r.text(QStringLiteral("tdt"));
    b.checkMethod = r.lenient(QStringLiteral("chk"), 0);
    b.printed = !r.is(QStringLiteral("prn"), QStringLiteral("0"));
    b.opacity = std::clamp(r.lenient(QStringLiteral("opa"), 100), 0, 100);
    b.enabled = !r.is(QStringLiteral("ena"), QStringLiteral("0"));
    // The two tests look at the symbology, which therefore has to be read before them.
    if (b.isDataMatrix()) {
        b.matrixEncoding = r.text(QStringLiteral("dxt"));
        b.matrixRows = r.text(QStringLiteral("dxw"));
        b.matrixColumns = r.text(QStringLiteral("dxh"));
    }
    if (b.isQrCode())
        b.lineBreak = r.text(QStringLiteral("lbk"));
    b.data = r.text(QStringLiteral("dat"));
    return b;
}

// --- writing, one function per kind, in the order the format writes ------------

void write(const std::monostate&, Writer&) { }

void write(const LayoutHeader& h, Writer& w)
{
    w.typ(QStringLiteral("csz"));
    w.text(QStringLiteral("ver"), h.version);
    w.length(QStringLiteral("wid"), h.width);
    w.length(QStringLiteral("hei"), h.height);
    // Orientation 0 is the default and is stored by leaving `ori` out.
    if (h.orientation != 0)
        w.number(QStringLiteral("ori"), h.orientation);
    else
        w.optional(QStringLiteral("ori"), QString());
    w.optional(QStringLiteral("mal"), h.templateName);
    w.optional(QStringLiteral("bak"), h.backSide);
    w.optional(QStringLiteral("tbl"), h.table);
    w.optional(QStringLiteral("bgb"), h.background);
    // Written for label sheets only, because readHeader() takes the presence of either count as
    // the sign of one.
    if (h.labelSheet) {
        w.text(QStringLiteral("emt"), h.marginTop);
        w.text(QStringLiteral("eml"), h.marginLeft);
        w.text(QStringLiteral("emr"), h.marginRight);
        w.text(QStringLiteral("emb"), h.marginBottom);
        w.number(QStringLiteral("etk"), h.labelColumns);
        w.number(QStringLiteral("etr"), h.labelRows);
    }
    w.optional(QStringLiteral("mt1"), h.track1);
    w.optional(QStringLiteral("mt2"), h.track2);
    w.optional(QStringLiteral("mt3"), h.track3);
    w.optional(QStringLiteral("che"), h.chipLayout);
}

void write(const ListTable& t, Writer& w)
{
    w.typ(QStringLiteral("lob"));
    w.text(QStringLiteral("lft"), t.left);
    w.text(QStringLiteral("top"), t.top);
    w.length(QStringLiteral("wid"), t.width);
    w.length(QStringLiteral("hei"), t.height);
    // Numbers that came from defaults are written out: a line read without `bcl` gets
    // "bcl16777215", which is 0xFFFFFF.
    w.number(QStringLiteral("bcl"), t.background);
    w.number(QStringLiteral("pcl"), t.lineColour);
    w.text(QStringLiteral("psz"), t.lineWidth);
    w.text(QStringLiteral("fnm"), t.rowFont.name);
    w.text(QStringLiteral("rhe"), t.rowHeight);
    // Points go to pixels at 96 / 72 and then to mm at four pixels to the mm: 12 points are 16
    // pixels and 4 mm. The exact size follows in `fsp`, which readListTable() prefers.
    w.length(QStringLiteral("fsz"), Length::fromMm(t.rowFont.points * 96.0 / 72.0 / 4.0));
    w.text(QStringLiteral("fsp"), t.rowFontSize);
    w.number(QStringLiteral("fst"), t.rowFont.style);
    w.number(QStringLiteral("col"), t.rowFont.colour);
    w.text(QStringLiteral("ron"), t.rowLines ? QStringLiteral("1") : QStringLiteral("0"));
    w.text(QStringLiteral("con"), t.columnLines ? QStringLiteral("1") : QStringLiteral("0"));
    w.text(QStringLiteral("rco"), t.rowsPerPage);
    w.number(QStringLiteral("cco"), t.headerFont.colour);
    w.text(QStringLiteral("cfn"), t.headerFont.name);
    w.text(QStringLiteral("cfp"), t.headerFontSize);
    w.number(QStringLiteral("cft"), t.headerFont.style);
    w.text(QStringLiteral("cnm"), t.columnNames);
    w.text(QStringLiteral("cwd"), t.columnWidths);
}

void write(const BackgroundPicture& b, Writer& w)
{
    w.typ(QStringLiteral("fim"));
    w.rect(b.rect);
    // Always written out, since readBackground() takes a missing `prn` as not printed.
    w.text(QStringLiteral("prn"), b.printed ? QStringLiteral("1") : QStringLiteral("0"));
    w.text(QStringLiteral("trp"), QStringLiteral("0"));
    w.text(QStringLiteral("rat"), QStringLiteral("0"));
    w.dat(kBackgroundPrefix + b.name);
}

void writeFontSize(const LayoutFont& font, Writer& w)
{
    const QString fsz = QStringLiteral("fsz");
    const QString fsp = QStringLiteral("fsp");
    const LayoutLine& line = w.line();
    // Where `fsp` exists it alone decides whether the size has changed. A change rewrites both
    // entries so that they keep agreeing: 12 points go out as 4 mm and 12. The -1 makes an
    // unreadable `fsp` count as changed.
    if (line.has(fsp)) {
        if (ParseDecimal(line.value(fsp)).value_or(-1) != font.points) {
            w.text(fsz, FormatUpTo2(font.points / 3));
            w.text(fsp, FormatGeneral(font.points));
        }
        return;
    }
    // A line with only `fsz` was read as mm times 3, so an unchanged size matches within the
    // tolerance and the line gets no `fsp`. A new line has neither entry and receives both.
    const std::optional<double> mm = ParseDecimal(line.value(fsz));
    if (mm && std::abs(*mm * 3 - font.points) < 0.01)
        return;
    w.text(fsz, FormatUpTo2(font.points / 3));
    w.text(fsp, FormatGeneral(font.points));
}

void write(const TextObject& t, Writer& w)
{
    w.typ(t.dataText ? QStringLiteral("dtx") : QStringLiteral("ftx"));
    w.rect(t.rect);
    // Left is what a missing `ali` reads as, so it is stored by removing the entry.
    w.optional(QStringLiteral("ali"),
        t.align == TextAlign::Right ? QStringLiteral("right") : t.align == TextAlign::Center ? QStringLiteral("center") : QString());
    w.always(QStringLiteral("ang"), t.angle, 0);
    w.text(QStringLiteral("fnm"), t.font.name);
    writeFontSize(t.font, w);
    w.number(QStringLiteral("fst"), t.font.style);
    w.always(QStringLiteral("col"), t.font.colour, 0);
    w.zeroFlag(QStringLiteral("prn"), !t.printed);
    w.zeroFlag(QStringLiteral("ena"), !t.enabled);
    w.oneFlag(QStringLiteral("ctx"), t.clip);
    w.optional(QStringLiteral("grp"), t.group);
    w.optional(QStringLiteral("dbl"), t.printCondition);
    w.optional(QStringLiteral("afs"), t.autoFit);
    w.optional(QStringLiteral("lsp"), t.lineSpacing);
    w.always(QStringLiteral("fxs"), t.extraSpace, 0);
    w.opacity(t.opacity);
    w.oneFlag(QStringLiteral("wwp"), t.wordWrap);
    const QString layout = !t.wordWrap ? QString()
        : t.layout == TextLayout::Bottom ? QStringLiteral("Bottom")
        : t.layout == TextLayout::Center ? QStringLiteral("Center")
                                         : QString();
    // There is no word to store when wrapping is off or the layout is neither Bottom nor Center.
    // An old Bottom or Center must then go, or it would be read back; with wrapping on, any other
    // old word has no effect on reading and stays.
    if (layout.isEmpty()) {
        const QString old = w.line().value(QStringLiteral("val"));
        if (!t.wordWrap || old.compare(QLatin1String("Bottom"), Qt::CaseInsensitive) == 0
            || old.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0)
            w.optional(QStringLiteral("val"), QString());
    } else if (w.line().value(QStringLiteral("val")).compare(layout, Qt::CaseInsensitive) != 0) {
        // Reached only when the old word differs by more than case, so "valbottom" is kept for
        // Bottom.
        w.text(QStringLiteral("val"), layout);
    }
    w.dat(t.data);
}

void write(const DataFieldBox& d, Writer& w)
{
    w.typ(QStringLiteral("dfl"));
    w.length(QStringLiteral("lft"), d.rect.left);
    w.length(QStringLiteral("top"), d.rect.top);
    w.length(QStringLiteral("wid"), d.rect.width);
    // A single-line box leaves an existing `hei` untouched, even when the height in the struct
    // differs.
    if (d.multiLine)
        w.length(QStringLiteral("hei"), d.rect.height);
    w.always(QStringLiteral("bcl"), d.background, kWindowColour);
    w.text(QStringLiteral("fnm"), d.font.name);
    // Without a size of its own the box gets no `fsz`. With one, the old text stays while it still
    // gives the same points within 0.01.
    if (d.hasFontSize) {
        const std::optional<double> mm = ParseDecimal(w.line().value(QStringLiteral("fsz")));
        if (!mm || std::abs(*mm * 3 - d.font.points) >= 0.01)
            w.text(QStringLiteral("fsz"), Length::fromMm(d.font.points / 3).text());
    }
    w.always(QStringLiteral("fst"), d.font.style, 0);
    w.always(QStringLiteral("col"), d.font.colour, 0);
    w.zeroFlag(QStringLiteral("prn"), !d.printed);
    w.zeroFlag(QStringLiteral("ena"), !d.enabled);
    w.oneFlag(QStringLiteral("lon"), d.captionLine);
    // With the caption line off the caption is removed, even if the struct still holds a text.
    w.optional(QStringLiteral("lfx"), d.captionLine ? d.caption : QString());
    w.oneFlag(QStringLiteral("mul"), d.multiLine);
    w.dat(d.field);
}

QString photoKindText(PhotoKind kind, const QString& old)
{
    switch (kind) {
    case PhotoKind::Signature:
        return QStringLiteral("41");
    case PhotoKind::DataPicture:
        return QStringLiteral("DB");
    case PhotoKind::Square:
        return QStringLiteral("11");
    case PhotoKind::Photo:
        break;
    }
    // A plain photo has no code of its own to write. An old code that already reads as Photo, such
    // as "12", is kept; an old "41" would turn the object back into a signature, so the empty
    // result makes the caller remove it.
    return photoKindOf(old) == PhotoKind::Photo ? old : QString();
}

void write(const PictureObject& p, Writer& w)
{
    w.typ(p.photo ? QStringLiteral("pho") : QStringLiteral("fim"));
    w.rect(p.rect);
    w.zeroFlag(QStringLiteral("prn"), !p.printed);
    w.zeroFlag(QStringLiteral("ena"), !p.enabled);
    w.opacity(p.opacity);
    // An empty colour or "0" would read back as opaque, so a transparent picture without a usable
    // colour gets "1". When opaque, an existing "trp0" stays and any other value is removed.
    if (p.transparent)
        w.text(QStringLiteral("trp"), p.transparentColour.isEmpty() || p.transparentColour == QLatin1String("0")
                ? QStringLiteral("1")
                : p.transparentColour);
    else if (!w.line().value(QStringLiteral("trp")).isEmpty() && w.line().value(QStringLiteral("trp")) != QLatin1String("0"))
        w.optional(QStringLiteral("trp"), QString());
    if (p.photo) {
        w.optional(QStringLiteral("rat"), p.keepRatio);
        w.optional(QStringLiteral("knd"), photoKindText(p.photoKind, w.line().value(QStringLiteral("knd"))));
        // An angle of 0 is not added to a line without `ang`, but it does replace an older angle
        // there.
        if (p.angle != 0 || w.line().has(QStringLiteral("ang")))
            w.number(QStringLiteral("ang"), p.angle);
        w.optional(QStringLiteral("pos"), p.anchor);
        // Any other kind loses its `dat`, so a reference does not linger after the kind has
        // changed.
        if (p.photoKind == PhotoKind::DataPicture)
            w.optional(QStringLiteral("dat"), p.dataReference);
        else
            w.optional(QStringLiteral("dat"), QString());
    } else {
        // A fixed picture keeps a bare `rat` when the value is empty, whereas a photo drops the
        // entry.
        w.text(QStringLiteral("rat"), p.keepRatio);
        if (p.angle != 0 || w.line().has(QStringLiteral("ang")))
            w.number(QStringLiteral("ang"), p.angle);
        w.dat(p.file);
    }
}

void write(const ShapeObject& s, Writer& w)
{
    w.typ(QStringLiteral("shp"));
    w.rect(s.rect);
    w.number(QStringLiteral("bcl"), s.fill);
    w.number(QStringLiteral("pcl"), s.outline);
    // An unset width is stored as the bare key, which readShape() takes as unset again.
    if (s.penWidth)
        w.length(QStringLiteral("psz"), *s.penWidth);
    else
        w.text(QStringLiteral("psz"), QString());
    w.opacity(s.opacity);
    w.always(QStringLiteral("knd"), int(s.figure), 0);
    // Switching a shape's printing back on turns "prn0" into "prn1" instead of removing the entry
    // as zeroFlag() does.
    if (!s.printed)
        w.text(QStringLiteral("prn"), QStringLiteral("0"));
    else if (w.line().value(QStringLiteral("prn")) == QLatin1String("0"))
        w.text(QStringLiteral("prn"), QStringLiteral("1"));
    w.zeroFlag(QStringLiteral("ena"), !s.enabled);
}

void write(const CardPlaceholder& c, Writer& w)
{
    w.typ(QStringLiteral("crd"));
    w.rect(c.rect);
    // "tpeb" already marks the back side, so "bak1" is added only without it. For a front side
    // both must go, since either one alone would mark a back side.
    if (c.backSide) {
        if (w.line().value(QStringLiteral("tpe")) != QLatin1String("b"))
            w.text(QStringLiteral("bak"), QStringLiteral("1"));
    } else {
        w.optional(QStringLiteral("bak"), QString());
        w.optional(QStringLiteral("tpe"), QString());
    }
    w.optional(QStringLiteral("ang"), c.angle);
    // Any text in `prn` already means not printed and is kept; "0" is added only when there is
    // none. Printing needs the entry gone altogether.
    if (!c.printed) {
        if (w.line().value(QStringLiteral("prn")).isEmpty())
            w.text(QStringLiteral("prn"), QStringLiteral("0"));
    } else {
        w.optional(QStringLiteral("prn"), QString());
    }
    w.zeroFlag(QStringLiteral("ena"), !c.enabled);
}

void write(const Barcode2of5& b, Writer& w)
{
    w.typ(QStringLiteral("bar"));
    w.rect(b.rect);
    w.number(QStringLiteral("dig"), b.maxDigits);
    w.length(QStringLiteral("tic"), b.thickBar);
    w.length(QStringLiteral("tin"), b.thinBar);
    // Only two directions are kept, so a line with "ang270" reads as vertical and is written as
    // "ang90".
    w.text(QStringLiteral("ang"), b.vertical ? QStringLiteral("90") : QStringLiteral("0"));
    w.text(QStringLiteral("chk"), b.check ? QStringLiteral("1") : QStringLiteral("0"));
    w.dat(b.text);
}

void write(const BarcodePicture& b, Writer& w)
{
    w.typ(QStringLiteral("bam"));
    w.rect(b.rect);
    w.zeroFlag(QStringLiteral("prn"), !b.printed);
    w.text(QStringLiteral("btp"), b.symbology);
    w.always(QStringLiteral("ang"), b.angle, 0);
    w.opacity(b.opacity);
    w.text(QStringLiteral("tdt"), b.testData);
    if (b.checkMethod != 0)
        w.number(QStringLiteral("chk"), b.checkMethod);
    else
        w.optional(QStringLiteral("chk"), QString());
    w.zeroFlag(QStringLiteral("ena"), !b.enabled);
    // Entries that belong to one symbology are written for that one only; those an edited line
    // already carries for another are left alone.
    if (b.isDataMatrix()) {
        w.text(QStringLiteral("dxt"), b.matrixEncoding);
        w.text(QStringLiteral("dxw"), b.matrixRows);
        w.text(QStringLiteral("dxh"), b.matrixColumns);
    }
    if (b.isQrCode())
        w.text(QStringLiteral("lbk"), b.lineBreak);
    // The converted form, not the struct's own text, is compared with the old entry and stored.
    w.dat(StoredBarcodeData(b.data));
}

} // namespace

bool BarcodePicture::isDataMatrix() const
{
    // The reader and the writer both ask this, ignoring case, so they agree on when the matrix
    // entries apply.
    return symbology.compare(QLatin1String("Datamatrix"), Qt::CaseInsensitive) == 0;
}

bool BarcodePicture::isQrCode() const
{
    return symbology.compare(QLatin1String("QrCode"), Qt::CaseInsensitive) == 0;
}

// Keeps a copy of the line next to the values read from it. A fault does not stop the reading: the
// object comes back with its kind, fallback values where the text was bad, and the first message
// in error_.
LayoutObject LayoutObject::read(const LayoutLine& line)
{
    LayoutObject object;
    object.line_ = line;
    const QString typ = line.typ();
    object.kind_ = ObjectKindOfTyp(typ);
    Reader r(line);
    switch (object.kind_) {
    case ObjectKind::Header:
        object.data_ = readHeader(r);
        break;
    case ObjectKind::ListTable:
        object.data_ = readListTable(r);
        break;
    case ObjectKind::FixedText:
    case ObjectKind::DataText:
    case ObjectKind::Text:
        // The `typ` text is passed along because readText() tells data text from fixed text by it.
        object.data_ = readText(r, typ);
        break;
    case ObjectKind::DataField:
        object.data_ = readDataField(r);
        break;
    case ObjectKind::FixedPicture:
        // Both picture forms share `typ` "fim", so `dat` decides which struct is filled; kind_
        // stays FixedPicture in either case.
        if (line.value(QStringLiteral("dat")).startsWith(kBackgroundPrefix))
            object.data_ = readBackground(r);
        else
            object.data_ = readPicture(r, false);
        break;
    case ObjectKind::Photo:
        object.data_ = readPicture(r, true);
        break;
    case ObjectKind::Shape:
        object.data_ = readShape(r);
        break;
    case ObjectKind::CardPlaceholder:
        object.data_ = readPlaceholder(r);
        break;
    case ObjectKind::Barcode2of5:
        object.data_ = read2of5(r);
        break;
    case ObjectKind::BarcodePicture:
        object.data_ = readBarcode(r);
        break;
    // With no read function to call, data_ keeps its initial value and no fault arises.
    // ObjectKindOfTyp() does not return FromLine; it is listed to complete the switch.
    case ObjectKind::None:
    case ObjectKind::FromLine:
        break;
    }
    // Fetched only now, after the read function has run and may have recorded a fault.
    object.error_ = r.error();
    return object;
}

void LayoutObject::writeInto(const LayoutObjectData& data, LayoutLine* line)
{
    // Works on the given line alone; the object's own copy and values are not used.
    WriteLayoutObject(data, line);
}

void WriteLayoutObject(const LayoutObjectData& data, LayoutLine* line)
{
    // The line must not be null, as the Writer takes a reference to it at once. Given a line that
    // was read earlier, only changed entries are replaced; given an empty one, a complete line is
    // built.
    Writer w(line);
    // Overload resolution picks the write() for the struct the variant holds, and an empty object
    // writes nothing. A new alternative needs its own overload above.
    std::visit([&w](const auto& value) { write(value, w); }, data);
}
