/*
 * Changes visit rows through a Dataset and finds the numbers that new rows need. A text record of
 * named values goes in: the row is put into edit or insert, the record's values are copied to its
 * fields, the time and user are stamped, and the row is posted or the edit dropped. Deleting a
 * person and purging old visits run SQL on the visit tables directly. Row functions use the
 * connection of the dataset they are given; the id, purge and group functions use the module's
 * main connection. Failures are mostly recorded through SetLastVisitError, so a caller gets a
 * plain result and can fetch the reason separately.
 */
#include "visitrows.h"

#include "datahooks.h"
#include "dataset.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "dialect.h"
#include "fieldlists.h"
#include "rowrecords.h"
#include "sqlconditions.h"
#include "visitids.h"
#include "visitlists.h"
#include "visitmoves.h"
#include "visitsql.h"
#include "visitstatus.h"

#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <limits>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Without a module the result is a default-constructed, invalid connection, on which statements
// fail.
QSqlDatabase mainDb()
{
    TfrmDbLite* module = frmDbLite();
    return module ? module->ADOConnection1() : QSqlDatabase();
}

// Its result is always false, so a caller can record the reason and leave in one statement: return
// fail(...).
bool fail(const QString& error)
{
    SetLastVisitError(error);
    return false;
}

// The key is kept out of records being written back: a record read from one row may carry that
// row's ID_Visit, which must not land in another.
bool isIdVisit(const QString& name) { return name.compare(QLatin1String("id_visit"), Qt::CaseInsensitive) == 0; }

// Sets every field of the row being edited whose name the record holds.
bool fieldsFromRecord(Dataset& dataset, const QString& record)
{
    // The loop goes over the dataset's fields, not the record's, so names the table lacks are
    // ignored and fields the record does not name keep their value. A name present with an empty
    // value does clear its field. On the first value refused the row is still being edited; the
    // caller has to cancel it.
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        const QString name = dataset.field(i).name;
        if (isIdVisit(name) || dataset.isFieldReadOnly(i) || !RecordHasKey(name, record))
            continue;
        if (!dataset.setText(i, GetRecordValue(name, record)))
            return false;
    }
    return true;
}

// Ends an edit or insert either way, so the dataset is not left with a half-entered row when the
// post is refused.
bool postOrCancel(Dataset& dataset)
{
    if (dataset.post())
        return true;
    // Taken before cancel(), so that the reason reported is the post's, whatever cancel() does to
    // the dataset's last error.
    const QString error = dataset.lastError();
    dataset.cancel();
    return fail(error);
}

// The booked period of an earlier row has not ended (the text compared over its own length).
bool notBefore(const QString& text, const QString& now) { return !text.isEmpty() && text >= now.left(text.size()); }

// Rebuilds where from nothing, so its earlier content does not matter. Group 7 without a condition
// gives ([ID_Group] = ?) bound to 7; a group of 0 or less leaves the condition alone; with
// neither, where stays empty and the caller must not put it in a WHERE.
void groupCondition(int groupId, const SqlStatement& condition, SqlStatement& where)
{
    where = SqlStatement();
    if (!condition.isEmpty()) {
        where = condition;
        if (groupId > 0)
            where += QStringLiteral(" and ");
    }
    if (groupId > 0)
        where += SqlStatement(QStringLiteral("([ID_Group] = ?)"), { groupId });
}

} // namespace

// --- rows and records --------------------------------------------------------------------

QString CurrentRowRecord(const Dataset* dataset) { return RowToRecord(dataset, false); }

// The edit has to be open before the fields are set and stamped, and the stamp comes last so that
// it wins over any Changed value in the record.
bool UpdateRowFromRecord(Dataset& dataset, const QString& record)
{
    if (!dataset.isActive() || dataset.isEmpty())
        return fail(QStringLiteral("The list has no row"));
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    if (!dataset.edit())
        return fail(dataset.lastError());
    if (!fieldsFromRecord(dataset, record) || !StampCreatedChanged(dataset)) {
        const QString error = dataset.lastError();
        dataset.cancel();
        return fail(error);
    }
    return postOrCancel(dataset);
}

// The record is both input and output: a person id or visit number it lacks is allocated and
// written back, so the caller learns them. The current row is dealt with first, because append()
// makes the new row the current one.
bool AddVisit(Dataset& dataset, QString& record, const QString& options)
{
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    if (!dataset.isActive())
        return fail(QStringLiteral("The list is not open"));
    QString personId = GetRecordValue(QStringLiteral("id_person"), record);
    QString visitNumber = GetRecordValue(QStringLiteral("id"), record);
    const QString status = GetRecordValue(QStringLiteral("status"), record);

    // A new visit of the person whose earlier visit is the current row: that
    // row goes to the earlier visits once its period is over.
    if (GetRecordValue(QStringLiteral("NoMoveToOld"), options) != QLatin1String("1") && !dataset.isEmpty()
        && dataset.state() == Dataset::State::Browse) {
        const QString rowPerson = dataset.text(QStringLiteral("id_person"));
        // A new person has no id yet, and an empty id must not match a row that has none either.
        if (!rowPerson.isEmpty() && rowPerson == personId) {
            // Texts are compared over the length of the row's own value. With a current time of
            // 2024-05-01 14:30, a Gilttom of 2024-05-01 equals the first ten characters and still
            // counts as valid, while 2024-05-01 14:00 is over. An empty Gilttom counts as over.
            // The second test keeps a booked row whose start is still to come when the new visit
            // is a booking too, so one person can hold several bookings.
            const QString now = NowText();
            const bool stillValid = notBefore(dataset.text(QStringLiteral("Gilttom")), now)
                || (status == QLatin1String("1") && dataset.text(QStringLiteral("Status")) == QLatin1String("1")
                    && notBefore(dataset.text(QStringLiteral("GiltFrom")), now));
            if (!stillValid) {
                // Read before the move, which drops the row from the dataset and leaves another
                // one, or none, as the current row.
                const QString rowNumber = dataset.text(QStringLiteral("ID"));
                // A row that cannot be moved stays where it is; the new visit is still added.
                if (MoveRowToOld(dataset))
                    DataHooks::progress().showStatusTimed(rowNumber + QStringLiteral(" flyttad till tidigare"), 1000);
            }
        }
    }

    const QSqlDatabase db = dataset.database();
    QString error;
    // Both ids go into the record before append(), since fieldsFromRecord below is what carries
    // them into the new row.
    if (personId.isEmpty()) {
        if (!AllocatePersonId(db, personId, &error))
            return fail(error);
        record = SetRecordValue(QStringLiteral("id_person"), personId, record);
    }
    if (visitNumber.isEmpty()) {
        if (!AllocateVisitNumber(db, visitNumber, &error))
            return fail(error);
        record = SetRecordValue(QStringLiteral("ID"), visitNumber, record);
    }
    if (!dataset.append())
        return fail(dataset.lastError());
    // ID_Visit is skipped here even when the record names it, so the new row does not take over
    // another visit's key.
    if (!fieldsFromRecord(dataset, record) || !StampCreatedChanged(dataset)) {
        error = dataset.lastError();
        dataset.cancel();
        return fail(error);
    }
    return postOrCancel(dataset);
}

// Works only between edit() or append() and post(), because it sets fields of the open row and
// leaves the posting to the caller.
bool StampCreatedChanged(Dataset& dataset)
{
    const Dataset::State state = dataset.state();
    if (state != Dataset::State::Edit && state != Dataset::State::Insert)
        return fail(QStringLiteral("The row is not being edited"));
    QDateTime now = Clock::currentDateTime();
    // Drops the milliseconds: 14:03:27.815 becomes 14:03:27. The same cut value goes into Created,
    // Changed and lastChangeSeen, so the row and the probe agree.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const QString user = DataHooks::desk().currentUserName();
    // False when the column is missing, read-only or refuses the value. Only the result for
    // Changed is used, so a table without these columns can still be edited.
    auto set = [&](const QString& name, const QVariant& value) {
        const int i = dataset.fieldIndex(name);
        return i >= 0 && !dataset.isFieldReadOnly(i) && dataset.setValue(i, value);
    };
    // An edited row keeps its original Created and CreatedUser; only a new one gets them.
    if (state == Dataset::State::Insert) {
        set(QStringLiteral("Created"), now);
        set(QStringLiteral("CreatedUser"), user);
    }
    const bool changed = set(QStringLiteral("Changed"), now);
    set(QStringLiteral("ChangedUser"), user);
    // The change probe is to report other workstations' writes, not this one's.
    if (changed && dataset.database().connectionName() == TfrmDbLite::kConnectionName && frmDbLite())
        frmDbLite()->lastChangeSeen = ToDateTimeValue(now);
    return true;
}

// --- cancelling and deleting -------------------------------------------------------------

bool CancelVisit(Dataset* dataset)
{
    TfrmDbLite* module = frmDbLite();
    // A null dataset means the module's own Table1.
    Dataset* rows = dataset ? dataset : (module ? &module->Table1 : nullptr);
    if (!rows || !rows->isActive() || rows->isEmpty())
        return fail(QStringLiteral("The list has no row"));
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    // Asked before anything is changed, since the answer decides between deleting the row, keeping
    // it and refusing.
    const bool only = IsOnlyVisitOfPerson(rows->text(QStringLiteral("ID_PERSON")));
    const QString status = VisitStatusOfRow(*rows);
    if (status == QLatin1String("0")) {
        if (only)
            return fail(QStringLiteral("A registered visit that is the person's only one is not cancelled"));
        // True when the row was deleted; otherwise fail() records the reason and makes the whole
        // expression false.
        return rows->deleteRow() || fail(rows->lastError());
    }
    // A booking is deleted when the person has other visits. For the only visit, the chained calls
    // below depend on their order: Giltfrom is emptied first, and VisitStatusOfRow is then asked
    // about the row as it has become. Setting Status first would judge the row with its booking
    // still in it.
    if (status == QLatin1String("1")) {
        if (!only)
            return rows->deleteRow() || fail(rows->lastError());
        // The person's only row stays, without its booking.
        if (!rows->edit() || !rows->setText(QStringLiteral("Giltfrom"), QString())
            || !rows->setText(QStringLiteral("Status"), VisitStatusOfRow(*rows)) || !StampCreatedChanged(*rows)) {
            const QString error = rows->lastError();
            rows->cancel();
            return fail(error);
        }
        return postOrCancel(*rows);
    }
    return fail(QStringLiteral("A visit with status %1 is not cancelled").arg(status));
}

// Deletes the person's rows from all three visit tables in one transaction, and only after the
// commit takes them out of the list, so a rollback leaves the list as it was.
bool DeletePerson(Dataset& dataset)
{
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    if (!dataset.isActive() || dataset.isEmpty())
        return fail(QStringLiteral("The list has no row"));
    const QString personId = dataset.text(QStringLiteral("id_person"));
    // Rows without a person id belong to no one person: deleting "every row
    // of the person" would take all of them.
    if (personId.isEmpty())
        return fail(QStringLiteral("The row has no person id"));
    const QSqlDatabase db = dataset.database();
    int deleted = 0;
    QString error;
    const bool ok = RunInTransaction(
        db,
        [&](QString* e) {
            // RunInTransaction may run this body again after a conflict. If a first try deleted 2
            // rows and was rolled back, the next must count from 0, not from 2.
            deleted = 0;
            // The table names are constants and can be put into the SQL text; the person id is
            // bound as a value.
            for (const char* table : { kEarlierVisitTable, kCurrentVisitTable, kArchiveVisitTable }) {
                int rows = 0;
                if (!VisitExec(db,
                               SqlStatement(QStringLiteral("Delete From [%1] Where [id_person] = ?").arg(QLatin1String(table)),
                                            { personId }),
                               &rows, e))
                    return false;
                deleted += rows;
            }
            return true;
        },
        &error);
    if (!ok)
        return fail(error);
    // The person's rows are gone from the list as well.
    const int field = dataset.fieldIndex(QStringLiteral("id_person"));
    // Goes backwards because dropping a row shifts those after it: removing row 4 leaves rows 0 to
    // 3, still to be looked at, where they were.
    for (int row = dataset.rowCount() - 1; row >= 0; --row) {
        if (dataset.textAt(row, field) == personId && dataset.moveTo(row))
            dataset.forgetCurrentRow();
    }
    // The transaction has been committed by now; finding no rows in any table is still reported as
    // a failure.
    return deleted > 0 || fail(QStringLiteral("The person %1 has no rows").arg(personId));
}

int PurgeCheckedOutBefore(const QString& dateText, bool fromBesokare, bool fromBesArc, bool countOnly)
{
    if (!EnsureDbAlive())
        return 0;
    const QSqlDatabase db = mainDb();
    QList<SqlStatement> statements;
    // Each wanted table adds two statements, and their order matters. The first picks persons by
    // their checked-out rows in this table and clears their rows in BesOld; the second deletes
    // those checked-out rows. The other way round, the subquery would no longer find the persons.
    // CheckUt > '' leaves out visits that have not been checked out.
    for (const auto& [wanted, table] : { qMakePair(fromBesokare, QLatin1String(kCurrentVisitTable)),
                                         qMakePair(fromBesArc, QLatin1String(kArchiveVisitTable)) }) {
        if (!wanted)
            continue;
        const QString verb = countOnly ? QStringLiteral("select count(*) FROM") : QStringLiteral("DELETE FROM");
        statements << SqlStatement(QStringLiteral("%1 [BesOld] WHERE [id_person] IN (SELECT [id_person] FROM [%2] Where "
                                                  "[%2].[CheckUt] > '' and [%2].[CheckUt] <= ?)")
                                       .arg(verb, table),
                                   { dateText })
                   << SqlStatement(
                          QStringLiteral("%1 [%2] Where [CheckUt] > '' and [CheckUt] <= ?").arg(verb, table), { dateText });
    }
    int total = 0;
    for (const SqlStatement& statement : statements) {
        QString error;
        if (countOnly) {
            QVariant count;
            // A count gives up at the first failure, since a sum missing one statement would look
            // like a complete answer.
            if (!VisitScalar(db, statement, count, &error)) {
                SetLastVisitError(error);
                return -1;
            }
            total += count.toInt();
        } else {
            int rows = 0;
            if (VisitExec(db, statement, &rows, &error))
                total += rows;
            else
                SetLastVisitError(error);
        }
    }
    return total;
}

// --- ids -------------------------------------------------------------------------------------

int NextIdVisit()
{
    if (!EnsureDbAlive())
        return 0;
    QString error;
    // A negative value signals failure here, while this function's own callers get 0 for it.
    const qint64 next = NextCurrentIdVisit(mainDb(), &error);
    if (next < 0) {
        SetLastVisitError(error);
        return 0;
    }
    // Caps the 64-bit key instead of letting it wrap: 3,000,000,000 is returned as 2,147,483,647,
    // not as a negative number.
    return int(qMin<qint64>(next, std::numeric_limits<int>::max()));
}

bool NextVisitNumber(QString& visitNumber)
{
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    QString error;
    QString next;
    // Allocated into a local, so the caller's visitNumber keeps its old value when this fails.
    // NextPersonId differs: it clears its argument first.
    if (!AllocateVisitNumber(mainDb(), next, &error))
        return fail(error);
    visitNumber = next;
    return true;
}

bool NextPersonId(QString& personId)
{
    personId.clear();
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    QString error;
    if (AllocatePersonId(mainDb(), personId, &error))
        return true;
    return fail(QStringLiteral("Kunde inte hitta ny id_person") + kCrLf + kCrLf + error + kCrLf);
}

namespace {

// ok tells a register that could not be read from one that is empty; without it both would look
// like a largest id of 0.
struct RecipientIds {
    bool ok = false;
    bool any = false;     // the register holds ids
    bool numeric = false; // some of them are whole numbers
    qint64 largest = 0;
};

// The ids that hold no letter and are whole numbers count; others are names.
RecipientIds scanRecipientIds()
{
    RecipientIds ids;
    QSqlQuery q;
    QString error;
    if (!VisitOpen(mainDb(), SqlStatement(QStringLiteral("SELECT [ID_MOTTAG] FROM [Mottag] WHERE [ID_MOTTAG] <> ''")), q,
                   &error)) {
        SetLastVisitError(error);
        return ids;
    }
    ids.ok = true;
    while (q.next()) {
        // An id of nothing but spaces passes the query's test on some engines; trimmed, it does
        // not count as an id.
        const QString id = q.value(0).toString().trimmed();
        ids.any = ids.any || !id.isEmpty();
        if (!IsIntegerText(id))
            continue;
        ids.numeric = true;
        // With the ids 000045, A17 and 000123, any and numeric are true and largest is 123. The
        // start value 0 also means that negative ids have no effect.
        ids.largest = qMax(ids.largest, id.toLongLong());
    }
    return ids;
}

} // namespace

// Gives -1 when the register cannot be read and 0 when it holds no numeric id above zero; larger
// values are capped at the int maximum.
int MaxNumericRecipientId()
{
    if (!EnsureDbAlive())
        return -1;
    const RecipientIds ids = scanRecipientIds();
    if (!ids.ok)
        return -1;
    return int(qMin<qint64>(ids.largest, std::numeric_limits<int>::max()));
}

bool NextRecipientId(QString& recipientId)
{
    recipientId.clear();
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    const RecipientIds ids = scanRecipientIds();
    // The scan has already recorded the reason, so fail() is not called again over it.
    if (!ids.ok)
        return false;
    // Only a register made up entirely of names is refused. An empty one goes on and starts at
    // 000001, and in a mixed one the names are passed over.
    if (ids.any && !ids.numeric)
        return fail(QStringLiteral("The recipient ids are not numbers"));
    // Keeps the addition below within int: 2,147,483,646 is the last value that can be counted on
    // from. A largest id of 123 gives 000124.
    if (ids.largest >= std::numeric_limits<int>::max())
        return fail(QStringLiteral("The recipient ids are too large to count on"));
    // Past six digits the id just grows: the recipient column holds 50 characters.
    recipientId = ZeroPad(6, int(ids.largest) + 1, false);
    return true;
}

int NextGroupId()
{
    if (!EnsureDbAlive())
        return 0;
    int id = 0;
    QString error;
    // Group ids in use are above 0, as the group queries below treat 0 or less as no group, so 0
    // can stand for failure.
    if (!AllocateGroupId(mainDb(), id, &error)) {
        SetLastVisitError(error);
        return 0;
    }
    return id;
}

// --- groups --------------------------------------------------------------------------------------

int CountGroupVisits(int groupId, const SqlStatement& condition)
{
    if (groupId <= 0)
        return 0;
    SqlStatement statement(QStringLiteral("SELECT Count(*) FROM [%1] where ([ID_Group] = ?)").arg(QLatin1String(kCurrentVisitTable)),
                           { groupId });
    // The parentheses keep a condition containing "or" inside the group; without them, "a or b"
    // would also count rows of other groups that meet b.
    if (!condition.isEmpty())
        statement += QStringLiteral(" and (") + condition + QStringLiteral(")");
    QVariant count;
    QString error;
    if (!VisitScalar(mainDb(), statement, count, &error)) {
        SetLastVisitError(error);
        // A failed query gives 0 just as an empty group does; only the recorded error tells them
        // apart.
        return 0;
    }
    return count.toInt();
}

bool GroupVisitList(int groupId, const SqlStatement& condition, const QString& options, QString& rows)
{
    rows.clear();
    // With neither group nor condition the result is an empty list and success, not every current
    // visit.
    if (groupId <= 0 && condition.isEmpty())
        return true;
    const QString record = SemicolonsToTabs(options);
    QString fields = GetRecordValue(QStringLiteral("Fields"), record);
    if (fields.isEmpty()) {
        fields = QStringLiteral("id,status,enamn,fnamn,foretag,giltfrom,gilttom,checkin,checkut");
        if (HasIdVisit)
            fields += QStringLiteral(",id_visit");
    }
    const QSqlDatabase db = mainDb();
    // The column list comes from the caller's options: only columns of the table.
    const SqlScope scope(db, QLatin1String(kCurrentVisitTable));
    QStringList columns;
    for (const QString& name : fields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString error;
        // The name becomes part of the SQL text and cannot be bound, so it must resolve to a
        // column of the table. One unknown name fails the whole call before any query is run.
        const QString column = scope.column(name.trimmed(), &error);
        if (column.isEmpty())
            return fail(error.isEmpty() ? QStringLiteral("Unknown column %1").arg(name) : error);
        columns << column;
    }
    SqlStatement where;
    groupCondition(groupId, condition, where);
    const SqlStatement select = QStringLiteral("SELECT %1 FROM [%2] where (")
                                    .arg(columns.join(QLatin1Char(',')), QLatin1String(kCurrentVisitTable))
        + where + QStringLiteral(")");
    Dataset query;
    if (!query.open(db, select))
        return fail(query.lastError());
    // AsDat asks for one record per row, with the field names in it, in place of plain text lines.
    if (GetRecordValue(QStringLiteral("AsDat"), record) == QLatin1String("1")) {
        QStringList records;
        for (int i = 0; i < query.rowCount() && query.moveTo(i); ++i) {
            QString row = RowToRecord(&query, false);
            // Line breaks inside a value become the character 0xFF, so that a CR LF in the result
            // only separates rows. A reader splits at CR LF first and then turns 0xFF back.
            row.replace(kCrLf, QString(QChar(0xFF)));
            records << row;
        }
        rows = records.join(kCrLf);
        return true;
    }
    const QStringList lines = RecordsetText(query).split(kCrLf);
    for (int i = 0; i < lines.size(); ++i) {
        // Text ending in CR LF splits into a last, empty piece; skipping it avoids a blank line at
        // the end. Empty lines elsewhere are kept.
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        QString line = lines[i];
        // isSpace() covers tabs as well as blanks, so empty columns at the end of a line may
        // vanish, and a reader cannot rely on a fixed number of separators.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        // Here the last line ends in CR LF too, unlike the AsDat form, where the break stands only
        // between records.
        rows += line + kCrLf;
    }
    return true;
}
