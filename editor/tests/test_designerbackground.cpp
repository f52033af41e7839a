/*
 * Draws label sheet and list page backgrounds into 840 x 1188 images and checks them by sampling
 * single pixels or counting dark ones. The page is 210 x 297 mm, so one millimetre is 4 pixels,
 * and the sampled positions follow from that. Settings pass through their Accept function before
 * the first draw, and the image is saved ahead of its pixel checks, so it can be looked at when
 * one of them fails.
 */
#include "editor/designerbackground.h"

#include <QTest>
#include "foundation/tests/shots.h"

namespace {

const QColor kGrey(0x80, 0x80, 0x80);
const QColor kSilver(0xC0, 0xC0, 0xC0);

LabelSheetSettings sheet(const LabelSheetInput& input)
{
    LabelSheetSettings s;
    QString error;
    AcceptLabelSheet(input, &s, &error);
    return s;
}

// Dark pixels of a column of the page between y 300 and 1100.
int darkIn(const QImage& image, int x)
{
    int dark = 0;
    // The result lies between 0 and 800. The limit of 100 leaves out both background colours,
    // whose lightness is 128 and 192.
    for (int y = 300; y < 1100; ++y)
        dark += image.pixelColor(x, y).lightness() < 100;
    return dark;
}

} // namespace

class TestDesignerBackground : public QObject {
    Q_OBJECT

private slots:
    void labelSheetWithoutMarginsHasNoStrips()
    {
        const LabelSheetSettings s = sheet({ "210", "297", "3", "7", "0", "0", "0", "0", {} });
        const QImage image = DrawLabelSheetBackground(QSize(840, 1188), s, 100);
        QVERIFY(SaveShot(image, QStringLiteral("designer-labelsheet-nomargins.png")));
        // Inside the second label: the grey sheet, no silver strip at the edge.
        QCOMPARE(image.pixelColor(300, 10), kGrey);
        QCOMPARE(image.pixelColor(835, 600), kGrey);
        // The first label is silver: the label the objects are designed on.
        QCOMPARE(image.pixelColor(100, 100), kSilver);
        // A grid line between the first and second label at x = 280.
        int dark = 0;
        // Seven rows on 1188 pixels are about 170 high, so y 200 to 259 stays inside the second
        // row and no horizontal grid line adds to the count.
        for (int y = 200; y < 260; ++y)
            dark += image.pixelColor(280, y) == QColor(Qt::black);
        QVERIFY(dark > 10);
    }

    void labelSheetMarginsAreShaded()
    {
        const LabelSheetSettings s = sheet({ "210", "297", "2", "5", "10", "10", "10", "10", {} });
        const QImage image = DrawLabelSheetBackground(QSize(840, 1188), s, 100);
        QVERIFY(SaveShot(image, QStringLiteral("designer-labelsheet-margins.png")));
        // Margins of 10 mm are strips 40 pixels wide; these four points lie near the middle of
        // each. The point at 600, 600 is inside a label of the second column.
        QCOMPARE(image.pixelColor(20, 600), kSilver);
        QCOMPARE(image.pixelColor(820, 600), kSilver);
        QCOMPARE(image.pixelColor(400, 20), kSilver);
        QCOMPARE(image.pixelColor(400, 1170), kSilver);
        QCOMPARE(image.pixelColor(600, 600), kGrey);
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    }

    void listPageWithVariableColumns()
    {
        ListLayoutSettings s;
        AcceptListSettings(&s);
        const QImage image = DrawListBackground(QSize(840, 1188), &s, 100);
        QVERIFY(SaveShot(image, QStringLiteral("designer-listpage-variable.png")));
        QCOMPARE(image.pixelColor(40, 600), kSilver);
        // Column lines at the thirds of the usable width: (210 - 30) / 3 = 60 mm.
        const int c = 80;
        // More than 700 of 800 means a nearly unbroken line. The middle of the first column may
        // still reach 99, which leaves room for row lines crossing it.
        QVERIFY(darkIn(image, c + 240) > 700);
        QVERIFY(darkIn(image, c + 480) > 700);
        QVERIFY(darkIn(image, c + 120) < 100);
        QVERIFY(s.rowsPerPage.toInt() > 40);
    }

    void listPageWithColumnsAndNoLines()
    {
        ListLayoutSettings s;
        s.columnLines = false;
        s.rowLines = false;
        s.columns = { { QStringLiteral("Namn[DB]"), QStringLiteral("Namn"), QStringLiteral("50") } };
        s.rowFontSize = QStringLiteral("20");
        AcceptListSettings(&s);
        const QImage image = DrawListBackground(QSize(840, 1188), &s, 100);
        QVERIFY(SaveShot(image, QStringLiteral("designer-listpage-columns.png")));
        // The column is 50 mm wide, so its right edge is 200 pixels from the left margin at 80.
        QVERIFY(darkIn(image, 80 + 200) < 50);
        ListLayoutSettings smaller = s;
        smaller.rowFontSize = QStringLiteral("11");
        // The copy is not accepted again, so the size is set both as text and as points. Drawing
        // then updates rowsPerPage in the settings it is given.
        smaller.rowFont.points = 11;
        DrawListBackground(QSize(840, 1188), &smaller, 100);
        QVERIFY(smaller.rowsPerPage.toInt() > s.rowsPerPage.toInt());
    }

    void backgroundNames_data()
    {
        QTest::addColumn<QString>("name");
        // The kind is stored as int, so the test function must cast its result too.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("picture");
        QTest::newRow("sheet") << "etik" << int(BackgroundKind::LabelSheet) << "etik";
        QTest::newRow("page") << "list" << int(BackgroundKind::ListPage) << "list";
        QTest::newRow("clear") << "" << int(BackgroundKind::None) << "";
        QTest::newRow("bgb_ goes") << "bgb_logo.png" << int(BackgroundKind::Picture) << "logo.png";
        QTest::newRow("plain") << "logo.png" << int(BackgroundKind::Picture) << "logo.png";
    }
    void backgroundNames()
    {
        QFETCH(QString, name);
        QTEST(int(BackgroundKindOf(name)), "kind");
        QTEST(BackgroundPictureName(name), "picture");
    }
};

QTEST_MAIN(TestDesignerBackground)
#include "test_designerbackground.moc"
