#pragma once
// Small modal dialogs that any part opens with one call: a one-line text, a
// multi-line text, a password, a choice between two answers, a key=value
// parameter record and a multi-select pick list. Each routine creates its
// form, shows it modally, reads it and frees it. Options and parameters are
// TAB key=value records (foundation/records.h), keys compared ignoring case.
#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// What AskString returns when cancelled.
inline const QString kAskStringCancelled = QStringLiteral("-999xxx");

// A dialog that opens centred on the screen.
class CentredDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool placed_ = false;
};

class TdlgGenEditString : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgGenEditString(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* btOK;
    QPushButton* btCancel;
};

class TdlgGenEditText : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgGenEditText(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1;
    QPushButton* btOK;
    QPushButton* btCancel;
};

class TdlgCheckPassword : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgCheckPassword(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* btOK;
    QPushButton* btCancel;
};

class TdlgTwoChoice : public CentredDialog {
    Q_OBJECT
public:
    // The dialog's result for the second button; the first ends it with Accepted.
    static constexpr int kSecondButton = 6;

    explicit TdlgTwoChoice(QWidget* parent = nullptr);
    QLabel* lText;
    QPushButton* bt1;
    QPushButton* bt2;
    QPushButton* btCancel;
};

class TdlgSetParams : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgSetParams(QWidget* parent = nullptr);
    QTableWidget* vlParams;
    QPushButton* btOK;
    QPushButton* btCancel;

    // One row per entry of the record, in order.
    void setRecord(const QString& record);
    // The record given, with the rows applied once OK was clicked.
    QString record() const { return record_; }
    // Every row's key set to its value in the record (empty values kept as
    // entries); rows with an empty key are skipped. False and an error text
    // for a key that holds "=", which would change the record's meaning.
    bool applyRows(QString& record, QString* error) const;
    // Keyboard editing of the rows: Insert adds a row below the current one,
    // Down on the last row appends one, Ctrl+Delete removes the current row.
    void addRow(int at);
    void removeCurrentRow();

    void btOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString record_;
};

class TdlgInfogaData : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgInfogaData(QWidget* parent = nullptr);
    QLabel* Label1;
    QListWidget* ListBox1;
    QPushButton* btOK;
    QPushButton* btCancel;
};

bool EditString(const QString& caption, const QString& prompt, QString& value);
QString AskString(const QString& caption, const QString& prompt, const QString& initialText);
// Options: "font" (the memo's font name), "width" and "height" (the window's,
// in pixels; a value that is no positive integer keeps the default).
bool EditTextEx(const QString& caption, QString& text, const QString& options);
QString EditText(const QString& text, const QString& caption);
QString EditTextPlain(const QString& text);
bool AskPassword(QString& password);
// 1 for the first button, 2 for the second, 0 for "Avbryt" or closing.
int AskTwoChoice(const QString& caption, const QString& text, const QString& caption1,
    const QString& caption2, bool enabled1, bool enabled2);
int AskTwoChoiceSimple(
    const QString& caption, const QString& text, const QString& caption1, const QString& caption2);
bool EditParams(QString& record);
// The chosen items, each trimmed, joined by TAB; empty when cancelled or
// nothing was chosen. The first item that begins with the prefix (ignoring
// case) is the current one when the list opens.
QString PickItems(const QString& preselectPrefix, const QStringList& items);
