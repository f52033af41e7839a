#pragma once
// The entry procedure: the command-line words, the single-instance rule and
// the run of the main window.
//
// Scheduled jobs start the same program with a mode word; the main window's
// start-up then chooses the mode and runs it once from the message loop. The
// words are matched as case-insensitive substrings of the argument text (all
// parameters joined by TAB), in table order, so "ImportRecipientsAlt" wins
// over the "ImportRecipients" it contains.
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// What the process returns.
namespace DeskExit {
inline constexpr int Ok = 0;
inline constexpr int AlreadyRunning = 1; // another interactive desk holds the lock
inline constexpr int DatabaseFailed = 2; // "Kunde inte öppna databasen: "
inline constexpr int LoginFailed = 3; // failed or cancelled, or no login without a dialog
inline constexpr int ModeFailed = 4; // the unattended mode's own work failed
inline constexpr int FolderUnreachable = 5;
inline constexpr int SetupFailed = 6; // the key file is damaged, or it or the first user list cannot be written
inline constexpr int LogFailed = 7; // an unattended mode's log is on but could not be written
} // namespace DeskExit

struct ModeWord {
    QString word; // as matched
    int mode = 0; // the mode timer's Tag
    QString logFile; // the opt-in mode log in the program folder
    QString loggedWord; // the line written to it
    bool skipsSingleInstance = false;
};

// The six words in the order they are tested.
const QList<ModeWord>& ModeWords();
// The first word the argument text holds; nullptr for an interactive run.
const ModeWord* FindModeWord(const QString& argumentText);
// None of the import and check words: the single-instance rule applies.
bool SingleInstanceRuleApplies(const QString& argumentText);
// "debug" anywhere in the first parameter, ignoring case.
bool DebugRequested(const QString& argumentText);
// A parameter equal to "langextract", ignoring case.
bool LangExtractRequested(const QString& argumentText);
// The value of "User=" read as a key of the argument text.
QString UserNameArgument(const QString& argumentText);

// One interactive desk per user: a lock file in the user's runtime folder (the
// temporary folder when the system gives none), named for the product and its
// major version and the user. A lock left by a process that died is taken over.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& lockPath = DefaultPath());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process holds the lock now; false when another live
    // process holds it. A lock file that cannot be created at all is no
    // instance: true, as the program starts without the check then.
    bool acquire();
    bool held() const { return held_; }
    QString path() const { return path_; }

    static QString DefaultPath();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

// The whole program: the single-instance rule, the application, the main
// window and its message loop. Returns the process's exit code: 0, or
// non-zero when the start-up or an unattended mode failed, or another desk
// is running (1).
int RunDesk(int argc, char** argv);
