/*
 * Connects the main window's menu commands to the visit lists, register cleaning, log viewers,
 * automatic jobs and the alarm list. The constructor does the wiring once: it installs the
 * connection-lost dialogs, loads the alarm settings if the database is open, and then hooks
 * handlers to the actions the form has. The visit lists get no form; they call back through
 * DeskHousekeeping, which passes a check-out on to the form's road. The dialogs change settings in
 * memory, and the helpers here store them afterwards.
 */
#include "desk/ui/housekeepingwiring.h"

#include "data/autojobs.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/dbsettings.h"
#include "data/rowrecords.h"
#include "data/visitlists.h"
#include "desk/commandrights.h"
#include "desk/desksettings.h"
#include "desk/listicons.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitroad.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "notify/alarmlist.h"
#include "notify/ui/alarmsettingsdialog.h"
#include "reports/housekeepingdesk.h"
#include "reports/ui/autojobdialogs.h"
#include "reports/ui/connectionlost.h"
#include "reports/ui/logviewer.h"
#include "reports/ui/registercleaningwizard.h"
#include "reports/ui/visitlistsform.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

namespace {

class DeskHousekeeping : public HousekeepingDesk {
public:
    explicit DeskHousekeeping(TForm1* form) : form_(form) { }

    // The listed visit made current in the main list, then "&Ut".
    bool checkOutVisit(const QString& visitKey, const QString& time, QString* error) override
    {
        // The visit list may outlive the main window, hence the check of the guarded form pointer
        // and of the database module before either is used.
        if (!form_ || !form_->road() || !frmDbLite()) {
            if (error)
                *error = QStringLiteral("Huvudfönstret är stängt");
            return false;
        }
        QString visitorNumber = visitKey;
        // With visit ids in the database the key is an ID_Visit and the road searches by visitor
        // number, so the number is looked up first. Without them the key already is that number.
        if (HasIdVisit) {
            const QString row = QueryFirstRow(
                AdaptSqlDialect(SqlStatement(QStringLiteral("select [ID] from [Besokare] where [ID_Visit] = ?"),
                    { visitKey.toLongLong() })),
                frmDbLite()->ADOConnection1(), false);
            visitorNumber = GetRecordValue(QStringLiteral("ID"), row);
        }
        Dataset& list = frmDbLite()->Table1;
        // Locating by visitor number can stop at another visit of the same person. The row's
        // ID_Visit is therefore compared with the key, and the exact visit located when they
        // differ; otherwise the wrong visit would be checked out below.
        const bool found = !visitorNumber.isEmpty() && form_->road()->LocateVisitById(visitorNumber)
            && (!HasIdVisit || list.text(QStringLiteral("ID_Visit")) == visitKey
                || list.locate(QStringLiteral("ID_Visit"), { visitKey.toLongLong() }));
        if (!found) {
            if (error)
                *error = QStringLiteral("Besöket %1 finns inte längre bland aktuella besök").arg(visitKey);
            return false;
        }
        return form_->road()->CheckOutCurrent(true, true, time);
    }

    void refreshVisitList() override
    {
        if (form_)
            form_->fetchVisitList();
    }

    VisitListChoices listChoices() override
    {
        const DeskSettingsValues& s = DeskSettings();
        VisitListChoices c;
        c.layoutFolder = s.layoutFolder;
        c.printer = s.currentListPrinter;
        c.currentLayout = s.currentListLayout;
        c.periodLayout = s.periodListLayout;
        return c;
    }

    void setListChoices(const VisitListChoices& choices) override
    {
        // A reference, not a copy: the choices go straight into the shared desk settings, where
        // listChoices reads them the next time a list opens.
        DeskSettingsValues& s = DeskSettings();
        s.currentListPrinter = choices.printer;
        s.currentListLayout = choices.currentLayout;
        s.periodListLayout = choices.periodLayout;
    }

    QPixmap statusIcon(int index) override { return StatusIcon(index); }

private:
    // Becomes null by itself when the form is destroyed; the methods that use it test it first.
    QPointer<TForm1> form_;
};

// The alarm settings as the start-up read them: the outputs of the ini
// file, the mail values of the database.
void loadAlarmSettings()
{
    AlarmOutputs() = ParseAlarmOutputs(DeskSettings().alarmListPrint);
    QString mail;
    for (const char* name :
        { "AlarmMail.Layout", "AlarmMail.Subject", "AlarmMail.Body", "AlarmMail.Recipients", "AlarmMail.Disabled" }) {
        const QString key = QString::fromLatin1(name);
        // The five values are gathered into one record under their full key names; a value missing
        // in the database is entered as empty.
        mail = SetRecordValue(key, ReadSystemValueDef(key, QString()).toString(), mail);
    }
    // Without a layout of its own the alarm mail uses the layout of the current visits list.
    if (GetRecordValue(QStringLiteral("AlarmMail.Layout"), mail).isEmpty())
        mail = SetRecordValue(QStringLiteral("AlarmMail.Layout"), DeskSettings().currentListLayout, mail);
    SetAlarmMailRecord(mail);
}

void runAlarm()
{
    AlarmRunContext context;
    context.extraFilter = UserDbRulesStatement();
    context.layoutFolder = DeskSettings().layoutFolder;
    RunAlarmList(context);
}

void editAlarmSettings()
{
    // A cancelled dialog ends here, before anything is stored.
    if (!EditAlarmSettings(AlarmSettingsFieldList(), DeskSettings().layoutFolder))
        return;
    DeskSettings().alarmListPrint = AlarmOutputsText(AlarmOutputs());
    WriteKey(DeskKeys::AlarmListPrint, DeskSettings().alarmListPrint);
    QString error;
    if (!SaveAlarmMailSettings(&error) && !error.isEmpty())
        InfoBox(error);
}

// The job's settings stored, and the job run at once when it is on and has work.
void storeAutoJobs(bool checkout)
{
    // A copy of the settings as the dialog left them. They are stored before the job runs.
    const AutoJobSettings s = AutoJobs();
    // Each value that could not be stored says why, as it is written.
    const auto store = [](const char* name, const QVariant& value) {
        QString error;
        if (!WriteSystemValue(QLatin1String(name), value, &error) && !error.isEmpty())
            InfoBox(error);
    };
    if (checkout) {
        store("AutoCheckout", s.autoCheckout);
        store("AutoCheckoutTime", s.autoCheckoutTime);
        store("AutoCheckoutNoConfirm", s.autoCheckoutNoConfirm);
        // The first call's result tells whether there is work; the second call is made only when
        // it is above zero.
        if (s.autoCheckout && AutoCheckOut(true, false) > 0)
            AutoCheckOut(false, true);
    } else {
        store("AutoArchive", s.autoArchive);
        store("AutoArchiveDays", s.autoArchiveDays);
        store("AutoArchiveNoConfirm", s.autoArchiveNoConfirm);
        if (s.autoArchive && AutoArchive(true, false) > 0)
            AutoArchive(false, true);
    }
}

} // namespace

HousekeepingWiring::HousekeepingWiring(TForm1* form)
    : desk_(std::make_unique<DeskHousekeeping>(form))
{
    InstallConnectionLostDialogs();
    // Half of the alarm settings lie in the database, so without a connection loadAlarmSettings is
    // not run at all.
    if (frmDbLite() && frmDbLite()->isConnected())
        loadAlarmSettings();
    const DeskSettingsValues& s = DeskSettings();
    SetRegisterCleaningDefaults(s.uniquePersonFields, s.uniquePersonHits == 1);

    // A command the form does not have is passed over. The form is the context of the connection,
    // so the handlers are cut off when it is destroyed.
    auto on = [form](Command command, auto handler) {
        if (QAction* action = form->command(command))
            QObject::connect(action, &QAction::triggered, form, handler);
    };
    // The handlers below keep this plain pointer while desk_ owns the object, so the wiring must
    // live as long as the actions can be triggered.
    HousekeepingDesk* desk = desk_.get();
    on(Command::Utcheckning1, [desk] { ShowCurrentVisits(*desk, false, 0); });
    on(Command::Dagensbeskare1, [desk] { ShowPeriodVisits(*desk); });
    on(Command::Flyttagamlabesktilltidigare1, [form] {
        if (ShowRegisterCleaning())
            form->fetchVisitList();
    });
    on(Command::miAlarmSettings, [] { editAlarmSettings(); });
    // The list is fetched after storeAutoJobs, because a job run there may have changed the rows
    // shown.
    on(Command::miAutoCheckoutSettings, [form] {
        if (EditAutoCheckoutSettings()) {
            storeAutoJobs(true);
            form->fetchVisitList();
        }
    });
    on(Command::miAutoArchiveSettings, [form] {
        if (EditAutoArchiveSettings()) {
            storeAutoJobs(false);
            form->fetchVisitList();
        }
    });
    if (QAction* maintenance = form->command(Command::miSystemMantinance)) {
        auto* menu = new QMenu(form);
        menu->setObjectName(QStringLiteral("pmSystemMaintenance"));
        miLog = menu->addAction(QStringLiteral("Logg..."), form, [] { ShowLog(); });
        miLog->setObjectName(QStringLiteral("miLog"));
        miWorkLog = menu->addAction(QStringLiteral("Arbetslogg..."), form, [] { ShowWorkLog(); });
        miWorkLog->setObjectName(QStringLiteral("miWorkLog"));
        maintenance->setMenu(menu);
    }
    btAlarm = new QAction(QStringLiteral("Larmlista"), form);
    btAlarm->setObjectName(QStringLiteral("btAlarm"));
    btAlarm->setToolTip(QStringLiteral("Skriv ut larmlista"));
    QObject::connect(btAlarm, &QAction::triggered, form, [] { runAlarm(); });
    form->addToolBarAction(btAlarm);
}

// Defined here, where HousekeepingDesk is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
HousekeepingWiring::~HousekeepingWiring() = default;

void HousekeepingWiring::showLogItems(bool log, bool workLog)
{
    // Both actions stay null when the form has no maintenance command to carry their menu.
    if (miLog)
        miLog->setVisible(log);
    if (miWorkLog)
        miWorkLog->setVisible(workLog);
}

void HousekeepingWiring::runAlarmList()
{
    runAlarm();
}
