#pragma once
// The designer's small sums: conversions between editor pixels (4 per
// millimetre at 100 %), millimetres and typographic points, snapping to the
// grid, keeping a picture object in its picture's proportions and fitting a
// text object to its text. Everything here works on plain numbers and
// rectangles in editor pixels, so the canvas, the property toolbars and the
// tests share one definition.
#include <QRect>
#include <QSize>
#include <QString>

class LayoutObject;

// The point size of a font given by a (negative) pixel height at 96 dpi:
// round(height x -72 / 96), halves to even.
int FontPointSize(int pixelHeight);

// The text conversions read their argument with comma or point (0 for a text
// that is no number). The first two give the general float form, the others
// at most two decimals without trailing zeros, all with the workstation's
// decimal separator.
QString PixelsToPointsText(const QString& pixels);
QString PointsToPixelsText(const QString& points);
QString MmToPointsText(const QString& mm);
QString EditorPixelsToMmText(const QString& pixels);
QString MmToEditorPixelsText(const QString& mm);

// value - (value mod cell) for a cell above 0, the modulo truncating toward
// zero, so a negative value moves toward 0; the value itself otherwise.
int SnapDown(int cell, int value);

// Whether an object takes part in keeping its picture's proportions: a fixed
// picture unless its `rat` is "0", a photo unless it is a data picture or
// its `rat` is "0".
bool KeepsPictureRatio(const LayoutObject& object);
// The object's size shrunk into the picture's proportions inside its present
// box; the size unchanged for an empty picture.
QSize PictureRatioSize(QSize objectSize, QSize pictureSize);

// What a text object's size is fitted to, measured on its font.
struct TextMeasure {
    bool wordWrap = false;
    int lineCount = 1; // lines of the text
    int lineHeight = 0; // one text line of the object's font
    int labelHeight = 0; // an auto-sized label of the font, one line
    int textWidth = 0; // the text's width on one line
};

// The text thickness for the current object: with word wrap the height grows
// to the lines (never shrinks); without, a turned text takes the label's
// height plus 1 as its width, any other as its height.
QRect FitLabelHeight(const QRect& rect, int angle, const TextMeasure& measure);
// The same for a given object: without word wrap the edge that faces the
// text's foot stays (the right edge at 90 degrees, the bottom at 180).
QRect FitLabelSize(const QRect& rect, int angle, const TextMeasure& measure);
// Without word wrap the object grows along the text to its width; the edge
// ahead of the text stays at 180 and 270 degrees.
QRect FitLabelWidth(const QRect& rect, int angle, const TextMeasure& measure);

// The rectangle of a layout object in editor pixels at a zoom factor, placed
// as the designer places its objects; an empty one for lines of no place.
QRect EditorRectOf(const LayoutObject& object, double zoom = 1.0);
