#pragma once
// Upkeep and small lookups of the data module: packing the embedded database,
// the errand list with each errand's card layout, the newest value of a field,
// the person of a visitor number, the user's variables for a new visit, and
// a visit's values under the Swedish field names reports and layouts use.
//
// Each routine runs the connection guard first and does nothing (its neutral
// result) when it fails. Field names handed in are checked against the
// table's columns and values are bound. User-interface thread only.
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class Dataset;

// --- packing -------------------------------------------------------------------

// Packs the embedded (SQLite) database: its integrity is checked and it is
// rebuilt without free pages (VACUUM). Refused with "Kunde inte få exklusiv
// tillgång till databasen" while another connection or program holds a lock
// on the file, and with the integrity problems when the check fails; the
// file is unchanged then and takes no more writes (MarkDatabaseDamaged). A
// packed file is reported with the check's "ok". Other engines are packed by their own servers:
// false, nothing sent. The visit and recipient lists are read again afterwards.
// What the user is to be told (the outcome, a list that could not be read
// again: "fel") is appended to messages, for the caller to show.
bool PackDatabase(QString* error = nullptr, QStringList* messages = nullptr);

// --- errands ----------------------------------------------------------------------

// One line per Arende row, the errand, a TAB and its card layout, each ended by CR LF.
QString ErrandList();
// Makes Arende hold the errands of the lines: a listed errand keeps its row
// (its layout rewritten when it differs other than in letter case), an
// unlisted one is deleted, a new one appended. False when a row change
// failed; the other changes stay.
bool SaveErrands(const QString& errandLines);

// --- lookups -------------------------------------------------------------------

// The field's value in the Besokare row with the highest ID_Visit among the
// rows whose field begins with the prefix; empty when none or on error.
QString LatestValueLike(const QString& field, const QString& prefix);
// ID_PERSON of the first Besokare row of the visitor number; empty when none.
QString PersonIdOfVisitor(const QString& visitorNumber);
// Sets each of the logged-in user's variables into the record; false when
// the user has none.
bool ApplyUserVariables(QString& record);

// --- visit field values ------------------------------------------------------------

// The folder of the photos (pictures named by an id and ".jpg"); the program
// folder's "Image" folder until the desk sets its setting. Ends with a separator.
QString VisitImageFolder();
void SetVisitImageFolder(const QString& folder);

// The recipient's values under every print name layouts, mails and lists
// know them by ("Mottagare Efternamn", "Mottagare Enamn", "Mottagare Epost"
// ...), from the recipient's record (its Mottag row as key=value); names of
// empty fields are given with an empty value.
QList<std::pair<QString, QString>> RecipientPrintValues(const QString& recipientRecord);
// The print values of one visit row, the one set the badge, the card
// preview, reports and exports fill their fields from: the visitor, the
// recipient (RecipientPrintValues) and the recipient's picture, the person's
// address, the group, the validity and check-in times with their date and
// time parts, today, and the Extra fields. Name TAB value lines; a group
// visit's copies are numbered by the printing ("Grupp Nummer" is 1 here).
QStringList VisitPrintValueLines(const Dataset& row);

// The values of one visit of a visit table under the names of reports and
// layouts ("Efternamn", "Mottagare Förnamn", "InCheckad Datum" ...), a
// key=value record without empty entries. The row is found by ID_Visit when
// the table has it, else by the visitor number. On an error the record is
// empty and "fel", the error and the statement are appended to messages.
QString VisitFieldValues(const QString& visitKey, const QString& table, QStringList* messages = nullptr);
