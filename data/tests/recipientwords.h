#pragma once
// Whether the register's words (MariaDB's table of word starts and its
// counts, SQLite's FTS table) find what the picker's LIKE terms find on a
// scan of the register, for the tests of every path that writes them.
#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/fieldlists.h"
#include "data/searchindexes.h"
#include "data/sqltoolbox.h"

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

// The typed texts for which the words find other rows than the LIKE terms
// (by each way of reading them), or count another number of recipients,
// each as "text: how"; empty when they all agree.
inline QStringList disagreements(const QSqlDatabase& db, const QStringList& typed)
{
    const TableSearchIndexes indexes = SearchIndexesOf(db, QStringLiteral("Mottag"));
    if (indexes.wordsTable.isEmpty())
        return { QStringLiteral("no words") };
    QStringList out;
    for (const QString& words : typed) {
        const QStringList liked = pickedIds(db, words, nullptr);
        if (pickedIds(db, words, &indexes) != liked)
            out << words + QStringLiteral(": by matches");
        if (pickedIds(db, words, &indexes, true) != liked)
            out << words + QStringLiteral(": in sort order");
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
    }
    return out;
}

} // namespace RecipientWords
