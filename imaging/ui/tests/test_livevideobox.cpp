// The live video's paint box on the test pattern: the veil outside the
// capture frame, the countdown inside it, and a picture of it when ZZ_SHOTS
// names a folder.
#include <QFrame>
#include <QTest>
#include <QVBoxLayout>

#include "foundation/tests/shots.h"
#include "imaging/livevideo.h"
#include "imaging/ui/livevideobox.h"

class TestLiveVideoBox : public QObject {
    Q_OBJECT

private slots:
    void paintsTheVeilAndTheCountdown()
    {
        QFrame panel;
        panel.setObjectName(QStringLiteral("pDS"));
        panel.setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(0, 0, 0, 0); // the box's one-pixel line is the border
        auto* box = new LiveVideoBox(&panel);
        layout->addWidget(box);
        panel.resize(642, 482);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        LiveCamera camera;
        box->setSession(&camera.session());
        box->setCaptureFrame(QSize(270, 360), 3);
        QString error;
        QVERIFY2(camera.openSource(VideoSource { QString(), true }, QStringLiteral("640*480  (YUY2)"), &error),
            qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(camera.session().framesShown() >= 5, 5000);
        const QImage shot = box->grab().toImage();
        camera.close();
        QCOMPARE(shot.size(), QSize(640, 480));
        // The pattern's white bar lies at the left edge: darkened there, bright in the frame.
        const QRgb outside = shot.pixel(5, 5);
        QVERIFY2(qRed(outside) < 215 && qRed(outside) > 170, qPrintable(QString::number(qRed(outside))));
        const QRect frame = camera.session().preview().frameRect;
        QCOMPARE(frame, QRect(185, 60, 270, 360));
        QVERIFY(SaveShot(panel.grab(), QStringLiteral("live-video-veil-countdown.png")));
    }
};

QTEST_MAIN(TestLiveVideoBox)
#include "test_livevideobox.moc"
