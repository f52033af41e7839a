/*
 * Checks the print preview window's scaling, frame size, page sides and result codes. The sizing
 * and side tests call preparePage() on a window that is not shown and read its state back. The
 * button test goes through ShowPrintPreviewModal() instead, with a queued action that ends the
 * window from inside, and then reads LastPreviewFlags(). The expected sizes of reduced pages rest
 * on the screen size that initTestCase() sets before the tests run.
 */
#include "printing/ui/previewwindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include "foundation/tests/shots.h"

#include <QFrame>

struct PreviewWindow::Testing {
    static QPushButton* print(const PreviewWindow& window) { return window.btPrint_; }
    static QPushButton* next(const PreviewWindow& window) { return window.btNext_; }
    static QPushButton* close(const PreviewWindow& window) { return window.btClose_; }
    // The bevels after "Skriv ut" and "Nästa sida >".
    static QFrame* printBevel(const PreviewWindow& window) { return window.bevel2_; }
    static QFrame* nextBevel(const PreviewWindow& window) { return window.bevel3_; }
};

namespace {

using Preview = PreviewWindow::Testing;

// The window's ending buttons, for data rows.
enum class Ending { Print, Next, Close, FocusLost };

} // namespace

// Lets an Ending travel in a QVariant, which addColumn() and QFETCH need. The macro must stand at
// global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Ending)

class TestPreviewWindow : public QObject {
    Q_OBJECT

private slots:
    // A fixed screen size keeps the expected numbers the same on every machine, whatever display
    // the tests run on.
    void initTestCase() { SetPreviewScreenSize(QSize(1280, 1024)); }

    void fitsOrIsReduced_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<bool>("zoomBar");
        QTest::addColumn<QString>("hint");
        QTest::newRow("small page at full size") << QSize(600, 400) << QSize(600, 400) << false << "";
        // The height decides: 862 / 3508 is about 0.2457, so the width becomes 2480 * 0.2457 = 609
        // and the hint rounds to 25 %.
        QTest::newRow("A4 at 300 dpi by height") << QSize(2480, 3508) << QSize(609, 862) << true << "25 %";
        // Here the width decides: 1280 less the 86 of the frame leaves 1194. 1194 / 4000 is
        // 0.2985, which gives a height of 149 and a hint of 30 %.
        QTest::newRow("wide page by width") << QSize(4000, 500) << QSize(1194, 149) << true << "30 %";
    }

    void fitsOrIsReduced()
    {
        QFETCH(QSize, page);
        QImage image(page, QImage::Format_RGB888);
        image.fill(Qt::white);
        PreviewWindow window;
        window.preparePage(image, nullptr, true, false);
        QFETCH(QSize, shown);
        QCOMPARE(window.shownSize(), shown);
        QFETCH(bool, zoomBar);
        QCOMPARE(window.zoomBarVisible(), zoomBar);
        QFETCH(QString, hint);
        if (!hint.isEmpty())
            QCOMPARE(window.stretchHint(), hint);
        // The caller's bitmap becomes the reduced copy.
        QCOMPARE(image.size(), window.shownSize());
        // The window is the shown page plus a fixed frame, 86 wide and 114 high, whether or not
        // the page was reduced.
        QCOMPARE(window.width(), window.shownSize().width() + 86);
        QCOMPARE(window.height(), window.shownSize().height() + 114);
    }

    void fullSizeAndBackRestoreWithoutResampling()
    {
        QImage front(2480, 3508, QImage::Format_RGB888);
        front.fill(Qt::white);
        PreviewWindow window;
        window.preparePage(front, nullptr, false, false);
        // QImage shares its pixels on copying, so this copy has the same cache key as the window's
        // image for as long as neither is changed.
        const QImage fitted = window.shownImage();
        window.showFullSize(true);
        QCOMPARE(window.shownSize(), QSize(2480, 3508));
        // At full size the window does not grow with the 2480 wide page; its width stays at 1194.
        QCOMPARE(window.width(), 1280 - 86);
        window.showFullSize(false);
        // Equal cache keys mean the very same pixel data, not just equal colours. An image scaled
        // anew would have a new key, so this catches resampling on the way back.
        QCOMPARE(window.shownImage().cacheKey(), fitted.cacheKey());
        QCOMPARE(window.width(), 609 + 86);
    }

    void backSideInTheSameFrame()
    {
        QImage front(300, 200, QImage::Format_RGB888);
        front.fill(Qt::white);
        QImage back(300, 200, QImage::Format_RGB888);
        back.fill(Qt::blue);
        PreviewWindow window;
        // Passing a back side is what brings up the side bar; with nullptr it stays away, as
        // hiddenButtonsAndTheirBevels() checks. White and blue tell the two sides apart by a
        // single pixel.
        window.preparePage(front, &back, false, false);
        QVERIFY(window.sideBarVisible());
        QCOMPARE(window.shownImage().pixelColor(10, 10), QColor(Qt::white));
        window.showBack(true);
        QCOMPARE(window.shownImage().pixelColor(10, 10), QColor(Qt::blue));
        QCOMPARE(window.shownSize(), QSize(300, 200));
        window.showBack(false);
        QCOMPARE(window.shownImage().pixelColor(10, 10), QColor(Qt::white));
    }

    void buttonsEndWithTheirResults_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("next");
        QTest::newRow("print") << Ending::Print << 6 << true << false;
        QTest::newRow("next page") << Ending::Next << 4 << false << true;
        QTest::newRow("close") << Ending::Close << 2 << false << false;
        QTest::newRow("focus lost") << Ending::FocusLost << 2 << false << false;
    }

    void buttonsEndWithTheirResults()
    {
        QFETCH(Ending, ending);
        QImage page(300, 200, QImage::Format_RGB888);
        page.fill(Qt::white);
        // Must be queued before the modal call below, which does not return until the window ends.
        // The zero timer then fires inside the window's own event loop, where the window is the
        // active modal widget.
        QTimer::singleShot(0, this, [ending] {
            auto* window = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
            QVERIFY(window);
            QCOMPARE(Preview::print(*window)->isHidden(), false);
            QCOMPARE(Preview::next(*window)->isHidden(), false);
            switch (ending) {
            case Ending::FocusLost: {
                // Sending the event directly stands in for another window taking the focus, which
                // a test cannot rely on the desktop to do. It must end the window with the same
                // result as Close.
                QEvent deactivate(QEvent::WindowDeactivate);
                QApplication::sendEvent(window, &deactivate);
                break;
            }
            case Ending::Print:
                Preview::print(*window)->click();
                break;
            case Ending::Next:
                Preview::next(*window)->click();
                break;
            case Ending::Close:
                Preview::close(*window)->click();
                break;
            }
        });
        QFETCH(int, result);
        QCOMPARE(ShowPrintPreviewModal(page, true, true), result);
        QFETCH(bool, print);
        // The flags are read after the window has gone, so they must outlive it. Close and a lost
        // focus leave both false.
        QCOMPARE(LastPreviewFlags().printChosen, print);
        QFETCH(bool, next);
        QCOMPARE(LastPreviewFlags().nextChosen, next);
    }

    void hiddenButtonsAndTheirBevels()
    {
        QImage page(300, 200, QImage::Format_RGB888);
        PreviewWindow window;
        window.preparePage(page, nullptr, false, false);
        const std::pair<const QWidget*, const char*> hidden[]
            = { { Preview::print(window), "btPrint" }, { Preview::printBevel(window), "Bevel2" },
                  { Preview::next(window), "btNext" }, { Preview::nextBevel(window), "Bevel3" } };
        for (const auto& [widget, name] : hidden) {
            // isHidden() is used since the window itself is never shown: isVisible() would be
            // false for every child, while isHidden() tells which ones were hidden on purpose. The
            // name is printed on failure to show which widget it was.
            QVERIFY2(widget->isHidden(), name);
            // The translation addresses them by these component names.
            QCOMPARE(widget->objectName(), QLatin1String(name));
        }
        QCOMPARE(Preview::close(window)->objectName(), QStringLiteral("btClose"));
        QVERIFY(!window.sideBarVisible());
    }

    void screenshot()
    {
        QImage page(400, 260, QImage::Format_RGB888);
        page.fill(QColor(230, 240, 255));
        QImage back(400, 260, QImage::Format_RGB888);
        back.fill(QColor(255, 240, 230));
        PreviewWindow window;
        window.preparePage(page, &back, true, true);
        window.show();
        // Waits until the window is on screen, so that the picture is taken of the finished
        // layout.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SaveShot(window.grab(), QStringLiteral("preview-window.png"));
    }
};

QTEST_MAIN(TestPreviewWindow)
#include "test_previewwindow.moc"
