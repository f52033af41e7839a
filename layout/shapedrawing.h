#pragma once
// How a shape object is drawn: rectangles and ellipses filled and outlined,
// and horizontal, vertical and diagonal lines, optionally half transparent.
// The designer's shape control and the print engine draw with it.
#include <QColor>
#include <QRect>

#include "layout/layoutobjects.h"

class QPainter;

struct ShapeStyle {
    ShapeFigure figure = ShapeFigure::Rectangle;
    QColor fill; // invalid: no fill
    QColor outline; // invalid: no outline
    int penWidth = 1; // pixels; 0 draws the figure in the fill colour alone
    int opacity = 100;
};

ShapeStyle ShapeStyleOf(const ShapeObject& shape, double pixelsPerMm);

// The control's own drawing: lines always solid, outlined figures inset by
// half the pen so the outline stays inside (inset), or the drawing onto
// another picture at the shape's place, figures over the whole rectangle.
enum class ShapeDrawing { Inset, FullRect };
void DrawShape(QPainter* painter, const ShapeStyle& style, const QRect& rect, ShapeDrawing drawing = ShapeDrawing::Inset);
