// The capture settings dialog and the image size dialog: what the method
// lists offer, the settings confirmed unchanged come back as they went in
// (a device that is not connected now included), the split page, and the
// proportion text the size dialog returns.
#include "imaging/ui/capturesettingsdialog.h"

#include "foundation/prompt.h"
#include "foundation/tests/shots.h"
#include "foundation/ui/tests/modaldriver.h"

#include "foundation/ui/tests/dialogtesting.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

ZZ_DIALOG_TESTING(TdlgImageProp)

ZZ_DIALOG_TESTING(TdlgImportImageSettings)

namespace {

QStringList entries(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// With no arguments both lists are empty: a workstation with no scanner and no camera. The
// expected entries therefore don't depend on what is plugged into the machine.
CaptureDeviceLists devices(QStringList scanners = {}, QStringList ds = {})
{
    CaptureDeviceLists d;
    d.scanners = scanners;
    d.dsSources = ds;
    return d;
}

} // namespace

// Lets the settings travel as a test data column through addColumn and QFETCH. The macro has to
// stand outside any namespace and class, and before the first use of the type as a column.
Q_DECLARE_METATYPE(CaptureSettings)

class TestCaptureSettings : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter_;

private slots:
    void initTestCase() { Prompt::install(&prompter_); }

    void listsWithoutDevices()
    {
        TdlgImportImageSettings dialog(CaptureSettings(), devices());
        auto& ui = UiOf(dialog);
        QCOMPARE(entries(ui.cbFotoMetod),
            (QStringList { "{Används ej}", "Video - Standard", "Twain - Standard", "Fil" }));
        QCOMPARE(ui.cbFotoMetod->currentText(), QStringLiteral("Fil"));
        QCOMPARE(ui.cbSignMetod->currentIndex(), 0);
        CaptureSettings plugins;
        // Only the two flags and the device lists differ from the defaults here, so the added
        // entries come from them: cameras after "not used", scanners after the standard Twain
        // entry, plugins last.
        plugins.canonEosPluginPresent = plugins.ePadPluginPresent = true;
        TdlgImportImageSettings withPlugins(plugins, devices({ "test:0" }, { "Kamera" }));
        QCOMPARE(entries(UiOf(withPlugins).cbSignMetod),
            (QStringList { "{Används ej}", "DS - Kamera", "Video - Standard", "Twain - Standard", "Twain - test:0", "Fil",
                "Plugin - Canon EOS", "Plugin - ePad" }));
        QVERIFY(!entries(UiOf(withPlugins).cbFotoMetod).contains(QStringLiteral("Plugin - ePad")));
    }

    // Confirmed without a change, the settings are what they were; a device
    // that is not connected now is kept and marked in its entry.
    void unchangedRoundTrip_data()
    {
        QTest::addColumn<CaptureSettings>("settings");
        QTest::addColumn<QStringList>("connected");
        QTest::addColumn<QString>("photoEntry");
        CaptureSettings scanners;
        scanners.photoMethod = scanners.signatureMethod = CaptureMethod::Scanner;
        // Photo and signature name the same scanner: with different sources confirmed() stores no
        // split, and the row could not come back equal.
        scanners.photoTwainDriver = scanners.signatureTwainDriver = QStringLiteral("test:1");
        scanners.split = true;
        scanners.splitVertical = true;
        scanners.splitPos = 60;
        scanners.photoTwainUI = false;
        scanners.photoProportion = QStringLiteral("30:40\t300");
        scanners.signatureProportion = QStringLiteral("600:150\tpx");
        scanners.photoAngle = 90;
        QTest::newRow("one scan split") << scanners << QStringList { "test:0", "test:1" } << "Twain - test:1";
        QTest::newRow("scanner not connected") << scanners << QStringList { "test:0" } << "Twain - test:1 (inte ansluten)";
        CaptureSettings camera;
        camera.photoMethod = CaptureMethod::DirectShow;
        camera.photoDsSource = QStringLiteral("Kamera 2");
        camera.split = false; // the split page is hidden for different sources
        QTest::newRow("camera not connected") << camera << QStringList() << "DS - Kamera 2 (inte ansluten)";
        CaptureSettings standard;
        standard.photoMethod = CaptureMethod::Scanner;
        // The signature is not scanned here, so the sources differ and a split set to true would
        // be lost in confirmed().
        standard.split = false;
        QTest::newRow("standard scanner") << standard << QStringList { "test:0" } << "Twain - Standard";
    }
    void unchangedRoundTrip()
    {
        QFETCH(CaptureSettings, settings);
        QFETCH(QStringList, connected);
        QFETCH(QString, photoEntry);
        TdlgImportImageSettings dialog(settings, devices(connected));
        QCOMPARE(UiOf(dialog).cbFotoMetod->currentText(), photoEntry);
        // The mark for a missing device belongs to the entry text alone: the name that comes back
        // must be test:1, not the text with "(inte ansluten)" after it.
        QCOMPARE(dialog.confirmed(), settings);
    }

    // Each method shows its own page of settings below the list; a method
    // without settings of its own an empty one.
    void methodShowsItsPage_data()
    {
        QTest::addColumn<CaptureSettings>("settings");
        QTest::addColumn<bool>("signature");
        QTest::addColumn<QString>("page");
        // Builds settings for one photo method with the three plugins flagged present, so that the
        // plugin methods have an entry to select, and with the camera name the test also reports
        // as connected.
        const auto photo = [](int method) {
            CaptureSettings s;
            s.photoMethod = method;
            s.canonPrPluginPresent = s.canonEosPluginPresent = s.ePadPluginPresent = true;
            s.photoDsSource = QStringLiteral("Kamera");
            return s;
        };
        QTest::newRow("scanner") << photo(CaptureMethod::Scanner) << false << "Twain";
        QTest::newRow("camera") << photo(CaptureMethod::DirectShow) << false << "DS";
        QTest::newRow("Canon PR") << photo(CaptureMethod::CanonPr) << false << "CanonPR";
        QTest::newRow("Canon EOS") << photo(CaptureMethod::CanonEos) << false << "CanonEOS";
        QTest::newRow("picture file") << photo(CaptureMethod::File) << false << "None";
        QTest::newRow("video") << photo(CaptureMethod::Video) << false << "None";
        QTest::newRow("not used") << photo(CaptureMethod::None) << false << "None";
        // The photo stays on the file method, whose page is None. Reading the photo's pages by
        // mistake would therefore fail both signature rows.
        CaptureSettings pad = photo(CaptureMethod::File);
        pad.signatureMethod = CaptureMethod::SignaturePad;
        QTest::newRow("signature pad") << pad << true << "ePad";
        CaptureSettings signatureScan = photo(CaptureMethod::File);
        signatureScan.signatureMethod = CaptureMethod::Scanner;
        QTest::newRow("signature scanner") << signatureScan << true << "Twain";
    }
    void methodShowsItsPage()
    {
        QFETCH(CaptureSettings, settings);
        QFETCH(bool, signature);
        TdlgImportImageSettings dialog(settings, devices({}, { "Kamera" }));
        const auto& ui = UiOf(dialog);
        QTEST((signature ? ui.nbSign : ui.nbPhoto)->currentWidget()->objectName(), "page");
    }

    void pictureFileTurnsOffThePreview()
    {
        CaptureSettings s; // photo from a file
        TdlgImportImageSettings dialog(s, devices());
        const CaptureSettings c = dialog.confirmed();
        QVERIFY(c.photoFileNoPreview);
        QVERIFY(!c.signatureFileNoPreview);
    }

    void splitPage()
    {
        CaptureSettings s;
        s.photoMethod = s.signatureMethod = CaptureMethod::Scanner;
        // The split page needs one source for both pictures, so both name test:0. The second
        // scanner is listed for the change of source at the end.
        s.photoTwainDriver = s.signatureTwainDriver = QStringLiteral("test:0");
        s.split = true;
        TdlgImportImageSettings dialog(s, devices({ "test:0", "test:1" }));
        auto& ui = UiOf(dialog);
        QVERIFY(ui.pcPage->isTabVisible(ui.pcPage->indexOf(ui.tsSplit)));
        QVERIFY(ui.btHorz->isChecked());
        QCOMPARE(ui.laSplit->text(), QStringLiteral("Dela (75/25)"));
        // The handle dragged to the top stops with the line at 10.
        ui.pcPage->setCurrentWidget(ui.tsSplit);
        // The sample has to be laid out before the press, since the position depends on where in
        // it the press lands; hence the split page is made current and the dialog shown first.
        dialog.show();
        // A press alone moves the line. The top edge would mean a share of 0, but the position
        // stops at 10. reinterpret_cast adjusts no pointer, so QWidget must remain the first base
        // of the sample's class.
        QTest::mousePress(reinterpret_cast<QWidget*>(dialog.horzSample), Qt::LeftButton, {}, QPoint(50, 0));
        QCOMPARE(dialog.splitPosition(), 10);
        QCOMPARE(ui.laSplit->text(), QStringLiteral("Dela (10/90)"));
        // Turned vertical, the photo keeps its share on the other side.
        ui.btVert->click();
        // The position is mirrored when the direction turns: 100 - 10 = 90.
        QCOMPARE(dialog.splitPosition(), 90);
        SaveShot(dialog.grab(), QStringLiteral("capture-settings-split.png"));
        ui.pcPage->setCurrentWidget(ui.TabSheet1);
        SaveShot(dialog.grab(), QStringLiteral("capture-settings.png"));
        // Different sources hide the page and store no split.
        ui.cbSignMetod->setCurrentText(QStringLiteral("Twain - test:1"));
        QVERIFY(!ui.pcPage->isTabVisible(ui.pcPage->indexOf(ui.tsSplit)));
        QVERIFY(!dialog.confirmed().split);
    }

    void proportionButton()
    {
        CaptureSettings s;
        s.signatureMethod = CaptureMethod::File;
        TdlgImportImageSettings dialog(s, devices());
        auto& ui = UiOf(dialog);
        QCOMPARE(ui.edImScaleSign->text(), QStringLiteral("4:1"));
        // Replaces the size dialog, so the buttons run without a modal window. Kind 1 is the
        // signature and gets a size in millimetres; the photo gets "-1", the answer for a
        // cancelled dialog.
        dialog.editProportion = [](const QString&, int kind) {
            return kind == 1 ? QStringLiteral("30:40\t300") : QStringLiteral("-1");
        };
        ui.btScaleSign->click();
        QCOMPARE(ui.edImScaleSign->text(), QStringLiteral("30 x 40 mm  300 dpi"));
        ui.btScalePhoto->click(); // cancelled: unchanged
        QCOMPARE(ui.edImScalePhoto->text(), QStringLiteral("3:4"));
        QCOMPARE(dialog.confirmed().signatureProportion, QStringLiteral("30:40\t300"));
    }

    void imageSize_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("result");
        QTest::newRow("default photo unchanged") << "" << 0 << -1 << "";
        QTest::newRow("default signature unchanged") << "" << 1 << -1 << "";
        // The result is 30 x 40 mm at 300 dpi: 30 / 25.4 * 300 = 354.3 and 40 / 25.4 * 300 =
        // 472.4, each rounded to whole pixels.
        QTest::newRow("to pixels at 300 dpi") << "" << 0 << 2 << "354:472\tpx";
        QTest::newRow("millimetres kept") << "30:40\t300" << 1 << -1 << "30:40\t300";
        // 30:40 as a proportion is 3:4, the photo's default, and the default is returned as an
        // empty text. The row also shows ";" accepted in place of the TAB.
        QTest::newRow("millimetres to proportion") << "30:40;300" << 0 << 0 << "";
    }
    void imageSize()
    {
        QFETCH(QString, current);
        QFETCH(int, kind);
        QFETCH(int, unit);
        QFETCH(QString, result);
        // The driver has to exist before EditImageProportion() is called, because that call does
        // not return until the dialog is closed; the lambda works the dialog from inside it.
        ModalDriver driver(QStringLiteral("dlgImageProp"), [unit](QDialog* d) {
            auto* dialog = static_cast<TdlgImageProp*>(d);
            if (unit >= 0)
                UiOf(dialog).cbType->setCurrentIndex(unit);
            UiOf(dialog).btOk->click();
        });
        QCOMPARE(EditImageProportion(current, kind), result);
        // Several rows expect an empty result, so the comparison alone would not prove that the
        // dialog had opened.
        QVERIFY(driver.ran());
    }

    void imageSizeCancelAndBadValues()
    {
        ModalDriver driver(QStringLiteral("dlgImageProp"), [](QDialog* d) {
            auto* dialog = static_cast<TdlgImageProp*>(d);
            auto& ui = UiOf(dialog);
            ui.Edit2->setText(QStringLiteral("0"));
            QVERIFY(!ui.btOk->isEnabled());
            // isVisible() is also false for a widget whose window is not shown, so this check says
            // something only inside the running dialog.
            QVERIFY(!ui.Shape1->isVisible());
            ui.Edit2->setText(QStringLiteral("4"));
            QVERIFY(ui.btOk->isEnabled());
            d->reject();
        });
        QCOMPARE(EditImageProportion(QStringLiteral("3:4"), 0), QStringLiteral("-1"));
        // Pixels that are no whole numbers are not converted, and it is said.
        TdlgImageProp dialog(QStringLiteral("35.5:47\tpx"), 0);
        // Other tests share the prompter; clearing it makes the count below cover this one change
        // of unit.
        prompter_.clear();
        UiOf(dialog).cbType->setCurrentIndex(1);
        QCOMPARE(UiOf(dialog).Edit1->text(), QStringLiteral("35.5"));
        QCOMPARE(prompter_.asked().size(), 1);
    }

    void pluginVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("above");
        // As texts, "10.1" sorts before "2.00"; the row passes only when the major numbers are
        // compared as numbers.
        QTest::newRow("10.1") << "10.1" << true;
        QTest::newRow("2.1") << "2.1" << true;
        QTest::newRow("2.00") << "2.00" << false;
        QTest::newRow("1.99") << "1.99" << false;
        QTest::newRow("none") << "" << false;
    }
    void pluginVersions()
    {
        QFETCH(QString, version);
        QFETCH(bool, above);
        QCOMPARE(PluginVersionAbove(version, QStringLiteral("2.00")), above);
    }
};

QTEST_MAIN(TestCaptureSettings)
#include "test_capturesettings.moc"
