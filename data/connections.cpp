/*
 * Turns a description of a data source (a file, an ODBC name, a server, a finished connection
 * string) into an OLE DB style connection string, and opens such a string with the matching Qt
 * driver. The string is the common form in between: it is read and changed by the entry functions
 * here, and its passwords are masked for messages and encrypted for the settings. Opening goes
 * from the provider to a driver, then sets the connect options, opens, and prepares the session. A
 * thread connection clones a registered connection and takes it through the same open and prepare
 * steps, so both behave alike.
 */
#include "connections.h"

#include "dialect.h"
#include "swedishtext.h"

#include "foundation/filelists.h"
#include "foundation/inifile.h"
#include "foundation/paths.h"
#include "foundation/records.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

const QString kSep = QStringLiteral(";");

// Beside key and value, an entry keeps where it stands in the text. Changing or removing one entry
// can then leave the others exactly as written, quotes and spacing included.
struct Entry {
    QString key;
    QString value;
    qsizetype start = 0; // the entry's span in the text, without its ";"
    qsizetype end = 0;
};

// The ";"-separated entries; a value may be quoted with " or ' (a doubled
// quote inside stands for one) and may then hold ";".
QList<Entry> parseEntries(const QString& text)
{
    QList<Entry> out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        Entry e;
        e.start = i;
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        // A ";" before the next "=" means that "=" belongs to a later entry. In "abc;D=1" the
        // first entry is the key "abc" with an empty value. Entries that are blank, as from ";;",
        // are dropped.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // An entry without "=".
            e.end = semi < 0 ? n : semi;
            e.key = text.mid(i, e.end - i).trimmed();
            if (!e.key.isEmpty())
                out << e;
            i = e.end + 1;
            continue;
        }
        e.key = text.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < n && text[j] == QLatin1Char(' '))
            ++j;
        // A quote counts as a quote only as the first character of the value after spaces. Further
        // in, it is plain text and the value ends at the next ";".
        if (j < n && (text[j] == QLatin1Char('"') || text[j] == QLatin1Char('\''))) {
            const QChar quote = text[j];
            QString value;
            qsizetype k = j + 1;
            while (k < n) {
                if (text[k] == quote) {
                    if (k + 1 < n && text[k + 1] == quote) {
                        value += quote;
                        k += 2;
                        continue;
                    }
                    break;
                }
                value += text[k++];
            }
            e.value = value;
            // k stands on the closing quote, or at n when the quote was never closed, which is why
            // the start is capped at n. Text between the closing quote and the next ";" belongs to
            // the span but not to the value. In A=b;C="x;y" the second entry starts at 4, its
            // closing quote is at 10, and its end is 11, the length of the text.
            const qsizetype after = text.indexOf(QLatin1Char(';'), qMin(k + 1, n));
            e.end = after < 0 ? n : after;
        } else {
            e.end = semi < 0 ? n : semi;
            e.value = text.mid(eq + 1, e.end - eq - 1).trimmed();
        }
        out << e;
        // Steps over the ";". After the last entry this gives n + 1, which ends the loop.
        i = e.end + 1;
    }
    return out;
}

// The counterpart of parseEntries: what it returns is read back as the same value. The value a"b
// becomes "a""b". A single quote matters only at the start, since only there would the parser take
// it as an opening quote.
QString quotedValueIfNeeded(const QString& value)
{
    const bool needs = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"'))
        || value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '))
        || value.startsWith(QLatin1Char('\''));
    if (!needs)
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The extension without its dot, or empty when there is none. The last dot must come after the
// last separator or drive colon, so "C:\data.v2\base" has no extension. A name ending in a dot has
// none either.
QString fileExtension(const QString& path)
{
    const qsizetype sep = qMax(qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))),
                               path.lastIndexOf(QLatin1Char(':')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= sep || dot == path.size() - 1)
        return QString();
    return path.mid(dot + 1);
}

// The file's folder without a closing separator; a bare drive keeps its "\".
QString folderOfFile(const QString& path)
{
    const qsizetype sep = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    QString folder = sep < 0 ? QString() : path.left(sep);
    // Without a slash only a drive can name the folder: "C:a.txt" gives "C:", completed to "C:\"
    // below. A plain "a.txt" gives an empty folder.
    if (sep < 0) {
        const qsizetype colon = path.indexOf(QLatin1Char(':'));
        if (colon > 0)
            folder = path.left(colon + 1);
    }
    if (folder.endsWith(QLatin1Char(':')))
        folder += QLatin1Char('\\');
    return folder;
}

QString fileNameOf(const QString& path)
{
    const qsizetype sep = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(sep + 1);
}

// The Format value for Schema.ini. An empty delimiter means Tab, the known names are matched in
// any letter case, and anything else is taken as the delimiter itself: "|" gives "Delimited(|)".
QString schemaFormat(const QString& delimiter)
{
    const QString d = delimiter.isEmpty() ? QStringLiteral("Tab") : delimiter;
    if (d.compare(QLatin1String("Tab"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("TabDelimited");
    if (d.compare(QLatin1String("(;)"), Qt::CaseInsensitive) == 0 || d.compare(QLatin1String("Semi"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Delimited(;)");
    if (d.compare(QLatin1String("CSV"), Qt::CaseInsensitive) == 0 || d.compare(QLatin1String("Comma"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("CSVDelimited");
    if (d.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("FixedLength");
    return QStringLiteral("Delimited(%1)").arg(d);
}

// Describes one text file to the text driver, which looks for Schema.ini in the file's own folder
// and for a section named after the file. The document is loaded first and only that section's
// keys are set, so that sections for other files in the folder can remain.
bool writeSchemaIni(const QString& textFile, const QString& options, QString* error)
{
    const QString folder = folderOfFile(textFile);
    if (folder.isEmpty() || !PathExists(folder)) {
        if (error)
            *error = QStringLiteral("Schema.ini not written: the folder %1 does not exist").arg(folder);
        return false;
    }
    QString schemaPath = folder;
    // The separator follows the style of the text file's path: a backslash if the path holds one,
    // otherwise a slash. A folder that already ends in one, such as "C:\", gets no second.
    if (!schemaPath.endsWith(QLatin1Char('\\')) && !schemaPath.endsWith(QLatin1Char('/')))
        schemaPath += textFile.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    schemaPath = ResolvePath(schemaPath + QStringLiteral("Schema.ini"));
    IniDocument doc;
    QString why;
    if (!doc.load(schemaPath, &why)) {
        if (error)
            *error = why;
        return false;
    }
    const QString section = fileNameOf(textFile);
    const bool header = GetRecordValue(QStringLiteral("FieldNamesIncluded"), options) == QLatin1String("1");
    // The chain stops at the first failure, so the file is saved only when every key was set, and
    // why holds the reason of the step that failed.
    bool ok = doc.setValue(section, QStringLiteral("ColNameHeader"), header ? QStringLiteral("True") : QStringLiteral("False"), &why)
        && doc.setValue(section, QStringLiteral("Format"), schemaFormat(GetRecordValue(QStringLiteral("Delimiter"), options)), &why)
        && doc.setValue(section, QStringLiteral("MaxScanRows"), QStringLiteral("0"), &why)
        && doc.save(&why);
    if (!ok) {
        if (error)
            *error = why;
        return false;
    }
    WaitUntilFileFree(schemaPath, 2);
    return true;
}

// ODBCINI names the user's file itself and takes the place of the one in the home folder.
QString odbcUserIni()
{
    const QString env = qEnvironmentVariable("ODBCINI");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.odbc.ini") : env;
}

// Unlike ODBCINI, ODBCSYSINI names a folder, so the file name is added to it.
QString odbcSystemIni()
{
    const QString env = qEnvironmentVariable("ODBCSYSINI");
    return env.isEmpty() ? QStringLiteral("/etc/odbc.ini") : env + QStringLiteral("/odbc.ini");
}

// A value of the data source's own section, user file first.
QString dsnSetting(const QString& dsn, const QStringList& idents)
{
    // The file counts before the name of the setting: a "Host" in the user's file wins over a
    // "Server" in the system file. An empty value counts as missing and the search goes on; a file
    // that cannot be loaded is passed over.
    for (const QString& file : { odbcUserIni(), odbcSystemIni() }) {
        IniDocument doc;
        if (!doc.load(file))
            continue;
        for (const QString& ident : idents) {
            QString value;
            if (doc.value(dsn, ident, &value) && !value.isEmpty())
                return value;
        }
    }
    return QString();
}

// Quotes a value for an ODBC connection string, where braces enclose and a closing brace inside is
// doubled. The value a;b} becomes {a;b}}}. Without this a ";" in a server or database name would
// start a new entry.
QString odbcBraced(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && !value.contains(QLatin1Char('=')))
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

// Returns false whatever happens, so that a failing function can report and leave in one
// statement. The reason is masked here because driver messages and names may carry a connection
// string with its password.
bool refuse(QString* error, const QString& why)
{
    if (error)
        *error = MaskConnectionPasswords(why);
    return false;
}

QString unsupportedFileText(const QString& source, const QString& extendedProperties)
{
    // The extended properties are asked before the file name, since for text, Paradox and dBASE
    // sources the data source is the folder and has no telling extension.
    const QString props = extendedProperties.toLower();
    if (props.contains(QLatin1String("text")))
        return QStringLiteral("Text files as a database are not supported on this platform (%1)").arg(source);
    if (props.contains(QLatin1String("excel")))
        return QStringLiteral("Excel workbooks as a database are not supported on this platform (%1)").arg(source);
    if (props.contains(QLatin1String("paradox")))
        return QStringLiteral("Paradox tables are not supported on this platform (%1)").arg(source);
    if (props.contains(QLatin1String("dbase")))
        return QStringLiteral("dBASE tables are not supported on this platform (%1)").arg(source);
    const QString ext = fileExtension(source).toLower();
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb"))
        return QStringLiteral("Access databases (.mdb, .accdb) are not supported on this platform (%1)").arg(source);
    return QStringLiteral("Database files of this type are not supported on this platform (%1)").arg(source);
}

} // namespace

// --- descriptions and connection strings --------------------------------

QString MaskConnectionPasswords(const QString& text)
{
    // A key ending in "password" or "pwd" (any case, "Jet OLEDB:Database
    // Password" included), then its value: braced with "}}" inside, quoted,
    // or up to the next ";".
    static const QRegularExpression entry(
        QStringLiteral(R"re(((?:^|[;{"'\s(])[^;=]*?(?:password|pwd)\s*=\s*)(\{(?:[^}]|\}\})*\}?|"[^"]*"?|'[^']*'?|[^;)"'\r\n]*))re"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    // Group 1, the key with its "=", is put back and only the value is replaced: "User
    // ID=a;Password=b" becomes "User ID=a;Password=*****". The fixed number of stars does not show
    // the length of the password.
    masked.replace(entry, QStringLiteral("\\1*****"));
    return masked;
}

namespace {

// A password entry of a connection text: the key (ending in "password" or
// "pwd", any case), then the value as written: braced with "}}" inside,
// quoted, or up to the next ";". Group 2 is the value.
const QRegularExpression& passwordEntry()
{
    // Stricter than the masking expression about where a key begins: only at the start of the text
    // or after ";". An unquoted value runs on to the next ";", because here the value is exchanged
    // and must be taken whole.
    static const QRegularExpression entry(
        QStringLiteral(R"re(((?:^|;)[^;=]*?(?:password|pwd)\s*=\s*)(\{(?:[^}]|\}\})*\}?|"[^"]*"?|'[^']*'?|[^;]*))re"),
        QRegularExpression::CaseInsensitiveOption);
    return entry;
}

// The prefix that marks a password as already encrypted. It decides in both directions whether a
// value is converted, so changing it would make stored passwords pass for clear text.
const QString kEncryptedSetting = QStringLiteral("Encrypted.Hex:");

// The text with each password value replaced by what change makes of it,
// where change says it changed it. The value runs as written to the end of
// its entry (text after a closing quote or brace included), so that what
// replaces it is read back as the whole entry's value.
template <typename Change>
void changePasswordValues(const QString& text, QString& out, Change change)
{
    out = text;
    QList<QPair<qsizetype, qsizetype>> spans;
    for (auto it = passwordEntry().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The match ends at a closing quote or brace, the span at the next ";" after it. In
        // Password="a"b;X=1 the match is "a" but the span is the four characters "a"b from
        // position 9. The search starts after the match, so a ";" inside quotes does not end the
        // value.
        const qsizetype semi = text.indexOf(u';', m.capturedEnd(2));
        spans.append({ m.capturedStart(2), (semi < 0 ? text.size() : semi) - m.capturedStart(2) });
    }
    // From the last span to the first: a replacement of another length then moves only text
    // already dealt with, and the earlier positions stay valid.
    for (qsizetype i = spans.size() - 1; i >= 0; --i) {
        QString value = text.mid(spans[i].first, spans[i].second);
        if (!value.isEmpty() && change(value))
            out.replace(spans[i].first, spans[i].second, value);
    }
}

} // namespace

// Encrypts each password of the text before it is stored. When one cannot be encrypted the result
// is false and stored is left untouched, so a clear password is not handed on as if it were
// encrypted. On success stored must point to a string.
bool ConnectionTextForSettings(const QString& text, QString* stored)
{
    bool encrypted = true;
    QString out;
    changePasswordValues(text, out, [&encrypted](QString& value) {
        // An encrypted value is left as it is, so saving a text twice does not encrypt it twice.
        if (value.startsWith(kEncryptedSetting, Qt::CaseInsensitive))
            return false;
        const QString hex = EncryptSetting(value);
        // A result no longer than the prefix carries no data and counts as failure. The output
        // built with it is then thrown away.
        if (hex.size() <= kEncryptedSetting.size())
            encrypted = false;
        value = hex;
        return true;
    });
    if (!encrypted)
        return false;
    *stored = out;
    return true;
}

// The way back for the stored text. A password was encrypted together with its quotes or braces,
// so the decrypted text can be parsed again without quoting it anew.
QString ConnectionTextFromSettings(const QString& stored)
{
    QString out;
    changePasswordValues(stored, out, [](QString& value) {
        if (!value.startsWith(kEncryptedSetting, Qt::CaseInsensitive))
            return false; // stored in the clear by an earlier version
        value = DecryptSetting(value);
        return true;
    });
    return out;
}

// The kind decides how BuildConnectionString reads the description: 1 a file, 2 an ODBC data
// source name, 3 an SQL Server, 4 a finished connection string, 5 the directory. For 0 (empty) and
// 9 (a web address of an .asp page) it builds nothing.
int DataSourceKind(const QString& description)
{
    if (description.isEmpty())
        return 0;
    const QString lower = description.toLower();
    // This test must come before the file extension: a finished string such as "Provider=...;Data
    // Source=x.mdb" would otherwise pass for a file. The other keyword tests come first for the
    // same reason, as a server name may hold dots.
    if (lower.contains(QLatin1String("provider=")))
        return 4;
    if (lower.contains(QLatin1String("mssqlserver=")))
        return 3;
    if (lower.contains(QLatin1String("ad=")))
        return 5;
    if (lower.contains(QLatin1String(".asp")) && lower.contains(QLatin1String("http://")))
        return 9;
    if (!fileExtension(description).isEmpty())
        return 1;
    return 2;
}

bool IsTextDataFile(const QString& fileName)
{
    const QString ext = fileExtension(fileName).toLower();
    return ext == QLatin1String("txt") || ext == QLatin1String("csv") || ext == QLatin1String("prn")
        || ext == QLatin1String("dat");
}

// The extension "db" is not among these, since BuildConnectionString takes it for a Paradox table.
bool IsSqliteFileName(const QString& fileName)
{
    const QString ext = fileExtension(fileName).toLower();
    return ext == QLatin1String("sqlite") || ext == QLatin1String("sqlite3") || ext == QLatin1String("db3")
        || ext == QLatin1String("s3db");
}

QString BuildConnectionString(const QString& description, const QString& userName, const QString& password,
                              const QString& options, QString* error)
{
    const int kind = DataSourceKind(description);
    QString cs;
    QString dataSource;
    switch (kind) {
    case 1: {
        const QString ext = fileExtension(description).toLower();
        const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;");
        const QString ace = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Mode=Share Deny None;");
        const QString hdr = GetRecordValue(QStringLiteral("FieldNamesIncluded"), options) == QLatin1String("1")
            ? QStringLiteral("YES")
            : QStringLiteral("NO");
        // Only .accdb starts from the ACE provider here; .xlsx switches to it below. An SQLite
        // file also gets the Jet provider, without extended properties, and OpenConnectionString
        // recognises it by its extension.
        cs = ext == QLatin1String("accdb") ? ace : jet;
        dataSource = description;
        if (IsTextDataFile(description)) {
            // Building the string for a text file also writes to its folder. The result is not
            // looked at: after a failure the string is still returned, with the reason in error.
            writeSchemaIni(description, options, error);
            cs += QStringLiteral("Extended Properties=\"Text;\";");
            // For text, Paradox and dBASE the folder is the database and the files in it are the
            // tables.
            dataSource = folderOfFile(description);
        } else if (ext == QLatin1String("xls")) {
            cs += QStringLiteral("Extended Properties=\"Excel 8.0;HDR=%1;IMEX=1;\";").arg(hdr);
        } else if (ext == QLatin1String("xlsx")) {
            cs = ace + QStringLiteral("Extended Properties=\"Excel 12.0;HDR=%1;IMEX=1;\";").arg(hdr);
        } else if (ext == QLatin1String("db")) {
            cs += QStringLiteral("Extended Properties=Paradox 5.x;");
            dataSource = folderOfFile(description);
        } else if (ext == QLatin1String("dbf")) {
            cs += QStringLiteral("Extended Properties=dBASE IV;");
            dataSource = folderOfFile(description);
        }
        break;
    }
    case 2:
        cs = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Mode=ReadWrite;");
        dataSource = description;
        break;
    case 3:
        cs = QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=%1;")
                 .arg(quotedValueIfNeeded(GetDelimitedValue(QStringLiteral("MsSqlDatabase"), description, kSep)));
        // No user name means signing in with the Windows account. OpenConnectionString turns the
        // SSPI entry into Trusted_Connection for the ODBC driver.
        cs += userName.isEmpty() ? QStringLiteral("Persist Security Info=False;Integrated Security=SSPI;")
                                 : QStringLiteral("Persist Security Info=True;");
        dataSource = GetDelimitedValue(QStringLiteral("MsSqlServer"), description, kSep);
        break;
    case 4:
        cs = description;
        break;
    case 5:
        cs = QStringLiteral("Provider=ADsDSOObject;");
        break;
    default:
        return QString();
    }
    // The data source is put in quotes whatever it holds, so a path with ";" stays one value. Kind
    // 4 brings its own entry and kind 5 has none.
    if (kind == 1 || kind == 2 || kind == 3) {
        QString inner = dataSource;
        inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        cs += QStringLiteral("Data Source=\"%1\";").arg(inner);
    }
    // Set through the entry function and not appended, so a finished string that already names a
    // user or password has it replaced instead of holding it twice.
    if (!userName.isEmpty())
        cs = SetConnectionStringValue(cs, QStringLiteral("User ID"), userName);
    // A file database is protected by a password of its own, which has another key than the
    // password of a user account.
    if (!password.isEmpty())
        cs = SetConnectionStringValue(cs, kind == 1 ? QStringLiteral("Jet OLEDB:Database Password") : QStringLiteral("Password"),
                                      password);
    return cs;
}

// The value of the first entry with this key, in any letter case. The whole key must match, so
// "Password" does not find "Jet OLEDB:Database Password". An empty result can mean a missing entry
// as well as an empty one.
QString ConnectionStringValue(const QString& connectionString, const QString& key)
{
    for (const Entry& e : parseEntries(connectionString)) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    }
    return QString();
}

// Replaces the first entry with the key in its place, or adds one at the end. The span leaves out
// the ";", so the old one still closes the entry: setting A to x;y in A=1;B=2 gives A="x;y";B=2.
QString SetConnectionStringValue(const QString& connectionString, const QString& key, const QString& value)
{
    const QString entry = key + QLatin1Char('=') + quotedValueIfNeeded(value);
    for (const Entry& e : parseEntries(connectionString)) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return connectionString.left(e.start) + entry + connectionString.mid(e.end);
    }
    QString out = connectionString;
    if (!out.isEmpty() && !out.endsWith(QLatin1Char(';')))
        out += QLatin1Char(';');
    return out + entry + QLatin1Char(';');
}

QString RemoveConnectionStringValue(const QString& connectionString, const QString& key)
{
    for (const Entry& e : parseEntries(connectionString)) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            // Takes the entry's own ";" along, so no empty entry is left: removing A from
            // "A=1;B=2;" gives "B=2;". The last entry may have no ";", and then the end stays at
            // the end of the text.
            const qsizetype end = e.end < connectionString.size() ? e.end + 1 : e.end;
            return connectionString.left(e.start) + connectionString.mid(end);
        }
    }
    return connectionString;
}

bool IsJetConnectionString(const QString& text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String(".jet.oledb.")) || lower.contains(QLatin1String(".ace.oledb."));
}

bool IsOdbcConnectionString(const QString& text)
{
    return text.contains(QLatin1String("Provider=MSDASQL.1"), Qt::CaseInsensitive);
}

bool IsDirectoryConnectionString(const QString& text)
{
    return text.contains(QLatin1String("Provider=ADsDSOObject"), Qt::CaseInsensitive);
}

// The driver as the ODBC files name it, the user's file before the system file. In each file the
// list of data sources is asked first, then the "Driver" key in the source's own section. Empty
// when neither file tells.
QString OdbcDriverOfDsn(const QString& dataSourceName)
{
    if (dataSourceName.trimmed().isEmpty())
        return QString();
    for (const QString& file : { odbcUserIni(), odbcSystemIni() }) {
        IniDocument doc;
        if (!doc.load(file))
            continue;
        QString driver;
        if (doc.value(QStringLiteral("ODBC Data Sources"), dataSourceName, &driver) && !driver.isEmpty())
            return driver;
        if (doc.value(dataSourceName, QStringLiteral("Driver"), &driver) && !driver.isEmpty())
            return driver;
    }
    return QString();
}

bool OdbcDriverIsMySql(const QString& driver)
{
    return driver.contains(QLatin1String("mysql"), Qt::CaseInsensitive)
        || driver.contains(QLatin1String("mariadb"), Qt::CaseInsensitive);
}

// --- the dialect questions of a connection ------------------------------

bool IsJetConnection(const QSqlDatabase& db) { return db.isValid() && Dialect::of(db).isJet(); }

bool IsOdbcConnection(const QSqlDatabase& db)
{
    // Connections that came from an ODBC data source name: a MySQL data source
    // is opened natively but stays one.
    if (!db.isValid())
        return false;
    const QString driver = db.driverName().toUpper();
    if (driver == QLatin1String("QMYSQL") || driver == QLatin1String("QMARIADB"))
        return true;
    // A database name with "DRIVER=" comes from the SQL Server branch of OpenConnectionString,
    // which uses the ODBC driver without a data source name.
    return driver == QLatin1String("QODBC") && !db.databaseName().contains(QLatin1String("DRIVER="), Qt::CaseInsensitive);
}

bool IsMySqlConnection(const QSqlDatabase& db) { return db.isValid() && Dialect::of(db).isMySql(); }

// False for every connection, in line with OpenConnectionString, which refuses the directory
// provider.
bool IsDirectoryConnection(const QSqlDatabase&) { return false; }

// --- opening ------------------------------------------------------------

bool OpenConnectionString(const QString& connectionString, const QString& connectionName, QSqlDatabase& db,
                          QString* error)
{
    // The caller's handle is let go before the name is removed, since Qt wants no user left on a
    // connection being removed. From here on a refusal leaves db invalid, and an earlier
    // connection of this name is gone.
    db = QSqlDatabase();
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);

    const QString provider = ConnectionStringValue(connectionString, QStringLiteral("Provider")).toLower();
    const QString source = ConnectionStringValue(connectionString, QStringLiteral("Data Source"));
    const QString user = ConnectionStringValue(connectionString, QStringLiteral("User ID"));
    QString password = ConnectionStringValue(connectionString, QStringLiteral("Password"));

    if (provider.startsWith(QLatin1String("microsoft.jet.oledb")) || provider.startsWith(QLatin1String("microsoft.ace.oledb"))) {
        const QString props = ConnectionStringValue(connectionString, QStringLiteral("Extended Properties"));
        const bool sqlite = IsSqliteFileName(source);
        // Of the file databases only SQLite can be opened here. Extended properties mean text,
        // Excel, Paradox or dBASE, whatever the file is called.
        if (!props.isEmpty() || !sqlite)
            return refuse(error, unsupportedFileText(source, props));
        const QString path = ResolvePath(ExpandPath(source));
        // SQLite creates a missing file when it opens it, so a mistyped path would give a new,
        // empty database instead of an error.
        if (!QFileInfo(path).isFile())
            return refuse(error, QStringLiteral("The database file %1 does not exist").arg(source));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
    } else if (provider.startsWith(QLatin1String("msdasql"))) {
        if (source.isEmpty())
            return refuse(error, QStringLiteral("The connection names no ODBC data source"));
        // The ODBC files serve only as the source of the settings here: host, port, database and
        // socket are read from the data source's section and given to Qt's own MySQL driver.
        if (OdbcDriverIsMySql(OdbcDriverOfDsn(source))) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
            db.setHostName(dsnSetting(source, { QStringLiteral("Server"), QStringLiteral("Host") }));
            const QString port = dsnSetting(source, { QStringLiteral("Port") });
            if (!port.isEmpty())
                db.setPort(port.toInt());
            db.setDatabaseName(dsnSetting(source, { QStringLiteral("Database"), QStringLiteral("DB") }));
            const QString socket = dsnSetting(source, { QStringLiteral("Socket") });
            if (!socket.isEmpty())
                db.setConnectOptions(QStringLiteral("UNIX_SOCKET=%1").arg(socket));
            db.setUserName(user.isEmpty() ? dsnSetting(source, { QStringLiteral("User"), QStringLiteral("UID") }) : user);
            // A user name or password in the connection string goes before the one in the data
            // source's section.
            if (password.isEmpty())
                password = dsnSetting(source, { QStringLiteral("Password"), QStringLiteral("PWD") });
            db.setPassword(password);
        } else {
            // Qt's ODBC driver puts "DSN=" in front of a plain name itself; a
            // name with the characters ODBC forbids in data source names
            // would be read as further connection entries.
            static const QRegularExpression forbidden(QStringLiteral("[\\[\\]{}(),;?*=!@]"));
            if (source.contains(forbidden))
                return refuse(error, QStringLiteral("\"%1\" is not a valid ODBC data source name").arg(source));
            db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
            db.setDatabaseName(source);
            db.setUserName(user);
            db.setPassword(password);
        }
    } else if (provider.startsWith(QLatin1String("sqloledb")) || provider.startsWith(QLatin1String("sqlncli"))
               || provider.startsWith(QLatin1String("msoledbsql"))) {
        QString server = source;
        QString port;
        // SQL Server names may carry the port after a comma: "db1,1433" is split into the server
        // "db1" and the port "1433". FreeTDS takes the port as an entry of its own.
        if (const qsizetype comma = server.indexOf(QLatin1Char(',')); comma > 0) {
            port = server.mid(comma + 1).trimmed();
            server = server.left(comma).trimmed();
        }
        QString odbc = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;").arg(odbcBraced(server));
        if (!port.isEmpty())
            odbc += QStringLiteral("PORT=%1;").arg(odbcBraced(port));
        odbc += QStringLiteral("DATABASE=%1;").arg(odbcBraced(ConnectionStringValue(connectionString, QStringLiteral("Initial Catalog"))));
        if (ConnectionStringValue(connectionString, QStringLiteral("Integrated Security")).compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0)
            odbc += QStringLiteral("Trusted_Connection=Yes;");
        odbc += QStringLiteral("ClientCharset=UTF-8;");
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        db.setDatabaseName(odbc);
        db.setUserName(user);
        db.setPassword(password);
    } else if (provider.startsWith(QLatin1String("adsdsoobject"))) {
        return refuse(error, QStringLiteral("The directory is not supported as a database on this platform"));
    } else {
        return refuse(error, QStringLiteral("The database provider \"%1\" is not supported on this platform")
                                 .arg(ConnectionStringValue(connectionString, QStringLiteral("Provider"))));
    }

    // Not valid means that Qt has no plugin for the driver. The name is registered all the same,
    // so it is removed again, after the driver's name has been read and the handle let go.
    if (!db.isValid()) {
        const QString driver = db.driverName();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return refuse(error, QStringLiteral("The Qt database driver %1 is not installed").arg(driver));
    }
    if (!OpenDatabase(db, error)) {
        // The text may come from the registration of the SQLite functions, which does not pass
        // through refuse, so it is masked here too.
        if (error)
            *error = MaskConnectionPasswords(*error);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return false;
    }
    return true;
}

// Opens a connection whose driver and database are already set, for OpenConnectionString and for
// the clones of ThreadConnection alike. On false the connection is closed, but its name stays
// registered; removing it is up to the caller.
bool OpenDatabase(QSqlDatabase& db, QString* error)
{
    if (!db.isValid())
        return refuse(error, QStringLiteral("No database driver"));
    const QString driver = db.driverName().toUpper();
    QString options = db.connectOptions();
    auto addOption = [&options](const QString& name, const QString& value) {
        // An option already set is kept, so the caller's own timeout wins. A clone, which brings
        // the options of its original, does not get them twice.
        if (options.contains(name, Qt::CaseInsensitive))
            return;
        if (!options.isEmpty())
            options += QLatin1Char(';');
        options += name + QLatin1Char('=') + value;
    };
    if (driver == QLatin1String("QSQLITE")) {
        // Several workstations share the file: wait for a writer instead of failing.
        addOption(QStringLiteral("QSQLITE_BUSY_TIMEOUT"), QStringLiteral("10000"));
    } else if (driver == QLatin1String("QMYSQL") || driver == QLatin1String("QMARIADB")) {
        // An UPDATE counts the rows it matched, not only those it changed: the
        // datasets' one-row check must not read an unchanged row as missing.
        addOption(QStringLiteral("CLIENT_FOUND_ROWS"), QStringLiteral("1"));
        // In seconds, so that a server that does not answer holds up the caller for a limited
        // time.
        addOption(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT"), QStringLiteral("10"));
    }
    // Must come before open, as Qt reads the options only while opening.
    db.setConnectOptions(options);
    if (!db.open())
        return refuse(error, db.lastError().text());
    // A connection without its session settings or functions would compare text differently from
    // the others, so it is closed and not handed out half prepared.
    if (!PrepareConnection(db, error)) {
        db.close();
        return false;
    }
    return true;
}

bool PrepareConnection(QSqlDatabase& db, QString* error)
{
    const QString driver = db.driverName().toUpper();
    if (driver == QLatin1String("QMYSQL") || driver == QLatin1String("QMARIADB")) {
        // Values compared with values (no column to lend its collation) are
        // compared the Swedish way too.
        QSqlQuery q(db);
        // Servers that do not know utf8mb4 refuse the first statement and get the older utf8 form.
        // The outcome of the second does not stop the connection from being used.
        if (!q.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_swedish_ci")))
            q.exec(QStringLiteral("SET NAMES utf8 COLLATE utf8_swedish_ci"));
        return true;
    }
    if (driver != QLatin1String("QSQLITE"))
        return true;
    const QVariant handle = db.driver()->handle();
    // The type name is compared before the handle is read as a pointer below; a driver with
    // another kind of handle is refused here.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return refuse(error, QStringLiteral("The SQLite driver gave no connection handle"));
    {
        // The block ends the query before the functions are registered, so this statement is no
        // longer open on the connection.
        QSqlQuery q(db);
        // The handle may only be given to the library that created it. The source id tells the
        // builds of SQLite apart, so a driver with its own built-in copy is noticed before its
        // pointer reaches the linked one.
        if (!q.exec(QStringLiteral("select sqlite_source_id()")) || !q.next()
            || q.value(0).toString() != LinkedSqliteSourceId())
            return refuse(error, QStringLiteral("Qt's SQLite driver runs on another SQLite library than the one linked "
                                                "here; the Swedish functions cannot be installed"));
    }
    // The variant holds the sqlite3 pointer itself, so its data is the address of that pointer and
    // has to be read through once.
    void* sqlite = *static_cast<void* const*>(handle.constData());
    return RegisterSwedishSqliteFunctions(sqlite, error);
}

// --- connections per thread ----------------------------------------------

bool IsInMemorySqlite(const QSqlDatabase& db)
{
    if (!db.driverName().startsWith(QLatin1String("QSQLITE"), Qt::CaseInsensitive))
        return false;
    // An empty name counts too, because SQLite then opens a temporary database. Such databases
    // belong to one connection, and a clone made by name would open another, empty one.
    const QString name = db.databaseName().trimmed();
    return name.isEmpty() || name == QLatin1String(":memory:") || name.contains(QLatin1String("mode=memory"))
        || name.startsWith(QLatin1String("file::memory:"));
}

// Qt allows a connection only in the thread that created it, so a worker makes its own clone here.
// The object must therefore be created in the thread that uses it. After a failure the name is
// empty and error_ holds the reason.
ThreadConnection::ThreadConnection(const QString& originalConnectionName)
{
    if (!QSqlDatabase::contains(originalConnectionName)) {
        error_ = QStringLiteral("No connection named %1").arg(originalConnectionName);
        return;
    }
    // The thread's id in hexadecimal keeps the clones of different threads apart. A second clone
    // in one thread gets a number: "main@thread-1f", then "main@thread-1f-2".
    const QString base = originalConnectionName + QStringLiteral("@thread-")
        + QString::number(quintptr(QThread::currentThreadId()), 16);
    name_ = base;
    for (int n = 2; QSqlDatabase::contains(name_); ++n)
        name_ = base + QLatin1Char('-') + QString::number(n);
    // The clone takes over the settings but is not open, so it goes through OpenDatabase and gets
    // its own session settings and SQLite functions.
    db_ = QSqlDatabase::cloneDatabase(originalConnectionName, name_);
    if (!OpenDatabase(db_, &error_)) {
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        // The empty name tells the destructor that nothing is left to close or remove.
        name_.clear();
    }
}

// Only the name is taken from the original; the clone is made from the connection registered under
// it.
ThreadConnection::ThreadConnection(const QSqlDatabase& original) : ThreadConnection(original.connectionName()) { }

ThreadConnection::~ThreadConnection()
{
    if (name_.isEmpty())
        return;
    // The order matters: close, let go of the handle, then remove the name. Copies of the
    // connection and queries on it must be gone by then, since they would lose their database.
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}
