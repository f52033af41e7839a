#pragma once
// Rule lists: short texts of conditions on visit columns that users compose
// for their own visit-list tabs and for the periods of the statistics.
//
// An item is "column:operator:value"; items are separated by TAB in memory
// and by "|" inside a stored record value, and the renderings take TAB, "|"
// and ";" alike. Every ":" cuts the item, so a value is used only up to its
// first ":" (the stored text keeps it whole). "{Dagens datum}" stands for
// today; for own tabs it may carry an offset ("{Dagens datum} -7d", "+1m",
// "-1y", "2").
//
// The rules come from settings files that anyone with the file can edit, so
// nothing of an item becomes SQL text on trust: the column must be a column
// of the scope's table (written in the table's own spelling and quotes), the
// operator one of the six, and the value is always bound. An item that fails
// either check refuses the whole condition, with the reason, so the query
// that uses it reports it and never runs a half-applied condition.
#include <QList>
#include <QString>
#include <QStringList>

#include "data/sqlstatement.h"
#include "foundation/datetimevalue.h"

class SqlScope;

// The six operators, in the order of the editors' lists.
QStringList RuleOperatorList();
bool IsRuleOperator(const QString& op);
// "<>" -> "<> (skilt från)"; anything else is returned unchanged.
QString OperatorCaption(const QString& op);
// The text before the first " (", or the whole text.
QString OperatorFromCaption(const QString& caption);

struct RuleListItem {
    QString column;
    QString op;
    QString value;
};

// The items of a rule list (TAB, "|" or ";" between them), each cut at ":"
// into its three parts (missing parts empty). Empty items are dropped.
QList<RuleListItem> SplitRuleList(const QString& rules);
// Items joined as "column:operator:value" with the separator (TAB or "|").
QString JoinRuleList(const QList<RuleListItem>& items, QChar separator);

// "(Status = 1), (Förnamn <> Anna)": captions from the field=caption record,
// the column name where it has none.
QString RulesToText(const QString& rules, const QString& fieldCaptions);

// The condition of an own tab: "(col op ?) and (col op ?)", with date offsets
// relative to today. textColumns is the TAB list of the table's text columns
// (compared ignoring case). Empty for an empty list.
SqlStatement TabRulesToSqlFor(
    const QString& rules, const QString& textColumns, const SqlScope& scope, TDateTime today);
// The same for a statistics period: "{Dagens datum}" makes any operator a
// LIKE on today's date; offsets are used as typed.
SqlStatement RulesToSql(
    const QString& rules, const QString& textColumns, const SqlScope& scope, TDateTime today);

// TabRulesToSqlFor over the visit table Besokare of the visitor database,
// today from the program's clock. Refused when the database is not open.
SqlStatement TabRulesToSql(const QString& rules);
