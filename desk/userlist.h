#pragma once
// The user list file "User.enc" (program folder): an encrypted text file of
// CR LF lines, each a TAB list: user name (compared ignoring case), stored
// password (PasswordHash; compared exactly), display name, user-type index,
// and an optional further text that is carried along unchanged.
//
// Two single-line lists are special: "WinUser" with an empty password
// (Windows-user mode: everybody works as their system account with every
// right) and "SYS" with the first-use password (the account that lets the
// first administrator in).
//
// This is the model behind the login dialog; the dialogs are in logindialogs.h.
// User-interface thread only.
#include <QString>
#include <QStringList>

#include <functional>

// The key pair of the user list. Until set, it comes from the installation's
// key file (KeyFile::UserKey, KeyFile::UserIv).
void SetUserListKeys(const QString& keyText, const QString& ivText);
QString UserListFileName(); // "User.enc" in the program folder
// "Användarlistan kan inte läsas" with the file: a user list or rights file
// that is damaged or enciphered under other keys.
QString UnreadableListText(const QString& fileName);

// The first-use account's password: the setting [Inställningar]
// "FirstUsePassword", "907158" unless the installation set another.
QString FirstUsePassword();

// The system logon test for a list user linked to the system account
// (CheckUserLogon unless a test installs another). Empty restores the default.
void SetSystemLogonCheck(std::function<bool(const QString& user, const QString& password)> check);

// Writes a list that holds only the first-use account, for a new
// installation; false (nothing written) when the file exists already.
bool WriteFirstUseUserList(QString* error = nullptr);

// The display-name record (user name = display name), rebuilt whenever a list
// is loaded or saved; empty in Windows-user mode.
QString& DisplayNameRecord();
// The user's display name; the name itself when it has none. Empty: the current user.
QString LoggedInUserName(const QString& userName = QString());

struct UserItem {
    QString name;
    QString password; // the stored form (a hash, empty, or an older plain entry)
    QString displayName;
    int typeIndex = 0;
};

class UserListFile {
public:
    enum Result { Ok = 0, WrongPassword = 1001, UnknownUser = 1002, FileMissing = 1003, Unreadable = 1004 };

    // Decrypts the file into lines. On the login page a first-use list also
    // sets firstUseAccount (the caller fills the boxes and shows the note).
    // A damaged file gives Unreadable with lastError, and write() then
    // refuses: the file stays as it is.
    int load(bool loginPage);
    // Writes the lines; false with *error when the file cannot be written.
    bool write(QString* error = nullptr);

    QStringList lines;
    bool windowsUserMode = false;
    bool firstUseAccount = false;
    bool unreadable = false;

    // Finds the user (name ignoring case) and tests the password. A match
    // makes the line's display name, type and advanced record current. An
    // older plain entry that matched is stored as a hash at once. For the user
    // named as the system account, a password the list does not know is asked
    // of the system logon check; nothing of that logon is stored.
    int checkUser(const QString& userName, const QString& password);
    // Logs in without the dialog: with the check, only a user that exists and
    // has an empty password. The login state changes only on success.
    bool loginAs(const QString& userName, bool skipCheck);

    // The list's users as items (Windows-user mode: none).
    QList<UserItem> items() const;
    // The save of the administration: deleted names first, then each item
    // added or replacing its line (the old line's further text kept). Plain
    // passwords are stored as hashes. An empty list becomes "WinUser".
    void applyEdits(const QList<UserItem>& items, const QStringList& deletedNames);

    int indexOf(const QString& userName) const;
    // A line for an item: name, password, display name, type.
    static QString lineOf(const UserItem& item);
    static UserItem itemOf(const QString& line);

    // Sets the user's stored password (as a hash); false when there is no such user.
    bool setPassword(const QString& userName, const QString& newPassword);
    // Renumbers the users' types after user types were removed: newTypeOfOld[k]
    // is the new number of type k, -1 for a removed type. Types beyond the map
    // and type 0 stay. True when a line changed.
    bool remapTypes(const QList<int>& newTypeOfOld);

    void rebuildDisplayNames() const;
    // The line's type; an unreadable one is no type (-1), except that the
    // first-use account, which installations may write without a type, is
    // the administrator it exists to let in.
    int typeOfLine(const QString& line) const;

    QString lastError;
};

// Loads the list, sets the user's password, makes it the current password
// and writes the file; false when the user is not in the list.
bool ChangeOwnPassword(const QString& userName, const QString& newPassword);

// Renumbers the types in the file and of the logged-in user (see remapTypes).
bool RemapUserTypesInFile(const QList<int>& newTypeOfOld, QString* error = nullptr);

// --- the idle clock behind the automatic logout ---------------------------------

enum class InputKind {
    Other,
    KeyDown,
    LeftButtonDown,
    RightButtonDown,
    MiddleButtonDown,
    MouseWheel,
    MouseMove
};

// A window message as the idle test sees it; a mouse move carries its two
// parameters (button state and position).
struct InputMessage {
    InputKind kind = InputKind::Other;
    quint64 wParam = 0;
    qint64 lParam = 0;
};

void ResetIdleClock();
qint64 IdleMilliseconds();
bool IsUserInputMessage(const InputMessage& message);
// mainWindowActive: the main window is active and visible.
bool IdleTimeoutReached(bool isUserInput, bool mainWindowActive);

int AutoLogoutMinutes();
void SetAutoLogoutMinutes(int minutes);
// Whether IdleTimeoutReached has run (the administration then offers the choice).
bool IdleTrackingRan();
// For tests: the tick source (milliseconds) and a fresh idle state.
void SetIdleTickSource(std::function<qint64()> ticks);
void ResetIdleState();
