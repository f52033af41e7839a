#pragma once
// How the rights dialogs show the parts of a database rule and read them back:
// operators with their Swedish explanation, fields by their captions, status
// codes by their names. Lookup records are TAB key=value records
// (field=caption, code=name).
#include <QString>
#include <QStringList>

// The six operator texts of the rule editor, in its order.
QStringList OperatorTexts();
// "<>" as "<> (skilt från)"; a text that is no operator is shown unchanged.
QString OperatorShown(const QString& op);
// The part before " (", the whole text when it has none.
QString OperatorFromShown(const QString& shown);

// The key's value in the record, the key itself when it has none.
QString ShownByRecord(const QString& key, const QString& record);
// The key whose value equals the text ignoring case; the text when none does.
QString KeyFromShown(const QString& shown, const QString& record);

// Whether the field is a member of a TAB list, ignoring case.
bool IsListedField(const QString& field, const QString& list);

struct RuleItem {
    QString field;
    QString op;
    QString value;
};
// "field:operator:value" items separated by ";"; the value is the rest after the second ":".
QList<RuleItem> ParseDbRules(const QString& dbRules);
QString JoinDbRules(const QList<RuleItem>& rules);

// The record passed around as "Variables": "name=value" entries separated by
// ";", a ";" inside a value stored as the byte FE.
QList<QPair<QString, QString>> ParseVariables(const QString& variables);
QString JoinVariables(const QList<QPair<QString, QString>>& variables);
