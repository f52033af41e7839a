#pragma once
// Recipients as the register, the recipient dialog and the picker hand them
// on: the dialog's result text, the web-booking password rules, the photo
// file of a recipient id, and the writes that go with a new, changed or
// deleted recipient.
//
// A recipient id names a photo file, so an id is checked before it does: it
// must be a plain file-name part (no separator, no "..", no control or
// reserved character). A changed id takes its visits, area links and photo
// along in one transaction; a new recipient's area links and photo follow
// only once its row exists. A new recipient's photo is captured into a file
// of that dialog's own, never into one name all desks share.
//
// User-interface thread only; the data module's connection.
#include <QString>
#include <QStringList>

#include <functional>

struct RecipientFields {
    QString id;
    QString enamn;
    QString fnamn;
    QString comdep;
    QString telefon;
    QString extra;
    QString extra2;
    QString passVer;
    QString email;
    QString wantsEmail = QStringLiteral("0");
    QString note;
};

class Dataset;
// The ten fields of a row of a recipient list (register or picker).
RecipientFields RecipientFieldsOfRow(const Dataset& rows, int row);
// The captions of Enamn, Fnamn, ComDep, Telefon, Extra and Extra2 in the list, as a TAB list.
QString RecipientListCaptions(const Dataset& rows);
// "Är du säker på att du vill ta bort <Enamn> <Fnamn> <ComDep>?"
QString RecipientDeleteQuestion(const RecipientFields& fields);

// Ten TAB-separated fields (none after the tenth), the byte FF, the note.
QString RecipientDialogResultText(const RecipientFields& fields);
// Split at the first byte FF; fields read by index.
RecipientFields ParseRecipientDialogResult(const QString& result);

// The web-booking password as the dialog shows it: the text after
// "TempPass:", "********" for any other stored value, else empty.
QString ShownWebPassword(const QString& passVer);
// What is stored after OK: unchanged while the shown text is untouched,
// else "TempPass:" and the typed text.
QString WebPasswordOnOk(const QString& passVer, const QString& edited);
// 8 characters of 0-9 and A-Z without I and O, from the cryptographic generator.
QString RandomTempPassword();

// Whether the id may name a file: not empty, no path separator, no "..",
// nothing a file name cannot hold.
bool IsSafeRecipientId(const QString& id);
// "Bildmapp mottagare": the photo folder; empty means the data root's "ImageMottagare/".
extern QString RecipientPhotoFolderSetting;
QString RecipientPhotoFolder();
// The photo file of a recipient; empty for an id that may not name a file.
QString RecipientPhotoFile(const QString& id);

// The company list of this run: the entry equal to the text ignoring case
// (the first such), or the text itself, appended.
QString EnsureCompanyListed(const QString& company);
QStringList& CompanyList();

// The area links of recipients as the access-control room keeps them. The
// window that opens a recipient dialog hands them on; unset, or with areas
// not in use, nothing of areas is shown or saved.
struct RecipientAreaCalls {
    std::function<bool()> inUse;
    // Area name = area id for every area.
    std::function<QString()> areaList;
    // TAB list of the recipient's area ids.
    std::function<QString(const QString& recipientId)> recipientAreas;
    // Makes the recipient's links equal to the TAB list of area ids.
    std::function<bool(const QString& recipientId, const QString& areaIds)> setRecipientAreas;
    bool used() const { return inUse && areaList && recipientAreas && setRecipientAreas && inUse(); }
};
// Links the recipient to the ticked areas. An id no longer among the areas
// (removed meanwhile) is left out and named in *error (false); the links to
// the areas that are there are saved all the same. True without a change
// when areas are not in use.
bool SaveRecipientAreas(const RecipientAreaCalls& areas, const QString& recipientId, const QString& areaIds,
    QString* error);

// A new recipient: the row first; then, only once it exists, the area links
// (when areaIds is not null), the photo (moved from newPhotoFile when it
// names a file) and the note. False with the reason when the row was not
// written (nothing else is then done) or a later step failed.
bool AddRecipient(const RecipientFields& fields, const QString& newPhotoFile, const QString* areaIds,
    const RecipientAreaCalls& areas, QString* error);
// Changes the recipient oldId. When the id changes, the row, the visits of
// Besokare, BesOld and BesArc and the area links move to the new id in one
// transaction, and the photo file with them; a taken or unsafe new id is
// refused and nothing changes. The note is written when it differs from
// oldNote; the areas when areaIds is not null.
bool ChangeRecipient(const QString& oldId, const RecipientFields& fields, const QString& oldNote,
    const QString* areaIds, const RecipientAreaCalls& areas, QString* error);
bool DeleteRecipient(const QString& id, QString* error);
