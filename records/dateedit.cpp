/*
 * Helps the user fill in and step through a date text, working on a state of text, selection and
 * typed characters. KeyDown takes the space and arrow keys: the caret's position picks year,
 * month, day or time, which is then selected or stepped, with carries running from the hour up to
 * the year. Changed looks at the text after an edit: a first character becomes today's date with
 * that character as the day, and further digits move on to month and year. Enter resets the typing
 * state that Changed builds up. The part positions assume the layout yyyy-mm-dd hh:mm.
 */
#include "records/dateedit.h"

#include <QDate>

#include <algorithm>

#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/text.h"

// The start is bounded first because the room for the length depends on it: on the 10 characters
// of "2024-05-17", select(11, 5) ends as start 10, length 0. The text must therefore be set before
// the selection.
void DateEditState::select(int start, int length)
{
    selStart = qBound(0, start, int(text.size()));
    selLength = qBound(0, length, int(text.size()) - selStart);
}

namespace DateEdit {

namespace {

constexpr int kYear = 0, kMonth = 5, kDay = 8, kTime = 11;

// Selects the last two digits, "24" in "2024", so typing over them keeps the century.
void selectYear(DateEditState& s) { s.select(2, 2); }
void selectMonth(DateEditState& s) { s.select(kMonth, 2); }
void selectDay(DateEditState& s) { s.select(kDay, 2); }
void selectTimeToEnd(DateEditState& s) { s.select(kTime, int(s.text.size()) - kTime); }
void selectTimeAfterSpace(DateEditState& s)
{
    const qsizetype space = s.text.indexOf(QLatin1Char(' '));
    s.select(int(space + 1), 5);
}

// Fails without touching value when the text is too short or the part isn't a number, so callers
// can leave odd text alone.
bool partInt(const QString& text, int at, int width, int& value)
{
    const QString part = text.mid(at, width);
    if (part.size() != width || !IsIntegerText(part))
        return false;
    value = part.toInt();
    return true;
}

// Pads with zeros, 9 becoming "09", so that the parts after it keep their fixed positions.
void writePart(DateEditState& s, int at, int width, int value)
{
    const QString part = PadLeft(width, QString::number(value), true, QLatin1Char('0'));
    s.text.replace(at, width, part);
}

// Counts from the first of the month, so adding months can't run into a short month: "2024-03-31"
// with -1 gives 29. Unreadable or invalid dates give 31, which leaves a day up to 31 unclamped.
int daysInMonthOf(const QString& text, int monthDelta = 0)
{
    int year = 0, month = 0;
    if (!partInt(text, kYear, 4, year) || !partInt(text, kMonth, 2, month))
        return 31;
    QDate first(year, qBound(1, month, 12), 1);
    first = first.addMonths(monthDelta);
    return first.isValid() ? first.daysInMonth() : 31;
}

// Pulls the day back after a year or month step: 2024-02-29 stepped to 2025 becomes 2025-02-28.
void clampDay(DateEditState& s)
{
    int day = 0;
    if (!partInt(s.text, kDay, 2, day))
        return;
    const int length = daysInMonthOf(s.text.left(8) + QStringLiteral("01"));
    if (day <= length)
        return;
    const QString oldDate = s.text.left(10);
    QString newDate = oldDate;
    newDate.replace(kDay, 2, PadLeft(2, QString::number(length), true, QLatin1Char('0')));
    const qsizetype at = s.text.indexOf(oldDate);
    if (at >= 0)
        s.text.replace(at, oldDate.size(), newDate);
}

void stepYear(DateEditState& s, int d)
{
    int year = 0;
    if (partInt(s.text, kYear, 4, year))
        writePart(s, kYear, 4, year + d);
    clampDay(s);
}

void stepMonth(DateEditState& s, int d)
{
    int month = 0;
    if (!partInt(s.text, kMonth, 2, month))
        return;
    const int m = month + d;
    if (m >= 1 && m <= 12) {
        writePart(s, kMonth, 2, m);
    } else if (m >= 13) {
        // December plus one gives 13, written as 01 before the year goes up.
        writePart(s, kMonth, 2, m - 12);
        stepYear(s, 1);
    } else {
        writePart(s, kMonth, 2, m + 12);
        stepYear(s, -1);
    }
    clampDay(s);
}

void stepDay(DateEditState& s, int d)
{
    int day = 0;
    if (!partInt(s.text, kDay, 2, day))
        return;
    const int n = daysInMonthOf(s.text);
    if (day + d > n) {
        // The small day is written before the month moves, so the clamp in stepMonth has nothing
        // to cut: 2024-01-31 plus one becomes 01, then 2024-02-01.
        writePart(s, kDay, 2, day + d - n);
        stepMonth(s, 1);
    } else if (day + d > 0) {
        writePart(s, kDay, 2, day + d);
    } else {
        // The previous month's length must be read while the text still shows the current month:
        // 2024-03-01 minus one gives 0 + 29, and stepMonth then makes it 2024-02-29.
        writePart(s, kDay, 2, day + d + daysInMonthOf(s.text, -1));
        stepMonth(s, -1);
        s.clearSelection();
    }
    clampDay(s);
}

bool stepHour(DateEditState& s, int d)
{
    int hour = 0;
    if (!partInt(s.text, 11, 2, hour))
        return false;
    const int h = hour + d;
    if (h < 0) {
        // Hour 0 minus one wraps to 23 and takes a day off; above, 24 wraps to 0 and adds one.
        writePart(s, 11, 2, h + 24);
        stepDay(s, -1);
    } else if (h <= 23) {
        writePart(s, 11, 2, h);
    } else {
        writePart(s, 11, 2, h - 24);
        stepDay(s, 1);
    }
    return true;
}

// The stepped part is selected again afterwards, so repeated presses keep changing the same part.
void step(DateEditState& s, int d)
{
    const int caret = s.caret();
    s.clearSelection();
    if (caret >= kTime) {
        if (stepHour(s, d))
            selectTimeToEnd(s);
    } else if (caret >= kDay) {
        int day = 0;
        if (!partInt(s.text, kDay, 2, day))
            return;
        stepDay(s, d);
        selectDay(s);
    } else if (caret >= kMonth) {
        stepMonth(s, d);
        selectMonth(s);
    } else {
        stepYear(s, d);
        selectYear(s);
    }
}

// Removes one space from the first double space, as when a time is appended to a date that already
// ended in a blank.
QString singleSpaced(QString text)
{
    const qsizetype at = text.indexOf(QStringLiteral("  "));
    if (at >= 0)
        text.remove(at, 1);
    return text.trimmed();
}

// The digits the aid places: two each of the day, the month and the year.
constexpr int kAidDigits = 6;

int digitCount(const QString& text)
{
    return int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }));
}

bool keyDown(DateEditState& state, int key, const QString& ownFormat)
{
    if (!ownFormat.isEmpty()) {
        if (key != VkSpace || !state.text.isEmpty())
            return false;
        state.text = FormatDateTimeSafe(ownFormat, Clock::now());
        state.select(int(state.text.size()), 0);
        return true;
    }
    const QString trimmed = state.text.trimmed();
    // Text that doesn't start with a date in this form gets no help, and its keys are left to the
    // caller; empty text passes so that space can fill in today.
    if (!trimmed.isEmpty() && !IsDateInFormat(trimmed.left(10), QStringLiteral("yyyy-mm-dd")))
        return false;
    if (key != VkSpace && key != VkLeft && key != VkUp && key != VkRight && key != VkDown)
        return false;
    if (key == VkSpace) {
        if (state.text.isEmpty()) {
            state.text = IsoDate(Clock::today());
            selectDay(state);
        } else if (!TimePartOf(state.text).isEmpty() && TimePartOf(state.text) != QStringLiteral("-1")) {
            // "yyyy-mm-dd hh:mm" is 16 characters, so a longer text may hold a doubled space that
            // would put the time off position 11.
            if (state.text.size() > 16)
                state.text = singleSpaced(state.text);
            selectTimeToEnd(state);
        } else {
            state.text = singleSpaced(state.text + QLatin1Char(' ') + CurrentTimeText());
            selectTimeToEnd(state);
        }
        return true;
    }
    // The arrow keys count as handled here although nothing changes.
    if (!HasValidDatePart(state.text))
        return true;
    const int caret = state.caret();
    const bool hasSpace = state.text.contains(QLatin1Char(' '));
    // Left and right go round in a circle through year, month, day and time; without a space in
    // the text the time is passed over.
    switch (key) {
    case VkLeft:
        if (caret >= kTime)
            selectDay(state);
        else if (caret >= kDay)
            selectMonth(state);
        else if (caret >= kMonth)
            selectYear(state);
        else if (hasSpace)
            selectTimeAfterSpace(state);
        else
            selectDay(state);
        break;
    case VkRight:
        if (caret >= kTime)
            selectYear(state);
        else if (caret >= kDay) {
            if (hasSpace)
                selectTimeAfterSpace(state);
            else
                selectYear(state);
        } else if (caret >= kMonth)
            selectDay(state);
        else
            selectMonth(state);
        break;
    case VkUp:
        step(state, 1);
        break;
    case VkDown:
        step(state, -1);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

bool HasValidDatePart(const QString& text)
{
    return IsLocaleDateText(NormalizeDateSeparators(DatePartOf(text)));
}

void Enter(DateEditState& state)
{
    state.typed.clear();
    state.asTyped = false;
    if (HasValidDatePart(state.text))
        selectDay(state);
}

// Space is a command in KeyDown, so its character shouldn't end up in the text as well.
bool SwallowsKeyPress(QChar key)
{
    return key == QLatin1Char(' ');
}

bool KeyDown(DateEditState& state, int key, const QString& ownFormat)
{
    const bool handled = keyDown(state, key, ownFormat);
    if (handled) // the user works the aid's own keys: nothing typed to give way to
        state.typed.clear();
    return handled;
}

void Changed(DateEditState& state, QChar typed)
{
    if (state.text.isEmpty()) {
        state.typed.clear();
        state.asTyped = false;
        return;
    }
    if (state.text.size() == 1) {
        state.typed = state.text;
        state.asTyped = false;
        state.text = IsoDate(Clock::today());
        // One character replaces the two of the day: with today 2024-05-17, typing 2 gives
        // "2024-05-2" and the caret at the end, ready for the second digit.
        state.text.replace(kDay, 2, state.typed);
        state.select(kDay + 1, 0);
        return;
    }
    if (!state.typed.isEmpty()) {
        if (typed.isNull()) {
            state.typed.clear();
        } else {
            state.typed += typed;
            // Typing 230524 fits the aid as day, month and year. A seventh digit or a non-digit
            // shows that something else is meant, so the characters typed so far replace the
            // made-up date.
            if (!typed.isDigit() || digitCount(state.typed) > kAidDigits) {
                state.text = state.typed;
                state.select(int(state.text.size()), 0);
                state.typed.clear();
                state.asTyped = true;
                return;
            }
        }
    }
    // Once the text stands as typed, the jumps below stay off until the box is emptied, started
    // afresh or entered again.
    if (state.asTyped)
        return;
    if (state.caret() > 0 && HasValidDatePart(state.text)) {
        // Caret 10 means the day is complete and 7 the month, so the next part is selected and the
        // next digits overwrite it.
        if (state.caret() == 10)
            selectMonth(state);
        else if (state.caret() == 7)
            selectYear(state);
    }
}

} // namespace DateEdit
