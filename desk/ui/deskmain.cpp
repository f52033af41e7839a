// The entry procedure: the single-instance rule, the application, the main
// window and its message loop.
#include "desk/entry.h"

#include <QApplication>
#include <QTextStream>

#include "desk/ui/form1.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/ui/prompter.h"
#include "foundation/ui/singlethreadpaintstyle.h"

#include "version.h"

namespace {

const QString kApplicationTitle = QStringLiteral("Zozuror");

// A scheduled job whose log that was switched on lost lines must not look
// like a run that went well: nobody reads a log that was never written.
int withLogChecked(const ModeWord* mode, int result)
{
    if (!mode)
        return result;
    const QStringList failures = LogWriteFailures();
    for (const QString& failure : failures)
        QTextStream(stderr) << failure << '\n';
    return failures.isEmpty() || result != DeskExit::Ok ? result : DeskExit::LogFailed;
}

} // namespace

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
    UseSingleThreadPaintStyle();
    SetAppFolder(DataRootFor(QApplication::arguments()));
    MakePrivateFolder(AppFolder()); // a fresh data root is private from the start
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
            return withLogChecked(mode, form.exitCode());
        form.show();
        result = QApplication::exec();
        if (form.exitCode() != DeskExit::Ok)
            result = form.exitCode();
    }
    return withLogChecked(mode, result);
}
