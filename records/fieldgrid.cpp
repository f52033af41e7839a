/*
 * Works out column counts, column widths and the order of placeholders from plain numbers and
 * points, with no state of its own.
 */
#include "records/fieldgrid.h"

#include <algorithm>
#include <numeric>

namespace FieldGrid {

namespace {

int rowsFor(int fieldCount, int columns)
{
    // Division rounded up: 10 fields in 3 columns give 12 / 3 = 4 rows. Columns must be above 0.
    return (fieldCount + columns - 1) / columns;
}

} // namespace

int ArrangementColumns(int choice, int fieldCount, int height)
{
    if (choice >= 1 && choice <= 4)
        return choice;
    for (int k = 1; k <= 3; ++k) {
        if (rowsFor(fieldCount, k) * kRowHeight <= height)
            return k;
    }
    return 4;
}

int StandardColumns(int choice, int fieldCount, int width, int height, int minWidth)
{
    int c = choice;
    if (c == 0) {
        for (c = 1; c < 4; ++c) {
            if (kRowHeight * rowsFor(fieldCount, c) <= height)
                break;
        }
    }
    // Width only takes columns away: at width 624, 4 columns would be 150 wide, so a minimum of
    // 180 ends at 3 columns of 200.
    while (c > 1 && (width - 24) / c < minWidth)
        --c;
    return qMax(1, c);
}

int StandardColumnWidth(int width, int columns)
{
    int w = (width - 24) / qMax(1, columns);
    if (columns > 3)
        w -= 3;
    else if (columns >= 2)
        w -= 2;
    return w;
}

QList<int> OrderByPosition(const QList<QPoint>& positions)
{
    QList<int> order(positions.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices, not points, so the result tells which placeholder stands at each place.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QPoint& p = positions.at(a);
        const QPoint& q = positions.at(b);
        return p.y() != q.y() ? p.y() < q.y() : p.x() < q.x();
    });
    return order;
}

} // namespace FieldGrid
