#include "sqlconditions.h"

#include "dataset.h"
#include "dbmodule.h"
#include "dialect.h"
#include "sqltoolbox.h"

#include "foundation/datetext.h"
#include "foundation/swedishcollation.h"
#include "foundation/text.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

namespace {

QStringList listItems(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\t'), QLatin1Char(';'));
    return t.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool listHas(const QString& list, const QString& name)
{
    for (const QString& item : listItems(list)) {
        if (item.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isConjunction(const QString& conjunction)
{
    static const QRegularExpression words(QStringLiteral("^\\s*[A-Za-z]+(\\s+[A-Za-z]+)*\\s*$"));
    return conjunction.isEmpty() || words.match(conjunction).hasMatch();
}

QString lowerBare(const SqlStatement& statement) { return SqlText::masked(statement.text).toLower(); }

// column LIKE 'prefix%' as a range over the column's folded key, which its
// key index serves; the same rows, since the key folds exactly as the
// collation compares. Empty when the prefix gives no range.
SqlStatement keyPrefixRange(const QString& quotedColumn, const QString& prefix)
{
    const QString key = SwedishText::searchKey(prefix);
    const QString above = KeyPrefixUpperBound(key);
    if (key.isEmpty() || above.isEmpty())
        return SqlStatement();
    return SqlStatement(QStringLiteral("swedish_key(%1) >= ? AND swedish_key(%1) < ?").arg(quotedColumn), { key, above });
}


// The word-start condition over the columns as LIKE terms: the word begins
// the value or follows a blank in it.
SqlStatement wordStartTerms(const Dialect& dialect, const QStringList& quotedColumns, const QString& word)
{
    SqlStatement out;
    for (const QString& column : quotedColumns) {
        if (!out.text.isEmpty())
            out += QStringLiteral(" or ");
        out += dialect.likeCondition(column, QString(), word, QStringLiteral("%")) + QStringLiteral(" or ")
            + dialect.likeCondition(column, QStringLiteral("% "), word, QStringLiteral("%"));
    }
    return out;
}

// MariaDB's table of word starts keeps a word's first kMySqlWordLength
// characters; a longer word is found by those and checked on the row.
struct MySqlWord {
    QString start;       // what the words table is searched for
    bool longer = false; // the word is longer than that
    bool oneLetter = false;
};

MySqlWord mySqlWord(const QString& word)
{
    const QList<uint> points = word.toUcs4();
    MySqlWord out;
    out.longer = points.size() > kMySqlWordLength;
    out.oneLetter = points.size() == 1;
    out.start = out.longer ? QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), kMySqlWordLength)
                           : word;
    return out;
}

// "COL in (the columns) and WORD like 'start%'" over the words table (its
// columns named after the alias, when there is one); the WORD term alone
// when the columns are every column the table keeps words of.
SqlStatement mySqlWordMatch(const Dialect& dialect, const QStringList& columns, const QString& start,
                            const QString& alias = QString(), bool everyColumn = false)
{
    const QString of = alias.isEmpty() ? QString() : alias + u'.';
    const SqlStatement word
        = dialect.likeCondition(of + dialect.quoteIdentifier(QStringLiteral("WORD")), QString(), start, QStringLiteral("%"));
    if (everyColumn)
        return word; // the words of every column the table keeps words of are searched
    SqlStatement names;
    for (const QString& c : columns) {
        if (!names.text.isEmpty())
            names += QStringLiteral(", ");
        names += SqlStatement::value(c);
    }
    return QStringLiteral("%1%2 in (").arg(of, dialect.quoteIdentifier(QStringLiteral("COL"))) + names
        + QStringLiteral(") and ") + word;
}

// The row's own LIKE terms of the word (" and (...)"): for a word longer than
// the words table keeps, and for a word checked on the rows the others give.
SqlStatement mySqlRowCheck(const Dialect& dialect, const QStringList& columns, const QString& word)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << dialect.quoteIdentifier(c);
    return QStringLiteral(" and (") + wordStartTerms(dialect, quoted, word) + QStringLiteral(")");
}

// The starts of a word's lookup in the words table (each followed by the
// word's match and ")"): the visit row's own words by its key, or the row's
// key in the list of the word's visits.
// The hint that makes a lookup the row's own words by its key: only the row
// lookup carries it, and the lookups of the words of the visits signatures
// let through (which a count keeps: they are few).
const QLatin1StringView kRowLookupHint(" force index (PRIMARY) ");

QString mySqlRowLookup(const QString& words, const QString& key, const QString& table)
{
    return QStringLiteral("(exists (select 1 from %1%4where %1.%2 = %3.%2 and ").arg(words, key, table, kRowLookupHint);
}

QString mySqlListLookup(const QString& words, const QString& key)
{
    return QStringLiteral("(%1 in (select %1 from %2 where ").arg(key, words);
}

// The condition, where it can be tested on rows that carry the columns
// and names nothing else: its names are quoted ones among the columns, its
// bare words SQL's own, the rest values, operators and parentheses (an
// unqualified name in the lookup is the lookup table's). Empty otherwise:
// the visit rows alone test it.
SqlStatement carriedOver(const SqlStatement& c, const QStringList& columns)
{
    if (c.isEmpty() || c.isRefused() || columns.isEmpty())
        return SqlStatement();
    static const QStringList keywords = { QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
                                          QStringLiteral("like"), QStringLiteral("is"), QStringLiteral("null") };
    const QString bare = SqlText::masked(c.text);
    for (qsizetype i = 0; i < bare.size();) {
        const QChar ch = bare.at(i);
        if (ch == u'[' || ch == u'`' || ch == u'"') {
            const QChar close = ch == u'[' ? QChar(u']') : ch;
            const qsizetype end = bare.indexOf(close, i + 1);
            if (end < 0 || !columns.contains(c.text.mid(i + 1, end - i - 1), Qt::CaseInsensitive))
                return SqlStatement();
            i = end + 1;
        } else if (ch == u'\'') {
            const qsizetype end = bare.indexOf(u'\'', i + 1);
            if (end < 0)
                return SqlStatement();
            i = end + 1;
        } else if (ch.isLetter() || ch == u'_') {
            qsizetype end = i;
            while (end < bare.size() && (bare.at(end).isLetterOrNumber() || bare.at(end) == u'_'))
                ++end;
            if (!keywords.contains(bare.mid(i, end - i), Qt::CaseInsensitive))
                return SqlStatement();
            i = end;
        } else if (ch.isSpace() || ch.isDigit() || QStringView(u"()=<>!?").contains(ch)) {
            ++i;
        } else {
            return SqlStatement();
        }
    }
    return c;
}

// The scope's carried condition as " and (condition)" for a lookup in
// MariaDB's words table, whose rows carry the columns it names.
SqlStatement carriedTerm(const SqlScope& scope, const TableSearchIndexes& indexes)
{
    if (!indexes.wordStarts)
        return SqlStatement();
    const SqlStatement c = carriedOver(scope.carriedCondition(), indexes.carriedColumns);
    return c.isEmpty() ? c : QStringLiteral(" and (") + c + QStringLiteral(")");
}

// SQLite: the visits the words query of the FTS5 table finds. Where the
// scope carries a tab's condition over the columns the tabs index holds,
// the visits found are checked against it in that index before the visit
// rows are read: a common word finds thousands of visits, few of them on
// a tab of one day, and every visit row read costs a page of the table.
SqlStatement sqliteWordVisits(const SqlScope& scope, const TableSearchIndexes& indexes, const QString& query)
{
    const Dialect& d = scope.dialect();
    const QString key = d.quoteIdentifier(QStringLiteral("ID_Visit"));
    const QString words = d.quoteIdentifier(indexes.wordsTable);
    const SqlStatement found(QStringLiteral("select rowid from %1 where %1 match ?").arg(words), { query });
    const SqlStatement tab = indexes.tabsIndex.isEmpty() ? SqlStatement()
                                                         : carriedOver(scope.carriedCondition(), indexes.tabsColumns);
    if (tab.isEmpty())
        return QStringLiteral("%1 in (").arg(key) + found + QStringLiteral(")");
    return QStringLiteral("%1 in (select %1 from %2 indexed by %3 where %1 in (")
               .arg(key, d.quoteIdentifier(indexes.tabsTable), d.quoteIdentifier(indexes.tabsIndex))
        + found + QStringLiteral(") and (") + tab + QStringLiteral("))");
}

// MariaDB: some word of one of the columns begins with the word, by the
// table of word starts; a word longer than the text kept per start finds
// its rows by its start there and is checked on the row itself. The list of
// a word's visits is of those that meet carried (carriedTerm) too.
SqlStatement mySqlWordStarts(const Dialect& dialect, const QString& wordsTable, const QStringList& columns,
                             const QString& word, bool everyColumn = false, const SqlStatement& carried = {})
{
    const MySqlWord w = mySqlWord(word);
    const QString key = dialect.quoteIdentifier(QStringLiteral("ID_Visit"));
    const QString words = dialect.quoteIdentifier(wordsTable);
    const SqlStatement match = mySqlWordMatch(dialect, columns, w.start, QString(), everyColumn);
    SqlStatement out;
    if (w.oneLetter) {
        // One letter begins a word of most rows: each row is looked up in
        // the words by its key, so that the first rows come at once instead
        // of after a list of most rows' keys. The visit table is the words
        // table's. (A count reads the list instead: CountingForm.)
        const QString table = dialect.quoteIdentifier(wordsTable.chopped(QStringLiteral("_words").size()));
        out = mySqlRowLookup(words, key, table) + match + QStringLiteral(")");
    } else {
        out = mySqlListLookup(words, key) + match + carried + QStringLiteral(")");
    }
    if (w.longer)
        out = out + mySqlRowCheck(dialect, columns, word);
    return out + QStringLiteral(")");
}

// " and" the signatures of a words row hold the bits; empty without bits.
SqlStatement mySqlSignatureTest(std::pair<quint64, quint64> signatures, const QString& alias = QString())
{
    if (!signatures.first || !signatures.second)
        return SqlStatement();
    const QString prefix = alias.isEmpty() ? QString() : alias + u'.';
    return SqlStatement(QStringLiteral(" and (%1SIG1 & CAST(? AS UNSIGNED)) = CAST(? AS UNSIGNED) "
                                       "and (%1SIG2 & CAST(? AS UNSIGNED)) = CAST(? AS UNSIGNED)")
                            .arg(prefix),
                        { QVariant::fromValue(signatures.first), QVariant::fromValue(signatures.first),
                          QVariant::fromValue(signatures.second), QVariant::fromValue(signatures.second) });
}

// MariaDB: the rows where each of the words (two or more, none of one
// letter) begins a word of one of the columns, as one list of visits from
// the table of word starts: the INTERSECT of each word's visits. The engine
// keeps the first word's visits in a table of its own and marks those the
// next word's range of the word index finds, and so on: every word costs one
// range read of the index, and no row of the visit table is read before all
// the words have met. (A lookup per word lets the engine read the visit row
// of each visit of the first word before it asks the others, which is most
// of the time when two common words never meet; a join of the words' lists
// takes a third longer than the INTERSECT there.) The
// intersection is a derived table: written as the IN list itself, the
// engine would rather test it row by row over the whole visit table.
//
// With signatures (the bits each visit must have, OR-ed over every word but
// the first), the first word's range passes over, as it is read, the visits
// whose signatures lack them, and each visit left looks the other words up
// among its own words by its key, instead of the engine reading their
// ranges: of the 66,678 starts of "eva" on the earlier visits 504 pass for
// "lund", and the lookups of those cost less than a range of 149,994.
// The first word's range also passes over the visits that fail carried.
SqlStatement mySqlAllWordStarts(const Dialect& dialect, const QString& wordsTable, const QStringList& columns,
                                const QStringList& words, bool everyColumn, std::pair<quint64, quint64> signatures,
                                const SqlStatement& carried)
{
    const QString key = dialect.quoteIdentifier(QStringLiteral("ID_Visit"));
    const QString table = dialect.quoteIdentifier(wordsTable);
    SqlStatement visits;
    if (signatures.first && signatures.second) {
        const QString first = QStringLiteral("zz_a"), other = QStringLiteral("zz_b");
        visits = QStringLiteral("select %1.%2 from %3 %1 where ").arg(first, key, table)
            + mySqlWordMatch(dialect, columns, mySqlWord(words.first()).start, first, everyColumn)
            + mySqlSignatureTest(signatures, first) + carried;
        for (const QString& word : words.mid(1)) {
            visits = visits
                + QStringLiteral(" and exists (select 1 from %1 %2%3where %2.%4 = %5.%4 and ")
                      .arg(table, other, kRowLookupHint, key, first)
                + mySqlWordMatch(dialect, columns, mySqlWord(word).start, other, everyColumn) + QStringLiteral(")");
        }
    } else {
        for (const QString& word : words) {
            if (!visits.text.isEmpty())
                visits += QStringLiteral(" intersect ");
            visits = visits + QStringLiteral("select %1 from %2 where ").arg(key, table)
                + mySqlWordMatch(dialect, columns, mySqlWord(word).start, QString(), everyColumn)
                + (visits.text.isEmpty() ? carried : SqlStatement());
        }
    }
    // The visits where all met, as a list of their own: the engine reads
    // the visit rows by it, or looks each visit row up in it, but never
    // looks words up per visit row.
    SqlStatement out = QStringLiteral("(%1 in (select %1 from (").arg(key) + visits + QStringLiteral(") zz_met)");
    for (const QString& word : words) {
        if (mySqlWord(word).longer)
            out = out + mySqlRowCheck(dialect, columns, word);
    }
    return out + QStringLiteral(")");
}

// A word and the engine's estimate of its range of the word index.
struct RangedWord {
    QString word;
    qint64 estimate = -1; // -1: the engine could not tell
};

// The words in the order their visits are fewest first, by the engine's
// estimate of each word's range of the word index: the first word's visits
// are the table the others are looked up in, and a table of the rarer
// word's visits is the smaller one to make (two common words that never
// meet take a fifth less time that way round). The words as typed, without
// estimates, when the engine cannot tell.
QList<RangedWord> rarestFirst(const SqlScope& scope, const QString& wordsTable, const QStringList& words)
{
    QList<SqlStatement> ranges;
    for (const QString& word : words)
        ranges << mySqlWordMatch(scope.dialect(), {}, mySqlWord(word).start, QString(), true);
    const QList<qint64> estimates = scope.estimatedRows(wordsTable, ranges);
    QList<RangedWord> out;
    for (qsizetype i = 0; i < words.size(); ++i)
        out.append({ words[i], estimates.size() == words.size() ? estimates[i] : -1 });
    if (estimates.size() == words.size())
        std::stable_sort(out.begin(), out.end(), [](const RangedWord& a, const RangedWord& b) { return a.estimate < b.estimate; });
    return out;
}

// A word whose range of the word index is this many times the rarest
// word's, or more, is checked on the visit rows the rarer words give
// instead of being met in the index. Reading its range costs in proportion
// to its size, and reading and checking a row costs about as much as a
// dozen of its entries; so a word this much commoner costs more in the
// index. Where the words meet often, the rows are read anyway, and the
// first rows then come without waiting for the whole range.
constexpr qint64 kRowCheckRatio = 16;

// A word whose first characters' list of visits (the starts table) is this
// many times its own range of the word index, or more, is too rare among
// those visits to be read by that list: most of the visit rows read for it
// would fail it.
constexpr qint64 kStartDensityRatio = 4;

// The start of a word in the starts table: the first kMySqlStartLength
// characters of a word of that many or more, the first
// kMySqlDigitStartLength where those are digits (a year's first three
// characters are most visits'); empty for a shorter one.
QString mySqlStartOf(const QString& word)
{
    const QList<uint> points = word.toUcs4();
    if (points.size() < kMySqlStartLength)
        return QString();
    const bool digit = points.size() >= kMySqlDigitStartLength
        && std::all_of(points.cbegin(), points.cbegin() + kMySqlDigitStartLength, [](uint c) { return c >= u'0' && c <= u'9'; });
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                             digit ? kMySqlDigitStartLength : kMySqlStartLength);
}

// MariaDB's earlier and archived visits: the rows where each of the words
// begins a word of one of the columns, as the visits of the rarest word's
// first characters in the starts table (passed over there where they lack
// the other words' signature bits), each word then checked on the visit
// row. The list is one row per visit, so the engine joins it to the visit
// rows and stops at the list's page: where the words meet often the first
// screenful comes after a few hundred of its rows instead of after every
// visit of the rarest word; where they never meet the signatures let few
// visit rows be read. Where the table keeps the blocks of its starts, the
// words of other first characters meet in those first (see below): where
// they never meet, nothing of the rarest word's list is read. Cold, with
// the pages read from disk, eva's 66,678 starts and the lookups of lund's
// came to 276 pages (from 300 to 500 ms in a busy bench); the blocks of both
// are 81. Empty (the word index serves instead) where no word
// has those characters, where the engine cannot tell the lists' sizes, and
// where the rarest word is much rarer than its first characters.
SqlStatement mySqlStartsLookup(const SqlScope& scope, const TableSearchIndexes& indexes, const QStringList& columns,
                               const QStringList& words)
{
    QStringList started;
    QList<SqlStatement> startRanges, wordRanges;
    for (const QString& word : words) {
        const QString start = mySqlStartOf(word);
        if (start.isEmpty())
            continue;
        started << word;
        startRanges << SqlStatement(QStringLiteral("START = ?"), { start });
        wordRanges << mySqlWordMatch(scope.dialect(), {}, mySqlWord(word).start, QString(), true);
    }
    if (started.isEmpty())
        return SqlStatement();
    // Both lists' estimates in one plan.
    QList<std::pair<QString, SqlStatement>> ranges;
    for (const SqlStatement& range : std::as_const(startRanges))
        ranges.append({ indexes.startsTable, range });
    for (const SqlStatement& range : std::as_const(wordRanges))
        ranges.append({ indexes.wordsTable, range });
    const QList<qint64> estimates = scope.estimatedRows(ranges);
    if (estimates.size() != 2 * started.size())
        return SqlStatement();
    const QList<qint64> startRows = estimates.mid(0, started.size());
    const QList<qint64> wordRows = estimates.mid(started.size());
    // The word of the fewest visits among those that are not too rare in
    // the list of their first characters.
    qsizetype first = -1;
    for (qsizetype i = 0; i < started.size(); ++i) {
        const bool dense = wordRows[i] * kStartDensityRatio >= startRows[i];
        if (dense && (first < 0 || startRows[i] < startRows[first]))
            first = i;
    }
    if (first < 0)
        return SqlStatement();
    QStringList others = words;
    others.removeOne(started[first]);
    std::pair<quint64, quint64> signatures { 0, 0 };
    for (const auto& [bit1, bit2] : scope.signatureBits(others)) {
        signatures.first |= bit1;
        signatures.second |= bit2;
    }
    const Dialect& dialect = scope.dialect();
    const QString key = dialect.quoteIdentifier(QStringLiteral("ID_Visit"));
    const QString starts = dialect.quoteIdentifier(indexes.startsTable);
    const QString firstStart = mySqlStartOf(started[first]);
    // The other words' first characters that the visits of the rarest
    // word's are looked up in. A word whose list is kRowCheckRatio times
    // the rarest's or more (a start most visits have, as the year of their
    // dates) would pass nearly every visit: it is checked on the rows alone.
    QStringList met;
    for (qsizetype i = 0; i < started.size(); ++i) {
        const QString start = mySqlStartOf(started[i]);
        if (i == first || start.compare(firstStart, Qt::CaseInsensitive) == 0
            || startRows[i] >= kRowCheckRatio * qMax<qint64>(1, startRows[first])
            || std::any_of(met.cbegin(), met.cend(), [&](const QString& m) { return m.compare(start, Qt::CaseInsensitive) == 0; }))
            continue;
        met << start;
    }
    SqlStatement out;
    if (!met.isEmpty() && !indexes.startBlocksTable.isEmpty()) {
        // The blocks where the starts all meet, a row of each start's
        // blocks per block, and in them the rarest word's visits by the
        // index of its starts by block, each one's bit then looked up in
        // the others' rows of its block: no visit's start is read outside
        // the blocks where they meet, and a visit row only where all of
        // the visit's starts are there.
        const QString blocks = dialect.quoteIdentifier(indexes.startBlocksTable);
        SqlStatement joined(QStringLiteral("select zz_b0.BLOCK from %1 zz_b0").arg(blocks));
        QStringList together;
        for (int word = 0; word < kMySqlBlockWords; ++word)
            together << QStringLiteral("zz_b0.B%1").arg(word);
        SqlStatement visitBits;
        for (qsizetype i = 0; i < met.size(); ++i) {
            const QString alias = QStringLiteral("zz_b%1").arg(i + 1);
            joined = joined + QStringLiteral(" join %1 %2 on %2.START = ").arg(blocks, alias) + SqlStatement::value(met[i])
                + QStringLiteral(" and %1.BLOCK = zz_b0.BLOCK").arg(alias);
            for (int word = 0; word < kMySqlBlockWords; ++word)
                together[word] += QStringLiteral(" & %1.B%2").arg(alias).arg(word);
            const QString other = QStringLiteral("zz_o%1").arg(i);
            QString bit = QStringLiteral("case (zz_s.%1 & %2) >> 6").arg(key).arg(kMySqlBlockVisits - 1);
            for (int word = 0; word < kMySqlBlockWords - 1; ++word)
                bit += QStringLiteral(" when %1 then %2.B%1").arg(word).arg(other);
            bit += QStringLiteral(" else %1.B%2 end").arg(other).arg(kMySqlBlockWords - 1);
            visitBits = visitBits + QStringLiteral(" and exists (select 1 from %1 %2 where %2.START = ").arg(blocks, other)
                + SqlStatement::value(met[i])
                + QStringLiteral(" and %1.BLOCK = zz_s.BLK and ((%2) >> (zz_s.%3 & 63)) & 1)").arg(other, bit, key);
        }
        for (QString& word : together)
            word = u'(' + word + u')';
        joined = joined + QStringLiteral(" where zz_b0.START = ") + SqlStatement::value(firstStart)
            + QStringLiteral(" and (%1) <> 0").arg(together.join(QStringLiteral(" | ")));
        out = QStringLiteral("((%1 in (select zz_s.%1 from %2 zz_s where zz_s.START = ").arg(key, starts)
            + SqlStatement::value(firstStart) + QStringLiteral(" and zz_s.BLK in (") + joined + QStringLiteral(")")
            + visitBits;
    } else {
        out = QStringLiteral("((%1 in (select %1 from %2 where START = ").arg(key, starts)
            + SqlStatement::value(firstStart) + mySqlSignatureTest(signatures);
        // A visit the bits let through has the other words' first
        // characters too, looked up in their own lists by its key (compact,
        // in the order of the visits read) before its visit row is read:
        // where the words never meet, few visit rows are read at all.
        int other = 0;
        for (const QString& start : std::as_const(met)) {
            const QString alias = QStringLiteral("zz_o%1").arg(other++);
            out = out + QStringLiteral(" and exists (select 1 from %1 %2 where %2.START = ").arg(starts, alias)
                + SqlStatement::value(start) + QStringLiteral(" and %1.%2 = %3.%2)").arg(alias, key, starts);
        }
    }
    out += QStringLiteral("))");
    for (const QString& word : words)
        out = out + mySqlRowCheck(dialect, columns, word);
    return out + QStringLiteral(")");
}

} // namespace

// --- scope ---------------------------------------------------------------

SqlScope::SqlScope(const Dialect& dialect) : dialect_(&dialect) { }

SqlScope::SqlScope(const QSqlDatabase& db, const QString& table) : SqlScope(db, QStringList { table })
{
    searchIndexed_ = true;
}

SqlScope::SqlScope(const QSqlDatabase& db, const QStringList& tables)
    : dialect_(&Dialect::of(db)), check_(true), schema_(std::make_shared<Schema>(Schema { db, tables, {}, {} }))
{
}

const QStringList& SqlScope::columns() const
{
    static const QStringList none;
    if (!schema_)
        return none;
    if (!schema_->columns) {
        QStringList names;
        for (const QString& table : std::as_const(schema_->tables)) {
            if (Dialect::isQuotableName(table))
                names << dialect_->columnNames(schema_->db, table);
        }
        schema_->columns = names;
    }
    return *schema_->columns;
}

const TableSearchIndexes& SqlScope::searchIndexes() const
{
    static const TableSearchIndexes none;
    if (!searchIndexed_ || !schema_)
        return none;
    if (!schema_->search)
        schema_->search = SearchIndexesOf(schema_->db, schema_->tables.constFirst());
    return *schema_->search;
}

SqlScope SqlScope::withoutSearchIndexes() const
{
    SqlScope plain = *this;
    plain.searchIndexed_ = false;
    plain.carried_ = SqlStatement();
    return plain;
}

SqlScope SqlScope::carrying(const SqlStatement& rowCondition) const
{
    SqlScope out = *this;
    out.carried_ = rowCondition;
    return out;
}

namespace {

// The engine's estimates are kept a while on the link, per table and
// condition: they move little between one search and the next (a word
// typed on), and asking is a round trip before the list.
constexpr qint64 kKeptEstimateMs = 5 * 60 * 1000;
constexpr int kKeptEstimates = 2000;

struct KeptEstimate {
    qint64 rows = -1;
    QElapsedTimer since; // asked then
};

QMutex keptEstimatesMutex;
QHash<QString, KeptEstimate> keptEstimates; // link, database, table, condition and its values -> estimate

QString estimateEntry(const QSqlDatabase& db, const QString& table, const SqlStatement& condition)
{
    QString entry = QStringLiteral("%1\x1f%2\x1f%3\x1f").arg(Dialect::linkSerial(db)).arg(db.databaseName(), table)
        + condition.text;
    for (const QVariant& v : condition.binds)
        entry += QLatin1Char('\x1f') + QString::fromLatin1(v.metaType().name()) + QLatin1Char(':') + v.toString();
    return entry;
}

} // namespace

QList<qint64> SqlScope::estimatedRows(const QString& table, const QList<SqlStatement>& conditions) const
{
    QList<std::pair<QString, SqlStatement>> asked;
    asked.reserve(conditions.size());
    for (const SqlStatement& condition : conditions)
        asked.append({ table, condition });
    return estimatedRows(asked);
}

QList<qint64> SqlScope::estimatedRows(const QList<std::pair<QString, SqlStatement>>& conditions) const
{
    if (!schema_ || !dialect_->isMySql() || conditions.isEmpty() || !schema_->db.isOpen())
        return {};
    const QSqlDatabase& db = schema_->db;
    QList<qint64> out(conditions.size(), -1);
    QList<qsizetype> asked;
    QStringList entries;
    {
        QMutexLocker lock(&keptEstimatesMutex);
        for (qsizetype i = 0; i < conditions.size(); ++i) {
            const auto& [table, condition] = conditions[i];
            if (condition.isRefused() || !Dialect::isQuotableName(table))
                return {};
            const QString entry = estimateEntry(db, table, condition);
            entries << entry;
            const auto kept = keptEstimates.constFind(entry);
            if (kept != keptEstimates.constEnd() && !kept->since.hasExpired(kKeptEstimateMs))
                out[i] = kept->rows;
            else
                asked << i;
        }
    }
    if (asked.isEmpty())
        return out;
    // One plan for all: a select per condition, each its own row of the
    // plan; kept prepared on the link, so that the next search of as many
    // words asks in one exchange.
    SqlStatement selects(QStringLiteral("explain "));
    for (const qsizetype i : std::as_const(asked)) {
        if (i != asked.first())
            selects += QStringLiteral(" union all ");
        selects += QStringLiteral("select 1 from %1 where ").arg(dialect_->quoteIdentifier(conditions[i].first))
            + conditions[i].second;
    }
    // (An order of the whole: the union is one statement.)
    selects += QStringLiteral(" order by 1");
    QList<qint64> estimates(asked.size(), -1);
    const bool ran = ReadRowsKept(selects, db, [&](const Dataset& plan) {
        const int rows = plan.fieldIndex(QStringLiteral("rows"));
        const int id = plan.fieldIndex(QStringLiteral("id"));
        for (int r = 0; rows >= 0 && id >= 0 && r < plan.rowCount(); ++r) {
            // The union's own row (the result of the union) has no id.
            const QVariant at = plan.valueAt(r, id);
            const qsizetype i = at.isNull() ? -1 : at.toLongLong() - 1;
            if (i >= 0 && i < estimates.size())
                estimates[i] = plan.valueAt(r, rows).toLongLong();
        }
    });
    if (!ran || std::find(estimates.cbegin(), estimates.cend(), -1) != estimates.cend())
        return {};
    QMutexLocker lock(&keptEstimatesMutex);
    if (keptEstimates.size() > kKeptEstimates)
        keptEstimates.clear();
    for (qsizetype k = 0; k < asked.size(); ++k) {
        out[asked[k]] = estimates[k];
        KeptEstimate& kept = keptEstimates[entries[asked[k]]];
        kept.rows = estimates[k];
        kept.since.start();
    }
    return out;
}

QList<std::pair<quint64, quint64>> SqlScope::signatureBits(const QStringList& words) const
{
    const TableSearchIndexes& indexes = searchIndexes();
    if (!indexes.signatures || !schema_->db.isOpen())
        return QList<std::pair<quint64, quint64>>(words.size(), { 0, 0 });
    return SignatureBitsOf(schema_->db, indexes, words);
}

QString SqlScope::column(const QString& name, QString* error) const
{
    const QString trimmed = name.trimmed();
    QString real = trimmed;
    if (check_) {
        real.clear();
        for (const QString& c : columns()) {
            if (c.compare(trimmed, Qt::CaseInsensitive) == 0) {
                real = c;
                break;
            }
        }
        if (real.isEmpty()) {
            if (error)
                *error = QStringLiteral("Unknown column \"%1\"").arg(trimmed);
            return QString();
        }
    }
    const QString quoted = dialect_->quoteIdentifier(real);
    if (quoted.isEmpty() && error)
        *error = QStringLiteral("\"%1\" cannot be used as a column name").arg(trimmed);
    return quoted;
}

// --- conditions ----------------------------------------------------------

SqlStatement AllFieldsSearchCondition(const QString& words, const QString& fieldList, bool wordStart,
                                      const SqlScope& scope)
{
    const QStringList wordList = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The word-start search of the columns the words table holds is one
    // lookup there; the other columns keep their LIKE terms.
    const TableSearchIndexes& indexes = scope.searchIndexes();
    QStringList columns, wordColumns;
    for (const QString& entry : listItems(fieldList)) {
        const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed();
        if (name.isEmpty())
            continue;
        QString error;
        const QString column = scope.column(name, &error);
        if (column.isEmpty())
            return SqlStatement::refused(error);
        if (wordStart && indexes.hasWords(name))
            wordColumns << indexes.wordColumn(name);
        else
            columns << column;
    }
    if (wordList.isEmpty() || (columns.isEmpty() && wordColumns.isEmpty()))
        return SqlStatement();
    const Dialect& dialect = scope.dialect();
    if (columns.isEmpty() && !indexes.wordStarts) {
        // Every field in the FTS5 table: all the words are one query there,
        // whose rows FTS5 intersects itself instead of the engine joining a
        // list of rows per word.
        QStringList queries;
        for (const QString& word : wordList)
            queries << u'(' + FtsWordStartQuery(wordColumns, word) + u')';
        return QStringLiteral("(") + sqliteWordVisits(scope, indexes, queries.join(QStringLiteral(" AND ")))
            + QStringLiteral(")");
    }
    SqlStatement out;
    const SqlStatement carried = carriedTerm(scope, indexes);
    QStringList together; // on MariaDB: the words looked up as one list of visits
    if (columns.isEmpty() && indexes.wordStarts) {
        for (const QString& word : wordList) {
            if (!mySqlWord(word).oneLetter && !together.contains(word))
                together << word;
        }
        const SqlStatement started = indexes.startsTable.isEmpty() || together.isEmpty()
            ? SqlStatement()
            : mySqlStartsLookup(scope, indexes, wordColumns, together);
        if (!started.isEmpty()) {
            out = started;
        } else if (together.size() > 1) {
            // Searched in every column the words table has, a word's range
            // of the word index needs no filter by column.
            const bool everyColumn = std::all_of(indexes.wordColumns.cbegin(), indexes.wordColumns.cend(),
                                                 [&](const QString& c) { return wordColumns.contains(c, Qt::CaseInsensitive); });
            QStringList met, checkedOnRow;
            const QList<RangedWord> ranged = rarestFirst(scope, indexes.wordsTable, together);
            // The current visits (whose words carry the tab's columns) with
            // signatures: the rarest word's range passes over the visits that
            // lack the others' bits, and the visits left are checked for the
            // other words on their own rows. Where the words meet often the
            // first screenful is found after a few hundred rows; where they
            // never meet few visits pass the bits. Measured on 200,000
            // current visits: "anna lind" 21 ms, "eva lund" 11 ms, "sjö
            // sven" 15 ms, against 60-120 ms for the INTERSECT of the words'
            // ranges and 200 ms for a lookup of the other words among each
            // visit's words (with or without an index by visit and word).
            const bool signedRows = indexes.signatures && !indexes.carriedColumns.isEmpty();
            for (const RangedWord& w : ranged) {
                const bool common = !met.isEmpty()
                    && (signedRows
                        || (ranged.first().estimate >= 0
                            && w.estimate >= kRowCheckRatio * qMax<qint64>(1, ranged.first().estimate)));
                (common ? checkedOnRow : met) << w.word;
            }
            // The bits of every word but the one whose range is read first.
            std::pair<quint64, quint64> signatures { 0, 0 };
            if ((met.size() > 1 || signedRows) && indexes.signatures) {
                for (const auto& [bit1, bit2] : scope.signatureBits(met.mid(1) + checkedOnRow)) {
                    signatures.first |= bit1;
                    signatures.second |= bit2;
                }
            }
            out = QStringLiteral("(")
                + (met.size() > 1
                       ? mySqlAllWordStarts(dialect, indexes.wordsTable, wordColumns, met, everyColumn, signatures, carried)
                       : mySqlWordStarts(dialect, indexes.wordsTable, wordColumns, met.first(), everyColumn,
                                         carried + mySqlSignatureTest(signatures)));
            for (const QString& word : checkedOnRow)
                out = out + mySqlRowCheck(dialect, wordColumns, word);
            out += QStringLiteral(")");
        } else {
            together.clear();
        }
    }
    for (const QString& word : wordList) {
        if (together.contains(word))
            continue;
        SqlStatement group(QStringLiteral("("));
        bool firstTerm = true;
        if (!wordColumns.isEmpty() && indexes.wordStarts) {
            group += mySqlWordStarts(dialect, indexes.wordsTable, wordColumns, word, false, carried);
            firstTerm = false;
        } else if (!wordColumns.isEmpty()) {
            group += sqliteWordVisits(scope, indexes, FtsWordStartQuery(wordColumns, word));
            firstTerm = false;
        }
        for (const QString& column : columns) {
            if (!firstTerm)
                group += QStringLiteral(" or ");
            firstTerm = false;
            group += dialect.likeCondition(column, QString(), word, QStringLiteral("%"));
            if (wordStart)
                group += QStringLiteral(" or ") + dialect.likeCondition(column, QStringLiteral("% "), word, QStringLiteral("%"));
        }
        group += QStringLiteral(")");
        if (!out.text.isEmpty())
            out += QStringLiteral(" and ");
        out += group;
    }
    return out;
}

SqlStatement CountingForm(const SqlStatement& select)
{
    // The pattern of mySqlRowLookup, its words table captured.
    static const QRegularExpression rowLookup = [] {
        const QString words = QStringLiteral("zzWORDSzz"), table = QStringLiteral("zzTABLEzz");
        QString pattern = QRegularExpression::escape(
            mySqlRowLookup(words, Dialect::mysql().quoteIdentifier(QStringLiteral("ID_Visit")), table));
        const qsizetype first = pattern.indexOf(words);
        pattern.replace(first, words.size(), QStringLiteral("(`[^`]+`)"));
        pattern.replace(words, QStringLiteral("\\1"));
        pattern.replace(table, QStringLiteral("`[^`]+`"));
        return QRegularExpression(pattern);
    }();
    if (!select.text.contains(kRowLookupHint))
        return select; // no row lookup (and no regular expression run for every count of every list)
    SqlStatement out = select;
    const QString key = Dialect::mysql().quoteIdentifier(QStringLiteral("ID_Visit"));
    QRegularExpressionMatch m;
    for (qsizetype from = 0; (m = rowLookup.match(out.text, from)).hasMatch();) {
        const QString list = mySqlListLookup(m.captured(1), key);
        out.text.replace(m.capturedStart(), m.capturedLength(), list);
        from = m.capturedStart() + list.size();
    }
    return out;
}

SqlStatement DateLiteral(const QString& dateText, const QSqlDatabase& db)
{
    return Dialect::of(db).dateLiteral(dateText);
}

SqlStatement DateLiteralFor(const QString& dateText, const Dialect& dialect) { return dialect.dateLiteral(dateText); }

SqlStatement PeriodCondition(const QString& field, const QString& period, const SqlScope& scope)
{
    QString name = field;
    if (name.startsWith(QLatin1String("Period:"), Qt::CaseInsensitive))
        name = name.mid(7);
    QString error;
    const QString column = scope.column(name, &error);
    if (column.isEmpty())
        return SqlStatement::refused(error);

    QString from = period;
    QString to = period;
    if (const qsizetype dash = period.indexOf(QLatin1String(" - ")); dash >= 0) {
        from = period.left(dash);
        to = period.mid(dash + 3);
    }
    const Dialect& dialect = scope.dialect();
    SqlStatement out;
    if (!from.isEmpty())
        out = QStringLiteral("(%1 >= ").arg(column) + dialect.dateLiteral(from) + QStringLiteral(")");
    if (!to.isEmpty()) {
        const QString next = IsoDate(TextToDate(to) + 1);
        if (!out.text.isEmpty())
            out += QStringLiteral(" and ");
        out += QStringLiteral("(%1 < ").arg(column) + dialect.dateLiteral(next) + QStringLiteral(")");
    }
    return out;
}

SqlStatement FieldCondition(const QString& field, const QString& typedValue, bool textField, const SqlScope& scope)
{
    QString error;
    const QString column = scope.column(field, &error);
    if (column.isEmpty())
        return SqlStatement::refused(error);

    QString op;
    QString value = typedValue;
    if (value.startsWith(QLatin1Char('=')))
        op = QStringLiteral("=");
    else if (value.startsWith(QLatin1String("<>")))
        op = QStringLiteral("<>");
    else if (value.startsWith(QLatin1Char('<')))
        op = QStringLiteral("<");
    else if (value.startsWith(QLatin1Char('>')))
        op = QStringLiteral(">");
    if (!op.isEmpty())
        value = value.mid(op.size()).trimmed();

    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
        value = value.mid(1, value.size() - 2);
        if (op.isEmpty())
            op = QStringLiteral("=");
    }
    for (const char* empty : { "(Tomt)", "(Empty)", "(Null)", "(Nil)" }) {
        if (value.compare(QLatin1String(empty), Qt::CaseInsensitive) == 0) {
            value.clear();
            if (op.isEmpty())
                op = QStringLiteral("=");
            break;
        }
    }

    const Dialect& dialect = scope.dialect();
    if (op.isEmpty()) {
        if (scope.searchIndexes().hasKey(field.trimmed())) {
            const SqlStatement range = keyPrefixRange(column, value);
            if (!range.isEmpty())
                return QStringLiteral("(") + range + QStringLiteral(")");
        }
        return QStringLiteral("(") + dialect.likeCondition(column, QString(), value, QStringLiteral("%"))
            + QStringLiteral(")");
    }
    if (!value.isEmpty()) {
        const QVariant bound = textField ? QVariant(value) : Dialect::textOrInteger(value);
        return QStringLiteral("%1 %2 ").arg(column, op) + SqlStatement::value(bound);
    }
    if (textField)
        return SqlStatement(QStringLiteral("(%1 = '') or (%1 is null)").arg(column));
    return SqlStatement(QStringLiteral("(%1 is null)").arg(column));
}

SqlStatement FilterCondition(const QStringList& fields, const QStringList& values, const QString& allFields,
                             const QString& textFields, const SqlScope& scope, bool wordStart)
{
    SqlStatement out;
    const qsizetype n = qMin(fields.size(), values.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString& field = fields[i];
        const QString& value = values[i];
        if (value.isEmpty())
            continue;
        SqlStatement condition;
        if (field.left(7).compare(QLatin1String("Period:"), Qt::CaseInsensitive) == 0)
            condition = PeriodCondition(field, value, scope);
        else if (!field.isEmpty())
            condition = FieldCondition(field, value, listHas(textFields, field), scope);
        else
            condition = AllFieldsSearchCondition(value, allFields, wordStart, scope);
        if (condition.isRefused())
            return condition;
        if (condition.isEmpty())
            continue;
        if (!out.text.isEmpty())
            out += QStringLiteral(" AND ");
        out += QStringLiteral(" ( ") + condition + QStringLiteral(" ) ");
    }
    return out;
}

// --- inserting conditions --------------------------------------------------

SqlStatement AddSqlConditionEx(const SqlStatement& condition, const SqlStatement& statement,
                               const QString& conjunction, bool ignoreWhere)
{
    if (condition.isEmpty())
        return statement;
    if (condition.isRefused())
        return condition;
    if (!isConjunction(conjunction))
        return SqlStatement::refused(QStringLiteral("\"%1\" is not a conjunction").arg(conjunction));
    const QString lower = lowerBare(statement);
    if (!ignoreWhere) {
        const qsizetype where = lower.lastIndexOf(QLatin1String(" where "));
        if (where >= 0) {
            SqlStatement fragment = QStringLiteral("(") + condition + QStringLiteral(") ");
            if (!conjunction.isEmpty())
                fragment += conjunction.trimmed() + QLatin1Char(' ');
            return statement.inserted(where + 7, fragment);
        }
    }
    qsizetype at = lower.lastIndexOf(QLatin1String(" group by "));
    if (at < 0)
        at = lower.lastIndexOf(QLatin1String(" order by "));
    if (at < 0) {
        const QString joint = lower.contains(QLatin1String(" where ")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
        return statement + joint + QStringLiteral("(") + condition + QStringLiteral(")");
    }
    const QString joint = lower.left(at).contains(QLatin1String(" where ")) ? QStringLiteral("and ") : QStringLiteral("where ");
    return statement.inserted(at + 1, joint + QStringLiteral("(") + condition + QStringLiteral(") "));
}

SqlStatement AddSqlCondition(const SqlStatement& condition, const SqlStatement& statement, const QString& conjunction)
{
    return AddSqlConditionEx(condition, statement, conjunction, false);
}

SqlStatement AppendCondition(const SqlStatement& condition, const SqlStatement& whereText, const QString& conjunction)
{
    if (condition.isEmpty())
        return whereText;
    if (condition.isRefused())
        return condition;
    if (!isConjunction(conjunction))
        return SqlStatement::refused(QStringLiteral("\"%1\" is not a conjunction").arg(conjunction));
    if (whereText.isEmpty())
        return QStringLiteral("(") + condition + QStringLiteral(")");
    return whereText + QStringLiteral(" %1 (").arg(conjunction.trimmed()) + condition + QStringLiteral(")");
}

QString FtsWordStartQuery(const QStringList& columns, const QString& word)
{
    QStringList names;
    for (const QString& c : columns)
        names << u'"' + QString(c).replace(u'"', QLatin1String("\"\"")) + u'"';
    return QStringLiteral("{%1} : \"%2\" *").arg(names.join(u' '), QString(word).replace(u'"', QLatin1String("\"\"")));
}

SqlStatement SqliteKeyPrefixRange(const QString& quotedColumn, const QString& prefix)
{
    return keyPrefixRange(quotedColumn, prefix);
}
