/*
 * Decides how bitmaps are sent to a device, reports printer capabilities, guards a job's progress
 * window and writes PDF documents. A PDF passes through begin(), drawing and newPage(), then
 * end(): begin() settles the file name, page size and resolution and points the job's canvas at
 * the document's painter. The pages gather in memory until end(true) writes them to disk. The PDF
 * settings record is shared by the whole process, and begin() both reads it and stores the chosen
 * file name in it.
 */
#include "printout.h"

#include "engine.h"
#include "layoutreader.h"
#include "printeraccess.h"

#include "data/datahooks.h"

#include "foundation/datetimevalue.h"
#include "foundation/datetext.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <memory>
#include <utility>

namespace {

PdfFileAsker pdfAsker = nullptr;

// 300 pixels at 600 dpi are 300 / (600 / 25.4) = 12.70 mm, shown with the locale's decimal
// separator. The dpi must not be 0.
QString mmText(int pixels, int dpi)
{
    QString text = QString::number(pixels / (dpi / 25.4), 'f', 2);
    text.replace(QLatin1Char('.'), LocaleSettings::current().decimalSeparator);
    return text;
}

} // namespace

// The tests run from general to specific and the first match decides; a null device gives false.
// The name test reads the current printer, not the device passed in, so the printer must be
// selected before this is called for it.
bool UseDibTransferOn(QPaintDevice* device)
{
    if (!device)
        return false;
    const int bits = device->depth();
    const int dpiX = device->logicalDpiX();
    const int dpiY = device->logicalDpiY();
    if (bits == 1)
        return true;
    if (dpiX == 600 && dpiY == 600)
        return true;
    // Only printers have a physical paper size.
    if (dpiX == 96 && dpiY == 96 && device->devType() == QInternal::Printer)
        return true;
    if (device->devType() == QInternal::Printer) {
        const QString name = CurrentPrinterName();
        const QString lower = name.toLower();
        if (lower.contains(QLatin1String("acrobat pdf")) || lower.right(3) == QLatin1String("pdf")
            || lower.contains(QLatin1String("rimage everest ii")))
            return true;
    }
    // What is left qualifies only as a 24-bit device that also reports 16777216 colours, which is
    // 2 to the power of 24.
    return device->colorCount() == 16777216 && bits == 24;
}

bool UseDibTransfer(const QPainter& painter)
{
    return UseDibTransferOn(painter.device());
}

void JobProgressStart(PrintJob& job, const QString& title, int maximum)
{
    DataHooks::progress().progressStart(title, maximum);
    job.progressOpen = true;
}

// Lets drawing code report a step without knowing whether its job opened a progress window.
void ProgressStepIfOpen(const PrintJob& job)
{
    if (job.progressOpen)
        DataHooks::progress().progressStep();
}

// Clears the flag, so a second close on another exit path does nothing.
void JobProgressClose(PrintJob& job)
{
    if (job.progressOpen)
        DataHooks::progress().progressClose();
    job.progressOpen = false;
}

QString PrinterCapabilitiesText(const QString& printerName)
{
    if (!printerName.isEmpty())
        SelectPrinterByName(printerName);
    // Also needed when no name is given, as no selection has then reset the printer: the figures
    // should be the driver's defaults, not a former job's settings. The reference is taken after
    // this line because the reset replaces the object. The printer chosen here stays the current
    // one afterwards.
    ResetPrinterDevMode();
    QPrinter& printer = EnginePrinter();
    const int rx = printer.logicalDpiX();
    const int ry = printer.logicalDpiY();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const QString t = QStringLiteral("\t");
    QStringList lines;
    lines << CurrentPrinterName() << QString();
    lines << QStringLiteral("Upplösning X:   ") + t + QString::number(rx) + QStringLiteral(" dpi");
    lines << QStringLiteral("Upplösning Y:   ") + t + QString::number(ry) + QStringLiteral(" dpi") << QString();
    lines << QStringLiteral("Bitar/pixel:    ") + t + QString::number(printer.depth());
    lines << QStringLiteral("Antal färger:   ") + t + QString::number(printer.colorCount());
    lines << QStringLiteral("Rasterskrivare: ") + t + (UseDibTransferOn(&printer) ? QStringLiteral("1") : QStringLiteral("0"))
          << QString();
    lines << QStringLiteral("Pappersbredd:  ") + t + mmText(paper.width(), rx) + QStringLiteral(" mm");
    lines << QStringLiteral("Pappershöjd:    ") + t + mmText(paper.height(), ry) + QStringLiteral(" mm");
    // The unprintable margin is the distance from the paper's edge to the printable area, each
    // axis at its own dpi.
    lines << QStringLiteral("Marginal X:     ") + t + mmText(page.left() - paper.left(), rx) + QStringLiteral(" mm");
    lines << QStringLiteral("Marginal Y:     ") + t + mmText(page.top() - paper.top(), ry) + QStringLiteral(" mm");
    lines << QStringLiteral("Skrivbar bredd: ") + t + mmText(page.width(), rx) + QStringLiteral(" mm");
    lines << QStringLiteral("Skrivbar höjd:  ") + t + mmText(page.height(), ry) + QStringLiteral(" mm");
    return lines.join(QLatin1Char('\n'));
}

void ShowPrinterCapabilities(const QString& printerName)
{
    InfoBox(PrinterCapabilitiesText(printerName));
}

QString PrinterInfoText(const QString& printerName)
{
    QString text = PrinterCapabilitiesText(printerName);
    // The lines were joined with a bare line feed, so each break becomes exactly one CR LF.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Raster, curve, polygon and text flags, each on its own line.
    return text + QStringLiteral("\r\n\r\n") + QStringLiteral("\r\n\r\n\r\n");
}

bool ShowPrinterInfo(const QString& printerName)
{
    InfoBox(PrinterInfoText(printerName));
    return false;
}

// Returned by reference, so callers change the one shared record in place.
QString& PdfSettings()
{
    static QString settings;
    return settings;
}

void SetPdfFileAsker(PdfFileAsker asker)
{
    pdfAsker = asker;
}

PdfOutput::PdfOutput() = default;

PdfOutput::~PdfOutput()
{
    end(false);
}

// Settles the name first, so a cancelled choice returns before a document is created and leaves
// the job's canvas and density untouched. A document still open from an earlier begin() is
// dropped.
bool PdfOutput::begin(PrintJob& job, const QString& layoutFile, const QSizeF& pageMm)
{
    end(false);
    QString& settings = PdfSettings();
    const QDateTime now = Clock::currentDateTime();
    QString name = GetRecordValue(QStringLiteral("Filename"), settings);
    // A folder counts as no name: it becomes the place suggested to the asker, while the proposed
    // file name comes from NameFormat and the current time.
    if (name.isEmpty() || QFileInfo(ResolvePath(name)).isDir()) {
        const QString folder = name.isEmpty() ? EngineFolder() : name;
        QString format = GetRecordValue(QStringLiteral("NameFormat"), settings);
        if (format.isEmpty())
            format = QStringLiteral("yyyymmdd hhmmss");
        QString proposed = FormatDateTimeSafe(format, ToDateTimeValue(now));
        if (FileExtNoDot(proposed).isEmpty())
            proposed += QStringLiteral(".pdf");
        name = pdfAsker ? pdfAsker(folder, proposed) : QString();
        if (name.isEmpty())
            return false;
    }
    // Kept in the shared settings, so a later job finds this name and is not asked again until the
    // record changes.
    settings = SetRecordValue(QStringLiteral("Filename"), name, settings);

    bytes_.clear();
    // The chain is painter, writer, buffer, bytes_, each using the next. It has to be taken down
    // in that order.
    buffer_ = std::make_unique<QBuffer>(&bytes_);
    buffer_->open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(buffer_.get());
    QString title = GetRecordValue(QStringLiteral("Title"), settings);
    if (title.isEmpty())
        title = FileNameOnly(name, false);
    writer_->setTitle(title);
    writer_->setCreator(GetRecordValue(QStringLiteral("Creator"), settings));
    // Escaped because it is placed in XML, where a "&" or "<" would break the metadata. The
    // two-argument arg() below fills both places in one pass, so a "%2" within the author's name
    // is not replaced.
    const QString author = GetRecordValue(QStringLiteral("Author"), settings).toHtmlEscaped();
    if (!author.isEmpty()) {
        writer_->setDocumentXmpMetadata(QStringLiteral(
            "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
            "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
            "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
            "<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>"
            "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%2</rdf:li></rdf:Alt></dc:title>"
            "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
                                              .arg(author, title.toHtmlEscaped())
                                              .toUtf8());
    }
    bool ok = false;
    int resolution = GetRecordValue(QStringLiteral("Resolution"), settings).toInt(&ok);
    // Missing, unreadable, zero and negative values all give 300 dpi.
    if (!ok || resolution <= 0)
        resolution = 300;
    double w = 0;
    double h = 0;
    // An explicit size goes first, then the layout's; when neither is available the page is A4,
    // 210 by 297 mm. A size with a zero or negative side counts as not given.
    if (!pageMm.isEmpty()) {
        w = pageMm.width();
        h = pageMm.height();
    } else if (!LayoutPageSize(layoutFile, w, h, job.zoom)) {
        w = 210;
        h = 297;
    }
    // Whole points, 72 to the inch: 210 mm gives 595.28, rounded to 595, and 297 mm gives 841.89,
    // rounded to 842.
    const QSize points(qRound(w * 72 / 25.4), qRound(h * 72 / 25.4));
    writer_->setPageSize(QPageSize(points, QString(), QPageSize::ExactMatch));
    // Without margins the drawing origin is the corner of the page. Size, margins and resolution
    // are set before the painter begins, because that starts the first page.
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    writer_->setResolution(resolution);
    painter_ = std::make_unique<QPainter>();
    // On failure the chain is taken down again, so isOpen() stays false and the job is not
    // changed.
    if (!painter_->begin(writer_.get())) {
        painter_.reset();
        writer_.reset();
        buffer_.reset();
        return false;
    }
    fileName_ = ResolvePath(name);
    // The job only borrows this painter; the pointer is valid until end() or the destructor.
    job.canvas = painter_.get();
    job.setDensity(resolution, resolution);
    return true;
}

bool PdfOutput::isOpen() const
{
    return painter_ != nullptr;
}

// Called for the second page onwards, as begin() has already started the first. False when no
// document is open.
bool PdfOutput::newPage()
{
    return writer_ && writer_->newPage();
}

// With nothing open, dropping succeeds and saving fails, so end(false) can be called at any time,
// as begin() and the destructor do.
bool PdfOutput::end(bool save)
{
    if (!painter_)
        return !save;
    // Ending the painter makes Qt write the rest of the document into the buffer, so the bytes are
    // complete only after this.
    painter_->end();
    painter_.reset();
    writer_.reset();
    buffer_.reset();
    // Moves the document out and leaves bytes_ empty, so it is not held on to after closing,
    // whether saved or dropped.
    const QByteArray bytes = std::exchange(bytes_, {});
    if (!save)
        return true;
    QFile file(fileName_);
    // An existing file is overwritten. A write shorter than the document counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Still holds the path after end(), so it can be reported once the document is saved; empty until
// a begin() has succeeded.
QString PdfOutput::fileName() const
{
    return fileName_;
}
