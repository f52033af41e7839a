/*
 * Implements searching, replacing, cutting, padding, checking and escaping of text as free
 * functions that leave their arguments unchanged and return new values. Case is ignored in three
 * different ways: Qt's own folding for all letters, Swedish folding for A-Z and Å Ä Ö, and ASCII
 * folding for A-Z; which one a function uses is part of its contract. The ASCII searches share
 * TextFold::indexOf, while the others rely on QString. Failed searches and unreadable numbers give
 * an empty text or zero, not an error.
 */
#include "foundation/text.h"

#include "foundation/localesettings.h"
#include "foundation/textfold.h"

#include <algorithm>
#include <cmath>

namespace TextFold {

namespace {

    // True when no character but c itself folds to c, so a plain character search
    // finds every candidate position.
    bool foldsOnlyToItself(char16_t c, Kind kind)
    {
        // The argument is a folded character. Folding turns capitals into small letters, so a
        // small letter can come from two characters, A or a, and cannot be found by looking for
        // one of them. A digit or a sign has only itself as source.
        switch (kind) {
        case Kind::Exact:
            return true;
        case Kind::Ascii:
            return !(c >= u'a' && c <= u'z');
        case Kind::Swedish:
            return !(c >= u'a' && c <= u'z') && c != 0xE5 && c != 0xE4 && c != 0xF6;
        }
        return false;
    }

} // namespace

// Finds needle at or after from in the joined text and returns its position there, or -1. Both
// sides are folded one character at a time, so a match has the needle's length. Where the first
// character allows it, the body is scanned with Qt's character search instead of step by step.
qsizetype indexOf(const Joined& text, QStringView needle, Kind kind, qsizetype from)
{
    const qsizetype n = text.size();
    const qsizetype m = needle.size();
    if (from < 0)
        from = 0;
    // An empty needle matches right at the starting point, as long as that lies within the text or
    // at its end.
    if (m == 0)
        return from <= n ? from : -1;
    // The last position where the needle still fits. It is negative when the needle is longer than
    // the text, and the loop then never runs.
    const qsizetype last = n - m;
    const char16_t first = fold(needle[0].unicode(), kind);
    const bool canJump = foldsOnlyToItself(first, kind);
    const qsizetype bodyStart = text.lead.size();
    const qsizetype bodyEnd = bodyStart + text.body.size();
    for (qsizetype i = from; i <= last; ++i) {
        // Only the body can be searched as one string, so positions outside it are compared
        // singly.
        if (canJump && i >= bodyStart && i < bodyEnd) {
            const qsizetype j = text.body.indexOf(QChar(first), i - bodyStart);
            // Without a hit the loop goes on just behind the body, so a match starting there is
            // not missed. With a lead of 2 characters and a hit at index 3 of the body, i becomes
            // 5.
            i = j < 0 ? bodyEnd : bodyStart + j;
            // The jump can land beyond the last possible start, and reading the text from there
            // would run past its end.
            if (i > last)
                break;
        }
        if (fold(text.at(i), kind) != first)
            continue;
        qsizetype k = 1;
        while (k < m && fold(text.at(i + k), kind) == fold(needle[k].unicode(), kind))
            ++k;
        if (k == m)
            return i;
    }
    return -1;
}

} // namespace TextFold

using TextFold::Kind;

namespace {

// Changes case one character for one, so the length never changes and characters outside the
// Swedish set pass through.
QString foldedSwedish(const QString& text, bool upper)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (upper) {
            // Capital and small letter lie 0x20 apart for all of these, for example å 0xE5 and Å
            // 0xC5. The three letters are listed singly because their neighbours, such as é, must
            // stay.
            if ((u >= u'a' && u <= u'z') || u == 0xE5 || u == 0xE4 || u == 0xF6)
                c = QChar(char16_t(u - 0x20));
        } else {
            c = QChar(TextFold::swedish(u));
        }
    }
    return result;
}

} // namespace

bool TextEquals(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool TextEqualsSwedish(const QString& a, const QString& b)
{
    // Folding never changes the length, so texts of different length cannot be equal. The check
    // also keeps b[i] within bounds below.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (TextFold::swedish(a[i].unicode()) != TextFold::swedish(b[i].unicode()))
            return false;
    }
    return true;
}

bool ContainsText(const QString& sub, const QString& text)
{
    // The search reports an empty needle as found at 0, so that case has to be excluded here.
    return !sub.isEmpty() && TextFold::indexOf(text, sub, Kind::Ascii) >= 0;
}

qsizetype LastPos(const QString& sub, const QString& text)
{
    if (text.isEmpty())
        return 0;
    if (sub.isEmpty())
        return text.size();
    // Shifts to positions counted from one, which also turns the -1 of a failed search into 0.
    return text.lastIndexOf(sub) + 1;
}

int CountText(const QString& sub, const QString& text)
{
    // An empty text would be found over and over without anything being removed, and the loop
    // below would not end.
    if (sub.isEmpty())
        return 0;
    // Occurrences are removed one by one, so the parts joined around a removed
    // occurrence can form a new one ("aabb" holds "ab" twice). The next leftmost
    // occurrence cannot start before sub.size() - 1 characters ahead of the
    // last removal, so the search resumes there instead of at the start.
    QString rest = text;
    int count = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = TextFold::indexOf(rest, sub, Kind::Ascii, from);
        if (at < 0)
            return count;
        rest.remove(at, sub.size());
        ++count;
        // In "xxaabcbc" the first "abc" is removed at 3, so the search resumes at 3 - 2 = 1 and
        // finds the joined one at 2. The lower bound covers removals near the start.
        from = qMax<qsizetype>(0, at - (sub.size() - 1));
    }
}

QString LowerCaseSwedish(const QString& text)
{
    return foldedSwedish(text, false);
}

QString UpperCaseSwedish(const QString& text)
{
    return foldedSwedish(text, true);
}

QChar LastChar(const QString& text)
{
    return text.isEmpty() ? QChar(0) : text.back();
}

QString ReplaceAll(const QString& oldText, const QString& newText, const QString& text)
{
    // Qt finds an empty text at every position and would insert newText between the characters.
    if (oldText.isEmpty())
        return text;
    QString result = text;
    return result.replace(oldText, newText, Qt::CaseSensitive);
}

QString ReplaceAllText(const QString& oldText, const QString& newText, const QString& text)
{
    if (oldText.isEmpty())
        return text;
    QString result = text;
    // Uses Qt's full folding, so å also replaces Å. ReplaceFirstText folds only A-Z, and the two
    // can disagree on the same text.
    return result.replace(oldText, newText, Qt::CaseInsensitive);
}

QString ReplaceFirst(const QString& oldText, const QString& newText, const QString& text)
{
    if (oldText.isEmpty())
        return text;
    const qsizetype at = text.indexOf(oldText, 0, Qt::CaseSensitive);
    if (at < 0)
        return text;
    QString result = text;
    return result.replace(at, oldText.size(), newText);
}

QString ReplaceFirstText(const QString& oldText, const QString& newText, const QString& text)
{
    if (oldText.isEmpty())
        return text;
    // The position can be used directly in text, since folding leaves the length alone.
    const qsizetype at = TextFold::indexOf(text, oldText, Kind::Ascii);
    if (at < 0)
        return text;
    QString result = text;
    return result.replace(at, oldText.size(), newText);
}

QString ReplaceChar(QChar oldChar, QChar newChar, const QString& text)
{
    QString result = text;
    return result.replace(oldChar, newChar);
}

QString TextBefore(const QString& separator, const QString& text)
{
    if (separator.isEmpty())
        return QString();
    // A separator at the very start gives 0 and thus an empty result, the same as when it is
    // absent.
    const qsizetype at = text.indexOf(separator, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : text.left(at);
}

QString TextAfter(const QString& separator, const QString& text)
{
    if (separator.isEmpty())
        return QString();
    const qsizetype at = text.indexOf(separator, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : text.mid(at + separator.size());
}

QString TextAfterLast(const QString& separator, const QString& text)
{
    if (separator.isEmpty())
        return QString();
    // The -1 makes the search begin at the end of the text and run backwards.
    const qsizetype at = text.lastIndexOf(separator, -1, Qt::CaseInsensitive);
    return at < 0 ? QString() : text.mid(at + separator.size());
}

QString TextBetween(const QString& startMark, const QString& endMark, const QString& text)
{
    // The start mark is cut away first, so an end mark ahead of it cannot match. If the start mark
    // is missing, the inner call gives an empty text and so does the outer one.
    return TextBefore(endMark, TextAfter(startMark, text));
}

QString XmlTagValue(const QString& tag, const QString& text)
{
    // The tag is matched as literal text, in either case, so an opening tag with attributes is not
    // recognised.
    const QString inner = TextBetween(
        QLatin1Char('<') + tag + QLatin1Char('>'), QStringLiteral("</") + tag + QLatin1Char('>'), text);
    // Blanks and every control character count as padding.
    qsizetype begin = 0;
    qsizetype end = inner.size();
    while (begin < end && inner[begin].unicode() <= u' ')
        ++begin;
    // Stops at begin, so a value made up of blanks alone ends as an empty text.
    while (end > begin && inner[end - 1].unicode() <= u' ')
        --end;
    return inner.mid(begin, end - begin);
}

QString RightText(const QString& text, qsizetype count)
{
    // QString::right returns the whole text for a negative count, so that case is caught first.
    if (count <= 0)
        return QString();
    return text.right(count);
}

QString ReverseText(const QString& text)
{
    QString result = text;
    std::reverse(result.begin(), result.end());
    return result;
}

QString ReverseTextCopy(const QString& text)
{
    return ReverseText(text);
}

QString AppendIfNotEmpty(const QString& suffix, const QString& text)
{
    return text.isEmpty() ? QString() : text + suffix;
}

QString PadLeft(int width, const QString& text, bool cut, QChar padChar)
{
    // The width is raised to at least 0 because QString::left returns the whole text for a
    // negative length.
    if (cut && text.size() > width)
        return text.left(qMax(width, 0));
    if (text.size() >= width)
        return text;
    // The checks above leave only texts shorter than the width, so the count is positive.
    return QString(width - text.size(), padChar) + text;
}

QString ZeroPad(int width, int number, bool cut)
{
    return PadLeft(width, QString::number(number), cut, QLatin1Char('0'));
}

bool IsDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool IsIntegerText(const QString& text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')))
        start = 1;
    // Turns away the empty text and a sign standing alone.
    if (start >= text.size())
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString DigitsOnly(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            result.append(c);
    }
    return result;
}

double ToFloat(const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    // The separator is read on each call, so a change of regional settings takes effect at once.
    const QChar decimal = LocaleSettings::current().decimalSeparator;
    QString t = text;
    if (decimal == QLatin1Char('.'))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    else if (decimal == QLatin1Char(','))
        t.replace(QLatin1Char('.'), QLatin1Char(','));

    // Blanks around, an optional sign, digits with at most one decimal
    // separator (at least one digit), an optional exponent. The number is
    // handed on in the C form, so nothing else (thousands separators, "inf",
    // hex) can slip through.
    QByteArray c;
    c.reserve(t.size());
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Includes the bounds check, so the loops below can ask about a position past the end.
    auto isDigit = [&](qsizetype k) { return k < n && t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9'); };
    while (i < n && t[i] == QLatin1Char(' '))
        ++i;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        c.append(char(t[i++].unicode()));
    // Digits on either side of the separator may be missing, but not both;
    // the C form gets a zero for a missing side.
    qsizetype wholeDigits = 0;
    while (isDigit(i)) {
        c.append(char(t[i++].unicode()));
        ++wholeDigits;
    }
    if (wholeDigits == 0)
        c.append('0');
    qsizetype fractionDigits = 0;
    // Only one separator is consumed. A second one is left standing and makes the final check
    // fail, as in "1,2,3".
    if (i < n && !decimal.isNull() && t[i] == decimal) {
        c.append('.');
        ++i;
        while (isDigit(i)) {
            c.append(char(t[i++].unicode()));
            ++fractionDigits;
        }
        if (fractionDigits == 0)
            c.append('0');
    }
    const qsizetype digits = wholeDigits + fractionDigits;
    // Must look at the counted digits and not at c, which already holds "0.0" for a lone
    // separator.
    if (digits == 0)
        return 0.0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        c.append('e');
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            c.append(char(t[i++].unicode()));
        // An exponent mark with no digits after it makes the whole text unreadable, so "1e" gives
        // 0 and not 1.
        if (!isDigit(i))
            return 0.0;
        while (isDigit(i))
            c.append(char(t[i++].unicode()));
    }
    while (i < n && t[i] == QLatin1Char(' '))
        ++i;
    // Whatever is left over, such as "kr" in "2,5kr", rejects the number instead of being ignored.
    if (i != n)
        return 0.0;
    bool ok = false;
    const double value = c.toDouble(&ok);
    // A well-formed number can still be out of range: "1e999" has no finite value and gives 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString QuoteIf(const QString& text, bool quote)
{
    if (!quote)
        return text;
    QString inner = text;
    // The inner quotes are doubled before the outer pair is added, or that pair would be doubled
    // too.
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

namespace {

// The code must point to text ended by a null character, because QString::fromUtf16 is called
// without a length.
struct IdentifierEscape {
    char16_t character;
    const char16_t* code;
};

// In the order of their codes; the codes for ".", "-" and "=" are labels of
// their own and not the characters' numbers.
constexpr IdentifierEscape kIdentifierEscapes[] = {
    { u' ', u"__20__" }, { u'#', u"__23__" }, { u'$', u"__24__" }, { u'%', u"__25__" }, { u'&', u"__26__" },
    { u'(', u"__28__" }, { u')', u"__29__" }, { u'+', u"__2B__" }, { u',', u"__2C__" }, { u'.', u"__2D__" },
    { u'-', u"__2E__" }, { u':', u"__3A__" }, { u'=', u"__3E__" }, { u'?', u"__3F__" }, { u'@', u"__40__" },
    { u'^', u"__5E__" }, { 0xE5, u"__E5__" }, // å
    { 0xE4, u"__E4__" }, // ä
    { 0xF6, u"__F6__" }, // ö
    { 0xFC, u"__FC__" }, // ü
};

} // namespace

QString EncodeIdentifierChars(const QString& text)
{
    QString result = text;
    // The entries are applied in turn to the whole text. This works because the codes consist of
    // underscores, digits and letters that are not in the table, so an inserted code is never
    // encoded again. Ignoring case lets Ö take the code of ö.
    for (const IdentifierEscape& e : kIdentifierEscapes)
        result.replace(QChar(e.character), QString::fromUtf16(e.code), Qt::CaseInsensitive);
    return result;
}

QString DecodeIdentifierChars(const QString& text)
{
    QString result = text;
    // Ignoring case accepts codes such as __e5__ as well. The character written is the one in the
    // table, so letters come back in lower case.
    for (const IdentifierEscape& e : kIdentifierEscapes)
        result.replace(QString::fromUtf16(e.code), QString(QChar(e.character)), Qt::CaseInsensitive);
    return result;
}
