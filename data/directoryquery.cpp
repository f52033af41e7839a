/*
 * Translates an SQL-like select for a directory into the parts of an LDAP search: attribute names,
 * address, filter and sort column. A regular expression first cuts the statement into its four
 * clauses, and each piece is then checked on its own. The where clause goes through two stages: it
 * is split into tokens, and a recursive descent parser turns these directly into prefix-form
 * filter text without building a tree. A failure at either stage returns false up the call chain,
 * with the message written where it was detected.
 */
#include "directoryquery.h"

#include "directorylookup.h"

#include <QList>
#include <QRegularExpression>

namespace {

struct Token {
    // End is the default kind, so an empty Token is the terminator.
    enum Kind { Word, Text, Op, Open, Close, End } kind = End;
    QString text;
};

// Returns false so that a caller can report and give up in one statement; a null error just drops
// the message.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Wider than an attribute name: "1a" or a letter outside A-Z becomes a Word here and is refused by
// isAttributeName only where a name is expected.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.' || c == u';'; }

bool tokenize(const QString& text, QList<Token>& tokens, QString* error)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || c == u'"') {
            QString value;
            // Scans from after the opening quote to its match. The same quote doubled stands for
            // one, so 'O''Brien' gives O'Brien, while the other kind of quote is ordinary text.
            qsizetype j = i + 1;
            bool closed = false;
            while (j < text.size()) {
                if (text[j] == c) {
                    if (j + 1 < text.size() && text[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += text[j++];
            }
            if (!closed)
                return failWith(error, QStringLiteral("En text i villkoret avslutas aldrig"));
            tokens << Token { Token::Text, value };
            i = j + 1;
        } else if (c == u'(') {
            tokens << Token { Token::Open, QStringLiteral("(") };
            ++i;
        } else if (c == u')') {
            tokens << Token { Token::Close, QStringLiteral(")") };
            ++i;
        } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            // Takes two characters where they form an operator, so "<=" is not read as "<" and
            // "=". "==" also passes as one token and is refused later by comparison().
            QString op(c);
            if (i + 1 < text.size() && (text[i + 1] == u'=' || (c == u'<' && text[i + 1] == u'>')))
                op += text[i + 1];
            if (op == QLatin1String("!"))
                return failWith(error, QStringLiteral("Okänd operator i villkoret: !"));
            tokens << Token { Token::Op, op };
            i += op.size();
        } else if (isWordChar(c) || c == u'*' || c == u'%') {
            qsizetype j = i;
            while (j < text.size() && (isWordChar(text[j]) || text[j] == u'*' || text[j] == u'%'))
                ++j;
            tokens << Token { Token::Word, text.mid(i, j - i) };
            i = j;
        } else {
            return failWith(error, QStringLiteral("Oväntat tecken i villkoret: %1").arg(c));
        }
    }
    // The parser relies on this End token: it steps only past tokens of other kinds, so peek()
    // stays within the list.
    tokens << Token {};
    return true;
}

bool isAttributeName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9-]*$"));
    return pattern.match(name).hasMatch();
}

// An escaped filter value; with wildcards a "*" stays the directory's.
QString filterValue(const QString& value, bool wildcards)
{
    if (!wildcards)
        return EscapeLdapFilterValue(value);
    QStringList parts = value.split(u'*');
    for (QString& part : parts)
        part = EscapeLdapFilterValue(part);
    return parts.join(u'*');
}

class Parser {
public:
    Parser(const QList<Token>& tokens, QString* error) : tokens_(tokens), error_(error) { }

    bool parse(QString& filter)
    {
        // expression() stops at the first token it cannot use, so the check for End is what
        // refuses leftovers such as the "b" in "a=1 b=2".
        if (!expression(filter))
            return false;
        if (peek().kind != Token::End)
            return failWith(error_, QStringLiteral("Oväntat i villkoret: %1").arg(peek().text));
        return true;
    }

private:
    const Token& peek() const { return tokens_[pos_]; }
    // Only a Word can be a keyword; the quoted text 'and' remains a value.
    bool keyword(const char* word) const
    {
        return peek().kind == Token::Word && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Operands joined by the keyword: "or" gives "(|...)", "and" "(&...)".
    bool joined(const char* word, QChar op, bool (Parser::*operand)(QString&), QString& out)
    {
        QStringList parts;
        QString part;
        if (!(this->*operand)(part))
            return false;
        parts << part;
        while (keyword(word)) {
            ++pos_;
            if (!(this->*operand)(part))
                return false;
            parts << part;
        }
        // A single operand passes through unwrapped, so "a=1" stays "(a=1)" and does not become
        // "(|(&(a=1)))".
        out = parts.size() == 1 ? parts.first() : QStringLiteral("(") + op + parts.join(QString()) + u')';
        return true;
    }
    // "or" is the outer level and "and" the inner one, so "and" binds tighter: a=1 or b=2 and c=3
    // gives (|(a=1)(&(b=2)(c=3))).
    bool expression(QString& out) { return joined("or", u'|', &Parser::conjunction, out); }
    bool conjunction(QString& out) { return joined("and", u'&', &Parser::factor, out); }

    bool factor(QString& out)
    {
        // "not" takes just the next factor: not a=1 and b=2 gives (&(!(a=1))(b=2)). Calling
        // factor() again allows repeated "not" and a parenthesised group after it.
        if (keyword("not")) {
            ++pos_;
            QString inner;
            if (!factor(inner))
                return false;
            out = QStringLiteral("(!") + inner + u')';
            return true;
        }
        // The parentheses only steer the grouping and add nothing to the filter, as the inner
        // result already carries its own.
        if (peek().kind == Token::Open) {
            ++pos_;
            if (!expression(out))
                return false;
            if (peek().kind != Token::Close)
                return failWith(error_, QStringLiteral("En parentes i villkoret stängs aldrig"));
            ++pos_;
            return true;
        }
        return comparison(out);
    }

    bool comparison(QString& out)
    {
        if (peek().kind != Token::Word || !isAttributeName(peek().text))
            return failWith(error_, QStringLiteral("Ett attributnamn väntas i villkoret: %1").arg(peek().text));
        const QString name = tokens_[pos_++].text;
        if (keyword("is")) {
            ++pos_;
            bool negate = false;
            if (keyword("not")) {
                negate = true;
                ++pos_;
            }
            if (!keyword("null"))
                return failWith(error_, QStringLiteral("\"is\" utan \"null\" i villkoret"));
            ++pos_;
            // "name=*" is LDAP's test for presence, so "mail is not null" gives (mail=*) and "mail
            // is null" gives (!(mail=*)).
            const QString present = u'(' + name + QStringLiteral("=*)");
            out = negate ? present : QStringLiteral("(!") + present + u')';
            return true;
        }
        QString op;
        if (keyword("like")) {
            op = QStringLiteral("like");
            ++pos_;
        } else if (peek().kind == Token::Op) {
            op = tokens_[pos_++].text;
        } else {
            return failWith(error_, QStringLiteral("En operator väntas efter %1").arg(name));
        }
        // A value may stand without quotes when it consists of word characters, "*" or "%", as in
        // sn=Berg*.
        if (peek().kind != Token::Text && peek().kind != Token::Word)
            return failWith(error_, QStringLiteral("Ett värde väntas efter %1 %2").arg(name, op));
        QString value = tokens_[pos_++].text;
        if (op == QLatin1String("like")) {
            // LDAP filters have no wildcard for a single character, so "_" widens to any run: like
            // 'A_c' gives A*c, which also matches "Abbc".
            value.replace(u'%', u'*').replace(u'_', u'*');
            out = u'(' + name + u'=' + filterValue(value, true) + u')';
            return true;
        }
        // Only "=" keeps "*" as a wildcard; the other comparison operators escape the whole value.
        const QString equal = u'(' + name + u'=' + filterValue(value, op == QLatin1String("=")) + u')';
        // LDAP has no strict comparison, so ">" and "<" are built from the inclusive test and the
        // negation of this one: n > 5 gives (&(n>=5)(!(n=5))).
        const QString exact = u'(' + name + u'=' + filterValue(value, false) + u')';
        if (op == QLatin1String("="))
            out = equal;
        else if (op == QLatin1String("<>") || op == QLatin1String("!="))
            out = QStringLiteral("(!") + exact + u')';
        else if (op == QLatin1String(">="))
            out = u'(' + name + QStringLiteral(">=") + filterValue(value, false) + u')';
        else if (op == QLatin1String("<="))
            out = u'(' + name + QStringLiteral("<=") + filterValue(value, false) + u')';
        else if (op == QLatin1String(">"))
            out = QStringLiteral("(&(") + name + QStringLiteral(">=") + filterValue(value, false) + QStringLiteral(")(!")
                + exact + QStringLiteral("))");
        else if (op == QLatin1String("<"))
            out = QStringLiteral("(&(") + name + QStringLiteral("<=") + filterValue(value, false) + QStringLiteral(")(!")
                + exact + QStringLiteral("))");
        else
            return failWith(error_, QStringLiteral("Okänd operator i villkoret: %1").arg(op));
        return true;
    }

    // Held by reference: the token list must outlive the parser.
    const QList<Token>& tokens_;
    QString* error_;
    int pos_ = 0;
};

} // namespace

bool ParseDirectoryQuery(const QString& sql, DirectoryQuery& query, QString* error)
{
    // Cleared first and then filled step by step, so after a false return the query may be partly
    // filled and should not be used.
    query = DirectoryQuery();
    static const QRegularExpression shape(
        QStringLiteral(R"re(^\s*select\s+(.+?)\s+from\s+('(?:[^']|'')*'|"[^"]*"|<[^>]*>|\S+)(?:\s+where\s+(.*?))?(?:\s+order\s+by\s+(.+?))?\s*;?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(sql);
    if (!m.hasMatch())
        return failWith(error, QStringLiteral("Katalogens urval ska ha formen select ... from 'LDAP://...' [where ...]"));

    const QString list = m.captured(1).trimmed();
    for (const QString& raw : list.split(u',')) {
        QString name = raw.trimmed();
        if (name.size() >= 2 && name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        if (name == QLatin1String("*")) {
            // "*" is replaced in place by the tab-separated names of DirectoryAttributeList; a
            // name also listed explicitly is not merged with them.
            query.attributes += DirectoryAttributeList(QString()).split(u'\t', Qt::SkipEmptyParts);
            continue;
        }
        // An empty item fails here too, so "sn,,mail" is refused.
        if (!isAttributeName(name))
            return failWith(error, QStringLiteral("\"%1\" är inget attributnamn").arg(name));
        query.attributes << name;
    }

    QString address = m.captured(2).trimmed();
    // The length check matters for a lone quote, which both starts and ends the text.
    if (address.size() >= 2
        && ((address.startsWith(u'\'') && address.endsWith(u'\'')) || (address.startsWith(u'"') && address.endsWith(u'"'))
            || (address.startsWith(u'<') && address.endsWith(u'>')))) {
        const QChar quote = address[0];
        address = address.mid(1, address.size() - 2);
        // Only the single-quoted form allows a doubled quote inside, so only there is it reduced
        // to one.
        if (quote == u'\'')
            address.replace(QLatin1String("''"), QLatin1String("'"));
    }
    query.address = address;

    const QString where = m.captured(3).trimmed();
    // An absent where clause gives an empty capture and ends up here as well.
    if (where.isEmpty()) {
        query.filter = QStringLiteral("(objectClass=*)");
    } else {
        QList<Token> tokens;
        if (!tokenize(where, tokens, error))
            return false;
        if (!Parser(tokens, error).parse(query.filter))
            return false;
        if (!query.filter.startsWith(u'('))
            query.filter = u'(' + query.filter + u')';
    }

    const QString order = m.captured(4).trimmed();
    if (!order.isEmpty()) {
        const QStringList words = order.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // One attribute and an optional direction are accepted: "sn, mail" fails because "sn," is
        // no attribute name, and "sn desc, mail" because it has three words.
        if (words.isEmpty() || words.size() > 2 || !isAttributeName(words[0])
            || (words.size() == 2 && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) != 0
                && words[1].compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0))
            return failWith(error, QStringLiteral("Katalogens urval kan bara sorteras efter ett attribut"));
        query.orderBy = words[0];
        // "asc" is checked but not passed on, and "desc" in any case becomes " DESC".
        if (words.size() == 2 && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
            query.orderBy += QStringLiteral(" DESC");
    }
    return true;
}
