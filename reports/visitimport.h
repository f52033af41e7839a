#pragma once
// The visit import: booked visits read from a file (a dBase table, a
// delimited text file or a SQLite database, data/importsource.h) into the current visits, by one template per visit
// column. This is the part without widgets: the saved settings, opening the
// source file, checking the templates against it, and the import itself.
//
// Settings (ini section "Importera besök"): "Databas" the source file,
// "Parametrar" its reading options (a key=value record; "Password" stored
// encrypted), "Fältdefinitioner" the templates (column=template), "MottagarID"
// the recipient given to visits whose templates name none, "Gruppera besök"
// whether one import is one group. The two records are stored as lists with
// ";" between their entries; a ";" inside a value is written twice, so the
// delimiter "(;)" and templates holding ";" come back as they were.
#include <QString>
#include <QStringList>

#include "data/tableimport.h"

class Dataset;

struct VisitImportValues {
    QString file;
    QString parameters;  // TAB key=value record, "Password" decrypted
    QString definitions; // TAB key=value record, column=template
    QString recipientId;
    bool grouped = false;
};

// The settings the main window loads at start and the dialogs write back.
VisitImportValues& VisitImportSettings();
void LoadVisitImportSettings();
// "Databas", "Parametrar" and "Fältdefinitioner" (the settings dialog's OK).
bool SaveVisitImportSource();
// "Databas", "Gruppera besök" and, with the recipient, "MottagarID" (the run's OK).
bool SaveVisitImportRun(bool withRecipient);

// A TAB key=value record as a ";"-list whose values may hold ";", and back.
// A list written without doubled ";" reads as it always did.
QString RecordToSettingList(const QString& record);
QString RecordFromSettingList(const QString& list);

// Whether the file is read as delimited text (txt, csv, prn, dat).
bool IsVisitImportTextFile(const QString& file);
bool IsExcelFile(const QString& file);

// The table names a file offers (a text or dBase file is its own one table,
// named by its file name). Empty with the reason when none can be read.
QStringList ImportFileTableNames(const QString& file, const QString& parameters, QString* error = nullptr);
// The table of the file opened into the dataset (in memory, first row
// current): for a text file the file itself, read by the options of the
// parameters, for a dBase file the named table of its folder.
bool OpenImportFileTable(const QString& file, const QString& parameters, const QString& table, Dataset& source,
                         QString* error = nullptr);
// The table a source opens with the saved parameters: the file name for a
// text file, else "Table"; empty when none is named.
QString ImportTableNameOf(const QString& file, const QString& parameters);

// Opens the saved source for a run: a missing file says "Importfilen
// saknas.", a file that cannot be read says why (or "Okänt fel"), no table
// name says "Felaktig importfil.", and every template naming a field the
// source lacks says "Felaktig importfil, datafält saknas: %s" (the source is
// then closed). Each message goes through the prompter with the error icon
// and, the last one, into *error. True when the source is open.
bool OpenVisitImportSource(const QString& file, Dataset& source, QString* error = nullptr);

// The names a template's placeholders use, each cut at ":" and then at "[DB]".
QStringList TemplatePlaceholderNames(const QString& templateText);
// Every placeholder of the template names one of the fields (ignoring case);
// an empty name passes.
bool DefinitionFieldsExist(const QString& templateText, const QStringList& fieldNames);
// The templates of the definitions that name a field the source lacks.
QStringList TemplatesWithMissingFields(const QString& definitions, const Dataset& source);

// The destination fields of the import: the visit captions less id_visit,
// status, mottagare, Antal and id_person, in the table's order, as
// column=caption entries (TAB list).
QString VisitImportDestinationFields();

// The templates an import runs with: the definitions, plus "id_mottag" and
// "mottagare" for the recipient when the definitions set no "id_mottag",
// plus "id_group" when a group id is given.
QString VisitImportTemplates(const QString& definitions, const QString& recipientId, const QString& recipientName,
                             int groupId);

// Imports the source's rows into Besokare with the saved definitions, the
// recipient and, when grouping, one new group id for every row. False (with
// the reason) when nothing could be imported; the report tells the rows.
bool ImportVisitRows(Dataset& source, ImportReport* report, QString* error = nullptr);
// The report as the user reads it: "%d besök importerades" and, when rows
// failed, how many and why.
QString ImportReportText(const ImportReport& report);
