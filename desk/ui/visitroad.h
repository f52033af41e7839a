#pragma once
// The road of one visit in the main window: registering a visitor, changing
// and repeating a visit, checking in and out, the card readers' reads and
// the badge printed with a printer button. The commands are plain functions:
// the buttons, the reader callback and the timers call the same ones, so a
// check-in made by a reader writes the same log row and sends the same
// follow-ups as one made with "&In".
//
// Every follow-up of a check-in or check-out (log row, export entry, alerts,
// badge, I/O output, access-control event) runs only after the row really
// changed, and describes the visit as it was checked in or out, also when
// the check-out moved it to the earlier visits. A follow-up whose room is
// missing or fails is written to the opt-in log and the road goes on.
#include <QObject>
#include <QString>
#include <QStringList>

#include "data/sqlstatement.h"
#include "desk/ui/followupwiring.h"

class Dataset;
class RoadServices;
struct VisitDialogRun;
class TForm1;
class VisitListArea;

// The visit of a record read back by its ID_Visit from the table it is in
// now (a check-out may have moved it to the earlier visits), every value bound.
bool OpenVisitRowOf(Dataset* row, const QString& record);
// "(column in (?, ?, ...))" with the values bound.
SqlStatement InCondition(const QString& column, const QStringList& values);

class VisitRoad : public QObject {
public:
    // services: the rooms the road calls (not owned; it outlives the road).
    VisitRoad(TForm1* form, VisitListArea* list, RoadServices& services);
    RoadServices& services() const { return services_; }

    // --- registration and editing --------------------------------------------------
    // "&Ny": the group-aware new-person flow.
    void NewRegistration(const QString& prefill);
    // One new visitor (also the reader's "create a visit" answer); true when saved.
    bool NewVisitor(const QString& prefill);
    // A new visitor pre-filled from an external numbered-field record. The
    // external-file timer stays off while the dialog is open and runs on
    // afterwards, whether the visit was saved or not.
    bool NewVisitFromRecord(const QString& numberedRecord, const QString& sourceFile);
    // "&Ändra".
    void EditCurrentVisit();
    // "&Återbesök" for the current row, or (asked) for its group.
    void spNewVisitClick();
    // A return visit made from the record of a visit (the current row's when
    // fromCurrentRow, which is moved back first when archived).
    void newReturnVisit(QString record, bool fromCurrentRow);
    // A return visit for the members of the group (or of the grid's
    // selected rows) that the group dialog ticks: one new group, the dialog's recipient, errand, area and period
    // for each; true when one was saved.
    bool NewGroupReturnVisit();

    // --- check-in and check-out ------------------------------------------------------
    // Of the row, or of the members of its group that the group dialog ticks.
    void spCheckInClick();
    void spCheckUtClick();
    // "Checka in utan att avisera mottagare": the check-in (of the row or of
    // the group) that sends no alert at all.
    void CheckInWithoutRecipientAlert();
    // The group of the row under the cursor; 0 for none.
    int currentGroupId() const;
    // Check-in or check-out of the ticked members of a group: each member that
    // changed gets its follow-ups; a failed query of the ticked rows stops
    // the group with "Misslyckades" and nothing follows. False then or when
    // cancelled.
    bool GroupCheck(int groupId, bool checkIn);
    // One area-approval request per distinct area of the group's visits
    // waiting for one (at the end of a group chain).
    void SendGroupAreaRequests(int groupId);
    // Button tag's print of the members of the group (or of the grid's
    // selected rows) that the group dialog ticks.
    void PrintGroup(int tag, int groupId);
    // The single-row check-in and check-out with every follow-up; false when
    // the row did not change (nothing followed then).
    bool CheckInCurrent(bool withVisitorAlert = true, bool withAccessControl = true);
    // time: the check-out time text; now when empty.
    bool CheckOutCurrent(bool withAlerts = true, bool withAccessControl = true, const QString& time = QString());

    // --- the card readers ------------------------------------------------------------------
    // One read code of the reader whose settings (";" key=value list) are given;
    // peers: the settings of every reader on its port, TAB between them. The
    // reader plug-in, while started with a search field, takes the reads of
    // ten characters first: it shows, opens or repeats the visit it finds, or
    // opens a new visit with the person it knows.
    void HandleReaderRead(const QString& code, const QString& readerSettings, const QString& peers);
    // Makes the visit current, rebuilding the list to include it when needed.
    bool LocateVisitById(const QString& id);
    // Reads are dropped while one is handled and until the cooldown ends.
    bool readerBusy() const { return readerBusy_; }
    void endReaderCooldown();

    // --- printing ------------------------------------------------------------------------------
    // Button tag's print ("Skriv ut") and preview ("Granska") of the current row.
    void spPrintClick(int tag);
    void btPreviewClick(int tag);
    bool PrintWithButton(int index, Dataset* dataset, bool preview = false);
    // The print value lines of the dataset's current row; copies receives Antal.
    QString VisitMergeFields(const Dataset& dataset, int* copies) const;
    // "Skriv ut &lista...".
    void Skrivutlista1Click();

    // What the road did and what it could not do since the last call, one line
    // each ("log 21", "export 3", "alert 22", "print", "io CheckIn",
    // "access 1", or "... failed: reason").
    QStringList takeFollowUps();

private:
    struct Snapshot;
    // numbered: a new visitor's numbered-field record (mode 1).
    bool runDialog(int mode, const QString& record, VisitDialogRun* run, const QString& numbered = QString());
    bool saveNewVisit(const QString& record, bool askApproval, QString* saved);
    void followUp(const QString& what, bool ok, const QString& error);
    void writeLog(int event, const QString& record);
    void exportEvent(int kind, const QString& record);
    void alert(int kind, const QString& record);
    void notify(int kind, const QString& record);
    void ioEvent(const QString& event);
    void accessEvent(int event, const QString& record);
    void afterNewVisit(const QString& record, bool checkIn, bool noRecipientAlert, bool alertVisitor,
        bool approvalTest);
    struct CheckSteps {
        bool recipientAlert = true;
        bool visitorAlert = true;
        bool print = true;
        bool io = true;
        bool access = true;
        QString checkOutTime; // empty: now
    };
    // True when the reader plug-in dealt with the read.
    bool offerToReaderPlugin(const QString& code);
    bool chooseGroupMembers(int groupId, const QString& caption, int action, QStringList* members, QString* choices);
    VisitEventWrites::Steps writeSteps(const CheckSteps& steps) const;
    bool checkInRow(Dataset& rows, const CheckSteps& steps);
    bool checkOutRow(Dataset& rows, const CheckSteps& steps);
    bool PrintOnCheckIn(Dataset* rows, bool reCheckIn);
    bool isReCheckIn(const Dataset& visits) const;
    Dataset* visits() const;
    void refresh();

    TForm1* form_;
    VisitListArea* list_;
    RoadServices& services_;
    QStringList followUps_;
    bool groupRegistrationActive_ = false;
    bool suppressRecipientAlert_ = false;
    bool readerBusy_ = false;
};
