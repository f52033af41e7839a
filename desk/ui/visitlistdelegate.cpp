#include "desk/ui/visitlistdelegate.h"

#include <QAbstractItemView>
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
    if (!backgroundShows(painter, option, brush))
        painter->fillRect(cell, brush);
    if (painter->font() != option.font)
        painter->setFont(option.font);
    painter->setPen(textColour);

    const QVariant lookValue = index.data(VisitListModel::StatusLookRole);
    const VisitStatusLook look = lookValue.isValid() ? lookValue.value<VisitStatusLook>() : VisitStatusLook();
    if (!look.special) {
        drawLine(painter, cell, cell.topLeft() + QPoint(2, 2), index.data(Qt::DisplayRole).toString());
        return;
    }
    // The status icon and its marks are clipped to the cell.
    painter->save();
    painter->setClipRect(cell);
    const QPixmap icon = StatusIcon(look.icon);
    if (!look.text.isEmpty()) {
        const int left = (icon.isNull() ? 0 : icon.width()) + 4;
        drawLine(painter, cell, cell.topLeft() + QPoint(left, 2), look.text);
    }
    if (!icon.isNull())
        painter->drawPixmap(cell.left() + 1, cell.top(), icon);
    if (look.overlay == VisitStatusLook::AreaPending)
        painter->drawPixmap(cell.left() + 3, cell.top() + 4, AreaPendingIcon());
    else if (look.overlay == VisitStatusLook::AreaRefused)
        painter->drawPixmap(cell.left() + 1, cell.top() + 1, AreaRefusedIcon());
    painter->restore();
}

bool VisitListDelegate::backgroundShows(QPainter* painter, const QStyleOptionViewItem& option, const QBrush& brush)
{
    // The view's viewport fills its paint region with its background before
    // the cells are drawn: a cell of that same plain colour is drawn already
    // (unless the view's row panel, as for alternating rows, drew over it).
    if (option.features & QStyleOptionViewItem::Alternate)
        return false;
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const QWidget* port = view ? view->viewport() : nullptr;
    if (!port || painter->device() != port || !port->autoFillBackground()
        || port->testAttribute(Qt::WA_OpaquePaintEvent) || port->testAttribute(Qt::WA_NoSystemBackground)
        || brush.style() != Qt::SolidPattern || !brush.isOpaque()
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() < 1.0)
        return false;
    return port->palette().brush(port->backgroundRole()) == brush;
}

void VisitListDelegate::drawLine(QPainter* painter, const QRect& cell, const QPoint& topLeft, const QString& text) const
{
    if (text.isEmpty())
        return;
    if (painter->font() != laidOutFont_ || laidOut_.size() > 20000) {
        laidOut_.clear();
        laidOutFont_ = painter->font();
    }
    auto known = laidOut_.constFind(text);
    if (known == laidOut_.cend()) {
        // One line, as the cell shows it: line breaks read as spaces.
        QString line = text;
        line.replace(u'\n', u' ').replace(u'\r', u' ').replace(QChar::LineSeparator, u' ');
        QStaticText laid(line);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), laidOutFont_);
        known = laidOut_.insert(text, laid);
    }
    // A text well inside its cell needs no clip (a glyph may reach a pixel
    // or two past its advance); a longer one is cut at the cell's edge.
    const QSizeF size = known->size();
    if (topLeft.x() + size.width() + 2 <= cell.right() + 1 && topLeft.y() + size.height() <= cell.bottom() + 1) {
        painter->drawStaticText(topLeft, *known);
        return;
    }
    painter->save();
    painter->setClipRect(cell);
    painter->drawStaticText(topLeft, *known);
    painter->restore();
}
