#pragma once
// The visit log: one Log row per event (login, new visit, check-in ...), with
// the ids of the visit, person and recipient it concerns, a description, the
// time and the user. The data layer only writes it; the log viewer reads it.
#include <QString>

class Dataset;

// Event codes.
inline constexpr int kLogLogin = 1;
inline constexpr int kLogLogout = 2;
inline constexpr int kLogNewPerson = 11;
inline constexpr int kLogNewVisit = 12;
inline constexpr int kLogEditVisit = 13;
inline constexpr int kLogDeleteVisit = 14;
inline constexpr int kLogDeletePerson = 15;
inline constexpr int kLogCheckIn = 21;
inline constexpr int kLogCheckOut = 22;

// The default description of the code; empty for codes it does not know.
// The dataset is not used.
QString LogEventName(int eventCode, const Dataset* dataset = nullptr);

// Appends one Log row for the event, the ids taken from the dataset's current
// row (none for events without a visit). Without a Log table, or with a
// dataset that has none of the id fields, nothing is written. The time is the
// program clock's, stored as a date-time value; every value is bound, so a
// quote in a description or a user name is stored as it stands. False only
// when the row could not be written (inside a caller's transaction the caller
// then rolls back).
bool WriteLog(int eventCode, const Dataset* dataset, const QString& description = QString());
