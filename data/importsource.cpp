/*
 * Opens an import source, which may be a table file, a workbook, a database or a directory, and
 * loads selections from it into a read-only Dataset. open() drops the former source and sets
 * kind_, by which load() and tableNames() then choose their way. Workbooks count as databases,
 * because their sheets are copied into a private in-memory SQLite database. A single-table file is
 * handed over directly when the whole table is asked for, and goes through such a copy for any
 * other selection. connectionName_ names the connection the source owns, and close() removes it.
 */
#include "importsource.h"

#include "dbasetable.h"
#include "workbooks.h"

#include "connections.h"
#include "dataset.h"
#include "dialect.h"
#include "directorylookup.h"
#include "directoryquery.h"

#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Always returns false, so that callers can report and leave in one statement. Passwords are
// masked here because driver messages and source texts may repeat the connection string.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = MaskConnectionPasswords(text);
    return false;
}

bool readTextTable(const QString& path, const QString& options, DelimitedTable& table, QString* error)
{
    DelimitedFormat format;
    if (!DelimitedFormat::fromOptions(options, format, error))
        return false;
    return ReadDelimitedFile(path, format, table, error);
}

// File kinds by extension: a reader of one table, a workbook of sheets, or
// the text that refuses the kind.
struct FileKind {
    // openFile() looks at the members in turn: with neither a reader nor the workbook mark the
    // kind is refused with the refusal text, the mark leads to openWorkbook(), and otherwise the
    // reader is called.
    ImportFileReader reader = nullptr;
    QString refusal;
    bool workbook = false;
};

// The one table of file kinds, built on first use. It is returned by reference because
// SetImportFileReader() changes it for all import sources.
QHash<QString, FileKind>& fileKinds()
{
    static QHash<QString, FileKind> kinds = [] {
        QHash<QString, FileKind> k;
        for (const char* ext : { "txt", "csv", "prn", "dat", "skv", "tab", "asc" })
            k.insert(QString::fromLatin1(ext), { &readTextTable, QString() });
        const QString access = QStringLiteral("Access-databaser finns inte i denna version");
        k.insert(QStringLiteral("mdb"), { nullptr, access });
        k.insert(QStringLiteral("accdb"), { nullptr, access });
        k.insert(QStringLiteral("xls"), { nullptr, QString(), true });
        k.insert(QStringLiteral("xlsx"), { nullptr, QString(), true });
        k.insert(QStringLiteral("db"), { &ReadParadoxImportTable, QString() });
        k.insert(QStringLiteral("dbf"), { &ReadDbaseImportTable, QString() });
        return k;
    }();
    return kinds;
}

QString extensionOf(const QString& path)
{
    const qsizetype sep = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder name is no extension: "a.b/list" gives an empty text, "a.b/List.CSV" gives
    // "csv". Both kinds of slash count on every platform.
    return dot > sep ? path.mid(dot + 1).toLower() : QString();
}

QString fileNameOf(const QString& path)
{
    const qsizetype sep = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(sep + 1);
}

QString uniqueConnectionName(const char* what)
{
    static QAtomicInt counter;
    // The number keeps sources that are open side by side apart: adding a connection under a name
    // already in use would replace the other one.
    return QStringLiteral("importsource-%1-%2").arg(QLatin1String(what)).arg(counter.fetchAndAddRelaxed(1));
}

// "select * from [name]" (any quotes, any case) for exactly this table.
bool isWholeTableSelection(const QString& selection, const QString& table)
{
    static const QRegularExpression shape(
        QStringLiteral(R"re(^\s*select\s+\*\s+from\s+(?:\[([^\]]*)\]|"([^"]*)"|`([^`]*)`|(\S+))\s*;?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(selection);
    if (!m.hasMatch())
        return false;
    // Each way of quoting has its own group and only one of them can have text. "select * from
    // [Kunder.csv];" fills the first and matches the table "kunder.csv"; with a "where" behind the
    // name the pattern fails, and the selection has to be run as SQL.
    for (int i = 1; i <= 4; ++i) {
        if (m.capturedLength(i) > 0)
            return m.captured(i).compare(table, Qt::CaseInsensitive) == 0;
    }
    return false;
}

// Inner quotes are doubled, so a sheet or column called a"b becomes "a""b". Names come from the
// imported files and may hold blanks or any signs, so they can't go into the SQL as they are.
QString sqliteName(const QString& name)
{
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// Every ":memory:" connection is a database of its own that lasts as long as the connection, so
// closing it also drops the copied tables.
bool openMemoryDatabase(const QString& connectionName, QString* error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(QStringLiteral(":memory:"));
    return OpenDatabase(db, error);
}

// Adds the table to a private in-memory SQLite database.
bool addMemoryTable(QSqlDatabase db, const QString& tableName, const DelimitedTable& table, QString* error)
{
    QStringList columns;
    QStringList marks;
    for (const DatasetField& f : table.fields) {
        // All columns are text, so numbers are compared and sorted as text in selections over the
        // copy: "10" comes before "9".
        columns << sqliteName(f.name) + QStringLiteral(" text");
        marks << QStringLiteral("?");
    }
    if (columns.isEmpty()) {
        columns << QStringLiteral("F1 text"); // an empty sheet is still a table
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("create table %1 (%2)").arg(sqliteName(tableName), columns.join(QStringLiteral(", ")))))
        return failWith(error, q.lastError().text());
    // One transaction around all the inserts; without it SQLite would commit every row by itself,
    // which is far slower.
    db.transaction();
    if (!q.prepare(QStringLiteral("insert into %1 values (%2)").arg(sqliteName(tableName), marks.join(u','))))
        return failWith(error, q.lastError().text());
    for (const QVector<QVariant>& row : table.rows) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row[i]);
        if (!q.exec()) {
            db.rollback();
            return failWith(error, q.lastError().text());
        }
    }
    db.commit();
    return true;
}

// A private in-memory SQLite database holding the table, for selections
// other than the whole table.
bool copyToMemoryDatabase(const QString& connectionName, const QString& tableName, const DelimitedTable& table,
                          QString* error)
{
    return openMemoryDatabase(connectionName, error)
        && addMemoryTable(QSqlDatabase::database(connectionName, false), tableName, table, error);
}

// Closes and forgets a connection and empties the name, so a second call does nothing. The
// caller's variable is changed, which is why it's passed by reference.
void removeConnection(QString& name)
{
    if (name.isEmpty())
        return;
    if (QSqlDatabase::contains(name)) {
        {
            // This handle must be gone before removeDatabase(), as Qt warns of a connection still
            // in use otherwise; hence the block of its own.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    name.clear();
}

QString directoryAddressForQuery(const QString& address)
{
    QString a = address.trimmed();
    if (!a.contains(QLatin1String("LDAP://"), Qt::CaseInsensitive) && !a.contains(QLatin1String("LDAPS://"), Qt::CaseInsensitive))
        a = QStringLiteral("LDAP://") + a;
    return a;
}

} // namespace

// The extension may be given with or without its dot and in any case: ".CSV" and "csv" are the
// same. A new reader replaces the whole entry, including a refusal text or the workbook mark, and
// a null reader makes the extension unknown.
void SetImportFileReader(const QString& extension, ImportFileReader reader)
{
    const QString ext = extension.toLower().remove(u'.');
    if (reader)
        fileKinds()[ext] = { reader, QString() };
    else
        fileKinds().remove(ext);
}

ImportSource::ImportSource() = default;

ImportSource::~ImportSource() { close(); }

// Also used to clean up after a failed open(). warnings_ is left alone, so what openDirectory()
// noted about addresses that didn't answer can still be read after the failure.
void ImportSource::close()
{
    removeConnection(connectionName_);
    kind_ = Kind::None;
    source_.clear();
    options_.clear();
    filePath_.clear();
    tableName_.clear();
    reader_ = nullptr;
    read_.reset();
    addresses_.clear();
}

QStringList ImportSource::directoryAddresses(const QString& source)
{
    // "AD=" holds the rest of the record: addresses separated by ";".
    static const QRegularExpression key(QStringLiteral("(?:^|;)\\s*AD\\s*="), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = key.match(source);
    if (!m.hasMatch())
        return {};
    QStringList out;
    // Empty parts are dropped, so "AD=one; two;" gives "one" and "two". Since everything behind
    // the key is taken for addresses, other keys have to stand before it.
    for (const QString& part : source.mid(m.capturedEnd()).split(u';')) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            out << address;
    }
    return out;
}

// The two placeholders in braces are filled in by loadDirectory(), once for each address.
QString ImportSource::defaultDirectorySelection()
{
    return QStringLiteral("select {AD-Fields} from {AD-Address} WHERE objectClass='user' and userPrincipalName > '_' ");
}

bool ImportSource::open(const QString& source, const QString& options, QString* error)
{
    close();
    warnings_.clear();
    const int kind = DataSourceKind(source);
    // Stored before the switch because openFile() and openDirectory() read the options and the
    // source from the members.
    source_ = source;
    options_ = options;
    bool ok = false;
    switch (kind) {
    case 1:
        if (IsSqliteFileName(source))
            break; // a database, below
        ok = openFile(source, error);
        if (!ok)
            close();
        return ok;
    case 2:
    case 3:
    case 4:
        break;
    case 5:
        ok = openDirectory(error);
        if (!ok)
            close();
        return ok;
    default:
        close();
        return failWith(error, source.isEmpty() ? QStringLiteral("Ingen importkälla är angiven")
                                                : QStringLiteral("Importkällan %1 kan inte användas").arg(source));
    }

    QString why;
    const QString user = GetRecordValue(QStringLiteral("UserID"), options);
    const QString password = GetRecordValue(QStringLiteral("Password"), options);
    // User and password are passed separately from the options; why collects the reason from this
    // call and the next for the message below.
    const QString connectionString = BuildConnectionString(source, user, password, options, &why);
    const QString name = uniqueConnectionName("db");
    QSqlDatabase db;
    if (!OpenConnectionString(connectionString, name, db, &why)) {
        close();
        return failWith(error, QStringLiteral("Kunde inte ansluta till %1: %2").arg(source, why));
    }
    connectionName_ = name;
    kind_ = Kind::Database;
    return true;
}

bool ImportSource::openFile(const QString& path, QString* error)
{
    const QString ext = extensionOf(path);
    const auto found = fileKinds().constFind(ext);
    if (found == fileKinds().constEnd())
        return failWith(error, QStringLiteral("Filtypen .%1 finns inte i denna version").arg(ext));
    if (!found->reader && !found->workbook)
        return failWith(error, found->refusal);
    const QString resolved = ResolvePath(ExpandPath(path));
    // A folder is refused as well. The message names the path as the caller wrote it, not the
    // resolved one.
    if (!QFileInfo(resolved).isFile())
        return failWith(error, QStringLiteral("Filen %1 finns inte").arg(path));
    if (found->workbook)
        return openWorkbook(resolved, error);
    // One read proves the file and its format can be read; the first load
    // takes what it read.
    auto table = std::make_unique<DelimitedTable>();
    if (!found->reader(resolved, options_, *table, error))
        return false;
    read_ = std::move(table);
    reader_ = found->reader;
    filePath_ = resolved;
    // The table is called by its file name with the extension, so a selection reads "select * from
    // [kunder.csv]".
    tableName_ = fileNameOf(path);
    kind_ = Kind::FileTable;
    return true;
}

// A workbook is read whole into a private database, a table per sheet,
// each also reachable as "sheet$" as selections saved elsewhere name it.
bool ImportSource::openWorkbook(const QString& path, QString* error)
{
    QList<WorkbookSheet> sheets;
    if (!ReadWorkbook(path, options_, sheets, error))
        return false;
    if (sheets.isEmpty())
        return failWith(error, QStringLiteral("Arbetsboken %1 har inga blad").arg(path));
    QString name = uniqueConnectionName("workbook");
    // The database and query handles live inside this function, so they are gone when
    // removeConnection() runs after a failure, and every failing step ends in that one clean-up.
    const auto fill = [&] {
        if (!openMemoryDatabase(name, error))
            return false;
        QSqlDatabase db = QSqlDatabase::database(name, false);
        for (const WorkbookSheet& sheet : std::as_const(sheets)) {
            if (!addMemoryTable(db, sheet.name, sheet.table, error))
                return false;
            // For a sheet "Blad1" this adds a view "Blad1$". tableNames() asks for tables only, so
            // the sheet isn't listed twice.
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("create view %1 as select * from %2")
                            .arg(sqliteName(sheet.name + u'$'), sqliteName(sheet.name))))
                return failWith(error, q.lastError().text());
        }
        return true;
    };
    if (!fill()) {
        removeConnection(name);
        return false;
    }
    connectionName_ = name;
    filePath_ = path;
    // From here the workbook behaves as any database: load() runs SQL on it, and the file isn't
    // read again.
    kind_ = Kind::Database;
    return true;
}

bool ImportSource::openDirectory(QString* error)
{
    addresses_ = directoryAddresses(source_);
    if (addresses_.isEmpty())
        return failWith(error, QStringLiteral("Katalogkällan anger ingen adress"));
    // A search for a name that shouldn't exist tests the address and the login without fetching
    // entries. Finding nothing is a success; only a search that fails counts against the address.
    DirectorySearch probe;
    probe.filter = QStringLiteral("(sAMAccountName=zNoNamez)");
    probe.attributes = { QStringLiteral("sAMAccountName") };
    probe.userName = GetRecordValue(QStringLiteral("UserID"), options_);
    probe.password = GetRecordValue(QStringLiteral("Password"), options_);
    bool any = false;
    for (const QString& address : std::as_const(addresses_)) {
        probe.address = directoryAddressForQuery(address);
        QList<QStringList> rows;
        QString why;
        if (SearchDirectoryEntries(probe, rows, &why))
            any = true;
        else
            warnings_ << QStringLiteral("Could not connect to %1 (%2)").arg(address, why);
    }
    // One address that answers is enough to open the source; the others stay as warnings.
    if (!any)
        return failWith(error, warnings_.join(QStringLiteral("\r\n")));
    kind_ = Kind::Directory;
    return true;
}

QStringList ImportSource::tableNames() const
{
    switch (kind_) {
    case Kind::Database: {
        QStringList names = database().tables(QSql::Tables);
        // SQLite's own "sqlite_" tables are left out. The sorting also matters to load(), which
        // takes the first name when neither a selection nor a table is given.
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const QString& n) { return n.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }),
                    names.end());
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return names;
    }
    case Kind::FileTable:
        return { tableName_ };
    case Kind::Directory:
        return { kDirectoryTableName };
    case Kind::None:
        break;
    }
    return {};
}

QString ImportSource::defaultSelection(const QString& table) const
{
    if (kind_ == Kind::Directory)
        return defaultDirectorySelection();
    return QStringLiteral("select * from [%1]").arg(table);
}

// Gives an invalid database for the other kinds, even when a file table has a private copy open.
// The second argument of database() keeps Qt from opening the connection by itself.
QSqlDatabase ImportSource::database() const
{
    if (kind_ != Kind::Database || connectionName_.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(connectionName_, false);
}

bool ImportSource::load(const QString& selection, Dataset& rows, QString* error, const QString& table)
{
    warnings_.clear();
    // Closed before anything else, since loadFile() may remove the connection these rows were read
    // through.
    rows.close();
    if (kind_ == Kind::None)
        return failWith(error, QStringLiteral("Importkällan är inte öppen"));
    // A blank selection means the whole of the given table, or of the first one. "{Table}" is
    // replaced only when a table is given and otherwise stays in the text.
    QString sql = selection.trimmed().isEmpty() ? defaultSelection(table.isEmpty() ? tableNames().value(0) : table)
                                                : selection;
    if (!table.isEmpty())
        sql.replace(QStringLiteral("{Table}"), table, Qt::CaseInsensitive);
    switch (kind_) {
    case Kind::FileTable:
        return loadFile(sql, rows, error);
    case Kind::Directory:
        return loadDirectory(sql, rows, error);
    case Kind::Database:
        break;
    case Kind::None:
        return false;
    }
    rows.setReadOnly(true);
    if (!rows.open(database(), SqlStatement(sql)))
        return failWith(error, rows.lastError());
    return true;
}

bool ImportSource::loadFile(const QString& selection, Dataset& rows, QString* error)
{
    DelimitedTable table;
    // The table read by openFile() can be used once, as its rows are moved out. Later loads read
    // the file again and so see changes made to it meanwhile.
    if (read_) {
        table = std::move(*read_);
        read_.reset();
    } else if (!reader_(filePath_, options_, table, error)) {
        return false;
    }
    // The usual case needs no SQL: the rows go straight into the dataset with the fields the
    // reader gave them, not as text columns.
    if (isWholeTableSelection(selection, tableName_)) {
        rows.openInMemory(table.fields, std::move(table.rows));
        rows.setReadOnly(true);
        return true;
    }
    // Any other selection: over a private copy in memory.
    removeConnection(connectionName_);
    // The former copy is gone by now, so a source has at most one. The name goes into
    // connectionName_ only when the copy is complete.
    const QString name = uniqueConnectionName("text");
    if (!copyToMemoryDatabase(name, tableName_, table, error)) {
        // removeConnection() empties the name it is given, so it gets a copy of the constant one.
        QString n = name;
        removeConnection(n);
        return false;
    }
    connectionName_ = name;
    rows.setReadOnly(true);
    // The copy must outlive this call because the dataset reads from it; it goes with the next
    // load that needs SQL, or with close().
    if (!rows.open(QSqlDatabase::database(name, false), SqlStatement(selection)))
        return failWith(error, rows.lastError());
    return true;
}

bool ImportSource::loadDirectory(const QString& selection, Dataset& rows, QString* error)
{
    QString sql = selection;
    sql.replace(QStringLiteral("{AD-Fields}"), DirectoryAttributeNames(true), Qt::CaseInsensitive);
    QStringList addresses;
    // With the placeholder the selection is run once for each address of the source. Without it
    // the single empty entry makes the loop run once with the text unchanged.
    if (sql.contains(QStringLiteral("{AD-Address}"), Qt::CaseInsensitive)) {
        for (const QString& a : std::as_const(addresses_))
            addresses << directoryAddressForQuery(a);
    } else {
        addresses << QString(); // the selection names its address
    }
    // Rows from several addresses get an extra "SourceTable" column telling where each came from.
    const bool gathered = addresses.size() > 1;

    QList<DatasetField> fields;
    QList<QVector<QVariant>> all;
    QString orderBy;
    bool any = false;
    QStringList failures;
    for (const QString& address : std::as_const(addresses)) {
        QString text = sql;
        const QString quoted = QuoteIf(address, true);
        if (!address.isEmpty())
            text.replace(QStringLiteral("{AD-Address}"), quoted, Qt::CaseInsensitive);
        DirectoryQuery query;
        // A selection that can't be parsed ends the load at once, unlike an address that doesn't
        // answer, which is noted and passed over.
        if (!ParseDirectoryQuery(text, query, error))
            return false;
        DirectorySearch search;
        search.address = query.address;
        search.filter = query.filter;
        search.attributes = query.attributes;
        search.userName = GetRecordValue(QStringLiteral("UserID"), options_);
        search.password = GetRecordValue(QStringLiteral("Password"), options_);
        QList<QStringList> found;
        QString why;
        if (!SearchDirectoryEntries(search, found, &why)) {
            failures << QStringLiteral("Could not connect to %1 (%2)").arg(query.address, why);
            continue;
        }
        // The first address that answers settles the columns and the sort order; the rows of the
        // later ones are added under the same columns.
        if (!any) {
            // Columns in reverse order of the select list.
            for (qsizetype i = query.attributes.size() - 1; i >= 0; --i) {
                DatasetField f;
                f.name = query.attributes[i];
                f.type = FieldType::WideString;
                f.size = 255;
                f.readOnly = true;
                fields << f;
            }
            if (gathered) {
                DatasetField f;
                f.name = QStringLiteral("SourceTable");
                f.type = FieldType::WideString;
                f.size = 255;
                f.readOnly = true;
                fields << f;
            }
            orderBy = query.orderBy;
        }
        any = true;
        for (const QStringList& entry : std::as_const(found)) {
            QVector<QVariant> row;
            row.reserve(fields.size());
            // Turned round like the columns: "select a, b, c" gives the columns c, b, a, so an
            // entry 1, 2, 3 becomes 3, 2, 1. The source address comes last, matching
            // "SourceTable". Changing one of the two loops alone would put values under the wrong
            // titles.
            for (qsizetype i = entry.size() - 1; i >= 0; --i)
                row << QVariant(entry[i]);
            if (gathered)
                row << QVariant(quoted);
            all << row;
        }
    }
    // Set even when the load succeeds, so the caller can tell that some addresses are missing from
    // the rows.
    warnings_ = failures;
    if (!any)
        return failWith(error, failures.join(QStringLiteral("\r\n")));
    rows.openInMemory(fields, std::move(all));
    rows.setReadOnly(true);
    // Each address delivers its own run of rows, so a gathered list is sorted by account name as a
    // whole, and the selection's own order is used only if that field wasn't selected.
    if (gathered && rows.hasField(QStringLiteral("sAMAccountName")))
        rows.setSort(QStringLiteral("sAMAccountName"));
    else if (!orderBy.isEmpty())
        rows.setSort(orderBy);
    rows.first();
    return true;
}
