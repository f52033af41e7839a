#pragma once
// A person's earlier visits (rows of BesOld) as the earlier-visits dialog
// lists them, and their removal. Removing deletes exactly the chosen rows,
// by their visit id and the person's id, in one transaction, and says how
// many went; a row another desk removed first is simply not counted.
//
// User-interface thread only; the data module's connection.
#include <QList>
#include <QString>
#include <QStringList>

// The list's fields in column order (the errand first).
QStringList EarlierVisitFields();

struct EarlierVisit {
    QString id;
    QString status;
    QStringList values; // one per EarlierVisitFields()
    qint64 visitId = 0; // ID_Visit, the row's key
};

QList<EarlierVisit> ReadEarlierVisits(const QString& personId);
// The rows removed, or -1 with the reason (nothing removed then).
int DeleteEarlierVisits(const QString& personId, const QList<qint64>& visitIds, QString* error);
