#pragma once
// The state the main window's list area keeps beside its components: the
// grid's model and delegate, the field button the filter menu was opened
// from, the current group, and the list query's view of the window
// (VisitListControls). A child of the window; the files form1_list.cpp and
// form1_filters.cpp share it.
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "data/visitlists.h"

class QPushButton;
class TForm1;
class VisitListDelegate;
class VisitListModel;

// A filter box that asks before it opens its list: a period box picks a
// period instead, the others fill their values first.
class FilterComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<bool()> beforePopup; // false: no list
    void showPopup() override
    {
        if (beforePopup && !beforePopup())
            return;
        QComboBox::showPopup();
    }
};

class VisitListArea : public QObject, public VisitListControls {
public:
    explicit VisitListArea(TForm1* form);
    ~VisitListArea() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // --- VisitListControls ------------------------------------------------
    QString chosenRecipientId() override;
    QString visitorNumberText() override;
    QString filterField(int index) override;
    QString filterValue(int index) override;
    QString activeTabKey() override;
    int tabCount() override;
    QString tabCaption(int index) override;
    void setTabCaption(int index, const QString& caption) override;
    void setClearEnabled(bool enabled) override;
    void setBusy(bool busy) override;
    DatasetModel* visitGrid() override;
    void storeGridColumnWidths() override;
    void markSortColumn() override;
    void setStatusText(const QString& text) override;

    QComboBox* filterBox(int index) const;

    TForm1* form;
    VisitListModel* model = nullptr;
    VisitListDelegate* delegate = nullptr;
    QPointer<QPushButton> menuButton; // the field button the filter menu belongs to
    QPointer<Dataset> boundDataset;
    int currentGroupId = 0;
    bool syncingRow = false; // the grid and the dataset move each other's current row
    bool busy = false;
};
