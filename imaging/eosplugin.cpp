/*
 * Finds, loads and drives a camera plug-in library through numbered commands: 1 for a picture, 2
 * for the settings, 5 for the language texts and 9 before freeing it. init() only finds the file;
 * a picture or settings call loads it through begin() when needed. The commands run under a time
 * limit in command(), and one that exceeds it sets givenUp_, after which load() and command()
 * refuse further work. The reason for a failed call is left in lastError_.
 */
#include "imaging/eosplugin.h"

#include "foundation/language.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "imaging/capture.h"
#include "imaging/plugincall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace {

// command() returns this itself when the time limit runs out, so that fail() can tell silence from
// an answer of the plug-in.
constexpr qint32 kNoAnswer = -97;
const QString kLibrary = QStringLiteral("vmPlugin_CanonEOS.so");

void Log(const QString& line)
{
    AppendLog(line, false, QStringLiteral("log.txt"));
}

} // namespace

EosPlugin::~EosPlugin()
{
    if (givenUp_)
        (void)host_.release(); // may still be running its code: never unmapped
}

bool EosPlugin::init(const QString& folder)
{
    file_.clear();
    const QString inFolder = QDir(folder).filePath(kLibrary);
    const QString inProgram = QDir(AppFolder()).filePath(kLibrary);
    if (!folder.isEmpty() && QFileInfo(inFolder).isFile())
        file_ = inFolder;
    else if (QFileInfo(inProgram).isFile())
        file_ = inProgram;
    return !file_.isEmpty();
}

// Looks at the disk again, so a file removed since init() is noticed.
bool EosPlugin::present() const
{
    return !file_.isEmpty() && QFileInfo(file_).isFile();
}

bool EosPlugin::load()
{
    loaded_ = false;
    lastError_.clear();
    if (givenUp_) {
        lastError_ = QStringLiteral("The camera plug-in did not answer in time; restart the program to use it again");
        return false;
    }
    QString why;
    // The order counts: the file is checked before it is opened, since loading a library can
    // already run its code, and host_ is looked into only once loading succeeded.
    if (!PluginFileTrusted(file_, &why) || !LoadGenericDll(file_, host_) || !host_->Dll_ParamsW) {
        // Every export the interface calls must be there before anything is called.
        if (host_ && !host_->Dll_ParamsW)
            why = QStringLiteral("%1 lacks %2").arg(file_, QLatin1String(ZZ_DLL_PARAMS_NAME));
        FreeGenericDll(host_);
        lastError_ = QStringLiteral("Failed to load ") + file_;
        Log(lastError_ + QStringLiteral(": ") + (why.isEmpty() ? GenericDllError() : why));
        return false;
    }
    // Set before sendLanguage(), because a command that times out there sets loaded_ back to
    // false.
    loaded_ = true;
    return sendLanguage();
}

bool EosPlugin::begin()
{
    lastError_.clear();
    return loaded_ || load();
}

qint32 EosPlugin::command(qint32 number, QString* params)
{
    if (givenUp_ || !host_)
        return kPluginNoEntry;
    // The call owns its copy of the record; the holder outlives a call given up.
    auto text = std::make_shared<QString>(*params);
    auto result = std::make_shared<qint32>(kPluginNoEntry);
    TGenericDll* raw = host_.get();
    auto work = [raw, number, text, result] {
        // The call takes a holder, but host_ stays the owner: release() keeps the borrowed one
        // from freeing the plug-in when the work ends.
        TGenericDllHolder borrowed(raw);
        *result = CallGenericDll(number, *text, borrowed);
        (void)borrowed.release();
    };
    if (!RunWithTimeLimit(work, limitMs_)) {
        // The work may still be running and writing to text and result, so neither is read and
        // *params stays as the caller passed it.
        givenUp_ = true;
        loaded_ = false;
        Log(QStringLiteral("CanonEos: no answer to command %1 within %2 ms").arg(number).arg(limitMs_));
        return kNoAnswer;
    }
    *params = *text;
    return *result;
}

// With -1 the reply is itself the message; other results get the command's name in front. quiet
// only holds back the box, as lastError_ is set either way.
void EosPlugin::fail(qint32 result, const QString& name, const QString& reply, bool quiet)
{
    if (result == -1)
        lastError_ = reply;
    else if (result == kNoAnswer)
        lastError_ = QStringLiteral("%1 - The camera did not answer within %2 s").arg(name).arg(limitMs_ / 1000);
    else
        lastError_ = name + QStringLiteral(" - Unknown Error: ") + reply;
    if (!quiet)
        showError();
}

bool EosPlugin::getImage(QString* reply, bool quiet)
{
    QString text;
    // Cleared first, so an old reply is not taken for a new one after a failure. When begin()
    // fails no box appears, and the reason waits in lastError_.
    if (reply)
        reply->clear();
    if (!begin())
        return false;
    const qint32 result = command(1, &text);
    if (result == 0) {
        if (reply)
            *reply = text;
        return true;
    }
    fail(result, QStringLiteral("GetImage"), text, quiet);
    return false;
}

bool EosPlugin::settings(bool quiet)
{
    if (!begin())
        return false;
    QString text;
    const qint32 result = command(2, &text);
    if (result == 0)
        return true;
    fail(result, QStringLiteral("Settings"), text, quiet);
    return false;
}

bool EosPlugin::sendLanguage()
{
    const QString name = LanguageActive() ? LanguageName() : QString();
    // A name that differs from the last one only in case counts as already sent.
    if (name.compare(lastLanguage_, Qt::CaseInsensitive) == 0)
        return true;
    lastLanguage_ = name;
    QString text = name.isEmpty() ? QString() : LanguageSection(QStringLiteral("vmPlugin_CanonEOS"));
    const qint32 result = command(5, &text);
    if (result == 0)
        return true;
    fail(result, QStringLiteral("Language"), text, true);
    return false;
}

bool EosPlugin::sendFree()
{
    if (!loaded_)
        return true;
    QString text;
    const qint32 result = command(9, &text);
    if (result == 0)
        return true;
    fail(result, QStringLiteral("Free"), text, true);
    return false;
}

bool EosPlugin::freePlugin()
{
    Log(QStringLiteral("FreeCanonEosPluginDll 1"));
    const bool keep = KeepPluginsLoaded();
    SetKeepPluginsLoaded(false);
    if (loaded_) {
        sendFree();
        QThread::msleep(300);
        QCoreApplication::processEvents();
    }
    Log(QStringLiteral("FreeCanonEosPluginDll 2"));
    // After a command given up the library stays loaded, so the result is false; with no host_
    // there is nothing to free and it is true. The keep setting is put back on this way out too.
    if (!host_ || givenUp_) {
        SetKeepPluginsLoaded(keep);
        return !host_;
    }
    Log(QStringLiteral("FreeCanonEosPluginDll 3"));
    if (loaded_) {
        Log(QStringLiteral("FreeCanonEosPluginDll 4"));
        sendFree();
        Log(QStringLiteral("FreeCanonEosPluginDll 5"));
    }
    Log(QStringLiteral("FreeCanonEosPluginDll 7"));
    const bool freed = FreeGenericDll(host_);
    Log(QStringLiteral("FreeCanonEosPluginDll 8"));
    // If freeing fails loaded_ stays true, and begin() goes on with the library in place.
    if (freed)
        loaded_ = false;
    Log(QStringLiteral("FreeCanonEosPluginDll 9"));
    SetKeepPluginsLoaded(keep);
    return freed;
}

void EosPlugin::showError() const
{
    if (!lastError_.isEmpty())
        InfoBox(lastError_);
}

CameraPicture EosPlugin::PictureOfReply(const QString& reply, int configuredAngle)
{
    CameraPicture picture;
    picture.fileName = GetRecordValue(QStringLiteral("Fil"), reply);
    bool ok = false;
    const int angle = GetRecordValue(QStringLiteral("Angle"), reply).trimmed().toInt(&ok);
    const int camera = ok ? angle : 0;
    // A missing, unreadable or zero Angle leaves configuredAngle alone to decide; any other angle
    // goes with it through NormaliseCameraRotation().
    picture.rotation = camera != 0 ? NormaliseCameraRotation(camera, configuredAngle) : configuredAngle;
    return picture;
}
