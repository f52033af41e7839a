#pragma once
// "Skicka e-post": the message shown for editing (or read-only), with a
// "Text" page and, for an HTML body, the preview page "Granska".
#include "notify/sendmail.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;

class TdlgSendMail : public QDialog {
    Q_OBJECT

public:
    TdlgSendMail(MailFields& fields, int mode, QWidget* parent = nullptr);
    // OK: false (and the dialog stays) while mode 1 has no recipient.
    bool confirm();

private:
    void renderPreview();
    MailFields& fields_;
    int mode_;
    bool htmlStyled_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit *edFrom, *edTo, *edCC, *edBCC, *edName, *edSubject;
        QPlainTextEdit* meBody = nullptr;
        QComboBox *cbFontName, *cbFontSize;
        QTabWidget* pages = nullptr;
        QTextBrowser* preview = nullptr;
    } ui_;
};

// The message in one of the modes of notify/sendmail.h: 1, 2 and -1 show
// this dialog first (1 sends after OK), 0 and 10 send without it.
bool ShowSendMail(MailFields& fields, int mode);
