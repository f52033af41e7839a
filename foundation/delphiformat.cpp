/*
 * Formats a date-time value by walking a pattern from left to right and appending text for each
 * token. The entry function checks the range, decodes the value once into the fields of a
 * Formatter and starts append at level 0. Tokens that stand for a whole locale format call append
 * again one level down, and all levels write to the same output string. Token state, such as the
 * last letter and the 12-hour flag, belongs to a single level.
 */
#include "delphiformat.h"

#include <cmath>

namespace {

// Holds the locale by reference, so it must not outlive the call that made it. The date and time
// parts have to be filled in before append runs, while day names are worked out from value itself.
struct Formatter {
    TDateTime value;
    const LocaleSettings& loc;
    QString out;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;

    // n in at least digits digits, zeros before it.
    void number(int n, int digits)
    {
        if (n < 0) {
            out += QString::number(n).rightJustified(digits, QLatin1Char('0'));
            return;
        }
        char16_t text[16];
        int at = 16;
        // Digits are written from the end of the buffer towards the front, and the loop runs at
        // least once so that 0 gives a digit. number(7, 2) gives "07"; number(123, 2) keeps all
        // three digits.
        do {
            text[--at] = char16_t(u'0' + n % 10);
            n /= 10;
        } while (n > 0 && at > 0);
        while (16 - at < digits && at > 0)
            text[--at] = u'0';
        out.append(reinterpret_cast<const QChar*>(text + at), 16 - at);
    }

    static bool startsWithNoCase(const QString& f, qsizetype pos, QLatin1StringView what)
    {
        return f.mid(pos, what.size()).compare(what, Qt::CaseInsensitive) == 0;
    }

    QString dayName(const QStringList& names) const
    {
        const int dow = DayOfWeek(value); // 1 = Sunday
        // The name lists start with Sunday at index 0. An index beyond a short list gives an empty
        // name instead of a failure.
        return names.value(dow - 1);
    }

    void append(const QString& f, int level)
    {
        // Locale formats may themselves contain tokens such as t, c or ddddd. This limit ends such
        // a chain: a format named in the pattern is expanded, but one named inside that format
        // adds nothing, so a format that refers to itself cannot recurse forever.
        if (level >= 2)
            return;
        QChar lastToken = QLatin1Char(' ');
        bool use12Hour = false;
        qsizetype i = 0;
        const qsizetype n = f.size();
        while (i < n) {
            const QChar starter = f.at(i);
            ++i;
            // Consumes the rest of the run and returns its length. The comparison is with the
            // letter as written, so "ddD" is read as dd followed by D.
            auto count = [&]() {
                int c = 1;
                while (i < n && f.at(i) == starter) {
                    ++i;
                    ++c;
                }
                return c;
            };
            QChar token = starter;
            if (token.unicode() >= 'a' && token.unicode() <= 'z')
                token = QChar(token.unicode() - 32);
            if (token.unicode() >= 'A' && token.unicode() <= 'Z') {
                // In "hh:mm" the colon is not a letter, so the last token is still H and mm means
                // minutes. That token is then stored as N, so another mm after it is a month
                // again. Quoted text is skipped whole and does not change the last token.
                if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                    token = QLatin1Char('N');
                lastToken = token;
            }
            switch (token.unicode()) {
            case 'Y': {
                const int c = count();
                // One or two letters give the year within its century, so 2005 becomes "05"; three
                // or more give "2005".
                if (c <= 2)
                    number(year % 100, 2);
                else
                    number(year, 4);
                break;
            }
            case 'M': {
                const int c = count();
                if (c <= 2)
                    number(month, c);
                else if (c == 3)
                    out += loc.shortMonthNames.value(month - 1);
                else
                    out += loc.longMonthNames.value(month - 1);
                break;
            }
            case 'D': {
                const int c = count();
                if (c <= 2)
                    number(day, c);
                else if (c == 3)
                    out += dayName(loc.shortDayNames);
                else if (c == 4)
                    out += dayName(loc.longDayNames);
                else if (c == 5)
                    append(loc.shortDateFormat, level + 1);
                else
                    append(loc.longDateFormat, level + 1);
                break;
            }
            case 'H': {
                int c = count();
                // 12-hour clock when an am/pm marker follows before the next hour.
                bool quoted = false;
                // Looks ahead from the end of the hour run without consuming anything, because the
                // hour is written before its marker is reached. The first unquoted a ends the
                // search whether or not it starts a marker, and so does another h.
                for (qsizetype p = i; p < n; ++p) {
                    const QChar ch = f.at(p);
                    if ((ch == QLatin1Char('A') || ch == QLatin1Char('a')) && !quoted) {
                        if (startsWithNoCase(f, p, QLatin1StringView("AM/PM"))
                            || startsWithNoCase(f, p, QLatin1StringView("A/P"))
                            || startsWithNoCase(f, p, QLatin1StringView("AMPM")))
                            use12Hour = true;
                        break;
                    }
                    if (ch == QLatin1Char('H') || ch == QLatin1Char('h'))
                        break;
                    if (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))
                        quoted = !quoted;
                }
                int h = hour;
                // Hour 0 becomes 12 and 13 becomes 1, while 12 stays. The flag also remains set
                // for later hours at this level.
                if (use12Hour) {
                    if (h == 0)
                        h = 12;
                    else if (h > 12)
                        h -= 12;
                }
                number(h, qMin(c, 2));
                break;
            }
            case 'N':
                number(minute, qMin(count(), 2));
                break;
            case 'S':
                number(second, qMin(count(), 2));
                break;
            case 'Z':
                number(msec, qMin(count(), 3));
                break;
            case 'T':
                append(count() == 1 ? loc.shortTimeFormat : loc.longTimeFormat, level + 1);
                break;
            case 'A': {
                // i already stands after the first letter, so p points back at it, and the steps
                // added to i below skip the rest of the marker. AAAA has to be tested before AAA,
                // which would match its beginning too.
                const qsizetype p = i - 1;
                if (startsWithNoCase(f, p, QLatin1StringView("AM/PM"))) {
                    // The text is copied from the pattern and keeps its letter case: "am/pm" at
                    // 15:00 takes two characters from p + 3, which is "pm".
                    out += f.mid(hour >= 12 ? p + 3 : p, 2);
                    i += 4;
                    use12Hour = true;
                } else if (startsWithNoCase(f, p, QLatin1StringView("A/P"))) {
                    out += f.mid(hour >= 12 ? p + 2 : p, 1);
                    i += 2;
                    use12Hour = true;
                } else if (startsWithNoCase(f, p, QLatin1StringView("AMPM"))) {
                    out += hour < 12 ? loc.timeAMString : loc.timePMString;
                    i += 3;
                    use12Hour = true;
                } else if (startsWithNoCase(f, p, QLatin1StringView("AAAA"))) {
                    out += dayName(loc.longDayNames);
                    i += 3;
                } else if (startsWithNoCase(f, p, QLatin1StringView("AAA"))) {
                    out += dayName(loc.shortDayNames);
                    i += 2;
                } else {
                    out += starter;
                }
                break;
            }
            case 'C':
                count();
                append(loc.shortDateFormat, level + 1);
                // Midnight shows the date alone. Milliseconds are not looked at, so 00:00:00.500
                // also shows no time.
                if (hour != 0 || minute != 0 || second != 0) {
                    out += QLatin1Char(' ');
                    append(loc.longTimeFormat, level + 1);
                }
                break;
            case '/':
                if (!loc.dateSeparator.isNull())
                    out += loc.dateSeparator;
                break;
            case ':':
                if (!loc.timeSeparator.isNull())
                    out += loc.timeSeparator;
                break;
            case '\'':
            case '"': {
                const qsizetype start = i;
                // The literal ends at the same kind of quote that opened it, so an apostrophe
                // inside double quotes is plain text.
                while (i < n && f.at(i) != starter)
                    ++i;
                out += f.mid(start, i - start);
                if (i < n)
                    ++i;
                break;
            }
            default:
                out += starter;
            }
        }
    }
};

constexpr double kFirstDay = -693593.0; // 0001-01-01
constexpr double kLastDay = 2958466.0; // the day after 9999-12-31

} // namespace

QString FormatDelphiDateTime(const QString& format, TDateTime value, const LocaleSettings& locale, bool* ok)
{
    // Must come before decoding, which would turn NaN into day 0 and print a believable date. NaN
    // also passes both range comparisons, hence the separate test.
    if (!std::isfinite(value) || value < kFirstDay || value >= kLastDay) {
        if (ok)
            *ok = false;
        return QString();
    }
    Formatter f { value, locale, QString() };
    f.out.reserve(format.size() + 24);
    DecodeDate(value, f.year, f.month, f.day);
    DecodeTime(value, f.hour, f.minute, f.second, f.msec);
    f.append(format, 0);
    if (ok)
        *ok = true;
    return f.out;
}

QString FormatDelphiDateTime(const QString& format, TDateTime value, bool* ok)
{
    return FormatDelphiDateTime(format, value, LocaleSettings::current(), ok);
}
