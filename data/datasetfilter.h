#pragma once
// Client-side row filters in the form a dataset's filter text takes:
//   NAMN like 'Ann*' and (ORT = 'Malmö' or ORT = 'Lund') and ANTAL >= 2
// Comparisons of a field (a name or [a name]) with a value by =, <>, <, >,
// <=, >= or like, joined by and / or (and binds first) and grouped by
// parentheses. A value is a text in single quotes (inner quotes doubled), a
// number, a date in #...# or null. Texts compare under the Swedish collation,
// ignoring case; in a like pattern "*" and "%" stand for any run of
// characters and "[x]" for the character x itself.
//
// A filter is parsed against a dataset's fields: an unknown field or any
// other syntax error refuses the whole text with a reason, so that a filter
// can never be half applied.
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class Dataset;

class DatasetFilter {
public:
    // Matches every row.
    DatasetFilter();

    // False, with the reason in error and filter unchanged, when the text is
    // not a filter over the dataset's fields. An empty text matches every row.
    static bool parse(const QString& text, const Dataset& dataset, DatasetFilter& filter, QString* error);

    bool isEmpty() const { return !root_; }
    QString text() const { return text_; }
    bool matches(const Dataset& dataset, int row) const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
    QString text_;
};

// A text as a quoted filter value: single quotes, inner quotes doubled.
QString FilterQuoted(const QString& value);
// A text as a like pattern that matches only itself ("*", "%" and "[" kept
// literal), quoted.
QString FilterLiteralPattern(const QString& value);
// The filter of the fixed-filter drop-downs: for each (field, choice) with a
// non-empty choice, the field, " like " and the choice as a literal pattern,
// joined by " and ".
QString FixedFilterText(const QList<QPair<QString, QString>>& choices);
