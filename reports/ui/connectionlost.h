#pragma once
// The two dialogs that keep the program alive when its database or its
// network share goes away: "Problem med databasanslutning" retries the
// connection through the caller's reconnect function (once by itself a
// second after it shows, then on "Försök igen") until it works or the user
// gives up; "Problem med anslutningen till nätverket" waits until the
// program's own file can be seen again. InstallConnectionLostDialogs puts
// them behind the data layer's hooks, so its probes and exception handlers
// open them. User-interface thread; the progress bar of a running attempt is
// stepped from a worker thread, which only posts steps to it.
#include <QDialog>

#include <atomic>
#include <functional>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

class TdlgDbConnectionLost : public QDialog {
public:
    TdlgDbConnectionLost(std::function<bool()> reconnect, int seconds, QWidget* parent = nullptr);
    ~TdlgDbConnectionLost() override;

    void btRetryClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startStepper();
    void stopStepper();

    std::function<bool()> reconnect_;
    std::atomic<bool> attemptRunning_ { false };
    std::thread stepper_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QStackedWidget* nbState = nullptr;
        QLabel* laTryingToReConnect = nullptr;
        QLabel* laFailed = nullptr;
        QPushButton* btRetry = nullptr;
        QPushButton* btExit = nullptr;
        QProgressBar* pb = nullptr;
        QTimer* timStart = nullptr;
    } ui_;
};

class TdlgNetworkConnectionLost : public QDialog {
public:
    explicit TdlgNetworkConnectionLost(QWidget* parent = nullptr);

    int secondsWaited = 0;

    void timStartTimer();
    void stopWaiting();

protected:
    void showEvent(QShowEvent* event) override;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* laInfo = nullptr;
        QLabel* laWaitText = nullptr;
        QPushButton* btExit = nullptr;
        QTimer* timStart = nullptr;
    } ui_;
};

// True when a reconnect attempt succeeded, false when the user gave up.
// seconds above 0 (the connection's time-out) shows the progress bar.
bool ShowDbConnectionLost(const std::function<bool()>& reconnect, int seconds);
// True when the program file became reachable again.
bool ShowNetworkConnectionLost();
bool ProgramFileReachable();
// Tests point the reachability check at a file of their own; empty restores
// the running program's file.
void SetProgramFileForReachability(const QString& path);

// The dialogs behind the data layer's maintenance hooks, unless other
// maintenance services are installed already.
void InstallConnectionLostDialogs();
