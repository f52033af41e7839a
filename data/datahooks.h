#pragma once
// The calls the data module makes into rooms built above it or beside it.
//
// The data layer never includes the desk, the dialogs of the maintenance
// subsystem or the access-control code; it declares here what it needs of
// them, each interface as small as its owner's services, and the owner
// installs an implementation at start-up. Until then the defaults answer
// neutrally (nothing shown, nothing bound, features off), so the data layer
// runs on its own in tests and unattended modes. Messages to the user do not
// come through here: the routines hand them back to their callers
// (dataoutcome.h), which show them through the prompter.
//
// User-interface thread only, like the calls that use them.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

#include "data/sqlstatement.h"

class Dataset;

// One line of the main window's list of general notes.
struct GeneralNoteItem {
    QString caption;     // the note text; empty for the line where a new note is typed
    QString lastChange;  // the note's change time as text, empty when unknown
    int imageIndex = -1; // the note's ID_Ant; -1 for the new-note line
};

// The main window and the login state (the desk).
class DeskHooks {
public:
    virtual ~DeskHooks() = default;
    // The logged-in user's name; empty before login.
    virtual QString currentUserName() { return QString(); }
    // The logged-in user's database rules as a condition over the visit
    // table, values bound; empty for none.
    virtual SqlStatement userDbRules() { return SqlStatement(); }
    // The four stamp texts (created, created by, changed, changed by) bound to
    // the visit data source, or all four unbound.
    virtual void bindStampTexts(bool bound) { Q_UNUSED(bound) }
    virtual void rebuildVisitorInfoLabels() { }
    virtual void showAddressTab() { }
    // The grid's data source now shows this dataset.
    virtual void bindVisitDataSource(Dataset* visits) { Q_UNUSED(visits) }
    virtual void setPackMenuVisible(bool visible) { Q_UNUSED(visible) }
    // Replaces the notes list with these lines, top first, and fits its columns.
    virtual void showGeneralNotes(const QList<GeneralNoteItem>& items) { Q_UNUSED(items) }
    // Hides the notes panel and its splitter (a database without visit notes).
    virtual void hideNotesPanel() { }
    virtual void closeMainWindow() { }
    virtual void postQuit() { }
    // Ends the program at once (the user cancelled at a question that offers no way on).
    virtual void endProgram() { }
    // A database file was found damaged (once per file, from the event loop:
    // the statement that found it may run in a transaction or on a worker
    // thread). The desk tells the user; without it nothing is shown, the
    // damage stays in DatabaseDamage() and every write is refused with it.
    virtual void databaseDamaged(const QString& text) { Q_UNUSED(text) }
};

// The status and progress windows (foundation/ui).
class ProgressHooks {
public:
    virtual ~ProgressHooks() = default;
    virtual void showStatus(const QString& text) { Q_UNUSED(text) }
    // The self-closing status window (a notice such as "000042 flyttad till tidigare").
    virtual void showStatusTimed(const QString& text, int milliseconds) { Q_UNUSED(text) Q_UNUSED(milliseconds) }
    virtual void closeStatus() { }
    virtual void progressStart(const QString& title, int maximum) { Q_UNUSED(title) Q_UNUSED(maximum) }
    virtual void progressStep() { }
    virtual void progressClose() { }
};

// The services of the records subsystem the data module calls: the
// recipient register form.
class RecordsServices {
public:
    virtual ~RecordsServices() = default;
    // Creates the register form once; later calls do nothing.
    virtual void createRecipientRegister() { }
    // Binds the register's data source to the recipient list.
    virtual void bindRecipientRegister(Dataset* recipients) { Q_UNUSED(recipients) }
};

// The services of the access-control subsystem the data module calls.
class AccessControlServices {
public:
    virtual ~AccessControlServices() = default;
    virtual bool areasInUse() { return false; }
    virtual bool rcoM5LinkAvailable() { return false; }
    // Creates the access-control link table on the connection; true when created.
    virtual bool createRcoM5Table(const QSqlDatabase& connection)
    {
        Q_UNUSED(connection)
        return false;
    }
};

// The services of the maintenance subsystem the data module calls.
class MaintenanceServices {
public:
    virtual ~MaintenanceServices() = default;
    // The modal "Problem med databasanslutning" dialog: it runs reconnect at
    // once and on every retry; true when it ends with the connection back.
    // What the reopening has to tell the user comes back in the messages the
    // dialog passes. With seconds above 0 it counts down. Without the dialog
    // the reconnect is tried once, as the dialog would do first.
    virtual bool showDbConnectionLost(const std::function<bool(QStringList* messages)>& reconnect, int seconds)
    {
        Q_UNUSED(seconds)
        return reconnect && reconnect(nullptr);
    }
    // The modal network-lost dialog; true when the program file is reachable again.
    virtual bool showNetworkConnectionLost() { return true; }
    virtual bool programFileReachable() { return true; }
};

// The opening of the two lists of the data module, owned by the list routines
// of the data layer. Without them, the lists open with their design statements.
class ListOpeners {
public:
    virtual ~ListOpeners() = default;
    // Rebuilds the visit list without keeping column widths and without an
    // extra visit; false with the error text when it cannot be opened.
    virtual bool buildVisitList(QString* error);
    virtual bool openRecipientList(QString* error);
};

namespace DataHooks {

DeskHooks& desk();
ProgressHooks& progress();
RecordsServices& records();
AccessControlServices& accessControl();
MaintenanceServices& maintenance();
ListOpeners& lists();

// Not owned; nullptr restores the neutral default. Each returns the previous one.
DeskHooks* installDesk(DeskHooks* hooks);
ProgressHooks* installProgress(ProgressHooks* hooks);
RecordsServices* installRecords(RecordsServices* services);
AccessControlServices* installAccessControl(AccessControlServices* services);
MaintenanceServices* installMaintenance(MaintenanceServices* services);
ListOpeners* installLists(ListOpeners* openers);

} // namespace DataHooks
