/*
 * Checks the numbers behind badge printing: decimal parsing, font sizes, grouped texts, picture
 * fitting and bitmap conversion. The tests call the printing functions directly and compare
 * results worked out from the density in pixels per inch. A shared job supplies density and zoom;
 * it is rebuilt before each test function and data row, so a test may change it. The printer test
 * relies on a print service address set before the first lookup.
 */
#include "printing/badgeprint.h"
#include "printing/bitmaptransfer.h"
#include "printing/engine.h"
#include "printing/geometry.h"
#include "printing/layoutreader.h"
#include "printing/printeraccess.h"
#include "printing/printvalues.h"

#include "foundation/localesettings.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

class TestPrintGeometry : public QObject {
    Q_OBJECT

    // The job whose density and zoom the geometry is computed at.
    PrintJob job;

private slots:
    // Runs once before the first test function, so the variable is in place before noPrinters()
    // asks for printers. Where printing goes through CUPS, real printers on the machine then
    // cannot change the results.
    void initTestCase()
    {
        // No print service: as on a machine without printers.
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    }

    void noPrinters()
    {
        QVERIFY(GetPrinterNames().isEmpty());
        QCOMPARE(CurrentPrinterName(), QString());
        // Selection fails without such a printer, yet the name is kept and can be read back on the
        // next line.
        QVERIFY(!SelectPrinterByName(QStringLiteral("Kortskrivare")));
        QCOMPARE(SelectedPrinterName(), QStringLiteral("Kortskrivare"));
        // A layout that exists, so the job gets as far as looking for a printer.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString layout = folder.filePath(QStringLiteral("kort.vmb"));
        QFile file(layout);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("nam=Kort\tcwi=856\tche=540\t\r\n");
        // Closed before PrintBadge() so that the buffered text is on disk when the layout is read.
        file.close();
        BadgePrintRequest request;
        request.layout = layout;
        const BadgePrintResult result = PrintBadge(request);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("Det finns ingen skrivare att skriva ut på"));
    }

    // Gives the test 300 dpi and the default zoom; objectFont() changes the zoom and
    // groupedTextsFollowEachOther() the density.
    void init()
    {
        job = PrintJob();
        job.setDensity(300, 300);
    }

    void parseDecimal_data()
    {
        QTest::addColumn<bool>("comma");
        QTest::newRow("comma locale") << true;
        QTest::newRow("point locale") << false;
    }

    void parseDecimal()
    {
        QFETCH(bool, comma);
        // Both spellings must give 12.5 whichever locale is active. The scope is a named local and
        // so lives through the checks below.
        LocaleSettings::Scope locale(comma ? LocaleSettings::swedish() : LocaleSettings::english());
        QCOMPARE(ParseLayoutDecimal(QStringLiteral("12.5")), 12.5);
        QCOMPARE(ParseLayoutDecimal(QStringLiteral("12,5")), 12.5);
        QCOMPARE(ParseLayoutDecimal(QString()), 0.0);
        QVERIFY_THROWS_EXCEPTION(LayoutError, ParseLayoutDecimal(QStringLiteral("12,5.3")));
        QVERIFY_THROWS_EXCEPTION(LayoutError, ParseLayoutDecimal(QStringLiteral("abc")));
        QCOMPARE(MmToQuarterMm(QStringLiteral("10,125")), 40); // 40.5 rounds to even
    }

    void objectFont_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        // 12 points are 12/72 inch, which at 300 dpi makes 50 pixels; the next row halves that to
        // 25 through the zoom.
        QTest::newRow("points at 300 dpi") << "fnmArial\tfsp12\tfst0" << 100.0 << 50 << false << false;
        QTest::newRow("points zoomed") << "fnmArial\tfsp12\tfst1" << 50.0 << 25 << true << false;
        // 4 mm / 25.4 * 300 = 47.2, rounded to 47; 2 mm in the next row gives 23.6 and so 24. In
        // fst, 1 is bold, 2 italic and 3 both.
        QTest::newRow("millimetres") << "fnmArial\tfsz4,00\tfst3" << 100.0 << 47 << true << true;
        QTest::newRow("italic") << "fnmArial\tfsz2\tfst2" << 100.0 << 24 << false << true;
    }

    void objectFont()
    {
        QFETCH(QString, line);
        QFETCH(double, zoom);
        job.zoom = zoom;
        QImage image(10, 10, QImage::Format_RGB32);
        QPainter painter(&image);
        ApplyObjectFont(LayoutLine::parse(line), painter, job);
        QFETCH(int, pixels);
        QCOMPARE(painter.font().pixelSize(), pixels);
        QFETCH(bool, bold);
        QCOMPARE(painter.font().bold(), bold);
        QFETCH(bool, italic);
        QCOMPARE(painter.font().italic(), italic);
    }

    // A style that is missing and one that is not a number both throw instead of falling back to
    // plain text.
    void objectFontNeedsAStyle()
    {
        QImage image(10, 10, QImage::Format_RGB32);
        QPainter painter(&image);
        QVERIFY_THROWS_EXCEPTION(LayoutError, ApplyObjectFont(LayoutLine::parse(QStringLiteral("fnmArial\tfsp12")), painter, job));
        QVERIFY_THROWS_EXCEPTION(LayoutError, ApplyObjectFont(LayoutLine::parse(QStringLiteral("fnmArial\tfsp12\tfstx")), painter, job));
    }

    void groupedTextsFollowEachOther_data()
    {
        QTest::addColumn<QString>("align");
        QTest::newRow("left") << "";
        QTest::newRow("right") << "aliright\t";
    }

    void groupedTextsFollowEachOther()
    {
        QFETCH(QString, align);
        job.setDensity(254, 254); // 10 pixels per millimetre
        const QString font = QStringLiteral("fnmDejaVu Sans\tfst0\t");
        const Layout layout = LayoutOfLines({ QStringLiteral("typcsz\twid85\thei54"),
            QStringLiteral("typftx\tlft10\ttop5\twid6\thei3\tgrpA\t") + align + font + QStringLiteral("fsz3\tdatEtt"),
            QStringLiteral("typftx\tlft40\ttop20\twid7\thei3\tgrpa\t") + font + QStringLiteral("fsz5\tdatTvå"),
            QStringLiteral("typshp\tlft1\ttop1\tgrpA"),
            QStringLiteral("typftx\tlft0\ttop0\twid8\thei3\tgrpA\t") + font + QStringLiteral("fsz3\tdatTre") });
        QImage image(900, 600, QImage::Format_RGB32);
        QPainter painter(&image);
        // The font has to be set before measuring, because the width is taken from the painter's
        // current font.
        const auto widthOf = [&](int line) {
            ApplyObjectFont(layout.lines().at(line).line(), painter, job);
            return CanvasTextWidth(painter, ObjectText(layout.lines().at(line).line(), job.record));
        };
        const auto ascentOf = [&](int line) {
            ApplyObjectFont(layout.lines().at(line).line(), painter, job);
            return CanvasAscent(painter);
        };
        int x = -1;
        int y = 77;
        // The first text of a group starts at its own left, 10 mm or 100 pixels, and leaves y as
        // it came, hence the odd 77.
        GroupTextPosition(x, y, 1, layout, 0, 0, painter, job);
        QCOMPARE(x, 100);
        QCOMPARE(y, 77);
        // The offset of 1 mm moves the group 10 pixels, so the sums below start from 110 instead
        // of 100.
        GroupTextPosition(x, y, 2, layout, 1, 0, painter, job);
        const bool right = !align.isEmpty();
        // Left: each text begins where the previous one ended. Right: each
        // box ends where the previous text began.
        QCOMPARE(x, right ? 110 + 60 - widthOf(1) - 70 : 110 + widthOf(1));
        // The baselines line up: the first text's top is 50, and the larger font has to start
        // higher by the difference in ascent.
        QCOMPARE(y, 50 + ascentOf(1) - ascentOf(2));
        GroupTextPosition(x, y, 4, layout, 0, 0, painter, job);
        // With right alignment the first text begins at 160 - widthOf(1). The second box, 70 wide,
        // ends there and its text begins widthOf(2) before that end; the third box, 80 wide, ends
        // at that point.
        QCOMPARE(x, right ? 100 + 60 - widthOf(1) - 70 + 70 - widthOf(2) - 80 : 100 + widthOf(1) + widthOf(2));
    }

    void imageAspect()
    {
        QCOMPARE(FitImageAspect(QSize(100, 100), QSize(200, 100), 1.0), QSize(100, 50));
        QCOMPARE(FitImageAspect(QSize(100, 100), QSize(100, 200), 1.0), QSize(50, 100));
        // A picture without width has no proportions to keep, so the whole frame is returned.
        QCOMPARE(FitImageAspect(QSize(100, 100), QSize(0, 10), 1.0), QSize(100, 100));
    }

    // A wide picture fills the width and can move vertically alone, a tall one the reverse. 200 x
    // 100 becomes 100 x 50, leaving 50 pixels: top 25 when centred, 50 when low.
    void fitToAnchor_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("wide centred") << QSize(200, 100) << "Center" << QRect(0, 25, 100, 50);
        QTest::newRow("wide lower left") << QSize(200, 100) << "LowerLeft" << QRect(0, 50, 100, 50);
        QTest::newRow("wide no anchor") << QSize(200, 100) << "" << QRect(0, 0, 100, 50);
        QTest::newRow("tall upper right") << QSize(100, 200) << "upperright" << QRect(50, 0, 50, 100);
        QTest::newRow("tall lower left") << QSize(100, 200) << "LowerLeft" << QRect(0, 0, 50, 100);
        QTest::newRow("tall lower right") << QSize(100, 200) << "LowerRight" << QRect(50, 0, 50, 100);
        QTest::newRow("same proportions") << QSize(30, 30) << "Center" << QRect(0, 0, 100, 100);
        // (100 - 33) / 2 is 33.5, which goes to the even 34.
        QTest::newRow("half pixel to even") << QSize(100, 33) << "Center" << QRect(0, 34, 100, 33);
    }

    void fitToAnchor()
    {
        QFETCH(QSize, picture);
        QFETCH(QString, anchor);
        QFETCH(QRect, expected);
        QCOMPARE(FitToAnchor(QRect(0, 0, 100, 100), picture, anchor), expected);
    }

    void dibRowsArePaddedBottomUp()
    {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setPixelColor(0, 0, QColor(10, 20, 30));
        const Dib dib = ImageToDib(image);
        // Three pixels of 3 bytes make 9, padded to a multiple of four, so 12 per row and 24 for
        // two rows.
        QCOMPARE(dib.stride, 12);
        QCOMPARE(dib.bits.size(), 24);
        QCOMPARE(dib.header.size(), 40);
        // The top row comes last, blue first.
        QCOMPARE(quint8(dib.bits.at(12)), quint8(30));
        QCOMPARE(quint8(dib.bits.at(13)), quint8(20));
        QCOMPARE(quint8(dib.bits.at(14)), quint8(10));
    }

    void transparentPicturesCombineWithThePage()
    {
        QImage picture(2, 1, QImage::Format_RGB32);
        picture.setPixelColor(0, 0, Qt::white);
        picture.setPixelColor(1, 0, QColor(0, 0, 255));
        for (bool transparent : { true, false }) {
            QImage page(2, 1, QImage::Format_RGB32);
            page.fill(QColor(255, 0, 0));
            {
                // The block ends the painter before the page's pixels are read.
                QPainter painter(&page);
                QVERIFY(BltTBitmapAsDib(painter, QRect(0, 0, 2, 1), picture, transparent));
            }
            // White lets the page through. Blue on red ends black, as the two share no channel;
            // without transparency the picture simply replaces the page.
            QCOMPARE(page.pixelColor(0, 0), transparent ? QColor(255, 0, 0) : QColor(Qt::white));
            QCOMPARE(page.pixelColor(1, 0), transparent ? QColor(0, 0, 0) : QColor(0, 0, 255));
        }
        QImage page(2, 1, QImage::Format_RGB32);
        QPainter painter(&page);
        QVERIFY(!BltTBitmapAsDib(painter, QRect(0, 0, 2, 1), QImage(), false));
        QVERIFY(!DoStrechDraw(painter, QRect(0, 0, 2, 1), QImage(), QString(), true));
    }

    void textHelpers()
    {
        QCOMPARE(CountItems(QStringLiteral("a;b;c"), QStringLiteral(";")), 3);
        // A trailing separator starts no new item, and an empty text has none.
        QCOMPARE(CountItems(QStringLiteral("a;b;"), QStringLiteral(";")), 2);
        QCOMPARE(CountItems(QString(), QStringLiteral(";")), 0);
        QCOMPARE(CountItems(QStringLiteral("a\r\nb"), QStringLiteral("\r\n")), 2);
    }
};

QTEST_MAIN(TestPrintGeometry)
#include "test_printgeometry.moc"
