#pragma once
// The grid over a dataset, without widgets: DatasetModel is what a table view
// shows (one column per visible field in field order, titles from the display
// labels, the sorted column's title in blue) and keeps the column widths a
// view applies. The grid routines set it up from the stored lists of widths,
// captions, hidden fields and alignments, and sort by a click on a title.
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

class Dataset;

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DatasetModel(QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return dataset_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Rows the dataset has not read yet come as the view scrolls to them.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Edits the row and posts it at once; false (the row unchanged) when the
    // dataset refuses, with the reason in the dataset's lastError().
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    int fieldOfColumn(int column) const; // the dataset field shown, -1 for none
    int columnOfField(const QString& name) const;
    // Pixels; the default width for a column without its own.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    void setDefaultWidth(int width);
    bool centredTitles() const { return centredTitles_; }
    void setCentredTitles(bool centred);
    // The field the dataset is sorted by (its sort text less " DESC"), or empty.
    QString sortedField() const;
    // A reset or field change of the dataset that leaves the shown columns as
    // they were (the same fields in the same places) changes the rows in
    // place: rows are removed or added up to the new count, every cell and
    // title is told changed, and rowsReplaced follows in place of a model
    // reset, so that the views keep their columns' sections and widths. Off
    // by default: every change of the dataset resets the model.
    void setReplacesRowsInPlace(bool on) { replacesInPlace_ = on; }

    // Holds the views' part of the dataset's changes while a list is closed,
    // opened again and set up: meanwhile the views keep the rows and columns
    // they had (without texts, and without fields for outside callers), and
    // when the last hold ends they get one reset, or the rows replaced in
    // place when the columns came back as they were, and the widths once.
    // Holds nest.
    void holdChanges();
    void releaseChanges();
    bool changesHeld() const { return holds_ > 0; }
    // The widths of fields' columns by name (shown or not), told once.
    void setFieldWidths(const QList<QPair<QString, int>>& widths);
    // Tells the views of the column titles (text, alignment, sort mark) when
    // they differ from those last told: a title row that stays is neither
    // measured nor painted again. During a hold, when the hold ends.
    void tellTitlesIfChanged();

signals:
    void columnWidthsChanged();
    // The rows were replaced in place (see setReplacesRowsInPlace).
    void rowsReplaced();

private:
    void rebuild();
    void readColumns(QVector<int>* columns, QStringList* names) const;
    QStringList titles() const;
    void onRowChanged(int row);
    void onRowInserted(int row);
    void onRowsAppended(int first, int last);
    void onRowRemoved(int row);

    QPointer<Dataset> dataset_;
    QVector<int> columns_;
    QStringList columnNames_; // the names of the fields columns_ shows
    int rows_ = 0;
    bool replacesInPlace_ = false;
    int holds_ = 0;
    bool rebuildHeld_ = false; // the dataset changed during a hold
    bool widthsHeld_ = false; // widths changed during a hold
    bool titlesHeld_ = false; // titles to tell when the hold ends
    QHash<QString, int> widths_; // by lower-case field name
    int defaultWidth_ = 64;
    bool centredTitles_ = false;
    QStringList toldTitles_; // the titles as the views last heard of them
};

// Holds a grid's changes for a scope (see DatasetModel::holdChanges).
class DatasetModelHold {
public:
    explicit DatasetModelHold(DatasetModel* grid) : grid_(grid)
    {
        if (grid_)
            grid_->holdChanges();
    }
    ~DatasetModelHold()
    {
        if (grid_)
            grid_->releaseChanges();
    }
    DatasetModelHold(const DatasetModelHold&) = delete;
    DatasetModelHold& operator=(const DatasetModelHold&) = delete;

private:
    QPointer<DatasetModel> grid_;
};

// Lists are ";"- or TAB-lists. widths: "name=pixels" entries, the i-th entry
// moving its field to position i (an entry without "=" moves nothing but
// counts); captions: "name=title"; hidden: names, or "*" for every field not
// in the widths list; alignments: "name=L|C|R" (or -1, 0, 1). dataset null
// means the grid's own; false without a grid or without any dataset.
bool ApplyGridColumnsEx(const QString& widths, const QString& captions, const QString& hidden, int defaultWidth,
                        Dataset* dataset, DatasetModel* grid, bool centreTitles, const QString& alignments);
bool ApplyGridColumns(const QString& widths, const QString& captions, const QString& hidden, int defaultWidth,
                      Dataset* dataset, DatasetModel* grid);
bool ApplyGridColumnsAligned(const QString& widths, const QString& captions, const QString& hidden,
                             int defaultWidth, Dataset* dataset, DatasetModel* grid, const QString& alignments);
void MarkSortColumn(DatasetModel* grid);
// Sorts by the field; the same field again sorts descending, then ascending.
void ToggleGridSort(const QString& fieldName, DatasetModel* grid);
// The handler of a click on a column title.
void SortGridByColumn(DatasetModel* grid, int column);
