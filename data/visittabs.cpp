/*
 * Keeps the texts of the visit list's tabs in one process-wide model, beside the index of the
 * active tab. Stored texts come in through SetVisitTabsFromStored, which fills in defaults and
 * hands over to SetVisitTabs; VisitTabsForStoring goes the other way. Lookups split the tab list
 * anew at each call, so a changed model shows at once and no cached keys can go stale. The active
 * tab is kept as a position, so its key follows from whatever list is set at the time.
 */
#include "data/visittabs.h"

#include "data/visitlists.h"
#include "foundation/records.h"
#include "foundation/text.h"

namespace {

VisitTabTexts& model()
{
    static VisitTabTexts texts { DefaultVisitTabList(), DefaultVisitTabCaptions(), QString(), QString() };
    return texts;
}

int& currentIndex()
{
    static int index = 0;
    return index;
}

bool blankList(const QString& text)
{
    // A text of separators and spaces alone, such as "\t \t", counts as blank, so a stored list
    // without a single key cannot leave the bar without tabs.
    QString rest = text;
    rest.remove(QLatin1Char('\t'));
    return rest.trimmed().isEmpty();
}

QString withoutTrailingTab(const QString& list)
{
    return RemoveTrailingTab(list);
}

} // namespace

QString DefaultVisitTabList()
{
    return QStringLiteral("Dagens\tBokade\tAktiva\tArkiv");
}

QString DefaultVisitTabCaptions()
{
    return QStringLiteral(
        "Dagens=Dagens\tBokade=Bokade\tAktiva=Aktiva\tArkiv=Arkiv\tEjKlara=Ej klara\t"
        "DagensBokade=Dagens bokade\tDagensIncheckade=Dagens incheckade\tIncheckade=Incheckade");
}

QString VisitTabIconRecord()
{
    return QStringLiteral(
        "Dagens=5\tBokade=1\tAktiva=6\tArkiv=7\tEjKlara=2\tDagensBokade=0\tDagensIncheckade=3\t"
        "Incheckade=4\tEgen=8");
}

const VisitTabTexts& VisitTabs()
{
    return model();
}

void SetVisitTabsFromStored(const VisitTabTexts& stored)
{
    // Works on a copy, since the stored texts are const. Rules and icon colours have no default
    // and pass through as they are, even when empty.
    VisitTabTexts texts = stored;
    if (blankList(texts.tabs))
        texts.tabs = DefaultVisitTabList();
    if (blankList(texts.captions))
        texts.captions = DefaultVisitTabCaptions();
    SetVisitTabs(texts);
}

void SetVisitTabs(const VisitTabTexts& texts)
{
    model() = texts;
    // The tab list alone is normalised here; captions keep a trailing TAB, which is why
    // VisitTabsForStoring strips it before comparing.
    model().tabs = withoutTrailingTab(texts.tabs);
}

VisitTabTexts VisitTabsForStoring()
{
    VisitTabTexts texts = model();
    // The comparison is on the whole text, so the same four keys in another order are stored in
    // full. An emptied text becomes the default again in SetVisitTabsFromStored.
    if (withoutTrailingTab(texts.tabs) == DefaultVisitTabList())
        texts.tabs.clear();
    if (withoutTrailingTab(texts.captions) == DefaultVisitTabCaptions())
        texts.captions.clear();
    return texts;
}

bool IsOwnTabKey(const QString& key)
{
    return key.left(4).compare(QLatin1String("Egen"), Qt::CaseInsensitive) == 0;
}

QString VisitTabList()
{
    return model().tabs;
}

QStringList VisitTabKeys()
{
    QStringList keys;
    const QString& list = model().tabs;
    for (int i = 0, n = TabFieldCount(list); i < n; ++i)
        keys << TabField(i, list);
    return keys;
}

int TabIndexOf(const QString& key)
{
    // With the default list, "Arkiv" gives 3 and an unknown key gives 2, the place of "Aktiva". A
    // result is therefore no proof that the key exists; HasTab answers that.
    const QStringList keys = VisitTabKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (TextEquals(keys.at(i), key))
            return i;
    }
    for (int i = 0; i < keys.size(); ++i) {
        if (TextEquals(keys.at(i), QStringLiteral("Aktiva")))
            return i;
    }
    return 0;
}

QString TabKeyAt(int index)
{
    const QStringList keys = VisitTabKeys();
    return index >= 0 && index < keys.size() ? keys.at(index) : QString();
}

bool TabKeyIs(const QString& key, int index)
{
    // An index out of range gives an empty key, which must match nothing, not even an empty
    // argument.
    const QString tabKey = TabKeyAt(index);
    if (tabKey.isEmpty())
        return false;
    // The bare "Egen" asks about the whole group, while "Egen2" goes on to the exact comparison
    // below.
    if (TextEquals(key, QStringLiteral("Egen")))
        return IsOwnTabKey(tabKey);
    return TextEquals(key, tabKey);
}

bool HasTab(const QString& key)
{
    for (const QString& k : VisitTabKeys()) {
        if (TextEquals(k, key))
            return true;
    }
    return false;
}

QString OwnTabKeys(bool fromCaptions)
{
    QStringList keys;
    // The caption record also names hidden tabs, so this branch can return own keys that the tab
    // list lacks.
    if (fromCaptions) {
        const QString& record = model().captions;
        for (int i = 0, n = TabFieldCount(record); i < n; ++i) {
            const QString key = RecordKeyAt(i, record);
            if (IsOwnTabKey(key))
                keys << key;
        }
    } else {
        for (const QString& key : VisitTabKeys()) {
            if (IsOwnTabKey(key))
                keys << key;
        }
    }
    return keys.join(QLatin1Char('\t'));
}

QString VisitTabCaption(const QString& key)
{
    return GetRecordValue(key, model().captions);
}

QString ShownVisitTabCaption(const QString& key)
{
    if (RecordHasKey(key, model().captions)) {
        // A caption of blanks is treated as missing, but a caption with text is returned
        // untrimmed.
        const QString caption = GetRecordValue(key, model().captions);
        if (!caption.trimmed().isEmpty())
            return caption;
    }
    const QString standard = GetRecordValue(key, DefaultVisitTabCaptions());
    return standard.isEmpty() ? key : standard;
}

QString OwnTabRules(const QString& key)
{
    return GetRecordValue(key, model().rules);
}

QString OwnTabColour(const QString& key)
{
    return GetRecordValue(key, model().iconColours);
}

int VisitTabIcon(const QString& key)
{
    // Tested first because the icon record knows own tabs as "Egen" alone and has no entry for a
    // numbered key such as "Egen3".
    if (IsOwnTabKey(key))
        return kOwnTabIcon;
    if (key.isEmpty() || !RecordHasKey(key, VisitTabIconRecord()))
        return -1;
    return GetRecordInt(key, VisitTabIconRecord(), -1);
}

void SetCurrentVisitTabIndex(int index)
{
    // Stored unchecked: with an index outside the list, CurrentTabKey is empty and IsCurrentTab
    // false.
    currentIndex() = index;
}

int CurrentVisitTabIndex()
{
    return currentIndex();
}

QString CurrentTabKey()
{
    return TabKeyAt(currentIndex());
}

bool IsCurrentTab(const QString& key)
{
    return TabKeyIs(key, currentIndex());
}

QString TabCaptionWithoutCount(const QString& caption)
{
    const qsizetype cut = caption.indexOf(QStringLiteral(" ("));
    return cut < 0 ? caption : caption.left(cut);
}

QStringList BuildVisitTabCaptions(const QStringList& shownCaptions)
{
    QString counts; // caption before " (" = count
    for (const QString& shown : shownCaptions) {
        const qsizetype open = shown.indexOf(QStringLiteral(" ("));
        if (open < 0)
            continue;
        const qsizetype close = shown.indexOf(QLatin1Char(')'), open + 2);
        if (close < 0)
            continue;
        // For "Dagens (12)" open is 6 and close is 10, so two characters from position 8 are
        // taken: "12".
        const QString number = shown.mid(open + 2, close - open - 2);
        if (!number.isEmpty() && IsDigits(number))
            counts = SetRecordValue(shown.left(open), number, counts);
    }
    QStringList captions;
    // Counts are found by caption, not by position, so they survive tabs being moved, added or
    // removed. A renamed tab starts without a count.
    for (const QString& key : VisitTabKeys()) {
        QString caption = ShownVisitTabCaption(key);
        const QString count = caption.isEmpty() ? QString() : GetRecordValue(caption, counts);
        if (!count.isEmpty())
            caption += QStringLiteral(" (") + count + QLatin1Char(')');
        captions << caption;
    }
    return captions;
}

QList<VisitListTab> VisitListTabs()
{
    QList<VisitListTab> tabs;
    for (const QString& key : VisitTabKeys())
        tabs.append({ key, IsOwnTabKey(key) ? OwnTabRules(key) : QString() });
    return tabs;
}
