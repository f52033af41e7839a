#pragma once
// Dates, times, hexadecimal numbers and colours as texts.
//
// Visit times travel as "yyyy-mm-dd hh:nn" and are compared as text; day
// filters match the "yyyy-mm-dd" prefix. The readers are tolerant on purpose
// (fixed forms, the workstation's regional settings, caller patterns) and never
// fail loudly: a text they cannot read gives 0, which means "no date"
// everywhere, and a real date is a value above 0.
#include <QString>
#include <QtGlobal>

#include "datetimevalue.h"

// --- writing -------------------------------------------------------------

QString IsoDate(TDateTime date); // "yyyy-mm-dd"
QString IsoDateTime(TDateTime date); // "yyyy-mm-dd hh:nn:ss"
// The date, a blank and the time in the regional short time format.
QString IsoDateShortTime(TDateTime date);
// "yyyy-mm-dd hh:nn:ss" less ":ss" when the seconds are 0 and less the whole
// time when it is midnight.
QString IsoDateTimeCompact(TDateTime date);
QString CurrentTimeText(); // "hh:nn" of Clock::now()
// The date in the stored pattern language; empty when the format cannot be applied.
QString FormatDateTimeSafe(const QString& format, TDateTime date);

// --- reading -------------------------------------------------------------

// The fixed forms "yyyy-mm-dd", "yyyy-mm-dd hh:nn" and "yyyy-mm-dd hh:nn:ss";
// the characters between the fields are not checked. A form with an empty or
// non-numeric field falls back to the regional reading. 0 when unreadable.
TDateTime ParseIsoDateTime(const QString& text);
// Pattern tokens DD MM DDD DDDD MMM MMMM YY YYY YYYY HH NN SS ZZ ZZZ AP AM AMP
// AMPM (any case); other pattern characters skip one character of the text.
// Two-digit years below 50 are this century, the others the century before.
TDateTime ParseDateByPattern(const QString& pattern, const QString& text);
// ParseDateByPattern when a pattern is given, else ParseIsoDateTime.
TDateTime ParseDateText(const QString& text, const QString& pattern);
bool IsDateInFormat(const QString& text, const QString& pattern);
// The text as a regional date-time; with tryOtherForms also the fixed forms,
// "MM/DD/YYYY" and "DD/MM/YYYY". date is only written on success.
bool TryTextToDateTime(const QString& text, TDateTime& date, bool tryOtherForms);
bool IsDateTimeText(const QString& text);
QString NormalizeDateSeparators(const QString& text); // "-" and "/" become the regional separator
// True when the text has the exact shape of today's date written in the
// regional short date format (digits between the separators) and reads as a date.
bool IsLocaleDateText(const QString& text);
TDateTime TextToDate(const QString& text);
TDateTime VarTextToDateTime(const QString& text);
QString DatePartOf(const QString& text); // up to the first blank
QString TimePartOf(const QString& text); // after the first blank; "-1" when there is none
int YearOfDate(TDateTime date);
bool TryEncodeDateTimeParts(int year, int month, int day, int hour, int minute, int second,
                            int millisecond, TDateTime& date);

// --- numbers and colours -------------------------------------------------

// Hexadecimal digits with an optional leading "$"; 0 for an empty text, any
// other character, or more digits than 64 bits hold.
qint64 HexToInt64(const QString& text);
QString HexToDecimalText(const QString& text);
// "RRGGBB" (either case, optional "$"); the bytes are only written on success.
bool ParseHexRgb(const QString& text, int& red, int& green, int& blue);
// Windows colour value (red in the lowest byte); -1 for an invalid colour text.
int HexToColor(const QString& text);
QString ColorToHex(int color); // "RRGGBB" in upper case
