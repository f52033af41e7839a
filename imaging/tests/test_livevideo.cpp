// The camera's lists in their text form, the composition of a live frame and
// the live path from a real producer of frames (GStreamer's test pattern
// through the pipeline that opens a V4L2 camera) to a frozen picture.
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include "imaging/livecompose.h"
#include "imaging/livevideo.h"
#include "imaging/videodevices.h"

#include <thread>

namespace {

// The fixed path does not matter: the rows built with this helper compare the texts of the formats
// and open no device.
VideoDeviceInfo Device(const QString& name, const QList<VideoFormatInfo>& formats)
{
    return VideoDeviceInfo { name, QStringLiteral("/dev/video9"), formats };
}

// Despite the name, every pixel gets the one colour (200, 180, 160). Scaling a flat picture leaves
// its colour alone, so a different pixel in a preview can only come from the veil or the countdown
// laid over it.
QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(200, 180, 160));
    return image;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// its namesake, which then runs once a row. Cameras, sessions and pipelines are locals of the test
// functions, so no state passes from one test to the next.
class TestLiveVideo : public QObject {
    Q_OBJECT

private slots:
    void formatLists_data()
    {
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QString>("types");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("expected");
        // The two blanks before the bracket belong to the stored form, and the expected lists
        // repeat these texts unchanged.
        const QString yuy = QStringLiteral("640*480  (YUY2)");
        const QString mjpg = QStringLiteral("320*240  (MJPG)");
        const QString i420 = QStringLiteral("1280*720  (I420)");
        // Two rules act here: MJPG is not among the wanted types, and the second YUY2 entry equals
        // the one before it.
        QTest::newRow("repeat dropped, MJPG filtered")
            << QStringList { yuy, yuy, mjpg } << QStringLiteral("RGB;YUY2;I420") << false << yuy;
        // The flag lifts the rule on repeats but not the filter by type, so MJPG is still missing
        // from the result.
        QTest::newRow("all keeps the repeat")
            << QStringList { yuy, yuy, mjpg } << QStringLiteral("RGB;YUY2;I420") << true << yuy + '\t' + yuy;
        // Repeats are compared without regard to case and the first spelling stays. The empty
        // string of types means no filter at all, not that nothing is wanted.
        QTest::newRow("repeat differing in case")
            << QStringList { yuy, yuy.toLower() } << QString() << false << yuy;
        // An entry is compared with its predecessor, not with the whole list, so the second YUY2
        // survives because I420 stands between the two.
        QTest::newRow("only consecutive repeats")
            << QStringList { yuy, i420, yuy } << QString() << false << yuy + '\t' + i420 + '\t' + yuy;
        // The wanted types may be separated by TAB as well as by semicolon. The result keeps the
        // spelling of the format list, not that of the filter.
        QTest::newRow("types ignore case, TAB list")
            << QStringList { i420, yuy } << QStringLiteral("i420\tyuy2") << false << i420 + '\t' + yuy;
        QTest::newRow("no type wanted") << QStringList { mjpg } << QStringLiteral("RGB;YUY2") << false << QString();
    }
    void formatLists()
    {
        QFETCH(QStringList, formats);
        QFETCH(QString, types);
        QFETCH(bool, all);
        QFETCH(QString, expected);
        QCOMPARE(FilterVideoFormats(formats, types, all), expected);
    }

    void offeredFormats_data()
    {
        QTest::addColumn<VideoDeviceInfo>("device");
        QTest::addColumn<QString>("expected");
        // MJPG is left out as soon as the device has a raw format, even though it is the largest
        // size here. The repeated 640*480 collapses into one entry.
        QTest::newRow("raw and MJPG: the raw ones")
            << Device(QStringLiteral("Cam"),
                   { { 640, 480, QStringLiteral("YUY2") }, { 640, 480, QStringLiteral("YUY2") },
                       { 1920, 1080, QStringLiteral("MJPG") }, { 320, 240, QStringLiteral("RGB") } })
            << QStringLiteral("640*480  (YUY2)\t320*240  (RGB)");
        // With no raw format to prefer, the MJPG entries are offered instead of an empty list,
        // again without the consecutive repeat.
        QTest::newRow("MJPG only: the MJPG ones")
            << Device(QStringLiteral("Cam"),
                   { { 1920, 1080, QStringLiteral("MJPG") }, { 1920, 1080, QStringLiteral("MJPG") },
                       { 1280, 720, QStringLiteral("MJPG") } })
            << QStringLiteral("1920*1080  (MJPG)\t1280*720  (MJPG)");
        QTest::newRow("nothing") << Device(QStringLiteral("Cam"), {}) << QString();
    }
    void offeredFormats()
    {
        QFETCH(VideoDeviceInfo, device);
        QFETCH(QString, expected);
        QCOMPARE(OfferedVideoFormats(device), expected);
    }

    void formatTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("type");
        // Qt Test turns a plain literal streamed into a QString column into a QString, so the last
        // value needs no wrapper.
        QTest::newRow("the stored form") << QStringLiteral("640*480  (YUY2)") << true << 640 << 480 << "YUY2";
        // One blank is enough when reading, and the type comes back as written, without being
        // raised to upper case.
        QTest::newRow("one blank") << QStringLiteral("1280*720 (mjpg)") << true << 1280 << 720 << "mjpg";
        QTest::newRow("no type") << QStringLiteral("640*480") << false << 0 << 0 << "";
        QTest::newRow("no size") << QStringLiteral("*480  (YUY2)") << false << 0 << 0 << "";
        QTest::newRow("zero width") << QStringLiteral("0*480  (YUY2)") << false << 0 << 0 << "";
        // The whole text has to match. Accepting a valid beginning would let GStreamer's link
        // syntax ride along behind a format.
        QTest::newRow("text after") << QStringLiteral("640*480  (YUY2) ! fakesink") << false << 0 << 0 << "";
    }
    void formatTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        VideoFormatInfo f;
        QCOMPARE(ParseVideoFormatText(text, &f), valid);
        // After a refusal the contents of f are left unchecked, so callers should not count on
        // them.
        if (!valid)
            return;
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, type);
        QCOMPARE(f.width, width);
        QCOMPARE(f.height, height);
        QCOMPARE(f.type, type);
        // The way back from numbers to text: two blanks are written, which makes the result equal
        // to the stored form read in the first row.
        QCOMPARE(VideoFormatText(VideoFormatInfo { 640, 480, QStringLiteral("YUY2") }), QStringLiteral("640*480  (YUY2)"));
    }

    void typesInFirstSeenOrder()
    {
        // Types are folded without regard to case, and the spelling met first is kept: YUY2
        // absorbs yuy2, and mjpg absorbs the later MJPG.
        QCOMPARE(VideoFormatTypes({ QStringLiteral("1*1  (YUY2)"), QStringLiteral("2*2  (mjpg)"),
                     QStringLiteral("3*3  (yuy2)"), QStringLiteral("4*4  (MJPG)") }),
            QStringList({ QStringLiteral("YUY2"), QStringLiteral("mjpg") }));
    }

    // The named device opens, not the first one.
    void namedDeviceIsFound()
    {
        // Two names differ only in case, so the order in which exact and loose matches are tried
        // becomes visible.
        const QList<VideoDeviceInfo> devices { { QStringLiteral("Integrated Camera"), QStringLiteral("/dev/video0"), {} },
            { QStringLiteral("Desk Camera"), QStringLiteral("/dev/video2"), {} },
            { QStringLiteral("desk camera"), QStringLiteral("/dev/video4"), {} } };
        QCOMPARE(FindVideoDevice(devices, QStringLiteral("Desk Camera"))->path, QStringLiteral("/dev/video2"));
        // An exact match wins over an earlier entry that matches only when case is ignored.
        QCOMPARE(FindVideoDevice(devices, QStringLiteral("desk camera"))->path, QStringLiteral("/dev/video4"));
        // No entry is spelled this way, so the first one that matches without regard to case is
        // taken: /dev/video2, not /dev/video4.
        QCOMPARE(FindVideoDevice(devices, QStringLiteral("DESK CAMERA"))->path, QStringLiteral("/dev/video2"));
        QVERIFY(!FindVideoDevice(devices, QStringLiteral("Other Camera")));
        // An empty name finds nothing; it does not fall back to the first device.
        QVERIFY(!FindVideoDevice(devices, QString()));
        QCOMPARE(VideoDeviceNames(devices), QStringLiteral("Integrated Camera\tDesk Camera\tdesk camera"));

        LiveCamera camera;
        QString error;
        QVERIFY(!camera.open(devices, QStringLiteral("Other Camera"), QString(), &error));
        QVERIFY(error.contains(QStringLiteral("Other Camera")));
        // The name is found this time, but the device lists no formats, and the error quotes the
        // format that was asked for.
        QVERIFY(!camera.open(devices, QStringLiteral("Desk Camera"), QStringLiteral("640*480  (YUY2)"), &error));
        QVERIFY(error.contains(QStringLiteral("640*480")));
        QVERIFY(!camera.isRunning());
    }

    void composition_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QSize>("captureFrame");
        QTest::addColumn<QSize>("previewSize");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QRect>("frameRect");
        // 640 x 480 fitted into 400 x 400 is 400 x 300, leaving (400 - 300) / 2 = 50 rows above.
        // An empty capture frame means no veil and an empty frameRect.
        QTest::newRow("no veil") << QSize(640, 480) << QSize(400, 400) << QSize() << QSize(400, 300) << 50 << QRect();
        // The preview is 640 x 360 with an offset of (480 - 360) / 2 = 60. The frame rectangle
        // counts from the preview's own corner, not the target's: left is (640 - 270) / 2 = 185
        // and top is 0, without the 60.
        QTest::newRow("veil, frame centred")
            << QSize(1280, 720) << QSize(640, 480) << QSize(270, 360) << QSize(640, 360) << 60
            << QRect(185, 0, 270, 360);
        // 333 / (4:3) = 249.75 -> 250; (250 - 101) / 2 = 74.5 -> 74 (halves to even).
        QTest::newRow("odd sizes round half to even")
            << QSize(640, 480) << QSize(333, 251) << QSize(100, 101) << QSize(333, 250) << 0
            << QRect(116, 74, 100, 101);
        // The spare height is 105 - 100 = 5, and half of it, 2.5, gives an offset of 2.
        QTest::newRow("taller box: offset toward zero")
            << QSize(200, 100) << QSize(200, 105) << QSize(10, 10) << QSize(200, 100) << 2 << QRect(95, 45, 10, 10);
    }
    void composition()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, target);
        QFETCH(QSize, captureFrame);
        QFETCH(QSize, previewSize);
        QFETCH(int, offset);
        QFETCH(QRect, frameRect);
        // The -1 stands for no countdown, so no digit covers the pixels compared below.
        const ComposedFrame c = ComposeLiveFrame(Gradient(frame.width(), frame.height()), { target, captureFrame, -1 });
        QCOMPARE(c.preview.size(), previewSize);
        QCOMPARE(c.offset, offset);
        QCOMPARE(c.frameRect, frameRect);
        const QRgb bright = qRgb(200, 180, 160);
        // Black laid over at alpha 63 keeps 192/255 of each channel (to within one step).
        auto dark = [](QRgb p) {
            // The expected values come from 200 x 192 / 255 = 150.6, 180 x 192 / 255 = 135.5 and
            // 160 x 192 / 255 = 120.5. The one step of slack allows for either way of rounding.
            return qAbs(qRed(p) - 151) <= 1 && qAbs(qGreen(p) - 136) <= 1 && qAbs(qBlue(p) - 120) <= 1;
        };
        if (frameRect.isEmpty()) {
            QCOMPARE(c.preview.pixel(0, 0), bright);
            QCOMPARE(c.preview.pixel(previewSize.width() - 1, previewSize.height() - 1), bright);
            return;
        }
        // QRect's right() and bottom() still lie inside the rectangle, so both corners must be
        // bright and the first veiled column is right() + 1.
        QCOMPARE(c.preview.pixel(frameRect.center()), bright);
        QCOMPARE(c.preview.pixel(frameRect.topLeft()), bright);
        QCOMPARE(c.preview.pixel(frameRect.bottomRight()), bright);
        QVERIFY(dark(c.preview.pixel(frameRect.left() - 1, frameRect.top())));
        QVERIFY(dark(c.preview.pixel(frameRect.right() + 1, frameRect.bottom())));
        // In the row whose frame is as tall as the preview, top is 0 and there is no pixel above
        // to look at.
        if (frameRect.top() > 0)
            QVERIFY(dark(c.preview.pixel(frameRect.left(), frameRect.top() - 1)));
    }

    void countdownStaysInTheFrame()
    {
        const QImage frame = Gradient(640, 480);
        const LiveComposition plain { QSize(640, 480), QSize(200, 300), -1 };
        // The two compositions differ in the countdown alone, so each differing pixel belongs to
        // the number.
        LiveComposition counting = plain;
        counting.countdown = 3;
        const ComposedFrame a = ComposeLiveFrame(frame, plain);
        const ComposedFrame b = ComposeLiveFrame(frame, counting);
        int changedInside = 0, changedOutside = 0;
        for (int y = 0; y < a.preview.height(); ++y)
            for (int x = 0; x < a.preview.width(); ++x)
                if (a.preview.pixel(x, y) != b.preview.pixel(x, y))
                    ++(a.frameRect.contains(x, y) ? changedInside : changedOutside);
        // The lower bound rules out a few stray pixels passing for a digit; the zero below shows
        // that the number does not spill onto the veil.
        QVERIFY2(changedInside > 200, qPrintable(QString::number(changedInside)));
        QCOMPARE(changedOutside, 0);
        // The number is a dark red laid over the picture at partial opacity, not painted solid.
        bool reddish = false;
        for (int y = a.frameRect.top(); y <= a.frameRect.bottom() && !reddish; ++y)
            for (int x = a.frameRect.left(); x <= a.frameRect.right() && !reddish; ++x) {
                const QRgb p = b.preview.pixel(x, y);
                // The picture's green is 180. A green above 80 in a changed pixel means that the
                // picture still shows through the red.
                reddish = p != a.preview.pixel(x, y) && qRed(p) > qGreen(p) + 20 && qGreen(p) > 80;
            }
        QVERIFY(reddish);
    }

    void compositionRefusesEmptyInput()
    {
        QVERIFY(ComposeLiveFrame(QImage(), { QSize(100, 100), {}, -1 }).isNull());
        QVERIFY(ComposeLiveFrame(Gradient(10, 10), { QSize(0, 100), {}, -1 }).isNull());
    }

    // Frames from other threads are copied and queued: the producer may reuse
    // its memory at once, and only the newest waiting frame is shown.
    void framesFromOtherThreadsAreQueued()
    {
        LiveVideoSession session;
        session.setComposition({ QSize(64, 48), QSize(), -1 });
        QSignalSpy changed(&session, &LiveVideoSession::previewChanged);
        std::thread producer([&] {
            for (int i = 0; i < 5; ++i) {
                QImage image(64, 48, QImage::Format_RGB32);
                image.fill(qRgb(i * 40, 0, 0));
                session.offerImage(image);
                image.fill(Qt::white); // reused by the producer right away
            }
        });
        // Joining before the event loop runs again means that all five frames have been offered
        // before the first is handled. That fixes the counts below at one shown and four dropped.
        producer.join();
        QVERIFY(changed.wait(2000));
        QCOMPARE(session.framesShown(), 1);
        QCOMPARE(session.framesDropped(), 4);
        // The last of the five has red 4 x 40 = 160. White here would mean that the session still
        // looked at the producer's memory.
        QCOMPARE(session.latestFrame().pixel(0, 0), qRgb(160, 0, 0));
    }

    // A frame that arrives while one is being composed is dropped.
    void frameWhileComposingIsDropped()
    {
        LiveVideoSession session;
        session.setComposition({ QSize(64, 48), QSize(), -1 });
        int offeredDuringPaint = 0;
        connect(&session, &LiveVideoSession::previewChanged, &session, [&] {
            // The frame is offered from inside the signal, while the first is still being
            // delivered. The counter limits this to the first signal; otherwise an accepted frame
            // would offer the next one without end.
            if (offeredDuringPaint++ == 0)
                session.offerImage(Gradient(8, 8));
        });
        session.offerImage(Gradient(64, 48));
        QTRY_COMPARE(session.framesShown(), 1);
        // One more round of events gives a wrongly queued frame its chance to appear before the
        // count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(session.framesShown(), 1);
    }

    // The test pattern through the pipeline that opens a camera, into a Qt
    // Multimedia sink, composed with the veil, then frozen into a picture.
    void testPatternReachesAFrozenPicture_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        // An empty format leaves the choice to the source. The default QSize is invalid, which
        // skips the check of the video size.
        QTest::newRow("source's own") << QString() << QSize();
        QTest::newRow("YUY2 640x480") << QStringLiteral("640*480  (YUY2)") << QSize(640, 480);
        QTest::newRow("I420 320x240, type in lower case") << QStringLiteral("320*240  (i420)") << QSize(320, 240);
    }
    void testPatternReachesAFrozenPicture()
    {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        LiveCamera camera;
        camera.session().setComposition({ QSize(400, 300), QSize(150, 200), 2 });
        QSignalSpy changed(&camera.session(), &LiveVideoSession::previewChanged);
        QString error;
        // The flag in VideoSource selects the test pattern, so no path and no camera are needed.
        QVERIFY2(camera.openSource(VideoSource { QString(), true }, format, &error), qPrintable(error));
        QVERIFY(camera.isRunning());
        if (size.isValid())
            QCOMPARE(camera.videoSize(), size);
        // Frames are shown while this macro runs the event loop. Waiting for three shows that the
        // stream keeps flowing after the first.
        QTRY_VERIFY_WITH_TIMEOUT(camera.session().framesShown() >= 3, 5000);
        const ComposedFrame& preview = camera.session().preview();
        QCOMPARE(preview.preview.width(), 400);
        QVERIFY(!preview.frameRect.isEmpty());
        camera.close();
        QVERIFY(!camera.isRunning());
        // The last frame and the video size must outlive close(). The picture has the size of the
        // video, not that of the 400-wide preview.
        const QImage frozen = camera.session().latestFrame();
        QCOMPARE(frozen.size(), camera.videoSize());
        // The pattern's colour bars: the picture is not one plain colour.
        QVERIFY(frozen.pixel(2, 2) != frozen.pixel(frozen.width() - 3, 2));
        // Events keep running for another 100 ms, so a frame delivered after close() would raise
        // the count.
        const int shown = camera.session().framesShown();
        QTest::qWait(100);
        QCOMPARE(camera.session().framesShown(), shown);
    }

    void badFormatIsRefusedByThePipeline()
    {
        VideoPipeline pipeline;
        QVideoSink sink;
        QString error;
        // Text that is no format is refused with a message of its own, even though it would be
        // valid pipeline syntax.
        QVERIFY(!pipeline.start(VideoSource { QString(), true }, QStringLiteral("videotestsrc ! fakesink"), &sink, &error));
        QVERIFY(error.contains(QStringLiteral("Not a video format")));
        QVERIFY(!pipeline.start(VideoSource { QStringLiteral("/dev/no-such-video"), false }, QString(), &sink, &error, 2000));
        QVERIFY(!error.isEmpty());
        // A failed start leaves the pipeline stopped, here after two refusals in a row on the same
        // object.
        QVERIFY(!pipeline.isRunning());
    }
};

// The countdown is painted as text, which needs a GUI application object, so the full main is
// used. The moc file is included because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestLiveVideo)
#include "test_livevideo.moc"
