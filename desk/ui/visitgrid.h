#pragma once
// The main window's grid of visits: a table view that draws its grid lines
// as one-pixel fills after the cells (the pen the view would use strokes
// them pixel by pixel, a tenth of a screenful's paint), and whose titles and
// row numbers are measured once per text instead of at every layout of the list.
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QSize>
#include <QString>
#include <QTableView>

// A header whose sections show only their text (the list's titles, the row
// numbers): the size of a text is measured once and kept while the header's
// font and style stay; a section the model gives a font, an icon or a size
// of its own is measured each time.
class TextHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit TextHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The sizes kept (a test's look at the cache).
    int keptSizes() const { return int(sizes_.size()); }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool event(QEvent* event) override;

private:
    // A text's size; the sort indicator, when shown, widens every section.
    mutable QHash<QString, QSize> sizes_, sortedSizes_;
    mutable QFont sizedFont_; // the font and style they were measured in
    mutable const QStyle* sizedStyle_ = nullptr;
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
