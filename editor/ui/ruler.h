#pragma once
// The millimetre ruler above and left of the card: a tick per millimetre at
// the zoom, a medium one every 5 mm, a long numbered one every 10 mm, and
// the card's length (the active length) in a colour of its own. Ticks grow
// from the edge that faces the work area.
#include <QColor>
#include <QWidget>

class Ruler : public QWidget {
    Q_OBJECT

public:
    enum Side { Left, Top, Right, Bottom };

    explicit Ruler(QWidget* parent = nullptr);

    Side side() const { return side_; }
    void setSide(Side side);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // Millimetres from the ruler's 0; 0 or less shows none.
    double activeLength() const { return active_; }
    void setActiveLength(double mm);
    QColor activeColour() const { return activeColour_; }
    void setActiveColour(const QColor& colour);

    // The marks of the mouse and of the current object's edges and middle,
    // in pixels from the ruler's 0; -1 or an empty list hides them.
    void setMouseMark(int position);
    void setObjectMarks(const QList<int>& positions);
    int mouseMark() const { return mouseMark_; }
    const QList<int>& objectMarks() const { return objectMarks_; }

    // Pixels per millimetre: round(4 x zoom), halves to even.
    int step() const;
    // The active length in pixels.
    int activePixels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Side side_ = Top;
    double zoom_ = 1.0;
    double active_ = 0;
    QColor activeColour_;
    int mouseMark_ = -1;
    QList<int> objectMarks_;
};
