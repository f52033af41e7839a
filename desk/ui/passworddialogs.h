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

    QWidget* paOld;
    QLabel* laOld;
    QLineEdit* edOldPassword;
    QWidget* paNew;
    QLabel* laNew;
    QLineEdit* edNewPassword;
    QPushButton* btCreate;
    QWidget* paNew2;
    QLabel* laNew2;
    QLineEdit* edNewPassword2;
    QPushButton* btOK;
    QPushButton* btCancel;

    void btOKClick();
    void btCreateClick();
    // AskNewPassword's form: no old password; plain also drops the
    // confirmation, shows the password and offers "Skapa".
    void setNewPasswordOnly(bool plain);
};

class TdlgGetUser : public QDialog {
    Q_OBJECT
public:
    explicit TdlgGetUser(QWidget* parent = nullptr);

    QListWidget* lbUsers;
    QPushButton* btOK;
    QPushButton* btCancel;
};

// The new password, or empty when cancelled or the old password was wrong.
// current: the password given at login (empty after an automatic login).
QString ChangePassword(const PasswordProof& current);
bool AskNewPassword(bool plain, QString& password);

// userName in: the entry to preselect; out: the chosen account.
bool PickWindowsUser(QString& userName, const QString& serverName);
// The full name of the account last picked; empty when it has none.
QString PickedFullName();
