#pragma once
// The capture dialog's devices: the cameras (live video of methods 1 and 61)
// and the plug-ins of the plug-in folder (cameras 41, 42 and 43, the
// signature pad 51), put behind the dialog's CaptureSources() hooks, with
// the device lists and settings buttons of the capture settings.
//
// The desk installs them at start (CaptureDevices::install) and frees the
// plug-ins at close. Each plug-in is loaded on its first request from the
// plug-in folder (foundation/pluginhost.h) and stays loaded until it is freed.
//
// User-interface thread only.
#include "imaging/livevideo.h"
#include "imaging/ui/capturedialog.h"
#include "imaging/ui/livevideobox.h"

#include <QPointer>

#include <functional>

class CameraPlugin;
class EosPlugin;
class PadPlugin;

// The live picture of a camera in the capture dialog: the named camera in
// the stored format, shown in a paint box of the panel ("pbDS") at the size
// the video fits into (640 x 480), the capture frame bright in a darkened
// picture; freezing takes the latest frame at that size.
class CameraCaptureSource : public LiveCaptureSource {
public:
    // The cameras to choose from: VideoDevices() unless given.
    using CameraList = std::function<QList<VideoDeviceInfo>()>;
    CameraCaptureSource(const QString& camera, const QString& format, CameraList cameras = {});
    ~CameraCaptureSource() override;

    bool start(QWidget* panel, QString* error) override;
    QSize videoSize() const override;
    QSize previewSize() const override;
    void setCaptureFrame(const QSize& frame, int countdown) override;
    QImage grabFrame() override;
    void stop() override;

    LiveCamera& camera() { return camera_; }
    QString cameraName() const { return name_; }
    LiveVideoBox* box() const { return box_; }

    // The paint box's size, which the video is fitted into.
    static constexpr int kBoxWidth = 640;
    static constexpr int kBoxHeight = 480;

private:
    QString name_;
    QString format_;
    CameraList cameras_;
    LiveCamera camera_;
    QPointer<LiveVideoBox> box_;
    QSize frame_;
    int countdown_ = -1;
};

namespace CaptureDevices {

struct Options {
    CameraCaptureSource::CameraList cameras; // empty: VideoDevices()
    QString pluginFolder;                    // empty: PluginFolder()
    int pluginTimeLimitMs = 0;               // 0: the plug-ins' own
};

// Installs the hooks of CaptureSources() (a previous set of plug-ins is freed).
void install(const Options& options = {});
// Frees the plug-ins and removes the hooks.
void uninstall();

// The plug-in of a method (41, 42, 43, 51) is in the plug-in folder; the
// capture settings offer the method then.
bool pluginPresent(int method);
// Marks the present plug-ins in the capture settings (CaptureSettingsNow()).
void markPresentPlugins();
// At program close: the plug-in of the method disconnected and unloaded
// (the command-style camera gets its Free twice, see imaging/eosplugin.h).
void freePlugin(int method);

// The plug-ins, for the settings' buttons and tests (null before install).
CameraPlugin* cameraPlugin(int method);
EosPlugin* eosPlugin();
PadPlugin* padPlugin();

// The hooks' picture request, as CaptureSources().plugin runs it.
bool pluginPicture(int method, PluginPicture* picture, QString* error);

} // namespace CaptureDevices
