/*
 * Ties filter boxes to their field buttons by object name and keeps a box's field in its tool tip,
 * which the binding writes and the pair collection reads back. Picking a period fills a box with
 * one "from - to" text, and the same separator takes that text apart when the picker opens again.
 * The only state shared between calls is the replaceable picker.
 */
#include "desk/filterbar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>

#include "foundation/records.h"
#include "foundation/ui/datepickers.h"

namespace {

// An empty function means the built-in dialog. The local static is made on first use, so it is
// ready whichever caller comes first.
FilterPeriodPicker& periodPicker()
{
    static FilterPeriodPicker picker;
    return picker;
}

QString fieldCaption(const QString& field, const QString& captions)
{
    if (RecordHasKey(field, captions))
        return GetRecordValue(field, captions);
    return field;
}

} // namespace

QComboBox* FilterBoxOf(QWidget* control)
{
    if (!control)
        return nullptr;
    if (auto* box = qobject_cast<QComboBox*>(control))
        return box;
    const QString name = control->objectName();
    // A name without anything after its prefix would search for a box named just "cb".
    if (name.size() <= 2)
        return nullptr;
    QWidget* form = control->window();
    return form ? form->findChild<QComboBox*>(QStringLiteral("cb") + name.mid(2)) : nullptr;
}

void SetFilterField(const QString& field, QWidget* control, const QString& captions,
    const QString& periodWord, const QString& allWord)
{
    QComboBox* box = FilterBoxOf(control);
    if (!box)
        return;
    QAbstractButton* button = qobject_cast<QAbstractButton*>(control);
    // The control was the box itself, so the way goes back: "cbFilter1" leads to "plFilter1".
    if (!button && box->objectName().size() > 2) {
        QWidget* form = box->window();
        button = form ? form->findChild<QAbstractButton*>(QStringLiteral("pl") + box->objectName().mid(2))
                      : nullptr;
    }
    if (!button)
        return;
    box->setToolTip(field);

    const QString period = periodWord.isEmpty() ? QStringLiteral("Period") : periodWord;
    const QString all = allWord.isEmpty() ? QStringLiteral("Alla fält") : allWord;
    QString caption;
    if (field.isEmpty()) {
        caption = all;
    } else if (field.startsWith(QLatin1String("Period:"), Qt::CaseInsensitive)) {
        // Skips the 7 characters of "Period:", so only the date field's name is looked up in the
        // captions.
        const QString dateField = field.mid(7);
        caption = period + QStringLiteral(" - ") + fieldCaption(dateField, captions);
    } else {
        caption = fieldCaption(field, captions);
    }
    button->setText(caption);
    const int width = QFontMetrics(button->font()).horizontalAdvance(caption) + 20;
    // The caption plus 20 pixels, but no wider than the box: a 90-pixel caption over a 100-pixel
    // box gives 100.
    button->setFixedWidth(qMax(1, qMin(width, box->width())));

    // Without a field the box is a plain edit box: there is nothing to offer.
    if (field.isEmpty())
        box->clear();
    if (box->window()->isVisible())
        box->setFocus();
}

void SetFilterPeriodPicker(FilterPeriodPicker picker)
{
    periodPicker() = std::move(picker);
}

bool PickFilterPeriod(QComboBox* box)
{
    if (!box)
        return false;
    box->hidePopup();
    QString from;
    QString to;
    const QString text = box->currentText();
    if (!text.isEmpty()) {
        // "A - B" has its separator at 1, so from is "A" and to starts at 4; a text without one is
        // all from.
        const qsizetype dash = text.indexOf(QStringLiteral(" - "));
        from = dash < 0 ? text : text.left(dash);
        to = dash < 0 ? QString() : text.mid(dash + 3);
    }
    const bool chosen = periodPicker() ? periodPicker()(from, to) : PickPeriod(from, to);
    if (!chosen)
        return false;
    box->clear();
    box->addItem(from + QStringLiteral(" - ") + to);
    box->setCurrentIndex(0);
    // An editable box shows its edit text, which is set to the new item too.
    if (box->isEditable())
        box->setEditText(box->itemText(0));
    return true;
}

QList<FilterPair> FilterPairs(const QList<QComboBox*>& boxes, const QComboBox* skipped)
{
    QList<FilterPair> pairs;
    for (QComboBox* box : boxes) {
        if (!box || box == skipped || box->currentText().isEmpty())
            continue;
        pairs.append({ box->toolTip(), box->currentText() });
    }
    return pairs;
}
