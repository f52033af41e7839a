#pragma once
// The designer's property pages without their widgets: which page a
// selection shows, what the page's controls show for the selected objects
// (a two-state control that the objects disagree on is shown mixed), and
// what a change of one control writes into the record of each selected
// object. Records are the objects' layout lines; every change goes through
// the layout model so the line stays the one truth and keeps the keys it
// does not touch.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "layout/compositetext.h"
#include "layout/layoutkinds.h"
#include "layout/layoutline.h"
#include "layout/layoutobjects.h"

// The notebook's pages; 2 and 6 exist but are never shown.
enum class PropertyPage { Nada = 0, Text = 1, Shape = 3, Card = 4, Barcode = 5, Interface = 7, Image = 8 };
PropertyPage PageOfKind(ObjectKind kind);
// The page of the current object's kind when every selected object has that
// kind; otherwise the empty page.
PropertyPage PropertyPageFor(const QList<ObjectKind>& selection, std::optional<ObjectKind> current);

enum class TriState { Off, On, Mixed };
// Folds one more object's state in: the first sets it, a different later one mixes it.
void FoldState(TriState* state, bool value, bool first);

// The 16 standard colours as stored (Windows colour values, red in the low
// byte), and "none".
inline constexpr int kNoColour = 0x1FFFFFFF;
int StandardColourValue(int index);
// 0..15, or -1 for any other colour.
int StandardColourIndex(int colour);
QString ColourHex(int colour); // RRGGBB; "000000" for none
std::optional<int> ColourOfHex(const QString& rrggbb);

// --- what every page shows --------------------------------------------------

struct CommonMarks {
    TriState notPrint = TriState::Off; // `prn` is "0"
    int opacity = 100; // the first object's
};
CommonMarks CommonMarksOf(const QList<LayoutLine>& selection);

// --- text page ---------------------------------------------------------------

struct TextPageState {
    bool single = false; // the one-value boxes are enabled
    QString fontName, fontSize, text;
    TriState bold = TriState::Off, italic = TriState::Off;
    TriState alignLeft = TriState::Off, alignCenter = TriState::Off, alignRight = TriState::Off;
    int extraSpace = 0;
    int colour = 0;
};
TextPageState TextPageStateOf(const QList<LayoutLine>& selection, const DataFieldList& fields);

enum class TextControl { FontName, FontSize, Bold, Italic, AlignLeft, AlignCenter, AlignRight, Text, Colour, ExtraSpace };
struct TextChange {
    TextControl control = TextControl::FontName;
    QString text; // font name, size text, object text, spacing text
    bool on = false; // bold, italic
    int colour = 0;
};
struct ChangeEffect {
    bool refit = false; // fit the object to its font
    bool regroup = false; // the rest of the group lines up again
    bool widen = false; // widen the object to its text when the text is wider
};
// Applies the change to one record of a text object; other kinds are left.
ChangeEffect ApplyTextChange(LayoutLine* record, const TextChange& change, const DataFieldList& fields);
// The spacing buttons: "0" first when the box holds no whole number, then the step.
QString StepExtraSpace(const QString& box, int step);
// A size text as the font takes it: the number (comma or point) rounded to whole points.
int FontPointsOf(const QString& sizeText);

// --- shape page --------------------------------------------------------------

struct ShapePageState {
    bool single = false;
    QString lineWidth; // `psz`
    int fill = kNoColour, pen = kNoColour;
    int figure = 0;
    QList<int> mixedFigures; // the figures of later objects that differ
};
ShapePageState ShapePageStateOf(const QList<LayoutLine>& selection);
enum class ShapeControl { LineWidth, Figure, PenColour, FillColour };
struct ShapeChange {
    ShapeControl control = ShapeControl::LineWidth;
    QString text;
    int value = 0; // figure, or a colour (kNoColour for "(Ingen)")
};
void ApplyShapeChange(LayoutLine* record, const ShapeChange& change);
// The pen of a line width at a zoom: at least 1 pixel when above 0.
int PenPixels(const QString& lineWidth, int zoomPercent);
// The up-down of the line box: +-0.05 ("0.00"), not below 0.
QString StepLineWidth(const QString& box, bool up);

// --- card-object page --------------------------------------------------------

struct CardObjectPageState {
    bool single = false;
    int sizeIndex = 4; // 100 x 82, 164 x 50, 54 x 85,6, 85,6 x 54, other
    TriState back = TriState::Off;
    int angle = 0;
};
QStringList CardObjectSizeItems();
CardObjectPageState CardObjectPageStateOf(const QList<LayoutLine>& selection);
enum class CardControl { Size, Front, Back, Angle };
void ApplyCardObjectChange(LayoutLine* record, CardControl control, int value);

// --- barcode page ------------------------------------------------------------

// The type box's items as the designer offers them.
QStringList BarcodeTypeItems(bool plessey, bool dataMatrix);
QStringList DataMatrixSizeItems();
struct BarcodePageState {
    bool single = false;
    int typeIndex = 0;
    bool dataMatrixPanel = false, lineBreakPanel = false;
    int matrixType = 3;
    int matrixSize = 0;
    int lineBreak = 0; // Cr, Lf, CrLf
    QString data, testData;
    bool checkVisible = true;
    TriState check = TriState::Off;
    bool checkTypeEnabled = false;
    int checkType = 0;
};
BarcodePageState BarcodePageStateOf(const QList<LayoutLine>& selection, const QStringList& typeItems,
    const DataFieldList& fields);
enum class BarcodeControl { Type, Check, Data, TestData, MatrixType, MatrixSize, LineBreak };
struct BarcodeChange {
    BarcodeControl control = BarcodeControl::Type;
    int index = 0; // type, check type, matrix type or size, line break
    bool checked = false;
    QString text; // type item text, data, test data, matrix size item
};
// True when the barcode's picture is to be rendered again.
bool ApplyBarcodeChange(LayoutLine* record, const BarcodeChange& change, const DataFieldList& fields);

// --- interface-field page ---------------------------------------------------

struct InterfacePageState {
    bool single = false;
    QString fontName, fontSize, field, fixedText;
    TriState bold = TriState::Off, italic = TriState::Off;
    bool captionLine = false, freeHeight = false;
};
InterfacePageState InterfacePageStateOf(const QList<LayoutLine>& selection);
enum class InterfaceControl { FontName, FontSize, Bold, Italic, Field, CaptionLine, FreeHeight, FixedText, FontColour, FillColour };
struct InterfaceChange {
    InterfaceControl control = InterfaceControl::FontName;
    QString text;
    bool on = false;
    int colour = 0;
};
void ApplyInterfaceChange(LayoutLine* record, const InterfaceChange& change);
