/*
 * Runs a job on a detached thread, or on the application's thread while the worker blocks, after
 * an optional wait. Both paths end in runGuarded, which waits, calls the job and logs what it
 * throws.
 */
#include "delayedrunner.h"

#include "logfile.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <exception>
#include <thread>

namespace {

void waitFor(int delayMs)
{
    if (delayMs <= 0)
        return;
    // A monotonic clock: no wrap of a tick counter can shorten the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_until(until);
}

void runGuarded(const std::function<void()>& procedure, int delayMs)
{
    // An exception that leaves a std::thread's function ends the process through std::terminate,
    // so everything is caught here.
    try {
        waitFor(delayMs);
        if (procedure)
            procedure();
    } catch (const std::exception& e) {
        WriteLogLine(QStringLiteral("RunInThread: the job failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        WriteLogLine(QStringLiteral("RunInThread: the job failed"));
    }
}

} // namespace

void RunInThread(std::function<void()> procedure, bool synchronise, int delayMs)
{
    try {
        std::thread worker([job = std::move(procedure), synchronise, delayMs]() {
            QCoreApplication* app = QCoreApplication::instance();
            if (synchronise && app && app->thread() != QThread::currentThread()) {
                // The lambda may hold job by reference because the blocking connection keeps the
                // worker, and with it the job, alive until the call has returned.
                QMetaObject::invokeMethod(
                    app, [&job, delayMs]() { runGuarded(job, delayMs); }, Qt::BlockingQueuedConnection);
                return;
            }
            runGuarded(job, delayMs);
        });
        worker.detach();
    } catch (const std::exception& e) {
        // No thread to be had: the job is not run, and the caller goes on.
        WriteLogLine(QStringLiteral("RunInThread: no thread started: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}
