/*
 * Reads and writes the notes, recipients and addresses kept in the tables Ant, Mottag and Adress,
 * and works out field lists and captions for them and for the visit fields. A writer checks its
 * key and the connection, opens the key's row as a Dataset, appends or edits it, then posts; a
 * failed change is cancelled and its error goes to SetLastVisitError. The removal of duplicate
 * addresses instead runs plain statements in one transaction. Records and lists travel as
 * tab-separated text, "key=value" where values belong to them. Caption lookups try the settable
 * caption records before the built-in ones.
 */
#include "notes.h"

#include "dataset.h"
#include "datasettemplates.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "dbschema.h"
#include "dialect.h"
#include "fieldlists.h"
#include "rowrecords.h"
#include "visitmoves.h"
#include "visitsql.h"

#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QHash>
#include <QSet>
#include <QSqlError>

// Template for RecipientDisplayName: each name in braces is replaced from the recipient's record.
// When it is set to an empty string, the display name is joined from fnamn, enamn and comdep
// instead.
QString RecipientFormat = QStringLiteral("{fnamn} {enamn} {comdep}");
// Tab-separated column names that RecipientFieldList leaves out, matched whatever their case, so
// "id_mottag" here hides the column ID_MOTTAG.
QString HiddenRecipientFields = QStringLiteral("id_mottag\tant\tpassver\twantsemail\t");
// Tab-separated "field=caption" pairs for Mottag. A field found here takes this caption even when
// the built-in record has one too; an empty record leaves the built-in captions in force.
QString RecipientCaptions;
// The same for fields of tables other than Mottag, and for lookups that give no table name.
QString VisitCaptions;
// Names of fields in the order PersonFieldsInOrder is to give them, separated by semicolons or
// tabs. It needs to name only the fields that come first; the others follow in their usual order.
QString VisitFieldOrder;

namespace {

const QString kTab = QStringLiteral("\t");
const QString kCrLf = QStringLiteral("\r\n");
const QString kAnt = QStringLiteral("Ant");
const QString kMottag = QStringLiteral("Mottag");
const QString kAdress = QStringLiteral("Adress");

// The order is a contract: ReadAddress returns its values in it, and WriteAddress pairs its own
// value list with it by position, shifted by one because ID_PERSON stands first. A column added or
// moved here must be matched in WriteAddress and in whatever splits the text of ReadAddress.
const QStringList kAddressColumns = { QStringLiteral("ID_PERSON"), QStringLiteral("CO"),      QStringLiteral("UTADR"),
                                      QStringLiteral("POSTNRORT"), QStringLiteral("LAND"),    QStringLiteral("TELEFON"),
                                      QStringLiteral("FAX"),       QStringLiteral("MOBIL"),   QStringLiteral("EPOST") };

// Asks the module anew on each call, so no connection is held here between calls. Without a module
// the result is a default-constructed, invalid QSqlDatabase.
QSqlDatabase mainDb()
{
    TfrmDbLite* module = frmDbLite();
    return module ? module->ADOConnection1() : QSqlDatabase();
}

// Returns false in every case, so that a failing function can store its message and leave in one
// statement. Functions with another result type call it for the message alone.
bool fail(const QString& error)
{
    SetLastVisitError(error);
    return false;
}

QString builtInRecipientCaptions()
{
    return QStringLiteral("ENAMN=Efternamn\tFNAMN=Förnamn\tCOMDEP=Avdelning\tTELEFON=Telefon\tEXTRA=Extra\t"
                          "EXTRA2=Extra2\tID_MOTTAG=MottagarID\tPassVer=Lösenord för webbokning\tEmail=Epost\t"
                          "WantsEmail=Skicka epost\t");
}

// Decides between the recipient and the visit captions; spaces around the name and its case do not
// matter, so " mottag" counts as Mottag.
bool isRecipientTable(const QString& table) { return table.trimmed().compare(kMottag, Qt::CaseInsensitive) == 0; }

// Splits a tab-separated list into trimmed names. The tab that ends most lists here and entries of
// blanks alone give no item: "enamn\t \tfnamn\t" gives enamn and fnamn.
QStringList tabItems(const QString& list)
{
    QStringList out;
    for (const QString& item : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (!item.trimmed().isEmpty())
            out << item.trimmed();
    }
    return out;
}

bool containsIgnoringCase(const QStringList& list, const QString& name)
{
    for (const QString& item : list) {
        if (item.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The Ant row of a key, opened for editing (no row: empty).
bool openNotesRow(Dataset& notes, const QString& column, const QVariant& key)
{
    return notes.open(mainDb(),
                      SqlStatement(QStringLiteral("SELECT * FROM [Ant] WHERE [%1] = ? ORDER BY [ID_Ant]").arg(column), { key }),
                      kAnt);
}

// An empty result can mean empty notes or a failed read; only the failure stores an error. The
// column name is put into the statement's text, so callers pass fixed names, while the key stays
// bound.
QString readNotes(const QString& column, const QVariant& key)
{
    QVariant value;
    QString error;
    if (!VisitScalar(mainDb(),
                     SqlStatement(QStringLiteral("SELECT [Ant] FROM [Ant] WHERE [%1] = ? ORDER BY [ID_Ant]").arg(column),
                                  { key }),
                     value, &error)) {
        SetLastVisitError(error);
        return QString();
    }
    return value.toString();
}

// The error is taken before cancel() so that giving up the edit cannot replace the message the
// caller is to see.
bool postOrCancel(Dataset& dataset)
{
    if (dataset.post())
        return true;
    const QString error = dataset.lastError();
    dataset.cancel();
    return fail(error);
}

// The walk of FieldOfCaption over one caption record.
QString keyOfCaption(const QString& caption, const QString& record)
{
    // Searches a record backwards, from caption to key: "Efternamn" meets "ENAMN=Efternamn" and
    // gives "ENAMN". The first match wins when two fields share a caption, and an entry with no
    // "=" or with nothing before it is skipped. Only the first "=" divides an entry, so a caption
    // may contain others.
    const int count = TabFieldCount(record);
    for (int i = 0; i < count; ++i) {
        const QString entry = TabField(i, record);
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        if (entry.mid(eq + 1).compare(caption, Qt::CaseInsensitive) == 0)
            return entry.left(eq);
    }
    return QString();
}

// Hands back the name as the database spells it, since the caller's spelling may differ in case or
// carry spaces around it. *realName is left untouched when no table matches.
bool tableExists(const QSqlDatabase& db, const QString& table, QString* realName)
{
    for (const QString& name : db.tables(QSql::Tables)) {
        if (name.compare(table.trimmed(), Qt::CaseInsensitive) == 0) {
            *realName = name;
            return true;
        }
    }
    return false;
}

// An exact key of a row: values compared as stored, NULL apart from empty.
QString exactKey(const QVector<QVariant>& values)
{
    // Each value is a mark, its text and a closing zero character. NULL gives 1,0 and an empty
    // text 2,0, so the two stay different; the closing zero keeps the columns "ab","c" apart from
    // "a","bc". Case and trailing spaces are kept, so texts that differ only there have different
    // keys.
    QString key;
    for (const QVariant& v : values) {
        if (v.isNull())
            key += QChar(1);
        else
            key += QChar(2) + v.toString();
        key += QChar(0);
    }
    return key;
}

} // namespace

// --- notes -----------------------------------------------------------------------------------

bool WriteVisitNotes(int visitId, const QString& text, bool append, const QString& separator)
{
    // An Ant row without a visit (ID_Visit below 1) is a general note: notes
    // for such an id would end up among them.
    if (visitId < 1)
        return fail(QStringLiteral("No visit %1").arg(visitId));
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    // The key's row is opened for editing, or found missing, before anything is changed, so an
    // open that fails needs no cancel.
    Dataset notes;
    if (!openNotesRow(notes, QStringLiteral("ID_Visit"), visitId))
        return fail(notes.lastError());
    const bool isNew = notes.isEmpty();
    // A new row must carry its visit id before it is posted, or it would be stored as a general
    // note. Both branches end in the same error path, where cancel() drops a row already appended.
    if (isNew ? !(notes.append() && notes.setValue(QStringLiteral("ID_Visit"), visitId)) : !notes.edit()) {
        const QString error = notes.lastError();
        notes.cancel();
        return fail(error);
    }
    QString value = text;
    // The separator is put in only between two texts: old "A", separator "; " and text "B" give
    // "A; B", while empty old notes give just "B". Without append the old text is replaced.
    if (append) {
        const QString old = notes.text(kAnt);
        value = old.isEmpty() ? text : old + separator + text;
    }
    if (!notes.setText(kAnt, value)) {
        const QString error = notes.lastError();
        notes.cancel();
        return fail(error);
    }
    return postOrCancel(notes);
}

QString ReadVisitNotes(int visitId)
{
    if (visitId < 1 || !EnsureDbAlive())
        return QString();
    return readNotes(QStringLiteral("ID_Visit"), visitId);
}

void ReadVisitAndPersonNotes(int visitId, const QString& personId, QString* visitNotes, QString* personNotes)
{
    // Both results are emptied first, so a missing id, a dead connection or a key without a row
    // leaves empty texts and not those of an earlier call.
    visitNotes->clear();
    personNotes->clear();
    const bool visit = visitId >= 1;
    const bool person = !personId.isEmpty();
    if (!visit && !person)
        return;
    if (!visit || !person) {
        // One of them: its own read.
        *(visit ? visitNotes : personNotes) = visit ? ReadVisitNotes(visitId) : ReadPersonNotes(personId);
        return;
    }
    if (!EnsureDbAlive())
        return;
    // One pass over Ant for both; the engine tells which key a row has, as
    // each key's own statement would compare it. Read as a dataset: the
    // statement stays prepared for the next row's notes.
    Dataset notes;
    // The values are bound by position: visit and person for the two CASE columns, then the same
    // pair again for the WHERE clause. The columns are read by index below, 0 for IsVisit, 1 for
    // IsPerson and 2 for the notes, so their order must stay.
    if (!notes.open(mainDb(),
                    SqlStatement(QStringLiteral("SELECT CASE WHEN [ID_Visit] = ? THEN 1 ELSE 0 END AS [IsVisit], "
                                                "CASE WHEN [ID_PERSON] = ? THEN 1 ELSE 0 END AS [IsPerson], [Ant] FROM [Ant] "
                                                "WHERE [ID_Visit] = ? OR [ID_PERSON] = ? ORDER BY [ID_Ant]"),
                                 { visitId, personId, visitId, personId }))) {
        SetLastVisitError(notes.lastError());
        return;
    }
    bool visitSeen = false;
    bool personSeen = false;
    // The first row of each key in ID_Ant order gives its notes, as in the single reads; later
    // rows of the same key are passed over. One row can serve both keys, hence two separate tests,
    // and the walk stops once both are found.
    for (bool row = notes.first(); row && (!visitSeen || !personSeen); row = notes.next()) {
        if (!visitSeen && notes.value(0).toInt() == 1) {
            *visitNotes = notes.text(2);
            visitSeen = true;
        }
        if (!personSeen && notes.value(1).toInt() == 1) {
            *personNotes = notes.text(2);
            personSeen = true;
        }
    }
    // The loop also ends when a step to the next row fails, so the error is looked at afterwards.
    // Notes found before that are still handed back.
    if (!notes.lastError().isEmpty())
        SetLastVisitError(notes.lastError());
}

bool WritePersonNotes(const QString& personId, const QString& text)
{
    if (personId.isEmpty())
        return fail(QStringLiteral("No person id"));
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    Dataset notes;
    if (!openNotesRow(notes, QStringLiteral("ID_PERSON"), personId))
        return fail(notes.lastError());
    const bool isNew = notes.isEmpty();
    const bool ready = isNew ? notes.append() && notes.setText(QStringLiteral("ID_PERSON"), personId) : notes.edit();
    // The tests run in order and stop at the first failure, so lastError() belongs to the step
    // that failed. LastChange is stamped only where the table has that column; a database without
    // it still gets its notes saved.
    if (!ready || !notes.setText(kAnt, text)
        || (notes.hasField(QStringLiteral("LastChange"))
            && !notes.setValue(QStringLiteral("LastChange"), Clock::currentDateTime()))) {
        const QString error = notes.lastError();
        notes.cancel();
        return fail(error);
    }
    return postOrCancel(notes);
}

QString ReadPersonNotes(const QString& personId)
{
    if (personId.isEmpty() || !EnsureDbAlive())
        return QString();
    return readNotes(QStringLiteral("ID_PERSON"), personId);
}

bool WriteRecipientNotes(const QString& recipientId, const QString& text)
{
    if (recipientId.isEmpty())
        return fail(QStringLiteral("No recipient id"));
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    Dataset row;
    if (!row.open(mainDb(), SqlStatement(QStringLiteral("SELECT * FROM [Mottag] WHERE [ID_MOTTAG] = ?"), { recipientId }),
                  kMottag))
        return fail(row.lastError());
    // A recipient without a row gets one holding just the id and these notes.
    const bool ready = row.isEmpty() ? row.append() && row.setText(QStringLiteral("ID_MOTTAG"), recipientId) : row.edit();
    if (!ready || !row.setText(QStringLiteral("ANT"), text)) {
        const QString error = row.lastError();
        row.cancel();
        return fail(error);
    }
    return postOrCancel(row);
}

bool TryReadRecipientNotes(const QString& recipientId, QString& text)
{
    text.clear();
    if (recipientId.isEmpty() || !EnsureDbAlive())
        return false;
    QSqlQuery q;
    QString error;
    if (!VisitOpen(mainDb(), SqlStatement(QStringLiteral("SELECT [ANT] FROM [Mottag] WHERE [ID_MOTTAG] = ?"), { recipientId }),
                   q, &error))
        return fail(error);
    // A recipient without a row gives false with no error stored, unlike a failed statement.
    // ReadRecipientNotes drops this difference and returns an empty text for both.
    if (!q.next())
        return false;
    text = q.value(0).toString();
    return true;
}

QString ReadRecipientNotes(const QString& recipientId)
{
    QString text;
    TryReadRecipientNotes(recipientId, text);
    return text;
}

// --- recipients ------------------------------------------------------------------------------------

QString ReadRecipientRecord(const QString& recipientId)
{
    QString record;
    TryReadRecipientRecord(recipientId, record);
    return record;
}

bool TryReadRecipientRecord(const QString& recipientId, QString& record)
{
    QString notes;
    // The notes are read along with the record, from the same row, and dropped here.
    return TryReadRecipientAndNotes(recipientId, record, notes);
}

bool TryReadRecipientAndNotes(const QString& recipientId, QString& record, QString& notes)
{
    record.clear();
    notes.clear();
    if (recipientId.isEmpty() || !EnsureDbAlive())
        return false;
    // Record and notes come from one row of one statement, so they cannot be from two different
    // states of the recipient.
    Dataset row;
    if (!row.open(mainDb(), SqlStatement(QStringLiteral("SELECT * FROM [Mottag] WHERE [ID_MOTTAG] = ?"), { recipientId })))
        return fail(row.lastError());
    if (row.isEmpty())
        return false;
    record = RowToRecord(&row, false);
    // The record gives tabs in a value as ";": the notes keep them.
    notes = row.text(QStringLiteral("ANT"));
    return true;
}

QString RecipientValue(const QString& name, const QString& record) { return GetRecordValue(name, record); }

bool RecipientWantsEmail(const QString& record)
{
    // Only the exact value "1" means yes; a missing key, an empty value or "true" means no.
    return GetRecordValue(QStringLiteral("wantsemail"), record) == QLatin1String("1");
}

QString RecipientDisplayName(const QString& recordOrId)
{
    if (recordOrId.isEmpty())
        return QString();
    // Text with an "=" in it is taken as a record already read, and anything else as an id to look
    // up. Passing the record spares a query for each name shown.
    const QString record = recordOrId.contains(QLatin1Char('=')) ? recordOrId : ReadRecipientRecord(recordOrId);
    if (record.isEmpty())
        return QString();
    if (!RecipientFormat.isEmpty()) {
        QString name = ExpandRecordTemplate(QStringLiteral("{"), record, RecipientFormat, QStringLiteral("}")).trimmed();
        // An empty field in the middle leaves two spaces behind: with no enamn, "Anna  Reception"
        // becomes "Anna Reception". Empty fields at either end are dealt with by trimmed().
        name.replace(QStringLiteral("  "), QStringLiteral(" "));
        return name;
    }
    QStringList parts;
    for (const char* key : { "fnamn", "enamn", "comdep" }) {
        const QString value = GetRecordValue(QLatin1String(key), record);
        if (!value.isEmpty())
            parts << value;
    }
    return parts.join(QLatin1Char(' '));
}

bool WriteRecipientEx(const QString& id, const QString& newId, const QString& enamn, const QString& fnamn,
                      const QString& comdep, const QString& telefon, const QString& extra, const QString& extra2,
                      const QString& passVer, const QString& email, const QString& wantsEmail)
{
    if (id.isEmpty())
        return fail(QStringLiteral("No recipient id"));
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    const QSqlDatabase db = mainDb();
    Dataset row;
    if (!row.open(db, SqlStatement(QStringLiteral("SELECT * FROM [Mottag] WHERE [ID_MOTTAG] = ?"), { id }), kMottag))
        return fail(row.lastError());
    // Three cases follow: no row for the id, where one is appended under id and newId plays no
    // part; a row that keeps its id; and a row whose id is changed to newId after a check that it
    // is free.
    bool ready = false;
    if (row.isEmpty()) {
        ready = row.append() && row.setText(QStringLiteral("ID_MOTTAG"), id);
    } else {
        ready = row.edit();
        if (ready && !newId.isEmpty() && newId != row.text(QStringLiteral("ID_MOTTAG"))) {
            // Another recipient's id is not given away a second time.
            QVariant taken;
            QString error;
            if (!VisitScalar(db, SqlStatement(QStringLiteral("SELECT COUNT(*) FROM [Mottag] WHERE [ID_MOTTAG] = ?"), { newId }),
                             taken, &error)) {
                // The row is already in edit state here, so every early return below must cancel
                // it first.
                row.cancel();
                return fail(error);
            }
            if (taken.toInt() > 0) {
                row.cancel();
                return fail(QStringLiteral("The recipient id %1 is taken").arg(newId));
            }
            ready = row.setText(QStringLiteral("ID_MOTTAG"), newId);
        }
    }
    const QList<QPair<QString, QString>> values = {
        { QStringLiteral("ENAMN"), enamn },   { QStringLiteral("FNAMN"), fnamn },
        { QStringLiteral("COMDEP"), comdep }, { QStringLiteral("TELEFON"), telefon },
        { QStringLiteral("EXTRA"), extra },   { QStringLiteral("EXTRA2"), extra2 },
        { QStringLiteral("PassVer"), passVer }, { QStringLiteral("Email"), email },
        { QStringLiteral("WantsEmail"), wantsEmail },
    };
    // A failure stops the loop, and the same holds for one that came before it, so that no later
    // call covers the message read below.
    for (const auto& [name, value] : values) {
        if (!ready)
            break;
        // A column an older database lacks is left out.
        if (row.hasField(name))
            ready = row.setText(name, value);
    }
    if (!ready) {
        const QString error = row.lastError();
        row.cancel();
        return fail(error);
    }
    return postOrCancel(row);
}

bool WriteRecipient(const QString& id, const QString& enamn, const QString& fnamn, const QString& comdep,
                    const QString& telefon, const QString& extra, const QString& extra2, const QString& passVer,
                    const QString& email, const QString& wantsEmail)
{
    // The empty newId means that the recipient keeps its id.
    return WriteRecipientEx(id, QString(), enamn, fnamn, comdep, telefon, extra, extra2, passVer, email, wantsEmail);
}

QString RecipientFieldList(bool withCaptions)
{
    TfrmDbLite* module = frmDbLite();
    QStringList columns;
    // The open Mottag dataset already knows its columns; the database is asked only when that
    // dataset is closed or there is no module. With neither at hand the list is empty.
    if (module && module->TMottag.isActive())
        columns = module->TMottag.fieldNames();
    else if (EnsureDbAlive())
        columns = VisitTableColumns(mainDb(), kMottag);
    const QStringList hidden = tabItems(HiddenRecipientFields);
    QString out;
    for (const QString& name : columns) {
        if (containsIgnoringCase(hidden, name))
            continue;
        // Each entry ends with a tab, the last one too: "ENAMN\t" plain, or "ENAMN=Efternamn\t"
        // with the built-in caption.
        out += withCaptions ? name + QLatin1Char('=') + FieldCaption(name, kMottag) : name;
        out += kTab;
    }
    return out;
}

// --- addresses -------------------------------------------------------------------------------------

QString ReadAddress(const QString& personId)
{
    if (personId.isEmpty() || !EnsureDbAlive())
        return QString();
    QStringList quoted;
    for (const QString& c : kAddressColumns)
        quoted << QLatin1Char('[') + c + QLatin1Char(']');
    // Read as a dataset: the statement stays prepared for the next row's address.
    Dataset row;
    if (!row.open(mainDb(), SqlStatement(QStringLiteral("SELECT %1 FROM [Adress] WHERE [ID_PERSON] = ?")
                                             .arg(quoted.join(QStringLiteral(", "))),
                                         { personId }))) {
        SetLastVisitError(row.lastError());
        return QString();
    }
    if (!row.first())
        return QString();
    QStringList fields;
    // A tab inside a value would shift the fields after it, so it is given as ";". A row found
    // thus yields exactly as many fields as kAddressColumns has, empty ones included, while no row
    // yields an empty text.
    for (int i = 0; i < kAddressColumns.size(); ++i)
        fields << row.text(i).replace(QLatin1Char('\t'), QLatin1Char(';'));
    return fields.join(kTab);
}

bool WriteAddress(const QString& personId, const QString& co, const QString& utadr, const QString& postnrort,
                  const QString& land, const QString& telefon, const QString& fax, const QString& mobil,
                  const QString& epost, QString* error)
{
    if (personId.isEmpty())
        return fail(QStringLiteral("No person id"));
    if (!EnsureDbAlive())
        return fail(QStringLiteral("The database cannot be reached"));
    // In the order of kAddressColumns without its first entry, ID_PERSON; the loop below relies on
    // it.
    const QStringList values = { co, utadr, postnrort, land, telefon, fax, mobil, epost };
    Dataset row;
    if (!row.open(mainDb(), SqlStatement(QStringLiteral("SELECT * FROM [Adress] WHERE [ID_PERSON] = ?"), { personId }),
                  kAdress))
        return fail(row.lastError());
    bool ready = false;
    if (row.isEmpty()) {
        // A person without an address gets no row for eight empty values, and that counts as
        // success. An existing row is still edited, so emptying all fields clears the address but
        // keeps its row.
        bool allEmpty = true;
        for (const QString& v : values)
            allEmpty = allEmpty && v.isEmpty();
        if (allEmpty)
            return true; // no address, none to write
        ready = row.append() && row.setText(QStringLiteral("ID_PERSON"), personId);
    } else {
        ready = row.edit();
    }
    // The shift by one skips ID_PERSON: values[0], co, goes to kAddressColumns[1], CO. The loop
    // ends at the first field that is refused.
    for (int i = 0; ready && i < values.size(); ++i)
        ready = row.setText(kAddressColumns[i + 1], values[i]);
    if (ready && row.post())
        return true;
    const QString why = row.lastError();
    row.cancel();
    if (error)
        *error = why;
    return fail(why);
}

int DedupAddresses()
{
    // The result is the number of rows removed, 0 when there were no duplicates and -1 on failure,
    // with the error stored. Callers must therefore test for a negative number before using it as
    // a count.
    if (!EnsureDbAlive())
        return -1;
    const QSqlDatabase db = mainDb();
    const Dialect& dialect = Dialect::of(db);
    const QStringList columns = VisitTableColumns(db, kAdress);
    QStringList quoted;
    // The same quoted list serves the SELECT and the INSERT, so values read by position go back
    // into their own columns. Rows are deleted and written again, so leaving out a column would
    // lose its data; a name that cannot be quoted ends the whole run instead.
    for (const QString& c : columns) {
        const QString q = dialect.quoteIdentifier(c);
        if (q.isEmpty()) {
            fail(QStringLiteral("The column name \"%1\" cannot be used").arg(c));
            return -1;
        }
        quoted << q;
    }
    if (quoted.isEmpty()) {
        fail(QStringLiteral("The table Adress cannot be read"));
        return -1;
    }
    // The locking UPDATE sets a column to itself, so any column would do and no value changes; the
    // first one stands in when ID_PERSON is not found.
    const QString idColumn = FindColumn(columns, QStringLiteral("ID_PERSON"));
    const QString lockColumn = dialect.quoteIdentifier(idColumn.isEmpty() ? columns.first() : idColumn);
    int removed = 0;
    QString error;
    // All in one transaction, rows compared exactly as stored: SELECT DISTINCT
    // would compare under the column's collation and take "Storgatan 1" and
    // "STORGATAN 1 " for one address, and a DDL step (a work table, TRUNCATE)
    // would commit on its own on MariaDB and could leave Adress empty.
    const bool ok = RunInTransaction(
        db,
        [&](QString* e) {
            // Set again inside the body, so the count is that of the body's latest run.
            removed = 0;
            // Every row locked (on SQLite the write lock taken) before the rows are read.
            if (!VisitExec(db, SqlStatement(QStringLiteral("UPDATE [Adress] SET %1 = %1").arg(lockColumn)), nullptr, e))
                return false;
            QSqlQuery q;
            if (!VisitOpen(db, SqlStatement(QStringLiteral("SELECT %1 FROM [Adress]").arg(quoted.join(QStringLiteral(", ")))),
                           q, e))
                return false;
            // The first of several equal rows is kept, in the order read, and total counts every
            // row for the check after the DELETE. All kept rows are held in memory until they are
            // written back.
            QList<QVector<QVariant>> kept;
            QSet<QString> seen;
            int total = 0;
            while (q.next()) {
                QVector<QVariant> values(quoted.size());
                for (int i = 0; i < quoted.size(); ++i)
                    values[i] = q.value(i);
                ++total;
                if (seen.contains(exactKey(values)))
                    continue;
                seen.insert(exactKey(values));
                kept << values;
            }
            // The result is closed before the table it was read from is emptied.
            q.finish();
            // With 5 rows of which 2 repeat earlier ones, kept holds 3 and removed is 2. At 0 the
            // body ends before the DELETE, and the rows are not rewritten.
            removed = total - int(kept.size());
            if (removed == 0)
                return true;
            int deleted = 0;
            if (!VisitExec(db, SqlStatement(QStringLiteral("DELETE FROM [Adress]")), &deleted, e))
                return false;
            // The DELETE must hit exactly the rows that were read. One more would mean a row that
            // is not in kept and would be lost, so the body reports failure instead of committing.
            if (deleted != total) {
                *e = QStringLiteral("Adress changed while it was cleaned");
                return false;
            }
            QStringList marks;
            for (int i = 0; i < quoted.size(); ++i)
                marks << QStringLiteral("?");
            const QString insert = QStringLiteral("INSERT INTO [Adress] (%1) VALUES (%2)")
                                       .arg(quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            // From here the table is empty inside the transaction. An INSERT that fails must
            // return false, so that the DELETE is not committed without the rows.
            for (const QVector<QVariant>& values : kept) {
                if (!VisitExec(db, SqlStatement(insert, QVariantList(values.begin(), values.end())), nullptr, e))
                    return false;
            }
            return true;
        },
        &error);
    if (!ok) {
        fail(error);
        return -1;
    }
    return removed;
}

// --- captions and field lists ----------------------------------------------------------------------

QString FieldCaption(const QString& field, const QString& table)
{
    // The settable record comes first, then the built-in one, then the fixed caption for the notes
    // field, and at last the field name itself. The test is for the key and not for a value, so a
    // key with an empty value gives an empty caption.
    if (isRecipientTable(table)) {
        if (RecordHasKey(field, RecipientCaptions))
            return GetRecordValue(field, RecipientCaptions);
        if (RecordHasKey(field, builtInRecipientCaptions()))
            return GetRecordValue(field, builtInRecipientCaptions());
        if (field.compare(QLatin1String("MotAnt"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Anteckning - Mottagare");
        return field;
    }
    if (RecordHasKey(field, VisitCaptions))
        return GetRecordValue(field, VisitCaptions);
    const QString builtIn = BuiltInVisitCaptions();
    if (RecordHasKey(field, builtIn))
        return GetRecordValue(field, builtIn);
    if (field.compare(QLatin1String("BesAnt"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Anteckning - Besökare");
    return field;
}

QString VisitFieldCaption(const QString& field) { return FieldCaption(field, QString()); }

QString FieldOfCaption(const QString& caption, const QString& table)
{
    const bool recipient = isRecipientTable(table);
    // The settable captions are searched first and the built-in ones after, so a built-in caption
    // is still understood when the field has been given another: with "ENAMN=Surname", both
    // "Surname" and "Efternamn" lead to ENAMN for Mottag. A caption found in neither is returned
    // as it came.
    QString key = keyOfCaption(caption, recipient ? RecipientCaptions : VisitCaptions);
    if (key.isEmpty())
        key = keyOfCaption(caption, recipient ? builtInRecipientCaptions() : BuiltInVisitCaptions());
    return key.isEmpty() ? caption : key;
}

QString VisitFieldOfCaption(const QString& caption) { return FieldOfCaption(caption, QString()); }

QString FieldListCaptions(const QString& fields)
{
    // Empty parts are kept, so the result has as many tabs as the list given, and positions in
    // both match: a list ending in a tab gives captions ending in a tab.
    QStringList parts = fields.split(QLatin1Char('\t'));
    for (QString& part : parts) {
        if (!part.isEmpty())
            part = VisitFieldCaption(part);
    }
    return parts.join(kTab);
}

QString ListTableFields(const QString& table)
{
    if (!EnsureDbAlive())
        return QString();
    const QSqlDatabase db = mainDb();
    // The columns are read under the name the database itself uses; an unknown table gives an
    // empty list and stores no error here.
    QString realName;
    if (!tableExists(db, table, &realName))
        return QString();
    const QStringList technical = tabItems(TechnicalVisitColumns());
    QString out;
    for (const QString& name : VisitTableColumns(db, realName)) {
        if (!containsIgnoringCase(technical, name))
            out += name + kTab;
    }
    return out;
}

QString TableFieldCaptions(const QString& table)
{
    const QString fields = ListTableFields(table);
    QString out;
    for (const QString& name : tabItems(fields))
        out += name + QLatin1Char('=') + FieldCaption(name, table) + kTab;
    return out;
}

QString VisitFieldCaptions() { return TableFieldCaptions(QStringLiteral("Besokare")); }

int VisitFieldSize(const QString& field)
{
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return 0;
    // 0 stands for a size that is not known: no module, or no such field in Table1.
    const int i = module->Table1.fieldIndex(field);
    return i < 0 ? 0 : module->Table1.field(i).size;
}

int HighestExtraFieldNumber()
{
    // The column cache is filled on first need; if it stays empty, the answer is the starting
    // value 2.
    if (VisitColumnCache.isEmpty() && EnsureDbAlive())
        RefreshVisitColumnCache();
    // The search starts at 2 because Extra and Extra2 belong to the fixed list in
    // PersonIdentityFields, so its loop from 3 adds nothing when no higher number exists.
    int highest = 2;
    for (const QString& raw : VisitColumnCache.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed();
        if (name.size() <= 5 || !name.startsWith(QLatin1String("Extra"), Qt::CaseInsensitive))
            continue;
        bool whole = false;
        const int n = name.mid(5).toInt(&whole);
        // "Extra7" raises the result to 7, while a name such as "ExtraInfo" has no whole number
        // after its first five letters and counts as 0. The bare "Extra" was skipped above.
        highest = qMax(highest, whole ? n : 0);
    }
    return highest;
}

QString PersonIdentityFields(bool withCaptions)
{
    QStringList fields = { QStringLiteral("enamn"), QStringLiteral("fnamn"), QStringLiteral("foretag"),
                           QStringLiteral("personnr"), QStringLiteral("nr"), QStringLiteral("regnr"),
                           QStringLiteral("extra"), QStringLiteral("extra2") };
    // The numbered fields run without a gap up to the highest one: with 5 as the highest, Extra3,
    // Extra4 and Extra5 are added.
    const int highest = HighestExtraFieldNumber();
    for (int n = 3; n <= highest; ++n)
        fields << QStringLiteral("Extra%1").arg(n);
    QString out;
    for (const QString& name : fields) {
        if (withCaptions) {
            const QString caption = VisitFieldCaption(name);
            // A caption record may hold the field with an empty value; the field's own name is
            // shown then.
            out += name + QLatin1Char('=') + (caption.isEmpty() ? name : caption);
        } else {
            out += name;
        }
        out += kTab;
    }
    return out;
}

QString PersonFieldsInOrder(bool withCaptions)
{
    // Hidden fields are taken out before the ordering, so naming one in VisitFieldOrder does not
    // bring it back.
    const QStringList hidden = tabItems(SemicolonsToTabs(HiddenColumns));
    QStringList remaining;
    for (const QString& name : tabItems(PersonIdentityFields(false))) {
        if (!containsIgnoringCase(hidden, name))
            remaining << name;
    }
    // With enamn, fnamn and nr remaining and the order "NR;enamn;other;nr", the result is nr,
    // enamn, fnamn: case is ignored, unknown names are passed over, and a repeated name counts
    // once. The spelling comes from the identity list, not from the setting.
    QStringList ordered;
    for (const QString& wanted : tabItems(SemicolonsToTabs(VisitFieldOrder))) {
        for (const QString& name : remaining) {
            if (name.compare(wanted, Qt::CaseInsensitive) == 0 && !containsIgnoringCase(ordered, name))
                ordered << name;
        }
    }
    // Fields the setting does not name follow in their usual order, so a new Extra column appears
    // without a change of the setting.
    for (const QString& name : remaining) {
        if (!containsIgnoringCase(ordered, name))
            ordered << name;
    }
    QString out;
    for (const QString& name : ordered) {
        if (withCaptions) {
            const QString caption = VisitFieldCaption(name);
            out += name + QLatin1Char('=') + (caption.isEmpty() ? name : caption);
        } else {
            out += name;
        }
        out += kTab;
    }
    return out;
}
