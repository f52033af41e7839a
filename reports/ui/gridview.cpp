/*
 * Builds read-only grids that take their column widths from a DatasetModel: once at creation, then
 * again on each width change or reset of the model. Nothing here writes a dragged width back to
 * the model, which is why the widths text is read from the view.
 */
#include "reports/ui/gridview.h"

#include "data/dataset.h"
#include "data/gridcolumns.h"

#include <QHeaderView>

namespace {

void applyWidths(QTableView* view, DatasetModel* model)
{
    for (int c = 0; c < model->columnCount(); ++c)
        view->setColumnWidth(c, model->columnWidth(c));
}

} // namespace

QTableView* MakeDatasetGrid(QWidget* parent, DatasetModel* model, const char* objectName)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(objectName));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->setVisible(false);
    // With the view as context object, the connection ends when the view is destroyed.
    QObject::connect(model, &DatasetModel::columnWidthsChanged, view, [view, model] { applyWidths(view, model); });
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [view, model] { applyWidths(view, model); });
    applyWidths(view, model);
    return view;
}

QString GridWidthsText(const QTableView* view, const DatasetModel* model)
{
    QStringList entries;
    const Dataset* ds = model->dataset();
    for (int c = 0; c < model->columnCount(); ++c) {
        const int f = model->fieldOfColumn(c);
        // Columns without a field, and a model without a dataset, add no entry.
        if (ds && f >= 0)
            entries << ds->field(f).name + QLatin1Char('=') + QString::number(view->columnWidth(c));
    }
    return entries.join(QLatin1Char(';'));
}
