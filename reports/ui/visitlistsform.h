#pragma once
// "Incheckade besökare": one form for two lists the desk opens from its
// menus. The visitors checked in now, with a check-out of the marked rows
// that runs each through the check-out of the desk that opened the list
// (ShowCurrentVisits); and
// the visits checked in during a period, printed on a list layout
// (ShowPeriodVisits). Rows are marked with the mouse (click, Shift, Ctrl,
// double-click on a value) and stay read-only.
#include <QDialog>

#include "reports/visitmarks.h"

class DatasetModel;
class HousekeepingDesk;
struct VisitListChoices;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QWidget;
class Dataset;

class TdlgEditAktuellaEx : public QDialog {
public:
    // Without a desk the list shows and prints, but "Checka ut" is off.
    TdlgEditAktuellaEx(HousekeepingDesk* desk, bool periodList, QWidget* parent = nullptr);

    HousekeepingDesk* desk() const { return desk_; }

    DatasetModel* model;
    VisitMarks marks;
    bool shiftDown = false;
    bool ctrlDown = false;
    bool noClick = false;

    Dataset& rows() const;
    void reload();
    void showMarkCount();
    // A click on the 1-based row, with the keys held.
    void clickRow(int row, bool shift, bool ctrl);
    void doubleClickCell(int row, int column);
    // "Checka ut": the marked rows, else the same-value rows, else the current one.
    int btCheckOutClick();
    bool PrintVisitList(int output, QString* error);
    void choosePeriod(const QString& from, const QString& to);
    void rememberChoices();
    // Fills the lists from the desk's choices (the layouts of its folder, the
    // printers) and shows the filter; autoPrint starts the day list's print.
    void prepare(const VisitListChoices& choices, bool autoPrint, int showFilter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void sortBy(const QString& field);
    HousekeepingDesk* desk_;
    bool periodList_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QStackedWidget* pages = nullptr;
        QLineEdit* edDate = nullptr;
        QPushButton* btDate = nullptr;
        QPushButton* btCheckOut = nullptr;
        QComboBox* cbShow = nullptr;
        QLineEdit* edPeriod = nullptr;
        QPushButton* btPeriod = nullptr;
        QWidget* paPrint = nullptr;
        QComboBox* cbLayout = nullptr;
        QComboBox* cbPrinter = nullptr;
        QPushButton* btPrint = nullptr;
        QPushButton* btPreview = nullptr;
        QTableView* DBGrid1 = nullptr;
        QLabel* laStat = nullptr;
        QTimer* timNoClick = nullptr;
        QTimer* timPrint = nullptr;
    } ui_;
};

// The remembered period of the period list (from, to as yyyy-mm-dd);
// the current calendar year until one is chosen.
void PeriodOfVisitList(QString* from, QString* to);

void ShowCurrentVisits(HousekeepingDesk& desk, bool autoPrint, int showFilter);
void ShowPeriodVisits(HousekeepingDesk& desk);
