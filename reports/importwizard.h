#pragma once
// What the data import wizard keeps and decides without its window: the
// settings record it reads and leaves behind, the checks over the field
// templates, the default selections and the summary of a source.
//
// Settings record: "name=value" lines joined by CR LF ("Database",
// "DataType", "FieldNamesIncluded", "Delimiter", "UserID", "Password",
// "Table", "SQL", "ImportMethod", "UpdateID", "UpdateFields",
// "FieldDefinitions"); a value set empty removes its line. "SQL" holds its
// line breaks as the character U+00FF; "FieldDefinitions" is a TAB
// key=value record of destination field and template.
//
// The wizard's results live here so that the caller reads them after a run
// (user-interface thread only).
#include <QString>

// --- the settings record ---------------------------------------------------

QString ImportSetting(const QString& settings, const QString& name);
// The record with the line set, or removed when the value is empty.
QString SetImportSetting(const QString& settings, const QString& name, const QString& value);
// The source's options as the source dialog takes them (TAB record):
// "DataType", "FieldNamesIncluded", "Delimiter", "UserID", "Password".
QString ImportSourceOptions(const QString& settings);
// Sets "Database" and the options back from a source dialog's result; the
// dialog's "TextDelimiter" is not kept.
QString SetImportSource(const QString& settings, const QString& database, const QString& options);

// "SQL" in and out of the record: CR LF as U+00FF.
QString SqlToSetting(const QString& sql);
QString SqlFromSetting(const QString& stored);

// --- selections ---------------------------------------------------------------

QString DefaultTableSelection();     // "select * from [{Table}]"
QString DefaultDirectorySelection(); // over "{AD-Fields}" and "{AD-Address}"
// The default selection of a source of this kind (DataSourceKind).
QString DefaultSelectionOfKind(int sourceKind);

// --- templates ------------------------------------------------------------------

// The placeholder names of a template, each cut at "[" (its tag).
QStringList PlaceholderNames(const QString& templateText);
// The template without the placeholders whose field the source lacks (TAB
// list of source fields; for the directory also its extended attributes).
QString DropAbsentPlaceholders(const QString& templateText, const QString& sourceFields, bool directory);
// Over the templates in order (TAB list of templates, empty ones skipped):
// the first field name that the source lacks; "-1" when no template is set;
// empty when every field is there.
QString FindMissingSourceField(const QStringList& templates, const QString& sourceFields, bool directory);

// --- summary ----------------------------------------------------------------------

// The read-only description of the source the first page shows (CR LF
// lines); empty without "Database". The password shows as asterisks.
QString ImportSourceSummary(const QString& settings);

// --- the results of the last run ---------------------------------------------------

struct ImportWizardResults {
    QString settings;           // the settings record the wizard starts from and leaves
    QString fieldDefinitions;   // "FieldDefinitions" of the last finished run
    QString updateId;           // empty for a plain import
    QString updateFields;       // empty for every field
    bool allowDirectory = false; // the caller lets the directory be a source
    QString syncTimeStampField;
};
ImportWizardResults& ImportWizardState();
