// The main window's start-up, shutdown and the unattended mode runner.
#include "desk/ui/form1.h"
#include "desk/ui/reportcommands.h"
#include "access/areas.h"
#include "access/rcom5link.h"
#include "access/recipientsync.h"
#include "access/wifi.h"
#include "desk/ui/form1_visitimport.h"
#include "reports/visitimport.h"
#include "desk/ui/housekeepingwiring.h"
#include "desk/ui/printerbuttonbar.h"
#include "desk/ui/followupwiring.h"
#include "desk/ui/roadwiring.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/form1_private.h"
#include "desk/ui/attachmentview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "reports/ui/connectionlost.h"
#include "data/connections.h"
#include "data/autojobs.h"
#include "data/datahooks.h"
#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/dbsettings.h"
#include "data/fieldlists.h"
#include "data/notes.h"
#include "data/sqltoolbox.h"
#include "data/tableimport.h"
#include "data/upkeep.h"
#include "data/visitlists.h"
#include "data/visitlog.h"
#include "desk/commandrights.h"
#include "desk/ui/deskcommands.h"
#include "desk/deskservices.h"
#include "desk/desksettings.h"
#include "desk/directoryaccounts.h"
#include "desk/entry.h"
#include "data/ui/filterbar.h"
#include "desk/ui/logindialogs.h"
#include "desk/loginstate.h"
#include "desk/rights.h"
#include "desk/ui/startstatus.h"
#include "desk/userlist.h"
#include "foundation/inifile.h"
#include "foundation/keyfile.h"
#include "foundation/language.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/pluginhost.h"
#include "foundation/prompt.h"
#include "foundation/net/http.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "foundation/datetimevalue.h"
#include "foundation/ui/translateform.h"
#include "layout/standardlayouts.h"
#include "notify/alertsettings.h"
#include "reports/eventexport.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// How long the close waits for alerts still in the mail queue.
constexpr int kMailDrainMs = 10000;

// The program's picture: the status window and the login dialog show it.
QPixmap makeLogo()
{
    QPixmap logo(320, 96);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 320, 96);
    gradient.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    gradient.setColorAt(1, QColor(0x2e, 0x86, 0xc1));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, 320, 96), 10, 10);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 8, 320, 56), Qt::AlignCenter, QStringLiteral("Zozuror"));
    font.setPointSize(10);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(0, 58, 320, 28), Qt::AlignCenter, QStringLiteral("Besökshantering"));
    return logo;
}

// A login that never shows the dialog, for the unattended modes: the
// Windows-user mode, a "User=" name or the system account whose stored
// password is empty.
bool loginWithoutDialog(const QString& userName, QString* error)
{
    UserListFile list;
    if (list.load(true) != UserListFile::Ok) {
        *error = list.lastError;
        return false;
    }
    if (list.windowsUserMode) {
        LoginState& state = CurrentLogin();
        state = LoginState();
        state.userName = WindowsUserName();
        state.displayName = state.userName;
        state.typeIndex = 0;
        return true;
    }
    if (!userName.isEmpty() && list.loginAs(userName, false))
        return true;
    return list.loginAs(WindowsUserName(), false);
}

// A new installation starts with the layouts the road prints through: the
// badge, the visit and alarm lists, the statistics and the templates.
void installStandardLayouts()
{
    const DeskSettingsValues& s = DeskSettings();
    const StandardLayoutFolders folders { s.layoutFolder, s.statisticsFolder, LayoutTemplateFolder(AppFolder()) };
    QString error;
    if (!InstallStandardLayouts(folders, nullptr, &error))
        MsgBox(QStringLiteral("Standardlayouterna kunde inte installeras:\r\n") + error, MB_OK | MB_ICONWARNING);
}

} // namespace

void TForm1::setArgumentText(const QString& text)
{
    argumentText_ = text;
    argumentTextSet_ = true;
}

int TForm1::selectedMode() const
{
    return timExecuteParam->property("Tag").toInt();
}

void TForm1::stage(const QString& text)
{
    if (debug_)
        MsgBoxCaption(text, QStringLiteral("Debug"), MB_OK | MB_ICONINFORMATION);
}

void TForm1::requestTerminate(int code)
{
    terminateRequested_ = true;
    if (exitCode_ == DeskExit::Ok)
        exitCode_ = code;
    QCoreApplication::exit(exitCode_);
}

void TForm1::fail(const QString& message, int code)
{
    CloseStartStatus();
    // In an unattended run the box is answered by the prompter, which writes it to the mode log.
    MsgBox(message, MB_OK | MB_ICONERROR);
    d->halted = true;
    requestTerminate(code);
}

void TForm1::FormCreate()
{
    if (!argumentTextSet_)
        argumentText_ = CommandLineParams(false);
    d->unattended = Prompt::unattended();

    beginStartup();
    makeProgramPicture();
    showDataPage();
    if (!programFolderReachable() || !openKeyAndSettingsFiles())
        return;
    RoadWiring::installRooms(this);
    // A failed login has asked the program to end; the start-up still runs on
    // to its end, so the window closes cleanly (logout event, settings) like
    // any other, and an unattended mode logs why it did nothing.
    logIn();
    applyDbRulesAndCaption();
    showStartStatusWindow();
    findManualAndHelp();
    readWorkstationSettings();
    if (d->newInstallation)
        installStandardLayouts();
    if (!openDatabase())
        return;
    // A mode works with nobody looking: its database file is checked before
    // the start-up writes to it. An interactive desk checks it once shown.
    if (d->unattended || FindModeWord(argumentText_))
        FinishDatabaseCheck();
    readListSettings();
    readImageLanguageSettings();
    readWifiAndReminderSettings();
    CloseSettings();
    RoadWiring::install(this);
    if (!d->housekeeping)
        d->housekeeping = std::make_unique<HousekeepingWiring>(this);
    VisitImportWiring::install(this);
    readDatabaseFeatures();
    startPluginsAndRights();
    showInfoPagesAndIdleRefresh();

    ShowPersonAlert();
    startupComplete_ = true;
    stage(QStringLiteral("FormCreate End"));

    selectMode();
    if (selectedMode() == 0)
        endInteractively();
}

// The debug stages, the attachment folder and milliseconds in the log.
void TForm1::beginStartup()
{
    debug_ = DebugRequested(argumentText_);
    stage(QStringLiteral("FormCreate Start"));
    d->alertSystem = true;
    d->autoJobMenus = true;
    d->suppressAlert = false;
    d->canSkipAlert = false;
    infoPanel_->attachmentView()->setAttachmentRoot(AppFolder() + QStringLiteral("Attachments/"));
    SetLogMilliseconds(true);
    // The database file's check waits for the window to show (showEvent).
    HoldDatabaseCheck(true);
}

// The picture the status window and the login dialog show.
void TForm1::makeProgramPicture()
{
    logo_ = makeLogo();
    stage(QStringLiteral("FormCreate 1"));
}

// The list area shows its grid page.
void TForm1::showDataPage()
{
    listArea_->showDataPage();
    stage(QStringLiteral("FormCreate 2"));
}

// False (and the program ends) when the program folder cannot be reached.
bool TForm1::programFolderReachable()
{
    if (!ProgramFileReachable()) {
        d->halted = true;
        requestTerminate(DeskExit::FolderUnreachable);
        return false;
    }
    return true;
}

// The installation's key file and ini file; a fresh data root gets both. False when the start-up failed.
bool TForm1::openKeyAndSettingsFiles()
{
    {
        KeyFile keys;
        QString error;
        if (!keys.load(KeyFile::defaultPath(), KeyFile::standardNames(), &error)) {
            fail(keys.damaged() ? error : QStringLiteral("Kunde inte läsa nyckelfilen: ") + error,
                DeskExit::SetupFailed);
            return false;
        }
        SetSettingsKeys(keys);
    }
    if (!QFileInfo::exists(SettingsFileName())) {
        d->newInstallation = true;
        QFile ini(SettingsFileName());
        if (ini.open(QIODevice::WriteOnly))
            ini.close();
    }
    OpenSettings();
    // The account picker of the user dialogs asks the directory when [Katalog] names a server.
    InstallDirectoryAccounts();
    setCommandEnabled(Command::Loggaut1, true);
    return true;
}

// The login; a new installation starts with the first-use account.
void TForm1::logIn()
{
    const QString userName = UserNameArgument(argumentText_);
    stage(QStringLiteral("FormCreate 2"));
    if (!QFileInfo::exists(UserListFileName())) {
        QString error;
        if (!WriteFirstUseUserList(&error)) {
            fail(QStringLiteral("Kunde inte skapa användarlistan: ") + error, DeskExit::SetupFailed);
            return;
        }
    }
    QString loginError;
    const bool loggedIn
        = d->unattended ? loginWithoutDialog(userName, &loginError) : Login(logo_, true, userName);
    if (!loggedIn) {
        if (d->unattended) {
            if (const ModeWord* word = FindModeWord(argumentText_))
                AppendLog(word->loggedWord + QStringLiteral(": inloggning utan dialog misslyckades")
                        + (loginError.isEmpty() ? QString() : QStringLiteral(" (") + loginError + u')'),
                    false, word->logFile);
        }
        requestTerminate(DeskExit::LoginFailed);
    }
    stage(QStringLiteral("FormCreate 3"));
}

// The user's database rules, the start window's version and the caption.
void TForm1::applyDbRulesAndCaption()
{
    ApplyUserDbRules(*this, false);

    SetStartStatusVersion(QStringLiteral("Version ") + QString::fromLatin1(kVersionText));
    setWindowCaption();
    stage(QStringLiteral("FormCreate 4"));
}

void TForm1::showStartStatusWindow()
{
    ShowStartStatus(Prompt::applicationTitle(), QStringLiteral("Öppnar..."), QString(), logo_);
}

// The manual and the help file, each shown in the help menu when present.
void TForm1::findManualAndHelp()
{
    const QString baseName = AppFolder() + ExeBaseName();
    FindManual();
    stage(QStringLiteral("FormCreate 5"));

    // The help file, kept as a local copy.
    const QString help = ResolvePath(baseName + QStringLiteral(".chm"));
    const bool hasHelp = QFileInfo(help).isFile();
    setCommandVisible(Command::Innehll1, hasHelp);
    if (hasHelp) {
        const QString localFolder = LocalAppDataFolder();
        const QString local = localFolder.isEmpty() ? QString() : localFolder + QFileInfo(help).fileName();
        if (!local.isEmpty()) {
            const QFileInfo copy(local);
            if (!copy.exists() || copy.lastModified() < QFileInfo(help).lastModified()) {
                QDir().mkpath(localFolder);
                QFile::remove(local);
                QFile::copy(help, local); // a failed copy leaves whatever copy exists
            }
            d->helpFile = QFileInfo::exists(local) ? local : QString();
        }
    }
    setCommandVisible(Command::sepHelp, hasHelp || !d->manualPath.isEmpty());
}

// The settings of the window, readers, printing, filters, columns and the database login.
void TForm1::readWorkstationSettings()
{
    stage(QStringLiteral("FormCreate 6"));
    infoPanel_->showPage(InfoPage::Info);

    // 13.-19.
    readStartupSettings();
    stage(QStringLiteral("FormCreate 7"));
    readReaderSettings();
    stage(QStringLiteral("FormCreate 8"));
    readPrintingSettings();
    stage(QStringLiteral("FormCreate 9"));
    readFilterSettings();
    // The imports tell a person by the same fields as the visit dialog.
    SetImportPersonMatchFields(DeskSettings().uniquePersonFields);
    stage(QStringLiteral("FormCreate 10"));
    readColumnSettings();
    stage(QStringLiteral("FormCreate 11"));
    {
        using namespace DeskKeys;
        DeskSettingsValues& s = DeskSettings();
        s.databaseName = ConnectionTextFromSettings(ReadKey(DatabaseName));
        s.databaseLogin = ReadKey(DatabaseLogin);
        s.databasePassword = DecryptSetting(ReadKey(DatabasePassword));
    }
    stage(QStringLiteral("FormCreate 12"));
    LoadVisitImportSettings();
    loadRecipientImportSettings();
    setCommandEnabled(Command::miUpdateMottag, RecipientUpdateReady());
    setCommandEnabled(Command::miImportVisits, VisitImportWiring::ready());
    stage(QStringLiteral("FormCreate 13"));
}

// The database. False when the start-up stopped.
bool TForm1::openDatabase()
{
    {
        SetStartStatusText(QStringLiteral("Öppnar databaser"));
        const DeskSettingsValues& s = DeskSettings();
        DbSource = s.databaseName.isEmpty() ? DefaultEmbeddedDatabase() : s.databaseName;
        DbUser = s.databaseLogin;
        DbPassword = s.databasePassword;
        QString connectionError;
        QStringList messages;
        const bool opened = OpenDatabase(&connectionError, AskYesNo, &messages);
        InfoBoxes(messages);
        if (d->halted)
            return false; // the user chose to end at the data module's question
        // A connection that cannot be made ends the program. An open that failed
        // without that lets an interactive desk go on; an unattended mode has
        // nothing to work on then, and fails.
        if (!opened && (!connectionError.isEmpty() || d->unattended)) {
            QString errors = ReportMainDbErrors();
            if (errors.isEmpty())
                errors = connectionError;
            fail(QStringLiteral("Kunde inte öppna databasen: ") + errors, DeskExit::DatabaseFailed);
            return false;
        }
        SetStartStatusText(QStringLiteral("Öppnar databaser"));
        connectDatabaseServices();
    }
    return true;
}

void TForm1::connectDatabaseServices()
{
    if (frmDbLite() && frmDbLite()->isConnected()) {
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        SetDbRuleColumnSource([] {
            if (!frmDbLite() || !frmDbLite()->isConnected())
                return QStringList();
            return TableFieldNames(QStringLiteral("Besokare"), frmDbLite()->ADOConnection1())
                .split(u'\t', Qt::SkipEmptyParts);
        });
        // The rules named columns the database did not tell before it was open.
        ApplyUserDbRules(*this, false);
        d->visitFieldCaptions = VisitFieldCaptions();
    }
    FillRuleFieldDefinitions(d->visitFieldCaptions);
}

// The login event, the filter menu, the sort column and the recipient captions.
void TForm1::readListSettings()
{
    // A login that failed has asked the program to end: nobody logged in.
    if (!CurrentLogin().userName.isEmpty())
        writeLogEvent(kLogLogin);
    listArea_->BuildFilterMenu();
    listArea_->labelFilterButtons();

    SetStartStatusText(QStringLiteral("Läser inställningar"));
    listArea_->setSortField(DeskSettings().sortField);
    {
        using namespace DeskKeys;
        QString captions;
        const QList<QPair<QString, DeskKey>> fields = { { QStringLiteral("Enamn"), RecipientCaptionLastName },
            { QStringLiteral("Fnamn"), RecipientCaptionFirstName },
            { QStringLiteral("ComDep"), RecipientCaptionComDep },
            { QStringLiteral("Telefon"), RecipientCaptionPhone },
            { QStringLiteral("Extra"), RecipientCaptionExtra },
            { QStringLiteral("Extra2"), RecipientCaptionExtra2 } };
        for (const auto& [field, key] : fields)
            captions = SetRecordValue(field, ReadKey(key), captions);
        DeskSettings().recipientCaptions = captions;
        RecipientCaptions = captions;
        DeskSettings().recipientHidden = ReadKeyList(RecipientHidden);
        HiddenRecipientFields = DeskSettings().recipientHidden;
    }
    stage(QStringLiteral("FormCreate 14"));
}

// The image folder, the general settings and the language.
void TForm1::readImageLanguageSettings()
{
    readImageSettings();
    readGeneralSettings();
    HandSettingsToRooms();

    // The language.
    {
        const QString language = DeskSettings().language;
        if (!language.isEmpty()) {
            const QString file
                = ResolvePath(AppFolder() + QStringLiteral("Language/") + language + QStringLiteral(".txt"));
            if (QFileInfo(file).isFile())
                SetLanguage(file);
        }
        d->translatorMode = LangExtractRequested(argumentText_);
        if (d->translatorMode)
            SetTranslatorMode(true);
        TranslateCaptions();
    }
    stage(QStringLiteral("FormCreate 15"));
}

// Guest Wi-Fi, automatic check-in and reminders.
void TForm1::readWifiAndReminderSettings()
{
    {
        using namespace DeskKeys;
        DeskSettingsValues& s = DeskSettings();
        // Before the first of the request layer's users: the Wi-Fi controllers
        // and, with the plug-ins, the access-control service.
        SetHttpSettings(ReadHttpSettings());
        // The record with every password it keeps decrypted (SSIDPassword too).
        const QString wifi = LoadWifiSettings();
        s.wifi = wifi;
        s.wifiUseThread = ReadKeyBool(WiFiUseThread);
        s.wifiAlertFirst = ReadKeyBool(WiFiAlertFirst);
        s.wifiArubaNoNeed = ReadKeyBool(WiFiArubaNoNeed);
        s.wifiArubaFree = ReadKeyBool(WiFiArubaFree);
        s.wifiDeleteUser2 = ReadKeyBool(WiFiDeleteUser2);
        if (QAction* item = command(Command::miWiFi))
            item->setChecked(true);
        // Without a controller configured there is nothing for the button to do.
        const bool wifiConfigured = !wifi.trimmed().isEmpty();
        setCommandVisible(Command::btWiFi, wifiConfigured);
        setCommandVisible(Command::sepWiFi, wifiConfigured);
        if (QAction* button = command(Command::btWiFi))
            button->setText(GetRecordValueDef(QStringLiteral("ButtonText"), wifi, QStringLiteral("WiFi")));
        s.autoCheckinMin = ReadKeyInt(AutoCheckinMin);
        s.autoReminderMin = ReadKeyInt(AutoReminderMin);
    }
    CloseSettings();
}

// What the database holds: alarm mail values, areas, the automatic jobs; and the debug tools.
void TForm1::readDatabaseFeatures()
{
    const bool dbOpen = frmDbLite() && frmDbLite()->isConnected();
    // Without an alarm mail layout in the database the alarm list prints the
    // current list's layout on its printer (the alarm list reads the
    // "AlarmMail." values itself).
    if (dbOpen && ReadSystemValueDef(QStringLiteral("AlarmMail.Layout"), QString()).toString().isEmpty()) {
        DeskSettingsValues& s = DeskSettings();
        if (s.alarmListPrint.isEmpty()) {
            QString print;
            print = SetDelimitedRecordValue(QStringLiteral("Printer"), s.currentListPrinter, print, QStringLiteral(";"));
            print = SetDelimitedRecordValue(
                QStringLiteral("FixedLayout"), StripExtension(s.currentListLayout), print, QStringLiteral(";"));
            s.alarmListPrint = print;
        }
    }

    // Areas.
    d->areaSettings = dbOpen
        ? SemicolonsToTabs(ReadSystemValueDef(QStringLiteral("Area"), QString()).toString())
        : QString();
    d->areasInUse = AreaTablesExist();
    RoadWiring::useAreas(d->areasInUse);
    if (d->areasInUse && !GetAreaList().isEmpty()) {
        setCommandVisible(Command::btAreaApprove, true);
        setCommandVisible(Command::sepAreaApprove, true);
    }

    // The alert settings replace the older mail settings; the automatic jobs have menus.
    setCommandVisible(Command::miAlertSettings, true);
    setCommandVisible(Command::Epostinstllningar1, false);
    for (Command command : { Command::miAutoSepJobs, Command::miAutoCheckoutSettings,
             Command::miAutoArchiveSettings, Command::miAnonymizeArchive })
        setCommandVisible(command, true);

    // Debug tools.
    d->debugTools = QFileInfo(ResolvePath(AppFolder() + QStringLiteral("Brennika.txt"))).isFile()
        || DeskSettings().debugTools == u"1";
    setCommandVisible(Command::SpeedButton1, d->debugTools);
    setCommandVisible(Command::SpeedButton2, d->debugTools);

    // The automatic jobs' values; from now on check-outs and archivings run the jobs after their work.
    if (dbOpen)
        LoadAutoJobSettings();
    InstallAutomaticChanges();
    if (QAction* item = command(Command::miAnonymizeArchive))
        item->setChecked(AutoJobs().anonymizeArchive);
    stage(QStringLiteral("FormCreate 16"));
}

// The plug-ins, the timers of external files, the rights and the command states, imports and export.
void TForm1::startPluginsAndRights()
{
    DeskServices& services = DeskServiceHooks::services();
infoPanel_->setPageVisible(InfoPage::Image, true);
    if (auto* status = findChild<QComboBox*>(QStringLiteral("cbStatus")); status && status->count() > 0)
        status->setCurrentIndex(0);
    CloseStartStatus();

    StartPlugins();
    startExternalFilesTimer();
    printerBar_->BuildPrinterButtons();
    reports_->BuildReportButtons();
    ApplyRights(*this);
    UpdateCommandStates();

    setCommandEnabled(Command::miImportMottag, HasRight(QStringLiteral("Importera avancerat")));
    d->readerPlugin = services.InitImportPostPlugin();
    setCommandVisible(Command::Lsareplugininstllningar1, d->readerPlugin);
    setCommandVisible(Command::miImportTervalon, true);
    LoadEventExportLayouts();
    const bool exportButton = EventExportHasButton();
    setCommandVisible(Command::btEx, exportButton);
    setCommandVisible(Command::sepEx, exportButton);
    setCommandVisible(Command::spGroup, false);
    setCommandVisible(Command::sepGroup, false);
}

// The info pages the settings allow, and the idle refresh.
void TForm1::showInfoPagesAndIdleRefresh()
{
    const bool dbOpen = frmDbLite() && frmDbLite()->isConnected();
    {
        const DeskSettingsValues& s = DeskSettings();
        infoPanel_->setPageVisible(InfoPage::Image, !(s.photoMethod == 4 && s.signatureMethod == 4));
        infoPanel_->setPageVisible(InfoPage::Notes, !s.noNotes);
        infoPanel_->setPageVisible(InfoPage::Address, !s.noAddresses);
    }

    // The idle refresh watches for changes made by other workstations.
    if (DeskSettings().idleRefreshSeconds > 0 && dbOpen) {
        StartVisitChangePoll();
        timIdle->setInterval(1000);
        timIdle->start();
    }
}

void TForm1::selectMode()
{
    const ModeWord* word = FindModeWord(argumentText_);
    if (!word)
        return;
    AppendLog(word->loggedWord, false, word->logFile);
    timExecuteParam->setProperty("Tag", word->mode);
    timExecuteParam->start();
}

void TForm1::endInteractively()
{
    listArea_->BuildFilterMenu();
    listArea_->labelFilterButtons();
    showAlertLabels();

    // Offer the jobs that are due (counted, asked unless they need no
    // question, run); none when the program is about to end anyway.
    if (!terminateRequested_ && frmDbLite() && frmDbLite()->isConnected())
        ConfirmAutomaticChanges(AskYesNo);
    ArmHourTimer();
}

void TForm1::timExecuteParamTimer()
{
    timExecuteParam->stop();
    activateWindow();
    const int mode = selectedMode();
    // The word chosen at start-up: two words share mode 5, each with its own log.
    const ModeWord* word = FindModeWord(argumentText_);
    bool ok = true;
    QString error;
    // Nobody watches a mode: a damaged database file stops it before it works on it.
    FinishDatabaseCheck();
    const QString damage
        = frmDbLite() && frmDbLite()->isConnected() ? DatabaseDamage(frmDbLite()->ADOConnection1()) : QString();
    switch (word && !damage.isEmpty() ? -1 : mode) {
    case -1:
        ok = false;
        error = damage;
        break;
    case 1:
        ok = VisitImportWiring::run(this, true, &error);
        break;
    case 2:
    case 22:
        // A disabled command (no update set up, or no right) runs nothing, and
        // the mode says so rather than ending as if it had updated.
        if (commandEnabled(Command::miUpdateMottag)) {
            ok = miUpdateMottagClick(true, &error);
        } else {
            ok = false;
            error = QStringLiteral("Uppdateringen av mottagare är inte inställd eller behörighet saknas");
        }
        break;
    case 4: {
        // The run of the jobs on the data module's connection, with its error
        // kept: a job that failed makes the mode fail.
        TfrmDbLite* module = frmDbLite();
        if (!module || !module->isConnected() || !EnsureDbAlive()) {
            ok = false;
            error = QStringLiteral("Ingen databas");
            break;
        }
        LoadAutoJobSettings();
        const AutoJobRun run = RunAutomaticChangesOn(
            module->ADOConnection1(), AutoJobs(), UserDbRulesStatement(), CurrentLogin().userName);
        ok = run.error.isEmpty() && run.heldElsewhere.isEmpty();
        error = run.error;
        // The work is not done: another desk is doing it, or one that went away holds it.
        if (!run.heldElsewhere.isEmpty())
            error += (error.isEmpty() ? QString() : QStringLiteral("; "))
                + QStringLiteral("jobbet körs av en annan dator: ") + run.heldElsewhere.join(QStringLiteral(", "));
        break;
    }
    case 5:
        ok = RunRcoM5SyncMode(&error);
        break;
    default:
        return; // the program stays open
    }
    if (!ok) {
        exitCode_ = DeskExit::ModeFailed;
        if (word) {
            AppendLog(word->loggedWord + QStringLiteral(" misslyckades")
                    + (error.isEmpty()
                            ? QString()
                            : QStringLiteral(": ") + QString(error).replace(kCrLf, QStringLiteral(" "))),
                false, word->logFile);
        }
    }
    // The close handler does not run on this road: no logout event, no settings, no plug-in stop.
    QCoreApplication::exit(exitCode_);
}

void TForm1::StartPlugins()
{
    DeskServices& services = DeskServiceHooks::services();
    const QString pluginFolder = PluginFolder();
    // 1. Capture and signature-pad plug-ins (each service looks for its own
    // files: the PR camera may be its capture program alone).
    d->canonPlugin = services.InitCanonPluginDll(pluginFolder);
    d->canonPrPlugin = services.InitCanonPrPluginDll(pluginFolder);
    d->canonEosPlugin = services.InitCanonEosPluginDll(pluginFolder);
    d->ePadPlugin = services.InitEPadPluginDll(pluginFolder);

    // 2. Access control: the link and its queued work, then the menu entry.
    RoadWiring::startAccessLink(CurrentLogin().userName);
    FollowUpWorkers::Start();
    // The link reads its settings and the service's address itself and is
    // active once its table is in order.
    d->rcoM5Available = RcoM5Link().active;
    setCommandVisible(Command::miRcoM5, d->rcoM5Available);

    // 3. I/O modules.
    if (services.InitAdamPluginDll()) {
        setCommandVisible(Command::miIOUnits, true);
        setCommandVisible(Command::btIO, services.AdamEventExists(QStringLiteral("Button"), true));
        setCommandEnabled(Command::btIO, services.AdamEventExists(QStringLiteral("Button"), false));
        d->adamRunning = true;
        services.Dll_AdamGetDiEvent(QStringLiteral("Alarm"));
    }
}

void TForm1::StopPlugins()
{
    DeskServices& services = DeskServiceHooks::services();
    if (d->canonPlugin)
        services.FreeCanonPluginDll();
    if (d->canonPrPlugin)
        services.FreeCanonPrPluginDll();
    if (d->canonEosPlugin)
        services.FreeCanonEosPluginDll();
    if (d->ePadPlugin)
        services.FreeEPadPluginDll();
    d->canonPlugin = d->canonPrPlugin = d->canonEosPlugin = d->ePadPlugin = false;
    services.FreeCiscoSession();
    if (d->adamRunning) {
        services.FreeAdamPluginDll();
        d->adamRunning = false;
    }
    services.FreeSmtpPlugin();
    if (d->rcoM5Available)
        VisitorRcoM5Logout();
}

void TForm1::TranslateCaptions()
{
    if (!LanguageActive() && !TranslatorMode())
        return;
    TranslateForm(this,
        QStringLiteral(
            "Form1;plFilter1;plFilter2;plFilter3;pFram;tabActArc;pcInfo;btGroupCount;laAutoUpdate;Label2;"
            "GroupBox9;GroupBox10;GroupBox11;Panel2;spGroup;lvImport"),
        true);
    if (LanguageActive()) {
        const QList<QPair<InfoPage, QPair<QString, QString>>> pages = {
            { InfoPage::Info, { QStringLiteral("Info"), QStringLiteral("Info") } },
            { InfoPage::Notes, { QStringLiteral("Notes"), QStringLiteral("Anteckningar") } },
            { InfoPage::Image, { QStringLiteral("Image"), QStringLiteral("Foto") } },
            { InfoPage::Address, { QStringLiteral("Address"), QStringLiteral("Adress") } },
            { InfoPage::Attachments, { QStringLiteral("Attachments"), QStringLiteral("Bilagor") } },
        };
        for (const auto& [page, text] : pages)
            infoPanel_->setPageCaption(page, Translate(text.first, text.second));
    }
}

void TForm1::FormShow()
{
    auto* label = findChild<QLabel*>(QStringLiteral("laAlertVisitor"));
    if (!label || !label->isVisible())
        return;
    bool enabled = false;
    if (TfrmDbLite* module = frmDbLite(); module && module->Table1.isActive() && !module->Table1.isEmpty()) {
        for (const QString& field : { AlertVisitorEmailField(), AlertVisitorSmsNumberField() }) {
            if (!field.isEmpty() && module->Table1.hasField(field) && !module->Table1.text(field).isEmpty()) {
                enabled = true;
                break;
            }
        }
    }
    label->setEnabled(enabled);
}

void TForm1::FormClose()
{
    if (closing_)
        return;
    closing_ = true;
    if (!ProgramFileReachable())
        return;
    timExternalFiles->stop();
    timHour->stop();
    if (!CurrentLogin().userName.isEmpty())
        writeLogEvent(kLogLogout);
    if (d->translatorMode)
        SaveLanguageFile();
    ShowStartStatus(Prompt::applicationTitle(), QStringLiteral("Sparar inställningar..."), QString(), logo_);
    SaveSettings(QStringLiteral("Close"));
    CloseStartStatus();
    DeskServiceHooks::services().CloseImportPostPlugin();
    StopPlugins();
    RoadWiring::shutdown(kMailDrainMs);
}

void TForm1::FormDestroy()
{
    // There is no help system to release here; the local copy stays for the next start.
    d->helpFile.clear();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    HoldDatabaseCheck(false);
    if (!shownOnce_ && startupComplete_) {
        shownOnce_ = true;
        // The panels get their stored sizes once the window has its own.
        QTimer::singleShot(0, this, &TForm1::applyPanelSizes);
    }
    FormShow();
}
