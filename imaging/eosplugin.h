#pragma once
// The command-style camera plug-in of photo method 43 ("Plugin - Canon EOS"):
// one library in the plug-in folder with the single command entry of
// foundation/pluginabi.h, driven through the plug-in host. Each operation is
// a command number with a TAB key=value record in and out:
//
//   1 GetImage   reply "Fil" (the picture file) and "Angle" (the camera's rotation)
//   2 Settings   the plug-in shows its settings
//   5 Language   the active language's section "vmPlugin_CanonEOS", or empty
//   9 Free       before the library is unloaded
//
// Result 0 is success, -1 a failure whose reply is the message, any other an
// unknown failure ("GetImage - Unknown Error: " and the reply). The library is
// loaded on the first request; a load that fails is tried again next time.
#include "imaging/cameraplugins.h"

#include "foundation/pluginhost.h"

#include <QString>

class EosPlugin {
public:
    EosPlugin() = default;
    ~EosPlugin();
    EosPlugin(const EosPlugin&) = delete;
    EosPlugin& operator=(const EosPlugin&) = delete;

    // The plug-in folder; true when the library is there.
    bool init(const QString& folder);
    QString libraryFile() const { return file_; }
    bool present() const;

    bool load();
    // True with the reply record; a failure is shown unless quiet.
    bool getImage(QString* reply, bool quiet);
    bool settings(bool quiet);
    bool sendLanguage();
    // The Free command.
    bool sendFree();
    // At program close: Free, 300 ms, Free again when still loaded, unload.
    bool freePlugin();

    bool isLoaded() const { return loaded_; }
    QString lastError() const { return lastError_; }
    // The information box with lastError(), when there is one.
    void showError() const;

    void setTimeLimit(int ms) { limitMs_ = ms; }

    // The reply record as a picture for the configured angle: "Fil" and
    // "Angle" ignoring case; angle 0 (or none) turns by the configured angle.
    static CameraPicture PictureOfReply(const QString& reply, int configuredAngle);

private:
    bool begin();
    // -97 when the plug-in did not answer in time.
    qint32 command(qint32 number, QString* params);
    void fail(qint32 result, const QString& name, const QString& reply, bool quiet);

    QString file_;
    TGenericDllHolder host_;
    bool loaded_ = false;
    bool givenUp_ = false;
    QString lastLanguage_;
    QString lastError_;
    int limitMs_ = 60000;
};
