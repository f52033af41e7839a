#pragma once
// What a check-in or check-out writes with it, in its transaction: the log
// row, the export lines and the alert mails (the last two as follow-ups,
// desk/deskfollowups.h, when the database has their table), and the
// workers that carry the follow-ups out afterwards on connections of their
// own: one for the export lines, one for the mail, so that a slow mail
// server never holds a line back.
#include <QString>
#include <QStringList>

#include "notify/alertengine.h"

class Dataset;
class RoadServices;

// The alert engine's messages become mail follow-ups of the visit.
class FollowUpAlertHooks : public AlertHooks {
public:
    MailTaken takeMail(const QString& subject, const QString& body, const QString& params, qint64 idVisit) override;
};

namespace VisitEventWrites {

// Each step is noted in followUps ("log 22", "export 3", "alert 4",
// "alert 4 held back", or "... failed: reason"); a failure also goes to
// the opt-in log.
void Note(QStringList& followUps, const QString& what, bool ok, const QString& error);
// False only when the row could not be written to a database that has the
// table (a missing visit or log table leaves the note alone).
bool WriteLog(QStringList& followUps, int event, const QString& record);
void ExportEvent(RoadServices& road, QStringList& followUps, int kind, const QString& record);
void Alert(RoadServices& road, QStringList& followUps, int kind, const QString& record, bool heldBack);

struct Steps {
    bool recipientAlert = true;
    bool visitorAlert = true;
    bool heldBack = false; // "Checka in utan att avisera mottagare"
    QString checkOutTime;  // empty: now
};
// The check-in or check-out of the current row and, in its transaction, its
// log row, export lines and alerts; record receives the visit as it was
// checked in or out (also when the check-out moved it out of the rows).
// False, with nothing changed, when the row did not change or what goes
// with it could not be written.
bool CheckIn(Dataset& rows, RoadServices& road, const Steps& steps, QStringList& followUps, QString* record);
bool CheckOut(Dataset& rows, RoadServices& road, const Steps& steps, QStringList& followUps, QString* record);

} // namespace VisitEventWrites

namespace FollowUpWorkers {
// Starts the two workers on connections cloned from the desk's.
void Start();
void Stop();
void Wake();
// Until neither finds anything due; false when the time ran out.
bool WaitIdle(int timeoutMs);
} // namespace FollowUpWorkers
