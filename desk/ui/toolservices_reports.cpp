/*
 * Runs the report and statistics dialogs on a context built afresh for each call. InitReports
 * stores the setup, contextOf joins it with the desk settings and the database connection, the
 * dialog works on that copy, and takeBack writes the remembered choices to the desk settings.
 * Without an earlier InitReports the context has the built-in field and table names and no list
 * condition.
 */
#include "desk/ui/toolservices.h"

#include "data/dbmodule.h"
#include "desk/desksettings.h"
#include "desk/ui/form1.h"
#include "desk/ui/tabdialogs.h"
#include "reports/reportfiles.h"
#include "reports/ui/reportdialogs.h"
#include "reports/ui/statisticsdialogs.h"

void ToolServices::InitReports(const ReportSetup& setup)
{
    setup_ = setup;
}

bool ToolServices::ShowReports(QString* error)
{
    Q_UNUSED(error)
    ReportUiContext context = contextOf();
    const bool changed = ::ShowReports(context, form_);
    takeBack(context);
    return changed;
}

bool ToolServices::RunReport(const QString& name, int mode, QString* error)
{
    Q_UNUSED(error)
    ReportUiContext context = contextOf();
    // Mode 2 stays 2; every other value, such as 0 or 3, becomes 1.
    context.run.printOutput = mode == 2 ? 2 : 1;
    const bool ran = ::RunReport(context, name);
    takeBack(context);
    return ran;
}

int ToolServices::EditReport(const QString& name, QString* error)
{
    Q_UNUSED(error)
    ReportUiContext context = contextOf();
    const int result = EditReportDialog(context, name, QString(), form_);
    takeBack(context);
    return result;
}

int ToolServices::ReportOutputIcon(const QString& name)
{
    // A name refused as a plain file name gives -1, unknown, before it can become part of a path.
    if (!PlainFileNameError(name).isEmpty())
        return -1;
    ReportSettings settings;
    settings.reportsFolder = DeskSettings().reportFolder;
    return ::ReportOutputIcon(ReportFilePath(ReportsFolderOf(settings), name));
}

bool ToolServices::ShowStatistics(QString* error)
{
    ReportUiContext context = contextOf();
    const bool shown = ::ShowStatistics(context, error, form_);
    takeBack(context);
    return shown;
}

ReportUiContext ToolServices::contextOf() const
{
    ReportUiContext c;
    c.state.fieldCaptions = setup_.visibleFields;
    c.state.gridWidths = setup_.columnWidths;
    // The widths come separated by semicolons and are passed on with tabs: "120;80" becomes
    // "120\t80".
    c.state.gridWidths.replace(QLatin1Char(';'), QLatin1Char('\t'));
    c.state.defaultFields = setup_.defaultFields.isEmpty() ? QStringLiteral("Enamn\tFnamn\tForetag")
                                                           : setup_.defaultFields;
    c.state.table = setup_.table.isEmpty() ? QStringLiteral("Besokare") : setup_.table;
    c.state.listCondition = setup_.listWhere;
    c.state.userRuleCondition = setup_.userRulesWhere;
    c.state.listFilter = true;
    // Without a data module the context keeps its default connection.
    if (frmDbLite())
        c.state.db = frmDbLite()->ADOConnection1();
    const DeskSettingsValues& s = DeskSettings();
    c.settings.reportsFolder = s.reportFolder;
    c.settings.lastReport = s.reportLast;
    c.settings.buttons = s.reportButtons;
    c.settings.lastFileFolder = s.reportLastFolder;
    c.settings.statisticsFolder = s.statisticsFolder;
    c.settings.lastStatistics = s.lastStatistics;
    c.settings.statisticsSwitches = s.statisticsSettings;
    c.settings.statisticsPrinter = s.statisticsPrinter;
    c.settings.statisticsLayout = s.statisticsLayout;
    c.editRules = [](QString& rules, const QString& fieldCaptions) { return EditRules(rules, fieldCaptions); };
    return c;
}

void ToolServices::takeBack(const ReportUiContext& c) const
{
    DeskSettingsValues& s = DeskSettings();
    // Compared before the assignments below, which make both sides equal. The statistics values
    // are copied as well but do not count here, so a change in them alone starts no save.
    const bool changed = s.reportLast != c.settings.lastReport || s.reportButtons != c.settings.buttons
        || s.reportLastFolder != c.settings.lastFileFolder;
    s.reportLast = c.settings.lastReport;
    s.reportButtons = c.settings.buttons;
    s.reportLastFolder = c.settings.lastFileFolder;
    s.lastStatistics = c.settings.lastStatistics;
    s.statisticsSettings = c.settings.statisticsSwitches;
    // Saving goes through the window; without one the new values stay in the settings in memory.
    if (changed && form_)
        form_->SaveSettings(QStringLiteral("Rapport"));
}
