/*
 * Gets a picture from a camera through a plug-in library or, for method 42, a separate capture
 * program. getImage prefers the capture program when its file exists; otherwise it loads and
 * connects the library on first use and asks it for a reply. Calls into the library run under a
 * time limit. When loading, connecting or taking a picture fails, the reason is kept in
 * lastError_. ParseCameraReply splits a reply into file name and rotation.
 */
#include "imaging/cameraplugins.h"

#include "foundation/language.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/pluginhost.h"
#include "foundation/records.h"
#include "imaging/cameraabi.h"
#include "imaging/capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace {

// load() demands these exports except language, which is optional, so sendLanguage has to test for
// it.
struct Names {
    const char* library;
    const char* connect;
    const char* disconnect;
    const char* getImage;
    const char* settings; // null: none
    const char* language; // null: none
};

const Names& NamesOf(CameraPluginKind kind)
{
    static const Names canon { "vmPlugin_Canon", ZZ_CANON_CONNECT, ZZ_CANON_DISCONNECT, ZZ_CANON_GETIMAGE, nullptr,
        nullptr };
    static const Names pr { "vmPlugin_CanonPR", ZZ_CANONPR_CONNECT, ZZ_CANONPR_DISCONNECT, ZZ_CANONPR_GETIMAGE,
        ZZ_CANONPR_SETTINGS, ZZ_CANONPR_LANGUAGE };
    return kind == CameraPluginKind::Canon ? canon : pr;
}

using Reply = std::array<char, ZZ_CAMERA_REPLY_SIZE>;

} // namespace

// A bare file name, such as the capture program's path, has no second field and keeps the
// configured angle. With 90 configured, a second field of 0 gives 0 - 90 = -90, which becomes 270.
CameraPicture ParseCameraReply(const QString& reply, int configuredAngle)
{
    CameraPicture picture;
    picture.fileName = TabField(0, reply);
    bool ok = false;
    const int angle = TabField(1, reply).trimmed().toInt(&ok);
    picture.rotation = ok ? NormaliseCameraRotation(angle, configuredAngle) : configuredAngle;
    return picture;
}

CameraPlugin::CameraPlugin(CameraPluginKind kind)
    : kind_(kind)
{
}

CameraPlugin::~CameraPlugin()
{
    free();
}

void CameraPlugin::init(const QString& folder)
{
    folder_ = folder;
}

// Empty until init has given a folder, so present() does not look in the working directory
// instead.
QString CameraPlugin::libraryFile() const
{
    return folder_.isEmpty() ? QString()
                             : QDir(folder_).filePath(QString::fromLatin1(NamesOf(kind_).library) + QLatin1String(".so"));
}

QString CameraPlugin::iniFile() const
{
    return folder_.isEmpty() ? QString()
                             : QDir(folder_).filePath(QString::fromLatin1(NamesOf(kind_).library) + QLatin1String(".ini"));
}

QString CameraPlugin::captureProgram() const
{
    return kind_ == CameraPluginKind::CanonPr && !folder_.isEmpty()
        ? QDir(folder_).filePath(QStringLiteral("vmPlugin_CanonPR_CL"))
        : QString();
}

bool CameraPlugin::present() const
{
    return QFileInfo(libraryFile()).isFile() || QFileInfo(captureProgram()).isFile();
}

void CameraPlugin::setTimeLimits(int pluginMs, int programMs)
{
    pluginLimitMs_ = pluginMs;
    programLimitMs_ = programMs;
}

int CameraPlugin::load()
{
    if (library_.isLoaded())
        return 2;
    // A library given up after a timeout stays unusable in this process, so this comes before any
    // attempt to load.
    if (library_.givenUp()) {
        lastError_ = QStringLiteral("The camera plug-in did not answer in time; restart the program to use it again");
        return 4;
    }
    const Names& n = NamesOf(kind_);
    QStringList required { QLatin1String(n.connect), QLatin1String(n.disconnect), QLatin1String(n.getImage) };
    if (n.settings)
        required << QLatin1String(n.settings);
    QString why;
    if (!library_.load(libraryFile(), required, &why)) {
        lastError_ = why;
        return 4;
    }
    lastError_.clear();
    return 0;
}

int CameraPlugin::connect()
{
    if (!library_.isLoaded()) {
        const int code = load();
        if (code != 0)
            return code;
    }
    sendLanguage();
    const Names& n = NamesOf(kind_);
    auto fn = library_.entryAs<zz_cam_connect_fn>(n.connect);
    // The closure shares ownership of both buffers: after a timeout the plug-in may still be
    // writing when this method has returned, and a buffer on the stack would be gone.
    auto reply = std::make_shared<Reply>();
    const auto ini = std::make_shared<QByteArray>(iniFile().toUtf8());
    if (!library_.call([fn, reply, ini] { fn(ini->constData(), reply->data(), int32_t(reply->size())); },
            pluginLimitMs_)) {
        lastError_ = QStringLiteral("The camera plug-in did not answer within %1 s").arg(pluginLimitMs_ / 1000);
        return -2;
    }
    (*reply)[reply->size() - 1] = 0;
    // The last byte was just set to 0, so a plug-in that fills the whole buffer still gives an
    // ended text.
    const QString text = ReplyText(reply->data(), int(reply->size()));
    if (IsPluginErrorReply(text)) {
        lastError_ = text;
        return -1;
    }
    connected_ = true;
    return 0;
}

int CameraPlugin::disconnect()
{
    if (!library_.isLoaded())
        return 0;
    auto fn = library_.entryAs<zz_cam_disconnect_fn>(NamesOf(kind_).disconnect);
    auto result = std::make_shared<int32_t>(0);
    library_.call([fn, result] { *result = fn(); }, pluginLimitMs_);
    // Cleared whatever the plug-in answered, even after a timeout, so the next getImage goes
    // through connect again.
    connected_ = false;
    return *result;
}

// Needs a loaded library. An error reply comes back as ordinary text, which the caller has to test
// for.
QString CameraPlugin::callForReply(const char* exportName)
{
    auto fn = library_.entryAs<zz_cam_reply_fn>(exportName);
    auto reply = std::make_shared<Reply>();
    if (!fn || !library_.call([fn, reply] { fn(reply->data(), int32_t(reply->size())); }, pluginLimitMs_)) {
        lastError_ = QStringLiteral("The camera plug-in did not answer within %1 s").arg(pluginLimitMs_ / 1000);
        return QString();
    }
    (*reply)[reply->size() - 1] = 0;
    return ReplyText(reply->data(), int(reply->size()));
}

QString CameraPlugin::getImage()
{
    lastError_.clear();
    if (kind_ == CameraPluginKind::CanonPr && QFileInfo(captureProgram()).isFile())
        return runCaptureProgram();
    if (!connected_ && connect() != 0)
        return QString();
    // Right after connect this finds nothing new; it matters for an older connection when the
    // language has changed since.
    sendLanguage();
    const QString reply = callForReply(NamesOf(kind_).getImage);
    if (IsPluginErrorReply(reply)) {
        lastError_ = reply;
        return QString();
    }
    return reply;
}

void CameraPlugin::settings()
{
    const char* name = NamesOf(kind_).settings;
    if (!name)
        return;
    if (!connected_ && connect() != 0)
        return;
    sendLanguage();
    callForReply(name);
}

void CameraPlugin::sendLanguage()
{
    const char* name = NamesOf(kind_).language;
    auto fn = name ? library_.entryAs<zz_cam_language_fn>(name) : nullptr;
    if (!fn)
        return;
    // No active language counts as an empty name. lastLanguage_ starts empty too, so nothing is
    // sent until some language has been active.
    const QString language = LanguageActive() ? LanguageName() : QString();
    if (language.compare(lastLanguage_, Qt::CaseInsensitive) == 0)
        return;
    lastLanguage_ = language;
    auto text = std::make_shared<QByteArray>(
        language.isEmpty() ? QByteArray() : LanguageSection(QStringLiteral("vmPlugin_CanonPR")).toUtf8());
    const bool empty = language.isEmpty();
    library_.call([fn, text, empty] { fn(empty ? nullptr : text->constData()); }, pluginLimitMs_);
}

// Also drops the capture program's folder, and with it the last picture, even when no library is
// loaded. Disconnecting calls into the library and so must come before the unload.
bool CameraPlugin::free()
{
    programFolder_.reset();
    if (!library_.isLoaded())
        return false;
    if (connected_)
        disconnect();
    return library_.unload();
}

QString CameraPlugin::runCaptureProgram()
{
    const QString program = captureProgram();
    QString why;
    if (!PluginFileTrusted(program, &why)) {
        lastError_ = why;
        WriteLogLineFmt(QStringLiteral("Capture program refused: %s"), { why });
        return QString();
    }
    // A folder of its own for each run: nothing older than this run can be in it.
    programFolder_.reset();
    // The previous picture is already deleted here, so callers must have read it before asking
    // again. The new folder is held locally, so an early return removes it; being declared before
    // process, it outlives the process object.
    auto folder = std::make_unique<QTemporaryDir>(QDir(TempFolder()).filePath(QStringLiteral("capture-XXXXXX")));
    if (!folder->isValid()) {
        lastError_ = folder->errorString();
        return QString();
    }
    QFile::setPermissions(folder->path(), kPrivateFolderMode);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "TMPDIR", "TEMP", "TMP" })
        env.insert(QString::fromLatin1(name), folder->path());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder->path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProgram(program);
    process.start();
    if (!process.waitForStarted(5000)) {
        lastError_ = process.errorString();
        return QString();
    }
    QElapsedTimer timer;
    timer.start();
    while (!process.waitForFinished(50)) {
        // waitForFinished also returns false for a process that has already ended; without this
        // test the loop could run on to the time limit.
        if (process.state() == QProcess::NotRunning)
            break;
        if (timer.elapsed() > programLimitMs_) {
            process.kill();
            process.waitForFinished(2000);
            lastError_ = QStringLiteral("The capture program did not finish within %1 s").arg(programLimitMs_ / 1000);
            WriteLogLine(lastError_);
            return QString();
        }
        // Lets windows repaint between the 50 ms waits, while user input is held back so that a
        // click cannot start a second capture inside this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const QFileInfo picture(QDir(folder->path()).filePath(QStringLiteral("temp.jpg")));
    // isFile follows links, so a link to a file elsewhere needs its own test. The exit code is not
    // consulted; a nonempty picture decides.
    if (!picture.isFile() || picture.isSymLink() || picture.size() <= 0) {
        lastError_ = QStringLiteral("The capture program left no picture");
        return QString();
    }
    // Keeps the picture on disk after the return, until the next run, free() or the destructor.
    programFolder_ = std::move(folder);
    return picture.filePath();
}
