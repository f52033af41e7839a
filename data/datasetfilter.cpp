/*
 * Turns a filter text into a tree of comparisons and tests dataset rows against it.
 * DatasetFilter::parse runs a recursive descent parser that looks one token ahead, going from
 * expression through term and factor to comparison, so "and" binds tighter than "or". Field names
 * become indexes while parsing, so a filter fits only the field order it was parsed with. matches
 * then walks the tree for one row. The functions at the end build filter text in the syntax this
 * parser reads, escaping what would otherwise be special.
 */
#include "data/datasetfilter.h"

#include "data/dataset.h"
#include "data/swedishtext.h"

#include <QDateTime>
#include <QVariant>

#include <cmath>

// And and Or nodes use left and right; a Compare node uses the other members, and valueKind tells
// which of text, number and date counts.
struct DatasetFilter::Node {
    enum class Kind { And, Or, Compare };
    // The first six must stay in the order of the operator list in Parser::comparison, which casts
    // a list position to Op.
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };
    enum class Value { Text, Number, Date, Null };

    Kind kind = Kind::Compare;
    std::shared_ptr<const Node> left, right;
    int field = -1;
    Op op = Op::Eq;
    Value valueKind = Value::Text;
    QString text; // a text value, or the like pattern in SQL form (escape "\")
    double number = 0;
    QDateTime date;
};

namespace {

using Node = DatasetFilter::Node;

// A Name was written in brackets and is never a keyword. A Word was written bare and may be a
// field name, a keyword, a number or null. The text comes without its quotes, brackets or # signs.
struct Token {
    enum class Kind { End, Open, Close, Op, Text, Date, Name, Word };
    Kind kind = Kind::End;
    QString text;
    qsizetype pos = 0;
};

// The point and the signs belong to words so that -1.5 or 1e+5 is one token. The price is that a-b
// is one word as well.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-' || c == u'+';
}

// Holds references to the text and the dataset, so it must not outlive them. Position, depth and
// reason are not reset, so each parser serves one parse.
class Parser {
public:
    Parser(const QString& text, const Dataset& dataset)
        : text_(text)
        , dataset_(dataset)
    {
    }

    std::shared_ptr<const Node> parse(QString* error)
    {
        if (!advance())
            return fail(error);
        std::shared_ptr<const Node> root = expression();
        // A complete expression must use up the text: in "a = 1 b" the leftover "b" is refused.
        if (root && token_.kind != Token::Kind::End)
            root = refuse(QStringLiteral("oväntat \"%1\"").arg(token_.text));
        if (!root)
            return fail(error);
        return root;
    }

private:
    std::shared_ptr<const Node> fail(QString* error)
    {
        if (error)
            *error = QStringLiteral("Ogiltigt filter \"%1\": %2").arg(text_, reason_);
        return {};
    }

    // Keeps the first reason, the one closest to the cause, even if an outer level refuses too.
    // The empty pointer it returns lets callers refuse and return in one step.
    std::shared_ptr<const Node> refuse(const QString& reason)
    {
        if (reason_.isEmpty())
            reason_ = reason;
        return {};
    }

    // Only bare words count, so a field called "and" can still be reached as [and].
    bool isKeyword(const char* word) const
    {
        return token_.kind == Token::Kind::Word
            && token_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Reads terms joined by "or", grouping from the left. "a = 1 or b = 2 and c = 3" becomes Or(a,
    // And(b, c)), because term has already gathered the "and" part.
    std::shared_ptr<const Node> expression()
    {
        std::shared_ptr<const Node> left = term();
        while (left && isKeyword("or")) {
            if (!advance())
                return {};
            std::shared_ptr<const Node> right = term();
            if (!right)
                return {};
            left = join(Node::Kind::Or, left, right);
        }
        return left;
    }

    std::shared_ptr<const Node> term()
    {
        std::shared_ptr<const Node> left = factor();
        while (left && isKeyword("and")) {
            if (!advance())
                return {};
            std::shared_ptr<const Node> right = factor();
            if (!right)
                return {};
            left = join(Node::Kind::And, left, right);
        }
        return left;
    }

    static std::shared_ptr<const Node> join(
        Node::Kind kind, std::shared_ptr<const Node> left, std::shared_ptr<const Node> right)
    {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    std::shared_ptr<const Node> factor()
    {
        if (token_.kind == Token::Kind::Open) {
            // Limits the recursion on nested parentheses: 64 levels pass and the 65th is refused.
            // The count goes down again at each closing one, so groups side by side do not add up.
            if (++depth_ > 64)
                return refuse(QStringLiteral("för många parenteser"));
            if (!advance())
                return {};
            std::shared_ptr<const Node> inner = expression();
            if (!inner)
                return {};
            if (token_.kind != Token::Kind::Close)
                return refuse(QStringLiteral("\")\" saknas"));
            --depth_;
            if (!advance())
                return {};
            return inner;
        }
        return comparison();
    }

    // Starts on the field name and ends on the token after the value, where the callers look for
    // "and", "or", a closing parenthesis or the end.
    std::shared_ptr<const Node> comparison()
    {
        if (token_.kind != Token::Kind::Name && token_.kind != Token::Kind::Word)
            return refuse(token_.kind == Token::Kind::End
                    ? QStringLiteral("ett fältnamn saknas")
                    : QStringLiteral("\"%1\" är inget fältnamn").arg(token_.text));
        auto node = std::make_shared<Node>();
        node->field = dataset_.fieldIndex(token_.text);
        if (node->field < 0)
            return refuse(QStringLiteral("fältet %1 finns inte").arg(token_.text));
        if (!advance())
            return {};
        if (token_.kind == Token::Kind::Op) {
            static const QStringList ops = { "=", "<>", "<", ">", "<=", ">=" };
            // advance produces no operators but these six, so the position is never -1. For
            // example, ">" is at 3, which is Gt.
            node->op = Node::Op(ops.indexOf(token_.text));
        } else if (isKeyword("like")) {
            node->op = Node::Op::Like;
        } else {
            return refuse(
                QStringLiteral("en jämförelse saknas efter %1").arg(dataset_.field(node->field).name));
        }
        if (!advance())
            return {};
        switch (token_.kind) {
        case Token::Kind::Text:
            node->valueKind = Node::Value::Text;
            // The pattern is translated once here rather than for each row.
            node->text = node->op == Node::Op::Like ? likePattern(token_.text) : token_.text;
            break;
        case Token::Kind::Date: {
            node->valueKind = Node::Value::Date;
            node->date = dateOf(token_.text);
            if (!node->date.isValid())
                return refuse(QStringLiteral("#%1# är inget datum").arg(token_.text));
            break;
        }
        case Token::Kind::Word: {
            if (token_.text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
                // Null has no order, so only equality and its opposite make sense.
                if (node->op != Node::Op::Eq && node->op != Node::Op::Ne)
                    return refuse(QStringLiteral("null jämförs bara med = och <>"));
                node->valueKind = Node::Value::Null;
                break;
            }
            bool ok = false;
            node->number = token_.text.toDouble(&ok);
            // A bare number cannot follow "like"; the pattern has to be a quoted text.
            if (!ok || node->op == Node::Op::Like)
                return refuse(QStringLiteral("\"%1\" är inget värde").arg(token_.text));
            node->valueKind = Node::Value::Number;
            break;
        }
        default:
            return refuse(QStringLiteral("ett värde saknas efter %1").arg(dataset_.field(node->field).name));
        }
        if (!advance())
            return {};
        return node;
    }

    // "*" and "%" are any run; "[x]" is x itself; the SQL pattern escapes
    // with "\" what would otherwise be special there.
    static QString likePattern(const QString& pattern)
    {
        // For example, 50[%]_* becomes 50\%\_%: a literal percent sign, a literal underscore, then
        // any run.
        QString sql;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            if (c == u'*' || c == u'%') {
                sql += u'%';
            } else if (c == u'[' && i + 2 < pattern.size() && pattern[i + 2] == u']') {
                sql += u'\\';
                sql += pattern[i + 1];
                // Together with the loop's own step this passes all three characters of "[x]". A
                // bracket without "]" two places on is an ordinary character.
                i += 2;
            } else if (c == u'_' || c == u'\\') {
                sql += u'\\';
                sql += c;
            } else {
                sql += c;
            }
        }
        return sql;
    }

    static QDateTime dateOf(const QString& text)
    {
        const QString t = text.trimmed();
        // A slash date has the month first, so 5/1/2024 is the first of May. A date without a time
        // means midnight, so "=" with it does not match a later time on that day.
        for (const char* format : { "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                 "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm", "M/d/yyyy" }) {
            const QDateTime value = QDateTime::fromString(t, QString::fromLatin1(format));
            if (value.isValid())
                return value;
        }
        return {};
    }

    // Replaces token_ with the next token, so callers must take what they need from the old one
    // first. Reaching the end of the text is a success that yields End; false means a character or
    // an unclosed text that was refused.
    bool advance()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
        token_ = Token();
        token_.pos = pos_;
        if (pos_ >= text_.size())
            return true;
        const QChar c = text_[pos_];
        if (c == u'(' || c == u')') {
            token_.kind = c == u'(' ? Token::Kind::Open : Token::Kind::Close;
            token_.text = c;
            ++pos_;
            return true;
        }
        if (c == u'<' || c == u'>' || c == u'=') {
            token_.kind = Token::Kind::Op;
            token_.text = c;
            ++pos_;
            // Only "<" and ">" can grow to two characters, giving "<=", "<>" and ">=".
            if (pos_ < text_.size() && c != u'=') {
                const QChar next = text_[pos_];
                if (next == u'=' || (c == u'<' && next == u'>')) {
                    token_.text += next;
                    ++pos_;
                }
            }
            return true;
        }
        if (c == u'\'') {
            token_.kind = Token::Kind::Text;
            ++pos_;
            while (true) {
                if (pos_ >= text_.size()) {
                    refuse(QStringLiteral("en text saknar sitt slutcitat"));
                    return false;
                }
                if (text_[pos_] == u'\'') {
                    // A doubled quote stands for one quote within the text, so 'it''s' reads as
                    // it's; a single one ends it.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
                        token_.text += u'\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    return true;
                }
                token_.text += text_[pos_++];
            }
        }
        if (c == u'#' || c == u'[') {
            const QChar close = c == u'#' ? u'#' : u']';
            // There is no escape here: the first closing sign ends the token, so a bracketed name
            // cannot contain "]".
            const qsizetype end = text_.indexOf(close, pos_ + 1);
            if (end < 0) {
                refuse(QStringLiteral("\"%1\" saknas").arg(close));
                return false;
            }
            token_.kind = c == u'#' ? Token::Kind::Date : Token::Kind::Name;
            token_.text = text_.mid(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            return true;
        }
        if (isWordChar(c)) {
            token_.kind = Token::Kind::Word;
            while (pos_ < text_.size() && isWordChar(text_[pos_]))
                token_.text += text_[pos_++];
            return true;
        }
        refuse(QStringLiteral("oväntat tecken \"%1\"").arg(c));
        return false;
    }

    const QString& text_;
    const Dataset& dataset_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    Token token_;
    QString reason_;
};

int compareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// order is negative, zero or positive, as the field's value comes before, equals or follows the
// filter's value. Like has no order and gives false here; matchesNode handles it for text values
// before coming this far.
bool holds(Node::Op op, int order)
{
    switch (op) {
    case Node::Op::Eq:
        return order == 0;
    case Node::Op::Ne:
        return order != 0;
    case Node::Op::Lt:
        return order < 0;
    case Node::Op::Gt:
        return order > 0;
    case Node::Op::Le:
        return order <= 0;
    case Node::Op::Ge:
        return order >= 0;
    case Node::Op::Like:
        break;
    }
    return false;
}

bool matchesNode(const Node& node, const Dataset& dataset, int row)
{
    switch (node.kind) {
    case Node::Kind::And:
        return matchesNode(*node.left, dataset, row) && matchesNode(*node.right, dataset, row);
    case Node::Kind::Or:
        return matchesNode(*node.left, dataset, row) || matchesNode(*node.right, dataset, row);
    case Node::Kind::Compare:
        break;
    }
    const QVariant value = dataset.valueAt(row, node.field);
    const bool null = value.isNull();
    // With "=" this is true for a null field, with "<>" for one that has a value, as the parser
    // lets no other operator through with null.
    if (node.valueKind == Node::Value::Null)
        return (node.op == Node::Op::Eq) == null;
    // As in SQL, a null field fails every other comparison, "<>" included: a <> 5 leaves out rows
    // where a is null.
    if (null)
        return false;
    const QString text = dataset.textAt(row, node.field);
    const FieldType type = dataset.field(node.field).type;
    switch (node.valueKind) {
    case Node::Value::Text: {
        if (node.op == Node::Op::Like)
            return SwedishText::like(node.text, text, u'\\');
        bool fieldNumeric = false, valueNumeric = false;
        const double a = text.toDouble(&fieldNumeric);
        const double b = node.text.toDouble(&valueNumeric);
        // A quoted number against a numeric field is compared by size: 9 is less than '10', though
        // as text "9" comes after "10".
        if (IsNumericFieldType(type) && fieldNumeric && valueNumeric)
            return holds(node.op, compareNumbers(a, b));
        return holds(node.op, SwedishText::compare(text, node.text));
    }
    case Node::Value::Number: {
        bool ok = false;
        const double a = IsNumericFieldType(type) ? value.toDouble(&ok) : text.toDouble(&ok);
        // A field whose content is no number is compared as text with the number written in up to
        // 15 significant digits, so 5 becomes "5".
        if (!ok)
            return holds(node.op, SwedishText::compare(text, QString::number(node.number, 'g', 15)));
        return holds(node.op, compareNumbers(a, node.number));
    }
    case Node::Value::Date: {
        QDateTime when = value.toDateTime();
        // Where the value does not convert by itself, its text is tried in the year-first forms.
        if (!when.isValid()) {
            for (const char* format : { "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd" }) {
                when = QDateTime::fromString(text.trimmed(), QString::fromLatin1(format));
                if (when.isValid())
                    break;
            }
        }
        // Something that is no date matches no date comparison, not even "<>".
        if (!when.isValid())
            return false;
        return holds(node.op, when < node.date ? -1 : (node.date < when ? 1 : 0));
    }
    case Node::Value::Null:
        break;
    }
    return false;
}

// Tells whether a field name can stand in a filter without brackets. It is stricter than
// isWordChar, so names with a point, a sign or a leading digit are bracketed too.
bool isPlainName(const QString& name)
{
    if (name.isEmpty() || !name[0].isLetter())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    // In brackets these are read as names, which isKeyword never takes for keywords.
    return name.compare(QLatin1String("and"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("or"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("like"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
}

} // namespace

DatasetFilter::DatasetFilter() = default;

// A blank text gives a filter without a tree. On a refusal the filter keeps its former tree and
// text, since both are replaced only after the whole text has parsed.
bool DatasetFilter::parse(const QString& text, const Dataset& dataset, DatasetFilter& filter, QString* error)
{
    if (text.trimmed().isEmpty()) {
        filter = DatasetFilter();
        filter.text_ = text;
        return true;
    }
    Parser parser(text, dataset);
    std::shared_ptr<const Node> root = parser.parse(error);
    if (!root)
        return false;
    filter.root_ = std::move(root);
    filter.text_ = text;
    return true;
}

// Without a tree every row matches.
bool DatasetFilter::matches(const Dataset& dataset, int row) const
{
    return !root_ || matchesNode(*root_, dataset, row);
}

// Doubles the quotes as the parser expects them: it's becomes 'it''s'.
QString FilterQuoted(const QString& value)
{
    return u'\'' + QString(value).replace(u'\'', QLatin1String("''")) + u'\'';
}

// Makes a quoted pattern that matches the value itself: 50% becomes '50[%]'. The underscore needs
// no brackets because likePattern escapes it.
QString FilterLiteralPattern(const QString& value)
{
    QString pattern;
    for (const QChar c : value) {
        if (c == u'*' || c == u'%' || c == u'[') {
            pattern += u'[';
            pattern += c;
            pattern += u']';
        } else {
            pattern += c;
        }
    }
    return FilterQuoted(pattern);
}

// Joins one condition for each field that has a choice. Name with the choice 50% and City with an
// empty one give: Name like '50[%]'. If every choice is empty the result is empty too, which parse
// takes as no filter.
QString FixedFilterText(const QList<QPair<QString, QString>>& choices)
{
    QStringList parts;
    for (const auto& [field, choice] : choices) {
        if (choice.isEmpty())
            continue;
        const QString name = isPlainName(field) ? field : u'[' + field + u']';
        // "like" tests the field's text even for numeric fields, where "=" would compare by size.
        parts.append(name + QStringLiteral(" like ") + FilterLiteralPattern(choice));
    }
    return parts.join(QStringLiteral(" and "));
}
