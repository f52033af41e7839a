#include "searchindexes.h"

#include "dialect.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QStringList kVisitTables = { QStringLiteral("Besokare"), QStringLiteral("BesOld"), QStringLiteral("BesArc") };
const QString kRowKey = QStringLiteral("ID_Visit");

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool containsName(const QStringList& names, const QString& name)
{
    for (const QString& n : names) {
        if (sameName(n, name))
            return true;
    }
    return false;
}

bool fail(QString* error, const QString& what, const QSqlQuery& q)
{
    if (error)
        *error = what + QStringLiteral(": ") + q.lastError().text();
    return false;
}

bool run(const QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    const bool ok = q.exec(sql);
    Dialect::noteSchemaChange(); // its tables, triggers and indexes
    return ok || fail(error, sql.left(80), q);
}

QString sqliteIndexName(const QString& table, const QString& column)
{
    return table + QStringLiteral("_KEY_") + column.toUpper();
}

QString wordsTableName(const QString& table) { return table + QStringLiteral("_words"); }

// FTS5 refuses these as column names.
bool isFtsReserved(const QString& column)
{
    return sameName(column, QStringLiteral("rank")) || sameName(column, QStringLiteral("rowid"));
}

QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// The objects of the schema that belong to the table (its indexes and
// triggers) and the words table, by name.
QStringList schemaNames(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE "
                             "OR tbl_name = ? COLLATE NOCASE"));
    q.addBindValue(table);
    q.addBindValue(wordsTableName(table));
    if (q.exec()) {
        while (q.next())
            names << q.value(0).toString();
    }
    return names;
}

QStringList ftsColumns(const QSqlDatabase& db, const QString& wordsTable)
{
    QStringList names;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(Dialect::sqlite().quoteIdentifier(wordsTable)))) {
        while (q.next())
            names << q.value(1).toString();
    }
    return names;
}

QString ftsName(const QString& column) { return u'"' + QString(column).replace(u'"', QLatin1String("\"\"")) + u'"'; }

QString joined(const QStringList& columns, const QString& prefix)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << prefix + Dialect::sqlite().quoteIdentifier(c);
    return parts.join(QStringLiteral(", "));
}

// The words table over the table's columns and the triggers that keep it,
// created afresh and filled from the rows there are.
bool createWords(const QSqlDatabase& db, const QString& table, const QStringList& columns, QString* error)
{
    const Dialect& d = Dialect::sqlite();
    const QString t = d.quoteIdentifier(table);
    const QString w = d.quoteIdentifier(wordsTableName(table));
    const QString key = d.quoteIdentifier(kRowKey);
    QStringList ftsColumnList;
    for (const QString& c : columns)
        ftsColumnList << ftsName(c);
    const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.%3, %4);")
                                  .arg(w, joined(columns, QString()), key, joined(columns, QStringLiteral("new.")));
    const QString deleteOld = QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.%3, %4);")
                                  .arg(w, joined(columns, QString()), key, joined(columns, QStringLiteral("old.")));
    const QString trigger = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN %4 END");
    const QStringList statements = {
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(d.quoteIdentifier(wordsTableName(table) + "_ai")),
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(d.quoteIdentifier(wordsTableName(table) + "_ad")),
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(d.quoteIdentifier(wordsTableName(table) + "_au")),
        QStringLiteral("DROP TABLE IF EXISTS %1").arg(w),
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content=%3, content_rowid=%4, "
                       "tokenize='swedish_words', detail=column, prefix='1 2 3')")
            .arg(w, ftsColumnList.join(QStringLiteral(", ")), d.literal(table), d.literal(kRowKey)),
        trigger.arg(d.quoteIdentifier(wordsTableName(table) + "_ai"), QStringLiteral("INSERT"), t, insertNew),
        trigger.arg(d.quoteIdentifier(wordsTableName(table) + "_ad"), QStringLiteral("DELETE"), t, deleteOld),
        trigger.arg(d.quoteIdentifier(wordsTableName(table) + "_au"),
                    QStringLiteral("UPDATE OF %1").arg(joined(columns, QString())), t, deleteOld + insertNew),
        QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(w),
    };
    QSqlDatabase conn = db;
    if (!conn.transaction()) {
        if (error)
            *error = conn.lastError().text();
        return false;
    }
    for (const QString& sql : statements) {
        if (!run(db, sql, error)) {
            conn.rollback();
            return false;
        }
    }
    if (!conn.commit()) {
        if (error)
            *error = conn.lastError().text();
        return false;
    }
    return true;
}

bool ensureSqlite(const QSqlDatabase& db, const QString& table, QString* error)
{
    const QStringList columns = columnsOf(db, table);
    if (columns.isEmpty())
        return true; // no such table here
    const QStringList existing = schemaNames(db, table);
    for (const QString& column : SearchKeyColumns()) {
        if (!containsName(columns, column) || containsName(existing, sqliteIndexName(table, column)))
            continue;
        const Dialect& d = Dialect::sqlite();
        if (!run(db, QStringLiteral("CREATE INDEX %1 ON %2 (swedish_key(%3))")
                         .arg(d.quoteIdentifier(sqliteIndexName(table, column)), d.quoteIdentifier(table),
                              d.quoteIdentifier(column)),
                 error))
            return false;
    }
    if (!containsName(columns, kRowKey))
        return true; // the words table needs the row key
    QStringList wordColumns;
    for (const QString& c : columns) {
        if (!isFtsReserved(c))
            wordColumns << c;
    }
    const QString words = wordsTableName(table);
    const bool complete = containsName(existing, words) && containsName(existing, words + "_ai")
        && containsName(existing, words + "_ad") && containsName(existing, words + "_au")
        && ftsColumns(db, words) == wordColumns;
    return complete || createWords(db, table, wordColumns, error);
}

bool ensureMySql(const QSqlDatabase& db, const QString& table, QString* error)
{
    const QStringList columns = columnsOf(db, table);
    // Looked up first: an opening that finds them sends no statement that
    // changes the schema.
    QStringList existing;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                             "AND TABLE_NAME = ?"));
    q.addBindValue(table);
    if (q.exec()) {
        while (q.next())
            existing << q.value(0).toString();
    }
    for (const QString& column : SearchKeyColumns()) {
        if (!containsName(columns, column) || containsName(existing, QStringLiteral("IDX_KEY_") + column.toUpper()))
            continue;
        const Dialect& d = Dialect::mysql();
        if (!run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                         .arg(d.quoteIdentifier(QStringLiteral("IDX_KEY_") + column.toUpper()), d.quoteIdentifier(table),
                              d.quoteIdentifier(column)),
                 error))
            return false;
    }
    return true;
}

} // namespace

const QStringList& SearchKeyColumns()
{
    static const QStringList columns = { QStringLiteral("ENAMN"), QStringLiteral("FNAMN"), QStringLiteral("FORETAG") };
    return columns;
}

bool EnsureSearchIndexes(const QSqlDatabase& db, QString* error)
{
    const Dialect& dialect = Dialect::of(db);
    for (const QString& table : kVisitTables) {
        bool ok = true;
        if (dialect.engine() == SqlEngine::Sqlite)
            ok = ensureSqlite(db, table, error);
        else if (dialect.isMySql())
            ok = ensureMySql(db, table, error);
        if (!ok)
            return false;
    }
    return true;
}

bool IsSearchIndexTable(const QString& name)
{
    for (const QString& table : kVisitTables) {
        const QString words = wordsTableName(table);
        if (name.startsWith(words, Qt::CaseInsensitive)
            && (name.size() == words.size() || name.at(words.size()) == u'_'))
            return true;
    }
    return false;
}

bool TableSearchIndexes::hasKey(const QString& column) const { return containsName(keyedColumns, column); }

bool TableSearchIndexes::hasWords(const QString& column) const
{
    return !wordsTable.isEmpty() && containsName(wordColumns, column);
}

QString TableSearchIndexes::wordColumn(const QString& column) const
{
    for (const QString& c : wordColumns) {
        if (sameName(c, column))
            return c;
    }
    return column;
}

namespace {

TableSearchIndexes readSearchIndexes(const QSqlDatabase& db, const QString& table)
{
    TableSearchIndexes out;
    const QStringList existing = schemaNames(db, table);
    for (const QString& column : SearchKeyColumns()) {
        if (containsName(existing, sqliteIndexName(table, column)))
            out.keyedColumns << column;
    }
    const QString words = wordsTableName(table);
    if (containsName(existing, words) && containsName(existing, words + "_ai")) {
        out.wordsTable = words;
        out.wordColumns = ftsColumns(db, words);
    }
    return out;
}

QMutex searchIndexesMutex;
QHash<QString, TableSearchIndexes> searchIndexesKept; // Dialect::schemaKey + table -> its indexes

} // namespace

TableSearchIndexes SearchIndexesOf(const QSqlDatabase& db, const QString& table)
{
    TableSearchIndexes out;
    if (!db.isOpen() || Dialect::of(db).engine() != SqlEngine::Sqlite || !Dialect::isQuotableName(table))
        return out;
    // Looked up once per schema version: every list and count asks.
    const QString key = Dialect::of(db).schemaKey(db);
    const QString entry = key + QLatin1Char('\x1f') + table.toLower();
    if (!key.isEmpty()) {
        QMutexLocker lock(&searchIndexesMutex);
        if (const auto it = searchIndexesKept.constFind(entry); it != searchIndexesKept.constEnd())
            return it.value();
    }
    out = readSearchIndexes(db, table);
    if (!key.isEmpty()) {
        QMutexLocker lock(&searchIndexesMutex);
        if (searchIndexesKept.size() > 1000)
            searchIndexesKept.clear();
        searchIndexesKept.insert(entry, out);
    }
    return out;
}

QString KeyPrefixUpperBound(const QString& key)
{
    QList<uint> points = key.toUcs4();
    while (!points.isEmpty()) {
        uint last = points.takeLast() + 1;
        if (last >= 0xD800 && last < 0xE000)
            last = 0xE000;
        if (last <= 0x10FFFF) {
            points << last;
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
        }
    }
    return QString();
}
