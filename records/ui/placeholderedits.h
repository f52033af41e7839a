#pragma once
// The template editors' placeholder commands on a rich edit, and the
// data-field dialog that inserts or changes one placeholder.
#include <QDialog>

class QComboBox;
class QMenu;
class QRadioButton;
class QSpinBox;
class QTextEdit;

void HighlightPlaceholders(QTextEdit* edit);
// name, or name TAB format; empty outside a placeholder.
QString PlaceholderAtCursor(QTextEdit* edit);
// The placeholder around the cursor (else the selection) becomes "{name}",
// or goes for an empty name; false when there was neither.
bool ReplacePlaceholderAtCursor(const QString& name, QTextEdit* edit);
// keptList (when given) takes a name typed into the dialog's plain box.
void EditFieldAtCursor(const QString& fieldList, QTextEdit* edit, QString* keptList = nullptr);
// The placeholder around a combo box's cursor: start is the first character
// inside the braces (counted from 1), length the text between them.
bool ComboPlaceholderBounds(int& start, int& length, QComboBox* comboBox);

class TdlgEditField : public QDialog {
    Q_OBJECT

public:
    TdlgEditField(const QString& caption, const QString& fieldName, const QString& format, const QString& fieldList,
                  QWidget* parent = nullptr);
    // name, or name TAB format.
    QString result() const;
    // The field box takes a typed name (the list may grow by it).
    bool fieldNameTyped() const;

    // The pattern items' captions with today's example, as the popup shows them.
    void refreshDateExamples();

private:
    void updateEnabled();
    QStringList names_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbFields = nullptr;
        QRadioButton* rbText = nullptr;
        QSpinBox* edStart = nullptr;
        QSpinBox* edCount = nullptr;
        QComboBox* cbDirection = nullptr;
        QRadioButton* rbDate = nullptr;
        QComboBox* cbDateFormat = nullptr;
        QMenu* pmDateFormat = nullptr;
    } ui_;
};

// Returns name, or name TAB format; empty when cancelled.
QString EditFieldDialog(const QString& caption, const QString& fieldName, const QString& format, QString& fieldList);

// The seam the template editors run the dialog through (tests replace it).
using FieldDialogRunner = QString (*)(const QString& caption, const QString& fieldName, const QString& format,
                                      QString& fieldList);
void SetFieldDialogRunner(FieldDialogRunner runner);
// The data-field dialog through that seam.
QString RunFieldDialog(const QString& caption, const QString& fieldName, const QString& format, QString& fieldList);
