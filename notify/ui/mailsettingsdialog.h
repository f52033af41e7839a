#pragma once
// "Epost inställningar": the mail settings file's messages (check-in and,
// with areas in use, the two area messages) edited with captions in place of
// field names. The standard message, the MAPI fields and the SMTP panel
// exist hidden and are kept as they were.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class TdlgMailSettings : public QDialog {
    Q_OBJECT

public:
    TdlgMailSettings(const QString& mergeFields, bool areasInUse, QWidget* parent = nullptr);
    void load();
    bool save(QString* error = nullptr);
    QTabWidget* pages() const { return pages_; }

private:
    QString mergeFields_;
    bool areas_;
    QTabWidget* pages_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QSpinBox* udSmtpPort = nullptr;
        QLineEdit* edStandardSubject = nullptr;
        QLineEdit* edAutoSubject = nullptr;
        QLineEdit* edAreaSubject = nullptr;
        QLineEdit* edAreaResponseSubject = nullptr;
        QPlainTextEdit* meStandardBody = nullptr;
        QPlainTextEdit* meAutoBody = nullptr;
        QPlainTextEdit* meAreaBody = nullptr;
        QPlainTextEdit* meAreaResponseBody = nullptr;
        QCheckBox* ckStandardUI = nullptr;
        QCheckBox* ckAutoUI = nullptr;
        QLineEdit* edFrom = nullptr;
        QLineEdit* edProfile = nullptr;
        QLineEdit* edPassword = nullptr;
        QRadioButton* rbMapi = nullptr;
        QRadioButton* rbSmtp = nullptr;
        QLineEdit* edSmtpFromName = nullptr;
        QLineEdit* edSmtpFromEmail = nullptr;
        QLineEdit* edSmtpServer = nullptr;
        QLineEdit* edSmtpUserID = nullptr;
        QLineEdit* edSmtpPassword = nullptr;
    } ui_;
};

// Runs the dialog on the page (0 the standard message, 1 the check-in
// message, 2 and 3 the area messages; the standard message's page is not
// shown, so 0 and 1 both open the check-in page); true when the file was saved.
bool EditMailSettings(int pageIndex, const QString& mergeFields, bool areasInUse, QWidget* parent = nullptr);
