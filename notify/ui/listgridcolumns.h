#pragma once
// The columns of a list on screen as a list job takes them (field, caption,
// width, alignment, in the model's order): what a list layout without
// columns of its own prints.
#include <QList>

#include "notify/listprint.h"

class DatasetModel;
class QTableView;

QList<ListGridColumn> ListGridColumnsOf(const QTableView& grid, const DatasetModel& model);
