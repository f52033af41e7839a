/*
 * Paints a ruler strip from stored values. The setters keep a value and ask for a repaint just
 * when it differs, so a caller may repeat one freely; paintEvent then reads them all. Ticks and
 * active stretch both build on the whole-pixel millimetre of step(), which keeps them aligned at
 * uneven zooms. The marks arrive as pixels and setZoom doesn't rescale them, so they must be set
 * again after a zoom change.
 */
#include "editor/ui/ruler.h"

#include "foundation/rounding.h"

#include <QPainter>

Ruler::Ruler(QWidget* parent)
    : QWidget(parent)
    , activeColour_(palette().color(QPalette::Base))
{
    setObjectName(QStringLiteral("Linjalx"));
    resize(200, 20);
    // Small numbers: "100" and more must fit the 24-pixel strip beside the
    // card without running into the ticks.
    QFont small = font();
    small.setPixelSize(9);
    setFont(small);
}

void Ruler::setSide(Side side)
{
    if (side_ != side) {
        side_ = side;
        update();
    }
}

void Ruler::setZoom(double zoom)
{
    if (zoom_ != zoom) {
        zoom_ = zoom;
        update();
    }
}

void Ruler::setActiveLength(double mm)
{
    if (active_ != mm) {
        active_ = mm;
        update();
    }
}

void Ruler::setActiveColour(const QColor& colour)
{
    if (activeColour_ != colour) {
        activeColour_ = colour;
        update();
    }
}

void Ruler::setMouseMark(int position)
{
    if (mouseMark_ != position) {
        mouseMark_ = position;
        update();
    }
}

void Ruler::setObjectMarks(const QList<int>& positions)
{
    if (objectMarks_ != positions) {
        objectMarks_ = positions;
        update();
    }
}

int Ruler::step() const
{
    // Whole pixels keep the ticks evenly spaced: zoom 1.1 gives 4.4 and so 4, and zoom 1.125 gives
    // 4.5, which also goes to 4, the even neighbour.
    return int(RoundHalfEven(4.0 * zoom_));
}

int Ruler::activePixels() const
{
    // Multiplies the rounded step, not 4 x zoom, so the end meets its tick: 50 mm at zoom 1.1 is 4
    // x 50 = 200 pixels, not 220.
    return active_ > 0 ? int(RoundHalfEven(step() * active_)) : 0;
}

void Ruler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    const bool horizontal = side_ == Top || side_ == Bottom;
    const int length = horizontal ? w : h;
    // At least 1, since a tiny zoom rounds the step to 0 and the tick loop below would then never
    // pass the length.
    const int s = std::max(1, step());
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (active_ > 0) {
        const int a = activePixels();
        p.fillRect(horizontal ? QRect(0, 0, a, h) : QRect(0, 0, w, a), activeColour_);
    }
    const QColor ink = palette().color(QPalette::WindowText);
    p.setPen(QPen(ink, 1));
    const QFontMetrics metrics(font());
    for (int k = 0; k * s <= length; ++k) {
        const int e = k * s;
        const bool numbered = k % 10 == 0;
        const bool shortTick = !numbered && k % 5 != 0;
        const QString number = QString::number(k);
        // Where each tick starts, counted from the edge away from the work area.
        int from = 4;
        // On a strip 20 pixels thick a numbered tick starts at 4, a 5 mm tick at 20 / 4 + 4 = 9
        // and the others at 20 / 2 + 4 = 14.
        if (!numbered)
            from = (shortTick ? (horizontal ? h : w) / 2 : (horizontal ? h : w) / 4) + 4;
        switch (side_) {
        case Left:
            if (numbered)
                p.drawText(QPoint(0, e + metrics.ascent()), number);
            p.drawLine(from, e, w, e);
            break;
        case Top:
            if (numbered)
                p.drawText(QPoint(e + 2, metrics.ascent()), number);
            p.drawLine(e, from, e, h);
            break;
        case Right:
            if (numbered)
                p.drawText(QPoint(w - metrics.horizontalAdvance(number), e + metrics.ascent()), number);
            p.drawLine(w - from, e, 0, e);
            break;
        case Bottom:
            if (numbered)
                p.drawText(QPoint(e + 2, h - metrics.height() + metrics.ascent()), number);
            p.drawLine(e, h - from, e, 0);
            break;
        }
    }
    auto mark = [&](int at, const QColor& colour) {
        p.setPen(QPen(colour, 1));
        if (horizontal)
            p.drawLine(at, 0, at, h);
        else
            p.drawLine(0, at, w, at);
    };
    for (int at : std::as_const(objectMarks_))
        mark(at, Qt::blue);
    // Drawn after the object marks, so the red line stays visible where it meets a blue one.
    if (mouseMark_ >= 0)
        mark(mouseMark_, Qt::red);
    // The border facing the work area comes last, over the ends of ticks and marks.
    p.setPen(QPen(ink, 1));
    switch (side_) {
    case Left:
        p.drawLine(w - 1, 0, w - 1, h);
        break;
    case Top:
        p.drawLine(0, h - 1, w, h - 1);
        break;
    case Right:
        p.drawLine(0, 0, 0, h);
        break;
    case Bottom:
        p.drawLine(0, 0, w, 0);
        break;
    }
}
