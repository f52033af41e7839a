/*
 * Turns an event code and the current row of a dataset into one parameterised INSERT into the Log
 * table. WriteLog first decides whether there is anything to log, then which id columns the
 * dataset can supply, and builds the column list and the value list side by side. LogEventName
 * supplies the description when the caller gives none. The statement runs on the data module's
 * connection, so it belongs to whatever transaction the caller has open there.
 */
#include "visitlog.h"

#include "datahooks.h"
#include "dataset.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "dbschema.h"

#include "foundation/datetimevalue.h"

#include <QDateTime>
#include <QStringList>

QString LogEventName(int eventCode, const Dataset* dataset)
{
    Q_UNUSED(dataset)
    switch (eventCode) {
    case kLogLogin:
        return QStringLiteral("Login");
    case kLogLogout:
        return QStringLiteral("Logout");
    case kLogNewPerson:
        return QStringLiteral("New Zozuror");
    case kLogNewVisit:
        return QStringLiteral("New Visit");
    case kLogEditVisit:
        return QStringLiteral("Edit Visit");
    case kLogDeleteVisit:
        return QStringLiteral("Delete Visit");
    case kLogDeletePerson:
        return QStringLiteral("Delete Zozuror");
    case kLogCheckIn:
        return QStringLiteral("CheckIn Visit");
    case kLogCheckOut:
        return QStringLiteral("CheckOut Visit");
    default:
        break;
    }
    return QString();
}

bool WriteLog(int eventCode, const Dataset* dataset, const QString& description)
{
    TfrmDbLite* module = frmDbLite();
    // Having no module or no Log table counts as success, so a caller that rolls back on false
    // still keeps its own work.
    if (!module || !HasLogTable)
        return true;
    if (!EnsureDbAlive())
        return false;
    enum Column { IdVisit, Id, IdPerson, IdMottag };
    // The order of the tests matters: a person event leaves out the visit ids even when the
    // dataset has them, and id_visit is tested before id because a row with id_visit gets both
    // columns. Without a dataset the list stays empty and the row is still written.
    QList<Column> ids;
    if (!dataset)
        ids = {};
    else if (eventCode == kLogNewPerson || eventCode == kLogDeletePerson)
        ids = { IdPerson, IdMottag };
    else if (TableHasField(QStringLiteral("id_visit"), *dataset))
        ids = { IdVisit, Id, IdPerson, IdMottag };
    else if (TableHasField(QStringLiteral("id"), *dataset))
        ids = { Id, IdPerson, IdMottag };
    else if (TableHasField(QStringLiteral("id_mottag"), *dataset))
        ids = { IdMottag };
    else
        return true;

    auto textOf = [dataset](const QString& field) {
        return NonNullText(dataset->hasField(field) ? dataset->text(field) : QString());
    };
    QStringList columns = { QStringLiteral("[event]") };
    QVariantList values = { eventCode };
    for (Column c : ids) {
        switch (c) {
        case IdVisit:
            columns << QStringLiteral("[id_visit]");
            // This id is bound as a number, the others as text; a blank or non-numeric text
            // becomes 0.
            values << textOf(QStringLiteral("id_visit")).trimmed().toInt();
            break;
        case Id:
            columns << QStringLiteral("[id]");
            values << textOf(QStringLiteral("id"));
            break;
        case IdPerson:
            columns << QStringLiteral("[id_person]");
            values << textOf(QStringLiteral("id_person"));
            break;
        case IdMottag:
            columns << QStringLiteral("[id_mottag]");
            values << textOf(QStringLiteral("id_mottag"));
            break;
        }
    }
    columns << QStringLiteral("[description]") << QStringLiteral("[Date]") << QStringLiteral("[user]");
    // Whole seconds, as every engine's datetime column keeps them.
    QDateTime now = Clock::currentDateTime();
    // Rebuilding the time without milliseconds turns 09:30:15.750 into 09:30:15.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    values << NonNullText(description.isEmpty() ? LogEventName(eventCode, dataset) : description) << now
           << NonNullText(DataHooks::desk().currentUserName());
    // One mark per value, so columns and values must grow in step. A login without a dataset gives
    // [event],[description],[Date],[user] and ?,?,?,?.
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return DbExec({ QStringLiteral("INSERT INTO [Log] (%1) VALUES (%2) ").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values },
           module->ADOConnection1());
}
