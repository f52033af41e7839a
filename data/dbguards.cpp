/*
 * Decides whether database work may go on and keeps the general notes fresh. A guard returns at
 * once while its last stamp is recent; otherwise it checks, and on failure shows a dialog whose
 * outcome decides between going on and closing the program. ApplicationEvents1Exception reaches
 * the same dialog from an error, and a shared flag keeps it from opening a second one. The notes
 * run on a timer: timUpdateNotesTimer compares the newest note with newestNoteTime and calls
 * RefreshGeneralNotes on a change, which reloads the list and restarts the timer. Saving notes and
 * opening queries pass EnsureDbAlive first.
 */
#include "dbguards.h"

#include "datahooks.h"
#include "dataset.h"
#include "dbmodule.h"
#include "dialect.h"
#include "sqltoolbox.h"

#include "foundation/delphiformat.h"
#include "foundation/prompt.h"

#include <QDateTime>
#include <QMutex>
#include <QSqlRecord>

namespace {

// The guards' state lives for the whole process. The automatic jobs also
// pass the database guard from their thread, so it is kept under a lock.
QMutex guardMutex;
// Milliseconds of the program's clock; 0 means no check yet and makes the next guard call check at
// once.
qint64 lastProbeMs = 0;
qint64 lastNetworkCheckMs = 0;
bool connectionLostShown = false;
bool connectEventFlag = false;

// This and the poll interval are read and written without guardMutex, so they must stay with one
// thread.
TDateTime newestNoteTime = 0;
int notePollSeconds = 3;

qint64 nowMs() { return Clock::currentDateTime().toMSecsSinceEpoch(); }

// Within the interval of a stamp; a clock set back counts as elapsed.
bool withinInterval(qint64 stamp, qint64 now, qint64 interval)
{
    // With a stamp of 5000 and an interval of 10000, 14999 is within, while 15000 is not and
    // neither is 4000, a clock set back.
    return stamp != 0 && now >= stamp && now - stamp < interval;
}

const QString kGeneralNoteCondition = QStringLiteral(
    "((id_person is null) or (id_person = '')) and ((id_visit is null) or (id_visit < 1))");

// The connection-lost dialog with the flag set while it is shown.
bool showConnectionLost(int seconds)
{
    // Set before the dialog opens and cleared after it closes, since the exception handler and
    // EnsureDbAlive consult it meanwhile. guardMutex must not be held here, as the setter locks
    // it.
    SetDbConnectionLostShown(true);
    const bool restored = DataHooks::maintenance().showDbConnectionLost(
        [](QStringList* messages) { return ReconnectDatabase(messages); }, seconds);
    SetDbConnectionLostShown(false);
    return restored;
}

// The connection's connect time-out, which the dialog counts down.
int connectTimeoutSeconds()
{
    TfrmDbLite* module = frmDbLite();
    if (module) {
        // The options are a list of name=value parts separated by semicolons;
        // "MYSQL_OPT_CONNECT_TIMEOUT=5" gives 5. A value that is no number gives 0, not the
        // default below.
        const QStringList options = module->ADOConnection1().connectOptions().split(QLatin1Char(';'));
        for (const QString& option : options) {
            const qsizetype eq = option.indexOf(QLatin1Char('='));
            if (eq > 0 && option.left(eq).trimmed().compare(QLatin1String("MYSQL_OPT_CONNECT_TIMEOUT"), Qt::CaseInsensitive) == 0)
                return option.mid(eq + 1).trimmed().toInt();
        }
    }
    return 15; // the provider's default
}

QString noteTimeText(const QVariant& value)
{
    const TDateTime t = DbDateTimeValue(value);
    return t == 0 ? QString() : FormatDelphiDateTime(QStringLiteral("c"), t);
}

} // namespace

bool DbConnectionLostShown()
{
    QMutexLocker lock(&guardMutex);
    return connectionLostShown;
}

void SetDbConnectionLostShown(bool shown)
{
    QMutexLocker lock(&guardMutex);
    connectionLostShown = shown;
}

bool DbConnectEventFlag()
{
    QMutexLocker lock(&guardMutex);
    return connectEventFlag;
}

void SetDbConnectEventFlag(bool set)
{
    QMutexLocker lock(&guardMutex);
    connectEventFlag = set;
}

void ExpireDbProbe()
{
    // Called when a statement on the main connection fails because the link is lost, so the guard
    // does not rest on an earlier good probe.
    QMutexLocker lock(&guardMutex);
    lastProbeMs = 0;
}

int NotePollSeconds() { return notePollSeconds; }

void SetNotePollSeconds(int seconds) { notePollSeconds = seconds; }

TDateTime NewestGeneralNoteTime() { return newestNoteTime; }

void ForgetGeneralNoteTime() { newestNoteTime = 0; }

bool EnsureDbAlive()
{
    TfrmDbLite* module = frmDbLite();
    // With no module or no connection there is nothing to probe, and the answer is true. Callers
    // therefore still have to test the module themselves.
    if (!module || !module->ADOConnection1().isValid())
        return true;
    const qint64 now = nowMs();
    {
        // The lock covers only the look at the state. It has to be released before the probe,
        // because a failing statement calls ExpireDbProbe, which takes the same non-recursive
        // mutex.
        QMutexLocker lock(&guardMutex);
        if (withinInterval(lastProbeMs, now, kDbProbeIntervalMs))
            return true;
        // The dialog is already up: the caller is told no instead of getting a second dialog on
        // top.
        if (connectionLostShown)
            return false;
    }
    // An empty selection from the visit table: connected, and the table answers.
    const QSqlDatabase db = module->ADOConnection1();
    // The condition is false for every row, so the probe transfers none, but the server still has
    // to answer and the table has to exist.
    const bool alive = db.isOpen() && DbExec(SqlStatement(QStringLiteral("select * from Besokare where 1 = 2")), db);
    {
        QMutexLocker lock(&guardMutex);
        // 0 is reserved for "not probed", so a clock reading of exactly 0 is stored as 1.
        lastProbeMs = now == 0 ? 1 : now;
    }
    if (alive)
        return true;
    // True from the dialog means the connection is back, and the caller's work goes on as if the
    // probe had succeeded.
    if (showConnectionLost(0))
        return true;
    DataHooks::desk().closeMainWindow();
    return false;
}

bool EnsureNetworkAlive()
{
    const qint64 now = nowMs();
    {
        QMutexLocker lock(&guardMutex);
        if (withinInterval(lastNetworkCheckMs, now, kNetworkCheckIntervalMs))
            return true;
        // Stamped under the same lock as the test, so two threads arriving together do not both
        // run the check.
        lastNetworkCheckMs = now == 0 ? 1 : now;
    }
    if (DataHooks::maintenance().programFileReachable())
        return true;
    if (DataHooks::maintenance().showNetworkConnectionLost())
        return true;
    DataHooks::desk().postQuit();
    return false;
}

QString ApplicationEvents1Exception(const ApplicationError& error)
{
    // Errors from outside the database provider show their class name and text. Provider errors
    // other than E_FAIL show the text followed by the code as a signed decimal number.
    if (!error.oleError)
        return error.className + QLatin1Char('\r') + error.message;
    if (error.errorCode != kE_FAIL)
        return error.message + QLatin1Char(' ') + QString::number(error.errorCode);
    // Further errors of the same lost connection give an empty text while the dialog is open.
    if (DbConnectionLostShown())
        return QString();
    if (!showConnectionLost(connectTimeoutSeconds()))
        DataHooks::desk().closeMainWindow();
    return QString();
}

void TfrmDbLite::timUpdateNotesTimer()
{
    // Stopped while the query runs; each way out then either starts the timer again or leaves that
    // to RefreshGeneralNotes.
    timUpdateNotes.stop();
    const QSqlDatabase db = ADOConnection1();
    const Dialect& dialect = Dialect::of(db);
    // The row limit has two places, before the column and at the end, because dialects differ in
    // where they take it. The row picked is the one with the highest id_ant.
    const SqlStatement newest(QStringLiteral("select %1LastChange from Ant where %2 order by id_ant desc%3")
                                  .arg(dialect.topClause(1), kGeneralNoteCondition, dialect.limitClause(1)));
    QSqlQuery q;
    if (db.isOpen() && DbExec(newest, db, &q) && q.next()) {
        const TDateTime changed = DbDateTimeValue(q.value(0));
        // Releases the result before RefreshGeneralNotes runs its own query on the connection.
        q = QSqlQuery();
        if (changed > newestNoteTime) {
            // Stored here because RefreshGeneralNotes sets the time only while it is 0; otherwise
            // the next poll would see the same change again.
            newestNoteTime = changed;
            RefreshGeneralNotes();
            return;
        }
    }
    // An interval of 3 gives 3000 ms. Zero or a negative number is raised to one second, so the
    // timer cannot fire without pause.
    timUpdateNotes.start(qMax(1, notePollSeconds) * 1000);
}

void RefreshGeneralNotes()
{
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return;
    module->timUpdateNotes.stop();
    DataHooks::desk().showGeneralNotes({});
    // The notes condition uses id_visit, so without that column there is no list to read: the
    // panel is hidden and the poll stays stopped.
    if (!HasAntIdVisit) {
        DataHooks::desk().hideNotesPanel();
        return;
    }
    if (!EnsureDbAlive())
        return;
    const QSqlDatabase db = module->ADOConnection1();
    QSqlQuery q;
    if (DbExec(SqlStatement(QStringLiteral("select * from Ant where ") + kGeneralNoteCondition), db, &q)) {
        const QSqlRecord record = q.record();
        // Positions are looked up once by name; a missing column gives -1, and its part of the
        // item is then left empty or -1.
        const int antField = record.indexOf(QStringLiteral("Ant"));
        const int idField = record.indexOf(QStringLiteral("ID_Ant"));
        const int changeField = record.indexOf(QStringLiteral("LastChange"));
        QList<GeneralNoteItem> items;
        QVariant lastChange;
        bool any = false;
        while (q.next()) {
            GeneralNoteItem item;
            item.caption = antField >= 0 ? q.value(antField).toString() : QString();
            item.lastChange = changeField >= 0 ? noteTimeText(q.value(changeField)) : QString();
            // Carries the note's id, not a picture number.
            item.imageIndex = idField >= 0 ? q.value(idField).toInt() : -1;
            // Prepending turns the order round: rows read as 1, 2, 3 are listed as 3, 2, 1.
            items.prepend(item);
            lastChange = changeField >= 0 ? q.value(changeField) : QVariant();
            any = true;
        }
        // On the first load the last row read supplies the time that later polls compare with.
        if (newestNoteTime == 0 && any)
            newestNoteTime = DbDateTimeValue(lastChange);
        // An item without content goes on top, so even an empty table gives a list with one entry.
        items.prepend(GeneralNoteItem());
        DataHooks::desk().showGeneralNotes(items);
    }
    module->timUpdateNotes.start(qMax(1, notePollSeconds) * 1000);
}

int SaveGeneralNote(const QString& text, int noteId, TDateTime time)
{
    if (!EnsureDbAlive())
        return -1;
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return -1;
    Dataset note;
    if (!note.open(module->ADOConnection1(), SqlStatement(AdaptSqlDialect(QStringLiteral("SELECT * FROM Ant WHERE [id_Ant] = ?")),
                                                          { noteId })))
        return -1;
    // An empty text for a note that does not exist is no failure: nothing is deleted and the
    // result is still 0.
    if (text.isEmpty()) {
        if (!note.isEmpty() && !note.deleteRow())
            return -1;
        return 0;
    }
    // The steps are chained, so the first that fails skips the rest and post() runs only when both
    // values were set.
    const bool ok = (note.isEmpty() ? note.append() : note.edit()) && note.setValue(QStringLiteral("Ant"), text)
        && note.setValue(QStringLiteral("LastChange"), FromDateTimeValue(time)) && note.post();
    if (!ok)
        return -1;
    // Read from the row, not taken from noteId, because an appended note need not have that
    // number.
    return note.value(QStringLiteral("ID_Ant")).toInt();
}

std::unique_ptr<Dataset> OpenDialectQuery(const SqlStatement& sql)
{
    if (!EnsureDbAlive())
        return nullptr;
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return nullptr;
    // Owned by the unique_ptr from the start, so a query that fails to open is freed on the way
    // out.
    auto query = std::make_unique<Dataset>();
    if (!query->open(module->ADOConnection1(), AdaptSqlDialect(sql)))
        return nullptr;
    return query;
}

bool FreeQuery(std::unique_ptr<Dataset>& query)
{
    query.reset();
    return true;
}

TDateTime DbDateTimeValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return ToDateTimeValue(value.toDateTime());
    case QMetaType::QDate:
        return ToDateTimeValue(value.toDate().startOfDay());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Already a day number and passed on unchanged: in 45000.5 the fraction .5 is noon.
        return value.toDouble();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    // A format has to match the whole text, so "2024-05-06 07:08" fails the first five and is read
    // by the sixth. Text that fits none, such as one ending in a time zone, gives 0.
    for (const QString& format : { QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"),
                                   QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                   QStringLiteral("yyyy-MM-ddTHH:mm"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                   QStringLiteral("yyyy-MM-dd") }) {
        const QDateTime dt = QDateTime::fromString(text, format);
        if (dt.isValid())
            return ToDateTimeValue(dt);
    }
    return 0;
}
