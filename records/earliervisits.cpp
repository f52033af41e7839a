/*
 * Reads a person's stored visits as tab-separated lines, cuts them into records, and deletes
 * chosen ones inside a transaction. The reader asks for the listed fields with ID_Visit behind
 * them, and that id, together with the person's id, is what the deletion matches on.
 * PreviousVisitsDeleted is called only after a commit that took at least one row.
 */
#include "earliervisits.h"

#include "data/dbmodule.h"
#include "data/sqltoolbox.h"
#include "data/visitlookups.h"
#include "data/visitsql.h"

QStringList EarlierVisitFields()
{
    return { QStringLiteral("arende"), QStringLiteral("CheckIn"), QStringLiteral("CheckUt"), QStringLiteral("Mottagare"),
        QStringLiteral("Antal"), QStringLiteral("ID"), QStringLiteral("Enamn"), QStringLiteral("Fnamn"),
        QStringLiteral("Foretag"), QStringLiteral("PersonNr"), QStringLiteral("Nr"), QStringLiteral("RegNr"),
        QStringLiteral("Extra"), QStringLiteral("Extra2") };
}

QList<EarlierVisit> ReadEarlierVisits(const QString& personId)
{
    const QStringList fields = EarlierVisitFields();
    QStringList lines;
    PreviousVisits(personId, (fields + QStringList { QStringLiteral("ID_Visit") }).join(QLatin1Char('\t')), lines);
    QList<EarlierVisit> visits;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        EarlierVisit visit;
        visit.id = parts.value(0);
        visit.status = parts.value(1);
        // In a line, 0 and 1 are id and status, the 14 listed fields take 2 to 15 and ID_Visit
        // stands at 16. A line cut short gives fewer values and visit id 0.
        visit.values = parts.mid(2, fields.size());
        visit.visitId = parts.value(2 + fields.size()).toLongLong();
        visits.append(visit);
    }
    return visits;
}

int DeleteEarlierVisits(const QString& personId, const QList<qint64>& visitIds, QString* error)
{
    const QSqlDatabase db = frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase();
    SqlTransaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error().text();
        return -1;
    }
    int removed = 0;
    for (const qint64 visitId : visitIds) {
        int rows = 0;
        QString why;
        if (!VisitExec(db,
                SqlStatement(QStringLiteral("DELETE FROM [BesOld] WHERE [ID_Visit] = ? AND [ID_PERSON] = ?"),
                    { visitId, personId }),
                &rows, &why)) {
            if (error)
                *error = why;
            // Leaving before the commit gives up the deletes already run in this loop, hence -1
            // and not the count so far.
            return -1;
        }
        removed += rows;
    }
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error().text();
        return -1;
    }
    if (removed > 0)
        PreviousVisitsDeleted();
    return removed;
}
