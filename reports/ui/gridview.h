#pragma once
// A table view over a DatasetModel that takes the model's column widths
// whenever the model lays out its columns again.
#include <QTableView>

class DatasetModel;

QTableView* MakeDatasetGrid(QWidget* parent, DatasetModel* model, const char* objectName);
// The widths of the model's columns as "field=width" entries joined by ";",
// as the view shows them now.
QString GridWidthsText(const QTableView* view, const DatasetModel* model);
