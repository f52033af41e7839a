/*
 * Connects capture devices to the program's capture hooks: live cameras through
 * CameraCaptureSource, and four plug-ins that deliver finished pictures. install() creates one
 * shared Devices object and fills the hooks, which look that object up each time they are called;
 * uninstall() frees the plug-ins and empties the hooks again. Requests to a plug-in pass through
 * ready(), which first makes sure the plug-ins belong to the current folder. Without an install
 * the plug-in functions report nothing present or return null.
 */
#include "imaging/ui/capturedevices.h"

#include "foundation/language.h"
#include "foundation/pluginhost.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/ui/statuswindow.h"
#include "imaging/cameraplugins.h"
#include "imaging/capture.h"
#include "imaging/eosplugin.h"
#include "imaging/padplugin.h"
#include "imaging/ui/livevideobox.h"


#include <memory>

// --- the camera's live picture ------------------------------------------------------------

CameraCaptureSource::CameraCaptureSource(const QString& camera, const QString& format, CameraList cameras)
    : name_(camera)
    , format_(format)
    , cameras_(std::move(cameras))
{
}

CameraCaptureSource::~CameraCaptureSource()
{
    // The camera is closed before the box is deleted, since start() gave the box a pointer to the
    // camera's session.
    stop();
    delete box_.data(); // another source may take the panel
}

// Can be called again after stop(): the box is made once and then reused. It is shown even when
// the camera fails to open; the return value and error tell the caller.
bool CameraCaptureSource::start(QWidget* panel, QString* error)
{
    if (!box_) {
        box_ = new LiveVideoBox(panel);
        box_->setSession(&camera_.session());
    }
    // Passes on a frame and countdown that may have been set before the box existed.
    box_->setCaptureFrame(frame_, countdown_);
    ShowStatus(TranslateFmt(QStringLiteral("Opening DS-source %s..."), QStringLiteral("Öppnar DS-källa %s..."), { name_ }));
    // A camera list given to the constructor takes the place of the system's own, here and in the
    // choice of a default name.
    const QList<VideoDeviceInfo> devices = cameras_ ? cameras_() : VideoDevices();
    // No camera named: the first one, as a fresh installation has it.
    const QString name = name_.trimmed().isEmpty() && !devices.isEmpty() ? devices.first().name : name_;
    const bool ok = camera_.open(devices, name, format_, error);
    CloseStatus();
    // Has to follow the open, because previewSize() is worked out from the video size of the
    // camera.
    box_->setGeometry(QRect(QPoint(1, 1), previewSize()));
    box_->show();
    return ok;
}

QSize CameraCaptureSource::videoSize() const
{
    return camera_.videoSize();
}

// Gives the size at which the picture is shown, and falls back to the whole box when the video
// size cannot be fitted.
QSize CameraCaptureSource::previewSize() const
{
    int w = camera_.videoSize().width();
    int h = camera_.videoSize().height();
    if (!FitSizeInto(w, h, kBoxWidth, kBoxHeight))
        return QSize(kBoxWidth, kBoxHeight);
    return QSize(w, h);
}

// The values are kept as well as passed on, so the call works both before and after start().
void CameraCaptureSource::setCaptureFrame(const QSize& frame, int countdown)
{
    frame_ = frame;
    countdown_ = countdown;
    if (box_)
        box_->setCaptureFrame(frame, countdown);
}

// Delivers the latest frame at the size shown on screen, not at the camera's own. A null image
// means that no frame has arrived.
QImage CameraCaptureSource::grabFrame()
{
    const QImage frame = camera_.session().latestFrame();
    if (frame.isNull())
        return frame;
    const QSize shown = previewSize();
    // Ignoring the proportions gives exactly the shown size; keeping them could end a pixel short
    // through rounding.
    return frame.size() == shown ? frame : frame.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void CameraCaptureSource::stop()
{
    camera_.close();
}

// --- the plug-ins ------------------------------------------------------------------------

namespace {

// Owns the plug-in objects for as long as the devices are installed. The folder is the one they
// were last initialised with, and ready() compares against it.
struct Devices {
    CaptureDevices::Options options;
    std::unique_ptr<CameraPlugin> canon { std::make_unique<CameraPlugin>(CameraPluginKind::Canon) };
    std::unique_ptr<CameraPlugin> canonPr { std::make_unique<CameraPlugin>(CameraPluginKind::CanonPr) };
    std::unique_ptr<EosPlugin> eos { std::make_unique<EosPlugin>() };
    std::unique_ptr<PadPlugin> pad { std::make_unique<PadPlugin>() };
    QString folder;
};

// Null until install() and again after uninstall(), so each user has to check it.
std::unique_ptr<Devices>& current()
{
    static std::unique_ptr<Devices> devices;
    return devices;
}

// The plug-ins look in the folder as it is now (a folder set after the
// install is seen at the next request).
Devices* ready()
{
    Devices* d = current().get();
    if (!d)
        return nullptr;
    // A folder in the options wins over the general one. It is looked up on every call, which is
    // how a later change is noticed.
    const QString folder = d->options.pluginFolder.isEmpty() ? PluginFolder() : d->options.pluginFolder;
    if (folder != d->folder) {
        // Nothing of the old folder stays loaded.
        for (int method : { CaptureMethod::Canon, CaptureMethod::CanonPr, CaptureMethod::CanonEos, CaptureMethod::SignaturePad })
            CaptureDevices::freePlugin(method);
        // Stored only after the old plug-ins have been freed and before the new folder is handed
        // to each of them.
        d->folder = folder;
        d->canon->init(folder);
        d->canonPr->init(folder);
        d->eos->init(folder);
        d->pad->init(folder);
        // Given again after each init. With a limit of 0 or less the plug-ins keep their own; the
        // camera plug-ins take two limits and get the same number for both.
        if (d->options.pluginTimeLimitMs > 0) {
            d->canon->setTimeLimits(d->options.pluginTimeLimitMs, d->options.pluginTimeLimitMs);
            d->canonPr->setTimeLimits(d->options.pluginTimeLimitMs, d->options.pluginTimeLimitMs);
            d->eos->setTimeLimit(d->options.pluginTimeLimitMs);
            d->pad->setTimeLimit(d->options.pluginTimeLimitMs);
        }
    }
    return d;
}

// Dropping empty parts means that an empty text gives an empty list and not a list with one blank
// name.
QStringList tabList(const QString& list)
{
    return list.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
}

// Goes through current() and not ready(), so listing cameras does not load or free plug-ins.
QList<VideoDeviceInfo> cameras()
{
    Devices* d = current().get();
    return d && d->options.cameras ? d->options.cameras() : VideoDevices();
}

QString noPluginText(int method)
{
    return method == CaptureMethod::SignaturePad ? QStringLiteral("Signaturplattans insticksprogram finns inte i insticksmappen")
                                                 : QStringLiteral("Kamerans insticksprogram finns inte i insticksmappen");
}

} // namespace

namespace CaptureDevices {

void install(const Options& options)
{
    // Frees the plug-ins of an earlier install first, so that calling install() twice replaces the
    // devices.
    uninstall();
    current() = std::make_unique<Devices>();
    current()->options = options;
    CaptureSourceHooks& hooks = CaptureSources();
    hooks.live = [](int method, const QString& source, const QString& format) -> std::unique_ptr<LiveCaptureSource> {
        Devices* d = current().get();
        // The older live method has no formats: the camera's own.
        return std::make_unique<CameraCaptureSource>(
            source, method == CaptureMethod::DirectShow ? format : QString(), d ? d->options.cameras : CameraCaptureSource::CameraList());
    };
    hooks.plugin = &pluginPicture;
    hooks.dsSourceNames = [] { return tabList(VideoDeviceNames(cameras())); };
    // The same cameras as for the other method, but at most ten: twelve cameras give the first
    // ten, three give all three.
    hooks.videoDriverNames = [] {
        QStringList names = tabList(VideoDeviceNames(cameras()));
        return names.mid(0, 10);
    };
    hooks.dsFormats = [](const QString& device) {
        const QList<VideoDeviceInfo> devices = cameras();
        const VideoDeviceInfo* found = FindVideoDevice(devices, device);
        // A device that is not among the cameras gives an empty list of formats.
        return found ? tabList(OfferedVideoFormats(*found)) : QStringList();
    };
    // A camera has no property page of its own here; its format is chosen
    // from the list of the settings.
    hooks.dsSettings = [](const QString& device) {
        ShowDsSourceSettings(device);
        InfoBox(QStringLiteral("Kamerans egen inställningssida finns inte i denna version"));
    };
    hooks.pluginSettings = [](int method) {
        Devices* d = ready();
        if (!d)
            return;
        if (method == CaptureMethod::CanonPr) {
            d->canonPr->settings();
            if (!d->canonPr->lastError().isEmpty())
                InfoBox(d->canonPr->lastError());
        } else if (method == CaptureMethod::CanonEos) {
            d->eos->settings(false);
        } else if (method == CaptureMethod::SignaturePad) {
            if (!d->pad->present())
                InfoBox(noPluginText(method));
            else
                d->pad->settings();
        }
    };
    hooks.ePadVersionInfo = [](bool showOnScreen) {
        Devices* d = ready();
        return d ? d->pad->versionInfo(showOnScreen) : QString();
    };
    // Comes after current() is filled, because pluginPresent() needs the object and initialises
    // the plug-ins through ready().
    markPresentPlugins();
}

void uninstall()
{
    if (!current())
        return;
    // The plug-ins are freed while the object still exists, since freePlugin() finds them through
    // current().
    for (int method : { CaptureMethod::Canon, CaptureMethod::CanonPr, CaptureMethod::CanonEos, CaptureMethod::SignaturePad })
        freePlugin(method);
    current().reset();
    // Puts back empty hooks, so that later callers do not reach devices that are gone.
    CaptureSources() = CaptureSourceHooks();
}

// Checks the folder as it is now on each call. A method that is not one of the four plug-ins
// counts as not present.
bool pluginPresent(int method)
{
    Devices* d = ready();
    if (!d)
        return false;
    switch (method) {
    case CaptureMethod::Canon:
        return d->canon->present();
    case CaptureMethod::CanonPr:
        return d->canonPr->present();
    case CaptureMethod::CanonEos:
        return d->eos->present();
    case CaptureMethod::SignaturePad:
        return d->pad->present();
    default:
        return false;
    }
}

// Writes a snapshot into the shared settings; ready() does not refresh these flags when it meets a
// new folder.
void markPresentPlugins()
{
    CaptureSettings& s = CaptureSettingsNow();
    s.canonPluginPresent = pluginPresent(CaptureMethod::Canon);
    s.canonPrPluginPresent = pluginPresent(CaptureMethod::CanonPr);
    s.canonEosPluginPresent = pluginPresent(CaptureMethod::CanonEos);
    s.ePadPluginPresent = pluginPresent(CaptureMethod::SignaturePad);
}

void freePlugin(int method)
{
    // Must not use ready() here: ready() calls this function before it has stored the new folder,
    // so the two would call each other without end.
    Devices* d = current().get();
    if (!d)
        return;
    switch (method) {
    case CaptureMethod::Canon:
        d->canon->free();
        break;
    case CaptureMethod::CanonPr:
        d->canonPr->free();
        break;
    case CaptureMethod::CanonEos:
        // Only the plug-in is let go; the object stays and can be used again at the next request.
        if (d->eos->isLoaded())
            d->eos->freePlugin();
        break;
    case CaptureMethod::SignaturePad:
        d->pad->free();
        break;
    default:
        break;
    }
}

// Gives null for methods other than the two camera ones. The pointer belongs to Devices and is no
// longer valid after uninstall() or a new install(); the same goes for eosPlugin() and
// padPlugin().
CameraPlugin* cameraPlugin(int method)
{
    Devices* d = ready();
    if (!d)
        return nullptr;
    return method == CaptureMethod::Canon ? d->canon.get() : method == CaptureMethod::CanonPr ? d->canonPr.get() : nullptr;
}

EosPlugin* eosPlugin()
{
    Devices* d = ready();
    return d ? d->eos.get() : nullptr;
}

PadPlugin* padPlugin()
{
    Devices* d = ready();
    return d ? d->pad.get() : nullptr;
}

// Fetches one picture and hides from the caller that the plug-ins reply in three forms: a tabbed
// line, a record with named fields, or an image in memory. On failure an empty error text means
// there is nothing further to tell the user. The error pointer may be null, the picture pointer
// may not.
bool pluginPicture(int method, PluginPicture* picture, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    Devices* d = ready();
    if (!d || !pluginPresent(method))
        return failed(noPluginText(method));
    *picture = PluginPicture();
    if (method == CaptureMethod::Canon || method == CaptureMethod::CanonPr) {
        CameraPlugin& camera = method == CaptureMethod::Canon ? *d->canon : *d->canonPr;
        // The reply: the picture file, TAB and the camera's angle when it gave one.
        const QString reply = camera.getImage();
        if (reply.isEmpty())
            return failed(camera.lastError());
        picture->fileName = TabField(0, reply);
        // The conversion itself sets hasAngle: a second field of 90 gives 90 and true, an empty
        // one gives 0 and false. Here a written 0 does count as an angle, unlike in the branch
        // below.
        picture->cameraAngle = TabField(1, reply).trimmed().toInt(&picture->hasAngle);
        return true;
    }
    if (method == CaptureMethod::CanonEos) {
        // The plug-in says itself what went wrong.
        QString reply;
        if (!d->eos->getImage(&reply, false))
            return failed(QString());
        picture->fileName = GetRecordValue(QStringLiteral("Fil"), reply);
        bool ok = false;
        const int angle = GetRecordValue(QStringLiteral("Angle"), reply).trimmed().toInt(&ok);
        // A camera angle of 0 leaves the configured turn.
        picture->hasAngle = ok && angle != 0;
        picture->cameraAngle = picture->hasAngle ? angle : 0;
        return true;
    }
    if (method == CaptureMethod::SignaturePad) {
        QImage signature;
        // A call that succeeds but brings a null image is a failure too. If the plug-in has
        // already shown its error, the text is left empty so that the user does not see it twice.
        if (!d->pad->signature(&signature) || signature.isNull())
            return failed(d->pad->lastErrorShown() ? QString() : d->pad->lastError());
        picture->picture = signature;
        return true;
    }
    return failed(QString());
}

} // namespace CaptureDevices
