/*
 * Keeps the work queue in the database table Work: builds and stores items, tells the service
 * about them, counts those due and carries out the access-control ones. InitVisitorWork has to run
 * first, because the other database functions take their connection from the state it sets and
 * report failure without one. AddWork turns a visit row into a record and leaves the storing to
 * WriteWork, while PerformDueWork later reads such rows back, rebuilds the visit row and passes it
 * to the link.
 */
#include "access/workqueue.h"

#include "access/rcom5link.h"
#include "access/rcom5transport.h"
#include "data/sqltoolbox.h"
#include "foundation/logfile.h"
#include "foundation/net/http.h"
#include "foundation/records.h"

#include <QSet>
#include <QSqlRecord>

namespace {

struct WorkModule {
    QString application;
    QString user;
    QString serviceAddress;
    QSqlDatabase connection;
};

// The state shared by the whole queue, created on first use. Until InitVisitorWork fills it, the
// connection is invalid and Connected answers false.
WorkModule& Module()
{
    static WorkModule module;
    return module;
}

bool Connected()
{
    return Module().connection.isValid() && Module().connection.isOpen();
}

QString Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return why;
}

// Columns in the order they are set, with their defaults for a record that lacks them.
struct WorkColumn {
    // The two flags choose how TypedValue converts the record's text; with neither set, the column
    // is bound as text.
    const char* name;
    bool isDate;
    bool isInt;
};

constexpr WorkColumn kColumns[] = {{"Status", false, true}, {"Type", false, true}, {"id_visit", false, true},
    {"id", false, false}, {"id_person", false, false}, {"id_mottag", false, false}, {"Description", false, false},
    {"Created", true, false}, {"CreatedByApplication", false, false}, {"CreatedByUser", false, false},
    {"Scheduled", true, false}, {"Performed", true, false}, {"PerformedByApplication", false, false},
    {"Result", false, false}};

// Empty text becomes a null value whatever the column's type, so an empty "Scheduled" is stored as
// NULL and counts as due at once, not as a malformed date.
QVariant TypedValue(const WorkColumn& column, const QString& text)
{
    if (text.isEmpty())
        return QVariant();
    if (column.isInt)
        return text.toInt();
    if (column.isDate)
        return QDateTime::fromString(text, Qt::ISODate);
    return text;
}

} // namespace

void InitVisitorWork(const QString& applicationName, const QString& userName, const QString& serviceAddress,
    const QSqlDatabase& connection)
{
    Module() = WorkModule{applicationName, userName, serviceAddress, connection};
}

QString WorkTypeName(int type)
{
    if (type == kWorkVisitorSet)
        return QStringLiteral("RcoM5_VisitorSet");
    if (type == kWorkVisitorDelete)
        return QStringLiteral("RcoM5_VisitorDelete");
    return {};
}

// The record never gets a "workid", so WriteWork looks for -1 and inserts. Without a valid
// scheduled time the key is left out, and the insert then doesn't name that column.
int AddWork(int type, const QString& visitRow, const QString& description, const QDateTime& scheduled, QString* error)
{
    QString record = SetRecordValue(QStringLiteral("Type"), QString::number(type), QString());
    const QString idVisit = GetRecordValue(QStringLiteral("id_visit"), visitRow);
    if (!idVisit.isEmpty())
        record = SetRecordValue(QStringLiteral("id_visit"), QString::number(idVisit.toInt()), record);
    for (const char* key : {"id", "id_person", "id_mottag"})
        record = SetRecordValue(QLatin1String(key), GetRecordValue(QLatin1String(key), visitRow), record);
    record = SetRecordValue(QStringLiteral("Description"), description, record);
    if (scheduled.isValid())
        record = SetRecordValue(QStringLiteral("Scheduled"), scheduled.toString(Qt::ISODate), record);
    return WriteWork(record, error);
}

int WriteWork(const QString& record, QString* error)
{
    if (!Connected()) {
        Fail(error, QStringLiteral("No database connection for the work queue."));
        return -1;
    }
    const QSqlDatabase& db = Module().connection;
    // -1 stands for "no number given", so one lookup serves both new and existing items.
    const int workId = RecordHasKey(QStringLiteral("workid"), record) ? GetRecordValue(QStringLiteral("workid"), record).toInt() : -1;
    QSqlQuery existing(db);
    if (!OpenSql(SqlStatement(QStringLiteral("select [WorkID] from [Work] where [WorkID] = ?"), {workId}), db, existing)) {
        Fail(error, LastSqlError());
        return -1;
    }
    const bool found = existing.next();
    // Releases the lookup before the same connection is used for the write.
    existing.finish();
    QStringList columns;
    QVariantList values;
    // Picks each column's text: the record's own value first, then a default, otherwise the column
    // is skipped. Status, Type and Description have defaults on updates too, so a caller changing
    // an existing item must supply them: a record with only "workid" and "Result" also sets Status
    // and Type to 0 and Description to NULL. The Created columns are filled in only for a new row.
    for (const WorkColumn& c : kColumns) {
        const QString name = QLatin1String(c.name);
        QString text;
        if (RecordHasKey(name, record))
            text = GetRecordValue(name, record);
        else if (name == QLatin1String("Status") || name == QLatin1String("Type"))
            text = QStringLiteral("0");
        else if (name == QLatin1String("Description"))
            text = WorkTypeName(GetRecordValue(QStringLiteral("Type"), record).toInt());
        else if (!found && name == QLatin1String("Created"))
            text = RcoM5Now().toString(Qt::ISODateWithMs);
        else if (!found && name == QLatin1String("CreatedByApplication"))
            text = Module().application;
        else if (!found && name == QLatin1String("CreatedByUser"))
            text = Module().user;
        else
            continue; // keeps its value
        columns << name;
        values << TypedValue(c, text);
    }
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('[') + c + QLatin1Char(']');
    SqlStatement statement;
    // The number isn't among the written columns. An unknown "workid" therefore leads to an insert
    // under a number the database assigns, and callers must go on with the returned one.
    if (found) {
        QStringList sets;
        for (const QString& q : quoted)
            sets << q + QStringLiteral(" = ?");
        // Must come last, since it binds the placeholder in the where clause after those of the
        // set list.
        values << workId;
        statement = SqlStatement(QStringLiteral("update [Work] set %1 where [WorkID] = ?").arg(sets.join(QLatin1String(", "))), values);
    } else {
        statement = SqlStatement(QStringLiteral("insert into [Work] (%1) values (%2)")
                                     .arg(quoted.join(QLatin1String(", ")), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1String(", "))),
            values);
    }
    if (found) {
        if (ExecSql(statement, db) < 0) {
            Fail(error, LastSqlError());
            return -1;
        }
        return workId;
    }
    // OpenSql keeps the query, so the new key can be read from it.
    QSqlQuery insert(db);
    if (!OpenSql(statement, db, insert)) {
        Fail(error, LastSqlError());
        return -1;
    }
    const QVariant id = insert.lastInsertId();
    if (!id.isValid()) {
        Fail(error, QStringLiteral("The new work item's number is unknown."));
        return -1;
    }
    return id.toInt();
}

// Returns what the request returned, or empty text when no service address is set. Number 12 adds
// "?workid=12"; -1, which WriteWork returns on failure, sends the notice without a number.
QString NotifyWorkAdded(int workId)
{
    const QString address = Module().serviceAddress;
    if (address.isEmpty())
        return {};
    QString url = address + QStringLiteral("/api/WorkAdded");
    if (workId != -1)
        url += QStringLiteral("?workid=%1").arg(workId);
    const QString options = SetRecordValue(QStringLiteral("ContentType"), QStringLiteral("multipart/form-data"), QString());
    return HttpRequest(0, 1, QString(), QString(), url, QString(), options);
}

// Counts due items of every type, so the figure can exceed what PerformDueWork takes on, which is
// limited to the two visitor types.
int VisitorWorkToDo()
{
    if (!Connected())
        return -1;
    QSqlQuery q(Module().connection);
    const SqlStatement statement(QStringLiteral("select count(*) from [Work] where ([Status] is null or [Status] = 0) "
                                                "and ([Scheduled] is null or [Scheduled] < ?)"),
        {RcoM5Now()});
    if (!OpenSql(statement, Module().connection, q)) {
        AppendLogFmt(QStringLiteral("VisitorWorkToDo errer: %s"), {LastSqlError()}, false, QStringLiteral("log.txt"));
        return -1;
    }
    const int count = q.next() ? q.value(0).toInt() : -1;
    AppendLogFmt(QStringLiteral("VisitorWorkToDo - res: %d"), {count}, false, QStringLiteral("log.txt"));
    return count;
}

WorkRun PerformDueWork(int retrySeconds)
{
    WorkRun run;
    if (!Connected()) {
        run.error = QStringLiteral("No database connection for the work queue.");
        return run;
    }
    const QSqlDatabase& db = Module().connection;
    QSqlQuery due(db);
    const SqlStatement select(QStringLiteral("select [WorkID], [Type], [id_visit], [id], [id_person], [id_mottag] from [Work] "
                                             "where ([Status] is null or [Status] = 0) and ([Scheduled] is null or [Scheduled] <= ?) "
                                             "and [Type] in (?, ?) order by [WorkID]"),
        {RcoM5Now(), kWorkVisitorSet, kWorkVisitorDelete});
    if (!OpenSql(select, db, due)) {
        run.error = LastSqlError();
        return run;
    }
    struct Item {
        int id, type;
        QString visitRow;
        int visit;
    };
    // The due rows are copied out and the query finished before any work starts, because the loop
    // below updates the same table over the same connection.
    QList<Item> items;
    while (due.next()) {
        QString row;
        // Columns 2 to 5 are the visit's keys; they become a record under their column names, the
        // same keys AddWork reads from a visit row.
        for (int i = 2; i < 6; ++i)
            row = SetRecordValue(due.record().fieldName(i), due.value(i).toString(), row);
        items.append({due.value(0).toInt(), due.value(1).toInt(), row, due.value(2).toInt()});
    }
    due.finish();
    // Visits with a failure in this run. If items 10 and 11 belong to one visit and 10 fails, 11
    // is passed over unclaimed and stays due, so a delete can't overtake the set before it.
    QSet<int> waiting;
    for (const Item& item : items) {
        if (waiting.contains(item.visit))
            continue;
        // Claim it: only one performer moves it from due to claimed.
        const int claimed = ExecSql(SqlStatement(QStringLiteral("update [Work] set [Status] = ?, [PerformedByApplication] = ? "
                                                                "where [WorkID] = ? and ([Status] is null or [Status] = 0)"),
                                        {kWorkClaimed, Module().application, item.id}),
            db);
        // 0 rows means the item is no longer due, for instance because another performer took it;
        // a failed statement doesn't give 1 either. Such items count as neither done nor failed.
        if (claimed != 1)
            continue;
        QString visitRow = item.visitRow;
        // The link row and the visit's names are read where the item left them.
        const bool ok = item.type == kWorkVisitorSet ? VisitorRcoM5_VisitorSet(visitRow) : VisitorRcoM5_VisitorDelete(visitRow);
        // On failure the link's error is kept as the reason, cut to 255 characters.
        const QString result = ok ? QStringLiteral("OK") : RcoM5Link().error.left(255);
        // Both outcomes move the item out of the claimed state. A failure at 10:00:00 with the
        // default 60 seconds sets Scheduled to 10:01:00, and the select above leaves the item out
        // until then.
        SqlStatement finish = ok ? SqlStatement(QStringLiteral("update [Work] set [Status] = ?, [Performed] = ?, [Result] = ? where [WorkID] = ?"),
                                       {kWorkDone, RcoM5Now(), result, item.id})
                                 : SqlStatement(QStringLiteral("update [Work] set [Status] = ?, [Scheduled] = ?, [Result] = ? where [WorkID] = ?"),
                                       {kWorkDue, RcoM5Now().addSecs(retrySeconds), result, item.id});
        if (ExecSql(finish, db) != 1)
            run.error = LastSqlError();
        if (ok) {
            ++run.done;
        } else {
            ++run.failed;
            waiting.insert(item.visit);
        }
    }
    return run;
}
