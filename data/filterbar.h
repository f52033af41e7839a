#pragma once
// The filter bar of the searchable lists (the visit list, the recipient
// register): up to three boxes, each bound to a field, whose texts become one
// SQL condition. The widgets and their binding are in data/ui/filterbar.h;
// this is the part without widgets.
//
// A box's field is a column name (the box compares that column), "Period:"
// and a column name (the box holds a period "from - to" of that date column),
// or empty (the box searches every field of the all-fields list). Field names
// are checked against the scope's columns and the typed texts are bound.
#include <QList>
#include <QString>

#include "data/sqlstatement.h"

class SqlScope;

struct FilterBox {
    QString field;
    QString text;
};

// The AND of the boxes' conditions, each in parentheses, in order, leaving
// out the box at index skipped (-1: none) and the boxes without text; empty
// when no box has text. Refused when a box names a column the scope lacks.
SqlStatement FilterBoxesToSql(const QList<FilterBox>& boxes, int skipped, const QString& allFields,
                              const SqlScope& scope);

// The caption a filter box's field is shown with: the all word for none
// ("Alla fält" when empty), the period word ("Period" when empty), " - " and
// the field's caption for a period, else the field's caption. A caption is the
// field's value in the captions record (field=caption), else the field itself.
QString FilterFieldCaption(const QString& field, const QString& captions, const QString& periodWord = QString(),
                           const QString& allWord = QString());
