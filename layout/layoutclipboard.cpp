/*
 * Packs copied layout lines and their pictures into one text and unpacks such a text again. The
 * writer builds the body first, because the index in front of it must state the body's length; the
 * reader uses that length to cut the lines from the base64 that follows. PasteState then tells how
 * often the same lines were pasted into their own window, and OffsetPastedLine turns that count
 * into a shift. The last two functions pass the text to and from the system clipboard.
 */
#include "layout/layoutclipboard.h"

#include "foundation/codec.h"
#include "layout/layoutline.h"
#include "layout/layoutpackage.h"
#include "layout/layoutunits.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

const QChar kSeparator = QChar(0xFE);
// The longest index allowed, in characters, with its closing separator counted.
constexpr qsizetype kIndexLimit = 512;

// Base64 as MIME writes it: 57 bytes a line, each line ended by CR LF.
QString mimeBase64(const QByteArray& bytes)
{
    QString text;
    // 57 bytes make exactly 76 characters without padding. Only the last piece can end in padding,
    // so the joined lines decode as one stream.
    for (qsizetype at = 0; at < bytes.size(); at += 57)
        text += QString::fromLatin1(bytes.mid(at, 57).toBase64()) + QStringLiteral("\r\n");
    return text;
}

} // namespace

bool LayoutClipboardText(const QString& source, const QStringList& lines,
    const std::function<QByteArray(const QString& dat)>& findPicture, QString* text, QString* error)
{
    QString body = source + QStringLiteral("\r\n");
    for (const QString& line : lines)
        body += line + QStringLiteral("\r\n");
    // The size counts characters, with the source line and the CR LF of each line: source "7" and
    // one line of 10 characters give 3 + 12 = 15.
    QString index = QString::number(body.size()) + QLatin1Char('\t');
    QByteArray pictures;
    for (const QString& lineText : lines) {
        const LayoutLine line = LayoutLine::parse(lineText);
        if (line.typ() != QLatin1String("fim"))
            continue;
        // A missing findPicture counts as a picture not found.
        const QByteArray picture = findPicture ? findPicture(line.value(QStringLiteral("dat"))) : QByteArray();
        if (picture.isEmpty())
            continue;
        index += QString::number(picture.size()) + QLatin1Char('\t');
        pictures += picture;
    }
    // The added 1 is the separator, which is put on only when the text is joined. On failure the
    // output text is left as it was.
    if (index.size() + 1 > kIndexLimit) {
        if (error)
            *error = QStringLiteral("too many pictures to copy at once");
        return false;
    }
    *text = QLatin1String(kLayoutClipboardMarker) + QLatin1Char('\t') + source + QLatin1Char('\t') + index + kSeparator
        + body + (pictures.isEmpty() ? QString() : mimeBase64(pictures));
    return true;
}

ClipboardRead ReadLayoutClipboardText(const QString& text, LayoutClipboardContent* content, QString* error)
{
    *content = LayoutClipboardContent();
    const QString marker = QLatin1String(kLayoutClipboardMarker) + QLatin1Char('\t');
    if (!text.startsWith(marker))
        return ClipboardRead::NotLayout;
    QString rest = text.mid(marker.size());
    const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
    if (tab >= 0 && ParseInteger(rest.left(tab)) && !rest.left(tab).startsWith(QLatin1Char('-'))) {
        content->source = rest.left(tab);
        rest = rest.mid(tab + 1);
    }
    const qsizetype separator = rest.indexOf(kSeparator);
    if (separator < 0) {
        if (error)
            *error = QStringLiteral("Kopierade layoutobjekt saknar sin avskiljare och kan inte klistras in.");
        return ClipboardRead::Malformed;
    }
    QStringList sizes = rest.left(separator).split(QLatin1Char('\t'));
    // Each size is followed by a tab, so splitting "15 TAB 2000 TAB" leaves an empty last entry
    // that is no size.
    if (!sizes.isEmpty() && sizes.last().isEmpty())
        sizes.removeLast();
    const std::optional<int> textSize = sizes.isEmpty() ? std::nullopt : ParseInteger(sizes.first());
    const QString after = rest.mid(separator + 1);
    // At least 1 is needed because the next step takes one character less than the size; the upper
    // bound keeps the cut inside the text.
    if (!textSize || *textSize < 1 || *textSize > after.size()) {
        if (error)
            *error = QStringLiteral("Kopierade layoutobjekt har en felaktig storlek och kan inte klistras in.");
        return ClipboardRead::Malformed;
    }
    // The lines, less the last line's final LF.
    QStringList lines = after.left(*textSize - 1).split(QStringLiteral("\r\n"));
    // The cut took the final LF but left its CR. With the body "7 CR LF abc CR LF" of size 8, the
    // first 7 characters split into "7" and "abc CR", and the CR goes here.
    if (!lines.isEmpty() && lines.last().endsWith(QLatin1Char('\r')))
        lines.last().chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty())
        lines.removeFirst(); // the source line
    content->lines = lines;

    if (sizes.size() > 1) {
        // The line breaks of the MIME form do no harm, as fromBase64 skips characters outside its
        // alphabet by default.
        const QByteArray pictures = QByteArray::fromBase64(after.mid(*textSize).toLatin1());
        QStringList names;
        for (const QString& lineText : lines) {
            const LayoutLine line = LayoutLine::parse(lineText);
            if (line.typ() == QLatin1String("fim"))
                names.append(line.value(QStringLiteral("dat")));
        }
        qsizetype offset = 0;
        // Entry 0 is the size of the text, so size k goes with name k - 1. The shorter of the two
        // lists ends the loop.
        for (qsizetype k = 1; k < sizes.size() && k - 1 < names.size(); ++k) {
            const std::optional<int> size = ParseInteger(sizes[k]);
            // Comparing with the bytes left, not adding to the offset, cannot overflow: with 100
            // bytes and offset 60, a size of 50 is more than 40 and stops the loop.
            if (!size || *size < 0 || *size > pictures.size() - offset)
                break; // a size past what is there: the pictures from here on are left out
            content->pictures.append({ names[k - 1], pictures.mid(offset, *size) });
            offset += *size;
        }
    }
    return ClipboardRead::Ok;
}

QString OffsetPastedLine(const QString& line, int pasteCount)
{
    // Only the digits after the two keys are replaced; the rest of the line stays as it was. A key
    // that is not there is not added.
    QString out = line;
    for (const QString& key : { QStringLiteral("lft"), QStringLiteral("top") }) {
        const qsizetype at = out.indexOf(key);
        if (at < 0)
            continue;
        const qsizetype start = at + key.size();
        qsizetype end = out.indexOf(QLatin1Char('\t'), start);
        if (end < 0)
            end = out.size();
        // With count 3, `lft` 10 becomes 10 + 2 x 3 = 16. A value that is no number counts as 0.
        const double mm = ParseDecimal(out.mid(start, end - start)).value_or(0) + 2.0 * pasteCount;
        out.replace(start, end - start, FormatFixed2(mm));
    }
    return out;
}

int PasteState::paste(const LayoutClipboardContent& content, const QString& thisWindow)
{
    // Other lines than last time start a new series. Repeats from the same window return 1, 2, 3,
    // so the copies land 2, 4 and 6 mm away.
    if (content.lines != lastLines_) {
        lastLines_ = content.lines;
        count_ = 0;
    }
    ++count_;
    // The count also rises for pastes from another window, though these return 0. An empty window
    // name never matches, so two unnamed windows are not taken for the same one.
    return content.source == thisWindow && !thisWindow.isEmpty() ? count_ : 0;
}

void SetSystemClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString SystemClipboardText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard the text is empty, which ReadLayoutClipboardText answers with NotLayout.
    return clipboard ? clipboard->text() : QString();
}
