#pragma once
// The statistics dialogs: the period list ("Period") and the period editor
// ("Ändra period"), which compute and keep the counts of named periods, and
// the statistics dialog ("Statistik") that shows a period's counts as four
// charts (per month, day of the month, weekday and hour), each with up to
// three series (checked in, booked, checked out) as bars or lines, with or
// without values or percentages, and prints them through the statistics
// folder's card layouts.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <memory>

#include "foundation/ui/gendialogs.h"
#include "reports/reportfiles.h"
#include "reports/ui/reportdialogs.h"

class QChartView;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

// --- periods ---------------------------------------------------------------

class TdlgEditPeriod : public CentredDialog {
    Q_OBJECT
public:
    TdlgEditPeriod(ReportUiContext& context, bool withRules, QWidget* parent = nullptr);
    QString rules; // TAB list

    void setPeriod(const QString& name, const QString& from, const QString& to, const QString& rules);
    // Name, from and to, each trimmed, TAB-separated.
    QString period() const;
    void showRules();

private:
    void updateOk();
    ReportUiContext& context_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* edPer = nullptr;
        QLineEdit* Edit1 = nullptr;
        QLineEdit* Edit2 = nullptr;
        QLineEdit* edRules = nullptr;
        QToolButton* btRules = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// Empty when cancelled, else name TAB from TAB to (TAB rules with "|").
QString EditPeriodDialog(ReportUiContext& context, const QString& name, const QString& from, const QString& to,
                         bool withRules, const QString& rules, QWidget* parent = nullptr);

class TdlgPeriod : public CentredDialog {
    Q_OBJECT
public:
    TdlgPeriod(ReportUiContext& context, const QString& folder, QWidget* parent = nullptr);

    void fill(const QString& select);
    QString selectedName() const;
    void newPeriod();
    void editPeriod();
    void deletePeriod();
    void updatePeriod();

private:
    // Counts the period and writes its file (asking before it replaces
    // another period's); false, the old file kept, when that fails.
    bool computeAndSave(const QString& name, const QString& from, const QString& to, const QString& rules,
                        const QString& replacing);
    void updateButtons();
    ReportUiContext& context_;
    QString folder_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* lvPeriod = nullptr;
        QToolButton* btShow = nullptr;
        QToolButton* btNew = nullptr;
        QToolButton* btEdit = nullptr;
        QToolButton* btDelete = nullptr;
        QToolButton* btUpdate = nullptr;
        QPushButton* btClose = nullptr;
    } ui_;
};

// The period chosen with "Visa", else empty.
QString PeriodListDialog(ReportUiContext& context, const QString& folder, const QString& current,
                         QWidget* parent = nullptr);

// --- charts ----------------------------------------------------------------

// The 28 switches: tab by tab (År, Månad, Vecka, Dag), and within a tab
// line, bar, values, percent, checked in, booked, checked out.
struct ChartSwitches {
    std::array<bool, 28> on {};
    static ChartSwitches defaults(); // bars, values and the checked-in series on every tab
    // "1" or empty per switch, each followed by TAB; the defaults store empty.
    QString stored() const;
    // An empty text gives the defaults.
    static ChartSwitches fromStored(const QString& text);
};

class TdlgStatistik : public CentredDialog {
    Q_OBJECT
public:
    TdlgStatistik(ReportUiContext& context, QWidget* parent = nullptr);
    ~TdlgStatistik() override;
    std::array<QChartView*, 4> charts {}; // diaMonth, diaDay, diaWeek, diaTime
    std::array<QToolButton*, 28> switches {};

    void applySwitches(const ChartSwitches& s);
    ChartSwitches currentSwitches() const;
    bool loadPeriod(const QString& name);
    void DrawCharts(int which);
    // mode 1 preview, 2 print, 6 PDF; all: the four charts.
    bool printCharts(int mode, bool all, QString* error = nullptr);
    const StatisticsPeriod& period() const { return period_; }
    QString pictureFolder() const { return pictures_ ? pictures_->path() : QString(); }

private:
    void buildPeriodMenu();
    void choosePeriod(const QString& name);
    ReportUiContext& context_;
    StatisticsPeriod period_;
    QString name_;
    bool loaded_ = false;
    bool closing_ = false;
    std::unique_ptr<QTemporaryDir> pictures_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTabWidget* pcDiagram = nullptr;
        QToolButton* btPeriod = nullptr;
        QToolButton* btPrint = nullptr;
        QToolButton* btPreview = nullptr;
        QComboBox* cbPrinters = nullptr;
        QComboBox* cbLayout = nullptr;
        QPushButton* btClose = nullptr;
        QMenu* pmPeriod = nullptr;
    } ui_;
};

// "Statistik...": a period picked and shown; false with the reason when it
// could not be opened.
bool ShowStatistics(ReportUiContext& context, QString* error = nullptr, QWidget* parent = nullptr);
