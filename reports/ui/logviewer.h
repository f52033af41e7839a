#pragma once
// The two read-only browsers of the "Systemunderhåll" menu: the event log
// ("Logg...") and the queue of background work items ("Arbetslogg..."),
// filtered by type, period and a maximum number of rows, with the details of
// the visit, visitor or recipient a row names. Twins: one form, two kinds.
// Size and columns are remembered per workstation (ini sections "Log" and
// "Work": Width, Height, FieldWidths).
#include <QDialog>

#include "data/dataset.h"
#include "reports/logviewquery.h"

class DatasetModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;
class QTableWidget;
class QToolButton;

class TdlgLog : public QDialog {
public:
    explicit TdlgLog(ViewerKind kind, QWidget* parent = nullptr);

    QComboBox* cbType;      // "cbEvent" for the log, "cbType" for work
    QLineEdit* edDate;
    QPushButton* Button1;
    QComboBox* cbMaxRecords;
    QTableView* grid;       // "dgLog" / "dgWork"
    QLabel* laStat;
    QTabBar* tcData;
    QTableWidget* vlData;
    QToolButton* btRefresh = nullptr; // work only

    Dataset query;
    DatasetModel* model;
    QString fieldWidths;

    // Runs the query again when its statement changed; always recounts.
    void RefreshLogQuery();
    void ShowLogRowDetails();
    QString lastError() const { return lastError_; }

private:
    ViewerKind kind_;
    QString statementText_;
    QVariantList statementBinds_;
    QString lastError_;
};

void ShowLog();
void ShowWorkLog();
