/*
 * The tests check the drawing of shapes, the sizes and digits of the Interleaved 2 of 5 symbol and
 * the geometry of the text control, mostly without showing a window. Shapes and barcodes are
 * painted into images and judged by single pixels, and the barcodes are also read back by the
 * external program zbarimg. The last test builds controls from object records through
 * CreateLayoutControl and grabs the card they lie on.
 */
#include <QTest>

#include "layout/ui/layoutcontrols.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include "foundation/tests/shots.h"

namespace {

// The image is filled with the colour under the shape first, so pixels the shape leaves alone can
// be told from painted ones.
QImage paint(const ShapeStyle& style, QSize size, ShapeDrawing drawing = ShapeDrawing::Inset, QColor under = Qt::white)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(under);
    QPainter painter(&image);
    DrawShape(&painter, style, QRect(QPoint(0, 0), size), drawing);
    return image;
}

// Needs zbarimg on the search path. If it is missing or reads nothing the result is empty, and the
// caller's comparison fails. The output ends in a line break, hence the trimming.
QString zbar(const QImage& image)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bar.png"));
    image.save(file);
    QProcess decoder;
    decoder.start(QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Si25.min-length=2"), file });
    decoder.waitForFinished(30000);
    return QString::fromUtf8(decoder.readAllStandardOutput()).trimmed();
}

} // namespace

class TestLayoutControls : public QObject {
    Q_OBJECT

private slots:
    // Lines lie at the integer middle of their box.
    void shapeLines()
    {
        ShapeStyle style;
        style.outline = Qt::black;
        style.figure = ShapeFigure::HorizontalLine;
        QImage line = paint(style, QSize(100, 1));
        QCOMPARE(qGray(line.pixel(50, 0)), 0);
        style.figure = ShapeFigure::VerticalLine;
        // The integer middle of 11 columns is 11 / 2 = 5; columns 4 and 6 staying white shows that
        // the line is one pixel wide.
        line = paint(style, QSize(11, 100));
        QCOMPARE(qGray(line.pixel(5, 50)), 0);
        QCOMPARE(qGray(line.pixel(4, 50)), 255);
        QCOMPARE(qGray(line.pixel(6, 50)), 255);
        style.figure = ShapeFigure::FallingDiagonal;
        line = paint(style, QSize(50, 50));
        QCOMPARE(qGray(line.pixel(10, 10)), 0);
        // 10,40 lies off the falling diagonal but on the rising one, so the same pixel tells the
        // two figures apart below.
        QCOMPARE(qGray(line.pixel(10, 40)), 255);
        style.figure = ShapeFigure::RisingDiagonal;
        line = paint(style, QSize(50, 50));
        QCOMPARE(qGray(line.pixel(10, 40)), 0);
    }

    // A red rectangle with pen width 0 has no outline of another colour;
    // opacity 0 leaves what lies under unchanged, 100 covers it.
    void shapeFills()
    {
        ShapeStyle style;
        style.fill = Qt::red;
        style.outline = Qt::blue;
        // A QPen of width 0 would still draw a one-pixel line, so a red corner shows that no
        // outline is drawn at all.
        style.penWidth = 0;
        const QImage red = paint(style, QSize(30, 20));
        QCOMPARE(red.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(red.pixelColor(15, 10), QColor(Qt::red));
        style.penWidth = 4;
        const QImage outlined = paint(style, QSize(30, 20));
        QCOMPARE(outlined.pixelColor(0, 0), QColor(Qt::blue));
        // With the inset drawing the whole pen lies inside the box: width 4 covers columns 0 to 3,
        // and the fill shows further in.
        QCOMPARE(outlined.pixelColor(3, 10), QColor(Qt::blue));
        QCOMPARE(outlined.pixelColor(15, 10), QColor(Qt::red));
        style.opacity = 0;
        QCOMPARE(paint(style, QSize(30, 20), ShapeDrawing::Inset, Qt::green).pixelColor(15, 10), QColor(Qt::green));
        style.opacity = 50;
        const QColor mixed = paint(style, QSize(30, 20), ShapeDrawing::Inset, Qt::green).pixelColor(15, 10);
        // Half red over green gives about 127 of each; the limit of 100 leaves room for rounding.
        QVERIFY(mixed.red() > 100 && mixed.green() > 100);
    }

    // Reads a record and converts it at 4 pixels per mm: `psz` 0,5, with a decimal comma, becomes
    // a pen of 2 pixels. `bcl` -1 means no fill, given as an invalid colour, and `pcl` 255 is red
    // because red is the lowest byte.
    void shapeOfObject()
    {
        const LayoutObject object = LayoutObject::read(QStringLiteral("typshp\tlft0\ttop0\twid10\thei5\tbcl-1\tpcl255\tpsz0,5\tknd1\topa40\t"));
        const ShapeStyle style = ShapeStyleOf(*object.as<ShapeObject>(), 4.0);
        QVERIFY(!style.fill.isValid());
        QCOMPARE(style.outline, QColor(255, 0, 0));
        QCOMPARE(style.penWidth, 2);
        QCOMPARE(style.figure, ShapeFigure::Ellipse);
        QCOMPARE(style.opacity, 40);
    }

    void interleavedSettings()
    {
        Interleaved2of5 symbol;
        // With bars of 2 and 6 a digit takes 3 * 2 + 2 * 6 = 18, so eight digits take 144. The
        // start pattern adds 8, the stop pattern 10 and the quiet zones 20 at each end: 202.
        QCOMPARE(symbol.size(), QSize(202, 20));
        symbol.setOrientation(Interleaved2of5::Orientation::Vertical);
        QCOMPARE(symbol.size(), QSize(20, 202));
        symbol.setOrientation(Interleaved2of5::Orientation::Horizontal);
        // The digits are coded in pairs, so an odd maximum is raised to the next even number.
        symbol.setMaxDigits(7);
        QCOMPARE(symbol.maxDigits(), 8);
        QVERIFY(symbol.setText(QStringLiteral("12345")));
        // One of the eight places is kept for the check digit, so the text is padded with zeros to
        // seven. drawnText() adds the check digit 5.
        QCOMPARE(symbol.text(), QStringLiteral("0012345"));
        QCOMPARE(symbol.drawnText(), QStringLiteral("00123455"));
        QString error;
        QVERIFY(!symbol.setText(QStringLiteral("987654321"), &error));
        QCOMPARE(error, QStringLiteral("987654321 innehåller mer än 8 siffror!"));
        // A refused text leaves the previous one in place.
        QCOMPARE(symbol.text(), QStringLiteral("0012345"));
        QVERIFY(!symbol.setText(QStringLiteral("12a"), &error));
        // Without a check digit all eight places hold data, so the same five digits get three
        // zeros instead of two.
        Interleaved2of5 unchecked;
        unchecked.setCheck(false);
        QVERIFY(unchecked.setText(QStringLiteral("12345")));
        QCOMPARE(unchecked.text(), QStringLiteral("00012345"));
    }

    // Setting one bar can move the other: thin 3 takes thick from 6 to 7, and thick 10 takes thin
    // from 2 to 4. Values that are too small change neither.
    void barWidths_data()
    {
        QTest::addColumn<int>("thin");
        QTest::addColumn<int>("thick");
        QTest::addColumn<bool>("setThin"); // else the thick bar is set
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("thinAfter");
        QTest::addColumn<int>("thickAfter");
        QTest::newRow("thin 3 widens the thick bar") << 2 << 6 << true << 3 << 3 << 7;
        QTest::newRow("thick 10 widens the thin bar") << 2 << 6 << false << 10 << 4 << 10;
        QTest::newRow("thick 4 keeps the thin bar") << 2 << 6 << false << 4 << 2 << 4;
        QTest::newRow("thick below 3 ignored") << 2 << 6 << false << 2 << 2 << 6;
        QTest::newRow("thin 0 ignored") << 2 << 6 << true << 0 << 2 << 6;
    }
    void barWidths()
    {
        QFETCH(int, thin);
        QFETCH(int, thick);
        QFETCH(bool, setThin);
        QFETCH(int, value);
        QFETCH(int, thinAfter);
        QFETCH(int, thickAfter);
        Interleaved2of5 symbol;
        // The first two columns are not set but compared: they are the widths a new symbol starts
        // with.
        QCOMPARE(symbol.thinBar(), thin);
        QCOMPARE(symbol.thickBar(), thick);
        if (setThin)
            symbol.setThinBar(value);
        else
            symbol.setThickBar(value);
        QCOMPARE(symbol.thinBar(), thinAfter);
        QCOMPARE(symbol.thickBar(), thickAfter);
        // The size has to follow at once when a bar width changes, or the control would keep its
        // old length.
        QCOMPARE(symbol.size().width(), symbol.symbolLength());
    }

    // The control's bars read back, also turned upright (read from the bottom).
    void interleavedDecodes()
    {
        for (auto orientation : { Interleaved2of5::Orientation::Horizontal, Interleaved2of5::Orientation::Vertical }) {
            Interleaved2of5 symbol;
            symbol.setThinBar(3);
            symbol.setThickBar(9);
            symbol.setOrientation(orientation);
            QVERIFY(symbol.setText(QStringLiteral("4711")));
            // Leaves 40 white pixels on each side of the symbol, besides its own quiet zone.
            QImage image(symbol.size() + QSize(80, 80), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            symbol.draw(&painter, 40, 40);
            // The painter must be finished before the image is saved and read.
            painter.end();
            // In the check digit a doubled 7 gives 14, counted as 1 + 4 = 5. With 4, 1 and 2 the
            // sum is 12, and 8 fills it up to 20.
            QCOMPARE(zbar(image), QStringLiteral("00047118")); // 0004711 and its check digit (weights 2, 1 from the left)
            if (orientation == Interleaved2of5::Orientation::Vertical) {
                // With the quiet zone the first bar begins 10 narrow widths above the bottom.
                const int bottom = 40 + symbol.size().height() - 1;
                // Ten narrow widths of 3 are 30 pixels, offsets 0 to 29 from the bottom, so offset
                // 30 is the first dark one. Column 45 lies 5 pixels inside the symbol.
                QCOMPARE(qGray(image.pixel(45, bottom - 29)), 255);
                QCOMPARE(qGray(image.pixel(45, bottom - 30)), 0);
            }
        }
    }

    // Goes from 0 to 90 (swap), 270 (none), 0 (swap back) and 180 (none), so the size changes only
    // between lying and standing. The second half checks what assign() copies and what it leaves.
    void textControlAngles()
    {
        RotatedTextControl control;
        control.resize(200, 40);
        control.setAngle(90);
        QCOMPARE(control.size(), QSize(40, 200));
        control.setAngle(270);
        QCOMPARE(control.size(), QSize(40, 200));
        control.setAngle(0);
        control.setAngle(180);
        QCOMPARE(control.size(), QSize(200, 40));

        RotatedTextControl source;
        source.setGeometry(5, 6, 30, 90);
        RotatedTextStyle style;
        style.angle = 90;
        style.opacity = 20;
        // setTextStyle takes the angle without swapping, so the source keeps its 30 by 90.
        source.setTextStyle(style);
        source.setText(QStringLiteral("Hej"));
        RotatedTextControl target;
        RotatedTextStyle own;
        own.opacity = 70;
        target.setTextStyle(own);
        target.setRecord(LayoutLine::parse(QStringLiteral("typftx\twwp1\tlsp2\tdatA")));
        target.assign(source);
        QCOMPARE(target.geometry(), QRect(5, 6, 30, 90));
        QCOMPARE(target.angle(), 90);
        QCOMPARE(target.style().opacity, 70);
        // The source has no record, so this 2 comes from the target's own `lsp`, which has to
        // survive the assignment.
        QCOMPARE(target.style().lineSpacingKey, QStringLiteral("2"));
        QCOMPARE(target.record().value(QStringLiteral("wwp")), QStringLiteral("1"));
        QCOMPARE(target.text(), QStringLiteral("Hej"));
    }

    // The three controls on a card, as the designer shows them; saved for a look.
    void screenshot()
    {
        const QStringList lines = {
            QStringLiteral("typftx\tlft4\ttop4\twid64\thei8\tang0\tfnmDejaVu Sans\tfsp12\tfst1\tcol0\tdatVälkommen Åsa Öberg"),
            QStringLiteral("typftx\tlft4\ttop14\twid60\thei14\taliright\tang0\tfnmDejaVu Sans\tfsp9\tfst0\tcol8388608\twwp1\tvalBottom\tdatBesöker Receptionen AB, plan 3"),
            QStringLiteral("typftx\tlft70\ttop4\twid8\thei44\tang90\tfnmDejaVu Sans\tfsp12\tfst0\tcol255\tdatBESÖKARE"),
            QStringLiteral("typftx\tlft4\ttop30\twid30\thei8\taliCenter\tang180\tfnmDejaVu Sans\tfsp10\tfst2\tcol0\tdatUpp och ner"),
            QStringLiteral("typshp\tlft1\ttop1\twid83,6\thei52\tbcl-1\tpcl32768\tpsz0,5\tknd0\t"),
            QStringLiteral("typshp\tlft40\ttop30\twid26\thei12\tbcl65535\tpcl0\tpsz0,25\tknd1\topa60\t"),
            QStringLiteral("typshp\tlft4\ttop29\twid30\thei1\tbcl-1\tpcl0\tpsz0,25\tknd2\t"),
            QStringLiteral("typbar\tlft4\ttop42\twid60\thei9\tdig8\ttic0,75\ttin0,25\tang0\tchk1\tdat4711"),
        };
        QWidget card;
        // 85.5 by 54 mm at 4 pixels per mm.
        card.setFixedSize(342, 216);
        card.setAutoFillBackground(true);
        QPalette palette = card.palette();
        palette.setColor(QPalette::Window, Qt::white);
        card.setPalette(palette);
        // Declared after the card so that it is destroyed first. Each control then leaves its
        // parent before the card goes; in the other order the card would delete children that the
        // unique_ptrs also own.
        std::vector<std::unique_ptr<QWidget>> controls;
        for (const QString& line : lines) {
            auto control = CreateLayoutControl(LayoutObject::read(line), 4.0, &card);
            // A kind of object without a control gives null; the message then shows which record
            // it was.
            QVERIFY2(control, qPrintable(line));
            controls.push_back(std::move(control));
        }
        card.show();
        const QImage shot = card.grab().toImage();
        QVERIFY(!shot.isNull());
        SaveShot(shot, QStringLiteral("layout-controls.png"));
        // The bar control is drawn: dark pixels in its area.
        int dark = 0;
        // The barcode record covers 4 to 64 mm across and 42 to 51 mm down, that is columns 16 to
        // 255 and rows 168 to 203. Row 185 crosses its bars, and no other object on the card
        // reaches that stretch.
        for (int x = 16; x < 256; ++x)
            dark += qGray(shot.pixel(x, 185)) < 100;
        QVERIFY(dark > 40);
    }
};

QTEST_MAIN(TestLayoutControls)
#include "test_layoutcontrols.moc"
