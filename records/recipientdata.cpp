/*
 * Carries recipients between list rows, the dialog's text and the Mottag table, and keeps photo
 * file, area links and note in step with the row. Rows and dialog text are both read into a
 * RecipientFields, which AddRecipient and ChangeRecipient write. For a new id both build the photo
 * path first, because an empty path is how an unusable id shows. The row is written before links
 * and note, and only a change of id runs in a transaction. Failures come back as false with a
 * Swedish reason in *error. The company list and the photo folder setting are shared by the whole
 * process.
 */
#include "recipientdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/dataset.h"
#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/sqltoolbox.h"
#include "data/visitmoves.h"
#include "data/visitsql.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/text.h"

QString RecipientPhotoFolderSetting;

namespace {

const QChar kFF(0x00FF);
const QString kTempPass = QStringLiteral("TempPass:");

// Without a data module this gives a default-constructed connection, which Qt treats as invalid,
// instead of following a null pointer.
QSqlDatabase mainDb()
{
    return frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase();
}

// Returns false so that a caller can set the reason and leave in one statement. A second failure
// replaces the text of the first.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A null areaIds means the areas were not edited and the links stay; an empty string is an edit
// that removes them all.
bool linkAreas(const RecipientAreaCalls& areas, const QString& id, const QString* areaIds, QString* error)
{
    return !areaIds || SaveRecipientAreas(areas, id, *areaIds, error);
}

// An empty newId keeps the id of the row. The note is not among the values here; the callers write
// it separately with WriteRecipientNotes.
bool writeRow(const QString& id, const QString& newId, const RecipientFields& f, QString* error)
{
    if (WriteRecipientEx(id, newId, f.enamn, f.fnamn, f.comdep, f.telefon, f.extra, f.extra2, f.passVer, f.email,
            f.wantsEmail))
        return true;
    return failWith(error, LastVisitError());
}

} // namespace

RecipientFields RecipientFieldsOfRow(const Dataset& rows, int row)
{
    // A column the list lacks, or a row out of range, reads as empty text. This also replaces the
    // "0" that wantsEmail starts with.
    const auto text = [&](const char* name) {
        const int field = rows.fieldIndex(QLatin1String(name));
        return field < 0 || row < 0 || row >= rows.rowCount() ? QString() : rows.textAt(row, field);
    };
    RecipientFields f;
    f.id = text("ID_MOTTAG");
    f.enamn = text("ENAMN");
    f.fnamn = text("FNAMN");
    f.comdep = text("COMDEP");
    f.telefon = text("TELEFON");
    f.extra = text("EXTRA");
    f.extra2 = text("EXTRA2");
    f.passVer = text("PassVer");
    f.email = text("Email");
    f.wantsEmail = text("WantsEmail");
    return f;
}

QString RecipientListCaptions(const Dataset& rows)
{
    QStringList captions;
    for (const char* name : { "Enamn", "Fnamn", "ComDep", "Telefon", "Extra", "Extra2" }) {
        const int field = rows.fieldIndex(QLatin1String(name));
        // A column without a label, or one not in the list, falls back to its own name, so the
        // result keeps six entries and a caption can be found by position.
        captions.append(field >= 0 && !rows.field(field).displayLabel.isEmpty() ? rows.field(field).displayLabel
                                                                                 : QString::fromLatin1(name));
    }
    return captions.join(QLatin1Char('\t'));
}

QString RecipientDeleteQuestion(const RecipientFields& f)
{
    return QStringLiteral("Är du säker på att du vill ta bort ") + f.enamn + QLatin1Char(' ') + f.fnamn + QLatin1Char(' ')
        + f.comdep + QLatin1Char('?');
}

// The order of the fields must match the indexes in ParseRecipientDialogResult. The note goes
// last, behind its own separator, so it may hold TABs and line breaks.
QString RecipientDialogResultText(const RecipientFields& f)
{
    return QStringList { f.id, f.enamn, f.fnamn, f.comdep, f.telefon, f.extra, f.extra2, f.passVer, f.email,
               f.wantsEmail }
               .join(QLatin1Char('\t'))
        + kFF + f.note;
}

RecipientFields ParseRecipientDialogResult(const QString& result)
{
    const qsizetype ff = result.indexOf(kFF);
    // value() gives empty text past the end, so a short answer is accepted: "12", TAB, "Berg" sets
    // id and enamn and leaves the other fields empty.
    const QStringList parts = (ff < 0 ? result : result.left(ff)).split(QLatin1Char('\t'));
    RecipientFields f;
    f.id = parts.value(0);
    f.enamn = parts.value(1);
    f.fnamn = parts.value(2);
    f.comdep = parts.value(3);
    f.telefon = parts.value(4);
    f.extra = parts.value(5);
    f.extra2 = parts.value(6);
    f.passVer = parts.value(7);
    f.email = parts.value(8);
    f.wantsEmail = parts.value(9);
    f.note = ff < 0 ? QString() : result.mid(ff + 1);
    return f;
}

QString ShownWebPassword(const QString& passVer)
{
    const qsizetype at = passVer.indexOf(kTempPass);
    // The mark counts only with text after it: "TempPass:AB12" shows "AB12", while a bare
    // "TempPass:" falls through to the asterisks.
    if (at >= 0 && at + kTempPass.size() < passVer.size())
        return passVer.mid(at + kTempPass.size());
    return passVer.isEmpty() ? QString() : QStringLiteral("********");
}

QString WebPasswordOnOk(const QString& passVer, const QString& edited)
{
    // Comparing with the shown text keeps the asterisks from being stored: a hidden password left
    // alone shows "********", matches, and passVer goes back as it was.
    return edited == ShownWebPassword(passVer) ? passVer : kTempPass + edited;
}

QString RandomTempPassword()
{
    return RandomText(8, QStringLiteral("Chars=0123456789ABCDEFGHJKLMNPQRSTUVWXYZ\t"));
}

bool IsSafeRecipientId(const QString& id)
{
    // Spaces at either end are refused along with "." and anything containing "..", while a single
    // dot inside, as in "a.b", passes.
    if (id.isEmpty() || id.trimmed() != id || id == QLatin1String(".") || id.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : id) {
        // Characters below the space include TAB, which would also split the dialog's result text
        // in the wrong place.
        if (c < QLatin1Char(' ') || QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

QString RecipientPhotoFolder()
{
    // Worked out on each call, so a changed setting applies from the next call on. Both branches
    // end in a separator, which RecipientPhotoFile needs because it appends the id directly.
    return RecipientPhotoFolderSetting.isEmpty() ? AppFolder() + QStringLiteral("ImageMottagare/")
                                                 : AddTrailingBackslash(ExpandPath(RecipientPhotoFolderSetting));
}

QString RecipientPhotoFile(const QString& id)
{
    return IsSafeRecipientId(id) ? RecipientPhotoFolder() + id + QStringLiteral(".jpg") : QString();
}

QStringList& CompanyList()
{
    // Created on the first call and handed out by reference, so what EnsureCompanyListed appends
    // is seen by later callers.
    static QStringList companies;
    return companies;
}

// The first spelling wins: with "Lager" listed, "LAGER" returns "Lager" and adds nothing.
QString EnsureCompanyListed(const QString& company)
{
    for (const QString& listed : CompanyList()) {
        if (TextEquals(listed, company))
            return listed;
    }
    CompanyList().append(company);
    return company;
}

bool SaveRecipientAreas(const RecipientAreaCalls& areas, const QString& recipientId, const QString& areaIds,
    QString* error)
{
    if (!areas.used())
        return true;
    const QString list = areas.areaList();
    QStringList known;
    // The entries are name=id pairs; only the id part is kept, since areaIds holds ids.
    for (int i = 0; i < TabFieldCount(list); ++i)
        known << RecordValueAt(i, list).trimmed();
    QStringList kept;
    QStringList gone;
    // With areas 3 and 7 known and 3 and 9 ticked, 3 is kept and 9 is gone: the links are set to
    // "3" and a TAB, and the result is false, naming 9.
    for (const QString& area : areaIds.split(u'\t', Qt::SkipEmptyParts))
        (known.contains(area.trimmed(), Qt::CaseInsensitive) ? kept : gone) << area.trimmed();
    const bool linked = areas.setRecipientAreas(recipientId, kept.isEmpty() ? QString() : kept.join(u'\t') + u'\t');
    if (!gone.isEmpty())
        return failWith(error,
            QStringLiteral("Området med id %1 finns inte längre och kopplades inte till mottagaren %2. "
                           "Mottagarens övriga uppgifter sparades.")
                .arg(gone.join(QStringLiteral(", ")), recipientId));
    if (!linked)
        return failWith(error, QStringLiteral("Kunde inte spara mottagarens områden"));
    return true;
}

bool AddRecipient(const RecipientFields& fields, const QString& newPhotoFile, const QString* areaIds,
    const RecipientAreaCalls& areas, QString* error)
{
    // Checked before any write, so an id that cannot name a photo file never gets a row.
    const QString photo = RecipientPhotoFile(fields.id);
    if (photo.isEmpty())
        return failWith(error, QStringLiteral("Mottagar-ID \"%1\" kan inte användas").arg(fields.id));
    QVariant taken;
    QString why;
    if (!VisitScalar(mainDb(), SqlStatement(QStringLiteral("SELECT COUNT(*) FROM [Mottag] WHERE [ID_MOTTAG] = ?"),
                                   { fields.id }),
            taken, &why))
        return failWith(error, why);
    if (taken.toInt() > 0)
        return failWith(error, QStringLiteral("Mottagar-ID %1 används redan").arg(fields.id));
    if (!writeRow(fields.id, QString(), fields, error))
        return false;
    // From here on the row exists, so a failed step only clears ok and the remaining steps still
    // run.
    bool ok = linkAreas(areas, fields.id, areaIds, error);
    if (!newPhotoFile.isEmpty() && QFileInfo::exists(newPhotoFile)) {
        QDir().mkpath(RecipientPhotoFolder());
        // QFile::rename does not overwrite, so a photo left under this id has to go first.
        QFile::remove(ResolvePath(photo));
        if (!QFile::rename(newPhotoFile, ResolvePath(photo)))
            ok = failWith(error, QStringLiteral("Kunde inte spara fotot %1").arg(QDir::toNativeSeparators(photo)));
    }
    if (!fields.note.isEmpty() && !WriteRecipientNotes(fields.id, fields.note))
        ok = failWith(error, LastVisitError());
    return ok;
}

bool ChangeRecipient(const QString& oldId, const RecipientFields& fields, const QString& oldNote,
    const QString* areaIds, const RecipientAreaCalls& areas, QString* error)
{
    // An empty id in fields counts as unchanged, which is why the steps after the transaction fall
    // back to oldId.
    const bool idChanged = !fields.id.isEmpty() && fields.id != oldId;
    if (!idChanged) {
        if (!writeRow(oldId, QString(), fields, error))
            return false;
    } else {
        const QString oldPhoto = RecipientPhotoFile(oldId);
        const QString newPhoto = RecipientPhotoFile(fields.id);
        if (newPhoto.isEmpty())
            return failWith(error, QStringLiteral("Mottagar-ID \"%1\" kan inte användas").arg(fields.id));
        const QSqlDatabase db = mainDb();
        SqlTransaction transaction(db);
        if (!transaction.isActive())
            return failWith(error, transaction.error().text());
        if (!writeRow(oldId, fields.id, fields, error))
            return false;
        QStringList tables { QStringLiteral("Besokare"), QStringLiteral("BesOld"), QStringLiteral("BesArc") };
        for (const QString& table : tables) {
            QString why;
            // Table names cannot be bound, so they come from the fixed list above; the ids are
            // bound values.
            if (!VisitExec(db, SqlStatement(QStringLiteral("UPDATE [%1] SET [ID_MOTTAG] = ? WHERE [ID_MOTTAG] = ?").arg(table),
                                   { fields.id, oldId }),
                    nullptr, &why))
                return failWith(error, why);
        }
        // A database without AreaRelation reports no columns for it, and the update is skipped
        // instead of failing the whole change.
        if (!VisitTableColumns(db, QStringLiteral("AreaRelation")).isEmpty()) {
            QString why;
            if (!VisitExec(db, SqlStatement(QStringLiteral("UPDATE [AreaRelation] SET [AreaMotID] = ? WHERE [AreaMotID] = ?"),
                                   { fields.id, oldId }),
                    nullptr, &why))
                return failWith(error, why);
        }
        // The photo moves inside the transaction's span: a failed move or
        // commit leaves the old id, its rows and its photo as they were.
        const bool movePhoto = !oldPhoto.isEmpty() && QFileInfo::exists(ResolvePath(oldPhoto));
        if (movePhoto) {
            QFile::remove(ResolvePath(newPhoto));
            if (!QFile::rename(ResolvePath(oldPhoto), ResolvePath(newPhoto)))
                return failWith(error, QStringLiteral("Kunde inte flytta fotot till %1").arg(QDir::toNativeSeparators(newPhoto)));
        }
        if (!transaction.commit()) {
            // The file system takes no part in the transaction, so the photo is moved back by hand
            // when the commit fails.
            if (movePhoto)
                QFile::rename(ResolvePath(newPhoto), ResolvePath(oldPhoto));
            return failWith(error, transaction.error().text());
        }
    }
    // Runs after the commit and under the new id. A failure here gives false, but the changed row
    // stays.
    bool ok = linkAreas(areas, fields.id.isEmpty() ? oldId : fields.id, areaIds, error);
    // Compared with oldNote, not tested for empty as in AddRecipient, so that clearing a note is
    // also written.
    if (fields.note != oldNote && !WriteRecipientNotes(fields.id.isEmpty() ? oldId : fields.id, fields.note))
        ok = failWith(error, LastVisitError());
    return ok;
}

bool DeleteRecipient(const QString& id, QString* error)
{
    QString why;
    int rows = 0;
    if (!VisitExec(mainDb(), SqlStatement(QStringLiteral("DELETE FROM [Mottag] WHERE [ID_MOTTAG] = ?"), { id }), &rows, &why))
        return failWith(error, why);
    // A DELETE that matches nothing succeeds in SQL, so the row count is what tells that the
    // recipient was already gone.
    if (rows == 0)
        return failWith(error, QStringLiteral("Mottagaren %1 finns inte").arg(id));
    return true;
}
