#pragma once
// Fixed and data texts: turned with the object and the page, the font from
// millimetres or points, the check-digit formula, word wrap, automatic
// shrinking, character spacing, line spacing and opacity, painted line by
// line inside the object's rectangle.
#include <QString>

class QPainter;
struct ObjectContext;

void DrawLayoutText(ObjectContext& object, int lineNumber, QString text);
// The text broken into CR LF lines that fit maxWidth pixels, at the break
// characters " !$(),-.?_" where it can; a word longer than the width is cut.
QString WrapTextLines(QString text, int maxWidth, const QPainter& painter);
// vertical: 0 top, 1 centre, 2 bottom; horizontal: 0 left, 1 centre, 2 right.
void DrawTextLine(QPainter& painter, const QString& line, int x, int y, int w, int h, bool useTextBox, int opacity,
    int angle, int vertical, int horizontal);
// The check-digit formula: "function_mod10(" number ")" becomes the number's
// check digit, with "+=" before the number the number and its check digit.
QString ApplyMod10Formula(const QString& text);
// The escapement of a text at angle ang on a page placed at rotation: a page
// turned clockwise by a quarter turns its texts the other way round.
int TextAngle(int ang, int rotation);
