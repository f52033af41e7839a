#pragma once
// Live video of a camera for the capture dialog.
//
// A VideoPipeline runs a GStreamer pipeline from a source element (a V4L2
// camera, or the test pattern the tests use in its place) through a format
// filter, a decoder where the format is compressed and a colour conversion
// into an application sink, and hands every frame to a Qt Multimedia
// QVideoSink on the pipeline's own streaming thread. Everything after the
// source element is the same for a camera and the test pattern.
//
// A LiveVideoSession listens to such a sink (or any other, a QCamera's in a
// QMediaCaptureSession included). Frames arrive off the user-interface
// thread: each is copied and queued to the session's thread, where it is
// composed (imaging/livecompose.h) into the preview that the dialog paints.
// At most one frame waits: a newer one replaces it, and a frame that arrives
// while the session is composing one is dropped.
//
// LiveCamera puts the two together for a device named in the settings.
#include "imaging/livecompose.h"
#include "imaging/videodevices.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class QVideoFrame;
class QVideoSink;

struct VideoSource {
    QString devicePath;       // a V4L2 device ("/dev/video0")
    bool testPattern = false; // the moving test pattern instead of a device
};

class VideoPipeline {
public:
    VideoPipeline();
    ~VideoPipeline();
    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    // Starts the source in the format ("640*480  (YUY2)"; empty: the source's
    // own) and waits until the first frame has reached the sink or the time
    // is up. A running pipeline is stopped first. False with the reason.
    bool start(const VideoSource& source, const QString& format, QVideoSink* sink, QString* error,
               int waitMs = 5000);
    void stop();
    bool isRunning() const;
    // The running video's size, known once a frame has arrived.
    QSize videoSize() const;
    // Frames handed to the sink since the start.
    int framesDelivered() const;

    struct State;

private:
    std::unique_ptr<State> d;
};

class LiveVideoSession : public QObject {
    Q_OBJECT
public:
    explicit LiveVideoSession(QObject* parent = nullptr);
    ~LiveVideoSession() override;

    // Listens to the sink's frames from now on (a null sink: to none).
    void setSink(QVideoSink* sink);
    // The box the preview is painted into, the capture frame and the countdown.
    void setComposition(const LiveComposition& composition);
    const LiveComposition& composition() const { return composition_; }

    // The latest composed preview, for the paint box.
    const ComposedFrame& preview() const { return preview_; }
    // The latest frame at the video's size: what freezing the video takes.
    QImage latestFrame() const { return latest_; }

    // Called for every frame, on whatever thread delivers it. Public so that
    // tests can offer frames from threads of their own.
    void offerFrame(const QVideoFrame& frame);
    void offerImage(const QImage& image);
    // Forgets a frame that waits to be shown (the source stopped).
    void dropPending();

    int framesShown() const { return shown_; }
    int framesDropped() const { return dropped_.load(); }
    // Set when a frame could not be composed; no later frame is shown.
    bool failed() const { return failed_; }

signals:
    void previewChanged();

private:
    void showPending();

    QPointer<QVideoSink> sink_;
    QMetaObject::Connection connection_;
    LiveComposition composition_;
    ComposedFrame preview_;
    QImage latest_;
    int shown_ = 0;
    bool failed_ = false;

    QMutex mutex_;
    QImage pending_;
    bool posted_ = false;
    std::atomic<bool> composing_ { false };
    std::atomic<int> dropped_ { 0 };
};

class LiveCamera {
public:
    LiveCamera();
    ~LiveCamera();

    // Opens the device the settings name, in the format (empty: the device's
    // own). A name no device has, and a format the device does not offer,
    // are refused with the reason; nothing else is opened in their place.
    bool open(const QList<VideoDeviceInfo>& devices, const QString& name, const QString& format, QString* error);
    // Opens a source directly (the tests' test pattern).
    bool openSource(const VideoSource& source, const QString& format, QString* error);
    void close();
    bool isRunning() const { return pipeline_.isRunning(); }
    QSize videoSize() const { return pipeline_.videoSize(); }
    QString currentFormat() const { return format_; }

    LiveVideoSession& session() { return session_; }

private:
    std::unique_ptr<QVideoSink> sink_;
    VideoPipeline pipeline_;
    LiveVideoSession session_;
    QString format_;
};
