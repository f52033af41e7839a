// The card shows what the layout prints, while objects are dragged and after
// every edit: each picture of the canvas is compared with the same state drawn
// by a canvas that has drawn nothing before, so no kept picture may go stale.
#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "editor/designcontroller.h"
#include "editor/ui/designcanvas.h"
#include "foundation/prompt.h"
#include "foundation/tests/shots.h"
#include "layout/layoutfile.h"
#include "layout/standardlayouts.h"
#include "printing/layoutreader.h"

namespace {

QImage pictureOf(DesignCanvas& canvas)
{
    QImage image(canvas.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    canvas.render(&image);
    return image;
}

// The same state drawn from the records by a canvas of its own, as if no
// drag were going on (a drag draws its own way).
QImage drawnAfresh(const DesignController& controller)
{
    DesignController still = controller;
    still.selection().dragging = false;
    DesignCanvas fresh(&still);
    return pictureOf(fresh);
}

// A card with overlapping objects, so that the stacking order shows.
const QString kCard
    = QStringLiteral("typcsz\twid60\thei40\r\n"
                     "typshp\tlft2\ttop2\twid30\thei20\tbcl16711680\tpcl0\tpsz0,5\tknd0\r\n"
                     "typftx\tlft4\ttop6\twid40\thei8\tfnmArial\tfsz14\tfst1\tcol32768\tdatBesökare\r\n"
                     "typshp\tlft14\ttop10\twid24\thei16\tbcl255\tpcl0\tpsz0,25\tknd1\r\n"
                     "typshp\tlft30\ttop24\twid20\thei10\tbcl65280\tpcl-1\tknd0\r\n");
// A picture that is turned grey over what lies beneath it, under a text.
const QString kEffects
    = QStringLiteral("typcsz\twid60\thei40\r\n"
                     "typshp\tlft0\ttop0\twid40\thei30\tbcl16711680\tpcl-1\tknd0\r\n"
                     "typfim\tlft5\ttop5\twid20\thei20\ttrp1\tImFx=GrayScale\tdatram.bmp\r\n"
                     "typftx\tlft2\ttop12\twid50\thei8\tfnmArial\tfsz14\tfst1\tcol255\tdatÖverst\r\n"
                     "typshp\tlft20\ttop20\twid30\thei15\tbcl65535\tpcl0\tknd1\r\n");
// Template positions, numbered in drawing order across the sheet.
const QString kPositions = QStringLiteral("typcsz\twid120\thei60\r\n"
                                          "typcrd\tlft2\ttop2\twid50\thei25\tang0\r\n"
                                          "typshp\tlft10\ttop10\twid40\thei20\tbcl65280\tpcl0\tknd0\r\n"
                                          "typcrd\tlft60\ttop2\twid50\thei25\tang0\r\n"
                                          "typcrd\tlft2\ttop30\twid50\thei25\ttpeb\r\n");

} // namespace

class TestDesignCanvas : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Prompt::install(&prompter_); }
    void init();
    void dragShowsWhatPrints_data();
    void dragShowsWhatPrints();
    void editsShowAtOnce();
    void standardBadgeShowsItsBarcode();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    ScriptedPrompter prompter_;
};

void TestDesignCanvas::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    SetEngineFolder(dir_->path() + QLatin1Char('/'));
    QImage frame(40, 40, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter(&frame).fillRect(10, 10, 20, 20, Qt::red);
    QVERIFY(frame.save(dir_->filePath(QStringLiteral("ram.bmp"))));
}

void TestDesignCanvas::dragShowsWhatPrints_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("step");
    // Steps of whole millimetre tenths at the zoom (an even number of pixels
    // at 100 %, four at 200 %), where the records' millimetres land exactly on
    // the pixels the drag showed.
    QTest::newRow("every object") << kCard << QList<int> { 0, 1, 2, 3 } << 100 << QPoint(8, 4);
    QTest::newRow("one in the middle of the stack") << kCard << QList<int> { 1 } << 100 << QPoint(12, -4);
    QTest::newRow("the bottom and one above the rest")
        << kCard << QList<int> { 0, 2 } << 200 << QPoint(-8, 24);
    QTest::newRow("the top") << kCard << QList<int> { 3 } << 100 << QPoint(-40, -32);
    QTest::newRow("a text over a picture with effects")
        << kEffects << QList<int> { 2 } << 100 << QPoint(16, 8);
    QTest::newRow("a picture with effects") << kEffects << QList<int> { 1 } << 100 << QPoint(20, 12);
    QTest::newRow("the shape under a picture with effects")
        << kEffects << QList<int> { 0 } << 100 << QPoint(24, 20);
    QTest::newRow("a template position") << kPositions << QList<int> { 2 } << 100 << QPoint(-8, 100);
    QTest::newRow("every template position") << kPositions << QList<int> { 0, 2, 3 } << 100 << QPoint(4, 4);
}

void TestDesignCanvas::dragShowsWhatPrints()
{
    QFETCH(QString, layout);
    QFETCH(QList<int>, selected);
    QFETCH(int, zoom);
    QFETCH(QPoint, step);
    DesignController c;
    c.setDocument(DesignDocument(Layout::fromText(layout, LayoutFileKind::Card)), DesignKind::Card);
    c.setZoom(zoom);
    c.setGrid(0, 0);
    c.setDirectMove(true);
    for (const int i : selected)
        AddToSelection(c.selection(), c.document(), c.document().at(i).id);
    DesignCanvas canvas(&c);
    canvas.updateSize();
    const QImage before = pictureOf(canvas);
    QCOMPARE(before, drawnAfresh(c));

    const qint64 first = c.document().at(selected.first()).id;
    const QRect start = c.document().find(first)->rect;
    // A press inside frame 0, away from its handles, then the drag in two steps.
    const QPoint press = c.selection().frames[0].rect.topLeft() + QPoint(7, 7);
    QVERIFY(c.frameAt(press) >= 0);
    c.mousePress(press, Qt::LeftButton, Qt::NoModifier);
    for (const QPoint& at : { press + step / 2, press + step }) {
        c.mouseMove(at, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(c.selection().dragging);
        const QImage during = pictureOf(canvas);
        QCOMPARE(during, drawnAfresh(c));
        QVERIFY(SaveShot(during,
            QStringLiteral("designer-drag-%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));
    }
    QCOMPARE(c.document().find(first)->rect.topLeft(), start.topLeft() + step);
    QVERIFY(pictureOf(canvas) != before);
    c.mouseRelease(press + step, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!c.selection().dragging);
    QCOMPARE(pictureOf(canvas), drawnAfresh(c));
    // The undo puts everything back where it was.
    QVERIFY(c.undo());
    QCOMPARE(pictureOf(canvas), before);
}

void TestDesignCanvas::editsShowAtOnce()
{
    // One canvas through a series of edits; after each its picture is the
    // one a new canvas draws from the records.
    DesignController c;
    c.setDocument(DesignDocument(Layout::fromText(kCard, LayoutFileKind::Card)), DesignKind::Card);
    c.setGrid(0, 0);
    DesignCanvas canvas(&c);
    canvas.updateSize();
    QImage last = pictureOf(canvas);
    QCOMPARE(last, drawnAfresh(c));
    const auto changedAndFresh = [&](const char* what) {
        const QImage now = pictureOf(canvas);
        QVERIFY2(now != last, what);
        QVERIFY2(now == drawnAfresh(c), what);
        last = now;
    };
    // A record changed as a property page does, its rectangle kept.
    const qint64 ellipse = c.document().at(2).id;
    LayoutObject object = c.document().find(ellipse)->object;
    LayoutLine line = object.line();
    line.set(QStringLiteral("bcl"), QStringLiteral("65535"));
    c.document().setLine(ellipse, line, true);
    changedAndFresh("a colour");
    // The arrow keys on the selected text.
    AddToSelection(c.selection(), c.document(), c.document().at(1).id);
    QVERIFY(c.keyPress(Qt::Key_Right, Qt::NoModifier));
    changedAndFresh("a key move");
    // The stacking order: the text to the back.
    c.stackSelection(1, false);
    changedAndFresh("the stacking order");
    // A rubber band over the card changes only the marks.
    ClearSelection(c.selection());
    c.mousePress(QPoint(230, 150), Qt::LeftButton, Qt::NoModifier);
    c.mouseMove(QPoint(100, 20), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(c.rubberBand());
    changedAndFresh("a rubber band");
    c.mouseRelease(QPoint(100, 20), Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!c.selection().isEmpty());
    changedAndFresh("the band's selection");
    // Deleted, undone, zoomed.
    prompter_.setNextAnswer(IDYES);
    QVERIFY(c.deleteSelection());
    changedAndFresh("a delete");
    QVERIFY(c.undo());
    changedAndFresh("the undo");
    c.setZoom(300);
    canvas.updateSize();
    QCOMPARE(canvas.size(), QSize(720, 480));
    changedAndFresh("the zoom");
    // A new object while it waits to be placed is not drawn; once the mouse
    // moves over the card it is.
    ClearSelection(c.selection());
    c.chooseTool(ShapeTool);
    QVERIFY(c.placing());
    QCOMPARE(pictureOf(canvas), drawnAfresh(c));
    c.mouseMove(QPoint(400, 300), Qt::NoButton, Qt::NoModifier);
    QVERIFY(c.placingShown());
    changedAndFresh("the new shape");
}

void TestDesignCanvas::standardBadgeShowsItsBarcode()
{
    // The badge a new installation starts with shows its barcode on the
    // card, drawn from the test data as every barcode in the designer.
    const StandardLayout* badge = FindStandardLayout(QStringLiteral("standard.vmb"));
    QVERIFY(badge);
    const QString file = dir_->filePath(QStringLiteral("standard.vmb"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(StandardLayoutBytes(*badge));
    }
    Layout layout;
    QString error;
    QVERIFY2(ReadLayoutFile(file, &layout, nullptr, &error), qPrintable(error));
    DesignController c;
    c.setDocument(DesignDocument(layout), DesignKind::Card);
    c.setZoom(400);
    DesignCanvas canvas(&c);
    canvas.updateSize();
    const QImage card = pictureOf(canvas);
    const QString png = dir_->filePath(QStringLiteral("badge.png"));
    QVERIFY(card.save(png));
    QVERIFY(SaveShot(card, QStringLiteral("designer-standard-badge.png")));
    QProcess decoder;
    decoder.start(QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), png });
    QVERIFY(decoder.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(decoder.readAllStandardOutput()).trimmed(), QStringLiteral("00000000"));
}

QTEST_MAIN(TestDesignCanvas)
#include "test_designcanvas.moc"
