#pragma once
// The dataset editor: a whole dataset in a grid, to browse, edit, add and
// delete rows, or (pick mode) to choose one. One routine creates, shows and
// frees the form; its options are a TAB key=value record.
#include "foundation/ui/gendialogs.h"

#include "data/datasetfilter.h"

#include <QComboBox>
#include <QSortFilterProxyModel>
#include <functional>

class Dataset;
class DatasetModel;
class QTableView;
class QToolBar;
class QToolButton;

// The rows of a DatasetModel that a filter lets through, in the dataset's
// order; the vertical header is the row indicator (a triangle at the current
// row, a pencil while it is edited, a star while it is new).
class DatasetFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DatasetFilterProxy(DatasetModel* source, QObject* parent = nullptr);

    void setFilter(const DatasetFilter& filter);
    const DatasetFilter& filter() const { return filter_; }
    // The proxy row of a dataset row, -1 when it is filtered out; and back.
    int rowOfDatasetRow(int datasetRow) const;
    int datasetRowOf(int row) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The current row or the dataset's state changed.
    void indicatorChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    DatasetModel* source_;
    DatasetFilter filter_;
};

// A drop-down list that fills itself just before it opens.
class FixedFilterBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> aboutToOpen;
    void showPopup() override;
};

class TdlgEditDS : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgEditDS(QWidget* parent = nullptr);

    DatasetModel* ds1; // the data source
    DatasetFilterProxy* rows; // what the grid shows of it

    // Steps of the opening: caption and sizes, the grid's columns, the start
    // filter, the fixed filters, the status. False, with the reason, for a
    // dataset that is not open or a Filter that is no filter over its fields.
    bool setDataset(Dataset* dataset, const QString& options, QString* error);

    bool pickMode() const { return pickMode_; }
    QString options() const { return options_; }
    QString filterText() const;
    // The drop-down of FixedFilter1..3 ("cbFixedFilter1" ...); nullptr when absent.
    FixedFilterBox* fixedFilter(int number) const;

    void btNewClick();
    void btEditClick();
    void btDeleteClick();
    // A click on a column title: ascending, then descending, alternately.
    void sortByColumn(int column);
    // Fills a fixed filter's list: an empty entry and the distinct values of
    // its field in FilterTable under FilterWhere.
    void fillFixedFilter(FixedFilterBox* box);
    // The filter of the fixed filters' choices replaces the current one.
    void applyFixedFilters();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColumnWidths();
    void columnResized(int column, int oldSize, int newSize);
    bool setFilterText(const QString& text, QString* error);
    void addFixedFilter(const QString& key, const QString& field);
    void gridDoubleClicked();
    void viewRowChanged();
    void datasetRowChanged();
    void showRowCount();
    void showPosition();
    void updateButtons();
    void moveBy(int count);

    Dataset* dataset_ = nullptr;
    QString options_;
    bool pickMode_ = false;
    bool syncing_ = false;
    int wheelDelta_ = 0;
    QList<FixedFilterBox*> fixedFilters_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QToolBar* ToolBar1 = nullptr;
        QToolButton* btNew = nullptr;
        QToolButton* btEdit = nullptr;
        QToolButton* btDelete = nullptr;
        QTableView* dgGenDS = nullptr;
        QLabel* laStatus = nullptr;
        QPushButton* btClose = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// Pick mode: true when ended with OK, the dataset then on the picked row.
// Edit mode: false.
bool EditDataSet(Dataset& dataset, const QString& options);
