/*
 * Holds an editable layout as two parts: the layout as it was read, and a list of its card
 * objects, each with an id, a tag, a record and a pixel rectangle. Dragging changes the rectangle
 * alone; storeGeometry then writes it into the record, and toLayout merges the records back among
 * the lines that are not objects. An edit must therefore be stored before saving or zooming, as
 * both work from the records.
 */
#include "editor/designdocument.h"

#include "editor/editorunits.h"
#include "layout/layoutbuffers.h"

#include <QSet>

#include <algorithm>
#include <variant>

namespace {

// A coordinate keeps the record's length when it still lands on the same
// pixel, so an object that was not moved keeps its text.
Length keptOrNew(Length old, int pixels, double zoom)
{
    // Rounding to pixels loses precision, so recomputing an unmoved side would shift its length a
    // little with each store.
    if (ZoomedEditorPixels(old.mm(), zoom) == pixels)
        return old;
    // The record holds two decimals, as the text the file gets.
    const Length exact = Length::fromEditorPixels(pixels, zoom);
    return Length::parse(exact.text()).value_or(exact);
}

} // namespace

bool DesignObject::enabled() const
{
    // Only the exact text 0 disables the object; any other value leaves it enabled.
    return object.line().value(QStringLiteral("ena")) != QLatin1String("0");
}

bool DesignObject::printed() const
{
    return object.line().value(QStringLiteral("prn")) != QLatin1String("0");
}

int TagOfObject(const LayoutObject& object)
{
    // The text kinds share one tag, so the tag alone can't tell them apart; the record's kind
    // still does.
    if (IsTextKind(object.kind()))
        return int(ObjectKind::Text);
    return int(object.kind());
}

LayoutObject WithEditorRect(const LayoutObject& object, const QRect& rect, double zoom)
{
    // Every side still on its pixel keeps its text: the record as it is.
    if (EditorRectOf(object, zoom) == rect)
        return object;
    LayoutObject out = object;
    // Kinds without a rect member skip the update and come back unchanged. The visit reads the
    // original object while the copy is updated, so the data being read stays intact.
    std::visit(
        [&](const auto& data) {
            if constexpr (requires { data.rect; }) {
                auto changed = data;
                changed.rect.left = keptOrNew(data.rect.left, rect.left(), zoom);
                changed.rect.top = keptOrNew(data.rect.top, rect.top(), zoom);
                changed.rect.width = keptOrNew(data.rect.width, rect.width(), zoom);
                changed.rect.height = keptOrNew(data.rect.height, rect.height(), zoom);
                out.update(changed);
            }
        },
        object.data());
    return out;
}

DesignDocument::DesignDocument()
    : layout_(LayoutHeader())
{
}

namespace {

// The lines of a layout that are objects on the card, in file order.
QSet<const LayoutObject*> drawableLines(const Layout& layout)
{
    const QList<const LayoutObject*> objects = layout.objects();
    return QSet<const LayoutObject*>(objects.begin(), objects.end());
}

} // namespace

DesignDocument::DesignDocument(const Layout& layout, double zoom)
    : zoom_(zoom)
{
    layout_ = layout;
    for (const LayoutObject* line : layout_.objects())
        add(*line, TagOfObject(*line));
}

Layout DesignDocument::toLayout() const
{
    QList<LayoutObject> records;
    records.reserve(objects_.size());
    for (const DesignObject& o : objects_)
        records.append(o.object);
    return toLayoutWith(records);
}

// Objects fill the places of the old drawable lines in list order. Lines H, A, T, B, where H and T
// are not objects, with records B, C, A give H, B, T, C, A; with B alone they give H, B, T.
Layout DesignDocument::toLayoutWith(const QList<LayoutObject>& objects) const
{
    Layout out = layout_;
    const QSet<const LayoutObject*> drawable = drawableLines(out);
    QList<LayoutObject>& lines = out.lines();
    QList<LayoutObject> rebuilt;
    int next = 0;
    // Lines are recognised by address, so the list must not detach here: a non-const loop over
    // shared data could copy the lines and no pointer would match.
    for (const LayoutObject& line : std::as_const(lines)) {
        if (!drawable.contains(&line)) {
            rebuilt.append(line);
        } else if (next < objects.size()) {
            rebuilt.append(objects[next++]);
        }
    }
    for (; next < objects.size(); ++next)
        rebuilt.append(objects[next]);
    lines = rebuilt;
    LayoutHeader header = out.header();
    header.version = QStringLiteral("4.20");
    out.setHeader(header);
    return out;
}

void DesignDocument::setListTable(const ListTable& table)
{
    QList<LayoutObject>& lines = layout_.lines();
    for (LayoutObject& object : lines) {
        if (object.kind() == ObjectKind::ListTable) {
            object.update(table);
            return;
        }
    }
    // Without an existing table, the new one goes in behind the leading header lines, or first if
    // there are none.
    int at = 0;
    while (at < lines.size() && lines[at].kind() == ObjectKind::Header)
        ++at;
    lines.insert(at, LayoutObject::make(table));
}

QSize DesignDocument::cardSize() const
{
    const LayoutHeader h = layout_.header();
    return QSize(ZoomedEditorPixels(h.width.mm(), zoom_), ZoomedEditorPixels(h.height.mm(), zoom_));
}

// Rectangles are rebuilt from the records, so a move not yet stored is lost.
void DesignDocument::setZoom(double zoom)
{
    zoom_ = zoom;
    for (DesignObject& o : objects_)
        o.rect = placeOf(o.object);
}

int DesignDocument::indexOf(qint64 id) const
{
    for (int i = 0; i < objects_.size(); ++i) {
        if (objects_[i].id == id)
            return i;
    }
    return -1;
}

const DesignObject* DesignDocument::find(qint64 id) const
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : &objects_[i];
}

// The pointer leads into the list's storage; don't keep it across an insert or removal.
DesignObject* DesignDocument::mutableFind(qint64 id)
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : &objects_[i];
}

QRect DesignDocument::placeOf(const LayoutObject& object) const
{
    return EditorRectOf(object, zoom_);
}

qint64 DesignDocument::add(const LayoutObject& object, int tag)
{
    return insert(count(), object, tag);
}

// Tag 0 means derive it from the record. An index out of range is clamped to the nearest end.
qint64 DesignDocument::insert(int index, const LayoutObject& object, int tag)
{
    DesignObject o;
    o.id = nextId_++;
    o.tag = tag ? tag : TagOfObject(object);
    o.object = object;
    o.rect = placeOf(object);
    objects_.insert(std::clamp(index, 0, count()), o);
    return o.id;
}

void DesignDocument::remove(qint64 id)
{
    const int i = indexOf(id);
    if (i >= 0)
        objects_.removeAt(i);
}

void DesignDocument::restoreObjects(const QList<DesignObject>& objects)
{
    objects_ = objects;
    // Restored objects keep their ids, so the counter must pass the highest: after ids 3 and 7 it
    // is at least 8. It never goes down.
    for (const DesignObject& o : objects_)
        nextId_ = std::max(nextId_, o.id + 1);
}

void DesignDocument::move(qint64 id, int index)
{
    const int from = indexOf(id);
    if (from < 0)
        return;
    // The index is the place after the move: in A, B, C, moving A to 5 clamps to 2 and gives B, C,
    // A.
    objects_.move(from, std::clamp(index, 0, count() - 1));
}

void DesignDocument::setRect(qint64 id, const QRect& rect)
{
    if (DesignObject* o = mutableFind(id))
        o->rect = rect;
}

void DesignDocument::storeGeometry(qint64 id)
{
    if (DesignObject* o = mutableFind(id))
        o->object = WithEditorRect(o->object, o->rect, zoom_);
}

// With keepRect the on-screen rectangle stays even if the new record says otherwise, until a store
// or a zoom brings them together.
void DesignDocument::setObject(qint64 id, const LayoutObject& object, bool keepRect)
{
    if (DesignObject* o = mutableFind(id)) {
        o->object = object;
        if (!keepRect)
            o->rect = placeOf(object);
    }
}

void DesignDocument::setLine(qint64 id, const LayoutLine& line, bool keepRect)
{
    setObject(id, LayoutObject::read(line), keepRect);
}

void DesignDocument::setTag(qint64 id, int tag)
{
    if (DesignObject* o = mutableFind(id))
        o->tag = tag;
}
