#pragma once
// Notes (of a visit, of a person, of a recipient), recipient rows, the
// persons' addresses, and the captions of visit and recipient columns.
//
// Notes of a visit are the Ant row of its ID_Visit, notes of a person the Ant
// row of its ID_PERSON, notes of a recipient the ANT column of its Mottag row.
// An address is the person's Adress row, read and written as the TAB list
// ID_PERSON, CO, UTADR, POSTNRORT, LAND, TELEFON, FAX, MOBIL, EPOST.
//
// Every routine that touches the database runs the connection guard first and
// does nothing when it fails (readers then give their empty result). Ids and
// texts are bound; table names handed in must be tables of the database and
// are quoted. User-interface thread only.
#include <QString>

// --- process-wide state ----------------------------------------------------------

// The display template of a recipient ("Formatera mottagarfält"); default
// "{fnamn} {enamn} {comdep}". Empty: first name, last name and department.
extern QString RecipientFormat;
// Recipient columns never listed (TAB list; "Dolda" of "Mottagare fältnamn").
extern QString HiddenRecipientFields;
// The user's own captions (TAB key=value: column = caption) of recipient
// columns ("Mottagare fältnamn") and of visit columns (the data-field settings).
extern QString RecipientCaptions;
extern QString VisitCaptions;
// The workstation's field order of the visit dialog ("Fältordning" of
// "Utseende"): person fields, TAB list; empty for the usual order.
extern QString VisitFieldOrder;

// --- notes --------------------------------------------------------------------------

// Nothing for a visit id of -1 (or below 1). With append the text goes after
// the old text and the separator (no separator when there was no old text).
bool WriteVisitNotes(int visitId, const QString& text, bool append, const QString& separator);
QString ReadVisitNotes(int visitId);
// Both notes from one read, each as its reader above gives it (empty for a
// visit id below 1 or an empty person id).
void ReadVisitAndPersonNotes(int visitId, const QString& personId, QString* visitNotes, QString* personNotes);
// Sets LastChange to now when Ant has that column. Nothing for an empty id.
bool WritePersonNotes(const QString& personId, const QString& text);
QString ReadPersonNotes(const QString& personId);
// Writes Mottag.ANT; a recipient without a row gets one with only its id and notes.
bool WriteRecipientNotes(const QString& recipientId, const QString& text);
bool TryReadRecipientNotes(const QString& recipientId, QString& text);
QString ReadRecipientNotes(const QString& recipientId);

// --- recipients -----------------------------------------------------------------------

// The Mottag row as a key=value record of its columns; empty when there is none.
QString ReadRecipientRecord(const QString& recipientId);
bool TryReadRecipientRecord(const QString& recipientId, QString& record);
// The record and the recipient's notes (as ReadRecipientNotes gives them)
// from one read of its row; false (both empty) when there is none.
bool TryReadRecipientAndNotes(const QString& recipientId, QString& record, QString& notes);
QString RecipientValue(const QString& name, const QString& record);
// The record's "wantsemail" is exactly "1".
bool RecipientWantsEmail(const QString& record);
// The display name of a recipient record, or of the recipient whose id the
// text is (a text without "=").
QString RecipientDisplayName(const QString& recordOrId);
// Writes the recipient row (appends it when the id has none); a new id that
// is not empty and differs renames the recipient. False when it was not written.
bool WriteRecipientEx(const QString& id, const QString& newId, const QString& enamn, const QString& fnamn,
                      const QString& comdep, const QString& telefon, const QString& extra, const QString& extra2,
                      const QString& passVer, const QString& email, const QString& wantsEmail);
bool WriteRecipient(const QString& id, const QString& enamn, const QString& fnamn, const QString& comdep,
                    const QString& telefon, const QString& extra, const QString& extra2, const QString& passVer,
                    const QString& email, const QString& wantsEmail);
// The Mottag columns without the hidden ones: a TAB list, or name=caption entries.
QString RecipientFieldList(bool withCaptions);

// --- addresses ----------------------------------------------------------------------------

// The person's address list; empty when there is none.
QString ReadAddress(const QString& personId);
// Writes the person's address (the first row when there are several); a
// person without a row and eight empty values gets none. False when the
// address was not written, with the database's error in *error.
bool WriteAddress(const QString& personId, const QString& co, const QString& utadr, const QString& postnrort,
                  const QString& land, const QString& telefon, const QString& fax, const QString& mobil,
                  const QString& epost, QString* error = nullptr);
// Removes the rows of Adress that are exact copies of another row, keeping
// one of each. Rows that differ in any value, also only in letter case or
// trailing blanks, are all kept. All or nothing: the number of rows removed,
// or -1 (Adress unchanged, the reason in LastVisitError) when it failed.
int DedupAddresses();

// --- captions and field lists --------------------------------------------------------------

// The caption of a column: for the table "Mottag" the user's recipient
// caption, the built-in one or "Anteckning - Mottagare" for "MotAnt"; for
// other tables (or none) the same with the visit captions and "BesAnt".
// Else the field itself.
QString FieldCaption(const QString& field, const QString& table);
QString VisitFieldCaption(const QString& field);
// The column of a caption (the user's captions first, then the built-in
// ones); the caption itself when none has it.
QString FieldOfCaption(const QString& caption, const QString& table);
QString VisitFieldOfCaption(const QString& caption);
// Each field of the TAB list replaced by its visit caption, positions kept.
QString FieldListCaptions(const QString& fields);
// The table's columns without the technical ones (TAB list); empty on error.
QString ListTableFields(const QString& table);
QString TableFieldCaptions(const QString& table);
QString VisitFieldCaptions();
// The size of a field of Table1; 0 for none.
int VisitFieldSize(const QString& field);
// The highest n of the Besokare columns "Extra<n>"; at least 2.
int HighestExtraFieldNumber();
// enamn, fnamn, foretag, personnr, nr, regnr, extra, extra2, Extra3 ... ExtraN
// (TAB list), or with captions name=caption entries.
QString PersonIdentityFields(bool withCaptions);
// The person fields less the hidden columns, in the workstation's field order.
QString PersonFieldsInOrder(bool withCaptions);
