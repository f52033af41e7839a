/*
 * Turns the parts of a database rule into dialog text and back, and splits and joins rule and
 * variable strings. Operators go out through OperatorShown and return through OperatorFromShown;
 * captions and names go out through ShownByRecord and return through KeyFromShown. These four hand
 * back their input when nothing matches, so unknown text passes through. Nothing here keeps state
 * between calls.
 */
#include "ruletexts.h"

#include "foundation/records.h"
#include "foundation/text.h"

// OperatorShown picks from this list by index and OperatorFromShown cuts at the blank and bracket,
// so order and spelling both matter.
QStringList OperatorTexts()
{
    return { QStringLiteral("= (lika med)"), QStringLiteral("<> (skilt från)"),
        QStringLiteral("> (större än)"), QStringLiteral("< (mindre än)"),
        QStringLiteral(">= (större eller lika med)"), QStringLiteral("<= (mindre eller lika med)") };
}

QString OperatorShown(const QString& op)
{
    // Two-character operators are tried first, since "<=" also begins with "<" and would otherwise
    // get the text of "<".
    const QString two = op.left(2);
    const QStringList texts = OperatorTexts();
    if (two == u"<>")
        return texts[1];
    if (two == u">=")
        return texts[4];
    if (two == u"<=")
        return texts[5];
    const QString one = op.left(1);
    if (one == u"=")
        return texts[0];
    if (one == u">")
        return texts[2];
    if (one == u"<")
        return texts[3];
    return op;
}

QString OperatorFromShown(const QString& shown)
{
    const qsizetype cut = shown.indexOf(QStringLiteral(" ("));
    return cut < 0 ? shown : shown.left(cut);
}

QString ShownByRecord(const QString& key, const QString& record)
{
    const QString value = GetRecordValue(key, record);
    return value.isEmpty() ? key : value;
}

QString KeyFromShown(const QString& shown, const QString& record)
{
    for (int i = 0, n = TabFieldCount(record); i < n; ++i) {
        const QString entry = TabField(i, record);
        // Only the first "=" divides key from value; when two values are equal the earlier key
        // wins.
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0)
            continue;
        if (TextEquals(entry.mid(eq + 1), shown))
            return entry.left(eq);
    }
    return shown;
}

bool IsListedField(const QString& field, const QString& list)
{
    for (int i = 0, n = TabFieldCount(list); i < n; ++i) {
        if (TextEquals(TabField(i, list), field))
            return true;
    }
    return false;
}

QList<RuleItem> ParseDbRules(const QString& dbRules)
{
    QList<RuleItem> rules;
    for (const QString& item : dbRules.split(u';', Qt::SkipEmptyParts)) {
        // In "Namn:=:a:b" the colons found are at 4 and 6, giving field "Namn", operator "=" and
        // value "a:b".
        const qsizetype first = item.indexOf(u':');
        const qsizetype second = first < 0 ? -1 : item.indexOf(u':', first + 1);
        RuleItem rule;
        rule.field = first < 0 ? item : item.left(first);
        rule.op
            = first < 0 ? QString() : item.mid(first + 1, (second < 0 ? item.size() : second) - first - 1);
        rule.value = second < 0 ? QString() : item.mid(second + 1);
        rules.append(rule);
    }
    return rules;
}

QString JoinDbRules(const QList<RuleItem>& rules)
{
    QStringList items;
    // Both colons are written even for empty parts, so a bare "Namn" comes back as "Namn::".
    for (const RuleItem& rule : rules)
        items.append(rule.field + u':' + rule.op + u':' + rule.value);
    return items.join(u';');
}

QList<QPair<QString, QString>> ParseVariables(const QString& variables)
{
    QList<QPair<QString, QString>> result;
    for (const QString& entry : variables.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(u'=');
        QString value = eq < 0 ? QString() : entry.mid(eq + 1);
        // Restored only after the split, or a ";" inside a value would end the entry.
        value.replace(QChar(0xFE), u';');
        result.append({ eq < 0 ? entry : entry.left(eq), value });
    }
    return result;
}

QString JoinVariables(const QList<QPair<QString, QString>>& variables)
{
    // Through a record, as the stored form always was: a later entry of a
    // name already set replaces it, an empty value drops the entry.
    QString record;
    for (const auto& [name, value] : variables)
        record = SetRecordValue(name, value, record);
    record = RemoveTrailingTab(record);
    // Must come before the tabs are replaced, or the new separators would be turned into FE as
    // well.
    record.replace(u';', QChar(0xFE));
    record.replace(u'\t', u';');
    return record;
}
