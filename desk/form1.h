#pragma once
// The main window TForm1: the only form created at start. Its start-up,
// FormCreate, runs right after it is built (login, settings, database,
// plug-ins, the choice between an interactive run and an unattended mode);
// closing it writes the logout event and the "Close" settings.
//
// The handlers keep their component names and are split by area:
//   form1.cpp            components (menus, tool bar, panels), the DeskWindow
//                        and DeskHooks seams
//   form1_startup.cpp    FormCreate, FormShow, FormClose, plug-ins, the mode runner
//   form1_settings.cpp   the settings reads of the start-up and SaveSettings
//   form1_personalert.cpp  the person status mark
//   form1_list.cpp, form1_filters.cpp  the visit list, tabs, grid, search and
//                        filters (the block "visit list area" below is theirs)
//
// User-interface thread only.
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include "data/datahooks.h"
#include "desk/deskwindow.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QPushButton;
class Dataset;
class VisitListArea;
class VisitListModel;

class TForm1 : public QMainWindow, public DeskWindow, public DeskHooks {
    Q_OBJECT

public:
    // Builds the components only; the start-up is FormCreate.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    static constexpr const char* kVersionText = "7.32";

    // --- start-up and shutdown (form1_startup.cpp) ---------------------------
    // The argument text (parameters joined by TAB); CommandLineParams(false)
    // unless set before FormCreate.
    void setArgumentText(const QString& text);
    QString argumentText() const { return argumentText_; }

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void StartPlugins();
    void StopPlugins();
    void TranslateCaptions();
    void timExecuteParamTimer();
    // The hourly jobs: started in the background, then the timer re-aimed.
    void timHourTimer();
    // Aims timHour at the next full hour (from 23:00 on, the next midnight).
    void ArmHourTimer();

    // The start-up asked the program to end (failed login, unreachable
    // program folder, database that could not be opened).
    bool terminateRequested() const { return terminateRequested_; }
    // What the process returns: 0, or non-zero when the start-up or an
    // unattended mode failed.
    int exitCode() const { return exitCode_; }
    bool startupComplete() const { return startupComplete_; }
    // The mode chosen by the start-up (0 for an interactive run).
    int selectedMode() const;
    bool debugFlag() const { return debug_; }

    // --- settings (form1_settings.cpp) -------------------------------------
    // groups: names separated by ";", empty for every group.
    void SaveSettings(const QString& groups);

    // --- person status (form1_personalert.cpp) --------------------------------
    bool ReadPersonAlert(const QString& personId, QString* record);
    void WritePersonAlert(const QString& personId, const QString& record);
    void ShowPersonAlert();
    void miPersonStatusClick();

    // --- DeskWindow ----------------------------------------------------------
    bool commandEnabled(const QString& name) const override;
    void setCommandEnabled(const QString& name, bool on) override;
    void setCommandVisible(const QString& name, bool on) override;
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

    // --- DeskHooks (the data module's calls) ---------------------------------
    QString currentUserName() override;
    void bindVisitDataSource(Dataset* visits) override;
    void showAddressTab() override;
    void hideNotesPanel() override;
    void closeMainWindow() override { close(); }
    void postQuit() override;
    void endProgram() override;

    // A command (menu item or tool button) by component name; nullptr when none.
    QAction* command(const QString& name) const;

    // --- components of the shell (form1.cpp) ------------------------------------
    QToolBar* tbMain = nullptr;
    QSplitter* splitMain = nullptr;       // list area | paRight
    QWidget* paRight = nullptr;           // the info panel
    QSplitter* splitNotes = nullptr;      // pcInfo over paNotesOuter
    QTabWidget* pcInfo = nullptr;         // pages Info, Notes, Image, Attachments, Address
    QWidget* tsInfo = nullptr;
    QWidget* tsNotes = nullptr;
    QWidget* tsImage = nullptr;
    QWidget* tsAttachments = nullptr;
    QWidget* tsAdr = nullptr;
    QWidget* paBesokare = nullptr;        // visitor section of the info page
    QWidget* paMottagare = nullptr;       // recipient section
    QWidget* paStatusInfo = nullptr;      // status section
    QWidget* paAreaInfo = nullptr;        // area section
    QLabel* imPersonAlert = nullptr;      // the blocked-person warning
    QWidget* paNotesOuter = nullptr;
    QTreeWidget* lvNote = nullptr;        // general notes
    QTreeWidget* lvAttachment = nullptr;
    QTimer* timExecuteParam = nullptr;    // runs an unattended mode once
    QTimer* timHour = nullptr;
    QTimer* timIdle = nullptr;
    QTimer* timExternalFiles = nullptr;
    QTimer* timReaderEventCooldown = nullptr;

    // ============================================================================
    // Visit list area: tabs, grid, search and filters. Owned by form1_list*.cpp,
    // which declare here what they need; the shell calls only the members below
    // marked "shell calls".
    // ============================================================================

    // Shell calls: builds the list area's controls (tab control, grid, filter
    // bar, their menus and timers) as children of this window and returns the
    // widget to place at the left of the main splitter. Runs in the constructor.
    QWidget* CreateVisitListArea();

    QTabBar* tabActArc = nullptr;
    QStackedWidget* nbDataImport = nullptr; // page "Data" (the grid), page "Import"
    QTableView* DBGrid1 = nullptr;          // its toolTip is the sort field ("ID" setting)
    QWidget* paFilter = nullptr;
    QComboBox* cbFilter1 = nullptr;         // toolTip: the box's field ("Filter1".. settings)
    QComboBox* cbFilter2 = nullptr;
    QComboBox* cbFilter3 = nullptr;
    QPushButton* plFilter1 = nullptr;
    QPushButton* plFilter2 = nullptr;
    QPushButton* plFilter3 = nullptr;
    QLineEdit* edID = nullptr;
    QLineEdit* edAdvMot = nullptr;
    QPushButton* btPickMottag = nullptr;
    QPushButton* btClear = nullptr;
    QPushButton* btGet = nullptr;
    QMenu* pmFilter = nullptr;
    QAction* miAutoSearch = nullptr;        // "Sök direkt" ("Autosök" setting)
    QTimer* tiWaitFilter = nullptr;         // interval from "Direktsök paus"
    QTimer* timWaitMotFilter = nullptr;
    QMenu* pmDs1 = nullptr;                 // the grid's pop-up menu

    // Shell calls (start-up, commands, the rights and login seams).
    void btGetClick();
    void tabActArcChange();
    void UpdateCommandStates();
    void MarkSortColumn();
    void BuildFilterMenu();
    void StoreGridColumnWidths();
    bool RestoreGridColumnWidths();
    void BindVisitList(Dataset* visits);
    // The key of the active tab, and selecting a tab by key (unknown keys
    // select "Aktiva", else the first tab). The start-up selects the stored
    // tab before the database is open: the list is rebuilt only when it is.
    QString activeTabKey() const;
    void selectTabByKey(const QString& key);
    // The grid's column settings ("Kolumner"): applied at start-up, collected for the save.
    void applyColumnSettings(const QString& order, const QString& captions, const QString& hidden, const QString& widths);
    void collectColumnSettings(QString* order, QString* captions, QString* hidden, QString* widths);

    // The grid's model, and the group of the row under the cursor (0 for none).
    VisitListModel* visitListModel() const;
    int currentGroupId() const;

    // Tabs and grid (form1_list.cpp).
    void DBGrid1TitleClick(int column);
    void DBGrid1ColumnMoved(int logical, int oldVisual, int newVisual);
    bool DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void DS1DataChange();
    void DS1StateChange();
    void ppFlikarClick();
    void ppFlikarMouseEnter();
    void ppFlikarMouseLeave();
    void tabActArcDragDrop(const QPoint& at);
    void tabActArcResize();
    void Visadataflt1Click();
    void Packa1Click();
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Search and filters (form1_filters.cpp).
    void plFilter1xClick(QPushButton* button);
    void miAllFieldsClick(QAction* item);
    // False when the box shows no list (a period box picks a period instead).
    bool cbFilter1DropDown(QComboBox* box);
    void cbFilter1Select();
    bool cbFilter1KeyDown(int key);
    void cbFilter1Change();
    void RestartFilterTimer();
    void tiWaitFilterTimer();
    void miAutoSearchClick();
    void btClearClick();
    void UpdateClearButton();
    void paFilterResize();
    void edAdvMotChange();
    bool edAdvMotKeyDown(int key);
    void edAdvMotExit();
    void laAdvMotDblClick();
    void btPickMottagClick();
    void RestartRecipientFilterTimer();
    void timWaitMotFilterTimer();
    void RecipientPicked(const QString& id);
    void ApplyPickedRecipient();

    QMenu* miPeriod = nullptr;
    QMenu* miRecipients = nullptr;
    QAction* miAllFields = nullptr;
    QAction* Visadataflt1 = nullptr;        // "&Datafält..." of the grid's pop-up menu
    QLabel* laAdvMot = nullptr;
    QWidget* Panel3 = nullptr;              // the link "Flikar" after the last tab
    QWidget* ppFlikar = nullptr;
    QLabel* laFlikar = nullptr;
    QLabel* imFlikar = nullptr;
    QLabel* imFlikarHi = nullptr;
    QLabel* laFlikarOuter = nullptr;

private:
    VisitListArea* listArea_ = nullptr; // the list area's own state, a child of the window

public:
    // ============================================================================

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;

    void createComponents();
    void createMenus();
    void createInfoPanel();
    void stage(const QString& text);
    void requestTerminate(int code);
    void fail(const QString& message, int code);
    void selectMode();
    void endInteractively();
    void labelFilterButtons();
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
