// The capture dialog driven offscreen: from a picture file and from SANE's
// test scanner to an accepted picture of the right size, one scan split
// into a photo and a signature, the touch-up applied to what is stored, a
// method whose room is not here answered with a message, and Cancel.
#include "imaging/ui/capturedialog.h"

#include "foundation/prompt.h"
#include "foundation/tests/shots.h"
#include "imaging/imagefiles.h"
#include "imaging/tests/sanetestconfig.h"
#include "imaging/ui/imagefolderbrowser.h"
#include "imaging/ui/scanneroptions.h"
#include "imaging/ui/tests/capturetesting.h"
#include "imaging/ui/tests/capturewaits.h"
#include "platform/scanner.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgPreViewImages)

namespace {

// A portrait with a face-like blob, a red band at the top and a blue one
// at the bottom, so the framed parts can be told apart.
QImage Portrait(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(150 + x * 80 / w, 140 + y * 60 / h, 120));
    for (int y = 0; y < h / 10; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(220, 20, 20));
    for (int y = h - h / 10; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(20, 20, 220));
    return image;
}

void clickOk(TdlgCapture* dialog)
{
    Capture::ok(*dialog)->click();
}

void shoot(TdlgCapture* dialog, const QString& name)
{
    QVERIFY(SaveShot(dialog->grab(), name));
}

} // namespace

class TestCaptureDialog : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    QTemporaryDir files_;
    QString photoFile_;

private slots:
    void initTestCase()
    {
        Prompt::install(&prompter_);
        QVERIFY(ConfigureSaneTestScanners());
        photoFile_ = files_.filePath(QStringLiteral("portrait.jpg"));
        QString error;
        QVERIFY(SaveGraphicToFile(Portrait(1200, 1600), photoFile_, 90, &error));
    }

    void init()
    {
        dropPendingWaits();
        prompter_.clear();
        CaptureFrameMemory() = FrameMemory();
    }

    // A picture file to the accepted picture: the frame's part at the
    // picture's resolution, reduced to the proportion's size.
    void fromPictureFile_data()
    {
        QTest::addColumn<QString>("proportion");
        QTest::addColumn<QSize>("size");
        QTest::newRow("own resolution") << "" << QSize(1200, 1600);
        QTest::newRow("30 x 40 mm at 300 dpi") << "30:40\t300" << QSize(354, 472);
        QTest::newRow("pixels") << "240:320;px" << QSize(240, 320);
    }
    void fromPictureFile()
    {
        QFETCH(QString, proportion);
        QFETCH(QSize, size);
        TdlgCapture dialog;
        QString startedAt;
        dialog.setFileChooser([&](TdlgCapture*, bool, const QString& start) {
            startedAt = start;
            return photoFile_;
        });
        CaptureRequestArgs args;
        args.method = CaptureMethod::File;
        args.kind = ImageKind::Photo;
        args.proportion = proportion;
        args.fileName = files_.path();
        args.caption = QStringLiteral("Importera Foto");
        QString status;
        whenShown([&](TdlgCapture* d) {
            status = d->statusText(0) + u'|' + d->statusText(1);
            if (proportion.isEmpty())
                shoot(d, QStringLiteral("capture-photo.png"));
            clickOk(d);
        });
        QImage picture;
        QVERIFY(CaptureImageEx(&dialog, args, &picture));
        QCOMPARE(picture.size(), size);
        QCOMPARE(startedAt, files_.path());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Importera Foto"));
        QVERIFY2(status.startsWith(QStringLiteral("Orginalstorlek: 1200 x 1600|Storlek: 1200 x 1600")), qPrintable(status));
        // The top band is red, the bottom one blue: the picture is upright and whole.
        QVERIFY(qRed(picture.pixel(picture.width() / 2, 2)) > 180);
        QVERIFY(qBlue(picture.pixel(picture.width() / 2, picture.height() - 3)) > 180);
    }

    // From SANE's test scanner: one scan, framed and accepted, without and
    // with our option dialog (which sets the resolution).
    void fromScanner_data()
    {
        QTest::addColumn<bool>("showUI");
        QTest::addColumn<QString>("resolution");
        QTest::newRow("no option dialog") << false << "";
        QTest::newRow("option dialog at 100 dpi") << true << "100";
    }
    void fromScanner()
    {
        QFETCH(bool, showUI);
        QFETCH(QString, resolution);
        TdlgCapture dialog;
        bool asked = false;
        dialog.setScanOptionsRunner([&](TdlgCapture* d) {
            asked = true;
            TdlgScannerOptions options(CaptureScanner(), d);
            QComboBox* box = options.choice(QStringLiteral("resolution"));
            if (!box)
                return false;
            box->setCurrentText(resolution);
            QString error;
            return options.applyChoices(&error);
        });
        CaptureRequestArgs args;
        args.method = CaptureMethod::Scanner;
        args.kind = ImageKind::Photo;
        args.sourceName = QStringLiteral("test:1");
        args.showUI = showUI;
        QString original;
        whenShown([&](TdlgCapture* d) {
            original = d->statusText(0);
            clickOk(d);
        });
        QImage picture;
        QVERIFY(CaptureImageEx(&dialog, args, &picture));
        QCOMPARE(asked, showUI);
        // 80 x 100 mm at 50 (or 100) dpi, framed 3:4 at the scan's resolution.
        const int dpi = showUI ? 100 : 50;
        const int scanWidth = qRound(80 / 25.4 * dpi), scanHeight = qRound(100 / 25.4 * dpi);
        QVERIFY2(qAbs(picture.height() - scanHeight) <= 2, qPrintable(QString::number(picture.height())));
        QVERIFY(qAbs(picture.width() - qRound(scanHeight * 0.75)) <= 2);
        QVERIFY2(original.contains(QString::number(scanHeight).left(2)), qPrintable(original));
        Q_UNUSED(scanWidth)
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Hämta bild - test:1"));
        QCOMPARE(CaptureScanner().level(), 0); // unloaded after the scan
    }

    // One scan, two captures on one dialog: the photo is the top 75 %, the
    // signature the rest, and the scanner is asked once.
    void oneScanSplit()
    {
        TdlgCapture dialog;
        int scans = 0;
        dialog.setScanOptionsRunner([&](TdlgCapture*) {
            ++scans;
            return true;
        });
        CaptureRequestArgs photo;
        photo.method = CaptureMethod::Scanner;
        photo.kind = ImageKind::Photo;
        photo.keepMode = 75;
        whenShown([&](TdlgCapture* d) {
            shoot(d, QStringLiteral("capture-split-photo.png"));
            clickOk(d);
        });
        QImage first;
        QVERIFY(CaptureImageEx(&dialog, photo, &first));
        CaptureRequestArgs signature = photo;
        signature.kind = ImageKind::Signature;
        signature.keepMode = 100;
        whenShown([&](TdlgCapture* d) {
            shoot(d, QStringLiteral("capture-split-signature.png"));
            clickOk(d);
        });
        QImage second;
        QVERIFY(CaptureImageEx(&dialog, signature, &second));
        QCOMPARE(scans, 1);
        // The photo is the top 75 % (157 x 148 of a 157 x 197 scan) in its 3:4
        // frame; the signature's 4:1 frame takes the whole width of the rest.
        const int scanWidth = qRound(80 / 25.4 * 50), scanHeight = qRound(100 / 25.4 * 50);
        QVERIFY2(qAbs(first.height() - qRound(scanHeight * 0.75)) <= 2, qPrintable(QString::number(first.height())));
        QVERIFY2(qAbs(second.width() - scanWidth) <= 2, qPrintable(QString::number(second.width())));
        QVERIFY(qAbs(second.height() - qRound(scanWidth / 4.0)) <= 2);
    }

    // The signature from a file, touched up: the stored picture carries the
    // values, greyscale and rotation.
    void touchUpIsStored()
    {
        TdlgCapture dialog;
        dialog.setFileChooser([&](TdlgCapture*, bool, const QString&) { return photoFile_; });
        CaptureRequestArgs args;
        args.method = CaptureMethod::File;
        args.kind = ImageKind::Signature;
        whenShown([&](TdlgCapture* d) {
            d->greyscale();
            StandardValues v;
            v.brightness = 20;
            d->setStandardValues(v);
            shoot(d, QStringLiteral("capture-signature.png"));
            clickOk(d);
        });
        QImage picture;
        QVERIFY(CaptureImageEx(&dialog, args, &picture));
        QCOMPARE(picture.width(), 1200);
        QCOMPARE(picture.height(), 300);
        const QRgb p = picture.pixel(600, 150);
        QCOMPARE(qRed(p), qGreen(p));
        QCOMPARE(qGreen(p), qBlue(p));
        // Brighter than the plain greyscale of the same pixel.
        const QRgb original = Portrait(1200, 1600).pixel(600, 800);
        QVERIFY(qRed(p) > (77 * qRed(original) + 150 * qGreen(original) + 29 * qBlue(original)) / 256);
    }

    void zoomAndCutInTheDialog()
    {
        TdlgCapture dialog;
        dialog.setFileChooser([&](TdlgCapture*, bool, const QString&) { return photoFile_; });
        CaptureRequestArgs args;
        args.method = CaptureMethod::File;
        args.kind = ImageKind::Photo;
        whenShown([&](TdlgCapture* d) {
            for (int i = 0; i < 100; ++i)
                d->zoomStep(2, false);
            QVERIFY(d->frame().working().width() <= 1200 * CaptureFrame::kMaxMarginFactor);
            d->resetZoom();
            Capture::cutMode(*d)->click();
            d->setMark(QRect(0, 0, 360, 100));
            d->cutMarked(false);
            clickOk(d);
        });
        QImage picture;
        QVERIFY(CaptureImageEx(&dialog, args, &picture));
        // The cut top is white, the rest as it was.
        QCOMPARE(picture.pixel(picture.width() / 2, 10), qRgb(255, 255, 255));
        QVERIFY(qBlue(picture.pixel(picture.width() / 2, picture.height() - 3)) > 180);
    }

    void notInThisVersion_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("text");
        QTest::newRow("video") << 1 << "Videoinhämtning finns inte i denna version";
        QTest::newRow("camera") << 61 << "Kamerainhämtning finns inte i denna version";
        QTest::newRow("camera plug-in") << 43 << "Kamerans insticksprogram finns inte i denna version";
        QTest::newRow("signature pad") << 51 << "Signaturplattan finns inte i denna version";
    }
    void notInThisVersion()
    {
        QFETCH(int, method);
        QFETCH(QString, text);
        TdlgCapture dialog;
        CaptureRequestArgs args;
        args.method = method;
        QImage picture;
        QVERIFY(!CaptureImageEx(&dialog, args, &picture));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(prompter_.asked().size(), 1);
        QCOMPARE(prompter_.asked().first().text, text);
    }

    // A live source plugged in through the seam: the frame it gives when
    // frozen is what is accepted.
    void liveSourceSeam()
    {
        struct FakeLive : LiveCaptureSource {
            bool start(QWidget*, QString*) override { return true; }
            QSize videoSize() const override { return { 640, 480 }; }
            QImage grabFrame() override { return Portrait(640, 480); }
            void stop() override { }
        };
        CaptureSources().live = [](int, const QString&, const QString&) { return std::make_unique<FakeLive>(); };
        TdlgCapture dialog;
        CaptureRequestArgs args;
        args.method = CaptureMethod::DirectShow;
        args.sourceName = QStringLiteral("Kamera 1");
        QString frozenCaption;
        bool okWhileLive = true;
        whenShown([&](TdlgCapture* d) {
            auto* cap = Capture::capture(*d);
            okWhileLive = Capture::ok(*d)->isEnabled();
            cap->click(); // freeze
            frozenCaption = cap->text();
            clickOk(d);
        });
        QImage picture;
        const bool accepted = CaptureImageEx(&dialog, args, &picture);
        CaptureSources().live = nullptr;
        QVERIFY(accepted);
        QVERIFY(!okWhileLive);
        QCOMPARE(frozenCaption, QStringLiteral("Video"));
        QVERIFY(!picture.isNull());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Hämta bild - Kamera 1 (640 x 480)"));
    }

    // The translation and the rights file address these widgets by their
    // component names, so the names stay as they are.
    void widgetsKeepTheirComponentNames()
    {
        TdlgCapture dialog;
        dialog.videoMenu();
        const std::pair<const QObject*, const char*> names[]
            = { { Capture::ok(dialog), "btOk" }, { Capture::cancel(dialog), "btCancel" },
                  { Capture::capture(dialog), "spCap" }, { Capture::cutMode(dialog), "btCutMode" },
                  { Capture::buttonColumn(dialog), "pButtons" }, { Capture::bottomRow(dialog), "Panel4" },
                  { Capture::picture(dialog), "pIm" }, { Capture::cameras(dialog), "Driver1" } };
        for (const auto& [widget, name] : names)
            QCOMPARE(widget->objectName(), QLatin1String(name));
    }

    void cancelGivesNothing()
    {
        TdlgCapture dialog;
        dialog.setFileChooser([&](TdlgCapture*, bool, const QString&) { return photoFile_; });
        CaptureRequestArgs args;
        args.method = CaptureMethod::File;
        whenShown([](TdlgCapture* d) { Capture::cancel(*d)->click(); });
        QImage picture;
        QVERIFY(!CaptureImageEx(&dialog, args, &picture));
        QVERIFY(picture.isNull());
        // A cancelled file choice does not show the dialog at all.
        TdlgCapture second;
        second.setFileChooser([](TdlgCapture*, bool, const QString&) { return QString(); });
        QVERIFY(!CaptureImageEx(&second, args, &picture));
    }

    // A refused proportion says why and leaves the remembered ratios.
    void refusedProportion()
    {
        CaptureFrameMemory().photoRatio = 0.5;
        TdlgCapture dialog;
        dialog.setFileChooser([&](TdlgCapture*, bool, const QString&) { return photoFile_; });
        CaptureRequestArgs args;
        args.method = CaptureMethod::File;
        args.proportion = QStringLiteral("30.5:40\tpx");
        whenShown(clickOk);
        QImage picture;
        QVERIFY(CaptureImageEx(&dialog, args, &picture));
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY(prompter_.asked().first().text.contains(QStringLiteral("hela tal")));
        QCOMPARE(dialog.frame().frameSize(), QSize(240, 480)); // the ratio 0.5 kept
    }

    void adjustMode()
    {
        QImage image = Portrait(600, 800);
        whenShown([](TdlgCapture* d) {
            QCOMPARE(d->classicValues().brightness, 50); // limited
            QCOMPARE(d->windowTitle(), QStringLiteral("Justera bild"));
            clickOk(d);
        });
        QVERIFY(AdjustImage(nullptr, ImageKind::Photo, &image, QStringLiteral("Brightness=80\tContrast=\t")));
        QCOMPARE(image.size(), QSize(600, 800));
        QVERIFY(qRed(image.pixel(300, 400)) > qRed(Portrait(600, 800).pixel(300, 400)));
    }

    void cropWithoutDialog_data()
    {
        QTest::addColumn<QString>("proportion");
        QTest::addColumn<int>("cropKind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("3:4") << "" << 1 << QSize(750, 1000);
        QTest::newRow("4:1") << "" << 2 << QSize(1000, 250);
        QTest::newRow("all") << "all" << 1 << QSize(1000, 1000);
        QTest::newRow("pixels") << "200:100\tpx" << 1 << QSize(200, 100);
        QTest::newRow("none") << "" << 0 << QSize(1000, 1000);
    }
    void cropWithoutDialog()
    {
        QFETCH(QString, proportion);
        QFETCH(int, cropKind);
        QFETCH(QSize, size);
        QCOMPARE(CropAcquired(Portrait(1000, 1000), proportion, cropKind).size(), size);
    }

    void scanWithoutDialog()
    {
        QImage picture;
        QString error;
        // The older keys: "Driver" and "ScanUI" = "0" (no option dialog).
        QVERIFY2(AcquireImageNoDialog(CaptureMethod::Scanner, QStringLiteral("Driver=test:0\tScanUI=0\t"), &picture, 2, &error),
            qPrintable(error));
        QVERIFY(!picture.isNull());
        QVERIFY(qAbs(double(picture.width()) / picture.height() - 4.0) < 0.1);
    }

    // The review frame: a preset, then dragged and sized with the mouse; its
    // place is kept for the next dialogs, and the whole frame is kept as nothing.
    void reviewFrame()
    {
        CaptureDisplay() = CaptureDisplaySettings();
        TdlgCapture dialog;
        dialog.setFileChooser([&](TdlgCapture*, bool, const QString&) { return photoFile_; });
        CaptureRequestArgs args;
        args.method = CaptureMethod::File;
        QString moved, whole;
        QRect sized;
        whenShown([&](TdlgCapture* d) {
            d->setReviewPreset(QStringLiteral("Left"));
            QCOMPARE(d->reviewFrame(), QRect(0, 0, 180, 480));
            QTest::keyPress(d, Qt::Key_Control, Qt::ControlModifier);
            QWidget* frame = Capture::picture(*d);
            QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(90, 240));
            QTest::mouseMove(frame, QPoint(150, 240));
            QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(150, 240));
            moved = CaptureDisplay().previewFrame;
            // The corner sizes it, up to the whole frame.
            QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(235, 475));
            QTest::mouseMove(frame, QPoint(300, 479));
            QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(300, 479));
            sized = d->reviewFrame();
            d->reviewMoved(QRect(0, 0, 360, 480));
            whole = CaptureDisplay().previewFrame;
            QTest::keyRelease(d, Qt::Key_Control);
            clickOk(d);
        });
        QImage picture;
        QVERIFY(CaptureImageEx(&dialog, args, &picture));
        QCOMPARE(moved, QStringLiteral("Width=180\tHeight=480\tLeft=60\tTop=0\t"));
        QCOMPARE(sized, QRect(60, 0, 241, 480));
        QCOMPARE(whole, QString());
        QVERIFY(CaptureDisplay().changed);
        CaptureDisplay() = CaptureDisplaySettings();
    }

    // One scan serves both pictures only with the scanner for both, "Split"
    // on and both pictures asked for.
    void keepModes_data()
    {
        QTest::addColumn<int>("photoMethod");
        QTest::addColumn<int>("signatureMethod");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("both");
        QTest::addColumn<int>("photoKeep");
        QTest::addColumn<int>("signatureKeep");
        QTest::newRow("one scan") << 2 << 2 << true << true << 70 << 100;
        QTest::newRow("split off") << 2 << 2 << false << true << 0 << 0;
        QTest::newRow("photo alone") << 2 << 2 << true << false << 0 << 0;
        QTest::newRow("files") << 3 << 3 << true << true << 0 << 0;
    }
    void keepModes()
    {
        QFETCH(int, photoMethod);
        QFETCH(int, signatureMethod);
        QFETCH(bool, split);
        QFETCH(bool, both);
        QFETCH(int, photoKeep);
        QFETCH(int, signatureKeep);
        CaptureSettings s;
        s.photoMethod = photoMethod;
        s.signatureMethod = signatureMethod;
        s.split = split;
        s.splitPos = 70;
        QCOMPARE(CaptureKeepModeOf(s, ImageKind::Photo, both), photoKeep);
        QCOMPARE(CaptureKeepModeOf(s, ImageKind::Signature, both), signatureKeep);
    }

    // With the settings: the photo call keeps its dialog, the signature call
    // frames the rest of the same scan.
    void splitWithSettings()
    {
        CaptureSettings s;
        s.photoMethod = s.signatureMethod = CaptureMethod::Scanner;
        s.photoTwainUI = s.signatureTwainUI = false;
        s.splitPos = 75;
        QImage photo, signature;
        whenShown(clickOk);
        QVERIFY(CaptureWithSettings(nullptr, s, ImageKind::Photo, CaptureKeepModeOf(s, 1, true), QString(), &photo));
        // The signature's scanner is not there: only the kept scan can serve.
        s.signatureTwainDriver = QStringLiteral("nosuch:9");
        whenShown(clickOk);
        QVERIFY(CaptureWithSettings(nullptr, s, ImageKind::Signature, CaptureKeepModeOf(s, 2, true), QString(), &signature));
        QVERIFY(prompter_.asked().isEmpty());
        const int scanWidth = qRound(80 / 25.4 * 50);
        QVERIFY(qAbs(signature.width() - scanWidth) <= 2);
        QVERIFY(qAbs(signature.height() - qRound(scanWidth / 4.0)) <= 2);
    }

    // --- the image folder browser ------------------------------------------------------

    void folderBrowser()
    {
        QTemporaryDir folder;
        for (int i = 0; i < 43; ++i) {
            QImage image(i % 2 ? 400 : 300, i % 2 ? 300 : 400, QImage::Format_RGB888);
            image.fill(qRgb(i * 5, 100, 200));
            QVERIFY(image.save(folder.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')))));
        }
        TdlgPreViewImages browser;
        auto& ui = UiOf(browser);
        browser.setFolder(folder.path());
        browser.refresh(true);
        QCOMPARE(ui.lvLayouts->count(), 20);
        QCOMPARE(browser.statusText(), QStringLiteral("1 till 20 av 43"));
        QCOMPARE(browser.lastPage(), 2);
        QVERIFY(!ui.btPrior->isEnabled());
        QVERIFY(!ui.btOk->isEnabled());
        browser.goToPage(2);
        QCOMPARE(browser.statusText(), QStringLiteral("41 till 43 av 43"));
        QVERIFY(!ui.btNext->isEnabled());
        QVERIFY(ui.lvLayouts->item(5)->text().isEmpty());
        browser.goToPage(-1);
        browser.selectItem(2);
        QCOMPARE(browser.statusText(), QStringLiteral("Bild 23 av 43 (p22.jpg)"));
        QVERIFY(ui.btOk->isEnabled());
        QCOMPARE(browser.chosenFile(), folder.filePath(QStringLiteral("p22.jpg")));
        // Paging back does not decode again.
        const int made = browser.thumbnailsMade();
        browser.goToPage(-2);
        browser.goToPage(1);
        QCOMPARE(browser.thumbnailsMade(), made + 0);
        // Descending order.
        ui.btSortBackwards->click();
        QCOMPARE(ui.lvLayouts->item(0)->text(), QStringLiteral("p42.jpg"));
        // The thumbnail is fitted into 64 x 64 on white.
        const QImage thumb = MakeFolderThumbnail(folder.filePath(QStringLiteral("p01.jpg")));
        QCOMPARE(thumb.size(), QSize(64, 64));
        QCOMPARE(thumb.pixel(32, 2), qRgb(255, 255, 255));
        QVERIFY(qBlue(thumb.pixel(32, 32)) > 150);
        // An empty folder: twenty empty items, status from 1 to 0.
        QTemporaryDir empty;
        browser.setFolder(empty.path());
        browser.refresh(true);
        QCOMPARE(browser.statusText(), QStringLiteral("1 till 0 av 0"));
        QVERIFY(!ui.btOk->isEnabled());
    }
};

QTEST_MAIN(TestCaptureDialog)
#include "test_capturedialog.moc"
