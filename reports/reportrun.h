#pragma once
// Running a report: its file read, its layout chosen, its rows fetched and
// handed to the output its file asks for. What the user must be told goes
// through the prompter; an output that fails says why.
#include <QDate>
#include <QString>

#include <functional>

#include "reports/reportquery.h"

// The report settings the main window keeps (its ini file) and hands over.
struct ReportSettings {
    QString reportsFolder;      // empty: the program folder + "Rapporter"
    QString lastReport;         // "Senast"
    QString buttons;            // "Knappar": TAB list of report names
    QString lastFileFolder;     // "Senast filmapp"
    QString statisticsFolder;   // empty: the program folder + "Statistik"
    QString lastStatistics;     // "Senaste Statistik"
    QString statisticsSwitches; // "Statistik inställningar": 28 flags, each followed by TAB
    QString statisticsPrinter;
    QString statisticsLayout;
};

QString ReportsFolderOf(const ReportSettings& settings);
QString StatisticsFolderOf(const ReportSettings& settings);

// The layout a report prints through (Layout "Standard" is "Rapport.vml";
// a layout that is gone falls back to the report's own name with ".vml",
// ".vme" or ".vmb", then "Rapport.vml", then the program folder's
// "SYS/Rapport.vml" and "Rapporter/Rapport.vml"); empty when none exists.
QString ChooseReportLayout(const QString& reportsFolder, const QString& name, const QString& layout);

struct ReportRunHooks {
    // Where a file output goes: the chosen file name, empty when cancelled.
    std::function<QString(const QString& folder, const QString& proposedFile)> askFileName;
    int printOutput = 1; // 1 preview; 6 PDF (tests)
    QDate today;         // the date tokens' day; empty: the program's clock
};

// Runs the report; false when it did not run to its end (the reason was
// told). lastFileFolder is updated after a file was written.
bool ExecuteReport(const QString& name, ReportSettings& settings, const ReportModuleState& state,
                   const ReportRunHooks& hooks);
