/*
 * Checks the editor's unit arithmetic: conversions between pixels, millimetres and points, grid
 * snapping, picture proportions, label fitting and the rectangle an object takes in the editor.
 * All checks but the last come as a pair: a _data slot declares the columns and fills the rows,
 * and the slot with the same stem fetches one row, calls the function and compares. Qt Test runs
 * that second slot once per row, so a failing row is reported by its name and the others still
 * run. The last check reads its records directly.
 */
#include <QTest>

#include "editor/editorunits.h"
#include "foundation/localesettings.h"
#include "layout/layoutobjects.h"

class TestEditorUnits : public QObject {
    Q_OBJECT

private slots:
    void fontPointSize_data();
    void fontPointSize();
    void textConversions_data();
    void textConversions();
    void snapDown_data();
    void snapDown();
    void pictureRatio_data();
    void pictureRatio();
    void fitLabel_data();
    void fitLabel();
    void editorRect();
};

// The expected size is the pixel height without its sign times 72/96, rounded to a whole point
// with halves going to the even neighbour: 11 gives 8.25 and so 8, 14 gives 10.5 and so 10, 18
// gives 13.5 and so 14. Rounding halves up would fail the -14 row, cutting off the decimals the
// -18 row.
void TestEditorUnits::fontPointSize_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("points");
    QTest::newRow("-16 is 12") << -16 << 12;
    QTest::newRow("-11 is 8.25, 8") << -11 << 8;
    QTest::newRow("-14 is 10.5, to even 10") << -14 << 10;
    QTest::newRow("-18 is 13.5, to even 14") << -18 << 14;
}

void TestEditorUnits::fontPointSize()
{
    QFETCH(int, pixels);
    QFETCH(int, points);
    QCOMPARE(FontPointSize(pixels), points);
}

void TestEditorUnits::textConversions_data()
{
    // The function column selects the call in textConversions() by name. A name that matches none
    // of the comparisons there falls through to PointsToPixelsText.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The rows work with 3 points per millimetre, 4 editor pixels per millimetre and 0.75 points
    // per pixel. Input may have a comma or a point; the result has a comma and loses a lone zero
    // before it, so 0.33 * 3 becomes ",99".
    QTest::newRow("mm to points") << "MmToPoints" << "10" << "30";
    QTest::newRow("mm to points, comma") << "MmToPoints" << "1,5" << "4,5";
    QTest::newRow("mm to points, point") << "MmToPoints" << "0.33" << ",99";
    QTest::newRow("pixels to mm") << "EditorPixelsToMm" << "10" << "2,5";
    QTest::newRow("pixels to mm, two decimals") << "EditorPixelsToMm" << "1" << ",25";
    QTest::newRow("pixels to mm, zero is empty") << "EditorPixelsToMm" << "0" << "";
    QTest::newRow("no number is zero") << "EditorPixelsToMm" << "abc" << "";
    QTest::newRow("mm to pixels") << "MmToEditorPixels" << "2,5" << "10";
    QTest::newRow("mm to pixels, negative") << "MmToEditorPixels" << "-0,3" << "-1,2";
    QTest::newRow("pixels to points") << "PixelsToPoints" << "16" << "12";
    QTest::newRow("pixels to points, fraction") << "PixelsToPoints" << "11" << "8,25";
    QTest::newRow("points to pixels") << "PointsToPixels" << "12" << "16";
    QTest::newRow("points to pixels, 15 digits") << "PointsToPixels" << "1" << "1,33333333333333";
}

void TestEditorUnits::textConversions()
{
    QFETCH(QString, function);
    QFETCH(QString, in);
    QFETCH(QString, out);
    // Holds the Swedish number format for the rest of the slot, so the expected commas do not
    // depend on the machine's own locale.
    LocaleSettings::Scope swedish(LocaleSettings::swedish());
    QString got;
    if (function == QLatin1String("MmToPoints"))
        got = MmToPointsText(in);
    else if (function == QLatin1String("EditorPixelsToMm"))
        got = EditorPixelsToMmText(in);
    else if (function == QLatin1String("MmToEditorPixels"))
        got = MmToEditorPixelsText(in);
    else if (function == QLatin1String("PixelsToPoints"))
        got = PixelsToPointsText(in);
    else
        got = PointsToPixelsText(in);
    QCOMPARE(got, out);
}

void TestEditorUnits::snapDown_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("snapped");
    QTest::newRow("on the grid") << 4 << 12 << 12;
    QTest::newRow("down to the cell") << 4 << 15 << 12;
    // Snapping cuts toward zero as integer division does: -13 / 8 is -1, which gives -8, where
    // rounding down would give -16.
    QTest::newRow("negative toward 0") << 8 << -13 << -8;
    QTest::newRow("no grid") << 0 << 13 << 13;
    QTest::newRow("negative cell") << -4 << 13 << 13;
}

void TestEditorUnits::snapDown()
{
    QFETCH(int, cell);
    QFETCH(int, value);
    QFETCH(int, snapped);
    QCOMPARE(SnapDown(cell, value), snapped);
}

void TestEditorUnits::pictureRatio_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QSize>("object");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("expected");
    // %1 takes the field under test. A picture without rat keeps its proportions just as one with
    // rat1 does; rat0 turns that off.
    const QString fixed = QStringLiteral("typfim\tlft0\ttop0\twid25\thei25\t%1datlogo.png");
    const QString photo = QStringLiteral("typpho\tlft0\ttop0\twid25\thei25\t%1datFoto");
    // The picture is fitted inside the object, so one side stays and the other shrinks: 100 * 100
    // / 200 = 50 high here, and 30 * 100 / 40 = 75 wide in the photo row.
    QTest::newRow("wide picture, height shrinks") << fixed.arg("rat1\t") << QSize(100, 100) << QSize(200, 100) << QSize(100, 50);
    QTest::newRow("tall picture, width shrinks") << fixed.arg("") << QSize(100, 100) << QSize(100, 400) << QSize(25, 100);
    QTest::newRow("rat 0 left alone") << fixed.arg("rat0\t") << QSize(100, 100) << QSize(200, 100) << QSize(100, 100);
    QTest::newRow("empty picture left alone") << fixed.arg("") << QSize(100, 100) << QSize(0, 100) << QSize(100, 100);
    QTest::newRow("photo") << photo.arg("knd34\t") << QSize(90, 100) << QSize(30, 40) << QSize(75, 100);
    QTest::newRow("data picture left alone") << photo.arg("kndDB\t") << QSize(90, 100) << QSize(30, 40) << QSize(90, 100);
    QTest::newRow("shape never") << QStringLiteral("typshp\tlft0\ttop0\twid25\thei25") << QSize(100, 100) << QSize(200, 100)
                                 << QSize(100, 100);
}

void TestEditorUnits::pictureRatio()
{
    QFETCH(QString, line);
    QFETCH(QSize, object);
    QFETCH(QSize, picture);
    QFETCH(QSize, expected);
    const LayoutObject o = LayoutObject::read(line);
    // The record alone decides whether proportions count. The row with the empty picture passes
    // that test, so PictureRatioSize itself has to hand back the object's size when a side is 0.
    const QSize got = KeepsPictureRatio(o) ? PictureRatioSize(object, picture) : object;
    QCOMPARE(got, expected);
}

void TestEditorUnits::fitLabel_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected");
    // Measures: three lines of 13 pixels, a label 15 high, a text 80 wide.
    QTest::newRow("wrapped grows to its lines") << "height" << 0 << true << QRect(10, 10, 60, 20) << QRect(10, 10, 60, 39);
    QTest::newRow("wrapped never shrinks") << "height" << 0 << true << QRect(10, 10, 60, 50) << QRect(10, 10, 60, 50);
    QTest::newRow("height at 0") << "height" << 0 << false << QRect(10, 10, 60, 50) << QRect(10, 10, 60, 16);
    // Turned by 90 or 270 degrees, the text's height lies along the rectangle's width. An
    // unwrapped label gets its height plus one pixel: 15 + 1 = 16.
    QTest::newRow("height at 90 sets the width") << "height" << 90 << false << QRect(10, 10, 50, 60) << QRect(10, 10, 16, 60);
    // Unlike FitLabelHeight, FitLabelSize also moves the rectangle so that the right edge stays:
    // 10 + 50 - 16 = 44.
    QTest::newRow("size at 90 keeps the right edge") << "size" << 90 << false << QRect(10, 10, 50, 60) << QRect(44, 10, 16, 60);
    QTest::newRow("size at 180 keeps the bottom") << "size" << 180 << false << QRect(10, 10, 60, 50) << QRect(10, 44, 60, 16);
    QTest::newRow("size at 270") << "size" << 270 << false << QRect(10, 10, 50, 60) << QRect(10, 10, 16, 60);
    QTest::newRow("size wrapped") << "size" << 90 << true << QRect(10, 10, 60, 20) << QRect(10, 10, 60, 39);
    QTest::newRow("width grows at 0") << "width" << 0 << false << QRect(10, 10, 60, 16) << QRect(10, 10, 80, 16);
    QTest::newRow("width never shrinks") << "width" << 0 << false << QRect(10, 10, 90, 16) << QRect(10, 10, 90, 16);
    QTest::newRow("width at 90 grows the height") << "width" << 90 << false << QRect(10, 10, 16, 60) << QRect(10, 10, 16, 80);
    // Growing keeps the edge where the turned text starts, so the left side moves instead: 100 +
    // 60 - 80 = 80.
    QTest::newRow("width at 180 keeps the right edge") << "width" << 180 << false << QRect(100, 10, 60, 16)
                                                       << QRect(80, 10, 80, 16);
    QTest::newRow("width at 270 keeps the bottom") << "width" << 270 << false << QRect(10, 100, 16, 60) << QRect(10, 80, 16, 80);
    QTest::newRow("width wrapped untouched") << "width" << 0 << true << QRect(10, 10, 60, 16) << QRect(10, 10, 60, 16);
}

void TestEditorUnits::fitLabel()
{
    QFETCH(QString, function);
    QFETCH(int, angle);
    QFETCH(bool, wrap);
    QFETCH(QRect, rect);
    QFETCH(QRect, expected);
    // In order: wrap, lines, line height, label height and text width. The expected rectangles
    // above are worked out from these numbers.
    const TextMeasure measure { wrap, 3, 13, 15, 80 };
    QRect got;
    if (function == QLatin1String("height"))
        got = FitLabelHeight(rect, angle, measure);
    else if (function == QLatin1String("size"))
        got = FitLabelSize(rect, angle, measure);
    else
        got = FitLabelWidth(rect, angle, measure);
    QCOMPARE(got, expected);
}

void TestEditorUnits::editorRect()
{
    const LayoutObject text = LayoutObject::read(QStringLiteral("typftx\tlft10,25\ttop5.5\twid20\thei7,13\tdatA"));
    QCOMPARE(EditorRectOf(text), QRect(41, 22, 80, 29));
    // Scaling comes after rounding: 7,13 mm is 28.52 pixels, rounded to 29 and doubled to 58,
    // where scaling first would give 57.
    QCOMPARE(EditorRectOf(text, 2.0), QRect(82, 44, 160, 58));
    QCOMPARE(EditorRectOf(LayoutObject::read(QStringLiteral("typxyz\tlft10"))), QRect());
}

QTEST_GUILESS_MAIN(TestEditorUnits)
#include "test_editorunits.moc"
