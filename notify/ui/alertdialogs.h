#pragma once
// "Avisering": the mail server, the SMS gateway, the senders, the fields
// that hold addresses and numbers, and one row per event and channel whose
// check box switches the message on; "Ändra meddelande" edits one message;
// the check-in SMS template viewer.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

class TdlgAlertSettingsEx : public QDialog {
    Q_OBJECT

public:
    TdlgAlertSettingsEx(const QString& mergeFields, const QString& recipientFields, const QString& visitorFields,
                        bool areasInUse, QWidget* parent = nullptr);
    void load();
    // True when everything is stored; a failed write has said why.
    bool save();
    QTreeWidget* messages() const { return ui_.lvMessages; }
    void editRow(QTreeWidgetItem* row);

private:
    QString mergeFields_, recipientFields_, visitorFields_;
    bool areas_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QSpinBox* udSmtpPort = nullptr;
        QTreeWidget* lvMessages = nullptr;
        QLineEdit* edSmtpServer = nullptr;
        QLineEdit* edSmtpUserID = nullptr;
        QLineEdit* edSmtpPassword = nullptr;
        QLineEdit* edEmailFrom = nullptr;
        QLineEdit* edSMSProvider = nullptr;
        QLineEdit* edSMSFrom = nullptr;
        QComboBox* cbVisitorEmailFrom = nullptr;
        QComboBox* cbEmailFld = nullptr;
        QComboBox* cbSMSNumberFld = nullptr;
        QComboBox* cbVisitorEmailFld = nullptr;
        QComboBox* cbVisitorSmsNumberFld = nullptr;
    } ui_;
};

class TdlgAlertEditMessage : public QDialog {
    Q_OBJECT

public:
    TdlgAlertEditMessage(const QString& caption, const QString& channel, QWidget* parent = nullptr);

    // The texts as shown (captions in the placeholders); the body with LF.
    void setMessage(const QString& subject, const QString& body, bool active);
    QString subject() const;
    QString body() const;
    bool active() const;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* edSubject = nullptr;
        QPlainTextEdit* meBody = nullptr;
        QCheckBox* ckActive = nullptr;
    } ui_;
};

bool EditAlertSettings(const QString& mergeFields, const QString& recipientFields, const QString& visitorFields,
                       bool areasInUse, QWidget* parent = nullptr);
bool EditAlertMessage(const QString& caption, const QString& channel, QString& subject, QString& body, bool& disabled,
                      const QString& mergeFields, QWidget* parent = nullptr);
bool EditSmsTemplate(const QString& mergeFields, QWidget* parent = nullptr);
