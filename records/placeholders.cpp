/*
 * Finds placeholders in template text, takes their inner text apart and puts it together again,
 * and exchanges field names for captions. An editor can locate the braces with PlaceholderBounds,
 * split what is between them with SplitPlaceholder, and pass the format through ReadFieldFormat
 * and WriteFieldFormat. The functions share no state; each works on the text it is given.
 */
#include "records/placeholders.h"

#include "foundation/records.h"

#include <QRegularExpression>

bool PlaceholderBounds(const QString& text, int cursor, int* open, int* close)
{
    // With the cursor at either end there cannot be a brace on both sides of it.
    if (text.isEmpty() || cursor <= 0 || cursor >= text.size())
        return false;
    int start = -1;
    // Looks left from the character before the cursor, then right from the one after it. In
    // "ab{cd}ef" cursor 4 gives open 2 and close 5; cursor 6 meets the "}" first and is outside.
    // The outputs are set only when true is returned.
    for (int i = cursor - 1; i >= 0 && start < 0; --i) {
        if (text[i] == QLatin1Char('}'))
            return false;
        if (text[i] == QLatin1Char('{'))
            start = i;
    }
    if (start < 0)
        return false;
    for (int i = cursor; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('{'))
            return false;
        if (text[i] == QLatin1Char('}')) {
            *open = start;
            *close = i;
            return true;
        }
    }
    return false;
}

QString SplitPlaceholder(const QString& inner)
{
    const int colon = int(inner.indexOf(QLatin1Char(':')));
    // The colon is dropped and the bracket below is kept: "Name:3" gives "Name" TAB "3",
    // "Name[DB]3" gives "Name[DB]" TAB "3". A tag with nothing after it is returned whole.
    if (colon >= 0)
        return inner.left(colon) + QLatin1Char('\t') + inner.mid(colon + 1);
    const int bracket = int(inner.indexOf(QLatin1Char(']')));
    if (bracket >= 0 && bracket + 1 < inner.size())
        return inner.left(bracket + 1) + QLatin1Char('\t') + inner.mid(bracket + 1);
    return inner;
}

QList<QPair<int, int>> PlaceholderSpans(const QString& text)
{
    QList<QPair<int, int>> out;
    int open = -1;
    for (int i = 0; i < text.size(); ++i) {
        // A later "{" replaces an open one, so the innermost brace counts: "{a{b}" gives (2, 3). A
        // "}" with none open is skipped.
        if (text[i] == QLatin1Char('{'))
            open = i;
        else if (text[i] == QLatin1Char('}') && open >= 0) {
            out << qMakePair(open, i - open + 1);
            open = -1;
        }
    }
    return out;
}

FieldFormat ReadFieldFormat(const QString& format)
{
    FieldFormat f;
    if (format.startsWith(QLatin1String("date|"), Qt::CaseInsensitive)) {
        f.date = true;
        // 5 is the length of "date|". The word "long" is brought to lower case; other patterns
        // stay as typed.
        const QString pattern = format.mid(5);
        f.datePattern = pattern.compare(QLatin1String("long"), Qt::CaseInsensitive) == 0 ? QStringLiteral("long") : pattern;
        return f;
    }
    auto number = [](QString part, bool* ok) {
        // "*" reads as 0, which WriteFieldFormat in turn treats as not set.
        part = part.trimmed();
        if (part == QLatin1String("*"))
            part = QStringLiteral("0");
        return part.toInt(ok);
    };
    const int comma = int(format.indexOf(QLatin1Char(',')));
    bool ok1 = false, ok2 = true;
    int start = 0, count = 0;
    if (comma >= 0) {
        start = number(format.left(comma), &ok1);
        QString rest = format.mid(comma + 1);
        // Only the part between the comma and a following "&" is the count.
        rest = rest.left(rest.indexOf(QLatin1Char('&')) >= 0 ? rest.indexOf(QLatin1Char('&')) : rest.size());
        count = number(rest, &ok2);
    } else {
        count = number(format, &ok1);
    }
    // A part that is no number gives the default format, without half-read values.
    if (!ok1 || !ok2)
        return f;
    // Negative numbers count from the end and are stored positive: "-3,-2" becomes fromEnd, start
    // 3, count 2, and "-4" becomes fromEnd, count 4. A pair that cancels out, as "-3,3", keeps its
    // signs and is written back as it was read.
    if ((start < 0 || count < 0) && !(comma >= 0 && count == -start)) {
        f.fromEnd = true;
        f.start = -start;
        f.count = -count;
    } else {
        f.start = start;
        f.count = count;
    }
    return f;
}

QString WriteFieldFormat(const QString& name, const FieldFormat& f)
{
    QString format;
    if (f.date) {
        if (!f.datePattern.isEmpty())
            format = QStringLiteral("date|") + f.datePattern;
    } else if (f.start != 0 || f.count != 0) {
        const QString sign = f.fromEnd ? QStringLiteral("-") : QString();
        format = f.start != 0 ? sign + QString::number(f.start) + QLatin1Char(',') + sign + QString::number(f.count)
                              : sign + QString::number(f.count);
    }
    if (format.isEmpty())
        return name;
    // A name that already has a "[" or ":" gets no second tag.
    const bool bare = !name.contains(QLatin1Char('[')) && !name.contains(QLatin1Char(':'));
    return (bare ? name + QStringLiteral("[DB]") : name) + QLatin1Char('\t') + format;
}

namespace {

QString swapped(QString text, const QString& fieldList, bool toCaptions)
{
    // A list whose first entry has no "=" carries no captions, so there is nothing to swap.
    if (!fieldList.section(QLatin1Char('\t'), 0, 0).contains(QLatin1Char('=')))
        return text;
    const int count = int(fieldList.split(QLatin1Char('\t'), Qt::SkipEmptyParts).size());
    for (int i = 0; i < count; ++i) {
        const QString name = RecordKeyAt(i, fieldList);
        const QString caption = RecordValueAt(i, fieldList);
        const QString from = toCaptions ? name : caption;
        const QString to = toCaptions ? caption : name;
        if (from.isEmpty())
            continue;
        // The closing mark is part of the search, so "{Name" does not hit the start of "{Name2}".
        // Case is ignored on the way to captions, but a caption must match exactly to become a
        // name again.
        for (const QString& end : { QStringLiteral("}"), QStringLiteral(":"), QStringLiteral("[") }) {
            const QString needle = QLatin1Char('{') + from + end;
            if (text.contains(needle, Qt::CaseInsensitive))
                text.replace(needle, QLatin1Char('{') + to + end, toCaptions ? Qt::CaseInsensitive : Qt::CaseSensitive);
        }
    }
    return text;
}

} // namespace

QString FormatNamesToCaptions(const QString& format, const QString& fieldList) { return swapped(format, fieldList, true); }
QString FormatCaptionsToNames(const QString& format, const QString& fieldList) { return swapped(format, fieldList, false); }
