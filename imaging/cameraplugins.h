#pragma once
// The camera plug-ins of photo methods 41 ("Plugin - Canon CD") and 42
// ("Plugin - Canon PR"): libraries in the plug-in folder that wrap a camera
// maker's kit (imaging/cameraabi.h). The main window makes one CameraPlugin
// of each kind at start and frees them at close; the capture dialog asks it
// for a picture; the capture settings open the PR camera's settings.
//
// A camera stays connected from its first picture until the plug-in is freed.
// A load that fails leaves nothing behind, so the next request tries again.
//
// Method 42 may instead have the command-line capture program beside it: it
// is started directly (no shell) by its absolute path, inside a private
// temporary folder that is its TMPDIR, and ended when it runs over its time;
// only a "temp.jpg" it made there is taken, so a picture lying in the shared
// temporary folder is never mistaken for a new one.
#include "imaging/plugincall.h"

#include <QString>

#include <memory>

class QTemporaryDir;

enum class CameraPluginKind { Canon = 41, CanonPr = 42 };

// The picture a camera reply names and how it is to be turned.
struct CameraPicture {
    QString fileName;
    int rotation = 0; // degrees, for RotateGraphic
};

// The reply's file and rotation: an integer second field gives the
// rotation NormaliseCameraRotation (imaging/capture.h) makes of it, anything
// else the configured angle.
CameraPicture ParseCameraReply(const QString& reply, int configuredAngle);

class CameraPlugin {
public:
    explicit CameraPlugin(CameraPluginKind kind);
    ~CameraPlugin();
    CameraPlugin(const CameraPlugin&) = delete;
    CameraPlugin& operator=(const CameraPlugin&) = delete;

    // The plug-in folder (the main window gives PluginFolder()). Nothing is loaded yet.
    void init(const QString& folder);
    // The library's file and its ini file in the folder.
    QString libraryFile() const;
    QString iniFile() const;
    // The command-line capture program of method 42 in the folder.
    QString captureProgram() const;
    // The library or (method 42) the capture program is in the folder.
    bool present() const;

    // 0 loaded; 2 loaded already; 4 the library could not be loaded or was
    // refused (why: lastError()).
    int load();
    // 0 connected; -1 the plug-in replied with an error (lastError() holds
    // the reply); -2 it did not answer in time; else the load's code.
    int connect();
    int disconnect();
    // The picture reply; empty when connecting or the request failed.
    QString getImage();
    // Method 42: the camera's settings dialog.
    void settings();
    // Method 42: the active language's texts when they changed since the last time.
    void sendLanguage();
    // Disconnects when connected and unloads; false when nothing was loaded.
    bool free();

    bool isLoaded() const { return library_.isLoaded(); }
    bool isConnected() const { return connected_; }
    QString lastError() const { return lastError_; }

    // How long one call into the plug-in and the capture program may take.
    void setTimeLimits(int pluginMs, int programMs);

private:
    QString callForReply(const char* exportName);
    QString runCaptureProgram();

    CameraPluginKind kind_;
    QString folder_;
    PluginLibrary library_;
    bool connected_ = false;
    QString lastLanguage_;
    QString lastError_;
    int pluginLimitMs_ = 60000;
    int programLimitMs_ = 120000;
    std::unique_ptr<QTemporaryDir> programFolder_; // keeps the program's picture until the next one
};
