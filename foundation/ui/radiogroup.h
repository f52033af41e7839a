#pragma once
// A titled group of radio buttons built from a list of item texts, the item
// index being the checked button (-1 for none).
#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    QStringList items() const;
    // Rebuilds the buttons; the item index becomes -1.
    void setItems(const QStringList& items);
    // Changes the texts of the existing buttons only.
    void setItemText(int index, const QString& text);
    int count() const { return int(buttons_.size()); }

    int itemIndex() const;
    void setItemIndex(int index); // -1 or out of range: none checked

signals:
    // A button clicked by the user (not by setItemIndex).
    void itemClicked(int index);

private:
    QButtonGroup* group_;
    QVBoxLayout* layout_;
    std::vector<QRadioButton*> buttons_;
};
