#pragma once
// The main window's grid of visits: a table view that draws its grid lines
// as one-pixel fills after the cells (the pen the view would use strokes
// them pixel by pixel, a tenth of a screenful's paint), and whose row numbers
// are measured once per text instead of at every layout of the list.
#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QSize>
#include <QString>
#include <QTableView>

// A header whose sections show only their text (the row numbers): the size
// of a text is measured once and kept while the header's font and style stay.
class RowNumberHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit RowNumberHeader(QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool event(QEvent* event) override;

private:
    mutable QHash<QString, QSize> sizes_;
};

class VisitGrid : public QTableView {
    Q_OBJECT

public:
    explicit VisitGrid(QWidget* parent = nullptr);

    // Sets the columns' widths at once (the width of each column, by logical
    // index; shorter lists leave the rest as they are): the view lays out and
    // repaints once with the next paint, not once more after it for each
    // resized column. True when a width changed.
    bool setColumnWidths(const QList<int>& widths);
    // Lays out the rows now when a layout is due (rows told, a reset): the
    // window's next paint shows them laid out, with no layout and second paint after it.
    void layOutNow() { executeDelayedItemsLayout(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
