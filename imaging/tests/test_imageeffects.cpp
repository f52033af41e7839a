/*
 * Checks how a hint record is parsed and turned into transparency, line, greyscale and opacity
 * effects on a small picture. Most tests build a control from a hint, apply the effects in place
 * and then read back single pixels, or an alpha map of the whole picture. Effects applied on
 * screen and effects applied to a page canvas must agree on transparency. Two pieces of state
 * outlive a call: the cache inside each control, which holds the route back to the unaltered
 * picture, and a captured background shared between controls until it is freed.
 */
#include "imaging/imageeffects.h"

#include <QTest>

namespace {

// 3 x 3 on blue: a near-red centre, red above it (connected) and red in the
// bottom-left corner (not connected).
QImage Board()
{
    QImage image(3, 3, QImage::Format_RGB888);
    image.fill(QColor(0, 0, 255));
    // Five less red than its neighbours, so a key taken from the centre tells an exact match
    // (tolerance 0) from a tolerant one (tpt=10).
    image.setPixel(1, 1, qRgb(250, 0, 0));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    image.setPixel(0, 2, qRgb(255, 0, 0));
    return image;
}

// The default argument is evaluated on each call, so every control starts from a fresh board and
// effects applied to one cannot leak into the next.
EffectImage Control(const QString& hint, const QImage& picture = Board())
{
    EffectImage e;
    e.picture = Bitmap(picture);
    e.hint = hint;
    e.size = picture.size();
    return e;
}

// Writes the picture row by row as one letter per pixel, so index = y * width + x; on the 3 x 3
// board, index 4 is the centre and 6 the bottom-left corner. An alpha of 0 gives 't'; anything
// else, partly transparent included, gives 'o'.
QString Alphas(const Bitmap& b)
{
    const QImage argb = b.toArgb();
    QString out;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            out += qAlpha(argb.pixel(x, y)) == 0 ? QLatin1Char('t') : QLatin1Char('o');
    return out;
}

} // namespace

// Qt Test pairs each test with the slot of the same name plus _data and runs the test once per
// row. A renamed test therefore needs its _data slot renamed too.
class TestImageEffects : public QObject {
    Q_OBJECT

private slots:
    void normalizeHint_data();
    void normalizeHint();
    void asksForEffects_data();
    void asksForEffects();
    void keypad_data();
    void keypad();
    void transparency_data();
    void transparency();
    void lineSpacing_data();
    void lineSpacing();
    void cacheLifecycle();
    void opacity();
    void printOnCanvas();
    void compositeBackground();
};

void TestImageEffects::normalizeHint_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("record");
    // The key is the first three characters, and '=' goes in after them when it is absent: trp5
    // becomes trp=5. The trailing tab adds no empty field.
    QTest::newRow("three-letter keys") << "trp5\ttpf0\t" << "trp=5\ttpf=0";
    QTest::newRow("kept entries") << "opa=50\tImFx=Line" << "opa=50\tImFx=Line";
    QTest::newRow("short field") << "ab" << "ab=";
}

void TestImageEffects::normalizeHint()
{
    QFETCH(QString, hint);
    QFETCH(QString, record);
    QCOMPARE(NormalizeHintRecord(hint), record);
}

void TestImageEffects::asksForEffects_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing") << "hei=40" << false;
    QTest::newRow("trp 0, opa 0") << "trp=0\topa=0" << false;
    // Full opacity changes no pixel but still counts as a request, while opa=0 and trp=0 do not.
    // cacheLifecycle relies on this when opa=100 keeps the cache.
    QTest::newRow("opa 100 still asks") << "opa=100" << true;
    QTest::newRow("trp") << "trp=FFFFFF" << true;
    QTest::newRow("ImFx in a semicolon record") << "hei=40;ImFx=GrayScale" << true;
}

void TestImageEffects::asksForEffects()
{
    QFETCH(QString, record);
    QFETCH(bool, asks);
    QCOMPARE(HasImageEffects(record), asks);
}

void TestImageEffects::keypad_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("valid");
    QTest::newRow("7 top left") << 7 << QPoint(0, 0) << true;
    QTest::newRow("9 top right") << 9 << QPoint(9, 0) << true;
    // Integer halves of 10 x 7 give (5, 3), whereas the right and bottom edges use size - 1,
    // giving 9 and 6. Odd and even sides are mixed on purpose to cover both roundings.
    QTest::newRow("5 centre") << 5 << QPoint(5, 3) << true;
    QTest::newRow("1 bottom left") << 1 << QPoint(0, 6) << true;
    QTest::newRow("3 bottom right") << 3 << QPoint(9, 6) << true;
    QTest::newRow("0") << 0 << QPoint() << false;
    QTest::newRow("10") << 10 << QPoint() << false;
}

void TestImageEffects::keypad()
{
    QFETCH(int, position);
    QFETCH(QPoint, at);
    QFETCH(bool, valid);
    QPoint got;
    QCOMPARE(KeypadPoint(position, QSize(10, 7), &got), valid);
    if (valid)
        QCOMPARE(got, at);
    QImage picture(10, 7, QImage::Format_RGB888);
    picture.fill(QColor(0x12, 0x34, 0x56));
    // The colour comes back with blue in the high byte and red in the low one, so RGB 12 34 56
    // reads as 0x563412. A refused position yields kNoColor.
    QCOMPARE(PixelAtPosition(position, picture), valid ? 0x563412 : kNoColor);
}

void TestImageEffects::transparency_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("alphas");
    QTest::newRow("centre colour everywhere") << "trp=5\ttpt=10" << true << "otoototoo";
    // With tpf=0 the match spreads from the keyed pixel through touching neighbours: the centre
    // reaches the red above it, but the red corner at index 6 touches it only diagonally and stays
    // opaque.
    QTest::newRow("centre colour, connected only") << "trp=5\ttpf=0\ttpt=10" << true << "otootoooo";
    // The connected pair (1,0) and (1,1) grows by one pixel sideways, up and down, not diagonally.
    // That adds the rest of the two top rows and (1,2), while both bottom corners stay opaque.
    QTest::newRow("grown by one") << "trp5\ttpf1\ttpt10" << true << "ttttttoto";
    QTest::newRow("tolerance 0: exact colour only") << "trp=5" << true << "ooootoooo";
    QTest::newRow("hex blue") << "trp=0000FF" << true << "tottotott";
    // The result reports whether the key was valid, not whether a pixel matched, so a colour
    // absent from the picture still returns true.
    QTest::newRow("hex white: none here") << "trp=FFFFFF" << true << "ooooooooo";
    QTest::newRow("position 10 is refused") << "trp=10" << false << "ooooooooo";
    QTest::newRow("position -1 is refused") << "trp=-1" << false << "ooooooooo";
    QTest::newRow("neither position nor colour") << "trp=xyz" << false << "ooooooooo";
}

void TestImageEffects::transparency()
{
    QFETCH(QString, hint);
    QFETCH(bool, result);
    QFETCH(QString, alphas);
    EffectImage e = Control(hint);
    QCOMPARE(ApplyImageEffects(&e, nullptr, true), result);
    QCOMPARE(Alphas(e.picture), alphas);
    // The first control has already been altered, so the canvas route needs its own. With no page
    // given, it must leave the same alphas as the screen route.
    EffectImage p = Control(hint);
    QCOMPARE(ApplyImageEffectsToCanvas(QRect(0, 0, 3, 3), &p, nullptr), result);
    QCOMPARE(Alphas(p.picture), alphas);
}

void TestImageEffects::lineSpacing_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("spacing");
    // The spacing is picture height / hei * ImFxLineSpace, here 160 / 40 * 1 = 4. It is kept
    // within 1 to 255: a zero in either value ends at 1, and 600 / 1 * 1 is cut to 255.
    QTest::newRow("160 px, hei 40, space 1: every 4th") << "ImFx=Line\thei=40\tImFxLineSpace=1" << 160 << 4;
    QTest::newRow("space 0 is one pixel") << "ImFx=Line\thei=40\tImFxLineSpace=0" << 4 << 1;
    QTest::newRow("hei 0 is one pixel") << "ImFx=line\thei=0" << 3 << 1;
    QTest::newRow("comma decimals") << "ImFx=Line\thei=4\tImFxLineSpace=0,5" << 16 << 2;
    QTest::newRow("above 255 is 255") << "ImFx=Line\thei=1\tImFxLineSpace=1" << 600 << 255;
}

void TestImageEffects::lineSpacing()
{
    QFETCH(QString, hint);
    QFETCH(int, height);
    QFETCH(int, spacing);
    QImage white(2, height, QImage::Format_RGB888);
    white.fill(Qt::white);
    EffectImage e = Control(hint, white);
    ApplyImageEffects(&e, nullptr, true);
    QList<int> rows, expected;
    for (int y = 0; y < height; ++y) {
        if (e.picture.pixels.pixel(0, y) == qRgb(0, 0, 0))
            rows << y;
        // A line closes its group of rows instead of opening it: with spacing 4 the black rows are
        // 3, 7, 11 and so on, and with 255 in 600 rows they are 254 and 509.
        if (y % spacing == spacing - 1)
            expected << y;
    }
    QCOMPARE(rows, expected);
    QVERIFY(e.picture.transparent);
}

void TestImageEffects::cacheLifecycle()
{
    EffectImage e = Control(QStringLiteral("ImFx=GrayScale"));
    // False does not mean that nothing happened: the greyscale is applied and the cache created,
    // but no transparency key was set. The grey value 75 is 0.3 of the red 250.
    QVERIFY(!ApplyImageEffects(&e, nullptr, true));
    QVERIFY(e.cache);
    QCOMPARE(e.picture.pixels.pixel(1, 1), qRgb(75, 75, 75));
    // A second call starts from the unaltered picture again.
    const QString lines = QStringLiteral("ImFx=Line;ImFxLineThreshold=0;hei=3;ImFxLineSpace=1");
    // A record passed as the second argument is used in place of the control's own hint. Height 3,
    // hei 3 and space 1 give spacing 1, so every row turns black.
    ApplyImageEffects(&e, &lines, true);
    QCOMPARE(e.picture.pixels.pixel(1, 1), qRgb(0, 0, 0));
    // opa 100 keeps the cache; no effects at all restores the picture and drops it.
    const QString opaque = QStringLiteral("opa=100");
    ApplyImageEffects(&e, &opaque, true);
    QVERIFY(e.cache);
    QCOMPARE(e.picture.pixels.pixel(1, 1), qRgb(250, 0, 0));
    const QString none = QStringLiteral("hei=40");
    QVERIFY(!ApplyImageEffects(&e, &none, true));
    QVERIFY(!e.cache);
    QCOMPARE(e.picture.pixels, Board());
    // A control that never asked for effects is left alone.
    EffectImage plain = Control(QStringLiteral("hei=40"));
    // The control's own hint decides whether it takes part at all: without effects there and
    // without a cache, even a passed record that asks for lines changes nothing.
    QVERIFY(!ApplyImageEffects(&plain, &lines, true));
    QCOMPARE(plain.picture.pixels, Board());
}

void TestImageEffects::opacity()
{
    QImage black(2, 2, QImage::Format_RGB888);
    black.fill(Qt::black);
    EffectImage e = Control(QStringLiteral("opa=50"), black);
    QImage beneath(2, 2, QImage::Format_RGB888);
    beneath.fill(QColor(200, 100, 0));
    // The captured background is held outside the control, and it takes precedence over the
    // caller's composite. It has to be freed before the next two cases, which test what happens
    // without it.
    CaptureEffectBackground(beneath);
    ApplyImageEffects(&e, nullptr, true);
    QCOMPARE(e.picture.pixels.pixel(0, 0), qRgb(100, 50, 0));
    FreeEffectBackground();
    // Without a held background the caller's composite is used, and without
    // either the picture is blended with white.
    EffectImage f = Control(QStringLiteral("opa=50"), black);
    ApplyImageEffects(&f, nullptr, true, [&](QImage* out) {
        *out = beneath;
        return true;
    });
    QCOMPARE(f.picture.pixels.pixel(1, 1), qRgb(100, 50, 0));
    EffectImage g = Control(QStringLiteral("opa=50"), black);
    ApplyImageEffects(&g, nullptr, true, [](QImage*) { return false; });
    // Half black over white is 255 / 2, rounded down to 127. A callback that returns false counts
    // as having no background.
    QCOMPARE(g.picture.pixels.pixel(1, 1), qRgb(127, 127, 127));
}

void TestImageEffects::printOnCanvas()
{
    QImage page(6, 6, QImage::Format_RGB888);
    page.fill(QColor(0, 200, 0));
    // Blue made transparent over a green page, then 50 % opacity.
    EffectImage e = Control(QStringLiteral("trp0000FF\topa50"));
    // The page is sampled at the control's rectangle, and the result stays the size of the
    // picture, not of the page. At the centre, half of red 250 is 125 and half of green 200 is
    // 100.
    QVERIFY(ApplyImageEffectsToCanvas(QRect(2, 2, 3, 3), &e, &page));
    QCOMPARE(e.picture.pixels.size(), QSize(3, 3));
    QCOMPARE(e.picture.pixels.pixel(0, 0), qRgb(0, 200, 0));       // page through the key
    QCOMPARE(e.picture.pixels.pixel(1, 1), qRgb(125, 100, 0));     // red half over green
    // An invalid position stops before anything changes.
    EffectImage bad = Control(QStringLiteral("trp=12\topa=50"));
    QVERIFY(!ApplyImageEffectsToCanvas(QRect(0, 0, 3, 3), &bad, &page));
    QCOMPARE(bad.picture.pixels, Board());
}

void TestImageEffects::compositeBackground()
{
    int painted = 0;
    auto fill = [&](QColor c) {
        // The colour is captured by value because the returned painter outlives the call that made
        // it; the counter is captured by reference so that all items share it.
        return [&painted, c](QPainter* p, const QRect& r) {
            ++painted;
            p->fillRect(r, c);
        };
    };
    const QList<BackgroundItem> below = {
        {QRect(0, 0, 10, 10), fill(Qt::red)},
        {QRect(10, 0, 5, 5), fill(Qt::blue)}, // touches at the edge only: skipped
        {QRect(4, 4, 2, 2), fill(Qt::green)},
    };
    QImage out;
    // Item rectangles and the view are in the same canvas coordinates, and later items paint over
    // earlier ones. The view starts at (5, 5), so output (0, 0) is canvas (5, 5), where green
    // covers red, and output (4, 4) is canvas (9, 9), which is red alone.
    QVERIFY(CompositeBackground(QSize(20, 20), QRect(5, 5, 5, 5), below, &out));
    QCOMPARE(painted, 2);
    QCOMPARE(out.size(), QSize(5, 5));
    QCOMPARE(out.pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(out.pixel(4, 4), qRgb(255, 0, 0));
    QVERIFY(!CompositeBackground(QSize(), QRect(0, 0, 1, 1), below, &out));
}

QTEST_GUILESS_MAIN(TestImageEffects)
#include "test_imageeffects.moc"
