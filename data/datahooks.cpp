/*
 * Keeps one replaceable implementation for each interface through which the data layer calls code
 * built above it, with a static default object behind each slot. The accessors in DataHooks choose
 * between slot and default at every call, so an installation takes effect at the next call, while
 * a reference kept from before still names the old object. The two list openers are working
 * defaults that open the lists with their design statements.
 */
#include "datahooks.h"

#include "dataset.h"
#include "dbmodule.h"

namespace {

DeskHooks defaultDesk;
ProgressHooks defaultProgress;
RecordsServices defaultRecords;
AccessControlServices defaultAccessControl;
MaintenanceServices defaultMaintenance;
ListOpeners defaultLists;

DeskHooks* deskHooks = nullptr;
ProgressHooks* progressHooks = nullptr;
RecordsServices* recordsServices = nullptr;
AccessControlServices* accessControlServices = nullptr;
MaintenanceServices* maintenanceServices = nullptr;
ListOpeners* listOpeners = nullptr;

template <typename T>
T* swapIn(T*& slot, T* value)
{
    // The former pointer goes back to the caller, who can install it again to undo the change; a
    // replaced object is not deleted here.
    T* previous = slot;
    slot = value;
    return previous;
}

// A list opened with its design statement.
bool openDesignStatement(Dataset& list, const QString& statement, QString* error)
{
    TfrmDbLite* module = frmDbLite();
    // Without the data module there is no connection to open on, and error is left untouched.
    if (!module)
        return false;
    if (list.open(module->ADOConnection1(), SqlStatement(AdaptSqlDialect(statement))))
        return true;
    if (error)
        *error = list.lastError();
    return false;
}

} // namespace

bool ListOpeners::buildVisitList(QString* error)
{
    TfrmDbLite* module = frmDbLite();
    // Set before the module is checked, so the text names this statement even when nothing could
    // be opened.
    LastSqlText = TfrmDbLite::kVisitListDesignSql;
    return module && openDesignStatement(module->Table1, TfrmDbLite::kVisitListDesignSql, error);
}

bool ListOpeners::openRecipientList(QString* error)
{
    TfrmDbLite* module = frmDbLite();
    LastSqlText = TfrmDbLite::kRecipientListDesignSql;
    return module && openDesignStatement(module->TMottag, TfrmDbLite::kRecipientListDesignSql, error);
}

namespace DataHooks {

DeskHooks& desk() { return deskHooks ? *deskHooks : defaultDesk; }
ProgressHooks& progress() { return progressHooks ? *progressHooks : defaultProgress; }
RecordsServices& records() { return recordsServices ? *recordsServices : defaultRecords; }
AccessControlServices& accessControl() { return accessControlServices ? *accessControlServices : defaultAccessControl; }
MaintenanceServices& maintenance() { return maintenanceServices ? *maintenanceServices : defaultMaintenance; }
ListOpeners& lists() { return listOpeners ? *listOpeners : defaultLists; }

DeskHooks* installDesk(DeskHooks* hooks) { return swapIn(deskHooks, hooks); }
ProgressHooks* installProgress(ProgressHooks* hooks) { return swapIn(progressHooks, hooks); }
RecordsServices* installRecords(RecordsServices* services) { return swapIn(recordsServices, services); }
AccessControlServices* installAccessControl(AccessControlServices* services)
{
    return swapIn(accessControlServices, services);
}
MaintenanceServices* installMaintenance(MaintenanceServices* services) { return swapIn(maintenanceServices, services); }
ListOpeners* installLists(ListOpeners* openers) { return swapIn(listOpeners, openers); }

} // namespace DataHooks
