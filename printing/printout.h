#pragma once
// The output devices of a print job: the printer's page, a PDF document
// (written to memory and saved as a whole, so a failed job leaves no half
// file), the preview and thumbnail bitmaps; the rule that decides how bitmaps
// reach a device; the printer capability page.
#include <QSizeF>
#include <QString>

class QPainter;
class QPaintDevice;

// Whether bitmaps go to the painter's device as device-independent bitmaps.
bool UseDibTransfer(const QPainter& painter);
bool UseDibTransferOn(QPaintDevice* device);

// The progress window of the running job (data layer's progress hooks).
void JobProgressStart(const QString& title, int maximum);
void ProgressStepIfOpen();
void JobProgressClose();

// The capability text of the current printer (after selecting printerName;
// empty keeps the current one) and the box showing it.
QString PrinterCapabilitiesText(const QString& printerName);
void ShowPrinterCapabilities(const QString& printerName);
// What the print engine sees of a printer, for the printer-button editor:
// the capability text (lines ended by CR LF) followed by the driver's raster,
// curve, polygon and text capability flags. The print service reports no
// such flags, so those four lines are empty here.
QString PrinterInfoText(const QString& printerName);
// Shows PrinterInfoText in a message box; false, as the editor expects.
bool ShowPrinterInfo(const QString& printerName);

// Filename, NameFormat, Author, Creator, Title and Resolution as a TAB
// key=value record.
QString& PdfSettings();
// Asks where to save a PDF (the save dialog); empty when cancelled. Without
// an asker (headless) there is nobody to ask and the job is cancelled.
using PdfFileAsker = QString (*)(const QString& folder, const QString& proposedName);
void SetPdfFileAsker(PdfFileAsker asker);

// The pages take the layout's size (its template sheet's when it has one),
// or pageMm when given.
bool BeginPdfOutput(const QString& layoutFile, const QSizeF& pageMm = QSizeF());
bool NewPdfPage();
bool EndPdfOutput(bool save);
// The PDF of the last EndPdfOutput(true), for callers that want the bytes.
QString LastPdfFile();
