/*
 * Runs the pixel operations on small made-up pictures and compares the result with values worked
 * out by hand, mostly exact to the last step. The helpers build pictures whose colours reveal a
 * pixel's origin or make a change easy to spot, and the table functions feed the cases to the
 * tests. Most operations work in place on an image or Bitmap passed by pointer, while others
 * return a new picture, so several tests also check the size and format that come back. The
 * captured background for alpha blending lives outside the test object, so the blending test frees
 * it before and after use.
 */
#include "imaging/adjust.h"
#include "imaging/alphablend.h"
#include "imaging/bitmapprocessing.h"
#include "imaging/rotation.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A W x H picture whose pixel (x, y) is (10 x, 10 y, 7): every pixel tells where it came from.
QImage Coded(int w, int h)
{
    // Coordinates must stay at 25 or below: 10 x 25 = 250 still fits a channel, while from 26 on
    // qRgb would wrap and two pixels could share a colour.
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(10 * x, 10 * y, 7));
    return image;
}

QImage Filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB888);
    // QColor built from a QRgb ignores the alpha byte, so the fill is opaque whatever the caller
    // passes.
    image.fill(QColor(colour));
    return image;
}

QImage Grey(std::initializer_list<int> values)
{
    // The picture is one row high and as wide as the list is long, so a list of greys can be
    // compared directly with what RedRow returns.
    QImage image(int(values.size()), 1, QImage::Format_RGB888);
    int x = 0;
    for (int v : values)
        image.setPixel(x++, 0, qRgb(v, v, v));
    return image;
}

// Reading red alone is enough for grey pictures, where the three channels agree; elsewhere the
// tests choose colours that differ in red.
QList<int> RedRow(const QImage& image, int y = 0)
{
    QList<int> out;
    for (int x = 0; x < image.width(); ++x)
        out << qRed(image.pixel(x, y));
    return out;
}

} // namespace

// The slots run in the order of declaration. A name ending in _data supplies the rows for the slot
// without that ending, so the two must be renamed together.
class TestPixels : public QObject {
    Q_OBJECT

private slots:
    void fitting_data();
    void fitting();
    void greyscaleKeepsTheKeyMatching();
    void lineEffect_data();
    void lineEffect();
    void floodFill_data();
    void floodFill();
    void floodFillOfTwelveMegapixels();
    void transparency();
    void standardColours_data();
    void standardColours();
    void colourCountAndPalette();
    void resampling();

    void quarterTurns_data();
    void quarterTurns();
    void freeRotation();
    void rotatePng();

    void blendWeights_data();
    void blendWeights();
    void blending();

    void adjustChannel_data();
    void adjustChannel();
    void adjustPixels();
    void saturation();
    void histogramContrast_data();
    void histogramContrast();
    void magicFill();
    void magicWand();
};

void TestPixels::fitting_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<bool>("centre");
    QTest::addColumn<QRect>("drawn");
    // The width limits the scale to 100 / 200, giving 100 x 50, and centring leaves (100 - 50) / 2
    // = 25 rows above.
    QTest::newRow("wide centred") << QSize(200, 100) << QSize(100, 100) << true << QRect(0, 25, 100, 50);
    QTest::newRow("wide at corner") << QSize(200, 100) << QSize(100, 100) << false << QRect(0, 0, 100, 50);
    QTest::newRow("tall centred") << QSize(100, 200) << QSize(100, 100) << true << QRect(25, 0, 50, 100);
    // Filling the width of 5 gives a height of 5 x 2 / 3 = 3.33, which is taken as 3.
    QTest::newRow("half rounds to even") << QSize(3, 2) << QSize(5, 5) << false << QRect(0, 0, 5, 3);
    // A source without area yields an empty rectangle, and the test ends before anything is drawn.
    QTest::newRow("empty source") << QSize(0, 10) << QSize(5, 5) << true << QRect();
}

void TestPixels::fitting()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(bool, centre);
    QFETCH(QRect, drawn);
    QCOMPARE(FittedRect(source, target, centre), drawn);
    if (drawn.isEmpty())
        return;
    // The canvas starts blue, a colour used by neither the picture nor the background, so an
    // unpainted margin would not pass for a painted one.
    QImage canvas = Filled(target.width(), target.height(), qRgb(0, 0, 255));
    DrawBitmapFittedOnColour(Filled(source.width(), source.height(), qRgb(255, 0, 0)), &canvas, centre, qRgb(0, 255, 0));
    QCOMPARE(canvas.pixel(drawn.center()), qRgb(255, 0, 0));
    // Of the rows, only the wide centred one has a margin above the drawing, where the canvas
    // corner must show the background colour.
    if (drawn.top() > 0)
        QCOMPARE(canvas.pixel(0, 0), qRgb(0, 255, 0));
}

void TestPixels::greyscaleKeepsTheKeyMatching()
{
    Bitmap b(Filled(2, 1, qRgb(255, 0, 0)));
    b.pixels.setPixel(1, 0, qRgb(30, 30, 30));
    b.makeTransparent(qRgb(255, 0, 0));
    GrayScaleBitmap(&b);
    // Red weighs 0.299 in the grey value: 0.299 x 255 = 76.2, taken as 76. A pixel that is already
    // grey keeps its value.
    QCOMPARE(b.pixels.pixel(0, 0), qRgb(76, 76, 76));
    QCOMPARE(b.pixels.pixel(1, 0), qRgb(30, 30, 30));
    // The key colour has to be greyed together with the pixels. If it stayed red, no pixel would
    // match it any more and the transparent area would turn opaque.
    QCOMPARE(b.transparentColor, qRgb(76, 76, 76));
    QCOMPARE(qAlpha(b.toArgb().pixel(0, 0)), 0);
    QCOMPARE(qAlpha(b.toArgb().pixel(1, 0)), 255);
}

void TestPixels::lineEffect_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("grey");
    QTest::addColumn<QString>("rows"); // one letter a row of a 1 x 9 picture: L line, . white
    // With a spacing of 4, lines fall on rows 3 and 7, counted from 0: the last row of each group
    // of four.
    QTest::newRow("threshold 0: thin lines") << 0 << 4 << 0 << "...L...L.";
    // Grey 254 lies below the threshold, so each line also takes the row above and the row below.
    // Row 8 stays free because the row below is drawn no further than h - 2 = 7.
    QTest::newRow("threshold 255: thick, none below h-2") << 255 << 4 << 254 << "..LLL.LL.";
    // The comparison is strict: a grey of 255 is not below a threshold of 255. The first row shows
    // the same with 0 and 0.
    QTest::newRow("white stays thin at 255") << 255 << 4 << 255 << "...L...L.";
    QTest::newRow("spacing 1 fills") << 128 << 1 << 10 << "LLLLLLLLL";
    QTest::newRow("spacing 0 is taken as 1") << 0 << 0 << 10 << "LLLLLLLLL";
    // The first line would fall on row 299, far below the picture. The call still marks the bitmap
    // as transparent.
    QTest::newRow("spacing above the picture") << 0 << 300 << 10 << ".........";
    // The line is on row 7 and thickens upwards to row 6 only, since row 8 is past h - 2.
    QTest::newRow("last rows: no row below h-2") << 255 << 8 << 0 << "......LL.";
}

void TestPixels::lineEffect()
{
    QFETCH(int, threshold);
    QFETCH(int, spacing);
    QFETCH(int, grey);
    QFETCH(QString, rows);
    Bitmap b(Filled(1, 9, qRgb(grey, grey, grey)));
    LineEffect(&b, threshold, spacing, qRgb(0, 0, 200), 0);
    QString seen;
    // Whatever is not exactly the line colour is written as a dot, so this string shows where
    // lines are, not what the other pixels became.
    for (int y = 0; y < 9; ++y)
        seen += b.pixels.pixel(0, y) == qRgb(0, 0, 200) ? QLatin1Char('L') : QLatin1Char('.');
    QCOMPARE(seen, rows);
    QVERIFY(b.transparent);
    QCOMPARE(b.transparentColor, qRgb(255, 255, 255));
}

void TestPixels::floodFill_data()
{
    // Pictures as rows of letters: A the seed's colour, B another, C close to A.
    QTest::addColumn<QStringList>("picture");
    QTest::addColumn<QPoint>("seed");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<QStringList>("mask");
    // The A at (2, 1) touches the filled area only at a corner, at (1, 0), and stays out: the fill
    // spreads across edges, not diagonals.
    QTest::newRow("connected area only") << QStringList{"AAB", "ABA", "BBA"} << QPoint(0, 0) << 0
                                         << QStringList{"XX.", "X..", "..."};
    // A seed without a neighbour of its colour leaves the mask empty, the seed's own pixel
    // included.
    QTest::newRow("lone seed is not filled") << QStringList{"BBB", "BAB", "BBB"} << QPoint(1, 1) << 0
                                             << QStringList{"...", "...", "..."};
    // C differs from A by 4 in red and in green, within the tolerance of 5 for each channel.
    QTest::newRow("tolerance takes the near colour") << QStringList{"ACB", "CCB"} << QPoint(0, 0) << 5
                                                     << QStringList{"XX.", "XX."};
    QTest::newRow("tolerance 0 stops at it") << QStringList{"ACB", "ACB"} << QPoint(0, 0) << 0
                                             << QStringList{"X..", "X.."};
    // Column 5 is outside a picture two pixels wide. The result is an empty mask, which can still
    // be read at every pixel.
    QTest::newRow("seed outside") << QStringList{"AA"} << QPoint(5, 0) << 0 << QStringList{".."};
}

void TestPixels::floodFill()
{
    QFETCH(QStringList, picture);
    QFETCH(QPoint, seed);
    QFETCH(int, tolerance);
    QFETCH(QStringList, mask);
    QImage image(int(picture[0].size()), int(picture.size()), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QChar c = picture[y][x];
            image.setPixel(x, y, c == QLatin1Char('A') ? qRgb(100, 100, 100)
                    : c == QLatin1Char('C')            ? qRgb(104, 96, 100)
                                                       : qRgb(0, 0, 0));
        }
    FillMask m;
    // The colour to match is passed in rather than read at the seed, so it has to agree with the
    // grey that the letter A stands for.
    FloodFillMask(image, 100, 100, 100, tolerance, seed.x(), seed.y(), &m);
    QStringList seen;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += m.at(x, y) ? QLatin1Char('X') : QLatin1Char('.');
        seen << row;
    }
    QCOMPARE(seen, mask);
}

void TestPixels::floodFillOfTwelveMegapixels()
{
    // A picture far above any fixed queue, with a one-pixel serpentine that
    // keeps the frontier long: the fill must cover it all without overflowing.
    QImage image = Filled(4000, 3000, qRgb(255, 255, 255));
    // Twenty black walls, at x = 100, 300 up to 3900, each leave one pixel open: row 0 where x /
    // 200 is even, row 2999 where it is odd. The fill has to run the full height between
    // neighbouring walls.
    for (int x = 100; x < 4000; x += 200)
        for (int y = (x / 200) % 2 ? 0 : 1; y < ((x / 200) % 2 ? 2999 : 3000); ++y)
            image.setPixel(x, y, qRgb(0, 0, 0));
    Bitmap b(image);
    QVERIFY(ColorFillBitmap(&b, qRgb(255, 255, 255), 0, 0, 0, 0));
    FillMask m;
    QVERIFY(FloodFillMask(image, 255, 255, 255, 0, 0, 0, &m));
    // Each wall has 2999 black pixels, so 12000000 - 20 x 2999 = 11940020 white ones must be in
    // the mask.
    QCOMPARE(m.count(), 4000 * 3000 - 20 * 2999 + 0);
    // The far corner can be reached only through the gaps in all twenty walls.
    QVERIFY(m.at(3999, 2999));
    // The same way in reverse: seeded at the far corner, the fill must arrive at (0, 0).
    const QImage filled = MagicFill(image, qRgb(255, 255, 255), qRgb(0, 255, 0), 0, 3999, 2999);
    QCOMPARE(filled.pixel(0, 0), qRgb(0, 255, 0));
}

void TestPixels::transparency()
{
    QImage image = Filled(4, 1, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(250, 0, 0));
    image.setPixel(3, 0, qRgb(0, 0, 255));
    Bitmap exact(image);
    // An x of -1 means no seed: matching pixels are taken wherever they are, so both separate reds
    // become transparent.
    QVERIFY(MakeColorTransparent(&exact, qRgb(255, 0, 0), 0, -1, 0, 0));
    // With a tolerance of 0 no pixel is repainted; transparency is worked out by toArgb, which
    // gives alpha 0 to pixels equal to the key.
    QCOMPARE(RedRow(exact.pixels), (QList<int>{255, 250, 255, 0}));
    const QImage argb = exact.toArgb();
    QCOMPARE((QList<int>{qAlpha(argb.pixel(0, 0)), qAlpha(argb.pixel(1, 0)), qAlpha(argb.pixel(2, 0)),
                 qAlpha(argb.pixel(3, 0))}),
        (QList<int>{0, 255, 0, 255}));

    Bitmap tolerant(image);
    // Since the key matches one exact colour, a near colour can only become transparent by being
    // repainted. 250 is 5 away from 255 and is just included.
    QVERIFY(MakeColorTransparent(&tolerant, qRgb(255, 0, 0), 5, -1, 0, 0));
    QCOMPARE(RedRow(tolerant.pixels), (QList<int>{255, 255, 255, 0})); // the near red is painted the key

    // A seeded fill grows by its growth into pixels of other colours.
    QImage line = Filled(9, 1, qRgb(0, 0, 0));
    line.setPixel(0, 0, qRgb(9, 9, 9));
    line.setPixel(1, 0, qRgb(9, 9, 9));
    line.setPixel(2, 0, qRgb(9, 9, 9));
    Bitmap grown(line);
    // The seed at x = 1 fills pixels 0 to 2, and the growth of 2 adds pixels 3 and 4, although
    // they are black.
    QVERIFY(ColorFillBitmap(&grown, qRgb(9, 9, 9), 0, 1, 0, 2));
    QCOMPARE(RedRow(grown.pixels), (QList<int>{9, 9, 9, 9, 9, 0, 0, 0, 0}));
    Bitmap empty;
    // An empty bitmap is refused, and the refusal must not leave it marked as transparent.
    QVERIFY(!MakeColorTransparent(&empty, qRgb(0, 0, 0), 0, 0, 0, 0));
    QVERIFY(!empty.transparent);
}

void TestPixels::standardColours_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("index");
    QTest::newRow("black") << qRgb(0, 0, 0) << 0;
    QTest::newRow("gray") << qRgb(128, 128, 128) << 7;
    QTest::newRow("silver") << qRgb(192, 192, 192) << 8;
    QTest::newRow("white") << qRgb(255, 255, 255) << 15;
    // -1 reports a colour that is not one of the standard ones; the nearest entry is not offered
    // instead.
    QTest::newRow("orange") << qRgb(255, 128, 0) << -1;
}

void TestPixels::standardColours()
{
    QFETCH(QRgb, colour);
    QFETCH(int, index);
    QCOMPARE(StandardColorIndex(colour), index);
}

void TestPixels::colourCountAndPalette()
{
    // All 20 x 20 pixels of the coded picture differ, which gives 400 colours.
    QImage image = Coded(20, 20);
    QCOMPARE(CountColors24(image), 400);
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(CountBitmapColors(&argb), 400);
    // The count converts the caller's image to 24 bits and leaves it so, which is why it takes a
    // pointer.
    QCOMPARE(argb.format(), QImage::Format_RGB888);
    QCOMPARE(CountColors24(Filled(30, 30, qRgb(1, 2, 3))), 1);

    const QImage reduced = ReduceToOptimizedPalette(Coded(25, 25));
    QCOMPARE(reduced.format(), QImage::Format_Indexed8);
    // The palette has its full 256 entries, with black fixed at the first and white at the last.
    QCOMPARE(reduced.colorCount(), 256);
    QCOMPARE(reduced.color(0), qRgb(0, 0, 0));
    QCOMPARE(reduced.color(255), qRgb(255, 255, 255));
    // 625 colours into 236: every pixel lands near its own colour.
    for (int y = 0; y < 25; y += 6)
        for (int x = 0; x < 25; x += 6) {
            // Blue is 7 everywhere and is not compared. The limit of 24 is a little over two steps
            // of the coded picture, which rises by 10 from pixel to pixel.
            const QRgb want = Coded(25, 25).pixel(x, y), got = reduced.pixel(x, y);
            QVERIFY2(qAbs(qRed(want) - qRed(got)) <= 24 && qAbs(qGreen(want) - qGreen(got)) <= 24,
                qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
}

void TestPixels::resampling()
{
    QCOMPARE(ResampleFilterOfIndex(-1), ResampleFilter::Lanczos3);
    QCOMPARE(ResampleFilterSupport(ResampleFilterOfIndex(3)), 1.5);
    const QImage source = Coded(12, 8);
    // The caller sets the output size by allocating the target, and the resampler fills it.
    QImage a(5, 7, QImage::Format_RGB888), b(5, 7, QImage::Format_RGB888);
    ResampleBitmap(source, &a, -1);
    // Index -1 and index 5 must give identical pictures, since both select the Lanczos3 filter.
    ResampleBitmap(source, &b, 5);
    QCOMPARE(a, b);
    // Box halving averages pairs exactly.
    QImage pairs(4, 1, QImage::Format_RGB888);
    // Red is 0, 0, 200, 200 and blue is 20, 60, 20, 60. Halved, the reds stay 0 and 200 and the
    // blues average to 40 in both pixels.
    for (int x = 0; x < 4; ++x)
        pairs.setPixel(x, 0, qRgb(x < 2 ? 0 : 200, 100, x % 2 ? 60 : 20));
    QImage half(2, 1, QImage::Format_RGB888);
    ResampleBitmap(pairs, &half, 0);
    QCOMPARE(half.pixel(0, 0), qRgb(0, 100, 40));
    QCOMPARE(half.pixel(1, 0), qRgb(200, 100, 40));
    // Every filter keeps a flat picture flat.
    for (int i = 0; i <= 6; ++i) {
        QImage out(7, 3, QImage::Format_RGB888);
        ResampleBitmap(Filled(13, 5, qRgb(90, 40, 10)), &out, i);
        // The weights must add up to one, or a flat colour would shift. The corner is checked as
        // well because part of the filter there reaches past the picture.
        QCOMPARE(out.pixel(3, 1), qRgb(90, 40, 10));
        QCOMPARE(out.pixel(0, 0), qRgb(90, 40, 10));
    }
}

void TestPixels::quarterTurns_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("topLeftFrom");
    QTest::addColumn<QPoint>("bottomRightFrom");
    // The turn is clockwise: the bottom left pixel (0, 1) arrives at the top left, and width and
    // height change places.
    QTest::newRow("90") << 90 << QSize(2, 3) << QPoint(0, 1) << QPoint(2, 0);
    QTest::newRow("180") << 180 << QSize(3, 2) << QPoint(2, 1) << QPoint(0, 0);
    QTest::newRow("270") << 270 << QSize(2, 3) << QPoint(2, 0) << QPoint(0, 1);
}

void TestPixels::quarterTurns()
{
    QFETCH(int, angle);
    QFETCH(QSize, size);
    QFETCH(QPoint, topLeftFrom);
    QFETCH(QPoint, bottomRightFrom);
    const QImage source = Coded(3, 2);
    QImage image = source;
    RotateGraphic(angle, &image);
    // The size is compared first because the position of the last pixel below is derived from it.
    QCOMPARE(image.size(), size);
    QCOMPARE(image.pixel(0, 0), source.pixel(topLeftFrom));
    QCOMPARE(image.pixel(size.width() - 1, size.height() - 1), source.pixel(bottomRightFrom));
    // Four quarter turns come back to the start.
    QImage round = source;
    // The coded colours make the comparison strict: one row or column lost or swapped in any turn
    // would show after the fourth.
    for (int i = 0; i < 4; ++i)
        RotateBitmap90(&round);
    QCOMPARE(round, source);
}

void TestPixels::freeRotation()
{
    QImage image = Filled(100, 50, qRgb(0, 0, 0));
    RotateGraphic(45, &image);
    // A free turn puts the picture on a square with the longer side, here 100. What the turn
    // uncovers is white when no colour is given.
    QCOMPARE(image.size(), QSize(100, 100));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(99, 99), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(50, 50), qRgb(0, 0, 0));

    QImage zero = Coded(4, 3).convertToFormat(QImage::Format_RGB32);
    // A turn by 0 degrees moves nothing but still converts the picture to 24 bits.
    RotateGraphic(0, &zero);
    QCOMPARE(zero.format(), QImage::Format_RGB888);
    QCOMPARE(zero.size(), QSize(4, 3));

    // A free turn measures from pixel centres about the corner before the
    // middle pixel, so by 90 degrees it lands one column short of the exact
    // turn: (x, y) comes from (y, 3 - x) and the last column is background.
    QImage free = Coded(5, 5);
    // With the rule above, (0, 0) reads (0, 3), (3, 4) reads (4, 0) and (2, 1) reads (1, 1). For x
    // = 4 the source row would be 3 - 4 = -1, outside the picture.
    RotateBitmapFree(90, &free, -1, -1, qRgb(1, 2, 3));
    QCOMPARE(free.pixel(0, 0), Coded(5, 5).pixel(0, 3));
    QCOMPARE(free.pixel(3, 4), Coded(5, 5).pixel(4, 0));
    QCOMPARE(free.pixel(2, 1), Coded(5, 5).pixel(1, 1));
    for (int y = 0; y < 5; ++y)
        QCOMPARE(free.pixel(4, y), qRgb(1, 2, 3));
    // The background colour fills what the turn uncovers.
    QImage wide = Filled(20, 4, qRgb(0, 0, 0));
    RotateBitmapFree(45, &wide, -1, -1, qRgb(0, 200, 0));
    QCOMPARE(wide.size(), QSize(20, 20));
    QCOMPARE(wide.pixel(0, 0), qRgb(0, 200, 0));
    QCOMPARE(wide.pixel(10, 10), qRgb(0, 0, 0));

    QImage keep = Coded(3, 2);
    // This function leaves the picture as it is at 45 degrees, where RotateGraphic makes a free
    // turn.
    RotateImage(45, &keep);
    QCOMPARE(keep, Coded(3, 2));
}

void TestPixels::rotatePng()
{
    QImage png(40, 20, QImage::Format_ARGB32);
    png.fill(qRgba(10, 20, 30, 200));
    // A full turn must return the pixels unchanged, without a pass through the resampling of a
    // free turn.
    QCOMPARE(RotatePng(png, 360), png);
    const QImage turned = RotatePng(png, 90);
    QCOMPARE(turned.size(), QSize(20, 40));
    QVERIFY(turned.hasAlphaChannel());
    // Colour and alpha survive the turn exactly, so the half transparent picture is not blended
    // with a background.
    QCOMPARE(turned.pixel(10, 20), qRgba(10, 20, 30, 200));
    const QImage slant = RotatePng(png, 30);
    // The corners uncovered by a slanted turn are fully transparent instead of being filled with a
    // colour.
    QCOMPARE(qAlpha(slant.pixel(0, 0)), 0);
    QCOMPARE(NormalizeAngle360(-90), 270.0);
    // Whole turns are taken off: 725 - 2 x 360 = 5. A negative angle is brought up into the range,
    // so -90 becomes 270.
    QCOMPARE(NormalizeAngle360(725), 5.0);
}

void TestPixels::blendWeights_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("alpha");
    const int percents[] = {0, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90, 100};
    // The values are (100 - percent) x 255 / 100 to the nearest whole number, with halves going
    // down: 10 % gives 229.5 and so 229, while 75 % gives 63.75 and so 64.
    const int alphas[] = {255, 229, 204, 191, 178, 153, 127, 102, 76, 64, 51, 25, 0};
    for (int i = 0; i < 13; ++i)
        QTest::addRow("%d %%", percents[i]) << percents[i] << alphas[i];
}

void TestPixels::blendWeights()
{
    QFETCH(int, percent);
    QFETCH(int, alpha);
    QCOMPARE(BlendAlphaOfPercent(percent), alpha);
}

void TestPixels::blending()
{
    const QImage under = Filled(4, 4, qRgb(255, 0, 100));
    QImage dest = Filled(4, 4, qRgb(0, 255, 100));
    // The percentage is the share that the target keeps: at 100 it is unchanged, and at 0 it
    // becomes the picture underneath.
    QVERIFY(AlphaBlendBitmap(100, &dest, under));
    QCOMPARE(dest.pixel(1, 1), qRgb(0, 255, 100));
    QVERIFY(AlphaBlendBitmap(0, &dest, under));
    QCOMPARE(dest.pixel(1, 1), qRgb(255, 0, 100));
    // The target is filled again because the blend before it wrote its result there.
    dest = Filled(4, 4, qRgb(0, 255, 100));
    QVERIFY(AlphaBlendBitmap(50, &dest, under));
    // At 50 % the picture underneath weighs 127 of 255 and the target 128, hence 127 red and 128
    // green. Blue is 100 in both and must not drift.
    QCOMPARE(dest.pixel(3, 3), qRgb(127, 128, 100));

    FreeAlphaBackground();
    // A null picture asks for the captured background. Once that is freed there is nothing to
    // blend with, and the call must report failure.
    QVERIFY(!AlphaBlendRect(50, QRect(0, 0, 2, 2), &dest, nullptr));
    QImage canvas = Filled(6, 6, qRgb(0, 0, 0));
    CaptureAlphaBackground(canvas, QRect(2, 2, 2, 2));
    // The canvas changes after the capture, so black can return only from the stored copy, and
    // only inside the rectangle.
    canvas.fill(QColor(255, 255, 255));
    QVERIFY(AlphaBlendRect(0, QRect(2, 2, 2, 2), &canvas, nullptr));
    QCOMPARE(canvas.pixel(2, 2), qRgb(0, 0, 0));
    QCOMPARE(canvas.pixel(1, 1), qRgb(255, 255, 255));
    // Releases the shared background so that it cannot leak into a later test.
    FreeAlphaBackground();
    QVERIFY(!HasAlphaBackground());
}

void TestPixels::adjustChannel_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("expected");
    QTest::newRow("contrast 50 on white") << 255 << 50 << 0 << 0 << 255;
    QTest::newRow("contrast 50 on black") << 0 << 50 << 0 << 0 << 0;
    // Contrast works on the distance from 127. At -50 it is halved: 255 is 128 away and ends at
    // 127 + 64 = 191.
    QTest::newRow("contrast -50 on white") << 255 << -50 << 0 << 0 << 191;
    QTest::newRow("contrast -50 on black") << 0 << -50 << 0 << 0 << 63;
    QTest::newRow("127 never moves") << 127 << 50 << 0 << 0 << 127;
    QTest::newRow("127 never moves, lowered") << 127 << -50 << 0 << 0 << 127;
    QTest::newRow("contrast 10 at 200") << 200 << 10 << 0 << 0 << 214; // c 25: round(25 x 73 / 127) = 14
    QTest::newRow("brightness 50 on white") << 255 << 0 << 50 << 0 << 255;
    QTest::newRow("brightness -50 on black") << 0 << 0 << -50 << 0 << 0;
    // A brightness of 10 shifts the value by 13, and a single channel's setting of -10 shifts it
    // by the same amount downwards.
    QTest::newRow("brightness 10") << 100 << 0 << 10 << 0 << 113;
    QTest::newRow("channel -10") << 100 << 0 << 0 << -10 << 87;
    // The setting of 500 shifts by 64, which is as far as a setting of 50 goes.
    QTest::newRow("out of range clamps") << 100 << 0 << 500 << 0 << 164;
}

void TestPixels::adjustChannel()
{
    QFETCH(int, value);
    QFETCH(int, contrast);
    QFETCH(int, brightness);
    QFETCH(int, channel);
    QFETCH(int, expected);
    // The settings are converted to a factor and offsets first; AdjustChannel itself works on
    // channel values.
    QCOMPARE(AdjustChannel(value, ContrastFactorOf(contrast), OffsetOf(brightness), OffsetOf(channel)), expected);
}

void TestPixels::adjustPixels()
{
    const QImage source = Coded(5, 4).convertToFormat(QImage::Format_RGB32);
    // An adjustment with default values changes no colour, but the result is still a 24-bit
    // picture.
    QImage same = AdjustPixels(source, {});
    QCOMPARE(same.format(), QImage::Format_RGB888);
    QCOMPARE(same, To24Bit(source));
    Adjustment reds;
    reds.red = 10;
    reds.blue = -50;
    const QImage out = AdjustPixels(Filled(2, 2, qRgb(100, 100, 100)), reds);
    // Red rises by 13 and blue falls by 64, while green, whose setting was left alone, stays at
    // 100.
    QCOMPARE(out.pixel(1, 1), qRgb(113, 100, 36));
    Adjustment wild;
    wild.contrast = 100000;
    wild.brightness = -99999;
    wild.saturation = -1000;
    // Settings far out of range must be survived; just the size is checked here, not the colours.
    QCOMPARE(AdjustPixels(Coded(3, 3), wild).size(), QSize(3, 3));
    QVERIFY(AdjustPixels(QImage(), wild).isNull());
    // Greyscale then the values.
    Adjustment bright;
    bright.brightness = 10;
    // With the last flag set the picture is greyed first: red becomes 76, and the brightness of 10
    // adds 13 to give 89. The other order would give another value.
    const QImage g = AdjustImageInPlace(Filled(1, 1, qRgb(255, 0, 0)), bright, false, true);
    QCOMPARE(g.pixel(0, 0), qRgb(89, 89, 89));
}

void TestPixels::saturation()
{
    Adjustment a;
    a.saturation = -50;
    // The average of 30, 60 and 90 is 60, and at -50 all three channels fall onto it.
    QCOMPARE(AdjustPixels(Filled(1, 1, qRgb(30, 60, 90)), a).pixel(0, 0), qRgb(60, 60, 60));
    a.saturation = 50;
    // M = 512: T[v] = 2 (v + 1); avg 60: channel = 2 (c + 1) + 60 - 122.
    QCOMPARE(AdjustPixels(Filled(1, 1, qRgb(30, 60, 90)), a).pixel(0, 0), qRgb(0, 60, 120));
}

void TestPixels::histogramContrast_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QList<int>>("grey");
    // The middle value becomes (100 - 50) x 255 / (150 - 50) = 127.5, which is cut to 127.
    QTest::newRow("50..150 spans the range") << Grey({50, 100, 150}) << QList<int>{0, 127, 255};
    QTest::newRow("full range unchanged") << Grey({0, 77, 255}) << QList<int>{0, 77, 255};
    // The darkest and brightest values are equal, so there is no range to stretch; the picture
    // comes back unchanged instead of dividing by zero.
    QTest::newRow("flat picture stays") << Grey({90, 90}) << QList<int>{90, 90};
}

void TestPixels::histogramContrast()
{
    QFETCH(QImage, picture);
    QFETCH(QList<int>, grey);
    const QImage out = HistogramContrast(picture);
    QCOMPARE(RedRow(out), grey);
    // A colour picture is greyed before stretching.
    QImage colour(2, 1, QImage::Format_RGB888);
    // Red greys to 76 and blue to 29. As the only two values they become the ends of the range,
    // 255 and 0.
    colour.setPixel(0, 0, qRgb(255, 0, 0));
    colour.setPixel(1, 0, qRgb(0, 0, 255));
    const QImage stretched = HistogramContrast(colour);
    QCOMPARE(stretched.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(stretched.pixel(1, 0), qRgb(0, 0, 0));
}

void TestPixels::magicFill()
{
    // A 20 x 1 strip: black 0..9, white 10..19.
    QImage strip = Filled(20, 1, qRgb(255, 255, 255));
    for (int x = 0; x < 10; ++x)
        strip.setPixel(x, 0, qRgb(0, 0, 0));
    // A black pixel cut off from the rest by white, which a seeded fill must miss and a fill of
    // the whole picture must find.
    strip.setPixel(18, 0, qRgb(0, 0, 0));
    const QImage seeded = MagicFill(strip, qRgb(0, 0, 0), qRgb(255, 0, 0), 0, 2, 0);
    QString seen;
    for (int x = 0; x < 20; ++x)
        seen += seeded.pixel(x, 0) == qRgb(255, 0, 0) ? QLatin1Char('R') : QLatin1Char('.');
    // The black pixels 0 to 9 are filled and the area grows by five into the white, up to pixel
    // 14.
    QCOMPARE(seen, QStringLiteral("RRRRRRRRRRRRRRR....."));
    // Without a seed each matching pixel is replaced and nothing grows: pixel 12, red in the
    // seeded result, stays white.
    const QImage everywhere = MagicFill(strip, qRgb(0, 0, 0), qRgb(255, 0, 0), 0, -1, 0);
    QCOMPARE(everywhere.pixel(18, 0), qRgb(255, 0, 0));
    QCOMPARE(everywhere.pixel(12, 0), qRgb(255, 255, 255));
    QCOMPARE(seeded.pixel(18, 0), qRgb(0, 0, 0));
}

void TestPixels::magicWand()
{
    // A white block on black that touches the picture's edge.
    QImage picture = Filled(12, 10, qRgb(0, 0, 0));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    MagicWand wand;
    QSignalSpy changed(&wand, &MagicWand::overlayChanged);
    wand.start(picture, picture.size(), QPoint(2, 2), 0);
    QVERIFY(wand.active());
    // Starting announces the first overlay at once, without waiting for a step.
    QCOMPARE(changed.count(), 1);
    const QImage& overlay = wand.overlay();
    QCOMPARE(overlay.size(), QSize(12, 10));
    // The outline is inside the area's border, never on the picture's outer row or column.
    for (int x = 0; x < 12; ++x)
        QCOMPARE(overlay.pixel(x, 0), picture.pixel(x, 0));
    for (int y = 0; y < 10; ++y)
        QCOMPARE(overlay.pixel(0, y), picture.pixel(0, y));
    // Runs of five white then five black along the border (x = 6 column, then y = 5 row).
    int black = 0;
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 11; ++x)
            if (overlay.pixel(x, y) == qRgb(0, 0, 0) && picture.pixel(x, y) == qRgb(255, 255, 255))
                ++black;
    QVERIFY(black > 0);
    const int phase = wand.phase();
    wand.step();
    // Each step moves the pattern on by two and announces the new overlay once.
    QCOMPARE(wand.phase(), phase + 2);
    QCOMPARE(changed.count(), 2);
    wand.stop();
    QVERIFY(!wand.active());
    QVERIFY(wand.overlay().isNull());
    // Stopping drops the mask as well as the overlay, so nothing of the old selection remains to
    // be read.
    QCOMPARE(wand.mask().count(), 0);
    wand.stop(); // safe twice
    // A null picture does not start the wand, and no selection becomes active.
    wand.start(QImage(), QSize(4, 4), QPoint(0, 0), 0);
    QVERIFY(!wand.active());

    // The drawing itself: a 7 x 3 mask row, phase 0 and 5.
    FillMask mask;
    mask.reset(9, 3);
    for (int x = 0; x < 9; ++x)
        mask.set(x, 1);
    QImage strip = Filled(9, 3, qRgb(9, 9, 9));
    DrawWandOutline(&strip, mask, 0);
    // The first and last columns belong to the picture's outer edge and stay 9. Between them the
    // pattern starts with five white pixels, followed by black.
    QCOMPARE(RedRow(strip, 1), (QList<int>{9, 255, 255, 255, 255, 255, 0, 0, 9}));
    // The strip is painted afresh so that nothing of the first outline is left under the second.
    strip = Filled(9, 3, qRgb(9, 9, 9));
    DrawWandOutline(&strip, mask, 3);
    // A phase of 3 starts three pixels into the pattern: two white ones remain of the first run,
    // and then five black ones follow.
    QCOMPARE(RedRow(strip, 1), (QList<int>{9, 255, 255, 0, 0, 0, 0, 0, 9}));
}

// No window or text is needed for QImage work, so the main without a GUI serves and the tests run
// without a display.
QTEST_GUILESS_MAIN(TestPixels)
#include "test_pixels.moc"
