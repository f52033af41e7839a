#pragma once
// Date-time values as the stored data knows them: days since 1899-12-30 with
// the time of day as the fraction; 0 means "no date".
#include <QDateTime>

using TDateTime = double;

constexpr TDateTime kNoDate = 0.0;

bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
TDateTime EncodeDate(int year, int month, int day); // 0 when invalid
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
// Day of week 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

TDateTime ToDateTimeValue(const QDateTime& dt); // local time, no zone shift
QDateTime FromDateTimeValue(TDateTime value);

// The one clock of the program: tests set it.
namespace Clock {
QDateTime currentDateTime();
TDateTime now();
TDateTime today();
void setFixed(const QDateTime& fixed); // invalid QDateTime returns to the real clock
// A set clock that moves on by msPerReading after each reading: one action
// that reads it twice sees two times, as it would at a turn of the day.
void setTicking(const QDateTime& first, qint64 msPerReading);
void reset();
} // namespace Clock
