/*
 * Reads the visits that an area's responsible has to answer and stores the answer.
 * LoadAreaApproval builds a snapshot from a visit row: the area, its responsibles and either the
 * one visit or its whole group. The caller may change the checked flags in that snapshot before
 * handing it to StoreAreaAnswer, which writes status, signature and note per visit and commits
 * them together. The last refusal reason is state shared by the whole process: loading clears it,
 * and a committed refusal with a reason sets it. AreaApprovalBlocksCheckIn judges by the row's
 * status alone and runs no query.
 */
#include "access/areaapproval.h"

#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/rowrecords.h"
#include "data/sqltoolbox.h"
#include "data/visitstatus.h"
#include "foundation/datetimevalue.h"
#include "foundation/records.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString& Reason()
{
    static QString reason;
    return reason;
}

// Falls back from the caller's connection to the data module's, and to an invalid QSqlDatabase
// when there is no module, so a null module is not dereferenced.
QSqlDatabase Connection(const QSqlDatabase& db)
{
    if (db.isValid())
        return db;
    return frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase();
}

// A column absent from the result reads as empty text, because asking the query for index -1 would
// only give an invalid value and a warning.
QString Field(const QSqlQuery& q, const char* name)
{
    const int i = q.record().indexOf(QLatin1String(name));
    return i < 0 ? QString() : q.value(i).toString();
}

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

ApprovalVisit VisitOf(const QSqlQuery& q)
{
    ApprovalVisit v;
    v.id = q.value(q.record().indexOf(QStringLiteral("ID_Visit")));
    v.firstName = Field(q, "FNAMN");
    v.lastName = Field(q, "ENAMN");
    v.company = Field(q, "FORETAG");
    v.errand = Field(q, "ARENDE");
    v.bookedFrom = Field(q, "GILTFROM");
    v.approvedAt = Field(q, "AreaApproveDate");
    v.status = Field(q, "STATUS");
    // Visits waiting for an answer start out checked; the others of the group are listed
    // unchecked.
    v.checked = v.canAnswer();
    return v;
}

} // namespace

QString AreaRefusalReason()
{
    return Reason();
}

void SetAreaRefusalReason(const QString& reason)
{
    Reason() = reason;
}

bool LoadAreaApproval(const QString& visitRow, AreaApproval* approval, QString* error, const QSqlDatabase& connection)
{
    // Cleared before the first query can fail, so that the reason of an earlier refusal does not
    // linger into this approval.
    SetAreaRefusalReason(QString());
    const QSqlDatabase db = Connection(connection);
    *approval = AreaApproval();
    approval->areaId = GetRecordValue(QStringLiteral("AreaID"), visitRow).toInt();
    approval->areaName = GetRecordValue(QStringLiteral("AreaName"), visitRow);
    approval->recipient = GetRecordValue(QStringLiteral("Mottagare"), visitRow);
    QSqlQuery q(db);
    if (!OpenSql(SqlStatement(QStringLiteral("select * from [AreaRelation] left join [Mottag] on [Mottag].[ID_MOTTAG] = "
                                             "[AreaRelation].[AreaMotID] where [AreaID] = ?"),
                     {approval->areaId}),
            db, q))
        return Fail(error, LastSqlError());
    // The left join keeps a relation whose recipient row is gone: it is listed with its id and
    // empty name fields.
    while (q.next())
        approval->responsibles.append({Field(q, "AreaMotID"), Field(q, "FNAMN"), Field(q, "ENAMN"), Field(q, "COMDEP"),
            Field(q, "TELEFON"), Field(q, "Email")});
    q.finish();
    // An ID_Group of 12 loads the visits of group 12 in id order. An empty, non-numeric or 0 group
    // converts to 0, and just the row's own ID_Visit is loaded.
    const int group = GetRecordValue(QStringLiteral("ID_Group"), visitRow).toInt();
    const SqlStatement visits = group >= 1
        ? SqlStatement(QStringLiteral("select * from [Besokare] where [ID_Group] = ? order by [ID_Visit]"), {group})
        : SqlStatement(QStringLiteral("select * from [Besokare] where [ID_Visit] = ?"),
            {GetRecordValue(QStringLiteral("ID_Visit"), visitRow).toLongLong()});
    if (!OpenSql(visits, db, q))
        return Fail(error, LastSqlError());
    while (q.next())
        approval->visits.append(VisitOf(q));
    return true;
}

QString AreaAnswerNote(const QString& oldNote, AreaAnswer answer, const QString& when, const QString& name,
    const QString& reason)
{
    QString addition = answer == AreaAnswer::Approve ? QStringLiteral("Godkänt: %1 - %2").arg(when, name)
                                                     : QStringLiteral("Avslag: %1 - %2\r\n%3").arg(when, name, reason);
    return oldNote.isEmpty() ? addition : oldNote + QStringLiteral("\r\n\r\n") + addition;
}

bool StoreAreaAnswer(const AreaApproval& approval, const QString& responsibleId, AreaAnswer answer,
    const QString& reason, const QString& deskUser, QString* error, const QSqlDatabase& connection)
{
    const QSqlDatabase db = Connection(connection);
    if (responsibleId.isEmpty())
        return Fail(error, QStringLiteral("Du måste ange en ansvarig."));
    QList<ApprovalVisit> chosen;
    // The flag can be changed by the caller, so the status is tested as well: a visit loaded as
    // "7" is skipped even when it is checked.
    for (const ApprovalVisit& v : approval.visits)
        if (v.checked && v.canAnswer())
            chosen.append(v);
    if (chosen.isEmpty())
        return Fail(error, answer == AreaAnswer::Approve ? QStringLiteral("Du har inte markerat något besök att godkänna.")
                                                         : QStringLiteral("Du har inte markerat något besök att avslå."));
    const QString name = RecipientDisplayName(responsibleId);
    const QDateTime now = Clock::currentDateTime();
    const QString when = now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // An early return from here on leaves without a commit, which undoes the visits already
    // answered in the loop.
    SqlTransaction transaction(db);
    if (!transaction.isActive())
        return Fail(error, transaction.error().text());
    for (const ApprovalVisit& v : chosen) {
        QString status = QStringLiteral("7");
        if (answer == AreaAnswer::Approve) {
            // The times are read again inside the transaction, since the snapshot may have aged
            // and does not hold the check-in and check-out times that VisitStatusOf needs.
            QSqlQuery row(db);
            if (!OpenSql(SqlStatement(QStringLiteral("select [GILTFROM], [CHECKIN], [CHECKUT] from [Besokare] where [ID_Visit] = ?"), {v.id}),
                    db, row)
                || !row.next())
                return Fail(error, LastSqlError().isEmpty() ? QStringLiteral("The visit is gone.") : LastSqlError());
            status = VisitStatusOf(row.value(0).toString(), row.value(1).toString(), row.value(2).toString());
        }
        // Exactly one row must change. With any other result and no SQL error text, the visit is
        // taken to be gone and the answer is abandoned for the whole selection.
        if (ExecSql(SqlStatement(QStringLiteral("update [Besokare] set [STATUS] = ?, [AreaApproveMotID] = ?, [AreaApproveDate] = ?, "
                                                "[AreaApproveUser] = ? where [ID_Visit] = ?"),
                        {status, responsibleId, now, deskUser, v.id}),
                db)
            != 1)
            return Fail(error, LastSqlError().isEmpty() ? QStringLiteral("The visit is gone.") : LastSqlError());
        // A refusal without a reason still stores status and signature but adds no note; an
        // approval is noted in either case.
        if (answer == AreaAnswer::Refuse && reason.isEmpty())
            continue;
        const int visitId = v.id.toInt();
        const QString note = AreaAnswerNote(ReadVisitNotes(visitId), answer, when, name, reason);
        if (!WriteVisitNotes(visitId, note, false, QString()))
            return Fail(error, LastSqlError().isEmpty() ? QStringLiteral("The note could not be written.") : LastSqlError());
    }
    if (!transaction.commit())
        return Fail(error, transaction.error().text());
    // Set after the commit, so a refusal that was undone leaves no reason behind.
    if (answer == AreaAnswer::Refuse && !reason.isEmpty())
        SetAreaRefusalReason(reason);
    return true;
}

// The reason text is written just when the answer is true and may be null. Any status other than
// "6" and "7", the empty one included, lets the visit through.
bool AreaApprovalBlocksCheckIn(const QString& visitRow, QString* reason)
{
    const QString status = GetRecordValue(QStringLiteral("STATUS"), visitRow);
    if (status == QLatin1String("7")) {
        if (reason)
            *reason = QStringLiteral("Besöket har fått avslag och kan inte checkas in.");
        return true;
    }
    if (status == QLatin1String("6")) {
        if (reason)
            *reason = QStringLiteral("Besöket väntar på godkännande.");
        return true;
    }
    return false;
}

QList<AreaEntry> AreaEntries(const QSqlDatabase& connection)
{
    const QSqlDatabase db = Connection(connection);
    QList<AreaEntry> out;
    QSqlQuery q(db);
    // A failed query gives the same empty list as a site without areas.
    if (!OpenSql(SqlStatement(QStringLiteral("select [AreaID], [AreaName] from [Area] order by [AreaName], [AreaID]")), db, q))
        return out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString()});
    return out;
}
