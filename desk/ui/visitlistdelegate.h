#pragma once
// Draws the cells of the main grid: the current row in the highlight
// colours, the rows of the current row's group in the group colour, the
// status column as an icon with its text (and the area overlay), every other
// cell as its text at 2 pixels from the left and the top, clipped to the cell.
#include <QStyledItemDelegate>

class VisitListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
