/*
 * Translates user-composed rule texts into a bound SQL condition, and into the forms that people
 * read and edit. SplitRuleList cuts the text into items, and the SQL, the readable text and the
 * empty-list check all start from it. For SQL, each item has its column looked up in the scope and
 * its operator checked before wildcards and the today marker may turn "=" into LIKE. Only then is
 * the value bound and the part joined to the others with "and". The first item that fails a check
 * ends the run with a refused statement.
 */
#include "data/rulelists.h"

#include "data/dbmodule.h"
#include "data/rowrecords.h"
#include "data/sqlconditions.h"
#include "foundation/datetext.h"
#include "foundation/periods.h"
#include "foundation/records.h"
#include "foundation/text.h"

namespace {

const QString kToday = QStringLiteral("{Dagens datum}");

QString unifiedSeparators(QString rules)
{
    rules.replace(QLatin1Char('|'), QLatin1Char('\t'));
    rules.replace(QLatin1Char(';'), QLatin1Char('\t'));
    return rules;
}

// Names are compared trimmed and ignoring case, so the user's spelling of a column need not match
// the table's.
bool isListedColumn(const QString& column, const QString& list)
{
    const QString wanted = column.trimmed();
    for (int i = 0, n = TabFieldCount(list); i < n; ++i) {
        if (TabField(i, list).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// An optional leading "-", digits, at most one decimal point.
bool isNumberText(const QString& text)
{
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Requires at least one digit, so that "", "-" and "." stay text.
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // QChar::isDigit also accepts digits of other scripts; only the ASCII ones count here.
        if (c.isDigit() && c.unicode() < 128) {
            digit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// A text column gets its value as a string, so "0123" keeps its zero. For other columns "12" is
// bound as an integer, "1.5" as a double, and what is no number as text.
QVariant boundValue(const QString& value, bool textColumn)
{
    if (textColumn || !isNumberText(value))
        return value;
    if (!value.contains(QLatin1Char('.'))) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // An integer too long for 64 bits falls through to the double below.
        if (ok)
            return n;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(value);
}

// A LIKE pattern keeps the rule's own wildcards ("%", "_"); only the
// characters some engine would read as more than themselves are escaped.
SqlStatement likeItem(const QString& column, const QString& pattern)
{
    // The escape character must itself be escaped: "a[b!%" becomes "a![b!!%", where only the last
    // "%" is a wildcard.
    const QChar escape = QLatin1Char('!');
    QString escaped;
    bool any = false;
    for (const QChar c : pattern) {
        if (c == escape || c == QLatin1Char('\\') || c == QLatin1Char('[')) {
            escaped += escape;
            any = true;
        }
        escaped += c;
    }
    SqlStatement s(QStringLiteral("(%1 LIKE ?").arg(column), { escaped });
    if (any)
        s.text += QStringLiteral(" ESCAPE '!'");
    s.text += QLatin1Char(')');
    return s;
}

// Step 5 of the own-tab translation: "{Dagens datum}" followed by a signed
// count and a unit. False leaves the value as typed.
bool shiftedToday(const QString& value, TDateTime today, QString& dateText)
{
    // The caller has made sure that the marker is in the value; only the text after it is read.
    const qsizetype at = value.indexOf(kToday, 0, Qt::CaseInsensitive);
    QString rest = value.mid(at + kToday.size()).trimmed();
    if (rest.isEmpty())
        return false;
    int sign = 1;
    if (rest.startsWith(QLatin1Char('-'))) {
        sign = -1;
        rest.remove(0, 1);
    } else if (rest.startsWith(QLatin1Char('+'))) {
        rest.remove(0, 1);
    }
    rest = rest.trimmed();
    enum { Days, Months, Years } unit = Days;
    QString count = rest;
    // The letters are tried in this order and the first one found decides the unit; what follows
    // it is ignored, so "7dagar" is 7 days. Without a letter the count is in days.
    for (const auto& [letter, kind] : { std::pair { QLatin1Char('d'), Days },
             std::pair { QLatin1Char('m'), Months }, std::pair { QLatin1Char('y'), Years } }) {
        const qsizetype pos = rest.indexOf(letter, 0, Qt::CaseInsensitive);
        if (pos >= 0) {
            unit = kind;
            count = rest.left(pos);
            break;
        }
    }
    // A blank before the letter ends up in the count and fails here: "7 d" is no offset, while "-
    // 7d" is, because the text is trimmed after the sign.
    for (const QChar c : count) {
        if (!(c.isDigit() && c.unicode() < 128))
            return false;
    }
    bool ok = true;
    // A sign or unit without a count is an offset of zero, which gives today.
    const qint64 n = count.isEmpty() ? 0 : count.toLongLong(&ok);
    if (!ok)
        return false;
    const qint64 amount = sign * n;
    TDateTime shifted = today;
    if (unit == Days) {
        // Outside the calendar's years 1..9999 the count is no date.
        if (n > 3700000)
            return false;
        // A date value counts in days, so the offset is added directly. The upper bound is the day
        // after the last one, which keeps a time of day on that last day valid.
        shifted = today + double(amount);
        if (shifted < EncodeDate(1, 1, 1) || shifted >= EncodeDate(9999, 12, 31) + 1)
            return false;
    } else if (!TryAddMonthsToDate(today, unit == Months ? amount : amount * 12, shifted)) {
        return false;
    }
    dateText = IsoDate(shifted);
    return true;
}

// The forms differ only in the today marker: OwnTab reads offsets and keeps operators such as ">",
// Statistics makes each operator a LIKE and reads no offsets.
enum class RuleForm { OwnTab, Statistics };

SqlStatement rulesToSql(
    const QString& rules, const QString& textColumns, const SqlScope& scope, TDateTime today, RuleForm form)
{
    const QList<RuleListItem> items = SplitRuleList(rules);
    SqlStatement result;
    for (const RuleListItem& item : items) {
        QString error;
        // The SQL text is built from the name the scope returns; the typed name serves only for
        // messages and the text column lookup.
        const QString column = scope.column(item.column, &error);
        if (column.isEmpty())
            return SqlStatement::refused(
                QStringLiteral("Rule \"%1:%2:%3\": %4").arg(item.column, item.op, item.value, error));
        // Checked before any rewriting, so a typed "LIKE" is refused and the operator can become
        // LIKE only through the steps below. Blanks around the operator are refused too.
        if (!IsRuleOperator(item.op))
            return SqlStatement::refused(QStringLiteral("Rule \"%1:%2:%3\": unknown operator \"%2\"")
                                             .arg(item.column, item.op, item.value));
        QString op = item.op;
        QString value = item.value;

        // Only "=" with a wildcard at the end becomes a pattern, and then every "*" counts:
        // "An*a*" becomes "An%a%". With "<>" the "*" is compared as a plain character.
        if (op == u"=" && (value.endsWith(QLatin1Char('*')) || value.endsWith(QLatin1Char('%')))) {
            op = QStringLiteral("LIKE");
            value.replace(QLatin1Char('*'), QLatin1Char('%'));
        } else if (op == u"=" && value.contains(QLatin1Char('_'))) {
            // Here "*" is not translated: in "A*_b" only the "_" is a wildcard.
            op = QStringLiteral("LIKE");
        }

        if (value.compare(kToday, Qt::CaseInsensitive) == 0) {
            if (form == RuleForm::Statistics || op == u"=")
                op = QStringLiteral("LIKE");
            value = IsoDate(today);
            // The open end lets the date match column values that go on with a time of day.
            if (op == u"LIKE")
                value += QLatin1Char('%');
        } else if (form == RuleForm::OwnTab && value.contains(kToday, Qt::CaseInsensitive)) {
            QString dateText;
            // When the offset cannot be read, the value keeps its marker text and is compared as
            // typed.
            if (shiftedToday(value, today, dateText)) {
                if (op == u"=")
                    op = QStringLiteral("LIKE");
                value = dateText;
                if (op == u"LIKE")
                    value += QLatin1Char('%');
            }
        }

        // Comes after the marker is replaced, so the date, a pattern and a plain value all pass
        // through it.
        value = UpperCaseSwedish(value);
        const SqlStatement part = op == u"LIKE"
            ? likeItem(column, value)
            : SqlStatement(QStringLiteral("(%1 %2 ?)").arg(column, op),
                { boundValue(value, isListedColumn(item.column, textColumns)) });
        if (!result.isEmpty())
            result += QStringLiteral(" and ");
        result += part;
    }
    return result;
}

} // namespace

// This list is also what lets an operator into the SQL text; a new entry needs its caption in
// OperatorCaption.
QStringList RuleOperatorList()
{
    return { QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral("<"),
        QStringLiteral(">="), QStringLiteral("<=") };
}

bool IsRuleOperator(const QString& op)
{
    return RuleOperatorList().contains(op);
}

// The two-character operators are tested first, since "<=" and "<>" would otherwise be taken for
// "<". Only the start is looked at, so a text that already has its caption gives the same caption.
QString OperatorCaption(const QString& op)
{
    const QString two = op.left(2);
    if (two == u"<>")
        return QStringLiteral("<> (skilt från)");
    if (two == u">=")
        return QStringLiteral(">= (större eller lika med)");
    if (two == u"<=")
        return QStringLiteral("<= (mindre eller lika med)");
    const QString one = op.left(1);
    if (one == u"=")
        return QStringLiteral("= (lika med)");
    if (one == u">")
        return QStringLiteral("> (större än)");
    if (one == u"<")
        return QStringLiteral("< (mindre än)");
    return op;
}

QString OperatorFromCaption(const QString& caption)
{
    const qsizetype cut = caption.indexOf(QStringLiteral(" ("));
    return cut < 0 ? caption : caption.left(cut);
}

// Parts are not trimmed. "Status:=:1|;Namn" gives two items, the second with an empty operator,
// which the SQL translation refuses.
QList<RuleListItem> SplitRuleList(const QString& rules)
{
    QList<RuleListItem> items;
    const QString list = unifiedSeparators(rules);
    for (int i = 0, n = TabFieldCount(list); i < n; ++i) {
        const QString item = TabField(i, list);
        if (item.trimmed().isEmpty())
            continue;
        const QStringList parts = item.split(QLatin1Char(':'));
        items.append({ parts.value(0), parts.value(1), parts.value(2) });
    }
    return items;
}

// Nothing is escaped: parts that contain ":" or a separator are not read back the same by
// SplitRuleList.
QString JoinRuleList(const QList<RuleListItem>& items, QChar separator)
{
    QStringList texts;
    for (const RuleListItem& item : items)
        texts << item.column + QLatin1Char(':') + item.op + QLatin1Char(':') + item.value;
    return texts.join(separator);
}

QString RulesToText(const QString& rules, const QString& fieldCaptions)
{
    QStringList texts;
    for (const RuleListItem& item : SplitRuleList(rules)) {
        QString caption = GetRecordValue(item.column, fieldCaptions);
        if (caption.isEmpty())
            caption = item.column;
        // All three texts are filled in by one call, so a "%1" inside a caption or value is not
        // taken for a placeholder.
        texts << QStringLiteral("(%1 %2 %3)").arg(caption, item.op, item.value);
    }
    return texts.join(QStringLiteral(", "));
}

SqlStatement TabRulesToSqlFor(
    const QString& rules, const QString& textColumns, const SqlScope& scope, TDateTime today)
{
    return rulesToSql(rules, textColumns, scope, today, RuleForm::OwnTab);
}

SqlStatement RulesToSql(
    const QString& rules, const QString& textColumns, const SqlScope& scope, TDateTime today)
{
    return rulesToSql(rules, textColumns, scope, today, RuleForm::Statistics);
}

SqlStatement TabRulesToSql(const QString& rules)
{
    // Tested before the connection, so an empty list gives an empty condition even while the
    // database is closed.
    if (SplitRuleList(rules).isEmpty())
        return SqlStatement();
    TfrmDbLite* module = frmDbLite();
    // Refused rather than empty, because an empty statement means that there is no condition.
    if (!module || !module->isConnected())
        return SqlStatement::refused(QStringLiteral("The visitor database is not open"));
    const QSqlDatabase db = module->ADOConnection1();
    const QString table = QStringLiteral("Besokare");
    return TabRulesToSqlFor(rules, TextFieldNamesOfTable(table, db), SqlScope(db, table), Clock::today());
}
