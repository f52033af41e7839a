// GLib's headers use "signals" as a name; they come before Qt's.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include "imaging/livevideo.h"

#include "foundation/logfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <mutex>

namespace {

// The static flag makes GStreamer start once per process, and ready and why keep the outcome, so a
// later call after a failed start reports the same reason without trying again.
bool InitGStreamer(QString* error)
{
    static std::once_flag once;
    static bool ready = false;
    static QString why;
    std::call_once(once, [] {
        GError* err = nullptr;
        ready = gst_init_check(nullptr, nullptr, &err);
        if (!ready)
            why = err ? QString::fromUtf8(err->message) : QStringLiteral("GStreamer could not start");
        if (err)
            g_error_free(err);
    });
    if (!ready && error)
        *error = why;
    return ready;
}

// Returns null and sets the reason when the factory is missing. start() passes the same string for
// all its elements, so with several missing the message names the last one.
GstElement* MakeElement(const char* factory, QString* error)
{
    GstElement* e = gst_element_factory_make(factory, nullptr);
    if (!e && error)
        *error = QStringLiteral("GStreamer element \"%1\" is not installed").arg(QLatin1String(factory));
    return e;
}

// The caps that pick a format at the source, or none for the source's own.
GstCaps* SourceCaps(const VideoFormatInfo& f)
{
    // MJPG is compressed, so it is asked for as image/jpeg and not as raw video; start() puts a
    // jpegdec behind the filter for the same type.
    if (f.type.compare(QLatin1String("MJPG"), Qt::CaseInsensitive) == 0)
        return gst_caps_new_simple("image/jpeg", "width", G_TYPE_INT, f.width, "height", G_TYPE_INT, f.height, nullptr);
    QByteArray format = f.type.toUpper().toLatin1();
    // For RGB the format field is left out: the size is fixed, but the source may deliver
    // whichever raw layout it has, and videoconvert turns it into BGRx.
    if (format == "RGB")
        return gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, f.width, "height", G_TYPE_INT, f.height, nullptr);
    // The other types go in as GStreamer's raw format name, in capitals: yuy2 at 640 by 480 gives
    // video/x-raw with format YUY2, width 640, height 480.
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format.constData(), "width", G_TYPE_INT,
        f.width, "height", G_TYPE_INT, f.height, nullptr);
}

// Empties the bus of waiting errors and returns the text of the first, since later ones tend to
// follow from it. It does not wait, so start() can poll it; an empty text means no error so far.
// Messages of other kinds that are passed on the way are discarded.
QString BusError(GstElement* pipeline)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    QString text;
    while (GstMessage* msg = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* err = nullptr;
        gst_message_parse_error(msg, &err, nullptr);
        if (err && text.isEmpty())
            text = QString::fromUtf8(err->message);
        if (err)
            g_error_free(err);
        gst_message_unref(msg);
    }
    gst_object_unref(bus);
    return text;
}

} // namespace

// Shared by the thread that calls start() and stop() and the streaming thread that runs onSample.
// The numbers are atomic because both sides use them at the same time; the sink pointer is plain,
// as it is set before the pipeline plays and cleared after the streaming thread has ended.
struct VideoPipeline::State {
    GstElement* pipeline = nullptr;
    QVideoSink* sink = nullptr;
    std::atomic<int> width { 0 };
    std::atomic<int> height { 0 };
    std::atomic<int> delivered { 0 };

    // Runs on the streaming thread for each new sample. The steps are nested so that whatever
    // fails, the frame is unmapped if it was mapped and the sample is released. A frame that
    // cannot be read is skipped with GST_FLOW_OK, because an error code would end the stream.
    static GstFlowReturn onSample(GstAppSink* appsink, gpointer data)
    {
        auto* s = static_cast<State*>(data);
        GstSample* sample = gst_app_sink_pull_sample(appsink);
        if (!sample)
            return GST_FLOW_OK;
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstCaps* caps = gst_sample_get_caps(sample);
        if (buffer && caps && gst_video_info_from_caps(&info, caps)) {
            GstVideoFrame vf;
            if (gst_video_frame_map(&vf, &info, buffer, GST_MAP_READ)) {
                const int w = GST_VIDEO_FRAME_WIDTH(&vf);
                const int h = GST_VIDEO_FRAME_HEIGHT(&vf);
                const auto* src = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&vf, 0));
                const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&vf, 0);
                // BGRX8888 has the same byte order as the BGRx that start() demands before the
                // appsink, so rows can be copied without converting pixels.
                QVideoFrame frame(QVideoFrameFormat(QSize(w, h), QVideoFrameFormat::Format_BGRX8888));
                if (frame.map(QVideoFrame::WriteOnly)) {
                    uchar* dst = frame.bits(0);
                    const int dstStride = frame.bytesPerLine(0);
                    // The two buffers may pad their rows differently, so rows are copied one by
                    // one and by the smaller stride. With 640 pixels, a source stride of 2560 and
                    // a target stride of 2688, each row copies 2560 bytes and the target advances
                    // by 2688.
                    const int row = qMin(stride, dstStride);
                    for (int y = 0; y < h; ++y)
                        memcpy(dst + qsizetype(y) * dstStride, src + qsizetype(y) * stride, size_t(row));
                    frame.unmap();
                    // The order matters: start() waits for delivered to leave 0 and then reads the
                    // size, so the size and the hand-over to the sink come before the count.
                    s->width = w;
                    s->height = h;
                    if (s->sink)
                        s->sink->setVideoFrame(frame);
                    ++s->delivered;
                }
                gst_video_frame_unmap(&vf);
            }
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
};

VideoPipeline::VideoPipeline()
    : d(std::make_unique<State>())
{
}

VideoPipeline::~VideoPipeline()
{
    stop();
}

// Builds source, caps filter, decoder, converter, BGRx filter and appsink in a row, plays them and
// blocks the calling thread until the first frame, an error or the time limit. Every failure after
// the first stop() leaves through fail, so no half-built pipeline stays behind.
bool VideoPipeline::start(const VideoSource& source, const QString& format, QVideoSink* sink, QString* error,
    int waitMs)
{
    stop();
    QString why;
    // Usable at any stage: stop() returns at once while no pipeline is stored, and tears it down
    // otherwise.
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        WriteLogLineFmt(QStringLiteral("VideoStart Error: %s"), { reason });
        stop();
        return false;
    };
    if (!InitGStreamer(&why))
        return fail(why);
    VideoFormatInfo wanted;
    const bool hasFormat = !format.trimmed().isEmpty();
    if (hasFormat && !ParseVideoFormatText(format, &wanted))
        return fail(QStringLiteral("Not a video format: %1").arg(format));
    if (!source.testPattern && source.devicePath.isEmpty())
        return fail(QStringLiteral("No video device"));

    GstElement* pipeline = gst_pipeline_new("live-video");
    GstElement* src = MakeElement(source.testPattern ? "videotestsrc" : "v4l2src", &why);
    GstElement* filter = MakeElement("capsfilter", &why);
    const bool jpeg = hasFormat && wanted.type.compare(QLatin1String("MJPG"), Qt::CaseInsensitive) == 0;
    // identity passes buffers through unchanged, so the chain has the same six links whether or
    // not there is something to decode.
    GstElement* decoder = jpeg ? MakeElement("jpegdec", &why) : MakeElement("identity", &why);
    GstElement* convert = MakeElement("videoconvert", &why);
    GstElement* outFilter = MakeElement("capsfilter", &why);
    GstElement* appsink = MakeElement("appsink", &why);
    // Stored before the checks so that the stop() in fail releases the pipeline.
    d->pipeline = pipeline;
    if (!pipeline || !src || !filter || !decoder || !convert || !outFilter || !appsink) {
        // These elements are not in the pipeline yet, so each is released here. From
        // gst_bin_add_many on the pipeline owns them, and the later failures must not release them
        // again.
        for (GstElement* e : { src, filter, decoder, convert, outFilter, appsink })
            if (e)
                gst_object_unref(e);
        return fail(why);
    }
    // A live test source produces frames at the pace of the clock, as a camera does, instead of as
    // fast as they are taken.
    if (source.testPattern)
        g_object_set(src, "is-live", TRUE, "pattern", 0, nullptr);
    else
        g_object_set(src, "device", QFile::encodeName(source.devicePath).constData(), nullptr);
    // Without a format the filter keeps its default caps, which let anything through, and the
    // source settles on its own format.
    if (hasFormat) {
        GstCaps* caps = SourceCaps(wanted);
        g_object_set(filter, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    GstCaps* out = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    g_object_set(outFilter, "caps", out, nullptr);
    gst_caps_unref(out);
    // The appsink holds one frame and throws the older one away when a newer comes, so a slow
    // receiver sees recent pictures and not a growing delay. With sync off a frame is handed on as
    // it arrives, without waiting for its time on the clock.
    g_object_set(appsink, "max-buffers", 1, "drop", TRUE, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), src, filter, decoder, convert, outFilter, appsink, nullptr);
    if (!gst_element_link_many(src, filter, decoder, convert, outFilter, appsink, nullptr))
        return fail(QStringLiteral("The video pipeline could not be linked"));

    // Set before the pipeline plays: from then on onSample may write these values, and a reset
    // afterwards could wipe out the first frame's size and count.
    d->sink = sink;
    d->width = 0;
    d->height = 0;
    d->delivered = 0;
    GstAppSinkCallbacks callbacks {};
    callbacks.new_sample = &State::onSample;
    // The appsink copies the callbacks structure, so a local one is enough. The State pointer
    // stays valid because the destructor calls stop(), which ends the streaming thread before the
    // State goes.
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, d.get(), nullptr);

    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const QString bus = BusError(pipeline);
        return fail(bus.isEmpty() ? QStringLiteral("The video could not be started") : bus);
    }
    QElapsedTimer timer;
    timer.start();
    // Playing may be reached asynchronously, so a device that cannot be opened may report it on
    // the bus after the state change was accepted. Hence the bus is read on each round of 10 ms.
    // With waitMs at 5000 the message says 5 s.
    while (d->delivered.load() == 0) {
        const QString bus = BusError(pipeline);
        if (!bus.isEmpty())
            return fail(bus);
        if (timer.elapsed() > waitMs)
            return fail(QStringLiteral("No picture from the video source within %1 s").arg(waitMs / 1000.0));
        QThread::msleep(10);
    }
    WriteLogLineFmt(QStringLiteral("VideoStart - Format: %s, w: %d, h: %d"),
        { format, d->width.load(), d->height.load() });
    return true;
}

// May be called repeatedly. Size and count keep their last values until the next start().
void VideoPipeline::stop()
{
    if (!d->pipeline)
        return;
    // Setting the state to NULL joins the streaming thread: no frame reaches
    // the sink afterwards.
    gst_element_set_state(d->pipeline, GST_STATE_NULL);
    gst_object_unref(d->pipeline);
    d->pipeline = nullptr;
    d->sink = nullptr;
}

// Both conditions are needed: the pipeline exists before its first frame, and the count outlives
// stop().
bool VideoPipeline::isRunning() const
{
    return d->pipeline && d->delivered.load() > 0;
}

QSize VideoPipeline::videoSize() const
{
    return QSize(d->width.load(), d->height.load());
}

int VideoPipeline::framesDelivered() const
{
    return d->delivered.load();
}

// ---------------------------------------------------------------------------

LiveVideoSession::LiveVideoSession(QObject* parent)
    : QObject(parent)
{
}

LiveVideoSession::~LiveVideoSession()
{
    setSink(nullptr);
}

// The old connection is cut first, so frames of two sinks do not mix. The direct connection runs
// offerFrame on the thread that sets the frame, which for a VideoPipeline is the streaming thread;
// the queueing to this object's thread happens in offerImage.
void LiveVideoSession::setSink(QVideoSink* sink)
{
    if (connection_)
        disconnect(connection_);
    connection_ = {};
    sink_ = sink;
    if (sink)
        connection_ = connect(sink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { offerFrame(frame); }, Qt::DirectConnection);
}

// Composes the latest frame again at once, so a new countdown number or box need not wait for the
// next frame. No previewChanged is emitted, so the caller repaints itself. It uses latest_ and
// preview_ without the mutex and so belongs on the session's thread.
void LiveVideoSession::setComposition(const LiveComposition& composition)
{
    composition_ = composition;
    if (!latest_.isNull() && !failed_)
        preview_ = ComposeLiveFrame(latest_, composition_);
}

// Checks composing_ before copying, to spare the cost of a picture that would be dropped anyway;
// offerImage checks again, as composing may have begun during the copy.
void LiveVideoSession::offerFrame(const QVideoFrame& frame)
{
    if (composing_.load()) {
        ++dropped_;
        return;
    }
    QVideoFrame copy(frame);
    QImage image;
    // On a little-endian machine the bytes B, G, R, X are a pixel of Format_RGB32, so the mapped
    // memory can be read as it is. Other formats, and a frame that cannot be mapped, go through
    // the slower toImage.
    const auto pf = copy.pixelFormat();
    if ((pf == QVideoFrameFormat::Format_BGRX8888 || pf == QVideoFrameFormat::Format_BGRA8888)
        && Q_BYTE_ORDER == Q_LITTLE_ENDIAN && copy.map(QVideoFrame::ReadOnly)) {
        // The frame's memory belongs to its producer: copy it before it is reused.
        image = QImage(copy.bits(0), copy.width(), copy.height(), copy.bytesPerLine(0), QImage::Format_RGB32).copy();
        copy.unmap();
    } else {
        image = copy.toImage();
    }
    offerImage(image);
}

// posted_ is true while a showPending call is on its way, so there is one such call at a time.
// Three frames offered before it runs queue one call, leave the third in pending_ and add 2 to
// dropped_.
void LiveVideoSession::offerImage(const QImage& image)
{
    if (image.isNull())
        return;
    if (composing_.load()) {
        ++dropped_;
        return;
    }
    QMutexLocker lock(&mutex_);
    if (!pending_.isNull())
        ++dropped_;
    pending_ = image;
    if (!posted_) {
        posted_ = true;
        QMetaObject::invokeMethod(this, &LiveVideoSession::showPending, Qt::QueuedConnection);
    }
}

// posted_ stays as it is: a call already queued still arrives, finds no picture, clears the flag
// and returns. Clearing it here would let a second call be queued beside the first.
void LiveVideoSession::dropPending()
{
    QMutexLocker lock(&mutex_);
    pending_ = QImage();
}

// Runs on the session's thread. The frame is taken and posted_ cleared under one lock, so a frame
// offered right after queues a new call; composing happens outside the lock, so the delivering
// thread is not held up.
void LiveVideoSession::showPending()
{
    QImage frame;
    {
        QMutexLocker lock(&mutex_);
        frame = pending_;
        pending_ = QImage();
        posted_ = false;
    }
    if (frame.isNull() || failed_)
        return;
    composing_ = true;
    latest_ = frame;
    ComposedFrame composed = ComposeLiveFrame(latest_, composition_);
    // A target without width also gives a null result, but that means there is no box to paint
    // into yet, so it does not count as a failure.
    if (composed.isNull() && composition_.target.width() > 0) {
        // A frame that cannot be composed stops the preview rather than failing on every frame.
        failed_ = true;
        WriteLogLine(QStringLiteral("LiveVideo paint failed"));
    } else {
        preview_ = std::move(composed);
        ++shown_;
    }
    // The paint box paints while the signal runs: a frame offered meanwhile is dropped.
    emit previewChanged();
    composing_ = false;
}

// ---------------------------------------------------------------------------

LiveCamera::LiveCamera()
    : sink_(std::make_unique<QVideoSink>())
{
    // The session listens from construction on, so it also gets the first frame, which arrives
    // while start() is still waiting.
    session_.setSink(sink_.get());
}

LiveCamera::~LiveCamera()
{
    // The pipeline ends before the session lets go of the sink, so no frame is on its way through
    // offerFrame when the connection is cut.
    close();
    session_.setSink(nullptr);
}

bool LiveCamera::open(const QList<VideoDeviceInfo>& devices, const QString& name, const QString& format,
    QString* error)
{
    const VideoDeviceInfo* device = FindVideoDevice(devices, name);
    if (!device) {
        if (error)
            *error = QStringLiteral("No camera named \"%1\"").arg(name);
        return false;
    }
    // Compares with the texts of the device's own formats, ignoring case and outer blanks. A blank
    // format skips the check and leaves the choice to the device.
    if (!format.trimmed().isEmpty()) {
        QStringList offered;
        for (const VideoFormatInfo& f : device->formats)
            offered << VideoFormatText(f);
        bool found = false;
        for (const QString& f : offered)
            found = found || f.compare(format.trimmed(), Qt::CaseInsensitive) == 0;
        if (!found) {
            if (error)
                *error = QStringLiteral("The camera \"%1\" has no format \"%2\"").arg(name, format);
            return false;
        }
    }
    return openSource(VideoSource { device->path, device->testPattern }, format, error);
}

bool LiveCamera::openSource(const VideoSource& source, const QString& format, QString* error)
{
    // Cleared first because start() stops a running pipeline even if the new one fails;
    // currentFormat() is then empty and does not name the old format.
    format_.clear();
    if (!pipeline_.start(source, format, sink_.get(), error))
        return false;
    format_ = format;
    return true;
}

void LiveCamera::close()
{
    // The order matters: once the pipeline has stopped no new frame can arrive, so what
    // dropPending clears stays cleared.
    pipeline_.stop();
    // A frame that came just before the stop is not shown after it.
    session_.dropPending();
}
