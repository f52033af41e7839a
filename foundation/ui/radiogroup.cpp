/*
 * Shows a column of exclusive radio buttons for a list of texts. A button's position in buttons_
 * is also its id in the button group, so the group's checked id is the item index without a
 * lookup, and its click signal passes on unchanged as itemClicked. setItems() renews buttons and
 * ids together to keep them equal.
 */
#include "radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , group_(new QButtonGroup(this))
    , layout_(new QVBoxLayout(this))
{
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

QStringList RadioGroup::items() const
{
    QStringList texts;
    for (const QRadioButton* button : buttons_)
        texts.append(button->text());
    return texts;
}

void RadioGroup::setItems(const QStringList& items)
{
    for (QRadioButton* button : buttons_) {
        group_->removeButton(button);
        // Deleting the widget also takes it out of the layout; buttons_ still holds the dangling
        // pointers until it is cleared below.
        delete button;
    }
    buttons_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        group_->addButton(button, i);
        layout_->addWidget(button);
        buttons_.push_back(button);
    }
}

void RadioGroup::setItemText(int index, const QString& text)
{
    if (index >= 0 && index < count())
        buttons_[size_t(index)]->setText(text);
}

int RadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < count()) {
        buttons_[size_t(index)]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; lift the rule to clear it.
    if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}
