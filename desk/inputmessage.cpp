/*
 * Reduces a Qt event to an InputMessage, testing the event type first so that each cast to
 * QMouseEvent matches the real object.
 */
#include "inputmessage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

InputMessage InputMessageOf(const QEvent* event)
{
    if (!event)
        return {};
    switch (event->type()) {
    case QEvent::KeyPress:
        return { InputKind::KeyDown, 0, 0 };
    case QEvent::MouseButtonPress:
    // A double click counts as a press of the same button.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        switch (mouse->button()) {
        case Qt::LeftButton:
            return { InputKind::LeftButtonDown, 0, 0 };
        case Qt::RightButton:
            return { InputKind::RightButtonDown, 0, 0 };
        case Qt::MiddleButton:
            return { InputKind::MiddleButtonDown, 0, 0 };
        default:
            return {};
        }
    }
    case QEvent::Wheel:
        return { InputKind::MouseWheel, 0, 0 };
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        // Masking keeps a negative coordinate's sign bits out of the other half: x = -1 becomes
        // 0xFFFF. For example, x 100 and y 50 pack to 50 * 65536 + 100 = 3276900.
        const qint64 position = (qint64(at.y() & 0xFFFF) << 16) | qint64(at.x() & 0xFFFF);
        return { InputKind::MouseMove, quint64(mouse->buttons().toInt()), position };
    }
    default:
        return {};
    }
}
