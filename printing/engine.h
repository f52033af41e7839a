#pragma once
// A print job as a value: the device a drawing goes to (output kind, canvas,
// density, the bitmap transfer rule, the zoom), the record it shows (print
// values, fixed texts, photo and signature), what one drawing keeps while it
// runs (drawn extent, shadow page, template position numbers, magnetic
// tracks) and the problems it met. Every routine that draws takes the job it
// draws for; nothing of a job lives beyond it, so two drawings may run at
// once, each with a job of its own.
#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;

enum PrintOutputKind : int {
    OutputPreview = 1,
    OutputPrinter = 2,
    OutputThumbnail = 4,
    OutputPdf = 6,
};

// The record a drawing shows.
struct PrintRecord {
    // Name TAB value lines, read by data texts, conditions, barcodes and data
    // pictures; a job's caller fills them per card, row or label.
    QStringList values;
    // Name TAB text lines consulted for fixed texts; a fixed text without a
    // line shows as written.
    QStringList fixedTexts;
    // The person's photo and signature. A null image falls back to the file;
    // with neither, the object stays empty.
    QImage photo;
    QImage signature;
    QString photoFile;
    QString signatureFile;
};

// The encoder inputs of a card printer with a magnetic-stripe encoder; an
// empty start/stop list means no tracks.
struct MagEncoderInputs {
    QString record;        // MagEncoderSettings: FontName, FontSize, FontColor, SendOrder
    QString startStopList; // start 1, start 2, start 3, stop (TAB list)
    QString fixedTracks;   // three fixed track texts replacing the layout's (TAB list)
};

struct PrintJob {
    int outputKind = 0;
    // The page being drawn: printer page, PDF page, preview or thumbnail bitmap.
    QPainter* canvas = nullptr;
    int deviceDpiX = 96;
    int deviceDpiY = 96;
    double pixelsPerMmX = 96 / 25.4;
    double pixelsPerMmY = 96 / 25.4;
    // Whether bitmaps go to the output as device-independent bitmaps.
    bool dibTransfer = false;
    // Percent; 0 leaves the layout's lengths unscaled.
    double zoom = 100;

    PrintRecord record;
    MagEncoderInputs magEncoder;
    bool tracksDrawn = false;

    // What the drawing keeps while it runs.
    QImage* shadowPage = nullptr;
    int drawnExtentX = 0;
    int drawnExtentY = 0;
    int frontPositions = 0;
    int backPositions = 0;
    // The job's progress window is open (each object is a step).
    bool progressOpen = false;

    // Problems while drawing (a picture that cannot be read): kept here and,
    // unless the job is quiet, shown as an information box (through the
    // prompter).
    QStringList problems;
    bool quietProblems = false;

    // Sets the density from a device's resolution.
    void setDensity(int dpiX, int dpiY);
    void report(const QString& text);
};

// A problem met outside any job (a layout file that cannot be opened for a
// thumbnail), shown through the prompter.
void ShowPrintProblem(const QString& text);

// Lets the user interface run between objects; tests and headless runs
// install nothing. Drawings on other threads than the user interface's pump
// nothing.
void PumpMessages();
void SetMessagePump(void (*pump)());
