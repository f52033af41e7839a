#pragma once
// The purge of checked-out visits: the purge-date dialog's answer read into
// a choice, the rows it would take counted, and deleted.
//
// The date is read as a date (and an optional clock) and handed to the
// database as a bound value in one canonical form; text that is no date is
// refused with a reason and nothing is counted or deleted.
#include <QDate>
#include <QString>

struct PurgeChoice {
    bool earlier = false; // BesOld: earlier visits checked out before the date
    bool archive = false; // BesArc, with every earlier visit of its persons
    bool active = false;  // Besokare, with every earlier visit of its persons
    // "yyyy-mm-dd" or "yyyy-mm-dd hh:nn", compared with CheckUt as text.
    QString before;
};

// Reads "EAT:date" (three flag characters, ":" and the date text). False,
// with the reason in *error, for an answer of another shape or a date that
// does not exist.
bool ParsePurgeAnswer(const QString& answer, PurgeChoice* choice, QString* error);

// The rows the purge would delete (each row once); -1 when a count failed.
int CountPurgeRows(const PurgeChoice& choice, QString* error = nullptr);
// Deletes them; the rows deleted, -1 when a statement failed (the rows of
// the statements before it stay deleted, as the count said they would be).
int PurgeRows(const PurgeChoice& choice, QString* error = nullptr);
