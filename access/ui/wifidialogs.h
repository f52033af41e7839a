#pragma once
// The guest Wi-Fi dialogs: the settings dialog "Gästaccessinställningar"
// (controller, connection, account defaults, guest network, hand-over), its
// SMS settings "SMS-inställningar", and the account list of the REST engine
// "Cisco - konton". The nested editors (parameters, printer, SMS settings)
// run through WifiDialogRunners so that tests can stand in for them.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QPushButton;

struct WifiDialogRunners {
    std::function<bool(QString& params)> editParams;
    // The print record with "FixedLayout" for its layout, the layout folder.
    std::function<bool(QString& printRecord, const QString& layoutFolder)> editPrinter;
    std::function<bool(QString& smsRecord, const QString& numberFields, const QString& mergeFields)> editSms;
};
// The real editors.
WifiDialogRunners DefaultWifiDialogRunners();
// Returns the previous runners; an empty member keeps the real one.
WifiDialogRunners SetWifiDialogRunners(const WifiDialogRunners& runners);

class TdlgWifi : public QDialog {
    Q_OBJECT

public:
    TdlgWifi(const QString& settings, const QString& layoutFolder, const QString& numberFields, const QString& mergeFields,
        QWidget* parent = nullptr);
    // The record as confirmed (the opening record with the dialog's values).
    QString settings() const { return settings_; }

    void cbSystemChange();
    void cbProtocolChange();
    void btParamsClick();
    void btAlertMethodClick();
    void btOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateWifiDialogLayout();
    void updateHttpWarning();
    int system() const;
    QString store() const;

    QString settings_;
    QString layoutFolder_;
    QString numberFields_;
    QString mergeFields_;
    QString params_;
    QString print_;
    QString sms_;
    int shownSystem_ = -1;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbSystem;
        QLineEdit* edButtonText;
        QGroupBox* gbConnection;
        QLineEdit* edHost;
        QLabel* lbPort;
        QLineEdit* edPort;
        QLabel* lbProtocol;
        QComboBox* cbProtocol;
        QLabel* lbAuth;
        QLineEdit* edNexusAutMethod;
        QLineEdit* edUserID;
        QLineEdit* edPassword;
        QLabel* lbCAFile;
        QLineEdit* edCAFile;
        QLabel* lbHttpWarning;
        QGroupBox* gbAccount;
        QComboBox* cbLifetime;
        QLabel* lbWlan;
        QSpinBox* edWlan;
        QPushButton* btParams;
        QGroupBox* gbNetwork;
        QLineEdit* edSSID;
        QLineEdit* edSSIDPassword;
        QComboBox* cbAlertMethod;
        QPushButton* btAlertMethod;
        QPushButton* btCancel;
    } ui_;
};

class TdlgWifiSmsSettings : public QDialog {
    Q_OBJECT

public:
    TdlgWifiSmsSettings(const QString& sms, const QString& numberFields, const QString& mergeFields, QWidget* parent = nullptr);
    ~TdlgWifiSmsSettings() override;
    QString sms() const { return sms_; }
    void btDataClick();
    void btOKClick();

private:
    void focusChanged(QWidget* now);

    QString sms_;
    QString mergeFields_;
    QStringList numberKeys_;
    QTextEdit* lastEdit_ = nullptr;
    QMetaObject::Connection focusWatch_;

public:
    struct Testing;

private:
    struct Ui {
        QComboBox* cbMethod;
        QLineEdit* edSmtpServer;
        QSpinBox* edSmtpPort;
        QLineEdit* edSmtpUserID;
        QLineEdit* edSmtpPassword;
        QLineEdit* edSmtpProvider;
        QLineEdit* edSmtpSender;
        QTextEdit* edSubject;
        QTextEdit* meBody;
        QToolButton* btData;
        QComboBox* cbNumberFld;
    } ui_;
};

// The engine's users (records of the list call) with delete.
class TdlgCiscoUsersISE : public QDialog {
    Q_OBJECT

public:
    // Deletes one user by name; false with the error.
    using DeleteFn = std::function<bool(const QString& userName, QString* error)>;
    TdlgCiscoUsersISE(const QStringList& records, DeleteFn remove, QWidget* parent = nullptr);
    void btDeleteClick();

private:
    void updateEnabled();

    DeleteFn remove_;

public:
    struct Testing;

private:
    struct Ui {
        QTreeWidget* ListView1;
        QToolButton* btDelete;
    } ui_;
};

// The dialog on the in-memory settings record (LayoutDir removed at once);
// true when confirmed, the record then updated. Saving is the caller's.
bool EditWifiSettings(const QString& layoutFolder, const QString& numberFields, const QString& mergeFields,
    QWidget* parent = nullptr);
bool EditWifiSmsSettings(QString& sms, const QString& numberFields, const QString& mergeFields, QWidget* parent = nullptr);
// The list dialog over the engine of the settings.
void ShowCiscoIseUsers(const QString& settings, const QStringList& records, QWidget* parent = nullptr);

// What the desk installs at start-up: the engine (with its list dialog), the
// two gateways and the voucher print. The SSH controllers install themselves.
void InstallWifiModules(const QString& layoutFolder);

// The SMS settings' field lists: the person fields in the workstation's
// order with captions, and the layout data fields followed by the five Wlan
// fields (TAB lists of key=caption).
QString WifiNumberFields();
QString WifiMergeFields(const QString& layoutDataFields);
// "Inställningar...": when the network answers, the settings dialog on the
// in-memory record; when confirmed and the network answers again, the record
// saved. True when confirmed (the caller then sets its button and menu);
// *error when the save failed.
bool WifiSettingsCommand(const QString& layoutFolder, QString* error, QWidget* parent = nullptr);
