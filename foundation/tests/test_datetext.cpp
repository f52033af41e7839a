/*
 * Pins how dates are written to and read from text, in fixed, pattern and regional forms, along
 * with hexadecimal numbers and colours. Most tests are tables of rows, and results pass through
 * shown() so that a date, its milliseconds or "no date" can be compared as plain text. Two
 * process-wide states decide many of the expected values: the current regional settings, pinned to
 * Swedish for the whole run, and the clock, fixed to 2024-05-10 09:05 before each test. A test
 * that needs another locale lays a second, shorter pin over the first.
 */
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

#include "foundation/datetext.h"
#include "foundation/localesettings.h"

namespace {

// Readable form of a reader's result: "0" for no date, else the date and time
// with milliseconds when there are any.
QString shown(TDateTime v)
{
    // The readers return 0 for "no date", and 0 is also 1899-12-30 at midnight, so that one moment
    // cannot be told from a failure here. A time alone on that day is above 0 and is written out
    // normally.
    if (v == 0)
        return QStringLiteral("0");
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(v, h, n, s, ms);
    QString out = IsoDateTime(v);
    // IsoDateTime stops at seconds, so milliseconds are added here, padded to three digits: 5 ms
    // gives ".005", not ".5".
    if (ms != 0)
        out += QStringLiteral(".%1").arg(ms, 3, 10, QLatin1Char('0'));
    return out;
}

TDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    TDateTime v = 0;
    // A mistyped fixture date ends the whole run. Returning 0 instead would let it pass for a
    // reader's "no date" result.
    if (!TryEncodeDateTimeParts(y, m, d, h, n, s, ms, v))
        qFatal("bad fixture date");
    return v;
}

// Turns the locale column of a table into settings. Any name other than "en" and "dmy" gives
// Swedish, so a misspelt name in a row does not fail by itself.
LocaleSettings localeNamed(const QString& name)
{
    if (name == QLatin1String("en"))
        return LocaleSettings::english();
    if (name == QLatin1String("dmy")) {
        // Day first with dots, as some workstations are set up.
        LocaleSettings s = LocaleSettings::swedish();
        // Only the date pattern and its separator differ from Swedish; time format and month names
        // stay the same. The two are set together so that the pattern and the separator agree.
        s.shortDateFormat = QStringLiteral("dd.mm.yyyy");
        s.dateSeparator = QLatin1Char('.');
        return s;
    }
    return LocaleSettings::swedish();
}

} // namespace

class TestDateText : public QObject {
    Q_OBJECT

    std::unique_ptr<LocaleSettings::Scope> swedish_;

private slots:
    // Held in a member, not a local, because the pin ends when the Scope object is destroyed and
    // it has to outlast every test in the class.
    void initTestCase() { swedish_ = std::make_unique<LocaleSettings::Scope>(LocaleSettings::swedish()); }
    // Runs before every table row as well as every plain test. Expected values lean on this date:
    // the year added to "05-10", the century of two-digit years and the length of today's sample
    // date.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 5, 0))); }
    // Undoes both the fixed clock from init() and any other time a test has set itself, so that no
    // test inherits a clock from the one before.
    void cleanup() { Clock::reset(); }
    void cleanupTestCase() { swedish_.reset(); }

    void writers_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<TDateTime>("value");
        QTest::addColumn<QString>("expected");
        const TDateTime midnight = at(2024, 5, 10);
        QTest::newRow("iso date drops the time") << "IsoDate" << at(2024, 5, 10, 14, 30) << "2024-05-10";
        QTest::newRow("iso date-time") << "IsoDateTime" << at(2024, 5, 10, 14, 30, 5) << "2024-05-10 14:30:05";
        QTest::newRow("iso date-time of midnight") << "IsoDateTime" << midnight << "2024-05-10 00:00:00";
        // The value lies about a thousandth of a millisecond before midnight. Rounding to the
        // millisecond must carry into the date; cutting would give 23:59:59 on the 10th.
        QTest::newRow("iso date-time just before midnight rounds to the ms")
            << "IsoDateTime" << midnight + 0.99999999999 << "2024-05-11 00:00:00";
        QTest::newRow("compact midnight") << "IsoDateTimeCompact" << midnight << "2024-05-10";
        QTest::newRow("compact whole minute")
            << "IsoDateTimeCompact" << at(2024, 5, 10, 14, 30) << "2024-05-10 14:30";
        QTest::newRow("compact with seconds")
            << "IsoDateTimeCompact" << at(2024, 5, 10, 14, 30, 5) << "2024-05-10 14:30:05";
        // The seconds are left out when they are zero, and the 400 ms do not count as a reason to
        // write them.
        QTest::newRow("compact ignores milliseconds")
            << "IsoDateTimeCompact" << at(2024, 5, 10, 14, 30, 0, 400) << "2024-05-10 14:30";
        // The time may be dropped only when hours, minutes and seconds are all zero; a single
        // second past midnight brings back the full form.
        QTest::newRow("compact one second past midnight")
            << "IsoDateTimeCompact" << at(2024, 5, 10, 0, 0, 1) << "2024-05-10 00:00:01";
        QTest::newRow("short time, swedish") << "IsoDateShortTime" << at(2024, 5, 10, 14, 30, 5)
                                             << "2024-05-10 14:30";
        // The writers answer values that are no date with an empty text. NaN needs a row of its
        // own because every ordered comparison with it is false, so a plain range check can let it
        // through.
        QTest::newRow("not a number writes nothing")
            << "IsoDateTime" << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("beyond year 9999 writes nothing") << "IsoDate" << 1e9 << "";
        QTest::newRow("compact of nothing") << "IsoDateTimeCompact" << 1e9 << "";
        QTest::newRow("short time of nothing") << "IsoDateShortTime" << -1e9 << "";
    }

    void writers()
    {
        QFETCH(QString, writer);
        QFETCH(TDateTime, value);
        QFETCH(QString, expected);
        QString actual;
        // The writer column picks the function by name. The last branch takes any other name, so a
        // new writer needs its own branch or its rows would silently test IsoDateShortTime.
        if (writer == QLatin1String("IsoDate"))
            actual = IsoDate(value);
        else if (writer == QLatin1String("IsoDateTime"))
            actual = IsoDateTime(value);
        else if (writer == QLatin1String("IsoDateTimeCompact"))
            actual = IsoDateTimeCompact(value);
        else
            actual = IsoDateShortTime(value);
        QCOMPARE(actual, expected);
    }

    void writersFollowTheRegionalTimeButNotForFixedForms()
    {
        // Two settings differ from the fixed form at once, the 12-hour clock and the dot, so 14:30
        // becomes "2.30 PM" where the regional time is used and stays "14:30:05" where it is not.
        LocaleSettings dotted = LocaleSettings::english();
        dotted.timeSeparator = QLatin1Char('.');
        LocaleSettings::Scope pin(dotted);
        const TDateTime v = at(2024, 5, 10, 14, 30, 5);
        QCOMPARE(IsoDateShortTime(v), QStringLiteral("2024-05-10 2.30 PM"));
        QCOMPARE(IsoDateTime(v), QStringLiteral("2024-05-10 14:30:05"));
        // Replaces the clock from init(). With 59 seconds on the clock, the expected "07:04" shows
        // that seconds are cut, not rounded up to 07:05, and that the dot of the pinned locale is
        // not used.
        Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(7, 4, 59)));
        QCOMPARE(CurrentTimeText(), QStringLiteral("07:04"));
    }

    void formatDateTimeSafe_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<TDateTime>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("names in swedish") << "dddd d mmmm yyyy" << at(2024, 5, 10) << "fredag 10 maj 2024";
        QTest::newRow("long date") << "dddddd" << at(2024, 5, 10) << "den 10 maj 2024";
        QTest::newRow("minutes after hours") << "hh:mm" << at(2024, 5, 10, 14, 30) << "14:30";
        QTest::newRow("empty format") << "" << at(2024, 5, 10) << "";
        // Unlike FormatDelphiDateTime, this function has no ok flag in its call, so an unusable
        // value shows only as an empty text, just like an empty format.
        QTest::newRow("value out of range") << "yyyy" << 1e12 << "";
        QTest::newRow("infinite value") << "yyyy" << std::numeric_limits<double>::infinity() << "";
    }

    void formatDateTimeSafe()
    {
        QFETCH(QString, format);
        QFETCH(TDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatDateTimeSafe(format, value), expected);
    }

    void parseIsoDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks around") << " 2024-05-10 " << "2024-05-10 00:00:00";
        QTest::newRow("control characters around") << "\t2024-05-10\r\n" << "2024-05-10 00:00:00";
        QTest::newRow("minutes") << "2024-05-10 14:30" << "2024-05-10 14:30:00";
        QTest::newRow("seconds") << "2024-05-10 14:30:05" << "2024-05-10 14:30:05";
        // The fields are taken by position, so whatever stands between them is skipped unread:
        // slashes and dots, and in the next row even a "T" before the time.
        QTest::newRow("separators unchecked") << "2024/05/10" << "2024-05-10 00:00:00";
        QTest::newRow("separators unchecked with time") << "2024.05.10T14.30" << "2024-05-10 14:30:00";
        QTest::newRow("last second of 9999") << "9999-12-31 23:59:59" << "9999-12-31 23:59:59";
        QTest::newRow("hour 25") << "2024-05-10 25:30" << "0";
        QTest::newRow("hour 24") << "2024-05-10 24:00" << "0";
        QTest::newRow("minute 60") << "2024-05-10 14:60" << "0";
        QTest::newRow("second 60") << "2024-05-10 14:30:60" << "0";
        QTest::newRow("month 13") << "2024-13-10" << "0";
        QTest::newRow("30 february") << "2024-02-30" << "0";
        QTest::newRow("29 february of a leap year") << "2024-02-29" << "2024-02-29 00:00:00";
        QTest::newRow("29 february otherwise") << "2023-02-29" << "0";
        // Cut by position, the month field is "-1". It would pass as a signed number, so the range
        // check has to refuse it.
        QTest::newRow("negative month") << "2024--1-10" << "0";
        // The fixed form needs ten characters for the date, and this one has nine. The Swedish
        // regional order does not fit it either.
        QTest::newRow("nine characters") << "10.5.2024" << "0";
        QTest::newRow("regional order is not the fixed form") << "10-05-2024" << "0";
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("blanks only") << "          " << "0";
        QTest::newRow("zero fields") << "0000-00-00" << "0";
        QTest::newRow("odd bytes") << QString::fromUtf8("2024-05-1\xc3\xbf") << "0";
        // These are four full-width digits, which Unicode also classes as digits. The text has the
        // right length and shape, but only ASCII digits may count.
        QTest::newRow("fullwidth digits") << QString::fromUtf8("\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94-05-10")
                                          << "0";
        QTest::newRow("overlong") << QString(5000, QLatin1Char('2')) << "0";
        // The month field, characters 6 and 7, is "5-" and not a number. The text then goes to the
        // regional reader, which accepts a one-digit month and a blank before the day, and gives
        // 10 May.
        QTest::newRow("broken date field read regionally") << "2024-5- 10" << "2024-05-10 00:00:00";
        // The same path for the time: the hour field holds "9:", so the regional reader takes over
        // and finds 09:30.
        QTest::newRow("broken time field read regionally") << "2024-05-10 9: 30" << "2024-05-10 09:30:00";
        // The fallback is no guarantee of a date. The day field "1x" is not a number, and the
        // regional reader refuses it as well.
        QTest::newRow("broken field, regionally unreadable") << "2024-05-1x" << "0";
        QTest::newRow("broken seconds, regionally unreadable") << "2024-05-10 14:30:xx" << "0";
    }

    void parseIsoDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(shown(ParseIsoDateTime(text)), expected);
    }

    void parseDateByPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "-" when the result is no date (not above 0)
        QTest::newRow("day first") << "DD/MM/YYYY" << "10/05/2024" << "2024-05-10 00:00:00";
        QTest::newRow("month first") << "MM/DD/YYYY" << "10/05/2024" << "2024-10-05 00:00:00";
        QTest::newRow("pattern letters in any case") << "dd/mm/yyyy" << "10/05/2024" << "2024-05-10 00:00:00";
        // With the clock in 2024, years 00 to 49 belong to 2000 and 50 to 99 to 1900. These two
        // rows hold both sides of the border.
        QTest::newRow("two-digit year below 50") << "DD/MM/YY" << "10/05/49" << "2049-05-10 00:00:00";
        QTest::newRow("two-digit year 50") << "DD/MM/YY" << "10/05/50" << "1950-05-10 00:00:00";
        // Twelve is the special hour of the 12-hour clock: 12 PM stays 12, 12 AM becomes 0, and
        // other PM hours gain 12, so 01:15 PM is 13:15.
        QTest::newRow("noon pm") << "DD/MM/YYYY HH:NN AMPM" << "10/05/2024 12:15 PM" << "2024-05-10 12:15:00";
        QTest::newRow("midnight am") << "DD/MM/YYYY HH:NN AMPM" << "10/05/2024 12:15 AM" << "2024-05-10 00:15:00";
        QTest::newRow("afternoon") << "DD/MM/YYYY HH:NN AMPM" << "10/05/2024 01:15 PM" << "2024-05-10 13:15:00";
        QTest::newRow("one-letter meridiem") << "YYYY-MM-DD HH:NN AP" << "2024-05-10 01:15 P" << "2024-05-10 13:15:00";
        QTest::newRow("seconds and milliseconds")
            << "YYYY-MM-DD HH:NN:SS.ZZZ" << "2024-05-10 14:30:05.250" << "2024-05-10 14:30:05.250";
        // DD would take two characters, "1/". The field ends at the separator instead, which keeps
        // the month and the year in step with the pattern.
        QTest::newRow("single-digit day cut at the separator")
            << "DD/MM/YYYY" << "1/05/2024" << "2024-05-01 00:00:00";
        // Only doubled letters read a field, so a pattern with single D and M never takes the day
        // or the month from the text, and no date comes out.
        QTest::newRow("single letters consume nothing") << "D/M/YYYY" << "1/5/2024" << "-";
        QTest::newRow("short month name") << "DD MMM YYYY" << "10 maj 2024" << "2024-05-10 00:00:00";
        QTest::newRow("long month name") << "DD MMMM YYYY" << "10 Oktober 2024" << "2024-10-10 00:00:00";
        QTest::newRow("long day name skipped")
            << "DDDD DD/MM/YYYY" << "fredag 10/05/2024" << "2024-05-10 00:00:00";
        // The name is looked up in the current Swedish settings and only moves the reading
        // position forward. Its length must be counted in characters, since the second letter
        // takes two bytes in UTF-8.
        QTest::newRow("day name with a swedish letter")
            << "DDDD DD/MM/YYYY" << QString::fromUtf8("s\xc3\xb6ndag 12/05/2024") << "2024-05-12 00:00:00";
        QTest::newRow("unknown month name") << "DD MMM YYYY" << "10 xyz 2024" << "-";
        QTest::newRow("31 april") << "DD/MM/YYYY" << "31/04/2024" << "-";
        QTest::newRow("hour 24") << "DD/MM/YYYY HH:NN" << "10/05/2024 24:00" << "-";
        QTest::newRow("letters for the day") << "DD/MM/YYYY" << "ab/05/2024" << "-";
        // Without date letters the date stays in year 1. That lies long before day 0 in 1899, so
        // the value is negative and counts as no date.
        QTest::newRow("time pattern leaves year 1") << "HH:NN" << "14:30" << "-";
        QTest::newRow("empty text") << "DD/MM/YYYY" << "" << "-";
        QTest::newRow("empty pattern") << "" << "10/05/2024" << "-";
        QTest::newRow("odd bytes") << "DD/MM/YYYY" << QString::fromUtf8("\xc3\xbf\xc3\xbe/\x01\x02/2024") << "-";
        // Reading ends with the pattern, so text left over after it is ignored, however long. The
        // regional reader is stricter and refuses trailing text.
        QTest::newRow("overlong text") << "DD/MM/YYYY" << "10/05/2024" + QString(5000, QLatin1Char('x'))
                                       << "2024-05-10 00:00:00";
    }

    void parseDateByPattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const TDateTime v = ParseDateByPattern(pattern, text);
        // The comparison is "above 0", not "not 0", because a pattern with only a time yields a
        // negative value that must count as no date.
        QCOMPARE(v > 0 ? shown(v) : QStringLiteral("-"), expected);
        // IsDateInFormat has to agree with the parser on every row. Rows with an empty pattern are
        // left out because there it checks the fixed form instead, while ParseDateByPattern finds
        // nothing.
        if (!pattern.isEmpty())
            QCOMPARE(IsDateInFormat(text, pattern), expected != QLatin1String("-"));
    }

    void twoDigitYearsFollowTheClock()
    {
        // With the clock in 2130 the same border of 50 moves along: 49 becomes 2149 and 50 becomes
        // 2050. A century fixed in the code would fail here.
        Clock::setFixed(QDateTime(QDate(2130, 1, 1), QTime(0, 0)));
        QCOMPARE(shown(ParseDateByPattern("DD/MM/YY", "10/05/49")), QStringLiteral("2149-05-10 00:00:00"));
        QCOMPARE(shown(ParseDateByPattern("DD/MM/YY", "10/05/50")), QStringLiteral("2050-05-10 00:00:00"));
        TDateTime v = 0;
        QVERIFY(TryTextToDateTime("24-05-10", v, false));
        QCOMPARE(shown(v), QStringLiteral("2124-05-10 00:00:00"));
    }

    void parseDateTextChoosesTheReader()
    {
        QCOMPARE(shown(ParseDateText("2024-05-10", QString())), QStringLiteral("2024-05-10 00:00:00"));
        QCOMPARE(shown(ParseDateText("10/05/2024", "MM/DD/YYYY")), QStringLiteral("2024-10-05 00:00:00"));
        // An empty pattern selects the fixed form and its regional fallback. Neither reads this
        // text in Swedish settings, so the result is 0.
        QCOMPARE(ParseDateText("10/05/2024", QString()), 0.0);
        // A pattern with only a time can never confirm a date, since its result stays in year 1,
        // below 0.
        QVERIFY(!IsDateInFormat("10/05/2024", "HH:NN"));
        QVERIFY(IsDateInFormat("2024-05-10 14:30", QString()));
    }

    void tryTextToDateTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("otherForms");
        QTest::addColumn<QString>("expected"); // "-" when the text does not read
        QTest::newRow("sv date") << "sv" << "2024-05-10" << false << "2024-05-10 00:00:00";
        QTest::newRow("sv date and time") << "sv" << "2024-05-10 14:30" << false << "2024-05-10 14:30:00";
        QTest::newRow("sv long time") << "sv" << "2024-05-10 14:30:05" << false << "2024-05-10 14:30:05";
        QTest::newRow("sv short fields") << "sv" << " 2024-5-1  9:05 " << false << "2024-05-01 09:05:00";
        QTest::newRow("sv two-digit year") << "sv" << "49-05-10" << false << "2049-05-10 00:00:00";
        QTest::newRow("sv two-digit year 50") << "sv" << "50-05-10" << false << "1950-05-10 00:00:00";
        // The missing year is taken from the clock, which init() has set to 2024.
        QTest::newRow("sv without year takes this year") << "sv" << "05-10" << false << "2024-05-10 00:00:00";
        // A time without a date falls on day 0, 1899-12-30. The value is 14.5 / 24, about 0.604,
        // and so is not mistaken for "no date".
        QTest::newRow("sv time alone") << "sv" << "14:30" << false << "1899-12-30 14:30:00";
        QTest::newRow("sv trailing text") << "sv" << "2024-05-10 x" << false << "-";
        QTest::newRow("sv trailing text, other forms") << "sv" << "2024-05-10x" << true << "-";
        QTest::newRow("sv impossible date") << "sv" << "2024-02-30" << true << "-";
        QTest::newRow("sv impossible time") << "sv" << "2024-05-10 24:00" << false << "-";
        QTest::newRow("sv us form only with other forms") << "sv" << "05/10/2024" << false << "-";
        // The month-first form is tried before the day-first one, so an ambiguous text like this
        // is 10 May, not 5 October. The next row reaches the day-first form only because there is
        // no month 25.
        QTest::newRow("sv us form") << "sv" << "05/10/2024" << true << "2024-05-10 00:00:00";
        QTest::newRow("sv day-first form after us form") << "sv" << "25/12/2024" << true << "2024-12-25 00:00:00";
        QTest::newRow("sv fixed form with other separators") << "sv" << "2024/05/10" << true << "2024-05-10 00:00:00";
        QTest::newRow("sv empty") << "sv" << "" << true << "-";
        QTest::newRow("sv nonsense") << "sv" << "hello" << true << "-";
        QTest::newRow("sv odd bytes") << "sv" << QString::fromUtf8("\xc3\xbf\x01-05-10") << true << "-";
        // Three thousand digits cannot fit any integer type; the reader has to refuse them and
        // must not let an overflowed number pass as a year.
        QTest::newRow("sv overlong digits") << "sv" << QString(3000, QLatin1Char('9')) + "-05-10" << true << "-";
        QTest::newRow("en month first") << "en" << "5/10/2024" << false << "2024-05-10 00:00:00";
        QTest::newRow("en afternoon") << "en" << "5/10/2024 2:30 PM" << false << "2024-05-10 14:30:00";
        QTest::newRow("en midnight") << "en" << "5/10/2024 12:15 am" << false << "2024-05-10 00:15:00";
        // Hour 13 contradicts a PM marker, so the text is refused and not read as 13:15.
        QTest::newRow("en hour 13 with pm") << "en" << "5/10/2024 13:15 PM" << false << "-";
        QTest::newRow("en fixed form needs other forms") << "en" << "2024-05-10" << true << "2024-05-10 00:00:00";
        QTest::newRow("dmy day first") << "dmy" << "10.05.2024 14:30" << false << "2024-05-10 14:30:00";
    }

    void tryTextToDateTime()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, otherForms);
        QFETCH(QString, expected);
        // This pin covers the Swedish one for a single row; its destructor brings Swedish back
        // even when a check fails and returns early.
        LocaleSettings::Scope pin(localeNamed(locale));
        // 123.0 is a marker that no row expects. It shows below that a failed read leaves the
        // caller's variable alone.
        TDateTime v = 123.0;
        const bool ok = TryTextToDateTime(text, v, otherForms);
        QCOMPARE(ok ? shown(v) : QStringLiteral("-"), expected);
        if (!ok)
            QCOMPARE(v, 123.0); // untouched on failure
        // Rows that allow other forms are skipped: "05/10/2024" reads there as 10 May, but the
        // regional reading alone refuses it.
        if (!otherForms) // the variant conversion is the regional reading alone
            QCOMPARE(shown(VarTextToDateTime(text)), ok ? shown(v) : QStringLiteral("0"));
    }

    void isDateTimeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("regional") << "2024-5-10" << true;
        QTest::newRow("fixed form") << "2024/05/10 14:30" << true;
        QTest::newRow("us form") << "05/10/2024" << true;
        // The one form this check leaves out: TryTextToDateTime with other forms reads the same
        // text as 25 December, so the two functions do not accept the same set of texts.
        QTest::newRow("day-first only") << "25/12/2024" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "igår" << false;
    }

    void isDateTimeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsDateTimeText(text), expected);
    }

    void localeDateShape_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shape");
        QTest::addColumn<QString>("date"); // TextToDate, "0" for none
        QTest::newRow("sv exact") << "sv" << "2024-05-10" << true << "2024-05-10 00:00:00";
        // Today's sample "2024-05-10" has ten characters and this text has nine, so both the shape
        // test and TextToDate refuse it, although TryTextToDateTime reads such short fields.
        QTest::newRow("sv short month") << "sv" << "2024-5-10" << false << "0";
        // The two results differ on purpose: the shape test wants the regional separator itself,
        // while TextToDate first turns "/" into "-" and then finds a date.
        QTest::newRow("sv slashes normalised") << "sv" << "2024/05/10" << false << "2024-05-10 00:00:00";
        // Length and separators fit, but month 13 does not exist, so the shape test checks more
        // than the outline.
        QTest::newRow("sv right shape, no such month") << "sv" << "2024-13-10" << false << "0";
        QTest::newRow("sv letters") << "sv" << "abcd-ef-gh" << false << "0";
        QTest::newRow("sv blank inside") << "sv" << "2024-05- 1" << false << "0";
        QTest::newRow("sv with time") << "sv" << "2024-05-10 14:30" << false << "0";
        QTest::newRow("sv empty") << "sv" << "" << false << "0";
        QTest::newRow("dmy exact") << "dmy" << "10.05.2024" << true << "2024-05-10 00:00:00";
        QTest::newRow("dmy dashes normalised") << "dmy" << "10-05-2024" << false << "2024-05-10 00:00:00";
        // Today's sample decides the length: "5/10/2024" has nine characters.
        QTest::newRow("en sample length") << "en" << "5/10/2024" << true << "2024-05-10 00:00:00";
        // Ten characters against a sample of nine. This row and the one above hold only while the
        // fixed clock gives a one-digit month and a two-digit day; on 10 October the sample would
        // be ten long.
        QTest::newRow("en padded month is too long") << "en" << "05/10/2024" << false << "0";
    }

    void localeDateShape()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, shape);
        QFETCH(QString, date);
        LocaleSettings::Scope pin(localeNamed(locale));
        QCOMPARE(IsLocaleDateText(text), shape);
        QCOMPARE(shown(TextToDate(text)), date);
    }

    void normalizeDateSeparators()
    {
        QCOMPARE(NormalizeDateSeparators("2024/05-10 14:30"), QStringLiteral("2024-05-10 14:30"));
        // From here on the target separator is "/", so the replacement runs the other way.
        LocaleSettings::Scope pin(LocaleSettings::english());
        QCOMPARE(NormalizeDateSeparators("2024-05-10"), QStringLiteral("2024/05/10"));
        QCOMPARE(NormalizeDateSeparators(QString()), QString());
    }

    void dateAndTimeParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("datePart");
        QTest::addColumn<QString>("timePart");
        QTest::newRow("date and time") << "2024-05-10 14:30" << "2024-05-10" << "14:30";
        // Without a blank the time part is the text "-1", not an empty text, so callers have to
        // compare with that.
        QTest::newRow("date only") << "2024-05-10" << "2024-05-10" << "-1";
        // The split is at the first blank only; later blanks stay in the time part.
        QTest::newRow("two blanks") << "a b c" << "a" << "b c";
        QTest::newRow("leading blank") << " 14:30" << "" << "14:30";
        QTest::newRow("empty") << "" << "" << "-1";
    }

    void dateAndTimeParts()
    {
        QFETCH(QString, text);
        QFETCH(QString, datePart);
        QFETCH(QString, timePart);
        QCOMPARE(DatePartOf(text), datePart);
        QCOMPARE(TimePartOf(text), timePart);
    }

    void tryEncodeDateTimeParts_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("valid") << QList<int> {2024, 5, 10, 14, 30, 5, 250} << "2024-05-10 14:30:05.250";
        QTest::newRow("30 february") << QList<int> {2024, 2, 30, 0, 0, 0, 0} << "-";
        QTest::newRow("hour 24") << QList<int> {2024, 5, 10, 24, 0, 0, 0} << "-";
        QTest::newRow("millisecond 1000") << QList<int> {2024, 5, 10, 0, 0, 0, 1000} << "-";
        QTest::newRow("negative minute") << QList<int> {2024, 5, 10, 0, -1, 0, 0} << "-";
        // Together with the next row this marks the range of years, 1 to 9999.
        QTest::newRow("year 0") << QList<int> {0, 1, 1, 0, 0, 0, 0} << "-";
        QTest::newRow("year 10000") << QList<int> {10000, 1, 1, 0, 0, 0, 0} << "-";
        // This is day -1 with a quarter of a day on top. Encoder and decoder must agree on how a
        // time joins a negative day, or 06:00 would come back as another hour.
        QTest::newRow("before the epoch keeps its time")
            << QList<int> {1899, 12, 29, 6, 0, 0, 0} << "1899-12-29 06:00:00";
    }

    void tryEncodeDateTimeParts()
    {
        QFETCH(QList<int>, parts);
        QFETCH(QString, expected);
        TDateTime v = 123.0;
        const bool ok = TryEncodeDateTimeParts(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5],
                                               parts[6], v);
        QCOMPARE(ok ? shown(v) : QStringLiteral("-"), expected);
        // A failed call must leave the marker 123.0 in place, so callers can preset a default.
        if (!ok)
            QCOMPARE(v, 123.0);
        else
            QCOMPARE(YearOfDate(v), parts[0]);
    }

    void hexToInt64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("dollar") << "$1F" << qint64(31);
        QTest::newRow("odd digit count") << "ABC" << qint64(2748);
        QTest::newRow("lower case") << "abc" << qint64(2748);
        QTest::newRow("letters") << "xyz" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("dollar alone") << "$" << qint64(0);
        // One leading "$" is optional; a second one is an invalid digit, and invalid text gives 0,
        // the same as a real zero.
        QTest::newRow("two dollars") << "$$1F" << qint64(0);
        QTest::newRow("blank") << " 1F" << qint64(0);
        QTest::newRow("non-ascii") << QString::fromUtf8("1\xc3\xa9") << qint64(0);
        QTest::newRow("largest") << "7FFFFFFFFFFFFFFF" << std::numeric_limits<qint64>::max();
        // All 64 bits are accepted and taken as a signed number, so sixteen F's give -1 and not an
        // overflow.
        QTest::newRow("all bits") << "FFFFFFFFFFFFFFFF" << qint64(-1);
        // Twenty digits, but one significant. The limit applies after leading zeros, whereas the
        // next row has 17 significant digits and gives 0.
        QTest::newRow("leading zeros do not count") << "00000000000000000001" << qint64(1);
        QTest::newRow("more than 64 bits") << "1FFFFFFFFFFFFFFFF" << qint64(0);
    }

    void hexToInt64()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(HexToInt64(text), expected);
        QCOMPARE(HexToDecimalText(text), QString::number(expected));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("color");
        QTest::newRow("red") << "FF0000" << 255;
        QTest::newRow("green with dollar") << "$00FF00" << 65280;
        QTest::newRow("blue lower case") << "0000ff" << 16711680;
        // The byte order is reversed: red 12 is the lowest byte and blue 56 the highest of the
        // three, so "123456" becomes 0x563412.
        QTest::newRow("mixed") << "123456" << 0x563412;
        QTest::newRow("white") << "FFFFFF" << 0xFFFFFF;
        QTest::newRow("not hex") << "GG0000" << -1;
        QTest::newRow("too short") << "FF00" << -1;
        // Exactly six digits are needed after the optional "$"; eight are refused, not cut.
        QTest::newRow("too long") << "FF000000" << -1;
        QTest::newRow("two dollars") << "$$FF0000" << -1;
        QTest::newRow("trailing blank") << "FF0000 " << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void colours()
    {
        QFETCH(QString, text);
        QFETCH(int, color);
        QCOMPARE(HexToColor(text), color);
        // Three different markers, so that the last check can see a failed parse writing to, or
        // swapping, any of them.
        int r = 7, g = 8, b = 9;
        QCOMPARE(ParseHexRgb(text, r, g, b), color >= 0);
        if (color >= 0) {
            QCOMPARE(r + 256 * g + 65536 * b, color);
            // ColorToHex writes capitals and no "$", so "$00FF00" must come back as "00FF00" and
            // "0000ff" as "0000FF".
            QCOMPARE(ColorToHex(color), text.mid(text.startsWith('$') ? 1 : 0).toUpper());
        } else {
            QCOMPARE(QList<int>({r, g, b}), QList<int>({7, 8, 9}));
        }
    }

    void colorToHexUsesTheLowThreeBytes()
    {
        QCOMPARE(ColorToHex(0), QStringLiteral("000000"));
        QCOMPARE(ColorToHex(255), QStringLiteral("FF0000"));
        // A system colour carries a marker in its high byte.
        QCOMPARE(ColorToHex(int(0xFF000005u)), QStringLiteral("050000"));
        // -1 is also what HexToColor returns for an invalid text. Passed on unchecked, it would
        // turn into white.
        QCOMPARE(ColorToHex(-1), QStringLiteral("FFFFFF"));
    }
};

QTEST_GUILESS_MAIN(TestDateText)
#include "test_datetext.moc"
