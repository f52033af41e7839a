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

    Dataset query;
    DatasetModel* model;
    QString fieldWidths;

    // Runs the query again when its statement changed; always recounts.
    void RefreshLogQuery();
    void ShowLogRowDetails();
    // The type filter's choices after "Alla", without running the query.
    void setTypeChoices(const QStringList& items);
    QString lastError() const { return lastError_; }

private:
    ViewerKind kind_;
    QString statementText_;
    QVariantList statementBinds_;
    QString lastError_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbType = nullptr;      // "cbEvent" for the log, "cbType" for work
        QLineEdit* edDate = nullptr;
        QPushButton* Button1 = nullptr;
        QComboBox* cbMaxRecords = nullptr;
        QTableView* grid = nullptr;       // "dgLog" / "dgWork"
        QLabel* laStat = nullptr;
        QTabBar* tcData = nullptr;
        QTableWidget* vlData = nullptr;
        QToolButton* btRefresh = nullptr; // work only
    } ui_;
};

void ShowLog();
void ShowWorkLog();
