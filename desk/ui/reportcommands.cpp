/*
 * Connects the report, statistics, layout and SMS commands of the main window to their dialogs,
 * and lays out the report buttons on the tool bar from the desk settings. Commands that use the
 * report tools first hand over the present state of the visit list through prepare(), then run and
 * show any error text. A report button is identified by its tool tip, which holds the full report
 * name, while its caption may be shortened. The btReport action is permanent and serves the first
 * report; BuildReportButtons deletes and remakes the others. Right clicks arrive through an event
 * filter on the button widgets and open the report for editing.
 */
#include "desk/ui/reportcommands.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/visitlists.h"
#include "data/visittabs.h"
#include "data/visitlookups.h"
#include "desk/commandrights.h"
#include "desk/desksettings.h"
#include "desk/templatefields.h"
#include "desk/ui/toolservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitlistarea.h"
#include "editor/ui/layoutlibrarydialog.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "notify/ui/alertdialogs.h"
#include "records/errandlist.h"

namespace {

// The pictures of the three kinds of report output (image indexes 9 to 11).
QIcon reportIcon(const QStyle* style, int image)
{
    switch (image) {
    case 9:
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 10:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    default:
        return style->standardIcon(QStyle::SP_FileDialogInfoView);
    }
}

// Looks for the object name of the menu, not its caption, and only among the top-level menus.
QAction* findMenuAction(QMenuBar* bar, const char* menuName)
{
    for (QAction* top : bar->actions()) {
        if (top->menu() && top->menu()->objectName() == QLatin1String(menuName))
            return top;
    }
    return nullptr;
}

} // namespace

ReportCommands::ReportCommands(TForm1* form, QToolBar* bar, ToolServices& tools)
    : QObject(form)
    , form_(form)
    , tools_(tools)
    , bar_(bar)
{
    setObjectName(QStringLiteral("ReportCommands"));
    // "Rapporter..." of "Arkiv" stands before "Skriv ut lista...".
    if (QAction* file = findMenuAction(form->menuBar(), "Arkiv1")) {
        // Without an "Arkiv1" menu Rapporter1 stays null, which is why the later uses test it.
        Rapporter1 = new QAction(QStringLiteral("Rapporter..."), form);
        Rapporter1->setObjectName(QStringLiteral("Rapporter1"));
        file->menu()->insertAction(form->command(Command::Skrivutlista1), Rapporter1);
        connect(Rapporter1, &QAction::triggered, this, &ReportCommands::Rapporter1Click);
    }
    // "SMS..." follows "Wifi..." under "Tillval".
    if (QAction* optionals = form->command(Command::miOptionals); optionals && optionals->menu()) {
        miSMS = optionals->menu()->addAction(QStringLiteral("SMS..."));
        miSMS->setObjectName(QStringLiteral("miSMS"));
        connect(miSMS, &QAction::triggered, this, &ReportCommands::miSMSClick);
    }
    if (QAction* statistics = form->command(Command::Statistik1))
        connect(statistics, &QAction::triggered, this, &ReportCommands::Statistik1Click);
    if (QAction* all = form->command(Command::Rapporter2))
        connect(all, &QAction::triggered, this, &ReportCommands::Rapporter2Click);
    if (QAction* layouts = form->command(Command::LayoutEditor1))
        connect(layouts, &QAction::triggered, this, &ReportCommands::OpenLayoutEditor);
    if (QAction* report = form->command(Command::btReport)) {
        // Connected once here, because rebuilds reuse this action; connecting it again in
        // BuildReportButtons would run the report twice for one click.
        report->setProperty("Tag", 0);
        connect(report, &QAction::triggered, this, [this, report] { btReportClick(report); });
        watchButton(report);
    }
}

// The event filter is given only the widget, so the property leads back to its action. It is
// stored as QObject* because eventFilter reads it as that type. The action must already be on the
// bar, or there is no widget to watch.
void ReportCommands::watchButton(QAction* button)
{
    if (QWidget* widget = bar_ ? bar_->widgetForAction(button) : nullptr) {
        widget->setProperty("reportAction", QVariant::fromValue(static_cast<QObject*>(button)));
        widget->installEventFilter(this);
    }
}

bool ReportCommands::eventFilter(QObject* watched, QEvent* event)
{
    // The right button edits the report; the bar's own menu stays away.
    if (event->type() == QEvent::ContextMenu && watched->property("reportAction").isValid())
        return true;
    // The press is consumed, so the tool button does not react to it as well. A widget without the
    // property yields a null action and falls through to the default handling.
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        if (auto* button = qobject_cast<QAction*>(watched->property("reportAction").value<QObject*>())) {
            btReportMouseDown(button);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Includes btReport even while it is hidden, so captionLimit leaves it out in either state.
QList<QAction*> ReportCommands::reportButtons() const
{
    QList<QAction*> buttons;
    if (QAction* report = form_->command(Command::btReport))
        buttons << report;
    for (const QPointer<QAction>& b : built_) {
        if (b)
            buttons << b.data();
    }
    return buttons;
}

int ReportCommands::captionLimit() const
{
    // The bar's buttons share one width, that of its widest command ("&Ny"
    // among them); a report button may be as wide as that.
    const QList<QAction*> reports = reportButtons();
    int width = 0;
    for (QAction* action : bar_->actions()) {
        QWidget* widget = bar_->widgetForAction(action);
        if (widget && !action->isSeparator() && action->isVisible() && !reports.contains(action))
            width = qMax(width, widget->sizeHint().width());
    }
    // Keeps 8 pixels back from the widest other button: 72 gives a limit of 64. When no other
    // button is visible the limit is 64 - 8 = 56. Report buttons are not measured, or a long
    // caption would raise its own limit.
    return (width > 0 ? width : 64) - 8;
}

void ReportCommands::BuildReportButtons()
{
    // Deleting an action also takes it off the bar. Entries already deleted elsewhere are null,
    // and deleting null does nothing.
    for (const QPointer<QAction>& b : built_)
        delete b.data();
    built_.clear();
    QAction* report = form_->command(Command::btReport);
    if (!report || !bar_)
        return;
    // Hidden means "not yet used" in the loop below. With an empty plan the button simply stays
    // hidden.
    report->setVisible(false);

    const DeskSettingsValues& s = DeskSettings();
    ToolServices& tools = tools_;
    const QList<ReportButtonEntry> plan = PlanReportButtons(
        s.reportButtons, s.reportFolder, [&tools](const QString& name) { return tools.ReportOutputIcon(name); });
    const QFontMetrics metrics(form_->font());
    const int limit = captionLimit();
    // A name that fits is used as it is; only a wider one is shortened, measured with the same
    // font metrics.
    const auto caption = [&](const QString& name) {
        if (metrics.horizontalAdvance(name) <= limit)
            return name;
        return FitButtonCaption(name, limit, [&metrics](const QString& t) { return metrics.horizontalAdvance(t); });
    };
    // The further buttons follow btReport (and each other) on the bar.
    const QList<QAction*> barActions = bar_->actions();
    // Found once, before the loop: inserting each new button ahead of the action that followed
    // btReport keeps them in plan order. If btReport is last, the null position makes the bar
    // append.
    const int reportAt = int(barActions.indexOf(report));
    QAction* before = reportAt >= 0 && reportAt + 1 < barActions.size() ? barActions.at(reportAt + 1) : nullptr;
    for (const ReportButtonEntry& entry : plan) {
        QAction* button = report;
        // The first entry finds btReport hidden, takes it and makes it visible, so each later
        // entry gets a new action. Three reports give btReport and two built buttons.
        if (report->isVisible()) {
            button = new QAction(form_);
            button->setObjectName(QStringLiteral("btReport%1").arg(entry.position));
            bar_->insertAction(before, button);
            built_ << button;
            connect(button, &QAction::triggered, this, [this, button] { btReportClick(button); });
            // Must come after insertAction, since the widget is created by that step.
            watchButton(button);
        }
        // Keep the full name here: clicking and editing pass the tool tip on as the report name,
        // and the caption may have been cut.
        button->setToolTip(entry.name);
        button->setText(caption(entry.name));
        button->setIcon(reportIcon(form_->style(), entry.image));
        button->setProperty("imageIndex", entry.image);
        button->setProperty("Tag", entry.position);
        button->setVisible(true);
    }
    SyncReportButtons();
}

// Sets only the built buttons; the state of btReport is read, not changed. Rapporter1 follows the
// Rapporter2 command, which also decides whether a right click may edit a report.
void ReportCommands::SyncReportButtons()
{
    if (form_->command(Command::btReport)) {
        const bool report = form_->commandEnabled(Command::btReport);
        for (const QPointer<QAction>& b : built_) {
            if (b)
                b->setEnabled(report);
        }
    }
    if (Rapporter1)
        Rapporter1->setEnabled(form_->commandEnabled(Command::Rapporter2));
}

// Gathers a fresh snapshot of the list, its filter, the user's rules and the current tab on each
// call, since any of them may change between two commands.
ReportSetup ReportCommands::PrepareReports() const
{
    ReportSetup setup;
    // Backticks are MySQL's quotes for names; for other databases the quotes keep the defaults of
    // ReportSetup.
    if (DbIsMySql)
        setup.openQuote = setup.closeQuote = QStringLiteral("`");
    setup.fromMainWindow = true;
    setup.listWhere = form_->listArea()->listWhere();
    setup.userRulesWhere = UserDbRulesStatement();
    Dataset* visits = form_->listArea()->visits();
    // Visible fields can be read only from an open dataset; otherwise that member keeps its
    // default.
    if (visits && visits->isActive())
        setup.visibleFields = VisibleFieldList(*visits, true, QStringLiteral("Besokare"));
    // The call fills four texts together, but only the widths are passed on.
    QString order, captions, hidden, widths;
    form_->listArea()->collectColumnSettings(&order, &captions, &hidden, &widths);
    setup.columnWidths = widths;
    setup.defaultFields = QStringLiteral("Enamn\tFnamn\tForetag");
    setup.accessFile = DbIsJet;
    setup.visits = visits;
    setup.table = VisitListTable(CurrentTabKey());
    return setup;
}

// Call this before using the report tools, or they work with the filter and tab of an earlier
// command.
void ReportCommands::prepare()
{
    tools_.InitReports(PrepareReports());
}

// An empty text means there is nothing to tell, so callers can call this without a test.
void ReportCommands::showError(const QString& error) const
{
    if (!error.isEmpty())
        Prompt::ask(error, QString(), MB_OK | MB_ICONINFORMATION, 0);
}

void ReportCommands::Rapporter1Click()
{
    prepare();
    QString error;
    tools_.ShowReports(&error);
    showError(error);
}

void ReportCommands::Rapporter2Click()
{
    prepare();
    QString error;
    const bool changed = tools_.ShowReports(&error);
    showError(error);
    // An error and a change are handled separately: after a message, changed reports still rebuild
    // the buttons and are saved.
    if (changed) {
        BuildReportButtons();
        form_->SaveSettings(QStringLiteral("Rapport"));
    }
}

void ReportCommands::btReportClick(QAction* button)
{
    prepare();
    QString error;
    tools_.RunReport(button->toolTip(), 1, &error);
    showError(error);
}

void ReportCommands::btReportMouseDown(QAction* button)
{
    // Editing needs Rapporter1 both present and enabled, so without the "Arkiv1" menu a right
    // click edits nothing.
    if (!Rapporter1 || !Rapporter1->isEnabled())
        return;
    prepare();
    QString error;
    const int result = tools_.EditReport(button->toolTip(), &error);
    showError(error);
    // Any result but -1, zero included, rebuilds the buttons. The rebuild may delete the action
    // passed in, so it must not be used after this.
    if (result != -1)
        BuildReportButtons();
}

void ReportCommands::OpenLayoutEditor()
{
    const Dataset* visits = form_->listArea()->visits();
    // The errand of the current row picks the layout file to start with; a closed or empty list
    // gives an empty errand.
    const QString errand = visits && visits->isActive() && !visits->isEmpty()
        ? visits->text(QStringLiteral("Arende"))
        : QString();
    const QString file = QFileInfo(ErrandLayoutFile(errand)).fileName();
    QString fields = LayoutDataFields();
    const QAction* wifi = form_->command(Command::btWiFi);
    // The five Wlan fields are offered only while the WiFi command is visible. Each pass adds one
    // name and caption pair, such as WlanUser with "Wlan Användare", to the record returned by the
    // pass before.
    if (wifi && wifi->isVisible()) {
        for (const auto& [name, caption] : { std::pair { u"WlanSSID", u"Wlan SSID" },
                 { u"WlanSSIDPassword", u"Wlan SSID lösenord" }, { u"WlanUser", u"Wlan Användare" },
                 { u"WlanPassword", u"Wlan Lösenord" }, { u"WlanValid", u"Wlan Giltighet" } })
            fields = SetRecordValue(QString::fromUtf16(name), QString::fromUtf16(caption), fields);
    }
    ::ShowManageLayouts(file, fields, DeskSettings().layoutFolder);
}

void ReportCommands::Statistik1Click()
{
    // A period is counted within the database rules of the user who runs it.
    prepare();
    QString error;
    tools_.ShowStatistics(&error);
    showError(error);
}

// The fields offered for the template depend on the areas in use. The report tools take no part,
// so prepare() is not needed.
void ReportCommands::miSMSClick()
{
    EditSmsTemplate(GetTemplateFields(form_->areasInUse()), form_);
}
