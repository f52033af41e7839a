#pragma once
// Whether the register's words (MariaDB's table of word starts and its
// counts, SQLite's FTS table) find what the picker's LIKE terms find on a
// scan of the register, for the tests of every path that writes them.
#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/fieldlists.h"
#include "data/searchindexes.h"
#include "data/sqltoolbox.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace RecipientWords {

// The ids the picker's statement lists (sorted), "count differs" after them
// when its count statement says otherwise; with indexes by the words.
inline QStringList pickedIds(const QSqlDatabase& db, const QString& words, const TableSearchIndexes* indexes,
                             bool manyMatches = false, const RecipientPickerPlan* plan = nullptr)
{
    SqlStatement count;
    const SqlStatement list
        = AdaptSqlDialect(RecipientPickerStatement(words, 0, Dialect::of(db), &count, indexes, manyMatches, plan));
    QSqlQuery q(db);
    QStringList out;
    if (!DbExec(list, db, &q))
        return { QStringLiteral("error: ") + ReportMainDbErrors() };
    while (q.next())
        out << q.value(QStringLiteral("id_mottag")).toString();
    out.sort();
    QSqlQuery c(db);
    if (!DbExec(AdaptSqlDialect(count), db, &c) || !c.next() || c.value(0).toInt() != out.size())
        out << QStringLiteral("count differs");
    return out;
}

// Each recipient's place in the register's order by its surname, under the
// column's own collation (how many sort before it; equal values share one):
// by id.
inline QHash<QString, int> sortPlaces(const QSqlDatabase& db)
{
    QHash<QString, int> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT m.ID_MOTTAG, (SELECT COUNT(*) FROM Mottag m2 WHERE m2.ENAMN < m.ENAMN "
                               "OR (m2.ENAMN IS NULL AND m.ENAMN IS NOT NULL)) FROM Mottag m")))
        return out;
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toInt());
    return out;
}

// The places (sortPlaces) of the rows of the picker's list of at most
// maximumRows (0: all) in the order it lists them: the same for every way
// of reading the list when each sorts as the register does (rows of an
// equal surname may come in either order).
inline QList<int> pickedPlaces(const QSqlDatabase& db, const QHash<QString, int>& places, const QString& words,
                               int maximumRows, const TableSearchIndexes* indexes, bool manyMatches = false,
                               const RecipientPickerPlan* plan = nullptr)
{
    const SqlStatement list
        = AdaptSqlDialect(RecipientPickerStatement(words, maximumRows, Dialect::of(db), nullptr, indexes, manyMatches, plan));
    QSqlQuery q(db);
    if (!DbExec(list, db, &q))
        return { -1 };
    QList<int> out;
    while (q.next())
        out << places.value(q.value(QStringLiteral("id_mottag")).toString(), -2);
    return out;
}

// The typed texts for which the words find other rows than the LIKE terms
// (by each way of reading them), list them in another order (all of them,
// or pages of one and three), or count another number of recipients, each as
// "text: how"; empty when they all agree.
inline QStringList disagreements(const QSqlDatabase& db, const QStringList& typed)
{
    const TableSearchIndexes indexes = SearchIndexesOf(db, QStringLiteral("Mottag"));
    if (indexes.wordsTable.isEmpty())
        return { QStringLiteral("no words") };
    const QHash<QString, int> places = sortPlaces(db);
    if (places.isEmpty())
        return { QStringLiteral("no places") };
    QStringList out;
    for (const QString& words : typed) {
        const QStringList liked = pickedIds(db, words, nullptr);
        if (pickedIds(db, words, &indexes) != liked)
            out << words + QStringLiteral(": by matches");
        if (pickedIds(db, words, &indexes, true) != liked)
            out << words + QStringLiteral(": in sort order");
        for (const int page : { 0, 1, 3 }) {
            const QList<int> order = pickedPlaces(db, places, words, page, nullptr);
            if (pickedPlaces(db, places, words, page, &indexes) != order)
                out << words + QStringLiteral(": order by matches (%1)").arg(page);
            if (pickedPlaces(db, places, words, page, &indexes, true) != order)
                out << words + QStringLiteral(": order in sort order (%1)").arg(page);
        }
        if (indexes.prefixCounts.isEmpty())
            continue;
        const QStringList wordList = words.split(u' ', Qt::SkipEmptyParts);
        const QList<RecipientWordRows> known = RecipientWordRowsOf(db, indexes, wordList);
        if (wordList.size() == 1 && known.value(0).rows >= 0 && known.value(0).rows != liked.size())
            out << words + QStringLiteral(": counted %1 of %2").arg(known.value(0).rows).arg(liked.size());
        RecipientPickerPlan rarest;
        for (const RecipientWordRows& w : known) {
            rarest.wordRows << w.rows;
            rarest.wordBits << w.signatureBit;
        }
        if (pickedIds(db, words, &indexes, false, &rarest) != liked)
            out << words + QStringLiteral(": by the rarest word");
        for (const int page : { 0, 1, 3 }) {
            if (pickedPlaces(db, places, words, page, &indexes, false, &rarest) != pickedPlaces(db, places, words, page, nullptr))
                out << words + QStringLiteral(": order by the rarest word (%1)").arg(page);
        }
    }
    return out;
}

} // namespace RecipientWords
