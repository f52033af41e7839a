/*
 * The tests send mouse events to a plain widget with the handler attached and compare the calls
 * that reach a recording surface. The surface answers the handler's questions from flags set by
 * the test and notes each request as a short word in one list, so both the choice of calls and
 * their order are checked. The real decision rules run here; only the surface is replaced.
 */
#include <QTest>

#include "layout/ui/objectmousehandler.h"

#include <QMouseEvent>
#include <QWidget>

namespace {

// Records what the handlers asked of the surface.
class RecordingSurface : public DesignSurface {
public:
    QStringList calls;
    // The answers to the handler's questions; the defaults describe an unlocked object that is not
    // text, with nothing waiting to be placed.
    bool enabled = true;
    bool text = false;
    bool placingNow = false;
    bool placingText = false;

    void cardMouseDown(QMouseEvent*, QPoint at) override { calls << QStringLiteral("card down %1,%2").arg(at.x()).arg(at.y()); }
    void cardMouseUp(QMouseEvent*, QPoint at) override { calls << QStringLiteral("card up %1,%2").arg(at.x()).arg(at.y()); }
    void cardMouseMove(QMouseEvent*, QPoint at) override { calls << QStringLiteral("card move %1,%2").arg(at.x()).arg(at.y()); }
    bool objectEnabled(QWidget*) const override { return enabled; }
    bool objectIsText(QWidget*) const override { return text; }
    bool placing() const override { return placingNow; }
    bool placingFixedText() const override { return placingText; }
    void finishPlacing(QWidget*) override { calls << QStringLiteral("place"); }
    void editPlacedText(QWidget*) override { calls << QStringLiteral("edit"); }
    void toggleSelection(QWidget*) override { calls << QStringLiteral("toggle"); }
    void selectWithGroup(QWidget*) override { calls << QStringLiteral("select"); }
    // Only a start is noted. mouseDown stops the clock at the beginning of each press, and noting
    // that too would put the same entry into every row.
    void startDoubleClickClock(bool start) override
    {
        if (start)
            calls << QStringLiteral("clock");
    }
    void selectionChanged() override { calls << QStringLiteral("changed"); }
    void focusKeyCatcher() override { calls << QStringLiteral("focus"); }
    void hover(QWidget*) override { calls << QStringLiteral("hover"); }
};

} // namespace

class TestObjectMouse : public QObject {
    Q_OBJECT

private slots:
    // Real mouse events on an object control placed at 30,40 on the card.
    void clicks_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("placingText");
        QTest::addColumn<QStringList>("calls");
        // The clock is started before the selection, in the order mouseDown makes the calls. The
        // release adds nothing, since it is not passed to the card.
        QTest::newRow("click selects with the group") << int(Qt::NoModifier) << true << true << false
                                                      << QStringList { "clock", "select", "changed", "focus" };
        // The click at 5,6 on the object at 30,40 arrives as 35,46. Press and release must both go
        // through, or the card would see a rubber band begin and not end.
        QTest::newRow("ctrl goes to the card") << int(Qt::ControlModifier) << true << false << false
                                               << QStringList { "card down 35,46", "card up 35,46" };
        QTest::newRow("locked goes to the card") << int(Qt::NoModifier) << false << false << false
                                                 << QStringList { "card down 35,46", "card up 35,46" };
        QTest::newRow("shift toggles") << int(Qt::ShiftModifier) << true << false << false
                                       << QStringList { "toggle", "changed", "focus" };
        // The selection is reported before the editor opens, and the focus call comes last.
        // Neither select nor toggle appears, because placing takes care of the selection.
        QTest::newRow("placed fixed text opens the editor once") << int(Qt::NoModifier) << true << true << true
                                                                 << QStringList { "place", "changed", "edit", "focus" };
    }
    void clicks()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, enabled);
        QFETCH(bool, text);
        QFETCH(bool, placingText);
        QFETCH(QStringList, calls);
        QWidget card;
        card.resize(200, 200);
        QWidget object(&card);
        object.setGeometry(30, 40, 50, 20);
        RecordingSurface surface;
        surface.enabled = enabled;
        surface.text = text;
        // One column sets both flags: a fixed text waiting to be placed is also an object waiting
        // to be placed.
        surface.placingNow = placingText;
        surface.placingText = placingText;
        // Declared after the object, so it goes first; Qt then drops it from the object's event
        // filters by itself.
        ObjectMouseHandler handler(&surface);
        handler.attach(&object);
        // Sends a press and a release, so the list holds the calls of both.
        QTest::mouseClick(&object, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), QPoint(5, 6));
        QCOMPARE(surface.calls, calls);
    }

    // A move reaches the card in card coordinates whether or not the object is locked, while the
    // hover comes only for an unlocked one.
    void movesFollowTheRulers()
    {
        QWidget card;
        QWidget object(&card);
        object.setGeometry(30, 40, 50, 20);
        RecordingSurface surface;
        ObjectMouseHandler handler(&surface);
        handler.attach(&object);
        // The first point is relative to the object and is the one the handler uses: 1,2 plus
        // 30,40 gives 31,42. The second is the global position, which the handler does not read.
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 2), QPointF(31, 42), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&object, &move);
        QCOMPARE(surface.calls, QStringList({ "card move 31,42", "hover" }));
        // Emptied so that the second comparison sees only the calls made while the object is
        // locked.
        surface.calls.clear();
        surface.enabled = false;
        QCoreApplication::sendEvent(&object, &move);
        QCOMPARE(surface.calls, QStringList({ "card move 31,42" }));
    }
};

QTEST_MAIN(TestObjectMouse)
#include "test_objectmouse.moc"
