#pragma once
// The filter boxes of a list: binding a box to a field (its tool tip holds
// the field: a column, "Period:" and a date column, or empty for all fields),
// labelling its field button, picking a period for a date box, and the
// condition of the boxes.
//
// A field button named with a two-letter prefix and a base name belongs to
// the box named "cb" and the same base name ("plFilter1" -> "cbFilter1").
#include <QString>
#include <QStringList>

#include <functional>

#include "data/sqlstatement.h"

class QComboBox;
class QWidget;

// The box a field button or box stands for; nullptr when there is none.
QComboBox* FilterBoxOf(QWidget* control);

// Binds the box found from the control (a field button or the box itself) to
// the field and labels its button with the field's caption from the captions
// record (field=caption; the field itself when the record lacks it). The
// period word defaults to "Period" and the all word to "Alla fält".
void SetFilterField(const QString& field, QWidget* control, const QString& captions,
    const QString& periodWord = QString(), const QString& allWord = QString());

// The period picker of the date boxes; the dialog unless a test sets another.
using FilterPeriodPicker = std::function<bool(QString& from, QString& to)>;
void SetFilterPeriodPicker(FilterPeriodPicker picker);
// Offers the period picker, preset from the box's "from - to"; on OK the box
// holds that one item, chosen. False when cancelled.
bool PickFilterPeriod(QComboBox* box);

struct FilterPair {
    QString field;
    QString value;
};
// The boxes' fields and texts, leaving out the skipped box (nullptr: none)
// and boxes without text.
QList<FilterPair> FilterPairs(const QList<QComboBox*>& boxes, const QComboBox* skipped);
