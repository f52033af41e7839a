// The capture frame without its dialog: frame sizes, fitting and placing a
// picture, panning, zoom steps and the zoom to a mark, cutting, the split of
// one picture into two captures, acceptance, and the proportion texts with
// their conversions and touch-up values.
#include "imaging/capture.h"
#include "imaging/captureadjust.h"
#include "imaging/captureframe.h"

#include <QTest>

namespace {

// The default colour is neither white nor grey, so the tests below can tell picture pixels from
// the white that a cut or a zoom-out margin puts in.
QImage Picture(int w, int h, QRgb colour = qRgb(40, 90, 160))
{
    // The constructor leaves the pixels uninitialised, so the fill is needed before a test may
    // read one.
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// A picture whose pixel tells its place: red = x / 4, green = y / 4.
QImage Gradient(int w, int h)
{
    // No fill is needed here, because the loops write each pixel. The mask would wrap the colour
    // from 1024 on; the pictures used here reach 1000 at most, so a colour pins a position to
    // within four pixels: x 125 gives red 31, x 999 gives red 249.
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x / 4) & 255, (y / 4) & 255, 0));
    return image;
}

// Frame size and keep mode go in before the picture, because showCaptured places it from the
// values already set. The tests read imageRect straight after this without another call.
CaptureFrame Framed(QSize frame, const QImage& picture, int keepMode = 0, bool vertical = false)
{
    CaptureFrame f;
    f.setFrameSize(frame);
    f.setKeepMode(keepMode, vertical);
    f.showCaptured(picture, true);
    return f;
}

} // namespace

// Tests CaptureFrame and the free functions around it by numbers alone, with no window. Two
// coordinate systems meet here: imageRect gives the picture's place in frame pixels, so a negative
// left or top is the part hanging outside the frame, while scale counts picture pixels per frame
// pixel, so 2 means the picture is shown at half size. Qt Test runs a slot once for each row of
// the slot with the same name and the ending _data. Each run builds its own CaptureFrame, so the
// rows don't depend on each other.
class TestCaptureFrame : public QObject {
    Q_OBJECT

private slots:
    void frameSizes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("proportion");
        QTest::addColumn<QSize>("frame");
        QTest::newRow("photo") << 1 << 3 << "" << QSize(360, 480);
        QTest::newRow("photo 1:1") << 1 << 3 << "1:1" << QSize(480, 480);
        // At a height of 480 a ratio of 2:1 would need a width of 960. The width stops at 720 and
        // the height follows the ratio down to 360.
        QTest::newRow("photo 2:1 capped at 720") << 1 << 3 << "2:1" << QSize(720, 360);
        QTest::newRow("signature") << 2 << 3 << "" << QSize(360, 90);
        QTest::newRow("signature camera 4:1") << 2 << 61 << "4:1" << QSize(360, 90);
        QTest::newRow("signature camera 1:1") << 2 << 61 << "1:1" << QSize(360, 360);
        QTest::newRow("signature camera 10:1") << 2 << 61 << "10:1" << QSize(360, 36);
        // At the width of 360 used by the other camera rows, 1:2 would be 720 high. The height
        // stops at 480, which leaves a width of 240.
        QTest::newRow("signature camera 1:2") << 2 << 61 << "1:2" << QSize(240, 480);
        // Both video rows come out 180 high and the width follows the ratio: 4 x 180 = 720 here, 2
        // x 180 = 360 in the next row. The camera rows above hold the width instead.
        QTest::newRow("signature video 4:1") << 2 << 1 << "4:1" << QSize(720, 180);
        QTest::newRow("signature video 2:1") << 2 << 1 << "2:1" << QSize(360, 180);
        QTest::newRow("square") << 3 << 2 << "" << QSize(360, 360);
        QTest::newRow("square video") << 3 << 1 << "" << QSize(480, 480);
        // With kind -1 neither method nor proportion counts: the size passed in as the last
        // argument comes back unchanged.
        QTest::newRow("no kind keeps the frame") << -1 << 3 << "" << QSize(123, 45);
    }
    // ReadProportion has to run first, since FrameSizeFor takes the ratio from the memory and not
    // from the text. Both calls need the same kind, because the kind decides which of the two
    // ratios is written.
    void frameSizes()
    {
        QFETCH(int, kind);
        QFETCH(int, method);
        QFETCH(QString, proportion);
        QFETCH(QSize, frame);
        // A fresh memory for each row, so the rows with an empty proportion show the default ratio
        // and not one left by an earlier row.
        FrameMemory memory;
        QVERIFY(ReadProportion(proportion, kind, &memory, nullptr));
        QCOMPARE(CaptureFrame::FrameSizeFor(kind, method, memory, 0, QSize(123, 45)), frame);
    }

    // Fitting covers the frame with the region; placing centres it, or aligns
    // the split part to the frame's edge.
    void fitAndPlace_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("keepMode");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QRect>("shown");
        QTest::newRow("600x800 fills exactly") << QSize(600, 800) << 0 << false << QRect(0, 0, 360, 480);
        // Covering 360 x 480 takes the larger of 360/1000 and 480/1000, so the picture shows at
        // 480 x 480. The 120 pixels too many in width are shared by both sides, which puts the
        // left edge at -60.
        QTest::newRow("1000x1000 centred") << QSize(1000, 1000) << 0 << false << QRect(-60, 0, 480, 480);
        QTest::newRow("wide picture") << QSize(1600, 600) << 0 << false << QRect(-460, 0, 1280, 480);
        // Only the top 750 rows are fitted: 480/750 = 0.64, so the whole picture shows at 640 x
        // 640. It is centred across, (360 - 640) / 2 = -140, but held to the top edge so that the
        // kept part fills the frame.
        QTest::newRow("split 75 horizontal: top part") << QSize(1000, 1000) << 75 << false << QRect(-140, 0, 640, 640);
        // The left 60 percent is 600 x 800, which fits at 0.6. The picture's left edge stays at 0
        // and the remaining 400 columns hang out to the right.
        QTest::newRow("split 60 vertical: left part") << QSize(1000, 800) << 60 << true << QRect(0, 0, 600, 480);
    }
    // The fill colour doesn't matter here, as only the placing is compared.
    void fitAndPlace()
    {
        QFETCH(QSize, picture);
        QFETCH(int, keepMode);
        QFETCH(bool, vertical);
        QFETCH(QRect, shown);
        const CaptureFrame f = Framed({ 360, 480 }, Picture(picture.width(), picture.height()), keepMode, vertical);
        QCOMPARE(f.imageRect(), shown);
    }

    // One scan, two captures: the second (keep mode 100) frames the rest of
    // the kept picture against the frame's far edge.
    void splitHalves_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<QSize>("restFramed");
        QTest::newRow("horizontal") << false << false << QSize(1000, 250);
        QTest::newRow("vertical") << true << false << QSize(250, 1000);
        // With the second argument of showCaptured false the rest must still come out as the 25
        // percent left over by keep mode 75.
        QTest::newRow("frozen frame: split percent") << false << true << QSize(1000, 250);
    }
    // Takes the first part with keep mode 75, then switches to 100 and calls showKept, which works
    // on the picture kept by the first step. The 1000 x 1000 gradient leaves 1000 x 250 below the
    // horizontal split, and 360/1000 equals 90/250, so that rest fills the frame exactly.
    void splitHalves()
    {
        QFETCH(bool, vertical);
        QFETCH(bool, frozen);
        QFETCH(QSize, restFramed);
        CaptureFrame f;
        f.setFrameSize({ 360, 90 });
        f.setKeepMode(75, vertical);
        f.showCaptured(Gradient(1000, 1000), !frozen);
        // Without a kept picture there is nothing for showKept to frame, so this is checked before
        // the mode changes.
        QVERIFY(f.hasKept());
        f.setKeepMode(100, vertical);
        QVERIFY(f.showKept());
        const QRect im = f.imageRect();
        // The rest covers the frame one way and touches its far edge.
        if (vertical) {
            // QRect's right and bottom name the last pixel inside, hence 359 for a frame 360 wide
            // and 89 for one 90 high.
            QCOMPARE(im.right(), 359);
        } else {
            QCOMPARE(im.bottom(), 89);
        }
        // Turns the frame's size back into picture pixels. In the vertical case 250 columns fill
        // 360, so the scale is 250/360 and the frame takes in 250 x 63 picture pixels: the full
        // width of the rest, but only a strip of its height.
        const double k = f.scale();
        const QSize framed(qRound(360 * k), qRound(90 * k));
        // One pixel is allowed for rounding. The next check asks for an exact match in at least
        // one direction, so a frame zoomed in too far fails as well.
        QVERIFY2(framed.width() <= restFramed.width() + 1 && framed.height() <= restFramed.height() + 1,
            qPrintable(QStringLiteral("%1x%2").arg(framed.width()).arg(framed.height())));
        QVERIFY(framed.width() == restFramed.width() || framed.height() == restFramed.height());
        // Accepted, the far corner is the picture's far edge: the rest, not the first part.
        const QImage accepted = f.accept(0, 0);
        QVERIFY(!accepted.isNull());
        const QRgb corner = accepted.pixel(accepted.width() - 1, accepted.height() - 1);
        // The gradient makes the last row or column, 999, read 249. The first part ends at 749 and
        // would read 187.
        QCOMPARE(vertical ? qRed(corner) : qGreen(corner), (999 / 4) & 255);
    }

    // The clamping keeps the frame covered. At 720 x 960 on screen the left edge may lie between
    // 360 - 720 = -360 and 0, the top edge between 480 - 960 = -480 and 0.
    void pan_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("right and far up: clamped") << QPoint(50, -10000) << QPoint(0, 480 - 960);
        QTest::newRow("inside") << QPoint(-100, -200) << QPoint(-100, -200);
        QTest::newRow("past the left") << QPoint(-5000, 0) << QPoint(360 - 720, 0);
    }
    void pan()
    {
        QFETCH(QPoint, to);
        QFETCH(QPoint, at);
        CaptureFrame f = Framed({ 360, 480 }, Picture(720, 960));
        // The picture is first fitted at 360 x 480, where it could not move at all without baring
        // the frame. Doubling it gives it room to pan.
        f.zoomBy(2); // 720 x 960 on screen
        f.panTo(to.x(), to.y());
        QCOMPARE(f.imageRect().topLeft(), at);
    }

    // Direction 1 zooms in and 2 zooms out. A plain step in is ten percent, 480 x 1.1 = 528, and a
    // fine one is one percent, 484.8 rounded to 485.
    void zoomSteps_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("fine");
        QTest::addColumn<int>("height");
        QTest::newRow("in") << 1 << false << 528;
        QTest::newRow("in fine") << 1 << true << 485;
        // The picture already just covers the frame, so shrinking it would bare the edges. The
        // working picture grows by a margin instead, and the height on screen stays at 480.
        QTest::newRow("out from a covered frame adds a margin") << 2 << false << 480;
    }
    void zoomSteps()
    {
        QFETCH(int, direction);
        QFETCH(bool, fine);
        QFETCH(int, height);
        CaptureFrame f = Framed({ 360, 480 }, Gradient(600, 800));
        // The centre is given in picture pixels and must be read before the step, to be compared
        // afterwards. Two pixels are allowed for rounding.
        const QPoint centre = f.frameCentrePoint();
        f.zoomStep(direction, fine);
        QCOMPARE(f.imageRect().height(), height);
        // The frame stays covered and its centre shows the same picture point.
        QVERIFY(f.imageRect().contains(QRect(0, 0, 360, 480)));
        if (direction == 1)
            QVERIFY((f.frameCentrePoint() - centre).manhattanLength() <= 2);
        else
            QVERIFY(f.working().width() > 600); // the margin
    }

    // Zooming out again and again never lets the picture itself grow
    // without bound: the margin stops at three times the given picture.
    void zoomOutIsBounded()
    {
        CaptureFrame f = Framed({ 360, 480 }, Picture(600, 800));
        // Each step out from a covered frame may enlarge the working picture, so 200 of them would
        // grow it without end if no limit held.
        for (int i = 0; i < 200; ++i)
            f.zoomStep(2, false);
        QVERIFY(f.working().width() <= 600 * CaptureFrame::kMaxMarginFactor);
        QVERIFY(f.working().height() <= 800 * CaptureFrame::kMaxMarginFactor);
        QVERIFY(f.imageRect().contains(QRect(0, 0, 360, 480)));
        // The centre of the margin is still the picture's centre.
        const QImage accepted = f.accept(0, 0);
        QCOMPARE(accepted.pixel(accepted.width() / 2, accepted.height() / 2), qRgb(40, 90, 160));
        // The corner lies in the margin, which is white. Together with the centre pixel this shows
        // that the margin was laid evenly around the picture.
        QCOMPARE(accepted.pixel(0, 0), qRgb(255, 255, 255));
    }

    // A mark is given in frame pixels. The zoom makes it fill the frame: 360/60 and 480/80 are
    // both 6, so the picture's height goes from 480 to 2880.
    void zoomToMarked()
    {
        CaptureFrame f = Framed({ 360, 480 }, Gradient(600, 800));
        // The width of 7 alone makes this mark too small, since 100 is high enough. A refused mark
        // must leave the picture where it was.
        QVERIFY(!f.zoomToMarked(QRect(10, 10, 7, 100)));  // too small: only dropped
        QCOMPARE(f.imageRect(), QRect(0, 0, 360, 480));
        QVERIFY(f.zoomToMarked(QRect(100, 200, 60, 80)));
        QCOMPARE(f.imageRect().height(), 480 * 6);
        // The mark's centre (130, 240 on screen: 217, 400 in the picture) is in the frame's centre.
        const QPoint c = f.frameCentrePoint();
        QVERIFY2(qAbs(c.x() - 217) <= 2 && qAbs(c.y() - 400) <= 2, qPrintable(QStringLiteral("%1,%2").arg(c.x()).arg(c.y())));
    }

    void cut_data()
    {
        QTest::addColumn<bool>("inverse");
        QTest::addColumn<QRgb>("inside");
        QTest::addColumn<QRgb>("outside");
        QTest::newRow("cut marked") << false << qRgb(255, 255, 255) << qRgb(40, 90, 160);
        QTest::newRow("cut unmarked") << true << qRgb(40, 90, 160) << qRgb(255, 255, 255);
    }
    // The mark is in frame pixels but the cut works on the picture. At scale 2 the mark (10, 20,
    // 30, 40) becomes (20, 40, 60, 80), so pixel (50, 60) lies inside it and (500, 500) outside.
    void cut()
    {
        QFETCH(bool, inverse);
        QFETCH(QRgb, inside);
        QFETCH(QRgb, outside);
        CaptureFrame f = Framed({ 360, 480 }, Picture(720, 960)); // scale 2
        // An empty mark is refused in both modes; with the inverse cut it would otherwise mean the
        // whole picture.
        QVERIFY(!f.cut(QRect(), inverse));
        QVERIFY(f.cut(QRect(10, 20, 30, 40), inverse));
        QCOMPARE(f.markInPicture(QRect(10, 20, 30, 40)), QRect(20, 40, 60, 80));
        QCOMPARE(f.working().pixel(50, 60), inside);
        QCOMPARE(f.working().pixel(500, 500), outside);
        QVERIFY(f.canUndoCut());
        QVERIFY(f.undoCut());
        QCOMPARE(f.working().pixel(50, 60), qRgb(40, 90, 160));
        // Both points are checked again, because the inverse cut changes the pixels outside the
        // mark and the plain one those inside.
        QCOMPARE(f.working().pixel(500, 500), qRgb(40, 90, 160));
        QVERIFY(!f.undoCut()); // one level
    }

    void accept_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QSize>("result");
        // QSize() is -1 x -1, so accept gets negative numbers here and must treat them as no
        // target, just like the zeros passed elsewhere.
        QTest::newRow("scale 2, no target") << QSize(720, 960) << QSize() << QSize(720, 960);
        QTest::newRow("reduced to the target") << QSize(720, 960) << QSize(354, 472) << QSize(354, 472);
        QTest::newRow("a larger target is not an enlargement") << QSize(720, 960) << QSize(800, 1000) << QSize(720, 960);
        // The frame's shape in a picture 1000 high is 750 wide, starting at (1000 - 750) / 2 =
        // 125. The first pixel's red of 31 proves that start.
        QTest::newRow("square picture: the framed part") << QSize(1000, 1000) << QSize() << QSize(750, 1000);
    }
    void accept()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, target);
        QFETCH(QSize, result);
        const CaptureFrame f = Framed({ 360, 480 }, Gradient(picture.width(), picture.height()));
        const QImage out = f.accept(target.width(), target.height());
        QCOMPARE(out.size(), result);
        QCOMPARE(out.format(), QImage::Format_RGB888);
        if (!target.isValid() && picture == QSize(1000, 1000))
            QCOMPARE(qRed(out.pixel(0, 0)), (125 / 4) & 255); // from x 125
    }

    // The angle is absolute: turning to 0 after 10 gives back the size of the unturned picture. At
    // 10 degrees the working picture is a square of the longer side, 800, and is fitted anew to
    // cover the frame at 480 x 480.
    void rotation()
    {
        CaptureFrame f = Framed({ 360, 480 }, Picture(600, 800));
        f.rotateTo(10);
        QCOMPARE(f.working().size(), QSize(800, 800));
        QCOMPARE(f.imageRect().size(), QSize(480, 480));
        f.rotateTo(0);
        QCOMPARE(f.working().size(), QSize(600, 800));
        QCOMPARE(f.imageRect().size(), QSize(360, 480));
        bool rewritten = false;
        // 190 lies past the half turn and becomes 190 - 360 = -170. The flag tells the caller that
        // the field's text has to change, and a value already in range sets it back to false.
        QCOMPARE(NormaliseRotationField(190, &rewritten), -170);
        QVERIFY(rewritten);
        QCOMPARE(NormaliseRotationField(-90, &rewritten), -90);
        QVERIFY(!rewritten);
    }

    void statusTexts()
    {
        const CaptureFrame f = Framed({ 300, 400 }, Picture(600, 800));
        QCOMPARE(f.originalSizeText(), QStringLiteral("Orginalstorlek: 600 x 800"));
        // The argument is the width in millimetres: 600 pixels over 30 mm is 600 / 30 x 25.4 = 508
        // dpi.
        QCOMPARE(f.reducedSizeText(30), QStringLiteral("Storlek: 600 x 800 (508 dpi)"));
        // 600 pixels shown in 300 is 50 percent, the inverse of scale.
        QCOMPARE(f.zoomText(), QStringLiteral("Zoom: 50%"));
    }

    // --- proportion texts -------------------------------------------------------------

    void readProportion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<double>("photoRatio");
        QTest::addColumn<double>("signatureRatio");
        // The part after the tab is the resolution: 30 mm x 300 / 25.4 = 354.3 and 40 mm gives
        // 472.4, both rounded to whole pixels.
        QTest::newRow("mm at 300 dpi") << "30:40\t300" << 1 << true << QSize(354, 472) << 0.75 << 0.0;
        QTest::newRow("the same with ;") << "30:40;300" << 1 << true << QSize(354, 472) << 0.75 << 0.0;
        QTest::newRow("decimal comma") << "30,5:40\t300" << 1 << true << QSize(360, 472) << 30.5 / 40 << 0.0;
        QTest::newRow("pixels for the signature") << "600:150\tpx" << 2 << true << QSize(600, 150) << 0.0 << 4.0;
        QTest::newRow("PX in capitals") << "600:150\tPX" << 2 << true << QSize(600, 150) << 0.0 << 4.0;
        QTest::newRow("ratio only") << "3:4" << 1 << true << QSize(0, 0) << 0.75 << 0.0;
        // An unknown unit is not an error. The ratio is taken and the target size stays 0 x 0,
        // meaning none.
        QTest::newRow("other unit: no size") << "3:4\tin" << 1 << true << QSize(0, 0) << 0.75 << 0.0;
        QTest::newRow("px not whole: refused") << "600.5:150\tpx" << 2 << false << QSize(0, 0) << 9.0 << 9.0;
        QTest::newRow("height 0: refused") << "3:0" << 1 << false << QSize(0, 0) << 9.0 << 9.0;
        QTest::newRow("height no number: refused") << "3:x" << 1 << false << QSize(0, 0) << 9.0 << 9.0;
        QTest::newRow("px height 0: refused") << "600:0\tpx" << 1 << false << QSize(0, 0) << 9.0 << 9.0;
    }
    void readProportion()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, ok);
        QFETCH(QSize, target);
        QFETCH(double, photoRatio);
        QFETCH(double, signatureRatio);
        // The odd starting values show what each path writes. Accepted text sets the ratio of its
        // own kind and clears the other to 0. Refused text leaves both ratios at 9, yet the target
        // size goes from 11 x 12 to 0 x 0 in either case unless the text gives a size.
        FrameMemory memory { 9.0, 9.0, 11, 12 };
        QString error;
        QCOMPARE(ReadProportion(text, kind, &memory, &error), ok);
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(QSize(memory.targetWidth, memory.targetHeight), target);
        QCOMPARE(memory.photoRatio, photoRatio);
        QCOMPARE(memory.signatureRatio, signatureRatio);
    }

    // Empty text is accepted and differs from a new ratio: it drops the target size but keeps the
    // 4:1 read before it, so the frame's shape survives.
    void emptyProportionKeepsRatios()
    {
        FrameMemory memory;
        QVERIFY(ReadProportion(QStringLiteral("600:150\tpx"), 2, &memory, nullptr));
        QVERIFY(ReadProportion(QString(), 2, &memory, nullptr));
        QCOMPARE(memory.signatureRatio, 4.0);
        QCOMPARE(memory.targetWidth, 0);
    }

    void crops_data()
    {
        QTest::addColumn<int>("rw");
        QTest::addColumn<int>("rh");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("crop");
        QTest::newRow("3:4 in a square") << 3 << 4 << QSize(1000, 1000) << QRect(125, 0, 750, 1000);
        QTest::newRow("4:1 in a square") << 4 << 1 << QSize(1000, 1000) << QRect(0, 375, 1000, 250);
        QTest::newRow("3:4 in a tall picture") << 3 << 4 << QSize(600, 1000) << QRect(0, 100, 600, 800);
    }
    // FitRatioInto overwrites the ratio with the largest size of that shape inside the picture,
    // and CentredRect then places it. For 3:4 in 600 x 1000 the width limits: 600 x 800, with
    // (1000 - 800) / 2 = 100 rows left above.
    void crops()
    {
        QFETCH(int, rw);
        QFETCH(int, rh);
        QFETCH(QSize, picture);
        QFETCH(QRect, crop);
        FitRatioInto(&rw, &rh, picture.width(), picture.height());
        QCOMPARE(CentredRect(picture.width(), picture.height(), rw, rh), crop);
    }

    // The result is the camera's angle less the configured one, brought back by a full turn: 0 -
    // 90 = -90 becomes 270, and 300 becomes -60. Note that 270 is left as it is.
    void cameraRotation_data()
    {
        QTest::addColumn<int>("camera");
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("rotation");
        QTest::newRow("0 - 90") << 0 << 90 << 270;
        QTest::newRow("300 - 0") << 300 << 0 << -60;
        QTest::newRow("180 - 90") << 180 << 90 << 90;
    }
    void cameraRotation()
    {
        QFETCH(int, camera);
        QFETCH(int, configured);
        QFETCH(int, rotation);
        QCOMPARE(NormaliseCameraRotation(camera, configured), rotation);
    }

    void displayTexts_data()
    {
        QTest::addColumn<QString>("proportion");
        QTest::addColumn<bool>("signature");
        QTest::addColumn<QString>("shown");
        QTest::newRow("photo default") << "" << false << "3:4";
        QTest::newRow("signature default") << "" << true << "4:1";
        // The signature flag matters for the default of an empty text; a proportion that is given
        // is shown as it stands, with its unit.
        QTest::newRow("millimetres") << "30:40\t300" << true << "30 x 40 mm  300 dpi";
        QTest::newRow("pixels") << "600:150\tpx" << true << "600 x 150 px";
        QTest::newRow("ratio") << "5:7" << false << "5:7";
    }
    void displayTexts()
    {
        QFETCH(QString, proportion);
        QFETCH(bool, signature);
        QFETCH(QString, shown);
        QCOMPARE(ProportionDisplayText(proportion, signature), shown);
    }

    // The unit codes are 0 for a ratio, 1 for millimetres and 2 for pixels. A ratio becomes
    // millimetres times ten, so 3:4 to pixels goes by way of 30 x 40 mm at 300 dpi.
    void unitConversions_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("w");
        QTest::addColumn<QString>("h");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("nw");
        QTest::addColumn<QString>("nh");
        QTest::newRow("ratio to pixels") << 0 << 2 << "3" << "4" << true << "354" << "472";
        QTest::newRow("ratio to mm") << 0 << 1 << "3" << "4" << true << "30" << "40";
        QTest::newRow("mm to ratio") << 1 << 0 << "30" << "40" << true << "3" << "4";
        // Here 5 and 8 share no factor and stay as they are; going back to a ratio is a reduction,
        // not a division by ten.
        QTest::newRow("small mm to ratio") << 1 << 0 << "5" << "8" << true << "5" << "8";
        QTest::newRow("mm to pixels") << 1 << 2 << "30" << "40" << true << "354" << "472";
        QTest::newRow("pixels to mm") << 2 << 1 << "354" << "472" << true << "30" << "40";
        // 354 and 472 share the factor 118, which leaves 3 and 4.
        QTest::newRow("pixels to ratio") << 2 << 0 << "354" << "472" << true << "3" << "4";
        QTest::newRow("pixels not whole") << 2 << 1 << "35.4" << "47" << false << "35.4" << "47";
    }
    // The conversion works in place on both fields. When it refuses, the texts must stay as typed,
    // which the row with 35.4 pixels checks.
    void unitConversions()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, w);
        QFETCH(QString, h);
        QFETCH(bool, ok);
        QFETCH(QString, nw);
        QFETCH(QString, nh);
        QString error;
        QCOMPARE(ConvertProportionValues(from, to, 300, &w, &h, &error), ok);
        QCOMPARE(w, nw);
        QCOMPARE(h, nh);
        QString a = QStringLiteral("100"), b = QStringLiteral("100");
        QVERIFY(!ConvertProportionValues(2, 1, 0, &a, &b, &error)); // a resolution of 0
    }

    // --- touch-up values --------------------------------------------------------------

    void valueFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("empty counts 0") << "" << true << 0;
        QTest::newRow("a lone minus counts 0") << "-" << true << 0;
        QTest::newRow("number") << "-12" << true << -12;
        QTest::newRow("letters") << "1a" << false << 0;
    }
    void valueFields()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // Starts at 99 so that a refused text is seen to write 0 as well, and not to leave the old
        // number.
        int v = 99;
        QCOMPARE(ValueFieldNumber(text, &v), ok);
        QCOMPARE(v, value);
        QCOMPARE(LimitValueField(70), 50);
        QCOMPARE(LimitValueField(-51), -50);
    }

    void classicIcons()
    {
        ClassicValues v;
        // Hovering "Mer rött" steps the fields; leaving takes the step out.
        Adjustment shown = StepClassicValues(7, 6, 3, &v);
        QCOMPARE(shown.red, 6);
        QCOMPARE(shown.green, -3);
        QCOMPARE(shown.blue, -3);
        // Leaving is a step with both amounts negated, so hover and leave must come in pairs for
        // the fields to return to 0.
        StepClassicValues(7, -6, -3, &v);
        QCOMPARE(v.red, 0);
        // Clicking then leaving leaves the step applied.
        StepClassicValues(7, 6, 3, &v);
        // For icon 7 this leaves the fields alone. Red goes 6 on hover, 12 with the step of the
        // click and back to 6 on leaving.
        ResetClassicValues(7, &v);
        StepClassicValues(7, 6, 3, &v);
        StepClassicValues(7, -6, -3, &v);
        QCOMPARE(v.red, 6);
        QCOMPARE(v.green, -3);
        // The reset icon renders contrast and brightness 0 and keeps the fields.
        v.contrast = 12;
        v.brightness = -7;
        shown = StepClassicValues(0, 6, 3, &v);
        QCOMPARE(shown.contrast, 0);
        QCOMPARE(shown.brightness, 0);
        QCOMPARE(v.contrast, 12);
        // Only this call clears the stored contrast. The step for icon 0 just returned an
        // adjustment with zeros as a preview.
        ResetClassicValues(0, &v);
        QCOMPARE(v.contrast, 0);
    }

    void standardValues()
    {
        StandardValues v;
        v.cyanRed = 30;
        const Adjustment a = v.adjustment();
        // One slider moves all three channels: two thirds go to red and one third is taken from
        // green and from blue, so 30 gives 20, -10 and -10 and their sum stays 0.
        QCOMPARE(a.red, 20);
        QCOMPARE(a.green, -10);
        QCOMPARE(a.blue, -10);
        QVERIFY(StepStandardValue(6, 1, &v));
        QCOMPARE(v.brightness, 1);
        QVERIFY(!StepStandardValue(5, 10, &v));
        QCOMPARE(SliderValueOf(50, 100), 0);
        // A slider value is the position less half the length, from -50 at 0 to 0 at 50.
        // KnobLeftOf goes the other way and stops at the end, so 80 lands where 50 does.
        QCOMPARE(SliderValueOf(0, 100), -50);
        QCOMPARE(KnobLeftOf(50, 100), 100);
        QCOMPARE(KnobLeftOf(80, 100), 100);
    }

    void reviewFrames_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("whole") << "" << QRect(0, 0, 360, 480);
        QTest::newRow("left") << "Half=Left\t" << QRect(0, 0, 180, 480);
        QTest::newRow("right") << "Half=Right\t" << QRect(180, 0, 180, 480);
        QTest::newRow("top") << "Half=Top\t" << QRect(0, 0, 360, 240);
        QTest::newRow("bottom") << "Half=Bottom\t" << QRect(0, 240, 360, 240);
        QTest::newRow("centre") << "Half=Center\t" << QRect(90, 120, 180, 240);
        QTest::newRow("own") << "Width=100\tHeight=50\tLeft=10\tTop=20\t" << QRect(10, 20, 100, 50);
    }
    void reviewFrames()
    {
        QFETCH(QString, record);
        QFETCH(QRect, rect);
        QCOMPARE(ReviewFrameRect(record, { 360, 480 }), rect);
        // Goes from rectangle to record and back rather than comparing texts, since the same
        // rectangle may be written in more than one form. The whole frame has the empty record.
        QCOMPARE(ReviewFrameRect(ReviewFrameRecord(rect, { 360, 480 }), { 360, 480 }), rect);
        QCOMPARE(ReviewFrameRecord(QRect(0, 0, 360, 480), { 360, 480 }), QString());
    }

    // Kind 2 asks for the signature, so the signature settings must be picked. The method 2 in the
    // result comes from the Scanner setting, not from that argument.
    void captureArgs()
    {
        CaptureSettings s;
        s.signatureMethod = CaptureMethod::Scanner;
        s.signatureTwainDriver = QStringLiteral("test:1");
        s.signatureTwainUI = false;
        s.signatureProportion = QStringLiteral("600:150\tpx");
        const CaptureRequestArgs a = CaptureArgsOf(s, 2, 100, QStringLiteral("Importera Signatur"));
        QCOMPARE(a.method, 2);
        QCOMPARE(a.sourceName, QStringLiteral("test:1"));
        QVERIFY(!a.showUI);
        QCOMPARE(a.keepMode, 100);
        QCOMPARE(a.proportion, s.signatureProportion);
        QCOMPARE(SplitLabelText(10), QStringLiteral("Dela (10/90)"));
    }
};

// Starts without a GUI application object. QImage needs none, so these tests run without a
// display.
QTEST_GUILESS_MAIN(TestCaptureFrame)
#include "test_captureframe.moc"
