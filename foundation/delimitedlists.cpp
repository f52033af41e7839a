/*
 * Reads and edits lists held in a single string. Lookups work by putting the separator around or
 * after the list, so that first, middle and last fields are all found by the same search. The TAB
 * variants and the integer and variant variants convert their arguments and pass them on to the
 * general functions or to the tab-field helpers. Sorting splits the text, or puts a key in front
 * of each line, and uses one shared comparison.
 */
#include "foundation/delimitedlists.h"

#include "foundation/records.h"
#include "foundation/swedishcollation.h"
#include "foundation/text.h"
#include "foundation/textfold.h"

#include <algorithm>

namespace {

constexpr QChar kTab = u'\t';

// Lists are sorted as the desk's users read them: ignoring case, with the
// Swedish alphabet (... Z Å Ä Ö), the same order the database gives.
bool listLess(const QString& a, const QString& b) { return SwedishText::compare(a, b) < 0; }

} // namespace

QString DelimitedField(int index, const QString& text, const QString& separator)
{
    if (text.isEmpty())
        return QString();
    // An empty separator cannot split anything, so the whole text counts as field 0.
    if (separator.isEmpty())
        return index <= 0 ? text : QString();
    // The separator is always appended, so a text that already ends with one
    // has an empty last field.
    const QString terminated = text + separator;
    qsizetype start = 0;
    // Skips one separator per round; a negative index reads field 0. For "a;b" and index 1 the
    // search text is "a;b;", start becomes 2 and end 3, which gives "b". Index 2 finds no further
    // separator and gives an empty result.
    for (int i = 0; i < qMax(index, 0); ++i) {
        const qsizetype at = terminated.indexOf(separator, start, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        start = at + separator.size();
    }
    const qsizetype end = terminated.indexOf(separator, start, Qt::CaseInsensitive);
    if (end < 0)
        return QString();
    return terminated.mid(start, end - start);
}

int DelimitedFieldCount(const QString& text, const QString& separator)
{
    if (text.isEmpty())
        return 0;
    if (separator == QStringView(u"\t"))
        return TabFieldCount(text);
    QString list = text;
    // Tabs already in the text must go before the separator is turned into tabs, or they would be
    // counted as field borders: "a\tb;c" becomes "ab\tc".
    list.remove(kTab);
    if (!separator.isEmpty())
        list.replace(separator, QString(kTab), Qt::CaseInsensitive);
    return TabFieldCount(list);
}

QString AppendWithSeparator(const QString& item, const QString& list, const QString& separator)
{
    // A list that already ends with the separator gets no second one, so "a;" and "b" give "a;b".
    if (list.isEmpty() || TextEquals(list.right(separator.size()), separator))
        return list + item;
    return list + separator + item;
}

QString AppendIntWithSeparator(const QString& list, const QString& separator, qint64 value)
{
    return AppendWithSeparator(QString::number(value), list, separator);
}

void AppendVariantToList(const QVariant& item, QString& list, const QString& separator)
{
    list = AppendWithSeparator(item.toString(), list, separator);
}

QString AppendTerminated(const QString& item, const QString& list, const QString& separator)
{
    return list + item + separator;
}

bool ListContains(const QString& item, const QString& list, const QString& separator)
{
    // With the separator on both sides, "12" is sought as ";12;" in ";112;312;" and is not found.
    // An empty separator makes this a plain substring test.
    const QString needle = separator + item + separator;
    return TextFold::indexOf(TextFold::Joined { separator, list, separator }, needle, TextFold::Kind::Ascii)
        >= 0;
}

bool ListContainsInt(const QString& list, const QString& separator, qint64 value)
{
    return ListContains(QString::number(value), list, separator);
}

QString SetListMember(const QString& item, const QString& list, const QString& separator, bool include)
{
    const bool contained = ListContains(item, list, separator);
    if (include && !contained) {
        if (list.isEmpty() || list.endsWith(separator))
            return list + item;
        return list + separator + item;
    }
    // Without a separator there are no whole fields to take out.
    if (include || !contained || separator.isEmpty())
        return list;

    // Taking "b" out of "a;b;c": ";b;" is found at 2 in ";a;b;c;", one separator is put back in
    // its place to give ";a;c;", and cutting the outer separators leaves "a;c". One occurrence is
    // removed per call, so a duplicate stays.
    const QString wrapped = separator + list + separator;
    const QString needle = separator + item + separator;
    const qsizetype at = wrapped.indexOf(needle, 0, Qt::CaseInsensitive);
    if (at < 0)
        return list;
    const QString joined = wrapped.left(at) + separator + wrapped.mid(at + needle.size());
    // If the item was the sole field, joined is a single separator and inner is negative, which
    // means an empty list.
    const qsizetype inner = joined.size() - 2 * separator.size();
    if (inner <= 0)
        return QString();
    return joined.mid(separator.size(), inner);
}

QString SetTabListMember(const QString& item, const QString& list, bool include)
{
    return SetListMember(item, list, QString(kTab), include);
}

QString RemoveFromList(const QString& item, const QString& list)
{
    const int index = IndexOfTabItem(item, list);
    return index < 0 ? list : DeleteTabField(index, list);
}

QString RemoveIntFromList(const QString& list, qint64 value)
{
    return RemoveFromList(QString::number(value), list);
}

void RemoveVariantFromList(const QVariant& item, QString& list)
{
    list = RemoveFromList(item.toString(), list);
}

QString SortTabList(const QString& list, bool descending)
{
    if (list.isEmpty())
        return QString();
    QStringList fields = RemoveTrailingTab(list).split(kTab);
    // The descending branch walks this ascending order backwards, so fields that compare equal
    // come out in the reverse of their input order.
    std::stable_sort(fields.begin(), fields.end(), listLess);
    if (!descending)
        return fields.join(kTab);
    // Joining with AppendWithSeparator drops empty fields.
    QString result;
    for (auto it = fields.crbegin(); it != fields.crend(); ++it)
        result = AppendWithSeparator(*it, result, QString(kTab));
    return RemoveTrailingTab(result);
}

void SortLinesByTabField(int fieldIndex, QStringList& lines)
{
    if (lines.size() < 2)
        return;
    const auto less = listLess;
    if (fieldIndex == 0) {
        std::stable_sort(lines.begin(), lines.end(), less);
        return;
    }
    // The field in front of the whole line: equal fields fall back to the
    // order of the lines themselves.
    QStringList keyed;
    keyed.reserve(lines.size());
    for (const QString& line : std::as_const(lines))
        keyed.append(TabField(fieldIndex, line) + kTab + line);
    std::stable_sort(keyed.begin(), keyed.end(), less);
    // The key is itself a tab field and holds no tab, so the first tab ends it and the rest is the
    // original line. Sorting "x\tb" by field 1 uses "b\tx\tb" and restores "x\tb".
    for (qsizetype i = 0; i < keyed.size(); ++i)
        lines[i] = keyed[i].mid(keyed[i].indexOf(kTab) + 1);
}
