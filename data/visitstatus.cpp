/*
 * Works out a visit's status from which of its times are filled, and takes visits through
 * check-in, check-out and the moves between the current, earlier and archive tables. A single
 * visit is changed in place through its dataset (edit, set the texts, stamp, post) and then copied
 * or moved by the visit move routines; bulk moves collect ID_Visit values first and move row by
 * row. Check-in and check-out can tie a caller's own writes to the change through one transaction
 * object. The data module's Table1 is shared state: it stands in when no dataset or time is given,
 * and it loses the rows a bulk move took from its table. Failure reasons go to the last visit
 * error, and an installed runner starts the automatic jobs after check-outs and archivings.
 */
#include "visitstatus.h"

#include "datahooks.h"
#include "dataset.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "visitmoves.h"
#include "visitrows.h"
#include "visitsql.h"
#include "sqltoolbox.h"

#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QSet>

#include <memory>

namespace {

// Empty until a runner is installed, so it has to be tested before each call: calling an empty
// std::function throws.
AutomaticChangesRunner automaticChanges;

QSqlDatabase mainDb()
{
    TfrmDbLite* module = frmDbLite();
    // Without a data module this is a default-constructed, invalid connection.
    return module ? module->ADOConnection1() : QSqlDatabase();
}

// Always returns false, so that "done || fail(error)" gives true on success and stores the reason
// only on failure.
bool fail(const QString& error)
{
    SetLastVisitError(error);
    return false;
}

void showMovedNotice(const QString& visitNumber)
{
    DataHooks::progress().showStatusTimed(visitNumber + QStringLiteral(" flyttad till tidigare"), 1000);
}

// The booked period has not ended: valid-to not before now, compared over
// its own length, so a date-only valid-to holds for the whole day.
bool stillValidUntil(const QString& giltTom, const QString& now)
{
    // With now "2024-05-10 14:30", a valid-to of "2024-05-10" is compared with "2024-05-10" and
    // still holds, while "2024-05-10 14:00" is compared in full and has ended. An empty valid-to
    // counts as ended.
    return !giltTom.isEmpty() && giltTom >= now.left(giltTom.size());
}

// The table name is put into the text, so it must be one of the program's own constants; the
// person id is bound. On failure the result is 0, which only ok tells apart from a person without
// rows.
int countPersonRows(const QString& table, const QString& personId, bool* ok)
{
    QVariant value;
    QString error;
    *ok = VisitScalarKept(mainDb(),
                      SqlStatement(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [ID_PERSON] = ?").arg(table),
                                   { personId }),
                      value, &error);
    if (!*ok)
        SetLastVisitError(error);
    return value.toInt();
}

// The ID_Visit of each row of the list, in order.
QList<qint64> listIds(Dataset& list)
{
    QList<qint64> ids;
    const int field = list.fieldIndex(QStringLiteral("ID_Visit"));
    // Without the column the list counts as having no rows, and the bulk move does nothing.
    if (field < 0)
        return ids;
    list.fetchAll(); // the list's rows, also those it has not read yet
    for (int row = 0; row < list.rowCount(); ++row)
        ids << list.valueAt(row, field).toLongLong();
    return ids;
}

// Drops the rows with these ids from the list (the current row is kept when it stays).
void forgetRows(Dataset& list, const QSet<qint64>& moved)
{
    const int field = list.fieldIndex(QStringLiteral("ID_Visit"));
    if (field < 0 || moved.isEmpty() || !list.isActive())
        return;
    // The current row is remembered by its id, because moveTo changes the position and each
    // forgotten row shifts the indexes after it.
    const qint64 current = CurrentIdVisit(list);
    // Runs backwards so that forgetting a row does not shift those still to be looked at.
    for (int row = list.rowCount() - 1; row >= 0; --row) {
        if (moved.contains(list.valueAt(row, field).toLongLong()) && list.moveTo(row))
            list.forgetCurrentRow();
    }
    if (current > 0 && !moved.contains(current))
        list.locate(QStringLiteral("ID_Visit"), { current });
}

// The bulk moves: the rows a statement selects, or those the list holds.
int moveRows(const QString& from, const QString& to, const SqlStatement& select, const QString& title)
{
    const QSqlDatabase db = mainDb();
    TfrmDbLite* module = frmDbLite();
    QList<qint64> ids;
    QString source = from;
    // An empty statement is the sign to take the rows the list holds instead of a selection.
    if (select.isEmpty()) {
        if (!module)
            return 0;
        source = VisitTableName(module->Table1.updateTable());
        // The ids are looked up in the source table, so a list that shows another table is
        // refused: its ids could belong to other visits there.
        if (source != from) {
            SetLastVisitError(QStringLiteral("The list does not show %1").arg(from));
            return 0;
        }
        ids = listIds(module->Table1);
    } else {
        QSqlQuery q;
        QString error;
        if (!VisitOpen(db, select, q, &error)) {
            SetLastVisitError(error);
            return 0;
        }
        // All ids are read before the first move, so the query is not being read while its rows
        // leave the table.
        while (q.next())
            ids << q.value(0).toLongLong();
    }
    ProgressHooks& progress = DataHooks::progress();
    progress.progressStart(title, int(ids.size()));
    QSet<qint64> moved;
    QString firstError;
    // Each row is moved by its own call, and a failure does not stop the loop. For the ids 5, 0
    // and 9, the 0 is noted as a row without ID_Visit, 5 and 9 are still tried, and only the first
    // reason is kept.
    for (const qint64 id : ids) {
        progress.progressStep();
        QString error;
        if (id > 0 && MoveVisitRow(db, source, to, id, nullptr, &error))
            moved.insert(id);
        else if (firstError.isEmpty())
            firstError = id > 0 ? error : QStringLiteral("A row has no ID_Visit");
    }
    progress.progressClose();
    // Also needed when the ids came from a statement: Table1 may show the same table and would go
    // on listing rows that have left it.
    if (module && VisitTableName(module->Table1.updateTable()) == source)
        forgetRows(module->Table1, moved);
    // A reason can be stored although the count returned is above 0, when only some rows failed.
    if (!firstError.isEmpty())
        SetLastVisitError(firstError);
    return int(moved.size());
}

} // namespace

// --- status and time texts -------------------------------------------------------

QString VisitStatusOf(const QString& giltFrom, const QString& checkIn, const QString& checkUt)
{
    // The latest stage is tested first, so a check-out time gives "3" even if the check-in time is
    // missing.
    if (!checkUt.isEmpty())
        return QStringLiteral("3");
    if (!checkIn.isEmpty())
        return QStringLiteral("2");
    if (!giltFrom.isEmpty())
        return QStringLiteral("1");
    return QStringLiteral("0");
}

QString VisitStatusOfRecord(const QString& record)
{
    return VisitStatusOf(GetRecordValue(QStringLiteral("Giltfrom"), record), GetRecordValue(QStringLiteral("Checkin"), record),
                         GetRecordValue(QStringLiteral("Checkut"), record));
}

QString VisitStatusOfRow(const Dataset& dataset)
{
    if (!dataset.isActive() || dataset.isEmpty())
        return QStringLiteral("0");
    return VisitStatusOf(dataset.text(QStringLiteral("GILTFROM")), dataset.text(QStringLiteral("CHECKIN")),
                         dataset.text(QStringLiteral("CHECKUT")));
}

QString NowText() { return IsoDateShortTime(Clock::now()); }

QString TodayText() { return IsoDate(Clock::today()); }

TodayAndNow TodayAndNowTexts()
{
    // Both texts come from this one value; two readings around midnight could name different days.
    const TDateTime now = Clock::now();
    return { IsoDate(now), IsoDateShortTime(now) };
}

// --- person tests ----------------------------------------------------------------------

bool IsOnlyVisitOfPerson(const QString& personId)
{
    if (!EnsureDbAlive())
        return true;
    bool ok = false;
    const int rows = countPersonRows(QLatin1String(kCurrentVisitTable), personId, &ok);
    // A failed count answers true as well, which keeps callers from moving the row away on an
    // unknown number.
    return !ok || rows < 2;
}

bool HasPreviousVisits(const QString& personId)
{
    if (!EnsureDbAlive())
        return false;
    bool ok = false;
    // The count stands to the left of && so that ok has been written before it is read.
    return countPersonRows(QLatin1String(kEarlierVisitTable), personId, &ok) > 0 && ok;
}

// --- moves -----------------------------------------------------------------------------------

bool CopyRowToOld(Dataset& dataset)
{
    if (!EnsureDbAlive())
        return true;
    QString error;
    return CopyCurrentVisitRow(dataset, QLatin1String(kEarlierVisitTable), nullptr, &error) || fail(error);
}

bool MoveRowToOld(Dataset& dataset)
{
    if (!EnsureDbAlive())
        return true;
    QString error;
    return MoveCurrentVisitRow(dataset, QLatin1String(kEarlierVisitTable), &error) || fail(error);
}

bool MoveFinishedVisitToOld(Dataset& dataset)
{
    if (!dataset.isActive() || dataset.isEmpty())
        return fail(QStringLiteral("The list has no row"));
    if (IsOnlyVisitOfPerson(dataset.text(QStringLiteral("ID_PERSON"))))
        return fail(QStringLiteral("The visit is the person's only one and stays"));
    // Read before the move, since the row leaves the dataset with it and the notice needs the
    // number.
    const QString visitNumber = dataset.text(QStringLiteral("ID"));
    if (!MoveRowToOld(dataset))
        return false;
    showMovedNotice(visitNumber);
    return true;
}

bool ArchiveRow(Dataset* dataset)
{
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    TfrmDbLite* module = frmDbLite();
    Dataset* rows = dataset ? dataset : (module ? &module->Table1 : nullptr);
    if (!rows)
        return fail(QStringLiteral("The list has no row"));
    QString error;
    const bool archived = MoveCurrentVisitRow(*rows, QLatin1String(kArchiveVisitTable), &error);
    RunAutomaticChangesQuietly();
    // The move's reason is stored after the jobs have run, so that one they may leave does not
    // replace it.
    return archived || fail(error);
}

int ArchiveVisitsBefore(const QString& dateTime)
{
    if (!EnsureDbAlive())
        return 0;
    SqlStatement select;
    // With an empty time the statement stays empty, and moveRows takes the rows of Table1.
    // Otherwise the test for '' is needed because an empty text sorts before any time and would
    // meet the <= condition, archiving visits that are not checked out.
    if (!dateTime.isEmpty())
        select = SqlStatement(QStringLiteral("Select [ID_Visit] From [%1] WHERE [CheckUt] is not null and [CheckUt] <> '' "
                                             "AND [CheckUt] <= ?")
                                  .arg(QLatin1String(kCurrentVisitTable)),
                              { dateTime });
    const int moved = moveRows(QLatin1String(kCurrentVisitTable), QLatin1String(kArchiveVisitTable), select,
                               QStringLiteral("Arkiverar"));
    RunAutomaticChangesQuietly();
    return moved;
}

int ReactivateArchived(const QString& dateTime)
{
    if (!EnsureDbAlive())
        return 0;
    SqlStatement select;
    // No test for empty times is needed here: neither null nor '' is at or after a time text.
    if (!dateTime.isEmpty())
        select = SqlStatement(
            QStringLiteral("Select [ID_Visit] From [%1] WHERE [CheckUt] >= ?").arg(QLatin1String(kArchiveVisitTable)),
            { dateTime });
    return moveRows(QLatin1String(kArchiveVisitTable), QLatin1String(kCurrentVisitTable), select,
                    QStringLiteral("Aktiverar"));
}

bool ReactivateCurrentRow()
{
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return fail(QStringLiteral("The list has no row"));
    // Source and target would be the same table.
    if (VisitTableName(module->Table1.updateTable()) == QLatin1String(kCurrentVisitTable))
        return fail(QStringLiteral("The list shows the current visits"));
    QString error;
    return MoveCurrentVisitRow(module->Table1, QLatin1String(kCurrentVisitTable), &error) || fail(error);
}

// --- check-in and check-out --------------------------------------------------------------------

namespace {

// The transaction of a change and what is written with it; none without
// such writes, as before them.
class ChangeTransaction {
public:
    // Keeps references only, so the dataset and the writes must outlive this object.
    ChangeTransaction(Dataset& dataset, const VisitChangeWrites& writes)
        : dataset_(dataset)
        , writes_(writes)
    {
        if (writes_)
            transaction_ = std::make_unique<SqlTransaction>(dataset.database(), true);
    }
    // Empty means the change may go on, which includes the case without a transaction.
    QString beginError() const
    {
        if (!transaction_ || transaction_->isActive())
            return QString();
        return transaction_->error().text().isEmpty() ? QStringLiteral("The transaction could not be started")
                                                      : transaction_->error().text();
    }
    // After the change: the writes, then the commit; false with the reason,
    // everything rolled back and the dataset read again.
    bool finish(QString* error)
    {
        if (!transaction_)
            return true;
        // The commit is reached only when the writes succeeded. A reason they gave is kept; an
        // empty one is filled from the transaction.
        if (!writes_(error) || !transaction_->commit()) {
            if (error->isEmpty())
                *error = transaction_->error().text();
            undo();
            return false;
        }
        return true;
    }
    // The change failed.
    void undo()
    {
        if (!transaction_)
            return;
        // Rolled back first, so that the refresh reads the restored values and not those of the
        // failed change.
        transaction_->rollback();
        dataset_.refresh();
    }

private:
    Dataset& dataset_;
    const VisitChangeWrites& writes_;
    // Null when no writes were handed in; the other methods test this to know whether there is
    // anything to commit or roll back.
    std::unique_ptr<SqlTransaction> transaction_;
};

} // namespace

bool CheckInVisit(Dataset& dataset, const VisitChangeWrites& withChange)
{
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    if (!dataset.isActive() || dataset.isEmpty()) {
        return fail(QStringLiteral("Fel 300"));
    }
    ChangeTransaction change(dataset, withChange);
    if (!change.beginError().isEmpty())
        return fail(change.beginError());
    // Pending edits are posted first, so the copy for BesOld and the check-in start from a stored
    // row. The error is read before cancel, which may clear it.
    if (dataset.state() != Dataset::State::Browse && !dataset.post()) {
        const QString error = dataset.lastError();
        dataset.cancel();
        return fail(error);
    }
    // A row that has been checked in or out before is a return: its old times
    // are kept in a copy among the earlier visits. (A check-out time without a
    // check-in time counts too, so that the row can become "2" and the time
    // it held is not lost.)
    const bool returning = !dataset.text(QStringLiteral("CHECKIN")).isEmpty()
        || !dataset.text(QStringLiteral("CHECKUT")).isEmpty();
    // Receives the ID_Visit of the copy, so that it can be removed again if the check-in itself
    // fails.
    qint64 copyId = 0;
    QString error;
    if (returning && !CopyCurrentVisitRow(dataset, QLatin1String(kEarlierVisitTable), &copyId, &error)) {
        change.undo();
        return fail(error);
    }
    // The order matters: the status is computed from the row being edited, so both times must be
    // set before it. With the old CHECKUT still in place the result would be "3" instead of "2".
    // The chain stops at the first step that fails.
    const bool written = dataset.edit() && dataset.setText(QStringLiteral("CHECKIN"), NowText())
        && dataset.setText(QStringLiteral("CHECKUT"), QString())
        && dataset.setText(QStringLiteral("STATUS"), VisitStatusOfRow(dataset)) && StampCreatedChanged(dataset)
        && dataset.post();
    if (written)
        return change.finish(&error) || fail(error);
    error = dataset.lastError();
    dataset.cancel();
    // With a transaction the rollback takes the copy back too. Without one the copy is already
    // stored and is deleted by its id; an error from that goes to a separate text so that the
    // reason for the failed check-in stays.
    if (withChange) {
        change.undo();
    } else if (copyId > 0) {
        QString ignored;
        DeleteVisitRow(dataset.database(), QLatin1String(kEarlierVisitTable), copyId, &ignored);
    }
    return fail(error);
}

bool CheckOutVisit(Dataset& dataset, bool quiet, const QString& time, const VisitChangeWrites& withChange)
{
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    if (!dataset.isActive() || dataset.isEmpty())
        return fail(QStringLiteral("The list has no row"));
    ChangeTransaction change(dataset, withChange);
    if (!change.beginError().isEmpty())
        return fail(change.beginError());
    // One reading of the clock for the check-out and the look at the booked
    // period: at the turn of a day the two belong to the same day.
    const QString now = NowText();
    // A time handed in is only what gets written; whether the booked period has ended is judged by
    // now.
    const QString at = time.isEmpty() ? now : time;
    // CHECKUT is set before the status is computed, which then gives "3".
    const bool written = dataset.edit() && dataset.setText(QStringLiteral("CHECKUT"), at)
        && dataset.setText(QStringLiteral("STATUS"), VisitStatusOfRow(dataset)) && StampCreatedChanged(dataset)
        && dataset.post();
    if (!written) {
        const QString error = dataset.lastError();
        dataset.cancel();
        change.undo();
        return fail(error);
    }
    QString moved;
    // With GILTTOM "2024-05-10", a check-out during that day leaves the row in Besokare for a
    // possible return; from the next day on it moves, provided the person has another row there.
    if (!IsOnlyVisitOfPerson(dataset.text(QStringLiteral("ID_PERSON")))
        && !stillValidUntil(dataset.text(QStringLiteral("GILTTOM")), now)) {
        const QString visitNumber = dataset.text(QStringLiteral("ID"));
        if (MoveRowToOld(dataset))
            moved = visitNumber;
        // A failed move leaves the row checked out where it was; the
        // check-out itself stands, the reason is kept.
    }
    QString error;
    // The caller's writes run after the move has been tried. If they or the commit fail, neither
    // the notice nor the automatic jobs follow.
    if (!change.finish(&error))
        return fail(error);
    // Nothing waits for an answer while the transaction holds its rows.
    if (!quiet && !moved.isEmpty())
        showMovedNotice(moved);
    RunAutomaticChangesQuietly();
    return true;
}

bool CheckOutVisitById(const QString& idText, bool quiet, const QString& time)
{
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    SqlStatement select;
    if (HasIdVisit) {
        // A text that is not a whole number is bound as -1 instead of the 0 the conversion
        // returns, and so ends as a visit not found.
        bool whole = false;
        const qlonglong id = idText.trimmed().toLongLong(&whole);
        select = SqlStatement(QStringLiteral("Select * from [%1] where [id_visit] = ?").arg(QLatin1String(kCurrentVisitTable)),
                              { whole ? id : -1 });
    } else {
        select = SqlStatement(QStringLiteral("Select * from [%1] where [id] = ?").arg(QLatin1String(kCurrentVisitTable)),
                              { idText });
    }
    Dataset query;
    if (query.open(mainDb(), select) && !query.isEmpty())
        return CheckOutVisit(query, quiet, time);
    // An empty error means the statement ran but matched no row. The text is taken before the jobs
    // run and stored after them.
    const QString error = query.lastError().isEmpty() ? QStringLiteral("No visit %1").arg(idText) : query.lastError();
    RunAutomaticChangesQuietly();
    return fail(error);
}

// --- the automatic jobs ---------------------------------------------------------------------------

AutomaticChangesRunner SetAutomaticChangesRunner(AutomaticChangesRunner runner)
{
    // The previous runner is handed back so that a caller can put it in place again; an empty
    // runner switches the jobs off.
    AutomaticChangesRunner previous = std::move(automaticChanges);
    automaticChanges = std::move(runner);
    return previous;
}

bool RunAutomaticChangesQuietly() { return automaticChanges ? automaticChanges(false) : false; }
