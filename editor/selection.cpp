/*
 * Keeps the designer's selected objects as frames, an object id with a rectangle each, and turns
 * drags, alignment, grouping and stacking commands into changes of the document. Geometry changes
 * go into the frames first and are then written out by ApplyGripMove or ApplyGripBounds;
 * SyncGripsToObjects copies the other way. Frame 0 is the reference the other frames follow in a
 * joint drag and in alignment. A drag runs from GripMouseDown through GripMouseMove to GripMouseUp
 * and keeps its state in the Selection. Stacking works on the document's object order, where index
 * 0 is the back.
 */
#include "editor/selection.h"

#include "editor/designdocument.h"
#include "editor/textmetrics.h"
#include "foundation/rounding.h"

#include <QMap>
#include <QSet>

#include <algorithm>

QList<qint64> Selection::objects() const
{
    QList<qint64> out;
    for (const GripFrame& f : frames)
        out.append(f.object);
    return out;
}

namespace {

// The callback is optional, so a selection without a listener works the same.
void notify(const Selection& selection)
{
    if (selection.changed)
        selection.changed();
}

// An id the document does not know gives a null rectangle at 0,0 with no size, so callers need no
// check of their own.
QRect objectRect(const DesignDocument& document, qint64 id)
{
    const DesignObject* o = document.find(id);
    return o ? o->rect : QRect();
}

} // namespace

// --- membership --------------------------------------------------------------------

void AddToSelection(Selection& selection, const DesignDocument& document, qint64 object)
{
    // A shift-press on a frame takes the object out and notes it in justRemoved. The next attempt
    // to add that same object is swallowed once, otherwise the click that removed it could select
    // it again. 0 means that nothing is noted.
    if (object == selection.justRemoved && object != 0) {
        selection.justRemoved = 0;
        return;
    }
    if (IsSelected(selection, object) || !document.find(object))
        return;
    // The frame starts as a copy of the object's rectangle; later changes to either one have to be
    // carried over explicitly.
    selection.frames.append(GripFrame { object, objectRect(document, object) });
    notify(selection);
}

void RemoveFromSelection(Selection& selection, qint64 object)
{
    const int i = SelectionIndexOf(selection, object);
    if (i < 0) {
        notify(selection);
        return;
    }
    selection.frames.removeAt(i);
}

void ClearSelection(Selection& selection)
{
    selection.frames.clear();
    selection.outlines.clear();
    notify(selection);
}

bool IsSelected(const Selection& selection, qint64 object)
{
    return SelectionIndexOf(selection, object) >= 0;
}

// Gives the position in frames, which is also the position in the offsets of a drag, or -1 when
// the object is not selected. Callers use the -1 to tell selected from unselected objects.
int SelectionIndexOf(const Selection& selection, qint64 object)
{
    for (int i = 0; i < selection.size(); ++i) {
        if (selection.frames[i].object == object)
            return i;
    }
    return -1;
}

void DeleteSelectedObjects(Selection& selection, DesignDocument& document)
{
    for (const GripFrame& f : std::as_const(selection.frames))
        document.remove(f.object);
    selection.frames.clear();
}

// --- frames and objects ------------------------------------------------------------

void ApplyGripMove(const Selection& selection, DesignDocument& document)
{
    // A single frame can have been resized, so its whole rectangle is written. With several frames
    // a drag can only move them, so each object keeps its own size and takes over just the top
    // left corner.
    const bool one = selection.size() == 1;
    for (const GripFrame& f : selection.frames) {
        QRect r = objectRect(document, f.object);
        if (one)
            r = f.rect;
        else
            r.moveTopLeft(f.rect.topLeft());
        document.setRect(f.object, r);
    }
}

// Writes position and size for every frame, whatever their number. Alignment needs this because
// the same-size codes and the line-up of a group change widths and heights, which ApplyGripMove
// drops when several objects are selected.
void ApplyGripBounds(const Selection& selection, DesignDocument& document)
{
    for (const GripFrame& f : selection.frames)
        document.setRect(f.object, f.rect);
}

// The reverse of ApplyGripBounds: call it after the objects were changed from elsewhere, or the
// next move would write the old frame positions back.
void SyncGripsToObjects(Selection& selection, const DesignDocument& document)
{
    for (GripFrame& f : selection.frames)
        f.rect = objectRect(document, f.object);
}

// --- the mouse on a frame ----------------------------------------------------------

int GripStateAt(const Selection& selection, int frame, QPoint point)
{
    // Grips exist on a lone frame only; with several selected, any point counts as the body and a
    // drag moves them all.
    if (selection.size() != 1 || frame != 0)
        return GripBody;
    // The point is measured from the frame's own top left corner. For a frame 100 wide, x 0 to 4
    // is the left zone, 49 to 51 the middle and 96 upwards the right. The tests run in order, so
    // on a tiny frame where zones overlap the earlier one wins.
    const int w = selection.frames[0].rect.width(), h = selection.frames[0].rect.height();
    const int cx = w / 2, cy = h / 2;
    const int x = point.x(), y = point.y();
    if (x <= 4 && y <= 4)
        return GripTopLeft;
    if (cx - 2 < x && x < cx + 2 && y <= 4)
        return GripTop;
    if (x > w - 5 && y <= 4)
        return GripTopRight;
    if (x < 5 && cy - 2 < y && y < cy + 2)
        return GripLeft;
    if (x > w - 5 && cy - 2 < y && y < cy + 2)
        return GripRight;
    if (x <= 4 && y > h - 5)
        return GripBottomLeft;
    if (cx - 2 < x && x < cx + 2 && y > h - 5)
        return GripBottom;
    if (x > w - 5 && y > h - 5)
        return GripBottomRight;
    return GripBody;
}

// The result is a Qt cursor shape as an int. Opposite grips share a shape, and the body gets the
// four-way move cursor.
int GripCursor(int state)
{
    switch (state) {
    case GripTopLeft:
    case GripBottomRight:
        return Qt::SizeFDiagCursor;
    case GripTopRight:
    case GripBottomLeft:
        return Qt::SizeBDiagCursor;
    case GripTop:
    case GripBottom:
        return Qt::SizeVerCursor;
    case GripLeft:
    case GripRight:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeAllCursor;
    }
}

void GripMouseDown(Selection& selection, int frame, bool shift, QPoint point)
{
    if (frame < 0 || frame >= selection.size())
        return;
    if (shift) {
        // Leaves a note for AddToSelection, which then ignores one request to add this object. The
        // press starts no drag.
        selection.justRemoved = selection.frames[frame].object;
        selection.frames.removeAt(frame);
        return;
    }
    selection.last = point;
    selection.dragging = true;
    selection.outlines.clear();
    selection.offsets.clear();
    // Offsets are taken from frame 0, even when another frame was pressed, because MoveGripFrames
    // moves frame 0 and hangs the rest on it. They are fixed here for the whole drag, so rounding
    // to the grid cannot pull the frames apart.
    const QPoint origin = selection.frames[0].rect.topLeft();
    for (const GripFrame& f : std::as_const(selection.frames)) {
        selection.outlines.append(f.rect);
        selection.offsets.append(f.rect.topLeft() - origin);
    }
}

int SnapEdge(int edge, double gridMm, double zoom)
{
    // A grid of zero or less turns snapping off.
    if (gridMm <= 0)
        return edge;
    const double exact = gridMm * 4.0 * zoom;
    const qint64 cell = RoundHalfEven(exact);
    // A fine grid at a small zoom can round to a cell of 0, which would divide by zero below.
    if (cell < 1)
        return edge;
    const int q = int(edge / cell);
    return int(RoundHalfEven(q * exact));
}

namespace {

// Snaps the left edge; with keepRight the right edge stays where it was.
void snapLeft(QRect& r, const Selection& s, bool keepRight)
{
    const int old = r.left();
    const int snapped = SnapEdge(old, s.gridX, s.zoom);
    if (keepRight)
        r.setLeft(snapped);
    else
        r.moveLeft(snapped);
}

// The vertical twin of snapLeft, using gridY: with keepBottom the height changes, without it the
// rectangle moves as a whole.
void snapTop(QRect& r, const Selection& s, bool keepBottom)
{
    const int old = r.top();
    const int snapped = SnapEdge(old, s.gridY, s.zoom);
    if (keepBottom)
        r.setTop(snapped);
    else
        r.moveTop(snapped);
}

} // namespace

void MoveGripFrames(Selection& s, int frame, QPoint point)
{
    if (frame < 0 || frame >= s.size())
        return;
    // The point is relative to the frame. Where the left or top edge moves, the frame's origin
    // follows the pointer, so last stays as it was at the press; whatever snapping held back shows
    // up again in the next difference. Where the right or bottom edge moves, the origin stands
    // still and last has to advance.
    const int dx = point.x() - s.last.x(), dy = point.y() - s.last.y();
    if (s.gripState == GripBody && s.size() > 1) {
        QRect& r0 = s.frames[0].rect;
        r0.translate(dx, dy);
        snapLeft(r0, s, false);
        snapTop(r0, s, false);
        for (int i = 1; i < s.size(); ++i) {
            // Frame i keeps its distance from the snapped frame 0; only frame 0 itself is put on
            // the grid.
            const QPoint offset = i < s.offsets.size() ? s.offsets[i] : QPoint();
            s.frames[i].rect.moveTopLeft(r0.topLeft() + offset);
        }
        return;
    }
    QRect& r = s.frames[frame].rect;
    switch (s.gripState) {
    case GripTopLeft:
        r.setTop(r.top() + dy);
        r.setLeft(r.left() + dx);
        snapLeft(r, s, true);
        snapTop(r, s, true);
        break;
    case GripTop:
        r.setTop(r.top() + dy);
        snapTop(r, s, true);
        break;
    case GripTopRight:
        // The two axes differ here: the top edge moves the origin, so the y of last is kept, while
        // the width grows to the right and needs the x advanced.
        r.setTop(r.top() + dy);
        r.setWidth(r.width() + dx);
        s.last.setX(point.x());
        break;
    case GripLeft:
        r.setLeft(r.left() + dx);
        snapLeft(r, s, true);
        break;
    case GripRight:
        r.setWidth(r.width() + dx);
        // Without this the same distance would be added again. From 100 to 103 the width grows by
        // 3; at 105 it must grow by 2 more, not 5.
        s.last.setX(point.x());
        break;
    case GripBottomLeft:
        r.setLeft(r.left() + dx);
        // The mirror case of the top right grip: x is kept because the left edge moves the origin,
        // y advances with the height.
        r.setHeight(r.height() + dy);
        s.last.setY(point.y());
        break;
    case GripBottom:
        r.setHeight(r.height() + dy);
        s.last.setY(point.y());
        break;
    case GripBottomRight:
        r.setWidth(r.width() + dx);
        r.setHeight(r.height() + dy);
        s.last = point;
        break;
    default:
        r.translate(dx, dy);
        snapLeft(r, s, false);
        snapTop(r, s, false);
        break;
    }
}

void GripMouseMove(Selection& selection, DesignDocument& document, int frame, QPoint point)
{
    // Without a pressed button the move only finds the grip under the pointer. That grip stays
    // fixed once the drag starts, so a press acts on the grip of the last hover and the edge
    // cannot switch halfway.
    if (!selection.dragging) {
        selection.gripState = GripStateAt(selection, frame, point);
        return;
    }
    MoveGripFrames(selection, frame, point);
    // With directMove the objects follow at each step; otherwise the frames alone move and the
    // document is written in GripMouseUp.
    if (selection.directMove)
        ApplyGripMove(selection, document);
}

// Ends the drag and writes the final frames, also after direct moves. A release without a drag,
// such as after a shift-press, changes nothing.
void GripMouseUp(Selection& selection, DesignDocument& document)
{
    if (!selection.dragging)
        return;
    selection.dragging = false;
    ApplyGripMove(selection, document);
    selection.outlines.clear();
}

// --- by a distance ------------------------------------------------------------------

void MoveSelectionBy(Selection& selection, DesignDocument& document, int dx, int dy)
{
    for (GripFrame& f : selection.frames) {
        f.rect.translate(dx, dy);
        // The object is placed at the frame's corner rather than shifted by the distance, so an
        // object that had drifted from its frame is brought back to it. Its own size is kept.
        QRect r = objectRect(document, f.object);
        r.moveTopLeft(f.rect.topLeft());
        document.setRect(f.object, r);
    }
}

void ResizeSelectionBy(Selection& selection, DesignDocument& document, int dw, int dh)
{
    for (GripFrame& f : selection.frames) {
        f.rect.setWidth(f.rect.width() + dw);
        f.rect.setHeight(f.rect.height() + dh);
        // The size comes from the frame while the position stays the object's own.
        QRect r = objectRect(document, f.object);
        r.setSize(f.rect.size());
        document.setRect(f.object, r);
    }
}

// --- alignment ------------------------------------------------------------------------

void AlignSelection(Selection& s, DesignDocument& document, int code)
{
    const int n = s.size();
    // Besides having nothing to align, fewer than two frames would make the n - 1 below zero.
    if (n < 2)
        return;
    if ((code == SpaceTops || code == SpaceLefts) && n < 3)
        return;
    if (code == AlignTextBottoms) {
        AlignTextBaselines(s, document);
        return;
    }
    // A copy of the first selected frame, which stays where it is; the order of selection decides
    // the reference, not the position on the card.
    const QRect r0 = s.frames[0].rect;
    // Both steps are worked out before the loop because the loop moves the last frame too. They
    // are whole pixels: four frames with the first top at 10 and the last at 41 give 31 / 3 = 10,
    // so the tops become 10, 20, 30 and 40.
    const int topStep = (s.frames[n - 1].rect.top() - r0.top()) / (n - 1);
    const int leftStep = (s.frames[n - 1].rect.left() - r0.left()) / (n - 1);
    for (int i = 1; i < n; ++i) {
        QRect& r = s.frames[i].rect;
        switch (code) {
        case AlignLeft:
            r.moveLeft(r0.left());
            break;
        case AlignTop:
            r.moveTop(r0.top());
            break;
        case AlignRight:
            // Works with left plus width, since QRect::right() is one less than that sum. A
            // reference at 10 that is 100 wide puts a frame 30 wide at 80.
            r.moveLeft(r0.left() + r0.width() - r.width());
            break;
        case AlignBottom:
            r.moveTop(r0.top() + r0.height() - r.height());
            break;
        case SameWidth:
            r.setWidth(r0.width());
            break;
        case SameHeight:
            r.setHeight(r0.height());
            break;
        case SameSize:
            r.setSize(r0.size());
            break;
        case SpaceTops:
            r.moveTop(r0.top() + i * topStep);
            break;
        case SpaceLefts:
            r.moveLeft(r0.left() + i * leftStep);
            break;
        case CentreHorizontally:
            // Puts the middles on one horizontal line, so the tops change and the lefts stay;
            // CentreVertically does the opposite.
            r.moveTop((r0.top() + r0.height() / 2) - r.height() / 2);
            break;
        case CentreVertically:
            r.moveLeft((r0.left() + r0.width() / 2) - r.width() / 2);
            break;
        default: // the edge-to-edge codes have no rule of their own
            break;
        }
    }
    ApplyGripBounds(s, document);
}

// Puts the baselines of the other frames level with the first one's by offsetting each top by the
// difference in ascent. With the first top at 100 and ascent 12, a text with ascent 8 gets top
// 104, and both baselines lie at 112.
void AlignTextBaselines(Selection& s, DesignDocument& document)
{
    if (s.size() < 2)
        return;
    const DesignObject* first = document.find(s.frames[0].object);
    if (!first)
        return;
    const int a0 = TextAscent(*first, document.zoom());
    const int t0 = s.frames[0].rect.top();
    for (int i = 1; i < s.size(); ++i) {
        const DesignObject* o = document.find(s.frames[i].object);
        if (o)
            s.frames[i].rect.moveTop(t0 + a0 - TextAscent(*o, document.zoom()));
    }
    ApplyGripBounds(s, document);
}

// --- groups ------------------------------------------------------------------------------

bool IsGrouped(const DesignObject& object)
{
    return !object.value(QStringLiteral("grp")).isEmpty();
}

// One more than the highest number in use, so gaps are not filled: groups 1, 2 and 5 give "6", and
// a document without groups gives "1". Values that are not whole numbers are passed over.
QString NextGroupNumber(const DesignDocument& document)
{
    int highest = 0;
    for (const DesignObject& o : document.objects()) {
        bool ok = false;
        const int n = o.value(QStringLiteral("grp")).toInt(&ok);
        if (ok)
            highest = std::max(highest, n);
    }
    return QString::number(highest + 1);
}

namespace {

// Works on a copy of the object's layout line and stores it back, so the other keys survive. An
// empty group removes the key instead of leaving it blank.
void setGroup(DesignDocument& document, qint64 id, const QString& group)
{
    const DesignObject* o = document.find(id);
    if (!o)
        return;
    LayoutLine line = o->object.line();
    if (group.isEmpty())
        line.remove(QStringLiteral("grp"));
    else
        line.set(QStringLiteral("grp"), group);
    document.setLine(id, line, true);
}

bool rightAligned(const DesignObject& o)
{
    const TextObject* t = o.object.as<TextObject>();
    return t && t->align == TextAlign::Right;
}

} // namespace

// Mode 1 groups the selection; any other mode just takes the objects out of their groups and
// leaves them in place.
void GroupSelection(Selection& s, DesignDocument& document, int mode)
{
    const QList<qint64> ids = s.objects();
    if (mode == 1 && ids.size() < 2)
        return;
    // Old numbers go first so that NextGroupNumber does not count them. Regrouping all of group 3
    // while 2 is the highest elsewhere gives 3 again.
    for (qint64 id : ids)
        setGroup(document, id, QString());
    if (mode != 1)
        return;
    const QString group = NextGroupNumber(document);
    for (qint64 id : ids)
        setGroup(document, id, group);
    // The empty group name makes GroupMembers take the selection as the members.
    KeepGroupTogether(s, document, QString());
    LineUpGroup(s, document, group);
    AlignTextBaselines(s, document);
}

// Adds the other members to the selection; the object itself is left to the caller. An ungrouped
// object adds nothing, as an empty group would otherwise match every ungrouped one.
void SelectGroupOf(Selection& s, const DesignDocument& document, qint64 object)
{
    const DesignObject* o = document.find(object);
    if (!o || !IsGrouped(*o))
        return;
    const QString group = o->value(QStringLiteral("grp"));
    for (const DesignObject& other : document.objects()) {
        if (other.id != object && other.value(QStringLiteral("grp")) == group)
            AddToSelection(s, document, other.id);
    }
}

// Returns the members from left to right, or from right to left when the first candidate is
// right-aligned text. An empty group stands for the selection. Positions come from the document,
// not from the frames, so frame changes not yet written do not affect the order.
QList<qint64> GroupMembers(const Selection& s, const DesignDocument& document, const QString& group)
{
    QList<qint64> candidates;
    if (group.isEmpty()) {
        candidates = s.objects();
    } else {
        for (const DesignObject& o : document.objects()) {
            if (o.value(QStringLiteral("grp")) == group)
                candidates.append(o.id);
        }
    }
    QMap<QString, qint64> byKey;
    bool descending = false;
    bool first = true;
    for (qint64 id : std::as_const(candidates)) {
        const DesignObject* o = document.find(id);
        if (!o)
            continue;
        const TextObject* t = o->object.as<TextObject>();
        // Text objects carry their left edge in millimetres; for others it is worked back from
        // pixels, so 90 pixels at zoom 1.5 is 15 mm.
        const double mm = t ? t->rect.left.mm() : o->rect.left() / 4.0 / document.zoom();
        // The key is the position in quarter millimetres, padded to six digits so that text order
        // equals number order: 12.3 mm becomes "000049".
        const QString key = QStringLiteral("%1").arg(RoundHalfEven(mm * 4), 6, 10, QLatin1Char('0'));
        if (first) {
            descending = rightAligned(*o);
            first = false;
        }
        byKey.insert(key, id);
    }
    QList<qint64> members = byKey.values();
    if (descending)
        std::reverse(members.begin(), members.end());
    return members;
}

// Shrinks or widens each member to its text and sets them edge to edge, starting from the first
// one GroupMembers returns. Selected members are changed through their frames, which the last line
// writes out; the others are placed straight in the document.
void LineUpGroup(Selection& s, DesignDocument& document, const QString& group)
{
    const QList<qint64> members = GroupMembers(s, document, group);
    if (members.size() < 2)
        return;
    const double zoom = document.zoom();
    const DesignObject* firstObject = document.find(members[0]);
    const bool right = rightAligned(*firstObject);
    // A member that is not selected has no frame; it is placed itself.
    auto rectOf = [&](qint64 id) -> QRect {
        const int i = SelectionIndexOf(s, id);
        return i >= 0 ? s.frames[i].rect : objectRect(document, id);
    };
    auto place = [&](qint64 id, const QRect& r) {
        const int i = SelectionIndexOf(s, id);
        if (i >= 0)
            s.frames[i].rect = r;
        else
            document.setRect(id, r);
    };
    QRect r = rectOf(members[0]);
    r.setWidth(TextWidth(*firstObject, zoom));
    place(members[0], r);
    // The running edge: with left-aligned text, a first member at 10 that is 30 wide puts the next
    // at 40. Right-aligned groups grow leftwards from the first member's left edge, so from 100 a
    // text 20 wide goes to 80.
    int edge = right ? r.left() : r.left() + r.width();
    for (int k = 1; k < members.size(); ++k) {
        QRect m = rectOf(members[k]);
        m.setWidth(TextWidth(*document.find(members[k]), zoom));
        if (right) {
            edge -= m.width();
            m.moveLeft(edge);
        } else {
            m.moveLeft(edge);
            edge += m.width();
        }
        place(members[k], m);
    }
    ApplyGripBounds(s, document);
}

// Gathers the members in the stack just above the first one. Each goes directly above that
// position in turn, so of members that stood higher than the first, the one placed last ends up
// closest to it.
void KeepGroupTogether(const Selection& s, DesignDocument& document, const QString& group)
{
    const QList<qint64> members = GroupMembers(s, document, group);
    if (members.isEmpty())
        return;
    const int p = document.indexOf(members[0]);
    for (int k = 1; k < members.size(); ++k)
        PlaceAbove(document, members[k], p);
}

void RestoreGroupOrder(const Selection& s, DesignDocument& document)
{
    // The group names are collected before anything moves, because KeepGroupTogether reorders the
    // objects being walked here.
    QStringList groups;
    for (const DesignObject& o : document.objects()) {
        const QString g = o.value(QStringLiteral("grp"));
        if (!g.isEmpty() && !groups.contains(g))
            groups.append(g);
    }
    for (const QString& g : std::as_const(groups))
        KeepGroupTogether(s, document, g);
}

void ApplyAlignmentToGroup(DesignDocument& document, qint64 text)
{
    const DesignObject* o = document.find(text);
    if (!o || !IsGrouped(*o))
        return;
    const QString group = o->value(QStringLiteral("grp"));
    const QString align = o->value(QStringLiteral("ali"));
    // A copy of the list, since setLine changes the document during the loop.
    const QList<DesignObject> objects = document.objects();
    for (const DesignObject& other : objects) {
        if (other.id == text || other.value(QStringLiteral("grp")) != group)
            continue;
        LayoutLine line = other.object.line();
        line.setOrRemove(QStringLiteral("ali"), align);
        document.setLine(other.id, line, true);
    }
}

// --- stacking --------------------------------------------------------------------------

int ObjectNumber(const DesignDocument& document, qint64 object)
{
    return document.indexOf(object);
}

// Puts the object at index position + 1. A negative position stands for the object's own index,
// which makes it one step up: B in A, B, C, D gives A, C, B, D. The index is read before the
// object goes to the top, as that move shifts the ones above it.
void PlaceAbove(DesignDocument& document, qint64 object, int position)
{
    const int own = document.indexOf(object);
    if (own < 0)
        return;
    const int p = position < 0 ? own : position;
    const int last = document.count() - 1;
    document.move(object, last);
    if (p >= last)
        return;
    // Every component above p goes to the top in turn until the object
    // stands at p + 1; the others keep their order.
    while (document.at(p + 1).id != object)
        document.move(document.at(p + 1).id, last);
}

void SendSelectionToBack(const Selection& s, DesignDocument& document)
{
    // Runs backwards so that the first selected object is moved last and ends at the very back,
    // with the others above it in selection order.
    for (int i = s.size() - 1; i >= 0; --i)
        document.move(s.frames[i].object, 0);
}

void BringSelectionToFront(const Selection& s, DesignDocument& document)
{
    for (const GripFrame& f : s.frames)
        document.move(f.object, document.count() - 1);
    // Moving single members to the front can tear a group apart, so the groups are gathered again
    // afterwards.
    RestoreGroupOrder(s, document);
}

void BringSelectionForwardStep(const Selection& s, DesignDocument& document)
{
    // From the top down, a raised object lands on an index already visited and is not raised
    // twice. In A, B, C with A and B selected the result is C, A, B.
    for (int i = document.count() - 1; i >= 0; --i) {
        if (i < document.count() && IsSelected(s, document.at(i).id))
            PlaceAbove(document, document.at(i).id, -1);
    }
}

void SendSelectionBackStep(const Selection& s, DesignDocument& document)
{
    // From the bottom up for the same reason: a lowered object lands behind the loop. The object
    // at index 0 has nowhere to go and is skipped.
    for (int i = 0; i < document.count(); ++i) {
        const qint64 id = document.at(i).id;
        if (!IsSelected(s, id) || i == 0)
            continue;
        const int p = i;
        // The object goes to the back, then those at p - 1 are sent behind it until it stands
        // there itself. For C in A, B, C, D that gives C, A, B, D and then A, C, B, D, so the
        // others keep their order.
        document.move(id, 0);
        while (document.at(p - 1).id != id)
            document.move(document.at(p - 1).id, 0);
    }
}
