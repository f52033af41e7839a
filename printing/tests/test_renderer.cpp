// The object renderers and text objects drawn on bitmaps: where each object
// lands, what it shows, and what a faulty line does.
#include "printtesttools.h"

#include "printing/barcoderenderers.h"
#include "printing/engine.h"
#include "printing/layoutreader.h"
#include "printing/printvalues.h"
#include "printing/renderer.h"
#include "printing/textobjects.h"

#include "foundation/prompt.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// A 100 x 60 mm layout, which at 10 pixels per millimetre is the default 1000 x 600 bitmap.
// renderRecord() puts it before the objects, so the tests list just the objects they draw.
const QString kHeader = QStringLiteral("typcsz\twid100\thei60");

// The problems of the drawings since the test began.
QStringList problems;

// Draws the lines at 10 pixels per millimetre (254 dpi) on a white bitmap.
QImage renderRecord(const QStringList& objects, const PrintRecord& record, int output = OutputPreview, int rotation = 0,
    QSize size = QSize(1000, 600))
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawOptions options;
    options.output = output;
    options.rotation = rotation;
    options.dpi = 254;
    // Shared by the drawings of one test and emptied in init(), so a test that draws several times
    // sees the problems added up.
    options.problems = &problems;
    draw(painter, LayoutOfLines(QStringList { kHeader } + objects), record, options);
    return image;
}

QImage render(const QStringList& objects, const QStringList& values = {}, int output = OutputPreview, int rotation = 0,
    QSize size = QSize(1000, 600))
{
    PrintRecord record;
    record.values = values;
    return renderRecord(objects, record, output, rotation, size);
}

// Cuts the area out first, so ink elsewhere on the page does not count. Areas are in pixels, ten
// times the layout's millimetres.
bool inked(const QImage& image, const QRect& area)
{
    return PrintTest::inkBounds(image.copy(area)).isValid();
}

const QString textKeys = QStringLiteral("fnmDejaVu Sans\tfsz4\tfst0\tcol0\t");

} // namespace

class TestRenderer : public QObject {
    Q_OBJECT

private:
    // Declared before the scope that points to it, so it is destroyed after it.
    ScriptedPrompter prompter;
    std::unique_ptr<Prompt::Scope> scope;

private slots:
    // From here on the messages of the drawing code go to the scripted prompter, so no dialog
    // halts the run and a test can count what was asked.
    void initTestCase()
    {
        scope = std::make_unique<Prompt::Scope>(&prompter);
    }
    void init()
    {
        prompter.clear();
        problems.clear();
    }

    // A condition with a colon lists the accepted values; without one, having some value is
    // enough. Case does not matter: in matches In.
    void visibleByData_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("visible");
        QTest::newRow("no condition") << "" << "" << true;
        QTest::newRow("listed value, other case") << "Status:In,Ut" << "in" << true;
        QTest::newRow("second listed value") << "Status:In,Ut" << "UT" << true;
        QTest::newRow("value not listed") << "Status:In,Ut" << "Borta" << false;
        QTest::newRow("filled") << "Status" << "x" << true;
        QTest::newRow("empty") << "Status" << "" << false;
        QTest::newRow("marker ignored") << "Status[DB]" << "x" << true;
    }

    void visibleByData()
    {
        QFETCH(QString, condition);
        QFETCH(QString, status);
        const QStringList values { QStringLiteral("Status\t") + status };
        QFETCH(bool, visible);
        QCOMPARE(ObjectVisibleByData(LayoutLine::parse(QStringLiteral("typftx\tdbl") + condition + QStringLiteral("\tdatA")), values),
            visible);
    }

    void barcodeText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("expected");
        // One Å, one Ä and one Ö are replaced, so ÅÄÖÅ becomes AAOÅ and the second Å stays.
        QTest::newRow("Code 39, first ÅÄÖ only") << "btpCode39\tdatStora" << 1 << "AAOÅ";
        QTest::newRow("Code 39 upper-cases ASCII only") << "btpCode39\tdatSmå" << 1 << "ABCåäö";
        QTest::newRow("no check character") << "btpCode128\tchk0\tdatNr" << 1 << "123";
        // Luhn on 123: 3 and 1 are doubled, 6 + 2 + 2 = 10, so the digit is 0.
        QTest::newRow("Luhn check digit") << "btpCode128\tchk1\tdatNr" << 1 << "1230";
        // 3 x 3 + 2 x 1 + 1 x 3 = 14, and 6 is missing to 20.
        QTest::newRow("weights 3 and 1") << "btpCode128\tchk2\tdatNr" << 1 << "1236";
        QTest::newRow("2 of 5 keeps digits") << "btpInterleaved2of5\tdatMix" << 1 << "4719";
        // A number after [DB] is the least length: 123 is filled with zeros to six places, but
        // with 2 in the next row nothing is cut.
        QTest::newRow("zero padding") << "btpCode128\tdatNr[DB]6" << 1 << "000123";
        QTest::newRow("longer than the length stays") << "btpCode128\tdatNr[DB]2" << 1 << "123";
        QTest::newRow("missing value is empty") << "btpCode128\tdatSaknas" << 1 << "";
        QTest::newRow("composite text") << "btpQrCode\tdat!!special:ft\"ID \"!kd\"Nr\"!" << 1 << "ID 123";
        QTest::newRow("QR keeps its case") << "btpQrCode\tdatKod" << 1 << "åäöå";
        QTest::newRow("thumbnail shows the sample") << "btpCode128\ttdtPROV\tdatNr" << 4 << "PROV";
    }

    void barcodeText()
    {
        const QStringList values { QStringLiteral("Kod\tåäöå"), QStringLiteral("Stora\tÅÄÖÅ"), QStringLiteral("Små\tabcåäö"), QStringLiteral("Nr\t123"), QStringLiteral("Mix\t4 7-19b") };
        QFETCH(QString, line);
        QFETCH(int, output);
        QFETCH(QString, expected);
        QCOMPARE(BarcodeText(LayoutLine::parse(QStringLiteral("typbam\t") + line), output, values), expected);
    }

    void objectsLandWhereThePageTurns_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QRect>("expected");
        // A 10 x 5 mm box at 20, 10 mm on a 100 x 60 mm layout.
        QTest::newRow("upright") << 0 << QRect(200, 100, 100, 50);
        // Turned by 90, the box's left is the layout height less top and height, 60 - 10 - 5 = 45
        // mm, and its top is the old left, 20 mm; width and height trade places.
        QTest::newRow("quarter turn") << 90 << QRect(450, 200, 50, 100);
        // 100 - 20 - 10 = 70 mm from the left and 60 - 10 - 5 = 45 mm from the top.
        QTest::newRow("half turn") << 180 << QRect(700, 450, 100, 50);
        QTest::newRow("three quarters") << 270 << QRect(100, 700, 50, 100);
    }

    void objectsLandWhereThePageTurns()
    {
        QFETCH(int, rotation);
        // The bitmap is square because a page turned by 90 or 270 is 1000 pixels high.
        const QImage image = render({ QStringLiteral("typshp\tlft20\ttop10\twid10\thei5\tbcl0\tpcl0\tpsz0\tknd0") }, {},
            OutputPreview, rotation, QSize(1000, 1000));
        QFETCH(QRect, expected);
        QCOMPARE(PrintTest::inkBounds(image), expected);
    }

    // The box covers 100 to 200 pixels both ways, with its centre at 150. Each row names one point
    // that must have colour and one that must stay white.
    void shapes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        QTest::newRow("rectangle is filled") << "0" << QPoint(150, 150) << QPoint(99, 99);
        QTest::newRow("ellipse leaves its corners") << "1" << QPoint(150, 150) << QPoint(102, 102);
        QTest::newRow("horizontal line through the middle") << "2" << QPoint(150, 150) << QPoint(150, 120);
        QTest::newRow("vertical line through the middle") << "3" << QPoint(150, 120) << QPoint(120, 120);
        // The falling diagonal runs where x equals y, the rising one in the next row where x + y
        // is 300.
        QTest::newRow("falling diagonal, no fill") << "4" << QPoint(125, 125) << QPoint(175, 125);
        QTest::newRow("rising diagonal") << "5" << QPoint(175, 125) << QPoint(125, 125);
    }

    void shapes()
    {
        QFETCH(QString, kind);
        // bcl255 is red, as the low byte holds red; the pen is black and 0.3 mm or 3 pixels wide.
        const QImage image = render({ QStringLiteral("typshp\tlft10\ttop10\twid10\thei10\tbcl255\tpcl0\tpsz0,3\tknd") + kind });
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        QVERIFY(image.pixelColor(inside) != QColor(Qt::white));
        QCOMPARE(image.pixelColor(outside), QColor(Qt::white));
    }

    // prn0 hides an object on printer output alone; a preview and a PDF still show it. The last
    // check takes the whole page, so the object may not appear elsewhere either.
    void notDrawnOnPrinters()
    {
        const QStringList objects { QStringLiteral("typshp\tlft10\ttop10\twid10\thei10\tbcl0\tpcl0\tprn0\tknd0") };
        QVERIFY(inked(render(objects, {}, OutputPreview), QRect(100, 100, 100, 100)));
        QVERIFY(inked(render(objects, {}, OutputPdf), QRect(100, 100, 100, 100)));
        QVERIFY(!inked(render(objects, {}, OutputPrinter), QRect(0, 0, 1000, 600)));
    }

    void memoLinesStepDownByTheObjectHeight_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("third");
        QTest::newRow("empty value skipped") << "" << true;
        QTest::newRow("stops after ***") << "***" << false;
    }

    // Each numbered value has its own slot, 6 mm or 60 pixels high, at 50, 110 and 170. An empty
    // second value leaves its slot blank and the third keeps its place, where the joined text of
    // JoinMemoLines() would close the gap.
    void memoLinesStepDownByTheObjectHeight()
    {
        QFETCH(QString, second);
        const QStringList values { QStringLiteral("memokd1\tA"), QStringLiteral("MemoKD2\t") + second, QStringLiteral("memokd3\tB") };
        const QImage image = render({ QStringLiteral("typdtx\tlft10\ttop5\twid30\thei6\t") + textKeys + QStringLiteral("datMemoKD[DB]") }, values);
        QVERIFY(inked(image, QRect(100, 50, 300, 60)));
        QVERIFY(!inked(image, QRect(100, 110, 300, 60)));
        QFETCH(bool, third);
        QCOMPARE(inked(image, QRect(100, 170, 300, 60)), third);
    }

    void fixedTextsAndTheirList()
    {
        PrintRecord record;
        record.fixedTexts = { QStringLiteral("Besökare\tVisitor") };
        const QString line = QStringLiteral("typftx\tlft0\ttop0\twid90\thei8\t") + textKeys + QStringLiteral("datBesökare");
        const QImage translated = renderRecord({ line }, record);
        const QImage thumbnail = renderRecord({ line }, record, OutputThumbnail);
        // The thumbnail shows the text as written, which is wider here.
        QVERIFY(PrintTest::inkBounds(translated).width() < PrintTest::inkBounds(thumbnail).width());
    }

    void textAngles_data()
    {
        QTest::addColumn<int>("ang");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("expected");
        QTest::newRow("upright") << 0 << 0 << 0;
        // The page's turn is taken off the text's own, modulo 360: 0 - 90 becomes 270, and 90 -
        // 270 becomes 180.
        QTest::newRow("0 on a page at 90") << 0 << 90 << 270;
        QTest::newRow("90 on a page at 270") << 90 << 270 << 180;
        QTest::newRow("180 on a page at 180") << 180 << 180 << 0;
        QTest::newRow("270 on a page at 0") << 270 << 0 << 270;
    }

    void textAngles()
    {
        QFETCH(int, ang);
        QFETCH(int, rotation);
        QFETCH(int, expected);
        QCOMPARE(TextAngle(ang, rotation), expected);
    }

    void mod10Formula_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Luhn on 1234: 4 and 2 are doubled, 8 + 3 + 4 + 1 = 16, so the digit is 4. With += the
        // number is written before it.
        QTest::newRow("number and check digit") << "Nr function_mod10(+=1234) slut" << "Nr 12344 slut";
        QTest::newRow("check digit alone") << "function_mod10(1234)" << "4";
        QTest::newRow("letters give nothing") << "a function_mod10(abc)b" << "a b";
        QTest::newRow("no formula") << "1234" << "1234";
    }

    void mod10Formula()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ApplyMod10Formula(text), expected);
    }

    // afs1 shrinks a text until it fits its box, here 20 mm or pixels 100 to 300. The same text
    // without afs1 must run past 400, or the test would show nothing.
    void automaticShrinkFitsTheWidth()
    {
        const QString text = QStringLiteral("Mycket långt företagsnamn AB");
        const QString keys = QStringLiteral("typftx\tlft10\ttop10\twid20\thei8\tfnmDejaVu Sans\tfsz6\tfst0\tcol0\t");
        const QImage shrunk = render({ keys + QStringLiteral("afs1\tdat") + text });
        const QImage plain = render({ keys + QStringLiteral("dat") + text });
        const QRect fitted = PrintTest::inkBounds(shrunk);
        QVERIFY2(fitted.left() >= 100 && fitted.right() <= 300, qPrintable(QStringLiteral("%1..%2").arg(fitted.left()).arg(fitted.right())));
        QVERIFY(PrintTest::inkBounds(plain).right() > 400);
        // The baseline stays: the shrunk text ends about where the big one sits.
        QVERIFY(qAbs(fitted.bottom() - PrintTest::inkBounds(plain).bottom()) <= 12);
        // A text that fits keeps its size.
        const QImage fits = render({ keys + QStringLiteral("afs1\tdatAB") });
        QCOMPARE(PrintTest::inkBounds(fits).height(), PrintTest::inkBounds(render({ keys + QStringLiteral("datAB") })).height());
    }

    // The box reaches from 100 to 400 pixels both ways. valbottom must bring the last line to the
    // lower edge, below 370, while without it the first line starts near the top, before 120.
    void wrappedTextEndsAtTheBottom()
    {
        const QString keys = QStringLiteral("typftx\tlft10\ttop10\twid30\thei30\tfnmDejaVu Sans\tfsz4\tfst0\tcol0\twwp1\t");
        const QString text = QStringLiteral("Ett två tre fyra fem sex sju åtta");
        const QRect bottom = PrintTest::inkBounds(render({ keys + QStringLiteral("valbottom\tdat") + text }));
        const QRect top = PrintTest::inkBounds(render({ keys + QStringLiteral("dat") + text }));
        QVERIFY2(bottom.bottom() > 370 && bottom.bottom() <= 400, qPrintable(QString::number(bottom.bottom())));
        QVERIFY(top.top() < 120);
        QVERIFY(bottom.height() > 60 && top.height() > 60); // several lines both ways
        QVERIFY(bottom.right() <= 400 && top.right() <= 400);
        QImage canvas(10, 10, QImage::Format_RGB32);
        QPainter painter(&canvas);
        // A word longer than the width is cut.
        QCOMPARE(WrapTextLines(QStringLiteral("abc"), 1, painter), QStringLiteral("a\r\nb\r\nc"));
        // Width of the first two words with the blank after them, so the break falls exactly
        // before tre; the blank stays on the first line.
        const int width = QFontMetrics(painter.font(), &canvas).horizontalAdvance(QStringLiteral("Ett två "));
        QCOMPARE(WrapTextLines(QStringLiteral("Ett två tre"), width, painter), QStringLiteral("Ett två \r\ntre"));
    }

    void templatePositionsOnThePreviewOnly()
    {
        const QStringList sheet { QStringLiteral("typcrd\tlft5\ttop5\twid40\thei20"),
            QStringLiteral("typcrd\tlft50\ttop5\twid40\thei20\tbak1") };
        QVERIFY(inked(render(sheet, {}, OutputPreview), QRect(50, 50, 400, 200)));
        QVERIFY(!inked(render(sheet, {}, OutputPdf), QRect(0, 0, 1000, 600)));
        QVERIFY(!inked(render(sheet, {}, OutputPrinter), QRect(0, 0, 1000, 600)));
    }

    void picturesAndTheirProblems()
    {
        QTemporaryDir dir;
        // Points the picture lookup at the test's own folder; QTemporaryDir::path() ends without a
        // slash, so one is added. The name logga is found without its .png ending.
        SetEngineFolder(dir.path() + QLatin1Char('/'));
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(dir.filePath(QStringLiteral("logga.png"))));
        // Kept in proportion and placed in the lower right of its frame.
        const QImage placed = render({ QStringLiteral("typfim\tlft0\ttop0\twid40\thei40\tposLowerRight\tdatlogga") });
        // 40 x 20 in a frame of 400 x 400 pixels becomes 400 x 200, and LowerRight moves it 200
        // down.
        QCOMPARE(PrintTest::inkBounds(placed), QRect(0, 200, 400, 200));
        // Upright when the picture's own turn and the page's cancel out.
        QImage arrow(20, 10, QImage::Format_RGB32);
        arrow.fill(Qt::white);
        QPainter(&arrow).fillRect(0, 0, 10, 10, Qt::blue);
        QVERIFY(arrow.save(dir.filePath(QStringLiteral("pil.png"))));
        const QImage turned = render({ QStringLiteral("typfim\tlft40\ttop20\twid20\thei10\trat0\tang180\tdatpil.png") }, {},
            OutputPreview, 180, QSize(1000, 600));
        // On the turned page the frame starts at 100 - 40 - 20 = 40 and 60 - 20 - 10 = 30 mm. The
        // blue half is on the picture's left, so blue near the top left corner, at 405,305, means
        // upright; upside down it would be white.
        QVERIFY(turned.pixelColor(405, 305).blue() > 200 && turned.pixelColor(405, 305).red() < 50);
        QVERIFY(problems.isEmpty());
        // A missing file does not throw: render() returns and two texts are reported, the second
        // with the whole layout line, and the prompter is asked twice.
        render({ QStringLiteral("typfim\tlft0\ttop0\twid10\thei10\tdatsaknas.png") });
        QCOMPARE(problems, QStringList({ QStringLiteral("Failed to load logo saknas.png"),
                                      QStringLiteral("Misslyckades att printa logo.\r\ntypfim\tlft0\ttop0\twid10\thei10\tdatsaknas.png") }));
        QCOMPARE(prompter.asked().size(), 2);
    }

    void pictureEffectsSeeWhatLiesBeneath_data()
    {
        QTest::addColumn<QString>("effects");
        QTest::addColumn<QColor>("margin");
        QTest::addColumn<bool>("grey");
        QTest::newRow("no effects") << "" << QColor(Qt::white) << false;
        // White gives way to the blue shape under the picture. The centre must stay red: blended
        // to black with the blue, its red and green would be equal.
        QTest::newRow("white made transparent") << "trp1\t" << QColor(Qt::blue) << false;
        QTest::newRow("greyscale") << "ImFx=GrayScale\t" << QColor(Qt::white) << true;
    }

    void pictureEffectsSeeWhatLiesBeneath()
    {
        QTemporaryDir dir;
        SetEngineFolder(dir.path() + QLatin1Char('/'));
        QImage logo(40, 40, QImage::Format_RGB32);
        logo.fill(Qt::white);
        // Scaled ten times from 100,100, the red square covers 200 to 400 pixels; 120,120 is thus
        // in the white margin and 300,300 in the square.
        QPainter(&logo).fillRect(10, 10, 20, 20, Qt::red);
        QVERIFY(logo.save(dir.filePath(QStringLiteral("ram.bmp"))));
        QFETCH(QString, effects);
        // The low byte of a colour number is red and the third is blue, so 16711680 = 255 x 65536
        // is pure blue.
        const QImage image = render({ QStringLiteral("typshp\tlft0\ttop0\twid60\thei60\tbcl16711680\tpcl-1\tknd0"),
            QStringLiteral("typfim\tlft10\ttop10\twid40\thei40\t") + effects + QStringLiteral("datram.bmp") });
        QFETCH(QColor, margin);
        QFETCH(bool, grey);
        QCOMPARE(image.pixelColor(120, 120), margin);
        const QColor centre = image.pixelColor(300, 300);
        QCOMPARE(centre.red() == centre.green(), grey);
        QVERIFY(centre != QColor(Qt::white));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    // A photo holder, knd34, takes the record's photo and a signature holder, knd41, its
    // signature. The record has no signature, so the second must leave the paper white and not
    // borrow the photo.
    void photoAndSignatureHolders()
    {
        PrintRecord record;
        record.photo = QImage(30, 40, QImage::Format_RGB32);
        record.photo.fill(Qt::green);
        const QStringList objects { QStringLiteral("typpho\tlft0\ttop0\twid30\thei40\tknd34"),
            QStringLiteral("typpho\tlft50\ttop0\twid30\thei40\tknd41") };
        const QImage image = renderRecord(objects, record);
        QVERIFY(inked(image, QRect(0, 0, 300, 400)));
        // An empty signature counts as none.
        QVERIFY(!inked(image, QRect(500, 0, 300, 400)));
    }

    void shadowPageCoversTheOffsets()
    {
        PrintJob job;
        job.setDensity(300, 300);
        // (85.6 + 10) / 25.4 x 300 = 1129.1 and (54 + 5) / 25.4 x 300 = 696.9, each rounded to the
        // nearest pixel.
        QCOMPARE(ShadowPageSize(85.6, 54, 10, 5, job), QSize(1129, 697));
    }

    void barcodesGoToTheInstalledRenderers()
    {
        // Static, so that the lambdas can reach it without a capture. It outlives the function for
        // the same reason, hence the clearing.
        static QStringList calls;
        calls.clear();
        BarcodeRenderers renderers;
        renderers.drawBarcode = [](const QString& text, int type, const QRect& rect, int angle, QPainter& painter, QString*) {
            calls << QStringLiteral("bar %1 %2 %3,%4 %5x%6 %7").arg(text).arg(type).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).arg(angle);
            painter.fillRect(rect, Qt::black);
            return true;
        };
        renderers.renderBarcodeImage = [](const QString& text, const QString& settings, QImage& image, const QRect& rect, QString*) {
            calls << QStringLiteral("image %1 %2 %3x%4").arg(text, QString(settings).replace('\t', '|')).arg(rect.width()).arg(rect.height());
            QPainter(&image).fillRect(rect.adjusted(0, 0, -rect.width() / 2, 0), Qt::black);
            return true;
        };
        const BarcodeRenderers* previous = InstallBarcodeRenderers(&renderers);
        const QStringList values { QStringLiteral("Nr\t123") };
        const QImage image = render({ QStringLiteral("typbam\tlft10\ttop10\twid30\thei10\tbtpCode128\tang90\tchk1\tdatNr"),
                                        QStringLiteral("typshp\tlft50\ttop10\twid20\thei20\tbcl255\tpcl-1\tknd0"),
                                        QStringLiteral("typbam\tlft50\ttop10\twid20\thei20\tbtpQrCode\tlbkCrLf\tdatNr") },
            values, OutputPreview, 90, QSize(1000, 1000));
        // Put back before the first check: a failing QCOMPARE returns at once, and the installed
        // pointer would then refer to a local that is gone.
        InstallBarcodeRenderers(previous);
        // On a page at 90 the 30 x 10 mm box becomes 100 x 300 pixels at 60 - 10 - 10 = 40 mm, and
        // ang90 becomes 180. chk1 has made 1230 of 123, while the QR code gets the plain value and
        // its settings, with tabs shown as bars.
        QCOMPARE(calls, QStringList({ QStringLiteral("bar 1230 3 400,100 100x300 180"),
                            QStringLiteral("image 123 Type=QrCode|lbk=CrLf| 200x200") }));
        // The symbol's white lets the red shape beneath show through.
        QCOMPARE(image.pixelColor(450, 590), QColor(Qt::red));
        // The QR code lies at x 300 to 500 and y 500 to 700, so 350 is in its blackened left half
        // and 450 in its blank right half.
        QCOMPARE(image.pixelColor(350, 590), QColor(Qt::black));
        QVERIFY(problems.isEmpty());
        // Put back, the layout model's renderers draw; a letter Code 128
        // cannot carry (only the first Å becomes A) is reported, never dropped.
        const QStringList barcode { QStringLiteral("typbam\tlft10\ttop10\twid30\thei10\tbtpCode128\tdatNr") };
        const QImage drawn = render(barcode, values);
        QVERIFY(problems.isEmpty());
        QCOMPARE(drawn.pixelColor(250, 150), QColor(Qt::black));
        render(barcode, { QStringLiteral("Nr\tÅÅ12") });
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(QStringLiteral("Å")), qPrintable(problems.first()));
    }

    // Two records drawn at once through one layout, each on its own painter
    // on its own thread: every drawing shows its own record (its values, its
    // photo, its barcode, what its conditions let through) with the picture
    // the layout carries, exactly as the same record drawn alone.
    void twoDrawingsAtOnceShowTheirOwnRecords()
    {
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Writes the picture to memory, as addPicture() takes the bytes of an image file and the
        // layout then needs no folder.
        QVERIFY(logo.save(&buffer, "PNG"));
        Layout layout = LayoutOfLines({ kHeader,
            QStringLiteral("typdtx\tlft5\ttop5\twid60\thei8\t") + textKeys + QStringLiteral("datNamn"),
            QStringLiteral("typbam\tlft5\ttop15\twid60\thei10\tbtpCode128\tdatNr"),
            QStringLiteral("typpho\tlft70\ttop5\twid25\thei30\tknd34"),
            QStringLiteral("typdtx\tlft5\ttop30\twid60\thei8\tdblGrupp:Ja\t") + textKeys + QStringLiteral("datFöretag"),
            QStringLiteral("typfim\tlft70\ttop40\twid20\thei10\tdatlogga.png") });
        layout.addPicture(QStringLiteral("logga.png"), png);
        const auto recordOf = [](const QString& name, const QString& number, QColor colour, const QString& group) {
            PrintRecord record;
            record.values = { QStringLiteral("Namn\t") + name, QStringLiteral("Nr\t") + number,
                QStringLiteral("Grupp\t") + group, QStringLiteral("Företag\tFirma ") + name };
            record.photo = QImage(25, 30, QImage::Format_RGB32);
            record.photo.fill(colour);
            return record;
        };
        const PrintRecord first = recordOf(QStringLiteral("Åsa Öberg"), QStringLiteral("1001"), Qt::green, QStringLiteral("Ja"));
        const PrintRecord second = recordOf(QStringLiteral("Per Ek"), QStringLiteral("2002"), Qt::red, QStringLiteral("Nej"));
        // Image, painter and options belong to one call, while the layout is shared. The parameter
        // hides the file's own problems list, which two threads must not write to together.
        const auto drawOne = [&layout](const PrintRecord& record, QStringList* problems) {
            QImage image(1000, 600, QImage::Format_RGB888);
            image.fill(Qt::white);
            QPainter painter(&image);
            DrawOptions options;
            options.dpi = 254;
            options.problems = problems;
            options.quietProblems = true;
            draw(painter, layout, record, options);
            return image;
        };
        // These two drawings, made one at a time, are the yardstick for the threads. The checks
        // below make sure that they are right and differ, as identical ones could not reveal a
        // mix-up.
        QStringList aloneProblems;
        const QImage firstAlone = drawOne(first, &aloneProblems);
        const QImage secondAlone = drawOne(second, &aloneProblems);
        QVERIFY2(aloneProblems.isEmpty(), qPrintable(aloneProblems.join(u'\n')));
        QCOMPARE(firstAlone.pixelColor(825, 200), QColor(Qt::green));
        QCOMPARE(secondAlone.pixelColor(825, 200), QColor(Qt::red));
        QCOMPARE(firstAlone.pixelColor(750, 450), QColor(Qt::blue));
        QVERIFY(inked(firstAlone, QRect(50, 300, 600, 80)));
        QVERIFY(!inked(secondAlone, QRect(50, 300, 600, 80)));
        QVERIFY(firstAlone.copy(50, 50, 600, 230) != secondAlone.copy(50, 50, 600, 230));

        constexpr int kRounds = 20;
        std::atomic<int> wrong { 0 };
        // Counts faults instead of using the test macros: those return from the function they
        // stand in, which here would end the lambda alone. The main thread reads the sum.
        const auto drawMany = [&](const PrintRecord& record, const QImage& expected) {
            QStringList problems;
            for (int n = 0; n < kRounds; ++n) {
                if (drawOne(record, &problems) != expected)
                    ++wrong;
            }
            if (!problems.isEmpty())
                ++wrong;
        };
        // std::thread copies its arguments unless they are wrapped in cref. The referenced records
        // and images are locals of this function and outlive both threads because of the joins.
        std::thread one(drawMany, std::cref(first), std::cref(firstAlone));
        std::thread other(drawMany, std::cref(second), std::cref(secondAlone));
        // No check may stand between start and join: a failing one would return, and destroying a
        // thread that is not joined ends the program.
        one.join();
        other.join();
        QCOMPARE(wrong.load(), 0);
    }

    void faultyKeysThrow_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("shape colour") << "typshp\tlft0\ttop0\twid5\thei5\tbclblå\tpcl0";
        QTest::newRow("shape without pen colour") << "typshp\tlft0\ttop0\twid5\thei5\tbcl0";
        QTest::newRow("position") << "typshp\tlftx\ttop0\twid5\thei5\tbcl0\tpcl0";
        QTest::newRow("text angle") << "typftx\tlft0\ttop0\twid5\thei5\tfnmA\tfsz3\tfst0\tangrak\tdatA";
        QTest::newRow("text style") << "typftx\tlft0\ttop0\twid5\thei5\tfnmA\tfsz3\tdatA";
    }

    // A faulty or missing key makes draw() throw, unlike a missing picture, which is reported
    // while render() still returns; see picturesAndTheirProblems().
    void faultyKeysThrow()
    {
        QFETCH(QString, line);
        QVERIFY_THROWS_EXCEPTION(LayoutError, render({ line }));
    }
};

QTEST_MAIN(TestRenderer)
#include "test_renderer.moc"
