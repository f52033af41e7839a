/*
 * Checks calendar arithmetic, the reading of date and clock texts, and the texts of the period
 * pages with Qt Test. Most tests come in pairs: a _data slot fills a table, and the slot of the
 * same name runs once per row and fetches the columns by name. Tests that depend on the current
 * time or the regional settings create a Pinned first, while others pass today in as an argument.
 * Dates are mostly written and compared as ISO text, so a failed row prints readable dates. Two
 * tests without a table walk over whole ranges of years and check that the functions agree with
 * each other.
 */
#include "foundation/datetext.h"
#include "foundation/localesettings.h"
#include "foundation/periods.h"

#include <QTest>

namespace {

// Turns an ISO literal into a date value. The literal is read as Latin-1, so it has to stay within
// that character set.
TDateTime day(const char* iso)
{
    return ParseIsoDateTime(QString::fromLatin1(iso));
}

// Gives the text the tables compare with: "2024-05-10" for a date at midnight, "2026-12-16 10:30"
// when there is a time of day.
QString iso(TDateTime value)
{
    return IsoDateTimeCompact(value);
}

// The clock and the regional settings of every test: Swedish, a Wednesday.
class Pinned {
public:
    // The default day has two digits in both month and day, which the tests of short date texts
    // rely on. The locale goes in through the initialiser list, so it is in force before the clock
    // is fixed.
    explicit Pinned(const QDateTime& now = QDateTime(QDate(2026, 12, 16), QTime(10, 30)),
        const LocaleSettings& locale = LocaleSettings::swedish())
        : scope_(locale)
    {
        Clock::setFixed(now);
    }
    // Qt Test macros return from the test function when a check fails. Resetting in the destructor
    // covers that way out too, so one failed row does not leave a fixed clock to the next. The
    // clock is reset before scope_ is destroyed.
    ~Pinned() { Clock::reset(); }

private:
    // Lives exactly as long as the Pinned object. Tests must therefore give that object a name,
    // since an unnamed temporary would end before the call under test.
    LocaleSettings::Scope scope_;
};

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared. A slot
// ending in _data is not a test of its own: it is called first to build the table for the slot it
// is named after.
class TestPeriods : public QObject {
    Q_OBJECT

private slots:
    void weeksInYear_data();
    void weeksInYear();
    void weekStartDate_data();
    void weekStartDate();
    void weekNumber_data();
    void weekNumber();
    void weekNumberAndStartAgreeOnEveryDay();

    void daysInMonth_data();
    void daysInMonth();
    void isShortDateText_data();
    void isShortDateText();
    void addMonthsText_data();
    void addMonthsText();
    void addDaysText_data();
    void addDaysText();

    void clockTextToTime_data();
    void clockTextToTime();
    void readStartDate_data();
    void readStartDate();
    void pickedDateTimeText_data();
    void pickedDateTimeText();

    void lengthChoices_data();
    void lengthChoices();

    void periodTextsFor_data();
    void periodTextsFor();
    void periodPagesStartFromToday_data();
    void periodPagesStartFromToday();
    void periodOfPage_data();
    void periodOfPage();
    void weeksAndMonthsReopenOnTheirPage();
    void splitPeriodText_data();
    void splitPeriodText();
};

// The expected count is the number of Mondays in the year, which differs from ISO 8601 in some
// years. With first Monday f and n days in the year it is (n - f) / 7 + 1, rounded down.
void TestPeriods::weeksInYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("firstMonday");
    QTest::addColumn<int>("weeks");
    // Mondays fall on days 1, 8, ... 365, so even a year of 365 days reaches 53 when it starts on
    // a Monday.
    QTest::newRow("2018 starts on a Monday") << 2018 << 1 << 53;
    QTest::newRow("2024 leap, starts on a Monday") << 2024 << 1 << 53;
    // Day 2 plus 52 weeks is day 366, which exists only in a leap year. The 2017 row has the same
    // first Monday but 365 days, and so ends at 52.
    QTest::newRow("2012 leap, starts on a Sunday") << 2012 << 2 << 53;
    QTest::newRow("2040 leap, starts on a Sunday") << 2040 << 2 << 53;
    QTest::newRow("2017 starts on a Sunday") << 2017 << 2 << 52;
    QTest::newRow("2019 starts on a Tuesday") << 2019 << 7 << 52;
    QTest::newRow("2026 starts on a Thursday (ISO: 53)") << 2026 << 5 << 52;
    QTest::newRow("2028 leap, starts on a Saturday") << 2028 << 3 << 52;
    QTest::newRow("2020 leap, starts on a Wednesday (ISO: 53)") << 2020 << 6 << 52;
}

void TestPeriods::weeksInYear()
{
    QFETCH(int, year);
    QFETCH(int, firstMonday);
    QFETCH(int, weeks);
    QCOMPARE(FirstMondayOfYear(year), firstMonday);
    QCOMPARE(WeeksInYear(year), weeks);
}

// A week starts 7 * (week - 1) days after the first Monday of its year. Week 19 of 2024 is 1
// January plus 126 days, which is 6 May.
void TestPeriods::weekStartDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("week");
    QTest::addColumn<QString>("monday");
    QTest::newRow("week 1, year starts on a Tuesday") << 2019 << 1 << "2019-01-07";
    QTest::newRow("week 1, year starts on a Monday") << 2024 << 1 << "2024-01-01";
    QTest::newRow("week 1, year starts on a Sunday") << 2017 << 1 << "2017-01-02";
    QTest::newRow("week 19") << 2024 << 19 << "2024-05-06";
    QTest::newRow("week 53") << 2024 << 53 << "2024-12-30";
    // The first Monday of 2025 is 6 January, and 51 weeks later is 29 December. The last week of a
    // year may therefore reach into January.
    QTest::newRow("week 52 of a 52-week year") << 2025 << 52 << "2025-12-29";
}

void TestPeriods::weekStartDate()
{
    QFETCH(int, year);
    QFETCH(int, week);
    QFETCH(QString, monday);
    QCOMPARE(iso(WeekStartDate(year, week)), monday);
    // Monday is day 2 in the numbering of DayOfWeek. The check holds even if the expected text in
    // a row were wrong about the weekday.
    QCOMPARE(DayOfWeek(WeekStartDate(year, week)), 2);
}

// Days before the first Monday belong to the last week of the year before, so 1 January may be in
// week 52 or 53. The rows with a time of day pin down how fractions of a day are rounded.
void TestPeriods::weekNumber_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("week");
    QTest::newRow("first Monday") << "2024-01-01" << 1;
    QTest::newRow("first Sunday") << "2024-01-07" << 1;
    QTest::newRow("second Monday") << "2024-01-08" << 2;
    QTest::newRow("1 Jan before the first Monday") << "2019-01-01" << 53; // 2018 has 53
    QTest::newRow("Sunday before the first Monday") << "2019-01-06" << 53;
    QTest::newRow("1 Jan, previous year of 52 weeks") << "2026-01-01" << 52; // ISO: 1
    QTest::newRow("1 Jan, previous year of 53 weeks") << "2025-01-01" << 53;
    QTest::newRow("Monday of week 53") << "2024-12-30" << 53;
    QTest::newRow("31 Dec in week 53") << "2024-12-31" << 53;
    QTest::newRow("first Monday of 2025") << "2025-01-06" << 1;
    QTest::newRow("mid year") << "2024-05-10" << 19;
    // The distance is rounded to whole days, halves to even: Sunday evening
    // already counts as the next week, Sunday noon depends on the parity.
    QTest::newRow("Sunday 11:00") << "2024-01-07 11:00" << 1;
    // 6.5 days after Monday 1 January round to the even 6, which is still within the first seven
    // days.
    QTest::newRow("Sunday 12:00, 6.5 days") << "2024-01-07 12:00" << 1;
    // 6.75 days round to 7, and that is the first day of week 2.
    QTest::newRow("Sunday 18:00") << "2024-01-07 18:00" << 2;
    // 13.5 days round to the even 14, two full weeks after the first Monday, hence week 3 on a
    // Sunday.
    QTest::newRow("Sunday 12:00, 13.5 days") << "2024-01-14 12:00" << 3;
    // The first Monday of 2019 is 7 January, so the distance is -0.5. It rounds to 0 and the day
    // counts as week 1, although the same Sunday at midnight is in week 53.
    QTest::newRow("Sunday 12:00 before the first Monday") << "2019-01-06 12:00" << 1;
}

void TestPeriods::weekNumber()
{
    QFETCH(QString, date);
    QFETCH(int, week);
    const TDateTime value = ParseIsoDateTime(date);
    // Stops a row whose text gave no date. All the dates in the table lie long after day 0, so a
    // real one is positive.
    QVERIFY(value > 0);
    QCOMPARE(WeekNumber(value), week);
}

void TestPeriods::weekNumberAndStartAgreeOnEveryDay()
{
    // Every day lies in the week that starts on its Monday, and week numbers
    // run 1, 2, ... WeeksInYear without gaps.
    const TDateTime first = day("1999-12-01");
    const TDateTime last = day("2045-01-31");
    int previousWeek = WeekNumber(first);
    for (TDateTime d = first; d <= last; d += 1) {
        const TDateTime monday = MondayOfWeek(d);
        const int week = WeekNumber(d);
        // The year must be that of the Monday, not of d. For 2019-01-01 the Monday is 2018-12-31
        // and the week is 53, which belongs to 2018; asking for week 53 of 2019 would give another
        // date.
        QCOMPARE(iso(WeekStartDate(DateYear(monday), week)), iso(monday));
        QVERIFY(week >= 1 && week <= WeeksInYear(DateYear(monday)));
        // The step between weeks is checked on Mondays only. The first day has no week before it
        // to compare with, so it is left out whatever weekday it is.
        if (DayOfWeek(d) == 2 && d != first) {
            // d - 7 is the Monday of the week just ended, and its year decides how many weeks
            // there were. On 2025-01-06 that is 2024-12-30: week 53 was the last of 2024, so 1
            // must follow.
            const int expected = previousWeek == WeeksInYear(DateYear(d - 7)) ? 1 : previousWeek + 1;
            // The loop covers about 16,500 days in a single test without row names, so the message
            // has to name the day that failed.
            if (week != expected)
                QFAIL(qPrintable(
                    QStringLiteral("week %1 after %2 at %3").arg(week).arg(previousWeek).arg(iso(d))));
        }
        // Updated on each day, so on a Monday it holds the week of the Sunday before.
        previousWeek = week;
    }
}

// Covers the Gregorian leap year rule: years divisible by 100 are leap years only when divisible
// by 400, so 1900 has 28 days in February and 2000 has 29.
void TestPeriods::daysInMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("leap");
    QTest::newRow("February of a leap year") << 2024 << 2 << 29 << true;
    QTest::newRow("February") << 2023 << 2 << 28 << false;
    QTest::newRow("century, no leap year") << 1900 << 2 << 28 << false;
    QTest::newRow("fourth century, leap year") << 2000 << 2 << 29 << true;
    QTest::newRow("April") << 2024 << 4 << 30 << true;
    QTest::newRow("December") << 2023 << 12 << 31 << false;
    // A month outside 1 to 12 gives 0 days rather than an error. The leap column depends on the
    // year alone and stays true.
    QTest::newRow("month 13") << 2024 << 13 << 0 << true;
    QTest::newRow("month 0") << 2024 << 0 << 0 << true;
}

void TestPeriods::daysInMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QFETCH(bool, leap);
    QCOMPARE(DaysInMonthOf(year, month), days);
    QCOMPARE(IsLeapYearOf(year), leap);
    // A row with 0 days has no valid month to encode. Day 15 exists in each month, so the date is
    // valid for the other rows.
    if (days > 0)
        QCOMPARE(DaysInMonthOfDate(EncodeDate(year, month, 15)), days);
}

// The text is judged by its shape under the regional settings in force: length, separators and
// digits. Whether the date exists in the calendar does not matter.
void TestPeriods::isShortDateText_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("sv: ISO date") << false << "2024-05-10" << true;
    QTest::newRow("sv: no leading zero") << false << "2024-5-10" << false;
    QTest::newRow("sv: shape only, month 13") << false << "2024-13-45" << true;
    QTest::newRow("sv: other separator") << false << "2024/05/10" << false;
    QTest::newRow("sv: letters") << false << "abcd-ef-gh" << false;
    QTest::newRow("sv: with a time") << false << "2024-05-10 12:00" << false;
    QTest::newRow("sv: empty") << false << "" << false;
    // Today (16 Dec) is "12/16/2026" in US settings, ten characters long.
    QTest::newRow("us: two-digit month and day") << true << "05/10/2024" << true;
    // Nine characters do not match the ten of the pinned day, so a date without leading zeros is
    // refused.
    QTest::newRow("us: one-digit month") << true << "5/10/2024" << false;
    QTest::newRow("us: ISO date") << true << "2024-05-10" << false;
}

void TestPeriods::isShortDateText()
{
    QFETCH(bool, english);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // The time given is the same as the default of Pinned. It is spelled out only because the
    // locale is the second argument.
    Pinned pinned(QDateTime(QDate(2026, 12, 16), QTime(10, 30)),
        english ? LocaleSettings::english() : LocaleSettings::swedish());
    QCOMPARE(IsShortDateText(text), accepted);
}

// A day that the target month lacks becomes the last day of that month, so 31 March plus one month
// is 30 April. The text holds the date alone, even when the value has a time of day.
void TestPeriods::addMonthsText_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("result");
    QTest::newRow("31 Jan + 1 in a leap year") << "2024-01-31" << 1 << "2024-02-29";
    QTest::newRow("31 Jan + 1") << "2023-01-31" << 1 << "2023-02-28";
    // February 2025 has no 29th, so twelve months after a leap day is 28 February and not 1 March.
    QTest::newRow("29 Feb + 12") << "2024-02-29" << 12 << "2025-02-28";
    QTest::newRow("31 Mar + 1") << "2024-03-31" << 1 << "2024-04-30";
    QTest::newRow("carry into the next year") << "2024-11-15" << 3 << "2025-02-15";
    // 25 months are two years and one month: November 2024 becomes December 2026, and day 30
    // exists there.
    QTest::newRow("25 months") << "2024-11-30" << 25 << "2026-12-30";
    QTest::newRow("none") << "2024-05-10" << 0 << "2024-05-10";
    QTest::newRow("time of day dropped") << "2024-05-10 14:30" << 1 << "2024-06-10";
    QTest::newRow("0 means today") << "" << 2 << "2027-02-16";
}

void TestPeriods::addMonthsText()
{
    QFETCH(QString, date);
    QFETCH(int, count);
    QFETCH(QString, result);
    Pinned pinned;
    // A text set beforehand shows that the function writes its result also for a count of 0,
    // rather than leaving the caller's text alone.
    QString text = QStringLiteral("unchanged");
    // An empty date column is passed on as 0, which stands for the pinned 16 December 2026. Two
    // months later is 2027-02-16.
    QVERIFY(AddMonthsText(count, text, date.isEmpty() ? 0 : ParseIsoDateTime(date)));
    QCOMPARE(text, result);
}

// Counts calendar days, so the result depends on whether 29 February lies in between. 366 days
// from 1 January 2024 reach exactly 1 January 2025.
void TestPeriods::addDaysText_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("result");
    QTest::newRow("into 29 Feb") << "2024-02-28" << 1 << "2024-02-29";
    QTest::newRow("over 29 Feb") << "2024-02-28" << 2 << "2024-03-01";
    QTest::newRow("no 29 Feb") << "2023-02-28" << 1 << "2023-03-01";
    QTest::newRow("into the next year") << "2023-12-31" << 1 << "2024-01-01";
    QTest::newRow("a leap year of days") << "2024-01-01" << 366 << "2025-01-01";
    QTest::newRow("none") << "2024-05-10" << 0 << "2024-05-10";
    // 15 days lead from 16 to 31 December, and the other 5 end on 5 January.
    QTest::newRow("0 means today") << "" << 20 << "2027-01-05";
}

void TestPeriods::addDaysText()
{
    QFETCH(QString, date);
    QFETCH(int, count);
    QFETCH(QString, result);
    Pinned pinned;
    QString text;
    QVERIFY(AddDaysText(count, text, date.isEmpty() ? 0 : ParseIsoDateTime(date)));
    QCOMPARE(text, result);
}

// Only the digits are used, and their number decides the reading: one or two are the hour, three
// or four add minutes, five or six add seconds if those are allowed. With an odd count the hour
// has one digit, so 730 is 07:30.
void TestPeriods::clockTextToTime_data()
{
    QTest::addColumn<QString>("clock");
    QTest::addColumn<bool>("withSeconds");
    QTest::addColumn<QString>("time"); // empty: no time
    QTest::newRow("one digit") << "7" << false << "07:00:00";
    QTest::newRow("two digits") << "14" << false << "14:00:00";
    QTest::newRow("hour wraps") << "99" << false << "03:00:00";
    QTest::newRow("three digits") << "730" << false << "07:30:00";
    // Each part wraps by itself with no carry: 25 becomes hour 1 and 60 becomes minute 0. With a
    // carry the result would be 02:00.
    QTest::newRow("four digits wrap") << "2560" << false << "01:00:00";
    QTest::newRow("only digits count") << "7.30" << false << "07:30:00";
    QTest::newRow("with a colon") << "23:59" << false << "23:59:00";
    QTest::newRow("five digits, no seconds") << "12345" << false << "";
    QTest::newRow("five digits with seconds") << "12345" << true << "01:23:45";
    QTest::newRow("six digits with seconds") << "23:59:59" << true << "23:59:59";
    // The same rule with seconds: 24, 60 and 70 become 0, 0 and 10.
    QTest::newRow("seconds wrap") << "246070" << true << "00:00:10";
    QTest::newRow("seven digits") << "1234567" << true << "";
    QTest::newRow("no digits") << "abc" << false << "";
    QTest::newRow("empty") << "" << true << "";
}

void TestPeriods::clockTextToTime()
{
    QFETCH(QString, clock);
    QFETCH(bool, withSeconds);
    QFETCH(QString, time);
    // -1 is no time of day. If the function reported success without writing a value, the sum
    // below would show 00:00:00, which no row expects.
    TDateTime value = -1;
    const bool read = ClockTextToTime(clock, withSeconds, value);
    QCOMPARE(read, !time.isEmpty());
    // The time is a fraction of a day, so it is added to some date to be printed. The first 11
    // characters, the date and the blank after it, are then cut off.
    if (read)
        QCOMPARE(IsoDateTime(EncodeDate(2024, 5, 10) + value).mid(11), time);
}

// The text is cut at the first blank: the date stands before it, and whatever follows is handed
// back as the clock text unread. The tolerant reader accepts more date forms and gives day 0,
// 1899-12-30, when there is no date; the strict one reports an error instead.
void TestPeriods::readStartDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tolerant");
    QTest::addColumn<QString>("strict"); // empty: rejected
    QTest::addColumn<QString>("clock");
    QTest::newRow("date and clock") << "2024-05-10 14:30"
                                    << "2024-05-10"
                                    << "2024-05-10"
                                    << "14:30";
    QTest::newRow("date only") << "2024-05-10"
                               << "2024-05-10"
                               << "2024-05-10"
                               << "";
    QTest::newRow("clock after the first blank") << "2024-05-10 7 30"
                                                 << "2024-05-10"
                                                 << "2024-05-10"
                                                 << "7 30";
    // Under Swedish settings the tolerant reader still takes the US order, so 05/10 is 10 May. The
    // strict reader refuses it.
    QTest::newRow("US date") << "05/10/2024 8"
                             << "2024-05-10"
                             << ""
                             << "8";
    QTest::newRow("no date") << "garbage 12"
                             << "1899-12-30"
                             << ""
                             << "12";
    QTest::newRow("month 13") << "2024-13-10"
                              << "1899-12-30"
                              << ""
                              << "";
    // An empty text is no error for either reader. It gives the pinned moment with its time of day
    // inside the date value, and the clock text is empty.
    QTest::newRow("empty is now") << ""
                                  << "2026-12-16 10:30"
                                  << "2026-12-16 10:30"
                                  << "";
}

void TestPeriods::readStartDate()
{
    QFETCH(QString, text);
    QFETCH(QString, tolerant);
    QFETCH(QString, strict);
    QFETCH(QString, clock);
    Pinned pinned;
    // The x shows that the clock text is overwritten also when there is none to return.
    QString clockText = QStringLiteral("x");
    QCOMPARE(iso(ReadStartDateTolerant(text, clockText)), tolerant);
    QCOMPARE(clockText, clock);

    TDateTime date = -1;
    QString error;
    // The tolerant call has already put the right clock text here. Without the reset, a strict
    // reader that wrote nothing would pass unnoticed.
    clockText = QStringLiteral("x");
    const bool read = ReadStartDateStrict(text, date, clockText, &error);
    QCOMPARE(read, !strict.isEmpty());
    if (read) {
        QCOMPARE(iso(date), strict);
        QCOMPARE(clockText, clock);
        QVERIFY(error.isEmpty());
    } else {
        // The message must quote the part before the first blank, such as "garbage" of "garbage
        // 12". A rejected row therefore needs a date part that is not empty, because an empty text
        // is contained in any message.
        QVERIFY2(error.contains(text.section(QLatin1Char(' '), 0, 0)), qPrintable(error));
    }
}

// Without a format the time is written only if one was read and it is not 00:00. A format decides
// alone which parts appear.
void TestPeriods::pickedDateTimeText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("timeRead");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("date and time") << "2024-05-10 14:30" << true << ""
                                   << "2024-05-10 14:30:00";
    QTest::newRow("date only") << "2024-05-10" << false << ""
                               << "2024-05-10";
    QTest::newRow("time 00:00 read") << "2024-05-10" << true << ""
                                     << "2024-05-10";
    QTest::newRow("format") << "2024-05-10 07:05" << true << "dd.mm.yy hh:nn"
                            << "10.05.24 07:05";
    // In these formats mm is the month and nn the minutes. The format asks for a time, so 00:00 is
    // written although none was read.
    QTest::newRow("format without a time") << "2024-05-10" << false << "yyyy-mm-dd hh:nn"
                                           << "2024-05-10 00:00";
}

void TestPeriods::pickedDateTimeText()
{
    QFETCH(QString, value);
    QFETCH(bool, timeRead);
    QFETCH(QString, format);
    QFETCH(QString, text);
    Pinned pinned;
    QCOMPARE(PickedDateTimeText(ParseIsoDateTime(value), timeRead, format), text);
}

// An entry is a number and a unit, d, m or y in either case, and gives both a caption and a target
// date. The caption takes the singular for 1, while the Swedish word for year has one form for
// both.
void TestPeriods::lengthChoices_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("caption"); // empty: no item
    QTest::addColumn<QString>("target");
    QTest::newRow("one day") << "1d"
                             << "2024-02-28"
                             << "1 dag"
                             << "2024-02-29";
    QTest::newRow("days") << "10d"
                          << "2024-02-28"
                          << "10 dagar"
                          << "2024-03-09";
    // The month is added with the same cut to the last day as elsewhere. The caption literal has a
    // character outside ASCII and Qt reads it as UTF-8, so the file must be saved in that
    // encoding.
    QTest::newRow("one month to a shorter month") << "1m"
                                                  << "2024-01-31"
                                                  << "1 månad"
                                                  << "2024-02-29";
    QTest::newRow("months, upper case unit") << "3M"
                                             << "2024-05-10"
                                             << "3 månader"
                                             << "2024-08-10";
    QTest::newRow("one year from 29 Feb") << "1y"
                                          << "2024-02-29"
                                          << "1 år"
                                          << "2025-02-28";
    QTest::newRow("years") << "2Y"
                           << "2024-05-10"
                           << "2 år"
                           << "2026-05-10";
    // The digits are collected across the blank, so 1 and 2 make 12 months and not 2.
    QTest::newRow("digits of the whole entry") << "1 2m"
                                               << "2024-05-10"
                                               << "12 månader"
                                               << "2025-05-10";
    QTest::newRow("zero") << "0d"
                          << "2024-05-10"
                          << ""
                          << "";
    QTest::newRow("unknown unit") << "5w"
                                  << "2024-05-10"
                                  << ""
                                  << "";
    QTest::newRow("no number") << "d"
                               << "2024-05-10"
                               << ""
                               << "";
    QTest::newRow("empty") << ""
                           << "2024-05-10"
                           << ""
                           << "";
    // 2024 plus 9000 is the year 11024, beyond four-digit years. The caption is still made, but
    // there is no target, so a caption alone does not promise a date.
    QTest::newRow("past the calendar") << "9000y"
                                       << "2024-05-10"
                                       << "9000 år"
                                       << "";
}

void TestPeriods::lengthChoices()
{
    QFETCH(QString, entry);
    QFETCH(QString, today);
    QFETCH(QString, caption);
    QFETCH(QString, target);
    QCOMPARE(LengthChoiceCaption(entry), caption);
    const TDateTime value = LengthChoiceTarget(entry, ParseIsoDateTime(today));
    // A target of 0 or less means that there is none. It is turned into an empty text to match the
    // empty column.
    QCOMPARE(value > 0 ? iso(value) : QString(), target);
}

// The two dates decide which page opens: equal dates the day page, 1 January to 31 December of one
// year the year page, first to last day of one month the month page, a Monday to the Monday after
// the week page. Anything else is an interval, except that two empty texts open the current year.
void TestPeriods::periodTextsFor_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pageText"); // the text of the page shown
    // Pages travel through the table as int, so PeriodPage needs no declaration as a metatype. The
    // day page is called dayPage because day is already the helper function above.
    const int interval = int(PeriodPage::Interval), year = int(PeriodPage::Year),
              month = int(PeriodPage::Month), week = int(PeriodPage::Week), dayPage = int(PeriodPage::Day);
    QTest::newRow("nothing: this year") << ""
                                        << "" << year << "2026";
    QTest::newRow("one day") << "2024-05-10"
                             << "2024-05-10" << dayPage << "2024-05-10";
    QTest::newRow("a whole year") << "2024-01-01"
                                  << "2024-12-31" << year << "2024";
    QTest::newRow("across years") << "2023-01-01"
                                  << "2024-12-31" << interval << "";
    QTest::newRow("February of a leap year") << "2024-02-01"
                                             << "2024-02-29" << month << "2024-02";
    QTest::newRow("February") << "2023-02-01"
                              << "2023-02-28" << month << "2023-02";
    // In 2024 the month ends on the 29th, so the same dates that make a full February in 2023 are
    // only an interval here.
    QTest::newRow("February short of a day") << "2024-02-01"
                                             << "2024-02-28" << interval << "";
    QTest::newRow("a 30-day month") << "2024-04-01"
                                    << "2024-04-30" << month << "2024-04";
    QTest::newRow("three months") << "2024-03-01"
                                  << "2024-05-31" << interval << "";
    // The end of a week is the Monday on which the next one starts, seven days after the first.
    // Years and months end on their own last day instead, so the two kinds of end must not be
    // mixed up.
    QTest::newRow("Monday to the next Monday") << "2024-05-06"
                                               << "2024-05-13" << week << "2024-19";
    QTest::newRow("Monday to Sunday") << "2024-05-06"
                                      << "2024-05-12" << interval << "";
    QTest::newRow("Tuesday to Tuesday") << "2024-05-07"
                                        << "2024-05-14" << interval << "";
    QTest::newRow("week 1, zero-padded") << "2024-01-01"
                                         << "2024-01-08" << week << "2024-01";
    // The year in the week text comes from the starting Monday, not from the end date in 2025.
    QTest::newRow("week 53 into the next year") << "2024-12-30"
                                                << "2025-01-06" << week << "2024-53";
    QTest::newRow("not dates") << "igår"
                               << "idag" << interval << "";
    QTest::newRow("only from") << "2024-05-06"
                               << "" << interval << "";
}

void TestPeriods::periodTextsFor()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, page);
    QFETCH(QString, pageText);
    const PeriodTexts t = PeriodTextsFor(from, to, day("2026-12-16"));
    QCOMPARE(int(t.page), page);
    // The two texts come back exactly as given, also when they are empty or no dates at all.
    QCOMPARE(t.from, from);
    QCOMPARE(t.to, to);
    // Only the text of the page that opens is compared here. There is no default branch, so a
    // compiler that warns about unhandled enumerators can point out a new page.
    switch (t.page) {
    case PeriodPage::Year:
        QCOMPARE(t.year, pageText);
        break;
    case PeriodPage::Month:
        QCOMPARE(t.month, pageText);
        break;
    case PeriodPage::Week:
        QCOMPARE(t.week, pageText);
        break;
    case PeriodPage::Day:
        QCOMPARE(t.day, pageText);
        break;
    case PeriodPage::Interval:
        break;
    }
}

// With no period given, the texts of the other pages are filled from today as well, so that each
// has a sensible start when the user turns to it.
void TestPeriods::periodPagesStartFromToday_data()
{
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("week");
    QTest::newRow("mid year") << "2024-05-10"
                              << "2024"
                              << "2024-05"
                              << "2024-19";
    // Before the first Monday the week is the last one of the year before.
    QTest::newRow("before the first Monday") << "2026-01-01"
                                             << "2026"
                                             << "2026-01"
                                             << "2025-52";
    QTest::newRow("first Monday") << "2026-01-05"
                                  << "2026"
                                  << "2026-01"
                                  << "2026-01";
}

void TestPeriods::periodPagesStartFromToday()
{
    QFETCH(QString, today);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, week);
    const PeriodTexts t = PeriodTextsFor(QString(), QString(), ParseIsoDateTime(today));
    QCOMPARE(t.year, year);
    QCOMPARE(t.month, month);
    QCOMPARE(t.week, week);
    QCOMPARE(t.day, today);
}

// The opposite direction of periodTextsFor: the text on one page is turned into a pair of dates.
// Year, month and week texts must have the right form, with numbers and exactly one dash between
// year and part, or the result is an error.
void TestPeriods::periodOfPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from"); // empty: a conversion error
    QTest::addColumn<QString>("to");
    const int interval = int(PeriodPage::Interval), year = int(PeriodPage::Year),
              month = int(PeriodPage::Month), week = int(PeriodPage::Week), dayPage = int(PeriodPage::Day);
    QTest::newRow("year") << year << "2024"
                          << "2024-01-01"
                          << "2024-12-31";
    QTest::newRow("year not a number") << year << "20x4"
                                       << ""
                                       << "";
    QTest::newRow("month") << month << "2024-02"
                           << "2024-02-01"
                           << "2024-02-29";
    // A missing leading zero is accepted when reading, although the texts the pages produce do
    // have it.
    QTest::newRow("month without zero") << month << "2023-2"
                                        << "2023-02-01"
                                        << "2023-02-28";
    QTest::newRow("month 13") << month << "2024-13"
                              << ""
                              << "";
    QTest::newRow("month without dash") << month << "202402"
                                        << ""
                                        << "";
    QTest::newRow("month with slash") << month << "2024/02"
                                      << ""
                                      << "";
    QTest::newRow("month of a date") << month << "2024-02-01"
                                     << ""
                                     << "";
    QTest::newRow("week: Monday to Monday") << week << "2024-19"
                                            << "2024-05-06"
                                            << "2024-05-13";
    QTest::newRow("week 1 of a Tuesday year") << week << "2019-01"
                                              << "2019-01-07"
                                              << "2019-01-14";
    QTest::newRow("week 53") << week << "2024-53"
                             << "2024-12-30"
                             << "2025-01-06";
    QTest::newRow("week not a number") << week << "2024-v"
                                       << ""
                                       << "";
    QTest::newRow("week of an empty text") << week << ""
                                           << ""
                                           << "";
    QTest::newRow("day") << dayPage << "2024-05-10"
                         << "2024-05-10"
                         << "2024-05-10";
    // The bar belongs to the table only: it separates the from text from the to text. Interval
    // texts are passed through without a check, which is why a word such as "maj" comes back.
    QTest::newRow("interval as typed") << interval << "2024-05-10|maj"
                                       << "2024-05-10"
                                       << "maj";
}

void TestPeriods::periodOfPage()
{
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    PeriodTexts t;
    // The four page texts are the same, so the row does not show which of them was read. The to
    // text stays empty without a bar, so taking the interval fields by mistake would fail on the
    // year, month, week and day rows.
    t.year = t.month = t.week = t.day = text;
    t.from = text.section(QLatin1Char('|'), 0, 0);
    t.to = text.section(QLatin1Char('|'), 1, 1);
    QString gotFrom = QStringLiteral("x"), gotTo = QStringLiteral("y"), error;
    const bool ok = PeriodOfPage(t, PeriodPage(page), gotFrom, gotTo, &error);
    QCOMPARE(ok, !from.isEmpty());
    if (ok) {
        QCOMPARE(gotFrom, from);
        QCOMPARE(gotTo, to);
    } else {
        QVERIFY(!error.isEmpty());
        // On an error the caller's from text must be left as it was.
        QCOMPARE(gotFrom, QStringLiteral("x"));
    }
}

void TestPeriods::weeksAndMonthsReopenOnTheirPage()
{
    // A period chosen on the week or month page opens on that page again.
    const TDateTime today = day("2026-12-16");
    // These years include 2018 and 2024 with 53 weeks, so weeks that end in the following January
    // are covered.
    for (int y = 2015; y <= 2030; ++y) {
        for (int w = 1; w <= WeeksInYear(y); ++w) {
            // A fresh object for each week leaves the other page texts empty, so the result can
            // come only from the week text.
            PeriodTexts t;
            t.week = YearAndPartText(y, w);
            QString from, to;
            QVERIFY(PeriodOfPage(t, PeriodPage::Week, from, to, nullptr));
            const PeriodTexts back = PeriodTextsFor(from, to, today);
            // The page is compared as well as the text because week and month texts look alike:
            // "2024-05" may be week 5 or May.
            QCOMPARE(int(back.page), int(PeriodPage::Week));
            QCOMPARE(back.week, t.week);
        }
        for (int m = 1; m <= 12; ++m) {
            PeriodTexts t;
            t.month = YearAndPartText(y, m);
            QString from, to;
            QVERIFY(PeriodOfPage(t, PeriodPage::Month, from, to, nullptr));
            const PeriodTexts back = PeriodTextsFor(from, to, today);
            QCOMPARE(int(back.page), int(PeriodPage::Month));
            QCOMPARE(back.month, t.month);
        }
    }
}

// The separator is a dash with a blank on both sides, which tells it from the dashes inside ISO
// dates. Without it both parts come back empty.
void TestPeriods::splitPeriodText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("two dates") << "2024-01-01 - 2024-01-31"
                               << "2024-01-01"
                               << "2024-01-31";
    QTest::newRow("no separator") << "2024-01-01"
                                  << ""
                                  << "";
    QTest::newRow("dash without blanks") << "2024-01-01-2024-01-31"
                                         << ""
                                         << "";
    // Only the first separator splits. What follows stays whole in the second part, so joining the
    // parts gives the text again.
    QTest::newRow("split at the first") << "a - b - c"
                                        << "a"
                                        << "b - c";
    QTest::newRow("open end") << "2024-01-01 - "
                              << "2024-01-01"
                              << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestPeriods::splitPeriodText()
{
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QString f = QStringLiteral("x"), t = QStringLiteral("y");
    SplitPeriodText(text, f, t);
    QCOMPARE(f, from);
    QCOMPARE(t, to);
    // Joining can restore the text only if it was split. A text without a separator is lost in the
    // two empty parts.
    if (!from.isEmpty())
        QCOMPARE(JoinPeriodText(f, t), text);
}

// The test needs no windows, so it runs on a QCoreApplication and works without a display. The moc
// output has to be included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPeriods)
#include "test_periods.moc"
