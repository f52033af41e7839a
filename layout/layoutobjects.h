#pragma once
// The objects of a layout as values: one struct per kind with the properties
// that drawing and editing need, read from a layout line by ReadLayoutObject
// (the reading half of the format) and written back into a line by
// WriteLayoutObject (the writing half).
//
// A LayoutObject keeps the line it was read from. Writing changes only the
// entries whose values changed, in place, and adds missing ones in the order
// the format writes them; entries the struct does not hold (keys of other
// programs, image-effect settings, `alp`, `gry`) stay where they are. Written
// into an empty line, the same routine gives the line of a new object.
//
// Lengths are millimetres, colours the stored colour numbers (red in the low
// byte, -1 for none), angles counter-clockwise degrees.
#include <QString>

#include <optional>
#include <variant>

#include "layout/layoutkinds.h"
#include "layout/layoutline.h"
#include "layout/layoutunits.h"

enum class TextAlign { Left, Center, Right };
enum class TextLayout { Top, Center, Bottom };

struct LayoutFont {
    QString name;
    double points = 11; // `fsp`, or `fsz` x 3
    int style = 0; // `fst`: 1 bold, 2 italic, 3 both
    int colour = 0;
    bool bold() const { return style == 1 || style == 3; }
    bool italic() const { return style == 2 || style == 3; }
    bool operator==(const LayoutFont&) const = default;
};

// Card header ("csz"), the first line of every layout.
struct LayoutHeader {
    QString version = QStringLiteral("4.20");
    Length width = Length::fromMm(85.6);
    Length height = Length::fromMm(54);
    int orientation = 0; // 1 portrait, 2 landscape, 0 the printer's own
    QString templateName; // `mal`: page template or "BacksideNewPage"
    QString backSide; // `bak`
    QString table; // `tbl`
    QString background; // `bgb`
    // Label sheets: margins as entered, labels per row and rows per sheet.
    QString marginTop, marginLeft, marginRight, marginBottom;
    int labelColumns = 0, labelRows = 0;
    bool labelSheet = false; // the label-sheet entries are present
    QString track1, track2, track3; // stored (composite) form
    QString chipLayout; // `che`
    bool operator==(const LayoutHeader&) const = default;
};

// The list table of a list layout ("lob"). Margins and sizes as entered.
struct ListTable {
    QString left, top; // margins
    Length width, height; // page less the margins
    int background = 0xFFFFFF, lineColour = 0;
    QString lineWidth = QStringLiteral("0,25"); // millimetres as entered
    LayoutFont rowFont;
    QString rowFontSize; // `fsp` as entered
    QString rowHeight;
    bool rowLines = true, columnLines = true;
    QString rowsPerPage; // `rco`, counted by the designer
    LayoutFont headerFont;
    QString headerFontSize;
    QString columnNames; // stored names joined by ";"
    QString columnWidths; // joined by ";"
    bool operator==(const ListTable&) const = default;
};

// The card background ("fim" whose `dat` begins "bgb_"); creates no object.
struct BackgroundPicture {
    LayoutRect rect;
    bool printed = false;
    QString name; // without "bgb_"
    bool operator==(const BackgroundPicture&) const = default;
};

// Fixed, data and mixed texts ("ftx", "dtx", "ctx").
struct TextObject {
    LayoutRect rect;
    int angle = 0; // 0, 90, 180, 270
    TextAlign align = TextAlign::Left;
    TextLayout layout = TextLayout::Top; // kept only with word wrap
    LayoutFont font;
    bool printed = true;
    bool enabled = true;
    bool clip = false;
    bool wordWrap = false;
    int extraSpace = 0; // percent of the text height
    int opacity = 100;
    QString group, printCondition, autoFit, lineSpacing; // as stored
    bool dataText = false; // written as "dtx": `data` is one stored field reference
    QString data; // `dat` as stored (composite, field reference, or text with FF breaks)
    bool operator==(const TextObject&) const = default;
};

// Input field of an interface layout ("dfl").
struct DataFieldBox {
    LayoutRect rect; // the height counts only for multi-line fields
    int background = -1; // -1: the window colour
    LayoutFont font;
    bool hasFontSize = false; // `fsz` present (else the entry form's default)
    bool printed = true, enabled = true;
    bool captionLine = false; // `lon`
    QString caption; // `lfx`
    bool multiLine = false;
    QString field; // stored field name with "[DB]"
    bool operator==(const DataFieldBox&) const = default;
};

enum class PhotoKind { Photo, Signature, DataPicture, Square };

// Fixed pictures ("fim") and photos, signatures and data pictures ("pho").
struct PictureObject {
    bool photo = false;
    LayoutRect rect;
    bool printed = true, enabled = true;
    QString keepRatio; // `rat`: "0" free, otherwise proportional
    int angle = 0;
    int opacity = 100;
    bool transparent = false;
    QString transparentColour; // `trp` as stored
    QString file; // fixed pictures: `dat`, the picture's path or stored name
    PhotoKind photoKind = PhotoKind::Photo;
    QString anchor; // `pos`
    QString dataReference; // data pictures: `dat` as stored
    bool operator==(const PictureObject&) const = default;
};

enum class ShapeFigure { Rectangle, Ellipse, HorizontalLine, VerticalLine, FallingDiagonal, RisingDiagonal };

struct ShapeObject {
    LayoutRect rect;
    int fill = -1; // -1 none
    int outline = 0; // -1 none
    std::optional<Length> penWidth; // none: one pixel
    int opacity = 100;
    ShapeFigure figure = ShapeFigure::Rectangle;
    bool printed = true, enabled = true;
    bool operator==(const ShapeObject&) const = default;
};

// Place of a card side on a page template ("crd").
struct CardPlaceholder {
    LayoutRect rect;
    bool backSide = false;
    QString angle;
    bool printed = true, enabled = true;
    bool operator==(const CardPlaceholder&) const = default;
};

// Interleaved 2 of 5 control ("bar").
struct Barcode2of5 {
    LayoutRect rect;
    int maxDigits = 8;
    Length thickBar = Length::fromMm(0.75), thinBar = Length::fromMm(0.25);
    bool vertical = false;
    bool check = false;
    QString text;
    bool operator==(const Barcode2of5&) const = default;
};

// Barcode drawn into a picture ("bam").
struct BarcodePicture {
    LayoutRect rect;
    bool printed = true, enabled = true;
    QString symbology = QStringLiteral("code39"); // `btp`
    int angle = 0;
    int opacity = 100;
    QString testData; // `tdt`
    int checkMethod = 0; // `chk`: 1 Luhn, 2 weights 3,1
    QString matrixEncoding, matrixRows, matrixColumns; // DataMatrix `dxt`, `dxw`, `dxh`
    QString lineBreak; // QR Code `lbk`: "Lf", "CrLf", empty for CR
    QString data; // `dat` as stored (composite form)
    bool isDataMatrix() const;
    bool isQrCode() const;
    bool operator==(const BarcodePicture&) const = default;
};

using LayoutObjectData = std::variant<std::monostate, LayoutHeader, ListTable, BackgroundPicture, TextObject,
    DataFieldBox, PictureObject, ShapeObject, CardPlaceholder, Barcode2of5, BarcodePicture>;

class LayoutObject {
public:
    LayoutObject() = default;
    // Reads a line; a line of no known kind gives kind None and no data, a
    // line whose values do not convert keeps its line and names the fault.
    static LayoutObject read(const LayoutLine& line);
    static LayoutObject read(const QString& lineText) { return read(LayoutLine::parse(lineText)); }
    // A new object of the data's kind, its line in the written order.
    template <class T> static LayoutObject make(const T& data)
    {
        LayoutObject object;
        object.update(data);
        return object;
    }

    ObjectKind kind() const { return kind_; }
    const LayoutLine& line() const { return line_; }
    const LayoutObjectData& data() const { return data_; }
    template <class T> const T* as() const { return std::get_if<T>(&data_); }
    // Empty when the line was read without fault.
    const QString& error() const { return error_; }
    bool isValid() const { return error_.isEmpty(); }

    // Takes new values and writes them into the line; the object then holds
    // what the line says (values the line has no place for are dropped).
    template <class T> void update(const T& data)
    {
        if (!std::holds_alternative<T>(data_) || std::get<T>(data_) != data) {
            writeInto(data, &line_);
            *this = read(line_);
        }
    }
    // Replaces the line (a property page's raw edit) and reads it again.
    void setLine(const LayoutLine& line) { *this = read(line); }

    bool operator==(const LayoutObject&) const = default;

private:
    static void writeInto(const LayoutObjectData& data, LayoutLine* line);

    ObjectKind kind_ = ObjectKind::None;
    LayoutLine line_;
    LayoutObjectData data_;
    QString error_;
};

// The writing half alone, for callers that build lines themselves.
void WriteLayoutObject(const LayoutObjectData& data, LayoutLine* line);
