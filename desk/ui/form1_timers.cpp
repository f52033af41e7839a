// The main window's timers: the idle countdown with its jobs and the input
// hook that restarts it (and logs an idle user out), the hourly jobs, the
// external import files and the two developer buttons.
#include "access/workqueue.h"
#include "data/autojobs.h"
#include "data/dbguards.h"
#include "data/dbsettings.h"
#include "data/visitlists.h"
#include "desk/desksettings.h"
#include "desk/desktimers.h"
#include "desk/inputmessage.h"
#include "desk/ui/form1.h"
#include "desk/ui/form1_private.h"
#include "foundation/datetimevalue.h"
#include "foundation/logfile.h"
#include "foundation/prompt.h"
#include "foundation/system.h"
#include "notify/reminders.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Every event of the application passes the main window's input hook; the
// filter never keeps an event from its receiver.
class IdleInputWatch : public QObject {
public:
    explicit IdleInputWatch(TForm1* form)
        : QObject(form)
        , form_(form)
    {
        setObjectName(QStringLiteral("IdleInputWatch"));
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        form_->ApplicationEvents1Message(event);
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1* form_;
};

} // namespace

void TForm1::createTimerControls()
{
    timIdle->setInterval(1000);
    connect(timIdle, &QTimer::timeout, this, &TForm1::timIdleTimer);
    timExternalFiles->setSingleShot(false);
    connect(timExternalFiles, &QTimer::timeout, this, &TForm1::timExternalFilesTimer);

    laAutoUpdate = new QLabel(QStringLiteral("10"), this);
    laAutoUpdate->setObjectName(QStringLiteral("laAutoUpdate"));
    laAutoUpdate->setToolTip(QStringLiteral("Sekunder till nästa uppdatering"));
    laAutoUpdate->hide();
    statusBar()->addPermanentWidget(laAutoUpdate);

    // The developer buttons sit beside the recipient search of the filter bar.
    auto* pick = findChild<QPushButton*>(QStringLiteral("btPickMottag"));
    auto* grid = pick && pick->parentWidget() ? qobject_cast<QGridLayout*>(pick->parentWidget()->layout()) : nullptr;
    QWidget* owner = pick ? pick->parentWidget() : static_cast<QWidget*>(this);
    const auto button = [&](const char* name, const QString& caption, int column, void (TForm1::*click)()) {
        auto* b = new QToolButton(owner);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setAutoRaise(true);
        b->hide();
        if (grid)
            grid->addWidget(b, 1, column);
        connect(b, &QToolButton::clicked, this, click);
        return b;
    };
    registerCommand(Command::SpeedButton1, button("SpeedButton1", QStringLiteral("/"), 2, &TForm1::SpeedButton1Click));
    registerCommand(Command::SpeedButton2, button("SpeedButton2", QString(), 3, &TForm1::SpeedButton2Click));

    if (QAction* anonymize = command(Command::miAnonymizeArchive))
        connect(anonymize, &QAction::triggered, this, &TForm1::miAnonymizeArchiveClick);

    qApp->installEventFilter(new IdleInputWatch(this));
}

void TForm1::miAnonymizeArchiveClick()
{
    QAction* item = command(Command::miAnonymizeArchive);
    if (!item)
        return;
    int count = 0;
    if (item->isChecked()) {
        count = AutoAnonymize(true, false);
        const QString question = QStringLiteral(
            "Anonymisera arkiv.\r\n\r\nPersonuppgifter kommer att tas bort på besökare i arkivet.\r\n\r\n"
            "%1 poster kommer att anonymiseras.\r\n\r\nVill du fortsätta?").arg(count);
        if (MsgBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            item->setChecked(false);
            return;
        }
    }
    AutoJobSettings jobs = AutoJobs();
    jobs.anonymizeArchive = item->isChecked();
    SetAutoJobs(jobs);
    QString error;
    if (!WriteSystemValue(QStringLiteral("AnonymizeArchive"), jobs.anonymizeArchive, &error) && !error.isEmpty())
        InfoBox(error);
    if (jobs.anonymizeArchive && count > 0) {
        AutoAnonymize(false, true);
        fetchVisitList();
    }
}

void TForm1::timIdleTimer()
{
    const int seconds = DeskSettings().idleRefreshSeconds;
    // A modal dialog stops the count, whichever window the system calls active.
    const bool mainActive = (!QApplication::activeWindow() || QApplication::activeWindow() == this)
        && !QApplication::activeModalWidget();
    const IdleStep step = IdleCountdownStep(timIdle->property("Tag").toInt(), seconds, mainActive);
    timIdle->setProperty("Tag", step.tag);
    laAutoUpdate->setText(QString::number(step.remaining));
    laAutoUpdate->setVisible(step.labelVisible);
    if (!step.due)
        return;

    timIdle->stop();
    WriteLogLine(QStringLiteral("timIdleTimer 1"));
    // A lost database is reported once by the connection guard (which offers
    // the reconnect); the countdown goes on either way and tries again.
    if (EnsureDbAlive()) {
        const bool jobsDidSomething = RunTimedJobs();
        WriteLogLine(QStringLiteral("timIdleTimer 2"));
        const bool othersChanged = VisitsChangedSinceLastPoll();
        if (othersChanged || jobsDidSomething) {
            WriteLogLine(QStringLiteral("timIdleTimer 3"));
            fetchVisitList();
        }
    }
    WriteLogLine(QStringLiteral("timIdleTimer 4"));
    if (DeskSettings().idleRefreshSeconds > 0)
        timIdle->start();
}

bool TForm1::RunTimedJobs()
{
    bool didSomething = false;
    if (SendVisitorReminders(false, false) > 0 && SendVisitorReminders(true, false) > 0)
        didSomething = true;
    if (AutoCheckInBooked(false) > 0 && AutoCheckInBooked(true) > 0)
        didSomething = true;
    return didSomething;
}

void TForm1::ApplicationEvents1Message(const QEvent* event)
{
    const bool input = IsUserInputMessage(InputMessageOf(event));
    if (input && DeskSettings().idleRefreshSeconds > 0 && timIdle) {
        timIdle->stop();
        timIdle->setProperty("Tag", 0);
        if (laAutoUpdate)
            laAutoUpdate->hide();
        timIdle->start();
    }
    // While a modal dialog is open the main window does not count as active,
    // even where the window system leaves it so: logging out under an open
    // dialog would close it without its work being saved.
    const bool mainActive
        = isVisible() && QApplication::activeWindow() == this && !QApplication::activeModalWidget();
    QAction* logout = command(Command::Loggaut1);
    if (logout && logout->isVisible() && logout->isEnabled() && IdleTimeoutReached(input, mainActive))
        logout->trigger();
}

void TForm1::timHourTimer()
{
    timHour->stop();
    StartAutomaticChangesThread();
    ArmHourTimer();
}

void TForm1::ArmHourTimer()
{
    timHour->setInterval(int(HourTimerInterval(Clock::currentDateTime(), HourTimerSpread(ComputerName()),
                                               timHour->interval())));
    timHour->start();
}

void TForm1::timExternalFilesTimer()
{
    // Fires once per run; the import files are listed where a registration
    // from one of them is made.
    timExternalFiles->stop();
}

void TForm1::startExternalFilesTimer()
{
    const int seconds = DeskSettings().externalSeconds;
    if (seconds <= 0) {
        timExternalFiles->stop();
        return;
    }
    timExternalFiles->setInterval(seconds * 1000);
    timExternalFiles->start();
}

void TForm1::MarkExternalFileDone(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    if (auto* list = findChild<QTreeWidget*>(QStringLiteral("lvImport"))) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0).compare(fileName, Qt::CaseInsensitive) == 0) {
                delete list->takeTopLevelItem(i);
                break;
            }
        }
    }
    MoveExternalFileToDone(DeskSettings().externalFolder, fileName);
}

void TForm1::SpeedButton1Click()
{
    ShowInt(VisitorWorkToDo());
}

void TForm1::SpeedButton2Click()
{
    ShowInt(SendVisitorReminders(true, true));
}
