#pragma once
// The record editor: the current row of any dataset as a list of field name
// and value rows. One routine creates, shows and frees the form.
#include "foundation/ui/gendialogs.h"

class Dataset;
class QCheckBox;

class TdlgEditRecord : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgEditRecord(QWidget* parent = nullptr);

    // One row per field: its display label and its value as text; read-only
    // fields are shown but cannot be changed. The caption names the table
    // the dataset's statement reads.
    void setDataset(Dataset* dataset, bool post);

    // Writes the changed values into the dataset (with the post flag: into an
    // appended row when "Spara som ny post" is ticked, else into the edited
    // row, and posts it). False, with the reason, when the dataset refuses a
    // value or the row; a refused row is cancelled, so the dataset is left as
    // it was and the dialog can be tried again.
    bool apply(QString* error);

    void btOKClick();

private:
    void commitOpenEditor();

    Dataset* dataset_ = nullptr;
    bool post_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTableWidget* SG = nullptr;
        QCheckBox* ckSavePost = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// True when ended with OK. With post the dataset is put into edit mode (or a
// new row, see above) and the row is posted; without it the caller has put the
// dataset into edit or insert mode and posts or cancels it itself.
bool EditRecord(Dataset& dataset, bool post);
