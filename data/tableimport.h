#pragma once
// Importing rows of another data source into the current visits (Besokare)
// or the recipients (Mottag).
//
// Field templates: a key=value record whose keys are destination columns
// (and the pseudo-fields "Photo", "Signature", "NotesPerson", "NotesCard")
// and whose values are templates over the source row ("{Efternamn}"). A
// "Photo" template either names a blob field of the source ("{Bild}",
// optionally "{Bild[DB]}") or expands to the path of a picture file; the
// picture is stored in the image folder as the row's id and ".jpg".
//
// With a key field the import updates: a destination row whose key column
// equals the key template's value gets the fields of the update list, a
// missing one is appended. Without one every source row that has data is
// appended; a new visit of a person already registered (same values in the
// person matching fields) takes that person's id, and an identical row is
// dropped as a duplicate.
//
// An id that would reach outside the image folder as a file name (".." or a
// path separator, a drive colon, a control character) is refused: the row is
// not imported. Template keys that are no column of the destination are
// skipped; values are bound. A row that fails is skipped and counted
// (ImportCounts, and for the visits LastImportReport). New
// visits are written in one transaction. User-interface thread only.
#include <QString>
#include <QStringList>

#include "data/sqlstatement.h"

class Dataset;

// What an import did with the source rows.
struct ImportCounts {
    int read = 0;     // source rows read
    int inserted = 0; // new rows written
    int updated = 0;  // existing rows changed
    int skipped = 0;  // rows without data, duplicates of a visit
    int failed = 0;   // rows that could not be written
    QString firstFailure; // "rad n: why" of the first failed row
    QString error;        // the import did not run, or was rolled back
    bool ok() const { return error.isEmpty(); }
    // "n nya, n uppdaterade, n misslyckade" and the first failure.
    QString summary() const;
};

// The number of source rows read.
int ImportTableData(const QString& table, const QString& fieldTemplates, Dataset& source, const QString& keyField,
                    const QString& updateFields);
// The recipients. Rows are written in short transactions (rows of one that
// cannot be committed count as failed). With emptyFirst every row of Mottag
// is deleted first, and the emptying and the whole refill are one
// transaction: when the import cannot run, cannot commit, or brings no row,
// everything is rolled back (Mottag as it was; error says why, inserted and
// updated are 0).
ImportCounts ImportRecipientRows(const QString& fieldTemplates, Dataset& source, const QString& keyField,
                                 const QString& updateFields, bool emptyFirst = false);

// The visit columns that tell a person during an import ("Kontrollera unik
// person fält", TAB list); "Enamn", "Fnamn" when empty. Set by the desk.
QString ImportPersonMatchFields();
void SetImportPersonMatchFields(const QString& fields);

// Whether an id can name a file inside a folder: not empty, no "..", no
// path separator, no drive colon, no control character.
bool IsSafeFileId(const QString& id);

// The person matching of the import (subsystem 11's services): the
// condition over Besokare that finds the person of the row (every listed
// field equal to the row's value, bound, ignoring case as the columns'
// collation does; refused for a field that is no column),
// empty when every value is empty.
SqlStatement BuildPersonMatchCondition(const QString& identityFields, const Dataset& row);
// Retires the person's current visit the row stands on: deletes a registered
// visit or a booking that has begun (2), moves a visit whose valid-to has
// passed or is empty to BesOld (1), else leaves it (0); a booking whose
// valid-from is still to come is left.
int RetireActiveVisit(Dataset& row);

// What the last ImportTableData/ImportRecipientRows did: rows read, rows
// added, duplicates dropped, and the rows that could not be written, each
// with its reason ("Rad 3: ..."); error when the import could not start or
// its transaction not be committed (nothing was then added).
struct ImportReport {
    int read = 0;
    int added = 0;
    int duplicates = 0;
    int failed = 0;
    QStringList failures;
    QString error;
};
const ImportReport& LastImportReport();
