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

    void setPrompt(const QString& prompt);
    void setValue(const QString& value);
    QString value() const;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* Label1 = nullptr;
        QLineEdit* Edit1 = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgGenEditText : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgGenEditText(QWidget* parent = nullptr);

    // The memo's font family; empty keeps the default.
    void setFontName(const QString& family);
    // Shows the text selected, with the focus in the memo.
    void setText(const QString& text);
    QString text() const;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QPlainTextEdit* Memo1 = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgCheckPassword : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgCheckPassword(QWidget* parent = nullptr);

    QString password() const;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* Label1 = nullptr;
        QLineEdit* Edit1 = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgTwoChoice : public CentredDialog {
    Q_OBJECT
public:
    // The dialog's result for the second button; the first ends it with Accepted.
    static constexpr int kSecondButton = 6;

    explicit TdlgTwoChoice(QWidget* parent = nullptr);

    void setChoices(const QString& text, const QString& caption1, const QString& caption2, bool enabled1,
        bool enabled2);

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* lText = nullptr;
        QPushButton* bt1 = nullptr;
        QPushButton* bt2 = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgSetParams : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgSetParams(QWidget* parent = nullptr);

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

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTableWidget* vlParams = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgInfogaData : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgInfogaData(QWidget* parent = nullptr);

    // The first item that begins with the prefix (ignoring case) is current,
    // not chosen.
    void setItems(const QStringList& items, const QString& preselectPrefix);
    // The chosen items, each trimmed.
    QStringList chosen() const;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* Label1 = nullptr;
        QListWidget* ListBox1 = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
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
