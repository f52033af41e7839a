#pragma once
// The chip layout value editor ("Redigera chiplayout"): one row per key and
// data field that the chip layout's sectors use, each a fixed value or a
// formula over data fields; keys are shown masked. It asks for the chip
// layout's password first, can change it, and saves on OK.
#include <QDialog>

#include <functional>

#include "layout/chiplayout.h"

class QLabel;
class QMenu;
class QToolButton;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the editor needs of other rooms; each has a plain default.
struct ChipValueEditorHooks {
    // The formula editor (caption, destination name, value, data-field list);
    // "-1" when cancelled. Default: a one-line text box.
    std::function<QString(const QString& caption, const QString& name, const QString& value, const QString& fields)> editFormula;
    // The chip layout's present password. Default: the foundation's password box.
    std::function<bool(QString& password)> askPassword;
    // A new password. Default: the foundation's password box.
    std::function<bool(QString& password)> askNewPassword;
    // Shows the dialog; true on OK. Default: exec().
    std::function<bool(class ChipValueDialog& dialog)> run;
};

// A value as a row shows it: names in braces by their captions, a key's
// fixed value as twelve asterisks.
QString ShownChipValue(const QString& value, bool isKey, const QString& dataFieldList);

class ChipValueDialog : public QDialog {
    Q_OBJECT

public:
    ChipValueDialog(ChipLayout* layout, const QString& dataFieldList, const ChipValueEditorHooks& hooks, QWidget* parent = nullptr);

    // The values of every row, in row order (empty ones left out).
    QString values() const;
    QTreeWidget* list() const { return lvFields_; }
    // Sets a row's stored value (and its shown one).
    void setRowValue(QTreeWidgetItem* row, const QString& value);
    // The menu commands on the selected row.
    void editSelected();
    void clearSelected();
    void useDataField(const QString& field);
    void changePassword();

private:
    void addRow(const QString& name, const QString& value, bool isKey);
    void updateButtons();

    ChipLayout* layout_;
    QString fields_;
    ChipValueEditorHooks hooks_;
    QTreeWidget* lvFields_;
    QLabel* laFields_;
    QToolButton* btEdit_;
    QToolButton* btPassword_;
    QPushButton* btOK_;
    QPushButton* btCancel_;
    QMenu* pmFieldDefinition_;
};

// Opens the chip layout, checks its password, edits and saves on OK; true
// when OK was pressed and the chip layout was saved.
bool EditMifareDatafields(const QString& fileName, const QString& dataFieldList, const ChipValueEditorHooks& hooks = {},
    QWidget* parent = nullptr);
