/*
 * Builds the main window with its menus, tool bar, timers and panels, and answers the rest of the
 * desk through the DeskWindow and DeskHooks calls. Commands live in a table indexed by Command:
 * registerCommand fills it, and finding, enabling and showing a command go through it. The order
 * of construction counts, since the panels attach to the menus and to the list made before them.
 * Command states are parked at two times, during a CommandStateHold and between logout and login,
 * and are put back afterwards.
 */
#include "desk/ui/form1.h"
#include "desk/ui/generalnotes.h"
#include "desk/ui/groupcommands.h"
#include "desk/ui/roadwiring.h"
#include "desk/ui/toolbarmnemonics.h"
#include "desk/ui/form1_private.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "access/areas.h"
#include "data/dbmodule.h"
#include "data/visitlog.h"
#include "desk/commandrights.h"
#include "desk/ui/deskcommands.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/printerbuttonbar.h"
#include "desk/ui/visitroad.h"
#include "foundation/records.h"
#include "desk/commandstates.h"
#include "desk/desksettings.h"
#include "desk/rights.h"
#include "data/dataset.h"
#include "data/visitstatus.h"
#include "data/visittabs.h"
#include "foundation/datetimevalue.h"
#include "foundation/ui/aboutbox.h"
#include "desk/ui/form1_visitimport.h"
#include "desk/entry.h"
#include "desk/loginstate.h"
#include "foundation/logfile.h"
#include "foundation/prompt.h"
#include "notify/readerplugin.h"
#include "foundation/ui/progresswindow.h"
#include "foundation/ui/statuswindow.h"

namespace {

// Set by the constructor and cleared by the destructor, but only if it still points to the window
// being destroyed.
TForm1* theForm = nullptr;

// A menu's commands: objectName and caption. The caption "-" makes a
// separator; a name on it lets the start-up show or hide it.
struct CommandEntry {
    // Empty for an entry that nothing needs to find again, such as a plain separator; it then gets
    // no place in the command table.
    std::optional<Command> command;
    const char16_t* caption;
};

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
        // The menu made the action as its own child; from here on the window owns it, and the menu
        // only shows it.
        action->setParent(form);
        if (entry.command)
            form->registerCommand(*entry.command, action);
    }
}

// A tool button's icon with a greyed, faded picture for the disabled state,
// so a command that is off looks off whatever the style draws.
QIcon toolIcon(const QStyle* style, QStyle::StandardPixmap which)
{
    const QIcon base = style->standardIcon(which);
    QIcon icon;
    for (int size : { 16, 24, 32 }) {
        const QPixmap normal = base.pixmap(size, size);
        icon.addPixmap(normal, QIcon::Normal);
        // In this format each pixel is one QRgb whose colour is not multiplied by its alpha, so
        // the loop below can set the two independently.
        QImage grey = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                // Maps the grey into the upper half of the range: black becomes 128 and white 255,
                // so no dark lines remain.
                const int g = 128 + qGray(line[x]) / 2;
                // Two fifths of the old alpha: an opaque pixel goes from 255 to 102, and a
                // transparent one stays transparent.
                line[x] = qRgba(g, g, g, qAlpha(line[x]) * 2 / 5);
            }
        }
        icon.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
    }
    return icon;
}

// The status and progress messages of the data layer (schema changes,
// moves, imports, replacements) in the desk's status and progress windows.
class ProgressWindows : public ProgressHooks {
public:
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

// Null before a window is built and after it is gone, so a caller has to allow for that.
TForm1* Form1()
{
    return theForm;
}

// Services passed in remain the caller's and must outlive the window; for a null one the window
// makes its own and keeps it in d. Both pointers are settled before createComponents, which hands
// the road services on to VisitRoad.
TForm1::TForm1(QWidget* parent, RoadServices* road, ToolServices* tools)
    : QMainWindow(parent)
    , d(std::make_unique<Private>())
{
    if (!road) {
        d->ownRoad = std::make_unique<RoadServices>();
        road = d->ownRoad.get();
    }
    d->roadServices = road;
    if (!tools) {
        d->ownTools = std::make_unique<ToolServices>(this);
        tools = d->ownTools.get();
    }
    d->toolServices = tools;
    setObjectName(QStringLiteral("Form1"));
    theForm = this;
    DataHooks::installDesk(this);
    d->progressWindows = std::make_unique<ProgressWindows>();
    // The hooks found here are kept, so that the destructor can put them back.
    d->previousProgress = DataHooks::installProgress(d->progressWindows.get());
    createComponents();
    createTimerControls();
}

TForm1::~TForm1()
{
    // The input hook goes first: the teardown below sends events of its own.
    delete findChild<QObject*>(QStringLiteral("IdleInputWatch"), Qt::FindDirectChildrenOnly);
    FormDestroy();
    RoadWiring::uninstall();
    // The child widgets are deleted later, by the base class, when d is already gone. The list
    // area is therefore cut loose while the window is still whole.
    listArea_->detach();
    // Another window may have installed its own hooks since; those must stay.
    if (&DataHooks::desk() == static_cast<DeskHooks*>(this))
        DataHooks::installDesk(nullptr);
    // The progress hooks are owned by d and die with it, so a pointer left installed would dangle.
    if (&DataHooks::progress() == d->progressWindows.get())
        DataHooks::installProgress(d->previousProgress);
    if (theForm == this)
        theForm = nullptr;
}

// createMenus has to come first: it makes tbMain and the commands that the printer bar, the
// connect calls and the mnemonics use. The list area comes before the road, the info panel and the
// group commands, which all take it as an argument.
void TForm1::createComponents()
{
    resize(800, 600);
    createMenus();

    timExecuteParam = new QTimer(this);
    timExecuteParam->setObjectName(QStringLiteral("timExecuteParam"));
    timExecuteParam->setSingleShot(true);
    // One shot 100 ms after a start; the handler does not come round again unless the timer is
    // started anew.
    timExecuteParam->setInterval(100);
    connect(timExecuteParam, &QTimer::timeout, this, &TForm1::timExecuteParamTimer);
    // As children of the window the timers are deleted with it.
    for (QTimer** timer : { &timHour, &timIdle, &timExternalFiles, &timReaderEventCooldown }) {
        *timer = new QTimer(this);
    }
    timHour->setObjectName(QStringLiteral("timHour"));
    // 3,600,000 ms, one hour.
    timHour->setInterval(60 * 60 * 1000);
    connect(timHour, &QTimer::timeout, this, &TForm1::timHourTimer);
    timIdle->setObjectName(QStringLiteral("timIdle"));
    timExternalFiles->setObjectName(QStringLiteral("timExternalFiles"));
    timReaderEventCooldown->setObjectName(QStringLiteral("timReaderEventCooldown"));
    // No interval is set here. A new QTimer has 0, which startReaderCooldown takes as no cool-down
    // at all.
    timReaderEventCooldown->setSingleShot(true);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("paMain"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    splitMain = new QSplitter(Qt::Horizontal, central);
    splitMain->setObjectName(QStringLiteral("splitMain"));
    // Neither side can be dragged shut, so the list and the info panel cannot be lost by a slip of
    // the mouse.
    splitMain->setChildrenCollapsible(false);
    listArea_ = new VisitListArea(this);
    road_ = new VisitRoad(this, listArea_, *d->roadServices);
    printerBar_ = new PrinterButtonBar(this, tbMain, road_);
    connectRoadCommands();
    connectRecordCommands();
    connectExportCommands();
    createCheckMenus();
    // The info panel keeps its stored width; the list gives way (its bars clip).
    listArea_->widget()->setMinimumWidth(320);
    splitMain->addWidget(listArea_->widget());
    infoPanel_ = new InfoPanel(this, listArea_);
    groups_ = new GroupCommands(this, listArea_, road_);
    groups_->createControls();
    connectMiscCommands();
    connectMailCommands();
    splitMain->addWidget(infoPanel_->widget());
    // With 1 against 0, width gained when the window grows goes to the list.
    splitMain->setStretchFactor(0, 1);
    splitMain->setStretchFactor(1, 0);
    layout->addWidget(splitMain);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    new ToolBarMnemonics(tbMain, menuBar());
}

// Makes and registers the commands first and connects them last, because command() finds only what
// has been registered. A command added to a menu without an entry in the table cannot be enabled,
// hidden or connected by its name.
void TForm1::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = bar->addMenu(QStringLiteral("&Arkiv"));
    file->setObjectName(QStringLiteral("Arkiv1"));
    // In a caption "&" marks the letter to press with Alt, and "&&" shows a single ampersand, as
    // in "Packa && reparera".
    addCommands(this, file,
        { { Command::Databas1, u"Databasanslutning..." }, { Command::Packa1, u"Packa && reparera" },
            { Command::Skrivutlista1, u"Skriv ut &lista..." }, { std::nullopt, u"-" },
            { Command::Anvndare1, u"Användare..." }, { Command::Behrighet1, u"Behörighet..." },
            { Command::miChangePassword, u"Byt lösenord..." }, { Command::Loggaut1, u"Logga ut" }, { std::nullopt, u"-" },
            { Command::Avsluta1, u"&Avsluta" } });

    QMenu* data = bar->addMenu(QStringLiteral("&Data"));
    data->setObjectName(QStringLiteral("Data1"));
    addCommands(this, data,
        { { Command::Mottagare1, u"&Mottagare..." }, { Command::renden1, u"Ä&renden..." },
            { Command::miDataFields, u"Datafält..." }, { Command::miPersonAlertMainSep, u"-" },
            { Command::miPersonAlertMain, u"Personstatus..." }, { std::nullopt, u"-" },
            { Command::Utcheckning1, u"Checka ut flera besökare..." }, { Command::Tabort1, u"Ta bort besökare..." },
            { Command::Flyttagamlabesktilltidigare1, u"Registerstädning..." }, { std::nullopt, u"-" },
            { Command::miImportVisits, u"Importera..." },
            { Command::miImportVisitsSettings, u"Importera besök inställningar..." },
            { Command::miImportTervalon, u"Importera data från Tervalon..." }, { std::nullopt, u"-" },
            { Command::Exporteradata1, u"Skapa exportfiler..." } });
    // Menu entries stand in the order they are added, so moving this call would move what it adds.
    createRecipientImportMenu(data);
    QMenu* archive = data->addMenu(QStringLiteral("Arkivera"));
    // menuAction is the submenu's own entry in the menu above it; registered, it lets the whole
    // submenu be enabled or hidden as one command.
    registerCommand(Command::miArchive, archive->menuAction());
    addCommands(this, archive,
        { { Command::Arkivera1, u"Arkivera..." }, { Command::Arkiveraallailistan1, u"Arkivera alla i listan" } });
    QMenu* activate = data->addMenu(QStringLiteral("Aktivera"));
    registerCommand(Command::miActivate, activate->menuAction());
    addCommands(this, activate,
        { { Command::Aktiveratomdatum1, u"Aktivera t.o.m. datum..." },
            { Command::Aktiveraallailistan1, u"Aktivera alla i listan" } });

    QMenu* options = bar->addMenu(QStringLiteral("A&lternativ"));
    options->setObjectName(QStringLiteral("Alternativ1"));
    addCommands(this, options,
        { { Command::Instllningar1, u"&Inställningar..." }, { Command::Utskrift1, u"&Utskrift..." },
            { Command::Fotosignatur2, u"&Bildimport..." }, { Command::Epostinstllningar1, u"&Epost..." },
            { Command::miAlertSettings, u"Avisering..." }, { Command::miExportEventDataSettings, u"Exportfiler..." },
            { std::nullopt, u"-" }, { Command::Lsare1, u"Sök med &läsare..." },
            { Command::Lsareplugininstllningar1, u"Läsare plugin..." }, { Command::miIOUnits, u"I/O-enheter..." },
            { Command::miRcoM5, u"RCO M5..." }, { Command::miAlarmSettings, u"Larmlista..." },
            { Command::miAutoSepJobs, u"-" }, { Command::miAutoCheckoutSettings, u"Checka ut automatiskt..." },
            { Command::miAutoArchiveSettings, u"Arkivera automatiskt..." },
            { Command::miAnonymizeArchive, u"Anonymisera arkivet" }, { std::nullopt, u"-" } });
    // The options bought apart: guest Wi-Fi and, added by the report
    // commands, the SMS template.
    QMenu* optionals = options->addMenu(QStringLiteral("Tillval"));
    registerCommand(Command::miOptionals, optionals->menuAction());
    addCommands(this, optionals, { { Command::miWiFi, u"Wifi..." } });
    // Checkable, so these entries can show a tick for on and off.
    command(Command::miAnonymizeArchive)->setCheckable(true);
    command(Command::miWiFi)->setCheckable(true);

    QMenu* tools = bar->addMenu(QStringLiteral("&Verktyg"));
    tools->setObjectName(QStringLiteral("Verktyg1"));
    addCommands(this, tools,
        { { Command::LayoutEditor1, u"LayoutEditor..." }, { Command::Rapporter2, u"Rapporter..." },
            { Command::Statistik1, u"Statistik..." }, { Command::Dagensbeskare1, u"Besökare incheckade viss period..." },
            { Command::ndradataflt1, u"Ersätt datafältvärde globalt..." }, { std::nullopt, u"-" },
            { Command::miSystemMantinance, u"&Systemunderhåll" } });

    QMenu* help = bar->addMenu(QStringLiteral("&Hjälp"));
    help->setObjectName(QStringLiteral("Hjlp1"));
    addCommands(this, help,
        { { Command::Innehll1, u"Innehåll..." }, { Command::miManual, u"Manual(pdf)..." }, { Command::sepHelp, u"-" },
            { Command::Uppdateraonline1, u"Uppdatera online..." }, { std::nullopt, u"-" }, { Command::Om1, u"&Om..." } });

    tbMain = addToolBar(QStringLiteral("Verktygsfält"));
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto tool = [this](Command command, const QString& caption, QStyle::StandardPixmap icon) {
        QAction* action = tbMain->addAction(toolIcon(style(), icon), caption);
        registerCommand(command, action);
        return action;
    };
    // Separators are registered like buttons, so that each can be hidden together with the buttons
    // it sets apart.
    const auto separator = [this](Command command) { registerCommand(command, tbMain->addSeparator()); };
    tool(Command::spNew, QStringLiteral("&Ny"), QStyle::SP_FileIcon);
    tool(Command::spEdit, QStringLiteral("&Ändra"), QStyle::SP_FileDialogDetailedView);
    tool(Command::spNewVisit, QStringLiteral("&Återbesök"), QStyle::SP_BrowserReload);
    tool(Command::spGroup, QStringLiteral("Grupp"), QStyle::SP_DirIcon);
    separator(Command::sepGroup);
    tool(Command::spCheckIn, QStringLiteral("&In"), QStyle::SP_ArrowRight);
    tool(Command::spCheckUt, QStringLiteral("&Ut"), QStyle::SP_ArrowLeft);
    separator(Command::sepCheck);
    tool(Command::spPrint, QStringLiteral("Skriv ut"), QStyle::SP_DialogSaveButton);
    tool(Command::btPreview, QStringLiteral("Granska"), QStyle::SP_FileDialogContentsView);
    separator(Command::sepPrint);
    tool(Command::btAktuellt, QStringLiteral("&Visa"), QStyle::SP_FileDialogListView);
    tool(Command::btReport, QStringLiteral("Rapport"), QStyle::SP_FileDialogInfoView);
    tool(Command::btImport, QStringLiteral("Importera"), QStyle::SP_DialogOpenButton);
    separator(Command::sepAreaApprove);
    tool(Command::btAreaApprove, QStringLiteral("Godkänn"), QStyle::SP_DialogApplyButton);
    separator(Command::sepWiFi);
    tool(Command::btWiFi, QStringLiteral("WiFi"), QStyle::SP_DriveNetIcon);
    separator(Command::sepEx);
    tool(Command::btEx, QStringLiteral("Exportera"), QStyle::SP_ArrowUp);
    tool(Command::btIO, QStringLiteral("I/O"), QStyle::SP_ComputerIcon);

    // Shown by the start-up when their feature is there.
    for (Command hidden : { Command::spGroup, Command::sepGroup, Command::sepAreaApprove, Command::btAreaApprove,
             Command::sepWiFi, Command::btWiFi, Command::sepEx, Command::btEx, Command::btIO, Command::miIOUnits,
             Command::miRcoM5, Command::Lsareplugininstllningar1, Command::miImportTervalon, Command::Innehll1,
             Command::miManual, Command::sepHelp, Command::miPersonAlertMain, Command::miPersonAlertMainSep })
        setCommandVisible(hidden, false);

    connect(command(Command::Avsluta1), &QAction::triggered, this, &TForm1::Avsluta1Click);
    connect(command(Command::miPersonAlertMain), &QAction::triggered, this,
        &TForm1::miPersonStatusClick);
    // The login and rights handlers are free functions that take the window, hence the lambdas
    // around them.
    connect(command(Command::Loggaut1), &QAction::triggered, this, [this] { Loggaut1Click(*this); });
    connect(
        command(Command::Anvndare1), &QAction::triggered, this, [this] { Anvndare1Click(*this); });
    connect(command(Command::miChangePassword), &QAction::triggered, this,
        [this] { miChangePasswordClick(*this); });
    connect(
        command(Command::Behrighet1), &QAction::triggered, this, [this] { Behrighet1Click(*this); });
    connect(command(Command::Om1), &QAction::triggered, this, &TForm1::Om1Click);
    connect(command(Command::Uppdateraonline1), &QAction::triggered, this, &TForm1::Uppdateraonline1Click);
    connect(command(Command::Databas1), &QAction::triggered, this, &TForm1::Databas1Click);
    connect(command(Command::miWiFi), &QAction::triggered, this, &TForm1::Wifi1Click);
}

void TForm1::connectRoadCommands()
{
    VisitRoad* road = road_;
    // With road as the context object the connection ends when road is deleted, so the captured
    // pointer is not used after that.
    connect(command(Command::spNew), &QAction::triggered, road, [road] { road->NewRegistration(QString()); });
    connect(command(Command::spEdit), &QAction::triggered, road, [this, road] {
        // Asks commandEnabled and not the action: during a hold the state last set is only parked,
        // and the action still shows the old one.
        if (commandEnabled(Command::spEdit))
            road->EditCurrentVisit();
    });
    connect(command(Command::spNewVisit), &QAction::triggered, road, &VisitRoad::spNewVisitClick);
    connect(command(Command::spCheckIn), &QAction::triggered, road, &VisitRoad::spCheckInClick);
    connect(command(Command::spCheckUt), &QAction::triggered, road, &VisitRoad::spCheckUtClick);
    connect(command(Command::spPrint), &QAction::triggered, printerBar_, [this] { printerBar_->spPrintClick(0); });
    connect(command(Command::Utskrift1), &QAction::triggered, printerBar_, [this] { printerBar_->Utskrift1Click(); });
    // Asks the system for the keys held at this moment, not for those of the last event handled;
    // Shift changes what the command is told to do.
    connect(command(Command::Lsare1), &QAction::triggered, this,
        [this] { Lsare1Click(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier)); });
    // "Läsare plugin...": the reader plug-in's own settings over the visit fields' captions.
    connect(command(Command::Lsareplugininstllningar1), &QAction::triggered, this, [] {
        QString error;
        // A false without a reason is passed over in silence; only a stated error is shown.
        if (!ImportPostPluginSettings(nullptr, &error) && !error.isEmpty())
            InfoBox(error);
    });
    connect(command(Command::btPreview), &QAction::triggered, road, [road] { road->btPreviewClick(0); });
    connect(command(Command::Skrivutlista1), &QAction::triggered, road, &VisitRoad::Skrivutlista1Click);
    // The window owns the timer, but what the end of the cool-down means is the road's affair.
    connect(timReaderEventCooldown, &QTimer::timeout, road, &VisitRoad::endReaderCooldown);
}

// Turns a reader's place in the stored list into its settings and passes the code on to the road,
// together with the settings of the readers that share its port.
void TForm1::HandleReaderRead(const QString& code, int readerIndex)
{
    // The reader list: name=settings entries, the settings a ";" key=value list.
    const QStringList readers = DeskSettings().readers.split(u'\t', Qt::SkipEmptyParts);
    // A place outside the stored list has no settings to act on, so the read is dropped without a
    // message.
    if (readerIndex < 0 || readerIndex >= readers.size())
        return;
    // Splits at the first "=" only: "A=Comport=3;B=1" gives "Comport=3;B=1". Without any "="
    // indexOf is -1 and the whole entry is kept.
    const auto settingsOf = [](const QString& entry) { return entry.mid(entry.indexOf(u'=') + 1); };
    const QString settings = settingsOf(readers.at(readerIndex));
    const int port = GetDelimitedValue(QStringLiteral("Comport"), settings, QStringLiteral(";")).toInt();
    QStringList peers;
    // Text that is no number gives port 0. Such a reader gets no peers; otherwise all readers
    // without a port would count as sharing one.
    if (port > 0) {
        for (const QString& entry : readers) {
            // The reader itself matches too, so with a port set the peers include its own
            // settings.
            if (GetDelimitedValue(QStringLiteral("Comport"), settingsOf(entry), QStringLiteral(";")).toInt() == port)
                peers << settingsOf(entry);
        }
    }
    road_->HandleReaderRead(code, settings, peers.join(u'\t'));
}

// The control registered last under a command is the one found afterwards. The object name is set
// from the command as well, so the control can also be found by name.
void TForm1::registerCommand(Command command, QObject* control)
{
    control->setObjectName(CommandName(command));
    d->commands[static_cast<int>(command)] = control;
}

QAction* TForm1::command(Command command) const
{
    // Null when nothing is registered, and also when the control is a widget and not an action;
    // commandEnabled, setCommandEnabled and setCommandVisible handle both kinds.
    return qobject_cast<QAction*>(d->commands[static_cast<int>(command)].data());
}

// --- DeskWindow ------------------------------------------------------------------

bool TForm1::commandEnabled(Command command) const
{
    QObject* control = d->commands[static_cast<int>(command)];
    // During a hold the state last asked for counts, although the control does not show it yet.
    if (const std::optional<bool>& held = d->heldEnabled[static_cast<int>(command)]; held && control)
        return *held;
    if (auto* action = qobject_cast<QAction*>(control))
        return action->isEnabled();
    if (auto* widget = qobject_cast<QWidget*>(control))
        return widget->isEnabled();
    // A command without a control counts as disabled.
    return false;
}

// Sets the state at once, or parks it while a hold is open. Callers need not know which, since
// commandEnabled reads the parked state as well.
void TForm1::setCommandEnabled(Command command, bool on)
{
    QObject* control = d->commands[static_cast<int>(command)];
    if (d->commandStatesHeld > 0) {
        // A later call overwrites an earlier one, so however often a state flips during the hold,
        // the control gets just the last.
        if (control)
            d->heldEnabled[static_cast<int>(command)] = on;
        return;
    }
    if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(on);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(on);
}

// Holds may nest: each one raises the counter, and only the end of the outermost writes the parked
// states to the controls. The window has to outlive the hold.
TForm1::CommandStateHold::CommandStateHold(TForm1* window) : window_(window)
{
    ++window_->d->commandStatesHeld;
}

TForm1::CommandStateHold::~CommandStateHold()
{
    Private& d = *window_->d;
    if (--d.commandStatesHeld > 0)
        return;
    // In the commands' order; a control's state the same as before is no change.
    for (int i = 0; i < kCommandCount; ++i) {
        // exchange empties the slot while reading it, so the next hold starts clean. The counter
        // is 0 by now, so setCommandEnabled reaches the control instead of parking the state
        // again.
        if (const std::optional<bool> held = std::exchange(d.heldEnabled[i], std::nullopt))
            window_->setCommandEnabled(static_cast<Command>(i), *held);
    }
}

// Visibility is not held back: it changes at once, even during a CommandStateHold. A command
// without a control is passed over.
void TForm1::setCommandVisible(Command command, bool on)
{
    QObject* control = d->commands[static_cast<int>(command)];
    if (auto* action = qobject_cast<QAction*>(control))
        action->setVisible(on);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setVisible(on);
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
    return VisitImportWiring::ready();
}
bool TForm1::recipientImportForUpdates() const
{
    return RecipientUpdateReady();
}
void TForm1::fetchVisitList()
{
    listArea_->btGetClick();
}
void TForm1::updateCommandStates()
{
    UpdateCommandStates();
}

// Gathers the current row, the tab, the rights and the settings into one set of inputs and leaves
// the decisions to ApplyCommandStates. Call it after anything that changes one of these, such as a
// login.
void TForm1::UpdateCommandStates()
{
    const Dataset* visits = listArea_->visits();
    CommandStateInputs in;
    in.open = visits && visits->isActive();
    // A list that is not open counts as empty too, and the order of the test keeps a null visits
    // from being read.
    in.empty = !in.open || visits->isEmpty();
    in.rowStatus = in.open ? VisitStatusOfRow(*visits) : QStringLiteral("0");
    // Without a current row the fields below keep their defaults.
    if (in.open && !in.empty) {
        in.status = visits->text(QStringLiteral("Status"));
        in.checkIn = visits->text(QStringLiteral("CheckIn"));
        in.checkOut = visits->text(QStringLiteral("CheckUt"));
        in.validTo = visits->text(QStringLiteral("Gilttom"));
        in.areaId = visits->text(QStringLiteral("AreaID")).toInt();
        in.areaApproveMotId = visits->text(QStringLiteral("AreaApproveMotID"));
    }
    in.allTab = IsCurrentTab(QStringLiteral("Alla"));
    in.archiveTab = IsCurrentTab(QStringLiteral("Arkiv"));
    in.nowText = NowText();
    in.areasInUse = areasInUse();
    // Looked up only when areas are in use and the visit has one; a blank AreaID reads as 0 and is
    // left out.
    in.areaHasResponsible
        = in.areasInUse && in.areaId > 0 && AreaHasResponsible(in.areaId);
    in.canApproveVisits = in.areasInUse && HasRight(QStringLiteral("Godkänna besök"));
    in.signaturesCaptured = DeskSettings().signatureMethod != 4;
    // createComponents makes the info panel after the list area and the road, so an update that
    // early must do without it.
    in.personBlocked = infoPanel_ && infoPanel_->personBlocked();
    in.filterHasText = listArea_->filterHasText();
    const QAction* wifi = command(Command::btWiFi);
    in.wifiVisible = wifi && wifi->isVisible();
    // The rights are passed in as a function, so ApplyCommandStates decides at which point they
    // are laid over the states.
    ApplyCommandStates(in, *this, [](DeskWindow& window) { ApplyRightsToCommands(window); });
    syncReportButtons();
}

void TForm1::Om1Click()
{
    // No information text: the box shows the program file's date instead.
    ShowAbout(QString(), QString(), QString::fromLatin1(kVersionText), QString(), true, logo_);
}

QString TForm1::visitFieldCaptions() const
{
    return d->visitFieldCaptions;
}

// Hides the rows and the pages and turns the commands off until resumeVisitList. The two calls
// must come in pairs: a second suspend without a resume between would save the disabled states
// over the real ones.
void TForm1::suspendVisitList()
{
    // Stored while the rows are still shown; resumeVisitList restores the widths once they are
    // back.
    listArea_->StoreGridColumnWidths();
    listArea_->setRowsShown(false);
    infoPanel_->setPagesShown(false);
    // Nobody is logged in: no command may act until someone is.
    for (int i = 0; i < kCommandCount; ++i) {
        const auto command = static_cast<Command>(i);
        // Read before the line below turns the command off, or every command would be remembered
        // as disabled.
        d->enabledBeforeLogout[i] = commandEnabled(command);
        // Quitting keeps its state, so a user who could leave the program still can while nobody
        // is logged in.
        if (command != Command::Avsluta1)
            setCommandEnabled(command, false);
    }
}

// Undoes suspendVisitList. The states it puts back date from the previous user's session, so the
// caller has to apply the new user's rights afterwards, as Loggaut1Click does.
void TForm1::resumeVisitList()
{
    infoPanel_->setPagesShown(true);
    listArea_->setRowsShown(true);
    listArea_->RestoreGridColumnWidths();
    // What the start-up found stands again; the new user's rights and the row follow.
    for (int i = 0; i < kCommandCount; ++i)
        setCommandEnabled(static_cast<Command>(i), d->enabledBeforeLogout[i]);
}

void TForm1::writeLogEvent(int event)
{
    // Login events concern no visit, hence the null row. Without a connected database the event is
    // dropped and nothing is said.
    if (frmDbLite() && frmDbLite()->isConnected())
        WriteLog(event, nullptr);
}

void TForm1::setWindowCaption()
{
    const LoginState& login = CurrentLogin();
    // The first-use account and the Windows-user mode have no display name of their own.
    const QString user = login.displayName.trimmed().isEmpty() ? login.userName : login.displayName;
    setWindowTitle(Prompt::applicationTitle() + u' ' + QString::fromLatin1(kVersionText) + QStringLiteral(" ( ")
        + user + QStringLiteral(" )"));
}

// --- DeskHooks -----------------------------------------------------------------------

QString TForm1::currentUserName()
{
    return CurrentLogin().userName;
}

SqlStatement TForm1::userDbRules()
{
    return UserDbRulesStatement();
}

void TForm1::bindVisitDataSource(Dataset* visits)
{
    listArea_->BindVisitList(visits);
}

void TForm1::showAddressTab()
{
    infoPanel_->setPageVisible(InfoPage::Address, true);
}

void TForm1::showGeneralNotes(const QList<GeneralNoteItem>& items)
{
    infoPanel_->generalNotes()->showGeneralNotes(items);
}

void TForm1::hideNotesPanel()
{
    infoPanel_->hideNotesPanel();
}

GeneralNotesList* TForm1::generalNotes() const
{
    // Null until the info panel exists; showGeneralNotes has no such test and needs the panel in
    // place.
    return infoPanel_ ? infoPanel_->generalNotes() : nullptr;
}

QWidget* TForm1::toolBarButton(const QAction* action) const
{
    // widgetForAction only looks the action up but takes a non-const pointer, hence the cast. The
    // answer is null for a null action and for one that is not on the tool bar.
    return action ? tbMain->widgetForAction(const_cast<QAction*>(action)) : nullptr;
}

void TForm1::addToolBarAction(QAction* action)
{
    tbMain->addAction(action);
}

// Tells whether the timer was running, so that a caller can restart it only if it had been on.
bool TForm1::stopExternalFilesTimer()
{
    const bool wasRunning = timExternalFiles->isActive();
    timExternalFiles->stop();
    return wasRunning;
}

void TForm1::restartExternalFilesTimer()
{
    // Runs with the interval set before and counts it from the beginning, not from where the timer
    // was stopped.
    timExternalFiles->start();
}

// False means that no cool-down is set and none was started, so endReaderCooldown will not be
// called by the timer.
bool TForm1::startReaderCooldown()
{
    if (timReaderEventCooldown->interval() <= 0)
        return false;
    // Starting a timer that is already running begins its time anew, so a repeated call stretches
    // the cool-down.
    timReaderEventCooldown->start();
    return true;
}

void TForm1::stopReaderCooldown()
{
    // A stopped timer does not fire, so the road's endReaderCooldown does not follow from this.
    timReaderEventCooldown->stop();
}

void TForm1::postQuit()
{
    // Queued, so the caller's work finishes before the quit takes effect. It also holds when asked
    // before the message loop runs, where a direct quit would be lost.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TForm1::endProgram()
{
    // An exit code set earlier is kept as the first reason; only 0 is replaced by DatabaseFailed.
    requestTerminate(exitCode_ != 0 ? exitCode_ : DeskExit::DatabaseFailed);
    d->halted = true;
}

void TForm1::databaseDamaged(const QString& text)
{
    // Only tells the user; ending the program is left to endProgram.
    MsgBox(text, MB_OK | MB_ICONERROR);
}
