#pragma once
// The device a print job draws on: the preview bitmap, the current printer or
// a PDF document, opened the same way for the card, label-sheet and list
// jobs. Opening sets the job's canvas, density and the rule by which bitmaps
// reach the device; the device then gives new pages and is closed on every
// path: finish() ends the printer document and saves the PDF, anything else
// (an error, a faulty layout, an early return) aborts the printer document and
// drops the PDF when the device goes out of scope.
#include "cardjob.h"
#include "printout.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QPrinter;
struct PrintJob;

class OutputDevice {
public:
    struct Options {
        // OutputPreview, OutputPrinter or OutputPdf.
        int output = 0;
        // The layout whose size the PDF's pages take (its template sheet's
        // when it has one), unless pdfPageMm is given.
        QString layoutFile;
        QSizeF pdfPageMm;
        // The preview page's density; 0 takes the screen's.
        int previewDpi = 0;
        // The printer document's name.
        QString docName;
        // The printer's orientation for the document, set before it starts
        // (Qt turns a page only then); none leaves the printer's own.
        std::optional<QPageLayout::Orientation> orientation;
        // The printer's orientation is put back when the device closes.
        bool restoreOrientation = false;
    };

    explicit OutputDevice(PrintJob& job);
    ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // Opens the device; false with the reason when it cannot be used: the
    // printer would not start, nobody chose a PDF file, the output is no
    // device.
    bool open(const Options& options, QString* error);
    bool isOpen() const;
    int output() const;

    // The next page of a printer document or PDF; on the preview, a new
    // blank page that becomes the canvas (the card's back side).
    void newPage();
    // Draws on preview page index from now on.
    void drawOnPreviewPage(int index);
    // Preview page index (-1 the current one) whole, and cut to what the job
    // has drawn within it.
    QImage previewPage(int index = -1) const;
    QImage drawnPreviewPage(int index = -1) const;
    // Blanks the current preview page for the next page of the job.
    void clearPreviewPage();
    int previewPageCount() const;

    // The printer's unprintable margin at the left and top, in millimetres at
    // the job's density; 0 on other devices.
    QPointF printerMarginMm() const;
    QPrinter* printer() const;
    // The PDF file the document is saved to.
    QString pdfFileName() const;

    // Closes the device as done: the printer document ends and goes to the
    // printer, the PDF is saved (false when it could not be written).
    bool finish();
    // Closes the device as failed: the printer document is aborted, no PDF is
    // written. What the destructor does for a device not finished.
    void abort();

private:
    void close(bool completed);

    PrintJob& job_;
    Options options_;
    bool open_ = false;
    QPrinter* printer_ = nullptr;
    std::unique_ptr<QPainter> printerPainter_;
    QPageLayout::Orientation printerOrientation_ = QPageLayout::Portrait;
    PdfOutput pdf_;
    QList<QImage> pages_;
    std::unique_ptr<QPainter> pagePainter_;
    int page_ = 0;
};
