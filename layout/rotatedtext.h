#pragma once
// The one routine that draws a layout text: turned by quarter turns,
// aligned, wrapped, with line pitch, clipping, letter spacing and opacity.
// The designer's text control, the print engine and the card previews all
// draw with it, so a text prints with the ink the designer showed.
//
// Positions are in the painter's device pixels; the caller scales lengths
// (4 per millimetre in the designer, the printer's resolution when printing).
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "layout/layoutobjects.h"

class QFontMetricsF;
class QPainter;

struct RotatedTextStyle {
    QFont font;
    QColor colour = Qt::black;
    int angle = 0; // 0, 90, 180, 270 counter-clockwise
    TextAlign align = TextAlign::Left;
    TextLayout layout = TextLayout::Top; // the control's own vertical alignment
    bool clip = false;
    int extraSpace = 0; // percent of the text height added after each character
    int opacity = 100;
    bool transparent = true;
    QColor background = Qt::white; // behind the characters of an opaque text
    // From the object record: `wwp`, `val` and `lsp` as stored.
    bool wrapKey = false;
    QString valKey;
    QString lineSpacingKey;
};

// The style of a text object; pixelsPerMm turns its font size into pixels
// (4 in the designer at 100 %).
RotatedTextStyle RotatedTextStyleOf(const TextObject& text, double pixelsPerMm);

// Where the text's top-left corner lies before the turn, for the label's box.
QPointF RotatedTextOrigin(const RotatedTextStyle& style, const QRectF& box, const QString& text, const QFontMetricsF& metrics);
// The text broken into lines of at most maxWidth pixels, joined by CR LF.
QString WrapTextToWidth(const QString& text, double maxWidth, const QFontMetricsF& metrics);

// Draws text into box. The painter is as before afterwards.
void DrawRotatedText(QPainter* painter, const RotatedTextStyle& style, const QRectF& box, const QString& text);
