/*
 * Converts between calendar parts, QDateTime and day-count doubles, and supplies the current time
 * through a clock that can be set. Every decoding function goes through split, which turns the
 * double into a whole day and the milliseconds of that day; QDate's Julian day numbers then link
 * the day to the calendar. The clock's set time and step sit in function-local statics guarded by
 * one mutex, and while the set time is valid, readings come from it instead of the system.
 */
#include "datetimevalue.h"

#include <QMutex>
#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 86400000;

qint64 epochJulian()
{
    static const qint64 j = QDate(1899, 12, 30).toJulianDay();
    return j;
}

// Splits a value into whole days and milliseconds of the day, rounding to the
// millisecond so that 23:59:59.9999 does not read as 23:59:59.999 of a day that
// is then shown with the next day's date.
void split(TDateTime value, qint64& days, qint64& ms)
{
    // NaN and infinities read as midnight of day 0, since llround has no usable result for them.
    if (!std::isfinite(value)) {
        days = 0;
        ms = 0;
        return;
    }
    if (value >= 0) {
        // Rounding the whole value lets the carry reach the day: 1.9999999999 becomes 172800000
        // ms, so day 2 and 0 ms.
        const qint64 total = std::llround(value * kMsPerDay);
        days = total / kMsPerDay;
        ms = total % kMsPerDay;
    } else {
        // Before the epoch the whole part counts days back and the fraction is
        // still the time of day.
        days = static_cast<qint64>(std::trunc(value));
        // For example, -1.25 gives day -1 and 21600000 ms, which is 06:00. A fraction that rounds
        // up to a full day moves one day further back, to midnight.
        ms = std::llround(std::fabs(value - std::trunc(value)) * kMsPerDay);
        if (ms >= kMsPerDay) {
            ms -= kMsPerDay;
            --days;
        }
    }
}

QMutex& clockLock()
{
    static QMutex m;
    return m;
}

QDateTime& fixedTime()
{
    static QDateTime t;
    return t;
}

// How far a set clock moves on at each reading (0: it stands still).
qint64& stepMs()
{
    static qint64 ms = 0;
    return ms;
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    out = static_cast<double>(d.toJulianDay() - epochJulian());
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0
        || msec > 999)
        return false;
    out = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMsPerDay;
    return true;
}

// The valid date 1899-12-30 also encodes as 0, so a caller that must tell it from an invalid date
// needs TryEncodeDate.
TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime v = 0;
    return TryEncodeDate(year, month, day, v) ? v : 0.0;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime v = 0;
    return TryEncodeTime(hour, minute, second, msec, v) ? v : 0.0;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    qint64 days = 0, ms = 0;
    split(value, days, ms);
    const QDate d = QDate::fromJulianDay(days + epochJulian());
    year = d.year();
    month = d.month();
    day = d.day();
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    qint64 days = 0, ms = 0;
    split(value, days, ms);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime value)
{
    qint64 days = 0, ms = 0;
    split(value, days, ms);
    // Qt counts Monday as 1 and Sunday as 7. The remainder turns Sunday into 0, so adding 1 gives
    // Sunday 1, Monday 2 and Saturday 7.
    return QDate::fromJulianDay(days + epochJulian()).dayOfWeek() % 7 + 1;
}

TDateTime DateOf(TDateTime value)
{
    qint64 days = 0, ms = 0;
    split(value, days, ms);
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value)
{
    qint64 days = 0, ms = 0;
    split(value, days, ms);
    return static_cast<double>(ms) / kMsPerDay;
}

TDateTime ToDateTimeValue(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0.0;
    const QTime t = dt.time();
    return static_cast<double>(dt.date().toJulianDay() - epochJulian()) + t.msecsSinceStartOfDay() / double(kMsPerDay);
}

QDateTime FromDateTimeValue(TDateTime value)
{
    qint64 days = 0, ms = 0;
    split(value, days, ms);
    return QDateTime(QDate::fromJulianDay(days + epochJulian()), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

namespace Clock {

QDateTime currentDateTime()
{
    {
        // Reading and advancing under one lock keeps two threads from getting the same step of a
        // ticking clock.
        QMutexLocker guard(&clockLock());
        if (fixedTime().isValid()) {
            const QDateTime read = fixedTime();
            fixedTime() = read.addMSecs(stepMs());
            return read;
        }
    }
    return QDateTime::currentDateTime();
}

TDateTime now() { return ToDateTimeValue(currentDateTime()); }

TDateTime today() { return DateOf(now()); }

void setFixed(const QDateTime& fixed)
{
    // No lock is taken here: setTicking locks the same non-recursive mutex, and locking it twice
    // would hang.
    setTicking(fixed, 0);
}

void setTicking(const QDateTime& first, qint64 msPerReading)
{
    QMutexLocker guard(&clockLock());
    fixedTime() = first;
    stepMs() = msPerReading;
}

void reset() { setFixed(QDateTime()); }

} // namespace Clock
