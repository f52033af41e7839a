/*
 * Reads the start-up choices out of the command-line text and keeps a second interactive desk of
 * the same user from starting. The mode lookup and the single-instance rule walk one shared table,
 * so a mode word is defined in one place. The lock is a file held from a successful acquire until
 * the object is destroyed, so the object must live as long as the desk runs.
 */
#include "entry.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/system.h"

namespace {

// The product and its major version: a desk of another major version is another program.
const QString kInstanceName = QStringLiteral("zozuror-desk-7");

} // namespace

const QList<ModeWord>& ModeWords()
{
    // Built on the first call and constant from then on, so the pointers FindModeWord hands out
    // stay valid.
    static const QList<ModeWord> words = {
        { QStringLiteral("ImportVisits"), 1, QStringLiteral("ImportVisits.txt"),
            QStringLiteral("ImportVisits"), true },
        { QStringLiteral("ImportRecipientsAlt"), 22, QStringLiteral("ImportRecipients.txt"),
            QStringLiteral("ImportRecipients"), true },
        { QStringLiteral("ImportRecipients"), 2, QStringLiteral("ImportRecipients.txt"),
            QStringLiteral("ImportRecipients"), true },
        { QStringLiteral("AutoCheck"), 4, QStringLiteral("AutoCheck.txt"), QStringLiteral("AutoCheck"),
            true },
        { QStringLiteral("RcoM5RecipientSync"), 5, QStringLiteral("RcoM5RecipientSync.txt"),
            QStringLiteral("RcoM5RecipientSync"), false },
        { QStringLiteral("RcoM5Sync"), 5, QStringLiteral("RcoM5Sync.txt"), QStringLiteral("RcoM5Sync"),
            false },
    };
    return words;
}

const ModeWord* FindModeWord(const QString& argumentText)
{
    for (const ModeWord& word : ModeWords()) {
        if (argumentText.contains(word.word, Qt::CaseInsensitive))
            return &word;
    }
    return nullptr;
}

bool SingleInstanceRuleApplies(const QString& argumentText)
{
    // Looks past the first match: "RcoM5Sync" alone leaves the rule in force, but together with
    // "AutoCheck" it is lifted.
    for (const ModeWord& word : ModeWords()) {
        if (word.skipsSingleInstance && argumentText.contains(word.word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool DebugRequested(const QString& argumentText)
{
    return TabField(0, argumentText).contains(QLatin1String("debug"), Qt::CaseInsensitive);
}

bool LangExtractRequested(const QString& argumentText)
{
    const QStringList parameters = argumentText.split(u'\t');
    // Whole parameters are compared here, unlike the mode words: "langextract2" does not count.
    return std::any_of(parameters.begin(), parameters.end(),
        [](const QString& p) { return p.compare(QLatin1String("langextract"), Qt::CaseInsensitive) == 0; });
}

QString UserNameArgument(const QString& argumentText)
{
    return GetRecordValue(QStringLiteral("User"), AddTrailingTab(argumentText));
}

// --- the single-instance lock ---------------------------------------------------

SingleInstanceLock::SingleInstanceLock(const QString& lockPath)
    : path_(lockPath)
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (lock_ && held_)
        lock_->unlock();
}

bool SingleInstanceLock::acquire()
{
    // A held lock must not be made anew: replacing the QLockFile would destroy the old one and
    // release its file.
    if (held_)
        return true;
    lock_ = std::make_unique<QLockFile>(path_);
    // Only a live process holds the desk: a lock whose process is gone is taken over.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        held_ = true;
        return true;
    }
    // Past this test acquire() answers true while held() stays false, and the destructor has
    // nothing to release.
    if (lock_->error() == QLockFile::LockFailedError)
        return false;
    // The lock file cannot be made at all (no writable folder): start without the check.
    return true;
}

QString SingleInstanceLock::DefaultPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    QString user = WindowsUserName();
    // Anything but letters A to Z, digits, "_", "." and "-" is replaced, so the user "front desk"
    // gets "zozuror-desk-7-front_desk.lock".
    user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    // Without a user name the owner id of the home folder stands in.
    if (user.isEmpty())
        user = QString::number(QFileInfo(QDir::homePath()).ownerId());
    return QDir(folder).filePath(kInstanceName + u'-' + user + QStringLiteral(".lock"));
}
