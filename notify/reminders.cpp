/*
 * Runs two jobs over booked visits that are about to start: SendVisitorReminders alerts the
 * visitors, and AutoCheckInBooked checks the visits in. Both select visits with status 1 whose
 * GiltFrom lies between now and now plus a number of minutes from the settings, where a negative
 * number turns the job off. Several workstations may run them against the same database, so a
 * visit is claimed through ClaimJobItem before it is handled, and the claim is released when the
 * work did not succeed. The windows and the check-in hooks are shared state of the file.
 */
#include "notify/reminders.h"

#include "notify/alertengine.h"
#include "notify/alertsettings.h"

#include "data/autojobs.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/dbschema.h"
#include "data/dialect.h"
#include "data/sqltoolbox.h"
#include "data/visitlog.h"
#include "data/visitstatus.h"
#include "foundation/datetimevalue.h"
#include "foundation/inifile.h"
#include "foundation/system.h"

#include <QSet>
#include <QSqlQuery>

namespace {

ReminderWindows windows;
AutoCheckInHooks neutralHooks;
// Never null: it points to neutralHooks while nothing is installed, so the check-in job calls it
// without a test.
AutoCheckInHooks* checkInHooks = &neutralHooks;

const QString kClaimTable = QStringLiteral("AlertClaim");

QSqlDatabase mainDb() { return frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase(); }

QString timeText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm")); }

bool ensureClaimTable(const QSqlDatabase& db)
{
    if (TableExists(kClaimTable, db))
        return true;
    const QString ifMissing = Dialect::of(db).isSqlServer() ? QString() : QStringLiteral("IF NOT EXISTS ");
    // Two workstations may create it at once; the loser finds it there.
    DbExec(SqlStatement(QStringLiteral("CREATE TABLE %1[%2] ([ClaimKey] VARCHAR(120) NOT NULL PRIMARY KEY, "
                                       "[Holder] VARCHAR(100), [Claimed] BIGINT)")
                            .arg(ifMissing, kClaimTable)),
           db);
    // The table is looked for again instead of trusting the result of the CREATE, which also fails
    // for the workstation that came second.
    return TableExists(kClaimTable, db);
}

// Claims older than two days have served their purpose.
void purgeOldClaims(const QSqlDatabase& db)
{
    const qint64 before = Clock::currentDateTime().addDays(-2).toMSecsSinceEpoch();
    DbExec({ QStringLiteral("DELETE FROM [%1] WHERE [Claimed] < ?").arg(kClaimTable), { before } }, db);
}

// The address condition: the visitor's fields must hold something. A field
// that is not a column of the visit table fails the run, as the query would.
bool addressCondition(bool email, bool sms, const QString& emailField, const QString& smsField, QString* condition)
{
    QStringList fields;
    if (email)
        fields << emailField;
    if (sms)
        fields << smsField;
    QStringList parts;
    // Column names cannot be bound as parameters, so each one is checked before it goes into the
    // SQL text. An enabled channel with an empty field name fails the whole run, even if the other
    // channel is usable. At least one of email and sms must be true, or the brackets would stay
    // empty; the caller sees to that.
    for (const QString& f : std::as_const(fields)) {
        if (f.isEmpty() || !Dialect::isQuotableName(f) || !VisitTableHasColumn(f, false))
            return false;
        parts << QStringLiteral("([%1] <> '')").arg(f);
    }
    *condition = QStringLiteral(" and ( %1 ) ").arg(parts.join(QStringLiteral(" or ")));
    return true;
}

} // namespace

ReminderWindows CurrentReminderWindows() { return windows; }
void SetReminderWindows(const ReminderWindows& value) { windows = value; }

void LoadReminderWindows()
{
    windows.autoReminderMin = ReadSettingInt(QStringLiteral("Inställningar"), QStringLiteral("AutoReminderMin"), -1);
    windows.autoCheckinMin = ReadSettingInt(QStringLiteral("Inställningar"), QStringLiteral("AutoCheckinMin"), -1);
}

// Returns null when the neutral hooks were in place, so the result can be passed back in later to
// restore the earlier state. The hooks are not owned here and must live for as long as they are
// installed.
AutoCheckInHooks* InstallAutoCheckInHooks(AutoCheckInHooks* hooks)
{
    AutoCheckInHooks* previous = checkInHooks == &neutralHooks ? nullptr : checkInHooks;
    checkInHooks = hooks ? hooks : &neutralHooks;
    return previous;
}

// The primary key decides the race: of two workstations that insert the same key, one gets its row
// in and the other's INSERT fails. False therefore means either that the item is taken or that the
// database could not be used; in both cases the caller leaves the item alone. The key must fit the
// 120 characters of ClaimKey.
bool ClaimJobItem(const QSqlDatabase& db, const QString& key)
{
    if (!ensureClaimTable(db))
        return false;
    QSqlQuery q;
    return DbExec({ QStringLiteral("INSERT INTO [%1] ([ClaimKey], [Holder], [Claimed]) VALUES (?, ?, ?)").arg(kClaimTable),
                    { key, JobLeaseHolder(), Clock::currentDateTime().toMSecsSinceEpoch() } },
                  db, &q)
        && q.numRowsAffected() == 1;
}

// The Holder condition keeps one workstation from deleting a claim that belongs to another.
void ReleaseJobItem(const QSqlDatabase& db, const QString& key)
{
    DbExec({ QStringLiteral("DELETE FROM [%1] WHERE [ClaimKey] = ? AND [Holder] = ?").arg(kClaimTable),
             { key, JobLeaseHolder() } },
           db);
}

// Returns -1 when the job is off, not configured or its query fails, else a number of visits. With
// send false they are only counted. test does not hold back any alerts: it runs even with the job
// turned off, takes 60 minutes as the window and shows the result with the SQL.
int SendVisitorReminders(bool send, bool test)
{
    if (!test && windows.autoReminderMin < 0)
        return -1;
    const QString event = AlertEventName(AlertNewVisit);
    const bool email = AlertMessageEnabled(event, QLatin1String(kAlertEmail));
    const bool sms = AlertMessageEnabled(event, QLatin1String(kAlertSms));
    if (!email && !sms)
        return -1;
    const QString emailField = AlertVisitorEmailField(), smsField = AlertVisitorSmsNumberField();
    if (emailField.isEmpty() && smsField.isEmpty())
        return -1;
    const QDateTime now = Clock::currentDateTime();
    // Both ends are excluded: at 09:00 with 30 minutes, a visit at 09:29 is taken and one at 09:30
    // is left to a later run. The texts are written year first, so their order as text is their
    // order in time. 60LL makes the product 64 bits wide, so a large setting does not overflow an
    // int.
    const QString from = timeText(now), to = timeText(now.addSecs(60LL * (test ? 60 : windows.autoReminderMin)));
    const QString today = now.toString(QStringLiteral("yyyy-MM-dd"));
    // A LIKE pattern. Visits whose ant text already holds this day's mark are left out, while the
    // date in it lets a mark from an earlier day pass.
    const QString mark = QStringLiteral("%Alert visitor: ") + today + QLatin1Char('%');
    QString condition;
    const QSqlDatabase db = mainDb();
    int result = -1;
    SqlStatement sql;
    if (addressCondition(email, sms, emailField, smsField, &condition)) {
        if (send)
            sql = { QStringLiteral("select * from [besokare] where id_visit in (select b.id_visit from [besokare] b "
                                   "left join [ant] on [ant].id_visit = b.id_visit where (b.Status = '1') and "
                                   "(b.GiltFrom > ?) and (b.GiltFrom < ?) and ( ([ant].[ant] is null) or "
                                   "([ant].[ant] = '') or not ([ant].[ant] like ?) ) ) ")
                        + condition,
                    { from, to, mark } };
        else
            sql = { QStringLiteral("select count(*) from [besokare] left join [ant] on [ant].id_visit = "
                                   "[besokare].id_visit where (Status = '1') and (GiltFrom > ?) and (GiltFrom < ?) "
                                   "and ( ([ant].[ant] is null) or ([ant].[ant] = '') or not ([ant].[ant] like ?) ) ")
                        + condition,
                    { from, to, mark } };
        if (!send) {
            QSqlQuery q;
            if (OpenSql(sql, db, q))
                result = q.next() ? q.value(0).toInt() : 0;
        } else {
            Dataset rows;
            if (rows.open(db, sql)) {
                result = 0;
                purgeOldClaims(db);
                for (int r = 0; r < rows.rowCount(); ++r) {
                    rows.moveTo(r);
                    // The date is part of the key, so a visit can be claimed again on another day.
                    const QString key = QStringLiteral("Reminder:%1:%2").arg(rows.text(QStringLiteral("id_visit")), today);
                    if (!ClaimJobItem(db, key))
                        continue;
                    const QString sent = SendAlert(AlertNewVisit, rows);
                    // Without a "=1" in the answer of SendAlert the claim is given back, so that a
                    // later run can try again. The visit is counted in the result all the same.
                    if (!sent.contains(QLatin1String("=1")))
                        ReleaseJobItem(db, key);
                    ++result;
                }
            }
        }
    }
    if (test)
        ShowFmt(QStringLiteral("res: %d, sql: %s"), { result, sql.displayText(Dialect::of(db)) });
    return result;
}

// With checkIn false nothing is changed and the visits in the window are counted; otherwise the
// result is the number checked in by this run. -1 means that the job is off or its query failed.
int AutoCheckInBooked(bool checkIn)
{
    if (windows.autoCheckinMin < 0)
        return -1;
    const QDateTime now = Clock::currentDateTime();
    const QVariantList window { timeText(now), timeText(now.addSecs(60LL * windows.autoCheckinMin)) };
    const QSqlDatabase db = mainDb();
    if (!checkIn) {
        QSqlQuery q;
        if (!OpenSql({ QStringLiteral("select count(*) from [besokare] where (Status = '1') and (GiltFrom > ?) and "
                                      "(GiltFrom < ?)"),
                       window },
                     db, q))
            return -1;
        return q.next() ? q.value(0).toInt() : 0;
    }
    Dataset rows;
    if (!rows.open(db, { QStringLiteral("select * from [besokare] where (Status = '1') and (GiltFrom > ?) and "
                                        "(GiltFrom < ?)"),
                         window }))
        return -1;
    purgeOldClaims(db);
    QSet<QString> alerted;
    int done = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        rows.moveTo(r);
        const QString id = rows.text(QStringLiteral("id_visit"));
        // GiltFrom is part of the key: a visit moved from 09:00 to 13:00 gets a new key, and the
        // claim for the old time does not block it.
        const QString key = QStringLiteral("CheckIn:%1:%2").arg(id, rows.text(QStringLiteral("GiltFrom")));
        if (!ClaimJobItem(db, key))
            continue;
        // Another desk may have checked it in by hand since the list was read.
        QSqlQuery still;
        if (!OpenSql({ QStringLiteral("select Status from [besokare] where id_visit = ?"), { id.toLongLong() } }, db, still)) {
            ReleaseJobItem(db, key);
            continue;
        }
        // The claim is kept here, unlike after the failures around it: a visit that is gone or no
        // longer has status 1 needs no further try.
        if (!still.next() || still.value(0).toString() != QLatin1String("1"))
            continue;
        // A check-in that did not go through (a write another desk held up)
        // is left to the next run, here or at another desk.
        if (!CheckInVisit(rows)) {
            ReleaseJobItem(db, key);
            continue;
        }
        // The log entry, the hook and the alerts come after a successful CheckInVisit, so a visit
        // that goes back to the next run leaves no trace of a check-in.
        WriteLog(kLogCheckIn, &rows, QStringLiteral("CheckIn Visit"));
        checkInHooks->visitCheckedIn(rows);
        const QString recipient = rows.text(QStringLiteral("id_mottag"));
        // One alert per id_mottag and run: three visits with the same id_mottag send
        // AlertCheckedIn once, for the first of them, and AlertVisitorCheckedIn three times. The
        // set is local, so the next run alerts again.
        if (!alerted.contains(recipient)) {
            alerted.insert(recipient);
            SendAlert(AlertCheckedIn, rows);
        }
        SendAlert(AlertVisitorCheckedIn, rows);
        ++done;
    }
    return done;
}
