/*
 * Drives the adjust dialog by keys, knobs and direct calls, and checks that value boxes, sliders,
 * preview and result agree. Where pixels matter, the expected picture comes from calling
 * AdjustPixels() directly on the same made-up photo. The dialog must be given a region of the
 * photo before its preview or result is read, so each test starts with setAdjustRegion().
 */
#include "imaging/ui/adjustdialog.h"

#include "foundation/prompt.h"

#include <QTest>
#include <QToolButton>
#include "foundation/tests/shots.h"

// A nested struct has the access rights of the class around it, so this one can read the button
// whatever its access.
struct AdjustDialog::Testing {
    // "Original", shown while greyscale or histogram contrast is on.
    static QPushButton* originalButton(const AdjustDialog& dialog) { return dialog.original_button_; }
};

namespace {

// A colour photo stand-in: a gradient with a red and a blue block.
QImage Photo()
{
    QImage image(640, 480, QImage::Format_RGB888);
    // Red runs from 0 at the left edge to 255 at x = 639, green the same way downwards, and blue
    // stays at 120.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            image.setPixel(x, y, qRgb(x * 255 / 639, y * 255 / 479, 120));
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 260; ++x)
            image.setPixel(x, y, qRgb(220, 30, 30));
    for (int y = 260; y < 400; ++y)
        for (int x = 380; x < 560; ++x)
            image.setPixel(x, y, qRgb(20, 40, 200));
    return image;
}

// Looks at every seventh pixel each way and stops at the first one whose channels differ. An image
// without pixels counts as grey.
bool IsGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return false;
        }
    return true;
}

} // namespace

// Qt Test runs the private slots; a slot ending in _data supplies the rows for the slot of the
// same name, which then runs once per row.
class TestAdjustDialog : public QObject {
    Q_OBJECT

private slots:
    void typedValues_data();
    void typedValues();
    void keysInABox();
    void keypadVariants_data();
    void keypadVariants();
    void greyscaleAndOriginal();
    void resultAppliesAsPreviewed();
    void compactShapesItsPreview();
    void screenshots();
};

void TestAdjustDialog::typedValues_data()
{
    // After typing, box is the text left in the value box, knob is both the slider's value and the
    // result's contrast, and boxesAsked counts the messages shown.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("knob");
    QTest::addColumn<int>("boxesAsked");
    QTest::newRow("80 becomes 50") << "80" << "50" << 50 << 0;
    QTest::newRow("-90 becomes -50") << "-90" << "-50" << -50 << 0;
    QTest::newRow("in range") << "12" << "12" << 12 << 0;
    QTest::newRow("lone minus waits") << "-" << "-" << 0 << 0;
    QTest::newRow("letters are refused") << "a" << "" << 0 << 1;
}

void TestAdjustDialog::typedValues()
{
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(int, knob);
    QFETCH(int, boxesAsked);
    ScriptedPrompter prompter;
    // With the scripted prompter in place the message about numerals is recorded in asked(), and
    // nobody has to close a box.
    Prompt::Scope scope(&prompter);
    AdjustDialog dialog(AdjustDialog::Kind::Full);
    // The second and third numbers are the bottom and right edges, so 480 and 640 take in the
    // whole photo.
    dialog.setAdjustRegion(Photo(), 0, 480, 640, 0);
    dialog.show();
    QLineEdit* edit = dialog.valueBox(AdjustDialog::Contrast);
    // Cleared first, so that the typed text stands alone and is not added to what the box held.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), box);
    QCOMPARE(dialog.slider(AdjustDialog::Contrast)->value(), knob);
    QCOMPARE(prompter.asked().size(), boxesAsked);
    if (boxesAsked)
        QCOMPARE(prompter.asked().first().text, QStringLiteral("You can only use numerals here"));
    // A box left as "-" or empty counts as 0 when the result is read.
    QCOMPARE(dialog.result().values.contrast, knob);
}

void TestAdjustDialog::keysInABox()
{
    AdjustDialog dialog(AdjustDialog::Kind::Compact);
    dialog.setAdjustRegion(Photo(), 0, 480, 640, 0);
    dialog.show();
    QLineEdit* edit = dialog.valueBox(AdjustDialog::Red);
    edit->setFocus();
    // From 0, Up adds 1 and Page Up adds 10, which makes 11.
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_PageUp);
    QCOMPARE(edit->text(), QStringLiteral("11"));
    QCOMPARE(dialog.slider(AdjustDialog::Red)->value(), 11);
    // Eight steps of 10 down from 11 would reach -69, so the box has to stop at -50.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(edit, Qt::Key_PageDown);
    QCOMPARE(edit->text(), QStringLiteral("-50"));
    // Dragging the knob past its end stops at the end and writes the box.
    dialog.slider(AdjustDialog::Blue)->setValue(70);
    QCOMPARE(dialog.valueBox(AdjustDialog::Blue)->text(), QStringLiteral("50"));
}

void TestAdjustDialog::keypadVariants_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QString>("signs");
    // The first sign is contrast and the second brightness. Keys 7 and 9 raise contrast, 1 and 3
    // lower it; 7 and 1 raise brightness, 9 and 3 lower it; 5 leaves both at 0.
    QTest::newRow("7") << 7 << 10 << 10 << "++";
    QTest::newRow("9") << 9 << 10 << -10 << "+-";
    QTest::newRow("5") << 5 << 0 << 0 << "00";
    QTest::newRow("1") << 1 << -10 << 10 << "-+";
    QTest::newRow("3") << 3 << -10 << -10 << "--";
}

void TestAdjustDialog::keypadVariants()
{
    QFETCH(int, digit);
    QFETCH(int, contrast);
    QFETCH(int, brightness);
    QFETCH(QString, signs);
    AdjustDialog dialog(AdjustDialog::Kind::Full);
    dialog.setAdjustRegion(Photo(), 0, 480, 640, 0);
    dialog.show();
    // Green is moved away from 0 first, so the later check for 0 shows that choosing a variant
    // also resets the other values.
    QTest::keyClicks(dialog.valueBox(AdjustDialog::Green), QStringLiteral("3"));
    QCOMPARE(dialog.value(AdjustDialog::Green), 3);
    // The digit goes to the OK button, so it is not text typed into a value box.
    dialog.okButton()->setFocus();
    QTest::keyClick(dialog.okButton(), Qt::Key(Qt::Key_0 + digit), Qt::KeypadModifier);
    QCOMPARE(dialog.value(AdjustDialog::Contrast), contrast);
    QCOMPARE(dialog.value(AdjustDialog::Brightness), brightness);
    QCOMPARE(dialog.value(AdjustDialog::Green), 0);
    QCOMPARE(dialog.slider(AdjustDialog::Contrast)->value(), contrast);
    QCOMPARE(dialog.signs()->text(), signs);
    QCOMPARE(dialog.variant(digit)->toolTip(), signs);
    // The preview shows exactly what the variant's values make of the picture.
    AdjustResult r;
    r.values.contrast = contrast;
    r.values.brightness = brightness;
    // Scaling comes before adjusting. The other order would smooth pixels already adjusted, and
    // this exact comparison could fail.
    QCOMPARE(dialog.renderedPreview(), AdjustPixels(To24Bit(Photo().scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation)), r.values));
}

void TestAdjustDialog::greyscaleAndOriginal()
{
    AdjustDialog dialog(AdjustDialog::Kind::Full);
    dialog.setAdjustRegion(Photo(), 0, 480, 640, 0);
    dialog.show();
    QVERIFY(!IsGrey(dialog.renderedPreview()));
    dialog.greyscale();
    QCOMPARE(dialog.mode(), 1);
    QVERIFY(IsGrey(dialog.renderedPreview()));
    auto* original = AdjustDialog::Testing::originalButton(dialog);
    QCOMPARE(original->objectName(), QStringLiteral("btnOriginal"));
    QVERIFY(original->isVisibleTo(&dialog));
    dialog.original();
    QCOMPARE(dialog.mode(), 0);
    QVERIFY(!IsGrey(dialog.renderedPreview()));
    QVERIFY(!original->isVisibleTo(&dialog));
    // Started from colour again (mode 0), so the grey preview comes from the histogram step and
    // not from the greyscale one before.
    dialog.histogramContrast();
    QCOMPARE(dialog.mode(), 2);
    QVERIFY(IsGrey(dialog.renderedPreview()));
}

void TestAdjustDialog::resultAppliesAsPreviewed()
{
    AdjustDialog dialog(AdjustDialog::Kind::Compact);
    const QImage photo = Photo();
    // The region is only a part of the photo, yet the pixel compared below, (10, 10), lies outside
    // it: the adjustment has to reach the whole picture handed to applyAdjustment().
    dialog.setAdjustRegion(photo, 100, 200, 300, 50);
    QLineEdit* brightness = dialog.valueBox(AdjustDialog::Brightness);
    brightness->clear();
    QTest::keyClicks(brightness, QStringLiteral("20"));
    dialog.greyscale();
    const QImage applied = dialog.applyAdjustment(photo);
    const QRgb expected = AdjustPixels(GrayScaleGraphic(photo), [] {
        Adjustment a;
        a.brightness = 20;
        return a;
    }()).pixel(10, 10);
    QCOMPARE(applied.pixel(10, 10), expected);
    QCOMPARE(applied.size(), photo.size());
}

void TestAdjustDialog::compactShapesItsPreview()
{
    AdjustDialog wide(AdjustDialog::Kind::Compact);
    wide.setAdjustRegion(Photo(), 0, 100, 400, 0);
    // The region is 400 x 100; at 4:1 that gives 360 x 90, and 4 more each way make 364 x 94. The
    // tall region, 200 x 400, gives 180 x 360 and so 184 x 364.
    QCOMPARE(wide.preview()->size(), QSize(364, 94));
    AdjustDialog tall(AdjustDialog::Kind::Compact);
    tall.setAdjustRegion(Photo(), 0, 400, 200, 0);
    QCOMPARE(tall.preview()->size(), QSize(184, 364));
    AdjustDialog outside(AdjustDialog::Kind::Full);
    outside.setAdjustRegion(Photo(), 900, 10, 10, 900); // nothing of the picture: the whole is taken
    QVERIFY(!outside.renderedPreview().isNull());
}

void TestAdjustDialog::screenshots()
{
    for (auto kind : {AdjustDialog::Kind::Full, AdjustDialog::Kind::Compact}) {
        AdjustDialog dialog(kind);
        dialog.setAdjustRegion(Photo(), 0, 480, 640, 0);
        dialog.show();
        // Chosen before the typing, because a variant sets contrast itself: variant 7 after it
        // would put the slider back to 10.
        if (kind == AdjustDialog::Kind::Full)
            dialog.chooseVariant(7);
        QLineEdit* contrast = dialog.valueBox(AdjustDialog::Contrast);
        contrast->clear();
        QTest::keyClicks(contrast, QStringLiteral("30"));
        QCOMPARE(dialog.slider(AdjustDialog::Contrast)->value(), 30);
        // Lets the event loop finish pending layout and painting before the dialog is grabbed.
        QTest::qWait(50);
        const QString name = QStringLiteral("adjustdialog-%1.png")
                                 .arg(kind == AdjustDialog::Kind::Full ? QLatin1String("full") : QLatin1String("compact"));
        QVERIFY(SaveShot(dialog.grab(), name));
    }
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestAdjustDialog)
#include "test_adjustdialog.moc"
