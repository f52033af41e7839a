/*
 * Turns record lines of name, TAB and value into the texts a layout shows. LookupValue does the
 * reading; the memo, object and composite text functions reach it through PrintValue or
 * LookupValueOrName. A data text is cut at its [DB] marker into name and format, then looked up
 * and formatted, while a composite text is walked part by part in expandSpecial, for plain texts
 * and picture locations alike. No record is kept between calls, and only SetPrintValueIn changes a
 * caller's list.
 */
#include "printvalues.h"

#include "geometry.h"
#include "layoutreader.h"

#include "foundation/paths.h"
#include "foundation/templates.h"
#include "foundation/text.h"

#include <QDir>

#include <functional>
#include <memory>

namespace {

// A line without a tab counts as all name here, whereas LookupValue gives such a line an empty
// name.
QString lineName(const QString& line)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    return tab < 0 ? line : line.left(tab);
}


// Copy(text, from, count) with 1-based positions; a negative count is empty.
QString copy1(const QString& text, qsizetype from, qsizetype count)
{
    // A start below 1 must be caught here, because QString::mid accepts a negative position and
    // shortens the count to suit.
    if (count <= 0 || from < 1 || from > text.size())
        return {};
    return text.mid(from - 1, count);
}

} // namespace

void SetPrintValueIn(QStringList& list, const QString& name, const QString& value)
{
    const QString line = name + QLatin1Char('\t') + value;
    for (QString& existing : list) {
        if (TextEquals(lineName(existing), name)) {
            // The entry keeps its place in the list but takes the new spelling of the name.
            existing = line;
            return;
        }
    }
    list.append(line);
}

QString LookupValue(const QString& name, const QStringList* list, const QString& defaultValue)
{
    QString result = defaultValue;
    if (!list)
        return result;
    const QString wanted = AsciiLower(name);
    for (const QString& line : *list) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        const QString lineKey = tab < 0 ? QString() : line.left(tab);
        if (AsciiLower(lineKey) == wanted)
            result = tab < 0 ? line : line.mid(tab + 1);
    }
    if (result.contains(QLatin1Char('{')) && result.contains(QLatin1Char('}'))) {
        // ExpandTemplate gets the list as one record: lines for Name and City become "Name=Anna"
        // TAB "City=Oslo". The tabs inside the lines must turn into equals signs before the line
        // breaks turn into tabs, or the two could not be told apart. A default holding braces is
        // expanded the same way.
        QString record = list->join(QStringLiteral("\r\n"));
        record.replace(QLatin1Char('\t'), QLatin1Char('='));
        record.replace(QStringLiteral("\r\n"), QStringLiteral("\t"));
        result = ExpandTemplate(result, record);
    }
    return result;
}

QString PrintValue(const QStringList& values, const QString& name)
{
    return LookupValue(name, &values, QString());
}

QString LookupValueOrName(const QString& name, const QStringList* list)
{
    return LookupValue(name, list, name);
}

// "Nr[DB]6" gives 6; a missing marker, or one followed by anything but an integer, gives -1.
int DbFieldNumber(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1String("[DB]"));
    if (at < 0)
        return -1;
    const QString rest = text.mid(at + 4);
    bool ok = false;
    const int number = rest.toInt(&ok);
    return ok ? number : -1;
}

QString DbSuffix(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1String("[DB]"));
    return at < 0 ? QString() : text.mid(at + 4);
}

// The marker stays, so "Nr[DB]6" becomes "Nr[DB]" and StripDbMarkers is still needed to get the
// bare name.
QString DbPrefix(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1String("[DB]"));
    if (at < 0 || at + 4 >= text.size())
        return text;
    return text.left(at + 4);
}

QString StripDbMarkers(const QString& text)
{
    QString out = text;
    out.remove(QLatin1String("[DB]"), Qt::CaseInsensitive);
    return out;
}

bool IsMemoName(const QString& name)
{
    const QString head = AsciiLower(name.left(6));
    return head == QLatin1String("memokd") || head == QLatin1String("memopd");
}

// A given prefix is used as it stands. Without one the first six characters of text serve, and a
// text that is no memo name comes back unchanged.
QString JoinMemoLines(const QStringList& values, const QString& text, const QString& prefix)
{
    QString memo = prefix;
    if (memo.isEmpty()) {
        if (!IsMemoName(text))
            return text;
        memo = AsciiLower(text.left(6));
    }
    QString result;
    for (int n = 1; n <= 256; ++n) {
        const QString value = PrintValue(values, memo + QString::number(n));
        // The value *** ends the memo, while an empty or absent line is only skipped, so a gap in
        // the numbers leaves no blank line in the result.
        if (value == QLatin1String("***"))
            break;
        if (value.isEmpty())
            continue;
        if (!result.isEmpty())
            result += QStringLiteral("\r\n");
        result += value;
    }
    return result;
}

QString ObjectText(const LayoutLine& line, const PrintRecord& record)
{
    const QString kind = line.value(QStringLiteral("typ"));
    const QString data = line.value(QStringLiteral("dat"));
    if (kind.compare(QLatin1String("ftx"), Qt::CaseInsensitive) == 0)
        return LookupValueOrName(data, &record.fixedTexts);
    if (kind.compare(QLatin1String("dtx"), Qt::CaseInsensitive) != 0)
        return {};
    QString text = data;
    // The format must be read before DbPrefix cuts it off: "Born[DB]yyyy" gives the format "yyyy"
    // and then the name "Born".
    const QString format = DbSuffix(text);
    if (!format.isEmpty())
        text = DbPrefix(text);
    text = StripDbMarkers(text);
    if (IsMemoName(text))
        return JoinMemoLines(record.values, text, QString());
    return FormatFieldValue(format, PrintValue(record.values, text));
}

namespace {

// The parts of a composite text joined, each value passed through accept
// first; false as soon as accept refuses one.
bool expandSpecial(const QString& text, const QStringList& values, QString* result, qsizetype* firstValueAt,
    const std::function<bool(const QString& value)>& accept)
{
    QString rest = text.mid(10);
    result->clear();
    if (firstValueAt)
        *firstValueAt = -1;
    while (rest.contains(QLatin1Char('!'))) {
        // Each part runs to the next exclamation mark, whose 1-based position is p. In ft"Nr "! p
        // is 8, so copy1 takes 3 characters from position 4, the text between the quotes. Parts
        // with other codes add nothing, and a tail without a mark is dropped.
        const qsizetype p = rest.indexOf(QLatin1Char('!')) + 1;
        const QString code = rest.left(2).toLower();
        if (code == QLatin1String("ft")) {
            *result += copy1(rest, 4, p - 2 - 4 + 1);
        } else if (code == QLatin1String("kd")) {
            QString value;
            if (rest.size() >= 3 && rest.at(2) == QLatin1Char('"')) {
                value = PrintValue(values, copy1(rest, 4, p - 2 - 4 + 1));
            } else {
                // A format may stand between kd and the first quote: in kd000"Nr"! q is 6 and p is
                // 10, which gives the format "000" and the field "Nr".
                const qsizetype q = rest.indexOf(QLatin1Char('"')) + 1;
                const QString format = copy1(rest, 3, q - 3);
                const QString field = copy1(rest, q + 1, p - 2 - q);
                value = FormatFieldValue(format, PrintValue(values, field));
            }
            if (accept && !accept(value))
                return false;
            // Noted before the value is appended, so it is the offset where fixed text ends and
            // the first value begins.
            if (firstValueAt && *firstValueAt < 0)
                *firstValueAt = result->size();
            *result += value;
        }
        rest = rest.mid(p, 250);
    }
    return true;
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

QString ExpandSpecialText(const QString& text, const QStringList& values)
{
    QString result;
    expandSpecial(text, values, &result, nullptr, {});
    // The values are already in place, so the condition can compare what the record holds.
    if (result.contains(QLatin1String("function_if("), Qt::CaseInsensitive))
        result = EvaluateFunctionIf(result);
    return result;
}

QString ExpandDataPictureLocation(const QString& text, const QStringList& values, QString* refused)
{
    // A value is one part of a file name: no folders, no way up, no drive.
    const auto clean = [refused](const QString& value) {
        const bool bad = value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\'))
            || value.contains(QLatin1Char(':')) || value.contains(QLatin1String("..")) || value.contains(QChar(0));
        if (bad && refused)
            *refused = value;
        return !bad;
    };
    QString location;
    qsizetype firstValue = -1;
    if (!expandSpecial(text, values, &location, &firstValue, clean))
        return QString();
    if (firstValue < 0)
        return location;
    // The folder is what the fixed text names before the first value; the
    // location must still lie below it once resolved.
    qsizetype folderEnd = firstValue;
    // Walks back to just after the nearest separator: for "pics/emp_" followed by a value,
    // firstValue is 9 and folderEnd stops at 5, leaving "pics/".
    while (folderEnd > 0 && !isSeparator(location.at(folderEnd - 1)))
        --folderEnd;
    if (folderEnd == 0)
        return location;
    const auto normal = [](const QString& path) {
        // Both paths take the same steps so that they can be compared as text. cleanPath resolves
        // ".." and drops a trailing slash, but outside Windows it does not see backslashes as
        // separators, so they are replaced first.
        return QDir::cleanPath(QString(ResolvePath(path)).replace(QLatin1Char('\\'), QLatin1Char('/')));
    };
    const QString folder = normal(location.left(folderEnd));
    const QString resolved = normal(location);
    // The added slash keeps a sibling such as "pics2/a" from counting as below "pics".
    if (!resolved.startsWith(folder + QLatin1Char('/'))) {
        if (refused)
            *refused = location;
        return QString();
    }
    return location;
}

QString EvaluateFunctionIf(const QString& text)
{
    static const QString marker = QStringLiteral("function_if(");
    if (!text.contains(marker, Qt::CaseInsensitive))
        return text;
    const QString before = TextBefore(marker, text);
    const QString after = TextAfter(QStringLiteral(")"), text);
    QString inner = TextBetween(marker, QStringLiteral(")"), text);
    // With both words turned into bars the text splits by position: "1=1 then Yes else No" becomes
    // "1=1|Yes|No", so the result is "Yes". Without an else part a failed comparison gives an
    // empty text.
    inner.replace(QLatin1String(" then "), QLatin1String("|"));
    inner.replace(QLatin1String(" else "), QLatin1String("|"));
    const QString condition = TextBefore(QStringLiteral("|"), inner);
    const QString branches = TextAfter(QStringLiteral("|"), inner);
    const qsizetype bar = branches.indexOf(QLatin1Char('|'));
    const QString thenPart = bar < 0 ? branches : branches.left(bar);
    const QString elsePart = bar < 0 ? QString() : branches.mid(bar + 1);
    const QString left = TextBefore(QStringLiteral("="), condition);
    const QString right = TextAfter(QStringLiteral("="), condition);
    return before + (TextEquals(left, right) ? thenPart : elsePart) + after;
}
