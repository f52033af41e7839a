/*
 * Keeps one blocking record per person, stored as a setting of its own, with an older shared list
 * as fallback. A record is a TAB list of key=value fields in memory and has ";" for TAB when
 * stored, so reading and writing convert at the edge. PersonStatusRecord builds what
 * WritePersonStatus stores, and the result of ReadPersonStatus is meant for PersonStatusBlocked
 * and PersonStatusHint.
 */
#include "personstatus.h"

#include <QRegularExpression>

#include "data/dbsettings.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/logfile.h"
#include "foundation/records.h"

namespace {

// Serves twice: as the section of the per-person rows and as the name of the older single value.
const QString kSection = QStringLiteral("PersonAlert");

// The older single value: one line per person, id "=" record with ";" for TAB.
QStringList legacyLines()
{
    return ReadSystemValueDef(kSection, QString()).toString().split(QRegularExpression(QStringLiteral("\r\n|\n")),
        Qt::SkipEmptyParts);
}

// Compares the whole text before the first "=", so id "4" does not hit the line of "42".
qsizetype legacyIndex(const QStringList& lines, const QString& personId)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).section(QLatin1Char('='), 0, 0) == personId)
            return i;
    }
    return -1;
}

} // namespace

QString PersonStatusRecord(bool blocked, const QString& userId, const QString& userName)
{
    // Normal has no fields at all, not even a date: the empty record is the unblocked state.
    if (!blocked)
        return QString();
    QString record = SetRecordValue(QStringLiteral("Status"), QStringLiteral("3"), QString());
    record = SetRecordValue(QStringLiteral("UserID"), userId, record);
    record = SetRecordValue(QStringLiteral("UserName"), userName, record);
    return SetRecordValue(QStringLiteral("Date"), IsoDateTime(Clock::now()), record);
}

bool PersonStatusBlocked(const QString& record)
{
    // An empty record gives the default 0 and so reads as not blocked.
    return GetRecordInt(QStringLiteral("Status"), record, 0) == 3;
}

QString PersonStatusHint(const QString& record)
{
    const QString name = GetRecordValue(QStringLiteral("UserName"), record);
    const QString id = GetRecordValue(QStringLiteral("UserID"), record);
    // Both values go into one arg call, so a "%2" inside a user name is not taken for a place to
    // fill. Without a name the id stands alone.
    QString hint = QStringLiteral("Personen är spärrad\n")
        + (name.isEmpty() ? QStringLiteral("av %1").arg(id) : QStringLiteral("av %1 (%2)").arg(name, id));
    const QString date = GetRecordValue(QStringLiteral("Date"), record);
    return date.isEmpty() ? hint : hint + QLatin1Char('\n') + date;
}

QString ReadPersonStatus(const QString& personId)
{
    if (personId.isEmpty())
        return QString();
    const QString stored = ReadDbSetting(QString(), kSection, personId, QString()).toString();
    // An empty value counts as no row of its own, and the old list is asked next.
    if (!stored.isEmpty())
        return SemicolonsToTabs(stored);
    const QStringList lines = legacyLines();
    const qsizetype at = legacyIndex(lines, personId);
    // Takes everything after the first "=", since the record has more of them:
    // "42=Status=3;UserID=7" gives "Status=3;UserID=7".
    return at < 0 ? QString() : SemicolonsToTabs(lines.at(at).section(QLatin1Char('='), 1));
}

bool WritePersonStatus(const QString& personId, const QString& record, QString* error)
{
    if (personId.isEmpty()) {
        if (error)
            *error = QStringLiteral("Personen har inget id");
        return false;
    }
    QString why;
    if (!WriteDbSetting(QString(), kSection, personId, TabsToSemicolons(record), &why)) {
        // The setting's own reason first, as it was always said before this line.
        if (error)
            *error = why.isEmpty() ? QStringLiteral("Kunde inte spara personstatus")
                                   : why + QStringLiteral("\r\n\r\nKunde inte spara personstatus");
        return false;
    }
    // The old line goes only after the new row is stored, so a failed write above leaves the
    // earlier status readable.
    QStringList lines = legacyLines();
    const qsizetype at = legacyIndex(lines, personId);
    // The status is stored and read from its own row first: an old line that
    // stays behind changes nothing the user sees, so it only goes to the log.
    if (at >= 0) {
        lines.removeAt(at);
        if (!WriteSystemValue(kSection, lines.join(QStringLiteral("\r\n")), &why))
            WriteLogLine(QStringLiteral("person status: the old line of %1 stays: %2").arg(personId, why));
    }
    return true;
}
