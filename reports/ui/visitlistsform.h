#pragma once
// "Incheckade besökare": one form for two lists the desk opens from its
// menus. The visitors checked in now, with a check-out of the marked rows
// that runs each through the desk's own check-out (ShowCurrentVisits); and
// the visits checked in during a period, printed on a list layout
// (ShowPeriodVisits). Rows are marked with the mouse (click, Shift, Ctrl,
// double-click on a value) and stay read-only.
#include <QDialog>

#include "reports/visitmarks.h"

class DatasetModel;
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
    explicit TdlgEditAktuellaEx(bool periodList, QWidget* parent = nullptr);

    QStackedWidget* pages;
    QLineEdit* edDate;
    QPushButton* btDate;
    QPushButton* btCheckOut;
    QComboBox* cbShow;
    QLineEdit* edPeriod;
    QPushButton* btPeriod;
    QWidget* paPrint;
    QComboBox* cbLayout;
    QComboBox* cbPrinter;
    QPushButton* btPrint;
    QPushButton* btPreview;
    QTableView* DBGrid1;
    QLabel* laStat;
    QTimer* timNoClick;
    QTimer* timPrint;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void sortBy(const QString& field);
    bool periodList_;
};

// The remembered period of the period list (from, to as yyyy-mm-dd);
// the current calendar year until one is chosen.
void PeriodOfVisitList(QString* from, QString* to);

void ShowCurrentVisits(bool autoPrint, int showFilter);
void ShowPeriodVisits();
