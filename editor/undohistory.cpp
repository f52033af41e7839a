#include "editor/undohistory.h"

#include "editor/designdocument.h"
#include "editor/selection.h"
#include "foundation/language.h"
#include "layout/layoutline.h"

namespace {

QString captionOf(const UndoPart& part)
{
    QString text = UndoKindWord(part.kind);
    if (!part.caption.isEmpty())
        text += QLatin1Char(' ') + part.caption;
    return text;
}

UndoPart partOf(int kind, const Selection& selection, const DesignDocument& document, qint64 current,
    const QList<qint64>& objects)
{
    UndoPart part;
    part.kind = kind;
    part.caption = UndoNoun(PropertyPageOf(selection, document, current), selection.size() != 1);
    for (qint64 id : objects) {
        const DesignObject* o = document.find(id);
        if (!o)
            continue;
        part.records.append(UndoRecord { id, o->rect, o->object.line().text() });
        part.tags.append(o->tag);
    }
    return part;
}

UndoPart partOf(int kind, const Selection& selection, const DesignDocument& document, qint64 current)
{
    return partOf(kind, selection, document, current, selection.objects());
}

// The after part covers the objects of the before part, so an object that
// left the selection meanwhile (a Shift+click) makes no difference.
UndoPart afterOf(const UndoPart& before, const Selection& selection, const DesignDocument& document, qint64 current)
{
    QList<qint64> objects;
    for (const UndoRecord& r : before.records)
        objects.append(r.object);
    UndoPart after = partOf(before.kind, selection, document, current, objects);
    after.caption = before.caption;
    return after;
}

UndoPart wholeOf(int kind, const Selection& selection, const DesignDocument& document, qint64 current, qint64 leaveOut = 0)
{
    UndoPart part;
    part.kind = kind;
    part.whole = true;
    part.caption = UndoNoun(PropertyPageOf(selection, document, current), selection.size() != 1);
    for (const DesignObject& o : document.objects()) {
        if (o.id == leaveOut)
            continue;
        part.records.append(UndoRecord { o.id, o.rect, o.object.line().text() });
        part.tags.append(o.tag);
    }
    for (qint64 id : selection.objects()) {
        if (id != leaveOut)
            part.selected.append(id);
    }
    return part;
}

bool sameRecords(const UndoPart& a, const UndoPart& b)
{
    return a.records == b.records;
}

} // namespace

QString UndoKindWord(int kind)
{
    switch (kind) {
    case UndoMove:
        return Translate(QStringLiteral("move"), QStringLiteral("flytta"));
    case UndoSize:
        return Translate(QStringLiteral("size"), QStringLiteral("storlek"));
    case UndoDelete:
        return Translate(QStringLiteral("delete"), QStringLiteral("ta bort"));
    case UndoAdjust:
        return Translate(QStringLiteral("adjust"), QStringLiteral("justera"));
    case UndoEdit:
        return Translate(QStringLiteral("edit"), QStringLiteral("ändra"));
    default:
        return QString();
    }
}

QString UndoNoun(int page, bool plural)
{
    struct Noun {
        const char* key;
        const char* keys;
        const char16_t* one;
        const char16_t* many;
    };
    static const Noun nouns[] = {
        { "text", "texts", u"text", u"texter" },
        { "logo", "logos", u"logo", u"logor" },
        { "shape", "shapes", u"figur", u"figurer" },
        { "card object", "card objects", u"kortobjekt", u"kortobjekten" },
        { "barcode", "barcodes", u"streckkod", u"streckkoder" },
        { "photo", "photos", u"foto", u"foton" },
        { nullptr, nullptr, nullptr, nullptr },
        { "image", "images", u"bild", u"bilder" },
    };
    if (page < 1 || page > 8 || !nouns[page - 1].key)
        return QString();
    const Noun& n = nouns[page - 1];
    return plural ? Translate(QLatin1String(n.keys), QString::fromUtf16(n.many))
                  : Translate(QLatin1String(n.key), QString::fromUtf16(n.one));
}

int PropertyPageOfTag(int tag)
{
    switch (tag) {
    case 101:
    case 102:
    case 107:
        return 1;
    case 106:
        return 3;
    case 121:
        return 4;
    case 113:
        return 5;
    case 131:
        return 7;
    case 104:
    case 105:
        return 8;
    default:
        return 0;
    }
}

int PropertyPageOf(const Selection& selection, const DesignDocument& document, qint64 current)
{
    const DesignObject* c = document.find(current);
    if (!c || selection.isEmpty())
        return 0;
    for (qint64 id : selection.objects()) {
        const DesignObject* o = document.find(id);
        if (!o || o->tag != c->tag)
            return 0;
    }
    return PropertyPageOfTag(c->tag);
}

QString DescribeStateChange(int page, const QString& beforeLine, const QString& afterLine)
{
    const LayoutLine a = LayoutLine::parse(beforeLine), b = LayoutLine::parse(afterLine);
    auto differs = [&](const char* key) { return a.value(QLatin1String(key)) != b.value(QLatin1String(key)); };
    auto word = [](const char* key, const char16_t* swedish) { return Translate(QLatin1String(key), QString::fromUtf16(swedish)); };
    QString name;
    auto field = [&](bool changed, const char16_t* swedish) {
        if (changed)
            name = QString::fromUtf16(swedish);
    };
    const QString notPrint = word("do not print", u"skriv inte ut");
    switch (page) {
    case 1: {
        const int sa = a.value(QStringLiteral("fst")).toInt(), sb = b.value(QStringLiteral("fst")).toInt();
        auto bold = [](int s) { return s == 1 || s == 3; };
        auto italic = [](int s) { return s == 2 || s == 3; };
        field(differs("fnm"), u"typsnitt");
        field(differs("fsz") || differs("fsp"), u"storlek");
        field(bold(sa) != bold(sb), u"fetstil");
        field(italic(sa) != italic(sb), u"kursiv");
        field(differs("col"), u"färg");
        field(differs("ali"), u"justering");
        field(differs("dat"), u"text");
        field(differs("fxs"), u"tillriktning");
        if (differs("prn"))
            name = notPrint;
        break;
    }
    case 2:
        field(differs("trp"), u"genomskinlig");
        if (differs("rat"))
            name = word("keep ratio", u"behåll proportion");
        else if (differs("fln"))
            name = word("filename", u"filnamn");
        else if (differs("prn"))
            name = notPrint;
        break;
    case 3:
        field(differs("pcl"), u"linjefärg");
        field(differs("psz"), u"linjebredd");
        field(differs("bcl"), u"bakgrundsfärg");
        field(differs("knd"), u"typ");
        if (differs("prn"))
            name = notPrint;
        break;
    case 4:
        field(differs("wid") || differs("hei"), u"storlek");
        if (differs("bak"))
            name = word("front back", u"baksida framsida");
        if (differs("prn"))
            name = notPrint;
        break;
    case 5:
        if (differs("btp"))
            name = word("type", u"typ");
        if (differs("dat"))
            name = word("data", u"data");
        if (differs("chk"))
            name = word("check digit", u"checksiffra");
        if (differs("tdt"))
            name = word("test data", u"testdata");
        if (differs("prn"))
            name = notPrint;
        break;
    case 6:
    case 8:
        if (differs("knd"))
            name = word("type", u"typ");
        if (differs("dat"))
            name = word("data", u"data");
        if (differs("prn"))
            name = notPrint;
        break;
    default:
        break;
    }
    return name;
}

void UndoHistory::begin(int kind, const Selection& selection, const DesignDocument& document, qint64 current)
{
    pending_ = partOf(kind, selection, document, current);
}

void UndoHistory::end(int kind, const Selection& selection, const DesignDocument& document, qint64 current)
{
    switch (kind) {
    case UndoMove:
    case UndoSize:
    case UndoAdjust: {
        if (pending_.kind != kind)
            return;
        const UndoPart after = afterOf(pending_, selection, document, current);
        if (!sameRecords(pending_, after))
            push(UndoEntry { pending_, after });
        break;
    }
    case UndoEdit: {
        if (pending_.kind != kind)
            return;
        UndoPart after = afterOf(pending_, selection, document, current);
        if (sameRecords(pending_, after))
            break;
        UndoPart before = pending_;
        if (!before.records.isEmpty() && !after.records.isEmpty()) {
            const QString what = DescribeStateChange(PropertyPageOf(selection, document, current),
                before.records[0].line, after.records[0].line);
            if (!what.isEmpty()) {
                before.caption = (before.caption + QLatin1Char(' ') + what).trimmed();
                after.caption = (after.caption + QLatin1Char(' ') + what).trimmed();
            }
        }
        push(UndoEntry { before, after });
        break;
    }
    case UndoDelete:
        push(UndoEntry { partOf(kind, selection, document, current), UndoPart() });
        break;
    default:
        break;
    }
    pending_ = UndoPart();
}

void UndoHistory::beginWhole(int kind, const Selection& selection, const DesignDocument& document, qint64 current)
{
    pending_ = wholeOf(kind, selection, document, current);
}

void UndoHistory::endWhole(int kind, const Selection& selection, const DesignDocument& document, qint64 current)
{
    if (!pending_.whole || pending_.kind != kind)
        return;
    UndoPart after = wholeOf(kind, selection, document, current);
    after.caption = pending_.caption;
    if (!sameRecords(pending_, after))
        push(UndoEntry { pending_, after });
    pending_ = UndoPart();
}

void UndoHistory::recordNewObject(const Selection& selection, const DesignDocument& document, qint64 object)
{
    const DesignObject* o = document.find(object);
    if (!o)
        return;
    UndoPart after = wholeOf(UndoEdit, selection, document, object);
    after.caption = UndoNoun(PropertyPageOfTag(o->tag), false);
    UndoPart before = wholeOf(UndoEdit, Selection(), document, 0, object);
    before.caption = after.caption;
    push(UndoEntry { before, after });
}

void UndoHistory::push(const UndoEntry& entry)
{
    while (entries_.size() > position_ + 1)
        entries_.removeLast();
    entries_.append(entry);
    while (entries_.size() > kMaxEntries)
        entries_.removeFirst();
    position_ = int(entries_.size()) - 1;
}

QString UndoHistory::undoCaption() const
{
    if (!canUndo())
        return QString();
    return Translate(QStringLiteral("Undo"), QStringLiteral("Ångra")) + QLatin1Char(' ') + captionOf(entries_[position_].before);
}

QString UndoHistory::redoCaption() const
{
    if (!canRedo())
        return QString();
    return Translate(QStringLiteral("Redo"), QStringLiteral("Gör om")) + QLatin1Char(' ')
        + captionOf(entries_[position_ + 1].before);
}

void UndoHistory::renumber(qint64 from, qint64 to)
{
    for (UndoEntry& e : entries_) {
        for (UndoPart* part : { &e.before, &e.after }) {
            for (UndoRecord& r : part->records) {
                if (r.object == from)
                    r.object = to;
            }
            for (qint64& id : part->selected) {
                if (id == from)
                    id = to;
            }
        }
    }
}

void UndoHistory::restoreWhole(const UndoPart& part, Selection& selection, DesignDocument& document)
{
    ClearSelection(selection);
    QList<DesignObject> objects;
    for (int k = 0; k < part.records.size(); ++k) {
        const UndoRecord& r = part.records[k];
        DesignObject o;
        o.id = r.object;
        o.tag = k < part.tags.size() ? part.tags[k] : 0;
        o.object = LayoutObject::read(r.line);
        o.rect = r.rect;
        objects.append(o);
    }
    document.restoreObjects(objects);
    for (qint64 id : part.selected)
        AddToSelection(selection, document, id);
}

void UndoHistory::apply(const UndoPart& part, Selection& selection, DesignDocument& document)
{
    if (part.whole) {
        restoreWhole(part, selection, document);
        return;
    }
    for (const UndoRecord& r : part.records) {
        if (!document.find(r.object))
            continue;
        document.setLine(r.object, LayoutLine::parse(r.line), true);
        document.setRect(r.object, r.rect);
        const int i = SelectionIndexOf(selection, r.object);
        if (i >= 0)
            selection.frames[i].rect = r.rect;
    }
}

bool UndoHistory::undo(Selection& selection, DesignDocument& document)
{
    if (!canUndo())
        return false;
    const UndoEntry entry = entries_[position_];
    --position_;
    if (entry.before.kind == UndoDelete) {
        ClearSelection(selection);
        for (int k = 0; k < entry.before.records.size(); ++k) {
            const UndoRecord& r = entry.before.records[k];
            const int tag = k < entry.before.tags.size() ? entry.before.tags[k] : 0;
            const qint64 id = document.add(LayoutObject::read(r.line), tag);
            document.setRect(id, r.rect);
            renumber(r.object, id);
            AddToSelection(selection, document, id);
        }
    } else {
        apply(entry.before, selection, document);
    }
    return true;
}

bool UndoHistory::redo(Selection& selection, DesignDocument& document)
{
    if (!canRedo())
        return false;
    ++position_;
    const UndoEntry& entry = entries_[position_];
    if (entry.before.kind == UndoDelete) {
        for (const UndoRecord& r : entry.before.records) {
            RemoveFromSelection(selection, r.object);
            document.remove(r.object);
        }
    } else {
        apply(entry.after, selection, document);
    }
    return true;
}
