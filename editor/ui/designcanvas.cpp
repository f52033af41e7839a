/*
 * Paints the card from the controller's document and passes mouse events back to it. A paint shows
 * either the drag's pictures moved by an offset or the kept card picture, which is drawn anew when
 * the layout from shownLayout, the size, the pixel ratio or the background no longer matches; the
 * marks go on top each time. The document is only read here. Changes come from the controller, so
 * each mouse handler calls it first and asks for the cursor and a repaint afterwards.
 */
#include "editor/ui/designcanvas.h"

#include "editor/designcontroller.h"
#include "layout/compositetext.h"
#include "layout/objectediting.h"
#include "printing/engine.h"
#include "printing/layoutreader.h"
#include "printing/objectpictures.h"
#include "printing/renderer.h"

#include <QMouseEvent>
#include <QPainter>

// The controller is kept as a bare pointer and read at once by updateSize, so it must not be null
// and must outlive the canvas's use of it.
DesignCanvas::DesignCanvas(DesignController* controller, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
{
    setObjectName(QStringLiteral("pCard"));
    setMouseTracking(true);
    setAutoFillBackground(false);
    // Qt no longer clears the widget before a paint, so paintEvent has to cover the whole
    // rectangle itself; its white fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateSize();
}

void DesignCanvas::updateSize()
{
    // At least one pixel each way, so that pictures made from the widget's size are not null
    // images.
    const QSize size = controller_->document().cardSize().expandedTo(QSize(1, 1));
    if (this->size() != size)
        resize(size);
    setFixedSize(size);
}

namespace {

// A text of several parts shows its editor form on the card ("Hej {Enamn[DB]}"),
// as the thumbnail output draws every text as it is stored.
LayoutObject shownObject(const LayoutObject& object, const DataFieldList& fields)
{
    const TextObject* text = object.as<TextObject>();
    if (!text || !IsCompositeText(text->data))
        return object;
    // Only copies are changed: the document keeps the text's stored parts and just the drawing
    // gets the editor form.
    TextObject shown = *text;
    shown.dataText = false;
    shown.data = EditorTextOf(*text, fields);
    LayoutObject out = object;
    out.update(shown);
    return out;
}

} // namespace

// The reference points into the store, so a caller must copy or finish with it before the next
// call, which may insert an entry and move the others.
const LayoutObject& DesignCanvas::shownObjectOf(const DesignObject& object) const
{
    const double zoom = controller_->document().zoom();
    ShownObject& entry = shownObjects_[object.id];
    // A new id gets an empty entry whose zoom of 0 differs from any real zoom, so its first call
    // fills it. Later calls rebuild it only when the record, the rectangle or the zoom has
    // changed.
    if (entry.zoom != zoom || entry.rect != object.rect || !(entry.record == object.object)) {
        entry.record = object.object;
        entry.rect = object.rect;
        entry.zoom = zoom;
        entry.shown = shownObject(WithEditorRect(object.object, object.rect, zoom), controller_->fields());
    }
    return entry.shown;
}

Layout DesignCanvas::shownLayout() const
{
    const DesignDocument& document = controller_->document();
    // The editor form of a text depends on the fields, which the entries do not record. A change
    // in them therefore empties the whole store; otherwise old field names would stay on the card.
    if (controller_->fields().entries() != shownFields_) {
        shownObjects_.clear();
        shownFields_ = controller_->fields().entries();
    }
    QList<LayoutObject> shown;
    shown.reserve(document.count());
    for (const DesignObject& o : document.objects()) {
        if (o.id == controller_->current() && controller_->placing() && !controller_->placingShown())
            continue;
        shown.append(shownObjectOf(o));
    }
    // Objects that left the card leave the store too.
    if (shownObjects_.size() > document.count() + 1) {
        // The sweep is put off until the store holds two more entries than the document: with 10
        // objects, 11 entries stay and 12 are swept. A leftover does no harm, as entries are
        // looked up by id.
        for (auto it = shownObjects_.begin(); it != shownObjects_.end();) {
            if (document.find(it.key()))
                ++it;
            else
                it = shownObjects_.erase(it);
        }
    }
    return document.toLayoutWith(shown);
}

void DesignCanvas::drawLayout(QPainter& painter, const Layout& layout) const
{
    const double zoom = controller_->zoom();
    // The renderer at 10 pixels per millimetre, scaled to the card's 4 x
    // zoom, as for a thumbnail: data texts show their fields, barcodes their
    // test data, objects that are not printed are drawn too.
    painter.save();
    // A 50 mm line is 500 units to the renderer; at zoom 2 the factor 0.8 makes it 400 pixels,
    // which is 50 x 4 x 2.
    painter.scale(0.4 * zoom, 0.4 * zoom);
    DrawOptions options;
    options.output = OutputThumbnail;
    options.dpi = 254;
    try {
        draw(painter, layout, QStringList(), options);
    } catch (const LayoutError&) {
        // A line that does not read is left out of the picture; the
        // designer still shows and edits the rest.
    }
    painter.restore();
}

QImage DesignCanvas::drawnCard(const Layout& layout, bool opaque) const
{
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels while painting goes on in card coordinates: at a ratio
    // of 1.5 a 400 x 200 card gets 600 x 300 pixels.
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The image takes the widget's resolution, so sizes given in points come out as on the widget.
    // 96 dots per inch become 3780 per metre.
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    image.fill(opaque ? Qt::white : Qt::transparent);
    QPainter painter(&image);
    // Only an opaque picture takes the background. A clear one lies over others during a drag and
    // would hide them with it.
    if (opaque && background_) {
        const QImage behind = background_();
        if (!behind.isNull())
            painter.drawImage(0, 0, behind);
    }
    drawLayout(painter, layout);
    return image;
}

namespace {

// A drag's pictures take at most this many bytes together.
constexpr qint64 kDragPictureBytes = 96ll * 1024 * 1024;

bool isTemplatePosition(const LayoutObject& object)
{
    return object.line().typ() == QLatin1String("crd");
}

} // namespace

// Compares the document with the objects the pictures were drawn from. Objects that stay must not
// have moved, and those that move must all have taken the same step: from (10, 10) to (15, 12) and
// from (40, 20) to (45, 22) give (5, 2), but with the second at (45, 21) there is no offset. Any
// difference in order, record or size also gives nothing, and paintEvent then takes another way.
std::optional<QPoint> DesignCanvas::dragOffset() const
{
    const Selection& s = controller_->selection();
    const DesignDocument& document = controller_->document();
    // Equal counts are needed here because the loop below uses one index for both lists.
    if (!s.dragging || s.gripState != GripBody || controller_->placing() || dragLayers_.isEmpty()
        || dragZoom_ != document.zoom() || dragObjects_.size() != document.count())
        return std::nullopt;
    std::optional<QPoint> offset;
    for (int i = 0; i < document.count(); ++i) {
        const DesignObject& o = document.at(i);
        const DragObject& drawn = dragObjects_[i];
        if (o.id != drawn.id || !(o.object == drawn.record))
            return std::nullopt;
        if (!drawn.moves) {
            if (o.rect != drawn.rect)
                return std::nullopt;
            continue;
        }
        if (o.rect.size() != drawn.rect.size())
            return std::nullopt;
        const QPoint step = o.rect.topLeft() - drawn.rect.topLeft();
        if (offset && *offset != step)
            return std::nullopt;
        offset = step;
    }
    return offset.value_or(QPoint());
}

// The old pictures go first and new ones are stored only after the last check, so a false return
// leaves none behind and dragOffset gives nothing.
bool DesignCanvas::makeDragLayers()
{
    dragLayers_.clear();
    dragObjects_.clear();
    const Selection& s = controller_->selection();
    const DesignDocument& document = controller_->document();
    if (!s.dragging || s.gripState != GripBody || controller_->placing() || s.isEmpty())
        return false;
    // Runs of objects next to each other in the stacking order that all
    // move with the selection or all stay.
    QList<QList<LayoutObject>> runs;
    QList<bool> moves;
    QList<DragObject> objects;
    int runsWithPositions = 0;
    for (const DesignObject& o : document.objects()) {
        const bool moving = IsSelected(s, o.id);
        // A new run starts where moving changes to staying or back: stay, stay, move, stay gives
        // three runs. Merging runs across such a border would change what covers what.
        if (runs.isEmpty() || moves.last() != moving) {
            runs.append(QList<LayoutObject>());
            moves.append(moving);
        }
        const LayoutObject& shown = shownObjectOf(o);
        if (isTemplatePosition(shown) && (runs.last().isEmpty() || !isTemplatePosition(runs.last().last())))
            ++runsWithPositions;
        runs.last().append(shown);
        objects.append({ o.id, o.object, o.rect, moving });
    }
    // Four bytes a pixel, with the ratio counted once for each direction: an 800 x 600 card at
    // ratio 2 takes 7,680,000 bytes, so 13 pictures fit the limit and 14 do not. The first factor
    // is widened so that the product does not overflow an int.
    const qint64 bytes
        = qint64(size().width()) * size().height() * 4 * devicePixelRatioF() * devicePixelRatioF();
    // Template positions are numbered in drawing order across the card, so
    // they must all be drawn in one picture.
    if (runs.size() * bytes > kDragPictureBytes || runsWithPositions > 1)
        return false;
    QList<Layout> layouts;
    // Runs below this one keep the same surroundings throughout the drag, so effects in them do no
    // harm.
    const int firstMoving = int(moves.indexOf(true));
    for (int i = 0; i < runs.size(); ++i) {
        layouts.append(document.toLayoutWith(runs[i]));
        // A picture with effects reads what lies under it, which a drag
        // changes from the moving objects up.
        if (i >= firstMoving && LayoutNeedsShadowPage(layouts.last()))
            return false;
    }
    // The lowest run carries the white and the background; the others are clear where nothing is
    // drawn. The list order is the painting order.
    for (int i = 0; i < layouts.size(); ++i)
        dragLayers_.append({ drawnCard(layouts[i], i == 0), moves[i] });
    // These are the rectangles at the moment the pictures are drawn, which may be some steps into
    // the drag. Later offsets count from here, which is why paintEvent starts with a zero offset.
    dragObjects_ = objects;
    dragZoom_ = document.zoom();
    return true;
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const Selection& s = controller_->selection();
    // Outside a drag the pictures are dropped, which frees their memory and makes the next drag
    // start from its own.
    if (!s.dragging) {
        dragLayers_.clear();
        dragObjects_.clear();
    }
    std::optional<QPoint> offset = dragOffset();
    if (!offset) {
        const Layout shown = shownLayout();
        // Copies of one QImage share a cache key, but an image built anew gets another. The
        // background function should hand out the same image while nothing has changed, or each
        // paint that gets here draws the card again.
        const qint64 background = background_ ? background_().cacheKey() : 0;
        // The size is rounded because a fractional ratio need not divide evenly: 333 pixels at
        // 1.25 are stored as 416, which gives back 332.8.
        const bool drawn = !cardImage_.isNull() && cardImage_.deviceIndependentSize().toSize() == size()
            && cardImage_.devicePixelRatio() == devicePixelRatioF() && shown == drawnLayout_
            && background == drawnBackground_;
        // The drag's pictures are made only once the kept card is out of date. The kept card and
        // its layout stay untouched by this, so after the drag the comparison above finds the
        // moved objects and draws the card afresh.
        if (!drawn && s.dragging && makeDragLayers()) {
            offset = QPoint();
        } else if (!drawn) {
            dragLayers_.clear();
            cardImage_ = drawnCard(shown, true);
            drawnLayout_ = shown;
            drawnBackground_ = background;
        }
    }
    if (offset) {
        for (const DragLayer& layer : std::as_const(dragLayers_))
            painter.drawImage(layer.moves ? *offset : QPoint(), layer.image);
    } else {
        painter.drawImage(QPoint(), cardImage_);
    }
    paintMarks(painter);
}

QImage GripNumberLabel(int number, bool first, qreal ratio)
{
    QFont font(QStringLiteral("Small Fonts"));
    font.setPixelSize(8);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral(" %1 ").arg(number);
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    QImage label(size * ratio, QImage::Format_ARGB32_Premultiplied);
    label.setDevicePixelRatio(ratio);
    label.fill(first ? Qt::black : Qt::gray);
    QPainter painter(&label);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(), size), Qt::AlignLeft | Qt::AlignVCenter, text);
    return label;
}

void PaintGripFrames(QPainter& painter, const QList<GripMark>& frames, QHash<int, QImage>* labels)
{
    if (frames.isEmpty())
        return;
    // All outlines, then all handles, then the numbers: three kinds of
    // drawing for any number of frames.
    QList<QRect> outlines, black, grey;
    outlines.reserve(frames.size());
    grey.reserve(frames.size() * 4);
    for (int i = 0; i < frames.size(); ++i) {
        const QRect& f = frames[i].rect;
        const int x = f.x(), y = f.y(), w = f.width(), h = f.height();
        // For a frame at (10, 10) of 40 x 20 the right handles start at x 45 and end at 49, the
        // frame's last pixel. The outline is one smaller each way because the pen adds that pixel.
        outlines.append(QRect(x, y, w - 1, h - 1));
        const bool first = frames[i].first;
        QList<QRect>& handles = first ? black : grey;
        handles.append({ QRect(x, y, 5, 5), QRect(x + w - 5, y, 5, 5), QRect(x, y + h - 5, 5, 5),
            QRect(x + w - 5, y + h - 5, 5, 5) });
        if (first) {
            const int cx = x + w / 2, cy = y + h / 2;
            handles.append({ QRect(cx - 2, y, 5, 5), QRect(cx - 2, y + h - 5, 5, 5), QRect(x, cy - 2, 5, 5),
                QRect(x + w - 5, cy - 2, 5, 5) });
        }
    }
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRects(outlines);
    // Without a pen a handle fills just its 5 x 5 pixels.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::gray);
    painter.drawRects(grey);
    painter.setBrush(Qt::black);
    painter.drawRects(black);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QHash<int, QImage> own;
    QHash<int, QImage>& cache = labels ? *labels : own;
    for (int i = 0; i < frames.size(); ++i) {
        const int number = frames[i].number;
        if (number < 0)
            continue;
        // The key: the number, frame 0's label apart.
        const bool first = frames[i].first;
        // The first frame's keys start at -2 and go down, the others' at 0 and go up, so they
        // cannot meet: object 3 has the key -5 as first frame and 3 otherwise.
        const int key = first ? -2 - number : number;
        auto it = cache.find(key);
        // A label made for another pixel ratio, as after a move to another screen, is replaced
        // under the same key.
        if (it == cache.end() || it->devicePixelRatio() != ratio)
            it = cache.insert(key, GripNumberLabel(number, first, ratio));
        // Drawn after the handles, so the number covers the one in the top left corner.
        painter.drawImage(frames[i].rect.topLeft(), *it);
    }
    painter.restore();
}

void PaintGripFrame(QPainter& painter, const QRect& frame, bool first, int number)
{
    PaintGripFrames(painter, { GripMark { frame, number, first } }, nullptr);
}

void DesignCanvas::paintMarks(QPainter& painter)
{
    const Selection& s = controller_->selection();
    const DesignDocument& document = controller_->document();
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    if (!s.outlines.isEmpty()) {
        QList<QRect> outlines;
        outlines.reserve(s.outlines.size());
        for (const QRect& r : s.outlines)
            outlines.append(r.adjusted(0, 0, -1, -1));
        painter.drawRects(outlines);
    }
    if (!s.isEmpty()) {
        // An object's number is its place in the stacking order.
        QHash<qint64, int> numbers;
        numbers.reserve(document.count());
        // Collected once, so that each frame finds its number without a search through the
        // document. A frame whose object is not in the document gets -1 and thus no number.
        for (int i = 0; i < document.count(); ++i)
            numbers.insert(document.at(i).id, i);
        QList<GripMark> frames;
        frames.reserve(s.size());
        for (int i = 0; i < s.size(); ++i)
            frames.append({ s.frames[i].rect, numbers.value(s.frames[i].object, -1), i == 0 });
        PaintGripFrames(painter, frames, &gripLabels_);
    }
    if (const std::optional<QRect> band = controller_->rubberBand()) {
        painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*band);
    }
    painter.restore();
}

void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    // The cursor is asked for after the press has been handled, as the press can change what lies
    // under the mouse.
    controller_->mousePress(event->position().toPoint(), event->button(), event->modifiers());
    setCursor(Qt::CursorShape(controller_->cursorAt(event->position().toPoint())));
    update();
    emit changed();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    controller_->mouseMove(p, event->buttons(), event->modifiers());
    setCursor(Qt::CursorShape(controller_->cursorAt(p)));
    update();
    emit mouseMoved(p);
    // Plain hovering sends only mouseMoved; listeners to changed are spared unless a button is
    // held or an object is being placed.
    if (event->buttons() != Qt::NoButton || controller_->placing())
        emit changed();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    controller_->mouseRelease(event->position().toPoint(), event->button(), event->modifiers());
    setCursor(Qt::CursorShape(controller_->cursorAt(event->position().toPoint())));
    update();
    emit changed();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    controller_->doubleClick(event->position().toPoint(), event->modifiers());
    update();
    emit changed();
}
