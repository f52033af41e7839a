/*
 * Turns the model columns backed by a dataset field into list-job columns, keeping hidden ones
 * with width 0; no dataset gives an empty list.
 */
#include "notify/ui/listgridcolumns.h"

#include "data/dataset.h"
#include "data/gridcolumns.h"

#include <QTableView>

QList<ListGridColumn> ListGridColumnsOf(const QTableView& grid, const DatasetModel& model)
{
    QList<ListGridColumn> columns;
    const Dataset* rows = model.dataset();
    if (!rows)
        return columns;
    for (int c = 0; c < model.columnCount(); ++c) {
        const int f = model.fieldOfColumn(c);
        if (f < 0)
            continue;
        const Qt::Alignment a = rows->field(f).alignment;
        // Alignment becomes 0 for centred, 1 for right, otherwise -1.
        columns << ListGridColumn { rows->field(f).name, rows->field(f).label(),
            grid.isColumnHidden(c) ? 0 : grid.columnWidth(c), a & Qt::AlignHCenter ? 0 : (a & Qt::AlignRight ? 1 : -1) };
    }
    return columns;
}
