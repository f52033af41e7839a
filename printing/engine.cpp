/*
 * Keeps a job's density and problem list current, and holds one message pump for the whole
 * process, which PumpMessages runs only on the application's own thread.
 */
#include "engine.h"

#include "foundation/prompt.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {
std::atomic<void (*)()> messagePump { nullptr };
} // namespace

void PrintJob::setDensity(int dpiX, int dpiY)
{
    deviceDpiX = dpiX;
    deviceDpiY = dpiY;
    // With 25.4 mm to the inch, 300 dpi gives about 11.81 pixels per mm.
    pixelsPerMmX = dpiX / 25.4;
    pixelsPerMmY = dpiY / 25.4;
}

void PrintJob::report(const QString& text)
{
    problems.append(text);
    if (!quietProblems)
        InfoBox(text);
}

void ShowPrintProblem(const QString& text)
{
    InfoBox(text);
}

void PumpMessages()
{
    void (*pump)() = messagePump.load();
    if (!pump)
        return;
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        pump();
}

void SetMessagePump(void (*pump)())
{
    messagePump = pump;
}
