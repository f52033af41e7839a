#pragma once
// The main window TForm1: the only form created at start. Its start-up,
// FormCreate, runs right after it is built (login, settings, database,
// plug-ins, the choice between an interactive run and an unattended mode);
// closing it writes the logout event and the "Close" settings.
//
// The window is a shell: it builds the areas, each owning its widgets, and
// routes the commands to them. The handlers keep their component names and
// are split by area:
//   form1.cpp            menus, tool bar, the areas, the DeskWindow and
//                        DeskHooks seams
//   form1_startup.cpp    FormCreate, FormShow, FormClose, plug-ins, the mode runner
//   form1_settings.cpp   the settings reads of the start-up and SaveSettings
//   form1_personalert.cpp  the person status mark
// The visit list, tabs, grid, search and filters are their own area
// (visitlistarea.h), the info panel with its pages and notes another
// (infopanel.h); the window holds them and its command table.
//
// User-interface thread only.
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QMap>

#include <functional>
#include <memory>

#include "data/datahooks.h"
#include "desk/deskwindow.h"

#include <array>

class QAction;
class QEvent;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QUrl;
class Dataset;
class GeneralNotesList;
class GroupCommands;
class HousekeepingWiring;
class InfoPanel;
class PhotoCommands;
class PrinterButtonBar;
class ReportCommands;
class VisitListArea;
class RoadServices;
struct RecipientMailSettingsCall;
class ToolServices;
class VisitRoad;
class VisitListModel;

class TForm1 : public QMainWindow, public DeskWindow, public DeskHooks {
    Q_OBJECT

public:
    // Builds the components only; the start-up is FormCreate. road: the rooms
    // the road calls, tools: those of the report and capture commands (not
    // owned; they outlive the window); none: the real ones.
    explicit TForm1(QWidget* parent = nullptr, RoadServices* road = nullptr, ToolServices* tools = nullptr);
    ~TForm1() override;

    static constexpr const char* kVersionText = "7.32";

    // --- start-up and shutdown (form1_startup.cpp) ---------------------------
    // The argument text (parameters joined by TAB); CommandLineParams(false)
    // unless set before FormCreate.
    void setArgumentText(const QString& text);
    QString argumentText() const { return argumentText_; }

    void FormCreate();
    void FormClose();
    void timExecuteParamTimer();
    // --- timers (form1_timers.cpp) ---------------------------------------------
    // The hourly jobs: started in the background, then the timer re-aimed.
    void timHourTimer();
    // One second of the idle countdown; at its end the idle jobs and, when
    // they or another workstation changed visits, the fetch.
    void timIdleTimer();
    // Every event of the application: input restarts the countdown; an idle
    // user is logged out.
    void ApplicationEvents1Message(const QEvent* event);
    // Moves the import file to the external folder's "done" and drops its item.
    void MarkExternalFileDone(const QString& fileName);

    // The start-up asked the program to end (failed login, unreachable
    // program folder, database that could not be opened).
    bool terminateRequested() const { return terminateRequested_; }
    // What the process returns: 0, or non-zero when the start-up or an
    // unattended mode failed.
    int exitCode() const { return exitCode_; }
    bool startupComplete() const { return startupComplete_; }
    // The mode chosen by the start-up (0 for an interactive run).
    int selectedMode() const;

    // --- settings (form1_settings.cpp) -------------------------------------
    // groups: names separated by ";", empty for every group.
    void SaveSettings(const QString& groups);

    // --- the panels that follow the current row (form1_panels.cpp) -----------
    // The person status mark, the command states that depend on it, the info
    // panel's pages, the photo and the person's attachments.
    void RefreshInfoPanel();
    // The info panel's labels after the field captions changed.
    void ApplyFieldCaptions();

    // --- person status (form1_personalert.cpp) --------------------------------
    bool ReadPersonAlert(const QString& personId, QString* record);
    void WritePersonAlert(const QString& personId, const QString& record);
    void ShowPersonAlert();
    void miPersonStatusClick();

    // --- DeskWindow ----------------------------------------------------------
    bool commandEnabled(Command command) const override;
    void setCommandEnabled(Command command, bool on) override;
    void setCommandVisible(Command command, bool on) override;
    bool areasInUse() const override;
    bool hasAntIdVisit() const override;
    bool visitImportSetUp() const override;
    bool recipientImportForUpdates() const override;
    void fetchVisitList() override;
    QString visitFieldCaptions() const override;
    QPixmap logo() const override { return logo_; }
    void suspendVisitList() override;
    void resumeVisitList() override;
    void writeLogEvent(int event) override;
    void setWindowCaption() override;
    void updateCommandStates() override;
    void saveSettingsGroup(const QString& group) override { SaveSettings(group); }
    void closeWindow() override { close(); }
    void syncPrinterButtons() override;

    // --- DeskHooks (the data module's calls) ---------------------------------
    QString currentUserName() override;
    SqlStatement userDbRules() override;
    void bindVisitDataSource(Dataset* visits) override;
    void showAddressTab() override;
    void showGeneralNotes(const QList<GeneralNoteItem>& items) override;
    void hideNotesPanel() override;
    void closeMainWindow() override { close(); }
    void postQuit() override;
    void endProgram() override;
    void databaseDamaged(const QString& text) override;

    // A command's menu item or tool button; nullptr for one this window lacks
    // or that is a control (registerCommand).
    QAction* command(Command command) const;
    // Makes the control (an area's button or pop-up item) the command's.
    void registerCommand(Command command, QObject* control);

    // The tool bar's button of a command's action; nullptr for none.
    QWidget* toolBarButton(const QAction* action) const;
    // An action of another room at the end of the tool bar.
    void addToolBarAction(QAction* action);
    // The external files' timer stopped while a visit from a file is
    // registered; true when it was running, then restarted after.
    bool stopExternalFilesTimer();
    void restartExternalFilesTimer();
    // The pause after a reader's read: false when none is set.
    bool startReaderCooldown();
    void stopReaderCooldown();

    // The window's own widgets and timers; tests reach them through this
    // accessor (desk/tests/windowtesting.h) and nothing else does.
    struct Testing;

    // The areas the window builds. The visit list (tabs, filters, grid).
    VisitListArea* listArea() const { return listArea_; }
    // Registration, check-in and check-out, the readers' reads, the badge.
    VisitRoad* road() const { return road_; }
    // The info panel: its pages, sections, attachments and the general
    // notes under them; the printer buttons of the tool bar.
    InfoPanel* infoPanel() const { return infoPanel_; }
    PrinterButtonBar* printerButtons() const { return printerBar_; }
    GeneralNotesList* generalNotes() const;
    // "&Grupp", "Redigera grupp", "Gruppera", the group count button, "Flytta till tidigare".
    GroupCommands* groups() const { return groups_; }
    // The housekeeping lists' desk and commands, the "Larmlista" button; none before the start-up.
    HousekeepingWiring* housekeeping() const;
    // The group button's caption and CurrentGroupId follow the row.
    void UpdateGroupButton();
    // "Sök med &läsare...": the reader list editor; with simulate (Shift
    // held) one typed value is handled as a read of the first reader.
    void Lsare1Click(bool simulate);
    // The readers deliver each code here, with the index of the reader in
    // the reader list ("ComLäsare").
    void HandleReaderRead(const QString& code, int readerIndex);
    // The command states of the current row, from the one state function.
    void UpdateCommandStates();
    // While held, the commands' states are written to the window's table and
    // read from it; the controls take the last state of each when the last
    // hold ends. A control set off and on again in one step (a tab switch sets
    // the states of the row it leaves, of the new list and of the row it ends
    // on) is then neither changed nor repainted.
    class CommandStateHold {
    public:
        explicit CommandStateHold(TForm1* window);
        ~CommandStateHold();
        CommandStateHold(const CommandStateHold&) = delete;
        CommandStateHold& operator=(const CommandStateHold&) = delete;

    private:
        TForm1* window_;
    };
    // "Databasanslutning...": another database for the desk (form1_database.cpp).
    void Databas1Click();

    // --- mail and alert settings (form1_mail.cpp) ----------------------------------
    // "&Epost...": the mail settings file's messages.
    void Epostinstllningar1Click();
    // The same dialog as the recipient dialogs' "Epostinställningar", by the right "Epost".
    RecipientMailSettingsCall recipientMailSettings();

    // --- small menu commands (form1_misc.cpp) -----------------------------------
    // Looks for the manual again (after an online update) and shows the item when found.
    void FindManual();
    // Help, manual and attachments open with the desktop's handler unless a
    // test sets another.
    void setUrlOpener(std::function<bool(const QUrl&)> opener);
    // "Indexerade fält...": the grid's widths applied again, the sort column marked.
    void DbSettings1Click();
    // The global replace's pick list: the field's distinct values, sorted, as lines.
    QString ReplaceValueList(const QString& field) const;
    // "&Hämta data" of the field-property dialog: the distinct values of the
    // field's column of the visits, sorted, as lines (a box of an interface
    // layout is known by its number).
    static QString FieldValuesCallback(const QString& field, const QString& text);
    // What the other rooms were handed of the settings (the photo folder, the
    // errand layouts' folder, whether a recipient id may be edited), at start
    // and again after a settings dialog changed them.
    void HandSettingsToRooms();
    // The report buttons and their commands; the "Foto" page's commands.
    ReportCommands* reportCommands() const { return reports_; }
    PhotoCommands* photoCommands() const { return photos_; }
    void syncReportButtons() override;

    // --- records commands (form1_records.cpp) ---------------------------------
    // "Ta bort bokning": the booking of the current row.
    void Tabortmarkerad1Click();
    // "&Datafält...": the visible data fields dialog on the visit list.
    QString EditVisibleDataFieldsCommand(const QString& technicalFields, const QString& personCaptions,
        const QString& recipientCaptions, const QString& flags);
    // The event export of one visit record, when the export is available.
    void ExportVisitEvent(int kind, const QString& record);

    // --- recipient import (form1_recipientimport.cpp) ------------------------------
    // Opening "Importera mottagare": the two variants show while Shift is held.
    void Importeramottagare1Click();
    // "Uppdatera", also the unattended modes' work: the saved update without
    // the wizard's window. False, with the reason, when it did not run or
    // rows failed.
    bool miUpdateMottagClick(bool unattended, QString* error);
    // "Inställningar...": the wizard, the settings saved, the import run.
    void miImportMottagClick();
    void miImportMottagAlternativeClick();
    void miImportMottagNoSaveClick();
    // The right and a saved record set up for the update.
    bool RecipientUpdateReady() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The handlers that only the command table and the window's own files
    // reach, by the area of their file.
    // --- start-up and shutdown (form1_startup.cpp) ---------------------------
    void FormShow();
    void FormDestroy();
    void StartPlugins();
    void StopPlugins();
    void TranslateCaptions();
    bool debugFlag() const { return debug_; }
    // --- timers (form1_timers.cpp) ---------------------------------------------
    // Aims timHour at the next full hour (from 23:00 on, the next midnight)
    // plus this workstation's spread.
    void ArmHourTimer();
    // Reminders and automatic check-in; true when either did something.
    bool RunTimedJobs();
    void timExternalFilesTimer();
    // Runs timExternalFiles at the external files' seconds; stopped when they are 0.
    void startExternalFilesTimer();
    void SpeedButton1Click();
    void SpeedButton2Click();
    // "Anonymisera arkivet", after the click toggled its check mark: asks
    // before switching on, stores the switch, anonymises what is due.
    void miAnonymizeArchiveClick();
    // --- about, online update and Wi-Fi (form1.cpp, form1_update.cpp, form1_wifi.cpp)
    // "&Om...".
    void Om1Click();
    void Uppdateraonline1Click();
    void Wifi1Click();
    // --- mail and alert settings (form1_mail.cpp) ----------------------------------
    // "Avisering...": the alert settings; on OK the info panel's "Avisera"
    // labels follow the address and number fields they name.
    void miAlertSettingsClick();
    void showAlertLabels();
    // --- small menu commands (form1_misc.cpp) -----------------------------------
    void Avsluta1Click();
    // "Innehåll...": the help file; "Manual(pdf)...": the file of the item's hint.
    void miHelpClick();
    void miManualClick();
    void miRCOM5Click();
    // Opening "&Verktyg": the maintenance items for the tables this database has.
    void Verktyg1Click();
    // Shift, Ctrl and the right button on "&Hämta": the list's query text.
    // True when the press was that one.
    bool btGetMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // "Tidigare besök": the earlier visits of the current row's person.
    void btOldClick();
    // --- records commands (form1_records.cpp) ---------------------------------
    // "Ta bort tom datum...": the purge of checked-out visits up to a date.
    void Tabort1Click();
    // "Ta bort markerad besökare": every row of the current row's person.
    void Tabortpost1Click();
    // "&Inställningar...": the general settings, applied at once on OK.
    void Instllningar1Click();
    // "Ersätt...": one field's values over many rows, or a special function.
    void ndradataflt1Click();
    // Whether the event export is there.
    bool ExportAvailable() const;
    // --- event export (form1_export.cpp) -----------------------------------------
    // Every field of the current row, empty values kept.
    QString RowExportRecord() const;
    // "Exportera": the current row as the button's kind.
    void btExClick();
    // The drop-down's kind becomes the button's, which then exports.
    void miExEditClick(int kind);
    // "Skapa exportfiler...": the chosen layouts for the row or the whole list.
    void Exporteradata1Click();
    // "Exportfiler...": the export layouts.
    void miExportEventDataSettingsClick();
    // Datafält "Besökare..." and "Mottagare...": the tables' own columns,
    // their captions and visibility.
    void miDataFieldsBesokareClick();
    void miDataFieldsMottagClick();
    // --- recipient import (form1_recipientimport.cpp) ------------------------------
    // The saved settings record and the alternative one, from the ini file.
    void loadRecipientImportSettings();

    QToolBar* tbMain = nullptr;
    QSplitter* splitMain = nullptr; // list area | the info panel
    QTimer* timExecuteParam = nullptr; // runs an unattended mode once
    QTimer* timHour = nullptr;
    QTimer* timIdle = nullptr;
    QTimer* timExternalFiles = nullptr;
    QTimer* timReaderEventCooldown = nullptr;
    QLabel* laAutoUpdate = nullptr; // the idle countdown's seconds left
    QToolButton* btOld = nullptr; // "Tidigare besök" in the visitor section
    VisitListArea* listArea_ = nullptr;
    VisitRoad* road_ = nullptr;
    InfoPanel* infoPanel_ = nullptr;
    PrinterButtonBar* printerBar_ = nullptr;
    ReportCommands* reports_ = nullptr;
    PhotoCommands* photos_ = nullptr;
    void connectMiscCommands();
    void connectMailCommands();
    GroupCommands* groups_ = nullptr;
    void connectRoadCommands();
    void connectRecordCommands();
    void connectExportCommands();
    // Archive (or reactivate) checked-out visits up to (from) a picked date, or the whole list.
    void archiveCommand(bool archive, bool wholeList);
    void takeGeneralSettings(const QMap<QString, QString>& values);
    void createCheckMenus();
    struct Private;
    std::unique_ptr<Private> d;

    void createComponents();
    void createTimerControls();
    void createMenus();
    void createRecipientImportMenu(QMenu* data);
    bool runRecipientImport(bool update, bool emptyFirst, bool unattended, QString* error);
    void recipientSettingsCommand(int variant);
    void stage(const QString& text);
    void requestTerminate(int code);
    void fail(const QString& message, int code);
    // The steps of FormCreate, in their order.
    void beginStartup();
    void makeProgramPicture();
    void showDataPage();
    bool programFolderReachable();
    bool openKeyAndSettingsFiles();
    void logIn();
    void applyDbRulesAndCaption();
    void showStartStatusWindow();
    void findManualAndHelp();
    void readWorkstationSettings();
    bool openDatabase();
    // What the desk takes from an open database: the settings connection,
    // the rule columns and the rule editor's fields.
    void connectDatabaseServices();
    void readListSettings();
    void readImageLanguageSettings();
    void readWifiAndReminderSettings();
    void readDatabaseFeatures();
    void startPluginsAndRights();
    void showInfoPagesAndIdleRefresh();
    void selectMode();
    void endInteractively();
    void readStartupSettings();
    void readReaderSettings();
    void readPrintingSettings();
    void readFilterSettings();
    void readColumnSettings();
    void readImageSettings();
    void readGeneralSettings();
    void applyPanelSizes();
    void writeCloseGroup();
    void writeGroup(const QString& group);

    QString argumentText_;
    QPixmap logo_;
    bool argumentTextSet_ = false;
    bool debug_ = false;
    bool startupComplete_ = false;
    bool terminateRequested_ = false;
    bool closing_ = false;
    bool shownOnce_ = false;
    int exitCode_ = 0;
};

// The one main window of the process; nullptr before it is created and after
// it is gone.
TForm1* Form1();

// One character per person field of PersonFieldsInOrder, "0" for a field the
// visible data fields command switched off; empty at start, kept until the
// program ends.
extern QString VisibleFieldFlags;
