#include "desk/ui/visitlistdelegate.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include "desk/listicons.h"
#include "desk/visitlistmodel.h"

void VisitListDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    const bool current = index.data(VisitListModel::CurrentRowRole).toBool();
    const bool selected = option.state & QStyle::State_Selected;
    QBrush brush = palette.base();
    QColor textColour = palette.color(QPalette::Text);
    if (current || selected) {
        brush = palette.highlight();
        textColour = palette.color(QPalette::HighlightedText);
    } else if (const QVariant group = index.data(Qt::BackgroundRole); group.canConvert<QColor>()) {
        brush = QBrush(group.value<QColor>());
    }

    const QRect cell = option.rect;
    painter->save();
    painter->setClipRect(cell);
    painter->fillRect(cell, brush);
    painter->setFont(option.font);
    painter->setPen(textColour);

    const QVariant lookValue = index.data(VisitListModel::StatusLookRole);
    const VisitStatusLook look = lookValue.isValid() ? lookValue.value<VisitStatusLook>() : VisitStatusLook();
    if (look.special) {
        const QPixmap icon = StatusIcon(look.icon);
        if (!look.text.isEmpty()) {
            const int left = (icon.isNull() ? 0 : icon.width()) + 4;
            painter->drawText(
                cell.adjusted(left, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, look.text);
        }
        if (!icon.isNull())
            painter->drawPixmap(cell.left() + 1, cell.top(), icon);
        if (look.overlay == VisitStatusLook::AreaPending)
            painter->drawPixmap(cell.left() + 3, cell.top() + 4, AreaPendingIcon());
        else if (look.overlay == VisitStatusLook::AreaRefused)
            painter->drawPixmap(cell.left() + 1, cell.top() + 1, AreaRefusedIcon());
    } else {
        painter->drawText(cell.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
            index.data(Qt::DisplayRole).toString());
    }
    painter->restore();
}
