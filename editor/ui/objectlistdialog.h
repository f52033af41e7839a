#pragma once
// "Objekt Lista": the card's objects in stacking order, back-most first.
// Selecting rows selects the objects in the designer; a row's check box
// locks its object; Up and Down move the selected objects a step back or
// forward; the filter shows one kind; Delete deletes after the question.
#include <QDialog>

class DesignController;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TdlgObjectList : public QDialog {
    Q_OBJECT

public:
    explicit TdlgObjectList(DesignController* controller, QWidget* parent = nullptr);

    void FillObjectList();
    void SyncSelectionFromList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    bool passes(int tag) const;
    void rowsSelected();
    void rowChanged(QListWidgetItem* item);
    void order(bool up);

    DesignController* controller_;
    bool filling_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QListWidget* lvObjectList = nullptr;
        QComboBox* cbToolFilter = nullptr;
        QPushButton* btUp = nullptr;
        QPushButton* btDown = nullptr;
    } ui_;
};
