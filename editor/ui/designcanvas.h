#pragma once
// The card of the designer: the layout drawn by the print engine's renderer
// at 4 pixels per millimetre times the zoom, with the designer's marks over
// it (grip frames and handles, the outlines of a drag, the rubber band).
// Every mouse event goes to the controller in card coordinates.
#include <QImage>
#include <QWidget>

#include <functional>

class DesignController;
class Layout;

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
    void paintMarks(QPainter& painter);

    DesignController* controller_;
    std::function<QImage()> background_;
};

// Draws a grip frame with its handles and number as the designer shows it.
void PaintGripFrame(QPainter& painter, const QRect& frame, bool first, int number);
