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
    QTreeWidget* messages() const { return lvMessages; }
    void editRow(QTreeWidgetItem* row);

private:
    QString mergeFields_, recipientFields_, visitorFields_;
    bool areas_;
    QLineEdit *edSmtpServer, *edSmtpUserID, *edSmtpPassword, *edEmailFrom, *edSMSProvider, *edSMSFrom;
    QSpinBox* udSmtpPort;
    QComboBox *cbVisitorEmailFrom, *cbEmailFld, *cbSMSNumberFld, *cbVisitorEmailFld, *cbVisitorSmsNumberFld;
    QTreeWidget* lvMessages;
};

class TdlgAlertEditMessage : public QDialog {
    Q_OBJECT

public:
    TdlgAlertEditMessage(const QString& caption, const QString& channel, QWidget* parent = nullptr);
    QLineEdit* edSubject;
    QPlainTextEdit* meBody;
    QCheckBox* ckActive;
};

bool EditAlertSettings(const QString& mergeFields, const QString& recipientFields, const QString& visitorFields,
                       bool areasInUse, QWidget* parent = nullptr);
bool EditAlertMessage(const QString& caption, const QString& channel, QString& subject, QString& body, bool& disabled,
                      const QString& mergeFields, QWidget* parent = nullptr);
bool EditSmsTemplate(const QString& mergeFields, QWidget* parent = nullptr);
