#pragma once
// The three mouse handlers every object on the design surface gets: a click
// selects and moves the object, or, with Ctrl held or on a locked object,
// goes through to the card underneath (in card coordinates) so that a
// rubber-band selection can start on top of objects. The decisions are
// ObjectMouseDown (layout/objectediting.h); this filter carries them out
// through the surface that owns the objects.
#include <QObject>
#include <QPoint>

class QMouseEvent;
class QWidget;

// What the designer offers its objects; the designer implements it.
class DesignSurface {
public:
    virtual ~DesignSurface() = default;

    // The card's own handlers, with positions in card coordinates.
    virtual void cardMouseDown(QMouseEvent* event, QPoint cardPosition) = 0;
    virtual void cardMouseUp(QMouseEvent* event, QPoint cardPosition) = 0;
    virtual void cardMouseMove(QMouseEvent* event, QPoint cardPosition) = 0;

    virtual bool objectEnabled(QWidget* object) const = 0; // not locked
    virtual bool objectIsText(QWidget* object) const = 0;
    virtual bool placing() const = 0; // a new object waits to be placed
    virtual bool placingFixedText() const = 0;

    virtual void finishPlacing(QWidget* object) = 0; // selecting mode, select it alone
    virtual void editPlacedText(QWidget* object) = 0;
    virtual void toggleSelection(QWidget* object) = 0;
    virtual void selectWithGroup(QWidget* object) = 0; // also shows its position and size
    virtual void startDoubleClickClock(bool start) = 0;
    virtual void selectionChanged() = 0;
    virtual void focusKeyCatcher() = 0;
    virtual void hover(QWidget*) { }
};

class ObjectMouseHandler : public QObject {
    Q_OBJECT

public:
    explicit ObjectMouseHandler(DesignSurface* surface, QObject* parent = nullptr);
    // Binds the handlers to an object control.
    void attach(QWidget* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mouseDown(QWidget* object, QMouseEvent* event);
    void mouseUp(QWidget* object, QMouseEvent* event);
    void mouseMove(QWidget* object, QMouseEvent* event);

    DesignSurface* surface_;
};
