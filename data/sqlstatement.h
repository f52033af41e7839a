#pragma once
// A statement as the data layer passes it around: SQL text with a "?" for
// every value, and the values in the order of their "?".
//
// Values never become SQL text. A name like O'Brien or a value that ends in a
// backslash is bound (QSqlQuery::addBindValue) and so can only ever be data.
// The text holds identifiers (quoted by the connection's Dialect), keywords
// and constants written in the code.
//
// A builder that cannot build a safe statement (an unknown column, a name the
// quotes cannot hold) returns a refused statement: it carries the reason in
// error, composes like any other, and the run routines fail with that reason
// instead of sending anything to the database.
#include <QString>
#include <QVariant>
#include <QVariantList>

class Dialect;

struct SqlStatement {
    QString text;
    QVariantList binds;
    QString error;

    SqlStatement() = default;
    explicit SqlStatement(QString sqlText) : text(std::move(sqlText)) { }
    // Brace form for the call sites: {"select * from [T] where [ID] = ?", {id}}
    SqlStatement(QString sqlText, QVariantList values) : text(std::move(sqlText)), binds(std::move(values)) { }

    // One "?" bound to the value.
    static SqlStatement value(const QVariant& value);
    static SqlStatement refused(const QString& reason);

    bool isEmpty() const { return text.trimmed().isEmpty() && error.isEmpty(); }
    bool isRefused() const { return !error.isEmpty(); }

    SqlStatement& operator+=(const SqlStatement& other);
    SqlStatement& operator+=(const QString& sqlText);

    // The fragment inserted into the text at pos; its values go in between the
    // values of the "?" before and after pos.
    SqlStatement inserted(qsizetype pos, const SqlStatement& fragment) const;
    // The text from pos, n characters (-1: to its end), with the values of
    // the "?" in it.
    SqlStatement mid(qsizetype pos, qsizetype n = -1) const;

    // The text with each "?" replaced by the value written as a literal of the
    // dialect. For error texts and tests only: never run.
    QString displayText(const Dialect& dialect) const;
};

SqlStatement operator+(SqlStatement a, const SqlStatement& b);
SqlStatement operator+(SqlStatement a, const QString& b);
SqlStatement operator+(const QString& a, const SqlStatement& b);

// The parts of a statement text that are quoted: '...' literals, "..." and
// `...` and [...] identifiers. Scanners skip them so that a "?" or a keyword
// inside a quoted name is not taken for one of the statement.
namespace SqlText {
// The text with the inside of every quoted part replaced by "_" (quotes kept),
// same length, so that searches for keywords and "?" see only bare SQL.
QString masked(QStringView sql);
// Placeholders "?" outside quoted parts, before position end (-1: all).
int placeholderCount(QStringView sql, qsizetype end = -1);
} // namespace SqlText

// The printf-style form of the toolbox's *Fmt routines made safe: every
// conversion (%s %d %u %f %g %x, with flags and width) and a quoted '%s'
// becomes a "?" bound to its argument, %% stays a percent sign. So
//   "update [T] set [NAMN]='%s' where [ID]=%d", {name, id}
// gives "update [T] set [NAMN]=? where [ID]=?" with name and id bound. An
// identifier can therefore never come in through an argument; a format whose
// conversions do not match its arguments is refused.
SqlStatement SqlFromFormat(const QString& format, const QVariantList& arguments);
