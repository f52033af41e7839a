#pragma once
// "Ändra datafält": the list of a table's columns with their captions, sizes
// and visibility, and the small dialog that edits one field.
#include <QDialog>

#include "records/datafieldrows.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

class TdlgEditDataField : public QDialog {
    Q_OBJECT

public:
    // mode 1: a new field, 0: a change.
    TdlgEditDataField(const QString& record, int mode, QWidget* parent = nullptr);
    QString record() const;

private:
    QString record_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* edCaption = nullptr;
        QSpinBox* seSize = nullptr;
        QPushButton* btnOk = nullptr;
    } ui_;
};

bool EditDataField(QString& record, int mode);

struct DataFieldEditorOptions {
    QString builtInFields;  // TAB list; empty: no built-in block
    QString systemFields;   // ";" list
    QString defaultTable;
    bool showNew = false;
    bool showArrangement = false;
    bool systemFieldsEnabled = false;
    QString fieldOrder;     // the visit dialog's current order (name TAB list)
};

class TdlgEditDataFields : public QDialog {
    Q_OBJECT

public:
    TdlgEditDataFields(const Dataset& dataset, const DataFieldEditorOptions& options,
                       DataFieldAlterer alterer, QWidget* parent = nullptr);

    // Seams for the tests: what runs the field dialog and the arrangement.
    std::function<bool(QString& record, int mode)> editField = EditDataField;
    std::function<bool(int& columnChoice, QString& fieldList)> arrangeFields;

    QList<DataFieldRow> rows() const { return rows_; }
    DataFieldOutputs outputs() const { return outputs_; }

    void newField();
    void changeField();
    void arrange();

private:
    void fill();
    void updateButtons();
    void showSystemFields(bool on);
    void finish();
    void readChecks();

    const Dataset& dataset_;
    DataFieldEditorOptions options_;
    DataFieldAlterer alterer_;
    QList<DataFieldRow> rows_;
    DataFieldOutputs outputs_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* lvFields = nullptr;
        QPushButton* btnNew = nullptr;
        QPushButton* btnChange = nullptr;
        QPushButton* btnArrangement = nullptr;
        QCheckBox* cbShowSystem = nullptr;
        QPushButton* btnOk = nullptr;
    } ui_;
};

// Runs the editor; true on OK, with the outputs (cleared at each call).
bool EditDataFields(const Dataset& dataset, const DataFieldEditorOptions& options, const DataFieldAlterer& alterer,
                    DataFieldOutputs* outputs);
