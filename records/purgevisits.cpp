/*
 * Turns the answer of the purge dialog into a choice of tables and a date, and then counts or
 * deletes the visits checked out up to that date. ParsePurgeAnswer fills the PurgeChoice that
 * CountPurgeRows and PurgeRows take. Both handle the BesOld rows with their own SQL and leave the
 * current and archived visits to PurgeCheckedOutBefore, adding the two numbers. A result of -1
 * means failure, so it must not be added to a total.
 */
#include "records/purgevisits.h"

#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/visitmoves.h"
#include "data/visitrows.h"
#include "data/visitsql.h"

#include <QRegularExpression>
#include <QTime>

namespace {

QSqlDatabase visitDb()
{
    TfrmDbLite* module = frmDbLite();
    // Without the data module an invalid connection is returned, not a null pointer.
    return module ? module->ADOConnection1() : QSqlDatabase();
}

// BesOld rows checked out before the date; for the count, less the rows of
// persons whose current or archived visits the purge takes anyway (those are
// counted by PurgeCheckedOutBefore).
SqlStatement earlierRows(const QString& verb, const PurgeChoice& choice, bool excludeTaken)
{
    // The test against '' leaves out visits with no check-out, whatever the date. The date is
    // bound as text, so its zero-padded form from ParsePurgeAnswer matters for the comparison.
    SqlStatement s(verb + QStringLiteral(" [BesOld] WHERE [CheckUt] > '' AND [CheckUt] <= ?"), { choice.before });
    if (!excludeTaken)
        return s;
    for (const auto& [wanted, table] : { qMakePair(choice.active, QStringLiteral("Besokare")),
                                         qMakePair(choice.archive, QStringLiteral("BesArc")) }) {
        // The IS NOT NULL is needed: a single NULL in the inner list would keep NOT IN from being
        // true for any row, and the count would drop to 0. Each added part brings its own date for
        // its own "?".
        if (wanted)
            s += SqlStatement(QStringLiteral(" AND [id_person] NOT IN (SELECT [id_person] FROM [%1] WHERE "
                                             "[id_person] IS NOT NULL AND [CheckUt] > '' AND [CheckUt] <= ?)")
                                  .arg(table),
                              { choice.before });
    }
    return s;
}

int tablesPart(const PurgeChoice& choice, bool countOnly, QString* error)
{
    // With neither table chosen the answer is 0 rows, and the shared error text is left alone.
    if (!choice.active && !choice.archive)
        return 0;
    // A failed delete is only told by the error it leaves.
    SetLastVisitError(QString());
    // The error is cleared above so that a text left by an earlier call is not taken for a failure
    // of this one. A row count alone is not enough to report success.
    const int rows = PurgeCheckedOutBefore(choice.before, choice.active, choice.archive, countOnly);
    if (rows >= 0 && LastVisitError().isEmpty())
        return rows;
    if (error)
        *error = LastVisitError();
    return -1;
}

} // namespace

bool ParsePurgeAnswer(const QString& answer, PurgeChoice* choice, QString* error)
{
    // Three 0/1 digits stand for earlier, archive and active in that order: "101:2024-5-1" chooses
    // earlier and active. Both error and choice must point to something here.
    static const QRegularExpression shape(QStringLiteral("^([01])([01])([01]):(.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression dateShape(
        QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?: +(\\d{1,2})[:.](\\d{2})(?:[:.](\\d{2}))?)?$"));
    const QRegularExpressionMatch m = shape.match(answer);
    if (!m.hasMatch()) {
        *error = QStringLiteral("Svaret \"%1\" har fel form").arg(answer);
        return false;
    }
    const QString dateText = m.captured(4).trimmed();
    const QRegularExpressionMatch d = dateShape.match(dateText);
    // The pattern checks only the shape; QDate refuses days that do not exist, such as 2024-02-30.
    const QDate date = d.hasMatch() ? QDate(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt())
                                    : QDate();
    // A missing time becomes midnight only to pass the validity check; it is not added to the text
    // below.
    const QTime time = d.hasMatch() && d.hasCaptured(4) ? QTime(d.captured(4).toInt(), d.captured(5).toInt())
                                                        : QTime(0, 0);
    if (!date.isValid() || !time.isValid()) {
        *error = QStringLiteral("\"%1\" är inget giltigt datum (åååå-mm-dd)").arg(dateText);
        return false;
    }
    // Set only after all checks, so a refused answer leaves the caller's choice as it was.
    choice->earlier = m.captured(1) == QLatin1String("1");
    choice->archive = m.captured(2) == QLatin1String("1");
    choice->active = m.captured(3) == QLatin1String("1");
    // Rewritten with fixed width: "2024/5/1 9.30" becomes "2024-05-01 09:30".
    choice->before = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (d.hasCaptured(4))
        choice->before += QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm"));
    return true;
}

int CountPurgeRows(const PurgeChoice& choice, QString* error)
{
    if (!EnsureDbAlive())
        return -1;
    int total = 0;
    if (choice.earlier) {
        QVariant count;
        QString why;
        // Counts with the exclusion, since no row is gone yet and those of persons taken by the
        // second part would be counted twice.
        if (!VisitScalar(visitDb(), earlierRows(QStringLiteral("SELECT COUNT(*) FROM"), choice, true), count, &why)) {
            if (error)
                *error = why;
            return -1;
        }
        total += count.toInt();
    }
    const int rest = tablesPart(choice, true, error);
    return rest < 0 ? -1 : total + rest;
}

int PurgeRows(const PurgeChoice& choice, QString* error)
{
    if (!EnsureDbAlive())
        return -1;
    int total = 0;
    if (choice.earlier) {
        int rows = 0;
        QString why;
        // Deletes without the exclusion and before the other tables: rows removed here are no
        // longer there for the second part to count, so the sum stays right.
        if (!VisitExec(visitDb(), earlierRows(QStringLiteral("DELETE FROM"), choice, false), &rows, &why)) {
            if (error)
                *error = why;
            return -1;
        }
        total += rows;
    }
    const int rest = tablesPart(choice, false, error);
    // A failure of the second part gives -1 and not the partial sum.
    return rest < 0 ? -1 : total + rest;
}
