/*
 * Keeps SQL text and its list of bound values in step while statements are joined, cut and built
 * from printf-style formats. quotedEnd is the scanner underneath: it jumps over literals, quoted
 * names and comments, so that masking, counting and display take only a bare "?" for a
 * placeholder. inserted and mid turn a text position into a position in the value list by counting
 * the "?" before it. A refusal travels in error through these joins, and the first reason met is
 * the one kept.
 */
#include "sqlstatement.h"

#include "dialect.h"

namespace {

// The end (exclusive) of the quoted part that starts at i, or of the comment;
// i itself when nothing quoted starts there.
qsizetype quotedEnd(QStringView sql, qsizetype i)
{
    const QChar c = sql[i];
    QChar close;
    if (c == QLatin1Char('\''))
        close = QLatin1Char('\'');
    else if (c == QLatin1Char('"'))
        close = QLatin1Char('"');
    else if (c == QLatin1Char('`'))
        close = QLatin1Char('`');
    else if (c == QLatin1Char('['))
        close = QLatin1Char(']');
    else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
        const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
        // The newline itself stays outside the comment, so it remains bare text after it. A
        // comment on the last line runs to the end.
        return eol < 0 ? sql.size() : eol;
    } else if (c == QLatin1Char('/') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('*')) {
        const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? sql.size() : end + 2;
    } else
        return i;

    qsizetype j = i + 1;
    while (j < sql.size()) {
        if (sql[j] == close) {
            // A doubled closing quote stays inside ('' in a literal, ]] in a name).
            if (j + 1 < sql.size() && sql[j + 1] == close && close != QLatin1Char(']')) {
                // 'it''s' starting at 0 meets a quote at 3 with another at 4, goes on from 5 and
                // ends at the quote at 6, giving 7.
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    // An unclosed quote takes all the text that is left, so a "?" after it is not counted.
    return sql.size();
}

} // namespace

namespace SqlText {

QString masked(QStringView sql)
{
    // Characters are overwritten in place and none removed, so a position found in the masked text
    // is valid in the original too.
    QString out = sql.toString();
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype end = quotedEnd(sql, i);
        if (end == i) {
            ++i;
            continue;
        }
        // Quotes and comment markers stay, their insides go.
        qsizetype from = i + 1;
        qsizetype to = end - 1;
        if (sql[i] == QLatin1Char('-')) {
            from = i + 2;
            to = end;
        } else if (sql[i] == QLatin1Char('/')) {
            from = i + 2;
            // Without a closing mark the comment reaches the end of the text, and there are no two
            // closing characters to spare.
            to = sql.mid(i + 2).contains(QLatin1String("*/")) ? end - 2 : end;
        }
        for (qsizetype k = from; k < to; ++k)
            out[k] = QLatin1Char('_');
        i = end;
    }
    return out;
}

int placeholderCount(QStringView sql, qsizetype end)
{
    if (end < 0 || end > sql.size())
        end = sql.size();
    int count = 0;
    qsizetype i = 0;
    while (i < end) {
        const qsizetype quoted = quotedEnd(sql, i);
        if (quoted != i) {
            // A quoted part that begins before end and reaches past it is skipped whole; its "?"
            // are not counted, and the loop stops.
            i = quoted;
            continue;
        }
        if (sql[i] == QLatin1Char('?'))
            ++count;
        ++i;
    }
    return count;
}

} // namespace SqlText

SqlStatement SqlStatement::value(const QVariant& value)
{
    return SqlStatement(QStringLiteral("?"), QVariantList { value });
}

SqlStatement SqlStatement::refused(const QString& reason)
{
    SqlStatement s;
    // The text stays empty, but the error makes isEmpty false: a refused condition is not mistaken
    // for the absence of one.
    s.error = reason;
    return s;
}

SqlStatement& SqlStatement::operator+=(const SqlStatement& other)
{
    text += other.text;
    binds += other.binds;
    // The first reason is kept, since later parts may have been refused as a consequence or for
    // something unrelated.
    if (error.isEmpty())
        error = other.error;
    return *this;
}

SqlStatement& SqlStatement::operator+=(const QString& sqlText)
{
    text += sqlText;
    return *this;
}

SqlStatement SqlStatement::inserted(qsizetype pos, const SqlStatement& fragment) const
{
    pos = qBound<qsizetype>(0, pos, text.size());
    SqlStatement out;
    out.text = text.left(pos) + fragment.text + text.mid(pos);
    // With "x=? and y=?" bound to 1 and 2, inserting " or z=?" bound to 9 at position 3 finds one
    // "?" before it, so the values become 1, 9, 2. The bound by the list size covers texts with
    // more "?" than values.
    const int before = qMin<int>(SqlText::placeholderCount(text, pos), int(binds.size()));
    out.binds = binds.mid(0, before);
    out.binds += fragment.binds;
    out.binds += binds.mid(before);
    out.error = error.isEmpty() ? fragment.error : error;
    return out;
}

SqlStatement SqlStatement::mid(qsizetype pos, qsizetype n) const
{
    pos = qBound<qsizetype>(0, pos, text.size());
    const qsizetype end = n < 0 ? text.size() : qMin(text.size(), pos + n);
    // In "x=? and y=?" the part from 8 to the end has one "?" before it and two before its end, so
    // it takes just the second value.
    const int first = qMin<int>(SqlText::placeholderCount(text, pos), int(binds.size()));
    const int last = qMin<int>(SqlText::placeholderCount(text, end), int(binds.size()));
    SqlStatement out(text.mid(pos, end - pos), binds.mid(first, last - first));
    out.error = error;
    return out;
}

QString SqlStatement::displayText(const Dialect& dialect) const
{
    if (!error.isEmpty())
        return QString();
    QString out;
    qsizetype i = 0;
    int bind = 0;
    while (i < text.size()) {
        const qsizetype quoted = quotedEnd(text, i);
        if (quoted != i) {
            out += QStringView(text).mid(i, quoted - i);
            i = quoted;
            continue;
        }
        // A "?" left over once the values are used up is shown as it is.
        if (text[i] == QLatin1Char('?') && bind < binds.size())
            out += dialect.literal(binds.at(bind++));
        else
            out += text[i];
        ++i;
    }
    return out;
}

SqlStatement operator+(SqlStatement a, const SqlStatement& b)
{
    a += b;
    return a;
}

SqlStatement operator+(SqlStatement a, const QString& b)
{
    a += b;
    return a;
}

SqlStatement operator+(const QString& a, const SqlStatement& b)
{
    SqlStatement s(a);
    s += b;
    return s;
}

SqlStatement SqlFromFormat(const QString& format, const QVariantList& arguments)
{
    SqlStatement out;
    int next = 0;
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out.text += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == QLatin1Char('%')) {
            out.text += QLatin1Char('%');
            i += 2;
            continue;
        }
        // %[index:][-][width][.precision]type
        qsizetype j = i + 1;
        // Flags, width and precision are skipped without effect: "%5.2f" and "%f" both give a bare
        // "?".
        while (j < n && (format[j].isDigit() || format[j] == QLatin1Char('-') || format[j] == QLatin1Char('.')
                         || format[j] == QLatin1Char(':')))
            ++j;
        if (j >= n)
            return SqlStatement::refused(QStringLiteral("Bad statement format: a lone \"%\" at the end"));
        const QChar type = format[j].toLower();
        static const QString kTypes = QStringLiteral("sdufgexnm");
        if (!kTypes.contains(type))
            return SqlStatement::refused(QStringLiteral("Bad statement format: unknown conversion %%%1").arg(format[j]));
        if (next >= arguments.size())
            return SqlStatement::refused(QStringLiteral("Bad statement format: more conversions than arguments"));
        QVariant value = arguments.at(next++);
        // A null keeps its type and stays null; turned into text it would become an empty string.
        if (type == QLatin1Char('s') && value.typeId() != QMetaType::QString && !value.isNull())
            value = value.toString();
        // A conversion written inside quotes ('%s') was a literal: the bound
        // value takes the place of the whole literal.
        const bool quotedBefore = out.text.endsWith(QLatin1Char('\''));
        const bool quotedAfter = j + 1 < n && format[j + 1] == QLatin1Char('\'');
        if (quotedBefore && quotedAfter) {
            // For "a='%s'" the text so far ends in a quote: that one is chopped here and the
            // closing one is stepped over, leaving "a=?". Otherwise the "?" would be a character
            // inside a literal, not a placeholder.
            out.text.chop(1);
            ++j;
        }
        out.text += QLatin1Char('?');
        out.binds.append(value);
        i = j + 1;
    }
    // Leftover arguments refuse the statement, as they suggest that a value was meant for a place
    // the format lacks.
    if (next != arguments.size())
        return SqlStatement::refused(QStringLiteral("Bad statement format: more arguments than conversions"));
    return out;
}
