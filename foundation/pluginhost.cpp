/*
 * Loads a plug-in library into a caller's holder, exchanges texts with it and closes it again.
 * LoadGenericDll fills the holder, CallGenericDll needs that holder for each command, and
 * FreeGenericDll or the holder's destruction ends its use. The keep flag, the folder and the last
 * error are shared by all holders. PluginFilePath builds a path from a plug-in name, and
 * PluginFileTrusted is a separate query that loading does not run.
 */
#include "pluginhost.h"

#include "codec.h"
#include "logfile.h"
#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

namespace {

bool keepLoaded = false;
QString pluginFolder;
// One text for all holders, so it has to be read before another load or unload replaces it.
QString lastError;

QString loaderError()
{
    // dlerror also clears the pending message, so it is called once and its result kept.
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

template <typename Fn> Fn resolve(void* handle, const char* name)
{
    dlerror();
    // A missing symbol gives a null pointer and does not fail the load; CallGenericDll later
    // answers kPluginNoEntry for a missing command entry.
    void* address = dlsym(handle, name);
    return address ? reinterpret_cast<Fn>(address) : nullptr;
}

// What the text looks like after a trip through the plug-in code page.
QString throughCodePage(const QString& text)
{
    return Cp1252::decode(Cp1252::encode(text));
}

} // namespace

TGenericDll::~TGenericDll()
{
    // Covers a holder that goes away without FreeGenericDll, which sets Handle to null first so
    // that the library is not closed twice.
    if (Handle && !keepLoaded)
        dlclose(Handle);
}

bool LoadGenericDll(const QString& fileName, TGenericDllHolder& holder)
{
    // If the old library fails to unload, the new one is not tried and the unload error stays in
    // lastError. The holder is already empty by then.
    if (holder && !FreeGenericDll(holder))
        return false;
    holder.reset();
    lastError.clear();
    // A bare or relative name would go through the loader's search path (or
    // the working folder) and could pick up a library planted there.
    if (fileName.isEmpty() || !QDir::isAbsolutePath(fileName)) {
        lastError = QStringLiteral("Plug-in path is not absolute: %1").arg(fileName);
        return false;
    }
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of a command.
    // RTLD_LOCAL keeps the library's symbols from being used to resolve those of libraries loaded
    // later.
    void* handle = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        lastError = loaderError();
        return false;
    }
    auto dll = std::make_unique<TGenericDll>();
    dll->FileName = fileName;
    dll->Handle = handle;
    dll->Dll_ParamsW = resolve<zz_dll_params_fn>(handle, ZZ_DLL_PARAMS_NAME);
    dll->Dll_GetData = resolve<zz_dll_entry_fn>(handle, ZZ_DLL_GETDATA_NAME);
    dll->LoadedAt = Clock::now();
    dll->LastUsed = dll->LoadedAt;
    holder = std::move(dll);
    return true;
}

qint32 CallGenericDll(qint32 command, QString& params, TGenericDllHolder& holder)
{
    if (!holder || !holder->Dll_ParamsW)
        return kPluginNoEntry;
    const QString request = throughCodePage(params);
    // The plug-in may free this block, so it gets its own copy and never the QString's buffer. An
    // empty request becomes NULL.
    zz_wtext text
        = zz_text_alloc(reinterpret_cast<const uint16_t*>(request.utf16()), int32_t(request.size()));
    const qint32 result = holder->Dll_ParamsW(command, &text);
    // The plug-in may have replaced the pointer, so the length is read from the current one, after
    // the call. The units are copied into the answer before the block is freed.
    const QString answer
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(text), qsizetype(zz_text_length(text)));
    zz_text_free(text);
    params = throughCodePage(answer);
    holder->LastUsed = Clock::now();
    return result;
}

bool FreeGenericDll(TGenericDllHolder& holder)
{
    if (!holder)
        return true;
    // Stays true when plug-ins are kept loaded, and also when closing throws, because the
    // assignment below is then never completed.
    bool unloaded = true;
    if (!keepLoaded && holder->Handle) {
        try {
            unloaded = dlclose(holder->Handle) == 0;
            lastError = unloaded ? QString() : loaderError();
        } catch (...) {
            // Thrown by the library's own clean-up code; it is gone or never will be.
            AppendLog(QStringLiteral("GenericDllFree Error"), false, QStringLiteral("log.txt"));
        }
    }
    // Cleared before the reset so the destructor does not close the handle again. The holder is
    // emptied even after a failed close, so there is no second try.
    holder->Handle = nullptr;
    holder.reset();
    return unloaded;
}

QString GenericDllError()
{
    return lastError;
}

void SetKeepPluginsLoaded(bool keep)
{
    // Read at the moment of freeing, so it also governs libraries loaded earlier. One freed while
    // the flag is set stays mapped even if the flag is cleared later, as its handle is gone.
    keepLoaded = keep;
}

bool KeepPluginsLoaded()
{
    return keepLoaded;
}

bool AddFolderToPath(const QString& folder)
{
    // An empty or relative entry would make PATH search the working folder.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || folder.contains(QDir::listSeparator()))
        return false;
    // Cleaned on both sides of the comparison, so "/opt/x/" and "/opt/x" count as the same entry.
    // A folder already listed keeps its place.
    const QString wanted = QDir::cleanPath(folder);
    const QString path = qEnvironmentVariable("PATH");
    const QStringList entries = path.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& entry : entries)
        if (QDir::cleanPath(entry) == wanted)
            return true;
    // With an empty PATH no separator is added, because a trailing one would leave an empty entry.
    const QString updated = path.isEmpty() ? wanted : wanted + QDir::listSeparator() + path;
    return qputenv("PATH", QFile::encodeName(updated));
}

void SetPluginFolder(const QString& folder)
{
    pluginFolder = folder;
}

QString PluginFolder()
{
    return pluginFolder.isEmpty() ? ResolvePath(AppFolder() + QStringLiteral("Plugin")) : pluginFolder;
}

QString PluginFilePath(const QString& dllName)
{
    const QString folder = PluginFolder();
    if (folder.isEmpty())
        return QString();
    // Drops folders written with either kind of slash, so "C:\x\https.dll" leaves "https.dll" and
    // then "https". The name is tested after the ending is cut, since ".dll" alone becomes empty.
    // An empty result means there is no usable name.
    QString name = dllName.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name.chop(4);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return ResolvePath(QDir(folder).filePath(name + QLatin1String(".so")));
}

bool PluginFileTrusted(const QString& fileName, QString* error)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (fileName.isEmpty() || !QDir::isAbsolutePath(fileName))
        return refuse(QStringLiteral("Plug-in path is not absolute: %1").arg(fileName));
    const QFileInfo file(fileName);
    if (!file.isFile())
        return refuse(QStringLiteral("Plug-in file not found: %1").arg(fileName));
    // Links are resolved for both file and folder before comparing, so a link in the folder that
    // points elsewhere is refused, and so is a file in a subfolder.
    const QString real = file.canonicalFilePath();
    const QString folder = QFileInfo(PluginFolder()).canonicalFilePath();
    if (folder.isEmpty() || QFileInfo(real).absolutePath() != folder)
        return refuse(QStringLiteral("Plug-in is not in the plug-in folder: %1").arg(fileName));
    const QFileDevice::Permissions othersWrite = QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const uint me = uint(getuid());
    // The folder is held to the same rules as the file, since whoever can write to the folder can
    // replace the file in it. Owner 0 is the administrator.
    for (const QFileInfo& info : { QFileInfo(real), QFileInfo(folder) }) {
        if (info.permissions() & othersWrite)
            return refuse(QStringLiteral("Others may change %1").arg(info.filePath()));
        if (info.ownerId() != me && info.ownerId() != 0)
            return refuse(QStringLiteral("%1 belongs to another account").arg(info.filePath()));
    }
    return true;
}
