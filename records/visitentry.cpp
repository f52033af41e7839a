/*
 * Turns what was entered for a visit into record values, person matches and, after the save,
 * stored data, without touching a widget. The area and valid-to rules take text and return new
 * text. Matching runs in steps: PersonCheckFields picks the columns, PersonMatchRecordOf pairs
 * them with values, FindMatchingVisitors queries the table, and PersonIdsOfVisitors turns the
 * numbers found into person ids. CommitVisitWrites comes last because notes, pictures and
 * attachments are stored under ids from the saved row. The shared state is two function-local
 * statics, the settings and the card writer.
 */
#include "records/visitentry.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/sqlconditions.h"
#include "data/upkeep.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/filelists.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/text.h"

VisitDialogSettings& VisitDialogConfig()
{
    // Built on the first call and shared by reference, so a change made through one caller is seen
    // by the others; nothing here locks it.
    static VisitDialogSettings settings;
    return settings;
}

// --- rules -------------------------------------------------------------------------

QString ApplyAreaChoice(const QString& record, const QString& opening, const AreaChoice& choice)
{
    QString out = SetRecordValueKeepEmpty(QStringLiteral("AreaID"), QString::number(choice.areaId), record);
    out = SetRecordValueKeepEmpty(QStringLiteral("AreaName"), choice.areaName, out);
    // An earlier approval holds only for the same area and the same start. A new record with area
    // 5 compares 5 with the default -1 and counts as changed. The start is compared as text, so
    // another spelling of the same time counts as a change too.
    const bool changed = choice.areaId == 0
        || choice.areaId != GetRecordInt(QStringLiteral("AreaID"), opening, -1)
        || choice.bookedFrom != GetRecordValue(QStringLiteral("GiltFrom"), opening);
    if (changed) {
        for (const char* key : { "AreaApproveMotID", "AreaApproveDate", "AreaApproveUser" })
            out = SetRecordValueKeepEmpty(QLatin1String(key), QString(), out);
    }
    // Example: opening with AreaID 4, an AreaApproveMotID and Status 7, same start: Status stays
    // 7. Choosing area 5 instead, also with a responsible, gives Status 6. With no area, or one
    // without a responsible, Status is left as the record had it.
    if (choice.areaId > 0 && choice.hasResponsible) {
        if (changed || GetRecordValue(QStringLiteral("AreaApproveMotID"), opening).isEmpty())
            out = SetRecordValueKeepEmpty(QStringLiteral("Status"), QStringLiteral("6"), out);
        else if (GetRecordValue(QStringLiteral("Status"), opening) == QStringLiteral("7"))
            out = SetRecordValueKeepEmpty(QStringLiteral("Status"), QStringLiteral("7"), out);
    }
    return out;
}

QString ValidToAfterExit(const QString& validTo, const QString& bookedFrom, int dateKind)
{
    QString out = dateKind == 3 ? bookedFrom : validTo;
    if (!out.isEmpty()) {
        // Cutting the booked-from text to the same length compares like with like: "2030-05-01"
        // against "2030-05-03 10:00" compares with "2030-05-03" and becomes that day. Text order
        // equals time order only because the dates are written year first. An empty valid-to stays
        // empty.
        const QString cut = bookedFrom.left(out.size());
        if (cut > out)
            out = cut;
    }
    return out;
}

QString DefaultValidTo(int dateKind, const QString& lastValidTo, const QString& bookedFrom)
{
    switch (dateKind) {
    case 1:
        return IsoDate(Clock::today());
    case 2:
        return lastValidTo;
    case 3:
        return bookedFrom;
    // Other kinds start without a valid-to, and ValidToAfterExit leaves that empty text alone for
    // them.
    default:
        return QString();
    }
}

// --- person matching --------------------------------------------------------------------

QStringList PersonCheckFields(const QString& setting)
{
    QStringList fields;
    for (int i = 0; i < TabFieldCount(setting); ++i) {
        const QString field = TabField(i, setting).trimmed();
        if (!field.isEmpty())
            fields << field;
    }
    // Covers an empty setting and one of blanks and tabs alike. Without a field the match record
    // would be empty and the search would find nobody.
    if (fields.isEmpty())
        fields = { QStringLiteral("Enamn"), QStringLiteral("Fnamn") };
    return fields;
}

QString PersonMatchRecordOf(const QStringList& fields, const std::function<QString(const QString&)>& valueOf)
{
    QString record;
    for (const QString& field : fields) {
        const QString value = valueOf(field);
        // A field left empty sets no condition, so it widens the search: Enamn "Berg" with an
        // empty Fnamn matches every Berg.
        if (!value.isEmpty())
            record = SetRecordValue(field, value, record);
    }
    return record;
}

bool FindMatchingVisitors(const QString& matchRecord, QString& visitorNumbers, QString* error)
{
    // Cleared before the first possible failure, so a caller never reads numbers from an earlier
    // search.
    visitorNumbers.clear();
    if (!EnsureDbAlive() || !frmDbLite()) {
        if (error)
            *error = QStringLiteral("Databasen går inte att nå");
        return false;
    }
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    const SqlScope scope(db, QStringLiteral("Besokare"));
    SqlStatement condition;
    for (int i = 0; i < TabFieldCount(matchRecord); ++i) {
        const QString entry = TabField(i, matchRecord);
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString reason;
        // The column name becomes part of the statement's text, so it must be resolved against the
        // table first. An unknown one ends the search, since dropping its condition would match
        // too many people.
        const QString column = scope.column(entry.left(eq), &reason);
        if (column.isEmpty()) {
            if (error)
                *error = reason;
            return false;
        }
        if (!condition.isEmpty())
            condition += QStringLiteral(" and ");
        // Whole values, case folded on both sides (the embedded engine's
        // lower() folds Å, Ä and Ö too): a "%" or "_" typed is only a character.
        condition += QStringLiteral("lower(") + column + QStringLiteral(") = lower(") + SqlStatement::value(entry.mid(eq + 1))
            + QStringLiteral(")");
    }
    // Nothing to compare means no match, not every row; the query below would also be incomplete
    // after "where".
    if (condition.isEmpty())
        return true;
    const SqlStatement statement = SqlStatement(QStringLiteral("Select [id_person],[id] From [Besokare] where "))
        + condition + QStringLiteral(" Order By [ID_Visit]");
    QSqlQuery q;
    if (!DbExec(AdaptSqlDialect(statement), db, &q)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    QStringList persons, numbers;
    while (q.next()) {
        const QString person = q.value(0).toString();
        const qsizetype at = persons.indexOf(person);
        // Rows come in ID_Visit order, so a later row replaces the number at the person's first
        // position: ids 12 and then 31 for one person leave 31. Rows without a person id cannot be
        // tied together and are each kept.
        if (at >= 0 && !person.isEmpty()) {
            numbers[at] = q.value(1).toString();
            continue;
        }
        persons << person;
        numbers << q.value(1).toString();
    }
    for (const QString& number : numbers)
        visitorNumbers += number + QLatin1Char('\t');
    return true;
}

QStringList PersonIdsOfVisitors(const QString& visitorNumbers)
{
    QStringList ids;
    for (int i = 0; i < TabFieldCount(visitorNumbers); ++i) {
        const QString id = PersonIdOfVisitor(TabField(i, visitorNumbers));
        // Two visitor numbers of the same person give one id, at the place of the first.
        if (!ids.contains(id))
            ids << id;
    }
    return ids;
}

// --- person-linked data -------------------------------------------------------------

bool PendingVisitWrites::any() const
{
    // The texts and appendPersonNotes are not tested, as they only qualify a flag. A set flag
    // counts even with empty text, because saving empty notes is also a write.
    return personNotes || visitNotes || address || !photo.isNull() || !signature.isNull() || !attachmentsToCopy.isEmpty()
        || !attachmentsToDelete.isEmpty() || card || !counters.isEmpty();
}

namespace {

// A person id names files inside the person's folders only: no separators,
// no way up, no control characters.
bool plainPersonId(const QString& personId)
{
    if (personId.trimmed().isEmpty() || personId.contains(QLatin1Char('/')) || personId.contains(QLatin1Char('\\'))
        || personId.contains(QStringLiteral("..")) || personId.contains(QLatin1Char(':')))
        return false;
    return std::none_of(personId.cbegin(), personId.cend(), [](QChar c) { return c.unicode() < 32; });
}

} // namespace

QString AttachmentFolderOf(const QString& personId)
{
    // Id "12" gives "Attachments/12/" under the application folder, ending in a slash so a file
    // name can be appended. A refused id gives an empty text, which callers must test before
    // building a path.
    if (!plainPersonId(personId))
        return QString();
    return AppFolder() + QStringLiteral("Attachments/") + personId + QLatin1Char('/');
}

QString PhotoFileOf(const QString& personId)
{
    return plainPersonId(personId) ? VisitImageFolder() + personId + QStringLiteral(".jpg") : QString();
}

QString SignatureFileOf(const QString& personId)
{
    // The "s" keeps both pictures apart in one folder: person 12 has 12.jpg and s12.jpg.
    return plainPersonId(personId) ? VisitImageFolder() + QStringLiteral("s") + personId + QStringLiteral(".jpg") : QString();
}

namespace {

CardRecordWriter& cardWriter()
{
    // Empty until SetCardRecordWriter is called, and calling an empty std::function throws, so
    // test it before use.
    static CardRecordWriter writer;
    return writer;
}

void addReason(QStringList& reasons, const QString& reason)
{
    if (!reason.isEmpty())
        reasons << reason;
}

// A copy that never overwrites: a name already in the folder gets " (2)" and so on.
QString freeTarget(const QString& folder, const QString& fileName)
{
    QString target = folder + fileName;
    const QFileInfo info(fileName);
    // "plan.pdf" becomes "plan (2).pdf", then "plan (3).pdf". The search ends at 999; if that name
    // is taken too, QFile::copy refuses to overwrite it and the failure is reported.
    for (int n = 2; QFileInfo::exists(ResolvePath(target)) && n < 1000; ++n)
        target = folder + info.completeBaseName() + QStringLiteral(" (%1)").arg(n)
            + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    return target;
}

} // namespace

void SetCardRecordWriter(CardRecordWriter writer)
{
    cardWriter() = std::move(writer);
}

bool CommitVisitWrites(const PendingVisitWrites& writes, const QString& savedRow, QString* error)
{
    // Each step adds its reasons here and the next one still runs. Nothing is rolled back, so
    // commit a set of writes once: a second run would append the notes and copy the attachments
    // again.
    QStringList reasons;
    const QString personId = GetRecordValue(QStringLiteral("Id_Person"), savedRow);
    const int visitId = GetRecordInt(QStringLiteral("ID_Visit"), savedRow, -1);
    // Visit notes, card and counters are left out because they do not use the person id. A missing
    // id is reported once here, and the person steps below then skip themselves.
    const bool needsPerson = writes.personNotes || writes.address || !writes.photo.isNull() || !writes.signature.isNull()
        || !writes.attachmentsToCopy.isEmpty() || !writes.attachmentsToDelete.isEmpty();
    if (needsPerson && personId.isEmpty())
        addReason(reasons, QStringLiteral("Besökaren har inget person-id"));
    if (writes.personNotes && !personId.isEmpty()) {
        QString text = writes.personNotesText;
        // Old "A" and new "B" are saved as "A", a blank line, "B". An empty new text keeps the old
        // notes when appending, but replaces them when not.
        if (writes.appendPersonNotes) {
            const QString old = ReadPersonNotes(personId);
            if (!old.isEmpty() && !text.isEmpty())
                text = old + QStringLiteral("\r\n\r\n") + text;
            else if (text.isEmpty())
                text = old;
        }
        if (!WritePersonNotes(personId, text))
            addReason(reasons, QStringLiteral("Kunde inte spara besökarens anteckningar"));
    }
    if (writes.visitNotes) {
        if (visitId < 0 || !WriteVisitNotes(visitId, writes.visitNotesText, false, QStringLiteral("\r\n\r\n")))
            addReason(reasons, QStringLiteral("Kunde inte spara besökets anteckningar"));
    }
    if (writes.address && !personId.isEmpty()) {
        QStringList a = writes.addressFields;
        // The call below reads positions 0 to 7, so a shorter list is padded to stay within range.
        while (a.size() < 8)
            a << QString();
        QString why;
        if (!WriteAddress(personId, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], &why)) {
            addReason(reasons, why);
            addReason(reasons, QStringLiteral("Kunde inte spara adressen"));
        }
    }
    if ((!writes.photo.isNull() || !writes.signature.isNull()) && !personId.isEmpty()) {
        if (!ForceFolder(VisitImageFolder()))
            addReason(reasons, QStringLiteral("Kan inte skapa katalog ") + VisitImageFolder());
        const QString photoFile = PhotoFileOf(personId), signatureFile = SignatureFileOf(personId);
        // Photo and signature are tested separately, so a null image leaves the file already
        // stored untouched.
        if (!writes.photo.isNull() && (photoFile.isEmpty() || !writes.photo.save(ResolvePath(photoFile), "JPG", 70)))
            addReason(reasons, QStringLiteral("Kunde inte spara fotot"));
        if (!writes.signature.isNull()
            && (signatureFile.isEmpty() || !writes.signature.save(ResolvePath(signatureFile), "JPG", 70)))
            addReason(reasons, QStringLiteral("Kunde inte spara signaturen"));
    }
    const QString folder = AttachmentFolderOf(personId);
    if (!folder.isEmpty()) {
        // QDir drops the trailing slash that the folder text carries; without that the comparisons
        // with QFileInfo's path below would never be equal.
        const QString own = QDir(ResolvePath(folder)).absolutePath();
        // Deletions go before copies, so replacing "id.pdf" with a new "id.pdf" frees the name
        // instead of giving "id (2).pdf".
        for (const QString& file : writes.attachmentsToDelete) {
            const QString path = ResolvePath(file);
            // Only the person's own files are deleted.
            if (QFileInfo(path).absolutePath() != own)
                continue;
            // A file that is already gone counts as deleted.
            if (QFile::exists(path) && !QFile::remove(path))
                addReason(reasons, QStringLiteral("Misslyckades att ta bort filen \"%1\".").arg(FileNameOnly(file, true)));
        }
        if (!writes.attachmentsToCopy.isEmpty()) {
            if (!ForceFolder(folder)) {
                addReason(reasons, QStringLiteral("Misslyckades att spara bifogare filer"));
            } else {
                bool copied = true;
                for (const QString& file : writes.attachmentsToCopy) {
                    const QString source = ResolvePath(file);
                    if (QFileInfo(source).absolutePath() == own)
                        continue; // already the person's
                    // The copy stands left of the &&, so the remaining files are still tried after
                    // one has failed.
                    copied = QFile::copy(source, ResolvePath(freeTarget(folder, QFileInfo(source).fileName()))) && copied;
                }
                if (!copied)
                    addReason(reasons, QStringLiteral("Misslyckades att spara bifogare filer"));
            }
        }
    }
    if (writes.card && visitId >= 0 && cardWriter()) {
        QString record = SetRecordValue(QStringLiteral("RcoM5_CardNo"), writes.cardNumber, QString());
        record = SetRecordValue(QStringLiteral("RcoM5_CardPincode"), writes.cardPin, record);
        if (!cardWriter()(visitId, record))
            addReason(reasons, QStringLiteral("Kunde inte spara kortet"));
    }
    // Counters advance here whether or not an earlier step failed, because the visit row is
    // already saved by now.
    for (const CounterUse& use : writes.counters) {
        QString reason;
        if (!AdvanceCounter(use, &reason))
            addReason(reasons, reason);
    }
    // Also set on success, to an empty text, so an old message in the caller's variable does not
    // linger.
    if (error)
        *error = reasons.join(QStringLiteral("\r\n"));
    return reasons.isEmpty();
}
