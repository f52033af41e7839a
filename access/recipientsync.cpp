/*
 * Walks the service's users by index and brings the table Mottag in line with them. The run needs
 * an open database connection, a ready link and a login, checked in that order before the user
 * count is fetched. SyncUser then handles one user at a time inside a single transaction, and its
 * first database error ends the loop and rolls the table back. Reasons for failure travel through
 * the shared link error, which ends up in the result text and in the message for the main window.
 */
#include "access/recipientsync.h"

#include "access/rcom5link.h"
#include "access/rcom5transport.h"
#include "data/datahooks.h"
#include "data/sqltoolbox.h"
#include "foundation/datetext.h"
#include "foundation/logfile.h"
#include "foundation/records.h"
#include "foundation/system.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kPersonPrefix = QStringLiteral("Zozuror:");

struct Mapping {
    const char* column;
    const char* key;
};
// The order here fixes the select list, the positions read back from it and the insert values
// together. Column names are joined into the SQL text, so they must stay constants; the values are
// bound.
constexpr Mapping kMapping[] = {{"ENAMN", "1"}, {"FNAMN", "2"}, {"COMDEP", "Department"}, {"TELEFON", "9"},
    {"EXTRA", "8"}, {"EXTRA2", "UserGroup"}, {"Email", "13"}};

void Log(const QString& format, const QVariantList& arguments)
{
    AppendLogFmt(format, arguments, false, QStringLiteral("log.txt"));
}

// The link error must be set before this is called.
QString ErrorResult()
{
    return QStringLiteral("Error: ") + RcoM5Link().error;
}

struct Counts {
    // users is the count the service reported, including users that are skipped or unchanged.
    int users = 0, added = 0, edited = 0;
};

// One user: skipped, added, edited or left. False on a database error.
bool SyncUser(int index, int idField, const QSqlDatabase& db, Counts* counts)
{
    QString data = RcoM5GetUserData(index);
    QString id = GetRecordValue(QString::number(idField), data);
    Log(QStringLiteral("VisitorRcoM5_SyncRecipients - id: %s, data: %s"), {id, data});
    if (id.startsWith(kPersonPrefix, Qt::CaseInsensitive))
        return true;
    if (id.isEmpty()) {
        const QString fresh = RandomText(17, QString());
        // The new id is adopted only when the service answers with the same index; otherwise id
        // stays empty and the user is passed over without failing the run. An id written here is
        // not undone by a database rollback, but the next run finds it and can add the recipient
        // then.
        if (RcoM5SetUserData(index, SetRecordValue(QString::number(idField), fresh, QString())) == index) {
            id = fresh;
            data = SetRecordValue(QString::number(idField), fresh, data);
            Log(QStringLiteral("VisitorRcoM5_SyncRecipients New ID - id: %s"), {id});
        }
    }
    if (id.isEmpty())
        return true;
    QSqlQuery found(db);
    QStringList columns;
    for (const Mapping& m : kMapping)
        columns << QStringLiteral("[%1]").arg(QLatin1String(m.column));
    if (!OpenSql(SqlStatement(QStringLiteral("select %1 from [Mottag] where [ID_MOTTAG] = ?").arg(columns.join(QLatin1String(", "))), {id}),
            db, found))
        return false;
    if (found.next()) {
        Log(QStringLiteral("VisitorRcoM5_SyncRecipients Found - id: %s"), {id});
        QStringList sets;
        QVariantList values;
        int i = 0;
        for (const Mapping& m : kMapping) {
            const QString value = GetRecordValue(QLatin1String(m.key), data);
            // The index advances on every pass, whether or not the value differs. A NULL column
            // reads as an empty string, so it equals an empty value and causes no update.
            if (found.value(i++).toString() != value) {
                sets << QStringLiteral("[%1] = ?").arg(QLatin1String(m.column));
                values << value;
            }
        }
        // Releases the result set before the same connection is used for the update.
        found.finish();
        if (sets.isEmpty())
            return true;
        // The id goes last because its placeholder follows those of the set list. If only TELEFON
        // changed, the statement is "update [Mottag] set [TELEFON] = ? where [ID_MOTTAG] = ?" with
        // the new number and then the id.
        values << id;
        if (ExecSql(SqlStatement(QStringLiteral("update [Mottag] set %1 where [ID_MOTTAG] = ?").arg(sets.join(QLatin1String(", "))), values),
                db)
            < 0)
            return false;
        ++counts->edited;
        return true;
    }
    found.finish();
    Log(QStringLiteral("VisitorRcoM5_SyncRecipients Not Found - id: %s"), {id});
    QVariantList values {id};
    for (const Mapping& m : kMapping)
        values << GetRecordValue(QLatin1String(m.key), data);
    // The id has its own placeholder and each mapped column adds one more, so seven mappings give
    // eight placeholders for eight values.
    if (ExecSql(SqlStatement(QStringLiteral("insert into [Mottag] ([ID_MOTTAG], %1) values (?%2)")
                                 .arg(columns.join(QLatin1String(", ")), QString(QStringLiteral(", ?")).repeated(int(columns.size()))),
                    values),
            db)
        < 0)
        return false;
    ++counts->added;
    return true;
}

} // namespace

QString RunRcoM5RecipientSync(bool showProgress)
{
    RcoM5LinkState& link = RcoM5Link();
    link.error.clear();
    const QSqlDatabase db = link.connection;
    if (!db.isValid() || !db.isOpen()) {
        link.error = QStringLiteral("Connection missing");
        return ErrorResult();
    }
    if (!VisitorRcoM5Ready())
        return ErrorResult();
    if (!RcoM5State().loggedIn) {
        link.error = QStringLiteral("Not loged in");
        return ErrorResult();
    }
    const int idField = RcoM5IdFieldIndex();
    const int n = RcoM5GetUserCount(QString());
    if (n < 0) {
        // A count the service could not give is a failure, never "-1 users".
        link.error = RcoM5State().lastError.isEmpty() ? QStringLiteral("The user count could not be read.") : RcoM5State().lastError;
        return ErrorResult();
    }
    ProgressHooks& progress = DataHooks::progress();
    if (showProgress)
        progress.progressStart(QStringLiteral("Synkroniserar mottagare..."), n);
    Counts counts;
    counts.users = n;
    SqlTransaction transaction(db);
    bool ok = transaction.isActive();
    if (!ok)
        link.error = transaction.error().text();
    // The service's user indexes run from 1 to n, and ok stops the loop at the first failure.
    for (int i = 1; ok && i <= n; ++i) {
        if (!SyncUser(i, idField, db, &counts)) {
            // Taken at once, before the rollback below runs on the same connection.
            link.error = LastSqlError();
            ok = false;
        }
        if (showProgress)
            progress.progressStep();
    }
    if (ok && !transaction.commit()) {
        link.error = transaction.error().text();
        ok = false;
    }
    // Closed before the failure return so that the progress display ends on both outcomes.
    if (showProgress)
        progress.progressClose();
    if (!ok) {
        transaction.rollback();
        return ErrorResult();
    }
    // With 120 users, 3 added and 5 changed, the record holds Users=120, New=3 and Edit=5.
    QString result = SetRecordValue(QStringLiteral("Users"), QString::number(counts.users), QString());
    result = SetRecordValue(QStringLiteral("New"), QString::number(counts.added), result);
    result = SetRecordValue(QStringLiteral("Edit"), QString::number(counts.edited), result);
    return SetRecordValue(QStringLiteral("Date"), RcoM5Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), result);
}

int RunRcoM5SyncCommandLine()
{
    const QString result = RunRcoM5RecipientSync(false);
    // A success record starts with its Users entry, so it cannot be taken for the error prefix.
    return IsErrorReply(result) ? 1 : 0;
}

bool RunRcoM5SyncMode(QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    RcoM5LinkState& link = RcoM5Link();
    if (!link.active)
        return failed(QStringLiteral("Passagesystemet är inte inställt"));
    // The login result is not tested here, because the sync checks the transport's own flag and
    // reports a missing login itself.
    if (!link.loggedIn)
        VisitorRcoM5Login();
    if (RunRcoM5SyncCommandLine() == 0)
        return true;
    return failed(link.error.isEmpty() ? QStringLiteral("Synkroniseringen misslyckades") : link.error);
}
