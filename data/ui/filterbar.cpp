/*
 * Ties combo boxes to query fields and turns their contents into one SQL condition. SetFilterField
 * stores the field in the box's tooltip and a style mark in a dynamic property; FilterCombosToSql
 * later reads the tooltip back together with the typed text, so changing the tooltip in between
 * changes the condition. PickFilterPeriod fills a box through a replaceable picker shared by the
 * whole process. Box and caption find each other by buddy first, then by name on the same form.
 */
#include "filterbar.h"

#include "data/filterbar.h"

#include "foundation/ui/datepickers.h"
#include "foundation/ui/hoverwidgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>

namespace {

const char* const kStyleProperty = "filterBoxStyle";
const QString kSeparator = QStringLiteral(" - ");

// A function-local static, built on first use, so that SetFilterPeriodPicker and PickFilterPeriod
// work on the same object. It starts empty, which PickFilterPeriod takes as the period dialog.
FilterPeriodPicker& periodPicker()
{
    static FilterPeriodPicker picker;
    return picker;
}

// The caption control of a box by the naming rule: a button or label whose
// name is a two-letter prefix and the box's base name.
QWidget* captionByName(const QComboBox* box)
{
    QWidget* form = OwnerFormOf(box);
    // "cbFilter1" gives "Filter1". A name of two letters or fewer gives an empty base, which is
    // refused because it would match any two-letter name.
    const QString base = box->objectName().mid(2);
    if (!form || base.isEmpty())
        return nullptr;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w == box || w->objectName().size() != base.size() + 2 || w->objectName().mid(2) != base)
            continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w))
            return w;
    }
    return nullptr;
}

} // namespace

QWidget* OwnerFormOf(const QObject* control)
{
    // The search starts at the parent, so a window passed in does not find itself.
    const QObject* owner = control ? control->parent() : nullptr;
    while (owner) {
        const QWidget* widget = qobject_cast<const QWidget*>(owner);
        if (!widget)
            return nullptr;
        if (widget->isWindow())
            return const_cast<QWidget*>(widget);
        owner = owner->parent();
    }
    return nullptr;
}

VryLabel* FilterLabelOf(const QComboBox* box)
{
    QWidget* form = box ? OwnerFormOf(box) : nullptr;
    if (!form)
        return nullptr;
    for (VryLabel* label : form->findChildren<VryLabel*>()) {
        // A buddy label in another container does not count; SetFilterField then falls back to the
        // name rule.
        if (label->parentWidget() == box->parentWidget() && label->buddy() == box)
            return label;
    }
    return nullptr;
}

void SetFilterField(const QString& field, QWidget* control, const QString& captions, const QString& periodWord,
                    const QString& allWord)
{
    if (!control)
        return;
    QComboBox* box = nullptr;
    QWidget* caption = nullptr;
    if (auto* label = qobject_cast<VryLabel*>(control)) {
        box = qobject_cast<QComboBox*>(label->buddy());
        caption = label;
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        box = combo;
        caption = FilterLabelOf(combo);
        if (!caption)
            caption = captionByName(combo);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // The name rule the other way round: "plFilter1" leads to "cbFilter1".
        if (QWidget* form = OwnerFormOf(button))
            box = form->findChild<QComboBox*>(QStringLiteral("cb") + button->objectName().mid(2));
        caption = button;
    }
    if (!box || !caption)
        return;

    box->setToolTip(field);
    const QString text = FilterFieldCaption(field, captions, periodWord, allWord);
    if (auto* button = qobject_cast<QAbstractButton*>(caption)) {
        button->setText(text);
        QWidget* form = OwnerFormOf(button);
        const QFontMetrics metrics = form ? form->fontMetrics() : button->fontMetrics();
        // Text width plus 20 pixels, but not wider than the box: 50 gives 70, while 70 beside a
        // box of 81 gives 81.
        button->setFixedWidth(qMin(metrics.horizontalAdvance(text) + 20, box->width()));
    } else if (auto* label = qobject_cast<QLabel*>(caption)) {
        label->setText(text);
    }

    // A box for every field is typed into; a box for one field can also
    // drop down the values the caller offers.
    box->setEditable(true);
    const bool simple = field.isEmpty();
    box->setProperty(kStyleProperty, simple ? QStringLiteral("simple") : QStringLiteral("dropDown"));
    // The empty sheet matters too: it brings the arrow back when a plain box is bound to a field
    // later.
    box->setStyleSheet(simple ? QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }") : QString());

    QWidget* form = OwnerFormOf(box);
    // On a form not yet shown the focus is left alone, so setting up boxes does not move it.
    if (form && form->isVisible())
        box->setFocus();
}

bool IsSimpleFilterBox(const QComboBox* box)
{
    return box && box->property(kStyleProperty).toString() == QLatin1String("simple");
}

SqlStatement FilterCombosToSql(QComboBox* box1, QComboBox* box2, QComboBox* box3, const SqlScope& scope,
                               const QComboBox* skipped, const QString& allFields)
{
    QList<FilterBox> boxes;
    int skippedIndex = -1;
    const QComboBox* all[] = { box1, box2, box3 };
    for (int i = 0; i < 3; ++i) {
        if (all[i] && all[i] == skipped)
            skippedIndex = i;
        // A missing box still takes a place in the list, which keeps skippedIndex in step: with
        // box1 null and box3 skipped, the index is 2.
        boxes.append(all[i] ? FilterBox { all[i]->toolTip(), all[i]->currentText() } : FilterBox {});
    }
    return FilterBoxesToSql(boxes, skippedIndex, allFields, scope);
}

FilterPeriodPicker SetFilterPeriodPicker(FilterPeriodPicker picker)
{
    FilterPeriodPicker previous = periodPicker();
    periodPicker() = std::move(picker);
    return previous;
}

bool PickFilterPeriod(QComboBox* box)
{
    if (!box)
        return false;
    box->hidePopup();
    QString from, to;
    const QString text = box->currentText();
    if (!text.isEmpty()) {
        // Splits at the first separator, spaces included: "a-b - c" gives "a-b" and "c". Text
        // without it becomes the start, with an empty end.
        const qsizetype dash = text.indexOf(kSeparator);
        from = dash >= 0 ? text.left(dash) : text;
        to = dash >= 0 ? text.mid(dash + kSeparator.size()) : QString();
    }
    const bool picked = periodPicker() ? periodPicker()(from, to) : PickPeriod(from, to);
    if (!picked)
        return false;
    // Reached only after a pick, so cancelling keeps the box's text. The period then replaces
    // whatever list the box held.
    box->clear();
    box->addItem(from + kSeparator + to);
    box->setCurrentIndex(0);
    return true;
}
