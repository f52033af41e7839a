#pragma once
// The automatic housekeeping jobs: visits left checked in are checked out at
// the end of their day, visits checked out long enough ago move to the
// archive (BesArc), and archived persons are anonymised. They run after a
// question at start-up, every hour on a background thread, in the unattended
// check mode and after every check-out and archiving.
//
// Once across workstations: every workstation starts the hourly run, so a
// job first takes its lease, a row of the table JobLease taken with one
// conditional UPDATE (or, for the first run ever, an INSERT that the table's
// key lets only one workstation make) and held until it is released or
// expires. A workstation that does not get the lease leaves the job to the
// one that has it. Each row change is itself conditional as well (a visit is
// checked out only while it is still checked in, moved only while it is
// still in its table), so even a run that lost its lease cannot do a row
// twice. A holder is named by computer and process, so that the lease of a
// process of this computer that is gone (killed, crashed) is taken over at
// once instead of when it expires.
//
// Batches: each job goes through its rows a couple of thousand at a time,
// one transaction per batch (VisitBatch): a few statements over the batch's
// rows do what the job does to each row, and the lease is renewed between
// batches. A run that ends half-way (a crash, a kill) leaves whole batches
// done and the rest untouched; the next run goes on from there.
//
// Threads: the hourly run works on a connection of its own thread (the data
// module's connection belongs to the user-interface thread) and shows
// nothing. The routines without a connection argument are for the
// user-interface thread and use the data module's connection; a process-wide
// busy flag keeps one run at a time per process and makes the runs that
// check-outs and archivings start return at once while one is going on.
//
// Values are bound; the user's database rule is a statement of the rights.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "data/dataoutcome.h"
#include "data/sqlstatement.h"

class Dataset;

// --- settings (system values of the database) --------------------------------

struct AutoJobSettings {
    bool autoCheckout = false;                      // "AutoCheckout"
    QString autoCheckoutTime = QStringLiteral("23:59"); // "AutoCheckoutTime", hh:nn
    bool autoCheckoutNoConfirm = false;             // "AutoCheckoutNoConfirm"
    bool autoArchive = false;                       // "AutoArchive"
    int autoArchiveDays = 60;                       // "AutoArchiveDays"
    bool autoArchiveNoConfirm = false;              // "AutoArchiveNoConfirm"
    bool anonymizeArchive = false;                  // "AnonymizeArchive"
};

// The stored values (defaults for those missing; a time that is no hh:nn
// time and a day count that is no whole number read as their defaults).
AutoJobSettings ReadAutoJobSettings();
// The values the jobs use, read once at start (LoadAutoJobSettings) and set
// again by the settings dialogs.
AutoJobSettings AutoJobs();
void SetAutoJobs(const AutoJobSettings& settings);
void LoadAutoJobSettings();

// True while a run of the jobs is going on in this process.
bool AutoJobsBusy();
// The WHERE condition the check-out or archive job built last, as text.
QString LastAutoJobCondition();

// --- the jobs (user-interface thread, the data module's connection) ---------

// With countOnly the number of visits the job would check out (-1 when the
// count fails); else, when "AutoCheckout" is on, checks them out and gives
// the number checked out.
int AutoCheckOut(bool countOnly, bool progress);
// Likewise for the visits to archive ("AutoArchive").
int AutoArchive(bool countOnly, bool progress);
// With countOnly the archived rows not yet anonymised; else, when
// "AnonymizeArchive" is on, anonymises their persons and gives 0.
int AutoAnonymize(bool countOnly, bool progress);
// Anonymises the person's archived rows, and the earlier visits when the
// person has no current visit (a count that fails counts as a current visit).
void AnonymizePerson(const QString& personId);
// Anonymises the current row: "Anonymiserad" in ENAMN, the other person
// fields empty. False for a row that is anonymised already and when the
// row cannot be written.
bool AnonymizeRow(Dataset& dataset);
// Runs every job that is on and has work; true when one ran.
bool RunAutomaticChanges(bool progress);
// The start-up question ("Automatiska förändringar i databasen." ...), put
// through ask (none given answers No), and, on Yes or when no question is
// due, the run with progress.
bool ConfirmAutomaticChanges(const DataQuestion& ask);
// The text of the start-up question for the counts (-1: the job not shown).
QString AutomaticChangesQuestion(int checkOuts, int archivings, int anonymisations);
// Starts the run on a background thread with its own connection and
// returns at once; nothing happens while a run is going on. What kept the
// run from its work (AutoJobRunProblem) is written to the program's log.
void StartAutomaticChangesThread();
// Waits (letting window messages run) until no run is going on; false when
// the time ran out.
bool WaitForAutomaticChanges(int timeoutMs);
// Makes check-outs and archivings run the jobs after their work.
void InstallAutomaticChanges();

// --- one run on a connection of the calling thread -----------------------------

struct AutoJobRun {
    int checkedOut = 0;
    int archived = 0;
    bool anonymised = false;
    bool ran = false; // a job that was on had work and this run did it
    QString error;
    // Jobs that had work another holder's lease kept from this run: "job (holder)".
    QStringList heldElsewhere;
};
// The jobs that are on, on the connection; the caller keeps the busy flag.
// userRules is the logged-in user's database rule, userName the name the
// check-outs are stamped with.
AutoJobRun RunAutomaticChangesOn(const QSqlDatabase& db, const AutoJobSettings& settings, const SqlStatement& userRules,
                                 const QString& userName);
// What kept the run from its work, for a log line: the error, and the jobs
// another holder's lease kept ("jobbet körs av en annan dator: ..."); empty
// when nothing did.
QString AutoJobRunProblem(const AutoJobRun& run);

// --- the lease ---------------------------------------------------------------------

inline constexpr const char* kJobLeaseTable = "JobLease";
inline constexpr qint64 kJobLeaseMs = 10 * 60 * 1000;

// This process's name in the lease table: computer, process and a random part.
QString JobLeaseHolder();
// Takes (or renews) the job's lease for kJobLeaseMs: true when this holder
// has it now (also when the holder was a process of this computer that is
// gone); false when another holder's lease has not expired, or with
// the reason in error when the table cannot be used. The table is created
// when missing.
bool TakeJobLease(const QSqlDatabase& db, const QString& job, const QString& holder, QString* error = nullptr);
// The holder of the job's lease while it has not expired; empty for none.
QString JobLeaseHolderOf(const QSqlDatabase& db, const QString& job);
// A holder of this computer whose process no longer runs: its lease is
// taken over at once by TakeJobLease.
bool HolderProcessIsGone(const QString& holder);
// Gives the lease up, when this holder has it.
void ReleaseJobLease(const QSqlDatabase& db, const QString& job, const QString& holder);
