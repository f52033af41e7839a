#pragma once
// The cameras of the workstation and their formats, in the text form the
// capture settings store: a device by its shown name, a format as width, "*",
// height, two blanks and the four-letter type in parentheses
// ("640*480  (YUY2)"). Format texts and types compare ignoring case.
//
// The lists are built from plain descriptions (VideoDeviceInfo) so that they
// are tested without a camera; VideoDevices() reads the real ones through Qt
// Multimedia.
#include <QList>
#include <QSize>
#include <QString>

struct VideoFormatInfo {
    int width = 0;
    int height = 0;
    QString type; // "YUY2", "I420", "RGB", "MJPG", ...
};

struct VideoDeviceInfo {
    QString name; // what the user sees and the settings keep
    QString path; // what opens it ("/dev/video0")
    QList<VideoFormatInfo> formats; // in the device's order
    bool testPattern = false; // the moving test pattern in place of a device (tests)
};

// The types offered first; a camera that has none of them offers its MJPG
// formats (decoded while they are shown).
inline constexpr const char* kOfferedVideoTypes = "RGB;YUY2;I420";
inline constexpr const char* kFallbackVideoTypes = "MJPG";

QString VideoFormatText(const VideoFormatInfo& format);
// False when the text is not of the form above.
bool ParseVideoFormatText(const QString& text, VideoFormatInfo* format);
// The type between "(" and ")", empty when there is none.
QString VideoFormatType(const QString& text);

// The TAB list of the format texts taken from `formats`: every one when all is
// set, else each that differs from the one before it; with types (";" or TAB
// between them) not empty, only those of these types.
QString FilterVideoFormats(const QStringList& formats, const QString& types, bool all);
// The formats a device offers to users: the offered types, or the fallback
// types when it has none of those; consecutive repeats dropped.
QString OfferedVideoFormats(const VideoDeviceInfo& device);
// The distinct types of the list in first-seen order.
QStringList VideoFormatTypes(const QStringList& formats);

// The device the settings name: its exact name first, else the first whose
// name matches ignoring case. Null when there is none, so a missing camera
// is reported rather than another one opened.
const VideoDeviceInfo* FindVideoDevice(const QList<VideoDeviceInfo>& devices, const QString& name);

// The cameras as Qt Multimedia sees them; their formats as the text form above.
QList<VideoDeviceInfo> VideoDevices();
// TAB list of the device names.
QString VideoDeviceNames(const QList<VideoDeviceInfo>& devices);

// The lists the capture settings offer, as the settings store them.
// Camera names (TAB list).
QString GetDsSourceNames();
// The formats the named camera offers (TAB list); empty for a name no camera has.
QString GetDsFormats(const QString& device);
// A camera's own property page does not exist here: false, and the reason in the log.
bool ShowDsSourceSettings(const QString& device);
// The cameras as the older live method lists its drivers: at most ten names, each followed by TAB.
QString GetVideoDriverNames();
