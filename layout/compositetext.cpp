/*
 * Converts texts with data fields between the editor's braces, the stored composite form and a
 * list of parts. EncodeSpecialText() writes the stored form and DecodeSpecialText() turns it back,
 * while DataFieldList translates between shown and stored names. Decoding and CompositeParts()
 * share one parser, walkParts(), so a change of the syntax must be made there and in the encoder
 * together. Name lookups ignore case and stop at the first entry that matches, which makes the
 * order of the entries matter.
 */
#include "layout/compositetext.h"

#include "foundation/codec.h"
#include "layout/layoutobjects.h"

#include <QFile>

namespace {

// Must stay in lower case, because IsCompositeText() compares it with lower-cased text.
const QString kPrefix = QStringLiteral("!!special:");
const QString kMarker = QStringLiteral("[DB]");
const QChar kQuote = QLatin1Char('"');
const QChar kLineBreakByte = QChar(0xFF);

} // namespace

bool DataFieldList::load(const QString& fileName, DataFieldList* list, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QString text = Cp1252::decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList entries = text.split(QLatin1Char('\n'));
    // A file ending in a line break splits into one empty entry too many. Blank lines further up
    // are kept as entries.
    if (!entries.isEmpty() && entries.last().isEmpty())
        entries.removeLast();
    *list = DataFieldList(entries);
    return true;
}

// With the entry "Förnamn=fnamn", "förnamn[DB]8" becomes "fnamn[DB]8". A name without an entry, or
// whose entry has nothing after "=", is kept as given.
QString DataFieldList::toStored(const QString& name) const
{
    const qsizetype marker = name.indexOf(kMarker, 0, Qt::CaseInsensitive);
    const QString shown = marker < 0 ? name : name.left(marker);
    QString stored = shown;
    for (const QString& entry : entries_) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (entry.left(eq).compare(shown, Qt::CaseInsensitive) == 0) {
            const QString value = entry.mid(eq + 1);
            if (!value.isEmpty())
                stored = value;
            break;
        }
    }
    if (marker < 0)
        return stored;
    // The marker is written in its standard case whatever the input had, and at most 255
    // characters after it are carried over.
    return stored + kMarker + name.mid(marker + kMarker.size(), 255);
}

// The reverse lookup, on what follows "=" in an entry: "fnamn[DB]8" becomes "Förnamn[DB]8", and a
// bare "fnamn" becomes "Förnamn[DB]". An unknown name passes through and gets the marker as well.
QString DataFieldList::toDisplay(const QString& stored) const
{
    const qsizetype marker = stored.indexOf(kMarker, 0, Qt::CaseInsensitive);
    const QString name = marker < 0 ? stored : stored.left(marker);
    const QString rest = marker < 0 ? QString() : stored.mid(marker + kMarker.size());
    QString shown = name;
    // The whole stored name must match: "fnamn" is not the field "fnamn2".
    for (const QString& entry : entries_) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.mid(eq + 1).compare(name, Qt::CaseInsensitive) == 0) {
            shown = entry.left(eq);
            break;
        }
    }
    return shown + kMarker + rest;
}

namespace {

template <class Convert> QString convertTabList(const QString& tabList, Convert convert)
{
    if (tabList.isEmpty())
        return tabList;
    QStringList items = tabList.split(QLatin1Char('\t'));
    // A closing TAB leaves an empty last item. It is set aside and the TAB put back at the end,
    // since toDisplay() would give even an empty item a "[DB]".
    const bool trailing = items.last().isEmpty();
    if (trailing)
        items.removeLast();
    for (QString& item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // The cut is at the first "=", so a value that holds "=" itself goes through untouched.
        item = eq < 0 ? convert(item) : convert(item.left(eq)) + item.mid(eq);
    }
    return items.join(QLatin1Char('\t')) + (trailing ? QStringLiteral("\t") : QString());
}

} // namespace

QString DataFieldList::toStoredList(const QString& tabList) const
{
    return convertTabList(tabList, [this](const QString& item) { return toStored(item); });
}

QString DataFieldList::toDisplayList(const QString& tabList) const
{
    return convertTabList(tabList, [this](const QString& item) { return toDisplay(item); });
}

QStringList DataFieldList::displayNames() const
{
    QStringList names;
    for (const QString& entry : entries_) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        names.append((eq < 0 ? entry : entry.left(eq)) + kMarker);
    }
    return names;
}

// An empty item uses up its number but adds nothing: "Ort", an empty item and "Land" give
// "Ort=Fält 1" and "Land=Fält 3". The new entries go before the old ones, so lookups meet them
// first.
void DataFieldList::applyExtraFieldNames(const QString& extraNames, const QString& layoutText)
{
    QString prefix = QStringLiteral("Fält ");
    if (!layoutText.isEmpty()) {
        bool found = false;
        // The first numbered field found in a "dat" value settles the prefix for the whole list;
        // when none is found, "Fält " stays.
        for (const QString& lineText : layoutText.split(QLatin1Char('\n'))) {
            const QString dat = LayoutLine::parse(lineText.trimmed()).value(QStringLiteral("dat"));
            for (int k = 1; k <= 9 && !found; ++k) {
                if (dat.contains(QStringLiteral("Fält %1[DB]").arg(k), Qt::CaseInsensitive)) {
                    found = true;
                } else if (dat.contains(QStringLiteral("Field%1[DB]").arg(k), Qt::CaseInsensitive)) {
                    prefix = QStringLiteral("Field");
                    found = true;
                }
            }
            if (found)
                break;
        }
    }
    QStringList result;
    const QStringList extras = extraNames.split(QLatin1Char('\t'));
    for (qsizetype k = 0; k < extras.size(); ++k) {
        if (!extras[k].isEmpty())
            result.append(extras[k] + QLatin1Char('=') + prefix + QString::number(k + 1));
    }
    for (const QString& entry : entries_) {
        // Matches bare entries one character longer than the prefix, such as "Fält 3". They are
        // dropped even when no extra name was given for that number; a longer entry such as
        // "Ort=Fält 1" stays.
        const bool generic = entry.size() == prefix.size() + 1 && entry.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
        if (!generic)
            result.append(entry);
    }
    entries_ = result;
}

// With "Förnamn=fnamn" in the list, the text "Hej {Förnamn[DB]8}" gives !!special:ft"Hej
// "!kd08"fnamn"!. An empty text gives the prefix alone.
QString EncodeSpecialText(const QString& editorText, const DataFieldList& fields)
{
    QString result = kPrefix;
    qsizetype pos = 0;
    const qsizetype size = editorText.size();
    while (pos < size) {
        const qsizetype close = editorText.indexOf(QLatin1Char('}'), pos);
        if (editorText[pos] != QLatin1Char('{') || close < 0) {
            // A "{" without a later "}" is kept as fixed text.
            qsizetype next = editorText.indexOf(QLatin1Char('{'), pos + 1);
            // If no "}" follows the next "{", no field can follow either, and all the remaining
            // text becomes one fixed part.
            if (next >= 0 && editorText.indexOf(QLatin1Char('}'), next) < 0)
                next = -1;
            const QString fixed = next < 0 ? editorText.mid(pos) : editorText.mid(pos, next - pos);
            result += QStringLiteral("ft") + kQuote + fixed + kQuote + QLatin1Char('!');
            pos = next < 0 ? size : next;
            continue;
        }
        const QString reference = editorText.mid(pos + 1, close - pos - 1);
        pos = close + 1;
        QString format;
        QString name = reference;
        const qsizetype bracketClose = reference.indexOf(QLatin1Char(']'));
        const qsizetype bracketOpen = reference.indexOf(QLatin1Char('['));
        // The name ends at "[" and the format is whatever follows "]". A reference without
        // brackets, such as "{namn}", is all name and gets no format.
        if (bracketClose >= 0) {
            format = reference.mid(bracketClose + 1);
            // A format of one character is padded to two, "8" to "08".
            if (format.size() == 1)
                format.prepend(QLatin1Char('0'));
            name = bracketOpen >= 0 ? reference.left(bracketOpen) : reference.left(bracketClose);
        } else if (bracketOpen >= 0) {
            name = reference.left(bracketOpen);
        }
        result += QStringLiteral("kd") + format + kQuote + fields.toStored(name) + kQuote + QLatin1Char('!');
    }
    return result;
}

// The prefix alone counts as composite too, which is how empty barcode data are stored.
bool IsCompositeText(const QString& text)
{
    return text.left(kPrefix.size()).toLower() == kPrefix;
}

namespace {

// Walks the parts of a composite text; stops at a part of no known kind or
// at a part cut short.
template <class Visit> void walkParts(const QString& text, Visit visit)
{
    // The prefix is skipped by its length without being checked, so the text must already be known
    // to start with it.
    qsizetype pos = kPrefix.size();
    const qsizetype size = text.size();
    while (pos < size) {
        const QString mark = text.mid(pos, 2).toLower();
        if (mark == QLatin1String("ft")) {
            // Steps over "ft" and the opening quote.
            const qsizetype start = pos + 3;
            qsizetype end = text.indexOf(kQuote, start);
            if (start > size)
                return;
            // Without a closing quote the part runs to the end of the text.
            if (end < 0)
                end = size;
            visit(TextPart { false, text.mid(start, end - start), QString() });
            // Steps over the closing quote and the "!" after it.
            pos = end + 2;
        } else if (mark == QLatin1String("kd")) {
            // The format lies between "kd" and the first quote, the name between the quotes:
            // kd08"fnamn"! gives "08" and "fnamn".
            const qsizetype start = pos + 2;
            const qsizetype formatEnd = text.indexOf(kQuote, start);
            if (formatEnd < 0)
                return;
            const qsizetype nameEnd = text.indexOf(kQuote, formatEnd + 1);
            const qsizetype end = nameEnd < 0 ? size : nameEnd;
            visit(TextPart { true, text.mid(formatEnd + 1, end - formatEnd - 1), text.mid(start, formatEnd - start) });
            pos = end + 2;
        } else {
            return;
        }
    }
}

} // namespace

// A padded format stays padded, so "{Förnamn[DB]8}" comes back from a round trip as
// "{Förnamn[DB]08}".
QString DecodeSpecialText(const QString& text, const DataFieldList& fields)
{
    if (!IsCompositeText(text))
        return text;
    QString result;
    walkParts(text, [&](const TextPart& part) {
        if (!part.field) {
            result += part.text;
            return;
        }
        QString name = fields.toDisplay(part.text);
        if (!name.contains(QLatin1Char('[')))
            name += kMarker;
        result += QLatin1Char('{') + name + part.format + QLatin1Char('}');
    });
    return result;
}

// Does not test for the prefix; call it only for texts that pass IsCompositeText(), as
// TextPartsOf() does.
QList<TextPart> CompositeParts(const QString& composite)
{
    QList<TextPart> parts;
    walkParts(composite, [&parts](const TextPart& part) { parts.append(part); });
    return parts;
}

// The format is taken as written, without the encoder's padding: "fnamn[DB]8" gives the format
// "8".
TextPart FieldPartOf(const QString& reference)
{
    const qsizetype marker = reference.indexOf(kMarker, 0, Qt::CaseInsensitive);
    if (marker < 0)
        return TextPart { true, reference, QString() };
    return TextPart { true, reference.left(marker), reference.mid(marker + kMarker.size()) };
}

// The dataText flag is tested first, so a field reference is not searched for composite parts. A
// plain text gives exactly one part, even when it is empty.
QList<TextPart> TextPartsOf(const TextObject& text)
{
    if (text.dataText)
        return { FieldPartOf(text.data) };
    if (IsCompositeText(text.data)) {
        // Line breaks are put in after the split and only in fixed parts, so stored field names
        // stay as they are for lookup.
        QList<TextPart> parts = CompositeParts(text.data);
        for (TextPart& part : parts) {
            if (!part.field)
                part.text.replace(kLineBreakByte, QLatin1String("\r\n"));
        }
        return parts;
    }
    QString fixed = text.data;
    fixed.replace(kLineBreakByte, QLatin1String("\r\n"));
    return { TextPart { false, fixed, QString() } };
}

// Plain data are taken as the name of a field, not as fixed words: "kortnr" becomes
// !!special:kd"kortnr"!. No field list is passed on, so the name must already be the stored one.
QString StoredBarcodeData(const QString& data)
{
    if (data.isEmpty())
        return kPrefix;
    if (IsCompositeText(data))
        return data;
    return EncodeSpecialText(QLatin1Char('{') + data + QLatin1Char('}'));
}
