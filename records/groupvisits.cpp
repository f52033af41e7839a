/*
 * Holds the rules for a group's visits: it turns row text into records, chooses each row's icon,
 * decides whether an action may touch it, and packs the chosen changes into one record text. Dates
 * are compared as text, so they must be in year-month-day order. Only RemoveFromGroup writes to
 * the database.
 */
#include "groupvisits.h"

#include "data/dbmodule.h"
#include "data/visitsql.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/records.h"

QList<GroupRow> ParseGroupRows(const QString& rows)
{
    QList<GroupRow> list;
    for (QString line : rows.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Short lines are accepted: value() gives an empty text for each field that is absent.
        const QStringList f = line.split(QLatin1Char('\t'));
        list.append({ f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), f.value(5), f.value(6), f.value(7),
            f.value(8) });
    }
    return list;
}

namespace {

// valid-to is still valid: not less than now cut to its length.
bool stillValid(const QString& giltTom, const QString& now)
{
    // At "2024-05-10 14:30" a valid-to of "2024-05-10" is compared with the date alone and holds
    // all day, while "2024-05-10 14:00" has run out.
    return !giltTom.isEmpty() && giltTom >= now.left(giltTom.size());
}

} // namespace

int GroupVisitIcon(const GroupRow& row, const QString& now)
{
    bool ok = false;
    const int status = row.status.trimmed().toInt(&ok);
    // A status that is empty, not a number or negative gets icon 6, apart from the 0 for numbers
    // not listed below.
    if (!ok || status < 0)
        return 6;
    switch (status) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return stillValid(row.giltTom, now) ? 4 : 3;
    default:
        return 0;
    }
}

bool GroupRowEligible(int action, const GroupRow& row, const QString& now)
{
    switch (action) {
    case GroupAction::CheckIn:
        // Either never checked in, or checked out again while the visit is still valid.
        return row.checkIn.isEmpty()
            || (!row.checkUt.isEmpty() && stillValid(row.giltTom, now));
    case GroupAction::CheckOut:
        return !row.checkIn.isEmpty() && row.checkUt.isEmpty();
    default:
        return true;
    }
}

QString GroupNowText()
{
    return IsoDateShortTime(Clock::now());
}

QString GroupActionChangesRecord(const GroupChoices& c)
{
    QString record;
    record = SetRecordValue(QStringLiteral("Id_Mottag"), c.recipientId, record);
    record = SetRecordValue(QStringLiteral("Mottagare"), c.recipientText, record);
    record = SetRecordValue(QStringLiteral("Arende"), c.errand, record);
    record = SetRecordValue(QStringLiteral("AreaID"), c.areaId, record);
    record = SetRecordValue(QStringLiteral("GiltFrom"), c.giltFrom, record);
    record = SetRecordValue(QStringLiteral("GiltTom"), c.giltTom, record);
    if (c.noPrint)
        record = SetRecordValue(QStringLiteral("NoPrint"), QStringLiteral("1"), record);
    return record;
}

QString& GroupActionChanges()
{
    // One text for the whole program, empty at first; callers get a reference, so an assignment
    // replaces it for everyone.
    static QString changes;
    return changes;
}

bool RemoveFromGroup(qint64 visitId, QString* error)
{
    const QSqlDatabase db = frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase();
    int rows = 0;
    QString why;
    if (!VisitExec(db, SqlStatement(QStringLiteral("UPDATE [Besokare] SET [ID_Group] = 0 WHERE [ID_Visit] = ?"), { visitId }),
            &rows, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // The statement succeeded but matched no visit, which is still reported as a failure with its
    // own message.
    if (rows == 0 && error)
        *error = QStringLiteral("Besöket finns inte längre");
    return rows > 0;
}
