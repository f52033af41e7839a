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
    // "Rättigheter" shown when there is a rights catalogue and usable with
    // the right to edit it; the automatic log-out only where idle time is
    // tracked, at the entry of the minutes in use.
    void setUpAdministration(bool rightsCatalogue, bool mayEditRights, bool idleTracking, int logoutMinutes);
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

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QStackedWidget* Notebook1 = nullptr;
        QWidget* Login = nullptr;
        QLabel* imLogo = nullptr;
        QLabel* laUser = nullptr;
        QLineEdit* eUser = nullptr;
        QLabel* laPassword = nullptr;
        QLineEdit* ePassword = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
        QWidget* Change = nullptr;
        QToolButton* btNew = nullptr;
        QToolButton* btEdit = nullptr;
        QToolButton* btDelete = nullptr;
        QToolButton* btRights = nullptr;
        QTreeWidget* lvUserList = nullptr;
        QWidget* paAutoLogOut = nullptr;
        QLabel* laAutoLogOut = nullptr;
        QComboBox* cbAutoLogOut = nullptr;
        QPushButton* btOK2 = nullptr;
        QPushButton* btCancel2 = nullptr;
    } ui_;
};

class TdlgLoginEdit : public QDialog {
    Q_OBJECT
public:
    explicit TdlgLoginEdit(QWidget* parent = nullptr);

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

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* laSign = nullptr;
        QLineEdit* eSign = nullptr;
        QToolButton* btSign = nullptr;
        QLabel* laName = nullptr;
        QLineEdit* eName = nullptr;
        QLabel* laRights = nullptr;
        QComboBox* cbRights = nullptr;
        QToolButton* btBehor = nullptr;
        QLabel* laPass = nullptr;
        QLineEdit* ePass = nullptr;
        QToolButton* btPass = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// The user-type names for lists: type 0 "Systemansvarig" (translated), then
// the user types, or the old fixed three when no types are defined.
QStringList UserTypeDisplayNames();

bool Login(const QPixmap& logo, bool startup, const QString& userName);
bool EditUsers(bool* logoutMinutesChanged = nullptr);
QString EditUserLine(const QString& line);
QString NewUserLine(bool firstUser);
