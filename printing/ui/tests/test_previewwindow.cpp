#include "printing/ui/previewwindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include "foundation/tests/shots.h"

class TestPreviewWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetPreviewScreenSize(QSize(1280, 1024)); }

    void fitsOrIsReduced_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<bool>("zoomBar");
        QTest::addColumn<QString>("hint");
        QTest::newRow("small page at full size") << QSize(600, 400) << QSize(600, 400) << false << "";
        QTest::newRow("A4 at 300 dpi by height") << QSize(2480, 3508) << QSize(609, 862) << true << "25 %";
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
        QCOMPARE(window.width(), window.shownSize().width() + 86);
        QCOMPARE(window.height(), window.shownSize().height() + 114);
    }

    void fullSizeAndBackRestoreWithoutResampling()
    {
        QImage front(2480, 3508, QImage::Format_RGB888);
        front.fill(Qt::white);
        PreviewWindow window;
        window.preparePage(front, nullptr, false, false);
        const QImage fitted = window.shownImage();
        window.showFullSize(true);
        QCOMPARE(window.shownSize(), QSize(2480, 3508));
        QCOMPARE(window.width(), 1280 - 86);
        window.showFullSize(false);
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
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("next");
        QTest::newRow("print") << "btPrint" << 6 << true << false;
        QTest::newRow("next page") << "btNext" << 4 << false << true;
        QTest::newRow("close") << "btClose" << 2 << false << false;
        QTest::newRow("focus lost") << "" << 2 << false << false;
    }

    void buttonsEndWithTheirResults()
    {
        QFETCH(QString, button);
        QImage page(300, 200, QImage::Format_RGB888);
        page.fill(Qt::white);
        QTimer::singleShot(0, this, [button] {
            auto* window = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
            QVERIFY(window);
            QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btPrint"))->isHidden(), false);
            QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btNext"))->isHidden(), false);
            if (button.isEmpty()) {
                QEvent deactivate(QEvent::WindowDeactivate);
                QApplication::sendEvent(window, &deactivate);
            } else {
                window->findChild<QPushButton*>(button)->click();
            }
        });
        QFETCH(int, result);
        QCOMPARE(ShowPrintPreviewModal(page, true, true), result);
        QFETCH(bool, print);
        QCOMPARE(LastPreviewFlags().printChosen, print);
        QFETCH(bool, next);
        QCOMPARE(LastPreviewFlags().nextChosen, next);
    }

    void hiddenButtonsAndTheirBevels()
    {
        QImage page(300, 200, QImage::Format_RGB888);
        PreviewWindow window;
        window.preparePage(page, nullptr, false, false);
        for (const char* name : { "btPrint", "Bevel2", "btNext", "Bevel3" })
            QVERIFY2(window.findChild<QWidget*>(QLatin1String(name))->isHidden(), name);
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
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SaveShot(window.grab(), QStringLiteral("preview-window.png"));
    }
};

QTEST_MAIN(TestPreviewWindow)
#include "test_previewwindow.moc"
