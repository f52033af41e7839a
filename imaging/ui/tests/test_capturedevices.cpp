// The capture dialog with its real devices behind it: a camera (the moving
// test pattern in place of the device, through the same pipeline) shown live
// with the veil, frozen and accepted; the camera plug-ins and the signature
// pad (stand-ins built in the tree, in a private plug-in folder) from the
// dialog to an accepted picture, turned as the camera's angle asks; their
// failures told and the dialog not shown.
#include "imaging/ui/capturedevices.h"

#include "foundation/pluginhost.h"
#include "foundation/prompt.h"
#include "foundation/tests/shots.h"
#include "imaging/cameraplugins.h"
#include "imaging/rotation.h"
#include "imaging/tests/pluginfolderfixture.h"
#include "imaging/ui/livevideobox.h"
#include "imaging/ui/tests/capturetesting.h"
#include "imaging/ui/tests/capturewaits.h"

#include <QApplication>
#include <QMenu>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// The camera the tests see: the test pattern, with the formats of a small webcam.
QList<VideoDeviceInfo> TestCameras()
{
    VideoDeviceInfo camera;
    camera.name = QStringLiteral("Testkamera");
    camera.testPattern = true;
    // One format is repeated and one is MJPG on purpose: settingsListsAndPresentPlugins() expects
    // just two texts, 640*480 YUY2 and 320*240 I420, from these four entries.
    camera.formats = { { 640, 480, QStringLiteral("YUY2") }, { 640, 480, QStringLiteral("YUY2") },
        { 320, 240, QStringLiteral("I420") }, { 1280, 720, QStringLiteral("MJPG") } };
    VideoDeviceInfo second = camera;
    second.name = QStringLiteral("Testkamera 2");
    return { camera, second };
}

// Compares channel by channel, since JPEG and scaling shift colours a little and an exact match
// would fail.
bool Near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Four quadrants of their own colour, so a turn of the picture is seen.
QImage Quadrants(int side)
{
    QImage image(side, side, QImage::Format_RGB888);
    const QRgb colours[4] = { qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220), qRgb(230, 220, 20) };
    // The lower half adds 2 to the index and the right half adds 1. With side 200, (150, 50) takes
    // colour 1, (50, 150) colour 2 and (150, 150) colour 3.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, colours[(y >= side / 2) * 2 + (x >= side / 2)]);
    return image;
}

// The stand-ins' folder with a picture of four quadrants for the cameras to name.
class CameraFolder : public PluginFolderFixture {
public:
    // The picture is saved inside the fixture's own folder, and its full path is what $PIC stands
    // for in write().
    CameraFolder()
    {
        picture = dir.filePath(QStringLiteral("quadrants.jpg"));
        Quadrants(200).save(picture, "JPG", 95);
    }
    // Hides the fixture's function of the same name and turns its returned text into a bool, which
    // QVERIFY can take directly.
    bool plant(const char* built, const QString& name) { return !PluginFolderFixture::plant(built, name).isEmpty(); }
    // The rows of a data function are built before a CameraFolder exists, so they can only say
    // $PIC; the real path is put in here. The text comes by value because replace() changes it in
    // place.
    bool write(const QString& name, QString text)
    {
        PluginFolderFixture::write(name, text.replace(QStringLiteral("$PIC"), picture));
        return true;
    }
};

} // namespace

// A test that opens the dialog hands its actions to whenShown() before the call that runs the
// dialog, because that call returns only once the dialog has closed.
class TestCaptureDevices : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Not owned. It points at the source held by the smart pointer the hook returns, so it may be
    // read only while the receiver keeps that source. It is the latest one made, and null until
    // the live hook has run.
    CameraCaptureSource* made_ = nullptr;

    // The devices with the test camera; the live sources made are remembered.
    void installDevices()
    {
        // install() comes first because it sets the live hook that is wrapped here. The wrapper
        // keeps its own copy of that hook in real; calling through CaptureSources().live instead
        // would make it call itself without end.
        CaptureDevices::install({ &TestCameras, QString(), 3000 });
        auto real = CaptureSources().live;
        CaptureSources().live = [this, real](int method, const QString& source, const QString& format) {
            auto live = real(method, source, format);
            // The cast is unchecked, so the installed hook must yield a CameraCaptureSource for
            // each method these tests use it with.
            made_ = static_cast<CameraCaptureSource*>(live.get());
            return live;
        };
    }

private slots:
    void init()
    {
        // Runs before each test and each data row. The prompter, the frame memory and the hooks
        // are shared, so without this a message or a frame left by one row would show up in the
        // next.
        prompter_.clear();
        Prompt::install(&prompter_);
        CaptureFrameMemory() = FrameMemory();
        made_ = nullptr;
        installDevices();
    }
    void cleanup()
    {
        // Goes first, since a wait that is still polling holds references to local variables of
        // the test that has just ended.
        dropPendingWaits();
        CaptureDevices::uninstall();
        Prompt::install(nullptr);
    }

    // The camera through the dialog: live with "Frys" and OK off, the veil's
    // bright frame the dialog's frame, frozen, and the accepted picture what
    // the bright frame showed.
    void liveCameraToAcceptedPicture_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("accepted");
        // A photo is 3:4 and a signature 4:1: 327 x 436 and 360 x 480 are both 3:4, and 360 x 90
        // is 4:1. The second row is cut 360 wide from a 320 x 240 camera, which works because the
        // cut is made from the picture at the box's size.
        QTest::newRow("camera, photo, YUY2")
            << 61 << 1 << QStringLiteral("640*480  (YUY2)")
            << QStringLiteral("Hämta bild - Testkamera, Format: 640*480  (YUY2) (640 x 480)") << QSize(327, 436);
        QTest::newRow("camera, signature, I420 in lower case, shown at the box's size")
            << 61 << 2 << QStringLiteral("320*240  (i420)")
            << QStringLiteral("Hämta bild - Testkamera, Format: 320*240  (i420) (320 x 240)") << QSize(360, 90);
        QTest::newRow("video driver, photo, the camera's own format")
            << 1 << 1 << QString() << QStringLiteral("Hämta bild - Testkamera") << QSize(360, 480);
    }
    void liveCameraToAcceptedPicture()
    {
        QFETCH(int, method);
        QFETCH(int, kind);
        QFETCH(QString, format);
        QFETCH(QString, caption);
        QFETCH(QSize, accepted);
        TdlgCapture dialog;
        CaptureRequestArgs args;
        args.method = method;
        args.kind = kind;
        args.sourceName = QStringLiteral("Testkamera");
        args.dsFormat = format;
        QString liveCaption, frozenCaption;
        bool okWhileLive = true, okFrozen = false;
        ComposedFrame seen;
        QSize frameSize;
        // Runs from a timer while CaptureImageEx() below is still busy with the dialog. It copies
        // what it sees and the checks follow after the call, because a failing QVERIFY in here
        // leaves only the lambda and not the test.
        whenShown([&](TdlgCapture* d) {
            QTRY_VERIFY_WITH_TIMEOUT(made_ && made_->camera().session().framesShown() >= 3, 5000);
            liveCaption = Capture::capture(*d)->text();
            okWhileLive = Capture::ok(*d)->isEnabled();
            // Copied before the freeze, so it still holds the veiled live picture that the
            // accepted one is compared with.
            seen = made_->camera().session().preview();
            frameSize = d->frame().frameSize();
            Capture::capture(*d)->click(); // freeze
            frozenCaption = Capture::capture(*d)->text();
            okFrozen = Capture::ok(*d)->isEnabled();
            Capture::ok(*d)->click();
        });
        QImage picture;
        QVERIFY(CaptureImageEx(&dialog, args, &picture));
        QVERIFY(prompter_.asked().isEmpty());
        // The title names the format and the picture size only where a format was asked for; the
        // third row has the camera's name alone.
        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(liveCaption, QStringLiteral("Frys"));
        QVERIFY(!okWhileLive);
        QCOMPARE(frozenCaption, QStringLiteral("Video"));
        QVERIFY(okFrozen);
        QCOMPARE(picture.size(), accepted);
        // The live picture fills the box's width.
        QCOMPARE(seen.preview.width(), CameraCaptureSource::kBoxWidth);
        if (method == 61) {
            // The bright frame of the veil is the dialog's frame, and the
            // accepted picture is what it showed (the pattern stands still).
            QCOMPARE(seen.frameRect.size(), frameSize);
            // Five points along one row, a third of the way down. For the 327 x 436 picture they
            // are x = 26, 98, 163, 228 and 300 at y = 145. Both sizes are equal, so adding the
            // frame's left and top is enough to find the same spot in the preview.
            for (double fx : { 0.08, 0.3, 0.5, 0.7, 0.92 }) {
                const int x = int(fx * picture.width());
                const int y = picture.height() / 3;
                const QRgb shown = seen.preview.pixel(seen.frameRect.left() + x, seen.frameRect.top() + y);
                QVERIFY2(Near(picture.pixel(x, y), shown, 40),
                    qPrintable(QStringLiteral("at %1: %2 against %3").arg(x).arg(picture.pixel(x, y), 0, 16).arg(shown, 0, 16)));
            }
            // Outside the frame the live picture was darkened.
            const QRgb inside = seen.preview.pixel(seen.frameRect.left() + 2, seen.frameRect.top() + 2);
            const QRgb outside = seen.preview.pixel(seen.frameRect.left() - 3, seen.frameRect.top() + 2);
            QVERIFY(qGray(outside) < qGray(inside));
        } else {
            // This method draws no veil, so there is no bright frame to compare with.
            QVERIFY(seen.frameRect.isEmpty());
        }
        // The pattern's colour bars: not one plain colour.
        QVERIFY(picture.pixel(3, picture.height() / 3) != picture.pixel(picture.width() - 4, picture.height() / 3));
        // The camera stops when the dialog closes.
        QVERIFY(!made_->camera().isRunning());
    }

    // The live video's menu: the driver's dialogs report failure, one entry
    // per camera with the named one checked, and another entry switches the
    // live video to that camera.
    void videoMenuSwitchesCameras()
    {
        TdlgCapture dialog;
        CaptureRequestArgs args;
        args.method = CaptureMethod::Video;
        // Written in lower case on purpose: the camera must be found all the same, and the menu
        // must tick the entry "Testkamera 2".
        args.sourceName = QStringLiteral("testkamera 2");
        QStringList entries;
        QString checked, opened, switched, capCaption;
        whenShown([&](TdlgCapture* d) {
            QTRY_VERIFY_WITH_TIMEOUT(made_ && made_->camera().session().framesShown() >= 2, 5000);
            // Read before the menu is used, since cameraName() changes with the switch. Until then
            // it gives the name as it was asked for, in lower case.
            opened = made_->cameraName();
            QMenu* menu = d->videoMenu();
            QCOMPARE(menu->objectName(), QStringLiteral("PopupMenu1"));
            auto* drivers = Capture::cameras(*d);
            QVERIFY(drivers);
            for (QAction* a : drivers->actions()) {
                entries << a->text();
                if (a->isChecked())
                    checked = a->text();
            }
            // This entry fails with the text "fel", which is the single message the test expects
            // at the end.
            menu->actions().first()->trigger(); // "Source..."
            // The first entry is Testkamera, while the second camera is running, so this is a real
            // change.
            drivers->actions().first()->trigger();
            switched = made_->cameraName();
            QTRY_VERIFY_WITH_TIMEOUT(made_->camera().session().framesShown() >= 2, 5000);
            capCaption = Capture::capture(*d)->text();
            Capture::capture(*d)->click();
            Capture::ok(*d)->click();
        });
        QImage picture;
        QVERIFY(CaptureImageEx(&dialog, args, &picture));
        QCOMPARE(opened, QStringLiteral("testkamera 2"));
        QCOMPARE(entries, QStringList({ QStringLiteral("Testkamera"), QStringLiteral("Testkamera 2") }));
        QCOMPARE(checked, QStringLiteral("Testkamera 2"));
        QCOMPARE(switched, QStringLiteral("Testkamera"));
        QCOMPARE(capCaption, QStringLiteral("Frys"));
        QCOMPARE(prompter_.asked().size(), 1);
        QCOMPARE(prompter_.asked().first().text, QStringLiteral("fel"));
        QCOMPARE(picture.size(), QSize(360, 480));
        // Filled again after the switch, the menu has to tick the first camera and no longer the
        // second.
        QMenu* reopened = dialog.videoMenu();
        QCOMPARE(Capture::cameras(dialog)->actions().first()->isChecked(), true);
        // Filled anew each time, the menu holds only its own two sub-menus.
        QCOMPARE(reopened->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 2);
    }

    // A camera's frame without the dialog's controls: Enter freezes and
    // accepts, and the frame is cropped as asked.
    void grabWithoutTheControls()
    {
        bool controlsHidden = false;
        QString caption;
        // The test has no dialog of its own. The wait finds the one AcquireImageNoDialog() opens
        // by searching the application's top-level windows.
        whenShown([&](TdlgCapture* d) {
            QTRY_VERIFY_WITH_TIMEOUT(made_ && made_->camera().session().framesShown() >= 2, 5000);
            controlsHidden = Capture::buttonColumn(*d)->isHidden() && Capture::bottomRow(*d)->isHidden();
            caption = d->windowTitle();
            QTest::keyClick(d, Qt::Key_Return);
        });
        QImage bitmap;
        QString error;
        // The source text is a list of key=value parts separated by tabs, here the camera and its
        // format.
        QVERIFY2(AcquireImageNoDialog(CaptureMethod::DirectShow,
                     QStringLiteral("ds-source=Testkamera\tds-format=320*240  (I420)"), &bitmap, 1, &error),
            qPrintable(error));
        QVERIFY(controlsHidden);
        QCOMPARE(caption, QStringLiteral("ds - Testkamera, Format: 320*240  (I420) (320 x 240)"));
        QVERIFY(!bitmap.isNull());
        // Checks for 3:4 without dividing. 180 x 240 gives 720 - 720 = 0, and 181 x 240 gives 4,
        // so the width may be one pixel off through rounding.
        QVERIFY2(qAbs(bitmap.width() * 4 - bitmap.height() * 3) <= 4, qPrintable(QStringLiteral("%1 x %2").arg(bitmap.width()).arg(bitmap.height())));
    }

    // A camera the settings name but the workstation lacks, or a format it
    // does not have: told, the dialog opens without video, nothing else opens.
    void cameraThatCannotOpen_data()
    {
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such camera") << QStringLiteral("Kamera 2") << QString()
                                        << QStringLiteral("No camera named \"Kamera 2\"");
        // 800*600 is not among the formats of the test camera, though YUY2 is: size and type have
        // to match together.
        QTest::newRow("format not offered") << QStringLiteral("Testkamera") << QStringLiteral("800*600  (YUY2)")
                                            << QStringLiteral("The camera \"Testkamera\" has no format \"800*600  (YUY2)\"");
    }
    void cameraThatCannotOpen()
    {
        QFETCH(QString, camera);
        QFETCH(QString, format);
        QFETCH(QString, message);
        TdlgCapture dialog;
        CaptureRequestArgs args;
        args.method = CaptureMethod::DirectShow;
        args.sourceName = camera;
        args.dsFormat = format;
        bool shown = false;
        whenShown([&](TdlgCapture* d) {
            shown = true;
            // With no video running the click must change nothing: OK stays off, and the count
            // below still finds just the one message from opening.
            Capture::capture(*d)->click(); // nothing to freeze
            QVERIFY(!Capture::ok(*d)->isEnabled());
            Capture::cancel(*d)->click();
        });
        QImage picture;
        QVERIFY(!CaptureImageEx(&dialog, args, &picture));
        QVERIFY(shown);
        QCOMPARE(prompter_.asked().size(), 1);
        QCOMPARE(prompter_.asked().first().text, message);
        // The source object was made even though its camera did not open, so made_ is set and can
        // be asked whether anything ran.
        QVERIFY(made_ && !made_->camera().isRunning());
        QCOMPARE(made_->camera().session().framesShown(), 0);
    }

    // The capture settings' lists and offered plug-ins come from the devices.
    void settingsListsAndPresentPlugins()
    {
        CameraFolder f;
        QVERIFY(f.plant(ZZ_STUB_EOS, QStringLiteral("vmPlugin_CanonEOS.so")));
        QVERIFY(f.plant(ZZ_STUB_PAD, QStringLiteral("vmPlugin_ePad.so")));
        // Called after the planting, so that the two plug-ins are there to be found. The two Canon
        // flags that must stay false show that it marks only what is present.
        CaptureDevices::markPresentPlugins();
        const CaptureSettings& s = CaptureSettingsNow();
        QVERIFY(!s.canonPluginPresent && !s.canonPrPluginPresent);
        QVERIFY(s.canonEosPluginPresent && s.ePadPluginPresent);
        const CaptureSourceHooks& hooks = CaptureSources();
        const QStringList cameras { QStringLiteral("Testkamera"), QStringLiteral("Testkamera 2") };
        // Both lists come from the same cameras, so the two capture methods offer the same names.
        QCOMPARE(hooks.dsSourceNames(), cameras);
        QCOMPARE(hooks.videoDriverNames(), cameras);
        // The name is matched whatever its case, the repeated format is listed once and the MJPG
        // one is left out.
        QCOMPARE(hooks.dsFormats(QStringLiteral("testkamera")),
            QStringList({ QStringLiteral("640*480  (YUY2)"), QStringLiteral("320*240  (I420)") }));
        QVERIFY(hooks.dsFormats(QStringLiteral("Kamera 2")).isEmpty());
        // No property page: the button says so.
        hooks.dsSettings(QStringLiteral("Testkamera"));
        QCOMPARE(prompter_.asked().size(), 1);
        QCOMPARE(prompter_.asked().first().text, QStringLiteral("Kamerans egen inställningssida finns inte i denna version"));
        f.write(QStringLiteral("stub.ini"), QStringLiteral("version=Version=3.0|\n"));
        QCOMPARE(hooks.ePadVersionInfo(false), QStringLiteral("Version=3.0\t"));
    }

    // Each plug-in method from the dialog to the accepted picture; the
    // camera's angle against the configured one decides the turn.
    void pluginToAcceptedPicture_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("stub");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("configured");
        // The turn is what the accepted picture must show. In the rows for 41 and for the library
        // of 42 it equals the camera's angle less the configured one, brought into 0 to 359: 0 -
        // 90 = -90 becomes 270, 90 - 90 is 0 and 90 - 0 is 90. Without an angle, configured 180
        // gives 180.
        QTest::addColumn<int>("turn");
        const QString canon = QStringLiteral(ZZ_STUB_CANON);
        QTest::newRow("41, camera at 0, configured 90") << 41 << canon << "vmPlugin_Canon.so" << "image=$PIC|0" << 90 << 270;
        QTest::newRow("41, camera at 90, configured 90") << 41 << canon << "vmPlugin_Canon.so" << "image=$PIC|90" << 90 << 0;
        QTest::newRow("41, no angle") << 41 << canon << "vmPlugin_Canon.so" << "image=$PIC" << 180 << 180;
        QTest::newRow("42, the library") << 42 << QStringLiteral(ZZ_STUB_CANONPR) << "vmPlugin_CanonPR.so"
                                         << "image=$PIC|90" << 0 << 90;
        // The program reports no angle in this row, and the picture is turned by the configured
        // 90.
        QTest::newRow("42, the capture program") << 42 << QStringLiteral(ZZ_CAPTURE_CL) << "vmPlugin_CanonPR_CL"
                                                 << "picture=$PIC" << 90 << 90;
        const QString eos = QStringLiteral(ZZ_STUB_EOS);
        // Here a camera angle of 0 leaves the configured 90 as the turn, where method 41 would
        // give 270. In the next row 180 - 90 gives 90 as well. The two replies spell their keys in
        // different case, and both must be understood.
        QTest::newRow("43, camera at 0 keeps the configured")
            << 43 << eos << "vmPlugin_CanonEOS.so" << "reply=fil=$PIC|ANGLE=0|" << 90 << 90;
        QTest::newRow("43, camera at 180") << 43 << eos << "vmPlugin_CanonEOS.so" << "reply=Fil=$PIC|Angle=180|" << 90 << 90;
        QTest::newRow("51, the pad's stream") << 51 << QStringLiteral(ZZ_STUB_PAD) << "vmPlugin_ePad.so" << "picture=$PIC" << 0 << 0;
        // The pad sends less than it announced, and the picture must still be accepted.
        QTest::newRow("51, a stream shorter than announced")
            << 51 << QStringLiteral(ZZ_STUB_PAD) << "vmPlugin_ePad.so" << "short=20\npicture=$PIC" << 0 << 0;
    }
    void pluginToAcceptedPicture()
    {
        QFETCH(int, method);
        QFETCH(QString, stub);
        QFETCH(QString, file);
        QFETCH(QString, settings);
        QFETCH(int, configured);
        QFETCH(int, turn);
        CameraFolder f;
        QVERIFY(f.plant(stub.toLocal8Bit().constData(), file));
        const QString ini = method == 41 ? QStringLiteral("vmPlugin_Canon.ini")
            : method == 42 && file.endsWith(u".so")   ? QStringLiteral("vmPlugin_CanonPR.ini")
                                                      : QStringLiteral("stub.ini");
        QVERIFY(f.write(ini, settings + u'\n'));
        const bool signature = method == 51;
        TdlgCapture dialog;
        CaptureRequestArgs args;
        args.method = method;
        args.kind = signature ? ImageKind::Signature : ImageKind::Photo;
        args.angle = configured;
        QString status;
        whenShown([&](TdlgCapture* d) {
            status = d->statusText(0);
            Capture::ok(*d)->click();
        });
        QImage picture;
        // On failure this shows the first message told, or the calls the plug-in recorded if
        // nothing was told.
        QVERIFY2(CaptureImageEx(&dialog, args, &picture),
            qPrintable(prompter_.asked().isEmpty() ? f.calls() : prompter_.asked().first().text));
        QVERIFY(prompter_.asked().isEmpty());
        // The frame's part at the picture's resolution: the 200 x 200 picture
        // covers the frame, centred.
        QCOMPARE(picture.size(), signature ? QSize(200, 50) : QSize(150, 200));
        // The quadrants where the expected turn puts them.
        QImage expected = Quadrants(200);
        RotateGraphic(turn, &expected);
        const int w = picture.width(), h = picture.height();
        const QPoint offset((200 - w) / 2, (200 - h) / 2);
        // The points lie on the diagonal, 5 pixels short of the shorter side's edge. A photo of
        // 150 x 200 has offset (25, 0) and d = 70, so (5, 30) and (145, 170) are compared with
        // (30, 30) and (170, 170). All four quadrants differ in colour, so two opposite ones are
        // enough to tell the quarter turns apart.
        const int d = std::min(w, h) / 2 - 5;
        for (const QPoint& p : { QPoint(w / 2 - d, h / 2 - d), QPoint(w / 2 + d, h / 2 + d) })
            QVERIFY2(Near(picture.pixel(p), expected.pixel(p + offset), 40),
                qPrintable(QStringLiteral("%1 against %2").arg(picture.pixel(p), 0, 16).arg(expected.pixel(p + offset), 0, 16)));
        QCOMPARE(status, QStringLiteral("Orginalstorlek: 200 x 200"));
    }

    // A plug-in that fails: its reason told once, the dialog not shown.
    void pluginFailureIsTold_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("stub");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("settings");
        // A part of the text that must be told; empty means that nothing may be told at all, as
        // for the pad without a signature.
        QTest::addColumn<QString>("message");
        QTest::newRow("41 replies an error") << 41 << QStringLiteral(ZZ_STUB_CANON) << "vmPlugin_Canon.so"
                                             << "image=ERROR: x" << "ERROR: x";
        QTest::newRow("41 lacks an entry point") << 41 << QStringLiteral(ZZ_STUB_NOIMAGE) << "vmPlugin_Canon.so"
                                                 << "image=$PIC" << "Dll_DoCanonSDKGetImageEx";
        QTest::newRow("42 program leaves no picture") << 42 << QStringLiteral(ZZ_CAPTURE_CL) << "vmPlugin_CanonPR_CL"
                                                      << "mode=none" << "The capture program left no picture";
        QTest::newRow("43 fails with its message") << 43 << QStringLiteral(ZZ_STUB_EOS) << "vmPlugin_CanonEOS.so"
                                                   << "result=-1\nreply=Kameran svarar inte" << "Kameran svarar inte";
        QTest::newRow("51 pad without a signature") << 51 << QStringLiteral(ZZ_STUB_PAD) << "vmPlugin_ePad.so"
                                                    << "picture=/no/such/file" << "";
        QTest::newRow("no plug-in in the folder") << 41 << QString() << QString() << QString()
                                                  << "Kamerans insticksprogram finns inte i insticksmappen";
    }
    void pluginFailureIsTold()
    {
        QFETCH(int, method);
        QFETCH(QString, stub);
        QFETCH(QString, file);
        QFETCH(QString, settings);
        QFETCH(QString, message);
        CameraFolder f;
        // The last row plants nothing, so the plug-in folder has no plug-in to load.
        if (!stub.isEmpty())
            QVERIFY(f.plant(stub.toLocal8Bit().constData(), file));
        QVERIFY(f.write(method == 41 ? QStringLiteral("vmPlugin_Canon.ini") : QStringLiteral("stub.ini"), settings + u'\n'));
        TdlgCapture dialog;
        CaptureRequestArgs args;
        args.method = method;
        args.kind = method == 51 ? ImageKind::Signature : ImageKind::Photo;
        bool shown = false;
        // Not expected to run. If the dialog does show, this notes it and closes it, so that the
        // test fails and does not hang.
        whenShown([&](TdlgCapture* d) {
            shown = true;
            d->reject();
        });
        QImage picture;
        QVERIFY(!CaptureImageEx(&dialog, args, &picture));
        // The wait polls every 20 ms, so 60 ms leaves it time to find a dialog that was left open
        // after the call.
        QTest::qWait(60);
        QVERIFY(!shown);
        QCOMPARE(prompter_.asked().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(prompter_.asked().first().text.contains(message), qPrintable(prompter_.asked().first().text));
    }

    // The capture button of a camera plug-in asks the camera again.
    void captureButtonAsksTheCameraAgain()
    {
        CameraFolder f;
        QVERIFY(f.plant(ZZ_STUB_CANON, QStringLiteral("vmPlugin_Canon.so")));
        QVERIFY(f.write(QStringLiteral("vmPlugin_Canon.ini"), QStringLiteral("image=$PIC|0\n")));
        TdlgCapture dialog;
        CaptureRequestArgs args;
        args.method = CaptureMethod::Canon;
        QString caption;
        whenShown([&](TdlgCapture* d) {
            caption = Capture::capture(*d)->text();
            Capture::capture(*d)->click();
            Capture::ok(*d)->click();
        });
        QImage picture;
        QVERIFY(CaptureImageEx(&dialog, args, &picture));
        QCOMPARE(caption, QStringLiteral("Canon"));
        // One picture is fetched before the dialog shows and one by the click on the capture
        // button.
        QCOMPARE(f.calls().count(QStringLiteral("getimage")), 2);
        QCOMPARE(f.calls().count(QStringLiteral("connect\n")), 1); // connected once, kept
        // Freed only after the counts above. The log must then end with the disconnect, which
        // shows that the connection lasted until here.
        CaptureDevices::freePlugin(CaptureMethod::Canon);
        QVERIFY(f.calls().endsWith(QStringLiteral("disconnect\n")));
    }

    // The live dialog for people to look at: the veil, the bright frame and
    // a countdown number in it.
    void liveDialogShot()
    {
        TdlgCapture dialog;
        CaptureRequestArgs args;
        args.method = CaptureMethod::DirectShow;
        args.sourceName = QStringLiteral("Testkamera");
        args.dsFormat = QStringLiteral("640*480  (YUY2)");
        QImage shot;
        whenShown([&](TdlgCapture* d) {
            QTRY_VERIFY_WITH_TIMEOUT(made_ && made_->camera().session().framesShown() >= 2, 5000);
            // Set on the source directly, with the dialog's own frame size, so that the number 3
            // appears without a countdown having to run.
            made_->setCaptureFrame(d->frame().frameSize(), 3);
            const int shown = made_->camera().session().framesShown();
            // Waits for two frames beyond the current count, so that the picture grabbed is not
            // one composed before the countdown was set.
            QTRY_VERIFY_WITH_TIMEOUT(made_->camera().session().framesShown() >= shown + 2, 5000);
            QCOMPARE(made_->camera().session().composition().countdown, 3);
            QCOMPARE(made_->box()->size(), QSize(640, 480));
            shot = d->grab().toImage();
            // Cancelled, as only the screenshot is wanted; CaptureImageEx() therefore has to
            // return false.
            Capture::cancel(*d)->click();
        });
        QImage picture;
        QVERIFY(!CaptureImageEx(&dialog, args, &picture));
        QVERIFY(SaveShot(shot, QStringLiteral("capture-live-veil-countdown.png")));
    }
};

// Makes the application object that widgets need and runs the private slots as tests, with init()
// and cleanup() around each.
QTEST_MAIN(TestCaptureDevices)
#include "test_capturedevices.moc"
