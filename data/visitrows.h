#pragma once
// Visit and person rows as records, new visits, row stamps, cancelling and
// deleting, the purge of old visits, the next ids and the visits of a group.
//
// A row record is the row as a TAB key=value record of column name = value
// text (foundation/records.h); records handed in may hold other keys too (the
// visit dialog's control keys), which match no column and are ignored.
//
// New person ids and visitor numbers come from the database's id counter
// (visitids.h): they take the three visit tables into account and two
// workstations registering at the same moment never get the same one.
//
// Conditions handed in are statements of the caller (values bound); field
// names from options are checked against the table's columns. Errors are
// values: the routines return false (or their neutral result) and keep the
// reason in LastVisitError(). User-interface thread only.
#include <QString>

#include "data/sqlstatement.h"

class Dataset;

// --- rows and records -------------------------------------------------------------

// The current row as a row record (empty values left out, a TAB inside a
// value written as ";"); empty for a missing or empty dataset.
QString CurrentRowRecord(const Dataset* dataset);
// Edits and posts the current row: each field whose name is a key of the
// record takes its value (an empty value clears it); ID_Visit is never written.
bool UpdateRowFromRecord(Dataset& dataset, const QString& record);
// Appends and posts a new visit. A current row of the same person whose
// booked period has ended is first moved to BesOld, unless the option
// "NoMoveToOld" is "1". An empty person id and an empty visitor number are
// taken from the id counter and written into the record.
bool AddVisit(Dataset& dataset, QString& record, const QString& options = QString());
// Writes Created/CreatedUser (insert) and Changed/ChangedUser (edit and
// insert) of the row being edited, where the dataset has those fields.
bool StampCreatedChanged(Dataset& dataset);

// --- cancelling and deleting ---------------------------------------------------------

// Cancels the current visit of the dataset (Table1 when none): a registered
// or booked visit is deleted, except the person's only row, whose booking is
// cleared instead (a registered only row is refused). Any other status is refused.
bool CancelVisit(Dataset* dataset = nullptr);
// Deletes every row of the current row's person from BesOld, Besokare and
// BesArc, in one transaction.
bool DeletePerson(Dataset& dataset);
// Deletes the visits checked out before the date text (compared as text with
// CHECKUT) from Besokare and/or BesArc, and every earlier visit of their
// persons. The rows deleted, or with countOnly those that would be (-1 when
// a count fails).
int PurgeCheckedOutBefore(const QString& dateText, bool fromBesokare, bool fromBesArc, bool countOnly);

// --- ids ------------------------------------------------------------------------------

// The ID_Visit the next current-visit row gets (NextCurrentIdVisit); 0 when the guard fails.
int NextIdVisit();
// The next visitor number; false (the text unchanged) when none can be taken.
bool NextVisitNumber(QString& visitNumber);
// The next person id; empty and false when none can be taken, with
// "Kunde inte hitta ny id_person" and the reason in LastVisitError.
bool NextPersonId(QString& personId);
// The largest numeric recipient id; 0 for none, -1 on error or a failed guard.
int MaxNumericRecipientId();
// The next recipient id; empty and false when the ids are not numeric.
bool NextRecipientId(QString& recipientId);
// The next group id; 0 when none can be taken.
int NextGroupId();

// --- groups -----------------------------------------------------------------------------

// The Besokare rows of the group that meet the condition (may be empty); 0
// for a group id of 0 or less and on error.
int CountGroupVisits(int groupId, const SqlStatement& condition = SqlStatement());
// The rows of the group as text: with the option "AsDat" = "1" row records
// (line breaks as U+00FF) joined by CR LF, else the values TAB-separated, one
// row per line. Option "Fields": the ","-separated column list. The options
// record may have ";" between its entries.
// False, with what was read so far, on error.
bool GroupVisitList(int groupId, const SqlStatement& condition, const QString& options, QString& rows);
