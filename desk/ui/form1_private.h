#pragma once
// The main window's own state that its area files share.
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <QUrl>

#include <memory>
#include <optional>

#include "desk/deskwindow.h"
#include "desk/ui/form1.h"
#include "desk/ui/housekeepingwiring.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/photocommands.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/toolservices.h"
#include "records/ui/earliervisitsdialog.h"

struct TForm1::Private {
    // The command table: each command's menu item, tool button or control.
    std::array<QPointer<QObject>, kCommandCount> commands;
    std::array<bool, kCommandCount> enabledBeforeLogout {};
    // The states written while held (CommandStateHold), by command.
    std::array<std::optional<bool>, kCommandCount> heldEnabled {};
    int commandStatesHeld = 0;
    // The data layer's status and progress messages, shown in the desk's windows.
    std::unique_ptr<ProgressHooks> progressWindows;
    ProgressHooks* previousProgress = nullptr;
    // The rooms the road calls: the caller's, or the window's own.
    std::unique_ptr<RoadServices> ownRoad;
    RoadServices* roadServices = nullptr;
    // The rooms the report and capture commands call, likewise.
    std::unique_ptr<ToolServices> ownTools;
    ToolServices* toolServices = nullptr;

    // Start-up.
    bool halted = false; // the start-up stopped (nothing after it runs)
    bool unattended = false; // a command-line mode: nobody to ask
    bool newInstallation = false; // this start made the settings file
    std::function<bool(const QUrl&)> openUrl; // the desktop's handler unless a test sets one
    QString manualPath; // "Manual(pdf)..." opens it
    QString helpFile; // the local copy of the help file, empty without one
    bool alertSystem = true; // the alert settings replace the older mail settings
    bool autoJobMenus = true;
    bool suppressAlert = false;
    bool canSkipAlert = false;
    bool debugTools = false;
    bool translatorMode = false;
    bool readersOpen = false;
    QString visitFieldCaptions; // field=caption TAB record of the visit table

    // Features found at start.
    bool areasInUse = false;
    QString areaSettings;
    bool canonPlugin = false, canonPrPlugin = false, canonEosPlugin = false, ePadPlugin = false;
    bool adamRunning = false;
    bool rcoM5Available = false;
    bool readerPlugin = false;

    // "Tidigare besök": the list layout and printer chosen last in this run.
    EarlierVisitsChoice earlierVisits;

    // The housekeeping lists' desk and commands, with the "Larmlista" button.
    std::unique_ptr<HousekeepingWiring> housekeeping;

    // The Tags of the four info sections (0 expanded) and the attachment view style.
    int sectionTag[4] = { 0, 0, 0, 0 };
    int attachView = 0;
};
