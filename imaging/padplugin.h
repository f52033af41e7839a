#pragma once
// The signature-pad plug-in of method 51 ("Plugin - ePad", signatures only):
// a library in the plug-in folder (imaging/cameraabi.h) that hands over the
// pad's signature as a picture read in pieces.
//
// The library is loaded on the first request and, for the signature and the
// settings, asked once per load to make the pad's own parts ready (command 1
// of its command entry, when it has one). When that fails the library is
// unloaded again, so a later request tries anew without a restart. The
// signature never touches a file: it is read into memory and decoded there.
#include <QImage>
#include <QString>

#include "imaging/plugincall.h"

class PadPlugin {
public:
    PadPlugin() = default;
    ~PadPlugin();
    PadPlugin(const PadPlugin&) = delete;
    PadPlugin& operator=(const PadPlugin&) = delete;

    // The plug-in folder; the program folder when empty or when the library is not there.
    void init(const QString& folder);
    QString libraryFile() const;
    bool present() const;

    // 0 loaded; 1 loaded but the pad's parts could not be made ready (the
    // library is unloaded again); 2 loaded already; 4 the library could not be
    // loaded or was refused.
    int load(bool prepare);
    bool free();

    // The signature as a picture; false when there is none.
    bool signature(QImage* picture);
    // The signature as JPEG bytes (the pad's JPEG export).
    bool jpegSignature(QByteArray* bytes);
    // The plug-in's settings dialog; 0 when it is not loaded.
    int settings();
    // The version record, empty when there is none.
    QString versionInfo(bool showOnScreen);

    bool isLoaded() const { return library_.isLoaded() && ready_; }
    QString lastError() const { return lastError_; }
    // The last error was shown to the user already.
    bool lastErrorShown() const { return errorShown_; }
    void setTimeLimit(int ms) { limitMs_ = ms; }

private:
    bool begin(bool prepare);
    bool prepareParts();
    // Reads a prepared picture of `announced` bytes.
    bool readPicture(qint32 announced, QByteArray* bytes);
    qint32 params(qint32 command, QString* record);

    QString folder_;
    PluginLibrary library_;
    bool ready_ = false;
    QString settingsText_; // the plug-in's settings, kept for the run only
    QString lastError_;
    bool errorShown_ = false;
    int limitMs_ = 120000;
};
