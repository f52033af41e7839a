#pragma once
// The card job: one card layout for one record, its back side (on a new page
// when the front asks for it) or several cards on a template sheet, to the
// preview window, the current printer or a PDF file, showing the record the
// caller gives in the job (engine.h).
//
// A faulty layout ends the job where it is found: the printer document is
// aborted and closed, a PDF is not written, and the error comes back as the
// job's result. The job writes nothing but its output: no visit row, no log.
#include "engine.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

// The screen's density and a blank 1188 x 1188 preview page at it.
int PreviewScreenDpi();
QImage NewPreviewPage(int dpi);

// Shows a preview (front, optional back) and returns whether print was
// chosen; the window is installed by printing/ui. Without one nothing is
// shown and print is not chosen.
using CardPreviewShower = bool (*)(QImage& front, QImage* back, bool showPrint, bool showNext);
void SetCardPreviewShower(CardPreviewShower shower);
CardPreviewShower PreviewShower();

// What a card job shows and gives back besides its result.
struct CardPrintJob {
    PrintRecord record;
    MagEncoderInputs magEncoder;
    // Problems are kept in problems only, not shown in boxes.
    bool quietProblems = false;
    // The preview offers its print button.
    bool previewMayPrint = false;
    // A PDF holds copies cards, one page each; beforeCopy(n, record) runs
    // before card n (from 0) is drawn, so that each copy can carry its own
    // values. Other outputs draw one card.
    int copies = 1;
    std::function<void(int, PrintRecord&)> beforeCopy;

    // Filled by the job: the objects that could not be drawn, and whether
    // the user chose print in the preview (and may).
    QStringList problems;
    bool previewPrintChosen = false;
};

void PrintCard(CardPrintJob& card, const QString& fileName, int output, int orientation, double zoom, double left, double top);
void PrintCardWithOffsets(CardPrintJob& card, const QString& fileName, int output, int orientation, double zoom, double left,
    double top, bool subtractPhysicalOffsets);
// The job itself; false with the reason when it could not be printed (a
// missing file, a cancelled PDF dialog, a faulty layout, a printer that would
// not start). left 0.99 on a printer shows the capability page instead.
bool PrintCardJob(CardPrintJob& card, const QString& fileName, int output, int orientation, double zoom, double left,
    double top, bool subtractPhysicalOffsets = false, QString* error = nullptr);
