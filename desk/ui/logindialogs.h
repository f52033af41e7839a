#pragma once
// The login dialog with its user administration page, the user edit dialog,
// and the routines the program calls: Login, EditUsers, EditUserLine and
// NewUserLine.
#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "desk/userlist.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TdlgLogIn : public QDialog {
    Q_OBJECT
public:
    enum class Page { Login, Change };

    explicit TdlgLogIn(QWidget* parent = nullptr);

    QStackedWidget* Notebook1;
    QWidget* Login;
    QLabel* imLogo;
    QLabel* laUser;
    QLineEdit* eUser;
    QLabel* laPassword;
    QLineEdit* ePassword;
    QPushButton* btOK;
    QPushButton* btCancel;
    QWidget* Change;
    QToolButton* btNew;
    QToolButton* btEdit;
    QToolButton* btDelete;
    QToolButton* btRights;
    QTreeWidget* lvUserList;
    QWidget* paAutoLogOut;
    QLabel* laAutoLogOut;
    QComboBox* cbAutoLogOut;
    QPushButton* btOK2;
    QPushButton* btCancel2;

    void showPage(Page page);
    Page page() const { return page_; }
    void setLogo(const QPixmap& logo);

    int LoadUserList();
    int CheckUser(const QString& userName, const QString& password);
    bool LoginAs(const QString& userName, bool skipCheck);
    bool SaveUserList(QString* error = nullptr);

    void btOKClick();
    int failures() const { return failures_; }

    // The administration page.
    void fillUserList();
    void updateButtons();
    void btNewClick();
    void btEditClick();
    void btDeleteClick();
    void btRightsClick();
    int chosenLogoutMinutes() const;

    UserListFile& list() { return list_; }

private:
    void setItem(QTreeWidgetItem* item, const UserItem& user);
    UserItem userOf(const QTreeWidgetItem* item) const;
    void remapItemTypes(const QList<int>& newTypeOfOld);

    Page page_ = Page::Login;
    UserListFile list_;
    int failures_ = 0;
    QStringList deletedNames_;
};

class TdlgLoginEdit : public QDialog {
    Q_OBJECT
public:
    explicit TdlgLoginEdit(QWidget* parent = nullptr);

    QLabel* laSign;
    QLineEdit* eSign;
    QToolButton* btSign;
    QLabel* laName;
    QLineEdit* eName;
    QLabel* laRights;
    QComboBox* cbRights;
    QToolButton* btBehor;
    QLabel* laPass;
    QLineEdit* ePass;
    QToolButton* btPass;
    QPushButton* btOK;
    QPushButton* btCancel;

    // Existing user (name read-only) or a new one (first: the very first
    // user, whose type is fixed to "Systemansvarig").
    void setUser(const UserItem& user);
    void setNewUser(bool first);
    // The line of the edited user: name, stored password, display name, type.
    QString line() const;

    // A new user without a password is told so, then saved.
    void btOKClick();
    void btPassClick();
    void btSignClick();
    void btBehorClick();

private:
    void fillTypes();
    void showPasswordState();

    QString storedPassword_;
    bool newUser_ = false;
    int unknownType_ = -1; // a type beyond the list, kept unless the administrator picks one
};

// The user-type names for lists: type 0 "Systemansvarig" (translated), then
// the user types, or the old fixed three when no types are defined.
QStringList UserTypeDisplayNames();

bool Login(const QPixmap& logo, bool startup, const QString& userName);
bool EditUsers(bool* logoutMinutesChanged = nullptr);
QString EditUserLine(const QString& line);
QString NewUserLine(bool firstUser);
