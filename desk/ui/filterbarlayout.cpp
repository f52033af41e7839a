/*
 * Measures and places a wrapping row of items with one routine, doLayout. heightForWidth runs it
 * without moving anything and setGeometry runs it again to place the items, so the height promised
 * and the rows made come from the same rules. Items that report themselves empty, such as hidden
 * widgets, take neither width nor gap. The layout owns its items until takeAt hands them out.
 */
#include "desk/ui/filterbarlayout.h"

#include <QWidget>

FilterBarLayout::FilterBarLayout(QWidget* parent)
    : QLayout(parent)
{
}

FilterBarLayout::~FilterBarLayout()
{
    // takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FilterBarLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int FilterBarLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* FilterBarLayout::itemAt(int index) const
{
    // Qt walks a layout by counting up until it gets null, so an index out of range must answer
    // null and not assert.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FilterBarLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FilterBarLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool FilterBarLayout::hasHeightForWidth() const
{
    return true;
}

int FilterBarLayout::heightForWidth(int width) const
{
    // The height of 0 does no harm: doLayout breaks rows by width alone.
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize FilterBarLayout::minimumSize() const
{
    // One item a row is the narrowest this bar gets.
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FilterBarLayout::sizeHint() const
{
    // All on one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize());
        width += hint.width();
        height = qMax(height, hint.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // The spacing can be negative when none is set, and then counts as 0. Three shown items with a
    // spacing of 6 add 12.
    width += qMax(0, shown - 1) * qMax(0, spacing());
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FilterBarLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FilterBarLayout::doLayout(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int gap = qMax(0, spacing());
    // At least 1, so a bar narrower than its margins still leaves the items a positive width.
    const int available = qMax(1, area.width());

    struct Row {
        QList<QLayoutItem*> items;
        int width = 0; // the items' own widths and the gaps between them
        int height = 0;
        int expanding = 0;
    };
    // An expanding item takes its minimum width when rows are made up; the
    // others want their size hint.
    const auto baseWidth = [](const QLayoutItem* item) {
        const int wanted = (item->expandingDirections() & Qt::Horizontal) ? item->minimumSize().width()
                                                                          : item->sizeHint().width();
        return qMax(wanted, item->minimumSize().width());
    };

    QList<Row> rows;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // An item wider than the bar is cut to the bar's width instead of running out of it.
        const int w = qMin(baseWidth(item), available);
        // The gap counts in the test. With 300 available and a gap of 6, items of 120 and 100 fill
        // 226; a third of 90 would reach 322 and starts a new row.
        if (rows.isEmpty() || (!rows.last().items.isEmpty() && rows.last().width + gap + w > available))
            rows.append(Row());
        Row& row = rows.last();
        row.width += (row.items.isEmpty() ? 0 : gap) + w;
        row.height = qMax(row.height, item->sizeHint().expandedTo(item->minimumSize()).height());
        if (item->expandingDirections() & Qt::Horizontal)
            ++row.expanding;
        row.items.append(item);
    }

    int y = area.top();
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        if (r > 0)
            y += gap;
        if (apply) {
            int spare = qMax(0, available - row.width);
            int expandersLeft = row.expanding;
            int x = area.left();
            for (QLayoutItem* item : row.items) {
                int w = qMin(baseWidth(item), available);
                if (expandersLeft > 0 && (item->expandingDirections() & Qt::Horizontal)) {
                    // Dividing by the expanders still to come loses no pixel to rounding: 100
                    // spare among three gives 33, 33 and 34.
                    const int share = spare / expandersLeft;
                    w += share;
                    spare -= share;
                    --expandersLeft;
                }
                const int h = qMin(row.height, item->sizeHint().expandedTo(item->minimumSize()).height());
                // Placed from the row's bottom: in a row 40 high, an item 24 high starts 16 below
                // the top.
                item->setGeometry(QRect(x, y + row.height - h, w, h));
                x += w + gap;
            }
        }
        y += row.height;
    }
    // The margins come back in because area had lost them; without any shown item they are the
    // whole height.
    return y - area.top() + m.top() + m.bottom();
}
