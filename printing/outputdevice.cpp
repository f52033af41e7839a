/*
 * Opens a job's output as preview images, a printer document or a PDF, and points the job's canvas
 * at it. open must succeed before drawing; newPage then moves on, and finish or abort ends the
 * document. Both go through close, which clears the canvas, so the job cannot draw after the end.
 * Preview pages stay in memory and can be read until the next open. The painter must be released
 * before the page list or the image under it changes.
 */
#include "outputdevice.h"

#include "engine.h"
#include "printeraccess.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

namespace {

// The preview page: what a job draws there is cut to this square.
constexpr int kPreviewSide = 1188;

} // namespace

int PreviewScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 dpi when there is no primary screen.
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

QImage NewPreviewPage(int dpi)
{
    QImage image(kPreviewSide, kPreviewSide, QImage::Format_RGB888);
    image.fill(Qt::white);
    // Qt wants dots per metre: 96 dpi becomes 96 / 0.0254, rounded to 3780.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

OutputDevice::OutputDevice(PrintJob& job)
    : job_(job)
{
}

// A document still open here is aborted, not completed.
OutputDevice::~OutputDevice()
{
    if (open_)
        close(false);
}

bool OutputDevice::open(const Options& options, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Opening again aborts the document in progress before its state is overwritten.
    if (open_)
        close(false);
    options_ = options;
    pages_.clear();
    page_ = 0;
    job_.outputKind = options.output;
    if (options.output == OutputPreview) {
        const int dpi = options.previewDpi > 0 ? options.previewDpi : PreviewScreenDpi();
        pages_.append(NewPreviewPage(dpi));
        pagePainter_ = std::make_unique<QPainter>(&pages_[0]);
        job_.canvas = pagePainter_.get();
        job_.setDensity(dpi, dpi);
    } else if (options.output == OutputPrinter) {
        ResetPrinterDevMode();
        printer_ = &EnginePrinter();
        // Remembered before the job's own orientation is applied, because the printer object is
        // shared and close may have to put it back.
        printerOrientation_ = printer_->pageLayout().orientation();
        if (options.orientation)
            printer_->setPageOrientation(*options.orientation);
        printer_->setDocName(options.docName);
        printerPainter_ = std::make_unique<QPainter>();
        if (!printerPainter_->begin(printer_)) {
            const QString name = printer_->printerName();
            // A failed start undoes the orientation and clears printer_, leaving the device closed
            // as if nothing had been opened.
            printerPainter_.reset();
            if (options.restoreOrientation)
                printer_->setPageOrientation(printerOrientation_);
            printer_ = nullptr;
            return fail(QStringLiteral("Utskriften kunde inte startas på skrivaren \"%1\"").arg(name));
        }
        job_.canvas = printerPainter_.get();
        job_.setDensity(printer_->logicalDpiX(), printer_->logicalDpiY());
    } else if (options.output == OutputPdf) {
        if (!pdf_.begin(job_, options.layoutFile, options.pdfPageMm))
            return fail(QStringLiteral("Ingen PDF-fil valdes; utskriften avbröts"));
    } else {
        return fail(QStringLiteral("Okänt utdata %1").arg(options.output));
    }
    open_ = true;
    // Dereferences the canvas, so each branch above must have set it, the PDF one through
    // pdf_.begin.
    job_.dibTransfer = UseDibTransfer(*job_.canvas);
    job_.drawnExtentX = 0;
    job_.drawnExtentY = 0;
    return true;
}

bool OutputDevice::isOpen() const
{
    return open_;
}

int OutputDevice::output() const
{
    return options_.output;
}

void OutputDevice::newPage()
{
    if (!open_)
        return;
    if (options_.output == OutputPrinter) {
        printer_->newPage();
    } else if (options_.output == OutputPdf) {
        pdf_.newPage();
    } else if (options_.output == OutputPreview) {
        // Appending can move the images in memory, so the painter on the old page has to go first.
        pagePainter_.reset();
        pages_.append(NewPreviewPage(job_.deviceDpiX));
        drawOnPreviewPage(int(pages_.size()) - 1);
    }
}

void OutputDevice::drawOnPreviewPage(int index)
{
    if (!open_ || options_.output != OutputPreview || index < 0 || index >= pages_.size())
        return;
    pagePainter_.reset();
    page_ = index;
    pagePainter_ = std::make_unique<QPainter>(&pages_[page_]);
    job_.canvas = pagePainter_.get();
}

QImage OutputDevice::previewPage(int index) const
{
    // A negative index means the current page; one past the end gives a null image.
    return pages_.value(index < 0 ? page_ : index);
}

QImage OutputDevice::drawnPreviewPage(int index) const
{
    // Crops to what the job has drawn, at least 1 pixel and at most the page's side: an extent of
    // 600 by 2000 gives 600 by 1188.
    return previewPage(index).copy(0, 0, qBound(1, job_.drawnExtentX, kPreviewSide), qBound(1, job_.drawnExtentY, kPreviewSide));
}

void OutputDevice::clearPreviewPage()
{
    if (!open_ || options_.output != OutputPreview)
        return;
    pagePainter_.reset();
    pages_[page_] = NewPreviewPage(job_.deviceDpiX);
    drawOnPreviewPage(page_);
    job_.drawnExtentX = 0;
    job_.drawnExtentY = 0;
}

int OutputDevice::previewPageCount() const
{
    return int(pages_.size());
}

QPointF OutputDevice::printerMarginMm() const
{
    if (!open_ || !printer_)
        return {};
    const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer_->pageRect(QPrinter::DevicePixel);
    // Offset of the printable area from the paper's edge: 50 pixels at 10 pixels per millimetre
    // are 5 mm. Without an open printer the result is zero.
    return QPointF((page.left() - paper.left()) / job_.pixelsPerMmX, (page.top() - paper.top()) / job_.pixelsPerMmY);
}

QPrinter* OutputDevice::printer() const
{
    return printer_;
}

QString OutputDevice::pdfFileName() const
{
    return pdf_.fileName();
}

bool OutputDevice::finish()
{
    if (!open_)
        return false;
    // close(true) leaves the PDF unended, so that pdf_.end(true) can deliver the result returned
    // here.
    close(true);
    return options_.output != OutputPdf || pdf_.end(true);
}

void OutputDevice::abort()
{
    if (open_)
        close(false);
}

void OutputDevice::close(bool completed)
{
    if (printerPainter_ && printerPainter_->isActive()) {
        // The abort must come before the painter ends, since ending it would complete the document
        // and let it print.
        if (!completed)
            printer_->abort();
        printerPainter_->end();
    }
    printerPainter_.reset();
    if (printer_ && options_.restoreOrientation)
        printer_->setPageOrientation(printerOrientation_);
    printer_ = nullptr;
    if (!completed)
        pdf_.end(false);
    pagePainter_.reset();
    job_.canvas = nullptr;
    open_ = false;
}
