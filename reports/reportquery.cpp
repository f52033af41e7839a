/*
 * Turns a report's stored fields, rules and sorting into one SQL statement and opens its rows in a
 * Dataset. ReportSpecOf keeps the offered fields and has ReportRulesToSql build the condition;
 * OpenReportQuery hands the spec to ReportStatement, runs the result, then hides and reorders the
 * dataset's fields. Field names become columns through bracketed, and typed values travel as bound
 * values beside the text. A failure while building is carried inside the SqlStatement as a
 * refusal, so a caller has to test isRefused before using the text.
 */
#include "reports/reportquery.h"

#include "data/dataset.h"
#include "data/dialect.h"
#include "data/rulelists.h"
#include "foundation/text.h"

namespace {

// One entry of a TAB record. The same shape serves the width records, where caption holds the
// width as text.
struct FieldEntry {
    QString field;
    QString caption;
};

// Cuts each entry at its first "=", so a caption may hold one itself: "CHECKIN=In=ut" gives the
// field CHECKIN and the caption "In=ut". An entry without "=" is its own caption; one that starts
// with "=" has no field and is dropped. Record order and duplicates are kept.
QList<FieldEntry> fieldEntries(const QString& fieldCaptions)
{
    QList<FieldEntry> out;
    for (const QString& entry : fieldCaptions.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq == 0)
            continue;
        out.append(eq < 0 ? FieldEntry { entry, entry } : FieldEntry { entry.left(eq), entry.mid(eq + 1) });
    }
    return out;
}

// The field in brackets, or empty when it is no offered field or its name
// cannot be quoted.
QString bracketed(const QString& field, const QString& fieldCaptions, QString* error)
{
    // error must not be null: it is written without a test. The match ignores case, but the name
    // goes into the SQL as the caller spelled it.
    if (!IsReportField(field, fieldCaptions)) {
        *error = QStringLiteral("Fältet \"%1\" finns inte bland rapportens fält").arg(field);
        return QString();
    }
    // Being offered is not enough, because the name is put between the brackets as it stands.
    if (!Dialect::isQuotableName(field)) {
        *error = QStringLiteral("Fältet \"%1\" har ett namn som inte kan användas").arg(field);
        return QString();
    }
    return QLatin1Char('[') + field + QLatin1Char(']');
}

// Access SQL spells the function UCASE.
QString upperFunction(const Dialect& dialect)
{
    return dialect.engine() == SqlEngine::Access ? QStringLiteral("UCASE") : QStringLiteral("UPPER");
}

// Year first with fixed digits, so that comparing as text gives the same order as comparing as
// dates.
QString isoDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// The first and the day after the last day a date token stands for; false
// when the value starts with none.
bool dateTokenRange(const QString& value, const QDate& today, QDate* first, QDate* after)
{
    static const struct {
        const char16_t* token;
        int kind;
    } tokens[] = { { u"{Dagens datum}", 0 }, { u"{Denna månad}", 1 }, { u"{Detta år}", 2 } };
    for (const auto& t : tokens) {
        const QString token = QString::fromUtf16(t.token);
        if (!value.startsWith(token, Qt::CaseInsensitive))
            continue;
        // What follows the token is the signed offset: "{Dagens datum}-7" leaves "-7". A rest that
        // is no integer, or one too large for an int, counts as 0, so the token then stands for
        // the current day, month or year.
        const QString rest = value.mid(token.size()).trimmed();
        bool ok = false;
        const int offset = IsIntegerText(rest) ? rest.toInt(&ok) : 0;
        const int n = ok ? offset : 0;
        switch (t.kind) {
        case 0:
            *first = today.addDays(n);
            *after = first->addDays(1);
            break;
        case 1: {
            // With today 2024-03-31 and "{Denna månad}-1", addMonths gives 2024-02-29, as Qt
            // shortens the day to fit the month. The day is then replaced by 1, so the range runs
            // from 2024-02-01 to 2024-03-01, the end not included.
            const QDate moved = today.addMonths(n);
            *first = QDate(moved.year(), moved.month(), 1);
            *after = first->addMonths(1);
            break;
        }
        default: {
            const QDate moved = today.addYears(n);
            *first = QDate(moved.year(), 1, 1);
            *after = first->addYears(1);
            break;
        }
        }
        // An offset that leaves QDate's range gives an invalid date. The caller then compares with
        // the value as ordinary text.
        return first->isValid();
    }
    return false;
}

// Compares with a half-open range, so a time of day on the last day still falls inside it. For
// February 2024, first is 2024-02-01 and after is 2024-03-01: "=" becomes >= first AND < after,
// "<=" becomes < after, and ">" becomes >= after. The two-part forms carry their own parentheses
// because the caller joins clauses with AND.
SqlStatement dateRangeClause(const QString& column, const QString& op, const QDate& first, const QDate& after)
{
    const SqlStatement lo = SqlStatement::value(isoDate(first));
    const SqlStatement hi = SqlStatement::value(isoDate(after));
    if (op == QLatin1String("="))
        return QStringLiteral("(%1 >= ").arg(column) + lo + QStringLiteral(" AND %1 < ").arg(column) + hi
            + QStringLiteral(")");
    if (op == QLatin1String("<>"))
        return QStringLiteral("(%1 < ").arg(column) + lo + QStringLiteral(" OR %1 >= ").arg(column) + hi
            + QStringLiteral(")");
    if (op == QLatin1String(">="))
        return column + QStringLiteral(" >= ") + lo;
    if (op == QLatin1String(">"))
        return column + QStringLiteral(" >= ") + hi;
    if (op == QLatin1String("<="))
        return column + QStringLiteral(" < ") + hi;
    // What is left here is "<"; ReportRulesToSql has already turned away operators that
    // IsRuleOperator does not accept.
    return column + QStringLiteral(" < ") + lo;
}

// Takes off one surrounding pair of quotes. The size test keeps a lone quote as it is, and a value
// of just two quotes becomes empty, which valueClause reads as a test for an empty field.
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// One comparison of the column with a typed value: "=" turns into LIKE for
// a value ending in "*" or "%" (every "*" a "%") or holding "_".
SqlStatement valueClause(const QString& column, QString op, QString value, const Dialect& dialect)
{
    // Just "=" and "<>" get this special form; the other operators go on and compare with an empty
    // text.
    if (value.isEmpty()) {
        // Empty fields are stored as NULL or as empty text alike.
        if (op == QLatin1String("="))
            return SqlStatement(QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column));
        if (op == QLatin1String("<>"))
            return SqlStatement(QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(column));
    }
    if (op == QLatin1String("=")) {
        // The last character decides: "A*B*" becomes LIKE "A%B%", while "A*B" stays an exact
        // comparison with the star in it. Wildcards count for "=" alone, so "<>" compares them as
        // plain characters.
        if (value.endsWith(QLatin1Char('*')) || value.endsWith(QLatin1Char('%'))) {
            op = QStringLiteral("LIKE");
            value.replace(QLatin1Char('*'), QLatin1Char('%'));
        } else if (value.contains(QLatin1Char('_'))) {
            // LIKE lets "_" stand for any single character, so "A_1" finds both "AB1" and "AC1".
            op = QStringLiteral("LIKE");
        }
    }
    const SqlStatement clause(QStringLiteral("%1(%2) %3 ").arg(upperFunction(dialect), column, op));
    if (op == QLatin1String("LIKE") && (value.contains(QLatin1Char('\\')) || value.contains(QLatin1Char('!')))) {
        // A backslash is an escape of MySQL's LIKE by default: with an escape
        // of our own it is a plain character on every engine.
        value.replace(QLatin1Char('!'), QStringLiteral("!!"));
        return clause + SqlStatement::value(value.toUpper()) + QStringLiteral(" ESCAPE '!'");
    }
    return clause + SqlStatement::value(value.toUpper());
}

} // namespace

// --- fields ----------------------------------------------------------------

QStringList ReportFieldNames(const QString& fieldCaptions)
{
    QStringList out;
    for (const FieldEntry& e : fieldEntries(fieldCaptions))
        out << e.field;
    return out;
}

// The first entry wins if a field occurs twice.
QString ReportFieldCaption(const QString& field, const QString& fieldCaptions)
{
    for (const FieldEntry& e : fieldEntries(fieldCaptions)) {
        if (e.field.compare(field, Qt::CaseInsensitive) == 0)
            return e.caption;
    }
    return field;
}

// Captions need not be unique; where two fields share one, the earlier entry in the record is
// returned.
QString CaptionToReportField(const QString& caption, const QString& fieldCaptions)
{
    for (const FieldEntry& e : fieldEntries(fieldCaptions)) {
        if (e.caption.compare(caption, Qt::CaseInsensitive) == 0)
            return e.field;
    }
    return QString();
}

bool IsReportField(const QString& field, const QString& fieldCaptions)
{
    if (field.isEmpty())
        return false;
    for (const FieldEntry& e : fieldEntries(fieldCaptions)) {
        if (e.field.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The first record with an entry for the field decides, even if that entry is no number and so
// gives 0; gridWidths is read just when widths has no entry. With widths "CHECKIN=120" and
// gridWidths "CHECKIN=80" the result is 120.
int ReportColumnWidth(const QString& field, const QString& widths, const QString& gridWidths)
{
    for (const QString* record : { &widths, &gridWidths }) {
        for (const FieldEntry& e : fieldEntries(*record)) {
            if (e.field.compare(field, Qt::CaseInsensitive) == 0)
                return e.caption.trimmed().toInt();
        }
    }
    return 0;
}

// --- rules -----------------------------------------------------------------

QString StatusName(const QString& code)
{
    const QString c = code.trimmed();
    if (c == QLatin1String("1"))
        return QStringLiteral("Bokad");
    if (c == QLatin1String("2"))
        return QStringLiteral("Incheckad");
    if (c == QLatin1String("3"))
        return QStringLiteral("Utcheckad");
    // The text goes back untrimmed; trimming served the comparison alone.
    return code;
}

QString StatusCode(const QString& name)
{
    if (name.compare(QLatin1String("Bokad"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (name.compare(QLatin1String("Incheckad"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("2");
    if (name.compare(QLatin1String("Utcheckad"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("3");
    return name;
}

bool IsReportDateField(const QString& field)
{
    for (const char* f : { "CHECKIN", "CHECKUT", "GILTFROM", "GILTTOM" }) {
        if (field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Joins one clause per rule with AND. The first rule that cannot be translated refuses the whole
// condition, since leaving it out would give the report more rows than its rules allow.
SqlStatement ReportRulesToSql(const QString& rules, const QString& fieldCaptions, const Dialect& dialect,
                              const QDate& today)
{
    SqlStatement out;
    for (const ReportRule& rule : ParseReportRules(rules)) {
        // A rule without a field is passed over and not refused.
        if (rule.field.trimmed().isEmpty())
            continue;
        QString error;
        const QString column = bracketed(rule.field, fieldCaptions, &error);
        if (column.isEmpty())
            return SqlStatement::refused(error);
        if (!IsRuleOperator(rule.op))
            return SqlStatement::refused(QStringLiteral("Villkoret \"%1\" är inte tillåtet").arg(rule.op));
        // Added after the checks and tied to text already present, so skipped rules leave no stray
        // AND.
        if (!out.text.isEmpty())
            out += QStringLiteral(" AND ");

        // "+=" separates alternatives: "Anna+=Bo*" becomes (UPPER(..) = ANNA OR UPPER(..) LIKE
        // BO%). The outer parentheses are needed because AND binds tighter than OR.
        if (rule.op == QLatin1String("=") && rule.value.contains(QLatin1String("+="))) {
            SqlStatement group(QStringLiteral("("));
            bool firstAlternative = true;
            for (const QString& alternative : rule.value.split(QLatin1String("+="))) {
                if (!firstAlternative)
                    group += QStringLiteral(" OR ");
                firstAlternative = false;
                // Trimmed before the quotes come off, so blanks inside quotes survive. The split
                // keeps empty parts, so "Anna+=" finds Anna as well as empty fields.
                group += valueClause(column, rule.op, unquoted(alternative.trimmed()), dialect);
            }
            out += group + QStringLiteral(")");
            continue;
        }
        const QString value = unquoted(rule.value);
        QDate first, after;
        if (dateTokenRange(value, today, &first, &after))
            out += dateRangeClause(column, rule.op, first, after);
        else
            out += valueClause(column, rule.op, value, dialect);
    }
    return out;
}

// --- the query -------------------------------------------------------------

SqlStatement ReportStatement(const ReportModuleState& state, const ReportQuerySpec& spec, const Dialect& dialect)
{
    if (spec.condition.isRefused())
        return spec.condition;
    SqlStatement condition = spec.condition;
    // The list's condition replaces the report's own rules; the two are not combined.
    if (spec.useCurrentList && state.listFilter)
        condition = state.listCondition;
    if (condition.isRefused())
        return condition;
    if (!state.userRuleCondition.isEmpty()) {
        if (state.userRuleCondition.isRefused())
            return state.userRuleCondition;
        // Each side gets its own parentheses, as either may hold an OR that would otherwise let
        // rows past the other condition.
        condition = condition.isEmpty()
            ? QStringLiteral("(") + state.userRuleCondition + QStringLiteral(")")
            : QStringLiteral("(") + condition + QStringLiteral(") AND (") + state.userRuleCondition + QStringLiteral(")");
    }

    QStringList columns;
    QString error;
    // Selects every offered field, including those the report hides; OpenReportQuery sorts out
    // visibility afterwards.
    for (const QString& field : ReportFieldNames(state.fieldCaptions)) {
        const QString column = bracketed(field, state.fieldCaptions, &error);
        if (column.isEmpty())
            return SqlStatement::refused(error);
        columns << column;
    }
    if (columns.isEmpty())
        return SqlStatement::refused(QStringLiteral("Rapporten har inga fält"));
    if (!Dialect::isQuotableName(state.table))
        return SqlStatement::refused(QStringLiteral("Tabellen \"%1\" kan inte användas").arg(state.table));
    const QString list = columns.join(QLatin1Char(','));
    // Both halves of the UNION come from here, which gives them the same columns in the same
    // order, as UNION requires, and the same condition with its bound values.
    const auto select = [&](const QString& table) {
        SqlStatement part(QStringLiteral("SELECT %1 FROM [%2]").arg(list, table));
        if (!condition.isEmpty())
            part += QStringLiteral(" WHERE (") + condition + QStringLiteral(")");
        return part;
    };
    SqlStatement statement = select(state.table);
    if (spec.includeOldVisits)
        statement += QStringLiteral(" UNION ") + select(QStringLiteral("BesOld"));

    // Sorting is not copied into the SQL. Brackets are taken off and each name goes through
    // bracketed again: "[CheckIn]" TAB "GiltTom" gives [CheckIn], [GiltTom]. ORDER BY comes last,
    // where it sorts the whole union.
    QStringList order;
    for (QString item : spec.sorting.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']')))
            item = item.mid(1, item.size() - 2);
        if (item.isEmpty())
            continue;
        const QString column = bracketed(item, state.fieldCaptions, &error);
        if (column.isEmpty())
            return SqlStatement::refused(error);
        order << column;
    }
    if (!order.isEmpty())
        statement += QStringLiteral("\r\nORDER BY ") + order.join(QStringLiteral(", "));
    // Done once on the finished text, because the joined conditions use [ ] quotes too.
    statement.text = dialect.adaptIdentifierQuotes(statement.text);
    return statement;
}

bool OpenReportQuery(Dataset& dataset, const ReportModuleState& state, const ReportQuerySpec& spec, QString* error)
{
    const SqlStatement statement = ReportStatement(state, spec, Dialect::of(state.db));
    if (statement.isRefused()) {
        dataset.close();
        if (error)
            *error = statement.error;
        return false;
    }
    if (!dataset.open(state.db, statement)) {
        // The reason is fetched before the dataset is closed.
        if (error)
            *error = dataset.lastError();
        dataset.close();
        return false;
    }
    if (!spec.fields.isEmpty()) {
        for (int i = 0; i < dataset.fieldCount(); ++i)
            dataset.setFieldVisible(i, spec.fields.contains(dataset.field(i).name, Qt::CaseInsensitive));
    }
    const QStringList order = spec.fieldOrder.isEmpty() ? spec.fields : spec.fieldOrder;
    // Settles positions from the left. With columns A, B, C and the order C, A, the first turn
    // moves C to 0 and the second finds A already at 1. The index is looked up anew each turn
    // because earlier moves shift the fields.
    for (int to = 0; to < order.size(); ++to) {
        const int from = dataset.fieldIndex(order.at(to));
        if (from >= 0 && from != to && to < dataset.fieldCount())
            dataset.moveField(from, to);
    }
    return true;
}

// Shown fields that are not offered are left out here, whereas an unknown field in the rules or
// the sorting refuses the statement. A refused condition is not tested here; it travels in the
// spec until ReportStatement returns it.
ReportQuerySpec ReportSpecOf(const ReportDefinition& report, const ReportModuleState& state, const QDate& today)
{
    ReportQuerySpec spec;
    for (const QString& field : report.fields.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (IsReportField(field, state.fieldCaptions))
            spec.fields << field;
    }
    spec.condition = ReportRulesToSql(report.rules, state.fieldCaptions, Dialect::of(state.db), today);
    spec.sorting = report.sorting;
    spec.includeOldVisits = report.includeOldVisits;
    spec.useCurrentList = report.currentDataset;
    return spec;
}
