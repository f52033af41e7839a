#include "desk/ui/roadwiring.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/capturewiring.h"
#include "desk/ui/followupwiring.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "access/areas.h"
#include "access/rcom5link.h"
#include "access/recipientsync.h"
#include "access/wifi.h"
#include "access/wifiise.h"
#include "access/wifinexus.h"
#include "access/wifinomadix.h"
#include "access/wifissh.h"
#include "access/wifissharuba.h"
#include "access/wifivoucher.h"
#include "access/ui/wifidialogs.h"
#include "access/ui/wifisshusersdialog.h"
#include "access/wifisms.h"
#include "access/workqueue.h"
#include "data/datahooks.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/visitrows.h"
#include "desk/deskservices.h"
#include "desk/desksettings.h"
#include "desk/loginstate.h"
#include "desk/rights.h"
#include "desk/ui/form1.h"
#include "desk/ui/form1_visitimport.h"
#include "desk/ui/housekeepingwiring.h"
#include "desk/ui/listprintdialog.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "foundation/logfile.h"
#include "foundation/records.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "imaging/capture.h"
#include "notify/alertengine.h"
#include "notify/alertsettings.h"
#include "notify/iomodules.h"
#include "notify/mailqueue.h"
#include "notify/readerinterface.h"
#include "notify/readerplugin.h"
#include "notify/readerports.h"
#include "notify/reminders.h"
#include "notify/sendmail.h"
#include "notify/smtpclient.h"
#include "printing/badgeprint.h"
#include "printing/printeraccess.h"
#include "printing/ui/previewwindow.h"
#include "records/ui/personstatusdialog.h"
#include "records/ui/recipientdialog.h"
#include "records/ui/recipientpicker.h"
#include "records/ui/recipientregister.h"
#include "records/ui/visitdialog.h"
#include "records/ui/visitdialoghooks.h"
#include "records/visitentry.h"

namespace {

class FormAlertHooks : public FollowUpAlertHooks {
public:
    QPointer<TForm1> form;
    QString visitMergeFields(const Dataset& visit) override
    {
        return form && form->road() ? form->road()->VisitMergeFields(visit, nullptr) : QString();
    }
};

// What the visit dialog asks of the rooms beside it: the areas, the
// access-control card, the visitor alert fields. Capture is the visit dialog's own default: the capture
// dialog with the settings handed in by fillVisitDialogConfig.
class DeskVisitDialogHooks : public VisitDialogHooks {
public:
    bool areasInUse() override { return AreasInUse(); }
    QString areaList() override { return AreasInUse() ? GetAreaList() : QString(); }
    bool areaHasResponsible(int areaId) override { return AreaHasResponsible(areaId); }
    QString areaName(int areaId) override { return GetAreaName(areaId); }
    bool accessControlActive() override { return RcoM5Link().active; }
    QString readCardRecord(int visitId) override { return ReadRcoM5Record(visitId); }
    // Only what a card shows: the network's name and its password.
    QString guestWifiRecord() override
    {
        const QString& wifi = DeskSettings().wifi;
        QString record;
        for (const QString& key : { QStringLiteral("SSID"), QStringLiteral("SSIDPassword") })
            record = SetRecordValue(key, GetRecordValue(key, wifi), record);
        return record;
    }
    QString alertVisitorEmailField() override { return ::AlertVisitorEmailField(); }
    QString alertVisitorSmsNumberField() override { return ::AlertVisitorSmsNumberField(); }
};

// The workstation's equipment as the start-up reaches it.
class RoomDeskServices : public DeskServices {
public:
    QPointer<TForm1> form;

    bool InitImportPostPlugin() override { return ::InitImportPostPlugin(); }
    void CloseImportPostPlugin() override { ::CloseImportPostPlugin(); }

    bool OpenReaders(const QString& readerList, QString* errors) override
    {
        SetReaderList(readerList);
        // The interface files are in the workstation's reader folder.
        if (!DeskSettings().readerFolder.isEmpty())
            SetReaderFolder(ResolvePath(DeskSettings().readerFolder));
        if (ReaderCount() == 0) {
            CloseReaders();
            return true;
        }
        QPointer<TForm1> window = form;
        const bool ok = ::OpenReaders([window](int readerIndex, const QString& value) {
            if (window)
                window->HandleReaderRead(value, readerIndex);
        });
        if (!ok && errors)
            *errors = ReaderErrors();
        return ok;
    }

    bool InitCanonPluginDll(const QString&) override { return CaptureWiring::startPlugin(CaptureMethod::Canon); }
    bool InitCanonPrPluginDll(const QString&) override { return CaptureWiring::startPlugin(CaptureMethod::CanonPr); }
    bool InitCanonEosPluginDll(const QString&) override { return CaptureWiring::startPlugin(CaptureMethod::CanonEos); }
    bool InitEPadPluginDll(const QString&) override { return CaptureWiring::startPlugin(CaptureMethod::SignaturePad); }
    void FreeCanonPluginDll() override { CaptureWiring::stopPlugin(CaptureMethod::Canon); }
    void FreeCanonPrPluginDll() override { CaptureWiring::stopPlugin(CaptureMethod::CanonPr); }
    void FreeCanonEosPluginDll() override { CaptureWiring::stopPlugin(CaptureMethod::CanonEos); }
    void FreeEPadPluginDll() override { CaptureWiring::stopPlugin(CaptureMethod::SignaturePad); }

    bool InitAdamPluginDll() override { return InitAdamPlugin() && LoadAdamPluginDll(); }
    void FreeCiscoSession() override { FreeWifiSshSessions(); }
    bool AdamEventExists(const QString& eventName, bool anyUnit) override
    {
        return ::AdamEventExists(eventName, anyUnit);
    }
    void Dll_AdamGetDiEvent(const QString& eventName) override
    {
        if (!::AdamEventExists(eventName, false))
            return;
        ::Dll_AdamGetDiEvent(eventName, [eventName](const QString& reply) {
            if (reply == u"Error") {
                WriteAdamLog(eventName + QStringLiteral(": ") + AdamLastError());
                return;
            }
            WriteAdamLog(eventName + QStringLiteral(": ") + reply);
            // An alarm input presses the alarm-list command; the list never waits on a question.
            HousekeepingWiring::runAlarmList();
        });
    }
    void FreeAdamPluginDll() override
    {
        DeleteRunningDiTimers();
        ::FreeAdamPluginDll();
    }
    void FreeSmtpPlugin() override { ::FreeSmtpPlugin(); }
};

// What the data layer asks of access control: whether areas are in use (the
// area tables in the schema, the area columns in the field lists and the
// visits awaiting approval in "EjKlara"), whether the link runs, and the
// creation of the link's table.
class DeskAccessControl : public AccessControlServices {
public:
    bool areasInUse() override { return AreasInUse(); }
    bool rcoM5LinkAvailable() override { return RcoM5Link().active; }
    bool createRcoM5Table(const QSqlDatabase& connection) override { return CreateRcoM5Table(connection); }
};

// An automatic check-in of a booked visit: its export entry and its
// access-control check-in, as a check-in at the desk has.
class DeskAutoCheckIn : public AutoCheckInHooks {
public:
    QPointer<TForm1> form;
    void visitCheckedIn(const Dataset& visit) override
    {
        if (!form || !form->road())
            return;
        RoadServices& road = form->road()->services();
        const QString record = CurrentRowRecord(&visit);
        QString error;
        if (!road.ExportVisitEvent(3, record, CurrentLogin().userName, &error))
            WriteLogLine(QStringLiteral("automatic check-in export failed: ") + error);
        if (!road.AccessControlEvent(1, record, &error))
            WriteLogLine(QStringLiteral("automatic check-in access control failed: ") + error);
    }
};

// The guest Wi-Fi voucher through the access room's print path, filled with
// the visit's merge fields as the desk computes them for its own cards.
WifiPrintHooks wifiPrintHooks(TForm1* form)
{
    WifiPrintHooks hooks = WifiVoucherPrintHooks(DeskSettings().layoutFolder);
    QPointer<TForm1> window = form;
    const auto printWithValues = hooks.printVisitCard;
    hooks.printVisitCard = [window, printWithValues](const QString& wlanValues, const QString& visitRecord,
                               const QString& settings, QString* error) {
        Dataset row;
        if (!window || !window->road() || !OpenVisitRowOf(&row, visitRecord)) {
            if (error)
                *error = QStringLiteral("Besöket finns inte");
            return false;
        }
        QString values;
        for (const QString& line :
            window->road()->VisitMergeFields(row, nullptr).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype tab = line.indexOf(u'\t');
            values = SetRecordValueKeepEmpty(line.left(tab), tab < 0 ? QString() : line.mid(tab + 1), values);
        }
        return printWithValues(wlanValues, values, settings, error);
    };
    return hooks;
}

FormAlertHooks formAlertHooks;
DeskVisitDialogHooks visitDialogHooks;
RoomDeskServices roomServices;
DeskAutoCheckIn autoCheckIn;
DeskAccessControl accessControl;
AccessControlServices* previousAccessControl = nullptr;
bool installed = false;
bool roomsInstalled = false;
AlertHooks* previousAlertHooks = nullptr;
VisitDialogHooks* previousDialogHooks = nullptr;
AutoCheckInHooks* previousAutoCheckIn = nullptr;
RecordsServices* previousRecords = nullptr;
QPointer<QTimer> workTimer;

} // namespace

// --- the start-up's install steps --------------------------------------------------------

namespace {

// The desk's services of the rooms, unless a test installed its own.
void installDeskServices(TForm1* form)
{
    if (!DeskServiceHooks::neutral())
        return;
    roomServices.form = form;
    DeskServiceHooks::install(&roomServices);
}

// The serial ports of the readers and the mail transport (TLS, CA file).
void loadDeviceAndMailSettings()
{
    LoadComPortDevices();
    LoadSmtpTransportSettings();
}

// The visit dialog's rooms, the recipient register the data module creates
// while it opens the database, and access control as the data layer asks it.
void installVisitDialogHooks()
{
    previousDialogHooks = VisitDialogHooksScope::install(&visitDialogHooks);
    previousRecords = DataHooks::installRecords(&RecipientRegisterServices());
    previousAccessControl = DataHooks::installAccessControl(&accessControl);
}

// The recipient dialog's "Epostinställningar" (the mail settings, by the
// right that "&Epost...") and the right "Mottagare" over the new, change and
// delete commands of the recipient register and picker.
void installDialogs(TForm1* form)
{
    CreateRecipientRegister();
    RecipientRegister()->setMailSettings(form->recipientMailSettings());
    RecipientRegister()->setAreas(RoadWiring::recipientAreas());
    RecipientRegister()->setEditingCheck([] { return HasRight(QStringLiteral("Mottagare")); });
}

// Guest Wi-Fi: its SMS mail, its voucher print and the Cisco controller
// (ISE over REST).
void installGuestWifi(TForm1* form)
{
    WifiMailHooks mail;
    mail.smtpParams = [] { return MailSmtpParams(); };
    mail.setSmtpParams = [](const QString& record) { SetMailSmtpParams(record); };
    mail.send = [](const QString& from, const QString& to, const QString& body, const QString& subject) {
        return SendMailMessage(from, to, QString(), 0, body, subject, QString());
    };
    InstallWifiMailHooks(mail);
    InstallWifiPrintHooks(wifiPrintHooks(form));
    // The controllers: ISE with its account list, the two gateways, Aruba
    // over SSH (the WLC over SSH goes through the ISE entry's protocol), and
    // the SSH account list and status window.
    InstallWifiController(WifiCisco, std::make_shared<CiscoIseController>([](const QString& settings, const QStringList& records) {
        ShowCiscoIseUsers(settings, records);
    }));
    InstallWifiController(WifiNomadix, std::make_shared<NomadixController>());
    InstallWifiController(WifiNexus, std::make_shared<NexusController>());
    InstallWifiController(WifiAruba, std::make_shared<ArubaController>());
    InstallWifiSshUi();
}

// An automatic check-in writes its export entry and access-control event.
void installAutoCheckIn(TForm1* form)
{
    autoCheckIn.form = form;
    previousAutoCheckIn = InstallAutoCheckInHooks(&autoCheckIn);
}

} // namespace

void RoadWiring::installRooms(TForm1* form)
{
    if (roomsInstalled)
        return;
    roomsInstalled = true;
    installDeskServices(form);
    loadDeviceAndMailSettings();
    installVisitDialogHooks();
    CaptureWiring::install();
    installDialogs(form);
    installGuestWifi(form);
    installAutoCheckIn(form);
}

void RoadWiring::fillVisitDialogConfig()
{
    const DeskSettingsValues& s = DeskSettings();
    VisitDialogSettings& c = VisitDialogConfig();
    c.recipientRequired = s.recipientRequired;
    c.newDateKind = s.newDateKind;
    c.lastValidTo = s.newDateLatest;
    c.newCheckIn = s.newCheckIn;
    c.newAlertVisitor = s.newAlertVisitor;
    c.noEscorts = s.noEscorts;
    c.noNotes = s.noNotes;
    c.noAddresses = s.noAddresses;
    c.useFieldLayout = s.useFieldLayout;
    c.canSkipAlert = s.canSkipAlert;
    c.autoComplete = s.dialogAutoSearch;
    c.personCheckFields = s.uniquePersonFields;
    c.personCheckMode = s.uniquePersonHits;
    c.fieldColumns = s.fieldLayout;
    c.minFieldWidth = s.minFieldWidth;
    c.recipientSearchWhileTyping = s.autoSearch;
    c.standardErrand = s.standardErrand;
    c.photoMethod = s.photoMethod;
    c.signatureMethod = s.signatureMethod;
    CaptureWiring::handSettings(s);
    c.userVariables = QString(Rights().userVariables).replace(u'\t', u';');
    c.fieldVisibility = VisibleFieldFlags;
    c.lastWidth = s.editWidth;
    c.lastHeight = s.editHeight;
}

void RoadWiring::install(TForm1* form)
{
    if (installed)
        return;
    fillVisitDialogConfig();
    installed = true;
    formAlertHooks.form = form;
    previousAlertHooks = InstallAlertHooks(&formAlertHooks);
    InstallPrintPreviewWindow();
}

void RoadWiring::useAreas(bool inUse)
{
    if (!installed)
        return;
    SetAreasInUse(inUse);
    LoadReminderWindows();
}

RecipientAreaCalls RoadWiring::recipientAreas()
{
    RecipientAreaCalls calls;
    calls.inUse = [] { return AreasInUse(); };
    calls.areaList = [] { return GetAreaList(); };
    calls.recipientAreas = [](const QString& id) { return GetRecipientAreas(id, QString()); };
    calls.setRecipientAreas = [](const QString& id, const QString& areaIds) { return SetRecipientAreas(id, areaIds); };
    return calls;
}

bool RoadWiring::startAccessLink(const QString& userName)
{
    if (!installed)
        return false;
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->isConnected() || !StartRcoM5Link(module->ADOConnection1(), userName))
        return false;
    // Work the service could not take at once (it was down, or another
    // desk stopped) is carried out later; each item is claimed in the
    // database first, so two desks never do the same item.
    if (!RcoM5Link().queueAsWork || workTimer)
        return true;
    workTimer = new QTimer(QCoreApplication::instance());
    workTimer->setObjectName(QStringLiteral("timRcoM5Work"));
    workTimer->setInterval(kWorkIntervalMs);
    QObject::connect(workTimer, &QTimer::timeout, [] {
        const WorkRun run = PerformDueWork();
        if (!run.error.isEmpty())
            WriteLogLine(QStringLiteral("access-control work: ") + run.error);
    });
    workTimer->start();
    return true;
}

void RoadWiring::shutdown(int timeoutMs)
{
    if (workTimer)
        delete workTimer;
    if (!installed)
        return;
    StopRcoM5Link();
    // What is due goes out now; what waits for a server waits in the
    // database for the next start.
    FollowUpWorkers::WaitIdle(timeoutMs);
    FollowUpWorkers::Stop();
    ShutdownMailQueue(timeoutMs);
}

void RoadWiring::uninstall()
{
    FollowUpWorkers::Stop();
    if (workTimer)
        delete workTimer;
    if (roomsInstalled) {
        roomsInstalled = false;
        if (&DeskServiceHooks::services() == &roomServices)
            DeskServiceHooks::install(nullptr);
        roomServices.form = nullptr;
        VisitDialogHooksScope::install(previousDialogHooks);
        DataHooks::installRecords(previousRecords);
        DataHooks::installAccessControl(previousAccessControl);
        previousAccessControl = nullptr;
        InstallAutoCheckInHooks(previousAutoCheckIn);
        autoCheckIn.form = nullptr;
        if (RecipientRegister()) {
            RecipientRegister()->setMailSettings({});
            RecipientRegister()->setAreas({});
            RecipientRegister()->setEditingCheck({});
        }
        previousDialogHooks = nullptr;
        previousRecords = nullptr;
        previousAutoCheckIn = nullptr;
    }
    if (!installed)
        return;
    installed = false;
    InstallAlertHooks(previousAlertHooks);
    previousAlertHooks = nullptr;
    formAlertHooks.form = nullptr;
}
