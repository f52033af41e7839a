#pragma once
// The output devices of a print job: the printer's page, a PDF document
// (written to memory and saved as a whole, so a failed job leaves no half
// file), the preview and thumbnail bitmaps; the rule that decides how bitmaps
// reach a device; the printer capability page.
#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <memory>

class QBuffer;
class QPainter;
class QPaintDevice;
class QPdfWriter;
struct PrintJob;

// Whether bitmaps go to the painter's device as device-independent bitmaps.
bool UseDibTransfer(const QPainter& painter);
bool UseDibTransferOn(QPaintDevice* device);

// The progress window of a job (data layer's progress hooks).
void JobProgressStart(PrintJob& job, const QString& title, int maximum);
void ProgressStepIfOpen(const PrintJob& job);
void JobProgressClose(PrintJob& job);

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

// A PDF document a job writes: to memory, and saved as a whole at the end,
// so a failed job leaves no half file. Destroyed unsaved, it is dropped.
class PdfOutput {
public:
    PdfOutput();
    ~PdfOutput();
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    // Opens the document at the file PdfSettings names (asking for one when
    // it names none or a folder; false when nobody chose one). The pages take
    // the layout's size at the job's zoom (its template sheet's when it has
    // one), or pageMm when given. The job draws on the document's painter at
    // its resolution.
    bool begin(PrintJob& job, const QString& layoutFile, const QSizeF& pageMm = QSizeF());
    bool isOpen() const;
    bool newPage();
    // Closes the document; with save, writes the file (false when it could
    // not be written).
    bool end(bool save);
    // The file the document is saved to.
    QString fileName() const;

private:
    QByteArray bytes_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    QString fileName_;
};
