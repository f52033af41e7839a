/*
 * Carries out the commands on the visit list: registering, editing, return visits, check-in and
 * check-out, groups, card reader reads and card printing. A visit travels as a record string
 * through a dialog in RoadServices, is written to a Dataset, and is read back from its current row
 * before the log, export, approval and alert steps use it. Those steps do not undo the write;
 * their outcomes gather in followUps_ until takeFollowUps collects them. Three flags carry state
 * between calls: suppressRecipientAlert_ while a check-in runs, groupRegistrationActive_ while a
 * chain member is saved, and readerBusy_ from a read until its cooldown ends. Single-row commands
 * work on the list's current row, group commands open a Dataset per member and reload the list
 * afterwards.
 */
#include "desk/ui/visitroad.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

#include "data/dataset.h"
#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/upkeep.h"
#include "data/visitlists.h"
#include "data/visitlog.h"
#include "data/visitmoves.h"
#include "data/visitrows.h"
#include "data/visitstatus.h"
#include "data/visittabs.h"
#include "desk/attachments.h"
#include "desk/commandstates.h"
#include "desk/desksettings.h"
#include "desk/loginstate.h"
#include "access/areas.h"
#include "desk/ui/roadservices.h"
#include "desk/deskfollowups.h"
#include "desk/ui/followupwiring.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/datetimevalue.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/statuswindow.h"
#include "layout/layoutlookup.h"
#include "notify/readerplugin.h"
#include "notify/ui/readerdialogs.h"

namespace {

// More copies than this of one card are asked about first: a stray Antal
// must not empty the card stock.
constexpr int kCopiesWithoutAsking = 10;

bool awaitsApproval(const QString& record)
{
    // Both values hold back the check-in and visitor alert in afterNewVisit, but only 6 leads to a
    // request to the area's responsible; 7 asks nobody.
    const QString status = GetRecordValue(QStringLiteral("Status"), record);
    return status == u"6" || status == u"7";
}

// One member's own row, for a group command to act on; false when it is gone.
bool openMember(Dataset* row, const QString& id)
{
    TfrmDbLite* module = frmDbLite();
    // A failed select and an empty result look the same to the group loops, which skip that member
    // and go on with the rest.
    return module && module->isConnected()
        && row->open(module->ADOConnection1(), SqlStatement(QStringLiteral("select * from [Besokare] where [id] = ?"), { id }),
            QString::fromLatin1(kCurrentVisitTable))
        && !row->isEmpty();
}

QString readerSetting(const QString& key, const QString& settings)
{
    // One reader's settings are name and value pairs parted by semicolons; several readers'
    // settings are joined by tabs, so the two separators must stay apart.
    return GetDelimitedValue(key, settings, QStringLiteral(";"));
}

} // namespace

SqlStatement InCondition(const QString& column, const QStringList& values)
{
    // One mark per value keeps the values out of the SQL text: column [id] with values 4 and 9
    // gives "([id] in (?,?))" and the binds 4, 9 in the same order. The column is pasted in as it
    // stands, so it must come from code, not from data. An empty list would give "in ()", so
    // callers check for values first.
    QStringList marks;
    QVariantList binds;
    for (const QString& value : values) {
        marks << QStringLiteral("?");
        binds << value;
    }
    return SqlStatement(QStringLiteral("(%1 in (%2))").arg(column, marks.join(u',')), binds);
}

bool OpenVisitRowOf(Dataset* row, const QString& record)
{
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->isConnected())
        return false;
    bool numeric = false;
    // An empty or non-numeric ID_Visit fails the conversion and ends the search before any table
    // is asked.
    const qint64 idVisit = GetRecordValue(QStringLiteral("ID_Visit"), record).toLongLong(&numeric);
    if (!numeric)
        return false;
    // The tables are tried from current to archive and the first one with a row wins, so a visit
    // found in an earlier table hides one with the same number in a later one. On false the
    // dataset may still hold the last, empty result, so go by the return value.
    for (const char* table : { kCurrentVisitTable, kEarlierVisitTable, kArchiveVisitTable }) {
        const SqlStatement select(
            QStringLiteral("select * from [%1] where [ID_Visit] = ?").arg(QLatin1String(table)), { idVisit });
        if (row->open(module->ADOConnection1(), select) && !row->isEmpty())
            return true;
    }
    return false;
}

// The form becomes the QObject parent and so deletes this object; the form must not be used
// through form_ after that.
VisitRoad::VisitRoad(TForm1* form, VisitListArea* list, RoadServices& services)
    : QObject(form)
    , form_(form)
    , list_(list)
    , services_(services)
{
}

Dataset* VisitRoad::visits() const
{
    // Asked for anew at each use instead of being stored, because rebuilding the list may change
    // what it returns. It can be null, and callers test for that.
    return list_->visits();
}

void VisitRoad::refresh()
{
    // A row added, or moved out by a check-out, changes the counts.
    list_->showListCounts();
    form_->RefreshInfoPanel();
    form_->UpdateCommandStates();
}

QStringList VisitRoad::takeFollowUps()
{
    // The exchange hands the notes over and leaves the list empty in one step, so an outcome is
    // not reported twice.
    return std::exchange(followUps_, {});
}

void VisitRoad::followUp(const QString& what, bool ok, const QString& error)
{
    // A failed side step is noted and the caller carries on, since the visit itself is already
    // written by then.
    VisitEventWrites::Note(followUps_, what, ok, error);
}

void VisitRoad::writeLog(int event, const QString& record)
{
    VisitEventWrites::WriteLog(followUps_, event, record);
}

void VisitRoad::exportEvent(int kind, const QString& record)
{
    // The kinds used here are 1 for a new visit, 2 for a return visit and 3 for an edit.
    VisitEventWrites::ExportEvent(services_, followUps_, kind, record);
    DeskFollowUps::Wake();
}

void VisitRoad::alert(int kind, const QString& record)
{
    // The suppress flag is read at the moment of the call, so it has to be set or cleared before
    // alert runs.
    VisitEventWrites::Alert(services_, followUps_, kind, record, suppressRecipientAlert_);
}

void VisitRoad::notify(int kind, const QString& record)
{
    QString error;
    // Kind 2 is the area approval request; callers send it when the saved Status is 6.
    const bool ok = services_.NotifyVisitEvent(kind, record, &error);
    followUp(QStringLiteral("notify %1").arg(kind), ok, error);
}

void VisitRoad::ioEvent(const QString& event)
{
    QString error;
    // The event is "CheckIn" or "CheckOut", or for the reader action "adam" the Name from that
    // reader's own settings.
    const bool ok = services_.SetIoEvent(event, &error);
    followUp(QStringLiteral("io ") + event, ok, error);
}

void VisitRoad::accessEvent(int event, const QString& record)
{
    QString error;
    // Event 1 goes with a check-in and 2 with a check-out; the record is the one the write step
    // filled in, not the list's current row.
    const bool ok = services_.AccessControlEvent(event, record, &error);
    followUp(QStringLiteral("access %1").arg(event), ok, error);
}

// --- registration and editing ----------------------------------------------------------------

bool VisitRoad::runDialog(int mode, const QString& record, VisitDialogRun* run, const QString& numbered)
{
    QString error;
    // Mode 1 is a new visit, 2 an edit and 3 a return visit. Success needs both a true result and
    // a non-empty record, so callers can use run->record without testing it. A cancelled dialog
    // that sets no error ends quietly.
    if (services_.EditVisit(mode, record, numbered, run, &error) && !run->record.isEmpty())
        return true;
    if (!error.isEmpty())
        MsgBox(error, MB_OK | MB_ICONWARNING);
    return false;
}

// Adds the visit to the list with its log rows (new person, new visit) and
// export entry; with askApproval a visit waiting for an area approval asks
// the area's responsible for it.
bool VisitRoad::saveNewVisit(const QString& record, bool askApproval, QString* saved)
{
    Dataset* list = visits();
    QString row = record;
    if (!list || !AddVisit(*list, row)) {
        // The services hear of the failed write too, with an empty record, before the message box
        // holds up the code.
        services_.VisitWritten(QString(), false);
        MsgBox(LastVisitError(), MB_OK | MB_ICONERROR);
        return false;
    }
    *saved = CurrentRowRecord(list);
    // From here on the steps use the record read back from the current row, not the dialog's, so
    // they carry what was stored, such as the ID that NewVisitFromRecord later looks up.
    services_.VisitWritten(*saved, true);
    writeLog(kLogNewPerson, *saved);
    writeLog(kLogNewVisit, *saved);
    exportEvent(1, *saved);
    // The status is tested on the stored record. NewRegistration passes askApproval as true only
    // for a visit that stands alone, as a chain sends its requests at the end.
    if (askApproval && GetRecordValue(QStringLiteral("Status"), *saved) == u"6")
        notify(2, *saved);
    return true;
}

// What follows a saved new visit: the area request, the check-in the dialog
// asked for, the visitor alert. With approvalTest a visit awaiting or refused
// approval is neither checked in nor alerted, whichever road made it.
void VisitRoad::afterNewVisit(
    const QString& record, bool checkIn, bool noRecipientAlert, bool alertVisitor, bool approvalTest)
{
    const bool pending = approvalTest && awaitsApproval(record);
    if (checkIn) {
        if (pending) {
            InfoBox(QStringLiteral("Besöket är inte godkänt ännu, så det går inte att checka in."));
        } else {
            // The flag covers just this check-in: writeSteps reads it there, and alert reads it
            // too, so it must be cleared again before the visitor alert below.
            suppressRecipientAlert_ = noRecipientAlert;
            CheckInCurrent();
            suppressRecipientAlert_ = false;
        }
    }
    // The record is read again from the list here, because the check-in above may have changed the
    // row since it was saved.
    if (alertVisitor) {
        if (pending)
            InfoBox(QStringLiteral("Besöket är inte godkänt ännu, så det går inte att avisera besökaren."));
        else
            alert(21, CurrentRowRecord(visits()));
    }
}

void VisitRoad::NewRegistration(const QString& prefill)
{
    // One call registers one member, and "En till" makes the method call itself with the shared
    // fields as prefill. An empty prefill therefore means the first member, and a filled one means
    // the chain already has a group number.
    const bool first = prefill.isEmpty();
    groupRegistrationActive_ = false;
    if (!EnsureNetworkAlive())
        return;
    QString start = first ? SetRecordValue(QStringLiteral("ID_Group"), QStringLiteral("NewGroup"), prefill) : prefill;
    ApplyUserVariables(start);
    // A chain's area requests go out once, when it ends (cancel or "Klar").
    const int chainGroup = first ? -1 : GetRecordValue(QStringLiteral("ID_Group"), prefill).toInt();
    VisitDialogRun run;
    // A cancel ends the chain but keeps the members already saved, so their requests still go out.
    // On the first member chainGroup is -1, which SendGroupAreaRequests ignores.
    if (!runDialog(1, start, &run)) {
        SendGroupAreaRequests(chainGroup);
        return;
    }
    // While this is set spCheckInClick checks in the single visit instead of opening the group
    // dialog. It is cleared on each way out below and before the next member starts.
    groupRegistrationActive_ = true;
    QString record = run.record;
    // A first member that is also the last stands alone, so the "NewGroup" marker is blanked.
    // Otherwise a number is drawn, say 41, and saved with the visit; the next call finds 41 in its
    // prefill, takes it as chainGroup and writes it into its own record.
    if (first && run.lastMember)
        record = SetRecordValue(QStringLiteral("ID_Group"), QString(), record);
    else if (first)
        record = SetRecordValue(QStringLiteral("ID_Group"), QString::number(NextGroupId()), record);
    else if (chainGroup > 0) // every member of the chain is saved in its group, whatever the dialog gave back
        record = SetRecordValue(QStringLiteral("ID_Group"), QString::number(chainGroup), record);
    // A group's approvals are asked for once, when the chain ends (below).
    QString saved;
    if (!saveNewVisit(record, first && run.lastMember, &saved)) {
        groupRegistrationActive_ = false;
        return;
    }
    afterNewVisit(saved, run.checkIn, run.noRecipientAlert, run.alertVisitor, true);
    refresh();
    if (run.lastMember) {
        groupRegistrationActive_ = false;
        SendGroupAreaRequests(chainGroup);
        return;
    }
    // "En till": the next member starts from what the group shares.
    QString next;
    QStringList carried = { QStringLiteral("ID_Group"), QStringLiteral("Arende"), QStringLiteral("id_Mottag"),
        QStringLiteral("GiltFrom"), QStringLiteral("GiltTom") };
    if (form_->areasInUse())
        carried << QStringLiteral("AreaID");
    carried += DeskSettings().groupFields.split(u'\t', Qt::SkipEmptyParts);
    // The next record starts empty and takes just the listed fields, so the visitor's own details
    // are left blank. The values come from the saved row, which is how the drawn group number is
    // passed on.
    for (const QString& field : carried)
        next = SetRecordValue(field, GetRecordValue(field, saved), next);
    // The ticks are carried as well, so the next dialog can start with the same choices for
    // check-in and alert.
    next = SetRecordValue(QStringLiteral("CheckinChecked"), run.checkIn ? QStringLiteral("1") : QStringLiteral("0"), next);
    next = SetRecordValue(QStringLiteral("AlertChecked"), run.alertVisitor ? QStringLiteral("1") : QStringLiteral("0"), next);
    next = SetRecordValue(
        QStringLiteral("AlertVisitorChecked"), run.alertVisitor ? QStringLiteral("1") : QStringLiteral("0"), next);
    groupRegistrationActive_ = false;
    // Nothing may follow this call: it returns when the whole rest of the chain is done, and the
    // list may then stand on another row.
    NewRegistration(next);
}

bool VisitRoad::NewVisitor(const QString& prefill)
{
    if (!EnsureNetworkAlive())
        return false;
    // On the import page the chosen import file is the visit to register.
    if (list_->importPageShown()) {
        // The last column holds the numbered record and the first the file name, so the column
        // order of the import list matters here. The result is false on this road, also when a
        // visit came of it.
        const QTreeWidgetItem* file = list_->importList()->currentItem();
        if (file && file->isSelected())
            NewVisitFromRecord(file->text(file->columnCount() - 1), file->text(0));
        return false;
    }
    QString start = prefill;
    ApplyUserVariables(start);
    VisitDialogRun run;
    QString saved;
    // The order matters: the save runs only after an accepted dialog, and saved is filled only
    // when both succeed.
    if (!runDialog(1, start, &run) || !saveNewVisit(run.record, true, &saved))
        return false;
    afterNewVisit(saved, run.checkIn, run.noRecipientAlert, run.alertVisitor, true);
    refresh();
    return true;
}

bool VisitRoad::NewVisitFromRecord(const QString& numberedRecord, const QString& sourceFile)
{
    // The timer for external files rests while the dialog is open. The guard restarts it on each
    // way out, but only if it was running before, so a timer that was already off stays off.
    const bool wasRunning = form_->stopExternalFilesTimer();
    const auto restore = qScopeGuard([this, wasRunning] {
        if (wasRunning)
            form_->restartExternalFilesTimer();
    });
    VisitDialogRun run;
    QString saved;
    if (!runDialog(1, QString(), &run, numberedRecord) || !saveNewVisit(run.record, true, &saved))
        return false;
    // The visitor alert is passed as false on this road, whatever the dialog returned.
    afterNewVisit(saved, run.checkIn, run.noRecipientAlert, false, true);
    // Marked only after the save, so a cancelled dialog or a failed write leaves the file
    // unmarked.
    form_->MarkExternalFileDone(sourceFile);
    // The new visit shows among the active ones, the list rebuilt when it showed another tab.
    if (!IsCurrentTab(QStringLiteral("Aktiva"))) {
        // Changing tab rebuilds the list and loses the row the save left current, so the dataset
        // is fetched again and the visit found by its ID.
        list_->selectTabByKey(QStringLiteral("Aktiva"));
        list_->tabActArcChange();
        if (Dataset* list = visits())
            LocateValue(QStringLiteral("ID"), GetRecordValue(QStringLiteral("ID"), saved), *list);
    }
    list_->showDataPage();
    refresh();
    return true;
}

void VisitRoad::EditCurrentVisit()
{
    // A blocked person stops the edit before anything is opened, and the message shows the panel's
    // reason.
    if (form_->infoPanel()->personBlocked()) {
        InfoBoxCaption(form_->infoPanel()->personAlertHint(), QStringLiteral("Personstatus"));
        return;
    }
    Dataset* list = visits();
    if (!list || !list->isActive() || list->isEmpty())
        return;
    // Kept from before the dialog, since the update overwrites the row and the approval test needs
    // both versions.
    const QString before = CurrentRowRecord(list);
    VisitDialogRun run;
    if (!runDialog(2, before, &run))
        return;
    const QString status = GetRecordValue(QStringLiteral("Status"), run.record);
    // A request is due when the visit comes to wait for approval or waits for another area. Status
    // 1 to 6 asks; 6 to 6 with area 3 changed to 5 asks again; 6 to 6 in the same area does not,
    // so a corrected name sends no second request.
    const bool requestDue = status == u"6"
        && (GetRecordValue(QStringLiteral("Status"), before) != u"6"
            || GetRecordValue(QStringLiteral("AreaID"), before) != GetRecordValue(QStringLiteral("AreaID"), run.record));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool updated = UpdateRowFromRecord(*list, run.record);
    // Restored before the result is looked at, so the error box below does not appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!updated) {
        services_.VisitWritten(QString(), false);
        MsgBox(LastVisitError(), MB_OK | MB_ICONERROR);
        return;
    }
    const QString saved = CurrentRowRecord(list);
    services_.VisitWritten(saved, true);
    writeLog(kLogEditVisit, saved);
    exportEvent(3, saved);
    if (requestDue)
        notify(2, saved);
    refresh();
}

void VisitRoad::spNewVisitClick()
{
    Dataset* list = visits();
    if (!list || !list->isActive() || list->isEmpty())
        return;
    // Several selected rows count before group membership: they go straight to the group road
    // without a question, even if the current row belongs to no group.
    if (list_->selectedRowCount() > 1) {
        NewGroupReturnVisit();
        return;
    }
    if (currentGroupId() > 0) {
        const int answer = MsgBoxCaption(QStringLiteral("Denna besökare tillhör en grupp. Vill du skapa återbesök för "
                                                        "gruppen eller bara markerad besökare? "),
            QStringLiteral("Återbesök"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) { // "Grupp"
            NewGroupReturnVisit();
            return;
        }
    }
    // An enabled check-in command is taken as the sign that the visitor is not checked in. Yes
    // falls through to the return visit, No checks in the present visit instead, and Cancel does
    // neither.
    if (form_->commandEnabled(Command::spCheckIn)) {
        const int answer = MsgBoxCaption(
            QStringLiteral("Denna besökare är inte incheckad. Är du säker på att du vill skapa ett återbesök? "),
            QStringLiteral("Besökare ej incheckad"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDNO) { // "Checka in"
            CheckInCurrent();
            return;
        }
    }
    newReturnVisit(CurrentRowRecord(list), true);
}

void VisitRoad::newReturnVisit(QString record, bool fromCurrentRow)
{
    Dataset* list = visits();
    if (!list || !list->isActive())
        return;
    // The approval belongs to the earlier visit, so its three fields are blanked before the
    // dialog; otherwise the new visit would carry an approval nobody gave it.
    if (form_->areasInUse()) {
        for (const char* key : { "AreaApproveMotID", "AreaApproveDate", "AreaApproveUser" })
            record = SetRecordValue(QString::fromLatin1(key), QString(), record);
    }
    VisitDialogRun run;
    if (!runDialog(3, record, &run))
        return;
    if (IsCurrentTab(QStringLiteral("Arkiv"))) {
        // The new visit goes among the active ones; an archived source row goes back there first.
        const QString remembered = fromCurrentRow ? RememberCurrentVisit(*list) : QString();
        // The place is noted before the row is moved, because afterwards it is no longer where it
        // was. When the record did not come from the current row, as with the reader plug-in, that
        // row has nothing to do with the new visit and must be left alone.
        if (fromCurrentRow)
            ReactivateCurrentRow();
        list_->selectTabByKey(QStringLiteral("Aktiva"));
        list_->tabActArcChange();
        if (fromCurrentRow)
            ReturnToRememberedVisit(*list, remembered);
    }
    QString next = run.record;
    if (!AddVisit(*list, next)) {
        services_.VisitWritten(QString(), false);
        MsgBox(LastVisitError(), MB_OK | MB_ICONERROR);
        return;
    }
    const QString saved = CurrentRowRecord(list);
    services_.VisitWritten(saved, true);
    // Unlike saveNewVisit this writes no new-person row, and the export entry is kind 2 instead of
    // 1.
    writeLog(kLogNewVisit, saved);
    exportEvent(2, saved);
    if (GetRecordValue(QStringLiteral("Status"), saved) == u"6")
        notify(2, saved);
    if (run.checkIn)
        CheckInCurrent();
    if (run.alertVisitor)
        alert(21, saved);
    refresh();
}

// --- check-in and check-out -------------------------------------------------------------------------

bool VisitRoad::isReCheckIn(const Dataset& list) const
{
    // Status 3 with a GiltTom that has not passed means a checked-out visitor coming back on the
    // same visit. The answer holds only before the check-in is written, so checkInRow asks first.
    return list.text(QStringLiteral("Status")) == u"3"
        && StillValid(list.text(QStringLiteral("GiltTom")), NowText());
}

void VisitRoad::spCheckInClick()
{
    const int group = currentGroupId();
    // A member of a group chain being saved is checked in on its own.
    if (group <= 0 || groupRegistrationActive_)
        CheckInCurrent();
    else
        GroupCheck(group, true);
}

void VisitRoad::spCheckUtClick()
{
    const int group = currentGroupId();
    if (group <= 0)
        CheckOutCurrent();
    else
        GroupCheck(group, false);
}

void VisitRoad::CheckInWithoutRecipientAlert()
{
    // The flag spans the whole click, so it also reaches the members checked in through the group
    // dialog. The guard clears it on any way out.
    suppressRecipientAlert_ = true;
    const auto restore = qScopeGuard([this] { suppressRecipientAlert_ = false; });
    spCheckInClick();
}

int VisitRoad::currentGroupId() const
{
    const Dataset* list = visits();
    // Zero stands for "no group" in all cases: no list, no rows, no group column, or a text that
    // is not a positive whole number. "12" gives 12, while an empty text, "0" and "-3" give 0, so
    // callers need only compare with zero.
    if (!HasIdGroup || !list || !list->isActive() || list->isEmpty() || !list->hasField(QStringLiteral("ID_Group")))
        return 0;
    bool whole = false;
    const int id = list->text(QStringLiteral("ID_Group")).toInt(&whole);
    return whole && id > 0 ? id : 0;
}

VisitEventWrites::Steps VisitRoad::writeSteps(const CheckSteps& steps) const
{
    // Only the choices that concern the write and its alerts are passed on; print, io and access
    // are acted on by checkInRow and checkOutRow themselves. heldBack is a snapshot of the flag,
    // taken just before the write.
    VisitEventWrites::Steps w;
    w.recipientAlert = steps.recipientAlert;
    w.visitorAlert = steps.visitorAlert;
    w.heldBack = suppressRecipientAlert_;
    w.checkOutTime = steps.checkOutTime;
    return w;
}

bool VisitRoad::checkInRow(Dataset& rows, const CheckSteps& steps)
{
    // Must be read before the write below, which changes the very fields it is judged by. It
    // decides later whether a card is printed.
    const bool reCheckIn = rows.isActive() && !rows.isEmpty() && isReCheckIn(rows);
    QString record;
    if (!VisitEventWrites::CheckIn(rows, services_, writeSteps(steps), followUps_, &record)) {
        // A refusal without an error text ends silently. In either case no print, output or access
        // event follows for a visit that was not checked in.
        if (!LastVisitError().isEmpty())
            MsgBox(LastVisitError(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (steps.print)
        PrintOnCheckIn(&rows, reCheckIn);
    // No refresh is made here: the single commands and the group loop both use this method, and
    // the loop refreshes once when all members are done.
    if (steps.io)
        ioEvent(QStringLiteral("CheckIn"));
    if (steps.access)
        accessEvent(1, record);
    return true;
}

bool VisitRoad::checkOutRow(Dataset& rows, const CheckSteps& steps)
{
    // The follow-ups name the visit that was checked out, also when the
    // check-out moved it out of the rows.
    QString record;
    // The record is filled by the write itself, because reading the current row afterwards could
    // give another visit.
    if (!VisitEventWrites::CheckOut(rows, services_, writeSteps(steps), followUps_, &record)) {
        if (!LastVisitError().isEmpty())
            MsgBox(LastVisitError(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (steps.io)
        ioEvent(QStringLiteral("CheckOut"));
    if (steps.access)
        accessEvent(2, record);
    return true;
}

bool VisitRoad::CheckInCurrent(bool withVisitorAlert, bool withAccessControl)
{
    Dataset* list = visits();
    if (!list)
        return false;
    CheckSteps steps;
    steps.visitorAlert = withVisitorAlert;
    steps.access = withAccessControl;
    if (!checkInRow(*list, steps))
        return false;
    refresh();
    return true;
}

bool VisitRoad::CheckOutCurrent(bool withAlerts, bool withAccessControl, const QString& time)
{
    Dataset* list = visits();
    if (!list || !list->isActive() || list->isEmpty())
        return false;
    CheckSteps steps;
    // One argument steers both alerts here, while CheckInCurrent lets its caller turn off only the
    // visitor's.
    steps.recipientAlert = steps.visitorAlert = withAlerts;
    steps.access = withAccessControl;
    steps.checkOutTime = time;
    if (!checkOutRow(*list, steps))
        return false;
    refresh();
    return true;
}

// The group dialog over the group's rows, then the ticked visits read once:
// when that read fails no member is touched and nothing follows (no log
// row, alert, badge or output for visits that did not change).
bool VisitRoad::chooseGroupMembers(
    int groupId, const QString& caption, int action, QStringList* members, QString* choices)
{
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->isConnected())
        return false;
    // Several rows selected in the grid are the candidates instead of the group.
    const QStringList selected = list_->selectedVisitNumbers();
    QString rows;
    bool listed = false;
    // A single selected row does not count as a selection, so the group is listed. With rows 7 and
    // 9 selected the group number is -1 and the condition on [id] picks the candidates, whatever
    // groups they belong to.
    if (selected.size() >= 2)
        listed = GroupVisitList(-1, InCondition(QStringLiteral("[id]"), selected), QString(), rows);
    else
        listed = GroupVisitList(groupId, SqlStatement(), QString(), rows);
    if (!listed) {
        InfoBox(QStringLiteral("Misslyckades"));
        return false;
    }
    QString ids;
    QString error;
    const Dataset* list = visits();
    const QString current = list && list->isActive() && !list->isEmpty() ? CurrentRowRecord(list) : QString();
    // The action tells the dialog what it is for: 0 printing, 1 check-in, 2 check-out and 3 return
    // visit. The ticked ids come back parted by tabs, and choices as a record the callers read by
    // key.
    if (!services_.SelectGroupVisits(
            caption, rows, action, current, DeskSettings().checkInPrinterButton >= 0, &ids, choices, &error)) {
        if (!error.isEmpty())
            MsgBox(error, MB_OK | MB_ICONWARNING);
        return false;
    }
    const QStringList ticked = ids.split(u'\t', Qt::SkipEmptyParts);
    if (ticked.isEmpty())
        return false;
    Dataset chosen;
    if (!chosen.open(module->ADOConnection1(),
            SqlStatement(QStringLiteral("select [id] from [Besokare] where ")) + InCondition(QStringLiteral("[id]"), ticked))) {
        InfoBox(QStringLiteral("Misslyckades"));
        return false;
    }
    // The ids come from the table and not from the dialog, so a ticked visit that is gone by now
    // drops out by itself. The method adds to members, so the caller must pass an empty list.
    for (bool more = chosen.first(); more; more = chosen.next())
        *members << chosen.text(0);
    return !members->isEmpty();
}

bool VisitRoad::GroupCheck(int groupId, bool checkIn)
{
    QStringList members;
    QString choices;
    const QString caption
        = checkIn ? QStringLiteral("Checka in flera i samma grupp") : QStringLiteral("Checka ut flera i samma grupp");
    if (!chooseGroupMembers(groupId, caption, checkIn ? 1 : 2, &members, &choices))
        return false;
    const bool noPrint = GetRecordValue(QStringLiteral("NoPrint"), choices) == u"1";
    QStringList served; // one recipient alert per recipient of the group
    int changed = 0;
    for (const QString& id : members) {
        Dataset row;
        if (!openMember(&row, id))
            continue; // gone meanwhile: the others go on
        CheckSteps steps;
        steps.io = false; // once for the group, below
        if (checkIn) {
            // A recipient counts as served only after a successful check-in. With recipients 5, 5
            // and 8 the first and third members alert; if the first check-in fails, the second one
            // alerts 5 instead.
            const QString recipient = row.text(QStringLiteral("id_mottag"));
            steps.recipientAlert = !served.contains(recipient);
            steps.print = !noPrint;
            if (checkInRow(row, steps)) {
                ++changed;
                served << recipient;
            }
        } else if (checkOutRow(row, steps)) {
            ++changed;
        }
    }
    // The members were changed through datasets of their own, so the list is fetched again before
    // its counts and commands are refreshed.
    list_->btGetClick();
    // One output event stands for the whole group, and none is sent when no member changed.
    if (changed > 0)
        ioEvent(checkIn ? QStringLiteral("CheckIn") : QStringLiteral("CheckOut"));
    refresh();
    return changed > 0;
}

bool VisitRoad::NewGroupReturnVisit()
{
    const int groupId = currentGroupId();
    TfrmDbLite* module = frmDbLite();
    // Either is enough: a row that belongs to a group, or at least two selected rows, which need
    // not share one.
    if ((groupId <= 0 && list_->selectedRowCount() < 2) || !module || !module->isConnected())
        return false;
    QStringList members;
    QString choices;
    if (!chooseGroupMembers(groupId, QStringLiteral("Återbesök som grupp"), 3, &members, &choices))
        return false;
    Dataset added;
    // The condition is false for any row, so this opens an empty set with the table's columns for
    // AddVisit to write into, leaving the main list alone.
    if (!added.open(module->ADOConnection1(), SqlStatement(QStringLiteral("select * from [Besokare] where 1 = 2")),
            QString::fromLatin1(kCurrentVisitTable))) {
        InfoBox(QStringLiteral("fel"));
        return false;
    }
    // Drawn once before the loop, so all the new visits share one number and the old group keeps
    // its own.
    const int newGroup = NextGroupId();
    const int areaId = GetRecordValue(QStringLiteral("AreaID"), choices).toInt();
    // An area of 4 with a responsible gives the new visits Status 6 and a request each; no area,
    // which reads as 0, or an area without a responsible gives Status 1 and no request.
    const bool approval = areaId > 0 && AreaHasResponsible(areaId);
    int saved = 0;
    for (const QString& id : members) {
        Dataset source;
        if (!openMember(&source, id))
            continue;
        QString record = CurrentRowRecord(&source);
        // The copy must not carry the old visit's identity or times; with them left in, the new
        // visit would look like the old one, already checked in or out.
        for (const char* key : { "id", "ID_Visit", "CheckIn", "CheckUt" })
            record = SetRecordValue(QString::fromLatin1(key), QString(), record);
        record = SetRecordValue(QStringLiteral("ID_Group"), QString::number(newGroup), record);
        record = SetRecordValue(QStringLiteral("Arende"), GetRecordValue(QStringLiteral("Arende"), choices), record);
        record = SetRecordValue(QStringLiteral("Status"), approval ? QStringLiteral("6") : QStringLiteral("1"), record);
        if (areaId > 0)
            record = SetRecordValue(QStringLiteral("AreaID"), QString::number(areaId), record);
        record = SetRecordValue(QStringLiteral("id_mottag"), GetRecordValue(QStringLiteral("Id_Mottag"), choices), record);
        for (const char* key : { "Mottagare", "GiltFrom", "GiltTom" })
            record = SetRecordValue(QString::fromLatin1(key), GetRecordValue(QString::fromLatin1(key), choices), record);
        if (!AddVisit(added, record, QStringLiteral("NoMoveToOld=1\t"))) {
            MsgBox(LastVisitError(), MB_OK | MB_ICONERROR);
            continue; // the others go on
        }
        ++saved;
        const QString row = CurrentRowRecord(&added);
        writeLog(kLogNewVisit, row);
        exportEvent(2, row);
        if (approval)
            notify(2, row);
    }
    // The new rows were written through another dataset, so the list shows them only after being
    // fetched again.
    if (saved > 0)
        list_->btGetClick();
    return saved > 0;
}

void VisitRoad::PrintGroup(int tag, int groupId)
{
    QStringList members;
    QString choices;
    QString caption = list_->selectedRowCount() > 1 ? QStringLiteral("Skriv ut markerade")
                                                    : QStringLiteral("Skriva ut flera i samma grupp");
    if (groupId > 0)
        caption += QStringLiteral(" (%1)").arg(groupId);
    if (!chooseGroupMembers(groupId, caption, 0, &members, &choices))
        return;
    for (const QString& id : members) {
        Dataset row;
        // The member's own row is passed along, so printing does not depend on, or move, the
        // list's current row. A visit that is gone is skipped.
        if (openMember(&row, id))
            PrintWithButton(tag, &row);
    }
}

void VisitRoad::SendGroupAreaRequests(int groupId)
{
    TfrmDbLite* module = frmDbLite();
    // The group test also catches the -1 that NewRegistration passes when the first member ends
    // the registration, so callers need not check it.
    if (groupId <= 0 || !form_->areasInUse() || !module || !module->isConnected())
        return;
    Dataset rows;
    if (!rows.open(module->ADOConnection1(),
            SqlStatement(QStringLiteral("select * from [Besokare] where [id_group] = ? and [Status] = ? order by [AreaID]"),
                { groupId, QStringLiteral("6") })))
        return;
    QStringList areas;
    // The first waiting visit in each area speaks for the rest: members in areas 3, 3 and 5 give
    // two requests, not three.
    for (bool more = rows.first(); more && !rows.eof(); more = rows.next()) {
        const QString area = rows.text(QStringLiteral("AreaID"));
        if (areas.contains(area))
            continue;
        areas << area;
        notify(2, CurrentRowRecord(&rows));
    }
}

// --- the card readers ---------------------------------------------------------------------------------

bool VisitRoad::LocateVisitById(const QString& id)
{
    Dataset* list = visits();
    // The rows at hand are tried first, so the list is rebuilt only for a visit it does not show.
    // The dataset must be fetched again after the rebuild, and callers holding their own pointer
    // have to do the same.
    if (list && LocateValue(QStringLiteral("ID"), id, *list))
        return true;
    QString error;
    list_->rebuildList(false, id, &error);
    list = visits();
    return list && LocateValue(QStringLiteral("ID"), id, *list);
}

void VisitRoad::endReaderCooldown()
{
    // The other end of HandleReaderRead: the next read is accepted only once the busy flag is
    // cleared here.
    form_->stopReaderCooldown();
    readerBusy_ = false;
}

bool VisitRoad::offerToReaderPlugin(const QString& code)
{
    const DeskSettingsValues& s = DeskSettings();
    ReaderCleanup cleanup;
    cleanup.removeTexts = s.readerRemChars.split(u'\t', Qt::SkipEmptyParts);
    cleanup.start = s.readerStart;
    cleanup.length = s.readerLength;
    // True means the read is used up, also when nothing was found or the answer was empty; only
    // NotForPlugin lets the ordinary search go on.
    const ImportPostOutcome found = ImportPostHandleRead(code, cleanup);
    const QString number = GetRecordValue(QStringLiteral("ID"), found.record);
    switch (found.kind) {
    case ImportPostOutcome::NotForPlugin:
        return false;
    case ImportPostOutcome::Empty:
        break;
    case ImportPostOutcome::NotFound:
    case ImportPostOutcome::NotLoaded:
        InfoBox(found.message);
        break;
    case ImportPostOutcome::NewVisit:
        // No import file lies behind a read, hence the empty file name.
        NewVisitFromRecord(found.record, QString());
        break;
    case ImportPostOutcome::ShowVisit:
        if (!found.message.isEmpty())
            ShowStatusTimed(found.message, 1000);
        list_->showVisitNumber(number);
        break;
    case ImportPostOutcome::EditVisit: {
        list_->showVisitNumber(number);
        const Dataset* list = visits();
        // The edit works on the current row, so it opens only if the list really landed on the
        // wanted visit; otherwise another person's visit would be edited.
        if (list && list->isActive() && !list->isEmpty() && list->text(QStringLiteral("ID")) == number)
            EditCurrentVisit();
        break;
    }
    case ImportPostOutcome::ReturnVisit:
        // The record comes from the plug-in and not from the current row, so that row must not be
        // taken out of the archive.
        newReturnVisit(found.record, false);
        break;
    }
    return true;
}

void VisitRoad::HandleReaderRead(const QString& rawCode, const QString& readerSettings, const QString& peers)
{
    const QString code = rawCode.trimmed();
    // Reads arriving while one is handled or cooling down are dropped, not queued.
    if (code.isEmpty() || readerBusy_)
        return;
    readerBusy_ = true;
    // Runs on each way out below. Normally the flag stays set until endReaderCooldown; when no
    // cooldown could be started nothing would clear it later, so it is cleared at once.
    const auto done = qScopeGuard([this] {
        if (!form_->startReaderCooldown())
            readerBusy_ = false;
    });
    // The reader plug-in sees the read first (it opens dialogs, so a read
    // arriving meanwhile is dropped like any other).
    if (offerToReaderPlugin(rawCode))
        return;

    QStringList candidates = peers.split(u'\t', Qt::SkipEmptyParts);
    // Peers matter only when there are at least two; otherwise the reader's own settings are the
    // one candidate.
    if (candidates.size() < 2)
        candidates = { readerSettings };
    Dataset* list = visits();
    QString settings = readerSettings;
    bool found = false;
    QString remembered;
    // The search moves the current row, so its ID is kept to put the user back where they were.
    if (list && list->isActive() && !list->isEmpty())
        remembered = list->text(QStringLiteral("ID"));
    for (const QString& candidate : candidates) {
        const QString field = readerSetting(QStringLiteral("SearchField"), candidate);
        if (field.isEmpty() || !list || !list->isActive() || !list->hasField(field))
            continue;
        // The first candidate whose column holds the code wins, and its settings then decide the
        // action, so the order of the peers matters.
        if (LocateValue(field, code, *list)) {
            settings = candidate;
            found = true;
            break;
        }
    }
    if (!found && list && list->isActive()) {
        // Not in the list: the table knows it, the list is rebuilt to show it.
        for (const QString& candidate : candidates) {
            const QString field = readerSetting(QStringLiteral("SearchField"), candidate);
            if (field.isEmpty() || !list->hasField(field))
                continue;
            // The visit number is numeric, so a code such as "AB12" is not looked up in that
            // column and the next candidate is tried.
            if (field.compare(QLatin1String("id_visit"), Qt::CaseInsensitive) == 0) {
                bool whole = false;
                code.toLongLong(&whole);
                if (!whole)
                    continue;
            }
            const QSqlDatabase db = frmDbLite()->ADOConnection1();
            QSqlQuery query(db);
            QString refusal;
            // The field is one of the list's own columns; the code is bound.
            const SqlStatement lookup(QStringLiteral("select [id] from [Besokare] where [%1] = ?").arg(field), { code });
            // All the steps must succeed in this order: the statement runs, gives a row, and the
            // rebuilt list can show it. A visit the list still does not hold counts as not found.
            if (RunStatement(lookup, db, query, &refusal) && query.next() && LocateVisitById(query.value(0).toString())) {
                settings = candidate;
                found = true;
                list = visits();
                break;
            }
        }
    }
    // When nothing matched, settings still holds the reader's own, so the question below names
    // that reader's field.
    const QString action = readerSetting(QStringLiteral("SearchFound"), settings).toLower();
    const QString field = readerSetting(QStringLiteral("SearchField"), settings);
    if (!found) {
        if (action == u"adam")
            return;
        const int answer = MsgBox(QStringLiteral("Kunde inte hitta %1 '%2'.\r\n\r\nVill du skapa ett nytt besök.")
                                      .arg(VisitFieldCaption(field), code),
            MB_YESNO | MB_ICONQUESTION);
        // The read code is placed in the search field of the new visit, so it need not be typed
        // again.
        if (answer == IDYES)
            NewVisitor(SetRecordValue(field, code, QString()));
        return;
    }
    const bool checkedIn = VisitStatusOfRow(*list) == u"2";
    // Allowed for a visit not yet checked in, or one checked out whose GiltTom has not passed.
    // With CheckIn and CheckUt both set, a GiltTom of tomorrow allows it and one of yesterday does
    // not; CheckIn set without CheckUt does not.
    const bool canCheckIn = list->text(QStringLiteral("CheckIn")).isEmpty()
        || (!list->text(QStringLiteral("CheckUt")).isEmpty()
            && StillValid(list->text(QStringLiteral("GiltTom")), NowText()));
    // The name is put together before the action, because a check-out can move the row out of the
    // list and the status text is shown afterwards.
    const QString first = list->text(QStringLiteral("FNamn"));
    const QString last = list->text(QStringLiteral("ENamn"));
    const QString name = first + ((!first.isEmpty() && !last.isEmpty()) ? QStringLiteral(" ") : QString()) + last;
    const QString caption = VisitFieldCaption(field);
    const auto result = [&](bool in) {
        ShowStatusTimed(QStringLiteral("%1 med %2 '%3' %4")
                            .arg(name, field, code, in ? QStringLiteral("incheckat") : QStringLiteral("utcheckat")),
            DeskSettings().readerResultMs);
    };
    // Stays false for actions that only pass by the visit; the row the user had before is then
    // made current again at the end.
    bool selected = false;
    if (action == u"select") {
        selected = true;
    } else if (action == u"checkout") {
        // The reader concerns one person, so this calls the single-row methods; the buttons'
        // handlers would open the group dialog for a member of a group.
        if (checkedIn) {
            if (CheckOutCurrent())
                result(false);
        } else {
            InfoBox(caption + QStringLiteral(" \"") + code + QStringLiteral("\" är redan utcheckad."));
        }
    } else if (action == u"checkoutin") {
        if (checkedIn) {
            if (CheckOutCurrent())
                result(false);
        } else if (canCheckIn) {
            if (CheckInCurrent())
                result(true);
        } else {
            InfoBox(caption + QStringLiteral(" \"") + code + QStringLiteral("\" är redan utcheckad och kan inte checkas in."));
        }
    } else if (action == u"adam") {
        // This action shows no message either way: a visitor who is not checked in simply gets no
        // output event.
        if (checkedIn)
            ioEvent(GetDelimitedValue(QStringLiteral("Name"), settings, QStringLiteral(";")));
    } else {
        // Ask: the visit-found dialog offers what the row allows.
        switch (AskVisitFoundAction(*list, form_)) {
        // Answer 0 stays on the found visit, 1 checks it out and 2 checks it in. Any other answer
        // does nothing, and the earlier row comes back.
        case 0:
            selected = true;
            break;
        case 1:
            if (CheckOutCurrent())
                result(false);
            break;
        case 2:
            if (CheckInCurrent())
                result(true);
            break;
        default:
            break;
        }
    }
    if (!selected && list && !remembered.isEmpty())
        LocateValue(QStringLiteral("ID"), remembered, *list);
}

// --- printing ---------------------------------------------------------------------------------------------

bool VisitRoad::PrintOnCheckIn(Dataset* rows, bool reCheckIn)
{
    const DeskSettingsValues& s = DeskSettings();
    // A negative button number turns printing at check-in off. A returning visitor, who may still
    // have a card, gets a new one only if the setting says so.
    if (s.checkInPrinterButton < 0 || (reCheckIn && !s.printReCheckIns))
        return false;
    return PrintWithButton(s.checkInPrinterButton, rows);
}

void VisitRoad::spPrintClick(int tag)
{
    // A null dataset means the current row of the main list.
    PrintWithButton(tag, nullptr);
}

void VisitRoad::btPreviewClick(int tag)
{
    PrintWithButton(tag, nullptr, true);
}

// The main list's rows as they stand.
void VisitRoad::Skrivutlista1Click()
{
    QString error;
    Dataset* rows = visits();
    if (!rows || !rows->isActive() || rows->isEmpty())
        error = QStringLiteral("Det finns inget att skriva ut");
    // A cancelled print dialog leaves no error to show.
    else if (services_.PrintVisitList(*rows, list_->printedColumns(), &error))
        return;
    if (!error.isEmpty())
        MsgBox(error, MB_OK | MB_ICONWARNING);
}

bool VisitRoad::PrintWithButton(int index, Dataset* dataset, bool preview)
{
    const DeskSettingsValues& s = DeskSettings();
    // The printer settings are parallel lists parted by tabs, read at the same index. At least one
    // button is assumed, and an index outside the range falls back to the first: with two names, 5
    // becomes 0.
    const int buttons = qMax(1, TabFieldCount(s.printerNames));
    if (index < 0 || index >= buttons)
        index = 0;
    Dataset* row = dataset ? dataset : visits();
    if (!row || !row->isActive() || row->isEmpty())
        return false;
    CardJob job;
    job.printer = TabField(index, s.printerPrinters);
    job.preview = preview;
    if (job.printer.isEmpty() && !preview) {
        // A button without a printer would preview at every check-in: say so once per print instead.
        followUp(QStringLiteral("print"), false, QStringLiteral("the button has no printer"));
        MsgBox(QStringLiteral("Skrivarknappen \"%1\" har ingen skrivare vald.").arg(TabField(index, s.printerNames)),
            MB_OK | MB_ICONWARNING);
        return false;
    }
    // The installed check applies only to entries that name a real printer, and a preview needs
    // none.
    if (!preview && PrinterEntryIsPrinter(job.printer) && !services_.PrinterInstalled(job.printer)) {
        followUp(QStringLiteral("print"), false, QStringLiteral("printer missing: ") + job.printer);
        MsgBox(QStringLiteral("Skrivaren \"%1\" finns inte.").arg(job.printer), MB_OK | MB_ICONWARNING);
        return false;
    }
    // A name without a suffix gets the layout one: "kort" becomes "kort.vmb", while a name that
    // has a suffix is left as it is.
    QString layout = TabField(index, s.printerLayouts);
    if (!layout.isEmpty() && QFileInfo(layout).suffix().isEmpty())
        layout += QStringLiteral(".vmb");
    const QDir folder(ResolvePath(s.layoutFolder));
    QString file = layout.isEmpty() ? QString() : LayoutFileIn(s.layoutFolder, layout);
    // The fallback goes from the button's own layout to standard.vmb and then to a lone layout in
    // the folder. With two or more to choose from none is picked, and the print ends in the
    // message below.
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        if (LayoutFileExistsIn(s.layoutFolder, QStringLiteral("standard.vmb"))) {
            file = LayoutFileIn(s.layoutFolder, QStringLiteral("standard.vmb"));
        } else {
            const QStringList cards = folder.entryList({ QStringLiteral("*.vmb") }, QDir::Files);
            if (cards.size() == 1)
                file = folder.filePath(cards.first());
        }
    }
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        followUp(QStringLiteral("print"), false, QStringLiteral("no layout"));
        InfoBox(QStringLiteral("Layout ") + (layout.isEmpty() ? QStringLiteral("standard.vmb") : layout)
            + QStringLiteral(" saknas"));
        return false;
    }
    job.layoutFile = file;
    job.orientation = TabField(index, s.printerOrientations).toInt();
    job.topMm = TabField(index, s.printerTops).replace(u',', u'.').toDouble();
    job.leftMm = TabField(index, s.printerLefts).replace(u',', u'.').toDouble();
    job.values = VisitMergeFields(*row, &job.copies);
    // A preview shows one card whatever Antal says, and so it does not reach the question below
    // either.
    if (preview)
        job.copies = 1;
    // Ten copies print at once, eleven are asked about. Any answer but yes ends the print with
    // nothing noted.
    if (job.copies > kCopiesWithoutAsking
        && MsgBox(QStringLiteral("Skriva ut %1 kort?").arg(job.copies), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    const QString person = row->text(QStringLiteral("ID_Person"));
    const QString photo = PersonPhotoFile(s.imageFolder, person);
    const QString signature = PersonSignatureFile(s.imageFolder, person);
    // A missing image gives an empty path, so the job does not name a file that is not there.
    job.photoFile = QFileInfo::exists(photo) ? photo : QString();
    job.signatureFile = QFileInfo::exists(signature) ? signature : QString();
    QString error;
    const bool ok = services_.PrintCard(job, &error);
    // Noted for success and failure alike; the message box comes only when the service gave a
    // text.
    followUp(preview ? QStringLiteral("preview") : QStringLiteral("print"), ok, error);
    if (!ok && !error.isEmpty())
        MsgBox(error, MB_OK | MB_ICONWARNING);
    return ok;
}

QString VisitRoad::VisitMergeFields(const Dataset& row, int* copies) const
{
    const QStringList lines = VisitPrintValueLines(row);
    if (copies) {
        bool whole = false;
        // The copy count is optional for the caller. "3" gives 3, while a missing column, an empty
        // text, "0", "-2" or "abc" gives 1, so a bad value still prints one card.
        const int antal = row.hasField(QStringLiteral("Antal")) ? row.text(QStringLiteral("Antal")).toInt(&whole) : 0;
        *copies = whole && antal > 0 ? antal : 1;
    }
    return lines.join(QStringLiteral("\r\n"));
}
