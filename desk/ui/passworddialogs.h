#pragma once
// The password dialog (changing one's own password, asking for a new one) and
// the picker of system accounts that links a desk user to an account by name.
#include <QDialog>
#include <QString>

#include "desk/passwordhash.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TdlgChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TdlgChangePassword(QWidget* parent = nullptr);

    void btOKClick();
    void btCreateClick();
    // AskNewPassword's form: no old password; plain also drops the
    // confirmation, shows the password and offers "Skapa".
    void setNewPasswordOnly(bool plain);
    // The passwords typed, the old one and the new one.
    QString oldPassword() const;
    QString newPassword() const;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QWidget* paOld = nullptr;
        QLabel* laOld = nullptr;
        QLineEdit* edOldPassword = nullptr;
        QWidget* paNew = nullptr;
        QLabel* laNew = nullptr;
        QLineEdit* edNewPassword = nullptr;
        QPushButton* btCreate = nullptr;
        QWidget* paNew2 = nullptr;
        QLabel* laNew2 = nullptr;
        QLineEdit* edNewPassword2 = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgGetUser : public QDialog {
    Q_OBJECT
public:
    explicit TdlgGetUser(QWidget* parent = nullptr);

    // The accounts to choose from, the one named chosen; the one chosen on OK
    // (empty when none is).
    void setAccounts(const QStringList& accounts, const QString& chosen);
    QString chosenAccount() const;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QListWidget* lbUsers = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// The new password, or empty when cancelled or the old password was wrong.
// current: the password given at login (empty after an automatic login).
QString ChangePassword(const PasswordProof& current);
bool AskNewPassword(bool plain, QString& password);

// userName in: the entry to preselect; out: the chosen account.
bool PickWindowsUser(QString& userName, const QString& serverName);
// The full name of the account last picked; empty when it has none.
QString PickedFullName();
