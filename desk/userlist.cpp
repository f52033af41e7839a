/*
 * Keeps the program's user accounts in an encrypted text file, one TAB-separated line per user,
 * and measures how long the user has been idle for the automatic logout. UserListFile::load must
 * come first: it decrypts the file into lines, which the lookups, password checks and edits then
 * work on, and edits reach the disk only through write. A successful password check or loginAs
 * copies the account's type and display name into the shared CurrentLogin state. The keys, the
 * display names and the idle clock live in function-level statics, so they are shared by every
 * UserListFile object and by the free functions. The idle part is independent of the list and is
 * fed with input messages and periodic questions about the timeout.
 */
#include "userlist.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <optional>

#include "desk/loginstate.h"
#include "desk/passwordhash.h"
#include "desk/rights.h"
#include "foundation/encryptedtext.h"
#include "foundation/inifile.h"
#include "foundation/keyfile.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/text.h"

namespace {

// Key and initialisation vector of the list file. When set is true the pair is used as it is and
// the key file is not read.
struct ListKeys {
    bool set = false;
    QString key;
    QString iv;
};

ListKeys& listKeys()
{
    static ListKeys keys;
    return keys;
}

const ListKeys& ensureKeys()
{
    ListKeys& keys = listKeys();
    // set becomes true only when a key was found, so a missing or incomplete key file is read
    // again at the next call instead of leaving an empty key cached.
    if (!keys.set) {
        KeyFile file;
        file.load(KeyFile::defaultPath(), KeyFile::standardNames(), nullptr, false);
        keys.key = file.value(KeyFile::UserKey);
        keys.iv = file.value(KeyFile::UserIv);
        keys.set = !keys.key.isEmpty();
    }
    return keys;
}

std::function<bool(const QString&, const QString&)>& logonCheck()
{
    static std::function<bool(const QString&, const QString&)> check;
    return check;
}

// An installed check replaces the Windows logon completely; installing an empty function brings
// the Windows logon back.
bool systemLogon(const QString& user, const QString& password)
{
    if (logonCheck())
        return logonCheck()(user, password);
    return CheckUserLogon(user, password);
}

// Fields of a line without the trailing TAB that the record writers add.
QString field(const QString& line, int index)
{
    const QStringList fields = line.split(u'\t');
    return index < fields.size() ? fields[index] : QString();
}

// Missing fields are padded with empty ones, so setting field 3 of a two-field line "a, b" to 5
// gives "a, b, empty, 5". Fields after the index are kept.
QString withField(const QString& line, int index, const QString& value)
{
    QStringList fields = line.split(u'\t');
    while (fields.size() <= index)
        fields.append(QString());
    fields[index] = value;
    return fields.join(u'\t');
}

int typeOf(const QString& line)
{
    // An unreadable type is no type at all, never the administrator's 0.
    bool ok = false;
    const int type = field(line, 3).trimmed().toInt(&ok);
    return ok ? type : -1;
}

// Accepts the Windows user's name alone or after a domain: with "anna" logged on to Windows, both
// "anna" and "DOMAIN\anna" match. An unknown Windows name matches nobody.
bool isSystemAccountName(const QString& userName)
{
    const QString system = WindowsUserName();
    if (system.isEmpty())
        return false;
    const qsizetype slash = userName.indexOf(u'\\');
    return TextEquals(userName, system) || (slash >= 0 && TextEquals(userName.mid(slash + 1), system));
}

// Blank lines are dropped, so the line break that write puts after the last user does not come
// back as a user without a name.
QStringList splitLines(const QString& text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    for (const QString& line : normal.split(u'\n')) {
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// --- idle state ---

struct IdleState {
    // Empty until the clock is first reset; IdleMilliseconds answers 0 until then.
    std::optional<qint64> lastTick;
    // Parameters of the last mouse move. Both being 0 means that no move has been seen yet.
    quint64 lastMoveW = 0;
    qint64 lastMoveL = 0;
    int logoutMinutes = 0;
    bool trackingRan = false;
    std::function<qint64()> ticks;
};

IdleState& idle()
{
    static IdleState state;
    return state;
}

qint64 nowTicks()
{
    if (idle().ticks)
        return idle().ticks();
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

// Marks the pair as set even when the key text is empty; the key file is then left alone and write
// refuses for want of a key.
void SetUserListKeys(const QString& keyText, const QString& ivText)
{
    listKeys() = ListKeys { true, keyText, ivText };
}

QString UserListFileName()
{
    return ResolvePath(AppFolder() + QStringLiteral("User.enc"));
}

QString UnreadableListText(const QString& fileName)
{
    return QStringLiteral("Användarlistan kan inte läsas: ") + fileName;
}

QString FirstUsePassword()
{
    return ReadSettingDecrypted(
        QStringLiteral("Inställningar"), QStringLiteral("FirstUsePassword"), QStringLiteral("907158"));
}

void SetSystemLogonCheck(std::function<bool(const QString&, const QString&)> check)
{
    logonCheck() = std::move(check);
}

// Never replaces an existing file. The one line it writes is SYS, the hash, an empty display name
// and type 0, which is the shape load(true) recognises as the first-use account.
bool WriteFirstUseUserList(QString* error)
{
    if (QFileInfo::exists(UserListFileName())) {
        if (error)
            *error = QStringLiteral("Användarfilen finns redan");
        return false;
    }
    const QString hash = PasswordHash::make(FirstUsePassword(), error);
    if (hash.isEmpty())
        return false;
    UserListFile list;
    list.lines = QStringList { UserListFile::lineOf(UserItem { QStringLiteral("SYS"), hash, QString(), 0 }) };
    return list.write(error);
}

QString& DisplayNameRecord()
{
    static QString record;
    return record;
}

// An empty argument means the logged-in user. A user without a display name is shown by the user
// name.
QString LoggedInUserName(const QString& userName)
{
    const QString name = userName.isEmpty() ? CurrentLogin().userName : userName;
    const QString display = GetRecordValue(name, DisplayNameRecord());
    return display.isEmpty() ? name : display;
}

// The flags and lines are reset first, so an object can be loaded again. A missing or unreadable
// file returns before the display names are rebuilt, which leaves the shared record as it was.
int UserListFile::load(bool loginPage)
{
    lines.clear();
    windowsUserMode = false;
    firstUseAccount = false;
    unreadable = false;
    lastError.clear();
    const QString fileName = UserListFileName();
    if (!QFileInfo::exists(fileName))
        return FileMissing;
    const ListKeys& keys = ensureKeys();
    QString text;
    if (!DecryptListFile(keys.key, keys.iv, fileName, &text)) {
        // Not a failed login: nobody's password was tried. Saving now would
        // replace every account with what little was read.
        unreadable = true;
        lastError = UnreadableListText(fileName);
        return Unreadable;
    }
    lines = splitLines(text);
    // A single WinUser line without a password is a marker and not an account: it turns on the
    // Windows user mode and is removed, so lookups do not find it.
    if (lines.size() == 1 && TextEquals(field(lines[0], 0), QStringLiteral("WinUser"))
        && field(lines[0], 1).isEmpty()) {
        windowsUserMode = true;
        lines.clear();
    } else if (loginPage && lines.size() == 1 && TextEquals(field(lines[0], 0), QStringLiteral("SYS"))
        && PasswordHash::verify(field(lines[0], 1), FirstUsePassword())) {
        firstUseAccount = true;
    }
    rebuildDisplayNames();
    return Ok;
}

// Refuses after an unreadable load and without a key, so the file on disk is untouched in both
// cases. The reason goes to lastError and, when given, to error.
bool UserListFile::write(QString* error)
{
    const ListKeys& keys = ensureKeys();
    if (unreadable) {
        lastError = UnreadableListText(UserListFileName());
        if (error)
            *error = lastError;
        return false;
    }
    if (keys.key.isEmpty()) {
        lastError = QStringLiteral("Nyckelfilen saknar nyckeln för användarlistan");
        if (error)
            *error = lastError;
        return false;
    }
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    if (!EncryptTextToFile(keys.key, keys.iv, UserListFileName(), text)) {
        lastError = QStringLiteral("Kunde inte skriva ") + UserListFileName();
        if (error)
            *error = lastError;
        return false;
    }
    return true;
}

int UserListFile::indexOf(const QString& userName) const
{
    for (int i = 0; i < lines.size(); ++i) {
        if (TextEquals(field(lines[i], 0), userName))
            return i;
    }
    return -1;
}

// Tries the stored password first. The system logon is a second chance only for the current
// Windows user's own account, and only when both the stored and the typed password are non-empty.
// On success it fills in display name, type and advanced record; userName and password of the
// login state are left to the caller.
int UserListFile::checkUser(const QString& userName, const QString& password)
{
    const int index = indexOf(userName);
    if (index < 0)
        return UnknownUser;
    const QString line = lines[index];
    const QString stored = field(line, 1);
    bool accepted = PasswordHash::verify(stored, password);
    if (!accepted && !stored.isEmpty() && !password.isEmpty() && isSystemAccountName(userName))
        accepted = systemLogon(userName, password);
    if (!accepted)
        return WrongPassword;
    // The password is verified again because the system logon may have accepted it. Without this
    // test the Windows password would be hashed over the list's own one.
    if (PasswordHash::needsRehash(stored) && PasswordHash::verify(stored, password)) {
        const QString hash = PasswordHash::make(password, &lastError);
        if (!hash.isEmpty()) {
            lines[index] = withField(line, 1, hash);
            write(); // a list that cannot be written still lets the user in
        }
    }
    const int type = typeOfLine(line);
    LoginState& state = CurrentLogin();
    state.displayName = field(line, 2);
    state.typeIndex = type;
    state.advancedRecord = AdvancedRecordOfType(type);
    return Ok;
}

bool UserListFile::loginAs(const QString& userName, bool skipCheck)
{
    if (userName.isEmpty())
        return false;
    // Without skipCheck only an account that accepts an empty password gets in, since the system
    // logon is not tried for an empty one.
    if (!skipCheck && checkUser(userName, QString()) != Ok)
        return false;
    const int index = indexOf(userName);
    if (index < 0)
        return false;
    const QString& line = lines[index];
    LoginState& state = CurrentLogin();
    state.userName = userName;
    state.password = PasswordProof();
    state.typeIndex = typeOfLine(line);
    state.advancedRecord = AdvancedRecordOfType(state.typeIndex);
    state.displayName = field(line, 2).isEmpty() ? userName : field(line, 2);
    return true;
}

QList<UserItem> UserListFile::items() const
{
    QList<UserItem> result;
    for (const QString& line : lines) {
        UserItem item = itemOf(line);
        // itemOf sees one line only; typeOfLine also knows whether the line is the sole one, which
        // matters for a SYS line without a type.
        item.typeIndex = typeOfLine(line);
        result.append(item);
    }
    return result;
}

QString UserListFile::lineOf(const UserItem& item)
{
    return QStringList { item.name, item.password, item.displayName, QString::number(item.typeIndex) }.join(
        u'\t');
}

UserItem UserListFile::itemOf(const QString& line)
{
    return UserItem { field(line, 0), field(line, 1), field(line, 2), typeOf(line) };
}

// Deletions go first, so a name that is both deleted and edited ends up as a new line at the end.
// Edits are matched by name, which makes a renamed user a new line unless the old name is among
// the deleted ones. Only the lines in memory change; the caller has to write.
void UserListFile::applyEdits(const QList<UserItem>& edited, const QStringList& deletedNames)
{
    for (const QString& name : deletedNames) {
        const int index = indexOf(name);
        if (index >= 0)
            lines.removeAt(index);
    }
    for (UserItem item : edited) {
        if (PasswordHash::needsRehash(item.password)) {
            const QString hash = PasswordHash::make(item.password, &lastError);
            if (!hash.isEmpty())
                item.password = hash;
        }
        QString line = lineOf(item);
        const int index = indexOf(item.name);
        if (index < 0) {
            lines.append(line);
            continue;
        }
        const QStringList old = lines[index].split(u'\t');
        // UserItem carries four fields, so a fifth one in the old line is carried over here or it
        // would be lost at every edit.
        if (old.size() > 4)
            line += u'\t' + old[4];
        lines[index] = line;
    }
    // A list without users is stored as the WinUser marker, which load turns back into the Windows
    // user mode.
    windowsUserMode = lines.isEmpty();
    if (windowsUserMode)
        lines = QStringList { QStringLiteral("WinUser") };
    rebuildDisplayNames();
}

// A SYS line that is alone in the list and has no type counts as type 0. As soon as there is a
// second user, the same line gives -1.
int UserListFile::typeOfLine(const QString& line) const
{
    if (field(line, 3).trimmed().isEmpty() && lines.size() == 1
        && TextEquals(field(line, 0), QStringLiteral("SYS")))
        return 0;
    return typeOf(line);
}

// An empty new password clears the stored field. If hashing fails, the line keeps its old password
// and lastError has the reason.
bool UserListFile::setPassword(const QString& userName, const QString& newPassword)
{
    const int index = indexOf(userName);
    if (index < 0)
        return false;
    QString stored;
    if (!newPassword.isEmpty()) {
        stored = PasswordHash::make(newPassword, &lastError);
        if (stored.isEmpty())
            return false;
    }
    lines[index] = withField(lines[index], 1, stored);
    return true;
}

// The index is the old type and the value the new one. With {0, 2, 1} a user of type 1 gets 2 and
// one of type 2 gets 1; each line is changed once from its old value, so swaps work. Type 0,
// unreadable types and types beyond the list stay as they are. The result tells whether a write is
// needed.
bool UserListFile::remapTypes(const QList<int>& newTypeOfOld)
{
    bool changed = false;
    for (QString& line : lines) {
        const int type = typeOf(line);
        if (type < 1 || type >= newTypeOfOld.size() || newTypeOfOld[type] == type)
            continue;
        line = withField(line, 3, QString::number(newTypeOfOld[type]));
        changed = true;
    }
    return changed;
}

void UserListFile::rebuildDisplayNames() const
{
    QString record;
    if (!windowsUserMode) {
        for (const QString& line : lines)
            record = SetRecordValue(field(line, 0), field(line, 2), record);
    }
    DisplayNameRecord() = record;
}

// Works on its own copy read from the file. A UserListFile loaded earlier still holds the old
// password and would put it back if written afterwards.
bool ChangeOwnPassword(const QString& userName, const QString& newPassword)
{
    UserListFile list;
    if (list.load(false) != UserListFile::Ok)
        return false;
    const QString name = userName.isEmpty() ? CurrentLogin().userName : userName;
    if (!list.setPassword(name, newPassword))
        return false;
    CurrentLogin().password = PasswordProof::of(newPassword);
    return list.write();
}

bool RemapUserTypesInFile(const QList<int>& newTypeOfOld, QString* error)
{
    // The running session holds its own copy of the type, so it must follow the same mapping as
    // the file.
    LoginState& state = CurrentLogin();
    if (state.typeIndex >= 1 && state.typeIndex < newTypeOfOld.size())
        state.typeIndex = newTypeOfOld[state.typeIndex];
    UserListFile list;
    const int loaded = list.load(false);
    if (loaded == UserListFile::Unreadable) {
        if (error)
            *error = list.lastError;
        return false;
    }
    if (loaded != UserListFile::Ok)
        return true; // no list, nobody to renumber
    if (!list.remapTypes(newTypeOfOld))
        return true;
    return list.write(error);
}

// --- idle clock -------------------------------------------------------------------

void ResetIdleClock()
{
    idle().lastTick = nowTicks();
}

qint64 IdleMilliseconds()
{
    if (!idle().lastTick)
        return 0;
    return nowTicks() - *idle().lastTick;
}

bool IsUserInputMessage(const InputMessage& message)
{
    switch (message.kind) {
    case InputKind::KeyDown:
    case InputKind::LeftButtonDown:
    case InputKind::RightButtonDown:
    case InputKind::MiddleButtonDown:
    case InputKind::MouseWheel:
        return true;
    case InputKind::MouseMove: {
        IdleState& state = idle();
        // Windows can send mouse moves although the pointer stands still, so only changed
        // parameters count as input. The first move is just remembered: 0/500 gives false, 0/500
        // again false, and 0/501 true.
        const bool seen = state.lastMoveW != 0 || state.lastMoveL != 0;
        const bool moved = seen && (message.wParam != state.lastMoveW || message.lParam != state.lastMoveL);
        state.lastMoveW = message.wParam;
        state.lastMoveL = message.lParam;
        return moved;
    }
    case InputKind::Other:
        break;
    }
    return false;
}

// Reports a timeout once and restarts the clock, so the next call does not report it again. While
// the main window is inactive or the limit is 0 or less, the clock is reset at every call and no
// idle time builds up.
bool IdleTimeoutReached(bool isUserInput, bool mainWindowActive)
{
    IdleState& state = idle();
    state.trackingRan = true;
    if (mainWindowActive && state.logoutMinutes > 0) {
        // Tested before the input is counted, so a key press that arrives after the limit does not
        // rescue the session. A limit of 5 minutes is 300000 ms; the 64-bit product cannot
        // overflow.
        if (IdleMilliseconds() >= qint64(state.logoutMinutes) * 60000) {
            ResetIdleClock();
            return true;
        }
        if (isUserInput)
            ResetIdleClock();
        return false;
    }
    ResetIdleClock();
    return false;
}

int AutoLogoutMinutes()
{
    return idle().logoutMinutes;
}
void SetAutoLogoutMinutes(int minutes)
{
    idle().logoutMinutes = minutes;
}
bool IdleTrackingRan()
{
    return idle().trackingRan;
}
void SetIdleTickSource(std::function<qint64()> ticks)
{
    idle().ticks = std::move(ticks);
}
// Clears the clock, the limit and the tracking flag but keeps the tick source, which has to be
// moved out before the assignment wipes the state.
void ResetIdleState()
{
    auto ticks = std::move(idle().ticks);
    idle() = IdleState();
    idle().ticks = std::move(ticks);
}
