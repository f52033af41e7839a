/*
 * Changes the stored text of one column over many rows, in two ways that share the same helpers.
 * ReplaceColumnValues searches the chosen visit and recipient tables and puts in a new text or a
 * template filled from the row, with one UPDATE per table or one per row. ApplySpecialFunction
 * reads the rows of one table, lets a SpecialFunction compute the new values in memory and then
 * writes those that changed. Both work on the data module's connection and wrap their writes in
 * one transaction, so a failure undoes the whole call. They give a row count, or -1 with a reason.
 */
#include "bulkreplace.h"

#include "datahooks.h"
#include "dataset.h"
#include "datasettemplates.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "dialect.h"
#include "sqlconditions.h"
#include "sqltoolbox.h"
#include "visitlists.h"

#include "foundation/datetext.h"
#include "foundation/delphiformat.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

const QString kMottag = QStringLiteral("Mottag");

// The tables of a replace in the order they are handled; false for a name
// that is none of them.
bool replaceTables(const QString& tabList, QStringList& out, QString* error)
{
    // The spelling used here is what goes into the result, so a list entry "mottag" comes out as
    // "Mottag". Later code compares table names with kMottag letter by letter and relies on that.
    static const QStringList kOrder = { QStringLiteral("Besokare"), QStringLiteral("BesArc"), QStringLiteral("BesOld"),
                                        kMottag };
    // The list is tab-separated. Blank entries are skipped, a repeated name counts once, and a
    // list that names nothing means Besokare alone.
    QStringList wanted;
    for (const QString& raw : tabList.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        bool known = false;
        for (const QString& t : kOrder) {
            if (t.compare(name, Qt::CaseInsensitive) == 0) {
                known = true;
                if (!wanted.contains(t))
                    wanted << t;
            }
        }
        // One unknown name refuses the whole list, before out is touched, so no replace starts on
        // part of the tables asked for.
        if (!known) {
            *error = QStringLiteral("\"%1\" is not a table the replace can change").arg(name);
            return false;
        }
    }
    if (wanted.isEmpty())
        wanted << kOrder.first();
    out.clear();
    // Walking kOrder rather than the caller's list gives the fixed order: "Mottag" followed by
    // "Besokare" is handled as Besokare, then Mottag.
    for (const QString& t : kOrder) {
        if (wanted.contains(t))
            out << t;
    }
    return true;
}

// Joining text with a null gives null on several engines, so without this one empty column would
// blank out a whole filled template. The Access form writes the expression twice, so it must not
// contain a bound placeholder: the number of values would no longer match.
QString coalesceEmpty(const QString& expression, const Dialect& dialect)
{
    if (dialect.engine() == SqlEngine::Access)
        return QStringLiteral("IIf(IsNull(%1), '', %1)").arg(expression);
    return QStringLiteral("COALESCE(%1, '')").arg(expression);
}

// "column = value" with letter case counting: the engines' usual text
// comparison here ignores case (the Swedish collations), so it is made binary.
SqlStatement caseSensitiveEquals(const QString& quotedColumn, const QString& value, const Dialect& dialect)
{
    switch (dialect.engine()) {
    case SqlEngine::Sqlite:
        return SqlStatement(QStringLiteral("%1 = ? COLLATE BINARY").arg(quotedColumn), { value });
    case SqlEngine::MySql:
        return SqlStatement(QStringLiteral("CAST(%1 AS BINARY) = CAST(? AS BINARY)").arg(quotedColumn), { value });
    case SqlEngine::SqlServer:
        return SqlStatement(QStringLiteral("%1 = ? COLLATE Latin1_General_CS_AS").arg(quotedColumn), { value });
    case SqlEngine::Access:
        break;
    }
    // Access has no collation clause; StrComp with 0 as its last argument compares binary and
    // gives 0 for equal texts.
    return SqlStatement(QStringLiteral("StrComp(%1, ?, 0) = 0").arg(quotedColumn), { value });
}

// The key a row is written back by: ID_Mottag for the recipients, ID_Visit
// for a visit table that has it, else the visitor number.
QString keyColumnOf(const QString& table, const QSqlDatabase& db)
{
    if (table == kMottag)
        return QStringLiteral("ID_Mottag");
    // The field list comes from the database itself, because the visit tables need not all have
    // ID_Visit. A table whose fields cannot be read gives an empty record and so falls back to ID.
    const QSqlRecord r = db.record(table);
    return r.indexOf(QStringLiteral("ID_Visit")) >= 0 ? QStringLiteral("ID_Visit") : QStringLiteral("ID");
}

// In SQL "column = NULL" is not true even for a null column, so a null value read earlier has to
// be looked up with IS NULL or its row would not be found again.
SqlStatement equalsOrNull(const QString& quotedColumn, const QVariant& value)
{
    if (value.isNull())
        return SqlStatement(quotedColumn + QStringLiteral(" IS NULL"));
    return SqlStatement(quotedColumn + QStringLiteral(" = ?"), { value });
}

// The WHERE of one row: its key, and (unless the key is the column itself)
// the column's value as it was read, so that a row changed meanwhile is not
// overwritten.
SqlStatement rowWhere(const QString& quotedKey, const QVariant& key, const QString& quotedColumn,
                      const QVariant& original, bool keyIsColumn)
{
    // When the key is the changed column, its old value is both key and check, so a single
    // comparison does.
    if (keyIsColumn)
        return equalsOrNull(quotedColumn, original);
    return equalsOrNull(quotedKey, key) + QStringLiteral(" AND ") + equalsOrNull(quotedColumn, original);
}

// Runs one UPDATE. error must be given, while rows may be null. An update that matches no row
// still counts as success, which is what happens when rowWhere finds that the old value has
// changed meanwhile.
bool runUpdate(const SqlStatement& statement, const QSqlDatabase& db, int* rows, QString* error)
{
    QSqlQuery q;
    if (!DbExec(statement, db, &q)) {
        *error = ReportDbErrors(db).trimmed();
        // Makes sure a failure carries some reason even when the database reported no text.
        if (error->isEmpty())
            *error = QStringLiteral("The change could not be written");
        return false;
    }
    // The driver may give -1 here when it does not know the number; replaceSetBased turns that
    // into 0.
    if (rows)
        *rows = q.numRowsAffected();
    return true;
}

int replaceRowByRow(const QSqlDatabase& db, const QString& table, const SqlScope& scope, const QString& column,
                    const QString& quotedColumn, const QString& searchValue, const QString& newValue,
                    const SqlStatement& condition, QString* error)
{
    // Replaces in one table by reading the matching rows, working out each new value here and
    // writing it back with its own UPDATE. It relies on the transaction of ReplaceColumnValues:
    // after a failure the rows written before it are undone there, not here.
    const bool isTemplate = newValue.contains(QLatin1Char('{'));
    const QString keyName = keyColumnOf(table, db);
    QString why;
    const QString quotedKey = scope.column(keyName, &why);
    if (quotedKey.isEmpty()) {
        *error = why;
        return -1;
    }
    const bool keyIsColumn = keyName.compare(column, Qt::CaseInsensitive) == 0;
    const QString quotedTable = QLatin1Char('[') + table + QLatin1Char(']');
    // A template may name any column of the row, so it needs them all. Otherwise the column comes
    // first in the list, followed by the key unless they are the same column.
    SqlStatement select;
    if (isTemplate)
        select = SqlStatement(QStringLiteral("Select * from %1").arg(quotedTable));
    else if (keyIsColumn)
        select = SqlStatement(QStringLiteral("Select %1 from %2").arg(quotedColumn, quotedTable));
    else
        select = SqlStatement(QStringLiteral("Select %1, %2 from %3").arg(quotedColumn, quotedKey, quotedTable));
    if (!condition.isEmpty())
        select += QStringLiteral(" WHERE ") + condition;

    Dataset rows;
    rows.setReadOnly(true);
    if (!rows.open(db, select)) {
        *error = rows.lastError();
        return -1;
    }
    // Matches the select above: with "Select *" the position has to be looked up by name,
    // otherwise the column is field 0.
    const int columnField = isTemplate ? rows.fieldIndex(column) : 0;
    const int keyField = keyIsColumn ? columnField : rows.fieldIndex(keyName);
    if (columnField < 0 || keyField < 0) {
        *error = QStringLiteral("The column \"%1\" cannot be read").arg(column);
        return -1;
    }
    // Decides whether the found part or the whole value is replaced. With the search text "1" and
    // the new text "2", "Room 1" becomes "Room 2"; an empty search or "%" has no part to point at,
    // so the new text takes the place of the whole value.
    const bool partOnly = !searchValue.isEmpty() && searchValue != QLatin1String("%");
    DataHooks::progress().progressStart(QStringLiteral("Ersätter..."), rows.rowCount());
    bool ok = true;
    for (int i = 0; i < rows.rowCount() && ok; ++i) {
        rows.moveTo(i);
        DataHooks::progress().progressStep();
        // The template is filled from the current row before the part is replaced, so the text put
        // in can differ from row to row.
        QString value = isTemplate ? ExpandDatasetTemplate(newValue, &rows) : newValue;
        if (partOnly)
            value = ReplaceAll(searchValue, value, rows.text(columnField));
        const SqlStatement update = SqlStatement(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ").arg(quotedTable, quotedColumn),
                                                 { value })
            + rowWhere(quotedKey, rows.value(keyField), quotedColumn, rows.value(columnField), keyIsColumn);
        // The first failing row ends the loop through ok, so that the progress display is still
        // closed below.
        ok = runUpdate(update, db, nullptr, error);
    }
    DataHooks::progress().progressClose();
    // Counts the rows that were read, not the rows the updates reported as affected.
    return ok ? rows.rowCount() : -1;
}

int replaceSetBased(const QSqlDatabase& db, const QString& table, const SqlScope& scope, const QString& quotedColumn,
                    const QString& newValue, const SqlStatement& condition, QString* error)
{
    const QString quotedTable = QLatin1Char('[') + table + QLatin1Char(']');
    // Replaces in one table with a single UPDATE: the database computes the value, from a bound
    // text or from a concatenation of the row's own columns, and no rows are fetched.
    SqlStatement update(QStringLiteral("UPDATE %1 SET %2 = ").arg(quotedTable, quotedColumn));
    if (newValue.contains(QLatin1Char('{')))
        update += TemplateToSqlConcat(newValue, scope);
    else
        update += SqlStatement::value(newValue);
    if (!condition.isEmpty())
        update += QStringLiteral(" WHERE ") + condition;
    // A template with an unknown column leaves a refused statement; its reason is handed on
    // instead of running it.
    if (update.isRefused()) {
        *error = update.error;
        return -1;
    }
    int rows = 0;
    if (!runUpdate(update, db, &rows, error))
        return -1;
    return qMax(rows, 0);
}

// Whole days since 1899-12-30 and the time of day, so that years and months
// are added to the calendar date and no clock change gets in the way.
TDateTime addOffset(TDateTime value, int sign, const QString& offset)
{
    // The offset is read by position, as in "0001-02-03 04:05:06.007": years at 0, months at 5,
    // days at 8, then hours, minutes, seconds and milliseconds. The separators are not looked at,
    // and a part that is missing or not a number counts as 0, so "0001" alone is one year.
    auto part = [&](int from, int length) {
        bool ok = false;
        const int n = offset.mid(from, length).trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    const int years = part(0, 4), months = part(5, 2), days = part(8, 2);
    const int hours = part(11, 2), minutes = part(14, 2), seconds = part(17, 2), msecs = part(20, 3);
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    QDate date(y, m, d);
    const double timeOfDay = value - std::floor(value);
    if (years)
        date = date.addYears(sign * years);
    // Qt moves a day the target month lacks to that month's last day: 31 January plus one month is
    // 28 or 29 February. Years, months and days are therefore applied in this order, and another
    // order could end on a different date.
    if (months)
        date = date.addMonths(sign * months);
    if (days)
        date = date.addDays(sign * days);
    TDateTime out = EncodeDate(date.year(), date.month(), date.day()) + timeOfDay;
    // The clock parts are fractions of a day and may carry into the next date: 18:00 plus 12 hours
    // is 0.75 + 0.5 = 1.25, which is 06:00 the day after.
    out += sign * (hours / 24.0 + minutes / 1440.0 + seconds / 86400.0 + msecs / 86400000.0);
    return out;
}

// The locale's date-time text (the date alone at midnight); empty when the
// value cannot be written.
QString localeDateTimeText(TDateTime value)
{
    bool ok = true;
    const QString text = FormatDelphiDateTime(QStringLiteral("c"), value, &ok);
    return ok ? text : QString();
}

} // namespace

bool ReplacesEveryRow(const QString& searchValue, const ReplaceOptions& options)
{
    // With wholeValue set, "%" is an ordinary text to look for, and finds the rows whose value is
    // a single percent sign.
    return searchValue == QLatin1String("%") && !options.wholeValue;
}

// --- conditions and templates ----------------------------------------------------

SqlStatement ReplaceCondition(const QString& quotedColumn, const QString& searchValue, const ReplaceOptions& options,
                              const Dialect& dialect, const SqlStatement& extraWhere)
{
    // An empty condition means that all rows are meant; the callers then leave out the WHERE
    // altogether.
    SqlStatement condition;
    if (ReplacesEveryRow(searchValue, options)) {
        // every row
    } else if (searchValue.isEmpty()) {
        // An empty search finds both the empty text and null, whatever the other options say. The
        // "or" stands without outer brackets, so code that joins this with another condition must
        // put them round it, as is done below.
        condition = SqlStatement(QStringLiteral("(%1 = '') or (%1 is null)").arg(quotedColumn));
    } else if (options.wholeValue && options.matchCase) {
        condition = caseSensitiveEquals(quotedColumn, searchValue, dialect);
    } else if (options.wholeValue) {
        const QString upper = dialect.engine() == SqlEngine::Access ? QStringLiteral("UCASE") : QStringLiteral("UPPER");
        // Upper case on both sides makes the comparison ignore case: "abc" finds "Abc".
        condition = SqlStatement(QStringLiteral("%1(%2) = ?").arg(upper, quotedColumn), { searchValue.toUpper() });
    } else {
        condition = dialect.likeCondition(quotedColumn, QStringLiteral("%"), searchValue, QStringLiteral("%"));
    }
    // The caller's own condition narrows the search and applies only with listRowsOnly. When the
    // search itself takes all rows, it stands alone.
    if (options.listRowsOnly && !extraWhere.isEmpty()) {
        if (condition.isEmpty())
            condition = QStringLiteral("(") + extraWhere + QStringLiteral(")");
        else
            condition = QStringLiteral("(") + condition + QStringLiteral(") and (") + extraWhere + QStringLiteral(")");
    }
    return condition;
}

SqlStatement TemplateToSqlConcat(const QString& templateText, const SqlScope& scope)
{
    // Tabs are put round the braces so that one split separates columns from plain text. "Dear
    // {ENAMN}!" becomes the pieces "Dear ", "{ENAMN}" and "!", and so a concatenation of a
    // placeholder, the column and a placeholder, with "Dear " and "!" bound.
    QString marked = templateText;
    marked.replace(QLatin1Char('{'), QStringLiteral("\t{"));
    marked.replace(QLatin1Char('}'), QStringLiteral("}\t"));
    const Dialect& dialect = scope.dialect();
    QStringList parts;
    QVariantList binds;
    for (const QString& piece : marked.split(QLatin1Char('\t'))) {
        if (piece.isEmpty())
            continue;
        // The size test leaves "{}" as plain text, as is a piece with just one of the braces. An
        // unknown column name refuses the whole template.
        if (piece.startsWith(QLatin1Char('{')) && piece.endsWith(QLatin1Char('}')) && piece.size() > 2) {
            QString why;
            const QString column = scope.column(piece.mid(1, piece.size() - 2), &why);
            if (column.isEmpty())
                return SqlStatement::refused(why);
            parts << coalesceEmpty(dialect.castToText(column), dialect);
        } else {
            // Placeholders and binds are added together, so the bound values stay in the order of
            // their question marks; column parts add neither.
            parts << QStringLiteral("?");
            binds << piece;
        }
    }
    if (parts.isEmpty())
        return SqlStatement::value(QString());
    return SqlStatement(dialect.concat(parts), binds);
}

// --- replacing ---------------------------------------------------------------------

int ReplaceColumnValues(const QString& column, const QString& searchValue, const QString& newValue,
                        const ReplaceOptions& options, QString* error)
{
    QString why;
    auto failed = [&](const QString& reason) {
        if (error)
            *error = reason;
        return -1;
    };
    // Without a connection the result is 0 and error stays unset, the same as for a search that
    // finds nothing.
    if (!EnsureDbAlive())
        return 0;
    QSqlDatabase db = frmDbLite()->ADOConnection1();
    QStringList tables;
    if (!replaceTables(options.tables, tables, &why))
        return failed(why);
    const bool isTemplate = newValue.contains(QLatin1Char('{'));
    // Formats, and the doubled braces that stand for themselves, are known
    // only to the template filler, not to SQL.
    const bool rowByRow = options.rowByRow
        || (isTemplate
            && (TemplateHasFormat(newValue) || newValue.contains(QLatin1String("{{"))
                || newValue.contains(QLatin1String("}}"))));
    const Dialect& dialect = Dialect::of(db);

    // One transaction spans all the tables, so an error in the last one also undoes the replaces
    // in those before it.
    SqlTransaction transaction(db);
    if (!transaction.isActive())
        return failed(QStringLiteral("The change could not be started: ") + transaction.error().text());
    int total = 0;
    for (const QString& table : tables) {
        const SqlScope scope(db, table);
        const QString quotedColumn = scope.column(column, &why);
        if (quotedColumn.isEmpty()) {
            transaction.rollback();
            return failed(QStringLiteral("%1: %2").arg(table, why));
        }
        // The list's condition is not used for Mottag: there the search text alone picks the rows,
        // even with listRowsOnly.
        const SqlStatement extra = table == kMottag ? SqlStatement() : options.listWhere;
        const SqlStatement condition = ReplaceCondition(quotedColumn, searchValue, options, dialect, extra);
        const int n = rowByRow ? replaceRowByRow(db, table, scope, column, quotedColumn, searchValue, newValue,
                                                 condition, &why)
                               : replaceSetBased(db, table, scope, quotedColumn, newValue, condition, &why);
        if (n < 0) {
            transaction.rollback();
            return failed(QStringLiteral("%1: %2").arg(table, why));
        }
        total += n;
    }
    if (!transaction.commit()) {
        // The error is read before the rollback, which could replace it with its own.
        why = transaction.error().text();
        transaction.rollback();
        return failed(QStringLiteral("The change could not be committed: ") + why);
    }
    return total;
}

// --- special functions ---------------------------------------------------------------

SpecialFunction SpecialFunction::fromParameters(const QString& parameters)
{
    SpecialFunction f;
    f.method = GetRecordValue(QStringLiteral("method"), parameters).trimmed();
    // A missing count becomes -1, which apply takes as nothing to do.
    f.count = GetRecordInt(QStringLiteral("Count"), parameters, -1);
    f.value = GetRecordValue(QStringLiteral("Value"), parameters);
    f.numericOnly = GetRecordValue(QStringLiteral("NumericOnly"), parameters) == QLatin1String("1");
    f.sourceDateFormat = GetRecordValue(QStringLiteral("SourceDateFormat"), parameters);
    // Whether the key is present matters, not just its text: without it FormatDate writes the
    // locale's form, while a key that is there is used as the format.
    f.hasResultDateFormat = RecordHasKey(QStringLiteral("ResultDateFormat"), parameters);
    f.resultDateFormat = GetRecordValue(QStringLiteral("ResultDateFormat"), parameters);
    const QString start = GetRecordValue(QStringLiteral("Start"), parameters);
    bool ok = false;
    int first = start.trimmed().toInt(&ok);
    if (!ok)
        first = 1;
    // An empty start has no width: the numbers are written as they are
    // rather than cut to nothing.
    f.counter = start.isEmpty() ? QString::number(first - 1) : ZeroPad(int(start.size()), first - 1, true);
    f.width = int(start.size());
    return f;
}

bool SpecialFunction::apply(QString& text, QString* error)
{
    // Changes text and gives true, or gives false when the row is to be left as it is. A false
    // with error filled in means that the parameters themselves are unusable. Enumerate moves the
    // counter on at each call, so call this once per row, in row order.
    auto is = [&](const char* name) { return method.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Count")) {
        // An empty filler would never reach the length: nothing to do.
        if (value.isEmpty() || count < 0 || text.size() >= count)
            return false;
        if (numericOnly && !IsIntegerText(text))
            return false;
        // Fills from the left in whole fillers: "7" with filler "0" and count 3 becomes "007". A
        // longer filler can pass the count, as "ab" with count 4 takes "7" to "ab7" and then
        // "abab7".
        while (text.size() < count)
            text = value + text;
        return true;
    }
    if (is("Enumerate")) {
        const int next = counter.toInt() + 1;
        counter = width > 0 ? ZeroPad(width, next, true) : QString::number(next);
        text = counter;
        return true;
    }
    if (is("Increase") || is("Decrease")) {
        const int sign = is("Increase") ? 1 : -1;
        TDateTime date = 0;
        // A whole number is a number: the regional reader would also take
        // "12" for 12 o'clock of day 0.
        if (!IsIntegerText(text) && TryTextToDateTime(text, date, false)) {
            bool isNumber = false;
            const int days = value.trimmed().toInt(&isNumber);
            // A plain number is a count of days, so "7" moves the date a week. Four characters
            // beginning with 0 are the year part of an offset instead: "0001" is one year, not one
            // day.
            const bool offsetForm = value.size() == 4 && value.startsWith(QLatin1Char('0'));
            if (isNumber && days != 0 && !offsetForm)
                date += sign * days;
            else
                date = addOffset(date, sign, value);
            const QString written = localeDateTimeText(date);
            if (written.isEmpty())
                return false;
            text = written;
            return true;
        }
        if (IsIntegerText(text)) {
            bool isNumber = false;
            const qint64 step = value.trimmed().toLongLong(&isNumber);
            if (!isNumber) {
                // A step that is no whole number would fail for each numeric row alike, so it is
                // reported as an error instead of skipping the row.
                if (error)
                    *error = QStringLiteral("'%1' is not a valid integer value").arg(value);
                return false;
            }
            text = QString::number(text.toLongLong() + sign * step);
            return true;
        }
        return false;
    }
    if (is("FormatDate")) {
        if (text.isEmpty())
            return false;
        const TDateTime date = ParseDateText(text, sourceDateFormat);
        // Zero or less is taken as no date, so such a text stays as it was.
        if (date <= 0)
            return false;
        const QString written = hasResultDateFormat ? FormatDateTimeSafe(resultDateFormat, date) : localeDateTimeText(date);
        if (written.isEmpty())
            return false;
        text = written;
        return true;
    }
    return false;
}

int ApplySpecialFunction(const QString& parameters, const QString& keyColumn, const QString& table,
                         const SqlStatement& condition, QString* error)
{
    auto failed = [&](const QString& reason) {
        if (error)
            *error = reason;
        return -1;
    };
    if (!EnsureDbAlive())
        return 0;
    QSqlDatabase db = frmDbLite()->ADOConnection1();
    const QString field = GetRecordValue(QStringLiteral("Field"), parameters).trimmed();
    // The table name becomes part of the statement's text and cannot be bound, so it is checked
    // before it is quoted.
    if (!Dialect::isQuotableName(table) || table.trimmed().isEmpty())
        return failed(QStringLiteral("\"%1\" cannot be used as a table name").arg(table));
    const SqlScope scope(db, table);
    QString why;
    const QString quotedField = scope.column(field, &why);
    if (quotedField.isEmpty())
        return failed(why);
    // When the key is the changed column it is selected once, and field 0 then serves as both key
    // and old value.
    const bool keyIsField = keyColumn.trimmed().compare(field, Qt::CaseInsensitive) == 0;
    const QString quotedKey = keyIsField ? quotedField : scope.column(keyColumn, &why);
    if (quotedKey.isEmpty())
        return failed(why);
    const QString quotedTable = Dialect::of(db).quoteIdentifier(table.trimmed());

    SqlStatement select(keyIsField ? QStringLiteral("Select %1 from %2").arg(quotedField, quotedTable)
                                   : QStringLiteral("Select %1, %2 from %3").arg(quotedField, quotedKey, quotedTable));
    // The brackets keep an "or" inside the condition from reaching past it when it is joined to
    // the select.
    if (!condition.isEmpty())
        select = AddSqlCondition(QStringLiteral("(") + condition + QStringLiteral(")"), select, QStringLiteral("and"));
    Dataset rows;
    rows.setReadOnly(true);
    if (select.isRefused())
        return failed(select.error);
    if (!rows.open(db, select))
        return failed(rows.lastError());

    // One object serves all the rows because it carries the Enumerate counter; the numbers follow
    // the order in which the query returns the rows.
    SpecialFunction function = SpecialFunction::fromParameters(parameters);
    struct Change {
        QVariant key;
        QVariant original;
        QString value;
    };
    // New values are collected first and written afterwards, so an error while computing leaves
    // the database untouched.
    QList<Change> changes;
    DataHooks::progress().progressStart(QStringLiteral("Specialfunction ") + function.method + QStringLiteral("..."),
                                        rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        rows.moveTo(i);
        DataHooks::progress().progressStep();
        QString text = rows.text(0);
        QString stepError;
        if (function.apply(text, &stepError))
            changes.append({ keyIsField ? rows.value(0) : rows.value(1), rows.value(0), text });
        else if (!stepError.isEmpty()) {
            DataHooks::progress().progressClose();
            return failed(stepError);
        }
    }
    DataHooks::progress().progressClose();

    // Rows found by the changed column itself: a new value that another row
    // still holds as its old one would be written into that row as well.
    if (keyIsField) {
        // Two rows with the same old value would both match the first row's UPDATE. Values are
        // compared in upper case because the databases' usual comparison ignores case, and null
        // gets a marker of its own to keep it apart from the empty text.
        QSet<QString> oldValues;
        for (const Change& c : changes) {
            const QString old = c.original.isNull() ? QStringLiteral("\x01null") : c.original.toString().toUpper();
            if (oldValues.contains(old))
                return failed(QStringLiteral("The rows of %1 cannot be told apart by \"%2\"").arg(table, field));
            oldValues.insert(old);
        }
        // Updates run in list order, so a new value is checked against the old values of later
        // rows. Increasing 1 and 2 by one is refused in that order: 1 becomes 2, and the update
        // meant for the old 2 would then hit both rows. In the order 2, 1 it works, as 2 has
        // already become 3.
        for (int i = 0; i < changes.size(); ++i) {
            const QString nv = changes[i].value.toUpper();
            for (int j = i + 1; j < changes.size(); ++j) {
                if (!changes[j].original.isNull() && changes[j].original.toString().toUpper() == nv)
                    return failed(QStringLiteral("The value %1 of \"%2\" is still held by another row").arg(changes[i].value, field));
            }
        }
    }

    if (changes.isEmpty())
        return 0;
    SqlTransaction transaction(db);
    if (!transaction.isActive())
        return failed(QStringLiteral("The change could not be started: ") + transaction.error().text());
    for (const Change& c : changes) {
        // The old value is part of the WHERE, so a row that someone else has changed since it was
        // read keeps that newer value.
        const SqlStatement update
            = SqlStatement(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ").arg(quotedTable, quotedField), { c.value })
            + rowWhere(quotedKey, c.key, quotedField, c.original, keyIsField);
        if (!runUpdate(update, db, nullptr, &why)) {
            transaction.rollback();
            return failed(why);
        }
    }
    if (!transaction.commit()) {
        why = transaction.error().text();
        transaction.rollback();
        return failed(QStringLiteral("The change could not be committed: ") + why);
    }
    // The number of rows given a new value by the function, not the count reported by the
    // database.
    return int(changes.size());
}
