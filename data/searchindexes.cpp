#include "searchindexes.h"

#include "dataset.h"
#include "dialect.h"
#include "fieldlists.h"
#include "sqltoolbox.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

const QStringList kVisitTables = { QStringLiteral("Besokare"), QStringLiteral("BesOld"), QStringLiteral("BesArc") };
const QString kRowKey = QStringLiteral("ID_Visit");
constexpr int kWordsBatchRows = 20000; // rows a words table is filled with between two reports
const QString kVisitorNumber = QStringLiteral("ID");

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
    return ok || fail(error, sql.left(80), q);
}

QString sqliteIndexName(const QString& table, const QString& column)
{
    return table + QStringLiteral("_KEY_") + column.toUpper();
}

// The columns the tabs' conditions test (status, dates, the kind of
// visitor), held by the current visits' key indexes after the searched
// column, so that the engine checks a name's rows against the tab in the
// index itself and reads only the rows that are on the tab.
const char* const kTabTestedColumns[] = { "STATUS", "CHECKIN", "CHECKUT", "GILTFROM", "GILTTOM", "ID_PERSON" };

// The table's columns among those, in that order; none but on the current
// visits.
QStringList tabTestedColumns(const QString& table, const QStringList& columns)
{
    QStringList out;
    if (!sameName(table, kVisitTables.first()))
        return out;
    for (const char* tested : kTabTestedColumns) {
        for (const QString& c : columns) {
            if (sameName(c, QLatin1String(tested)))
                out << c;
        }
    }
    return out;
}

// The current visits' index by key that holds those columns after it.
QString sqliteTabsIndexName(const QString& table) { return table + QStringLiteral("_KEY_TABS"); }

// The time columns of the current visits that the tabs of one day test
// ("Dagens" and the day's booked and checked-in visits): each gets an index
// of its own, so that a day's visits are a range of each instead of a scan
// of every visit.
const char* const kDayColumns[] = { "CHECKIN", "CHECKUT", "GILTFROM", "GILTTOM" };
// MariaDB: the index of a booking's period, by its end (GILTTOM) and start (GILTFROM).
const QString kPeriodIndex = QStringLiteral("IDX_KEY_DAY_PERIOD");

// The table's columns among those; none but on the current visits.
QStringList dayColumns(const QString& table, const QStringList& columns)
{
    QStringList out;
    if (!sameName(table, kVisitTables.first()))
        return out;
    for (const char* day : kDayColumns) {
        for (const QString& c : columns) {
            if (sameName(c, QLatin1String(day)))
                out << c;
        }
    }
    return out;
}

// The statements in one transaction: all or none.
bool runInOneTransaction(const QSqlDatabase& db, const QStringList& statements, QString* error)
{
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

QString wordsTableName(const QString& table) { return table + QStringLiteral("_words"); }

// The statements that drop a words table and the triggers that keep it.
QStringList dropWords(const Dialect& d, const QString& table)
{
    QStringList out;
    for (const char* suffix : { "_ai", "_ad", "_au" })
        out << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(d.quoteIdentifier(wordsTableName(table) + QLatin1String(suffix)));
    return out << QStringLiteral("DROP TABLE IF EXISTS %1").arg(d.quoteIdentifier(wordsTableName(table)));
}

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

// The prefix lengths the visits' words tables keep lists of: a typed start
// of up to four characters reads one list instead of merging those of every
// word it begins (a year begins the dates of each of its days, about 400
// words of a large site's earlier visits).
const QString kVisitPrefixes = QStringLiteral("1 2 3 4");

// Whether the table's words table and its triggers are there, over the
// columns, made with the prefix lists (SQLite).
bool sqliteWordsComplete(const QSqlDatabase& db, const QString& table, const QStringList& existing,
                         const QStringList& wordColumns, const QString& prefixes)
{
    const QString words = wordsTableName(table);
    if (!containsName(existing, words) || !containsName(existing, words + "_ai") || !containsName(existing, words + "_ad")
        || !containsName(existing, words + "_au") || ftsColumns(db, words) != wordColumns)
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(words);
    return q.exec() && q.next() && q.value(0).toString().contains(QStringLiteral("prefix='%1'").arg(prefixes), Qt::CaseInsensitive);
}

// The words table over the table's columns and the triggers that keep it,
// created afresh and filled from the rows there are.
bool createWords(const QSqlDatabase& db, const QString& table, const QStringList& columns, QString* error,
                 const IndexProgress& progress, const QString& rowKey = kRowKey, const QString& prefixes = kVisitPrefixes)
{
    const Dialect& d = Dialect::sqlite();
    const QString t = d.quoteIdentifier(table);
    const QString w = d.quoteIdentifier(wordsTableName(table));
    const QString key = d.quoteIdentifier(rowKey);
    QStringList ftsColumnList;
    for (const QString& c : columns)
        ftsColumnList << ftsName(c);
    const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.%3, %4);")
                                  .arg(w, joined(columns, QString()), key, joined(columns, QStringLiteral("new.")));
    const QString deleteOld = QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.%3, %4);")
                                  .arg(w, joined(columns, QString()), key, joined(columns, QStringLiteral("old.")));
    const QString trigger = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN %4 END");
    const QStringList statements = dropWords(d, table) + QStringList {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content=%3, content_rowid=%4, "
                       "tokenize='swedish_words', detail=column, prefix='%5')")
            .arg(w, ftsColumnList.join(QStringLiteral(", ")), d.literal(table), d.literal(rowKey), prefixes),
        trigger.arg(d.quoteIdentifier(wordsTableName(table) + "_ai"), QStringLiteral("INSERT"), t, insertNew),
        trigger.arg(d.quoteIdentifier(wordsTableName(table) + "_ad"), QStringLiteral("DELETE"), t, deleteOld),
        trigger.arg(d.quoteIdentifier(wordsTableName(table) + "_au"),
                    QStringLiteral("UPDATE OF %1").arg(joined(columns, QString())), t, deleteOld + insertNew),
    };
    // Filled in the same transaction, a batch of rows after another in the
    // order of their key (what a rebuild of the new table does in one
    // statement), so that the rows done can be told while it runs.
    QSqlDatabase conn = db;
    if (!conn.transaction()) {
        if (error)
            *error = conn.lastError().text();
        return false;
    }
    auto rollback = [&] {
        conn.rollback();
        return false;
    };
    for (const QString& sql : statements) {
        if (!run(db, sql, error))
            return rollback();
    }
    qint64 total = 0;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)) || !q.next())
            return fail(error, table, q) || rollback();
        total = q.value(0).toLongLong();
    }
    const QString batch = QStringLiteral("FROM %1 WHERE %2 > ? ORDER BY %2 LIMIT %3").arg(t, key).arg(kWordsBatchRows);
    const QString fill = QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT %3, %2 ").arg(w, joined(columns, QString()), key) + batch;
    const QString lastOf = QStringLiteral("SELECT MAX(%1) FROM (SELECT %1 ").arg(key) + batch + QStringLiteral(")");
    qint64 done = 0;
    QVariant after = std::numeric_limits<qint64>::min();
    if (progress)
        progress(table, 0, total);
    for (;;) {
        QSqlQuery last(db);
        last.prepare(lastOf);
        last.addBindValue(after);
        if (!last.exec() || !last.next())
            return fail(error, table, last) || rollback();
        if (last.value(0).isNull())
            break;
        const QVariant to = last.value(0);
        last.finish();
        QSqlQuery q(db);
        q.prepare(fill);
        q.addBindValue(after);
        if (!q.exec())
            return fail(error, table, q) || rollback();
        done += qMax(0, q.numRowsAffected());
        after = to;
        if (progress)
            progress(table, done, total);
    }
    if (!conn.commit()) {
        if (error)
            *error = conn.lastError().text();
        return rollback();
    }
    return true;
}

// The statement that makes a searched column's SQLite index: its folded
// key, and on the current visits the columns the tabs test after it.
QString sqliteKeyIndexStatement(const QString& table, const QStringList& columns, const QString& column)
{
    const Dialect& d = Dialect::sqlite();
    QStringList parts { QStringLiteral("swedish_key(%1)").arg(d.quoteIdentifier(column)) };
    for (const QString& c : tabTestedColumns(table, columns))
        parts << d.quoteIdentifier(c);
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(d.quoteIdentifier(sqliteIndexName(table, column)), d.quoteIdentifier(table), parts.join(QStringLiteral(", ")));
}

// The statements the table's SQLite indexes were made by, as the file keeps
// them, by lower-case index name.
QHash<QString, QString> sqliteIndexStatements(const QSqlDatabase& db, const QString& table)
{
    QHash<QString, QString> out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE"));
    q.addBindValue(table);
    if (q.exec()) {
        while (q.next())
            out.insert(q.value(0).toString().toLower(), q.value(1).toString().simplified());
    }
    return out;
}

// The columns of a visit table its words table holds.
QStringList sqliteVisitWordColumns(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns) {
        if (!isFtsReserved(c))
            out << c;
    }
    return out;
}

bool ensureSqlite(const QSqlDatabase& db, const QString& table, QString* error, const IndexProgress& progress)
{
    const QStringList columns = columnsOf(db, table);
    if (columns.isEmpty())
        return true; // no such table here
    const QStringList existing = schemaNames(db, table);
    const QHash<QString, QString> indexStatements = sqliteIndexStatements(db, table);
    for (const QString& column : SearchKeyColumns()) {
        if (!containsName(columns, column))
            continue;
        const QString name = sqliteIndexName(table, column);
        const QString wanted = sqliteKeyIndexStatement(table, columns, column);
        const auto made = indexStatements.constFind(name.toLower());
        if (made == indexStatements.cend()) {
            if (!run(db, wanted, error))
                return false;
            continue;
        }
        // One of an older form (the key alone) is made anew, in one
        // transaction, so that the column is never without an index.
        if (*made != wanted.simplified()
            && !runInOneTransaction(db, { QStringLiteral("DROP INDEX %1").arg(Dialect::sqlite().quoteIdentifier(name)), wanted },
                                    error))
            return false;
    }
    for (const QString& column : dayColumns(table, columns)) {
        const QString name = table + QStringLiteral("_KEY_DAY_") + column.toUpper();
        if (containsName(existing, name))
            continue;
        const Dialect& d = Dialect::sqlite();
        if (!run(db, QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(d.quoteIdentifier(name), d.quoteIdentifier(table), d.quoteIdentifier(column)),
                 error))
            return false;
    }
    // A word found in many visits is checked against the tab in this index
    // (about a quarter of the table's pages), so that only the visits on the
    // tab are read.
    if (const QStringList tested = tabTestedColumns(table, columns); !tested.isEmpty() && containsName(columns, kRowKey)
        && !containsName(existing, sqliteTabsIndexName(table))) {
        const Dialect& d = Dialect::sqlite();
        QStringList parts { d.quoteIdentifier(kRowKey) };
        for (const QString& c : tested)
            parts << d.quoteIdentifier(c);
        if (!run(db, QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(d.quoteIdentifier(sqliteTabsIndexName(table)), d.quoteIdentifier(table),
                              parts.join(QStringLiteral(", "))),
                 error))
            return false;
    }
    // A visit is found again by its visitor number in any list (the row
    // returned to after a list is built): a table made without an index on
    // it gets one.
    if (containsName(columns, kVisitorNumber) && !containsName(existing, table + QStringLiteral("_IDX_ID"))
        && !containsName(existing, table + QStringLiteral("_KEY_ID"))) {
        const Dialect& d = Dialect::sqlite();
        if (!run(db, QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(d.quoteIdentifier(table + QStringLiteral("_KEY_ID")), d.quoteIdentifier(table),
                              d.quoteIdentifier(kVisitorNumber)),
                 error))
            return false;
    }
    if (!containsName(columns, kRowKey))
        return true; // the words table needs the row key
    const QStringList wordColumns = sqliteVisitWordColumns(columns);
    return sqliteWordsComplete(db, table, existing, wordColumns, kVisitPrefixes)
        || createWords(db, table, wordColumns, error, progress);
}

// The recipients' words table: the fields the recipient picker searches,
// over the table's own rowid (the register has no key column of its own).
const QString kRecipients = QStringLiteral("Mottag");

QStringList recipientWordColumns(const QStringList& columns)
{
    QStringList out;
    for (const QString& searched : RecipientPickerColumns()) {
        for (const QString& c : columns) {
            if (sameName(c, searched))
                out << c;
        }
    }
    return out;
}

// The register's columns the picker's list is sorted by that get an index
// of their own: the sort column a register starts with.
QStringList recipientSortColumns(const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns) {
        if (sameName(c, QStringLiteral("enamn")))
            out << c;
    }
    return out;
}

QString recipientSortIndexName(const QString& column)
{
    return kRecipients + QStringLiteral("_KEY_SORT_") + column.toUpper();
}

// The prefix lengths the register's words table keeps lists of: a typed
// start of up to four characters (the common start of the telephone
// numbers and a digit) reads one list instead of those of every word it begins.
const QString kRecipientPrefixes = QStringLiteral("1 2 3 4");

// Whether the register's words table is there, complete and of the form an
// opening makes (SQLite).
bool sqliteRecipientWordsComplete(const QSqlDatabase& db, const QStringList& existing, const QStringList& wordColumns)
{
    return sqliteWordsComplete(db, kRecipients, existing, wordColumns, kRecipientPrefixes);
}

bool ensureSqliteRecipients(const QSqlDatabase& db, QString* error, const IndexProgress& progress)
{
    const QStringList columns = columnsOf(db, kRecipients);
    const QStringList wordColumns = recipientWordColumns(columns);
    if (wordColumns.size() != RecipientPickerColumns().size())
        return true; // no such table here, or not every searched field: the picker scans
    const QStringList existing = schemaNames(db, kRecipients);
    for (const QString& column : recipientSortColumns(columns)) {
        const QString name = recipientSortIndexName(column);
        const Dialect& d = Dialect::sqlite();
        if (!containsName(existing, name)
            && !run(db, QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                            .arg(d.quoteIdentifier(name), d.quoteIdentifier(kRecipients), d.quoteIdentifier(column)),
                    error))
            return false;
        if (!containsName(existing, sqliteIndexName(kRecipients, column))
            && !run(db, sqliteKeyIndexStatement(kRecipients, columns, column), error))
            return false;
    }
    return sqliteRecipientWordsComplete(db, existing, wordColumns)
        || createWords(db, kRecipients, wordColumns, error, progress, QStringLiteral("rowid"), kRecipientPrefixes);
}

// --- MariaDB's words tables ----------------------------------------------------

// The characters MariaDB's LIKE takes as the blank of '% word%' under the
// Swedish collation (U+0020, the no-break and the other fixed-width spaces).
const char* const kMySqlBlanks[] = { "C2A0", "E28080", "E28081", "E28082", "E28083", "E28084", "E28085", "E28086",
                                     "E28087", "E28088", "E28089", "E2808A", "E280AF", "E2819F", "E38080" };

// The value as text of the table's collation, every blank a plain " ".
QString mySqlWordText(const QString& value, const QString& charset, const QString& collation)
{
    QString text = QStringLiteral("CONVERT(CAST(%1 AS CHAR) USING %2) COLLATE %3").arg(value, charset, collation);
    for (const char* blank : kMySqlBlanks)
        text = QStringLiteral("REPLACE(%1, _utf8mb4 X'%2', ' ')").arg(text, QLatin1String(blank));
    return text;
}

// --- signatures -------------------------------------------------------------
//
// On the tables of finished visits each row of the words table also holds
// its visit's signatures: two 64-bit masks with, for every word start of the
// visit, one bit each chosen by the hash of the start's first three
// characters (mySqlStartHash). Where LIKE takes a start as beginning with a
// word of three characters or more, their first three characters compare
// equal one by one under the collation, so their weights and hash are the
// same: such a visit has both of the word's bits. A search of several words
// reads the range of the rarest word and passes over the visits whose
// signatures lack another word's bits, before the engine looks at the other
// words at all. The bits only say "maybe": the words are still checked.
// The current visits keep none: there the words of a search are most often
// one visitor's names, which meet in many visits, and each visit the bits
// let through costs a lookup of its words, where the INTERSECT of the
// words' ranges costs the ranges alone ("sven sjö" on 200,000 current
// visits: 40 ms by the ranges, 60 to 200 ms by signatures; two words that
// never meet take 50 ms by the ranges, 10 by signatures).

// The hash of a word start's first three characters: text is of the words
// table's collation.
QString mySqlStartHash(const QString& text) { return QStringLiteral("CRC32(WEIGHT_STRING(LEFT(%1, 3)))").arg(text); }

// The bit of the hash in signature 1 or 2, in SQL.
QString mySqlSignatureBit(const QString& hash, int signature)
{
    return signature == 1 ? QStringLiteral("(1 << ((%1) & 63))").arg(hash)
                          : QStringLiteral("(1 << (((%1) >> 6) & 63))").arg(hash);
}

// The visit's two signatures over the words table's rows in SQL, for a
// select of the rows of one or of many visits (over: a window, or empty for
// a group).
QStringList mySqlSignaturesOf(const QString& startText, const QString& over)
{
    const QString hash = mySqlStartHash(startText);
    return { QStringLiteral("BIT_OR(%1)%2").arg(mySqlSignatureBit(hash, 1), over),
             QStringLiteral("BIT_OR(%1)%2").arg(mySqlSignatureBit(hash, 2), over) };
}

// A table whose words table keeps signatures: a visit table under a Swedish
// collation, whose LIKE compares one character with one character (a
// collation of contractions, where two letters can be one, would not keep
// the first three characters of a start).
bool mySqlSignedTable(const QString&, const QString& collation)
{
    return collation.endsWith(QLatin1String("_swedish_ci"), Qt::CaseInsensitive);
}

// --- carried columns -----------------------------------------------------------
//
// Each row of the current visits' words table also carries its visit's
// values of the columns the tabs test (tabTestedColumns), of the visit
// table's own types and collations, and its word index holds them after the
// word: a search on a tab puts the tab's condition inside the lookup of its
// words, so that the word's range of the index passes over the visits that
// are not on the tab instead of the engine reading each visit row to test
// it. The update trigger writes them to every row of the visit's words
// whenever one of them changes.

struct CarriedColumn {
    QString name;       // as the visit table spells it
    QString definition; // its type, character set and collation, as the visit table has them
};

// The wanted columns of the table whose type an index can hold (plain
// characters, of at most maxCharacters when above 0, or integers), with
// their definitions, in the order wanted.
QList<CarriedColumn> mySqlColumnDefinitions(const QSqlDatabase& db, const QString& table, const QStringList& wanted,
                                            int maxCharacters = 0)
{
    QList<CarriedColumn> out;
    if (wanted.isEmpty())
        return out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, CHARACTER_SET_NAME, COLLATION_NAME FROM information_schema.COLUMNS "
                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"));
    q.addBindValue(table);
    if (!q.exec())
        return out;
    static const QRegularExpression indexable(
        QStringLiteral("^((var)?char\\(([0-9]{1,3})\\)|(tiny|small|medium|big)?int(\\([0-9]{1,2}\\))?( unsigned)?)$"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, CarriedColumn> found; // by upper-case name
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QString type = q.value(1).toString();
        const QString charset = q.value(2).toString();
        const QString collation = q.value(3).toString();
        const QRegularExpressionMatch indexed = indexable.match(type);
        if (!indexed.hasMatch() || (maxCharacters > 0 && indexed.capturedView(3).toInt() > maxCharacters))
            continue;
        QString definition = type;
        if (!collation.isEmpty()) {
            if (!Dialect::isQuotableName(charset) || !Dialect::isQuotableName(collation))
                continue;
            definition += QStringLiteral(" CHARACTER SET %1 COLLATE %2").arg(charset, collation);
        }
        found.insert(name.toUpper(), { name, definition + QStringLiteral(" NULL") });
    }
    for (const QString& c : wanted) {
        if (const auto it = found.constFind(c.toUpper()); it != found.constEnd())
            out << *it;
    }
    return out;
}

// The tested columns of the table whose type an index can hold, with their
// definitions; none but on the current visits.
QList<CarriedColumn> mySqlCarriedColumns(const QSqlDatabase& db, const QString& table, const QStringList& columns)
{
    return mySqlColumnDefinitions(db, table, tabTestedColumns(table, columns));
}

QStringList carriedNames(const QList<CarriedColumn>& carried)
{
    QStringList out;
    for (const CarriedColumn& c : carried)
        out << c.name;
    return out;
}

// ", `A`, `B`" of the names, each after the prefix ("NEW.", an alias).
QString carriedList(const QStringList& carried, const QString& prefix = QString())
{
    QString out;
    for (const QString& c : carried)
        out += QStringLiteral(", ") + prefix + Dialect::mysql().quoteIdentifier(c);
    return out;
}

// The signatures of the visits whose ID_Visit the condition over w names,
// made again from their words (after a write of some of their words).
QString mySqlSignaturesAgain(const QString& words, const QString& idCondition)
{
    const QStringList sums = mySqlSignaturesOf(QStringLiteral("WORD"), QString());
    return QStringLiteral("UPDATE %1 JOIN (SELECT ID_Visit, %2 zz_s1, %3 zz_s2 FROM %1 WHERE %4 GROUP BY ID_Visit) zz_s "
                          "USING (ID_Visit) SET %1.SIG1 = zz_s.zz_s1, %1.SIG2 = zz_s.zz_s2")
        .arg(words, sums[0], sums[1], idCondition);
}

// The same for one visit, NEW's, in a trigger: its words' signatures read
// into the trigger's variables zz_s1 and zz_s2 and written to its words, each
// statement a range of the words table's key. (The join of the words with
// their own sums is planned afresh at every row, and on a words table of few
// rows the plan reads all of its rows, every row of an update of many.)
QString mySqlSignaturesOfNewAgain(const QString& words)
{
    const QStringList sums = mySqlSignaturesOf(QStringLiteral("WORD"), QString());
    return QStringLiteral("SELECT %2, %3 INTO zz_s1, zz_s2 FROM %1 WHERE ID_Visit = NEW.ID_Visit; "
                          "UPDATE %1 SET SIG1 = zz_s1, SIG2 = zz_s2 WHERE ID_Visit = NEW.ID_Visit;")
        .arg(words, sums[0], sums[1]);
}

// What the update trigger of a signed table holds and an older one lacked.
const QString kMySqlRowSignatures = QStringLiteral("INTO zz_s1, zz_s2");

// INSERT of the word starts of the values of NEW into the words table:
// position 1 and every position after a blank, each with the value's text
// from there (its first kMySqlWordLength characters). A column whose
// seedCondition (an SQL condition over OLD and NEW, %1 the column) fails is
// left out. With signed (only with no seedCondition: the signatures need all
// of the visit's words at once), the rows get the visit's signatures. The
// rows carry NEW's values of the carried columns.
QString mySqlInsertWords(const QString& words, const QStringList& columns, const QString& charset,
                         const QString& collation, const QString& seedCondition, bool signed_,
                         const QStringList& carried)
{
    const Dialect& d = Dialect::mysql();
    QStringList seeds;
    for (const QString& c : columns) {
        QString seed = QStringLiteral("SELECT %1, %2, 1").arg(d.literal(c), mySqlWordText(QStringLiteral("NEW.") + d.quoteIdentifier(c), charset, collation));
        if (!seedCondition.isEmpty())
            seed += QStringLiteral(" FROM DUAL WHERE ") + seedCondition.arg(d.quoteIdentifier(c));
        seeds << seed;
    }
    return QStringLiteral("INSERT INTO %1 (ID_Visit, COL, POS, WORD%4%6) WITH RECURSIVE zz_v (COL, VAL, POS) AS (%2 "
                          "UNION ALL SELECT COL, VAL, LOCATE(' ', VAL, POS) + 1 FROM zz_v WHERE LOCATE(' ', VAL, POS) > 0) "
                          "SELECT NEW.ID_Visit, COL, POS, SUBSTRING(VAL, POS, %3)%5%7 FROM zz_v WHERE POS <= CHAR_LENGTH(VAL);")
        .arg(words, seeds.join(QStringLiteral(" UNION ALL ")))
        .arg(kMySqlWordLength)
        .arg(signed_ ? QStringLiteral(", SIG1, SIG2") : QString(),
             signed_ ? QStringLiteral(", ")
                     + mySqlSignaturesOf(QStringLiteral("SUBSTRING(VAL, POS, 3)"), QStringLiteral(" OVER ()")).join(QStringLiteral(", "))
                            : QString(),
             carriedList(carried), carriedList(carried, QStringLiteral("NEW.")));
}

// The kinds of start a word has in the starts table, as a join of a text
// (a word start's) to the lengths of its starts (zz_k.zz_len): its first
// kMySqlStartLength characters when it has that many, and its first
// kMySqlDigitStartLength too when those are digits (under the collation:
// every character it takes for a digit). Each start is LEFT(text,
// zz_k.zz_len).
QString mySqlStartKinds(const QString& text)
{
    QStringList digits;
    for (int i = 1; i <= kMySqlDigitStartLength; ++i)
        digits << QStringLiteral("SUBSTRING(%1, %2, 1) BETWEEN '0' AND '9'").arg(text).arg(i);
    return QStringLiteral(" JOIN (SELECT %2 zz_len UNION ALL SELECT %3) zz_k ON CHAR_LENGTH(%1) >= zz_k.zz_len "
                          "AND (zz_k.zz_len = %2 OR (%4))")
        .arg(text)
        .arg(kMySqlStartLength)
        .arg(kMySqlDigitStartLength)
        .arg(digits.join(QStringLiteral(" AND ")));
}

QString mySqlKindStart(const QString& text) { return QStringLiteral("LEFT(%1, zz_k.zz_len)").arg(text); }

// The same for the visits of each start (the starts table): a row per
// start (mySqlStartKinds) of NEW's word starts, with the visit's signatures
// of all its starts. Made from NEW's values, as its words are, not read
// back from the words table: a read there would lock the words of the
// visits after it until this write ends.
QString mySqlInsertStarts(const QString& starts, const QStringList& columns, const QString& charset, const QString& collation)
{
    const Dialect& d = Dialect::mysql();
    QStringList seeds;
    for (const QString& c : columns)
        seeds << QStringLiteral("SELECT %1, %2, 1").arg(d.literal(c), mySqlWordText(QStringLiteral("NEW.") + d.quoteIdentifier(c), charset, collation));
    return QStringLiteral("INSERT INTO %1 (START, ID_Visit, SIG1, SIG2) WITH RECURSIVE zz_v (COL, VAL, POS) AS (%2 "
                          "UNION ALL SELECT COL, VAL, LOCATE(' ', VAL, POS) + 1 FROM zz_v WHERE LOCATE(' ', VAL, POS) > 0) "
                          "SELECT DISTINCT %4, NEW.ID_Visit, zz_t.zz_s1, zz_t.zz_s2 FROM (SELECT SUBSTRING(VAL, POS, %3) zz_word, "
                          "%6 FROM zz_v WHERE POS <= CHAR_LENGTH(VAL)) zz_t%5 "
                          "ON DUPLICATE KEY UPDATE SIG1 = VALUES(SIG1), SIG2 = VALUES(SIG2);")
        .arg(starts, seeds.join(QStringLiteral(" UNION ALL ")))
        .arg(kMySqlWordLength)
        .arg(mySqlKindStart(QStringLiteral("zz_t.zz_word")), mySqlStartKinds(QStringLiteral("zz_t.zz_word")),
             mySqlSignaturesOf(QStringLiteral("SUBSTRING(VAL, POS, 3)"), QStringLiteral(" OVER ()")).join(QStringLiteral(" zz_s1, "))
             + QStringLiteral(" zz_s2"));
}

// The visits of a fill statement, so that each holds few words at once.
constexpr int kMySqlFillVisits = 20000;

// The same for rows of a table: insert is the statement's start ("INSERT
// INTO words"), rows the rows' source ("table WHERE ..."), and rowsFirst
// common tables the source may name, each followed by a comma. With
// withSignatures the columns are all the words table has, and each row gets
// its visit's signatures. The rows carry the source's values of the carried
// columns.
QString mySqlWordsOfRows(const QString& insert, const QString& rowsFirst, const QString& rows, const QStringList& columns,
                         const QString& charset, const QString& collation, bool withSignatures,
                         const QStringList& carried)
{
    const Dialect& d = Dialect::mysql();
    const QString carriedColumns = carriedList(carried);
    QStringList seeds;
    for (const QString& c : columns) {
        seeds << QStringLiteral("SELECT ID_Visit, %1, %2, 1%4 FROM %3")
                     .arg(d.literal(c), mySqlWordText(d.quoteIdentifier(c), charset, collation), rows, carriedColumns);
    }
    return QStringLiteral("%1 (ID_Visit, COL, POS, WORD%5%7) WITH RECURSIVE %2zz_v (ID, COL, VAL, POS%7) AS (%3 "
                          "UNION ALL SELECT ID, COL, VAL, LOCATE(' ', VAL, POS) + 1%7 FROM zz_v WHERE LOCATE(' ', VAL, POS) > 0) "
                          "SELECT ID, COL, POS, SUBSTRING(VAL, POS, %4)%6%7 FROM zz_v WHERE POS <= CHAR_LENGTH(VAL)")
        .arg(insert, rowsFirst, seeds.join(QStringLiteral(" UNION ALL ")))
        .arg(kMySqlWordLength)
        .arg(withSignatures ? QStringLiteral(", SIG1, SIG2") : QString(),
             withSignatures ? QStringLiteral(", ")
                     + mySqlSignaturesOf(QStringLiteral("SUBSTRING(VAL, POS, 3)"), QStringLiteral(" OVER (PARTITION BY ID)"))
                           .join(QStringLiteral(", "))
                            : QString(),
             carriedColumns);
}

// The rows of the table with ID_Visit in [?, ?).
QString mySqlFillWords(const QString& table, const QString& words, const QStringList& columns, const QString& charset,
                       const QString& collation, bool signed_, const QStringList& carried)
{
    return mySqlWordsOfRows(QStringLiteral("INSERT IGNORE INTO ") + words, QString(),
                            Dialect::mysql().quoteIdentifier(table) + QStringLiteral(" WHERE ID_Visit >= :from AND ID_Visit < :to"),
                            columns, charset, collation, signed_, carried);
}

// The user variable that, naming a visit table, makes the table's update
// trigger leave the words of a row whose ID_Visit stays to the writer
// (VisitUpdateKeepingWords).
const QString kMySqlWordsKept = QStringLiteral("@zz_words_kept_by_writer");

QString mySqlTableCollation(const QSqlDatabase& db, const QString& table, QString* charset)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT t.TABLE_COLLATION, c.CHARACTER_SET_NAME FROM information_schema.TABLES t "
                             "JOIN information_schema.COLLATIONS c ON c.COLLATION_NAME = t.TABLE_COLLATION "
                             "WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = ?"));
    q.addBindValue(table);
    if (!q.exec() || !q.next())
        return QString();
    *charset = q.value(1).toString();
    return q.value(0).toString();
}

// The words table's comment: its form and the columns its triggers read, or
// empty without a words table; with its collation and character set when
// asked for.
QString mySqlWordsComment(const QSqlDatabase& db, const QString& table, QString* collation = nullptr,
                          QString* charset = nullptr)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT t.TABLE_COMMENT, t.TABLE_COLLATION, c.CHARACTER_SET_NAME FROM information_schema.TABLES t "
                             "LEFT JOIN information_schema.COLLATIONS c ON c.COLLATION_NAME = t.TABLE_COLLATION "
                             "WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = ?"));
    q.addBindValue(wordsTableName(table));
    if (!q.exec() || !q.next())
        return QString();
    if (collation)
        *collation = q.value(1).toString();
    if (charset)
        *charset = q.value(2).toString();
    return q.value(0).toString();
}

// What a words table's comment says after its columns when its rows carry
// columns of the visit (and which).
const QString kMySqlCarrying = QStringLiteral("; carrying ");

// The words table's comment, which says which form it has.
QString mySqlWordsCommentOf(const QStringList& columns, bool signed_, const QStringList& carried = {})
{
    return (signed_ ? QStringLiteral("signed words of ") : QStringLiteral("words of ")) + columns.join(u',')
        + (carried.isEmpty() ? QString() : kMySqlCarrying + carried.join(u','));
}

// Runs the fill statements (each prepared with :from and :to, named by
// what it fills) over the table's visits a range of kMySqlFillVisits keys at
// a time, each statement in its own transaction; the rows of the table done
// are told after each range.
bool fillByVisitRanges(const QSqlDatabase& db, const QString& table, const QList<std::pair<QSqlQuery*, QString>>& fills,
                       QString* error, const IndexProgress& progress)
{
    const QString t = Dialect::mysql().quoteIdentifier(table);
    QSqlQuery range(db);
    if (!range.exec(QStringLiteral("SELECT MIN(ID_Visit), MAX(ID_Visit), COUNT(*) FROM %1").arg(t)) || !range.next())
        return fail(error, table, range);
    const qint64 last = range.value(1).toLongLong();
    const qint64 total = range.value(2).toLongLong();
    QSqlQuery rangeRows(db);
    if (progress
        && !rangeRows.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_Visit >= ? AND ID_Visit < ?").arg(t)))
        return fail(error, table, rangeRows);
    qint64 done = 0;
    if (progress)
        progress(table, 0, total);
    for (qint64 from = range.value(0).toLongLong(); !range.value(0).isNull() && from <= last; from += kMySqlFillVisits) {
        for (const auto& [fill, name] : fills) {
            fill->bindValue(QStringLiteral(":from"), from);
            fill->bindValue(QStringLiteral(":to"), from + kMySqlFillVisits);
            if (!fill->exec())
                return fail(error, name, *fill);
        }
        if (!progress)
            continue;
        rangeRows.addBindValue(from);
        rangeRows.addBindValue(from + kMySqlFillVisits);
        if (!rangeRows.exec() || !rangeRows.next())
            return fail(error, table, rangeRows);
        // Rows written meanwhile count too, never beyond the table.
        done = qMin(total, done + rangeRows.value(0).toLongLong());
        rangeRows.finish();
        progress(table, done, total);
    }
    return true;
}

// --- the visits of each start of three characters -------------------------------
//
// The earlier and archived visits (signed, carrying no columns) also keep
// "<table>_starts": a row per visit and each first three characters of its
// word starts (under the collation: "Eva" and "eva" are one row), with the
// visit's signatures, its key (START, ID_Visit). Where LIKE takes a start as
// beginning with a word of three characters or more, the start's first three
// characters are the word's, one by one under the collation: so the visits
// of the word's first three characters hold every visit of the word. Being
// one row per visit, the engine joins that list to the visit rows as a plain
// join, in the order of the key, and stops at the list's page: where the
// words of a search meet often the first screenful comes after a few hundred
// of its rows, instead of after every visit of the rarest word gathered from
// the word index; where they never meet the signatures pass over the rest.
// The words are checked on the visit rows. Kept from the words table by its
// triggers; its comment names the words table once it is complete.

QString startsTableName(const QString& table) { return table + QStringLiteral("_starts"); }
const QString kMySqlStartsOf = QStringLiteral("starts of ");

bool mySqlStartsWanted(bool signed_, const QStringList& carried) { return signed_ && carried.isEmpty(); }

// The starts of the visits whose words the condition over the words table
// (alias zz_w) names, written or given their visit's signatures anew: each
// once (the dates of a visit share their starts), so that the starts' own
// triggers fire once per start.
QString mySqlStartsOfWords(const QString& starts, const QString& words, const QString& wordCondition)
{
    return QStringLiteral("INSERT INTO %1 (START, ID_Visit, SIG1, SIG2) SELECT DISTINCT %3, zz_w.ID_Visit, zz_w.SIG1, "
                          "zz_w.SIG2 FROM %2 zz_w%4 WHERE %5 "
                          "ON DUPLICATE KEY UPDATE SIG1 = VALUES(SIG1), SIG2 = VALUES(SIG2)")
        .arg(starts, words, mySqlKindStart(QStringLiteral("zz_w.WORD")), mySqlStartKinds(QStringLiteral("zz_w.WORD")),
             wordCondition);
}

// The starts of the words the condition names removed (before the words
// themselves go): each a lookup of the starts' key.
QString mySqlStartsGone(const QString& starts, const QString& words, const QString& wordCondition)
{
    return QStringLiteral("DELETE zz_s FROM %2 zz_w%4 JOIN %1 zz_s ON zz_s.START = %3 AND zz_s.ID_Visit = zz_w.ID_Visit "
                          "WHERE %5")
        .arg(starts, words, mySqlKindStart(QStringLiteral("zz_w.WORD")), mySqlStartKinds(QStringLiteral("zz_w.WORD")),
             wordCondition);
}

// The starts table's comment once it is complete; that of the form before
// the starts of the words that begin with a digit (olderForm).
QString mySqlStartsCommentOf(const QString& table, bool olderForm = false)
{
    return kMySqlStartsOf + wordsTableName(table)
        + (olderForm ? QString() : QStringLiteral(", digits by %1").arg(kMySqlDigitStartLength));
}

// The comment of a table of the database; empty without the table.
QString mySqlTableComment(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// The comment of the table's starts table; empty without one (or one not
// filled yet).
QString mySqlStartsComment(const QSqlDatabase& db, const QString& table)
{
    return mySqlTableComment(db, startsTableName(table));
}

// --- the starts of each block of visits ----------------------------------------
//
// Beside the starts table, "<table>_startblocks" keeps for each start and
// block of kMySqlBlockVisits consecutive visit keys which visits of the
// block have it: a bit per visit in B0..B7 (64 visits each), the row key
// (START, BLOCK). The starts of two words meet in a block where their
// rows' bits do: a search of words that never meet reads a row per block
// of each word's start (a few dozen pages) instead of the rarer start's
// whole list of visits, and looks at the visits of the blocks where they
// meet alone, through the starts table's index by start and block. A visit
// key k is in block (k + 2^31) DIV 512 (never negative), at bit k & 63 of
// word (k & 511) >> 6. Kept from the starts table by its own triggers, so
// that everything that writes the starts (the words' triggers, the writers
// that keep the words themselves) keeps the blocks too; its comment names
// the starts table once it is complete.

QString startBlocksTableName(const QString& table) { return table + QStringLiteral("_startblocks"); }
const QString kMySqlBlocksOf = QStringLiteral("blocks of ");

// The starts table's column of its visit's block and the index by start and block.
const QString kMySqlBlockColumn = QStringLiteral("BLK INT AS ((ID_Visit + 2147483648) DIV 512) VIRTUAL");
const QString kMySqlBlockIndex = QStringLiteral("IDX_BLOCK");

// The blocks table's comment once it is complete.
QString mySqlStartBlocksCommentOf(const QString& table) { return kMySqlBlocksOf + startsTableName(table); }

// The values of a row of the blocks table with the visit's bit alone, in
// SQL: its start, its block, then B0..B7 (the bit in one of them).
QStringList mySqlBlockRow(const QString& start, const QString& key)
{
    QStringList out { start, QStringLiteral("(%1 + 2147483648) DIV %2").arg(key).arg(kMySqlBlockVisits) };
    for (int word = 0; word < kMySqlBlockWords; ++word)
        out << QStringLiteral("(((%1 & %2) >> 6 = %3) << (%1 & 63))").arg(key).arg(kMySqlBlockVisits - 1).arg(word);
    return out;
}

QString mySqlBlockColumnList()
{
    QStringList out { QStringLiteral("START"), QStringLiteral("BLOCK") };
    for (int word = 0; word < kMySqlBlockWords; ++word)
        out << QStringLiteral("B%1").arg(word);
    return out.join(QStringLiteral(", "));
}

// "ON DUPLICATE KEY UPDATE" of the blocks table: the bits written are added.
QString mySqlBlockBitsAdded()
{
    QStringList out;
    for (int word = 0; word < kMySqlBlockWords; ++word)
        out << QStringLiteral("B%1 = B%1 | VALUES(B%1)").arg(word);
    return QStringLiteral(" ON DUPLICATE KEY UPDATE ") + out.join(QStringLiteral(", "));
}

// The triggers of the starts table that keep the blocks: a start written
// sets its visit's bit, one removed clears it (a visit has each start once).
QStringList mySqlStartBlocksTriggers(const QString& table, bool replacing)
{
    const Dialect& d = Dialect::mysql();
    const QString s = d.quoteIdentifier(startsTableName(table));
    const QString b = d.quoteIdentifier(startBlocksTableName(table));
    const QString trigger = QStringLiteral("CREATE %1TRIGGER %2 AFTER %3 ON %4 FOR EACH ROW ")
                                .arg(replacing ? QStringLiteral("OR REPLACE ") : QString());
    const QStringList added = mySqlBlockRow(QStringLiteral("NEW.START"), QStringLiteral("NEW.ID_Visit"));
    const QStringList gone = mySqlBlockRow(QStringLiteral("OLD.START"), QStringLiteral("OLD.ID_Visit"));
    QStringList cleared;
    for (int word = 0; word < kMySqlBlockWords; ++word)
        cleared << QStringLiteral("B%1 = B%1 & ~%2").arg(word).arg(gone.at(2 + word));
    return {
        trigger.arg(d.quoteIdentifier(startsTableName(table) + QStringLiteral("_ai")), QStringLiteral("INSERT"), s)
            + QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(b, mySqlBlockColumnList(), added.join(QStringLiteral(", ")))
            + mySqlBlockBitsAdded(),
        trigger.arg(d.quoteIdentifier(startsTableName(table) + QStringLiteral("_ad")), QStringLiteral("DELETE"), s)
            + QStringLiteral("UPDATE %1 SET %2 WHERE START = %3 AND BLOCK = %4")
                  .arg(b, cleared.join(QStringLiteral(", ")), gone.at(0), gone.at(1)),
    };
}

// The blocks of the table's starts made (or made again) from its words:
// the starts table's column and index of blocks where they are missing
// (the index built while the table stays writable), the blocks table and
// the starts' triggers that keep it from then on, then the table filled a
// range of visits at a time (bits set twice, by a trigger and by the fill,
// are the same bits), and marked complete.
bool makeMySqlStartBlocks(const QSqlDatabase& db, const QString& table, const QString& charset, const QString& collation,
                          QString* error, const IndexProgress& progress)
{
    const Dialect& d = Dialect::mysql();
    const QString s = d.quoteIdentifier(startsTableName(table));
    const QString b = d.quoteIdentifier(startBlocksTableName(table));
    const QString w = d.quoteIdentifier(wordsTableName(table));
    QStringList statements = {
        QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2").arg(s, kMySqlBlockColumn),
        QStringLiteral("ALTER TABLE %1 ADD INDEX IF NOT EXISTS %2 (START, BLK), ALGORITHM=INPLACE, LOCK=NONE")
            .arg(s, d.quoteIdentifier(kMySqlBlockIndex)),
        QStringLiteral("DROP TABLE IF EXISTS %1").arg(b),
    };
    QStringList bits;
    for (int word = 0; word < kMySqlBlockWords; ++word)
        bits << QStringLiteral("B%1 BIGINT UNSIGNED NOT NULL DEFAULT 0, ").arg(word);
    statements << QStringLiteral("CREATE TABLE %1 (START VARCHAR(%2) NOT NULL, BLOCK INT NOT NULL, %3PRIMARY KEY (START, BLOCK)) "
                                 "ENGINE=InnoDB DEFAULT CHARSET=%4 COLLATE=%5")
                      .arg(b)
                      .arg(kMySqlDigitStartLength)
                      .arg(bits.join(QString()), charset, collation);
    statements << mySqlStartBlocksTriggers(table, true);
    for (const QString& sql : std::as_const(statements)) {
        if (!run(db, sql, error))
            return false;
    }
    QStringList row = mySqlBlockRow(mySqlKindStart(QStringLiteral("zz_w.WORD")), QStringLiteral("zz_w.ID_Visit"));
    for (int word = 0; word < kMySqlBlockWords; ++word)
        row[2 + word] = QStringLiteral("BIT_OR(%1)").arg(row.at(2 + word));
    QSqlQuery fill(db);
    if (!fill.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 zz_w%5 WHERE zz_w.ID_Visit >= :from "
                                     "AND zz_w.ID_Visit < :to GROUP BY %6, %7")
                          .arg(b, mySqlBlockColumnList(), row.join(QStringLiteral(", ")), w,
                               mySqlStartKinds(QStringLiteral("zz_w.WORD")), row.at(0), row.at(1))
                      + mySqlBlockBitsAdded()))
        return fail(error, startBlocksTableName(table), fill);
    if (!fillByVisitRanges(db, table, { { &fill, startBlocksTableName(table) } }, error, progress))
        return false;
    return run(db, QStringLiteral("ALTER TABLE %1 COMMENT = %2").arg(b, d.literal(mySqlStartBlocksCommentOf(table))), error);
}

int mySqlTriggerCount(const QSqlDatabase& db, const QString& table, bool signed_, bool starts)
{
    QSqlQuery q(db);
    // An update trigger from before writers kept the words, or (signed)
    // from before it wrote a row's signatures by the row's key, is made anew;
    // so is each one that does not keep the starts where they are kept.
    // The table named, the server reads its triggers alone, not those of
    // every table of every database it holds (tens of milliseconds each
    // time on a server of a few databases).
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = DATABASE() "
                             "AND EVENT_OBJECT_TABLE = ? AND TRIGGER_SCHEMA = DATABASE() "
                             "AND TRIGGER_NAME IN (?, ?, ?) AND (TRIGGER_NAME <> ? OR ACTION_STATEMENT LIKE ?) "
                             "AND ACTION_STATEMENT LIKE ?"));
    q.addBindValue(table);
    for (const char* suffix : { "_ai", "_ad", "_au" })
        q.addBindValue(wordsTableName(table) + QLatin1String(suffix));
    q.addBindValue(wordsTableName(table) + QLatin1String("_au"));
    q.addBindValue(QStringLiteral("%") + kMySqlWordsKept + QStringLiteral("%")
                   + (signed_ ? kMySqlRowSignatures + QStringLiteral("%") : QString()));
    q.addBindValue(starts ? QStringLiteral("%") + Dialect::mysql().quoteIdentifier(startsTableName(table)) + QStringLiteral("%")
                          : QStringLiteral("%"));
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// The starts table filled from the words table, a range of visits at a
// time, each in its own transaction (the triggers keep the visits written
// meanwhile), told as the table's own indexes are, and marked complete.
bool fillMySqlStarts(const QSqlDatabase& db, const QString& table, QString* error, const IndexProgress& progress)
{
    const Dialect& d = Dialect::mysql();
    const QString words = d.quoteIdentifier(wordsTableName(table));
    const QString starts = d.quoteIdentifier(startsTableName(table));
    QSqlQuery fill(db);
    if (!fill.prepare(mySqlStartsOfWords(starts, words, QStringLiteral("zz_w.ID_Visit >= :from AND zz_w.ID_Visit < :to"))))
        return fail(error, startsTableName(table), fill);
    if (!fillByVisitRanges(db, table, { { &fill, startsTableName(table) } }, error, progress))
        return false;
    return run(db, QStringLiteral("ALTER TABLE %1 COMMENT = %2").arg(starts, d.literal(mySqlStartsCommentOf(table))), error);
}

// The starts of the words that begin with a digit added to a starts table
// of the form before them: the start columns of it and of its blocks made
// as long as those starts (at once where the engine can: the rows stay as
// they are), the words' triggers that write them replacing the older ones
// in one statement each, then those starts filled from the words a range
// of visits at a time (the starts' own triggers set their bits in the
// blocks), and the table marked complete. Blocks that were not complete
// are made afresh after.
bool addMySqlDigitStarts(const QSqlDatabase& db, const QString& table, const QStringList& triggers, bool blocksKept,
                         const QString& charset, const QString& collation, QString* error, const IndexProgress& progress)
{
    const Dialect& d = Dialect::mysql();
    const QString s = d.quoteIdentifier(startsTableName(table));
    const QString w = d.quoteIdentifier(wordsTableName(table));
    for (const QString& name : { startBlocksTableName(table), startsTableName(table) }) {
        const QString sql = QStringLiteral("ALTER TABLE IF EXISTS %1 MODIFY START VARCHAR(%2) NOT NULL")
                                .arg(d.quoteIdentifier(name))
                                .arg(kMySqlDigitStartLength);
        if (!run(db, sql + QStringLiteral(", ALGORITHM=INSTANT"), nullptr) && !run(db, sql, error))
            return false;
    }
    for (const QString& sql : triggers) {
        if (!run(db, sql, error))
            return false;
    }
    QSqlQuery fill(db);
    if (!fill.prepare(mySqlStartsOfWords(s, w, QStringLiteral("zz_w.ID_Visit >= :from AND zz_w.ID_Visit < :to AND zz_k.zz_len = %1")
                                                   .arg(kMySqlDigitStartLength))))
        return fail(error, startsTableName(table), fill);
    if (!fillByVisitRanges(db, table, { { &fill, startsTableName(table) } }, error, progress)
        || !run(db, QStringLiteral("ALTER TABLE %1 COMMENT = %2").arg(s, d.literal(mySqlStartsCommentOf(table))), error))
        return false;
    return blocksKept || makeMySqlStartBlocks(db, table, charset, collation, error, IndexProgress());
}

// The words table of a MariaDB visit table: a row per word start of every
// column (ID_Visit, column, position, the text from there), under the
// table's collation, so that "text from a word start LIKE 'word%'" is the
// column's own "LIKE 'word%' OR LIKE '% word%'"; kept by triggers.
bool ensureMySqlWords(const QSqlDatabase& db, const QString& table, const QStringList& columns, QString* error,
                      const IndexProgress& progress)
{
    QStringList wordColumns;
    const QStringList technical = TechnicalVisitColumns().split(u'\t', Qt::SkipEmptyParts);
    for (const QString& c : columns) {
        if (!containsName(technical, c))
            wordColumns << c;
    }
    // A words table there is has the visit table's collation: one question
    // tells its form and whether it is the one wanted.
    QString collation, charset;
    const QString kept = mySqlWordsComment(db, table, &collation, &charset);
    const QList<CarriedColumn> carriedColumns = mySqlCarriedColumns(db, table, columns);
    const QStringList carried = carriedNames(carriedColumns);
    const bool keptSigned = mySqlSignedTable(table, collation);
    const bool wordsKept = !kept.isEmpty() && kept == mySqlWordsCommentOf(wordColumns, keptSigned, carried);
    const bool startsWanted = mySqlStartsWanted(keptSigned, carried);
    const bool startsKept = wordsKept && mySqlTriggerCount(db, table, keptSigned, startsWanted) == 3
        && (!startsWanted || mySqlStartsComment(db, table) == mySqlStartsCommentOf(table));
    const bool blocksKept = !startsWanted
        || mySqlTableComment(db, startBlocksTableName(table)) == mySqlStartBlocksCommentOf(table);
    if (startsKept && blocksKept)
        return true;
    // Starts of the wanted form without their blocks (a database of the
    // form before them) keep their words and starts: the blocks alone are
    // made, from the words.
    if (startsKept && startsWanted)
        return makeMySqlStartBlocks(db, table, charset, collation, error, progress);
    // Words of the wanted form whose triggers are of that form too, but for
    // the starts (a database of the form before them), keep their words:
    // the starts alone are made, from the words.
    const bool startsOnly = wordsKept && startsWanted && mySqlTriggerCount(db, table, keptSigned, false) == 3;
    // Starts of the form before the digits' own (and their triggers) keep
    // their rows: the digits' starts alone are added.
    const bool digitStartsOnly = startsOnly && mySqlTriggerCount(db, table, keptSigned, true) == 3
        && mySqlStartsComment(db, table) == mySqlStartsCommentOf(table, true);
    if (!startsOnly)
        collation = mySqlTableCollation(db, table, &charset);
    const bool signed_ = mySqlSignedTable(table, collation);
    const QString comment = mySqlWordsCommentOf(wordColumns, signed_, carried);
    if (collation.isEmpty() || !Dialect::isQuotableName(collation) || !Dialect::isQuotableName(charset)) {
        if (error)
            *error = QStringLiteral("%1: no collation").arg(table);
        return false;
    }
    const Dialect& d = Dialect::mysql();
    const QString t = d.quoteIdentifier(table);
    const QString w = d.quoteIdentifier(wordsTableName(table));
    const QString changed = QStringLiteral("NOT (BINARY OLD.%1 <=> BINARY NEW.%1)");
    QStringList changedWords;
    for (const QString& c : wordColumns)
        changedWords << QStringLiteral("(COL = %1 AND ").arg(d.literal(c)) + changed.arg(d.quoteIdentifier(c)) + u')';
    const QString insertAll = mySqlInsertWords(w, wordColumns, charset, collation, QString(), signed_, carried);
    const QString deleteAll = QStringLiteral("DELETE FROM %1 WHERE ID_Visit = OLD.ID_Visit;").arg(w);
    // The words of the changed columns written, a signed visit's signatures
    // are made again from all of its words.
    QStringList anyChanged;
    for (const QString& c : wordColumns)
        anyChanged << changed.arg(d.quoteIdentifier(c));
    const QString signaturesAgain = signed_ ? QStringLiteral("IF %1 THEN %2 END IF;")
                                                  .arg(anyChanged.join(QStringLiteral(" OR ")), mySqlSignaturesOfNewAgain(w))
                                            : QString();
    // The carried values written to all of the visit's words when one
    // changed, also while a writer keeps the words (its own rows of words
    // carry them from the visit rows).
    QStringList carriedChanged, carriedSet;
    for (const QString& c : carried) {
        carriedChanged << changed.arg(d.quoteIdentifier(c));
        carriedSet << QStringLiteral("%1 = NEW.%1").arg(d.quoteIdentifier(c));
    }
    const QString carriedAgain = carried.isEmpty()
        ? QString()
        : QStringLiteral(" IF %1 THEN UPDATE %2 SET %3 WHERE ID_Visit = NEW.ID_Visit; END IF;")
              .arg(carriedChanged.join(QStringLiteral(" OR ")), w, carriedSet.join(QStringLiteral(", ")));
    // The starts follow the words: those of a visit's old words go before
    // the words do, those of its words written come from them (with their
    // signatures).
    const bool starts = mySqlStartsWanted(signed_, carried);
    const QString s = d.quoteIdentifier(startsTableName(table));
    const QString startsGone = starts ? mySqlStartsGone(s, w, QStringLiteral("zz_w.ID_Visit = OLD.ID_Visit")) + u';' : QString();
    // A visit's starts written by an insert (or a change of its key) come
    // from its values; those of a change of its words from the words
    // (whose rows of the visit the change holds already).
    const QString startsOfNew = starts ? mySqlInsertStarts(s, wordColumns, charset, collation) : QString();
    const QString startsWritten = starts ? mySqlStartsOfWords(s, w, QStringLiteral("zz_w.ID_Visit = NEW.ID_Visit")) + u';' : QString();
    auto ifWordsChanged = [&](const QString& sql) {
        return sql.isEmpty() ? QString() : QStringLiteral("IF %1 THEN %2 END IF; ").arg(anyChanged.join(QStringLiteral(" OR ")), sql);
    };
    const QString update = QStringLiteral("BEGIN %9IF NOT (OLD.ID_Visit <=> NEW.ID_Visit) THEN %1 %2 ELSE IF NOT (%6 <=> %7) THEN "
                                          "%11DELETE FROM %3 WHERE ID_Visit = OLD.ID_Visit AND (%4); %5 %8 %12END IF;%10 END IF; END")
                               .arg(startsGone + deleteAll, insertAll + startsOfNew, w, changedWords.join(QStringLiteral(" OR ")),
                                    mySqlInsertWords(w, wordColumns, charset, collation, changed, false, carried),
                                    kMySqlWordsKept, d.literal(table), signaturesAgain,
                                    signed_ ? QStringLiteral("DECLARE zz_s1, zz_s2 BIGINT UNSIGNED; ") : QString())
                               .arg(carriedAgain, ifWordsChanged(startsGone), ifWordsChanged(startsWritten));
    // Made anew in one statement each where the words stay, so that no
    // write goes without them meanwhile.
    const QString trigger = QStringLiteral("CREATE %5TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW %4");
    const QString replacing = startsOnly ? QStringLiteral("OR REPLACE ") : QString();
    const QStringList triggers = {
        trigger.arg(d.quoteIdentifier(wordsTableName(table) + "_ai"), QStringLiteral("INSERT"), t,
                    QStringLiteral("BEGIN %1 %2 END").arg(insertAll, startsOfNew), replacing),
        trigger.arg(d.quoteIdentifier(wordsTableName(table) + "_ad"), QStringLiteral("DELETE"), t,
                    starts ? QStringLiteral("BEGIN %1 %2 END").arg(startsGone, deleteAll) : deleteAll.chopped(1), replacing),
        trigger.arg(d.quoteIdentifier(wordsTableName(table) + "_au"), QStringLiteral("UPDATE"), t, update, replacing),
    };
    // No comment yet: searches read the words alone until it is filled.
    const QString createStarts
        = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (START VARCHAR(%2) NOT NULL, ID_Visit INT NOT NULL, "
                         "SIG1 BIGINT UNSIGNED NOT NULL, SIG2 BIGINT UNSIGNED NOT NULL, PRIMARY KEY (START, ID_Visit)) "
                         "ENGINE=InnoDB DEFAULT CHARSET=%3 COLLATE=%4")
              .arg(s)
              .arg(kMySqlDigitStartLength)
              .arg(charset, collation);
    if (digitStartsOnly)
        return addMySqlDigitStarts(db, table, triggers, blocksKept, charset, collation, error, progress);
    if (startsOnly) {
        for (const QString& sql : QStringList { createStarts } + triggers) {
            if (!run(db, sql, error))
                return false;
        }
        // The rows were told done with the starts: the blocks follow untold.
        return fillMySqlStarts(db, table, error, progress)
            && makeMySqlStartBlocks(db, table, charset, collation, error, IndexProgress());
    }
    QString carriedDefinitions;
    for (const CarriedColumn& c : carriedColumns)
        carriedDefinitions += d.quoteIdentifier(c.name) + u' ' + c.definition + QStringLiteral(", ");
    QStringList statements = dropWords(d, table);
    statements << QStringLiteral("DROP TABLE IF EXISTS %1").arg(s)
               << QStringLiteral("DROP TABLE IF EXISTS %1").arg(d.quoteIdentifier(startBlocksTableName(table)));
    // No comment yet: searches leave it alone until it is filled.
    // A row a writer leaves without its visit's signatures has every
    // bit: it is looked at, never passed over.
    statements << QStringLiteral("CREATE TABLE %1 (ID_Visit INT NOT NULL, COL VARCHAR(64) NOT NULL, POS INT NOT NULL, "
                                 "WORD VARCHAR(%2) NOT NULL, %5%6PRIMARY KEY (ID_Visit, COL, POS)) "
                                 "ENGINE=InnoDB DEFAULT CHARSET=%3 COLLATE=%4")
                      .arg(w)
                      .arg(kMySqlWordLength)
                      .arg(charset, collation,
                           signed_ ? QStringLiteral("SIG1 BIGINT UNSIGNED NOT NULL DEFAULT 18446744073709551615, "
                                                    "SIG2 BIGINT UNSIGNED NOT NULL DEFAULT 18446744073709551615, ")
                                   : QString(),
                           carriedDefinitions);
    if (starts)
        statements << createStarts;
    // The triggers first: a row written while the table fills is in
    // it once (the fill ignores the words there are).
    statements << triggers;
    for (const QString& sql : statements) {
        if (!run(db, sql, error))
            return false;
    }
    // Filled a range of visits at a time, in its own transaction each, the
    // range's starts from its words just written; the rows of the table
    // done are told after each range.
    QSqlQuery fill(db);
    if (!fill.prepare(mySqlFillWords(table, w, wordColumns, charset, collation, signed_, carried)))
        return fail(error, table, fill);
    QList<std::pair<QSqlQuery*, QString>> fills { { &fill, table } };
    QSqlQuery fillStarts(db);
    if (starts) {
        if (!fillStarts.prepare(mySqlStartsOfWords(s, w, QStringLiteral("zz_w.ID_Visit >= :from AND zz_w.ID_Visit < :to"))))
            return fail(error, startsTableName(table), fillStarts);
        fills.append({ &fillStarts, startsTableName(table) });
    }
    if (!fillByVisitRanges(db, table, fills, error, progress))
        return false;
    // The index of the words is built once they are all there (sorted, not
    // row by row); the comment makes the table one that searches read. The
    // signatures and the carried columns are in it, so that a word's range
    // is checked against them without reading a row.
    if (!run(db, QStringLiteral("ALTER TABLE %1 ADD KEY %2 (WORD, COL%4%5), COMMENT = %3")
                     .arg(w, d.quoteIdentifier(QStringLiteral("IDX_WORD")), d.literal(comment),
                          signed_ ? QStringLiteral(", SIG1, SIG2") : QString(), carriedList(carried)),
             error))
        return false;
    // The blocks of the starts last, untold: the rows were told done with the words.
    return !starts
        || (run(db, QStringLiteral("ALTER TABLE %1 COMMENT = %2").arg(s, d.literal(mySqlStartsCommentOf(table))), error)
            && makeMySqlStartBlocks(db, table, charset, collation, error, IndexProgress()));
}

// The columns of a searched column's key index on MariaDB. The current
// visits' indexes also hold the columns the tabs test (tabTestedColumns): a
// name searched on "Dagens" that finds few of today's visits reads none of
// the others. The row key comes second, so that the index gives the rows
// of one name in the order the column's index alone gave them (its entries
// end with the row key).
QStringList mySqlKeyColumns(const QString& table, const QStringList& columns, const QString& column)
{
    QStringList out { column };
    if (!sameName(table, kVisitTables.first()) || !containsName(columns, kRowKey))
        return out;
    return out << kRowKey << tabTestedColumns(table, columns);
}

bool ensureMySql(const QSqlDatabase& db, const QString& table, QString* error, const IndexProgress& progress)
{
    const QStringList columns = columnsOf(db, table);
    // Looked up first: an opening that finds them sends no statement that
    // changes the schema.
    QHash<QString, QStringList> indexColumns; // by upper-case index name, in index order
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                             "AND TABLE_NAME = ? ORDER BY INDEX_NAME, SEQ_IN_INDEX"));
    q.addBindValue(table);
    if (q.exec()) {
        while (q.next())
            indexColumns[q.value(0).toString().toUpper()] << q.value(1).toString();
    }
    const Dialect& d = Dialect::mysql();
    // The statement that gives the table the index of the columns: made
    // where it is missing, else replaced in one statement, so that the
    // columns are never without an index.
    auto indexStatement = [&](const QString& name, const QStringList& indexed) {
        QStringList quoted;
        for (const QString& c : indexed)
            quoted << d.quoteIdentifier(c);
        return QString(indexColumns.contains(name) ? QStringLiteral("ALTER TABLE %2 DROP INDEX %1, ADD INDEX %1 (%3)")
                                                   : QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)"))
            .arg(d.quoteIdentifier(name), d.quoteIdentifier(table), quoted.join(QStringLiteral(", ")));
    };
    for (const QString& column : SearchKeyColumns()) {
        if (!containsName(columns, column))
            continue;
        const QString name = QStringLiteral("IDX_KEY_") + column.toUpper();
        const QStringList wanted = mySqlKeyColumns(table, columns, column);
        const QStringList has = indexColumns.value(name);
        const bool same = has.size() == wanted.size()
            && std::equal(has.cbegin(), has.cend(), wanted.cbegin(), [](const QString& a, const QString& b) { return sameName(a, b); });
        if (same || run(db, indexStatement(name, wanted), nullptr))
            continue;
        // A tested column no index can hold (a TEXT column, say) leaves the
        // name its own index: the older one stays as it was (the statement
        // changed nothing), a missing one is made of the column alone.
        if (has.isEmpty() && !run(db, indexStatement(name, { column }), error))
            return false;
    }
    const QStringList days = dayColumns(table, columns);
    for (const QString& column : days) {
        const QString name = QStringLiteral("IDX_KEY_DAY_") + column.toUpper();
        if (!indexColumns.contains(name) && !run(db, indexStatement(name, { column }), error))
            return false;
    }
    // The bookings whose period holds a day: the range of their ends from
    // the day on, each one's start tested in the same index, so that no
    // visit row is read for the many bookings still to come.
    if (days.size() == int(std::size(kDayColumns)) && !indexColumns.contains(kPeriodIndex)
        && !run(db, indexStatement(kPeriodIndex, { days.at(3), days.at(2) }), error))
        return false;
    // As on SQLite: an index on the visitor number where the table has none.
    if (containsName(columns, kVisitorNumber) && !indexColumns.contains(QStringLiteral("IDX_ID"))
        && !indexColumns.contains(QStringLiteral("IDX_KEY_ID"))) {
        if (!run(db, indexStatement(QStringLiteral("IDX_KEY_ID"), { kVisitorNumber }), error))
            return false;
    }
    if (columns.isEmpty() || !containsName(columns, kRowKey))
        return true;
    return ensureMySqlWords(db, table, columns, error, progress);
}


// --- MariaDB's recipient words -------------------------------------------------
//
// The register has no key of its own (its ids may repeat), so on MariaDB it
// gets one at an opening: kRecipientRowKey, an invisible auto-increment
// column (a "select *" and the lists of its columns never show it) with a
// unique index. "Mottag_words" holds the word starts of the picker's fields
// per row of that key, as the visits' words do (a row per start: the text
// from there, its first kMySqlWordLength characters, blanks made plain), and
// "Mottag_words_counts" how many recipients have a word beginning with each
// text of up to kRecipientCountedLength characters, and how many have the
// sort column's value beginning with it, so that a short typed word, which
// begins the words of many recipients, is counted without reading them.
// Both are kept by the register's triggers. Each row of the words also
// holds its recipient's signature: a bit for the first character of each of
// its word starts (by a hash of its weight), so that the rows of a typed
// word pass over the recipients that lack the first character of another
// word before that word is looked up among their words. And each row
// carries its recipient's values of the picker's fields, joined after a
// blank each (VALS, NULL where they are longer than kRecipientValuesLength
// characters), in the word index after the word: "VALS LIKE '% word%'" is
// the LIKE terms of a word over all the fields at once, so that the rows of
// the rarest typed word test every other word in the index instead of
// looking it up among their recipient's words row by row. (A word with a
// character LIKE takes as a blank might run across two fields there: such a
// word is still looked up among the words.) Each row also carries its
// recipient's value of the sort column, as a column of the register's own
// type, character set and collation, last in the word index: the matches
// are sorted and counted there, and only the page of them shown is read
// from the register.
//
// A text's key there is its characters' collation weights one by one
// (WEIGHT_STRING of each, in hex, between dots): under a collation whose
// LIKE compares a character with a character, "start LIKE 'word%'" holds
// exactly when the first characters of the start have the word's key. The
// engine's LIKE compares some characters by their code points alone (the
// ideographs, whose weights begin with 0xFB, and the characters beyond the
// first plane, all weighed 0xFFFD), so that a text with one of those has no
// key (NULL) and such a word is counted by its rows.

const QString kRecipientRowKey = QStringLiteral("ID_Row");
constexpr int kRecipientCountedLength = 6;
// The characters of the joined values a row of the words carries (its word
// index's key stays within the engine's 3072 bytes at four bytes each).
constexpr int kRecipientValuesLength = 500;
// The characters of a sort column the words carry (with the values the
// word index's key stays within those bytes).
constexpr int kRecipientSortCharacters = 200;

QString recipientCountsTable() { return wordsTableName(kRecipients) + QStringLiteral("_counts"); }


// The key of the first `length` characters of text (SQL expressions; text
// of the words table's collation), NULL where one of them is weighed by
// its code point.
QString recipientPrefixKey(const QString& text, const QString& length)
{
    QString out;
    for (int i = 1; i <= kRecipientCountedLength; ++i) {
        const QString weight = QStringLiteral("WEIGHT_STRING(SUBSTRING(%1, %2, 1))").arg(text).arg(i);
        const QString hex = QStringLiteral("IF(LEFT(%1, 1) = X'FB' OR %1 = X'FFFD', NULL, HEX(%1))").arg(weight);
        out += i == 1 ? hex : QStringLiteral(", IF(%1 >= %2, CONCAT('.', %3), '')").arg(length).arg(i).arg(hex);
    }
    return QStringLiteral("CONCAT(%1)").arg(out);
}

// The prefix keys of the words of the rows the condition over the words
// table (alias zz_s) names, each with whether it begins the sort column's
// value (zz_f) and its row (ID_Row): a select.
QString recipientPrefixesOf(const QString& words, const QString& rowCondition, int sortColumn)
{
    QStringList lengths;
    for (int n = 1; n <= kRecipientCountedLength; ++n)
        lengths << QStringLiteral("SELECT %1 zz_n").arg(n);
    return QStringLiteral("SELECT zz_s.ID_Row, %1 zz_k, (zz_s.COL = %2 AND zz_s.POS = 1) zz_f FROM %3 zz_s "
                          "JOIN (%4) zz_l ON CHAR_LENGTH(zz_s.WORD) >= zz_l.zz_n WHERE %5")
        .arg(recipientPrefixKey(QStringLiteral("zz_s.WORD"), QStringLiteral("zz_l.zz_n")))
        .arg(sortColumn)
        .arg(words, lengths.join(QStringLiteral(" UNION ALL ")), rowCondition);
}

// The counts of a row's prefixes raised (+) or lowered (-) by one, after its
// words were written or before they are removed.
QString recipientCountsChange(const QString& words, const QString& counts, const QString& row, int sortColumn, bool raise)
{
    const QString prefixes = QStringLiteral("SELECT zz_k, MAX(zz_f) zz_f FROM (%1) zz_p WHERE zz_k IS NOT NULL GROUP BY zz_k")
                                 .arg(recipientPrefixesOf(words, QStringLiteral("zz_s.ID_Row = ") + row, sortColumn));
    if (raise)
        return QStringLiteral("INSERT INTO %1 (PREFIX, N, N_FIRST) SELECT zz_k, 1, zz_f FROM (%2) zz_d "
                              "ON DUPLICATE KEY UPDATE N = N + 1, N_FIRST = N_FIRST + VALUES(N_FIRST);")
            .arg(counts, prefixes);
    return QStringLiteral("UPDATE %1 zz_c JOIN (%2) zz_d ON zz_c.PREFIX = zz_d.zz_k "
                          "SET zz_c.N = zz_c.N - 1, zz_c.N_FIRST = zz_c.N_FIRST - zz_d.zz_f;")
        .arg(counts, prefixes);
}

// The seeds of the word starts of the picker's columns, "SELECT row key,
// column, text, 1" each: of NEW in a trigger (from empty), or of the rows of
// a table (from "FROM Mottag ..."); key is the row key's expression there.
// COL is the column's place among the columns, from 1.
QString recipientWordSeeds(const QString& key, const QString& prefix, const QString& from, const QStringList& columns,
                           const QString& charset, const QString& collation)
{
    const Dialect& d = Dialect::mysql();
    QStringList seeds;
    for (int i = 0; i < columns.size(); ++i) {
        seeds << QStringLiteral("SELECT %1, %2, %3, 1%4")
                     .arg(key)
                     .arg(i + 1)
                     .arg(mySqlWordText(prefix + d.quoteIdentifier(columns[i]), charset, collation),
                          from.isEmpty() ? QString() : u' ' + from);
    }
    return seeds.join(QStringLiteral(" UNION ALL "));
}

// The register's sort columns that the words carry, with their definitions
// (none that an index with the values could not hold).
QList<CarriedColumn> recipientCarriedSort(const QSqlDatabase& db, const QStringList& names)
{
    return mySqlColumnDefinitions(db, kRecipients, names, kRecipientSortCharacters);
}

// The recipient's values of the picker's columns joined, each after a
// blank, as text of the words table's collation (prefix: "NEW." or a
// table's alias and "."), NULL where that is longer than the words keep.
QString recipientValues(const QString& prefix, const QStringList& columns, const QString& charset, const QString& collation)
{
    const Dialect& d = Dialect::mysql();
    QStringList values;
    for (const QString& column : columns)
        values << QStringLiteral("CAST(%1%2 AS CHAR)").arg(prefix, d.quoteIdentifier(column));
    const QString joined
        = QStringLiteral("CONVERT(CONCAT_WS(' ', '', %1) USING %2) COLLATE %3").arg(values.join(QStringLiteral(", ")), charset, collation);
    return QStringLiteral("IF(CHAR_LENGTH(%1) <= %2, %1, NULL)").arg(joined).arg(kRecipientValuesLength);
}

// The word starts of NEW's picker columns written to the words table in a
// trigger (insert: the statement's start, "INSERT INTO words"), with the
// carried columns' values.
QString recipientWordsInsert(const QString& insert, const QStringList& columns, const QString& charset, const QString& collation,
                             const QStringList& carried)
{
    return QStringLiteral("%1 (ID_Row, COL, POS, WORD, VALS%5) WITH RECURSIVE zz_v (ID, COL, VAL, POS) AS (%2 "
                          "UNION ALL SELECT ID, COL, VAL, LOCATE(' ', VAL, POS) + 1 FROM zz_v WHERE LOCATE(' ', VAL, POS) > 0) "
                          "SELECT ID, COL, POS, SUBSTRING(VAL, POS, %3), %4%6 FROM zz_v WHERE POS <= CHAR_LENGTH(VAL)")
        .arg(insert,
             recipientWordSeeds(QStringLiteral("NEW.") + Dialect::mysql().quoteIdentifier(kRecipientRowKey), QStringLiteral("NEW."),
                                QString(), columns, charset, collation))
        .arg(kMySqlWordLength)
        .arg(recipientValues(QStringLiteral("NEW."), columns, charset, collation), carriedList(carried),
             carriedList(carried, QStringLiteral("NEW.")));
}

// The words table's comment: its form, the picker's columns and the carried
// columns with their definitions (a sort column changed since gives another
// comment, and the words are made again).
QString recipientWordsComment(const QStringList& columns, const QList<CarriedColumn>& carried = {})
{
    QStringList named;
    for (const CarriedColumn& c : carried)
        named << c.name + u' ' + c.definition;
    return QStringLiteral("recipient words, signatures, values and sort values of ") + columns.join(u',')
        + (named.isEmpty() ? QString() : kMySqlCarrying + named.join(u','));
}

// The signature bit of a text's first character, in SQL (text of the words
// table's collation).
QString recipientSignatureBit(const QString& text)
{
    return QStringLiteral("(1 << (CRC32(WEIGHT_STRING(LEFT(%1, 1))) & 63))").arg(text);
}

// The signature of the row written again on every one of its words.
QString recipientSignatureAgain(const QString& words, const QString& row)
{
    return QStringLiteral("SELECT BIT_OR(%2) INTO zz_s FROM %1 WHERE ID_Row = %3; UPDATE %1 SET SIG = zz_s WHERE ID_Row = %3;")
        .arg(words, recipientSignatureBit(QStringLiteral("WORD")), row);
}

// The register's row key: an auto-increment column of its own (true), made
// where it is missing; false where the register has a column of that name
// that is not one.
bool ensureRecipientRowKey(const QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                             "AND TABLE_NAME = ? AND COLUMN_NAME = ?"));
    q.addBindValue(kRecipients);
    q.addBindValue(kRecipientRowKey);
    if (!q.exec())
        return fail(error, kRecipients, q);
    if (q.next())
        return q.value(0).toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
    const Dialect& d = Dialect::mysql();
    return run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2 INT NOT NULL AUTO_INCREMENT INVISIBLE, "
                                  "ADD UNIQUE KEY IF NOT EXISTS %3 (%2)")
                       .arg(d.quoteIdentifier(kRecipients), d.quoteIdentifier(kRecipientRowKey),
                            d.quoteIdentifier(QStringLiteral("IDX_ROW"))),
               error);
}

// The user variable that, set, makes the register's insert and delete
// triggers leave the words to the writer: a bulk write of its own session
// (RecipientWriteKeepingWords), which writes the words of its rows after it
// in a few statements. The update trigger keeps the words always.
const QString kRecipientWordsByWriter = QStringLiteral("@zz_recipient_words_by_writer");

// The rows of the counts table that mark a bulk write whose rows may still
// lack their words: "writing <connection>", N the first row key it may have
// written. Their key is no prefix key (those are hex digits and dots). The
// writer holds a named lock of the same name while it writes, which the
// server lets go when its connection ends: a mark without its lock is that
// of a writer that stopped before it wrote its words.
const QString kRecipientWritingMark = QStringLiteral("writing ");
QString recipientWritingLock(const QString& mark)
{
    return QStringLiteral("CONCAT('zz ', MD5(DATABASE()), ' ', %1)").arg(mark);
}

int recipientTriggerCount(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // Triggers from before a writer could keep the words are made anew.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = DATABASE() "
                             "AND EVENT_OBJECT_TABLE = ? AND TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME IN (?, ?, ?) "
                             "AND (TRIGGER_NAME = ? OR ACTION_STATEMENT LIKE ?)"));
    q.addBindValue(kRecipients);
    for (const char* suffix : { "_ai", "_ad", "_au" })
        q.addBindValue(wordsTableName(kRecipients) + QLatin1String(suffix));
    q.addBindValue(wordsTableName(kRecipients) + QLatin1String("_au"));
    q.addBindValue(QStringLiteral("%") + kRecipientWordsByWriter + QStringLiteral("%"));
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// What the register's words are read and written with.
struct RecipientWordsForm {
    QStringList columns;
    QString charset, collation;
    int sortColumn = 0; // the sort column's place among the columns (0: none)
    QList<CarriedColumn> carried; // the register's columns each row carries
};

// The form of words that carry the named columns.
RecipientWordsForm recipientWordsForm(const QSqlDatabase& db, const QStringList& columns, const QStringList& carried)
{
    RecipientWordsForm form;
    form.collation = mySqlTableCollation(db, kRecipients, &form.charset);
    if (form.collation.isEmpty() || !Dialect::isQuotableName(form.collation) || !Dialect::isQuotableName(form.charset))
        return form;
    form.carried = recipientCarriedSort(db, carried);
    if (form.carried.size() != carried.size())
        return form; // a carried column the register no longer has as it was
    form.columns = columns;
    const QStringList sorted = recipientSortColumns(columns);
    form.sortColumn = sorted.isEmpty() ? 0 : int(columns.indexOf(sorted.first())) + 1;
    return form;
}

// The keys of the first 1 to kRecipientCountedLength characters of a text
// at once (an SQL expression over a text of the words table's collation):
// the characters' keys between dots as recipientPrefixKey makes them, but
// 'X' for one weighed by its code point. The key of the first n characters
// is the text before the n-th dot, where that has no 'X' (else it has none).
QString recipientWordKeys(const QString& text)
{
    QStringList parts;
    for (int i = 1; i <= kRecipientCountedLength; ++i) {
        const QString weight = QStringLiteral("WEIGHT_STRING(SUBSTRING(%1, %2, 1))").arg(text).arg(i);
        parts << QStringLiteral("IF(CHAR_LENGTH(%1) >= %2, IF(LEFT(%3, 1) = X'FB' OR %3 = X'FFFD', 'X', HEX(%3)), NULL)")
                     .arg(text)
                     .arg(i)
                     .arg(weight);
    }
    return QStringLiteral("CONCAT_WS('.', %1)").arg(parts.join(QStringLiteral(", ")));
}

// The statements that write the words of the register's rows from the row
// key `from` on that have none (a bulk write's rows), with their
// signatures, and raise the counts by them. The words are made once, into
// a table of the session with each one's keys, which the words table and
// the counts are then written from: every figure is raised by exactly the
// words written, and no row is written twice (a signature written to the
// words afterwards would move each in the word index).
QStringList recipientWordsOfRowsFrom(const RecipientWordsForm& form, qint64 from)
{
    const Dialect& d = Dialect::mysql();
    const QString t = d.quoteIdentifier(kRecipients);
    const QString w = d.quoteIdentifier(wordsTableName(kRecipients));
    const QString c = d.quoteIdentifier(recipientCountsTable());
    const QString n = QStringLiteral("zz_recipient_words_new");
    const QString v = QStringLiteral("zz_recipient_values_new");
    const QString key = d.quoteIdentifier(kRecipientRowKey);
    const QString rows = QStringLiteral("FROM %1 zz_m WHERE zz_m.%2 >= %3 AND NOT EXISTS (SELECT 1 FROM %4 zz_e "
                                        "WHERE zz_e.ID_Row = zz_m.%2)")
                             .arg(t, key)
                             .arg(from)
                             .arg(w);
    const QString seeds
        = recipientWordSeeds(QStringLiteral("zz_m.") + key, QStringLiteral("zz_m."), rows, form.columns, form.charset, form.collation);
    const QString word = QStringLiteral("SUBSTRING(VAL, POS, %1)").arg(kMySqlWordLength);
    QStringList lengths;
    for (int l = 1; l <= kRecipientCountedLength; ++l)
        lengths << QStringLiteral("SELECT %1 zz_n").arg(l);
    const QStringList carried = carriedNames(form.carried);
    QString carriedDefinitions;
    for (const CarriedColumn& c : form.carried)
        carriedDefinitions += QStringLiteral(", ") + d.quoteIdentifier(c.name) + u' ' + c.definition;
    return {
        QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(n),
        QStringLiteral("CREATE TEMPORARY TABLE %1 (ID_Row INT NOT NULL, COL TINYINT NOT NULL, POS INT NOT NULL, "
                       "WORD VARCHAR(%2) NOT NULL, SIG BIGINT UNSIGNED NOT NULL, K VARCHAR(%5) CHARACTER SET ascii NOT NULL, "
                       "PRIMARY KEY (ID_Row, COL, POS)) DEFAULT CHARSET=%3 COLLATE=%4")
            .arg(n)
            .arg(kMySqlWordLength)
            .arg(form.charset, form.collation)
            .arg(kRecipientCountedLength * 40),
        QStringLiteral("INSERT INTO %1 (ID_Row, COL, POS, WORD, SIG, K) WITH RECURSIVE zz_v (ID, COL, VAL, POS) AS (%2 "
                       "UNION ALL SELECT ID, COL, VAL, LOCATE(' ', VAL, POS) + 1 FROM zz_v WHERE LOCATE(' ', VAL, POS) > 0) "
                       "SELECT ID, COL, POS, %3, BIT_OR(%4) OVER (PARTITION BY ID), %5 FROM zz_v WHERE POS <= CHAR_LENGTH(VAL)")
            .arg(n, seeds, word,
                 recipientSignatureBit(QStringLiteral("SUBSTRING(VAL, POS, 1)")), recipientWordKeys(word)),
        // The joined values (and the carried ones) once per recipient,
        // carried by each of its words.
        QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(v),
        QStringLiteral("CREATE TEMPORARY TABLE %1 (ID_Row INT NOT NULL PRIMARY KEY, VALS VARCHAR(%2) NULL%5) "
                       "DEFAULT CHARSET=%3 COLLATE=%4")
            .arg(v)
            .arg(kRecipientValuesLength)
            .arg(form.charset, form.collation, carriedDefinitions),
        QStringLiteral("INSERT INTO %1 (ID_Row, VALS%6) SELECT zz_m.%2, %3%7 FROM %4 zz_m "
                       "JOIN (SELECT DISTINCT ID_Row FROM %5) zz_d ON zz_d.ID_Row = zz_m.%2")
            .arg(v, key, recipientValues(QStringLiteral("zz_m."), form.columns, form.charset, form.collation), t, n,
                 carriedList(carried), carriedList(carried, QStringLiteral("zz_m."))),
        QStringLiteral("INSERT INTO %1 (ID_Row, COL, POS, WORD, SIG, VALS%4) SELECT zz_n.ID_Row, zz_n.COL, zz_n.POS, zz_n.WORD, "
                       "zz_n.SIG, zz_v.VALS%5 FROM %2 zz_n JOIN %3 zz_v ON zz_v.ID_Row = zz_n.ID_Row")
            .arg(w, n, v, carriedList(carried), carriedList(carried, QStringLiteral("zz_v."))),
        QStringLiteral("INSERT INTO %1 (PREFIX, N, N_FIRST) SELECT zz_k, COUNT(DISTINCT ID_Row), "
                       "COUNT(DISTINCT IF(zz_f, ID_Row, NULL)) FROM (SELECT zz_s.ID_Row, SUBSTRING_INDEX(zz_s.K, '.', zz_l.zz_n) zz_k, "
                       "(zz_s.COL = %3 AND zz_s.POS = 1) zz_f FROM %2 zz_s JOIN (%4) zz_l ON CHAR_LENGTH(zz_s.WORD) >= zz_l.zz_n) zz_p "
                       "WHERE LOCATE('X', zz_k) = 0 GROUP BY zz_k "
                       "ON DUPLICATE KEY UPDATE N = N + VALUES(N), N_FIRST = N_FIRST + VALUES(N_FIRST)")
            .arg(c, n)
            .arg(form.sortColumn)
            .arg(lengths.join(QStringLiteral(" UNION ALL "))),
        QStringLiteral("DROP TEMPORARY TABLE %1").arg(v),
        QStringLiteral("DROP TEMPORARY TABLE %1").arg(n),
    };
}

// The statements that make the words and counts afresh from every row of
// the register. (The marks of bulk writes stay: a row of one that is still
// writing may come after it.)
QStringList recipientWordsRefill(const RecipientWordsForm& form)
{
    const Dialect& d = Dialect::mysql();
    return QStringList { QStringLiteral("DELETE FROM %1").arg(d.quoteIdentifier(wordsTableName(kRecipients))),
                         QStringLiteral("DELETE FROM %1 WHERE PREFIX NOT LIKE %2")
                             .arg(d.quoteIdentifier(recipientCountsTable()), d.literal(kRecipientWritingMark + u'%')) }
        + recipientWordsOfRowsFrom(form, 0);
}

// The marks of bulk writes that stopped before they wrote their words, and
// the first row key of theirs (-1 with none; -2 when they cannot be read).
struct StaleRecipientMarks {
    QStringList marks;
    qint64 from = -1;
};
StaleRecipientMarks staleRecipientMarks(const QSqlDatabase& db, QString* error)
{
    StaleRecipientMarks out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT PREFIX, N FROM %1 WHERE PREFIX LIKE ? AND IS_USED_LOCK(%2) IS NULL")
                  .arg(Dialect::mysql().quoteIdentifier(recipientCountsTable()), recipientWritingLock(QStringLiteral("PREFIX"))));
    q.addBindValue(kRecipientWritingMark + u'%');
    if (!q.exec()) {
        fail(error, recipientCountsTable(), q);
        out.from = -2;
        return out;
    }
    while (q.next()) {
        out.marks << q.value(0).toString();
        const qint64 n = q.value(1).toLongLong();
        out.from = out.from < 0 ? n : std::min(out.from, n);
    }
    return out;
}

// The statements run and the marks removed, in one transaction (a
// savepoint within the caller's).
bool recipientWordsWritten(const QSqlDatabase& db, const QStringList& statements, const QStringList& marks, QString* error)
{
    SqlTransaction transaction(db, true);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error().text();
        return false;
    }
    for (const QString& sql : statements) {
        if (!run(db, sql, error))
            return false; // rolled back
    }
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM %1 WHERE PREFIX = ?").arg(Dialect::mysql().quoteIdentifier(recipientCountsTable())));
    for (const QString& mark : marks) {
        remove.addBindValue(mark);
        if (!remove.exec())
            return fail(error, recipientCountsTable(), remove);
    }
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error().text();
        return false;
    }
    return true;
}

// The words of the rows from the row key `from` on that lack them written,
// and the marks removed.
bool recipientWordsFrom(const QSqlDatabase& db, const RecipientWordsForm& form, qint64 from, const QStringList& marks,
                        QString* error)
{
    return recipientWordsWritten(db, recipientWordsOfRowsFrom(form, from), marks, error);
}

// The words and counts made afresh from every row of the register, after a
// bulk write that deleted rows (whose words its session left), and the
// marks removed.
bool recipientWordsAfresh(const QSqlDatabase& db, const RecipientWordsForm& form, const QStringList& marks, QString* error)
{
    return recipientWordsWritten(db, recipientWordsRefill(form), marks, error);
}

// The words (carrying those columns) of the rows of bulk writes that
// stopped before they wrote them.
bool healRecipientWords(const QSqlDatabase& db, const QStringList& columns, const QStringList& carried, QString* error)
{
    const StaleRecipientMarks stale = staleRecipientMarks(db, error);
    if (stale.from == -2)
        return false;
    if (stale.marks.isEmpty())
        return true;
    const RecipientWordsForm form = recipientWordsForm(db, columns, carried);
    if (form.columns.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: no collation").arg(kRecipients);
        return false;
    }
    // A mark from the first row key on is one of a write that deleted rows.
    return stale.from <= 0 ? recipientWordsAfresh(db, form, stale.marks, error)
                           : recipientWordsFrom(db, form, stale.from, stale.marks, error);
}


bool ensureMySqlRecipients(const QSqlDatabase& db, QString* error)
{
    const QStringList columns = recipientWordColumns(columnsOf(db, kRecipients));
    if (columns.size() != RecipientPickerColumns().size())
        return true; // no such table here, or not every searched field: the picker scans
    if (!ensureRecipientRowKey(db, error))
        return false;
    const Dialect& d = Dialect::mysql();
    const QString t = d.quoteIdentifier(kRecipients);
    QStringList indexes;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                 "AND TABLE_NAME = ?"));
        q.addBindValue(kRecipients);
        if (q.exec()) {
            while (q.next())
                indexes << q.value(0).toString();
        }
    }
    const QStringList sorted = recipientSortColumns(columns);
    for (const QString& column : sorted) {
        if (!containsName(indexes, MySqlRecipientSortIndex(column))
            && !run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                            .arg(d.quoteIdentifier(MySqlRecipientSortIndex(column)), t, d.quoteIdentifier(column)),
                    error))
            return false;
    }
    const QList<CarriedColumn> carried = recipientCarriedSort(db, sorted);
    const QStringList carriedColumns = carriedNames(carried);
    const QString comment = recipientWordsComment(columns, carried);
    if (mySqlWordsComment(db, kRecipients) == comment && recipientTriggerCount(db) == 3)
        return healRecipientWords(db, columns, carriedColumns, error);
    QString charset;
    const QString collation = mySqlTableCollation(db, kRecipients, &charset);
    if (collation.isEmpty() || !Dialect::isQuotableName(collation) || !Dialect::isQuotableName(charset)) {
        if (error)
            *error = QStringLiteral("%1: no collation").arg(kRecipients);
        return false;
    }
    const QString w = d.quoteIdentifier(wordsTableName(kRecipients));
    const QString c = d.quoteIdentifier(recipientCountsTable());
    // The sort column's place among the columns (0: none, no row's word is counted as its value's start).
    const int sortColumn = sorted.isEmpty() ? 0 : int(columns.indexOf(sorted.first())) + 1;
    const QString key = d.quoteIdentifier(kRecipientRowKey);
    const QString insertNew
        = recipientWordsInsert(QStringLiteral("INSERT INTO ") + w, columns, charset, collation, carriedColumns)
        + QStringLiteral("; ") + recipientSignatureAgain(w, QStringLiteral("NEW.") + key)
        + recipientCountsChange(w, c, QStringLiteral("NEW.") + key, sortColumn, true);
    const QString deleteOld = recipientCountsChange(w, c, QStringLiteral("OLD.") + key, sortColumn, false)
        + QStringLiteral(" DELETE FROM %1 WHERE ID_Row = OLD.%2;").arg(w, key);
    QStringList changed { QStringLiteral("NOT (OLD.%1 <=> NEW.%1)").arg(key) };
    for (const QString& column : columns)
        changed << QStringLiteral("NOT (BINARY OLD.%1 <=> BINARY NEW.%1)").arg(d.quoteIdentifier(column));
    const QString trigger
        = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW BEGIN DECLARE zz_s BIGINT UNSIGNED; %4 END");
    const QString unlessWriterKeeps = QStringLiteral("IF %1 IS NULL THEN %2 END IF;").arg(kRecipientWordsByWriter);
    QString carriedDefinitions;
    for (const CarriedColumn& carriedColumn : carried)
        carriedDefinitions += d.quoteIdentifier(carriedColumn.name) + u' ' + carriedColumn.definition + QStringLiteral(", ");
    QStringList statements = dropWords(d, kRecipients);
    statements << QStringLiteral("DROP TABLE IF EXISTS %1").arg(c)
               << QStringLiteral("CREATE TABLE %1 (ID_Row INT NOT NULL, COL TINYINT NOT NULL, POS INT NOT NULL, "
                                 "WORD VARCHAR(%2) NOT NULL, SIG BIGINT UNSIGNED NOT NULL DEFAULT 18446744073709551615, "
                                 "VALS VARCHAR(%5) NULL, %6PRIMARY KEY (ID_Row, COL, POS)) ENGINE=InnoDB ROW_FORMAT=DYNAMIC "
                                 "DEFAULT CHARSET=%3 COLLATE=%4")
                      .arg(w)
                      .arg(kMySqlWordLength)
                      .arg(charset, collation)
                      .arg(kRecipientValuesLength)
                      .arg(carriedDefinitions)
               << QStringLiteral("CREATE TABLE %1 (PREFIX VARCHAR(%2) CHARACTER SET ascii COLLATE ascii_bin NOT NULL "
                                 "PRIMARY KEY, N INT NOT NULL, N_FIRST INT NOT NULL) ENGINE=InnoDB")
                      .arg(c)
                      .arg(kRecipientCountedLength * 40)
               << trigger.arg(d.quoteIdentifier(wordsTableName(kRecipients) + "_ai"), QStringLiteral("INSERT"), t,
                              unlessWriterKeeps.arg(insertNew))
               << trigger.arg(d.quoteIdentifier(wordsTableName(kRecipients) + "_ad"), QStringLiteral("DELETE"), t,
                              unlessWriterKeeps.arg(deleteOld))
               << trigger.arg(d.quoteIdentifier(wordsTableName(kRecipients) + "_au"), QStringLiteral("UPDATE"), t,
                              QStringLiteral("IF %1 THEN %2 %3 END IF;")
                                  .arg(changed.join(QStringLiteral(" OR ")), deleteOld, insertNew));
    for (const QString& sql : std::as_const(statements)) {
        if (!run(db, sql, error))
            return false;
    }
    // Filled in one transaction, the counts from the words: the fill reads
    // (and so locks) every row of the register, a row written meanwhile by
    // another connection waits for it; one written before it, whose trigger
    // wrote its words and counts, is left to the counts counted afresh here.
    if (!runInOneTransaction(db, recipientWordsRefill(recipientWordsForm(db, columns, carriedColumns)), error))
        return false;
    // The word index (with the signatures and the values, which a range of
    // it is checked against, and the sort values it is sorted by) is built
    // once the words are there; the comment makes the words ones the picker reads.
    return run(db, QStringLiteral("ALTER TABLE %1 ADD KEY %2 (WORD, SIG, VALS%3), COMMENT = %4")
                       .arg(w, d.quoteIdentifier(QStringLiteral("IDX_WORD")), carriedList(carriedColumns), d.literal(comment)),
               error);
}

} // namespace

const QStringList& SearchKeyColumns()
{
    static const QStringList columns = { QStringLiteral("ENAMN"), QStringLiteral("FNAMN"), QStringLiteral("FORETAG") };
    return columns;
}

bool EnsureSearchIndexes(const QSqlDatabase& db, QString* error, const IndexProgress& progress)
{
    const Dialect& dialect = Dialect::of(db);
    for (const QString& table : kVisitTables) {
        bool ok = true;
        if (dialect.engine() == SqlEngine::Sqlite)
            ok = ensureSqlite(db, table, error, progress);
        else if (dialect.isMySql())
            ok = ensureMySql(db, table, error, progress);
        if (!ok)
            return false;
    }
    if (dialect.engine() == SqlEngine::Sqlite)
        return ensureSqliteRecipients(db, error, progress);
    return !dialect.isMySql() || ensureMySqlRecipients(db, error);
}

bool RebuildRecipientWords(const QSqlDatabase& db, QString* error)
{
    if (Dialect::of(db).engine() != SqlEngine::Sqlite)
        return true;
    const QString words = wordsTableName(kRecipients);
    if (!containsName(schemaNames(db, kRecipients), words))
        return true;
    const QString w = Dialect::sqlite().quoteIdentifier(words);
    if (run(db, QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(w), error))
        return true;
    // Words of other rowids would find other recipients: none is better.
    runInOneTransaction(db, dropWords(Dialect::sqlite(), kRecipients), nullptr);
    return false;
}

bool RecipientWriteKeepingWords(const QSqlDatabase& db, const std::function<bool(QString* error)>& write, QString* error,
                                bool deletesRows)
{
    if (!Dialect::of(db).isMySql())
        return write(error);
    const TableSearchIndexes indexes = SearchIndexesOf(db, kRecipients);
    if (indexes.rowKey.isEmpty() || recipientTriggerCount(db) != 3)
        return write(error); // no words, or triggers that keep them whatever the session says
    const RecipientWordsForm form = recipientWordsForm(db, indexes.wordColumns, indexes.carriedColumns);
    if (form.columns.isEmpty())
        return write(error);
    // The rows of a write that stopped before it wrote their words first.
    if (!healRecipientWords(db, indexes.wordColumns, indexes.carriedColumns, error))
        return false;
    const Dialect& d = Dialect::mysql();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1, CONCAT(%3, CONNECTION_ID()) FROM %2")
                    .arg(d.quoteIdentifier(kRecipientRowKey), d.quoteIdentifier(kRecipients), d.literal(kRecipientWritingMark)))
        || !q.next())
        return fail(error, kRecipients, q);
    // The rows the write adds come after every row there is (the key
    // counts up); a write that deletes rows has its words made afresh.
    const qint64 from = deletesRows ? 0 : q.value(0).toLongLong();
    const QString mark = q.value(1).toString();
    QSqlQuery lock(db);
    lock.prepare(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(recipientWritingLock(QStringLiteral("?"))));
    lock.addBindValue(mark);
    if (!lock.exec() || !lock.next() || lock.value(0).toInt() != 1)
        return fail(error, kRecipients, lock);
    const auto unlock = [&db, &mark]() {
        QSqlQuery release(db);
        release.prepare(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(recipientWritingLock(QStringLiteral("?"))));
        release.addBindValue(mark);
        release.exec();
    };
    QSqlQuery marking(db);
    marking.prepare(QStringLiteral("INSERT INTO %1 (PREFIX, N, N_FIRST) VALUES (?, ?, 0) ON DUPLICATE KEY UPDATE N = LEAST(N, VALUES(N))")
                        .arg(d.quoteIdentifier(recipientCountsTable())));
    marking.addBindValue(mark);
    marking.addBindValue(from);
    if (!marking.exec()) {
        unlock();
        return fail(error, recipientCountsTable(), marking);
    }
    QString why;
    if (!q.exec(QStringLiteral("SET %1 = 1").arg(kRecipientWordsByWriter))) {
        unlock();
        return fail(error, kRecipients, q);
    }
    const bool written = write(&why);
    // Always given back: a later write on the connection has its triggers again.
    const bool given = q.exec(QStringLiteral("SET %1 = NULL").arg(kRecipientWordsByWriter));
    // The rows a write that failed midway did commit need their words too.
    QString wordsWhy;
    const bool words = given
        && (from <= 0 ? recipientWordsAfresh(db, form, { mark }, &wordsWhy)
                      : recipientWordsFrom(db, form, from, { mark }, &wordsWhy));
    unlock();
    if (error)
        *error = !written ? why : !given ? q.lastError().text() : wordsWhy;
    return written && given && words;
}

bool SqliteRecipientWordsToMake(const QSqlDatabase& db)
{
    if (Dialect::of(db).engine() != SqlEngine::Sqlite)
        return false;
    const QStringList wordColumns = recipientWordColumns(columnsOf(db, kRecipients));
    return wordColumns.size() == RecipientPickerColumns().size()
        && !sqliteRecipientWordsComplete(db, schemaNames(db, kRecipients), wordColumns);
}

bool SqliteVisitWordsToMake(const QSqlDatabase& db, const QString& table)
{
    if (Dialect::of(db).engine() != SqlEngine::Sqlite || !Dialect::isQuotableName(table))
        return false;
    const QStringList columns = columnsOf(db, table);
    return containsName(columns, kRowKey)
        && !sqliteWordsComplete(db, table, schemaNames(db, table), sqliteVisitWordColumns(columns), kVisitPrefixes);
}

bool RecipientWordsLeftByWriter(const QSqlDatabase& db)
{
    return Dialect::of(db).isMySql() && !SearchIndexesOf(db, kRecipients).rowKey.isEmpty()
        && !staleRecipientMarks(db, nullptr).marks.isEmpty();
}

const QStringList& RecipientPickerColumns()
{
    static const QStringList columns = { QStringLiteral("id_mottag"), QStringLiteral("enamn"), QStringLiteral("fnamn"),
                                         QStringLiteral("comdep"), QStringLiteral("telefon") };
    return columns;
}

bool MySqlWordsOfOlderForm(const TableSearchIndexes& indexes, const QString& table)
{
    // The carried columns of an older form (or none) show in its comment
    // only; the opening compares them.
    return indexes.wordStarts
        && (indexes.signatures != mySqlSignedTable(table, indexes.collation)
            || (sameName(table, kVisitTables.first()) && indexes.carriedColumns.isEmpty())
            || (!sameName(table, kVisitTables.first()) && indexes.signatures
                && (indexes.startsTable.isEmpty() || indexes.startBlocksTable.isEmpty())));
}

bool IsSearchIndexTable(const QString& name)
{
    for (const QString& table : kVisitTables + QStringList { kRecipients }) {
        const QString words = wordsTableName(table);
        if (name.startsWith(words, Qt::CaseInsensitive)
            && (name.size() == words.size() || name.at(words.size()) == u'_'))
            return true;
        if (sameName(name, startsTableName(table)) || sameName(name, startBlocksTableName(table)))
            return true;
    }
    return false;
}

bool MySqlLikeBlankIn(const QString& text)
{
    static const QString blanks = [] {
        QString out;
        for (const char* blank : kMySqlBlanks)
            out += QString::fromUtf8(QByteArray::fromHex(blank));
        return out;
    }();
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace() || blanks.contains(c); });
}

QString MySqlRecipientSortIndex(const QString& column) { return QStringLiteral("IDX_KEY_SORT_") + column.toUpper(); }

QList<RecipientWordRows> RecipientWordRowsOf(const QSqlDatabase& db, const TableSearchIndexes& indexes,
                                             const QStringList& words)
{
    QList<RecipientWordRows> out(words.size());
    if (indexes.prefixCounts.isEmpty() || !Dialect::isQuotableName(indexes.collation) || !Dialect::isQuotableName(indexes.charset))
        return out;
    const Dialect& d = Dialect::mysql();
    QStringList selects;
    QList<qsizetype> asked;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const qsizetype length = words[i].toUcs4().size();
        if (length < 1)
            continue;
        // A word longer than the counts' texts has no key there.
        const QString key = length > kRecipientCountedLength
            ? QStringLiteral("NULL")
            : recipientPrefixKey(QStringLiteral("zz_t.zz_w"), QStringLiteral("CHAR_LENGTH(zz_t.zz_w)"));
        selects << QStringLiteral("SELECT %1 zz_i, zz_q.zz_k IS NOT NULL, COALESCE(zz_c.N, 0), COALESCE(zz_c.N_FIRST, 0), "
                                  "zz_q.zz_b FROM (SELECT %2 zz_k, %6 zz_b FROM (SELECT CONVERT(? USING %3) COLLATE %4 zz_w) zz_t) zz_q "
                                  "LEFT JOIN %5 zz_c ON zz_c.PREFIX = zz_q.zz_k")
                       .arg(asked.size())
                       .arg(key, indexes.charset, indexes.collation, d.quoteIdentifier(indexes.prefixCounts),
                            recipientSignatureBit(QStringLiteral("zz_t.zz_w")));
        asked << i;
    }
    if (asked.isEmpty())
        return out;
    QSqlQuery q(db);
    q.prepare(selects.join(QStringLiteral(" UNION ALL ")));
    for (const qsizetype i : std::as_const(asked))
        q.addBindValue(words[i]);
    if (!q.exec())
        return out;
    while (q.next()) {
        const qsizetype at = q.value(0).toLongLong();
        if (at < 0 || at >= asked.size())
            continue;
        RecipientWordRows& w = out[asked[at]];
        w.signatureBit = q.value(4).toULongLong();
        if (q.value(1).toBool()) {
            w.rows = q.value(2).toLongLong();
            w.sortValueRows = q.value(3).toLongLong();
        }
    }
    return out;
}

bool IsSearchIndexColumn(const QString& table, const QString& column)
{
    return sameName(table, kRecipients) && sameName(column, kRecipientRowKey);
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

// MariaDB: the comments of a table's words, starts and blocks tables, and
// the words table's collation and character set, in one exchange with the
// server (the statement kept prepared on the link): asked at every list
// and count, so that a change by another workstation is seen at once.
struct MySqlSearchTables {
    QString wordsComment, collation, charset, startsComment, blocksComment;
};

MySqlSearchTables mySqlSearchTables(const QSqlDatabase& db, const QString& table)
{
    MySqlSearchTables out;
    const QString words = wordsTableName(table), starts = startsTableName(table), blocks = startBlocksTableName(table);
    ReadRowsKept(SqlStatement(QStringLiteral("SELECT t.TABLE_NAME, t.TABLE_COMMENT, t.TABLE_COLLATION, c.CHARACTER_SET_NAME "
                                             "FROM information_schema.TABLES t LEFT JOIN information_schema.COLLATIONS c "
                                             "ON c.COLLATION_NAME = t.TABLE_COLLATION WHERE t.TABLE_SCHEMA = DATABASE() "
                                             "AND t.TABLE_NAME IN (?, ?, ?)"),
                              { words, starts, blocks }),
                 db, [&](const Dataset& rows) {
                     for (int r = 0; r < rows.rowCount(); ++r) {
                         const QString name = rows.valueAt(r, 0).toString();
                         if (sameName(name, words)) {
                             out.wordsComment = rows.valueAt(r, 1).toString();
                             out.collation = rows.valueAt(r, 2).toString();
                             out.charset = rows.valueAt(r, 3).toString();
                         } else if (sameName(name, starts)) {
                             out.startsComment = rows.valueAt(r, 1).toString();
                         } else if (sameName(name, blocks)) {
                             out.blocksComment = rows.valueAt(r, 1).toString();
                         }
                     }
                 });
    return out;
}

TableSearchIndexes readSearchIndexes(const QSqlDatabase& db, const QString& table)
{
    TableSearchIndexes out;
    if (!db.isOpen() || !Dialect::isQuotableName(table))
        return out;
    if (Dialect::of(db).isMySql()) {
        const MySqlSearchTables tables = mySqlSearchTables(db, table);
        const QString& collation = tables.collation;
        const QString& charset = tables.charset;
        const QString& comment = tables.wordsComment;
        if (sameName(table, kRecipients)) {
            const QString lead = recipientWordsComment({});
            if (!comment.startsWith(lead))
                return out;
            const QString named = comment.mid(lead.size());
            const qsizetype carrying = named.indexOf(kMySqlCarrying);
            const QStringList wordColumns = named.left(carrying).split(u',', Qt::SkipEmptyParts);
            // (The definitions after the names are compared at an opening,
            // which makes the words afresh for a sort column changed since.)
            if (carrying >= 0) {
                for (const QString& c : named.mid(carrying + kMySqlCarrying.size()).split(u',', Qt::SkipEmptyParts)) {
                    if (const QString name = c.section(u' ', 0, 0); Dialect::isQuotableName(name))
                        out.carriedColumns << name;
                }
            }
            out.wordsTable = wordsTableName(kRecipients);
            out.wordColumns = wordColumns;
            out.wordStarts = true;
            out.rowKey = kRecipientRowKey;
            out.prefixCounts = recipientCountsTable();
            out.collation = collation;
            out.charset = charset;
            // Made before the words (an opening gives the words their comment last).
            for (const QString& column : recipientSortColumns(out.wordColumns))
                out.sortedColumns << column;
            return out;
        }
        for (const bool signed_ : { false, true }) {
            const QString lead = mySqlWordsCommentOf({}, signed_);
            if (!comment.startsWith(lead))
                continue;
            out.wordsTable = wordsTableName(table);
            const QString named = comment.mid(lead.size());
            const qsizetype carrying = named.indexOf(kMySqlCarrying);
            out.wordColumns = named.left(carrying).split(u',', Qt::SkipEmptyParts);
            if (carrying >= 0)
                out.carriedColumns = named.mid(carrying + kMySqlCarrying.size()).split(u',', Qt::SkipEmptyParts);
            out.wordStarts = true;
            out.signatures = signed_;
            out.collation = collation;
            out.charset = charset;
        }
        if (out.wordStarts && mySqlStartsWanted(out.signatures, out.carriedColumns)
            && tables.startsComment == mySqlStartsCommentOf(table))
            out.startsTable = startsTableName(table);
        if (!out.startsTable.isEmpty() && tables.blocksComment == mySqlStartBlocksCommentOf(table))
            out.startBlocksTable = startBlocksTableName(table);
        return out;
    }
    if (Dialect::of(db).engine() != SqlEngine::Sqlite)
        return out;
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
    if (containsName(existing, sqliteTabsIndexName(table))) {
        out.tabsColumns = tabTestedColumns(table, columnsOf(db, table));
        if (!out.tabsColumns.isEmpty()) {
            out.tabsIndex = sqliteTabsIndexName(table);
            out.tabsTable = table;
        }
    }
    if (sameName(table, kRecipients)) {
        for (const QString& column : recipientSortColumns(columnsOf(db, table))) {
            if (!containsName(existing, recipientSortIndexName(column)))
                continue;
            out.sortedColumns << column;
            // The index's collation, which is the column's.
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA index_xinfo(%1)").arg(Dialect::sqlite().quoteIdentifier(recipientSortIndexName(column))))
                && q.next() && q.value(4).toString().compare(QLatin1String("SWEDISH"), Qt::CaseInsensitive) == 0)
                out.swedishSorted << column;
        }
    }
    return out;
}

QMutex searchIndexesMutex;
QHash<QString, TableSearchIndexes> searchIndexesKept; // Dialect::schemaKey + table -> its indexes

} // namespace

TableSearchIndexes SearchIndexesOf(const QSqlDatabase& db, const QString& table)
{
    TableSearchIndexes out;
    if (!db.isOpen() || !Dialect::isQuotableName(table))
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

namespace {

// The signature bits of the words a link's server made, by link, collation,
// character set and word: a word's bits are the same at every search.
QMutex signatureBitsMutex;
QHash<QString, std::pair<quint64, quint64>> signatureBitsKept;

QString signatureBitsEntry(quint64 link, const TableSearchIndexes& indexes, const QString& word)
{
    return QStringLiteral("%1\x1f%2\x1f%3\x1f").arg(link).arg(indexes.collation, indexes.charset) + word;
}

} // namespace

QList<std::pair<quint64, quint64>> SignatureBitsOf(const QSqlDatabase& db, const TableSearchIndexes& indexes,
                                                   const QStringList& words)
{
    QList<std::pair<quint64, quint64>> out(words.size(), { 0, 0 });
    if (!indexes.signatures || words.isEmpty() || !Dialect::isQuotableName(indexes.collation)
        || !Dialect::isQuotableName(indexes.charset))
        return out;
    const quint64 link = Dialect::linkSerial(db);
    // The bits as the triggers make them, each word's twice (a bound value
    // stands once in a statement), of the words whose bits are not kept.
    QStringList bits;
    QList<qsizetype> asked;
    QVariantList values;
    {
        QMutexLocker lock(&signatureBitsMutex);
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (words[i].toUcs4().size() < 3)
                continue;
            if (const auto kept = signatureBitsKept.constFind(signatureBitsEntry(link, indexes, words[i]));
                link != 0 && kept != signatureBitsKept.constEnd()) {
                out[i] = kept.value();
                continue;
            }
            const QString hash
                = mySqlStartHash(QStringLiteral("CONVERT(? USING %1) COLLATE %2").arg(indexes.charset, indexes.collation));
            bits << mySqlSignatureBit(hash, 1) << mySqlSignatureBit(hash, 2);
            asked << i;
            values << words[i] << words[i];
        }
    }
    if (asked.isEmpty())
        return out;
    // Kept prepared: the next search's words of as many are one exchange.
    ReadRowsKept(SqlStatement(QStringLiteral("SELECT ") + bits.join(QStringLiteral(", ")), values), db,
                 [&](const Dataset& rows) {
                     if (rows.rowCount() < 1)
                         return;
                     QMutexLocker lock(&signatureBitsMutex);
                     if (signatureBitsKept.size() > 10000)
                         signatureBitsKept.clear();
                     for (qsizetype k = 0; k < asked.size(); ++k) {
                         bool ok1 = false, ok2 = false;
                         const quint64 bit1 = rows.valueAt(0, int(2 * k)).toULongLong(&ok1);
                         const quint64 bit2 = rows.valueAt(0, int(2 * k + 1)).toULongLong(&ok2);
                         if (!ok1 || !ok2)
                             continue;
                         out[asked[k]] = { bit1, bit2 };
                         if (link != 0)
                             signatureBitsKept.insert(signatureBitsEntry(link, indexes, words[asked[k]]), out[asked[k]]);
                     }
                 });
    return out;
}

bool VisitUpdateKeepingWords(const QSqlDatabase& db, const QString& table, const QList<qint64>& ids,
                             const QStringList& columns, const std::function<bool(QString* error)>& update,
                             QString* error)
{
    const TableSearchIndexes indexes = SearchIndexesOf(db, table);
    QStringList kept;
    for (const QString& c : columns) {
        if (indexes.wordStarts && indexes.hasWords(c))
            kept << indexes.wordColumn(c);
    }
    QString charset;
    const QString collation = kept.isEmpty() || ids.isEmpty() ? QString() : mySqlTableCollation(db, table, &charset);
    if (collation.isEmpty() || !Dialect::isQuotableName(collation) || !Dialect::isQuotableName(charset))
        return update(error); // the trigger keeps them
    const Dialect& d = Dialect::mysql();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SET %1 = ?").arg(kMySqlWordsKept));
    q.addBindValue(table);
    if (!q.exec())
        return fail(error, table, q);
    const bool updated = update(error);
    // Always given back: a later update on the connection has its trigger again.
    if (!q.exec(QStringLiteral("SET %1 = NULL").arg(kMySqlWordsKept)))
        return fail(error, table, q);
    if (!updated)
        return false;
    const QString words = d.quoteIdentifier(wordsTableName(table));
    QStringList selected = { kRowKey };
    for (const QString& c : kept)
        selected << d.quoteIdentifier(c);
    // The words written carry the visit's carried values (read once, where
    // a carried column is also one of the words kept).
    for (const QString& c : indexes.carriedColumns) {
        if (!containsName(kept, c))
            selected << d.quoteIdentifier(c);
    }
    // The visits of each start follow the words where the table keeps them
    // (the triggers write them from the first moment the table is there).
    QString starts;
    if (mySqlStartsWanted(indexes.signatures, indexes.carriedColumns)) {
        QSqlQuery has(db);
        has.prepare(QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"));
        has.addBindValue(startsTableName(table));
        if (!has.exec())
            return fail(error, table, has);
        if (has.next())
            starts = d.quoteIdentifier(startsTableName(table));
    }
    // A batch's worth of ids to a statement: every statement is a round trip.
    constexpr qsizetype kIdsPerStatement = 5000;
    for (qsizetype at = 0; at < ids.size(); at += kIdsPerStatement) {
        const QList<qint64> part = ids.mid(at, kIdsPerStatement);
        const QString marks = QStringList(part.size(), QStringLiteral("?")).join(u',');
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM %1 WHERE COL IN (%2) AND ID_Visit IN (%3)")
                           .arg(words, QStringList(kept.size(), QStringLiteral("?")).join(u','), marks));
        for (const QString& c : kept)
            remove.addBindValue(c);
        QSqlQuery insert(db);
        insert.prepare(mySqlWordsOfRows(QStringLiteral("INSERT INTO ") + words,
                                        QStringLiteral("zz_r AS (SELECT %1 FROM %2 WHERE ID_Visit IN (%3)), ")
                                            .arg(selected.join(QStringLiteral(", ")), d.quoteIdentifier(table), marks),
                                        QStringLiteral("zz_r"), kept, charset, collation, false,
                                        indexes.carriedColumns));
        for (const qint64 id : part) {
            remove.addBindValue(id);
            insert.addBindValue(id);
        }
        if (!starts.isEmpty()) {
            // The starts of the words that go, before they go (those the
            // visit's other words also have come back below).
            QSqlQuery gone(db);
            gone.prepare(mySqlStartsGone(starts, words, QStringLiteral("zz_w.COL IN (%1) AND zz_w.ID_Visit IN (%2)")
                                                            .arg(QStringList(kept.size(), QStringLiteral("?")).join(u','), marks)));
            for (const QString& c : kept)
                gone.addBindValue(c);
            for (const qint64 id : part)
                gone.addBindValue(id);
            if (!gone.exec())
                return fail(error, table, gone);
        }
        if (!remove.exec())
            return fail(error, table, remove);
        if (!insert.exec())
            return fail(error, table, insert);
        if (indexes.signatures) {
            QSqlQuery again(db);
            again.prepare(mySqlSignaturesAgain(words, QStringLiteral("ID_Visit IN (%1)").arg(marks)));
            for (const qint64 id : part)
                again.addBindValue(id);
            if (!again.exec())
                return fail(error, table, again);
        }
        if (!starts.isEmpty()) {
            // Every start of the visits' words, with their signatures now.
            QSqlQuery written(db);
            written.prepare(mySqlStartsOfWords(starts, words, QStringLiteral("zz_w.ID_Visit IN (%1)").arg(marks)));
            for (const qint64 id : part)
                written.addBindValue(id);
            if (!written.exec())
                return fail(error, table, written);
        }
    }
    return true;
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
