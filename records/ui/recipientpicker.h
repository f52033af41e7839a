#pragma once
// The type-ahead recipient picker: a small floating list under the edit a
// user types a name into. It never takes the focus from that edit: it shows
// without activating and cannot be made the focus window, and the owner's
// Up and Down keys move its current row. The owner registers a callback with
// its search; the callback is dropped (and the picker closed) as soon as the
// owner's window closes or the edit goes away, so a late pick never reaches
// a closed dialog.
//
// One picker per process; user-interface thread only.
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "data/dataset.h"
#include "data/gridcolumns.h"
#include "records/recipientdata.h"

class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

using RecipientPickedCallback = std::function<void(const QString& recipientId)>;

class TfrmMotSelect : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMotSelect(QWidget* parent = nullptr);
    ~TfrmMotSelect() override;

    DatasetModel* model() { return &model_; }
    int currentRow() const;
    void setCurrentRow(int row);
    QString currentId() const;
    // New, edit and delete in the menu and the new button.
    void setEditingAllowed(bool allowed);
    // The status line's count of found rows.
    void showRowCount(int count);

    void miNewClick();
    void miEditClick();
    void miDeleteClick();
    void btMottagClick();
    void sortByColumn(int column);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    RecipientFields fieldsOfRow(int row) const;
    DatasetModel model_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QPushButton* btMottag = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
        QToolButton* btNew = nullptr;
        QMenu* PopupMenu1 = nullptr;
        QAction* miNew = nullptr;
        QAction* miEdit = nullptr;
        QAction* miDelete = nullptr;
        QAction* miRegister = nullptr;
        QTableView* dbgMotSelect = nullptr;
        QLabel* StatusBar1 = nullptr;
    } ui_;
};

// --- the picker's routines -----------------------------------------------------------

TfrmMotSelect* RecipientPicker(); // nullptr while closed
bool PickerOpen();
void ShowRecipientPicker();
void CloseRecipientPicker();
// Registers the edit and callback and lists the recipients matching the
// edit's text (an empty text closes the picker).
void SearchRecipients(QLineEdit* edit, RecipientPickedCallback callback);
// Hands the current row's id (or "-1" while closed) to the callback.
void ConfirmRecipientPick();
void NotifyRecipientPicked(const QString& id);
// The owner's Up (-1) and Down (+1): moves the current row; past the tenth
// row of a first page the whole list is fetched. True when the key was the
// picker's (it is consumed then).
bool MoveRecipientPicker(int step);
// The id column's field name of the picker list.
inline constexpr const char* kRecipientIdField = "ID_MOTTAG";
