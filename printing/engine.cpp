#include "engine.h"

#include "foundation/prompt.h"

namespace {
bool quietProblems = false;
void (*messagePump)() = nullptr;
} // namespace

PrintJobState& JobState()
{
    static PrintJobState state;
    return state;
}

void SetDeviceDensity(int dpiX, int dpiY)
{
    PrintJobState& s = JobState();
    s.deviceDpiX = dpiX;
    s.deviceDpiY = dpiY;
    s.pixelsPerMmX = dpiX / 25.4;
    s.pixelsPerMmY = dpiY / 25.4;
}

QStringList& PrintProblems()
{
    static QStringList problems;
    return problems;
}

void ReportPrintProblem(const QString& text)
{
    PrintProblems().append(text);
    if (!quietProblems)
        InfoBox(text);
}

void SetQuietProblems(bool quiet)
{
    quietProblems = quiet;
}

void PumpMessages()
{
    if (messagePump)
        messagePump();
}

void SetMessagePump(void (*pump)())
{
    messagePump = pump;
}
