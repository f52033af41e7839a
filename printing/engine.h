#pragma once
// The job state every drawing reads (output kind, device density, drawn
// extent, the shadow page) and the one place problems of a job are reported.
// One job runs at a time on the user-interface thread; the state is
// overwritten by each job.
#include <QString>
#include <QStringList>

class QImage;
class QPainter;
class QPdfWriter;

enum PrintOutputKind : int {
    OutputPreview = 1,
    OutputPrinter = 2,
    OutputThumbnail = 4,
    OutputPdf = 6,
};

struct PrintJobState {
    int outputKind = 0;
    QPainter* outputCanvas = nullptr;
    int deviceDpiX = 96;
    int deviceDpiY = 96;
    double pixelsPerMmX = 96 / 25.4;
    double pixelsPerMmY = 96 / 25.4;
    int drawnExtentX = 0;
    int drawnExtentY = 0;
    QImage* shadowPage = nullptr;
    int pdfResolution = 0;
    // Whether bitmaps go to the output as device-independent bitmaps.
    bool dibTransfer = false;
};
PrintJobState& JobState();

// Sets the density from a device's resolution.
void SetDeviceDensity(int dpiX, int dpiY);

// A problem while drawing: shown as an information box (through the
// prompter) and kept for the job's result. The job clears the list.
void ReportPrintProblem(const QString& text);
QStringList& PrintProblems();
// Boxes are not shown while a quiet job runs (the desk's badge print reports
// the problems in its result instead).
void SetQuietProblems(bool quiet);

// Lets the user interface run between objects; tests and headless runs
// install nothing.
void PumpMessages();
void SetMessagePump(void (*pump)());
