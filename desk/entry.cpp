#include "entry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QTextStream>

#include "desk/form1.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/ui/prompter.h"

#include "version.h"

namespace {

const QString kApplicationTitle = QStringLiteral("Zozuror");
// The product and its major version: a desk of another major version is another program.
const QString kInstanceName = QStringLiteral("zozuror-desk-7");

} // namespace

const QList<ModeWord>& ModeWords()
{
    static const QList<ModeWord> words = {
        { QStringLiteral("ImportVisits"), 1, QStringLiteral("ImportVisits.txt"), QStringLiteral("ImportVisits"), true },
        { QStringLiteral("ImportRecipientsAlt"), 22, QStringLiteral("ImportRecipients.txt"),
            QStringLiteral("ImportRecipients"), true },
        { QStringLiteral("ImportRecipients"), 2, QStringLiteral("ImportRecipients.txt"),
            QStringLiteral("ImportRecipients"), true },
        { QStringLiteral("AutoCheck"), 4, QStringLiteral("AutoCheck.txt"), QStringLiteral("AutoCheck"), true },
        { QStringLiteral("RcoM5RecipientSync"), 5, QStringLiteral("RcoM5RecipientSync.txt"),
            QStringLiteral("RcoM5RecipientSync"), false },
        { QStringLiteral("RcoM5Sync"), 5, QStringLiteral("RcoM5Sync.txt"), QStringLiteral("RcoM5Sync"), false },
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

const ModeWord* ModeWordOf(int mode)
{
    for (const ModeWord& word : ModeWords()) {
        if (word.mode == mode)
            return &word;
    }
    return nullptr;
}

bool SingleInstanceRuleApplies(const QString& argumentText)
{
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
    if (held_)
        return true;
    lock_ = std::make_unique<QLockFile>(path_);
    // Only a live process holds the desk: a lock whose process is gone is taken over.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        held_ = true;
        return true;
    }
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
    user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    if (user.isEmpty())
        user = QString::number(QFileInfo(QDir::homePath()).ownerId());
    return QDir(folder).filePath(kInstanceName + u'-' + user + QStringLiteral(".lock"));
}

// --- the run ------------------------------------------------------------------------

int RunDesk(int argc, char** argv)
{
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const QString argumentText = CommandLineParamsOf(rawArguments, false);
    const ModeWord* mode = FindModeWord(argumentText);
    // An unattended mode needs no display and must never wait on one.
    if (mode && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral(ZZ_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);
    SetAppFolder(DataRootFor(QApplication::arguments()));
    Prompt::setApplicationTitle(kApplicationTitle);
    if (mode) {
        Prompt::setUnattended(true);
        const QString logFile = mode->logFile;
        Prompt::setLogSink([logFile](const QString& line) {
            AppendLog(line, false, logFile);
            QTextStream(stderr) << line << '\n';
        });
    } else {
        InstallWidgetPrompter();
    }

    // 1. Let pending window messages be processed once.
    QApplication::processEvents();

    // 3. One interactive desk per user; the import and check modes run beside it.
    SingleInstanceLock lock;
    if (SingleInstanceRuleApplies(argumentText) && !lock.acquire()) {
        MsgBoxCaption(QStringLiteral("Detta program är redan startat."), QStringLiteral("Program startat"),
            MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return DeskExit::AlreadyRunning;
    }

    // 4.-6. The main window, its start-up and the message loop.
    int result = DeskExit::Ok;
    {
        TForm1 form;
        form.setArgumentText(argumentText);
        form.FormCreate();
        if (form.terminateRequested())
            return form.exitCode();
        form.show();
        result = QApplication::exec();
        if (form.exitCode() != DeskExit::Ok)
            result = form.exitCode();
    }
    return result;
}
