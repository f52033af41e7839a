/*
 * Turns the cameras Qt Multimedia reports into the texts that the capture settings store and
 * offer, and finds a device or format again from such a text. VideoDevices() asks Qt on every call
 * and nothing is cached; the Get functions pass its result to helpers that work on plain lists. A
 * format goes from pixel format to type, then to text, then through FilterVideoFormats() into a
 * TAB list. Pixel formats without a type name drop out at the first step.
 */
#include "imaging/videodevices.h"

#include "foundation/logfile.h"
#include "foundation/records.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QVideoFrameFormat>

namespace {

// The RGB byte orders share one name, so a camera that has several of them can yield equal texts,
// which the filter later merges when they are neighbours. An empty result makes VideoDevices()
// leave the format out.
QString TypeOfPixelFormat(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_YUYV:
        return QStringLiteral("YUY2");
    case QVideoFrameFormat::Format_UYVY:
        return QStringLiteral("UYVY");
    case QVideoFrameFormat::Format_YUV420P:
        return QStringLiteral("I420");
    case QVideoFrameFormat::Format_YV12:
        return QStringLiteral("YV12");
    case QVideoFrameFormat::Format_NV12:
        return QStringLiteral("NV12");
    case QVideoFrameFormat::Format_NV21:
        return QStringLiteral("NV21");
    case QVideoFrameFormat::Format_Jpeg:
        return QStringLiteral("MJPG");
    case QVideoFrameFormat::Format_Y8:
        return QStringLiteral("Y800");
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888:
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        return QStringLiteral("RGB");
    default:
        return QString();
    }
}

QStringList TypeList(const QString& types)
{
    // Empty parts are skipped, so empty types give an empty list, which the filter reads as no
    // restriction.
    return SemicolonsToTabs(types).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
}

} // namespace

QString VideoFormatText(const VideoFormatInfo& format)
{
    return QStringLiteral("%1*%2  (%3)").arg(format.width).arg(format.height).arg(format.type);
}

bool ParseVideoFormatText(const QString& text, VideoFormatInfo* format)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)\\*(\\d+)\\s*\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    bool okW = false, okH = false;
    // The pattern lets through digits of any length; toInt() refuses what doesn't fit an int, and
    // nothing is written to *format then.
    const int w = m.captured(1).toInt(&okW);
    const int h = m.captured(2).toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0 || m.captured(3).trimmed().isEmpty())
        return false;
    // A null format only checks the text.
    if (format)
        *format = VideoFormatInfo { w, h, m.captured(3).trimmed() };
    return true;
}

QString VideoFormatType(const QString& text)
{
    const int open = text.indexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    const int close = text.indexOf(QLatin1Char(')'), open + 1);
    return close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

QString FilterVideoFormats(const QStringList& formats, const QString& types, bool all)
{
    const QStringList wanted = TypeList(types);
    QStringList taken;
    QString previous;
    bool first = true;
    for (const QString& entry : formats) {
        // The comparison is with the neighbour in the input, even one the type filter refused:
        // RGB, MJPG, RGB at one size keeps both RGB entries when MJPG is filtered out. The first
        // flag keeps an empty first entry from counting as a repeat of the empty previous.
        const bool repeat = !first && entry.compare(previous, Qt::CaseInsensitive) == 0;
        previous = entry;
        first = false;
        if (!all && repeat)
            continue;
        if (!wanted.isEmpty() && !wanted.contains(VideoFormatType(entry), Qt::CaseInsensitive))
            continue;
        taken << entry;
    }
    return taken.join(QLatin1Char('\t'));
}

QString OfferedVideoFormats(const VideoDeviceInfo& device)
{
    QStringList texts;
    for (const VideoFormatInfo& f : device.formats)
        texts << VideoFormatText(f);
    const QString offered = FilterVideoFormats(texts, QString::fromLatin1(kOfferedVideoTypes), false);
    return offered.isEmpty() ? FilterVideoFormats(texts, QString::fromLatin1(kFallbackVideoTypes), false) : offered;
}

QStringList VideoFormatTypes(const QStringList& formats)
{
    QStringList types;
    for (const QString& entry : formats) {
        const QString type = VideoFormatType(entry);
        if (!type.isEmpty() && !types.contains(type, Qt::CaseInsensitive))
            types << type;
    }
    return types;
}

const VideoDeviceInfo* FindVideoDevice(const QList<VideoDeviceInfo>& devices, const QString& name)
{
    if (name.trimmed().isEmpty())
        return nullptr;
    // All names are tried exactly before case is ignored, so with "CAM" and "cam" listed, "cam"
    // finds the second. The result points into the caller's list and is valid only while that list
    // lives unchanged.
    for (const VideoDeviceInfo& d : devices)
        if (d.name == name)
            return &d;
    for (const VideoDeviceInfo& d : devices)
        if (d.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QList<VideoDeviceInfo> VideoDevices()
{
    QList<VideoDeviceInfo> devices;
    for (const QCameraDevice& camera : QMediaDevices::videoInputs()) {
        VideoDeviceInfo info;
        info.name = camera.description();
        info.path = QString::fromUtf8(camera.id());
        for (const QCameraFormat& f : camera.videoFormats()) {
            const QString type = TypeOfPixelFormat(f.pixelFormat());
            if (!type.isEmpty())
                info.formats << VideoFormatInfo { f.resolution().width(), f.resolution().height(), type };
        }
        // A camera is kept even when none of its formats has a known type, so its name still
        // appears in the lists.
        devices << info;
    }
    return devices;
}

QString VideoDeviceNames(const QList<VideoDeviceInfo>& devices)
{
    QStringList names;
    for (const VideoDeviceInfo& d : devices)
        names << d.name;
    return names.join(QLatin1Char('\t'));
}

QString GetDsSourceNames()
{
    return VideoDeviceNames(VideoDevices());
}

QString GetDsFormats(const QString& device)
{
    // The list needs a variable of its own here: found points into it.
    const QList<VideoDeviceInfo> devices = VideoDevices();
    const VideoDeviceInfo* found = FindVideoDevice(devices, device);
    return found ? OfferedVideoFormats(*found) : QString();
}

bool ShowDsSourceSettings(const QString& device)
{
    WriteLogLineFmt(QStringLiteral("ShowDsSourceSettings - source: %s: no property page on this system"), { device });
    return false;
}

QString GetVideoDriverNames()
{
    QString names;
    const QList<VideoDeviceInfo> devices = VideoDevices();
    for (int i = 0; i < devices.size() && i < 10; ++i)
        names += devices[i].name + QLatin1Char('\t');
    return names;
}
