#pragma once
// Conditions from what users type into filter fields, and inserting
// conditions into statements.
//
// The values users type are bound, never written into the SQL; LIKE patterns
// escape the wildcards of a typed value, since a typed name is a name and not
// a pattern. Column names come from settings and rule lists: a scope made for
// a table checks each name against the table's columns, and a condition on an
// unknown column is refused (it carries the reason, and a statement built from
// it fails with that reason instead of running).
//
// Typed filter values: a leading "=", "<>", "<" or ">" (no others: "<=5" is
// "<" with the value "=5"), a value in double quotes for an exact match,
// "(Tomt)", "(Empty)", "(Null)" or "(Nil)" for empty, else a prefix match.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

#include "data/searchindexes.h"
#include "data/sqlstatement.h"

class Dialect;

// The dialect a builder writes for and, when made for tables, the columns it
// may name.
class SqlScope {
public:
    // Names are quoted but not checked: for names written in the code.
    explicit SqlScope(const Dialect& dialect);
    // Names must be columns of the table (or of one of the tables).
    SqlScope(const QSqlDatabase& db, const QString& table);
    SqlScope(const QSqlDatabase& db, const QStringList& tables);

    const Dialect& dialect() const { return *dialect_; }
    bool checksColumns() const { return check_; }
    // The quoted column, or empty with the reason in error.
    QString column(const QString& name, QString* error) const;
    // The search indexes of the table a one-table scope was made for. A
    // condition built with them is for that table only (the word search
    // names its words table); withoutSearchIndexes() builds conditions that
    // hold on any of the visit tables.
    const TableSearchIndexes& searchIndexes() const;
    SqlScope withoutSearchIndexes() const;
    // The engine's estimate of the rows of the table each condition holds
    // for (MariaDB's plan, from its index statistics: no row is read), in
    // the conditions' order; empty where it cannot tell.
    // Kept a few minutes on the connection's link, per table and condition.
    QList<qint64> estimatedRows(const QString& table, const QList<SqlStatement>& conditions) const;
    // The same for conditions each on a table of its own, asked together.
    QList<qint64> estimatedRows(const QList<std::pair<QString, SqlStatement>>& conditions) const;
    // The signature bits a visit of the table has when some word of it
    // begins with each of the words (SignatureBitsOf); none without a
    // signed words table.
    QList<std::pair<quint64, quint64>> signatureBits(const QStringList& words) const;
    // The condition the rows of the statement must also meet (a tab's), of
    // the table's own columns: a word search may test it on the words
    // table where its rows carry every column it names, so that the words
    // of the visits that fail it are passed over in the word index.
    SqlScope carrying(const SqlStatement& rowCondition) const;
    const SqlStatement& carriedCondition() const { return carried_; }

private:
    // The tables' columns and search indexes, read when a condition first
    // needs them (a list without filter values reads neither), and shared
    // by the copies of the scope.
    struct Schema {
        QSqlDatabase db;
        QStringList tables;
        std::optional<QStringList> columns;
        std::optional<TableSearchIndexes> search;
    };
    const QStringList& columns() const;

    const Dialect* dialect_;
    bool check_ = false;
    bool searchIndexed_ = false; // a one-table scope that reads the table's search indexes
    SqlStatement carried_;
    std::shared_ptr<Schema> schema_;
};

// An FTS5 query over a table of words tokenized by "swedish_words": some
// word of one of the columns begins with the word (a quote in it doubled).
QString FtsWordStartQuery(const QStringList& columns, const QString& word);
// SQLite: "column LIKE 'prefix%'" as a range over the column's folded key
// (swedish_key), which a key index serves; empty when the prefix gives none.
SqlStatement SqliteKeyPrefixRange(const QString& quotedColumn, const QString& prefix);

// Every word of the text (split at blanks) must begin one of the fields (a
// ";"- or TAB-list, entries "name" or "name=caption"); with wordStart also any
// later word of a field's value.
SqlStatement AllFieldsSearchCondition(const QString& words, const QString& fieldList, bool wordStart,
                                      const SqlScope& scope);
// The statement as a count asks it. A list looks a one-letter word up in
// each visit row's own words, to show its first rows at once; a count reads
// every row, and does so sooner from the list of the word's visits.
SqlStatement CountingForm(const SqlStatement& select);
SqlStatement DateLiteral(const QString& dateText, const QSqlDatabase& db);
SqlStatement DateLiteralFor(const QString& dateText, const Dialect& dialect);
// "from - to" (or one day) over the field; "Period:" before the field name is
// dropped. The last day is covered whole.
SqlStatement PeriodCondition(const QString& field, const QString& period, const SqlScope& scope);
SqlStatement FieldCondition(const QString& field, const QString& typedValue, bool textField, const SqlScope& scope);
// The AND of the conditions of the pairs whose value is filled: a "Period:"
// field takes a period, a named field a typed value (text fields per
// textFields, a ";"- or TAB-list), an empty field name searches allFields.
SqlStatement FilterCondition(const QStringList& fields, const QStringList& values, const QString& allFields,
                             const QString& textFields, const SqlScope& scope, bool wordStart);

// The condition inserted after the last " where " (followed by the
// conjunction), or else before the last " group by " / " order by ", or at the
// end. The conjunction is a keyword ("and", "or"); any other text is refused.
SqlStatement AddSqlCondition(const SqlStatement& condition, const SqlStatement& statement, const QString& conjunction);
SqlStatement AddSqlConditionEx(const SqlStatement& condition, const SqlStatement& statement,
                               const QString& conjunction, bool ignoreWhere);
SqlStatement AppendCondition(const SqlStatement& condition, const SqlStatement& whereText, const QString& conjunction);
