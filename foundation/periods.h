#pragma once
// Week numbers, periods and month arithmetic of the date and period pickers
// (the dialogs are in foundation/ui/datepickers.h).
//
// Weeks start on Monday and week 1 begins on the year's first Monday; the days
// of January before it belong to the last week of the year before. This is
// not ISO 8601: the stored week texts and period filters were made this way.
//
// Periods travel as two ISO dates "yyyy-mm-dd"; a period text joins them
// with " - ". Pure functions apart from reading the clock and the regional
// settings.
#include <QChar>
#include <QString>

#include "datetimevalue.h"

// --- calendar ------------------------------------------------------------

int DateYear(TDateTime date);
int DateMonth(TDateTime date);
bool IsLeapYearOf(int year); // Gregorian rule
int DaysInMonthOf(int year, int month); // 0 for a month outside 1..12
int DaysInMonthOfDate(TDateTime date);
bool IsAllDigits(const QString& text); // true for an empty text
// The shape of today's date written in the regional short date format: the
// same length, the date separator at the same two places, digits between.
// A shape test only: "2024-13-45" passes in Swedish settings.
bool IsShortDateText(const QString& text);

// --- weeks ---------------------------------------------------------------

// The day of January of the year's first Monday, 1..7.
int FirstMondayOfYear(int year);
int WeeksInYear(int year); // 52 or 53
// The distance to the first Monday is rounded to whole days, halves to even,
// so a time of day past noon on a Sunday already counts as the next week.
int WeekNumber(TDateTime date);
TDateTime WeekStartDate(int year, int week); // the Monday
// The Monday on or before the date (time of day dropped).
TDateTime MondayOfWeek(TDateTime date);

// --- month and day arithmetic ---------------------------------------------

// The date count months later (time of day kept); a day the month lacks
// becomes its last day. False when the result leaves the years 1..9999.
bool TryAddMonthsToDate(TDateTime date, qint64 count, TDateTime& result);
// The result is written as the regional short date; date 0 means today. The
// text is left unchanged (and false returned) when the result leaves the calendar.
bool AddMonthsText(int count, QString& text, TDateTime date);
bool AddDaysText(int count, QString& text, TDateTime date);

// --- clock texts of the date dialog ----------------------------------------

// Only the digits of the clock text count: 1-2 digits are the hour, 3-4 the
// hour and the last two the minutes and, withSeconds, 5-6 the hour, minutes
// and the last two the seconds; hours wrap at 24, minutes and seconds at 60.
// False (no time) for any other digit count.
bool ClockTextToTime(const QString& clockText, bool withSeconds, TDateTime& time);

// A start text "date[ clock]" of the date dialog: the part before the first
// blank is the date, the part after it the clock text. An empty text is now.
// The tolerant reading tries the regional reader, the ISO form and
// "MM/DD/YYYY" and ends at day 0 of the date scale when all fail.
TDateTime ReadStartDateTolerant(const QString& text, QString& clockText);
// The strict reading takes the regional reader only; false and the reader's
// error when it rejects the date part.
bool ReadStartDateStrict(const QString& text, TDateTime& date, QString& clockText, QString* error);
// The text a date-time choice is handed back as: with a format, the value in
// that format (a format that cannot be applied falls back to the plain texts);
// without, the regional date and time when a time was read, else the short date.
QString PickedDateTimeText(TDateTime value, bool timeRead, const QString& format);

// --- length choices ---------------------------------------------------------

// An entry of the length-choice list: the digits of the entry are the count
// and its last character the unit, "d" days, "m" months, "y" years (any case).
// False for a count of 0 or an unknown unit.
bool ParseLengthChoice(const QString& entry, int& count, QChar& unit);
QString LengthChoiceCaption(const QString& entry); // "1 dag", "3 månader"; empty when invalid
TDateTime LengthChoiceTarget(const QString& entry, TDateTime today); // 0 when invalid

// --- periods -----------------------------------------------------------------

enum class PeriodPage { Interval = 0, Year = 1, Month = 2, Week = 3, Day = 4 };

// The texts of the period dialog's pages and the page shown.
struct PeriodTexts {
    PeriodPage page = PeriodPage::Year;
    QString from; // Intervall
    QString to;
    QString year; // År, "yyyy"
    QString month; // Månad, "yyyy-mm"
    QString week; // Vecka, "yyyy-ww"
    QString day; // Dag, "yyyy-mm-dd"
};

// The pages filled from today and the page that shows the given period best:
// a whole year, a whole month, a week from a Monday to the next Monday, one
// day, or else the interval; two empty texts open on the year.
PeriodTexts PeriodTextsFor(const QString& from, const QString& to, TDateTime today);
// The period of the given page as two ISO dates; false and a conversion error
// for a malformed year, month or week text.
bool PeriodOfPage(const PeriodTexts& texts, PeriodPage page, QString& from, QString& to, QString* error);

// "2024-05" or "2024-19": two integers around "-"; false and a conversion error otherwise.
bool ParseYearAndPart(const QString& text, int& year, int& part, QString* error);
QString YearAndPartText(int year, int part); // "2024-05"

// A period text "from - to" split at its first " - "; without one, both parts are empty.
void SplitPeriodText(const QString& text, QString& from, QString& to);
QString JoinPeriodText(const QString& from, const QString& to);
