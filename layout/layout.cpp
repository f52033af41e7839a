/*
 * Splits a layout text into rows, reads each row into a LayoutObject and joins them again with the
 * same line break and ending. The list of lines is the shared state: header, list table,
 * background and drawable objects are searched for in it on each call, so nothing else has to be
 * kept in step when a caller changes a line. Pictures sit apart in a hash whose key is the
 * LogoStoreName of a `dat`.
 */
#include "layout/layout.h"

#include "layout/layoutpackage.h"

namespace {

const QString kBackgroundPrefix = QStringLiteral("bgb_");

} // namespace

Layout::Layout(const LayoutHeader& header)
{
    lines_.append(LayoutObject::make(header));
}

Layout Layout::fromText(const QString& text, LayoutFileKind kind, QList<LayoutIssue>* issues)
{
    Layout layout;
    // Set before the early return, so that an empty text still knows its kind. It then has no
    // lines and writes an empty text again.
    layout.fileKind_ = kind;
    if (text.isEmpty())
        return layout;
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    // The first LF decides the break for the whole text. In "a CR LF b LF c" the rows are "a" and
    // "b LF c"; the odd LF stays inside its row and is written back with it.
    layout.lineBreak_ = firstBreak > 0 && text[firstBreak - 1] == QLatin1Char('\r') ? QStringLiteral("\r\n")
                                                                                    : QStringLiteral("\n");
    QStringList rows = text.split(layout.lineBreak_);
    // A text that ends with a break splits into one extra empty row. That row is turned into a
    // flag, so that it neither becomes an object nor gets lost on saving.
    layout.finalBreak_ = rows.last().isEmpty();
    if (layout.finalBreak_)
        rows.removeLast();
    layout.lines_.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        LayoutObject object = LayoutObject::read(rows[i]);
        // The issue is only a report; the bad row is still appended below, which keeps the text
        // complete and later line numbers right.
        if (issues && !object.isValid())
            issues->append({ int(i + 1), object.error() });
        if (issues && kind == LayoutFileKind::LabelSheet && object.kind() == ObjectKind::Header && object.isValid()
            && !object.as<LayoutHeader>()->labelSheet)
            issues->append({ int(i + 1), QStringLiteral("the header of a label sheet gives no labels per row (`etk`) "
                                                        "and rows (`etr`)") });
        layout.lines_.append(std::move(object));
    }
    return layout;
}

QString Layout::toText() const
{
    QString text;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        text += lines_[i].line().text();
        // Breaks stand between lines, and after the last one only if the text read had one there.
        if (i + 1 < lines_.size() || finalBreak_)
            text += lineBreak_;
    }
    return text;
}

LayoutHeader Layout::header() const
{
    for (const LayoutObject& object : lines_) {
        if (const LayoutHeader* header = object.as<LayoutHeader>()) {
            // The entries are cleared in a copy. The stored line keeps them, so toText still
            // writes them.
            LayoutHeader h = *header;
            if (!KeepsTemplateAndBackSide(fileKind_)) {
                h.templateName.clear();
                h.backSide.clear();
            }
            return h;
        }
    }
    return LayoutHeader();
}

void Layout::setHeader(const LayoutHeader& header)
{
    // Only the first header line is updated; without one, a new line goes to the front, where a
    // header belongs.
    for (LayoutObject& object : lines_) {
        if (object.kind() == ObjectKind::Header) {
            object.update(header);
            return;
        }
    }
    lines_.prepend(LayoutObject::make(header));
}

const ListTable* Layout::listTable() const
{
    for (const LayoutObject& object : lines_) {
        if (const ListTable* table = object.as<ListTable>())
            return table;
    }
    return nullptr;
}

const BackgroundPicture* Layout::background() const
{
    for (const LayoutObject& object : lines_) {
        if (const BackgroundPicture* background = object.as<BackgroundPicture>())
            return background;
    }
    return nullptr;
}

QList<const LayoutObject*> Layout::objects() const
{
    // The pointers lead into lines_, so they hold only until the list changes or the layout goes
    // away.
    QList<const LayoutObject*> objects;
    for (const LayoutObject& object : lines_) {
        if (!object.isValid())
            continue;
        switch (object.kind()) {
        case ObjectKind::None:
        case ObjectKind::Header:
        case ObjectKind::ListTable:
        case ObjectKind::FromLine:
            continue;
        default:
            break;
        }
        // A background picture is told by its type, not by a kind in the switch above, so it needs
        // a test of its own.
        if (object.as<BackgroundPicture>())
            continue;
        objects.append(&object);
    }
    return objects;
}

QByteArray Layout::picture(const QString& dat) const
{
    return pictures_.value(LogoStoreName(dat));
}

bool Layout::hasPicture(const QString& dat) const
{
    return pictures_.contains(LogoStoreName(dat));
}

void Layout::addPicture(const QString& dat, const QByteArray& bytes)
{
    const QString name = LogoStoreName(dat);
    // Empty bytes are never stored, so hasPicture being true means that picture returns some
    // bytes.
    if (!name.isEmpty() && !bytes.isEmpty() && !pictures_.contains(name))
        pictures_.insert(name, bytes);
}
