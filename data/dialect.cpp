/*
 * Gives each database engine its own SQL wording and reads what a table's columns are. A
 * connection is mapped to one of four shared Dialect objects, whose engine then decides quoting,
 * column types, literals, LIKE escaping, row limits and script splitting. Column declarations are
 * read from the engine's catalogue and kept in process-wide, mutex-guarded caches: for SQLite
 * under a key that holds the schema version, for MySQL under the description of a query result. A
 * changed table thus gives a new key rather than a stale answer, and where no key can be made the
 * catalogue is read again.
 */
#include "dialect.h"

#include "connections.h"
#include "searchindexes.h"

#include "foundation/datetext.h"
#include "foundation/text.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlResult>

#include <cstring>

#include <sqlite3.h>

#include <mysql.h>

namespace {

QString bracketed(const QString& part) { return QLatin1Char('[') + part + QLatin1Char(']'); }

// The first word of a statement, lower case, after blanks, comments and "(".
QString firstKeyword(const QString& sql)
{
    const QString bare = SqlText::masked(sql);
    qsizetype i = 0;
    while (i < bare.size()) {
        const QChar c = bare[i];
        if (c.isSpace() || c == QLatin1Char('(')) {
            ++i;
        } else if (bare.mid(i, 2) == QLatin1String("--")) {
            const qsizetype eol = bare.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? bare.size() : eol;
        } else if (bare.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = bare.indexOf(QLatin1String("*/"), i);
            i = end < 0 ? bare.size() : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < bare.size() && bare[j].isLetter())
        ++j;
    return bare.mid(i, j - i).toLower();
}

QString odbcDataSourceOf(const QString& databaseName)
{
    // "DSN=name;..." or a bare data source name; a DRIVER=... text names none.
    if (!databaseName.contains(QLatin1Char('=')))
        return databaseName.trimmed();
    // Entry names are compared without case and with blanks trimmed, so "Driver=x; dsn = Besök"
    // gives "Besök". An empty result means that no data source is named.
    const QStringList entries = databaseName.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0 && entry.left(eq).trimmed().compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1).trimmed();
    }
    return QString();
}

} // namespace

const Dialect& Dialect::sqlite()
{
    // Built at the first call and kept for the whole run, so callers may hold the reference; C++
    // makes this first construction happen once even with several threads.
    static const Dialect d(SqlEngine::Sqlite);
    return d;
}

const Dialect& Dialect::mysql()
{
    static const Dialect d(SqlEngine::MySql);
    return d;
}

const Dialect& Dialect::sqlServer()
{
    static const Dialect d(SqlEngine::SqlServer);
    return d;
}

const Dialect& Dialect::access()
{
    static const Dialect d(SqlEngine::Access);
    return d;
}

const Dialect& Dialect::forEngine(SqlEngine engine)
{
    // Access is handled after the switch so that the function has a return on every path while the
    // compiler can still warn when an engine is added without a case.
    switch (engine) {
    case SqlEngine::Sqlite:
        return sqlite();
    case SqlEngine::MySql:
        return mysql();
    case SqlEngine::SqlServer:
        return sqlServer();
    case SqlEngine::Access:
        break;
    }
    return access();
}

const Dialect& Dialect::of(const QSqlDatabase& db)
{
    const QString driver = db.driverName().toUpper();
    if (driver == QLatin1String("QSQLITE"))
        return sqlite();
    if (driver == QLatin1String("QMYSQL") || driver == QLatin1String("QMARIADB"))
        return mysql();
    if (driver == QLatin1String("QODBC")) {
        // The registry look-up is cheap but runs per statement: keep answers.
        static QMutex mutex;
        // Answers are kept for the life of the process, so a data source switched to another
        // driver is seen after a restart. The lock is held during the look-up as well, which keeps
        // two threads from asking about the same source at once.
        static QHash<QString, bool> mysqlSources;
        const QString dsn = odbcDataSourceOf(db.databaseName());
        // A text with DRIVER= and no DSN gives no source to look up, so it gets the SQL Server
        // form.
        if (dsn.isEmpty())
            return sqlServer();
        QMutexLocker lock(&mutex);
        auto it = mysqlSources.find(dsn);
        if (it == mysqlSources.end())
            it = mysqlSources.insert(dsn, OdbcDriverIsMySql(OdbcDriverOfDsn(dsn)));
        return it.value() ? mysql() : sqlServer();
    }
    // Every other connection gets the SQL Server form, the stored code's
    // form for what is not Jet.
    return sqlServer();
}

QString Dialect::name() const
{
    switch (engine_) {
    case SqlEngine::Sqlite:
        return QStringLiteral("SQLite");
    case SqlEngine::MySql:
        return QStringLiteral("MySQL");
    case SqlEngine::SqlServer:
        return QStringLiteral("SQL Server");
    case SqlEngine::Access:
        break;
    }
    return QStringLiteral("Access");
}

// --- identifiers -------------------------------------------------------

bool Dialect::isQuotableName(const QString& name)
{
    // The refused characters are those that could end or open a quoted name or a literal in one of
    // the engines, plus control characters. Because they are refused outright, quoteIdentifier can
    // put its quotes around a name without escaping anything inside it.
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == '[' || u == ']' || u == '`' || u == '"' || u == '\'')
            return false;
    }
    return true;
}

QString Dialect::quoteIdentifier(const QString& name) const
{
    if (!isQuotableName(name))
        return QString();
    // A dot separates the parts of a qualified name, and each part is quoted alone: "dbo.Besok"
    // becomes [dbo].[Besok], or `dbo`.`Besok` for MySQL. An empty part, as in "a..b", makes the
    // whole name refused. Callers must check for the empty result before building a statement with
    // it.
    const QStringList parts = name.split(QLatin1Char('.'));
    QStringList quoted;
    for (const QString& part : parts) {
        if (part.isEmpty())
            return QString();
        quoted << (engine_ == SqlEngine::MySql ? QLatin1Char('`') + part + QLatin1Char('`') : bracketed(part));
    }
    return quoted.join(QLatin1Char('.'));
}

QString Dialect::adaptIdentifierQuotes(const QString& sql) const
{
    // The other engines here read square brackets as they stand, so MySQL alone needs the
    // rewriting.
    if (engine_ != SqlEngine::MySql || !sql.contains(QLatin1Char('[')))
        return sql;
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        // Quoted stretches are copied unchanged so that a bracket inside a literal survives: in
        // "[a] = '[b]'" the first pair becomes backticks and the second stays. Backticks take no
        // backslash escapes, hence the exception below.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == QLatin1Char('\\') && c != QLatin1Char('`') && j + 1 < n) {
                    j += 2; // MySQL reads backslash escapes inside literals
                    continue;
                }
                if (sql[j] == c) {
                    // A doubled quote is one quote inside the literal, not its end; stopping here
                    // would treat the rest of the literal as SQL and rewrite its brackets.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // When the literal is never closed, j has reached n, and the limit keeps the copy
            // within the text.
            out += QStringView(sql).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = sql.indexOf(QLatin1Char(']'), i + 1);
            // Without a closing bracket the rest of the text is taken as the name, and i then
            // passes n, which ends the loop.
            const qsizetype end = close < 0 ? n : close;
            out += QLatin1Char('`');
            out += QStringView(sql).mid(i + 1, end - i - 1);
            out += QLatin1Char('`');
            i = end + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// --- table definitions -------------------------------------------------

QString Dialect::keyText() const
{
    // The bare type of a numbering column, without the key clause. It is also what "{auto}" in a
    // type text is replaced by, so the surrounding text has to supply PRIMARY KEY itself.
    switch (engine_) {
    case SqlEngine::Access:
        return QStringLiteral("Counter Unique");
    case SqlEngine::SqlServer:
        return QStringLiteral("[int] IDENTITY (1, 1)");
    case SqlEngine::MySql:
        return QStringLiteral("int AUTO_INCREMENT");
    case SqlEngine::Sqlite:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString Dialect::autoKeyColumnType() const
{
    // SQLite numbers rows without reuse only with AUTOINCREMENT, which must
    // follow PRIMARY KEY; an id once given stays that visit's.
    if (engine_ == SqlEngine::Sqlite)
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL");
    return keyText() + QStringLiteral(" PRIMARY KEY NOT NULL");
}

QString Dialect::compressionText() const
{
    switch (engine_) {
    case SqlEngine::Access:
        return QStringLiteral("WITH COMPRESSION");
    case SqlEngine::Sqlite:
        // Where Jet compresses a text column, SQLite gets the Swedish order
        // for it, so ORDER BY and = on the column behave as on the other engines.
        return QStringLiteral("COLLATE SWEDISH");
    case SqlEngine::SqlServer:
    case SqlEngine::MySql:
        break;
    }
    return QString();
}

QString Dialect::columnTypeText(const QString& typeWord) const
{
    // The short words are tried first, then a plain number as a text length, then anything else as
    // a type text with placeholders. "50" gives "nvarchar(50) COLLATE SWEDISH NULL" for SQLite and
    // a varchar(50) for MySQL.
    const QString word = typeWord.trimmed().toLower();
    if (word == QLatin1String("auto"))
        return autoKeyColumnType();
    if (word == QLatin1String("int"))
        return QStringLiteral("int NULL");
    // MySQL has no smalldatetime type, so there "date" and "datetime" give the same column.
    if (word == QLatin1String("date"))
        return engine_ == SqlEngine::MySql ? QStringLiteral("datetime NULL") : QStringLiteral("smalldatetime NULL");
    if (word == QLatin1String("datetime"))
        return QStringLiteral("datetime NULL");
    if (word == QLatin1String("memo")) {
        if (engine_ == SqlEngine::MySql)
            return QStringLiteral("longtext NULL");
        if (engine_ == SqlEngine::Sqlite)
            return QStringLiteral("ntext COLLATE SWEDISH NULL");
        return QStringLiteral("ntext NULL");
    }
    if (word == QLatin1String("image"))
        return engine_ == SqlEngine::MySql ? QStringLiteral("longblob NULL") : QStringLiteral("image NULL");
    if (IsIntegerText(word)) {
        const QString type = engine_ == SqlEngine::MySql ? QStringLiteral("varchar") : QStringLiteral("nvarchar");
        return QStringLiteral("%1(%2) %3 NULL").arg(type, word.trimmed(), compressionText());
    }
    // The original text is used here, not the lowered word, so names and literals in it keep their
    // case. "nvarchar(20) {comp} NULL" becomes "nvarchar(20) WITH COMPRESSION NULL" for Access,
    // while SQL Server and MySQL get nothing in the placeholder's place.
    QString text = typeWord;
    text.replace(QLatin1String("{auto}"), keyText(), Qt::CaseInsensitive);
    text.replace(QLatin1String("{comp}"), compressionText(), Qt::CaseInsensitive);
    return text;
}

QStringList Dialect::addColumnsStatements(const QString& quotedTable, const QStringList& columns) const
{
    // The columns are complete definitions, name and type, already quoted. With none, no statement
    // is returned, since an Alter Table without an Add clause is a syntax error.
    if (columns.isEmpty())
        return {};
    switch (engine_) {
    case SqlEngine::Sqlite: {
        // SQLite adds one column per Alter Table, so two columns give two statements, and a
        // failure of the second leaves the first column added unless the caller wraps them in a
        // transaction.
        QStringList out;
        for (const QString& column : columns)
            out << QStringLiteral("Alter Table %1 Add %2 ").arg(quotedTable, column);
        return out;
    }
    case SqlEngine::MySql: {
        // MySQL wants the word Add repeated for each column in the list: "Add a int NULL, Add b
        // int NULL". The form at the end has one Add before the whole list.
        QStringList adds;
        for (const QString& column : columns)
            adds << QStringLiteral("Add %1").arg(column);
        return { QStringLiteral("Alter Table %1 %2 ").arg(quotedTable, adds.join(QStringLiteral(", "))) };
    }
    case SqlEngine::SqlServer:
    case SqlEngine::Access:
        break;
    }
    return { QStringLiteral("Alter Table %1 Add %2 ").arg(quotedTable, columns.join(QStringLiteral(", "))) };
}

QList<SqlStatement> Dialect::alterColumnStatements(const QString& quotedTable, const QString& quotedColumn,
                                                   int size, int mode) const
{
    const QString textType = engine_ == SqlEngine::MySql ? QStringLiteral("VARCHAR") : QStringLiteral("NVARCHAR");
    // The mode chooses the change: 1 adds a text column of the given size, 0 changes an existing
    // column's size, -1 drops it. In mode 0 a size of 0 means text without a length limit:
    // LONGTEXT for MySQL, ntext for SQL Server and Access.
    switch (mode) {
    case 1: {
        QString sql = QStringLiteral("Alter Table %1 Add %2 %3(%4)").arg(quotedTable, quotedColumn, textType).arg(size);
        if (engine_ == SqlEngine::Sqlite)
            sql += QStringLiteral(" COLLATE SWEDISH");
        return { SqlStatement(sql) };
    }
    case 0:
        if (engine_ == SqlEngine::Sqlite)
            return {}; // SQLite keeps any length in a text column: nothing to widen
        if (engine_ == SqlEngine::MySql) {
            const QString type = size != 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("LONGTEXT");
            return { SqlStatement(QStringLiteral("Alter Table %1 Modify Column %2 %3").arg(quotedTable, quotedColumn, type)) };
        }
        if (size != 0)
            return { SqlStatement(QStringLiteral("Alter Table %1 Alter Column %2 NVARCHAR(%3)")
                                      .arg(quotedTable, quotedColumn)
                                      .arg(size)) };
        return { SqlStatement(QStringLiteral("Alter Table %1 Alter Column %2 ntext").arg(quotedTable, quotedColumn)) };
    case -1:
        return { SqlStatement(QStringLiteral("Alter Table %1 Drop Column %2").arg(quotedTable, quotedColumn)) };
    default:
        break;
    }
    // An unknown mode gives a refused statement carrying the reason rather than an empty list,
    // because an empty list already means that there is nothing to do.
    return { SqlStatement::refused(QStringLiteral("Unknown column change mode %1").arg(mode)) };
}

namespace {

// Guards columnCache alone. It is not held while a table is read, so a slow catalogue query does
// not stop other threads from using kept answers.
QMutex columnCacheMutex;
QHash<QString, QList<ColumnDeclaration>> columnCache; // schemaKey + table -> columns

QMutex schemaSeenMutex;
QHash<void*, qint64> schemaSeen; // sqlite3 handle -> the version its schema was last brought up to

// Returns the schema version SQLite keeps in the database, which goes up when a table is changed,
// or -1 when it cannot be read. As a side effect it brings the connection's own view of the schema
// up to date. The handle must belong to the SQLite library linked here; SharedSqliteHandle sees to
// that.
qint64 sqliteSchemaVersion(void* handle)
{
    auto* db = static_cast<sqlite3*>(handle);
    sqlite3_stmt* statement = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    // Finalizing a null statement does nothing, so this also serves when the prepare failed.
    sqlite3_finalize(statement);
    if (version < 0)
        return version;
    QMutexLocker lock(&schemaSeenMutex);
    if (schemaSeen.value(handle, -1) != version) {
        // Changed by another connection: a statement that reads a table makes
        // this one read the new schema, so that what is prepared next is
        // prepared on it. (Qt's driver sizes a row by the columns as prepared;
        // SQLite would prepare again at the first step and a "select *" would
        // then have more columns than the row.)
        sqlite3_exec(db, "SELECT 1 FROM sqlite_master WHERE 0", nullptr, nullptr, nullptr);
        // Forgetting the handles costs one extra small query for each connection still in use, so
        // the map can be emptied instead of tracking closed connections.
        if (schemaSeen.size() > 1000)
            schemaSeen.clear();
        schemaSeen.insert(handle, version);
    }
    return version;
}

// A number of the connection's link of its own: a connection added anew has
// another one, though its name, database and handle address be the same.
quint64 linkSerial(const QSqlDatabase& db)
{
    static QAtomicInteger<quint64> last;
    QSqlDriver* driver = db.driver();
    if (!driver)
        return 0;
    // The number is stored on the driver object itself, so it goes away with the driver and a new
    // driver starts without one. Numbers begin at 1, which leaves 0 to mean that there is no
    // driver.
    QVariant serial = driver->property("zzLinkSerial");
    if (!serial.isValid()) {
        serial = last.fetchAndAddRelaxed(1) + 1;
        driver->setProperty("zzLinkSerial", serial);
    }
    return serial.toULongLong();
}


} // namespace

void* SharedSqliteHandle(const QSqlDatabase& db)
{
    // The linked library's functions may work on a handle only if that very library made it; a
    // driver with a SQLite copy of its own has another memory layout and other global state. The
    // comparison of source ids decides this. Two threads may both find 0 and ask, but they store
    // the same answer.
    static QAtomicInt shared; // 0 not asked, 1 the driver runs on the library linked here, 2 not
    if (!db.isOpen() || !db.driver() || db.driver()->dbmsType() != QSqlDriver::SQLite)
        return nullptr;
    // The variant is checked by type name before its content is read as a pointer, since the
    // driver decides what it hands out.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    int known = shared.loadAcquire();
    if (known == 0) {
        // Asked once: the driver is loaded once.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        known = q.exec(QStringLiteral("select sqlite_source_id()")) && q.next()
                && q.value(0).toString() == QString::fromLatin1(sqlite3_sourceid())
            ? 1
            : 2;
        shared.storeRelease(known);
    }
    // The pointer is borrowed: the connection owns it, and it is valid while the connection stays
    // open.
    return known == 1 ? *static_cast<void* const*>(handle.constData()) : nullptr;
}

void Dialect::prepareForStatement(const QSqlDatabase& db)
{
    // The version is not needed here; the call is made for its side effect of refreshing the
    // schema. It has to come before the statement is prepared, since a statement prepared earlier
    // keeps the old column count.
    if (void* handle = SharedSqliteHandle(db))
        sqliteSchemaVersion(handle);
}

qint64 Dialect::schemaStamp(const QSqlDatabase& db) const
{
    // A stamp of -1 means that changes cannot be detected, and schemaKey turns it into an empty
    // key, which switches off keeping. MySQL, SQL Server and Access get this answer, as does a
    // SQLite driver running on another library.
    if (!db.isOpen())
        return -1;
    if (engine_ != SqlEngine::Sqlite)
        return -1;
    if (void* handle = SharedSqliteHandle(db))
        return sqliteSchemaVersion(handle);
    return -1;
}

// The leading :: reaches the file's own function; without it the member would call itself.
quint64 Dialect::linkSerial(const QSqlDatabase& db) { return ::linkSerial(db); }

QString Dialect::schemaKey(const QSqlDatabase& db) const
{
    const qint64 stamp = schemaStamp(db);
    if (stamp < 0)
        return QString();
    // The unit separator between the parts keeps neighbouring values from running together, so
    // that link 1 with stamp 23 differs from link 12 with stamp 3.
    return QStringLiteral("%1\x1f%2\x1f%3\x1f%4").arg(db.connectionName(), db.databaseName()).arg(linkSerial(db)).arg(stamp);
}

QList<ColumnDeclaration> Dialect::columnDeclarations(const QSqlDatabase& db, const QString& table) const
{
    const QString key = schemaKey(db);
    // An empty key means that a kept answer could not be told from an outdated one, so the table
    // is then read afresh.
    return key.isEmpty() ? readColumnDeclarations(db, table) : keptColumnDeclarations(db, table, key);
}

QList<ColumnDeclaration> Dialect::keptColumnDeclarations(const QSqlDatabase& db, const QString& table,
                                                         const QString& key) const
{
    // Table names are lowered so that "Besok" and "besok" share an entry. A schema change gives a
    // new stamp and so a new entry; the old one is no longer found and stays until the cache is
    // emptied.
    const QString entry = key + QLatin1Char('\x1f') + table.toLower();
    {
        // The lock ends with this block, before the read. Two threads that miss together both read
        // the table and store under the same key, which costs time but gives the same entry.
        QMutexLocker lock(&columnCacheMutex);
        if (const auto it = columnCache.constFind(entry); it != columnCache.constEnd())
            return it.value();
    }
    const QList<ColumnDeclaration> columns = readColumnDeclarations(db, table);
    // An empty list may come from a failed read or a table that does not exist yet, so it is not
    // kept and the next call tries again.
    if (!columns.isEmpty()) {
        QMutexLocker lock(&columnCacheMutex);
        if (columnCache.size() > 1000) // links and stamps gone by
            columnCache.clear();
        columnCache.insert(entry, columns);
    }
    return columns;
}

namespace {

QMutex resultColumnsMutex;
// Link + table + the description of a result's columns -> the columns as
// read after that result.
QHash<QByteArray, QList<ColumnDeclaration>> resultColumnsKept;

// The numbers of a column of a resultColumns description, after its name,
// original name, table and database (each ended by a zero byte).
struct DescribedColumn {
    // Five numbers of equal size leave no padding between them, so the struct can be copied into
    // the description byte by byte and two equal descriptions compare equal as cache keys.
    qint64 type, length, decimals, flags, charset;
};

// Each column of a resultColumns description: f(original name, table, numbers).
template <typename F>
void forEachDescribedColumn(const QByteArray& description, F f)
{
    qsizetype at = 0;
    while (at < description.size()) {
        QByteArray texts[4];
        // Reads the four zero-ended texts in the order resultColumns writes them: name, original
        // name, table, database. A description that breaks off ends the walk without a call for
        // the incomplete column.
        for (QByteArray& text : texts) {
            const qsizetype end = description.indexOf('\0', at);
            if (end < 0)
                return;
            text = description.mid(at, end - at);
            at = end + 1;
        }
        DescribedColumn numbers;
        if (at + qsizetype(sizeof numbers) > description.size())
            return;
        // The numbers can start at any byte offset after the texts, so they are copied out rather
        // than read through a cast pointer, which could be misaligned.
        std::memcpy(&numbers, description.constData() + at, sizeof numbers);
        at += qsizetype(sizeof numbers);
        f(texts[1], texts[2], numbers);
    }
}

// Whether the declarations agree with the result's columns of the table
// (resultColumns' description): each is declared, with its key and
// auto-number flags. After a change of the table between the result and the
// reading of the declarations they are not kept.
bool declarationsMatch(const QList<ColumnDeclaration>& columns, const QByteArray& resultColumns, const QString& table)
{
    bool all = true;
    forEachDescribedColumn(resultColumns, [&](const QByteArray& original, const QByteArray& of, const DescribedColumn& numbers) {
        // Columns from other tables of a join, and computed columns, which have no original table,
        // say nothing about this table and are passed over. After the first mismatch the walk
        // cannot be stopped, so the remaining calls return at once.
        if (!all || QString::fromUtf8(of).compare(table, Qt::CaseInsensitive) != 0)
            return;
        const QString name = QString::fromUtf8(original);
        const auto flags = quint64(numbers.flags);
        bool found = false;
        for (const ColumnDeclaration& c : columns) {
            if (c.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // The name alone is not enough: a column that has lost its key or numbering between
            // the result and the reading must also count as a mismatch.
            found = c.primaryKey == ((flags & PRI_KEY_FLAG) != 0) && c.autoValue == ((flags & AUTO_INCREMENT_FLAG) != 0);
            break;
        }
        all = found;
    });
    return all;
}

// The handle of Qt's MariaDB result, when it is one of type T.
template <typename T>
T mySqlHandle(const QSqlQuery& query)
{
    // Gives null unless the query runs on a MySQL driver and its handle has exactly the wanted
    // type, so a caller can try one type after the other. The pointer belongs to the query's
    // result and must not be used after the query is run again or destroyed.
    const QSqlResult* result = query.result();
    if (!result || !query.driver() || query.driver()->dbmsType() != QSqlDriver::MySqlServer)
        return nullptr;
    const QVariant handle = result->handle();
    // By the name of the type (the driver's and this library's are two registrations of it).
    if (!handle.isValid() || qstrcmp(handle.typeName(), QMetaType::fromType<T>().name()) != 0)
        return nullptr;
    return *static_cast<const T*>(handle.constData());
}

// The fields of Qt's MariaDB result: of the text result or of the
// description of a prepared statement's result (the statement itself where
// the driver hands that out).
const MYSQL_FIELD* mySqlResultFields(const QSqlQuery& query, unsigned* count)
{
    *count = 0;
    if (const MYSQL_RES* res = mySqlHandle<MYSQL_RES*>(query)) {
        *count = res->field_count;
        return res->fields;
    }
    if (const MYSQL_STMT* stmt = mySqlHandle<MYSQL_STMT*>(query)) {
        *count = stmt->field_count;
        return stmt->fields;
    }
    return nullptr;
}

} // namespace

void* MySqlTextResult(const QSqlQuery& query) { return mySqlHandle<MYSQL_RES*>(query); }

void* MySqlBoundStatement(const QSqlQuery& query)
{
    // The driver hands out the description of a prepared statement's result,
    // which shares its columns with the statement: the statement is the
    // connection's one with those columns.
    const MYSQL_RES* described = mySqlHandle<MYSQL_RES*>(query);
    // Rows in the result mean an ordinary text result, not a mere description, and so no statement
    // to look for.
    if (!described || described->data || !described->fields)
        return nullptr;
    const QVariant link = query.driver()->handle();
    if (!link.isValid() || qstrcmp(link.typeName(), QMetaType::fromType<MYSQL*>().name()) != 0)
        return nullptr;
    MYSQL* mysql = *static_cast<MYSQL* const*>(link.constData());
    // The client library links a connection's prepared statements in a list. Sharing the same
    // field array, not just equal columns, identifies the statement; it must also have its result
    // buffers bound. This reads the library's own structures, so the headers compiled against must
    // match the library in use.
    for (LIST* at = mysql ? mysql->stmts : nullptr; at; at = at->next) {
        auto* stmt = static_cast<MYSQL_STMT*>(at->data);
        if (stmt && stmt->fields == described->fields && stmt->field_count == described->field_count && stmt->bind
            && stmt->bind_result_done)
            return stmt;
    }
    return nullptr;
}

QByteArray Dialect::resultColumns(const QSqlQuery& query)
{
    // Packs what the server told about the result's columns into one byte array that serves both
    // as a cache key and as input to declarationsMatch. Other drivers, and statements without a
    // result, give an empty array.
    unsigned count = 0;
    const MYSQL_FIELD* fields = mySqlResultFields(query, &count);
    QByteArray out;
    if (!fields || count == 0)
        return out;
    qsizetype size = 0;
    for (unsigned i = 0; i < count; ++i) {
        const MYSQL_FIELD& f = fields[i];
        // The size is worked out first so that the array is allocated once. The 4 is the zero byte
        // after each of the four texts; this sum must match what the second loop writes, or the
        // copying would run past the end.
        size += qsizetype(f.name_length + f.org_name_length + f.org_table_length + f.db_length) + 4
            + qsizetype(sizeof(DescribedColumn));
    }
    out.resize(size);
    char* at = out.data();
    const auto put = [&at](const char* text, unsigned length) {
        // A length of zero may come with a null pointer, which memcpy must not be given even for
        // no bytes.
        if (length > 0)
            std::memcpy(at, text, length);
        at += length;
        *at++ = '\0';
    };
    for (unsigned i = 0; i < count; ++i) {
        const MYSQL_FIELD& f = fields[i];
        put(f.name, f.name_length);
        put(f.org_name, f.org_name_length);
        put(f.org_table, f.org_table_length);
        put(f.db, f.db_length);
        const DescribedColumn d { qint64(f.type), qint64(f.length), qint64(f.decimals), qint64(f.flags), qint64(f.charsetnr) };
        std::memcpy(at, &d, sizeof d);
        at += sizeof d;
    }
    return out;
}

QList<ColumnDeclaration> Dialect::columnDeclarations(const QSqlDatabase& db, const QString& table,
                                                     const QByteArray& resultColumns) const
{
    // The description replaces the schema stamp that MySQL does not offer. Without one, or for
    // another engine, the call falls back to the overload keyed by schema.
    if (resultColumns.isEmpty() || engine_ != SqlEngine::MySql || !db.isOpen())
        return columnDeclarations(db, table);
    // The link's number keeps connections apart, and the description changes with the columns, so
    // an altered table leads to a new entry when the result shows the change.
    const QByteArray entry = QByteArray::number(linkSerial(db)) + '\1' + table.toLower().toUtf8() + '\1' + resultColumns;
    {
        QMutexLocker lock(&resultColumnsMutex);
        if (const auto it = resultColumnsKept.constFind(entry); it != resultColumnsKept.constEnd())
            return it.value();
    }
    const QList<ColumnDeclaration> columns = readColumnDeclarations(db, table);
    // When the two disagree the table was probably changed in between. The fresh list is still
    // returned, but keeping it under the older description would hand it to later results it does
    // not fit.
    if (!columns.isEmpty() && declarationsMatch(columns, resultColumns, table)) {
        QMutexLocker lock(&resultColumnsMutex);
        if (resultColumnsKept.size() > 1000) // links, tables and statements gone by
            resultColumnsKept.clear();
        resultColumnsKept.insert(entry, columns);
    }
    return columns;
}

QStringList Dialect::columnNames(const QSqlDatabase& db, const QString& table) const
{
    QStringList names;
    const QString key = schemaKey(db);
    // Without a key Qt's own record of the table is used, and the columns that belong to the
    // search indexes are taken out by name.
    if (key.isEmpty()) {
        const QSqlRecord record = db.record(table);
        for (int i = 0; i < record.count(); ++i) {
            if (!IsSearchIndexColumn(table, record.fieldName(i)))
                names << record.fieldName(i);
        }
        return names;
    }
    for (const ColumnDeclaration& c : keptColumnDeclarations(db, table, key))
        names << c.name;
    return names;
}

QList<ColumnDeclaration> Dialect::readColumnDeclarations(const QSqlDatabase& db, const QString& table) const
{
    QList<ColumnDeclaration> out;
    // An empty list is the answer to a refused name, a closed connection, a failed query and an
    // unknown table alike, so callers cannot tell these apart.
    const QString quoted = quoteIdentifier(table);
    if (quoted.isEmpty() || !db.isOpen())
        return out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    switch (engine_) {
    case SqlEngine::Sqlite: {
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted)))
            return out;
        int keyColumns = 0;
        while (q.next()) {
            ColumnDeclaration c;
            c.name = q.value(1).toString();
            c.declaredType = q.value(2).toString();
            // SQLite gives the column's position within the key here, counted from 1, and 0 for a
            // column outside it. In a key of two columns the values are 1 and 2, so testing for 1
            // would miss the second.
            c.primaryKey = q.value(5).toInt() > 0;
            keyColumns += c.primaryKey ? 1 : 0;
            out << c;
        }
        // Only a single INTEGER PRIMARY KEY column is SQLite's own row number.
        for (ColumnDeclaration& c : out)
            c.autoValue = c.primaryKey && keyColumns == 1
                && c.declaredType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        return out;
    }
    case SqlEngine::MySql: {
        // DATABASE() limits the search to the connection's current database; a table of the same
        // name in another database on the server would otherwise add its columns to the list.
        q.prepare(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, EXTRA, COLUMN_KEY FROM information_schema.COLUMNS "
                                 "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
        q.addBindValue(table);
        if (!q.exec())
            return out;
        while (q.next()) {
            // An invisible column (the recipients' row key) is the engine's
            // and the indexes' own: "select *" leaves it out, and so does
            // every list of the table's columns.
            if (q.value(2).toString().contains(QLatin1String("INVISIBLE"), Qt::CaseInsensitive))
                continue;
            ColumnDeclaration c;
            c.name = q.value(0).toString();
            c.declaredType = q.value(1).toString();
            c.autoValue = q.value(2).toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
            c.primaryKey = q.value(3).toString().compare(QLatin1String("PRI"), Qt::CaseInsensitive) == 0;
            out << c;
        }
        return out;
    }
    case SqlEngine::SqlServer: {
        QString schema, name = table;
        // "dbo.Besok" is split into schema "dbo" and name "Besok", since the catalogue keeps them
        // in separate columns. Without a dot the schema stays empty and the condition below
        // accepts the table in any schema.
        if (const qsizetype dot = table.lastIndexOf(QLatin1Char('.')); dot > 0) {
            schema = table.left(dot);
            name = table.mid(dot + 1);
        }
        q.prepare(QStringLiteral(
            "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, "
            "COLUMNPROPERTY(OBJECT_ID(TABLE_SCHEMA + '.' + TABLE_NAME), COLUMN_NAME, 'IsIdentity') "
            "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ? AND (? = '' OR TABLE_SCHEMA = ?) "
            "ORDER BY ORDINAL_POSITION"));
        q.addBindValue(name);
        // The schema is bound twice because the statement names it in two places: once to test for
        // empty and once to compare.
        q.addBindValue(schema);
        q.addBindValue(schema);
        if (!q.exec())
            return out;
        while (q.next()) {
            ColumnDeclaration c;
            c.name = q.value(0).toString();
            const QString type = q.value(1).toString();
            // The catalogue gives NULL for types without a length and -1 for the max types, so 50,
            // -1 and NULL give "nvarchar(50)", "nvarchar(max)" and "int".
            const int length = q.value(2).isNull() ? 0 : q.value(2).toInt();
            c.declaredType = length > 0 ? QStringLiteral("%1(%2)").arg(type).arg(length)
                             : length < 0 ? QStringLiteral("%1(max)").arg(type)
                                          : type;
            c.autoValue = q.value(3).toInt() == 1;
            out << c;
        }
        return out;
    }
    case SqlEngine::Access:
        break;
    }
    return out;
}

// --- values ------------------------------------------------------------

SqlStatement Dialect::dateLiteral(const QString& dateText) const
{
    // Outside the Jet family the text is bound as it was given and the server interprets it.
    // Otherwise it is first brought to ISO form, which Access gets as a real date value and the
    // rest as text.
    if (!isJet())
        return SqlStatement::value(dateText);
    const QString iso = IsoDate(TextToDate(dateText));
    if (engine_ == SqlEngine::Access)
        return SqlStatement::value(QDate::fromString(iso, Qt::ISODate));
    return SqlStatement::value(iso);
}

QString Dialect::literal(const QVariant& value) const
{
    // Tested before the type, since a null variant still has a type and would otherwise be written
    // as 0 or an empty text.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough for a double to be read back as the same number:
        // 0.1 is written 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate: {
        const QString iso = value.toDate().toString(Qt::ISODate);
        return engine_ == SqlEngine::Access ? QLatin1Char('#') + iso + QLatin1Char('#') : QuoteIf(iso, true);
    }
    case QMetaType::QDateTime: {
        // Fractions of a second are dropped. Access marks a date with # signs, the other engines
        // take it as quoted text.
        const QString iso = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return engine_ == SqlEngine::Access ? QLatin1Char('#') + iso + QLatin1Char('#') : QuoteIf(iso, true);
    }
    case QMetaType::QByteArray:
        // Two hexadecimal digits for each byte: the bytes 01 and FF give X'01ff'.
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    default:
        break;
    }
    return QuoteIf(value.toString(), true);
}

QVariant Dialect::textOrInteger(const QString& text)
{
    if (IsIntegerText(text)) {
        bool ok = false;
        // Text that looks like an integer but is too large for 64 bits fails the conversion and
        // stays text, so no digits are lost.
        const qlonglong n = text.toLongLong(&ok);
        if (ok)
            return n;
    }
    return text;
}

QVariant Dialect::bindValue(const QVariant& value) const
{
    // SQLite has no date or time type. The values are bound as text with the largest unit first
    // and fixed widths, so that comparing the texts compares the times; the other engines get the
    // value unchanged.
    if (engine_ != SqlEngine::Sqlite || value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        break;
    }
    return value;
}

// --- LIKE --------------------------------------------------------------

QString Dialect::escapeLikeValue(const QString& value, bool* escaped) const
{
    QString specials = QStringLiteral("%_");
    // The escape character has to be escaped as well, or one that occurs in the value would
    // swallow the character after it.
    specials += likeEscapeChar();
    if (engine_ == SqlEngine::SqlServer || engine_ == SqlEngine::Access)
        specials += QLatin1Char('['); // a character class there
    if (engine_ == SqlEngine::MySql)
        specials += QLatin1Char('\\'); // MySQL's default LIKE escape
    QString out;
    out.reserve(value.size());
    bool any = false;
    for (const QChar c : value) {
        if (specials.contains(c)) {
            out += likeEscapeChar();
            any = true;
        }
        out += c;
    }
    // The caller needs to know whether an escape was written, because the pattern is then right
    // only together with an ESCAPE clause.
    if (escaped)
        *escaped = any;
    return out;
}

SqlStatement Dialect::likeCondition(const QString& quotedColumn, const QString& leading, const QString& value,
                                    const QString& trailing) const
{
    bool escaped = false;
    // Just the value is escaped; leading and trailing carry the wildcards that are meant as such.
    // With "%" on both sides, "berg" is bound as "%berg%", while "50%" gets the escape character
    // before its own percent sign.
    const QString pattern = leading + escapeLikeValue(value, &escaped) + trailing;
    SqlStatement s(quotedColumn + QStringLiteral(" Like ?"), { pattern });
    if (escaped)
        s.text += QStringLiteral(" ESCAPE '%1'").arg(likeEscapeChar());
    return s;
}

// --- row limits, casts, concatenation ----------------------------------

QString Dialect::topClause(int count) const
{
    // The counterpart of limitClause: for a given engine one of the two is empty, so a statement
    // can hold both, this one after "select" and the other at its end. A count of 10 gives "top 10
    // " or " LIMIT 10". A count of zero or less sets no limit.
    if (count <= 0 || (engine_ != SqlEngine::SqlServer && engine_ != SqlEngine::Access))
        return QString();
    return QStringLiteral("top %1 ").arg(count);
}

QString Dialect::limitClause(int count) const
{
    if (count <= 0 || (engine_ != SqlEngine::Sqlite && engine_ != SqlEngine::MySql))
        return QString();
    return QStringLiteral(" LIMIT %1").arg(count);
}

QString Dialect::castToText(const QString& expression) const
{
    switch (engine_) {
    case SqlEngine::Sqlite:
        return QStringLiteral("CAST(%1 AS TEXT)").arg(expression);
    case SqlEngine::MySql:
        return QStringLiteral("CAST(%1 AS CHAR)").arg(expression);
    case SqlEngine::SqlServer:
        // The length is stated because SQL Server cuts a cast to plain nvarchar at 30 characters;
        // 4000 is the most it allows short of max.
        return QStringLiteral("CAST(%1 AS nvarchar(4000))").arg(expression);
    case SqlEngine::Access:
        break;
    }
    return QStringLiteral("CStr(%1)").arg(expression);
}

QString Dialect::castToInteger(const QString& expression) const
{
    switch (engine_) {
    case SqlEngine::Sqlite:
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(expression);
    case SqlEngine::MySql:
        return QStringLiteral("CAST(%1 AS SIGNED)").arg(expression);
    case SqlEngine::SqlServer:
        return QStringLiteral("CAST(%1 AS int)").arg(expression);
    case SqlEngine::Access:
        break;
    }
    return QStringLiteral("CLng(%1)").arg(expression);
}

QString Dialect::concat(const QStringList& expressions) const
{
    // A single expression needs no joining and is returned without brackets; an empty list gives
    // an empty text.
    if (expressions.size() < 2)
        return expressions.value(0);
    switch (engine_) {
    case SqlEngine::Sqlite:
        return QLatin1Char('(') + expressions.join(QStringLiteral(" || ")) + QLatin1Char(')');
    case SqlEngine::MySql:
        // MySQL reads || as a logical OR by default, so the function is used. NULL makes the whole
        // result NULL there and with || in SQLite, whereas Access's & treats it as empty text;
        // expressions that can be NULL have to be handled by the caller.
        return QStringLiteral("CONCAT(") + expressions.join(QStringLiteral(", ")) + QLatin1Char(')');
    case SqlEngine::SqlServer:
        return QLatin1Char('(') + expressions.join(QStringLiteral(" + ")) + QLatin1Char(')');
    case SqlEngine::Access:
        break;
    }
    return QLatin1Char('(') + expressions.join(QStringLiteral(" & ")) + QLatin1Char(')');
}

QString Dialect::textBeforeBlank(const QString& expression) const
{
    switch (engine_) {
    case SqlEngine::Sqlite:
        // The blank added before the search ensures that one is found: in "Anna Berg" it is at 5,
        // so four characters are taken, and for "Anna" alone the added one is also at 5. Without
        // it a single word would give a length of -1. The expression is written twice into the SQL
        // and should have no side effects.
        return QStringLiteral("substr(%1, 1, instr(%1 || ' ', ' ') - 1)").arg(expression);
    case SqlEngine::MySql:
        return QStringLiteral("SUBSTRING_INDEX(%1, ' ', 1)").arg(expression);
    case SqlEngine::SqlServer:
        return QStringLiteral("LEFT(%1, CHARINDEX(' ', %1 + ' ') - 1)").arg(expression);
    case SqlEngine::Access:
        break;
    }
    return QStringLiteral("Left(%1, InStr(%1 & ' ', ' ') - 1)").arg(expression);
}

QString Dialect::lockRowsClause() const
{
    // The clause locks the rows a select reads until the transaction ends, so it has an effect
    // just inside one.
    return engine_ == SqlEngine::MySql ? QStringLiteral(" FOR UPDATE") : QString();
}

QString Dialect::takeWriteLock(const QString& quotedTable, const QString& quotedColumn) const
{
    // The condition is false for every row, so nothing changes, yet the statement counts as a
    // write. In SQLite that takes the database's write lock, which lasts while the surrounding
    // transaction does; taking it before reading keeps another writer from coming between the read
    // and the later change.
    return QStringLiteral("UPDATE %1 SET %2 = %2 WHERE 0 = 1").arg(quotedTable, quotedColumn);
}

QString Dialect::insertDefaultValues(const QString& quotedTable) const
{
    // MySQL does not know DEFAULT VALUES; empty column and value lists do the same there.
    if (engine_ == SqlEngine::MySql)
        return QStringLiteral("INSERT INTO %1 () VALUES ()").arg(quotedTable);
    return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable);
}

// --- scripts -----------------------------------------------------------

QStringList Dialect::splitStatements(const QString& script) const
{
    QStringList out;
    // Separators are looked for in the masked text and the statements cut from the original at the
    // same positions, so masking must keep the length. A semicolon inside a literal therefore
    // splits nothing.
    const QString bare = SqlText::masked(script);
    auto take = [&](qsizetype from, qsizetype to) {
        const QString statement = script.mid(from, to - from).trimmed();
        // Comments alone make no statement.
        QString check = SqlText::masked(statement);
        static const QRegularExpression comments(QStringLiteral("--[^\n]*|/\\*.*?(\\*/|$)"),
                                                 QRegularExpression::DotMatchesEverythingOption);
        // The comments are removed from a copy made for the test; the statement itself keeps them.
        // Masking first prevents a "--" inside a literal from being taken for a comment.
        check.remove(comments);
        if (!check.trimmed().isEmpty())
            out << statement;
    };
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bare.size()) {
        if (bare[i] == QLatin1Char(';')) {
            take(start, i);
            start = i + 1;
        } else if (engine_ == SqlEngine::SqlServer && (i == 0 || bare[i - 1] == QLatin1Char('\n'))) {
            qsizetype eol = bare.indexOf(QLatin1Char('\n'), i);
            if (eol < 0)
                eol = bare.size();
            if (bare.mid(i, eol - i).trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
                take(start, i);
                // The next statement starts after the GO line. When GO ends the script, what
                // remains is empty and the last take drops it.
                start = eol;
                i = eol;
                continue;
            }
        }
        ++i;
    }
    // Takes what follows the last separator, so a script need not end with a semicolon.
    take(start, script.size());
    return out;
}

// --- results -----------------------------------------------------------

int Dialect::rowsAffected(const QSqlQuery& query, const QString& sqlText) const
{
    static const QStringList kDml = { QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete"),
                                      QStringLiteral("replace") };
    // The count is asked for just after statements that change rows; for a select or a table
    // definition the answer is 0 whatever the driver would report.
    if (!kDml.contains(firstKeyword(sqlText)))
        return 0;
    // Qt gives -1 when the number cannot be determined, which is turned into 0.
    return qMax(0, query.numRowsAffected());
}

bool Dialect::canCompare(FieldType type) const
{
    // SQL Server refuses = on its ntext and image columns, and Access has similar limits for memo
    // and binary columns, so conditions built from a row's values must leave such fields out.
    // SQLite and MySQL compare them like other columns.
    if (engine_ != SqlEngine::SqlServer && engine_ != SqlEngine::Access)
        return true;
    switch (type) {
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::TypedBinary:
        return false;
    default:
        break;
    }
    return true;
}
