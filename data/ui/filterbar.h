#pragma once
// The filter bar's widgets: each filter box is a combo box whose tooltip (the
// hint) holds its field, labelled by a caption control that is either a tool
// button named with a two-letter prefix and the box's base name ("plFilter1"
// for "cbFilter1") or a hover label whose buddy is the box.
#include <QComboBox>
#include <QString>

#include <functional>

#include "data/sqlstatement.h"

class QObject;
class QWidget;
class SqlScope;
class VryLabel;

// A filter box that asks before it opens its list: a period box picks a
// period instead, the others fill their values first.
class FilterComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<bool()> beforePopup; // false: no list
    void showPopup() override
    {
        if (beforePopup && !beforePopup())
            return;
        QComboBox::showPopup();
    }
};

// The form (top-level widget) the control sits on: its parents upwards,
// nullptr when one of them is not a widget or there is none.
QWidget* OwnerFormOf(const QObject* control);
// The hover label on the box's form that has the box's parent and the box as
// its buddy; nullptr when there is none.
VryLabel* FilterLabelOf(const QComboBox* box);

// Binds a filter box to the field and labels it; the control is the box, its
// caption button or its hover label. Nothing happens without a box or
// without a caption control. With no field the box is a plain edit box, with
// one a drop-down box that can offer values.
void SetFilterField(const QString& field, QWidget* control, const QString& captions,
                    const QString& periodWord = QString(), const QString& allWord = QString());
// Whether the box was made a plain edit box (no field) by SetFilterField.
bool IsSimpleFilterBox(const QComboBox* box);

// The condition of the boxes (any may be nullptr), leaving out the skipped one.
SqlStatement FilterCombosToSql(QComboBox* box1, QComboBox* box2, QComboBox* box3, const SqlScope& scope,
                               const QComboBox* skipped, const QString& allFields);

// Lets the user pick a period for the box ("from - to"); false when cancelled.
bool PickFilterPeriod(QComboBox* box);
// The period picker PickFilterPeriod shows (the period dialog by default);
// tests put their own. Returns the previous one; an empty one restores the dialog.
using FilterPeriodPicker = std::function<bool(QString& from, QString& to)>;
FilterPeriodPicker SetFilterPeriodPicker(FilterPeriodPicker picker);
