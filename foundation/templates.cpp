/*
 * Fills "{name}" placeholders in a template with values from a record, each shaped by an optional
 * format, and renames placeholders between field names and captions. ExpandTemplate cuts out the
 * name and format, reads the value and hands both to FormatFieldValue, which picks a date, width
 * or part format. A width or part format that cannot be read leaves the value as it is, while a
 * date that parses to zero gives an empty text. The routines keep no state and build new texts.
 */
#include "templates.h"

#include "datetext.h"
#include "records.h"
#include "text.h"

namespace {

// Widths and lengths beyond this are taken as a broken format rather than a
// request to pad a value to millions of characters.
constexpr qint64 kMaxWidth = 65535;

// On failure value is left untouched. The conversion is checked as well, since a long run of
// digits can pass as integer text and still overflow.
bool readInteger(const QString& text, qint64& value)
{
    if (!IsIntegerText(text))
        return false;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < -kMaxWidth || v > kMaxWidth)
        return false;
    value = v;
    return true;
}

// "*" reads as 0, which partFormat takes as "not given".
bool readPartNumber(const QString& text, qint64& value)
{
    if (text == QLatin1String("*")) {
        value = 0;
        return true;
    }
    return readInteger(text, value);
}

QString padded(const QString& value, qint64 width)
{
    // Integers and empty values are filled with zeros, other texts with spaces.
    const bool zeros = value.isEmpty() || IsIntegerText(value);
    return PadLeft(int(width), value, false, zeros ? QLatin1Char('0') : QLatin1Char(' '));
}

// The sign only chooses which end survives a cut: "ABCDE" gives "ABC" for 3 and "CDE" for -3. A
// shorter value is padded alike for both.
QString widthFormat(const QString& value, qint64 n)
{
    const qint64 w = qAbs(n);
    if (value.size() > w)
        return n >= 0 ? value.left(w) : value.right(w);
    return padded(value, w);
}

// The format is "start,length", optionally followed by "&find,replace". The caller must have made
// sure there is a comma, as the splitting relies on it.
QString partFormat(const QString& format, const QString& value)
{
    const qsizetype comma = format.indexOf(QLatin1Char(','));
    const qsizetype amp = format.indexOf(QLatin1Char('&'), comma + 1);
    const QString startText = format.left(comma);
    const QString lengthText = amp < 0 ? format.mid(comma + 1) : format.mid(comma + 1, amp - comma - 1);
    QString find, replace;
    if (amp >= 0) {
        const QString tail = format.mid(amp + 1);
        const qsizetype split = tail.indexOf(QLatin1Char(','));
        if (split >= 0) {
            find = tail.left(split);
            replace = tail.mid(split + 1);
        }
    }

    qint64 start = 0, length = 0;
    if (!readPartNumber(startText, start) || !readPartNumber(lengthText, length))
        return value;
    // A minus on either number counts the start from the end. With "ABCDEF", "2,3" gives "BCD",
    // but "-2,3" and "2,-3" give "CDE": the reversed "FEDCBA" yields "EDC", which is turned back.
    const bool fromEnd = start < 0 || length < 0;
    start = qAbs(start);
    length = qAbs(length);
    if (start == 0 && length == 0)
        return value;

    QString part;
    if (start != 0) {
        const QString source = fromEnd ? ReverseText(value) : value;
        // Starts are 1-based, and a length of 0 takes the rest: "2,*" of "ABCDEF" is "BCDEF".
        part = source.mid(start - 1, length == 0 ? -1 : length);
        if (fromEnd)
            part = ReverseText(part);
    } else {
        // Without a start the last characters are taken: "*,3" of "ABCDEF" is "DEF". A value no
        // longer than the length goes through padding instead.
        part = value.size() > length ? value.right(length) : padded(value, length);
    }
    // The replacement sees only the part cut out, not the whole value.
    return ReplaceAll(find, replace, part);
}

// Touches A-Z only, so other letters in a format stay as written.
QString lowerAZ(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

QString capitalised(const QString& name) { return name.left(1).toUpper() + name.mid(1); }

// Month or day names written in lower case by the formatter are re-cased as the
// capitals of the written format ask: "Mmmm" "Maj", "MMMM" "MAJ", and the same
// for the three-letter forms unless they are the start of the four-letter one.
QString recased(const QString& result, const QString& format, QChar letter, const QString& longName,
                const QString& shortName)
{
    const QChar upper = letter.toUpper();
    const QString title4 = QString(upper) + QString(3, letter);
    const QString upper4 = QString(4, upper);
    const QString title3 = QString(upper) + QString(2, letter);
    const QString upper3 = QString(3, upper);
    QString name, replacement;
    if (format.contains(title4)) {
        name = longName;
        replacement = capitalised(longName);
    }
    if (format.contains(upper4)) {
        name = longName;
        replacement = longName.toUpper();
    }
    const qsizetype t3 = format.indexOf(title3);
    // "Mmm" is also found inside "Mmmm"; equal positions mean it is just the start of the long
    // form. In "d Mmm" the short form is at 2 and the long one absent (-1), so the short name is
    // used.
    if (t3 >= 0 && t3 != format.indexOf(title4)) {
        name = shortName;
        replacement = capitalised(shortName);
    }
    const qsizetype u3 = format.indexOf(upper3);
    if (u3 >= 0 && u3 != format.indexOf(upper4)) {
        name = shortName;
        replacement = shortName.toUpper();
    }
    // No capitals were asked for in this letter, so the names stay as the formatter wrote them.
    if (name.isEmpty() || replacement.isEmpty())
        return result;
    return ReplaceAll(name, replacement, result);
}

QString dateFormat(QString format, const QString& value)
{
    const TDateTime date = ParseIsoDateTime(value);
    if (date == 0)
        return QString();
    if (format.compare(QLatin1String("long"), Qt::CaseInsensitive) == 0)
        format = QStringLiteral("dddddd");
    const QString lower = lowerAZ(format);
    QString result = FormatDateTimeSafe(lower, date);
    // A format without capitals A-Z needs no re-casing; "long" ends here too, having been swapped
    // for a lower-case format.
    if (result.isEmpty() || format == lower)
        return result;
    // Months are re-cased first and the days then work on that result, so one format can ask for
    // both.
    result = recased(result, format, QLatin1Char('m'), FormatDateTimeSafe(QStringLiteral("mmmm"), date),
                     FormatDateTimeSafe(QStringLiteral("mmm"), date));
    return recased(result, format, QLatin1Char('d'), FormatDateTimeSafe(QStringLiteral("dddd"), date),
                   FormatDateTimeSafe(QStringLiteral("ddd"), date));
}

} // namespace

QString FormatFieldValue(const QString& format, const QString& value)
{
    if (format.isEmpty())
        return value;
    // Tested before the comma, since a date format may itself hold commas, as in "Date|d mmm,
    // yyyy".
    if (format.startsWith(QLatin1String("Date|"), Qt::CaseInsensitive))
        return dateFormat(format.mid(5), value);
    if (IsIntegerText(format)) {
        qint64 n = 0;
        // An integer outside the accepted range leaves the value whole instead of cutting or
        // padding it.
        return readInteger(format, n) ? widthFormat(value, n) : value;
    }
    if (format.contains(QLatin1Char(',')))
        return partFormat(format, value);
    return value;
}

QString ExpandTemplate(const QString& templateText, const QString& record)
{
    QString out;
    out.reserve(templateText.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = templateText.indexOf(QLatin1Char('{'), pos);
        if (open < 0) {
            out += QStringView(templateText).mid(pos);
            break;
        }
        out += QStringView(templateText).mid(pos, open - pos);
        // The first "}" ends the placeholder, so a format cannot contain one.
        const qsizetype close = templateText.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break; // an unclosed "{" drops the rest
        const QString placeholder = templateText.mid(open + 1, close - open - 1);

        QString name, format;
        const qsizetype bracket = placeholder.indexOf(QLatin1Char('['));
        // A bracket goes before a colon, and the text inside it is skipped: "{Price[net]5}" has
        // the name "Price" and the format "5". Without "]" the format starts right after "[".
        if (bracket >= 0) {
            name = placeholder.left(bracket);
            const qsizetype closing = placeholder.indexOf(QLatin1Char(']'));
            format = placeholder.mid((closing >= 0 ? closing : bracket) + 1);
        } else if (const qsizetype colon = placeholder.indexOf(QLatin1Char(':')); colon >= 0) {
            name = placeholder.left(colon);
            // Later colons belong to the format: "{Start:Date|hh:nn}" splits into "Start" and
            // "Date|hh:nn".
            format = placeholder.mid(colon + 1);
        } else {
            name = placeholder;
        }
        const QString value = name.isEmpty() ? QString() : GetRecordValue(name, record);
        // An empty value is formatted too, so a width format fills it with zeros.
        out += FormatFieldValue(format, value);
        // The search goes on in the template, not in the output, so braces inside an inserted
        // value are not expanded.
        pos = close + 1;
    }
    return out;
}

QString TranslatePlaceholders(const QString& text, const QString& list, bool toCaptions)
{
    QString out = text;
    // Entries work one after another on the same text, so their order matters: with "A=B" before
    // "B=C", "{A}" becomes "{B}" and then "{C}" when going to captions.
    for (const QString& entry : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Split at the first "=", so a caption may contain further ones.
        const QString name = entry.left(eq), caption = entry.mid(eq + 1);
        const QString& from = toCaptions ? name : caption;
        const QString& to = toCaptions ? caption : name;
        if (from.isEmpty())
            continue;
        // The character after the name is part of the search, so "Nam" does not match the
        // beginning of "{Name}".
        out.replace(QLatin1Char('{') + from + QLatin1Char('}'), QLatin1Char('{') + to + QLatin1Char('}'), Qt::CaseInsensitive);
        out.replace(QLatin1Char('{') + from + QLatin1Char('['), QLatin1Char('{') + to + QLatin1Char('['), Qt::CaseInsensitive);
    }
    return out;
}
