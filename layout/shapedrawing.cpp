/*
 * Draws a shape object with a painter: ShapeStyleOf turns stored colours and millimetres into a
 * style in pixels, and DrawShape draws it into a rectangle. Lines and closed figures take separate
 * paths, since a missing outline means something different for each. An invalid QColor stands for
 * "no colour" throughout.
 */
#include "layout/shapedrawing.h"

#include "foundation/rounding.h"

#include <QPainter>

namespace {

// A negative number such as -1 means no colour and gives an invalid QColor.
QColor colourOf(int stored)
{
    if (stored < 0)
        return QColor();
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

// Whatever is not a rectangle or an ellipse counts as a line, and DrawShape's default case then
// draws it as a falling diagonal.
bool isLine(ShapeFigure figure)
{
    return figure != ShapeFigure::Rectangle && figure != ShapeFigure::Ellipse;
}

} // namespace

ShapeStyle ShapeStyleOf(const ShapeObject& shape, double pixelsPerMm)
{
    ShapeStyle style;
    style.figure = shape.figure;
    style.fill = colourOf(shape.fill);
    style.outline = colourOf(shape.outline);
    // A shape without a stored width gets 1 pixel; 0.25 mm at 4 pixels per mm also comes to 1.
    style.penWidth = shape.penWidth ? int(RoundHalfEven(shape.penWidth->mm() * pixelsPerMm)) : 1;
    style.opacity = shape.opacity;
    return style;
}

void DrawShape(QPainter* painter, const ShapeStyle& style, const QRect& rect, ShapeDrawing drawing)
{
    painter->save();
    if (style.opacity < 100)
        painter->setOpacity(painter->opacity() * std::max(0, style.opacity) / 100.0);
    const int l = rect.left();
    const int t = rect.top();
    const int w = rect.width();
    const int h = rect.height();
    if (isLine(style.figure)) {
        const QColor colour = style.outline.isValid() ? style.outline : QColor(Qt::black);
        QPen pen(colour, std::max(1, style.penWidth));
        // A flat cap ends the line exactly at its end points instead of half a pen beyond them.
        pen.setCapStyle(Qt::FlatCap);
        // A line without an outline colour is black in the control's own drawing, but not drawn at
        // all in FullRect.
        painter->setPen(drawing == ShapeDrawing::FullRect && !style.outline.isValid() ? QPen(Qt::NoPen) : pen);
        painter->setBrush(Qt::NoBrush);
        switch (style.figure) {
        case ShapeFigure::HorizontalLine:
            painter->drawLine(l, t + h / 2, l + w, t + h / 2);
            break;
        case ShapeFigure::VerticalLine:
            painter->drawLine(l + w / 2, t, l + w / 2, t + h);
            break;
        case ShapeFigure::RisingDiagonal:
            painter->drawLine(l, t + h, l + w, t);
            break;
        default:
            painter->drawLine(l, t, l + w, t + h);
            break;
        }
        painter->restore();
        return;
    }
    QRectF area(rect);
    if (style.penWidth == 0 || !style.outline.isValid()) {
        // No outline of another colour: the figure in its fill alone.
        painter->setPen(Qt::NoPen);
        painter->setBrush(style.fill.isValid() ? QBrush(style.fill) : QBrush(Qt::NoBrush));
    } else {
        QPen pen(style.outline, style.penWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(style.fill.isValid() ? QBrush(style.fill) : QBrush(Qt::NoBrush));
        // The pen is centred on the path, so a 3 pixel pen would stick out 1.5 pixels on each side
        // without the inset.
        const double half = style.penWidth / 2.0;
        area = drawing == ShapeDrawing::Inset ? area.adjusted(half, half, -half, -half) : area;
    }
    if (style.figure == ShapeFigure::Ellipse)
        painter->drawEllipse(area);
    else
        painter->drawRect(area);
    painter->restore();
}
