#pragma once
// What the main window's start-up, shutdown and unattended modes call of the
// rooms built beside the desk: capture and signature-pad plug-ins, card
// readers, I/O modules, mail, access control and guest Wi-Fi, areas, event
// export and imports.
//
// Each room installs its implementation when it is built; until then the
// neutral defaults answer as an installation without that equipment would:
// nothing found, nothing configured. So the desk starts, runs and closes on a
// fresh data root with none of them present. A default never reports work as
// done: the jobs a mode runs fail with "... finns inte i denna version".
//
// User-interface thread only.
#include <QString>

class QSqlDatabase;

// The text of a command or job whose room this version does not have.
QString NotInThisVersion(const QString& what);

class DeskServices {
public:
    virtual ~DeskServices() = default;

    // --- imaging and capture: the device plug-ins in the plug-in folder --------
    // Called at start with the plug-in folder; true when the plug-in's files
    // are there (the capture settings then offer its method).
    virtual bool InitCanonPluginDll(const QString& pluginFolder)
    {
        Q_UNUSED(pluginFolder)
        return false;
    }
    virtual bool InitCanonPrPluginDll(const QString& pluginFolder)
    {
        Q_UNUSED(pluginFolder)
        return false;
    }
    virtual bool InitCanonEosPluginDll(const QString& pluginFolder)
    {
        Q_UNUSED(pluginFolder)
        return false;
    }
    virtual bool InitEPadPluginDll(const QString& pluginFolder)
    {
        Q_UNUSED(pluginFolder)
        return false;
    }
    virtual void FreeCanonPluginDll() { }
    virtual void FreeCanonPrPluginDll() { }
    virtual void FreeCanonEosPluginDll() { }
    virtual void FreeEPadPluginDll() { }

    // --- readers, I/O modules, mail -------------------------------------------
    // Opens the workstation's readers ("ComLäsare"); false with the error texts
    // (a TAB key=value record, reader = error) when one could not be opened.
    virtual bool OpenReaders(const QString& readerList, QString* errors)
    {
        Q_UNUSED(readerList)
        Q_UNUSED(errors)
        return true;
    }
    virtual bool InitImportPostPlugin() { return false; }
    virtual void CloseImportPostPlugin() { }
    // True when the I/O plug-in and its unit list are active.
    virtual bool InitAdamPluginDll() { return false; }
    virtual bool AdamEventExists(const QString& eventName, bool anyUnit)
    {
        Q_UNUSED(eventName)
        Q_UNUSED(anyUnit)
        return false;
    }
    // Starts watching the inputs of the units configured for the event.
    virtual void Dll_AdamGetDiEvent(const QString& eventName) { Q_UNUSED(eventName) }
    virtual void FreeAdamPluginDll() { }
    virtual void FreeSmtpPlugin() { }
    // The alert settings' field names (empty: not configured).
    virtual QString AlertVisitorEmailField() { return QString(); }
    virtual QString AlertVisitorSmsNumberField() { return QString(); }
    virtual QString AlertRecipientEmailField() { return QString(); }
    virtual QString AlertRecipientSmsNumberField() { return QString(); }
    // The alarm mail values and the alarm list's print settings.
    virtual void SetAlarmMailSettings(const QString& record) { Q_UNUSED(record) }

    // --- access control, areas, guest Wi-Fi -----------------------------------
    // Initialises the link from its settings record; true when it is available.
    virtual bool InitVisitorRcoM5(const QString& settingsRecord)
    {
        Q_UNUSED(settingsRecord)
        return false;
    }
    virtual void InitVisitorWork(const QString& applicationName, const QString& userName,
        const QString& serviceUrl, const QSqlDatabase& connection)
    {
        Q_UNUSED(applicationName)
        Q_UNUSED(userName)
        Q_UNUSED(serviceUrl)
        Q_UNUSED(connection)
    }
    // True when the link's table exists afterwards.
    virtual bool CheckRcoM5Tables() { return false; }
    virtual void VisitorRcoM5Logout() { }
    // True when the sync ran; false with the reason.
    virtual bool RunRcoM5RecipientSync(QString* result)
    {
        if (result)
            *result = NotInThisVersion(QStringLiteral("Synkroniseringen av mottagare med passagesystemet"));
        return false;
    }
    virtual void FreeCiscoSession() { }
    virtual void InitWifiModule(const QString& wifiRecord) { Q_UNUSED(wifiRecord) }
    virtual bool AreaTablesExist() { return false; }
    // Area name = area id for every area; empty for none.
    virtual QString GetAreaList() { return QString(); }

    // --- reports, import, export, maintenance ------------------------------------
    // The event export's layouts (reports/eventexport.h): the real ones by default.
    virtual bool LoadEventExportLayouts();
    virtual bool EventExportHasButton();
    // Whether the imports are set up, and running them (unattended: no dialog).
    virtual bool VisitImportReady() { return false; }
    virtual bool RecipientUpdateReady() { return false; }
    // Whether this version has the recipient update at all (the neutral
    // services have not); an update that is there but not set up says so.
    virtual bool RecipientUpdateBuilt() { return true; }
    // True when the import ran; false with the reason.
    virtual bool RunVisitImport(bool unattended, QString* error)
    {
        Q_UNUSED(unattended)
        if (error)
            *error = NotInThisVersion(QStringLiteral("Importen av besök"));
        return false;
    }
    virtual bool RunRecipientUpdate(bool unattended, QString* error)
    {
        Q_UNUSED(unattended)
        if (error)
            *error = NotInThisVersion(QStringLiteral("Uppdateringen av mottagare"));
        return false;
    }

    // --- Zozuror records ------------------------------------------------------------
    // The person status dialog "Personstatus" over the record (in and out):
    // true on OK, the record then empty for "Normal" or the blocked mark.
    virtual bool EditPersonStatus(QString& record)
    {
        Q_UNUSED(record)
        return false;
    }
};

namespace DeskServiceHooks {
DeskServices& services();
// Not owned; nullptr restores the neutral default. Returns the previous one.
DeskServices* install(DeskServices* services);
// No room has installed its services: the neutral defaults answer.
bool neutral();
} // namespace DeskServiceHooks
