#pragma once
// Whether a person (id_person) is blocked, who blocked them and when. Each
// person's status is its own stored setting (section "PersonAlert", the
// person id as the name), so two desks blocking two persons at once both
// keep their block; the date is written "yyyy-mm-dd hh:nn:ss", so it sorts.
// Statuses of the older single list "PersonAlert" are still read, and a
// person's line there is dropped once that person's status is written.
//
// User-interface thread only; the data module's connection.
#include <QString>
#include <QStringList>

// "Status=3", "UserID", "UserName", "Date" for blocked; empty for normal.
QString PersonStatusRecord(bool blocked, const QString& userId, const QString& userName);
bool PersonStatusBlocked(const QString& record);
// The text of the main window's blocked indicator.
QString PersonStatusHint(const QString& record);

QString ReadPersonStatus(const QString& personId);
bool WritePersonStatus(const QString& personId, const QString& record, QString* error);
