/*
 * Keeps the import settings as text lines and answers questions about them: how a source is
 * described, which template fields it lacks and which selection to start from. Reading and writing
 * a setting both go through settingLines and lineOf, so names match without regard to case. The
 * record functions take text and return new text; the one piece of shared state is the results
 * object behind ImportWizardState.
 */
#include "importwizard.h"

#include "data/connections.h"
#include "data/datasettemplates.h"
#include "data/directorylookup.h"
#include "data/importsource.h"

#include "foundation/language.h"
#include "foundation/records.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Stands in for a line break inside a value. The record is split at line breaks, so a real one
// would cut the value in two.
const QChar kSqlLineBreak(0x00FF);

// Takes records with CR LF or bare LF, since the former is turned into the latter before the
// split. Empty lines are dropped.
QStringList settingLines(const QString& settings)
{
    QString text = settings;
    text.replace(kCrLf, QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Index of the first line with that name, or -1. A line that starts with "=" or has none cannot
// match, because eq must be above 0.
qsizetype lineOf(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq > 0 && lines[i].left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString extensionOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

QString line(const QString& key, const QString& swedish, const QString& value)
{
    return TranslateFmt(key, swedish, { value }) + kCrLf;
}

} // namespace

// Cuts at the first "=", so a value may hold further ones: "SQL=a=b" gives "a=b". A missing line
// and an empty value both read as empty.
QString ImportSetting(const QString& settings, const QString& name)
{
    const QStringList lines = settingLines(settings);
    const qsizetype i = lineOf(lines, name);
    return i < 0 ? QString() : lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1);
}

// Setting "SQL" to "a", CR LF, "b" on "Table=T" gives the lines "Table=T" and "SQL=aÿb". An
// existing line keeps its place and the spelling of its name; a new one goes last.
QString SetImportSetting(const QString& settings, const QString& name, const QString& value)
{
    QStringList lines = settingLines(settings);
    const qsizetype i = lineOf(lines, name);
    QString flat = value;
    // CR LF goes first. Replacing LF first would leave a stray CR before the substitute character.
    flat.replace(kCrLf, QString(kSqlLineBreak));
    flat.replace(QLatin1Char('\n'), kSqlLineBreak);
    if (value.isEmpty()) {
        if (i >= 0)
            lines.removeAt(i);
    } else if (i >= 0) {
        lines[i] = lines[i].left(lines[i].indexOf(QLatin1Char('=')) + 1) + flat;
    } else {
        lines.append(name + QLatin1Char('=') + flat);
    }
    return lines.isEmpty() ? QString() : lines.join(kCrLf) + kCrLf;
}

QString ImportSourceOptions(const QString& settings)
{
    QString options;
    for (const char* key : { "DataType", "FieldNamesIncluded", "Delimiter", "UserID", "Password" }) {
        const QString name = QString::fromLatin1(key);
        options = SetRecordValue(name, ImportSetting(settings, name), options);
    }
    return options;
}

// Works through SetImportSetting, so an option that reads as empty from the dialog's record takes
// its old line away instead of leaving a stale value.
QString SetImportSource(const QString& settings, const QString& database, const QString& options)
{
    QString out = SetImportSetting(settings, QStringLiteral("Database"), database);
    for (const char* key : { "DataType", "FieldNamesIncluded", "Delimiter", "UserID", "Password" }) {
        const QString name = QString::fromLatin1(key);
        out = SetImportSetting(out, name, GetRecordValue(name, options));
    }
    return out;
}

QString SqlToSetting(const QString& sql)
{
    return QString(sql).replace(kCrLf, QString(kSqlLineBreak));
}

// The stored character comes back as CR LF, the line end that SqlToSetting replaced.
QString SqlFromSetting(const QString& stored)
{
    return QString(stored).replace(kSqlLineBreak, kCrLf);
}

QString DefaultTableSelection()
{
    return QStringLiteral("select * from [{Table}]");
}

QString DefaultDirectorySelection()
{
    return ImportSource::defaultDirectorySelection();
}

// Kind 5 is the directory, as in the method table of ImportSourceSummary; any other kind gets the
// table selection.
QString DefaultSelectionOfKind(int sourceKind)
{
    return sourceKind == 5 ? DefaultDirectorySelection() : DefaultTableSelection();
}

QStringList PlaceholderNames(const QString& templateText)
{
    return TemplateFieldNames(templateText).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
}

namespace {

// Looks in the TAB list first, ignoring case. The directory's extended attributes are fetched only
// when that fails and the source is a directory.
bool sourceHas(const QString& name, const QString& sourceFields, bool directory)
{
    for (const QString& field : sourceFields.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (!directory)
        return false;
    const QString extended = DirectoryAttributeList(QStringLiteral("FieldTypes=Extended"));
    for (const QString& field : extended.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// Copies the text piece by piece and leaves out placeholders that sourceHas does not find. With
// the source field "Name", the template "{Name}, {Phone[x]}" becomes "{Name}, ": the text around a
// dropped placeholder stays.
QString DropAbsentPlaceholders(const QString& templateText, const QString& sourceFields, bool directory)
{
    QString out;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = templateText.indexOf(QLatin1Char('{'), from);
        const qsizetype close = open < 0 ? -1 : templateText.indexOf(QLatin1Char('}'), open + 1);
        // No complete placeholder is left, so the rest is copied as it is, including a "{" without
        // its "}".
        if (close < 0) {
            out += templateText.mid(from);
            return out;
        }
        out += templateText.mid(from, open - from);
        QString name = templateText.mid(open + 1, close - open - 1);
        // The tag is cut off for the lookup alone; a placeholder that is kept goes out with its
        // tag.
        if (const qsizetype tag = name.indexOf(QLatin1Char('[')); tag >= 0)
            name.truncate(tag);
        if (sourceHas(name, sourceFields, directory))
            out += templateText.mid(open, close - open + 1);
        from = close + 1;
    }
}

// Stops at the first missing name, so the result depends on the order of the templates. The flag
// tells "nothing to test" ("-1") from "nothing missing" (empty).
QString FindMissingSourceField(const QStringList& templates, const QString& sourceFields, bool directory)
{
    bool any = false;
    for (const QString& definition : templates) {
        if (definition.isEmpty())
            continue;
        any = true;
        for (const QString& name : PlaceholderNames(definition)) {
            if (!sourceHas(name, sourceFields, directory))
                return name;
        }
    }
    return any ? QString() : QStringLiteral("-1");
}

QString ImportSourceSummary(const QString& settings)
{
    const QString database = ImportSetting(settings, QStringLiteral("Database"));
    if (database.isEmpty())
        return QString();
    const int kind = DataSourceKind(database);
    static const char* const methods[] = { "", "Fil", "DSN (ODBC)", "MS SQL-Server", "Egen", "Active Directory" };
    static const char* const methodKeys[] = { "", "File", "DSN (ODBC)", "MS SQL-Server", "Custom", "Active Directory" };
    // A kind outside 1 to 5 is shown as "Egen", index 4, which also keeps the index inside both
    // tables.
    const int k = kind >= 1 && kind <= 5 ? kind : 4;
    QString out = line(QStringLiteral("Connection method: %s"), QStringLiteral("Anslutningsmetod: %s"),
                       Translate(QString::fromLatin1(methodKeys[k]), QString::fromLatin1(methods[k])));
    const QString ext = extensionOf(database);
    const bool text = kind == 1 && IsTextDataFile(database);
    const bool excel = kind == 1 && (ext == QLatin1String("xls") || ext == QLatin1String("xlsx"));
    // Only the exact value "0" means no; a record without the setting reads as yes.
    const QString fieldNames = ImportSetting(settings, QStringLiteral("FieldNamesIncluded")) == QLatin1String("0")
        ? Translate(QStringLiteral("No"), QStringLiteral("Nej"))
        : Translate(QStringLiteral("Yes"), QStringLiteral("Ja"));
    const QString fileLine = line(QStringLiteral("File: %s"), QStringLiteral("Fil: %s"), database) + kCrLf;
    if (kind == 1) {
        QString type;
        if (text) {
            type = Translate(QStringLiteral("Text file"), QStringLiteral("Textfil"));
        } else if (excel) {
            type = QStringLiteral("Excell");
        } else {
            const QString dataType = ImportSetting(settings, QStringLiteral("DataType"));
            type = (dataType.isEmpty() ? QStringLiteral("DB") : dataType)
                + (ext == QLatin1String("mdb") ? QStringLiteral(" Access (mdb)") : QLatin1Char(' ') + ext);
        }
        out += line(QStringLiteral("File type: %s"), QStringLiteral("Filtyp: %s"), type);
        out += fileLine;
        if (text) {
            QString delimiter = ImportSetting(settings, QStringLiteral("Delimiter"));
            // An empty delimiter shows as Tab. Another one in brackets is shown without them, so
            // "(|)" becomes "|", while "()" stays as it is because nothing would be left.
            if (delimiter.compare(QLatin1String("Tab"), Qt::CaseInsensitive) == 0 || delimiter.isEmpty())
                delimiter = QStringLiteral("Tab");
            else if (delimiter == QLatin1String("(;)"))
                delimiter = QStringLiteral("Semi");
            else if (delimiter.compare(QLatin1String("CSV"), Qt::CaseInsensitive) == 0)
                delimiter = Translate(QStringLiteral("Comma"), QStringLiteral("Komma"));
            else if (delimiter.startsWith(QLatin1Char('(')) && delimiter.endsWith(QLatin1Char(')')) && delimiter.size() > 2)
                delimiter = delimiter.mid(1, delimiter.size() - 2);
            out += line(QStringLiteral("Field names included: %s"), QStringLiteral("Fältnamn inkluderade: %s"), fieldNames);
            out += line(QStringLiteral("Field delimiter: %s"), QStringLiteral("Fältavränsare: %s"), delimiter) + kCrLf;
            return out;
        }
        // Text and Excel sources return early, so the user and password lines at the end do not
        // appear for them.
        if (excel) {
            out += line(QStringLiteral("Field names included: %s"), QStringLiteral("Fältnamn inkluderade: %s"), fieldNames);
            return out;
        }
        out += fileLine;
    } else if (kind == 3) {
        out += TranslateFmt(QStringLiteral("Server: %s Database: %s"), QStringLiteral("Server: %s Databas: %s"),
                            { GetDelimitedValue(QStringLiteral("MsSqlServer"), database, QStringLiteral(";")),
                              GetDelimitedValue(QStringLiteral("MsSqlDatabase"), database, QStringLiteral(";")) })
            + kCrLf + kCrLf;
    } else if (kind == 5) {
        out += line(QStringLiteral("Address: %s"), QStringLiteral("Adress: %s"),
                    GetDelimitedValue(QStringLiteral("AD"), database, QStringLiteral(";")))
            + kCrLf;
    } else if (kind == 2) {
        out += line(QStringLiteral("DSN: %s"), QStringLiteral("DSN: %s"), database) + kCrLf;
    } else {
        out += line(QStringLiteral("Connection string: %s"), QStringLiteral("Anslutningssträng: %s"),
                    MaskConnectionPasswords(database))
            + kCrLf;
    }
    out += line(QStringLiteral("UserID: %s"), QStringLiteral("AnvändarID: %s"),
                ImportSetting(settings, QStringLiteral("UserID")));
    // Builds one asterisk per character of the stored password; an empty password shows nothing.
    out += line(QStringLiteral("Password: %s"), QStringLiteral("Lösenord: %s"),
                QString(ImportSetting(settings, QStringLiteral("Password")).size(), QLatin1Char('*')));
    return out;
}

// The object is created on the first call and lives until the program ends. Callers get a
// reference, so what one writes the next one reads.
ImportWizardResults& ImportWizardState()
{
    static ImportWizardResults state;
    return state;
}
