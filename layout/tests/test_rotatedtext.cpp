/*
 * Paints text with DrawRotatedText into a white image and measures where the dark pixels land, so
 * the tests judge the painted result and not the calls behind it. The helper pinned builds a style
 * with a fixed font and size, a test changes the properties it is about, and ink paints the text
 * and returns the box of its pixels. That box is compared with a second measurement, the label's
 * box or the font's metrics, with a few pixels of slack for rounding and antialiasing. Line
 * breaking by WrapTextToWidth and the reading of a text object into a style are checked without
 * painting.
 */
#include <QTest>

#include "layout/rotatedtext.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

Q_DECLARE_METATYPE(TextAlign)

namespace {

// The image in ink is 440 pixels square, so this box leaves a margin of 100 on every side and ink
// that strays outside it is still measured. QRect counts its last pixel in: right() and bottom()
// are 100 + 240 - 1 = 339.
const QRect kBox(100, 100, 240, 240); // a square label: every turn fits the same box

// The size is set in pixels, not points, so the measurements do not depend on the screen's
// resolution.
RotatedTextStyle pinned(int angle, TextAlign align)
{
    RotatedTextStyle style;
    style.font = QFont(QStringLiteral("DejaVu Sans"));
    style.font.setPixelSize(24);
    style.angle = angle;
    style.align = align;
    return style;
}

// The box of every dark pixel.
QRect ink(const RotatedTextStyle& style, const QString& text, QRect box = kBox)
{
    QImage image(440, 440, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawRotatedText(&painter, style, box, text);
    // Painting has to be finished before the pixels are read.
    painter.end();
    // Starts as a null rectangle, which a union ignores, so the first dark pixel sets the box.
    // Without a dark pixel the result stays null.
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The blurred edge of a letter counts only where it is at least about half dark, which
            // keeps faint antialiasing out of the box.
            if (qGray(image.pixel(x, y)) < 128)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// A quarter turn either way swaps width and height: 100x20 becomes 20x100 at 90 and 270 and stays
// 100x20 at 180.
QSize turned(QSize size, int angle)
{
    return angle == 90 || angle == 270 ? size.transposed() : size;
}

} // namespace

// Qt Test runs the private slots as tests; one with a partner ending in _data runs once for each
// row the partner adds.
class TestRotatedText : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests, and its failure stops them: with a substitute font the pixel
    // tolerances below would mean little.
    void initTestCase()
    {
        QVERIFY2(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")), "the pinned font (fonts-dejavu-core) is missing");
    }

    // The same ink at every turn (the ring of "Å" may rise a pixel above the
    // em), lying at the edge the alignment and the
    // turn put it: left-aligned text starts where its line starts (left edge
    // at 0, bottom edge at 90, right edge at 180, top edge at 270).
    void inkBoxes_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<TextAlign>("align");
        for (int angle : { 0, 90, 180, 270 }) {
            QTest::addRow("%d left", angle) << angle << TextAlign::Left;
            QTest::addRow("%d centre", angle) << angle << TextAlign::Center;
            QTest::addRow("%d right", angle) << angle << TextAlign::Right;
        }
    }
    void inkBoxes()
    {
        QFETCH(int, angle);
        QFETCH(TextAlign, align);
        const QString text = QStringLiteral("Åsa Öberg");
        // The reference is the unturned, left-aligned text, so the expected size and gaps come
        // from the same rendering and not from fixed numbers.
        const QRect upright = ink(pinned(0, TextAlign::Left), text);
        const QRect box = ink(pinned(angle, align), text);
        // Text that left no ink fails here too, since QRect::contains is false for a null
        // rectangle, so the gaps below are measured on real ink.
        QVERIFY2(kBox.adjusted(-2, -2, 2, 2).contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        const QSize expected = turned(upright.size(), angle);
        QVERIFY2(std::abs(box.width() - expected.width()) <= 2 && std::abs(box.height() - expected.height()) <= 2,
            qPrintable(QStringLiteral("%1x%2 against %3x%4").arg(box.width()).arg(box.height()).arg(expected.width()).arg(expected.height())));
        // Distance of the ink from the edge where the line starts, and from the far edge.
        const int startGap = angle == 0 ? box.left() - kBox.left()
            : angle == 90               ? kBox.bottom() - box.bottom()
            : angle == 180              ? kBox.right() - box.right()
                                        : box.top() - kBox.top();
        // At 90 the line runs upwards, from the bottom edge to the top one: ink from y 110 to 337
        // has a start gap of 339 - 337 = 2 and an end gap of 110 - 100 = 10.
        const int endGap = angle == 0 ? kBox.right() - box.right()
            : angle == 90             ? box.top() - kBox.top()
            : angle == 180            ? box.left() - kBox.left()
                                      : kBox.bottom() - box.bottom();
        const int leftStartGap = upright.left() - kBox.left();
        switch (align) {
        case TextAlign::Left:
            QVERIFY2(std::abs(startGap - leftStartGap) <= 2, qPrintable(QString::number(startGap)));
            break;
        case TextAlign::Right:
            // An upper bound is enough, since the containment check above already limits the ink
            // to two pixels beyond the edge.
            QVERIFY2(endGap <= 4, qPrintable(QString::number(endGap)));
            break;
        case TextAlign::Center:
            // A shift of one pixel widens one gap and narrows the other, so it counts twice in
            // this difference and needs more slack.
            QVERIFY2(std::abs(startGap - endGap) <= 5, qPrintable(QStringLiteral("%1 %2").arg(startGap).arg(endGap)));
            break;
        }
        // Across the line, the text lies on the side its top faces.
        const int topGap = angle == 0 ? box.top() - kBox.top()
            : angle == 90             ? box.left() - kBox.left()
            : angle == 180            ? kBox.bottom() - box.bottom()
                                      : kBox.right() - box.right();
        // Comparing with the upright text's gap cancels out the font's own space above the
        // letters.
        QVERIFY2(std::abs(topGap - (upright.top() - kBox.top())) <= 2, qPrintable(QString::number(topGap)));
    }

    // A second line lies one line height further: right at 90, left at 270, up at 180.
    void secondLineOfTurnedText_data()
    {
        QTest::addColumn<int>("angle");
        QTest::newRow("90") << 90;
        QTest::newRow("180") << 180;
        QTest::newRow("270") << 270;
    }
    void secondLineOfTurnedText()
    {
        QFETCH(int, angle);
        const RotatedTextStyle style = pinned(angle, TextAlign::Left);
        const QRect one = ink(style, QStringLiteral("Ett"));
        const QRect two = ink(style, QStringLiteral("Ett\r\nEtt"));
        const double line = QFontMetricsF(style.font).height();
        // Only the edge that the second line moves is measured. Both texts hold the same word, so
        // the shapes of the letters cancel out.
        const int grown = angle == 90 ? two.right() - one.right() : angle == 270 ? one.left() - two.left() : one.top() - two.top();
        QVERIFY2(std::abs(grown - line) <= 2, qPrintable(QString::number(grown)));
    }

    void lineSpacing_data()
    {
        QTest::addColumn<QString>("lsp");
        QTest::addColumn<double>("factor");
        QTest::newRow("none") << "" << 1.0;
        QTest::newRow("double") << "2" << 2.0;
        // Comma and point both serve as the decimal sign.
        QTest::newRow("comma") << "1,5" << 1.5;
        QTest::newRow("point") << "1.5" << 1.5;
        // Text that is no number gives the factor 0, so both lines are drawn on top of each other
        // and the ink grows no taller.
        QTest::newRow("not a number") << "x" << 0.0;
    }
    void lineSpacing()
    {
        QFETCH(QString, lsp);
        QFETCH(double, factor);
        RotatedTextStyle style = pinned(0, TextAlign::Left);
        style.lineSpacingKey = lsp;
        const QRect one = ink(style, QStringLiteral("Ett"));
        const QRect two = ink(style, QStringLiteral("Ett\r\nEtt"));
        // The second line adds one pitch to the height of the ink: a font height of 28 and a
        // factor of 1.5 would make it 42 pixels.
        const double pitch = QFontMetricsF(style.font).height() * factor;
        QVERIFY2(std::abs((two.height() - one.height()) - pitch) <= 2, qPrintable(QString::number(two.height() - one.height())));
    }

    // Bottom alignment puts the last line at the lower edge.
    void bottomAlignment()
    {
        RotatedTextStyle style = pinned(0, TextAlign::Left);
        style.valKey = QStringLiteral("bottom");
        const QRect box = ink(style, QStringLiteral("Ett\r\nTvå\r\nTre"));
        // "Tre" has no letter below the baseline, so its ink ends about one descent above the
        // lower edge.
        QVERIFY2(kBox.bottom() - box.bottom() <= QFontMetricsF(style.font).descent() + 2, qPrintable(QString::number(box.bottom())));
        style.valKey = QString();
        QVERIFY(ink(style, QStringLiteral("Ett\r\nTvå\r\nTre")).top() < kBox.top() + 10);
    }

    // A top-aligned text breaks at words whatever `wwp` says; a centred one
    // stays on one line unless `wwp` is on.
    void wrapping()
    {
        const QString text = QStringLiteral("Välkommen till receptionen idag");
        RotatedTextStyle style = pinned(0, TextAlign::Left);
        const QRect narrow(100, 100, 120, 240);
        const int oneLine = ink(style, QStringLiteral("Välkommen"), narrow).height();
        QVERIFY(ink(style, text, narrow).height() > 2 * oneLine);
        // The wrap flag is still untouched here, so the same text in the same narrow box shows the
        // effect of the layout alone.
        style.layout = TextLayout::Center;
        QVERIFY(ink(style, text, narrow).height() <= oneLine + 2);
        style.wrapKey = true;
        QVERIFY(ink(style, text, narrow).height() > 2 * oneLine);
        const QFontMetricsF metrics(style.font);
        // No letter fits a width of 1, yet a line still takes one, so the text is broken between
        // the letters.
        QCOMPARE(WrapTextToWidth(QStringLiteral("abc"), 1, metrics), QStringLiteral("a\r\nb\r\nc"));
        // The width is exactly that of "Välkommen till", and still the break is expected before
        // "till". The space at the break stays at the end of its line.
        QCOMPARE(WrapTextToWidth(QStringLiteral("Välkommen till oss"), metrics.horizontalAdvance(QStringLiteral("Välkommen till")), metrics),
            QStringLiteral("Välkommen \r\ntill oss"));
    }

    void opacityAndSpacing()
    {
        RotatedTextStyle style = pinned(0, TextAlign::Left);
        style.opacity = 0;
        // Full transparency leaves no dark pixel, so ink returns its null rectangle.
        QCOMPARE(ink(style, QStringLiteral("Ett")), QRect());
        style.opacity = 100;
        const int plain = ink(style, QStringLiteral("Ettan")).width();
        style.extraSpace = 50; // half the text height after each character
        const int spaced = ink(style, QStringLiteral("Ettan")).width();
        // Five letters have four gaps between them; the space after the last one adds no ink. Each
        // gap is rounded to whole pixels first: a font height of 28 would give 14, so 56 in all.
        const double added = std::round(QFontMetricsF(style.font).height() * 0.5) * 4;
        QVERIFY2(std::abs(spaced - plain - added) <= 3, qPrintable(QStringLiteral("%1 %2").arg(plain).arg(spaced)));
    }

    void clipping()
    {
        RotatedTextStyle style = pinned(0, TextAlign::Left);
        style.clip = true;
        const QRect small(100, 100, 60, 40);
        // The image is larger than this small box, so text that was not clipped would be found
        // outside it.
        const QRect box = ink(style, QStringLiteral("Besökaren Andersson"), small);
        QVERIFY(small.contains(box));
        QVERIFY(box.height() < 40);
    }

    void styleOfTextObject()
    {
        // The line is a row of TAB-separated fields, each a three-letter key with its value
        // directly after it.
        const LayoutObject object = LayoutObject::read(
            QStringLiteral("typftx\tlft1\ttop1\twid40\thei10\taliright\tang90\tfnmDejaVu Sans\tfsp12\tfst3\tcol255\tfxs10\topa50\twwp1\tvalCenter\tlsp1,5\tdatA"));
        const RotatedTextStyle style = RotatedTextStyleOf(*object.as<TextObject>(), 4.0);
        QCOMPARE(style.font.pixelSize(), 16); // 12 points = 4 mm = 16 pixels
        QVERIFY(style.font.bold() && style.font.italic());
        // The lowest byte of the number is red, so 255 is pure red and not blue.
        QCOMPARE(style.colour, QColor(255, 0, 0));
        QCOMPARE(style.angle, 90);
        QCOMPARE(style.align, TextAlign::Right);
        QCOMPARE(style.valKey, QStringLiteral("Center"));
        QCOMPARE(style.lineSpacingKey, QStringLiteral("1,5"));
        QCOMPARE(style.opacity, 50);
        QCOMPARE(style.extraSpace, 10);
    }
};

// Fonts need a GUI application, which this macro creates. The moc output is included below because
// the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestRotatedText)
#include "test_rotatedtext.moc"
