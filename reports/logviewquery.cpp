/*
 * Builds the query for the log or work viewer and prepares what the viewer shows of the rows. The
 * viewer kind picks the table and column names, and ViewerStatement joins them with the filter
 * into one statement, or a refused one when the filter cannot be read. For a chosen row,
 * ViewerDetailTabs names the possible tabs, ViewerTabToSelect picks one and ViewerDetailRecord
 * reads its record. The last step needs the database module; without it the record is empty.
 */
#include "reports/logviewquery.h"

#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/rowrecords.h"
#include "data/sqlconditions.h"
#include "data/visitlog.h"
#include "foundation/datetext.h"
#include "foundation/records.h"
#include "access/workqueue.h"

#include <algorithm>

QString ViewerTable(ViewerKind kind) { return kind == ViewerKind::Log ? QStringLiteral("Log") : QStringLiteral("Work"); }

QString ViewerKeyColumn(ViewerKind kind)
{
    return kind == ViewerKind::Log ? QStringLiteral("LogID") : QStringLiteral("WorkID");
}

QString ViewerTypeColumn(ViewerKind kind)
{
    return kind == ViewerKind::Log ? QStringLiteral("Event") : QStringLiteral("Type");
}

QString ViewerDateColumn(ViewerKind kind)
{
    return kind == ViewerKind::Log ? QStringLiteral("Date") : QStringLiteral("Created");
}

QString ViewerDefaultWidths(ViewerKind kind)
{
    return kind == ViewerKind::Log
        ? QStringLiteral("LogID=30;Event=30;Description=100;Date=130;User=70;id_mottag=50;id_visit=50;id=50;id_person=50")
        : QStringLiteral("WorkID=30;Status=30;Type=30;Description=100;Result=50;Created=130;CreatedByApplication=50;"
                         "CreatedByUser=50;Performed=130;PerformedByApplication=50;Scheduled=130;ReferenceType=50;"
                         "ReferenceID=50");
}

// The separator is a dash with a space on both sides, so the dashes inside "2024-01-05 -
// 2024-01-09" do not split the dates. Without a separator the whole text is the start and the end
// stays open.
void SplitPeriodText(const QString& text, QString* from, QString* to)
{
    const qsizetype dash = text.indexOf(QLatin1String(" - "));
    *from = (dash < 0 ? text : text.left(dash)).trimmed();
    *to = dash < 0 ? QString() : text.mid(dash + 3).trimmed();
}

SqlStatement ViewerStatement(const ViewerFilter& filter, const Dialect& dialect)
{
    const QString table = dialect.quoteIdentifier(ViewerTable(filter.kind));
    SqlStatement where;
    // Puts brackets around each condition and joins them with "and". The result stays empty when
    // no filter is set, and then no "where" is written.
    auto add = [&where](const SqlStatement& condition) {
        where = where.isEmpty() ? QStringLiteral("(") + condition + QStringLiteral(")")
                                : where + QStringLiteral(" and (") + condition + QStringLiteral(")");
    };
    if (!filter.typeCode.isEmpty()) {
        bool ok = false;
        // The code must be a bare integer. A list item such as "22 - text" fails the conversion
        // and refuses the whole statement rather than dropping the filter.
        const int code = filter.typeCode.trimmed().toInt(&ok);
        if (!ok)
            return SqlStatement::refused(QStringLiteral("\"%1\" is no type code").arg(filter.typeCode));
        add(dialect.quoteIdentifier(ViewerTypeColumn(filter.kind)) + QStringLiteral(" = ") + SqlStatement::value(code));
    }
    const QString dateColumn = dialect.quoteIdentifier(ViewerDateColumn(filter.kind));
    // The upper bound takes in the whole of its day: before the day after.
    const QList<QPair<QString, int>> bounds = { { filter.fromDate, 0 }, { filter.toDate, 1 } };
    for (const auto& bound : bounds) {
        if (bound.first.isEmpty())
            continue;
        // Zero or less means the text was not read as a date. Refusing here keeps a mistyped bound
        // from widening the search.
        const TDateTime day = TextToDate(bound.first);
        if (day <= 0)
            return SqlStatement::refused(QStringLiteral("\"%1\" is no date").arg(bound.first));
        // With an end of 2024-01-31 the offset 1 gives "< 2024-02-01", which takes in times late
        // on the last day.
        add(dateColumn + (bound.second ? QStringLiteral(" < ") : QStringLiteral(" >= "))
            + DateLiteralFor(IsoDate(day + bound.second), dialect));
    }
    SqlStatement s(QStringLiteral("select ") + (filter.maxRows > 0 ? dialect.topClause(filter.maxRows) : QString())
        + QStringLiteral("* from ") + table);
    if (!where.isEmpty())
        s = s + QStringLiteral(" where ") + where;
    s = s + QStringLiteral(" order by ") + dialect.quoteIdentifier(ViewerKeyColumn(filter.kind)) + QStringLiteral(" desc");
    // The row limit is asked of the dialect in two places, after "select" and at the end, because
    // engines differ in where they want it.
    if (filter.maxRows > 0)
        s = s + dialect.limitClause(filter.maxRows);
    return s;
}

QStringList ViewerTypeItems(ViewerKind kind, const QStringList& codes)
{
    QList<int> numbers;
    for (const QString& c : codes) {
        if (c.trimmed().isEmpty())
            continue;
        bool ok = false;
        const int n = c.trimmed().toInt(&ok);
        // Text that is no number becomes -1, so such codes share one item.
        numbers << (ok ? n : -1);
    }
    std::sort(numbers.begin(), numbers.end());
    // Removes neighbours only and so needs the sort before it: "10", "2", "2" ends as 2, 10.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList items;
    for (int n : numbers)
        items << QStringLiteral("%1 - %2").arg(n).arg(kind == ViewerKind::Log ? LogEventName(n) : WorkTypeName(n));
    return items;
}

QStringList ViewerDetailTabs(const QString& row)
{
    QStringList tabs;
    if (!GetRecordValue(QStringLiteral("id_visit"), row).isEmpty() || !GetRecordValue(QStringLiteral("id"), row).isEmpty())
        tabs << QStringLiteral("Visit");
    if (!GetRecordValue(QStringLiteral("id_person"), row).isEmpty())
        tabs << QStringLiteral("Zozuror");
    if (!GetRecordValue(QStringLiteral("id_mottag"), row).isEmpty())
        tabs << QStringLiteral("Recipient");
    return tabs;
}

// Returns the tab's own spelling from the list, not that of the earlier selection.
QString ViewerTabToSelect(const QStringList& tabs, const QString& selectedBefore)
{
    for (const QString& t : tabs) {
        if (t.compare(selectedBefore, Qt::CaseInsensitive) == 0)
            return t;
    }
    return tabs.isEmpty() ? QString() : tabs.first();
}

// The query is written with square brackets and passed through AdaptSqlDialect before it runs. An
// unknown tab gives an empty record.
QString ViewerDetailRecord(const QString& tab, const QString& row)
{
    if (!frmDbLite())
        return QString();
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    SqlStatement s;
    if (tab == u"Recipient") {
        s = SqlStatement(QStringLiteral("select * from [Mottag] where [id_mottag] = ?"),
            { GetRecordValue(QStringLiteral("id_mottag"), row) });
    } else if (tab == u"Visit") {
        const QString idVisit = GetRecordValue(QStringLiteral("id_visit"), row);
        bool numeric = false;
        const qint64 n = idVisit.toLongLong(&numeric);
        // id_visit is preferred and id is the fallback for rows without it. An id_visit that is no
        // number is bound as -1, so the parameter stays numeric.
        s = !idVisit.isEmpty()
            ? SqlStatement(QStringLiteral("select * from [Besokare] where [id_visit] = ?"), { numeric ? QVariant(n) : QVariant(-1) })
            : SqlStatement(QStringLiteral("select * from [Besokare] where [id] = ?"), { GetRecordValue(QStringLiteral("id"), row) });
    } else if (tab == u"Zozuror") {
        s = SqlStatement(QStringLiteral("select * from [Besokare] where [id_person] = ?"),
            { GetRecordValue(QStringLiteral("id_person"), row) });
    } else {
        return QString();
    }
    QString record = QueryFirstRow(AdaptSqlDialect(s), db, false);
    // These columns are emptied after the read, since the query takes every column.
    for (const char* hidden : { "PassVer", "WantsEmail", "PFILTER", "ANTAL" })
        record = SetRecordValue(QLatin1String(hidden), QString(), record);
    return record;
}
