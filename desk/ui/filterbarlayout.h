#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right and starts a new row when the next item
// would not fit, so a narrow list area wraps the filter bar instead of piling
// the boxes on top of each other. Items that expand horizontally share the
// spare width of their row; every item sits on the bottom of its row, so the
// captions stay over their boxes and the buttons line up with the boxes.
class FilterBarLayout : public QLayout
{
public:
    explicit FilterBarLayout(QWidget* parent = nullptr);
    ~FilterBarLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
};
