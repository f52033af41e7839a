/*
 * Runs the waiting loops behind two modal dialogs and reports through a bool whether the program
 * can go on. The database dialog starts a one-shot timer when shown, and its timeout and the retry
 * button both end in btRetryClick, which calls the reconnect function on the interface thread
 * while a worker thread posts steps to the progress bar. The network dialog instead polls once a
 * second for a file. The Show functions wrap the dialogs in exec, and an adapter class passes them
 * to the data layer's maintenance hook.
 */
#include "reports/ui/connectionlost.h"

#include "data/datahooks.h"
#include "data/dbguards.h"
#include "foundation/prompt.h"
#include "foundation/ui/translateform.h"

#include "notify/ui/dialogparts.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace {

using DialogParts::named;

// Returned by reference so that one static string serves both the reader, ProgramFileReachable,
// and the writer, SetProgramFileForReachability. Empty means no override.
QString& programFileOverride()
{
    static QString path;
    return path;
}

class ConnectionLostDialogs : public MaintenanceServices {
public:
    bool showDbConnectionLost(const std::function<bool(QStringList* messages)>& reconnect, int seconds) override
    {
        // Adapts the hook's reconnect function, which fills a message list, to the dialog's plain
        // one. Each attempt starts with an empty list and its messages are shown whether it
        // succeeded or not. Capturing by reference works because ShowDbConnectionLost returns
        // after the dialog is gone.
        return ShowDbConnectionLost(
            [&reconnect] {
                QStringList messages;
                const bool back = reconnect(&messages);
                InfoBoxes(messages);
                return back;
            },
            seconds);
    }
    bool showNetworkConnectionLost() override { return ShowNetworkConnectionLost(); }
    bool programFileReachable() override { return ProgramFileReachable(); }
};

} // namespace

TdlgDbConnectionLost::TdlgDbConnectionLost(std::function<bool()> reconnect, int seconds, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , reconnect_(std::move(reconnect))
{
    setObjectName(QStringLiteral("dlgDbConnectionLost"));
    setWindowTitle(QStringLiteral("Problem med databasanslutning"));
    auto* layout = new QVBoxLayout(this);
    ui_.nbState = named(new QStackedWidget(this), "nbState");
    ui_.laTryingToReConnect = named(new QLabel(QStringLiteral("Försöker återansluta till databasen. Vänta..."), this),
        "laTryingToReConnect");
    ui_.laFailed = named(
        new QLabel(QStringLiteral("Misslyckades att ansluta till databasen. Vill du försöka igen?"), this), "laFailed");
    ui_.laFailed->setWordWrap(true);
    ui_.nbState->addWidget(ui_.laTryingToReConnect);
    ui_.nbState->addWidget(ui_.laFailed);
    layout->addWidget(ui_.nbState);
    ui_.pb = named(new QProgressBar(this), "pb");
    ui_.pb->setTextVisible(false);
    // The stepper moves the bar every 250 ms, four steps a second, so 15 seconds give 60 steps and
    // one full sweep. The minimum of 1 avoids the range 0 to 0, which Qt shows as a busy
    // indicator.
    ui_.pb->setRange(0, qMax(1, seconds * 4));
    ui_.pb->setValue(0);
    ui_.pb->setVisible(seconds > 0);
    layout->addWidget(ui_.pb);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ui_.btRetry = named(new QPushButton(QStringLiteral("Försök igen"), this), "btRetry");
    ui_.btRetry->setDefault(true);
    ui_.btRetry->setEnabled(false);
    ui_.btExit = named(new QPushButton(QStringLiteral("Avsluta"), this), "btExit");
    ui_.btExit->setEnabled(false);
    buttons->addWidget(ui_.btRetry);
    buttons->addWidget(ui_.btExit);
    layout->addLayout(buttons);
    ui_.timStart = new QTimer(this);
    ui_.timStart->setObjectName(QStringLiteral("timStart"));
    ui_.timStart->setInterval(1000);
    ui_.timStart->setSingleShot(true);
    connect(ui_.timStart, &QTimer::timeout, this, [this] {
        // Painted at once, because the attempt that follows can block this thread and the waiting
        // text would otherwise not appear.
        repaint();
        btRetryClick(); // the button itself is still disabled
    });
    connect(ui_.btRetry, &QPushButton::clicked, this, &TdlgDbConnectionLost::btRetryClick);
    connect(ui_.btExit, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    ui_.nbState->setCurrentIndex(0);
    setMinimumWidth(420);
    TranslateForm(this);
}

// A std::thread that is still joinable when destroyed terminates the program, so the worker is
// joined here too.
TdlgDbConnectionLost::~TdlgDbConnectionLost() { stopStepper(); }

void TdlgDbConnectionLost::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui_.timStart->start();
}

void TdlgDbConnectionLost::startStepper()
{
    // Set before the thread starts, or its loop could end at once. The previous worker must have
    // been joined by stopStepper, since assigning over a joinable std::thread terminates the
    // program.
    attemptRunning_ = true;
    QProgressBar* bar = ui_.pb;
    stepper_ = std::thread([this, bar] {
        while (attemptRunning_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (!attemptRunning_)
                break;
            // Posted: the bar is touched on its own thread only.
            QMetaObject::invokeMethod(bar, [bar] {
                bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 1);
                bar->repaint();
            }, Qt::QueuedConnection);
        }
    });
}

void TdlgDbConnectionLost::stopStepper()
{
    // The worker looks at the flag between sleeps, so the join can take up to about 250 ms.
    attemptRunning_ = false;
    if (stepper_.joinable())
        stepper_.join();
}

void TdlgDbConnectionLost::btRetryClick()
{
    ui_.nbState->setCurrentIndex(0);
    // Both buttons are off during the attempt, so the processEvents call below cannot start a
    // second one through them.
    ui_.btRetry->setEnabled(false);
    ui_.btExit->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The bar is visible when the dialog was created with seconds above 0, and then alone is a
    // worker needed.
    if (ui_.pb->isVisible())
        startStepper();
    QApplication::processEvents();
    // An empty reconnect function counts as a failed attempt.
    const bool ok = reconnect_ && reconnect_();
    stopStepper();
    QApplication::restoreOverrideCursor();
    if (ok) {
        done(QDialog::Accepted);
        return;
    }
    ui_.nbState->setCurrentIndex(1);
    ui_.btRetry->setEnabled(true);
    ui_.btExit->setEnabled(true);
    ui_.pb->setValue(0);
    QApplication::processEvents();
}

TdlgNetworkConnectionLost::TdlgNetworkConnectionLost(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgNetworkConnectionLost"));
    setWindowTitle(QStringLiteral("Problem med anslutningen till nätverket"));
    auto* layout = new QVBoxLayout(this);
    ui_.laInfo = named(
        new QLabel(QStringLiteral("Programmet har förlorat anslutningen till nätverket."), this), "laInfo");
    ui_.laWaitText = named(
        new QLabel(QStringLiteral("Väntar på att anslutningen ska återupprättas 0 sekunder..."), this),
        "laWaitText");
    ui_.laWaitText->setToolTip(QStringLiteral("Väntar på att anslutningen ska återupprättas %d sekunder..."));
    layout->addWidget(ui_.laInfo);
    layout->addWidget(ui_.laWaitText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ui_.btExit = named(new QPushButton(QStringLiteral("Avsluta"), this), "btExit");
    buttons->addWidget(ui_.btExit);
    layout->addLayout(buttons);
    ui_.timStart = new QTimer(this);
    ui_.timStart->setObjectName(QStringLiteral("timStart"));
    ui_.timStart->setInterval(1000);
    connect(ui_.timStart, &QTimer::timeout, this, &TdlgNetworkConnectionLost::timStartTimer);
    connect(ui_.btExit, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    setMinimumWidth(420);
    TranslateForm(this);
}

void TdlgNetworkConnectionLost::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui_.timStart->start();
}

void TdlgNetworkConnectionLost::timStartTimer()
{
    ++secondsWaited;
    // The tooltip keeps the sentence with its %d, so each tick fills in a fresh copy: the third
    // one shows "3 sekunder". The label itself no longer has a placeholder after the first
    // replacement.
    ui_.laWaitText->setText(
        QString(ui_.laWaitText->toolTip()).replace(QLatin1String("%d"), QString::number(secondsWaited)));
    QApplication::processEvents();
    if (ProgramFileReachable()) {
        ui_.timStart->stop();
        done(QDialog::Accepted);
    }
}

bool ShowDbConnectionLost(const std::function<bool()>& reconnect, int seconds)
{
    SetDbConnectionLostShown(true);
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    {
        // The inner scope destroys the dialog, and with it joins any worker, before the cursor is
        // restored and the shown flag cleared.
        TdlgDbConnectionLost dialog(reconnect, seconds);
        ok = dialog.exec() == QDialog::Accepted;
    }
    QApplication::restoreOverrideCursor();
    SetDbConnectionLostShown(false);
    QApplication::processEvents();
    return ok;
}

void TdlgNetworkConnectionLost::stopWaiting()
{
    ui_.timStart->stop();
}

bool ShowNetworkConnectionLost()
{
    TdlgNetworkConnectionLost dialog;
    const bool ok = dialog.exec() == QDialog::Accepted;
    // When the user leaves with the exit button the timer is still running, so it is stopped here.
    dialog.stopWaiting();
    return ok;
}

bool ProgramFileReachable()
{
    const QString path = programFileOverride().isEmpty() ? QCoreApplication::applicationFilePath() : programFileOverride();
    return QFileInfo::exists(path);
}

void SetProgramFileForReachability(const QString& path) { programFileOverride() = path; }

void InstallConnectionLostDialogs()
{
    // One installed before (a test's own) stays.
    static ConnectionLostDialogs dialogs;
    MaintenanceServices* previous = DataHooks::installMaintenance(&dialogs);
    if (previous && previous != &dialogs)
        DataHooks::installMaintenance(previous);
}
