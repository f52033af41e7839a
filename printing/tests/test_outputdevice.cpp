// The output device every job opens: preview, printer and PDF, each closed on
// every path. A device finished puts its pages out; one left unfinished (an
// error, a faulty layout, an early return) leaves no PDF file, no document on
// the printer and the printer's orientation as it was.
#include "printtesttools.h"

#include "printing/engine.h"
#include "printing/layoutreader.h"
#include "printing/outputdevice.h"
#include "printing/printeraccess.h"
#include "printing/printout.h"

#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

// Every test gives the device a PrintJob of its own, but EnginePrinter() and PdfSettings() are
// global. What a device leaves behind there would reach the next row, so the checks after closing
// matter as much as those during printing.
class TestOutputDevice : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> scope_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    // The layout holds only the card's size, 85.6 by 54 mm with a decimal comma, so the ink the
    // tests look for comes from mark().
    QString writeLayout()
    {
        const QString file = path(QStringLiteral("kort.vmb"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write("typcsz\twid85,6\thei54\r\n");
        return file;
    }

    // A black square in the page's upper left.
    static void mark(PrintJob& job) { job.canvas->fillRect(QRect(0, 0, 40, 40), Qt::black); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        scope_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetEngineFolder(dir_.path() + QLatin1Char('/'));
    }

    void finishedOrNot_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("finished");
        QTest::newRow("pdf finished") << int(OutputPdf) << true;
        QTest::newRow("pdf left unfinished") << int(OutputPdf) << false;
        QTest::newRow("printer finished") << int(OutputPrinter) << true;
        QTest::newRow("printer left unfinished") << int(OutputPrinter) << false;
        QTest::newRow("preview") << int(OutputPreview) << true;
    }

    // The device lives in an inner block. In the unfinished rows nothing closes it explicitly, so
    // leaving the block is what makes its destructor clean up, and the checks below the block see
    // the result.
    void finishedOrNot()
    {
        QFETCH(int, output);
        QFETCH(bool, finished);
        const QString queue = PrintQueue::connectionValue(QStringLiteral("queue"));
        if (output == OutputPrinter && !SelectPrinterByName(queue))
            QSKIP("the print queue fixture is not running");
        const QString pdf = path(QStringLiteral("ut.pdf"));
        // The finished PDF row leaves its file behind, and the unfinished row after it would
        // otherwise find that file and fail.
        QFile::remove(pdf);
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        const QPageLayout::Orientation before = EnginePrinter().pageLayout().orientation();
        // Taken before printing, so that waitForQueuedPdf can tell this row's document from those
        // already there.
        const QStringList queued = PrintQueue::queuedPdfs();

        // Declared outside the block because the device works on it by reference and its canvas is
        // examined after the device is gone.
        PrintJob job;
        {
            OutputDevice device(job);
            OutputDevice::Options options;
            options.output = output;
            options.layoutFile = writeLayout();
            options.docName = QStringLiteral("Prov");
            // Asks for the opposite of the present orientation, so that a missing restore shows:
            // from Portrait the device opens in Landscape and must end in Portrait again.
            options.orientation = before == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
            options.restoreOrientation = true;
            QString error;
            QVERIFY2(device.open(options, &error), qPrintable(error));
            QCOMPARE(job.outputKind, output);
            QVERIFY(job.canvas);
            QCOMPARE(job.dibTransfer, UseDibTransfer(*job.canvas));
            mark(job);
            // The first page is already there after open(), so one call gives the two pages that
            // the preview, the PDF and the printed document are each checked for.
            device.newPage();
            mark(job);
            if (output == OutputPreview) {
                QCOMPARE(device.previewPageCount(), 2);
                // Goes back to the first page and sets the drawn extent by hand;
                // drawnPreviewPage() must then be cut to exactly 100 by 50 pixels.
                device.drawOnPreviewPage(0);
                job.drawnExtentX = 100;
                job.drawnExtentY = 50;
                QCOMPARE(device.drawnPreviewPage().size(), QSize(100, 50));
                // The mark covers pixels 0 to 39 each way, so (5, 5) is black and (60, 60) is
                // still white paper. Looking at page 1 shows that the second mark landed on the
                // new page.
                QCOMPARE(device.previewPage(1).pixelColor(5, 5), QColor(Qt::black));
                QCOMPARE(device.previewPage(1).pixelColor(60, 60), QColor(Qt::white));
            }
            if (output == OutputPdf)
                QCOMPARE(job.deviceDpiX, 300);
            if (finished)
                QVERIFY(device.finish());
        }
        // From here on the device is destroyed. These three checks hold for every kind of output,
        // finished or not.
        QVERIFY(!job.canvas);
        QCOMPARE(EnginePrinter().pageLayout().orientation(), before);
        QVERIFY(EnginePrinter().printerState() != QPrinter::Active);
        if (output == OutputPdf) {
            // One comparison serves both rows: the file must exist after finish() and must be
            // absent without it.
            QCOMPARE(QFile::exists(pdf), finished);
            if (finished)
                QCOMPARE(PrintTest::pdfInfo(pdf).pages, 2);
        }
        if (output == OutputPrinter) {
            if (finished) {
                const QString printed = PrintQueue::waitForQueuedPdf(queued);
                QVERIFY2(!printed.isEmpty(), "no PDF came out of the queue");
                QCOMPARE(PrintTest::pdfInfo(printed).pages, 2);
            } else {
                // The print service's engine cannot drop a document it has
                // spooled: abort() does nothing there and the end of the
                // document sends it all the same. Waiting for it also keeps it
                // from passing for a later test's document.
                const QString stray = PrintQueue::waitForQueuedPdf(queued);
                // Applies to the next check only, and only in the named row. If that check ever
                // passes, Qt Test reports an unexpected pass as a failure, so a change in the
                // print service will be noticed.
                QEXPECT_FAIL("printer left unfinished", "the print service prints an aborted document", Continue);
                QVERIFY2(stray.isEmpty(), qPrintable(stray));
            }
        }
    }

    void cannotOpen()
    {
        PrintJob job;
        OutputDevice device(job);
        OutputDevice::Options options;
        options.output = OutputPdf;
        options.layoutFile = writeLayout();
        PdfSettings() = QString(); // no file given and nobody to ask
        QString error;
        QVERIFY(!device.open(options, &error));
        QCOMPARE(error, QStringLiteral("Ingen PDF-fil valdes; utskriften avbröts"));
        QVERIFY(!device.isOpen());
        QVERIFY(!job.canvas);
        // The same device is tried again after its first failure. A thumbnail is refused by open()
        // as well, and finish() on a device that is not open reports false.
        options.output = OutputThumbnail;
        QVERIFY(!device.open(options, &error));
        QVERIFY(!device.finish());
    }
};

QTEST_MAIN(TestOutputDevice)
#include "test_outputdevice.moc"
