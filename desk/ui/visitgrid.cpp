#include "desk/ui/visitgrid.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>

TextHeader::TextHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) { }

QSize TextHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel* shown = model();
    if (!shown)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    for (const int role : { int(Qt::SizeHintRole), int(Qt::FontRole), int(Qt::DecorationRole) }) {
        if (shown->headerData(logicalIndex, orientation(), role).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    // The view may ask for its header's size while a new font is told to the
    // header's parts, before the header itself hears of it.
    if (font() != sizedFont_ || style() != sizedStyle_) {
        sizes_.clear();
        sortedSizes_.clear();
        sizedFont_ = font();
        sizedStyle_ = style();
    }
    QHash<QString, QSize>& sizes = isSortIndicatorShown() ? sortedSizes_ : sizes_;
    const QString text = shown->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    if (const auto known = sizes.constFind(text); known != sizes.cend())
        return *known;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (sizes.size() > 10000)
        sizes.clear();
    sizes.insert(text, size);
    return size;
}

bool TextHeader::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        sizes_.clear();
        sortedSizes_.clear();
        break;
    default:
        break;
    }
    return QHeaderView::event(event);
}

VisitGrid::VisitGrid(QWidget* parent) : QTableView(parent)
{
    // The view's own headers, with their sizes kept.
    auto* titles = new TextHeader(Qt::Horizontal, this);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(true);
    setHorizontalHeader(titles);
    setVerticalHeader(new TextHeader(Qt::Vertical, this));
    // The lines are drawn by paintEvent below; the cells keep their sizes and
    // the lines their places (the last pixel row and column of each cell).
    setShowGrid(false);
}

bool VisitGrid::setColumnWidths(const QList<int>& widths)
{
    QHeaderView* header = horizontalHeader();
    bool changed = false;
    {
        // The view hears of each resize by a signal and answers it with a
        // layout and a repaint of the columns on the right, on a timer that
        // fires after the window has been painted: a second paint.
        const QSignalBlocker quiet(header);
        for (int c = 0, n = qMin(int(widths.size()), header->count()); c < n; ++c) {
            if (header->sectionSize(c) != widths.at(c) && !header->isSectionHidden(c)) {
                header->resizeSection(c, widths.at(c));
                changed = true;
            }
        }
    }
    if (changed) {
        updateGeometries();
        viewport()->update();
    }
    return changed;
}

void VisitGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    if (rows->count() == 0 || columns->count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour
        = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rightToLeft = isRightToLeft();
    const int lastY = rows->length() - rows->offset() - 1;
    const int lastX = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    QPainter painter(viewport());
    for (QRect dirty : event->region()) {
        dirty.setBottom(qMin(dirty.bottom(), lastY));
        if (rightToLeft)
            dirty.setLeft(qMax(dirty.left(), viewport()->width() - lastX));
        else
            dirty.setRight(qMin(dirty.right(), lastX));
        if (!dirty.isValid())
            continue;
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (rightToLeft)
            std::swap(left, right);
        if (left < 0)
            left = 0;
        if (right < 0)
            right = columns->count() - 1;
        int top = rows->visualIndexAt(dirty.top());
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom < 0)
            bottom = rows->count() - 1;
        if (top < 0 || top > bottom)
            continue;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row))
                continue;
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(QRect(dirty.left(), y, dirty.width(), 1), colour);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = columns->logicalIndex(visual);
            if (columns->isSectionHidden(column))
                continue;
            int x = columnViewportPosition(column);
            if (!rightToLeft)
                x += columnWidth(column) - 1;
            painter.fillRect(QRect(x, dirty.top(), 1, dirty.height()), colour);
        }
    }
}
