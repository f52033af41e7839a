#pragma once
// The data-field box of an interface layout as the designer shows it: an
// optional caption line above a sunken input field that names its field.
// The box takes the height of an input line of its font (plus the caption)
// unless it is a free-height field.
#include <QColor>
#include <QFont>
#include <QSize>

class QPainter;
struct DataFieldBox;

struct DataFieldBoxMetrics {
    int editHeight = 0; // a one-line input field of the box's font
    int captionHeight = 0; // an auto-sized caption label of the font
};

QFont DataFieldBoxFont(const DataFieldBox& box, double zoom = 1.0);
// Measured on the input field and label widgets of the font.
DataFieldBoxMetrics MeasureDataFieldBox(const QFont& font);
// The box's height: given for a free-height field, else the input line's
// (and the caption's plus 2 with a caption line).
int DataFieldBoxHeight(const DataFieldBox& box, int height, const DataFieldBoxMetrics& metrics);
// Paints the box of that size at the painter's origin; the caption line is
// filled with the card's colour.
void PaintDataFieldBox(QPainter& painter, const DataFieldBox& box, QSize size, const DataFieldBoxMetrics& metrics,
    const QFont& font, const QColor& cardColour);
