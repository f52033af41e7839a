/*
 * An event filter turns mouse presses, releases and moves on an object's widget into calls on the
 * surface. Each event is reduced to an ObjectMouseInput, the rules in layout/objectediting.h judge
 * it, and the handlers carry out the answer in a fixed order. The handler keeps only the surface
 * pointer, so each event is judged from the surface's state at that moment.
 */
#include "layout/ui/objectmousehandler.h"

#include "layout/objectediting.h"

#include <QMouseEvent>
#include <QWidget>

namespace {

// The event's position is relative to the object, so this holds for direct children of the card:
// 5,6 on an object at 30,40 gives 35,46.
QPoint cardPosition(QWidget* object, QMouseEvent* event)
{
    return event->position().toPoint() + object->pos();
}

} // namespace

ObjectMouseHandler::ObjectMouseHandler(DesignSurface* surface, QObject* parent)
    : QObject(parent)
    , surface_(surface)
{
}

void ObjectMouseHandler::attach(QWidget* object)
{
    object->installEventFilter(this);
    // Without tracking Qt sends moves only while a button is down, and hovering would go
    // unnoticed.
    object->setMouseTracking(true);
}

bool ObjectMouseHandler::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* object = qobject_cast<QWidget*>(watched);
    if (!object)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mouseDown(object, static_cast<QMouseEvent*>(event));
        // True ends the delivery here; the widget's own mouse handlers do not see the event.
        return true;
    case QEvent::MouseButtonRelease:
        mouseUp(object, static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        mouseMove(object, static_cast<QMouseEvent*>(event));
        return true;
    // The second press of a double click has a type of its own, MouseButtonDblClick, and so goes
    // on to the widget instead of mouseDown.
    default:
        return false;
    }
}

namespace {

ObjectMouseInput inputOf(DesignSurface* surface, QWidget* object, QMouseEvent* event)
{
    ObjectMouseInput input;
    input.ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // An exact comparison: Shift together with another modifier does not count.
    input.shiftOnly = event->modifiers() == Qt::ShiftModifier;
    // On a move button() is NoButton, and on a release buttons() no longer holds the released
    // button, so both are asked.
    input.leftButton = event->button() == Qt::LeftButton || event->buttons().testFlag(Qt::LeftButton);
    input.objectEnabled = surface->objectEnabled(object);
    input.objectIsText = surface->objectIsText(object);
    input.placing = surface->placing();
    input.placingFixedText = surface->placingFixedText();
    return input;
}

} // namespace

void ObjectMouseHandler::mouseDown(QWidget* object, QMouseEvent* event)
{
    // Each press first stops the clock; only the selectWithGroup branch below can start it again.
    surface_->startDoubleClickClock(false);
    const ObjectMouseDownAction action = ObjectMouseDown(inputOf(surface_, object, event));
    if (action.passToCard) {
        surface_->cardMouseDown(event, cardPosition(object, event));
        return;
    }
    if (action.finishPlacing)
        surface_->finishPlacing(object);
    if (action.toggleSelection)
        surface_->toggleSelection(object);
    if (action.selectWithGroup) {
        surface_->startDoubleClickClock(action.startDoubleClickClock);
        surface_->selectWithGroup(object);
    }
    // Reported after placing, toggling or selecting, so the surface sees the finished selection.
    if (action.selectionChanged)
        surface_->selectionChanged();
    if (action.editPlacedText)
        surface_->editPlacedText(object);
    if (action.focusEditor)
        surface_->focusKeyCatcher();
}

void ObjectMouseHandler::mouseUp(QWidget* object, QMouseEvent* event)
{
    if (ObjectMouseUpGoesToCard(inputOf(surface_, object, event)))
        surface_->cardMouseUp(event, cardPosition(object, event));
}

void ObjectMouseHandler::mouseMove(QWidget* object, QMouseEvent* event)
{
    // The card gets each move, even over a locked object; only the hover depends on the rules.
    surface_->cardMouseMove(event, cardPosition(object, event));
    if (ObjectMouseMoveHovers(inputOf(surface_, object, event)))
        surface_->hover(object);
}
