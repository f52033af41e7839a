/*
 * Keeps the settings of the visit import, opens the import file as a dataset and copies its rows
 * into Besokare. One shared VisitImportValues feeds it all, so it must be loaded or filled before
 * OpenVisitImportSource and ImportVisitRows run. The first checks the templates against the file's
 * columns, and the second turns them, with recipient and group added, into the import. In memory,
 * parameters and templates are TAB-separated name=value records; in the settings they are lists
 * with semicolons.
 */
#include "visitimport.h"

#include "data/dataset.h"
#include "data/datasettemplates.h"
#include "data/importsource.h"
#include "data/notes.h"
#include "data/visitrows.h"

#include "foundation/inifile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QFileInfo>

namespace {

// Load and both saves share this section name; another name would leave the stored settings
// unread.
const QString kSection = QStringLiteral("Importera besök");

// The one copy that dialogs and import share. After a load its password is in plain form; only
// what is written out is encrypted.
VisitImportValues values;

bool is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Records end with a TAB, so empty parts are skipped to avoid a false last entry.
QStringList tabItems(const QString& list) { return list.split(QLatin1Char('\t'), Qt::SkipEmptyParts); }

// The parameters as stored: the password in the encrypted form.
QString storedParameters(const QString& parameters)
{
    // A record without a password is stored as it is, so no encrypted empty value is added to it.
    const QString password = GetRecordValue(QStringLiteral("Password"), parameters);
    return password.isEmpty() ? parameters
                              : SetRecordValue(QStringLiteral("Password"), EncryptSetting(password), parameters);
}

} // namespace

// Gives the shared values themselves, not a copy. A change counts at once for the next open or
// import but is stored only by one of the save functions.
VisitImportValues& VisitImportSettings()
{
    return values;
}

// Doubles each semicolon inside an entry and then joins the entries with single ones. The entries
// a=1;2 and b=3 become a=1;;2;b=3.
QString RecordToSettingList(const QString& record)
{
    QStringList entries;
    for (const QString& entry : tabItems(record))
        entries << QString(entry).replace(QLatin1Char(';'), QStringLiteral(";;"));
    return entries.join(QLatin1Char(';'));
}

// Reverses RecordToSettingList, reading from left to right: in a=1;;2;b=3 the pair becomes one
// semicolon and the single one a TAB, which gives the entries a=1;2 and b=3.
QString RecordFromSettingList(const QString& list)
{
    QString out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c != QLatin1Char(';')) {
            out += c;
        } else if (i + 1 < list.size() && list[i + 1] == QLatin1Char(';')) {
            out += c; // a doubled ";" is one inside a value
            ++i;
        } else {
            out += QLatin1Char('\t');
        }
    }
    // The list has no separator after its last entry, so the closing TAB of a record is put back.
    // An empty list stays empty.
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('\t')))
        out += QLatin1Char('\t');
    return out;
}

void LoadVisitImportSettings()
{
    values.file = ReadSetting(kSection, QStringLiteral("Databas"), QString());
    // The list has to be unpacked before the password is looked up, since that is an entry of the
    // record.
    values.parameters = RecordFromSettingList(ReadSetting(kSection, QStringLiteral("Parametrar"), QString()));
    // An older plain password still works; it is stored encrypted at the next save.
    const QString password = GetRecordValue(QStringLiteral("Password"), values.parameters);
    if (!password.isEmpty())
        values.parameters = SetRecordValue(QStringLiteral("Password"), DecryptSetting(password), values.parameters);
    values.definitions = RecordFromSettingList(ReadSetting(kSection, QStringLiteral("Fältdefinitioner"), QString()));
    values.recipientId = ReadSetting(kSection, QStringLiteral("MottagarID"), QString());
    values.grouped = ReadSettingBool(kSection, QStringLiteral("Gruppera besök"), false);
}

// Stores file, parameters and templates. Recipient and grouping belong to SaveVisitImportRun and
// are not touched here.
bool SaveVisitImportSource()
{
    bool ok = WriteSetting(kSection, QStringLiteral("Databas"), values.file);
    // Each write stands before "&& ok", so it runs even after an earlier one has failed; the
    // result is true only when they all succeed.
    ok = WriteSetting(kSection, QStringLiteral("Parametrar"), RecordToSettingList(storedParameters(values.parameters))) && ok;
    ok = WriteSetting(kSection, QStringLiteral("Fältdefinitioner"), RecordToSettingList(values.definitions)) && ok;
    return ok;
}

// Stores what the run dialog decides. Without withRecipient, the recipient stored earlier stays.
bool SaveVisitImportRun(bool withRecipient)
{
    bool ok = WriteSetting(kSection, QStringLiteral("Databas"), values.file);
    ok = WriteSettingBool(kSection, QStringLiteral("Gruppera besök"), values.grouped) && ok;
    if (withRecipient)
        ok = WriteSetting(kSection, QStringLiteral("MottagarID"), values.recipientId) && ok;
    return ok;
}

// Goes by the last extension alone, in any case: besök.2024.CSV counts as csv. The content is not
// looked at.
bool IsVisitImportTextFile(const QString& file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    return ext == u"txt" || ext == u"csv" || ext == u"prn" || ext == u"dat";
}

bool IsExcelFile(const QString& file)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    return ext == u"xls" || ext == u"xlsx";
}

namespace {

// Lets a caller set the message and return false in one statement; error may be null.
bool failed(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

// Opens the file just to list its tables. An empty list can also mean that the open failed, which
// error then tells.
QStringList ImportFileTableNames(const QString& file, const QString& parameters, QString* error)
{
    ImportSource source;
    if (!source.open(file, parameters, error))
        return {};
    return source.tableNames();
}

bool OpenImportFileTable(const QString& file, const QString& parameters, const QString& table, Dataset& rows,
                         QString* error)
{
    // Closed first, so that a failure below does not leave rows of an earlier file behind.
    rows.close();
    if (!QFileInfo(file).isFile())
        return failed(error, QStringLiteral("Importfilen saknas."));
    ImportSource source;
    // The load runs only after a successful open. The brackets allow table names with dots or
    // spaces, such as lista.csv.
    return source.open(file, parameters, error)
        && source.load(QStringLiteral("select * from [%1]").arg(table), rows, error, table);
}

// A text file is its own table, named with its extension. Other files use the Table parameter,
// which may be empty; OpenVisitImportSource refuses that.
QString ImportTableNameOf(const QString& file, const QString& parameters)
{
    return IsVisitImportTextFile(file) ? QFileInfo(file).fileName() : GetRecordValue(QStringLiteral("Table"), parameters);
}

// Opens the file with the shared settings and leaves source open only when each template finds its
// fields. Problems are both shown and put into error.
bool OpenVisitImportSource(const QString& file, Dataset& source, QString* error)
{
    source.close();
    const auto tell = [error](const QString& message) {
        MsgBox(message, MB_OK | MB_ICONERROR);
        if (error)
            *error = message;
        return false;
    };
    if (!QFileInfo(file).isFile())
        return tell(QStringLiteral("Importfilen saknas."));
    const VisitImportValues& s = VisitImportSettings();
    const QString table = ImportTableNameOf(file, s.parameters);
    if (table.isEmpty())
        return tell(QStringLiteral("Felaktig importfil."));
    // Collected apart from error, which may be null, so that there is always a text to show.
    QString why;
    if (!OpenImportFileTable(file, s.parameters, table, source, &why))
        return tell(why.isEmpty() ? QStringLiteral("Okänt fel") : why);
    // The list is complete before the loop starts, so closing source inside it is harmless. Two
    // faulty templates give two messages, and error keeps the second; the closed source makes the
    // result false.
    for (const QString& missing : TemplatesWithMissingFields(s.definitions, source)) {
        source.close();
        tell(QStringLiteral("Felaktig importfil, datafält saknas: %1").arg(missing));
    }
    return source.isActive();
}

QStringList TemplatePlaceholderNames(const QString& templateText)
{
    QStringList names;
    for (const QString& name : TemplateFieldNames(templateText).split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        names << name.trimmed();
    return names;
}

// True when each placeholder names a field, ignoring case. A template of fixed text has no
// placeholders and passes.
bool DefinitionFieldsExist(const QString& templateText, const QStringList& fieldNames)
{
    for (const QString& name : TemplatePlaceholderNames(templateText)) {
        if (!name.isEmpty() && !fieldNames.contains(name, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Returns the template texts, not their column names, for use in the message.
QStringList TemplatesWithMissingFields(const QString& definitions, const Dataset& source)
{
    QStringList missing;
    const QStringList fields = source.fieldNames();
    for (const QString& entry : tabItems(definitions)) {
        // Splits at the first equals sign, so a later one stays in the template: namn=a=b gives
        // a=b. An entry without one counts as an empty template.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString text = eq < 0 ? QString() : entry.mid(eq + 1);
        if (!DefinitionFieldsExist(text, fields))
            missing << text;
    }
    return missing;
}

// Lists the columns a template can be given for, as name=caption entries. The skipped mottagare is
// filled by VisitImportTemplates together with id_mottag.
QString VisitImportDestinationFields()
{
    QString out;
    for (const QString& entry : tabItems(VisitFieldCaptions())) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        if (is(name, "id_visit") || is(name, "status") || is(name, "mottagare") || is(name, "Antal")
            || is(name, "id_person"))
            continue;
        out += entry + QLatin1Char('\t');
    }
    return out;
}

QString VisitImportTemplates(const QString& definitions, const QString& recipientId, const QString& recipientName,
                             int groupId)
{
    QString templates = definitions;
    // A template record that names the recipient itself keeps it.
    if (!RecordHasKey(QStringLiteral("id_mottag"), templates) && !recipientId.isEmpty()) {
        // Id and name are set together, so that the imported visit does not carry one recipient's
        // id with another's name.
        templates = SetRecordValue(QStringLiteral("id_mottag"), recipientId, templates);
        templates = SetRecordValue(QStringLiteral("mottagare"), recipientName, templates);
    }
    // 0 means no grouping. Unlike the recipient, a group number replaces any id_group already in
    // the templates.
    if (groupId > 0)
        templates = SetRecordValue(QStringLiteral("id_group"), QString::number(groupId), templates);
    return templates;
}

// Imports the rows of an opened source. Single rows that fail are counted in the report and still
// give true; only an error of the import as a whole gives false.
bool ImportVisitRows(Dataset& source, ImportReport* report, QString* error)
{
    const VisitImportValues& s = VisitImportSettings();
    if (tabItems(s.definitions).isEmpty())
        return failed(error, QStringLiteral("Inga fältdefinitioner är angivna"));
    int groupId = 0;
    // One number is taken for the whole run, so its rows share a group. This comes after the
    // template test, so a run without templates uses up no number.
    if (s.grouped && (groupId = NextGroupId()) <= 0)
        return failed(error, QStringLiteral("Kunde inte ta ett nytt gruppnummer"));
    const QString recipientName = s.recipientId.isEmpty() ? QString() : RecipientDisplayName(s.recipientId);
    // The templates' own braces are the placeholders; a fixed recipient or
    // group id is a plain text in them.
    ImportTableData(QStringLiteral("Besokare"), VisitImportTemplates(s.definitions, s.recipientId, recipientName, groupId),
                    source, QString(), QString());
    // The report is copied out before the error test, so the caller gets the counts of a failed
    // import too.
    const ImportReport& done = LastImportReport();
    if (report)
        *report = done;
    if (!done.error.isEmpty())
        return failed(error, done.error);
    return true;
}

QString ImportReportText(const ImportReport& report)
{
    QString text = QStringLiteral("%1 besök importerades.").arg(report.added);
    if (report.duplicates > 0)
        text += QStringLiteral("\r\n%1 rader fanns redan och hoppades över.").arg(report.duplicates);
    if (report.failed > 0) {
        text += QStringLiteral("\r\n%1 rader kunde inte importeras:").arg(report.failed);
        // At most 20 failures are listed while the line above gives the full count. With 25 kept
        // lines, 20 are shown, followed by "..."; with exactly 20 there are no dots.
        const QStringList shown = report.failures.mid(0, 20);
        for (const QString& line : shown)
            text += QStringLiteral("\r\n") + line;
        if (report.failures.size() > shown.size())
            text += QStringLiteral("\r\n...");
    }
    if (!report.error.isEmpty())
        text += QStringLiteral("\r\n") + report.error;
    return text;
}
