/*
 * Runs upkeep and lookups over the connection held by the database module: packing an SQLite file,
 * exchanging the errand list as text, finding single values, and turning a visit row into named
 * print values. Work on that connection starts with EnsureDbAlive, and a failure there gives false
 * or an empty string. Packing checks the file under an exclusive lock, lets the lock go, rebuilds
 * the file and then refreshes the open lists. Visit values travel from a read-only Dataset as
 * name, tab, value lines and end up in one record. The image folder is shared state behind a
 * mutex.
 */
#include "upkeep.h"

#include "datahooks.h"
#include "dataset.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "dataoutcome.h"
#include "dialect.h"
#include "fieldlists.h"
#include "notes.h"
#include "searchindexes.h"
#include "sqlconditions.h"
#include "sqltoolbox.h"
#include "visitlists.h"
#include "visitlookups.h"
#include "visitmoves.h"
#include "visitstatus.h"

#include "foundation/datetext.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QSqlDatabase mainDb()
{
    // Without a module the result is a default QSqlDatabase, which is not a valid connection.
    TfrmDbLite* module = frmDbLite();
    return module ? module->ADOConnection1() : QSqlDatabase();
}

QString errorsOf(const QSqlDatabase& db, const QString& fallback)
{
    // Trimming comes first, so a report of nothing but white space also gives the fallback.
    const QString text = ReportDbErrors(db).trimmed();
    return text.isEmpty() ? fallback : text;
}

// Reads the first row only, so the statement's own order decides which value wins. A failed
// statement, no row and a NULL all give the same null string, and the caller cannot tell them
// apart.
QString firstValue(const SqlStatement& statement)
{
    const QSqlDatabase db = mainDb();
    QSqlQuery q;
    if (!DbExec(statement, db, &q) || !q.next())
        return QString();
    return q.value(0).isNull() ? QString() : q.value(0).toString();
}

// Guards imageFolder, where an empty string means the default folder under AppFolder().
QMutex imageFolderMutex;
QString imageFolder;

// PRAGMA values come back as a single row of a single column.
QVariant pragmaValue(const QSqlDatabase& db, const QString& pragma)
{
    QSqlQuery q;
    // An invalid QVariant marks failure; PackDatabase tests for it before it puts a setting back.
    if (!DbExec(SqlStatement(pragma), db, &q) || !q.next())
        return QVariant();
    return q.value(0);
}

// SQLite: true when this connection could take the exclusive lock within a
// short wait, i.e. no other connection (of this program or another) is
// reading or writing the file. The integrity check runs under that lock.
bool takeExclusive(const QSqlDatabase& db, QString* integrity, bool* busy)
{
    *busy = false;
    // How long this waits is set by busy_timeout, which PackDatabase lowers beforehand. Once it
    // succeeds a transaction is open, and the COMMIT below has to be reached on each path.
    if (!DbExec(SqlStatement(QStringLiteral("BEGIN EXCLUSIVE")), db)) {
        *busy = true;
        return false;
    }
    QSqlQuery q;
    QStringList problems;
    if (DbExec(SqlStatement(QStringLiteral("PRAGMA integrity_check")), db, &q)) {
        while (q.next())
            problems << q.value(0).toString();
    } else {
        // A check that could not run leaves a text here too, so the list is not the lone "ok" and
        // packing does not go on.
        problems << errorsOf(db, QStringLiteral("The integrity check could not run"));
    }
    q = QSqlQuery();
    // The transaction has to end here because SQLite refuses VACUUM inside one. From this point
    // another connection can get in again.
    DbExec(SqlStatement(QStringLiteral("COMMIT")), db);
    if (problems == QStringList { QStringLiteral("ok") })
        integrity->clear();
    else
        *integrity = problems.join(kCrLf);
    // True says only that the lock was obtained. Whether the file is sound is told by integrity,
    // which is empty when the one row was "ok".
    return true;
}

} // namespace

// --- packing -------------------------------------------------------------------

bool PackDatabase(QString* error, QStringList* messages)
{
    auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The early exits hand back an empty error text and add no message, unlike the failures
    // further down.
    if (!DbIsJet || !EnsureDbAlive())
        return failed(QString());
    TfrmDbLite* module = frmDbLite();
    QSqlDatabase db = module->ADOConnection1();
    if (Dialect::of(db).engine() != SqlEngine::Sqlite)
        return failed(QString());

    ProgressHooks& status = DataHooks::progress();
    status.showStatus(QStringLiteral("Stänger databaser"));
    // The lists hold their rows themselves and no query of theirs keeps the
    // file open, so they stay as they are and are read again afterwards.
    module->ADOQuery1.close();
    ProcessMessages();

    status.showStatus(QStringLiteral("Kontrollerar om exklusiv"));
    // Read before it is changed, so that the old wait can be put back. With 250 ms, BEGIN
    // EXCLUSIVE gives up after about a quarter of a second.
    const QVariant savedTimeout = pragmaValue(db, QStringLiteral("PRAGMA busy_timeout"));
    DbExec(SqlStatement(QStringLiteral("PRAGMA busy_timeout = 250")), db);
    auto restoreTimeout = [&] {
        if (savedTimeout.isValid())
            DbExec(SqlStatement(QStringLiteral("PRAGMA busy_timeout = %1").arg(savedTimeout.toInt())), db);
    };
    const QString notExclusive = QStringLiteral("Kunde inte få exklusiv tillgång till databasen");

    QString integrity;
    bool busy = false;
    bool packed = false;
    QString why;
    if (!takeExclusive(db, &integrity, &busy)) {
        why = notExclusive;
    } else if (!integrity.isEmpty()) {
        why = QStringLiteral("Databasen är skadad:") + kCrLf + integrity;
        MarkDatabaseDamaged(db, integrity);
    } else {
        status.showStatus(QStringLiteral("Packar databas"));
        // VACUUM rebuilds the file in one transaction: when another
        // connection got in meanwhile it fails and the file is unchanged.
        packed = DbExec(SqlStatement(QStringLiteral("VACUUM")), db);
        // The recipients' words follow the register's rowids, which packing
        // may renumber; words that cannot be made anew are dropped, and the
        // picker scans until the next opening makes them.
        if (packed)
            RebuildRecipientWords(db);
        if (!packed) {
            // Read only when VACUUM failed, and in that case RebuildRecipientWords has not run in
            // between. A detail such as "database is locked" becomes the same message as a refused
            // lock; other texts are passed on as they are.
            const QString detail = errorsOf(db, QString());
            why = detail.contains(QLatin1String("locked"), Qt::CaseInsensitive)
                    || detail.contains(QLatin1String("busy"), Qt::CaseInsensitive)
                ? notExclusive
                : detail;
        }
    }
    // Comes after VACUUM, which therefore also runs with the short wait, and before the refreshes,
    // which get the former wait back.
    restoreTimeout();

    // The lists are read again whether or not packing succeeded. A refresh that fails adds a
    // message but does not change the result.
    if (module->Table1.isActive() && !module->Table1.refresh())
        AddDataMessage(messages, QStringLiteral("fel"));
    if (module->TMottag.isActive() && !module->TMottag.refresh())
        AddDataMessage(messages, QStringLiteral("fel"));
    ProcessMessages();
    status.closeStatus();
    if (!packed) {
        AddDataMessage(messages, why);
        return failed(why);
    }
    AddDataMessage(messages, QStringLiteral("Databasen är packad. Integritetskontroll: ok"));
    if (error)
        error->clear();
    return true;
}

// --- errands ----------------------------------------------------------------------

QString ErrandList()
{
    if (!EnsureDbAlive())
        return QString();
    QSqlQuery q;
    if (!DbExec(SqlStatement(QStringLiteral("Select * From [Arende]")), mainDb(), &q))
        return QString();
    // One line per row, "errand, tab, layout, CR LF", the format SaveErrands takes. The columns
    // are taken by position, so their order in the table matters. An empty table gives an empty
    // string, just as a failure does.
    QString out;
    while (q.next()) {
        const QString errand = q.record().count() > 0 ? q.value(0).toString() : QString();
        const QString layout = q.record().count() > 1 ? q.value(1).toString() : QString();
        out += errand + QLatin1Char('\t') + layout + kCrLf;
    }
    return out;
}

// Makes the table match the lines: rows not listed are deleted, differing layouts rewritten and
// missing errands appended. Empty text lists nothing and so deletes every row. Changes are posted
// row by row and a failure does not stop the rest, so false can mean a partly saved list.
bool SaveErrands(const QString& errandLines)
{
    if (!EnsureDbAlive())
        return false;
    struct Listed {
        QString errand;
        QString layout;
        bool done = false;
    };
    QList<Listed> listed;
    for (QString line : errandLines.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Only the first tab divides the line: "A, tab, x, tab, y" gives errand A with the layout
        // "x, tab, y". A line without a tab is an errand with an empty layout.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        listed.append({ tab >= 0 ? line.left(tab) : line, tab >= 0 ? line.mid(tab + 1) : QString() });
    }

    Dataset rows;
    if (!rows.open(mainDb(), SqlStatement(QStringLiteral("Select * From [Arende]")), QStringLiteral("Arende")))
        return false;
    if (rows.fieldCount() < 2)
        return false;
    bool ok = true;
    int i = 0;
    while (i < rows.rowCount()) {
        rows.moveTo(i);
        const QString errand = rows.text(0);
        Listed* found = nullptr;
        for (Listed& l : listed) {
            // Case is ignored and the first match wins, so when an errand is listed twice the
            // later layout is not used.
            if (l.errand.compare(errand, Qt::CaseInsensitive) == 0) {
                found = &l;
                break;
            }
        }
        if (!found) {
            if (rows.deleteRow())
                continue; // the next row moved up into this place
            ok = false;
            // Steps past a row that could not be deleted; otherwise the loop would try the same
            // row for ever.
            ++i;
            continue;
        }
        // Layouts that differ only in case count as equal and are not written.
        if (found->layout.compare(rows.text(1), Qt::CaseInsensitive) != 0) {
            if (!(rows.edit() && rows.setText(1, found->layout) && rows.post())) {
                rows.cancel();
                ok = false;
            }
        }
        // Set even when the write failed, so the errand is not appended as a second row below.
        found->done = true;
        ++i;
    }
    for (Listed& l : listed) {
        if (l.done)
            continue;
        if (!(rows.append() && rows.setText(0, l.errand) && rows.setText(1, l.layout) && rows.post())) {
            rows.cancel();
            ok = false;
        }
        l.done = true; // an errand listed twice is appended once
        // Marks the spellings that differ only in case as well: after "Service" is appended, a
        // later "SERVICE" is skipped.
        for (Listed& other : listed) {
            if (other.errand.compare(l.errand, Qt::CaseInsensitive) == 0)
                other.done = true;
        }
    }
    return ok;
}

// --- lookups -------------------------------------------------------------------

QString LatestValueLike(const QString& field, const QString& prefix)
{
    if (!EnsureDbAlive())
        return QString();
    const QSqlDatabase db = mainDb();
    const SqlScope scope(db, QStringLiteral("Besokare"));
    const QString column = scope.column(field, nullptr);
    // An unknown field ends here, before its name can become part of the SQL text.
    if (column.isEmpty())
        return QString();
    const Dialect& dialect = scope.dialect();
    // The row limit is asked for in both places, after Select and at the end, and the dialect
    // supplies the text for each. Descending id_visit puts the highest matching visit first, which
    // is the row firstValue reads.
    const SqlStatement select = QStringLiteral("Select %1%2 From [Besokare] where ").arg(dialect.topClause(1), column)
        + dialect.likeCondition(column, QString(), prefix, QStringLiteral("%"))
        + QStringLiteral(" order by [id_visit] desc") + dialect.limitClause(1);
    return firstValue(select);
}

QString PersonIdOfVisitor(const QString& visitorNumber)
{
    if (!EnsureDbAlive())
        return QString();
    return firstValue(SqlStatement(QStringLiteral("Select [id_Person] From [Besokare] where [id] = ?"), { visitorNumber }));
}

// Writes tab-separated name=value entries into the record. True means the variables text was not
// blank, even if each entry was skipped.
bool ApplyUserVariables(QString& record)
{
    const QString variables = UserRightsVariables;
    if (variables.trimmed().isEmpty())
        return false;
    for (const QString& entry : variables.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        // Splits at the first equals sign, so "A=x=y" sets A to "x=y". Entries with no equals
        // sign, or with nothing before it, are skipped.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        record = SetRecordValue(entry.left(eq), entry.mid(eq + 1), record);
    }
    return true;
}

// --- visit field values ------------------------------------------------------------

QString VisitImageFolder()
{
    QMutexLocker lock(&imageFolderMutex);
    if (imageFolder.isEmpty())
        return AppFolder() + QStringLiteral("Image/");
    return imageFolder;
}

void SetVisitImageFolder(const QString& folder)
{
    QMutexLocker lock(&imageFolderMutex);
    // An empty folder brings back the default. Otherwise the path must end in a separator, since
    // file names are appended straight to it.
    imageFolder = folder.isEmpty() ? QString() : AddTrailingBackslash(folder);
}

QList<std::pair<QString, QString>> RecipientPrintValues(const QString& recipientRecord)
{
    // Each field under all the names layouts have used for it.
    static const struct {
        const char* field;
        // An initializer_list does not own its elements; these last because the table is static.
        std::initializer_list<const char*> names;
    } fields[] = {
        { "ENAMN", { "Mottagare Efternamn", "Mottagare Enamn" } },
        { "FNAMN", { "Mottagare Förnamn", "Mottagare Fnamn" } },
        { "COMDEP", { "Mottagare Företag", "Mottagare ComDep", "Mottagare Avdelning" } },
        { "TELEFON", { "Mottagare Telefon" } },
        { "EXTRA", { "Mottagare Extra" } },
        { "EXTRA2", { "Mottagare Extra2" } },
        { "EMAIL", { "Mottagare E-post", "Mottagare Epost", "Mottagare Email", "Mottagare E-mail" } },
        { "WANTSEMAIL", { "Mottagare WantsEmail" } },
    };
    // The recipient's password verifier is never a print value.
    QList<std::pair<QString, QString>> values;
    // The names come from the table and not from the record, so an empty recipient yields the same
    // set of names.
    for (const auto& f : fields) {
        const QString value = GetRecordValue(QLatin1String(f.field), recipientRecord);
        for (const char* name : f.names)
            values.append({ QString::fromUtf8(name), value });
    }
    return values;
}

QStringList VisitPrintValueLines(const Dataset& row)
{
    QStringList lines;
    // VisitFieldValues cuts each line at its first tab, so a key must not contain one, while a
    // value may.
    const auto put = [&lines](const char* key, const QString& value) { lines << QString::fromUtf8(key) + u'\t' + value; };
    const auto col = [&row](const char* column) {
        const QString name = QLatin1String(column);
        // A column the row lacks gives an empty value, so its print name is still written.
        return row.hasField(name) ? row.text(name) : QString();
    };
    // Both parts are cut by position: "2024-05-01 08:30:00" gives "2024-05-01" and "08:30". A text
    // with a date alone gives an empty time.
    const auto datePart = [](const QString& t) { return t.mid(0, 10); };
    const auto timePart = [](const QString& t) { return t.mid(11, 5); };

    put("Efternamn", col("ENAMN"));
    put("Förnamn", col("FNAMN"));
    put("PersonID", col("PERSONNR"));
    put("Företag", col("FORETAG"));
    put("Ärende", col("ARENDE"));
    put("Arende", col("ARENDE"));

    const QString recipientId = col("ID_MOTTAG");
    put("id_Mottag", recipientId);
    const QString recipient = recipientId.isEmpty() ? QString() : ReadRecipientRecord(recipientId);
    for (const auto& [name, value] : RecipientPrintValues(recipient))
        lines << name + u'\t' + value;
    // Only an id that stays inside the folder names a picture there.
    if (!recipientId.isEmpty() && !recipientId.contains(QLatin1String("..")) && !recipientId.contains(QLatin1Char('/'))
        && !recipientId.contains(QLatin1Char('\\'))) {
        // The path is resolved only to test that the file exists; the value handed on is the
        // unresolved one.
        const QString picture = VisitImageFolder() + recipientId + QStringLiteral(".jpg");
        if (QFileInfo(ResolvePath(picture)).isFile())
            put("Mottagare Bild", picture);
    }

    if (AddressesEnabled()) {
        const QString address = ReadAddress(col("ID_PERSON"));
        // The order is tied to the address text: key i takes tab field i + 1, so moving a key
        // gives it another field's value.
        const char* keys[] = { "C/0 Avdelning", "Postadress", "Postnr & Ort", "Land", "Telefon", "Fax", "Mobil", "E-Post" };
        for (int i = 0; i < 8; ++i)
            put(keys[i], TabField(i + 1, address));
    }
    put("Grupp Antal", col("ANTAL"));
    put("Grupp Nummer", QStringLiteral("1"));
    put("Mottagare", col("MOTTAGARE"));
    put("Kontakt", col("MOTTAGARE"));
    put("ID", col("ID"));
    put("ID_Visit", col("ID_VISIT"));
    put("Index", col("ID"));
    put("Nr", col("NR"));
    put("RegNr", col("REGNR"));
    const QString giltFrom = col("GILTFROM");
    put("Giltigt from", giltFrom);
    put("Bokad", giltFrom);
    put("Bokad Datum", datePart(giltFrom));
    put("Bokad Klockslag", timePart(giltFrom));
    const QString giltTom = col("GILTTOM");
    put("Giltigt tom", giltTom);
    put("Giltigt tom Datum", datePart(giltTom));
    put("Giltigt tom Klockslag", timePart(giltTom));
    const QString checkIn = col("CHECKIN");
    put("InCheckad", checkIn);
    put("InCheckad Datum", datePart(checkIn));
    put("InCheckad Klockslag", timePart(checkIn));
    const QString checkUt = col("CHECKUT");
    put("UtCheckad", checkUt);
    put("UtCheckad Datum", datePart(checkUt));
    put("UtCheckad Klockslag", timePart(checkUt));
    const TodayAndNow clock = TodayAndNowTexts();
    put("Dagens datum", clock.today);
    put("Dagens datum och tid", clock.now);
    put("Extra", col("EXTRA"));
    if (row.hasField(QStringLiteral("EXTRA2")))
        put("Extra2", col("EXTRA2"));
    // Extra3 and up: as many as the table has.
    int highest = HighestExtraFieldNumber();
    // The row's own columns can raise the number: with a column Extra12 the loop below runs to 12
    // even if HighestExtraFieldNumber gave less.
    static const QRegularExpression extraName(QStringLiteral("^Extra(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : row.fieldNames()) {
        const QRegularExpressionMatch m = extraName.match(name);
        if (m.hasMatch())
            highest = qMax(highest, m.captured(1).toInt());
    }
    for (int n = 3; n <= highest; ++n) {
        const QString extra = QStringLiteral("Extra%1").arg(n);
        // Gaps in the numbering are passed over without a line.
        if (row.hasField(extra))
            lines << extra + u'\t' + row.text(extra);
    }
    return lines;
}

QString VisitFieldValues(const QString& visitKey, const QString& table, QStringList* messages)
{
    if (!EnsureDbAlive())
        return QString();
    // The name goes into the SQL text, where it cannot be bound as a parameter, so it is taken
    // from VisitTableName and an empty answer stops the call.
    const QString name = VisitTableName(table);
    if (name.isEmpty())
        return QString();
    const QSqlDatabase db = mainDb();
    // The table's columns decide the key: ID_Visit as a number where it exists, otherwise ID as
    // text.
    const bool byIdVisit = db.record(name).indexOf(QStringLiteral("ID_Visit")) >= 0;
    SqlStatement select;
    if (byIdVisit) {
        bool whole = false;
        const qlonglong id = visitKey.trimmed().toLongLong(&whole);
        // A failed conversion gives 0, so -1 is bound instead to keep a bad key from asking for
        // visit 0: " 12 " looks for 12, "12a" for -1.
        select = SqlStatement(QStringLiteral("Select * From [%1] where [ID_Visit] = ?").arg(name), { whole ? id : -1 });
    } else {
        select = SqlStatement(QStringLiteral("Select * From [%1] where [ID] = ?").arg(name), { visitKey });
    }
    Dataset row;
    row.setReadOnly(true);
    // A failed open leaves its reason and the statement in messages; a visit that is not found
    // returns the same empty string without a message.
    if (!row.open(db, select)) {
        AddDataMessage(messages, QStringLiteral("fel"));
        AddDataMessage(messages, row.lastError());
        AddDataMessage(messages, select.displayText(Dialect::of(db)));
        return QString();
    }
    if (row.isEmpty())
        return QString();

    QString record;
    for (const QString& line : VisitPrintValueLines(row)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        record = SetRecordValue(line.left(tab), line.mid(tab + 1), record);
    }
    return record;
}
