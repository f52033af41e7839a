#pragma once
// The answer of an area's responsible to visits waiting for approval (status
// "6"): approved visits get the status their times give, refused ones "7".
// The answer, who gave it, when and through which desk user, and a note are
// stored in one transaction before the caller sends any alert; a failed
// statement undoes the whole answer and is reported.
//
// The desk's check-in asks AreaApprovalBlocksCheckIn first.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The reason typed for the last refusal; the alert engine sends it as
// "AreaResponseMessage". Cleared when an approval starts.
QString AreaRefusalReason();
void SetAreaRefusalReason(const QString& reason);

struct ApprovalResponsible {
    QString id, firstName, lastName, department, phone, email;
};

struct ApprovalVisit {
    QVariant id;          // ID_Visit
    QString firstName, lastName, company, errand, bookedFrom, approvedAt, status;
    bool checked = false; // only a visit waiting for approval can be checked
    bool canAnswer() const { return status == QLatin1String("6"); }
};

struct AreaApproval {
    int areaId = 0;
    QString areaName;
    QString recipient;
    QList<ApprovalResponsible> responsibles;
    QList<ApprovalVisit> visits;
};

// The visit row (TAB record) and its group as the approval shows them.
bool LoadAreaApproval(const QString& visitRow, AreaApproval* approval, QString* error,
    const QSqlDatabase& db = QSqlDatabase());

enum class AreaAnswer { Approve, Refuse };
// The checked visits answered on behalf of the responsible.
bool StoreAreaAnswer(const AreaApproval& approval, const QString& responsibleId, AreaAnswer answer,
    const QString& reason, const QString& deskUser, QString* error, const QSqlDatabase& db = QSqlDatabase());

// "Godkänt: <when> - <name>" or "Avslag: <when> - <name>" CR LF <reason>,
// after the old note and an empty line.
QString AreaAnswerNote(const QString& oldNote, AreaAnswer answer, const QString& when, const QString& name,
    const QString& reason);

// A refused visit (status "7") is never checked in, nor one still waiting ("6").
bool AreaApprovalBlocksCheckIn(const QString& visitRow, QString* reason);

// Every area with its id, duplicates of a name kept apart (name order).
struct AreaEntry {
    int id = 0;
    QString name;
};
QList<AreaEntry> AreaEntries(const QSqlDatabase& db = QSqlDatabase());
