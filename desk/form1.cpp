/*
 * Builds the main window and connects it to the layers that call back into it. The constructor
 * registers the window, its progress windows and its info panel refresh as hooks, then creates the
 * timers, menus, toolbar and panels; the destructor gives the hooks back. Commands are QActions
 * found by object name, so code that shows, hides or connects them needs the name and no pointer.
 * The other methods answer the window and data interfaces, mostly by passing the call to the
 * private part, the installed services or the login state.
 */
#include "form1.h"
#include "form1_private.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/dbmodule.h"
#include "data/visitlog.h"
#include "desk/deskcommands.h"
#include "desk/deskservices.h"
#include "desk/entry.h"
#include "desk/loginstate.h"
#include "foundation/logfile.h"
#include "foundation/prompt.h"
#include "foundation/ui/progresswindow.h"
#include "foundation/ui/statuswindow.h"

namespace {

// Set in the constructor and cleared in the destructor, so Form1() answers nullptr before and
// after the window's life. The pointer owns nothing.
TForm1* theForm = nullptr;

// A menu's commands: objectName and caption. The caption "-" makes a
// separator; a name on it lets the start-up show or hide it.
struct CommandEntry {
    // Becomes the action's object name, the key command() finds it by. Empty for a separator that
    // nothing looks up.
    const char* name;
    // UTF-16, so that å, ä and ö arrive unchanged. One "&" marks the access key and "&&" shows a
    // single ampersand, as in "Packa && reparera".
    const char16_t* caption;
};

// Appends the entries in the order given. Separators are actions as well, so a named one can be
// looked up and hidden like a command.
void addCommands(TForm1* form, QMenu* menu, std::initializer_list<CommandEntry> entries)
{
    for (const CommandEntry& entry : entries) {
        const QString caption = QString::fromUtf16(entry.caption);
        QAction* action = nullptr;
        if (caption == u"-") {
            action = menu->addSeparator();
        } else {
            action = menu->addAction(caption);
        }
        // The menu made itself the parent; moving the action to the form ties its life to the
        // window. The menu goes on showing it, as a widget's action list does not depend on the
        // parent.
        action->setParent(form);
        if (entry.name && *entry.name)
            action->setObjectName(QString::fromLatin1(entry.name));
    }
}

// The status and progress messages of the data layer (schema changes,
// moves, imports, replacements) in the desk's status and progress windows.
class ProgressWindows : public ProgressHooks {
public:
    // Each override hands its call to a global function and keeps no state of its own, so the
    // windows behind them are shared with code that calls those functions directly.
    void showStatus(const QString& text) override { ShowStatus(text); }
    void showStatusTimed(const QString& text, int milliseconds) override
    {
        ShowStatusTimed(text, milliseconds);
    }
    void closeStatus() override { CloseStatus(); }
    void progressStart(const QString& title, int maximum) override { ProgressStart(title, maximum); }
    void progressStep() override { ProgressStep(); }
    void progressClose() override { ProgressClose(); }
};

} // namespace

TForm1* Form1()
{
    return theForm;
}

// The order matters. The command adapter comes before createComponents(), because createMenus()
// hides commands through it. The window pointer and the hooks are also in place by then, so code
// that runs while the widgets are built, such as CreateVisitListArea(), can already reach them.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("Form1"));
    theForm = this;
    d->commands = std::make_unique<WidgetDeskWindow>(this);
    DataHooks::installDesk(this);
    d->progressWindows = std::make_unique<ProgressWindows>();
    // The hook gets a plain pointer while d keeps the ownership. What was installed before is
    // remembered for the destructor to put back.
    d->previousProgress = DataHooks::installProgress(d->progressWindows.get());
    d->infoPanel = std::make_unique<InfoPanelRefresh>(this);
    d->previousListServices = ListAreaHooks::install(d->infoPanel.get());
    createComponents();
}

// Gives a hook back only while it is still this window's: one that was installed later by someone
// else stays. All this happens in the body, before the members are destroyed, so no hook is left
// pointing into d once its objects are gone.
TForm1::~TForm1()
{
    // Runs first, while the hooks are still installed and the widgets still exist.
    FormDestroy();
    // The cast compares the address of the window's DeskHooks part, which in a class with several
    // bases need not be the address of the window itself.
    if (&DataHooks::desk() == static_cast<DeskHooks*>(this))
        DataHooks::installDesk(nullptr);
    if (&DataHooks::progress() == d->progressWindows.get())
        DataHooks::installProgress(d->previousProgress);
    if (&ListAreaHooks::services() == d->infoPanel.get())
        ListAreaHooks::install(d->previousListServices);
    if (theForm == this)
        theForm = nullptr;
}

// Puts the list area on the left and the info panel on the right of a splitter, under the menus
// and the toolbar. The timers get names and settings here but are not started. Everything has a Qt
// parent, so the window deletes it.
void TForm1::createComponents()
{
    resize(800, 600);
    createMenus();

    timExecuteParam = new QTimer(this);
    timExecuteParam->setObjectName(QStringLiteral("timExecuteParam"));
    // Single shot: each start runs the handler once, 100 ms later, from the message loop.
    timExecuteParam->setSingleShot(true);
    timExecuteParam->setInterval(100);
    connect(timExecuteParam, &QTimer::timeout, this, &TForm1::timExecuteParamTimer);
    // Goes through the addresses of the members, so the four pointers are filled here and may be
    // used only below this loop.
    for (QTimer** timer : { &timHour, &timIdle, &timExternalFiles, &timReaderEventCooldown }) {
        *timer = new QTimer(this);
    }
    timHour->setObjectName(QStringLiteral("timHour"));
    timHour->setInterval(60 * 60 * 1000);
    connect(timHour, &QTimer::timeout, this, &TForm1::timHourTimer);
    timIdle->setObjectName(QStringLiteral("timIdle"));
    timExternalFiles->setObjectName(QStringLiteral("timExternalFiles"));
    timReaderEventCooldown->setObjectName(QStringLiteral("timReaderEventCooldown"));
    timReaderEventCooldown->setSingleShot(true);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("paMain"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    splitMain = new QSplitter(Qt::Horizontal, central);
    splitMain->setObjectName(QStringLiteral("splitMain"));
    // Dragging the handle can then not fold either side away to nothing.
    splitMain->setChildrenCollapsible(false);
    QWidget* listArea = CreateVisitListArea();
    // May be nullptr; the info panel is then the only part of the splitter.
    if (listArea) {
        // The info panel keeps its stored width; the list gives way (its bars clip).
        listArea->setMinimumWidth(320);
        splitMain->addWidget(listArea);
    }
    createInfoPanel();
    splitMain->addWidget(paRight);
    // Stretch factors go by position: the list, added first, takes the extra width when the window
    // grows, and the info panel keeps its own. Adding them in the other order would swap the
    // roles.
    splitMain->setStretchFactor(0, 1);
    splitMain->setStretchFactor(1, 0);
    layout->addWidget(splitMain);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
}

// The object names are what other code relies on: the hiding and connecting at the end of this
// method look commands up by them, and command() answers nullptr for a name that is not there.
// Renaming an entry therefore means renaming its uses, while a caption can change freely. The
// lookups must stay below the lines that create the actions.
void TForm1::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = bar->addMenu(QStringLiteral("&Arkiv"));
    file->setObjectName(QStringLiteral("Arkiv1"));
    addCommands(this, file,
        { { "Databas1", u"&Databas..." }, { "Packa1", u"Packa && reparera" }, { "", u"-" },
            { "Anvndare1", u"Användare..." }, { "Behrighet1", u"Behörighet..." },
            { "miChangePassword", u"Byt lösenord..." }, { "Loggaut1", u"Logga ut" }, { "", u"-" },
            { "Avsluta1", u"&Avsluta" } });

    QMenu* data = bar->addMenu(QStringLiteral("&Data"));
    data->setObjectName(QStringLiteral("Data1"));
    addCommands(this, data,
        { { "Mottagare1", u"&Mottagare..." }, { "renden1", u"Ä&renden..." },
            { "miDataFields", u"Datafält..." }, { "miPersonAlertMainSep", u"-" },
            { "miPersonAlertMain", u"Personstatus..." }, { "", u"-" },
            { "Utcheckning1", u"Checka ut flera besökare..." }, { "Tabort1", u"Ta bort besökare..." },
            { "Flyttagamlabesktilltidigare1", u"Registerstädning..." }, { "", u"-" },
            { "miImportVisits", u"Importera..." },
            { "miImportVisitsSettings", u"Importera besök inställningar..." },
            { "miUpdateMottag", u"Uppdatera" }, { "miImportMottag", u"Inställningar..." },
            { "miImportTervalon", u"Importera data från Tervalon..." }, { "", u"-" },
            { "Exporteradata1", u"Skapa exportfiler..." } });
    QMenu* archive = data->addMenu(QStringLiteral("Arkivera"));
    // A submenu is shown in its parent menu by an action of its own. Naming that action lets
    // command() find it, so the whole submenu can be hidden or disabled like a single entry.
    archive->menuAction()->setObjectName(QStringLiteral("miArchive"));
    addCommands(this, archive,
        { { "Arkivera1", u"Arkivera..." }, { "Arkiveraallailistan1", u"Arkivera alla i listan" } });
    QMenu* activate = data->addMenu(QStringLiteral("Aktivera"));
    activate->menuAction()->setObjectName(QStringLiteral("miActivate"));
    addCommands(this, activate,
        { { "Aktiveratomdatum1", u"Aktivera t.o.m. datum..." },
            { "Aktiveraallailistan1", u"Aktivera alla i listan" } });

    QMenu* options = bar->addMenu(QStringLiteral("A&lternativ"));
    options->setObjectName(QStringLiteral("Alternativ1"));
    addCommands(this, options,
        { { "Instllningar1", u"&Inställningar..." }, { "Utskrift1", u"&Utskrift..." },
            { "Fotosignatur2", u"&Bildimport..." }, { "Epostinstllningar1", u"&Epost..." },
            { "miAlertSettings", u"Avisering..." }, { "miExportEventDataSettings", u"Exportfiler..." },
            { "", u"-" }, { "Lsare1", u"Sök med &läsare..." },
            { "Lsareplugininstllningar1", u"Läsare plugin..." }, { "miIOUnits", u"I/O-enheter..." },
            { "miRcoM5", u"RCO M5..." }, { "miWiFi", u"WiFi" }, { "miAlarmSettings", u"Larmlista..." },
            { "miAutoSepJobs", u"-" }, { "miAutoCheckoutSettings", u"Checka ut automatiskt..." },
            { "miAutoArchiveSettings", u"Arkivera automatiskt..." },
            { "miAnonymizeArchive", u"Anonymisera arkivet" }, { "", u"-" }, { "miOptionals", u"Tillval..." },
            { "miSystemMantinance", u"Systemunderhåll..." } });
    // Both names come from the list just added, so the lookup finds them and needs no test. A
    // checkable action flips its mark at each click.
    command(QStringLiteral("miAnonymizeArchive"))->setCheckable(true);
    command(QStringLiteral("miWiFi"))->setCheckable(true);

    QMenu* tools = bar->addMenu(QStringLiteral("&Verktyg"));
    tools->setObjectName(QStringLiteral("Verktyg1"));
    addCommands(this, tools,
        { { "LayoutEditor1", u"LayoutEditor..." }, { "Rapporter2", u"Rapporter..." },
            { "Statistik1", u"Statistik..." }, { "Dagensbeskare1", u"Besökare incheckade viss period..." },
            { "ndradataflt1", u"Ersätt datafältvärde globalt..." } });

    QMenu* help = bar->addMenu(QStringLiteral("&Hjälp"));
    help->setObjectName(QStringLiteral("Hjlp1"));
    addCommands(this, help,
        { { "Innehll1", u"Innehåll..." }, { "miManual", u"Manual(pdf)..." }, { "sepHelp", u"-" },
            { "Uppdateraonline1", u"Uppdatera online..." }, { "", u"-" }, { "Om1", u"&Om..." } });

    tbMain = addToolBar(QStringLiteral("Verktygsfält"));
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Makes a button whose name is looked up just like a menu entry's. Toolbar and menus share one
    // set of names, since command() searches the whole window; a name used twice would reach only
    // one of the two actions.
    const auto tool = [this](const char* name, const QString& caption, QStyle::StandardPixmap icon) {
        QAction* action = tbMain->addAction(style()->standardIcon(icon), caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // Named, so that a separator can disappear together with its group: "sepWiFi" is hidden below
    // along with "btWiFi".
    const auto separator = [this](const char* name) {
        QAction* action = tbMain->addSeparator();
        action->setObjectName(QString::fromLatin1(name));
    };
    tool("spNew", QStringLiteral("&Ny"), QStyle::SP_FileIcon);
    tool("spEdit", QStringLiteral("&Ändra"), QStyle::SP_FileDialogDetailedView);
    tool("spNewVisit", QStringLiteral("&Återbesök"), QStyle::SP_BrowserReload);
    tool("spGroup", QStringLiteral("Grupp"), QStyle::SP_DirIcon);
    separator("sepGroup");
    tool("spCheckIn", QStringLiteral("&In"), QStyle::SP_ArrowRight);
    tool("spCheckUt", QStringLiteral("&Ut"), QStyle::SP_ArrowLeft);
    separator("sepCheck");
    tool("spPrint", QStringLiteral("Skriv ut"), QStyle::SP_DialogSaveButton);
    tool("btPreview", QStringLiteral("Granska"), QStyle::SP_FileDialogContentsView);
    separator("sepPrint");
    tool("btAktuellt", QStringLiteral("&Visa"), QStyle::SP_FileDialogListView);
    tool("btReport", QStringLiteral("Rapport"), QStyle::SP_FileDialogInfoView);
    tool("btImport", QStringLiteral("Importera"), QStyle::SP_DialogOpenButton);
    separator("sepAreaApprove");
    tool("btAreaApprove", QStringLiteral("Godkänn"), QStyle::SP_DialogApplyButton);
    separator("sepWiFi");
    tool("btWiFi", QStringLiteral("WiFi"), QStyle::SP_DriveNetIcon);
    separator("sepEx");
    tool("btEx", QStringLiteral("Exportera"), QStyle::SP_ArrowUp);
    tool("btIO", QStringLiteral("I/O"), QStyle::SP_ComputerIcon);

    // Shown by the start-up when their feature is there.
    for (const char* hidden : { "spGroup", "sepGroup", "sepAreaApprove", "btAreaApprove", "sepWiFi", "btWiFi",
             "sepEx", "btEx", "btIO", "miIOUnits", "miRcoM5", "Lsareplugininstllningar1", "miImportTervalon",
             "Innehll1", "miManual", "sepHelp", "miPersonAlertMain", "miPersonAlertMainSep" })
        setCommandVisible(QString::fromLatin1(hidden), false);

    // Goes through the window's close event, as the title bar's close button does.
    connect(command(QStringLiteral("Avsluta1")), &QAction::triggered, this, &QWidget::close);
    connect(command(QStringLiteral("miPersonAlertMain")), &QAction::triggered, this,
        &TForm1::miPersonStatusClick);
    // The handler is a free function that gets the window as its argument, hence the lambda.
    // Naming this window as the context ends the connection when the window goes.
    connect(command(QStringLiteral("Loggaut1")), &QAction::triggered, this, [this] { Loggaut1Click(*this); });
    connect(
        command(QStringLiteral("Anvndare1")), &QAction::triggered, this, [this] { Anvndare1Click(*this); });
    connect(command(QStringLiteral("miChangePassword")), &QAction::triggered, this,
        [this] { miChangePasswordClick(*this); });
    connect(
        command(QStringLiteral("Behrighet1")), &QAction::triggered, this, [this] { Behrighet1Click(*this); });
}

// Builds the right side as a vertical splitter: the tabs above and the notes below. The local
// helpers page and section create a named widget, put it in place and return it for the member
// that keeps it. Widgets are owned by their Qt parents.
void TForm1::createInfoPanel()
{
    paRight = new QWidget(this);
    paRight->setObjectName(QStringLiteral("paRight"));
    auto* rightLayout = new QVBoxLayout(paRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    splitNotes = new QSplitter(Qt::Vertical, paRight);
    splitNotes->setObjectName(QStringLiteral("splitNotes"));
    splitNotes->setChildrenCollapsible(false);
    rightLayout->addWidget(splitNotes);

    pcInfo = new QTabWidget(splitNotes);
    pcInfo->setObjectName(QStringLiteral("pcInfo"));
    // The pages appear in the order of these calls. The object name serves lookups; the caption is
    // only what the tab shows.
    const auto page = [this](const char* name, const QString& caption) {
        auto* sheet = new QWidget(pcInfo);
        sheet->setObjectName(QString::fromLatin1(name));
        pcInfo->addTab(sheet, caption);
        return sheet;
    };
    tsInfo = page("tsInfo", QStringLiteral("Info"));
    tsNotes = page("tsNotes", QStringLiteral("Anteckningar"));
    tsImage = page("tsImage", QStringLiteral("Foto"));
    tsAttachments = page("tsAttachments", QStringLiteral("Bilagor"));
    tsAdr = page("tsAdr", QStringLiteral("Adress"));

    auto* scroll = new QScrollArea(tsInfo);
    scroll->setObjectName(QStringLiteral("scInfo"));
    // The body follows the width of the view, and scrolling starts when the sections need more
    // room than there is.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* infoBody = new QWidget(scroll);
    auto* infoLayout = new QVBoxLayout(infoBody);
    infoLayout->setContentsMargins(4, 4, 4, 4);
    // Adds a box with a bold heading as its first row; later content goes into the box's layout
    // below it. The heading is named after the box, so "paBesokare" gets "paBesokareCaption". The
    // helper refers to local variables of this method and must not outlive it.
    const auto section = [&](const char* name, const QString& caption) {
        auto* box = new QWidget(infoBody);
        box->setObjectName(QString::fromLatin1(name));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        auto* header = new QLabel(caption, box);
        header->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
        QFont font = header->font();
        font.setBold(true);
        header->setFont(font);
        header->setStyleSheet(QStringLiteral("background: palette(midlight); padding: 3px;"));
        boxLayout->addWidget(header);
        infoLayout->addWidget(box);
        return box;
    };
    paBesokare = section("paBesokare", QStringLiteral("Besökare"));
    imPersonAlert = new QLabel(paBesokare);
    imPersonAlert->setObjectName(QStringLiteral("imPersonAlert"));
    imPersonAlert->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    // Starts hidden. A hidden widget takes no room in the layout, so the section closes up until
    // the warning is shown.
    imPersonAlert->hide();
    paBesokare->layout()->addWidget(imPersonAlert);
    paMottagare = section("paMottagare", QStringLiteral("Mottagare"));
    paStatusInfo = section("paStatusInfo", QStringLiteral("Status"));
    paAreaInfo = section("paAreaInfo", QStringLiteral("Område"));
    paAreaInfo->hide();
    // Takes the spare height, which keeps the sections together at the top instead of spreading
    // them over the page.
    infoLayout->addStretch(1);
    scroll->setWidget(infoBody);
    auto* infoPageLayout = new QVBoxLayout(tsInfo);
    infoPageLayout->setContentsMargins(0, 0, 0, 0);
    infoPageLayout->addWidget(scroll);

    lvAttachment = new QTreeWidget(tsAttachments);
    lvAttachment->setObjectName(QStringLiteral("lvAttachment"));
    lvAttachment->setHeaderLabels({ QStringLiteral("Filnamn"), QStringLiteral("Senast ändrad"),
        QStringLiteral("Typ"), QStringLiteral("Storlek") });
    lvAttachment->setRootIsDecorated(false);
    auto* attachLayout = new QVBoxLayout(tsAttachments);
    attachLayout->setContentsMargins(0, 0, 0, 0);
    attachLayout->addWidget(lvAttachment);

    paNotesOuter = new QWidget(splitNotes);
    paNotesOuter->setObjectName(QStringLiteral("paNotesOuter"));
    auto* notesLayout = new QVBoxLayout(paNotesOuter);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    lvNote = new QTreeWidget(paNotesOuter);
    lvNote->setObjectName(QStringLiteral("lvNote"));
    lvNote->setHeaderHidden(true);
    lvNote->setRootIsDecorated(false);
    lvNote->setColumnCount(2);
    lvNote->addTopLevelItem(new QTreeWidgetItem(QStringList { QStringLiteral("Ny notering") }));
    notesLayout->addWidget(lvNote);
    // Both widgets were created with the splitter as parent and so are in it already. Adding them
    // again moves each to the end, which settles the order the stretch factors count on: tabs at
    // 0, notes at 1.
    splitNotes->addWidget(pcInfo);
    splitNotes->addWidget(paNotesOuter);
    splitNotes->setStretchFactor(0, 1);
    splitNotes->setStretchFactor(1, 0);
    // Sets only the width, 283 pixels; the height is passed back as it was.
    paRight->resize(283, paRight->height());
}

// The search goes through all descendants of the window. An empty name is caught first, because
// findChild takes a null name as "any" and would answer with an arbitrary action, while an empty
// one could match an unnamed separator.
QAction* TForm1::command(const QString& name) const
{
    return name.isEmpty() ? nullptr : findChild<QAction*>(name);
}

// --- DeskWindow ------------------------------------------------------------------

bool TForm1::commandEnabled(const QString& name) const
{
    return d->commands->commandEnabled(name);
}
void TForm1::setCommandEnabled(const QString& name, bool on)
{
    d->commands->setCommandEnabled(name, on);
}
void TForm1::setCommandVisible(const QString& name, bool on)
{
    d->commands->setCommandVisible(name, on);
}
bool TForm1::areasInUse() const
{
    return d->areasInUse;
}
bool TForm1::hasAntIdVisit() const
{
    return HasAntIdVisit;
}
bool TForm1::visitImportSetUp() const
{
    // Asked of the installed services at each call and not remembered, so the answer follows a
    // change of services or of their state.
    return DeskServiceHooks::services().VisitImportReady();
}
bool TForm1::recipientImportForUpdates() const
{
    return DeskServiceHooks::services().RecipientUpdateReady();
}
void TForm1::fetchVisitList()
{
    // Calls the click handler itself, so a fetch started by code takes the same path as one
    // started by the user.
    btGetClick();
}
void TForm1::updateCommandStates()
{
    UpdateCommandStates();
}

QString TForm1::visitFieldCaptions() const
{
    return d->visitFieldCaptions;
}

// Stores the widths first, before the panel is hidden and the layout changes. resumeVisitList()
// undoes the steps in reverse order: the panel comes back, then the widths are applied.
void TForm1::suspendVisitList()
{
    StoreGridColumnWidths();
    pcInfo->hide();
}

void TForm1::resumeVisitList()
{
    pcInfo->show();
    RestoreGridColumnWidths();
}

void TForm1::writeLogEvent(int event)
{
    // Without a database object or an open connection the event is dropped silently, so this may
    // be called at any stage of login and logout.
    if (frmDbLite() && frmDbLite()->isConnected())
        WriteLog(event, nullptr);
}

// Reads the login at the moment of the call, so it has to be called again when another user logs
// in. A title "Desk", version "7.1" and user "Reception" give "Desk 7.1 ( Reception )".
void TForm1::setWindowCaption()
{
    setWindowTitle(Prompt::applicationTitle() + u' ' + QString::fromLatin1(kVersionText)
        + QStringLiteral(" ( ") + CurrentLogin().displayName + QStringLiteral(" )"));
}

// --- DeskHooks -----------------------------------------------------------------------

QString TForm1::currentUserName()
{
    return CurrentLogin().userName;
}

void TForm1::bindVisitDataSource(Dataset* visits)
{
    BindVisitList(visits);
}

void TForm1::showAddressTab()
{
    // The tab bar wants a position, which is looked up from the page, so the tabs can be reordered
    // without touching this line.
    pcInfo->setTabVisible(pcInfo->indexOf(tsAdr), true);
}

void TForm1::hideNotesPanel()
{
    // The splitter gives the freed height to the tabs above.
    paNotesOuter->hide();
}

void TForm1::postQuit()
{
    // Queued, so the quit runs only when control is back in the message loop. The caller finishes
    // its own work first, and a quit asked for before the loop has started is not lost.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TForm1::endProgram()
{
    // An exit code that is already set wins: 4 stays 4, while 0 becomes DatabaseFailed, which is
    // 2, so this end is not reported as a success.
    requestTerminate(exitCode_ != 0 ? exitCode_ : DeskExit::DatabaseFailed);
    d->halted = true;
}
