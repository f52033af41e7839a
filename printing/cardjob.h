#pragma once
// The card job: one card layout for one record, its back side (on a new page
// when the front asks for it) or several cards on a template sheet, to the
// preview window, the current printer or a PDF file. The caller fills the
// print value list and the photo and signature first (printvalues.h).
//
// A faulty layout ends the job where it is found: the printer document is
// aborted and closed, a PDF is not written, and the error comes back as the
// job's result. The job writes nothing but its output: no visit row, no log.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

// The screen's density and a blank 1188 x 1188 preview page at it.
int PreviewScreenDpi();
QImage NewPreviewPage(int dpi);

// Set by the caller before a preview: the preview offers its print button.
bool& PreviewPrintAllowed();
// Set by the job after a preview: the user chose print (and may).
bool& PreviewPrintChosen();

// Shows a preview (front, optional back) and returns whether print was
// chosen; the window is installed by printing/ui. Without one nothing is
// shown and print is not chosen.
using CardPreviewShower = bool (*)(QImage& front, QImage* back, bool showPrint, bool showNext);
void SetCardPreviewShower(CardPreviewShower shower);
CardPreviewShower PreviewShower();

void PrintCard(const QString& fileName, int output, int orientation, double zoom, double left, double top);
void PrintCardWithOffsets(const QString& fileName, int output, int orientation, double zoom, double left, double top,
    bool subtractPhysicalOffsets);
// The job itself; false with the reason when it could not be printed (a
// missing file, a cancelled PDF dialog, a faulty layout, a printer that would
// not start). left 0.99 on a printer shows the capability page instead.
// A PDF holds copies cards, one page each; beforeCopy(n) runs before card n
// (from 0) is drawn, so that each copy can carry its own values.
bool PrintCardJob(const QString& fileName, int output, int orientation, double zoom, double left, double top,
    bool subtractPhysicalOffsets, QString* error, int copies = 1, const std::function<void(int)>& beforeCopy = {});
