/*
 * Counts visits per month, day, weekday and hour by running one grouped query for each pair of
 * table and time column. CountStatisticsPeriod clears the period, translates the rule list once,
 * then has each statement built, run and folded into the period through AddStatisticsGroup. The
 * counts array of a time is laid out as months 0-11, days of the month 12-42, weekdays 43-49 from
 * Monday and hours 50-73. Every query adds to the same period, so the three tables are summed.
 */
#include "reports/statisticscounts.h"

#include <QSqlError>
#include <QSqlQuery>

#include "data/datahooks.h"
#include "data/dialect.h"
#include "data/fieldlists.h"
#include "data/rulelists.h"
#include "data/rowrecords.h"
#include "data/sqlconditions.h"
#include "foundation/datetimevalue.h"

namespace {

QString isoDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QDate parseIso(const QString& text)
{
    return QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

// A number of one or two digits in the range, else -1.
int partNumber(QStringView text, int low, int high)
{
    if (text.isEmpty())
        return -1;
    // isDigit() also accepts digits of other scripts; the upper bound keeps to 0-9.
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
    }
    const int n = text.toInt();
    return n >= low && n <= high ? n : -1;
}

bool runCount(const QSqlDatabase& db, const SqlStatement& statement, StatisticsPeriod& period, StatisticsTime time,
              QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(statement.text);
    if (ok) {
        // Values are bound by position, so a statement's pieces must be joined in the order their
        // values stand.
        for (const QVariant& v : statement.binds)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        AddStatisticsGroup(period, time, q.value(0).toString(), q.value(1).toLongLong());
    return true;
}

} // namespace

SqlStatement StatisticsCountStatement(const QString& table, const QString& column, const StatisticsRequest& request,
                                      const SqlStatement& rulesCondition, const Dialect& dialect)
{
    // The times are ISO texts: they compare and group as their characters
    // (SQLite's columns would otherwise go through the Swedish collation).
    const QString c = QLatin1Char('[') + column + QLatin1Char(']')
        + (dialect.engine() == SqlEngine::Sqlite ? QStringLiteral(" COLLATE BINARY") : QString());
    // The first 13 characters hold date and hour: "2024-03-05 14:25" groups as "2024-03-05 14".
    const QString group = QStringLiteral("%1(%2,1,13)")
                              .arg(dialect.isSqlServer() ? QStringLiteral("SUBSTRING") : QStringLiteral("SUBSTR"), c);
    SqlStatement s(QStringLiteral("SELECT %1, COUNT(*) FROM [%2] WHERE %3 >= ").arg(group, table, c)
                   + SqlStatement::value(request.from.trimmed()));
    // The bound is the day after, exclusive: a last day of 2024-05-31 gives < 2024-06-01, which
    // takes in 23:59 on the 31st. Text that is no date is compared as it stands with an asterisk
    // added, a character above the space before a time.
    const QDate last = parseIso(request.to);
    if (last.isValid())
        s += QStringLiteral(" AND %1 < ").arg(c) + SqlStatement::value(isoDate(last.addDays(1)));
    else
        s += QStringLiteral(" AND %1 <= ").arg(c) + SqlStatement::value(request.to.trimmed() + QLatin1Char('*'));
    // The parentheses keep an OR within the rules from escaping the date bounds.
    if (!request.userRules.isEmpty())
        s += QStringLiteral(" AND (") + request.userRules + QStringLiteral(")");
    if (!rulesCondition.isEmpty())
        s += QStringLiteral(" AND (") + rulesCondition + QStringLiteral(")");
    s += QStringLiteral(" GROUP BY ") + group;
    s.text = dialect.adaptIdentifierQuotes(s.text);
    return s;
}

void AddStatisticsGroup(StatisticsPeriod& period, StatisticsTime time, const QString& group, qint64 count)
{
    // Each part counts by itself, so a bad month does not cost the day. "2024-03-05 14" with count
    // 7 adds 7 at 2 (March), 16 (day 5), 44 (Tuesday) and 64 (hour 14); without a dash nothing is
    // added.
    qint64* counts = period.counts[int(time)];
    const qsizetype dash1 = group.indexOf(QLatin1Char('-'));
    if (dash1 < 0)
        return;
    const qsizetype dash2 = group.indexOf(QLatin1Char('-'), dash1 + 1);
    const int month = partNumber(QStringView(group).mid(dash1 + 1, 2), 1, 12);
    if (month > 0)
        counts[month - 1] += count;
    const int day = dash2 < 0 ? -1 : partNumber(QStringView(group).mid(dash2 + 1, 2), 1, 31);
    if (day > 0)
        counts[12 + day - 1] += count;
    // The weekday of the date part (yyyy-mm-dd), read without a format parser:
    // a year has some nine thousand hour groups per time.
    const int year = group.size() >= 10 && dash1 == 4 && dash2 == 7 ? partNumber(QStringView(group).left(4), 1, 9999) : -1;
    // An impossible date such as 31 February still counts under month and day, but has no weekday.
    const QDate date = year > 0 && month > 0 && day > 0 ? QDate(year, month, day) : QDate();
    if (date.isValid())
        counts[43 + date.dayOfWeek() - 1] += count;
    const qsizetype space = group.indexOf(QLatin1Char(' '));
    const int hour = space < 0 ? -1 : partNumber(QStringView(group).mid(space + 1, 2), 0, 23);
    if (hour >= 0)
        counts[50 + hour] += count;
}

bool CountStatisticsPeriod(const QSqlDatabase& db, const StatisticsRequest& request, StatisticsPeriod& period,
                           QString* error)
{
    period = StatisticsPeriod();
    period.from = request.from;
    period.to = request.to;
    period.rules = request.rules;
    period.rules.replace(QLatin1Char('|'), QLatin1Char('\t'));
    if (request.from.trimmed().isEmpty() || request.to.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Ange både från- och tom-datum för perioden.");
        return false;
    }
    const Dialect& dialect = Dialect::of(db);
    ProgressHooks& progress = DataHooks::progress();
    progress.showStatus(QStringLiteral("Hämtar perioden ") + request.from + QStringLiteral(" till ") + request.to);
    SqlStatement rules;
    if (!request.rules.trimmed().isEmpty()) {
        const QString textFields = TextFieldNamesOfTable(QStringLiteral("Besokare"), db);
        // The rules are translated once, against Besokare, and reused for BesOld and BesArc, so
        // columns they name must exist there too. Date tokens count from midnight of the given
        // day, or of the current day when none is valid.
        rules = RulesToSql(request.rules, textFields, SqlScope(db, QStringLiteral("Besokare")),
                           ToDateTimeValue(QDateTime(request.today.isValid() ? request.today : Clock::currentDateTime().date(), QTime())));
        // Refused rules end the count; going on would count visits the rules were meant to leave
        // out.
        if (rules.isRefused()) {
            progress.closeStatus();
            if (error)
                *error = rules.error;
            return false;
        }
        rules.text = dialect.adaptIdentifierQuotes(rules.text);
    }
    progress.showStatus(QStringLiteral("Undersöker data"));
    static const struct {
        const char* column;
        StatisticsTime time;
    } times[] = { { "CHECKIN", StatisticsTime::CheckIn }, { "GILTFROM", StatisticsTime::Booked },
                  { "CHECKUT", StatisticsTime::CheckedOut } };
    for (const char* table : { "Besokare", "BesOld", "BesArc" }) {
        for (const auto& t : times) {
            const SqlStatement s
                = StatisticsCountStatement(QLatin1String(table), QLatin1String(t.column), request, rules, dialect);
            if (!runCount(db, s, period, t.time, error)) {
                progress.closeStatus();
                return false;
            }
        }
    }
    progress.closeStatus();
    return true;
}
