/*
 * Builds small documents, selects objects in them and checks what mouse, alignment, stacking and
 * group operations do to the selection's frames and to the document. Frames stand in the order in
 * which the objects were added, and frame 0 is the reference that alignment follows and dragging
 * snaps. A drag needs gripState set, then GripMouseDown, GripMouseMove and GripMouseUp; the
 * document receives the new rectangles on release, or during the move with directMove. Rectangles
 * are in pixels, 4 to the millimetre at zoom 1, and position 0 in the document is the bottom of
 * the stack.
 */
#include <QTest>

#include "editor/selection.h"
#include "editor/textmetrics.h"
#include "designfixture.h"

class TestSelection : public QObject {
    Q_OBJECT

private slots:
    void addingAndRemoving();
    void gripStateAt_data();
    void gripStateAt();
    void snapEdge_data();
    void snapEdge();
    void drag_data();
    void drag();
    void dragSeveral();
    void directMove();
    void byDistance();
    void align_data();
    void align();
    void stacking_data();
    void stacking();
    void groups();
    void groupMembersSameQuarterMm();
};

void TestSelection::addingAndRemoving()
{
    QList<qint64> ids;
    DesignDocument document = DocumentOf({ QRect(0, 0, 40, 20), QRect(50, 0, 40, 20), QRect(0, 50, 40, 20) }, &ids);
    Selection s;
    int notified = 0;
    // The counter tells a silent call from one that reports: three additions give 2, because the
    // repeated one changes nothing.
    s.changed = [&] { ++notified; };
    AddToSelection(s, document, ids[0]);
    AddToSelection(s, document, ids[1]);
    AddToSelection(s, document, ids[0]); // already selected: unchanged, no toggling
    QCOMPARE(s.objects(), (QList<qint64> { ids[0], ids[1] }));
    QCOMPARE(notified, 2);
    QCOMPARE(s.frames[1].rect, QRect(50, 0, 40, 20));
    RemoveFromSelection(s, ids[0]); // frame 0 goes: the next one is the reference now, no notification
    QCOMPARE(s.objects(), QList<qint64> { ids[1] });
    QCOMPARE(notified, 2);
    RemoveFromSelection(s, ids[2]); // not selected: only the notification
    QCOMPARE(notified, 3);
    // A Shift+click removes the frame and marks the object, so that the same click's release does not add it again.
    AddToSelection(s, document, ids[2]);
    // ids[1] has become frame 0, so index 1 is ids[2], and true stands for Shift. The mark left on
    // the object is used up by the next addition, which is ignored; the one after that selects it
    // again.
    GripMouseDown(s, 1, true, QPoint(5, 5));
    QCOMPARE(s.objects(), QList<qint64> { ids[1] });
    AddToSelection(s, document, ids[2]);
    QCOMPARE(s.objects(), QList<qint64> { ids[1] });
    AddToSelection(s, document, ids[2]);
    QCOMPARE(s.objects(), (QList<qint64> { ids[1], ids[2] }));
    // Objects and frames go together, since a frame left behind would refer to an id that is no
    // longer in the document.
    DeleteSelectedObjects(s, document);
    QVERIFY(s.isEmpty());
    QCOMPARE(document.count(), 1);
    QCOMPARE(document.at(0).id, ids[0]);
}

void TestSelection::gripStateAt_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("state");
    // A frame 40 x 20: cx = 20, cy = 10.
    QTest::newRow("top left") << QPoint(4, 4) << int(GripTopLeft);
    // A middle grip reaches 1 pixel to either side of the centre: 21 still hits it at cx = 20, and
    // 22 is already the body.
    QTest::newRow("top middle") << QPoint(21, 0) << int(GripTop);
    QTest::newRow("beside top middle") << QPoint(22, 0) << int(GripBody);
    // Grips reach 4 pixels in from the near edges and start at 36 = 40 - 4 and 16 = 20 - 4 on the
    // far ones.
    QTest::newRow("top right") << QPoint(36, 4) << int(GripTopRight);
    QTest::newRow("left middle") << QPoint(4, 11) << int(GripLeft);
    QTest::newRow("right middle") << QPoint(39, 9) << int(GripRight);
    QTest::newRow("bottom left") << QPoint(0, 16) << int(GripBottomLeft);
    QTest::newRow("bottom middle") << QPoint(19, 19) << int(GripBottom);
    QTest::newRow("bottom right") << QPoint(36, 16) << int(GripBottomRight);
    QTest::newRow("body") << QPoint(10, 10) << int(GripBody);
    // x = 5 is one pixel past the reach of the corner. Both coordinates must be within it, so y =
    // 4 alone does not help.
    QTest::newRow("just inside the corner") << QPoint(5, 4) << int(GripBody);
}

void TestSelection::gripStateAt()
{
    QFETCH(QPoint, point);
    QFETCH(int, state);
    QList<qint64> ids;
    // The objects stand away from the origin while the points count from the frame's own corner,
    // so mixing up the two coordinate systems makes the rows fail.
    const DesignDocument document = DocumentOf({ QRect(10, 10, 40, 20), QRect(100, 10, 40, 20) }, &ids);
    Selection s;
    AddToSelection(s, document, ids[0]);
    QCOMPARE(GripStateAt(s, 0, point), state);
    // With two frames every point is the body.
    AddToSelection(s, document, ids[1]);
    QCOMPARE(GripStateAt(s, 0, point), int(GripBody));
}

void TestSelection::snapEdge_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<double>("grid");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("snapped");
    // The cell is rounded to whole pixels for the division but used exactly for the product: 1.875
    // * 4 = 7.5 is rounded to 8, 23 div 8 = 2, and 2 * 7.5 = 15. With the rounded cell in both
    // places the result would be 16.
    QTest::newRow("1.875 mm: cell 8, 23 to 15") << 23 << 1.875 << 1.0 << 15;
    // Integer division cuts toward zero, so -5 div 8 is 0. Rounding down would put the edge on a
    // grid line below zero.
    QTest::newRow("negative toward 0") << -5 << 1.875 << 1.0 << 0;
    QTest::newRow("1 mm") << 23 << 1.0 << 1.0 << 20;
    // Zoom widens the cell to 1 * 4 * 2 = 8 pixels, and 23 div 8 = 2 gives 16.
    QTest::newRow("1 mm at 200 %") << 23 << 1.0 << 2.0 << 16;
    QTest::newRow("no grid") << 23 << 0.0 << 1.0 << 23;
    // 0.1 mm is 0.4 pixels and rounds to a cell of 0. The edge must then be returned as it is,
    // because the division would be by zero.
    QTest::newRow("cell below a pixel") << 23 << 0.1 << 1.0 << 23;
}

void TestSelection::snapEdge()
{
    QFETCH(int, edge);
    QFETCH(double, grid);
    QFETCH(double, zoom);
    QFETCH(int, snapped);
    QCOMPARE(SnapEdge(edge, grid, zoom), snapped);
}

void TestSelection::drag_data()
{
    QTest::addColumn<QPoint>("press"); // in the frame
    QTest::addColumn<QList<QPoint>>("moves"); // in the frame as it stands after each step
    QTest::addColumn<QRect>("expected");
    // One frame (40, 40, 40, 20), grid 1.875 mm (cell 8 pixels, 7.5 exactly).
    // 63 div 8 = 7: 52.5 to even 52; 40 div 8 = 5: 37.5 to even 38.
    QTest::newRow("body, snapped") << QPoint(20, 10) << QList<QPoint> { QPoint(43, 10) } << QRect(52, 38, 40, 20);
    // The mouse goes 45 pixels left, which puts the left edge at -5, and snapping brings it to 0.
    // The top snaps as well, from 40 to 38, although the mouse did not move vertically.
    QTest::newRow("body, back past 0") << QPoint(20, 10) << QList<QPoint> { QPoint(-25, 10) } << QRect(0, 38, 40, 20);
    // The corner goes to (31, 33). 31 div 8 = 3 gives 22.5, to even 22, and 33 div 8 = 4 gives 30.
    // The far edges stay at 80 and 60, so the size becomes 58 x 30.
    QTest::newRow("top left snaps both, keeps the far edges")
        << QPoint(2, 2) << QList<QPoint> { QPoint(-7, -5) } << QRect(22, 30, 58, 30);
    // The mouse moves by (5, -3), and both are taken exactly: width 45, top 37, height 23.
    // Snapping the top would have given 30.
    QTest::newRow("top right does not snap the top")
        << QPoint(38, 2) << QList<QPoint> { QPoint(43, -1) } << QRect(40, 37, 45, 23);
    // The left edge stays, so the points share one origin: 44 - 38 = 6 in total. Adding each
    // distance from the press would count the first 3 pixels twice and give 49.
    QTest::newRow("right handle grows, twice") << QPoint(38, 10) << QList<QPoint> { QPoint(41, 10), QPoint(44, 10) }
                                               << QRect(40, 40, 46, 20);
    // Left goes to 35, and 35 div 8 = 4 snaps it to 30; the right edge at 80 gives width 50. The
    // top stays at 40, since this handle does not touch it.
    QTest::newRow("left handle keeps the right edge") << QPoint(2, 10) << QList<QPoint> { QPoint(-3, 10) }
                                                      << QRect(30, 40, 50, 20);
    QTest::newRow("bottom right") << QPoint(38, 18) << QList<QPoint> { QPoint(40, 23) } << QRect(40, 40, 42, 25);
    // Unlike the left handle, this corner does not snap the left edge: 40 - 4 = 36 is kept, and
    // the width grows by the same 4.
    QTest::newRow("bottom left") << QPoint(2, 18) << QList<QPoint> { QPoint(-2, 20) } << QRect(36, 40, 44, 22);
}

void TestSelection::drag()
{
    QFETCH(QPoint, press);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QRect, expected);
    QList<qint64> ids;
    DesignDocument document = DocumentOf({ QRect(40, 40, 40, 20) }, &ids);
    Selection s;
    s.gridX = s.gridY = 1.875;
    AddToSelection(s, document, ids[0]);
    // The press is handed a frame, the Shift flag and a point, but no handle. The state must
    // therefore be set beforehand, or the handle rows would drag with whatever state the selection
    // already had.
    s.gripState = GripStateAt(s, 0, press);
    GripMouseDown(s, 0, false, press);
    QCOMPARE(s.outlines, QList<QRect> { QRect(40, 40, 40, 20) });
    for (const QPoint& p : moves)
        GripMouseMove(s, document, 0, p);
    QCOMPARE(document.at(0).rect, QRect(40, 40, 40, 20)); // not direct: the object waits for the release
    GripMouseUp(s, document);
    // After the release the frame and the object must agree; otherwise the next drag would start
    // from a place where the object is not.
    QCOMPARE(s.frames[0].rect, expected);
    QCOMPARE(document.at(0).rect, expected);
    QVERIFY(s.outlines.isEmpty());
    QVERIFY(!s.dragging);
}

void TestSelection::dragSeveral()
{
    QList<qint64> ids;
    DesignDocument document = DocumentOf({ QRect(40, 40, 40, 20), QRect(100, 70, 10, 10) }, &ids);
    Selection s;
    s.gridX = s.gridY = 1.875;
    AddToSelection(s, document, ids[0]);
    AddToSelection(s, document, ids[1]);
    // A corner of the second frame is its body; only frame 0 snaps, the other keeps its distance.
    QCOMPARE(GripStateAt(s, 1, QPoint(1, 1)), int(GripBody));
    s.gripState = GripBody;
    GripMouseDown(s, 1, false, QPoint(1, 1));
    // The mouse moves by (3, 5) on frame 1, but frame 0 decides: it would reach (43, 45), and both
    // snap to 38, a shift of (-2, -2). The second object takes the same shift, from (100, 70) to
    // (98, 68), and need not lie on the grid itself.
    GripMouseMove(s, document, 1, QPoint(4, 6));
    GripMouseUp(s, document);
    QCOMPARE(document.at(0).rect, QRect(38, 38, 40, 20));
    QCOMPARE(document.at(1).rect, QRect(98, 68, 10, 10));
}

void TestSelection::directMove()
{
    QList<qint64> ids;
    DesignDocument document = DocumentOf({ QRect(40, 40, 40, 20) }, &ids);
    Selection s;
    // Grid 0 turns snapping off, so the object follows the mouse by exactly (3, 2).
    s.gridX = s.gridY = 0;
    s.directMove = true;
    AddToSelection(s, document, ids[0]);
    GripMouseDown(s, 0, false, QPoint(10, 10));
    GripMouseMove(s, document, 0, QPoint(13, 12));
    // No GripMouseUp has been called: with directMove the object has to be in its new place during
    // the drag.
    QCOMPARE(document.at(0).rect, QRect(43, 42, 40, 20));
}

void TestSelection::byDistance()
{
    QList<qint64> ids;
    DesignDocument document = DocumentOf({ QRect(40, 40, 40, 20), QRect(0, 0, 10, 10) }, &ids);
    Selection s;
    s.gridX = s.gridY = 1.875; // never snapped here
    AddToSelection(s, document, ids[0]);
    AddToSelection(s, document, ids[1]);
    // Each object moves by the same pixels and is not held at zero, so the second one ends at left
    // -1.
    MoveSelectionBy(s, document, -1, 4);
    // Resizing adds to width and height and leaves the top left corner where it is: 40 x 20
    // becomes 44 x 19.
    ResizeSelectionBy(s, document, 4, -1);
    QCOMPARE(document.at(0).rect, QRect(39, 44, 44, 19));
    QCOMPARE(document.at(1).rect, QRect(-1, 4, 14, 9));
    QCOMPARE(s.frames[1].rect, QRect(-1, 4, 14, 9));
}

void TestSelection::align_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<QRect>>("expected");
    // Frame 0 (10, 10, 40, 20), then (60, 50, 20, 10) and (30, 30, 11, 31) in selection order.
    const QRect a(10, 10, 40, 20);
    QTest::newRow("left") << int(AlignLeft) << QList<QRect> { a, QRect(10, 50, 20, 10), QRect(10, 30, 11, 31) };
    QTest::newRow("top") << int(AlignTop) << QList<QRect> { a, QRect(60, 10, 20, 10), QRect(30, 10, 11, 31) };
    // The reference's right edge is at 10 + 40 = 50, so the lefts become 50 - 20 = 30 and 50 - 11
    // = 39.
    QTest::newRow("right") << int(AlignRight) << QList<QRect> { a, QRect(30, 50, 20, 10), QRect(39, 30, 11, 31) };
    // The reference ends at 30, and 30 - 31 = -1: a taller object may stick out above zero.
    QTest::newRow("bottom") << int(AlignBottom) << QList<QRect> { a, QRect(60, 20, 20, 10), QRect(30, -1, 11, 31) };
    QTest::newRow("same width") << int(SameWidth) << QList<QRect> { a, QRect(60, 50, 40, 10), QRect(30, 30, 40, 31) };
    QTest::newRow("same height") << int(SameHeight) << QList<QRect> { a, QRect(60, 50, 20, 20), QRect(30, 30, 11, 20) };
    QTest::newRow("same size") << int(SameSize) << QList<QRect> { a, QRect(60, 50, 40, 20), QRect(30, 30, 40, 20) };
    // The first and last in selection order decide the step: (30 - 10) div 2 = 10.
    QTest::newRow("even tops") << int(SpaceTops) << QList<QRect> { a, QRect(60, 20, 20, 10), QRect(30, 30, 11, 31) };
    // The step counts from left edge to left edge and ignores the widths, so the middle object
    // goes to 10 + 10 = 20 even if it overlaps its neighbours.
    QTest::newRow("even lefts") << int(SpaceLefts) << QList<QRect> { a, QRect(20, 50, 20, 10), QRect(30, 30, 11, 31) };
    // Centres: 10 + 20 div 2 - 31 div 2 = 5 (halves truncate).
    QTest::newRow("same vertical centre") << int(CentreHorizontally)
                                          << QList<QRect> { a, QRect(60, 15, 20, 10), QRect(30, 5, 11, 31) };
    // This code moves the lefts, and CentreHorizontally moves the tops; go by the edge that
    // changes and not by the name. Here 10 + 40 div 2 - 11 div 2 = 25.
    QTest::newRow("same horizontal centre") << int(CentreVertically)
                                            << QList<QRect> { a, QRect(20, 50, 20, 10), QRect(25, 30, 11, 31) };
    // A code without a rule has to leave the rectangles as they are.
    QTest::newRow("edge to edge has no rule") << int(EdgeToEdgeTop)
                                              << QList<QRect> { a, QRect(60, 50, 20, 10), QRect(30, 30, 11, 31) };
}

void TestSelection::align()
{
    QFETCH(int, code);
    QFETCH(QList<QRect>, expected);
    QList<qint64> ids;
    DesignDocument document = DocumentOf({ QRect(10, 10, 40, 20), QRect(60, 50, 20, 10), QRect(30, 30, 11, 31) }, &ids);
    Selection s;
    for (qint64 id : ids)
        AddToSelection(s, document, id);
    AlignSelection(s, document, code);
    // The results are collected in document order. This equals the selection order because the ids
    // were selected in the order in which they were created.
    QList<QRect> got;
    for (const DesignObject& o : document.objects())
        got.append(o.rect);
    QCOMPARE(got, expected);
    // Below the minimum counts nothing moves.
    Selection two;
    AddToSelection(two, document, ids[0]);
    AddToSelection(two, document, ids[2]);
    const QRect before = document.at(2).rect;
    // Even spacing takes at least three objects, as there must be one between the first and the
    // last to place.
    AlignSelection(two, document, SpaceTops);
    QCOMPARE(document.at(2).rect, before);
}

void TestSelection::stacking_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("selected"); // positions in the start order A B C D E
    QTest::addColumn<QString>("expected");
    // D was selected first and B second. They are put on top one after the other, so the object
    // selected last ends highest.
    QTest::newRow("to front") << "front" << QList<int> { 3, 1 } << "ACEDB";
    // The first selected ends lowest and the next one just above it, so the two keep the same
    // order between them as when brought to the front.
    QTest::newRow("to back") << "back" << QList<int> { 3, 1 } << "DBACE";
    QTest::newRow("forward a step") << "forward" << QList<int> { 1 } << "ACBDE";
    QTest::newRow("forward a step, the top stays") << "forward" << QList<int> { 4 } << "ABCDE";
    QTest::newRow("back a step") << "backward" << QList<int> { 2 } << "ACBDE";
    QTest::newRow("back a step, the lowest stays") << "backward" << QList<int> { 0 } << "ABCDE";
    QTest::newRow("place above 0") << "above0" << QList<int> { 3 } << "ADBCE";
    // Removing B shifts the others down by one. The target is the object that stood at 4 before
    // the move, so B lands above E.
    QTest::newRow("place above the last: to the top") << "above4" << QList<int> { 1 } << "ACDEB";
}

void TestSelection::stacking()
{
    QFETCH(QString, operation);
    QFETCH(QList<int>, selected);
    QFETCH(QString, expected);
    QList<qint64> ids;
    DesignDocument document = DocumentOf({ QRect(0, 0, 4, 4), QRect(1, 0, 4, 4), QRect(2, 0, 4, 4), QRect(3, 0, 4, 4), QRect(4, 0, 4, 4) }, &ids);
    Selection s;
    for (int i : std::as_const(selected))
        AddToSelection(s, document, ids[i]);
    if (operation == QLatin1String("front"))
        BringSelectionToFront(s, document);
    else if (operation == QLatin1String("back"))
        SendSelectionToBack(s, document);
    else if (operation == QLatin1String("forward"))
        BringSelectionForwardStep(s, document);
    else if (operation == QLatin1String("backward"))
        SendSelectionBackStep(s, document);
    else
        PlaceAbove(document, ids[selected[0]], operation.right(1).toInt());
    // Turns the stack into letters, lowest first: an object's letter is its place in ids, which
    // keeps the start order.
    QString order;
    for (const DesignObject& o : document.objects())
        order += QChar(char16_t(u'A' + ids.indexOf(o.id)));
    QCOMPARE(order, expected);
    // An object's number must follow its place in the stack after each reorder.
    for (int i = 0; i < document.count(); ++i)
        QCOMPARE(ObjectNumber(document, document.at(i).id), i);
}

void TestSelection::groups()
{
    DesignDocument document;
    // This text already uses group 7 and is never selected. It forces the next number to be 8 and
    // shows later that changes to one group do not reach another.
    const qint64 other = document.add(TextAt(QRect(0, 100, 40, 20), QStringLiteral("Z"), QStringLiteral("\tgrp7")));
    const qint64 right = document.add(TextAt(QRect(120, 10, 60, 20), QStringLiteral("Efternamn")));
    const qint64 left = document.add(TextAt(QRect(40, 30, 30, 40), QStringLiteral("Förnamn")));
    const qint64 shape = document.add(ShapeAt(QRect(0, 0, 10, 10)));
    QCOMPARE(NextGroupNumber(document), QStringLiteral("8"));
    Selection s;
    // The right-hand text is selected first on purpose, so that selection order and position
    // differ. The first selected gives the baseline, while the leftmost gives the starting point
    // of the row.
    AddToSelection(s, document, right);
    AddToSelection(s, document, left);
    // The last argument is 1 to group and 0 to ungroup.
    GroupSelection(s, document, 1);
    // Bringing to the front normally leaves the last selected on top, which would be the left
    // text. The check below expects the right one there, so a group is stacked from left to right
    // and not in the order of the clicks.
    BringSelectionToFront(s, document); // as the command does
    // The pointers are fetched after grouping and restacking, so they show the finished objects.
    const DesignObject* r = document.find(right);
    const DesignObject* l = document.find(left);
    QCOMPARE(r->value(QStringLiteral("grp")), QStringLiteral("8"));
    QCOMPARE(l->value(QStringLiteral("grp")), QStringLiteral("8"));
    // The text at 10 mm stays and the other stands at its right edge, both as wide as their texts.
    QCOMPARE(l->rect.left(), 40);
    QCOMPARE(l->rect.width(), TextWidth(*l, 1.0));
    QCOMPARE(r->rect.left(), 40 + l->rect.width());
    QCOMPARE(r->rect.width(), TextWidth(*r, 1.0));
    // Both on the first selected object's baseline (same font: same top).
    QCOMPARE(l->rect.top(), r->rect.top());
    QCOMPARE(r->rect.top(), 10);
    // The members stand next to each other in the stacking order, the first one below.
    QCOMPARE(document.indexOf(right), document.indexOf(left) + 1);
    // A click selects the whole group.
    Selection click;
    AddToSelection(click, document, left);
    // Adds the missing member to a selection that already holds one. Size 2 also shows that
    // neither group 7 nor the ungrouped shape is taken along.
    SelectGroupOf(click, document, left);
    QCOMPARE(click.size(), 2);
    // Alignment goes to every member.
    LayoutLine line = l->object.line();
    line.set(QStringLiteral("ali"), QStringLiteral("right"));
    // The changed line must be written back before the next call, which reads the alignment from
    // this object in the document and hands it to the other members.
    document.setLine(left, line, true);
    ApplyAlignmentToGroup(document, left);
    QCOMPARE(document.find(right)->value(QStringLiteral("ali")), QStringLiteral("right"));
    QCOMPARE(document.find(other)->value(QStringLiteral("ali")), QString());
    // Ungrouping works on one object too.
    Selection one;
    AddToSelection(one, document, right);
    // Only the selected member loses its number; the other keeps its own and counts as grouped
    // even when alone.
    GroupSelection(one, document, 0);
    QVERIFY(!IsGrouped(*document.find(right)));
    QVERIFY(IsGrouped(*document.find(left)));
    // Grouping needs two.
    GroupSelection(one, document, 1);
    // The selection still holds one frame, so the call must leave the object without a group.
    QVERIFY(!IsGrouped(*document.find(right)));
    Q_UNUSED(shape)
}

void TestSelection::groupMembersSameQuarterMm()
{
    DesignDocument document;
    const qint64 a = document.add(TextAt(QRect(40, 0, 40, 20), QStringLiteral("A"), QStringLiteral("\tgrp1")));
    const qint64 b = document.add(TextAt(QRect(0, 0, 40, 20), QStringLiteral("B"), QStringLiteral("\tgrp1")));
    const qint64 c = document.add(TextAt(QRect(40, 30, 40, 20), QStringLiteral("C"), QStringLiteral("\tgrp1")));
    Selection s;
    // Same left to the quarter millimetre: the later one in component order stands for both.
    QCOMPARE(GroupMembers(s, document, QStringLiteral("1")), (QList<qint64> { b, c }));
    Q_UNUSED(a)
}

// Unlike the guiless variant, this main creates a GUI application where Qt's GUI module is used.
// Qt's font classes need one, and groups() measures text.
QTEST_MAIN(TestSelection)
#include "test_selection.moc"
