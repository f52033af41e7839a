#pragma once
// The equipment the main window's start-up and shutdown reach through the
// plug-in folder and the serial ports: capture and signature-pad plug-ins,
// card readers, the reader plug-in, I/O modules, the mail plug-in and the
// guest Wi-Fi controllers' sessions.
//
// The desk installs its implementation when it starts; until then the
// neutral defaults answer as a workstation without that equipment would:
// nothing found, nothing opened. The rest of the start-up (imports, the
// access-control link, areas, alerts, the event export) calls its rooms
// directly.
//
// User-interface thread only.
#include <QString>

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

    // --- guest Wi-Fi -------------------------------------------------------------
    // Ends the sessions open to the controllers.
    virtual void FreeCiscoSession() { }
};

namespace DeskServiceHooks {
DeskServices& services();
// Not owned; nullptr restores the neutral default. Returns the previous one.
DeskServices* install(DeskServices* services);
// No equipment has been installed: the neutral defaults answer.
bool neutral();
} // namespace DeskServiceHooks
