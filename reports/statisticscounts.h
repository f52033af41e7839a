#pragma once
// The counts of a statistics period, counted by the engine: for each visit
// table (Besokare, BesOld, BesArc) and each of the three times (check-in,
// valid-from, check-out) one grouped count of the visits whose time lies in
// the period, by the hour the time falls in; the months, days, weekdays and
// hours are then summed from those few groups. No visit row is read into the
// program.
//
// A time lies in the period when it is not before the first day and falls
// on or before the last day (any time of that day). The visits are further
// narrowed by the user type's database rules and the period's own rules
// (a rule list over the visit columns, TAB or "|" between the items).
#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include "data/sqlstatement.h"
#include "reports/reportfiles.h"

class SqlScope;

struct StatisticsRequest {
    QString from;  // "yyyy-mm-dd"
    QString to;    // "yyyy-mm-dd", the last day counted
    QString rules; // TAB or "|" list of rule items
    SqlStatement userRules; // [ ] quotes
    QDate today;   // the day the rules' date tokens count from
};

// The grouped count of one time column of one table, [ ] quotes.
SqlStatement StatisticsCountStatement(const QString& table, const QString& column, const StatisticsRequest& request,
                                      const SqlStatement& rulesCondition, const Dialect& dialect);
// Adds one group ("yyyy-mm-dd hh", or the date alone) to the time's counts.
void AddStatisticsGroup(StatisticsPeriod& period, StatisticsTime time, const QString& group, qint64 count);
// Counts the period; false with the reason (nothing counted then).
bool CountStatisticsPeriod(const QSqlDatabase& db, const StatisticsRequest& request, StatisticsPeriod& period,
                           QString* error = nullptr);
