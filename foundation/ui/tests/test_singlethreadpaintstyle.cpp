// The application style that paints on the calling thread: its scroll bars
// and tool bars look exactly as the style it stands over draws them, whatever
// part of them is repainted, and a kept scroll bar picture is copied without
// any fill going to the global thread pool; its kept item texts are drawn
// exactly as the painter draws them, and anew when a text or font changes.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <QToolBar>

#include <atomic>
#include <memory>
#include <thread>

#include "foundation/ui/singlethreadpaintstyle.h"

namespace {

// The widget rendered into an image of the size given, over a filled
// background, for the region (the whole widget when empty).
QImage rendered(QWidget& widget, const QRegion& region)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(QColor(200, 30, 90));
    widget.render(&image, QPoint(), region.isEmpty() ? QRegion(widget.rect()) : region);
    return image;
}

std::unique_ptr<QScrollBar> scrollBar(Qt::Orientation orientation, const QSize& size, int maximum, int page, int value,
    bool enabled)
{
    auto bar = std::make_unique<QScrollBar>(orientation);
    bar->resize(size);
    bar->setRange(0, maximum);
    bar->setPageStep(page);
    bar->setValue(value);
    bar->setEnabled(enabled);
    return bar;
}

// Runs paint with every thread of the global pool held; true when it
// finished without the pool (a fill handed to it waits for the watchdog).
bool paintsWithoutThePool(const std::function<void()>& paint)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore started, gate, painted;
    pool->start([&] {
        started.release();
        gate.acquire();
    });
    started.acquire();
    std::atomic<bool> waited = false;
    std::thread watchdog([&] {
        if (!painted.tryAcquire(1, 5000))
            waited = true;
        gate.release();
    });
    paint();
    painted.release();
    watchdog.join();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    return !waited;
}

} // namespace

class TestSingleThreadPaintStyle : public QObject {
    Q_OBJECT

private slots:
    void scrollBarSamePixels_data();
    void scrollBarSamePixels();
    void toolBarSamePixels_data();
    void toolBarSamePixels();
    void itemTextSamePixels_data();
    void itemTextSamePixels();
    void headerDrawnAnewWhenChanged();
    void tableCellsSamePixels_data();
    void tableCellsSamePixels();
    void keptScrollBarNeedsNoPool();
    void toolBarInPartsNeedsNoPool();
};

void TestSingleThreadPaintStyle::scrollBarSamePixels_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QRegion>("region");
    QTest::newRow("a list's tall bar at the top") << int(Qt::Vertical) << QSize(14, 598) << 168 << 0 << true << QRegion();
    QTest::newRow("scrolled down") << int(Qt::Vertical) << QSize(14, 598) << 168 << 55 << true << QRegion();
    QTest::newRow("at the end, disabled") << int(Qt::Vertical) << QSize(14, 598) << 168 << 168 << false << QRegion();
    QTest::newRow("a wide bar") << int(Qt::Horizontal) << QSize(958, 14) << 14 << 7 << true << QRegion();
    QTest::newRow("two parts repainted") << int(Qt::Vertical) << QSize(14, 598) << 168 << 20 << true
                                         << (QRegion(0, 0, 14, 100) + QRegion(0, 300, 14, 298));
    QTest::newRow("part of a wide bar") << int(Qt::Horizontal) << QSize(958, 14) << 14 << 3 << true
                                        << (QRegion(0, 0, 200, 14) + QRegion(600, 2, 300, 10));
}

void TestSingleThreadPaintStyle::scrollBarSamePixels()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    QFETCH(QRegion, region);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    SingleThreadPaintStyle style;
    const auto own = scrollBar(Qt::Orientation(orientation), size, maximum, 32, value, enabled);
    const auto kept = scrollBar(Qt::Orientation(orientation), size, maximum, 32, value, enabled);
    own->setStyle(plain.get());
    kept->setStyle(&style);
    const QImage expected = rendered(*own, region);
    QCOMPARE(rendered(*kept, region), expected); // drawn and kept
    QCOMPARE(style.keptPictures(), 1);
    QCOMPARE(rendered(*kept, region), expected); // the kept picture
    QCOMPARE(style.keptPictures(), 1);
    // Another state is drawn anew and kept beside it.
    own->setValue(value == maximum ? 0 : maximum);
    kept->setValue(value == maximum ? 0 : maximum);
    QCOMPARE(rendered(*kept, region), rendered(*own, region));
    QCOMPARE(style.keptPictures(), 2);
}

void TestSingleThreadPaintStyle::toolBarSamePixels_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRegion>("region");
    QTest::newRow("a few buttons repainted") << int(Qt::Horizontal)
                                             << (QRegion(4, 2, 45, 20) + QRegion(60, 2, 30, 20) + QRegion(120, 0, 80, 24));
    QTest::newRow("the whole bar") << int(Qt::Horizontal) << QRegion();
    QTest::newRow("a tall bar") << int(Qt::Vertical) << QRegion();
    QTest::newRow("a tall bar in parts") << int(Qt::Vertical) << (QRegion(0, 0, 30, 150) + QRegion(0, 200, 30, 190));
}

void TestSingleThreadPaintStyle::toolBarSamePixels()
{
    QFETCH(int, orientation);
    QFETCH(QRegion, region);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    SingleThreadPaintStyle style;
    const auto bar = [&](QMainWindow& window, QStyle* with) {
        QToolBar* tools = window.addToolBar(QStringLiteral("Verktyg"));
        tools->setOrientation(Qt::Orientation(orientation));
        for (const char* text : { "Ny", "Ändra", "Skriv ut" })
            tools->addAction(QString::fromUtf8(text));
        tools->setStyle(with);
        tools->resize(orientation == Qt::Horizontal ? QSize(400, 28) : QSize(30, 400));
        return tools;
    };
    QMainWindow ownWindow, tiledWindow;
    QToolBar* own = bar(ownWindow, plain.get());
    QToolBar* tiled = bar(tiledWindow, &style);
    QCOMPARE(rendered(*tiled, region), rendered(*own, region));
}

void TestSingleThreadPaintStyle::itemTextSamePixels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<bool>("kept");
    const int centred = Qt::AlignCenter;
    const int leftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("a centred title") << QStringLiteral("Efternamn") << 12 << false << QRect(10, 3, 91, 18) << centred
                                     << QPointF() << true;
    QTest::newRow("an even width, bold") << QStringLiteral("Företag") << 12 << true << QRect(4, 4, 80, 17) << centred
                                         << QPointF() << true;
    QTest::newRow("a row number at the right")
        << QStringLiteral("1287") << 11 << false << QRect(0, 2, 29, 19) << int(Qt::AlignRight | Qt::AlignVCenter)
        << QPointF(3, 5) << true;
    QTest::newRow("left, on a moved painter") << QStringLiteral("Incheckad") << 13 << false << QRect(2, 1, 120, 23)
                                               << leftMiddle << QPointF(17, 9) << true;
    QTest::newRow("on a fractional offset") << QStringLiteral("Besökare") << 12 << false << QRect(2, 1, 97, 21)
                                             << centred << QPointF(0.5, 0.25) << true;
    QTest::newRow("at the bottom, trailing space") << QStringLiteral("Mottagare ") << 12 << false << QRect(1, 1, 101, 30)
                                                    << int(Qt::AlignHCenter | Qt::AlignBottom) << QPointF() << true;
    QTest::newRow("at the top left") << QStringLiteral("Åäö ÉÜ") << 14 << false << QRect(0, 0, 60, 30) << 0 << QPointF()
                                     << true;
    QTest::newRow("too wide: clipped") << QStringLiteral("Telefonnummer till mottagaren") << 12 << false
                                       << QRect(5, 2, 70, 14) << centred << QPointF() << true;
    QTest::newRow("too wide, not clipped") << QStringLiteral("Telefonnummer till mottagaren") << 12 << false
                                           << QRect(5, 2, 70, 14) << int(leftMiddle | Qt::TextDontClip) << QPointF()
                                           << true;
    QTest::newRow("a tab caption") << QStringLiteral("Dagens") << 12 << false << QRect(6, 4, 64, 20)
                                   << int(Qt::AlignCenter | Qt::TextShowMnemonic) << QPointF() << true;
    QTest::newRow("a label's value") << QStringLiteral("Anna Lindqvist") << 12 << false << QRect(0, 2, 193, 14)
                                     << int(leftMiddle | Qt::TextExpandTabs | Qt::TextForceLeftToRight) << QPointF(75, 33)
                                     << true;
    QTest::newRow("right to left: laid out each time")
        << QStringLiteral("Besökare") << 12 << false << QRect(2, 1, 97, 21)
        << int(leftMiddle | Qt::TextForceRightToLeft) << QPointF() << false;
    QTest::newRow("a tab: laid out each time") << QStringLiteral("Namn\tFöretag") << 12 << false << QRect(2, 1, 150, 21)
                                              << int(leftMiddle | Qt::TextExpandTabs) << QPointF() << false;
    QTest::newRow("a mnemonic: laid out each time") << QStringLiteral("&Arkiv") << 12 << false << QRect(6, 4, 64, 20)
                                                   << int(Qt::AlignCenter | Qt::TextShowMnemonic) << QPointF() << false;
    QTest::newRow("two lines: laid out each time") << QStringLiteral("Skriv\nut") << 12 << false << QRect(6, 2, 64, 34)
                                                  << centred << QPointF() << false;
    QTest::newRow("wrapped: laid out each time") << QStringLiteral("Senast inloggad användare") << 12 << false
                                                << QRect(2, 2, 90, 34) << int(leftMiddle | Qt::TextWordWrap) << QPointF()
                                                << false;
}

void TestSingleThreadPaintStyle::itemTextSamePixels()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QRect, rect);
    QFETCH(int, flags);
    QFETCH(QPointF, offset);
    QFETCH(bool, kept);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    SingleThreadPaintStyle style;
    if (style.baseStyle()->name() != QLatin1String("fusion"))
        QSKIP("the application's style is not the fusion style");
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    const QPalette palette = QApplication::palette();
    const auto drawn = [&](const QStyle& by) {
        QImage image(160, 48, QImage::Format_RGB32);
        image.fill(QColor(230, 235, 240));
        QPainter painter(&image);
        painter.setFont(font);
        painter.translate(offset);
        by.drawItemText(&painter, rect, flags, palette, true, text, QPalette::ButtonText);
        return image;
    };
    const QImage expected = drawn(*plain);
    QCOMPARE(drawn(style), expected); // laid out (and kept)
    QCOMPARE(style.keptTexts(), kept ? 1 : 0);
    QCOMPARE(drawn(style), expected); // from the kept layout
    QCOMPARE(style.keptTexts(), kept ? 1 : 0);
}

void TestSingleThreadPaintStyle::headerDrawnAnewWhenChanged()
{
    // A list's titles: the same pixels as the plain style's after a title, the
    // header's font and the sorted column change.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    SingleThreadPaintStyle style;
    if (style.baseStyle()->name() != QLatin1String("fusion"))
        QSKIP("the application's style is not the fusion style");
    QStandardItemModel model(3, 4);
    model.setHorizontalHeaderLabels({ QStringLiteral("ID"), QStringLiteral("Efternamn"), QStringLiteral("Förnamn"),
        QStringLiteral("Företag") });
    QHeaderView own(Qt::Horizontal), kept(Qt::Horizontal);
    for (QHeaderView* header : { &own, &kept }) {
        header->setModel(&model);
        header->setStyle(header == &own ? plain.get() : &style);
        header->resize(400, 24);
        header->resizeSection(1, 130);
    }
    const auto same = [&](const char* step) {
        const QImage expected = rendered(own, QRegion());
        QVERIFY2(rendered(kept, QRegion()) == expected, step);
        QVERIFY2(rendered(kept, QRegion()) == expected, step);
    };
    same("the first paint");
    QCOMPARE(style.keptTexts(), 4);
    model.setHeaderData(2, Qt::Horizontal, QStringLiteral("Tilltalsnamn"));
    same("a title changed");
    QCOMPARE(style.keptTexts(), 5);
    QFont larger = kept.font();
    larger.setPixelSize(17);
    own.setFont(larger);
    kept.setFont(larger);
    same("a larger font");
    QCOMPARE(style.keptTexts(), 9);
    for (QHeaderView* header : { &own, &kept }) {
        header->setSortIndicatorShown(true);
        header->setSortIndicator(1, Qt::DescendingOrder);
    }
    same("a column sorted");
}

// A table's cells look as the style under it draws them: the row panels it
// leaves out (cells neither selected nor of an alternate row) are none.
void TestSingleThreadPaintStyle::tableCellsSamePixels_data()
{
    QTest::addColumn<bool>("alternating");
    QTest::addColumn<int>("selectedRow"); // -1: none
    QTest::addColumn<bool>("wholeRows");
    QTest::newRow("plain rows") << false << -1 << true;
    QTest::newRow("a row selected") << false << 2 << true;
    QTest::newRow("a cell selected") << false << 3 << false;
    QTest::newRow("alternating rows") << true << -1 << true;
    QTest::newRow("alternating rows, one selected") << true << 1 << true;
}

void TestSingleThreadPaintStyle::tableCellsSamePixels()
{
    QFETCH(bool, alternating);
    QFETCH(int, selectedRow);
    QFETCH(bool, wholeRows);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    SingleThreadPaintStyle style;
    QStandardItemModel model(8, 4);
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("Åkesson %1:%2").arg(r).arg(c)));
    }
    const auto table = [&](QStyle* with) {
        auto view = std::make_unique<QTableView>();
        view->setStyle(with);
        view->setModel(&model);
        view->setAlternatingRowColors(alternating);
        view->setSelectionBehavior(wholeRows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        if (selectedRow >= 0)
            view->selectionModel()->select(model.index(selectedRow, 1),
                wholeRows ? QItemSelectionModel::Select | QItemSelectionModel::Rows : QItemSelectionModel::Select);
        view->resize(420, 240);
        return view;
    };
    const auto own = table(plain.get());
    const auto lean = table(&style);
    QCOMPARE(rendered(*lean, QRegion()), rendered(*own, QRegion()));
}

void TestSingleThreadPaintStyle::keptScrollBarNeedsNoPool()
{
    SingleThreadPaintStyle style;
    const auto bar = scrollBar(Qt::Vertical, QSize(14, 598), 168, 32, 40, true);
    bar->setStyle(&style);
    QImage image(bar->size(), QImage::Format_RGB32);
    bar->render(&image); // drawn once and kept
    QVERIFY(paintsWithoutThePool([&] { bar->render(&image); }));
    QCOMPARE(style.keptPictures(), 1);
}

void TestSingleThreadPaintStyle::toolBarInPartsNeedsNoPool()
{
    // The buttons of a main window's tool bar whose state changed: several
    // rectangles side by side, together more rows of spans than the engine
    // fills alone.
    SingleThreadPaintStyle style;
    QMainWindow window;
    QToolBar* tools = window.addToolBar(QStringLiteral("Verktyg"));
    tools->setStyle(&style);
    tools->resize(600, 57);
    QRegion buttons;
    for (int x = 4; x < 500; x += 80)
        buttons += QRegion(x, 4, 60, 49);
    QImage image(tools->size(), QImage::Format_RGB32);
    QVERIFY(paintsWithoutThePool([&] { tools->render(&image, QPoint(), buttons); }));
}

QTEST_MAIN(TestSingleThreadPaintStyle)
#include "test_singlethreadpaintstyle.moc"
