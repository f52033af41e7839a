/*
 * Writes what belongs to a check-in or check-out while the visit itself is being changed, and runs
 * the background workers that deliver what was queued. CheckIn and CheckOut pass a callback to the
 * data layer; it goes through writeAll, whose failure refuses the whole change. The workers are
 * woken only after the change went through. Start, Stop, Wake and WaitIdle share the two worker
 * pointers, and with no workers Wake does nothing and WaitIdle is true at once.
 */
#include "desk/ui/followupwiring.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/followups.h"
#include "data/visitlog.h"
#include "data/visitrows.h"
#include "data/visitstatus.h"
#include "desk/deskfollowups.h"
#include "desk/loginstate.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/visitroad.h"
#include "foundation/datetimevalue.h"
#include "foundation/logfile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "notify/mailqueue.h"
#include "reports/eventexport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

AlertHooks::MailTaken FollowUpAlertHooks::takeMail(const QString& subject, const QString& body, const QString& params,
                                                   qint64 idVisit)
{
    // NotTaken says that nothing was tried here; Failed, further down, says that the write was
    // tried and went wrong.
    if (!DeskFollowUps::Durable())
        return MailTaken::NotTaken;
    QString why;
    if (DeskFollowUps::Add(FollowUpKind::Mail, idVisit, MailFollowUpPayload(subject, body, params), false, &why))
        return MailTaken::Queued;
    WriteLogLine(QStringLiteral("SendAlert: the message could not be written: ") + why);
    return MailTaken::Failed;
}

namespace VisitEventWrites {

void Note(QStringList& followUps, const QString& what, bool ok, const QString& error)
{
    if (ok) {
        followUps << what;
        return;
    }
    const QString line = what + QStringLiteral(" failed: ") + error;
    followUps << line;
    WriteLogLine(line);
}

bool WriteLog(QStringList& followUps, int event, const QString& record)
{
    // The visit as it stands now: a check-out may have moved it.
    Dataset row;
    if (!OpenVisitRowOf(&row, record)) {
        Note(followUps, QStringLiteral("log %1").arg(event), false, QStringLiteral("no database"));
        // Counts as written, so writeAll goes on and the visit's change stands; only the note
        // tells of it.
        return true;
    }
    // The leading colons name the data layer's function, not the one being defined here.
    const bool written = ::WriteLog(event, &row);
    Note(followUps, QStringLiteral("log %1").arg(event), written, QStringLiteral("the log row could not be written"));
    return written;
}

void ExportEvent(RoadServices& road, QStringList& followUps, int kind, const QString& record)
{
    QString error;
    const bool ok = road.ExportVisitEvent(kind, record, CurrentLogin().userName, &error);
    Note(followUps, QStringLiteral("export %1").arg(kind), ok, error);
}

void Alert(RoadServices& road, QStringList& followUps, int kind, const QString& record, bool heldBack)
{
    // A check-in whose recipient alert was cleared sends no alert at all.
    if (heldBack) {
        followUps << QStringLiteral("alert %1 held back").arg(kind);
        return;
    }
    QString result;
    const bool ok = road.SendAlert(kind, record, &result);
    Note(followUps, QStringLiteral("alert %1").arg(kind), ok, result);
}

namespace {

// The writes of one event; the notes of writes that were rolled back go.
bool writeAll(RoadServices& road, QStringList& followUps, int logEvent, const QString& record, int recipientAlert, int visitorAlert,
              const Steps& steps, QString* error)
{
    // Notes past this mark belong to this event and are cut off again if it is refused.
    const qsizetype mark = followUps.size();
    // Empties what an earlier event may have left, so that an old failure cannot refuse this one.
    DeskFollowUps::TakeWriteFailure();
    bool ok = WriteLog(followUps, logEvent, record);
    if (ok) {
        ExportEvent(road, followUps, 3, record);
        if (steps.recipientAlert)
            Alert(road, followUps, recipientAlert, record, steps.heldBack);
        if (steps.visitorAlert)
            Alert(road, followUps, visitorAlert, record, steps.heldBack);
    }
    // ExportEvent and Alert return nothing, so a follow-up of theirs that could not be written is
    // seen only here. A step that failed without leaving a write failure keeps its note and does
    // not undo the visit.
    QString failure = DeskFollowUps::TakeWriteFailure();
    if (!ok && failure.isEmpty())
        failure = QStringLiteral("The log row could not be written");
    if (failure.isEmpty())
        return true;
    followUps.erase(followUps.begin() + mark, followUps.end());
    *error = failure;
    return false;
}

} // namespace

bool CheckIn(Dataset& rows, RoadServices& road, const Steps& steps, QStringList& followUps, QString* record)
{
    // The record is read inside the callback, so it shows the row as it stands during the check-in
    // and not as it was before the call.
    const auto writes = [&](QString* error) {
        *record = CurrentRowRecord(&rows);
        return writeAll(road, followUps, kLogCheckIn, *record, 1, 22, steps, error);
    };
    if (!CheckInVisit(rows, writes)) {
        // No row to check in is the one refusal nobody else tells the user of.
        if (!rows.isActive() || rows.isEmpty())
            MsgBoxEx(QStringLiteral("Fel 300"), MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL, 0);
        return false;
    }
    // The workers read on connections of their own, so waking them from within the callback could
    // have them look before the new follow-ups can be seen.
    DeskFollowUps::Wake();
    return true;
}

bool CheckOut(Dataset& rows, RoadServices& road, const Steps& steps, QStringList& followUps, QString* record)
{
    if (!rows.isActive() || rows.isEmpty())
        return false;
    // Taken beforehand, because the check-out may move the visit out of these rows.
    const QString before = CurrentRowRecord(&rows);
    const QString idVisit = GetRecordValue(QStringLiteral("ID_Visit"), before);
    // One text for the database and for the record built below, so both carry the same time.
    const QString now = steps.checkOutTime.isEmpty() ? NowText() : steps.checkOutTime;
    const auto writes = [&](QString* error) {
        // The cursor may stand on another visit by now. If visit 17 left the rows and 18 is
        // current, the ids differ and the record is made from the earlier one, with Status 3 and
        // the check-out time set.
        if (!rows.isEmpty() && GetRecordValue(QStringLiteral("ID_Visit"), CurrentRowRecord(&rows)) == idVisit)
            *record = CurrentRowRecord(&rows);
        else
            *record = SetRecordValue(QStringLiteral("Status"), QStringLiteral("3"),
                                     SetRecordValue(QStringLiteral("CheckUt"), now, before));
        return writeAll(road, followUps, kLogCheckOut, *record, 4, 23, steps, error);
    };
    if (!CheckOutVisit(rows, false, now, writes))
        return false;
    DeskFollowUps::Wake();
    return true;
}

} // namespace VisitEventWrites

namespace {

std::unique_ptr<FollowUpWorker> exportWorker;
std::unique_ptr<FollowUpWorker> mailWorker;

} // namespace

namespace FollowUpWorkers {

void Start()
{
    // A second call while the workers run does nothing, and without the durable table there is
    // nothing to deliver.
    if (exportWorker || !DeskFollowUps::Durable())
        return;
    const QString name = DeskFollowUps::Connection().connectionName();
    exportWorker = std::make_unique<FollowUpWorker>(name, QList<int> { FollowUpKind::ExportLine }, DeliverExportFollowUp);
    // Mail delivery takes the item alone, so the lambda drops the progress argument.
    mailWorker = std::make_unique<FollowUpWorker>(
        name, QList<int> { FollowUpKind::Mail },
        [](const FollowUpItem& item, const FollowUpProgress&) { return DeliverMailFollowUp(item); });
    exportWorker->start();
    mailWorker->start();
    DeskFollowUps::SetWaker(&Wake);
    // A window that goes without its close still stops them while the
    // connections they cloned exist.
    static bool routineAdded = false;
    // exchange lets this through once, so the routine is registered a single time however often
    // the workers are started.
    if (!std::exchange(routineAdded, true))
        qAddPostRoutine(&Stop);
}

void Stop()
{
    // The waker goes first, so a follow-up added during the teardown does not call on a worker
    // that is going away.
    DeskFollowUps::SetWaker({});
    exportWorker.reset();
    mailWorker.reset();
}

void Wake()
{
    if (exportWorker)
        exportWorker->wake();
    if (mailWorker)
        mailWorker->wake();
}

bool WaitIdle(int timeoutMs)
{
    if (!exportWorker)
        return true;
    QElapsedTimer timer;
    timer.start();
    // Both waits share one time limit: if the export lines took 300 of 1000 ms, the mail gets 700.
    // If the first wait runs out, the second is not begun.
    return exportWorker->waitIdle(timeoutMs) && mailWorker->waitIdle(qMax<qint64>(0, timeoutMs - timer.elapsed()));
}

} // namespace FollowUpWorkers
