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
    QLineEdit *edStandardSubject, *edAutoSubject, *edAreaSubject, *edAreaResponseSubject;
    QPlainTextEdit *meStandardBody, *meAutoBody, *meAreaBody, *meAreaResponseBody;
    QCheckBox *ckStandardUI, *ckAutoUI;
    QLineEdit *edFrom, *edProfile, *edPassword;
    QRadioButton *rbMapi, *rbSmtp;
    QLineEdit *edSmtpFromName, *edSmtpFromEmail, *edSmtpServer, *edSmtpUserID, *edSmtpPassword;
    QSpinBox* udSmtpPort;
};

// Runs the dialog on the page (0 the standard message, 1 the check-in
// message, 2 and 3 the area messages; the standard message's page is not
// shown, so 0 and 1 both open the check-in page); true when the file was saved.
bool EditMailSettings(int pageIndex, const QString& mergeFields, bool areasInUse, QWidget* parent = nullptr);
