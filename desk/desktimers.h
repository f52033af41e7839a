#pragma once
// The main window's timers as plain computations: the idle countdown's step,
// the hourly timer's aim and the move of a handled external import file.
// The window (desk/ui/form1_timers.cpp) only applies what these answer.
#include <QDateTime>
#include <QString>

// One second of the idle countdown. seconds: "Updatera databas" (0 or less:
// the countdown is off and nothing changes). While another form than the
// main window is active the count stands still and the label is hidden.
struct IdleStep {
    int tag = 0;               // the count after this second
    int remaining = 0;         // what the label shows
    bool labelVisible = false;
    bool due = false;          // the countdown ended: run the idle jobs now
};
IdleStep IdleCountdownStep(int tag, int seconds, bool mainWindowActive);

// The milliseconds from now to the next full hour of local time (the next
// midnight from 23:00 on), plus 10 and the workstation's spread. Measured on
// the real time line, so the hour that a daylight-saving change skips or
// repeats is no hour of its own: at 01:30 on the spring change day the next
// full hour is 03:00, half an hour away, and at the first 02:30 of the autumn
// change day it is the second 02:00. An invalid now answers previousMs.
qint64 HourTimerInterval(const QDateTime& now, qint64 spreadMs, qint64 previousMs);

// How far past the full hour this workstation starts its hourly jobs, from
// its computer name: the same name always gives the same spread, and the
// desks sharing a database do not all reach for the job lease at once.
// Below kHourSpreadMs.
inline constexpr qint64 kHourSpreadMs = 60 * 1000;
qint64 HourTimerSpread(const QString& computerName);

// Moves fileName of the external folder into its subfolder "done" (made when
// missing), replacing a file of that name there. Nothing for an empty name;
// false without a folder, for a name with a path in it, and when the file
// could not be moved (it then stays where it was).
bool MoveExternalFileToDone(const QString& folder, const QString& fileName);
