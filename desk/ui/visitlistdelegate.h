#pragma once
// Draws the cells of the main grid: the current row in the highlight
// colours, the rows of the current row's group in the group colour, the
// status column as an icon with its text (and the area overlay), every other
// cell as its text at 2 pixels from the left and the top, clipped to the cell.
// A cell of the view's own background colour is not filled again.
//
// A text is laid out once and kept (QStaticText) while the grid's font stays:
// a screenful repaints the same texts at every scroll, switch and update.
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

class VisitListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // True when the cell's background is the view's own, already filled
    // where the painter paints: the cell needs no fill of its own.
    static bool backgroundShows(QPainter* painter, const QStyleOptionViewItem& option, const QBrush& brush);
    // Draws the text on one line with its top left at the point, clipped to the cell.
    void drawLine(QPainter* painter, const QRect& cell, const QPoint& topLeft, const QString& text) const;

    mutable QHash<QString, QStaticText> laidOut_;
    mutable QFont laidOutFont_;
};
