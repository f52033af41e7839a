#pragma once
// The template editors' placeholder commands on a rich edit, and the
// data-field dialog that inserts or changes one placeholder.
#include <QDialog>

class QComboBox;
class QRadioButton;
class QSpinBox;
class QTextEdit;

void HighlightPlaceholders(QTextEdit* edit);
// name, or name TAB format; empty outside a placeholder.
QString PlaceholderAtCursor(QTextEdit* edit);
// The placeholder around the cursor (else the selection) becomes "{name}",
// or goes for an empty name; false when there was neither.
bool ReplacePlaceholderAtCursor(const QString& name, QTextEdit* edit);
void EditFieldAtCursor(const QString& fieldList, QTextEdit* edit);

class TdlgEditField : public QDialog {
    Q_OBJECT

public:
    TdlgEditField(const QString& caption, const QString& fieldName, const QString& format, const QString& fieldList,
                  QWidget* parent = nullptr);
    // name, or name TAB format.
    QString result() const;

    QComboBox* cbFields = nullptr;
    QRadioButton* rbText = nullptr;
    QSpinBox* edStart = nullptr;
    QSpinBox* edCount = nullptr;
    QComboBox* cbDirection = nullptr;
    QRadioButton* rbDate = nullptr;
    QComboBox* cbDateFormat = nullptr;

private:
    void updateEnabled();
    QStringList names_;
};

// Returns name, or name TAB format; empty when cancelled.
QString EditFieldDialog(const QString& caption, const QString& fieldName, const QString& format, QString& fieldList);

// The seam the template editors run the dialog through (tests replace it).
using FieldDialogRunner = QString (*)(const QString& caption, const QString& fieldName, const QString& format,
                                      QString& fieldList);
void SetFieldDialogRunner(FieldDialogRunner runner);
