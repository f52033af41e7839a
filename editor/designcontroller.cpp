/*
 * Drives the card design surface: it turns mouse, key and command input into changes of the
 * document, the selection and the undo history, and reports back through hooks. A press is sorted
 * into frame, object or card, and press_ steers the moves and the release that follow. A new
 * object is in the document from the moment its tool is chosen, but counts as placed once it has
 * been shown and pressed down. Edits run between a begin and an end call of the same undo kind,
 * with rectangles written to the object's record before the end. current_ is the object that
 * fields and single-object commands work on, and it can outlive the selection.
 */
#include "editor/designcontroller.h"

#include "editor/editorunits.h"
#include "editor/textmetrics.h"
#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/rounding.h"
#include "layout/layoutunits.h"
#include "layout/objectediting.h"

#include <QDateTime>

#include <algorithm>
#include <climits>

namespace {

// The tags that get text treatment: height fitting after a drag, and editing on a second click.
bool isTextTag(int tag)
{
    return tag == 101 || tag == 102 || tag == 107;
}

// The tags whose proportions are checked after a resize and whose property page is refreshed on
// release.
bool isPictureTag(int tag)
{
    return tag == 104 || tag == 105;
}

// None means that the tool has no object to create at once; chooseTool then leaves the document
// alone.
ObjectKind kindOfTool(int tag)
{
    switch (tag) {
    case TextTool:
        return ObjectKind::Text;
    case DataTextTool:
        return ObjectKind::DataText;
    case 101:
        return ObjectKind::FixedText;
    case BarcodeTool:
        return ObjectKind::BarcodePicture;
    case ShapeTool:
        return ObjectKind::Shape;
    case PhotoTool:
        return ObjectKind::Photo;
    case CardObjectTool:
        return ObjectKind::CardPlaceholder;
    case DataFieldTool:
        return ObjectKind::DataField;
    default:
        return ObjectKind::None;
    }
}

int gridCell(double gridMm, double zoom)
{
    return int(RoundHalfEven(gridMm * 4.0 * zoom));
}

int percentOf(double zoom)
{
    // Rounded because a zoom is seldom exact in binary: 0.29 * 100 comes out just below 29 and
    // would be cut to 28.
    return int(RoundHalfEven(zoom * 100));
}

} // namespace

EditCommandStates EditCommandStatesOf(const Selection& selection, const DesignDocument& document, qint64 current)
{
    EditCommandStates s;
    const int n = selection.size();
    s.copy = s.del = n > 0;
    // Both start false for an empty selection, so the loop cannot leave them true with nothing
    // selected. An id that is not in the document counts as no text.
    bool allTexts = n > 0, allGrouped = n > 0;
    for (qint64 id : selection.objects()) {
        const DesignObject* o = document.find(id);
        const bool text = o && o->tag == TextTool;
        allTexts = allTexts && text;
        allGrouped = allGrouped && text && IsGrouped(*o);
    }
    // Two texts of which one is already grouped can be grouped but not ungrouped, since ungrouping
    // asks for a group on each of them.
    s.group = n >= 2 && allTexts;
    s.ungroup = n >= 1 && allGrouped;
    s.align = n > 1;
    const DesignObject* c = document.find(current);
    // Rotation is judged by the current object alone; the tags of the other selected objects are
    // not looked at.
    s.rotate = n >= 1 && c && (isTextTag(c->tag) || isPictureTag(c->tag) || c->tag == ShapeTool);
    s.position = s.stacking = s.notPrint = n > 0;
    return s;
}

NotPrintState NotPrintStateOf(const Selection& selection, const DesignDocument& document)
{
    // Stays unset until the first object is found, so that object sets the value the others are
    // compared with. An empty selection ends as Unchecked.
    std::optional<bool> first;
    for (qint64 id : selection.objects()) {
        const DesignObject* o = document.find(id);
        if (!o)
            continue;
        // An object without a "prn" value counts as printed.
        const bool notPrinted = o->value(QStringLiteral("prn")) == QLatin1String("0");
        if (!first)
            first = notPrinted;
        else if (*first != notPrinted)
            return NotPrintState::Mixed;
    }
    return first.value_or(false) ? NotPrintState::Checked : NotPrintState::Unchecked;
}

DesignController::DesignController()
{
    // The callback holds this controller's address, so it is valid only while the controller stays
    // in place.
    selection_.changed = [this] { selectionChanged(); };
}

void DesignController::setDocument(const DesignDocument& document, DesignKind kind)
{
    // Cleared before the document is swapped, because the frames name objects of the old one. The
    // undo history is replaced below for the same reason.
    ClearSelection(selection_);
    document_ = document;
    kind_ = kind;
    history_ = UndoHistory();
    selection_.zoom = document_.zoom();
    tool_ = SelectTool;
    photoVariant_ = -1;
    current_ = 0;
    placingShown_ = false;
    modified_ = false;
    // Comes last, so that whoever reads the command states from the hook sees the finished reset.
    commands();
}

void DesignController::setModified(bool on)
{
    modified_ = on;
}

void DesignController::setGrid(double gridX, double gridY)
{
    selection_.gridX = gridX;
    selection_.gridY = gridY;
}

// The document rescales first, the selection takes the same factor, and then the grips are laid
// around the new rectangles. Syncing earlier would place them by the old zoom.
void DesignController::setZoom(int percent)
{
    const double zoom = percent / 100.0;
    document_.setZoom(zoom);
    selection_.zoom = zoom;
    SyncGripsToObjects(selection_, document_);
    if (hooks_.positionChanged)
        hooks_.positionChanged();
}

qint64 DesignController::now() const
{
    return hooks_.clock ? hooks_.clock() : QDateTime::currentMSecsSinceEpoch();
}

// Makes the object of the first frame current. An emptied selection leaves current_ as it was,
// which is why callers that want no current object set it to 0 themselves.
void DesignController::selectionChanged()
{
    if (!selection_.isEmpty())
        current_ = selection_.frames[0].object;
    commands();
}

void DesignController::commands()
{
    if (hooks_.commandsChanged)
        hooks_.commandsChanged();
}

// --- tools ------------------------------------------------------------------------------

void DesignController::dropPlacingObject()
{
    // Takes an unfinished object back out of the document. current_ and the tool keep their old
    // values here, so both callers set them right afterwards.
    if (placing()) {
        document_.remove(current_);
        placingShown_ = false;
    }
}

void DesignController::chooseTool(int tag, int photoVariant)
{
    if (placing()) {
        dropPlacingObject();
        tool_ = SelectTool;
        ClearSelection(selection_);
    }
    current_ = 0;
    ClearSelection(selection_);
    tool_ = tag;
    // The variant is forced into 0 to 2, so 5 becomes 2. Other tools store -1, which the options
    // further down turn back into 0.
    photoVariant_ = tag == PhotoTool ? std::clamp(photoVariant, 0, 2) : -1;
    if (tag == SelectTool) {
        if (hooks_.positionChanged)
            hooks_.positionChanged();
        return;
    }
    const ObjectKind kind = kindOfTool(tag);
    if (kind == ObjectKind::None)
        return; // a fixed picture waits for its file (placeObject)
    NewObjectOptions options;
    options.font = DefaultTextFont(kind_);
    options.photo = PhotoVariant(std::max(0, photoVariant_));
    placeObject(NewLayoutObject(kind, options), tag);
}

// Adds the object to the document straight away but marks it as not yet shown. Until the first
// mouse move, objectAt passes over it, and finishing the placing removes it again.
void DesignController::placeObject(const LayoutObject& object, int tag)
{
    if (placing())
        dropPlacingObject();
    tool_ = tag;
    current_ = document_.add(object, tag);
    placingShown_ = false;
}

void DesignController::moveNewObject(QPoint card)
{
    const DesignObject* o = document_.find(current_);
    if (!o)
        return;
    QRect r = o->rect;
    const int gx = gridCell(selection_.gridX, zoom()), gy = gridCell(selection_.gridY, zoom());
    // Centres the object on the mouse and then cuts down to the grid. With width 50, mouse x 113
    // and a cell of 20, left is 88 and becomes 80. The remainder keeps its sign, so -13 becomes 0
    // and not -20.
    int left = card.x() - r.width() / 2, top = card.y() - r.height() / 2;
    if (gx > 0)
        left -= left % gx;
    if (gy > 0)
        top -= top % gy;
    r.moveTopLeft(QPoint(left, top));
    document_.setRect(current_, r);
    document_.storeGeometry(current_);
    // From here on the object counts as shown, and finishPlacing will keep it.
    placingShown_ = true;
    if (hooks_.positionChanged)
        hooks_.positionChanged();
}

// Ends the placing of a new object. A press on the object itself asks for it to be selected, a
// press on the free card does not.
void DesignController::finishPlacing(bool selectIt)
{
    tool_ = SelectTool;
    ClearSelection(selection_);
    if (!placingShown_) {
        // Never shown on the card: nothing was placed.
        document_.remove(current_);
        current_ = 0;
        return;
    }
    setModified();
    placingShown_ = false;
    if (selectIt)
        AddToSelection(selection_, document_, current_);
    // Recorded after the selection is set, so the history sees the new object together with its
    // final selection.
    history_.recordNewObject(selection_, document_, current_);
    commands();
}

// --- hit tests --------------------------------------------------------------------------

int DesignController::frameAt(QPoint card) const
{
    // Searched from the end, so where frames overlap the later one wins.
    for (int i = selection_.size() - 1; i >= 0; --i) {
        if (selection_.frames[i].rect.contains(card))
            return i;
    }
    return -1;
}

// Gives the last object in document order that covers the point, or 0 for none. Callers test the
// result as a truth value, so 0 must not be an object's id.
qint64 DesignController::objectAt(QPoint card) const
{
    const QList<DesignObject>& objects = document_.objects();
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        const DesignObject& o = objects[i];
        if (o.id == current_ && placing() && !placingShown_)
            continue;
        if (o.rect.contains(card))
            return o.id;
    }
    return 0;
}

int DesignController::cursorAt(QPoint card) const
{
    if (panning_)
        return Qt::ClosedHandCursor;
    // During a press the pressed frame keeps the cursor even when the mouse has run off it. Its
    // index is checked again below, as the selection may have shrunk since.
    const int frame = press_ == Press::Frame ? pressedFrame_ : frameAt(card);
    if (frame < 0 || frame >= selection_.size())
        return Qt::ArrowCursor;
    const int state = selection_.dragging ? selection_.gripState
                                          : GripStateAt(selection_, frame, card - selection_.frames[frame].rect.topLeft());
    return GripCursor(state);
}

// --- the mouse ---------------------------------------------------------------------------

void DesignController::mousePress(QPoint card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    mouse_ = card;
    const int frame = placing() ? -1 : frameAt(card);
    if (frame >= 0) {
        // Set before the handler runs, because the handler may change it: a right press on a frame
        // sets None, and an object can hand its press on to the card.
        press_ = Press::Frame;
        hookPress(frame, card, button, modifiers);
        return;
    }
    if (const qint64 object = objectAt(card)) {
        press_ = Press::Object;
        objectPress(object, card, button, modifiers);
        return;
    }
    press_ = Press::Card;
    cardPress(card, button, modifiers);
}

void DesignController::mouseMove(QPoint card, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(buttons)
    mouse_ = card;
    if (press_ == Press::Frame) {
        hookMove(card, modifiers);
        return;
    }
    if (press_ == Press::None) {
        const int frame = frameAt(card);
        // Hovering keeps the grip state up to date. A running drag must not be touched, since its
        // grip was fixed at the press.
        if (frame >= 0 && !selection_.dragging)
            selection_.gripState = GripStateAt(selection_, frame, card - selection_.frames[frame].rect.topLeft());
    }
    cardMove(card);
}

void DesignController::mouseRelease(QPoint card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    mouse_ = card;
    const Press press = press_;
    // Reset before the handlers run, with the old value kept in a local for the choice below.
    press_ = Press::None;
    switch (press) {
    case Press::Frame:
        hookRelease(button);
        break;
    case Press::Object: {
        const DesignObject* o = document_.find(objectAt(card));
        const bool locked = o && !o->enabled();
        // A plain release on an object needs no card handling. Ctrl, a locked object under the
        // mouse or a running rubber band means that the card has work to finish.
        if (modifiers.testFlag(Qt::ControlModifier) || locked || rubberBand_)
            cardRelease(card, modifiers);
        break;
    }
    default:
        cardRelease(card, modifiers);
        break;
    }
}

void DesignController::doubleClick(QPoint card, Qt::KeyboardModifiers modifiers)
{
    if (frameAt(card) >= 0 || objectAt(card)) {
        // The second press of a double-click on an object or frame is a press.
        mousePress(card, Qt::LeftButton, modifiers);
        return;
    }
    // While this is set, presses on the card do nothing, and the next move on the card is
    // swallowed and clears it.
    ignoreNextMove_ = true;
    rubberBand_.reset();
    tool_ = SelectTool;
    press_ = Press::None;
    if (hooks_.layoutProperties)
        hooks_.layoutProperties();
    // Drops a band that may have been started while the hook was running.
    rubberBand_.reset();
}

void DesignController::pressOutsideCard()
{
    ClearSelection(selection_);
    current_ = 0;
    tool_ = SelectTool;
    if (hooks_.positionChanged)
        hooks_.positionChanged();
    if (hooks_.showPropertyPage)
        hooks_.showPropertyPage();
}

void DesignController::cardPress(QPoint card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (ignoreNextMove_)
        return;
    if (button == Qt::RightButton) {
        panning_ = true;
        pressPoint_ = card;
        return;
    }
    if (placing()) {
        finishPlacing(false);
        return;
    }
    if (!modifiers.testFlag(Qt::ShiftModifier)) {
        // Shift skips this block, so the band adds to the selection that is already there.
        ClearSelection(selection_);
        current_ = 0;
        tool_ = SelectTool;
    }
    pressPoint_ = card;
    // A click without a move leaves a band of size 0, which can still pick an enabled object that
    // lies around the point.
    rubberBand_ = QRect(card, QSize(0, 0));
    if (hooks_.positionChanged)
        hooks_.positionChanged();
    if (hooks_.showPropertyPage)
        hooks_.showPropertyPage();
}

void DesignController::cardMove(QPoint card)
{
    if (ignoreNextMove_) {
        ignoreNextMove_ = false;
        rubberBand_.reset();
        return;
    }
    // The distance is taken from the press point, which stays fixed while panning: pressed at x
    // 200 and now at 180, the view is asked to scroll by 20.
    if (panning_ && hooks_.scrollBy)
        hooks_.scrollBy(pressPoint_.x() - card.x(), pressPoint_.y() - card.y());
    if (placing()) {
        moveNewObject(card);
        return;
    }
    if (rubberBand_) {
        // The band spans the press point and the mouse, its size the distance between them.
        rubberBand_ = QRect(QPoint(std::min(pressPoint_.x(), card.x()), std::min(pressPoint_.y(), card.y())),
            QSize(std::abs(pressPoint_.x() - card.x()), std::abs(pressPoint_.y() - card.y())));
    }
}

void DesignController::cardRelease(QPoint card, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(card)
    panning_ = false;
    if (rubberBand_) {
        // The band is copied and ended before selecting, so the hooks called below find no band
        // running.
        const QRect frame = *rubberBand_;
        rubberBand_.reset();
        if (!modifiers.testFlag(Qt::ShiftModifier))
            ClearSelection(selection_);
        rubberBandSelect(frame, modifiers.testFlag(Qt::ControlModifier));
        if (hooks_.showPropertyPage)
            hooks_.showPropertyPage();
    }
    tool_ = SelectTool;
}

// Selects what the band touches or, with inside set, what lies wholly within it. For a band from 0
// to 100, an object from 90 to 110 is touched but not inside. Touching skips locked objects, while
// the inside test takes them too.
void DesignController::rubberBandSelect(const QRect& f, bool inside)
{
    updatingSelection_ = true;
    // Edges are left plus width, because QRect::right() is one less.
    const int fl = f.left(), ft = f.top(), fr = f.left() + f.width(), fb = f.top() + f.height();
    QList<QPair<QString, qint64>> hits;
    const QList<DesignObject>& objects = document_.objects();
    for (int i = 0; i < objects.size(); ++i) {
        const DesignObject& o = objects[i];
        const int l = o.rect.left(), t = o.rect.top(), r = l + o.rect.width(), b = t + o.rect.height();
        const bool hit = inside ? (fl < l && r < fr && ft < t && b < fb) : (o.enabled() && l < fr && fl < r && t < fb && ft < b);
        if (!hit)
            continue;
        // Sorts by top, then left, then document order. Top 50, left 120 and index 3 give
        // "0050012003"; the zeros make the text order match the number order. The order matters
        // because selectionChanged makes the first frame's object current.
        const QString key = QStringLiteral("%1%2%3")
                                .arg(t, 4, 10, QLatin1Char('0'))
                                .arg(l, 4, 10, QLatin1Char('0'))
                                .arg(i, 2, 10, QLatin1Char('0'));
        hits.append({ key, o.id });
    }
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& hit : std::as_const(hits))
        AddToSelection(selection_, document_, hit.second);
    commands();
    updatingSelection_ = false;
}

// Collects the facts of the press, lets ObjectMouseDown decide, and carries the decision out. The
// object must exist, as its record is read without a test; mousePress passes an id that objectAt
// has just found.
void DesignController::objectPress(qint64 object, QPoint card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const DesignObject* o = document_.find(object);
    ObjectMouseInput input;
    input.ctrl = modifiers.testFlag(Qt::ControlModifier);
    input.shiftOnly = modifiers == Qt::ShiftModifier;
    input.leftButton = button == Qt::LeftButton;
    input.objectEnabled = o->enabled();
    input.objectIsText = isTextTag(o->tag);
    input.placing = placing() && object == current_;
    input.placingFixedText = tool_ == TextTool;
    const ObjectMouseDownAction action = ObjectMouseDown(input);
    lastTextPress_ = 0;
    if (action.passToCard) {
        // The release must now go to cardRelease, which ends the band or pan that cardPress may
        // start.
        press_ = Press::Card;
        cardPress(card, button, modifiers);
        return;
    }
    if (action.finishPlacing) {
        finishPlacing(true);
    } else if (action.toggleSelection) {
        current_ = object;
        if (IsSelected(selection_, object))
            RemoveFromSelection(selection_, object);
        else
            AddToSelection(selection_, document_, object);
    } else if (action.selectWithGroup) {
        // The first press on a text starts the clock. The object then has a frame, so the second
        // press arrives at hookPress and its release compares the times.
        if (action.startDoubleClickClock)
            lastTextPress_ = now();
        ClearSelection(selection_);
        tool_ = SelectTool;
        current_ = object;
        if (hooks_.positionChanged)
            hooks_.positionChanged();
        // Added before its group mates, so that the pressed object leads the selection.
        AddToSelection(selection_, document_, object);
        SelectGroupOf(selection_, document_, object);
    }
    if (hooks_.showPropertyPage)
        hooks_.showPropertyPage();
    // current_ is tested again, because finishPlacing sets it to 0 when the object had not been
    // shown.
    if (action.editPlacedText && hooks_.editText && current_ && hooks_.editText(current_)) {
        fitText(current_);
        // Looked up afresh, since the edit and the fitting may have changed the document.
        const DesignObject* text = document_.find(current_);
        if (text) {
            QRect r = text->rect;
            r.setWidth(TextWidth(*text, zoom(), fields_));
            document_.setRect(current_, r);
            document_.storeGeometry(current_);
            SyncGripsToObjects(selection_, document_);
        }
    }
}

void DesignController::hookPress(int frame, QPoint card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (button == Qt::RightButton) {
        press_ = Press::None;
        if (hooks_.objectMenu)
            hooks_.objectMenu(card);
        return;
    }
    // Opened before the grips react, so the step starts from the untouched geometry.
    beginUndo(UndoMove);
    pressedFrame_ = frame;
    // The id is kept beside the index, because indexes shift when a frame leaves the selection;
    // hookMove looks the frame up by this id.
    pressedFrameObject_ = selection_.frames[frame].object;
    const QPoint inFrame = card - selection_.frames[frame].rect.topLeft();
    selection_.gripState = GripStateAt(selection_, frame, inFrame);
    GripMouseDown(selection_, frame, modifiers.testFlag(Qt::ShiftModifier), inFrame);
}

void DesignController::hookMove(QPoint card, Qt::KeyboardModifiers modifiers)
{
    // Gives no frame when the press took the object out of the selection, and then nothing is
    // dragged. Holding Ctrl also stops the drag for as long as it is down.
    const int frame = SelectionIndexOf(selection_, pressedFrameObject_);
    if (!modifiers.testFlag(Qt::ControlModifier) && frame >= 0) {
        GripMouseMove(selection_, document_, frame, card - selection_.frames[frame].rect.topLeft());
        if (selection_.dragging) {
            setModified();
            if (hooks_.positionChanged)
                hooks_.positionChanged();
        }
    }
    cardMove(card);
}

// Ends a press on a frame: stores the dragged geometry, corrects a single picture or text, closes
// the undo step and then looks for a second click on a text.
void DesignController::hookRelease(Qt::MouseButton button)
{
    // Read before GripMouseUp, which ends the drag.
    const bool dragged = selection_.dragging;
    GripMouseUp(selection_, document_);
    if (dragged) {
        storeSelectionGeometry();
        if (selection_.size() == 1) {
            const DesignObject* c = document_.find(current_);
            // Moving by the body leaves the size alone, so just a pull at another grip needs the
            // ratio restored.
            if (c && isPictureTag(c->tag) && selection_.gripState != GripBody)
                keepImageRatio(current_);
            if (c && isTextTag(c->tag))
                fitText(current_);
            reselectCurrent();
        }
    }
    commands();
    const DesignObject* c = document_.find(current_);
    if (c && isPictureTag(c->tag) && selection_.size() == 1 && hooks_.showPropertyPage)
        hooks_.showPropertyPage();
    // Closed after the ratio and height corrections, so that one undo takes them back together
    // with the drag.
    endUndo(UndoMove);
    if (button == Qt::LeftButton && c && isTextTag(c->tag)) {
        const qint64 t = now();
        // With doubleClickMs at 500 and the clock at 10000, a release at 10300 opens the editor,
        // while one at 10600 starts a new wait. The clock is zeroed before editing, so a third
        // click does not count as another double-click.
        if (lastTextPress_ && t < lastTextPress_ + hooks_.doubleClickMs) {
            lastTextPress_ = 0;
            if (hooks_.editText && hooks_.editText(current_)) {
                fitText(current_);
                setModified();
            }
        } else {
            lastTextPress_ = t;
        }
    }
    pressedFrame_ = -1;
    pressedFrameObject_ = 0;
    selection_.justRemoved = 0; // the release of the Shift+click is over
}

// Adjusts the rectangle to the measured text, taking its angle into account. Objects that hold no
// text are left alone, and an unchanged rectangle writes nothing.
void DesignController::fitText(qint64 object)
{
    const DesignObject* o = document_.find(object);
    if (!o || !o->object.as<TextObject>())
        return;
    const QRect r = FitLabelHeight(o->rect, o->object.as<TextObject>()->angle, MeasureText(*o, zoom(), fields_));
    if (r != o->rect) {
        document_.setRect(object, r);
        // The rectangle is in pixels while positionTexts prefers the stored values, so without
        // this the position fields would go on showing the old size.
        document_.storeGeometry(object);
        SyncGripsToObjects(selection_, document_);
    }
}

// Needs the pictureSize hook for the picture's own proportions; without it the dragged size stays.
void DesignController::keepImageRatio(qint64 object)
{
    const DesignObject* o = document_.find(object);
    if (!o || !KeepsPictureRatio(o->object) || !hooks_.pictureSize)
        return;
    QRect r = o->rect;
    r.setSize(PictureRatioSize(r.size(), hooks_.pictureSize(*o)));
    if (r != o->rect) {
        document_.setRect(object, r);
        document_.storeGeometry(object);
        SyncGripsToObjects(selection_, document_);
    }
}

// Rebuilds the selection as just the current object, so its frame is made anew from the corrected
// rectangle. Other selected objects lose their frames.
void DesignController::reselectCurrent()
{
    if (!document_.find(current_))
        return;
    const qint64 keep = current_;
    ClearSelection(selection_);
    current_ = keep;
    AddToSelection(selection_, document_, keep);
    if (hooks_.positionChanged)
        hooks_.positionChanged();
}

void DesignController::storeSelectionGeometry()
{
    for (qint64 id : selection_.objects())
        document_.storeGeometry(id);
}

void DesignController::beginUndo(int kind)
{
    history_.begin(kind, selection_, document_, current_);
}

void DesignController::endUndo(int kind)
{
    history_.end(kind, selection_, document_, current_);
    // An ended step can change what undo and redo offer, so the command states are announced
    // again.
    commands();
}

void DesignController::beginWholeUndo(int kind)
{
    history_.beginWhole(kind, selection_, document_, current_);
}

void DesignController::endWholeUndo(int kind)
{
    history_.endWhole(kind, selection_, document_, current_);
    commands();
}

// --- keys and fields ---------------------------------------------------------------------

bool DesignController::keyPress(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        break;
    }
    if ((dx || dy) && current_ && !placing()) {
        // Four pixels are 1 mm at zoom 1.0 and half a millimetre at 2.0; Shift moves by a single
        // pixel. Ctrl turns the same step into a change of size.
        const int step = shift ? 1 : 4;
        const int kind = ctrl ? UndoSize : UndoMove;
        beginUndo(kind);
        if (ctrl)
            ResizeSelectionBy(selection_, document_, dx * step, dy * step);
        else
            MoveSelectionBy(selection_, document_, dx * step, dy * step);
        storeSelectionGeometry();
        setModified();
        if (hooks_.positionChanged)
            hooks_.positionChanged();
        endUndo(kind);
        return true;
    }
    const EditCommandStates states = commandStates();
    if (key == Qt::Key_Delete && current_ && states.del) {
        deleteSelection();
        // The key counts as handled even when the user answers No.
        return true;
    }
    if (ctrl && (key == Qt::Key_C || key == Qt::Key_V)) {
        // The window that holds the clipboard passes copy and paste in;
        // without them the keys are left to the focused widget.
        const std::function<void()>& handler = key == Qt::Key_C ? hooks_.copy : hooks_.paste;
        if (!handler || (key == Qt::Key_C && !states.copy))
            return false;
        handler();
        return true;
    }
    return false;
}

// Gives left, top, width and height in the order of field tags 1 to 4. The stored text wins, and
// pixels are converted just where none is stored.
QStringList DesignController::positionTexts() const
{
    const DesignObject* o = document_.find(current_);
    if (!o)
        return {};
    QStringList texts;
    const QRect r = o->rect;
    const int pixels[] = { r.left(), r.top(), r.width(), r.height() };
    const char* keys[] = { "lft", "top", "wid", "hei" };
    for (int i = 0; i < 4; ++i) {
        const QString stored = o->value(QLatin1String(keys[i]));
        texts.append(stored.isEmpty() ? PixelsToMmText(pixels[i], percentOf(zoom())) : stored);
    }
    return texts;
}

// Takes one typed field: 1 left, 2 top, 3 width, 4 height. False means that the text was no number
// and the user has been told; empty text, a missing object or another tag changes nothing and
// gives true.
bool DesignController::setPositionField(int tag, const QString& text)
{
    const DesignObject* o = document_.find(current_);
    if (text.trimmed().isEmpty() || !o || tag < 1 || tag > 4)
        return true;
    const std::optional<int> pixels = MmTextToPixels(text, percentOf(zoom()));
    if (!pixels) {
        MsgBox(QStringLiteral("'%1' is not a valid floating point value").arg(text), MB_OK | MB_ICONERROR);
        return false;
    }
    const int kind = tag <= 2 ? UndoMove : UndoSize;
    // The current object may have lost its frame, and the undo step works with the selection.
    if (!IsSelected(selection_, current_))
        AddToSelection(selection_, document_, current_);
    beginUndo(kind);
    QRect r = o->rect;
    const int value = *pixels;
    // Without the hook this is an invalid size of -1 by -1, so the tests for more than 0 below
    // skip the proportional side and avoid dividing by zero.
    const QSize picture = hooks_.pictureSize ? hooks_.pictureSize(*o) : QSize();
    const bool proportional = (o->tag == FixedPictureTool && o->value(QStringLiteral("rat")) == QLatin1String("1"))
        || o->tag == PhotoTool;
    switch (tag) {
    case 1:
        r.moveLeft(value);
        break;
    case 2:
        r.moveTop(value);
        break;
    case 3:
        // For a picture of 400 by 300, a typed width of 200 sets the height to 150.
        if (proportional && picture.width() > 0)
            r.setHeight(int(RoundHalfEven(double(value) * picture.height() / picture.width())));
        r.setWidth(value);
        break;
    default:
        if (proportional && picture.height() > 0)
            r.setWidth(int(RoundHalfEven(double(value) * picture.width() / picture.height())));
        r.setHeight(value);
        break;
    }
    document_.setRect(current_, r);
    // The record follows the whole rectangle, the proportional side too.
    document_.storeGeometry(current_);
    reselectCurrent();
    setModified();
    endUndo(kind);
    return true;
}

// --- commands on the selection -------------------------------------------------------------

bool DesignController::deleteSelection()
{
    bool deleted = false;
    if (MsgBoxEx(Translate(QStringLiteral("Do you want to delete the selected objects?"),
                     QStringLiteral("Vill du ta bort de markerade objekten?")),
            MB_YESNO | MB_ICONQUESTION, 0)
        == IDYES) {
        // Recorded before the deletion, while the objects and their selection still exist.
        endUndo(UndoDelete);
        DeleteSelectedObjects(selection_, document_);
        current_ = 0;
        setModified();
        deleted = true;
        commands();
    }
    if (hooks_.showPropertyPage)
        hooks_.showPropertyPage();
    return deleted;
}

// Turns a single object in place, or several as one block about the middle of their common box. A
// tag of 90 turns the block anticlockwise, other values clockwise.
void DesignController::rotateSelection(int tag)
{
    auto turn = [this, tag](qint64 id) {
        const DesignObject* o = document_.find(id);
        if (!o)
            return;
        document_.setObject(id, SetObjectAngle(o->object, tag + 1000).object);
    };
    if (selection_.size() <= 1 && !document_.find(current_))
        return;
    beginWholeUndo(UndoAdjust);
    if (selection_.size() <= 1) {
        turn(current_);
        reselectCurrent();
    } else {
        int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
        for (qint64 id : selection_.objects()) {
            const QRect rect = document_.find(id)->rect;
            l = std::min(l, rect.left());
            t = std::min(t, rect.top());
            r = std::max(r, rect.left() + rect.width());
            b = std::max(b, rect.top() + rect.height());
        }
        const int w = r - l, h = b - t;
        // Half the difference of the sides, which keeps the turned box centred. A box of 100 by 40
        // gives d1 -30 and d2 30.
        const int d1 = (h - w) / 2, d2 = (w - h) / 2;
        for (qint64 id : selection_.objects()) {
            const QRect before = document_.find(id)->rect;
            const int dx = before.left() - l, dy = before.top() - t;
            turn(id);
            // Read after the turn, because the new corner depends on the turned size. In a 100 by
            // 40 box at 0,0 with tag 90, an object at 10,0 whose turned height is 20 lands at
            // 30,40.
            QRect after = document_.find(id)->rect;
            if (tag == 90)
                after.moveTopLeft(QPoint(l + dy + d2, b - dx - after.height() - d1));
            else
                after.moveTopLeft(QPoint(r - dy - after.width() - d2, t + dx + d1));
            document_.setRect(id, after);
            document_.storeGeometry(id);
        }
        SyncGripsToObjects(selection_, document_);
    }
    setModified();
    endWholeUndo(UndoAdjust);
    if (hooks_.showPropertyPage)
        hooks_.showPropertyPage();
}

// Tag 1 sends back and tag 2 brings forward, by one step with Shift and all the way without it.
void DesignController::stackSelection(int tag, bool shift)
{
    if (!current_)
        return;
    setModified();
    beginWholeUndo(UndoAdjust);
    if (tag == 1) {
        if (shift)
            SendSelectionBackStep(selection_, document_);
        else
            SendSelectionToBack(selection_, document_);
    } else if (tag == 2) {
        if (shift)
            BringSelectionForwardStep(selection_, document_);
        else
            BringSelectionToFront(selection_, document_);
    }
    endWholeUndo(UndoAdjust);
}

// Maps the codes 29 to 32 to the same four moves as stackSelection. The moves apply to the whole
// selection; current_ just has to be set.
void DesignController::orderCurrent(int image)
{
    if (!current_)
        return;
    setModified();
    beginWholeUndo(UndoAdjust);
    switch (image) {
    case 29:
        BringSelectionForwardStep(selection_, document_);
        break;
    case 30:
        SendSelectionBackStep(selection_, document_);
        break;
    case 31:
        BringSelectionToFront(selection_, document_);
        break;
    case 32:
        SendSelectionToBack(selection_, document_);
        break;
    default:
        break;
    }
    endWholeUndo(UndoAdjust);
}

void DesignController::alignSelection(int code)
{
    beginUndo(UndoAdjust);
    if (code == AlignTextBottoms) {
        AlignTextBaselines(selection_, document_);
        commands();
    } else {
        AlignSelection(selection_, document_, code);
    }
    setModified();
    // Written before the step ends, so the recorded state includes the aligned positions.
    storeSelectionGeometry();
    endUndo(UndoAdjust);
}

void DesignController::groupSelection(int mode)
{
    beginWholeUndo(UndoAdjust);
    GroupSelection(selection_, document_, mode);
    // Inside the same step as the grouping, so one undo reverts both.
    BringSelectionToFront(selection_, document_);
    storeSelectionGeometry();
    setModified();
    endWholeUndo(UndoAdjust);
}

void DesignController::setNotPrint(bool notPrint)
{
    beginUndo(UndoEdit);
    for (qint64 id : selection_.objects()) {
        LayoutLine line = document_.find(id)->object.line();
        // The stored flag says "print", so it is the reverse of the argument; NotPrintStateOf
        // reads it the same way.
        line.set(QStringLiteral("prn"), notPrint ? QStringLiteral("0") : QStringLiteral("1"));
        document_.setLine(id, line, true);
    }
    setModified();
    endUndo(UndoEdit);
}

bool DesignController::undo()
{
    return afterHistoryStep(history_.undo(selection_, document_));
}

bool DesignController::redo()
{
    return afterHistoryStep(history_.redo(selection_, document_));
}

// Shared end of undo and redo. When there was nothing to step, it reports false and leaves the
// state alone.
bool DesignController::afterHistoryStep(bool stepped)
{
    if (!stepped)
        return false;
    setModified();
    // The step may have removed the current object, so the first selected one takes its place.
    if (!document_.find(current_))
        current_ = selection_.objectAt(0);
    commands();
    if (hooks_.positionChanged)
        hooks_.positionChanged();
    if (hooks_.showPropertyPage)
        hooks_.showPropertyPage();
    return true;
}
