/*
 * Turns dates and times into text and back, and reads and writes hexadecimal numbers and colours.
 * Writing goes through FormatDelphiDateTime. Reading has three routes: fixed character positions,
 * a cursor that follows the regional short date order, and a caller's pattern. The fixed route
 * hands a text with an unreadable field to the regional one, while TryTextToDateTime starts with
 * the regional one and then tries the others. TryEncodeDate and TryEncodeTime decide at the end of
 * each route whether the numbers form a real date, so the scanning code does not check calendar
 * ranges itself.
 */
#include "datetext.h"

#include "delphiformat.h"
#include "localesettings.h"


namespace {

// The fixed forms are compared as text against each other, so their time
// separator is a literal colon whatever the regional settings say.
const QString kIsoDateFormat = QStringLiteral("yyyy-mm-dd");
const QString kIsoDateTimeFormat = QStringLiteral("yyyy-mm-dd hh':'nn':'ss");

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Changes ASCII letters only and keeps the length. The pattern reader runs both the text and the
// locale's names through it, so a letter such as "ä" stays as typed on both sides and must match
// exactly.
QString upperAZ(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    }
    return out;
}

// Digits only, saturating far above any date field so that an overlong run of
// digits reads as an impossible field rather than wrapping into a valid one.
constexpr int kFieldCap = 1000000;

bool digitsValue(QStringView text, int& value)
{
    if (text.isEmpty())
        return false;
    int v = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
        // The cap also keeps the arithmetic inside an int: v is at most 1000000 before the step,
        // so the product plus a digit is at most 10000009.
        v = qMin(v * 10 + (c.unicode() - '0'), kFieldCap);
    }
    value = v;
    return true;
}

// A field of the fixed forms: leading blanks, an optional sign and digits.
int fieldValue(QStringView text, int fallback)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int v = 0;
    // A lone sign, an empty field or a blank after the digits fails here, and the caller's
    // fallback then marks the field as unreadable.
    if (!digitsValue(text.mid(i), v))
        return fallback;
    return negative ? -v : v;
}

// A field read by the pattern reader: digits only, 0 when not a number.
int patternNumber(const QString& piece)
{
    int v = 0;
    return digitsValue(piece, v) ? v : 0;
}

QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// Two days before the epoch at 06:00 is -2 and 0.25, which gives -2.25 and not -1.75.
TDateTime combine(TDateTime date, TDateTime time)
{
    // Before the epoch the day count is negative and the fraction still adds
    // time of day, so it is subtracted.
    return date >= 0 ? date + time : date - time;
}

int currentYear() { return Clock::currentDateTime().date().year(); }

int windowedYear(int twoDigits)
{
    // The century comes from the clock: in 2025, 49 gives 2049 and 50 gives 1950.
    const int century = currentYear() / 100 * 100;
    return twoDigits < 50 ? century + twoDigits : century - 100 + twoDigits;
}

// ---- the regional reader: fields in the short date's order, the regional
// separators, an optional time with optional seconds, milliseconds and am/pm.

enum class DateOrder { MDY, DMY, YMD };

// The first d, m or y outside quotes decides the order, so "yyyy-MM-dd" is YMD. Quoted text is
// skipped because its letters are literals, and a format with none of the three letters counts as
// MDY.
DateOrder dateOrderOf(const QString& shortDateFormat)
{
    QChar quote;
    for (QChar c : shortDateFormat) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        switch (c.toLower().unicode()) {
        case 'd':
            return DateOrder::DMY;
        case 'm':
            return DateOrder::MDY;
        case 'y':
            return DateOrder::YMD;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

// A cursor over one text. Each small reader moves pos_ past what it recognised; on failure it may
// have skipped blanks but nothing else. date and time can fail halfway and leave the cursor there,
// so a new attempt needs a new scanner. The text and the locale are held by reference and must
// outlive it.
class RegionalScanner {
public:
    RegionalScanner(const QString& text, const LocaleSettings& locale)
        : s_(text)
        , loc_(locale)
    {
    }

    bool date(TDateTime& out)
    {
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
        if (!(number(n1, l1) && separator(loc_.dateSeparator) && number(n2, l2)))
            return false;
        int year = 0, month = 0, day = 0;
        const DateOrder order = dateOrderOf(loc_.shortDateFormat);
        // The third field is optional. Without it the year is the current one, and the two numbers
        // are day and month for DMY but month and day for both other orders.
        if (separator(loc_.dateSeparator)) {
            if (!number(n3, l3))
                return false;
            int yearDigits = 0;
            switch (order) {
            case DateOrder::MDY:
                year = n3, yearDigits = l3, month = n1, day = n2;
                break;
            case DateOrder::DMY:
                year = n3, yearDigits = l3, month = n2, day = n1;
                break;
            case DateOrder::YMD:
                year = n1, yearDigits = l1, month = n2, day = n3;
                break;
            }
            // The number of digits typed decides, not the value: "24" is windowed into a century,
            // while "0024" stays the year 24.
            if (yearDigits <= 2)
                year = windowedYear(year);
        } else {
            year = currentYear();
            if (order == DateOrder::DMY)
                day = n1, month = n2;
            else
                month = n1, day = n2;
        }
        separator(loc_.dateSeparator); // a trailing separator is tolerated
        return TryEncodeDate(year, month, day, out);
    }

    bool time(TDateTime& out)
    {
        // The am/pm marker may stand before or after the time; the second look further down
        // happens only when none was found here.
        int base = meridiem();
        int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
        if (!number(hour, digits))
            return false;
        if (separator(loc_.timeSeparator)) {
            if (!number(minute, digits))
                return false;
            if (separator(loc_.timeSeparator)) {
                if (!number(second, digits))
                    return false;
                // The digits after the decimal separator are read as a whole number of
                // milliseconds: "500" is 500 and "5" is 5.
                if (separator(loc_.decimalSeparator) && !number(msec, digits))
                    return false;
            }
        }
        if (base < 0)
            base = meridiem();
        if (base >= 0) {
            // With a marker the hour must be 1 to 12. Twelve becomes 0 before the base is added,
            // so 12 AM is 0, 12 PM is 12 and 3 PM is 15.
            if (hour == 0 || hour > 12)
                return false;
            if (hour == 12)
                hour = 0;
            hour += base;
        }
        return TryEncodeTime(hour, minute, second, msec, out);
    }

    // Trailing blanks are allowed; anything else left over makes the callers reject the whole
    // text.
    bool atEnd()
    {
        blanks();
        return pos_ >= s_.size();
    }

private:
    void blanks()
    {
        while (pos_ < s_.size() && s_.at(pos_) == QLatin1Char(' '))
            ++pos_;
    }

    // Reports the count of digits as well as the value, because date needs it to recognise a short
    // year. At least one digit is required, and an overlong run stops at kFieldCap, which no date
    // or time field can hold.
    bool number(int& value, int& digits)
    {
        blanks();
        const qsizetype start = pos_;
        int v = 0;
        while (pos_ < s_.size() && isAsciiDigit(s_.at(pos_))) {
            v = qMin(v * 10 + (s_.at(pos_).unicode() - '0'), kFieldCap);
            ++pos_;
        }
        if (pos_ == start)
            return false;
        value = v;
        digits = int(qMin<qsizetype>(pos_ - start, 100));
        return true;
    }

    bool separator(QChar c)
    {
        if (c.isNull())
            return false;
        // A separator that is itself a blank must not have the blanks skipped first, or it would
        // never be found.
        if (c != QLatin1Char(' '))
            blanks();
        if (pos_ < s_.size() && s_.at(pos_) == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool word(const QString& w)
    {
        // An empty regional marker must not match: it would fit at every position and turn each
        // time into a morning one.
        if (w.isEmpty())
            return false;
        blanks();
        if (QStringView(s_).mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            pos_ += w.size();
            return true;
        }
        return false;
    }

    // 0 for a morning marker, 12 for an afternoon marker, -1 for none.
    int meridiem()
    {
        // The regional marker is tried first, then the plain English one, so "3:00 PM" also reads
        // under settings that have no markers of their own.
        if (word(loc_.timeAMString) || word(QStringLiteral("AM")))
            return 0;
        if (word(loc_.timePMString) || word(QStringLiteral("PM")))
            return 12;
        return -1;
    }

    const QString& s_;
    const LocaleSettings& loc_;
    qsizetype pos_ = 0;
};

bool readRegionalDate(const QString& text, const LocaleSettings& loc, TDateTime& out)
{
    RegionalScanner sc(text, loc);
    TDateTime d = 0;
    if (sc.date(d) && sc.atEnd()) {
        out = d;
        return true;
    }
    return false;
}

// A date with an optional time, or a time alone.
bool readRegionalDateTime(const QString& text, const LocaleSettings& loc, TDateTime& out)
{
    {
        RegionalScanner sc(text, loc);
        TDateTime d = 0, t = 0;
        // The time is scanned only when text remains after the date, and it must then use up the
        // rest. "2024-05-01 x" therefore fails as a whole instead of giving the date alone.
        if (sc.date(d) && (sc.atEnd() || (sc.time(t) && sc.atEnd()))) {
            out = combine(d, t);
            return true;
        }
    }
    // The failed attempt may have moved its cursor, so the time alone is read from the start with
    // a fresh scanner.
    RegionalScanner sc(text, loc);
    TDateTime t = 0;
    if (sc.time(t) && sc.atEnd()) {
        out = t;
        return true;
    }
    return false;
}

TDateTime regionalDateOrZero(const QString& text)
{
    TDateTime v = 0;
    return readRegionalDate(text, LocaleSettings::current(), v) ? v : 0.0;
}

TDateTime regionalDateTimeOrZero(const QString& text)
{
    TDateTime v = 0;
    return readRegionalDateTime(text, LocaleSettings::current(), v) ? v : 0.0;
}

// Cuts blanks, tabs, line breaks and all other characters up to U+0020 from both ends; a text of
// nothing else becomes empty.
QString trimmedControls(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

// ---- the pattern reader's tokens

bool isTokenStart(QChar c)
{
    switch (c.unicode()) {
    case 'A':
    case 'D':
    case 'H':
    case 'M':
    case 'N':
    case 'P':
    case 'S':
    case 'Y':
    case 'Z':
        return true;
    default:
        return false;
    }
}

bool isToken(QStringView t)
{
    // The reader lengthens a token one character at a time, so every longer token needs its
    // shorter forms in this list: AMPM is reached through AM and AMP, YYYY through YYY.
    static const QStringList tokens = {
        "DD", "MM", "DDD", "DDDD", "MMM", "MMMM", "YY", "YYY", "YYYY", "HH",
        "NN", "SS", "ZZ", "ZZZ", "AP", "AM", "AMP", "AMPM",
    };
    return tokens.contains(t);
}

// The index of the first long name whose first three letters start the text.
int nameIndex(QStringView rest, const QStringList& names)
{
    // The caller has already upper-cased the text, and the names are upper-cased here. When fewer
    // than three characters are left, they match only a name that is just as short.
    const QStringView head = rest.left(3);
    for (int i = 0; i < names.size(); ++i) {
        if (head == QStringView(upperAZ(names.at(i))).left(3))
            return i;
    }
    return -1;
}

} // namespace

// ---- writing --------------------------------------------------------------

QString IsoDate(TDateTime date) { return FormatDelphiDateTime(kIsoDateFormat, date); }

QString IsoDateTime(TDateTime date) { return FormatDelphiDateTime(kIsoDateTimeFormat, date); }

QString IsoDateShortTime(TDateTime date)
{
    // One copy of the settings serves both calls, so the format string and the separators belong
    // together.
    const LocaleSettings loc = LocaleSettings::current();
    bool ok = false;
    const QString day = FormatDelphiDateTime(kIsoDateFormat, date, loc, &ok);
    if (!ok)
        return QString();
    return day + QLatin1Char(' ') + FormatDelphiDateTime(loc.shortTimeFormat, date, loc);
}

QString IsoDateTimeCompact(TDateTime date)
{
    const QString full = IsoDateTime(date);
    // Only the full 19-character form is shortened; any other result is passed on as it is.
    if (full.size() != 19)
        return full;
    // Midnight has to be tested before the seconds, since it ends in "00" too and would otherwise
    // keep its "00:00". A time of 14:30:00 goes on to the next test and keeps 16 characters.
    if (full.mid(11) == QLatin1String("00:00:00"))
        return full.left(10);
    if (full.mid(17) == QLatin1String("00"))
        return full.left(16);
    return full;
}

QString CurrentTimeText() { return FormatDelphiDateTime(QStringLiteral("hh':'nn"), Clock::now()); }

QString FormatDateTimeSafe(const QString& format, TDateTime date)
{
    bool ok = false;
    const QString out = FormatDelphiDateTime(format, date, &ok);
    return ok ? out : QString();
}

// ---- reading --------------------------------------------------------------

TDateTime ParseIsoDateTime(const QString& text)
{
    const QString s = trimmedControls(text);
    const qsizetype len = s.size();
    // The length alone selects the form, and any other length gives 0 without trying the regional
    // reading.
    if (len != 10 && len != 16 && len != 19)
        return 0.0;
    const QStringView v(s);
    const int year = fieldValue(v.mid(0, 4), 0);
    const int month = fieldValue(v.mid(5, 2), 0);
    const int day = fieldValue(v.mid(8, 2), 0);
    // Zero doubles as the mark for an unreadable field. In "01.05.2024" the year position holds
    // "01.0", which is not a number, so the text goes to the regional reader.
    const bool dateFields = year != 0 && month != 0 && day != 0;
    TDateTime out = 0;
    if (len == 10) {
        if (!dateFields)
            return regionalDateOrZero(s);
        // Numeric fields that form no date, as in "2024-02-30", give 0 here with no second
        // attempt.
        return TryEncodeDate(year, month, day, out) ? out : 0.0;
    }
    const int hour = fieldValue(v.mid(11, 2), 99);
    const int minute = fieldValue(v.mid(14, 2), 99);
    // The fallback 999 cannot come from two characters. Seconds typed as "99" therefore stay a
    // number and are left for TryEncodeTime to refuse, and the form without seconds uses 0.
    const int second = len == 19 ? fieldValue(v.mid(17, 2), 999) : 0;
    if (!dateFields || hour == 99 || minute == 99 || second == 999)
        return regionalDateTimeOrZero(s);
    return TryEncodeDateTimeParts(year, month, day, hour, minute, second, 0, out) ? out : 0.0;
}

TDateTime ParseDateByPattern(const QString& pattern, const QString& text)
{
    const QString p = upperAZ(pattern);
    const QString s = upperAZ(text);
    const LocaleSettings loc = LocaleSettings::current();
    // Fields the pattern does not name, or that the text ends before, keep these defaults;
    // "MM/YYYY" thus gives the first day of the month at midnight.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, msec = 0;
    enum { NoMeridiem, Morning, Afternoon } meridiem = NoMeridiem;

    qsizetype pos = 0; // start of the text not yet consumed
    auto rest = [&]() { return QStringView(s).mid(pos); };
    auto consume = [&](qsizetype n) { pos = qMin(pos + n, s.size()); };
    // DD and MM: a non-numeric two-character piece is cut to its first character.
    auto dayOrMonth = [&]() {
        QString piece = withoutBlanks(rest().left(2).toString());
        // Lets one-digit days and months work with DD and MM. For "5/3/2024" and "DD/MM/YYYY" the
        // piece "5/" is cut to "5" and one character is consumed, so the pattern's slash still
        // meets the slash in the text.
        if (piece.size() == 2 && !(isAsciiDigit(piece.at(0)) && isAsciiDigit(piece.at(1))))
            piece.truncate(1);
        consume(piece.size());
        return patternNumber(piece);
    };

    qsizetype i = 0;
    // The last pattern character needs no round of its own, because a token has at least two. The
    // size is signed, so an empty pattern gives -1 and the loop does not run.
    while (pos < s.size() && i < p.size() - 1) {
        if (!isTokenStart(p.at(i))) {
            // A literal does not use up the last character of the text, which stays available to a
            // following token.
            if (s.size() - pos > 1)
                consume(1);
            ++i;
            continue;
        }
        qsizetype len = 1;
        // Takes the longest run the list allows: "MMMM" is one token, while "DDMM" splits after DD
        // because "DDM" is not in the list.
        while (i + len < p.size() && isToken(QStringView(p).mid(i, len + 1)))
            ++len;
        const QString token = p.mid(i, len);
        i += len;
        // A lone letter is no token, and it uses up no text either.
        if (len == 1)
            continue;

        if (token == QLatin1String("DD")) {
            day = dayOrMonth();
        } else if (token == QLatin1String("MM")) {
            month = dayOrMonth();
        } else if (token == QLatin1String("DDD")) {
            // An abbreviated weekday is skipped unread, since it adds nothing to the date.
            consume(3);
        } else if (token == QLatin1String("DDDD")) {
            const int k = nameIndex(rest(), loc.longDayNames);
            if (k >= 0)
                consume(loc.longDayNames.at(k).size());
        } else if (token == QLatin1String("MMM") || token == QLatin1String("MMMM")) {
            const int k = nameIndex(rest(), loc.longMonthNames);
            // An unknown month name leaves the month unchanged and consumes nothing.
            if (k >= 0) {
                month = k + 1;
                consume(token.size() == 3 ? 3 : loc.longMonthNames.at(k).size());
            }
        } else if (token == QLatin1String("YY")) {
            year = windowedYear(patternNumber(rest().left(2).toString()));
            consume(2);
        } else if (token == QLatin1String("YYYY")) {
            year = patternNumber(rest().left(4).toString());
            consume(4);
        } else if (token == QLatin1String("HH") || token == QLatin1String("NN")
                   || token == QLatin1String("SS")) {
            // Unlike DD, these fields have a fixed width: " 9" is 9, and two characters are
            // consumed whatever they hold.
            const int v = patternNumber(withoutBlanks(rest().left(2).toString()));
            consume(2);
            (token.at(0) == QLatin1Char('H') ? hour : token.at(0) == QLatin1Char('N') ? minute : second) = v;
        } else if (token == QLatin1String("ZZ") || token == QLatin1String("ZZZ")) {
            // Both ZZ and ZZZ take three characters.
            msec = patternNumber(withoutBlanks(rest().left(3).toString()));
            consume(3);
        } else if (token == QLatin1String("AP")) {
            // Only a leading A means morning; any other character counts as afternoon.
            meridiem = rest().startsWith(QLatin1Char('A')) ? Morning : Afternoon;
            consume(1);
        } else if (token.startsWith(QLatin1String("AM"))) {
            meridiem = rest().startsWith(QLatin1String("AM")) ? Morning : Afternoon;
            consume(2);
        }
        // YYY reads nothing.
    }

    // Applied after the loop because the marker may come before the hour in the pattern. 12 AM
    // becomes 0, 12 PM stays 12, 3 PM becomes 15, and an hour already written as 15 is left alone.
    if (meridiem == Morning && hour == 12)
        hour = 0;
    else if (meridiem == Afternoon && hour < 12)
        hour += 12;

    TDateTime out = 0;
    return TryEncodeDateTimeParts(year, month, day, hour, minute, second, msec, out) ? out : 0.0;
}

TDateTime ParseDateText(const QString& text, const QString& pattern)
{
    return pattern.isEmpty() ? ParseIsoDateTime(text) : ParseDateByPattern(pattern, text);
}

bool IsDateInFormat(const QString& text, const QString& pattern) { return ParseDateText(text, pattern) > 0; }

bool TryTextToDateTime(const QString& text, TDateTime& date, bool tryOtherForms)
{
    TDateTime v = 0;
    // Success is judged by the return value here, so midnight alone is accepted although its value
    // is 0. The readers in the loop below return 0 for failure and are judged by a value above 0.
    if (readRegionalDateTime(text, LocaleSettings::current(), v)) {
        date = v;
        return true;
    }
    if (!tryOtherForms)
        return false;
    // The empty pattern selects the fixed forms. Month first comes before day first, so
    // "03/04/2024" reaching that step is 4 March, while "25/12/2024" has no month 25 and goes on
    // to the day-first pattern.
    for (const QString& pattern : {QString(), QStringLiteral("MM/DD/YYYY"), QStringLiteral("DD/MM/YYYY")}) {
        v = ParseDateText(text, pattern);
        if (v > 0) {
            date = v;
            return true;
        }
    }
    return false;
}

bool IsDateTimeText(const QString& text)
{
    TDateTime v = 0;
    return readRegionalDateTime(text, LocaleSettings::current(), v) || ParseIsoDateTime(text) > 0
        || ParseDateByPattern(QStringLiteral("MM/DD/YYYY"), text) > 0;
}

// With a regional "." the text "01/05/2024" becomes "01.05.2024". The replacement covers the whole
// text, not just a date in it, and without a regional separator nothing changes.
QString NormalizeDateSeparators(const QString& text)
{
    const QChar sep = LocaleSettings::current().dateSeparator;
    if (sep.isNull())
        return text;
    QString out = text;
    for (QChar& c : out) {
        if (c == QLatin1Char('-') || c == QLatin1Char('/'))
            c = sep;
    }
    return out;
}

bool IsLocaleDateText(const QString& text)
{
    const LocaleSettings loc = LocaleSettings::current();
    // Today's date serves as the template: its length and the positions of its first two
    // separators are what the text must share. The equal length checked next also makes those
    // positions valid indexes into the text.
    const QString sample = FormatDelphiDateTime(loc.shortDateFormat, Clock::today(), loc);
    if (text.size() != sample.size() || loc.dateSeparator.isNull())
        return false;
    const qsizetype p1 = sample.indexOf(loc.dateSeparator);
    const qsizetype p2 = p1 < 0 ? -1 : sample.indexOf(loc.dateSeparator, p1 + 1);
    if (p2 < 0 || text.at(p1) != loc.dateSeparator || text.at(p2) != loc.dateSeparator)
        return false;
    const QStringView v(text);
    for (QStringView part : {v.left(p1), v.mid(p1 + 1, p2 - p1 - 1), v.mid(p2 + 1)}) {
        for (QChar c : part) {
            if (!isAsciiDigit(c))
                return false;
        }
    }
    // The shape would also admit "99.99.2024", so the regional reader has the last word on whether
    // it is a date.
    TDateTime d = 0;
    return readRegionalDate(text, loc, d);
}

TDateTime TextToDate(const QString& text)
{
    // The separators are unified first because the shape test compares them exactly; "2024/05/01"
    // can then pass where the region writes "-".
    const QString normalized = NormalizeDateSeparators(text);
    return IsLocaleDateText(normalized) ? regionalDateOrZero(normalized) : 0.0;
}

// Trims first because the scanner skips blanks but not tabs or line breaks.
TDateTime VarTextToDateTime(const QString& text) { return regionalDateTimeOrZero(trimmedControls(text)); }

QString DatePartOf(const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

QString TimePartOf(const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? QStringLiteral("-1") : text.mid(blank + 1);
}

int YearOfDate(TDateTime date)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return year;
}

bool TryEncodeDateTimeParts(int year, int month, int day, int hour, int minute, int second,
                            int millisecond, TDateTime& date)
{
    TDateTime d = 0, t = 0;
    // Both parts must be valid before date is written, so a failed call leaves the caller's value
    // untouched.
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, minute, second, millisecond, t))
        return false;
    date = combine(d, t);
    return true;
}

// ---- numbers and colours ------------------------------------------------------

qint64 HexToInt64(const QString& text)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('$')))
        digits = digits.mid(1);
    quint64 value = 0;
    int significant = 0;
    for (QChar c : digits) {
        const int d = hexDigitValue(c);
        if (d < 0)
            return 0;
        // Leading zeros do not count towards the 16 digits, so 18 characters ending in "FF" after
        // zeros still read as 255.
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > 16)
            return 0; // more than 64 bits: unreadable, not silently truncated
        value = value << 4 | quint64(d);
    }
    // The 64 bits are reinterpreted as signed: sixteen F digits give -1.
    return qint64(value);
}

QString HexToDecimalText(const QString& text) { return QString::number(HexToInt64(text)); }

bool ParseHexRgb(const QString& text, int& red, int& green, int& blue)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('$')))
        digits = digits.mid(1);
    if (digits.size() != 6)
        return false;
    int bytes[3] = {0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        const int d = hexDigitValue(digits.at(i));
        if (d < 0)
            return false;
        // Two digits fill one byte, the first pair red: "FF8000" gives 255, 128 and 0.
        bytes[i / 2] = bytes[i / 2] * 16 + d;
    }
    red = bytes[0];
    green = bytes[1];
    blue = bytes[2];
    return true;
}

int HexToColor(const QString& text)
{
    int r = 0, g = 0, b = 0;
    if (!ParseHexRgb(text, r, g, b))
        return -1;
    // "FF8000" becomes 255 + 256 * 128 = 33023. The largest colour is 16777215, so -1 cannot be
    // mistaken for one.
    return r + 256 * g + 65536 * b;
}

QString ColorToHex(int color)
{
    // Works on the unsigned bits and ignores the top byte: 33023 gives "FF8000" again, and -1
    // gives "FFFFFF".
    const quint32 c = quint32(color);
    return QStringLiteral("%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(c >> 8 & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(c >> 16 & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}
