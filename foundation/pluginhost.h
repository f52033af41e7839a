#pragma once
// The host of the companion plug-ins: loads one library into a caller's
// holder, runs its numbered commands with a text in and out, and unloads it.
// It knows nothing of what the commands mean. The binary interface is
// foundation/pluginabi.h.
//
// Libraries load only by an absolute path (never through the loader's search
// path), as a rule the one PluginFilePath gives for a plug-in's name.
//
// No lock: a holder is used by one thread at a time; the keep flag, the
// plug-in folder and PATH are process-wide.
#include "foundation/datetimevalue.h"
#include "foundation/pluginabi.h"

#include <QString>

#include <memory>

class TGenericDll {
public:
    TGenericDll() = default;
    // A library still held is unloaded here unless plug-ins are kept loaded.
    ~TGenericDll();
    TGenericDll(const TGenericDll&) = delete;
    TGenericDll& operator=(const TGenericDll&) = delete;

    QString FileName; // the path exactly as given to LoadGenericDll
    void* Handle = nullptr;
    zz_dll_params_fn Dll_ParamsW = nullptr;
    zz_dll_entry_fn Dll_GetData = nullptr; // resolved and kept for callers; the host never calls it
    TDateTime LoadedAt = kNoDate;
    TDateTime LastUsed = kNoDate;
};

// The caller's variable: empty means nothing is loaded.
using TGenericDllHolder = std::unique_ptr<TGenericDll>;

// CallGenericDll's result for a holder without the command entry (or an empty holder).
constexpr qint32 kPluginNoEntry = -98;

// True when the library is loaded, with or without its exports. A holder that
// is already loaded is freed first. A relative path or a bare name is refused.
bool LoadGenericDll(const QString& fileName, TGenericDllHolder& holder);
// Runs one command; params becomes the plug-in's answer. The plug-in's result,
// or kPluginNoEntry (params untouched). Characters outside Windows-1252 travel
// as '?' in both directions.
qint32 CallGenericDll(qint32 command, QString& params, TGenericDllHolder& holder);
// Unloads and empties the holder. True when it was empty, the library was
// unloaded, or plug-ins are kept loaded.
bool FreeGenericDll(TGenericDllHolder& holder);
// Why the last load or unload failed (the system loader's text); empty after a success.
QString GenericDllError();

// While set, freeing a holder leaves its library mapped until the process ends.
void SetKeepPluginsLoaded(bool keep);
bool KeepPluginsLoaded();

// Puts an absolute folder in front of the process's PATH (once), for the
// programs a plug-in starts. The shared-library loader of this platform reads
// its own search path only at process start, so a plug-in finds its own
// libraries through its run path, not through this.
bool AddFolderToPath(const QString& folder);

// The folder of the plug-in files: the data root's "Plugin" folder, unless a
// folder is set here (an empty text returns to the data root's).
void SetPluginFolder(const QString& folder);
QString PluginFolder();
// The file that stands for a plug-in named as on the original platform:
// "https.dll" is "https.so" in the plug-in folder, its name found without
// regard to case.
QString PluginFilePath(const QString& dllName);

// Whether a file may be loaded or started as a plug-in: an absolute path to
// a regular file (links followed) that lies directly in the plug-in folder,
// owned by this account or the administrator, and neither it nor the folder
// writable by the group or by others. False with the reason.
bool PluginFileTrusted(const QString& fileName, QString* error);
