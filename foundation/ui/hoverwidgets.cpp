/*
 * Turns mouse events into signals and draws a coloured, captioned panel. Enter and leave events go
 * to the Qt base class first and are then emitted with the widget itself as argument, so one slot
 * can serve several widgets. The panel's setters store a value and schedule a repaint only when it
 * changed; paintEvent reads the stored values later.
 */
#include "hoverwidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

VryLabel::VryLabel(QWidget* parent)
    : QLabel(parent)
{
}

VryLabel::VryLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

void VryLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    emit mouseEnter(this);
}

void VryLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    emit mouseLeave(this);
}

// The release point is tested against the label's own rectangle, so letting go after dragging off
// it emits nothing.
void VryLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(this);
}

VryPanel::VryPanel(QWidget* parent)
    : QFrame(parent)
    , color_(palette().color(QPalette::Window))
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void VryPanel::setText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    update();
}

void VryPanel::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void VryPanel::setTransparent(bool on)
{
    if (transparent_ == on)
        return;
    transparent_ = on;
    update();
}

void VryPanel::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    emit mouseEnter(this);
}

void VryPanel::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    emit mouseLeave(this);
}

void VryPanel::paintEvent(QPaintEvent* event)
{
    // A child widget that paints nothing lets its parent and the siblings
    // under it show through: that is all transparency takes here.
    if (transparent_)
        return;
    {
        // The inner block ends this painter before QFrame::paintEvent opens its own, since Qt
        // allows one active painter per widget.
        QPainter painter(this);
        painter.fillRect(rect(), color_);
        if (!text_.isEmpty()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(contentsRect(), Qt::AlignCenter, text_);
        }
    }
    QFrame::paintEvent(event); // the bevel
}
