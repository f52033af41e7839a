#pragma once
// The card of the designer: the layout drawn by the print engine's renderer
// at 4 pixels per millimetre times the zoom, with the designer's marks over
// it (grip frames and handles, the outlines of a drag, the rubber band).
// Every mouse event goes to the controller in card coordinates.
//
// The drawn card is kept as a picture until the layout it shows changes, so
// a mouse that only moves over it (or a rubber band) costs no drawing. While
// the selection is dragged, the objects below, in and above it are drawn
// once into pictures of their own, and each step shows the selection's
// picture moved by the drag's distance (whole pixels; the records take their
// millimetres at the drag's end, which can land a pixel beside); the next
// change of any object, or the drag's end, draws the card from its records
// again. A drag is drawn in full at each step when the pictures could not
// show the same card: a picture with effects (it reads what lies under it)
// at or above the lowest dragged object, template positions (numbered in
// drawing order) in more than one of the pictures, or pictures too large.
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "layout/layout.h"

class DesignController;
struct DesignObject;

class DesignCanvas : public QWidget {
    Q_OBJECT

public:
    explicit DesignCanvas(DesignController* controller, QWidget* parent = nullptr);
    // The card's size from the layout at the zoom.
    void updateSize();
    // The layout as the card shows it: every object where it stands now,
    // the object still waiting to be placed left out until it is shown.
    Layout shownLayout() const;
    // What lies behind the objects (a label sheet, a list page, a picture);
    // white where it gives a null image.
    void setBackground(std::function<QImage()> background) { background_ = std::move(background); }

signals:
    void changed(); // after an event the controller handled
    void mouseMoved(QPoint card);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // An object as the card shows it, kept while its record, rectangle and
    // the zoom stay as they were.
    struct ShownObject {
        LayoutObject record;
        QRect rect;
        double zoom = 0;
        LayoutObject shown;
    };
    // One picture of the card during a drag: a run of objects next to each
    // other in the stacking order, all moving with the selection or none.
    struct DragLayer {
        QImage image;
        bool moves = false;
    };
    // The objects a drag's pictures were drawn from.
    struct DragObject {
        qint64 id = 0;
        LayoutObject record;
        QRect rect;
        bool moves = false;
    };

    const LayoutObject& shownObjectOf(const DesignObject& object) const;
    void drawLayout(QPainter& painter, const Layout& layout) const;
    // The layout drawn on a picture of the card's size, on white or clear.
    QImage drawnCard(const Layout& layout, bool opaque) const;
    // The drag's distance when the pictures of the drag still show the card.
    std::optional<QPoint> dragOffset() const;
    // Draws the drag's pictures; false when the drag must be drawn in full.
    bool makeDragLayers();
    void paintMarks(QPainter& painter);

    DesignController* controller_;
    mutable QHash<qint64, ShownObject> shownObjects_;
    mutable QStringList shownFields_;
    Layout drawnLayout_; // what cardImage_ shows
    QImage cardImage_;
    QList<DragLayer> dragLayers_;
    QList<DragObject> dragObjects_;
    double dragZoom_ = 0;
    QHash<int, QImage> gripLabels_;
    std::function<QImage()> background_;
    qint64 drawnBackground_ = 0; // the cache key of the background cardImage_ shows
};

// A grip frame as the designer shows it: frame 0 (the first) with eight
// black handles, the others with four grey ones; the object's number in the
// top left corner unless it is below 0.
struct GripMark {
    QRect rect;
    int number = -1;
    bool first = false;
};
void PaintGripFrame(QPainter& painter, const QRect& frame, bool first, int number);
// Every frame at once; labels keeps the pictures of the numbers between calls.
void PaintGripFrames(QPainter& painter, const QList<GripMark>& frames, QHash<int, QImage>* labels);
// The picture of a frame's number.
QImage GripNumberLabel(int number, bool first, qreal ratio);
