/*
 * Checks the column arithmetic in FieldGrid and the dialog where fields are dragged into a new
 * order. The arithmetic is tested with plain numbers, the dialog with real panels whose pixel
 * positions are compared. A tab-separated list of names, with optional captions after "=", goes in
 * through setFields() or EditFieldArrangement() and comes back as names alone. The pixel tests fix
 * the scroll box size, show the window and then call build() before they look at any panel.
 */
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <functional>

#include "foundation/ui/tests/dialogtesting.h"
#include "records/fieldgrid.h"
#include "records/ui/fieldarrangement.h"

ZZ_DIALOG_TESTING(TdlgFieldLayout)

class TestFieldArrangement : public QObject {
    Q_OBJECT
private slots:
    void columns_data();
    void columns();
    void standardGrid_data();
    void standardGrid();
    void widths();
    void dragReorders();
    void captionsStayAndOkReturnsNames();
    void cancelKeepsValues();

private:
    void drag(QFrame* panel, const QPoint& to);
};

// A panel takes 44 pixels in height: 7 * 44 = 308 just fits one column, while 300 holds 6 rows and
// needs two. At 100 pixels 2 rows fit, which would mean 5 columns for 10 fields, but the result
// stops at 4. A choice other than 0 is returned as it is, and no fields still give 1.
void TestFieldArrangement::columns_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("columns");
    QTest::newRow("7 fields in 300 px") << 0 << 7 << 300 << 2;
    QTest::newRow("10 fields in 100 px") << 0 << 10 << 100 << 4;
    QTest::newRow("exactly fits one") << 0 << 7 << 308 << 1;
    QTest::newRow("chosen") << 3 << 1 << 1000 << 3;
    QTest::newRow("none") << 0 << 0 << 10 << 1;
}

void TestFieldArrangement::columns()
{
    QFETCH(int, choice);
    QFETCH(int, fields);
    QFETCH(int, height);
    QFETCH(int, columns);
    QCOMPARE(FieldGrid::ArrangementColumns(choice, fields, height), columns);
}

void TestFieldArrangement::standardGrid_data()
{
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("columnWidth");
    // The expected widths agree with (width - 20) / columns - 4: 580 / 2 - 4 = 286 here, and 980 /
    // 4 - 4 = 241 for four columns.
    QTest::newRow("10 fields, 300 high") << 10 << 600 << 300 << 2 << 286;
    QTest::newRow("too narrow for two") << 10 << 200 << 300 << 1 << 176;
    QTest::newRow("four columns") << 40 << 1000 << 300 << 4 << 241;
}

void TestFieldArrangement::standardGrid()
{
    QFETCH(int, fields);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, columns);
    QFETCH(int, columnWidth);
    const int c = FieldGrid::StandardColumns(0, fields, width, height, 100);
    QCOMPARE(c, columns);
    QCOMPARE(FieldGrid::StandardColumnWidth(width, c), columnWidth);
    // Column 1 starts 8 pixels after the end of the first column, so a width of 286 puts it at
    // 294.
    QCOMPARE(FieldGrid::StandardLeft(1, columnWidth), columnWidth + 8);
}

void TestFieldArrangement::widths()
{
    TdlgFieldLayout dialog;
    UiOf(dialog).ScrollBox1->setFixedSize(308, 300);
    UiOf(dialog).cbFieldLayout->setCurrentIndex(2);
    dialog.setFields("enamn\tfnamn\tforetag");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.build();
    for (QFrame* panel : dialog.placeholders()) {
        QCOMPARE(panel->width(), 142);
        QCOMPARE(panel->findChild<QLineEdit*>()->width(), 134);
    }
    // Panels fill row by row: with two columns the third one starts the second row, 44 pixels
    // down.
    QCOMPARE(dialog.placeholders().at(2)->pos(), QPoint(0, 44));
}

void TestFieldArrangement::drag(QFrame* panel, const QPoint& to)
{
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
    // The position is relative to the panel, so its own place is subtracted and the grab point (5,
    // 5) added; the panel's corner then lands on the target. For a panel at y 88 and a target of
    // -10 the local y is -93. The left button is passed as held, which makes the move a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to - panel->pos() + QPoint(5, 5)), panel->mapToGlobal(QPointF(5, 5)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(5, 5));
}

void TestFieldArrangement::dragReorders()
{
    TdlgFieldLayout dialog;
    auto& ui = UiOf(dialog);
    ui.ScrollBox1->setFixedSize(308, 300);
    ui.cbFieldLayout->setCurrentIndex(1);
    dialog.setFields("enamn=Efternamn\tfnamn=Förnamn\tforetag=Företag\tnr");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.build();
    // A target above the first panel means first place; the panel must then snap to (0, 0) and not
    // stay at -10.
    drag(dialog.placeholders().at(2), QPoint(0, -10));
    QCOMPARE(dialog.fieldNames(), QString("foretag\tenamn\tfnamn\tnr"));
    QCOMPARE(dialog.placeholders().at(0)->pos(), QPoint(0, 0));
    // Another column count keeps the new order and the captions.
    ui.cbFieldLayout->setCurrentIndex(2);
    QCOMPARE(dialog.placeholders().at(0)->findChild<QLabel*>()->text(), QString("Företag"));
    QCOMPARE(dialog.placeholders().at(1)->pos(), QPoint(142, 0));
    dialog.rearrange();
    QCOMPARE(dialog.fieldNames(), QString("foretag\tenamn\tfnamn\tnr"));
}

void TestFieldArrangement::captionsStayAndOkReturnsNames()
{
    int columns = 3;
    QString fields = "enamn=Efternamn\tfnamn=Förnamn";
    // EditFieldArrangement() blocks in a modal dialog, so the steps are queued beforehand and run
    // inside its event loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TdlgFieldLayout*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto& ui = UiOf(dialog);
        // The index in the box equals the column count, so 3 comes in as index 3 and index 1 goes
        // out as 1.
        QCOMPARE(ui.cbFieldLayout->currentIndex(), 3);
        QCOMPARE(dialog->placeholders().at(1)->findChild<QLabel*>()->text(), QString("Förnamn"));
        ui.cbFieldLayout->setCurrentIndex(1);
        ui.btOK->click();
    });
    QVERIFY(EditFieldArrangement(columns, fields));
    QCOMPARE(columns, 1);
    QCOMPARE(fields, QString("enamn\tfnamn"));

    // An empty list must still open, accept and come back empty.
    QString none;
    QTimer::singleShot(0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
    QVERIFY(EditFieldArrangement(columns, none));
    QCOMPARE(none, QString());
}

void TestFieldArrangement::cancelKeepsValues()
{
    int columns = 2;
    QString fields = "enamn\tfnamn";
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TdlgFieldLayout*>(QApplication::activeModalWidget());
        // The choice is changed before Cancel, so the test proves that the edit is thrown away and
        // both reference arguments stay untouched.
        UiOf(dialog).cbFieldLayout->setCurrentIndex(4);
        UiOf(dialog).btCancel->click();
    });
    QVERIFY(!EditFieldArrangement(columns, fields));
    QCOMPARE(columns, 2);
    QCOMPARE(fields, QString("enamn\tfnamn"));
}

QTEST_MAIN(TestFieldArrangement)
#include "test_fieldarrangement.moc"
