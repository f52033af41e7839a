/*
 * Drives the designer's controller with presses, moves, releases and keys at card positions, then
 * checks the document, the selection and the undo history. Rectangles are pixels at 4 per
 * millimetre, so a width of 40 reads back as "10,00" in the object's record, and many tests check
 * both forms. Each controller test builds its own controller and document; the tests of command
 * states, the print mark and the settings call plain functions instead. What the tests share is
 * the scripted prompter and the locale, which init() renews before every test function and data
 * row.
 */
#include <QTest>

#include "editor/designcontroller.h"
#include "editor/designersettings.h"
#include "foundation/localesettings.h"
#include "foundation/prompt.h"
#include "designfixture.h"

#include <QTemporaryDir>

// Lets the struct travel in a QVariant, which the test table's column and QFETCH need.
Q_DECLARE_METATYPE(EditCommandStates)

namespace {

const Qt::KeyboardModifiers kNone = Qt::NoModifier;

void click(DesignController& c, QPoint p, Qt::KeyboardModifiers m = kNone)
{
    c.mousePress(p, Qt::LeftButton, m);
    c.mouseRelease(p, Qt::LeftButton, m);
}

// The move goes to the target in a single step, so these tests do not cover intermediate drag
// positions.
void drag(DesignController& c, QPoint from, QPoint to, Qt::KeyboardModifiers m = kNone)
{
    c.mousePress(from, Qt::LeftButton, m);
    c.mouseMove(to, Qt::LeftButton, m);
    c.mouseRelease(to, Qt::LeftButton, m);
}

} // namespace

class TestDesignController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void placingNewObject_data();
    void placingNewObject();
    void chooseToolDropsUnplacedObject();
    void rubberBand_data();
    void rubberBand();
    void clickSelectsWithGroup();
    void shiftClickOnFrame();
    void lockedObjectPassesToCard();
    void arrowKeysAndUndo();
    void gripResizeUndoRestoresSize();
    void deleteUndoRedo();
    void editCaption();
    void positionFields();
    void rotateSeveral_data();
    void rotateSeveral();
    void wholeCardEdits();
    void commandStates_data();
    void commandStates();
    void notPrintState();
    void settings_data();
    void settings();

private:
    // Declared before the scopes because scope_ is given its address: members are destroyed in
    // reverse order, so the prompter outlives the scope.
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<LocaleSettings::Scope> locale_;
};

void TestDesignController::init()
{
    // Drops the questions and answers of the previous row; positionFields counts the questions
    // asked.
    prompter_.clear();
    // The old scopes go first, so that they do not restore what they saved over the new ones.
    scope_.reset();
    locale_.reset();
    // Assignment alone would not be enough: the right side builds the new scope before the old one
    // is destroyed.
    scope_ = std::make_unique<Prompt::Scope>(&prompter_);
    locale_ = std::make_unique<LocaleSettings::Scope>(LocaleSettings::swedish());
}

// The cell is rounded before it is multiplied: 1.875 x 4 = 7.5 gives 8, so the left edge 18
// becomes 2 x 8 = 16 and the top edge 50 - 20 = 30 becomes 3 x 8 = 24.
void TestDesignController::placingNewObject_data()
{
    QTest::addColumn<double>("grid");
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<QPoint>("topLeft");
    // A new shape is 65 x 41 pixels (16.25 x 10.25 mm): centred at 50 it starts at 50 - 32 = 18.
    QTest::newRow("grid 1.875 mm: cell 8") << 1.875 << QPoint(50, 50) << QPoint(16, 24);
    // 18 div 4 = 4 gives 16, and 30 div 4 = 7 gives 28.
    QTest::newRow("grid 1 mm: cell 4") << 1.0 << QPoint(50, 50) << QPoint(16, 28);
    QTest::newRow("negative grid: centred exactly") << -1.0 << QPoint(50, 50) << QPoint(18, 30);
}

void TestDesignController::placingNewObject()
{
    QFETCH(double, grid);
    QFETCH(QPoint, mouse);
    QFETCH(QPoint, topLeft);
    DesignController c;
    c.setGrid(grid, grid);
    c.chooseTool(ShapeTool);
    QVERIFY(c.placing());
    QCOMPARE(c.tool(), int(ShapeTool));
    // While placing, the object follows the mouse with no button held; the press comes later.
    c.mouseMove(mouse, Qt::NoButton, kNone);
    const qint64 shape = c.current();
    QCOMPARE(c.document().find(shape)->rect.topLeft(), topLeft);
    // The record's text has to follow the rectangle: 16 pixels must be stored as "4,00".
    QCOMPARE(c.document().find(shape)->value(QStringLiteral("lft")), MmOf(topLeft.x()));
    // A press on the new object ends the placing and selects it alone.
    click(c, mouse);
    QVERIFY(!c.placing());
    QCOMPARE(c.tool(), int(SelectTool));
    QCOMPARE(c.selection().objects(), QList<qint64> { shape });
    QVERIFY(c.modified());
}

void TestDesignController::chooseToolDropsUnplacedObject()
{
    DesignController c;
    c.chooseTool(BarcodeTool);
    // Choosing the tool adds the object at once, before any mouse move; choosing another tool
    // before it is placed must take it away again.
    QCOMPARE(c.document().count(), 1);
    c.chooseTool(SelectTool);
    QCOMPARE(c.document().count(), 0);
    QCOMPARE(c.current(), 0);
    // Placed, then the card pressed elsewhere: the object stays where it stands.
    c.chooseTool(ShapeTool);
    c.mouseMove(QPoint(200, 200), Qt::NoButton, kNone);
    const QRect placed = c.document().at(0).rect;
    c.mouseMove(QPoint(20, 300), Qt::NoButton, kNone);
    c.mousePress(QPoint(400, 20), Qt::LeftButton, kNone);
    QCOMPARE(c.tool(), int(SelectTool));
    QVERIFY(c.selection().isEmpty());
    QCOMPARE(c.document().count(), 1);
    // The rectangle was noted after the first move, so this shows that the object left that spot,
    // not where it ended.
    QVERIFY(c.document().at(0).rect != placed);
}

// The last column holds indices into the objects in the expected order of selection, so { 1, 0 }
// and { 0, 1 } are different results.
void TestDesignController::rubberBand_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QList<int>>("selected");
    // Objects A (100, 100, 40, 20), B (200, 100, 40, 20), C locked (100, 200, 40, 20); B selected before.
    const Qt::KeyboardModifiers none;
    // A covers the pixels 100..139 by 100..119, so a corner at (139, 119) shares its last pixel
    // and one at (140, 120) shares none.
    QTest::newRow("touching one pixel") << QPoint(180, 180) << QPoint(139, 119) << none << QList<int> { 0 };
    QTest::newRow("just outside") << QPoint(180, 180) << QPoint(140, 120) << none << QList<int> {};
    QTest::newRow("touching skips the locked one") << QPoint(300, 300) << QPoint(90, 90) << none << QList<int> { 0, 1 };
    // Ctrl changes the rule from touching to lying inside, and under that rule the locked object
    // is taken as well.
    QTest::newRow("inside takes the locked one")
        << QPoint(300, 300) << QPoint(90, 90) << Qt::KeyboardModifiers(Qt::ControlModifier) << QList<int> { 0, 1, 2 };
    // The band equals A's rectangle; an object counts as inside only when the band reaches beyond
    // it.
    QTest::newRow("inside, exactly covering: not taken")
        << QPoint(140, 120) << QPoint(100, 100) << Qt::KeyboardModifiers(Qt::ControlModifier) << QList<int> {};
    // B stays first and A is appended, so B remains the reference frame.
    QTest::newRow("shift keeps and adds") << QPoint(150, 150) << QPoint(90, 90) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                          << QList<int> { 1, 0 };
}

void TestDesignController::rubberBand()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QList<int>, selected);
    DesignController c;
    QList<qint64> ids;
    DesignDocument document = DocumentOf({ QRect(100, 100, 40, 20), QRect(200, 100, 40, 20) }, &ids);
    ids.append(document.add(ShapeAt(QRect(100, 200, 40, 20), QStringLiteral("\tena0"))));
    c.setDocument(document, DesignKind::Card);
    // B is selected beforehand so that the rows without Shift also show the old selection being
    // dropped.
    AddToSelection(c.selection(), c.document(), ids[1]);
    // Each row presses on bare card, clear of the objects and of B's frame; a press on one of them
    // would not start a band.
    c.mousePress(press, Qt::LeftButton, modifiers);
    QVERIFY(c.rubberBand());
    c.mouseMove(release, Qt::LeftButton, modifiers);
    // The band runs from the smaller coordinates with the plain difference as its size: from 180
    // to 139 it starts at 139 and is 41 wide.
    QCOMPARE(*c.rubberBand(), QRect(QPoint(std::min(press.x(), release.x()), std::min(press.y(), release.y())),
                                  QSize(std::abs(press.x() - release.x()), std::abs(press.y() - release.y()))));
    c.mouseRelease(release, Qt::LeftButton, modifiers);
    QVERIFY(!c.rubberBand());
    QList<qint64> expected;
    for (int i : std::as_const(selected))
        expected.append(ids[i]);
    QCOMPARE(c.selection().objects(), expected);
    QCOMPARE(c.tool(), int(SelectTool));
}

void TestDesignController::clickSelectsWithGroup()
{
    DesignController c;
    DesignDocument document;
    const qint64 a = document.add(TextAt(QRect(0, 0, 40, 20), QStringLiteral("A"), QStringLiteral("\tgrp3")));
    document.add(ShapeAt(QRect(100, 0, 40, 20)));
    const qint64 b = document.add(TextAt(QRect(200, 0, 40, 20), QStringLiteral("B"), QStringLiteral("\tgrp3")));
    c.setDocument(document, DesignKind::Card);
    click(c, QPoint(210, 10));
    // The clicked member comes first and so becomes frame 0 and the current object; the rest of
    // its group follows, and the ungrouped shape stays out.
    QCOMPARE(c.selection().objects(), (QList<qint64> { b, a }));
    QCOMPARE(c.current(), b);
    // A click on the card empties the selection.
    click(c, QPoint(300, 300));
    QVERIFY(c.selection().isEmpty());
    QCOMPARE(c.current(), 0);
}

void TestDesignController::shiftClickOnFrame()
{
    DesignController c;
    QList<qint64> ids;
    c.setDocument(DocumentOf({ QRect(0, 0, 40, 20), QRect(100, 0, 40, 20) }, &ids), DesignKind::Card);
    click(c, QPoint(10, 10));
    click(c, QPoint(110, 10), Qt::ShiftModifier); // the object's own handler toggles it in
    QCOMPARE(c.selection().objects(), (QList<qint64> { ids[0], ids[1] }));
    // Shift on frame 0 takes it out; its release does not put it back.
    click(c, QPoint(10, 10), Qt::ShiftModifier);
    QCOMPARE(c.selection().objects(), QList<qint64> { ids[1] });
    // Changing the selection alone leaves nothing to undo.
    QCOMPARE(c.history().size(), 0);
}

// A press on a locked object acts as a press on the card beneath it: it starts a rubber band.
// Released on the spot, the band has no size and selects nothing.
void TestDesignController::lockedObjectPassesToCard()
{
    DesignController c;
    DesignDocument document;
    document.add(ShapeAt(QRect(0, 0, 100, 100), QStringLiteral("\tena0")));
    c.setDocument(document, DesignKind::Card);
    c.mousePress(QPoint(10, 10), Qt::LeftButton, kNone);
    QVERIFY(c.rubberBand());
    c.mouseRelease(QPoint(10, 10), Qt::LeftButton, kNone);
    QVERIFY(c.selection().isEmpty());
}

void TestDesignController::arrowKeysAndUndo()
{
    DesignController c;
    QList<qint64> ids;
    c.setDocument(DocumentOf({ QRect(40, 40, 40, 20) }, &ids), DesignKind::Card);
    click(c, QPoint(50, 50));
    const QString firstLeft = c.document().at(0).value(QStringLiteral("lft"));
    // A plain arrow moves by 4 pixels, one millimetre here: 40 + 5 x 4 = 60, stored as "15,00".
    for (int i = 0; i < 5; ++i)
        QVERIFY(c.keyPress(Qt::Key_Right, kNone));
    QCOMPARE(c.document().at(0).rect.left(), 60);
    QCOMPARE(c.document().at(0).value(QStringLiteral("lft")), QStringLiteral("15,00"));
    // Shift makes the step a single pixel, so the top goes from 40 to 41.
    QVERIFY(c.keyPress(Qt::Key_Down, Qt::ShiftModifier));
    QCOMPARE(c.document().at(0).rect.top(), 41);
    // Ctrl changes the size instead of the position, again by 4 pixels: 40 - 4 = 36.
    QVERIFY(c.keyPress(Qt::Key_Left, Qt::ControlModifier)); // left shrinks
    QCOMPARE(c.document().at(0).rect.width(), 36);
    QCOMPARE(c.history().undoCaption(), QStringLiteral("Ångra storlek figur"));
    // Each key press is an entry of its own, so it takes seven undos to get back: the resize, the
    // Shift step and the five moves.
    QVERIFY(c.undo());
    QVERIFY(c.undo());
    for (int i = 0; i < 5; ++i)
        QVERIFY(c.undo());
    QCOMPARE(c.document().at(0).rect, QRect(40, 40, 40, 20));
    // The text is compared too, since undo must bring back the stored value and not only the
    // rectangle.
    QCOMPARE(c.document().at(0).value(QStringLiteral("lft")), firstLeft);
    QVERIFY(!c.history().canUndo());
    QVERIFY(c.redo());
    QCOMPARE(c.document().at(0).rect.left(), 44);
    // Eleven moves keep ten entries; a new one after undos drops the undone.
    for (int i = 0; i < 11; ++i)
        c.keyPress(Qt::Key_Up, kNone);
    // The redone move and the eleven new ones make twelve, of which the newest ten stay. The
    // position is the index of the latest entry in force, here the last.
    QCOMPARE(c.history().size(), 10);
    QCOMPARE(c.history().position(), 9);
    c.undo();
    c.undo();
    c.keyPress(Qt::Key_Up, kNone);
    // Two undos leave eight entries in force; the new move drops the two undone ones and makes
    // nine.
    QCOMPARE(c.history().size(), 9);
    QVERIFY(!c.history().canRedo());
}

void TestDesignController::gripResizeUndoRestoresSize()
{
    DesignController c;
    // Zero turns snapping off, so the drag below changes the size by exactly the mouse distance.
    c.setGrid(0, 0);
    QList<qint64> ids;
    c.setDocument(DocumentOf({ QRect(40, 40, 40, 20) }, &ids), DesignKind::Card);
    click(c, QPoint(50, 50));
    // The bottom-right handle.
    c.mouseMove(QPoint(78, 58), Qt::NoButton, kNone);
    QCOMPARE(c.cursorAt(QPoint(78, 58)), int(Qt::SizeFDiagCursor));
    // The mouse goes 20 right and 10 down, so 40 x 20 becomes 60 x 30 while the top left corner
    // stays.
    drag(c, QPoint(78, 58), QPoint(98, 68));
    QCOMPARE(c.document().at(0).rect, QRect(40, 40, 60, 30));
    QCOMPARE(c.document().at(0).value(QStringLiteral("wid")), QStringLiteral("15,00"));
    // A resize by handle is recorded as a move, unlike the resize by Ctrl and arrow key, which has
    // a caption of its own.
    QCOMPARE(c.history().undoCaption(), QStringLiteral("Ångra flytta figur"));
    QVERIFY(c.undo());
    QCOMPARE(c.document().at(0).rect, QRect(40, 40, 40, 20));
    QCOMPARE(c.document().at(0).value(QStringLiteral("wid")), QStringLiteral("10,00"));
    // Undo has to bring the frame back along with the object, or the next drag would start from
    // the old size.
    QCOMPARE(c.selection().frames[0].rect, QRect(40, 40, 40, 20));
    // A click on the frame that moves nothing is not recorded.
    click(c, QPoint(60, 50));
    QCOMPARE(c.history().size(), 1);
    // This is the check that decides: a recorded click would have replaced the undone entry and
    // left the size at 1 as well.
    QVERIFY(c.history().canRedo());
}

void TestDesignController::deleteUndoRedo()
{
    DesignController c;
    QList<qint64> ids;
    c.setDocument(DocumentOf({ QRect(0, 0, 40, 20), QRect(100, 0, 40, 20), QRect(200, 0, 40, 20), QRect(0, 100, 9, 9) }, &ids),
        DesignKind::Card);
    const QString before = c.document().toLayout().toText();
    // The band starts outside the card and ends at y = 50, so it touches the three objects in the
    // top row and misses the one at y = 100.
    drag(c, QPoint(-5, -5), QPoint(300, 50));
    QCOMPARE(c.selection().size(), 3);
    // After a No the key still counts as handled, but nothing is deleted.
    prompter_.setNextAnswer(IDNO);
    QVERIFY(c.keyPress(Qt::Key_Delete, kNone));
    QCOMPARE(c.document().count(), 4);
    prompter_.setNextAnswer(IDYES);
    QVERIFY(c.keyPress(Qt::Key_Delete, kNone));
    QCOMPARE(prompter_.asked().last().text, QStringLiteral("Vill du ta bort de markerade objekten?"));
    QCOMPARE(c.document().count(), 1);
    QCOMPARE(c.history().undoCaption(), QStringLiteral("Ångra ta bort figurer"));
    QVERIFY(c.undo());
    QCOMPARE(c.document().count(), 4);
    QCOMPARE(c.selection().size(), 3);
    QVERIFY(c.redo());
    QCOMPARE(c.document().count(), 1);
    QVERIFY(c.selection().isEmpty());
    // The history follows the recreated objects.
    QVERIFY(c.undo());
    QCOMPARE(c.document().count(), 4);
    QCOMPARE(c.selection().size(), 3);
    QVERIFY(c.redo());
    QVERIFY(c.undo());
    // The same lines again; the recreated ones now on top.
    QStringList lines = c.document().toLayout().toText().split(QStringLiteral("\r\n"));
    QStringList old = before.split(QStringLiteral("\r\n"));
    // Sorted because the recreated objects have changed their place in the stacking order; only
    // the content of the lines is compared.
    std::sort(lines.begin(), lines.end());
    std::sort(old.begin(), old.end());
    QCOMPARE(lines, old);
}

void TestDesignController::editCaption()
{
    DesignController c;
    DesignDocument document;
    const qint64 a = document.add(TextAt(QRect(0, 0, 40, 20), QStringLiteral("A;B*C")));
    const qint64 b = document.add(TextAt(QRect(0, 40, 40, 20), QStringLiteral("D")));
    c.setDocument(document, DesignKind::Card);
    // Selects the objects, then changes their colour between beginUndo and endUndo with the same
    // kind, so that the whole change becomes one entry. The captions checked below name both the
    // number of texts and the changed property.
    auto recolour = [&](const QList<qint64>& ids) {
        ClearSelection(c.selection());
        for (qint64 id : ids)
            AddToSelection(c.selection(), c.document(), id);
        c.beginUndo(UndoEdit);
        for (qint64 id : ids) {
            LayoutLine line = c.document().find(id)->object.line();
            line.set(QStringLiteral("col"), QStringLiteral("255"));
            c.document().setLine(id, line, true);
        }
        c.endUndo(UndoEdit);
    };
    recolour({ a });
    QCOMPARE(c.history().undoCaption(), QStringLiteral("Ångra ändra text färg"));
    c.undo();
    // The text holds punctuation and must come back from the undo unbroken.
    QCOMPARE(c.document().find(a)->value(QStringLiteral("dat")), QStringLiteral("A;B*C"));
    QCOMPARE(c.document().find(a)->value(QStringLiteral("col")), QStringLiteral("0"));
    recolour({ a, b });
    QCOMPARE(c.history().undoCaption(), QStringLiteral("Ångra ändra texter färg"));
    QCOMPARE(c.history().size(), 1); // the undone entry was dropped
}

void TestDesignController::positionFields()
{
    DesignController c;
    QList<qint64> ids;
    c.setDocument(DocumentOf({ QRect(40, 40, 40, 20) }, &ids), DesignKind::Card);
    click(c, QPoint(50, 50));
    // Left, top, width and height in millimetres. The list starts at index 0, but setPositionField
    // numbers the same fields from 1.
    QCOMPARE(c.positionTexts(), (QStringList { "10,00", "10,00", "10,00", "5,00" }));
    // A decimal point is accepted as input and stored as a comma: 12.5 x 4 = 50 pixels.
    QVERIFY(c.setPositionField(1, QStringLiteral("12.5")));
    QCOMPARE(c.document().at(0).rect.left(), 50);
    QCOMPARE(c.document().at(0).value(QStringLiteral("lft")), QStringLiteral("12,50"));
    QVERIFY(c.setPositionField(4, QStringLiteral("7,25")));
    QCOMPARE(c.document().at(0).rect.height(), 29);
    // Text that is no number is refused with one message, and the width stays as it was.
    QVERIFY(!c.setPositionField(3, QStringLiteral("abc")));
    QCOMPARE(prompter_.asked().size(), 1);
    QCOMPARE(c.document().at(0).rect.width(), 40);
    QVERIFY(c.setPositionField(3, QString())); // empty: nothing
    // Only the two accepted values were recorded; the refused and the empty field left no entry.
    QCOMPARE(c.history().size(), 2);
    c.undo();
    QCOMPARE(c.document().at(0).rect.height(), 20);
}

// The objects turn together within their common bounds. To the left, x becomes the old y and y
// becomes W - x - width: the first gets 40 - 0 - 10 = 30, the second 40 - 30 - 10 = 0. Width and
// height change places.
void TestDesignController::rotateSeveral_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QRect>("first");
    QTest::addColumn<QRect>("second");
    // 0..10 x 0..40 and 30..40 x 0..10: W = H = 40.
    QTest::newRow("left") << 90 << QRect(0, 30, 40, 10) << QRect(0, 0, 10, 10);
    // To the right, x becomes H - y - height and y becomes the old x: the second gets 40 - 0 - 10
    // = 30 and 30.
    QTest::newRow("right") << -90 << QRect(0, 0, 40, 10) << QRect(30, 30, 10, 10);
}

void TestDesignController::rotateSeveral()
{
    QFETCH(int, tag);
    QFETCH(QRect, first);
    QFETCH(QRect, second);
    DesignController c;
    DesignDocument document;
    const qint64 a = document.add(TextAt(QRect(0, 0, 10, 40)));
    const qint64 b = document.add(TextAt(QRect(30, 0, 10, 10)));
    c.setDocument(document, DesignKind::Card);
    AddToSelection(c.selection(), c.document(), a);
    AddToSelection(c.selection(), c.document(), b);
    c.rotateSelection(tag);
    QCOMPARE(c.document().find(a)->rect, first);
    QCOMPARE(c.document().find(b)->rect, second);
    QCOMPARE(c.selection().frames[0].rect, first);
    // The angle is stored from 0 upwards, so -90 is written as 270.
    QCOMPARE(c.document().find(a)->value(QStringLiteral("ang")), tag == 90 ? QStringLiteral("90") : QStringLiteral("270"));
    // The turn is undone as a whole.
    QCOMPARE(c.history().undoCaption(), QStringLiteral("Ångra justera texter"));
    QVERIFY(c.undo());
    QCOMPARE(c.document().find(a)->rect, QRect(0, 0, 10, 40));
    QCOMPARE(c.document().find(b)->rect, QRect(30, 0, 10, 10));
    // The record had no angle before the turn, so undo must remove the field and not set it to
    // zero.
    QCOMPARE(c.document().find(a)->value(QStringLiteral("ang")), QString());
    QCOMPARE(c.selection().size(), 2);
}

void TestDesignController::wholeCardEdits()
{
    DesignController c;
    DesignDocument document;
    const qint64 a = document.add(TextAt(QRect(0, 0, 40, 20), QStringLiteral("A")));
    const qint64 b = document.add(TextAt(QRect(100, 30, 40, 20), QStringLiteral("B")));
    c.setDocument(document, DesignKind::Card);
    // The text of the whole card, including the order of the objects, against which the undos
    // below are compared.
    const QString start = c.document().toLayout().toText();
    // A new object is undone and redone.
    c.chooseTool(ShapeTool);
    c.mouseMove(QPoint(200, 150), Qt::NoButton, kNone);
    click(c, QPoint(200, 150));
    QCOMPARE(c.document().count(), 3);
    QCOMPARE(c.history().undoCaption(), QStringLiteral("Ångra ändra figur"));
    QVERIFY(c.undo());
    QCOMPARE(c.document().count(), 2);
    // Undoing a new object takes its frame away too; redo brings the object back selected.
    QVERIFY(c.selection().isEmpty());
    QVERIFY(c.redo());
    QCOMPARE(c.document().count(), 3);
    QCOMPARE(c.selection().size(), 1);
    QVERIFY(c.undo());
    // Grouping and the stacking order come back too.
    ClearSelection(c.selection());
    AddToSelection(c.selection(), c.document(), b);
    AddToSelection(c.selection(), c.document(), a);
    c.groupSelection(1);
    QVERIFY(IsGrouped(*c.document().find(a)));
    c.stackSelection(1, false);
    // The undone new shape was dropped by the grouping, so the grouping and the stacking are the
    // two entries.
    QCOMPARE(c.history().size(), 2);
    QVERIFY(c.undo());
    QVERIFY(c.undo());
    QVERIFY(!IsGrouped(*c.document().find(a)));
    QCOMPARE(c.document().toLayout().toText(), start);
    // Not printing is an edit of the records.
    c.setNotPrint(true);
    // The plural caption shows that both texts are still selected after the undos.
    QCOMPARE(c.history().undoCaption(), QStringLiteral("Ångra ändra texter skriv inte ut"));
    QVERIFY(c.undo());
    QCOMPARE(c.document().toLayout().toText(), start);
}

void TestDesignController::commandStates_data()
{
    QTest::addColumn<QList<int>>("selected"); // 0, 1, 2 texts, 3 a grouped text, 4 a shape
    QTest::addColumn<EditCommandStates>("states");
    EditCommandStates none;
    // Filled by position, so the values depend on the order of the struct's fields.
    EditCommandStates one { true, true, false, false, false, true, true, true, true };
    EditCommandStates texts = one;
    texts.group = true;
    texts.align = true;
    // One member of a group is enough to allow ungrouping, while grouping needs several texts.
    EditCommandStates grouped = one;
    grouped.ungroup = true;
    // A shape among the texts rules out grouping but still allows alignment.
    EditCommandStates mixed = one;
    mixed.align = true;
    QTest::newRow("nothing") << QList<int> {} << none;
    QTest::newRow("one text") << QList<int> { 0 } << one;
    QTest::newRow("three texts group") << QList<int> { 0, 1, 2 } << texts;
    QTest::newRow("a shape stops grouping") << QList<int> { 0, 1, 4 } << mixed;
    QTest::newRow("a grouped text ungroups") << QList<int> { 3 } << grouped;
}

void TestDesignController::commandStates()
{
    QFETCH(QList<int>, selected);
    QFETCH(EditCommandStates, states);
    DesignDocument document;
    QList<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids.append(document.add(TextAt(QRect(i * 50, 0, 40, 20))));
    ids.append(document.add(TextAt(QRect(0, 50, 40, 20), QStringLiteral("G"), QStringLiteral("\tgrp1"))));
    ids.append(document.add(ShapeAt(QRect(0, 100, 40, 20))));
    Selection s;
    // Added directly and not by clicks, so a grouped text does not bring its group along.
    for (int i : std::as_const(selected))
        AddToSelection(s, document, ids[i]);
    // With nothing selected objectAt(0) gives 0, so the first row also covers a call without a
    // current object.
    QCOMPARE(EditCommandStatesOf(s, document, s.objectAt(0)), states);
}

void TestDesignController::notPrintState()
{
    DesignDocument document;
    // The mark for not printing is prn0. An object without the field counts as printed, so the two
    // together give the mixed state.
    const qint64 a = document.add(ShapeAt(QRect(0, 0, 4, 4), QStringLiteral("\tprn0")));
    const qint64 b = document.add(ShapeAt(QRect(0, 0, 4, 4)));
    Selection s;
    AddToSelection(s, document, a);
    QCOMPARE(NotPrintStateOf(s, document), NotPrintState::Checked);
    AddToSelection(s, document, b);
    QCOMPARE(NotPrintStateOf(s, document), NotPrintState::Mixed);
}

void TestDesignController::settings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<double>("gridX");
    QTest::addColumn<double>("gridY");
    QTest::addColumn<bool>("direct");
    // A missing file or key gives 1 mm, which differs from a key that is present with the value 0.
    QTest::newRow("no file") << QByteArray() << 1.0 << 1.0 << false;
    QTest::newRow("zero is 1.875") << QByteArray("[Layout Editor]\r\nGridX=0\r\nGridY=2,5\r\nMoveDirect=1\r\n") << 1.875 << 2.5
                                   << true;
    // Section and key names match in any case, a decimal point is read like a comma, and the GridX
    // under the other section must not be used.
    QTest::newRow("point, other section") << QByteArray("[Other]\r\nGridX=3\r\n[layout editor]\r\ngridx=0.5\r\n") << 0.5 << 1.0
                                          << false;
    // Unreadable text counts as 0 and so ends up as 1.875, not as the 1 of a missing key.
    QTest::newRow("not a number is 0") << QByteArray("[Layout Editor]\r\nGridX=abc\r\n") << 1.875 << 1.0 << false;
}

void TestDesignController::settings()
{
    QFETCH(QByteArray, ini);
    QFETCH(double, gridX);
    QFETCH(double, gridY);
    QFETCH(bool, direct);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("zozuror.ini"));
    // For the empty row no file is created, so the path given to the reader does not exist.
    if (!ini.isEmpty()) {
        // The file object ends with this block, which closes the file and writes out its buffer
        // before the settings are read.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    const DesignerSettings s = ReadDesignerSettings(file);
    QCOMPARE(s.gridX, gridX);
    QCOMPARE(s.gridY, gridY);
    QCOMPARE(s.moveDirect, direct);
}

// The class with Q_OBJECT stands in this .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestDesignController)
#include "test_designcontroller.moc"
