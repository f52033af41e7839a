#pragma once
// Two idle jobs over booked visits (status "1") whose start "GiltFrom" falls
// inside the next minutes: the visitor's reminder (the "NewVisit" alert, at
// most once a day; the sent alert leaves "Alert visitor: <date>" in the
// visit's note) and the automatic check-in, with the alerts and log row a
// manual check-in has. Each has a counting mode so that the idle job first
// asks whether there is anything to do.
//
// Every workstation runs these jobs on the shared database, so each visit is
// claimed before it is done: a row of AlertClaim keyed by the job, the visit
// and the day (or the booked start) that only one workstation can insert. A
// workstation that loses the claim leaves the visit to the winner; a
// reminder whose messages could not be started gives its claim back so that
// the next run tries again.
//
// User-interface thread, the data module's connection; the messages go out
// on the mail workers.
#include <QSqlDatabase>
#include <QString>

class Dataset;

struct ReminderWindows {
    int autoReminderMin = -1; // "AutoReminderMin"; negative: reminders off
    int autoCheckinMin = -1;  // "AutoCheckinMin"; negative: automatic check-in off
};
ReminderWindows CurrentReminderWindows();
void SetReminderWindows(const ReminderWindows& windows);
// Reads both from the ini file's section "Inställningar".
void LoadReminderWindows();

// What an automatic check-in asks of the desk besides the row and the log:
// the event export entry and the access-control check-in event.
class AutoCheckInHooks {
public:
    virtual ~AutoCheckInHooks() = default;
    virtual void visitCheckedIn(const Dataset& visit) { Q_UNUSED(visit) }
};
AutoCheckInHooks* InstallAutoCheckInHooks(AutoCheckInHooks* hooks);

// Count mode (send false): the visits due a reminder; send mode: the visits
// the alert ran for. -1 when the job is off, unconfigured or the query
// failed. The test mode looks 60 minutes ahead whatever the setting and
// shows the result and the query.
int SendVisitorReminders(bool send, bool test);
// Count mode: the visits due; run mode: the visits checked in. -1 when off
// or the query failed.
int AutoCheckInBooked(bool checkIn);

// The claim itself: true when this workstation inserted the key now.
bool ClaimJobItem(const QSqlDatabase& db, const QString& key);
void ReleaseJobItem(const QSqlDatabase& db, const QString& key);
