/*
 * Turns dates into week numbers, period bounds and dialog texts, and reads such texts back. The
 * week functions all build on FirstMondayOfYear, and the month steps go through
 * TryAddMonthsToDate, which counts in whole months and shortens the day where needed.
 * PeriodTextsFor chooses a page for a stored period and PeriodOfPage turns a page's text back into
 * two ISO dates, so the two must agree on the shape of each page's period. Readers report failure
 * by their result and, where they take one, an optional error text. Nothing is kept between calls.
 */
#include "periods.h"

#include "datetext.h"
#include "delphiformat.h"
#include "language.h"
#include "localesettings.h"
#include "rounding.h"

#include <QVariantList>

namespace {

// Compares with '0' to '9' instead of asking for any Unicode digit, so digits of other scripts are
// dropped like separators.
QString asciiDigits(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    }
    return out;
}

bool inCalendar(TDateTime value)
{
    int y = 0, m = 0, d = 0;
    // The raw number is tested before decoding. The upper bound is exclusive, so 9999-12-31 passes
    // at any time of day.
    if (value < -693593.0 || value >= 2958466.0) // 0001-01-01 .. 9999-12-31
        return false;
    DecodeDate(value, y, m, d);
    return y >= 1 && y <= 9999;
}

QString shortDateText(TDateTime value)
{
    return FormatDelphiDateTime(QStringLiteral("ddddd"), value);
}

QString notAnInteger(const QString& text)
{
    return TranslateFmt(QStringLiteral("'%s' is not a valid integer value"),
        QStringLiteral("'%s' är inte ett giltigt heltal"), QVariantList { text });
}

QString notADate(const QString& text)
{
    return TranslateFmt(QStringLiteral("'%s' is not a valid date"),
        QStringLiteral("'%s' är inte ett giltigt datum"), QVariantList { text });
}

// Blanks around the number are ignored, but the error quotes the text as given. value is written
// only on success, so a caller's default survives a failure.
bool readInteger(const QString& text, int& value, QString* error)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        if (error)
            *error = notAnInteger(text);
        return false;
    }
    value = v;
    return true;
}

// Pads the year to four places, so year 7 becomes "0007-01-01". Callers keep the year within
// 1..9999, which holds the text at ten characters.
QString isoOf(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

} // namespace

// --- calendar ------------------------------------------------------------

int DateYear(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return y;
}

int DateMonth(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return m;
}

bool IsLeapYearOf(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonthOf(int year, int month)
{
    static constexpr int days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Must come before the table lookup, which uses month - 1 as its index. Callers take the 0 as
    // the sign of an invalid month.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYearOf(year) ? 29 : days[month - 1];
}

int DaysInMonthOfDate(TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return DaysInMonthOf(y, m);
}

bool IsAllDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool IsShortDateText(const QString& text)
{
    const QString sample = shortDateText(Clock::today());
    // Equal length is what makes text.at(p1) and text.at(p2) below valid. For a sample
    // "2024-05-17" the separators are at 4 and 7, and the three digit runs are tested around them.
    if (text.size() != sample.size())
        return false;
    const QChar sep = LocaleSettings::current().dateSeparator;
    const qsizetype p1 = sep.isNull() ? -1 : sample.indexOf(sep);
    const qsizetype p2 = p1 < 0 ? -1 : sample.indexOf(sep, p1 + 1);
    if (p2 < 0) // a short date without separators: digits only
        return IsAllDigits(text);
    return text.at(p1) == sep && text.at(p2) == sep && IsAllDigits(text.left(p1))
        && IsAllDigits(text.mid(p1 + 1, p2 - p1 - 1)) && IsAllDigits(text.mid(p2 + 1));
}

// --- weeks ---------------------------------------------------------------

int FirstMondayOfYear(int year)
{
    // DayOfWeek counts Sunday as 1 and Monday as 2. A year starting on a Monday gives 10 - 2 = 8,
    // reduced to 1; one starting on a Tuesday gives 7; one starting on a Sunday gives 9, reduced
    // to 2.
    int day = 10 - DayOfWeek(EncodeDate(year, 1, 1));
    if (day > 7)
        day -= 7;
    return day;
}

int WeeksInYear(int year)
{
    const int days = IsLeapYearOf(year) ? 366 : 365;
    // There are 53 weeks when a 53rd Monday, 364 days after the first, still falls in the year.
    // For 2024, 366 - 364 - 1 + 1 = 2, so 53; for 2023, whose first Monday is the 2nd, 365 - 364 -
    // 2 + 1 = 0, so 52.
    return days - 364 - FirstMondayOfYear(year) + 1 > 0 ? 53 : 52;
}

int WeekNumber(TDateTime date)
{
    const int year = DateYear(date);
    // Days since the first Monday: 0 to 6 are week 1 and 7 starts week 2. A negative distance
    // belongs to the previous year's last week, so 2023-01-01, a day before the first Monday,
    // gives week 52 of 2022.
    const qint64 d = RoundHalfEven(date - EncodeDate(year, 1, FirstMondayOfYear(year)));
    if (d >= 0)
        return int(d / 7) + 1;
    return WeeksInYear(year - 1);
}

TDateTime WeekStartDate(int year, int week)
{
    // Plain arithmetic without a check of the week: week 19 of 2024 is January 1 plus 126 days,
    // May 6. A number past the year's last week runs on into the next year.
    return EncodeDate(year, 1, FirstMondayOfYear(year)) + 7.0 * (week - 1);
}

TDateTime MondayOfWeek(TDateTime date)
{
    const TDateTime day = DateOf(date);
    // Adding 5 modulo 7 turns the weekday into days since Monday: Monday (2) gives 0 and Saturday
    // (7) gives 5.
    return day - (DayOfWeek(day) + 5) % 7; // Sunday (1) goes back six days
}

// --- month and day arithmetic ---------------------------------------------

bool TryAddMonthsToDate(TDateTime date, qint64 count, TDateTime& result)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    // Months are counted from year 0, so the valid range is 12 (January of year 1) to 119999
    // (December 9999). From 2024-01-31 one month on, 24288 + 0 + 1 = 24289 divides into year 2024
    // and remainder 1, February, and the day drops from 31 to 29. The range test comes before the
    // narrowing to int.
    const qint64 months = qint64(y) * 12 + (m - 1) + count;
    if (months < 12 || months >= 10000LL * 12)
        return false;
    const int ny = int(months / 12);
    const int nm = int(months % 12) + 1;
    TDateTime day = 0;
    if (!TryEncodeDate(ny, nm, qMin(d, DaysInMonthOf(ny, nm)), day))
        return false;
    result = day + TimeOf(date);
    return true;
}

bool AddMonthsText(int count, QString& text, TDateTime date)
{
    TDateTime result = 0;
    // Day 0 of the date scale stands for "no date given", so it cannot serve as a starting date of
    // its own.
    if (!TryAddMonthsToDate(DateOf(date == 0 ? Clock::today() : date), count, result))
        return false;
    text = shortDateText(result);
    return true;
}

bool AddDaysText(int count, QString& text, TDateTime date)
{
    // Dates are day counts, so plain addition crosses month and year ends. The sum may land far
    // outside the calendar and is therefore tested before it is formatted.
    const TDateTime result = DateOf(date == 0 ? Clock::today() : date) + count;
    if (!inCalendar(result))
        return false;
    text = shortDateText(result);
    return true;
}

// --- clock texts of the date dialog ----------------------------------------

bool ClockTextToTime(const QString& clockText, bool withSeconds, TDateTime& time)
{
    // Groups are cut from the right, so a one-digit hour needs no leading zero: "7:30" becomes
    // "730", hour 7 and minute 30, and "7:30:05" becomes "73005". The remainders keep each part
    // within its range, so "2460" reads as 0:00.
    const QString digits = asciiDigits(clockText);
    const qsizetype n = digits.size();
    int hour = 0, minute = 0, second = 0;
    if (n >= 1 && n <= 2) {
        hour = digits.toInt() % 24;
    } else if (n >= 3 && n <= 4) {
        hour = digits.left(n - 2).toInt() % 24;
        minute = digits.right(2).toInt() % 60;
    } else if (withSeconds && n >= 5 && n <= 6) {
        hour = digits.left(n - 4).toInt() % 24;
        minute = digits.mid(n - 4, 2).toInt() % 60;
        second = digits.right(2).toInt() % 60;
    } else {
        return false;
    }
    return TryEncodeTime(hour, minute, second, 0, time);
}

namespace {

// Without a blank the whole text is the date and the clock text is empty. Later blanks stay in the
// clock text, where ClockTextToTime ignores them.
void splitStartText(const QString& text, QString& datePart, QString& clockText)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    datePart = blank < 0 ? text : text.left(blank);
    clockText = blank < 0 ? QString() : text.mid(blank + 1);
}

} // namespace

TDateTime ReadStartDateTolerant(const QString& text, QString& clockText)
{
    // Cleared first so that the early return for an empty text does not leave the caller's earlier
    // clock text standing.
    clockText.clear();
    if (text.isEmpty())
        return Clock::now();
    QString datePart;
    splitStartText(text, datePart, clockText);
    TDateTime date = 0;
    // The regional reader goes first, so a text it accepts is never reinterpreted as month before
    // day. It reports success by its result, while the two fallbacks below count as successful
    // only for a value above 0.
    if (TryTextToDateTime(datePart, date, false))
        return date;
    date = ParseIsoDateTime(datePart);
    if (date > 0)
        return date;
    date = ParseDateText(datePart, QStringLiteral("MM/DD/YYYY"));
    return date > 0 ? date : 0.0;
}

bool ReadStartDateStrict(const QString& text, TDateTime& date, QString& clockText, QString* error)
{
    clockText.clear();
    if (text.isEmpty()) {
        date = Clock::now();
        return true;
    }
    QString datePart;
    // The clock text is handed out even when the date part is then rejected, and the error quotes
    // the date part alone.
    splitStartText(text, datePart, clockText);
    if (TryTextToDateTime(datePart, date, false))
        return true;
    if (error)
        *error = notADate(datePart);
    return false;
}

QString PickedDateTimeText(TDateTime value, bool timeRead, const QString& format)
{
    if (!format.isEmpty()) {
        bool ok = false;
        // ok tells whether the format could be applied; if not, the value still gets a text from
        // the regional formats below.
        const QString text = FormatDelphiDateTime(format, value, &ok);
        if (ok)
            return text;
    }
    return FormatDelphiDateTime(timeRead ? QStringLiteral("c") : QStringLiteral("ddddd"), value);
}

// --- length choices ---------------------------------------------------------

bool ParseLengthChoice(const QString& entry, int& count, QChar& unit)
{
    if (entry.isEmpty())
        return false;
    const QChar u = entry.back().toLower();
    if (u != QLatin1Char('d') && u != QLatin1Char('m') && u != QLatin1Char('y'))
        return false;
    bool ok = false;
    // Digits are collected from the whole entry, so "3 m" gives 3. An entry with no digits or a
    // number too large for int fails the conversion. count and unit are set together, only after
    // every test has passed, and unit is always lower case, which the functions below rely on.
    const int n = asciiDigits(entry).toInt(&ok);
    if (!ok || n <= 0)
        return false;
    count = n;
    unit = u;
    return true;
}

QString LengthChoiceCaption(const QString& entry)
{
    int count = 0;
    QChar unit;
    // An entry that cannot be parsed yields no caption, matching the 0 that LengthChoiceTarget
    // returns for it.
    if (!ParseLengthChoice(entry, count, unit))
        return QString();
    QString name;
    if (unit == QLatin1Char('d'))
        name = count == 1 ? QStringLiteral("dag") : QStringLiteral("dagar");
    else if (unit == QLatin1Char('m'))
        name = count == 1 ? QStringLiteral("månad") : QStringLiteral("månader");
    else
        name = QStringLiteral("år");
    return QStringLiteral("%1 %2").arg(count).arg(name);
}

TDateTime LengthChoiceTarget(const QString& entry, TDateTime today)
{
    int count = 0;
    QChar unit;
    if (!ParseLengthChoice(entry, count, unit))
        return 0;
    TDateTime target = 0;
    if (unit == QLatin1Char('d')) {
        target = DateOf(today) + count;
        return inCalendar(target) ? target : 0.0;
    }
    // Widened before multiplying, since a large count of years times 12 would not fit an int.
    // Counting years as months also settles leap days: 2024-02-29 plus one year gives 2025-02-28.
    const qint64 months = unit == QLatin1Char('m') ? qint64(count) : qint64(count) * 12;
    return TryAddMonthsToDate(DateOf(today), months, target) ? target : 0.0;
}

// --- periods -----------------------------------------------------------------

QString YearAndPartText(int year, int part)
{
    return QStringLiteral("%1-%2").arg(year).arg(part, 2, 10, QLatin1Char('0'));
}

bool ParseYearAndPart(const QString& text, int& year, int& part, QString* error)
{
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    int y = 0, p = 0;
    // The year is read before the missing dash is reported, so "abc" is quoted in the error while
    // "2024" alone complains of an empty second number. Both outputs are set only when both
    // numbers are read; their ranges are left to the caller.
    if (!readInteger(dash < 0 ? text : text.left(dash), y, error))
        return false;
    if (dash < 0) {
        if (error)
            *error = notAnInteger(QString());
        return false;
    }
    if (!readInteger(text.mid(dash + 1), p, error))
        return false;
    year = y;
    part = p;
    return true;
}

PeriodTexts PeriodTextsFor(const QString& from, const QString& to, TDateTime today)
{
    PeriodTexts t;
    // The time of day must go before the week is computed: WeekNumber rounds to whole days and
    // MondayOfWeek does not, so on a Sunday afternoon the two would disagree.
    today = DateOf(today);
    t.year = QString::number(DateYear(today));
    t.month = IsoDate(today).left(7);
    // Before the year's first Monday today lies in the last week of the year
    // before, and the week text must name that year.
    t.week = YearAndPartText(DateYear(MondayOfWeek(today)), WeekNumber(today));
    t.day = IsoDate(today);
    t.from = from;
    t.to = to;

    // Has to precede the equality test below, which two empty texts would also pass and so open
    // the day page with an empty day.
    if (from.isEmpty() && to.isEmpty()) {
        t.page = PeriodPage::Year;
        return t;
    }
    if (from == to) {
        t.page = PeriodPage::Day;
        t.day = from;
        return t;
    }
    if (from.left(4) == to.left(4) && from.endsWith(QLatin1String("-01-01"))
        && to.endsWith(QLatin1String("-12-31"))) {
        t.page = PeriodPage::Year;
        t.year = from.left(4);
        return t;
    }
    if (from.size() >= 7 && from.left(7) == to.left(7) && from.endsWith(QLatin1String("-01"))) {
        // The last day depends on the year, so 2024-02-01 to 2024-02-29 is a whole month. A valid
        // month has at least 28 days, so the number needs no padding to match the end of the text.
        const int days = DaysInMonthOf(from.left(4).toInt(), from.mid(5, 2).toInt());
        if (days > 0 && to.endsWith(QLatin1Char('-') + QString::number(days))) {
            t.page = PeriodPage::Month;
            t.month = from.left(7);
            return t;
        }
    }
    const TDateTime f = DateOf(ParseIsoDateTime(from));
    const TDateTime e = DateOf(ParseIsoDateTime(to));
    // The end is the following Monday, seven days on, as PeriodOfPage writes it. 2024-05-06 to
    // 2024-05-13 gives "2024-19".
    if (f > 0 && e > 0 && e - f == 7 && DayOfWeek(f) == 2) {
        const int week = WeekNumber(f);
        const int year = week == 1 && DateYear(f) != DateYear(e) ? DateYear(e) : DateYear(f);
        t.page = PeriodPage::Week;
        t.week = YearAndPartText(year, week);
        return t;
    }
    t.page = PeriodPage::Interval;
    return t;
}

// Interval and day texts are passed on as they stand; year, month and week are parsed and
// range-checked. from and to are written only once the page's text is accepted.
bool PeriodOfPage(const PeriodTexts& texts, PeriodPage page, QString& from, QString& to, QString* error)
{
    switch (page) {
    case PeriodPage::Interval:
        from = texts.from;
        to = texts.to;
        return true;
    case PeriodPage::Year: {
        int year = 0;
        if (!readInteger(texts.year, year, error))
            return false;
        if (year < 1 || year > 9999) {
            if (error)
                *error = notADate(texts.year);
            return false;
        }
        from = isoOf(year, 1, 1);
        to = isoOf(year, 12, 31);
        return true;
    }
    case PeriodPage::Month: {
        int year = 0, month = 0;
        if (!ParseYearAndPart(texts.month, year, month, error))
            return false;
        const int days = DaysInMonthOf(year, month);
        if (days == 0 || year < 1 || year > 9999) {
            if (error)
                *error = notADate(texts.month);
            return false;
        }
        from = isoOf(year, month, 1);
        to = isoOf(year, month, days);
        return true;
    }
    case PeriodPage::Week: {
        int year = 0, week = 0;
        if (!ParseYearAndPart(texts.week, year, week, error))
            return false;
        // A year out of range gets a number far outside the calendar instead of being encoded, so
        // it falls into the same refusal as a week that leaves the calendar.
        const TDateTime monday = year >= 1 && year <= 9999 ? WeekStartDate(year, week) : -1e9;
        // The closing Monday is checked too because it becomes the end date. The last week of 9999
        // is refused, since it would end in the year 10000.
        if (!inCalendar(monday) || !inCalendar(monday + 7)) {
            if (error)
                *error = notADate(texts.week);
            return false;
        }
        from = IsoDate(monday);
        to = IsoDate(monday + 7);
        return true;
    }
    case PeriodPage::Day:
        from = texts.day;
        to = texts.day;
        return true;
    }
    return false;
}

void SplitPeriodText(const QString& text, QString& from, QString& to)
{
    // The blanks around the dash keep the dashes inside ISO dates from matching. An empty side
    // survives joining and splitting, so an interval open at one end is preserved.
    const qsizetype at = text.indexOf(QLatin1String(" - "));
    if (at < 0) {
        from.clear();
        to.clear();
        return;
    }
    from = text.left(at);
    to = text.mid(at + 3);
}

QString JoinPeriodText(const QString& from, const QString& to)
{
    return from + QLatin1String(" - ") + to;
}
