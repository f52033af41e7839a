#pragma once
// A visit's status and its road: check-in, check-out, the move of a finished
// visit to the earlier visits (BesOld), archiving (BesArc) and bringing
// archived visits back.
//
// Status (the column STATUS): "0" registered, "1" booked, "2" checked in,
// "3" checked out follow from the times; "6" (awaiting area approval) and "7"
// (area approval refused) are written by others and replaced by the computed
// status at the next check-in or check-out.
//
// Every move between the visit tables is one transaction and keeps the row's
// ID_Visit (visitmoves.h). Every routine that changes rows reports false when
// no row was changed, with the reason in LastVisitError(). Writing the log,
// sending alerts and printing are the callers' business. User-interface
// thread only: the routines use the data module's connection and its lists.
#include <QString>

#include <functional>

class Dataset;

// --- status and time texts -------------------------------------------------

// "3" with a check-out time, else "2" with a check-in time, else "1" with a
// booked start, else "0". Only emptiness counts.
QString VisitStatusOf(const QString& giltFrom, const QString& checkIn, const QString& checkUt);
// The same of the record keys "Giltfrom", "Checkin" and "Checkut".
QString VisitStatusOfRecord(const QString& record);
// The same of the current row; "0" for a dataset without rows.
QString VisitStatusOfRow(const Dataset& dataset);
// Now as a visit time text ("yyyy-mm-dd" and the short time, 2024-05-10 14:30).
QString NowText();
// Today as "yyyy-mm-dd".
QString TodayText();
// "Dagens datum" and "Dagens datum och tid" of a print-out or card: one
// reading of the clock, so that the two name the same day at midnight too.
struct TodayAndNow {
    QString today;
    QString now;
};
TodayAndNow TodayAndNowTexts();

// --- person tests ------------------------------------------------------------

// Besokare holds fewer than two rows of the person. True as well while the
// database cannot be reached, so that nothing is moved or deleted then.
bool IsOnlyVisitOfPerson(const QString& personId);
// BesOld holds a row of the person; false while the database cannot be reached.
bool HasPreviousVisits(const QString& personId);

// --- moves -------------------------------------------------------------------

// Appends a copy of the current row to BesOld (the row stays). True as well
// when the connection guard fails (nothing is done then).
bool CopyRowToOld(Dataset& dataset);
// Moves the current row to BesOld: the row leaves the dataset and its table.
// True as well when the connection guard fails.
bool MoveRowToOld(Dataset& dataset);
// MoveRowToOld when the person has other rows in Besokare, with the notice
// "<ID> flyttad till tidigare"; false without a move for the person's only row.
bool MoveFinishedVisitToOld(Dataset& dataset);
// Moves the current row of the dataset (Table1 when none) to BesArc, then
// runs the automatic jobs. True when the row was archived.
bool ArchiveRow(Dataset* dataset = nullptr);
// Moves to BesArc the Besokare rows checked out at or before the time, or,
// with an empty time, the rows Table1 holds. The number of rows moved; a row
// that cannot be moved stays where it was and the others are still moved.
int ArchiveVisitsBefore(const QString& dateTime);
// Moves back to Besokare the BesArc rows checked out at or after the time,
// or, with an empty time, the rows Table1 holds. The number of rows moved.
int ReactivateArchived(const QString& dateTime);
// Moves the current row of Table1 (the archive list) back to Besokare.
bool ReactivateCurrentRow();

// --- check-in and check-out -----------------------------------------------------

// Checks in the current row: CHECKIN now, CHECKUT empty, STATUS "2". A row
// that has been checked in or out before first leaves a copy of itself with
// its old times in BesOld. False on any failure (never raises), the reason
// in LastVisitError; for an empty dataset that is "Fel 300".
//
// withChange, when given, is run after the row changed and in the same
// transaction: what must be written with the change (its log row, its
// follow-ups). When it returns false (with the reason) the change is rolled
// back, the dataset read again, and the check-in or check-out fails.
using VisitChangeWrites = std::function<bool(QString* error)>;
bool CheckInVisit(Dataset& dataset, const VisitChangeWrites& withChange = {});
// Checks out the current row at the visit time text (now when empty): CHECKUT,
// STATUS "3". When the person has other rows in Besokare and the booked period
// has ended (or there is none), the row then moves to BesOld, with the notice
// unless quiet. Runs the automatic jobs afterwards. False when the row could
// not be checked out; a failed move after a successful check-out leaves the
// row checked out in Besokare and is reported in LastVisitError() only.
bool CheckOutVisit(Dataset& dataset, bool quiet, const QString& time, const VisitChangeWrites& withChange = {});
// Checks out the Besokare row of the visit (by ID_Visit when the table has
// it, else by visitor number). False when no row matches.
bool CheckOutVisitById(const QString& idText, bool quiet, const QString& time);

// --- the automatic jobs ------------------------------------------------------------

// Check-outs and archivings run the automatic jobs (check-out, archive,
// anonymise) after their work. The jobs' unit installs the runner; without
// one nothing runs. Returns the previous runner.
using AutomaticChangesRunner = std::function<bool(bool withProgress)>;
AutomaticChangesRunner SetAutomaticChangesRunner(AutomaticChangesRunner runner);
// Runs the installed runner without progress; false without one.
bool RunAutomaticChangesQuietly();
