#pragma once
// The arithmetic of the entry-field grids: how many columns the visit
// dialog's standard field grid and the field arrangement dialog use, how wide
// they are, and the order placeholders dropped by the user stand in.
#include <QList>
#include <QPoint>

namespace FieldGrid {

inline constexpr int kRowHeight = 44;

// The arrangement dialog: the chosen number (1 to 4), or for 0 the fewest
// of 1 to 3 columns whose rows fit the height, else 4.
int ArrangementColumns(int choice, int fieldCount, int height);
// The standard grid: as above, then fewer columns while one would be
// narrower than the smallest width. At least 1.
int StandardColumns(int choice, int fieldCount, int width, int height, int minWidth);
// The arrangement dialog's column width.
inline int ArrangementColumnWidth(int width, int columns) { return (width - 24) / qMax(1, columns); }
// The standard grid's column width.
int StandardColumnWidth(int width, int columns);
// Left of column k in the standard grid.
inline int StandardLeft(int column, int columnWidth) { return column == 0 ? 4 : column * (columnWidth + 4) + 4; }
// The order of dropped placeholders by their top-left corners: by top, then
// by left; equal corners keep their previous order.
QList<int> OrderByPosition(const QList<QPoint>& positions);

} // namespace FieldGrid
