// The card job end to end: to PDF, to the preview bitmap and through the real
// print queue of the test fixture (CUPS with a cups-pdf queue), each turned
// back into pixels and text and compared.
#include "printqueue.h"
#include "printtesttools.h"

#include "printing/badgeprint.h"
#include "printing/cardjob.h"
#include "printing/engine.h"
#include "printing/layoutreader.h"
#include "printing/printeraccess.h"
#include "printing/printout.h"
#include "printing/printvalues.h"
#include "printing/renderer.h"

#include "foundation/codec.h"
#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QBuffer>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QThread>
#include <QTransform>
#include "foundation/tests/shots.h"

namespace {

// The trailing tab lets a caller append the next field directly after this piece. Fields in a
// layout line are separated by tabs, so a line built with it needs no extra tab before its next
// field.
const QString font = QStringLiteral("fnmDejaVu Sans\t");

// A visitor badge: a blue band with a white title, name and company, the
// photo, a logo carried in the package, a rule and a text shown only on screen.
QStringList badgeLines()
{
    // Several tests edit this list by position: index 0 is the card line that takes further keys,
    // index 2 holds the title, and the first four lines make a card without pictures. Keep the
    // order when adding lines. Colour numbers carry blue in the high byte: 16711680 is 255 *
    // 65536, which pdfOfACard expects as pure blue.
    return {
        QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\tori2"),
        QStringLiteral("typshp\tlft0,00\ttop0,00\twid85,60\thei10,00\tbcl16711680\tpcl-1\tpsz0,00\tknd0"),
        QStringLiteral("typftx\tlft3,00\ttop1,80\twid60,00\thei7,00\t") + font + QStringLiteral("fsz5,00\tfst1\tcol16777215\tdatBESÖKARE"),
        QStringLiteral("typdtx\tlft30,00\ttop16,00\twid54,00\thei6,00\t") + font + QStringLiteral("fsp14\tfst1\tcol0\tdatNamn[DB]"),
        QStringLiteral("typdtx\tlft30,00\ttop24,00\twid54,00\thei5,00\t") + font + QStringLiteral("fsp10\tfst0\tcol0\tdatFöretag[DB]"),
        QStringLiteral("typpho\tlft3,00\ttop13,00\twid24,00\thei32,00\tknd34"),
        QStringLiteral("typfim\tlft66,00\ttop40,00\twid16,00\thei10,00\trat1\tdatlogga.png"),
        QStringLiteral("typshp\tlft30,00\ttop32,00\twid50,00\thei1,00\tbcl-1\tpcl0\tpsz0,50\tknd2"),
        QStringLiteral("typftx\tlft30,00\ttop36,00\twid30,00\thei4,00\t") + font + QStringLiteral("fsz3\tfst0\tcol255\tprn0\tdatEndast skärm"),
    };
}

QByteArray pngBytes(const QImage& image)
{
    // The buffer writes straight into this array, so the array has to outlive it and is declared
    // first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray packageOf(const QStringList& lines, const QList<QByteArray>& pictures)
{
    // The text is encoded before it is measured, because the index counts bytes, not characters. Ö
    // is one byte in Cp1252.
    const QByteArray text = Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The index holds the text size, then the size of each picture after a tab, and ends with the
    // byte 0xFE. A text of 900 bytes with one picture of 300 gives "900", tab, "300", 0xFE, then
    // the text and the picture. Pictures carry no names here, just their order and size; an empty
    // list leaves the text size alone.
    QByteArray index = QByteArray::number(text.size());
    for (const QByteArray& picture : pictures)
        index += '\t' + QByteArray::number(picture.size());
    QByteArray out = index + char(0xFE) + text;
    for (const QByteArray& picture : pictures)
        out += picture;
    return out;
}

QImage logo()
{
    // 64 x 40 has the same proportions as the 16 x 10 mm box in badgeLines. The green border and
    // the yellow middle are far apart in colour, so pdfOfACard can tell from two pixels that the
    // logo is in place and not distorted.
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(0, 160, 60));
    QPainter p(&image);
    p.fillRect(8, 8, 48, 24, Qt::yellow);
    return image;
}

QImage photo()
{
    // 120 x 160 matches the 24 x 32 mm photo box. The ellipse starts 30 pixels from the left, so
    // the light background near the left edge stays free for the pixel check in pdfOfACard.
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(QColor(200, 150, 120));
    QPainter p(&image);
    p.setBrush(QColor(60, 40, 30));
    p.drawEllipse(30, 20, 60, 70);
    return image;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed QVERIFY marks the running test as failed but returns from this helper alone; the
    // calling test goes on. The file is closed, and its data flushed, when the object goes out of
    // scope on return.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString visitor()
{
    QString record;
    // SetRecordValue hands back the extended record, so each call is fed the result of the one
    // before. Dropping the assignment would lose the field.
    record = SetRecordValue(QStringLiteral("Namn"), QStringLiteral("Åsa Öberg-Ärlig"), record);
    record = SetRecordValue(QStringLiteral("Företag"), QStringLiteral("Kärnkraft & Söner AB"), record);
    return record;
}

using PrintQueue::connectionValue;
using PrintQueue::waitForQueuedPdf;

// capturePreview leaves what it was shown in these variables, and they keep their contents from
// one test to the next. Read them directly after the preview job they belong to, and copy an image
// out before starting another preview.
QImage capturedFront;
QImage capturedBack;
bool capturedHasBack = false;
bool capturedShowPrint = false;

bool capturePreview(QImage& front, QImage* back, bool showPrint, bool)
{
    // A null back pointer means that the job has no back side, so the flag is stored apart from
    // the image, which is then simply empty. The true returned at the end stands for a user who
    // chose to print; the job takes it as that choice when previewMayPrint is set.
    capturedFront = front;
    capturedHasBack = back != nullptr;
    capturedBack = back ? *back : QImage();
    capturedShowPrint = showPrint;
    return true;
}

} // namespace

// Runs whole card jobs and inspects their results. Each test writes a layout into the temporary
// folder, prints it as PDF, to the preview or through the queue, and reads the result back as
// text, pixels or decoded symbols. The engine folder, the PDF settings, the preview shower and the
// prompter are shared by the tests, so a test that changes one of them either sets it anew or puts
// it back. Qt Test calls initTestCase once, then init before every test function and data row.
class TestCardJob : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // Declared after the prompter it points to: members are destroyed in reverse order, so the
    // scope ends while the prompter still exists.
    std::unique_ptr<Prompt::Scope> promptScope;

    QString path(const QString& name) const { return dir.filePath(name); }

    QString writeBadge(const QString& name, QStringList lines = badgeLines())
    {
        // The package gets the logo whatever lines are passed, and a second call with the same
        // name overwrites the first file. editedLayoutIsReadAgain depends on that.
        writeFile(path(name), packageOf(lines, { pngBytes(logo()) }));
        return path(name);
    }

    // The card every job of a test prints: the visitor with the photo.
    CardPrintJob card;

    void fillVisitor()
    {
        // A fresh job drops the problems, the preview choice and the values that an earlier test
        // left behind.
        card = CardPrintJob();
        card.record.values = PrintValuesFromRecord(visitor());
        card.record.photo = photo();
    }

    QString printToPdf(const QString& layout, const QString& pdfName, QString* error = nullptr)
    {
        // The settings are replaced as a whole by a record with just the file name, so a
        // resolution or creator set by another test does not carry over. They stay in place after
        // the call.
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), path(pdfName), QString());
        QString why;
        const bool ok = PrintCardJob(card, layout, OutputPdf, 0, 100, 0, 0, false, &why);
        if (error)
            *error = why;
        // An empty result means failure, so callers test isEmpty() before they read the file. The
        // reason goes out through the error pointer, which may be null.
        return ok ? path(pdfName) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        promptScope = std::make_unique<Prompt::Scope>(&prompter);
        // The engine folder is the folder the tests write to, which is how files named without a
        // path, such as Baksida, Ark and Prov in the card line, are found. It is passed with its
        // closing slash.
        SetEngineFolder(dir.path() + QLatin1Char('/'));
        SetCardPreviewShower(&capturePreview);
    }

    void init()
    {
        // Tests compare the number of questions in prompter.asked() with exact counts, so
        // questions from the previous test or data row have to go first.
        prompter.clear();
        fillVisitor();
    }

    void pdfOfACard()
    {
        const QString layout = writeBadge(QStringLiteral("badge.vmb"));
        QString error;
        const QString pdf = printToPdf(layout, QStringLiteral("badge.pdf"), &error);
        QVERIFY2(!pdf.isEmpty(), qPrintable(error));
        const PrintTest::PdfInfo info = PrintTest::pdfInfo(pdf);
        QCOMPARE(info.pages, 1);
        // 85.6 x 54 mm in whole points: 243 x 153.
        QCOMPARE(info.pagePoints, QSizeF(243, 153));
        const QString text = PrintTest::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Åsa Öberg-Ärlig")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Kärnkraft & Söner AB")));
        QVERIFY(text.contains(QStringLiteral("BESÖKARE")));
        // This text carries prn0 and is still expected in the PDF. On the queue's paper it is
        // missing, which throughThePrintQueue takes into account.
        QVERIFY(text.contains(QStringLiteral("Endast skärm")));
        QVERIFY2(card.problems.isEmpty(), qPrintable(card.problems.join('\n')));

        // The PDF in pixels is the same drawing as the renderer on a bitmap.
        const QImage pixels = PrintTest::rasterize(pdf, 150);
        // The page of 243 x 153 points gives 506.25 x 318.75 pixels at 150 dpi, which pdftoppm
        // rounds up. The bitmap below needs the same size, because differingShare looks at the
        // common area and would pass over a surplus edge.
        QCOMPARE(pixels.size(), QSize(507, 319));
        QImage bitmap(507, 319, QImage::Format_RGB888);
        bitmap.fill(Qt::white);
        {
            // The inner block ends the painter before the bitmap is saved and compared. The
            // options repeat the output kind and the 150 dpi of the rasterized PDF, so that both
            // drawings follow the same rules and line up pixel by pixel.
            QPainter painter(&bitmap);
            DrawOptions options;
            options.output = OutputPdf;
            options.dpi = 150;
            Layout lines;
            LoadLayoutFile(layout, lines);
            draw(painter, lines, card.record, options);
        }
        SaveShot(pixels, QStringLiteral("card-pdf.png"));
        SaveShot(bitmap, QStringLiteral("card-bitmap.png"));
        const double share = PrintTest::differingShare(pixels, bitmap);
        qInfo("PDF against bitmap: %.4f", share);
        QVERIFY2(share < 0.01, qPrintable(QString::number(share)));
        // The blue band, the photo and the logo are where the layout puts them.
        QCOMPARE(pixels.pixelColor(250, 5), QColor(0, 0, 255));
        // At 150 dpi a millimetre is about 5.9 pixels, so (25, 110) lies about 4.2 mm from the
        // left and 18.6 mm from the top: inside the photo box, on its light background beside the
        // dark ellipse.
        QVERIFY(pixels.pixelColor(25, 110).red() > 150);
        // The logo box starts at 66 mm, or pixel 390, and is about 94 pixels wide. Pixel 395
        // therefore falls on its green border and pixel 437 in its yellow middle. Moving the logo
        // in badgeLines means working out these points again.
        QCOMPARE(pixels.pixelColor(395, 265).green() > 120 && pixels.pixelColor(395, 265).red() < 60, true);
        QCOMPARE(pixels.pixelColor(437, 265).blue() < 60 && pixels.pixelColor(437, 265).red() > 200, true);
    }

    // The symbols on the paper carry the visitor's own values back to a scanner.
    void barcodesOnTheCardDecode()
    {
        // Keeps the card, the band, the title and the name. The photo and logo lines are left out,
        // so the package below can be written without pictures.
        QStringList lines = badgeLines().mid(0, 4);
        lines << QStringLiteral("typbam\tlft3,00\ttop38,00\twid52,00\thei12,00\tbtpCode128\tchk0\tdatKortnr")
              << QStringLiteral("typbam\tlft60,00\ttop22,00\twid22,00\thei22,00\tbtpQrCode\tdatNamn");
        const QString layout = path(QStringLiteral("barcodes.vmb"));
        writeFile(layout, packageOf(lines, {}));
        // Replaces the values prepared by init with the same visitor plus the card number that the
        // Code 128 line prints.
        card.record.values = PrintValuesFromRecord(SetRecordValue(QStringLiteral("Kortnr"), QStringLiteral("VIS-4711"), visitor()));
        QString error;
        const QString pdf = printToPdf(layout, QStringLiteral("barcodes.pdf"), &error);
        QVERIFY2(!pdf.isEmpty(), qPrintable(error));
        QVERIFY2(card.problems.isEmpty(), qPrintable(card.problems.join('\n')));
        const QString png = path(QStringLiteral("barcodes.png"));
        QVERIFY(PrintTest::rasterize(pdf, 300).save(png));
        bool ok = false;
        // zbarimg prints one line per symbol, the symbology, a colon and the content. It also ends
        // with an error code when it finds no symbol, which sets ok to false.
        QStringList symbols = PrintTest::run(QStringLiteral("zbarimg"), { QStringLiteral("-q"), png }, &ok)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(ok);
        // The order in which the symbols are found is not part of the test, so both sides are
        // compared sorted.
        symbols.sort();
        QCOMPARE(symbols, QStringList({ QStringLiteral("CODE-128:VIS-4711"), QStringLiteral("QR-Code:Åsa Öberg-Ärlig") }));
    }

    void previewIsTheSameDrawing()
    {
        const QString layout = writeBadge(QStringLiteral("preview.vmb"));
        // Allows the print button. Together with the true returned by capturePreview this has to
        // set previewPrintChosen; backSideOnANewPage covers the same answer without the
        // permission.
        card.previewMayPrint = true;
        QString error;
        QVERIFY2(PrintCardJob(card, layout, OutputPreview, 0, 100, 0, 0, false, &error), qPrintable(error));
        QVERIFY(capturedShowPrint);
        QVERIFY(card.previewPrintChosen);
        QVERIFY(!capturedHasBack);
        // Cut to the drawn extent: the card at the screen's 96 dpi.
        QCOMPARE(capturedFront.size(), QSize(324, 204));
        const QString pdf = printToPdf(layout, QStringLiteral("preview.pdf"));
        QVERIFY(!pdf.isEmpty());
        // At 96 dpi the PDF page is 243 / 72 * 96 = 324 by 153 / 72 * 96 = 204 pixels, the same
        // size as the captured preview, so the two can be compared without scaling.
        const QImage pixels = PrintTest::rasterize(pdf, 96);
        SaveShot(capturedFront, QStringLiteral("card-preview.png"));
        const double share = PrintTest::differingShare(capturedFront, pixels);
        qInfo("preview against PDF: %.4f", share);
        QVERIFY2(share < 0.01, qPrintable(QString::number(share)));
    }

    void zoomScalesTheWholeCard()
    {
        const QString layout = writeBadge(QStringLiteral("zoom.vmb"));
        QVERIFY(PrintCardJob(card, layout, OutputPreview, 0, 50, 0, 0, false, nullptr));
        QCOMPARE(capturedFront.size(), QSize(162, 102));
        // Kept aside before the second preview, which overwrites capturedFront.
        const QImage half = capturedFront;
        QVERIFY(PrintCardJob(card, layout, OutputPreview, 0, 100, 0, 0, false, nullptr));
        // The full-size card is shrunk to 162 x 102 for the comparison. Smooth scaling blends fine
        // text and edges in another way than drawing them small, hence the limit of five percent
        // instead of one.
        const QImage full = capturedFront.scaled(half.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double share = PrintTest::differingShare(half, full);
        QVERIFY2(share < 0.05, qPrintable(QString::number(share)));
    }

    void throughThePrintQueue()
    {
        const QString queue = PrintQueue::connectionValue(QStringLiteral("queue"));
        QVERIFY2(!queue.isEmpty(), "the print queue fixture is not running");
        const QString layout = writeBadge(QStringLiteral("queued.vmb"));
        const QString pdfFolder = PrintQueue::connectionValue(QStringLiteral("pdfdir"));
        // The list of PDFs has to be taken before the job is sent; waitForQueuedPdf gets it to
        // tell the new file from the older ones.
        const QStringList before = QDir(pdfFolder).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
        BadgePrintRequest request;
        request.layout = layout;
        request.visitRecord = visitor();
        // The name is passed in lower case, so the job succeeds only if printers are looked up
        // without regard to case.
        request.printerName = queue.toLower();
        const QString photoFile = path(QStringLiteral("12345.jpg"));
        // Here the photo travels through a file, while the reference PDF below uses the image in
        // memory. JPEG changes the colours slightly, which the comparison absorbs with its
        // tolerance of 64 per channel.
        QVERIFY(photo().save(photoFile, "JPEG", 95));
        request.photoFile = photoFile;
        const BadgePrintResult result = PrintBadge(request);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(prompter.asked().isEmpty());
        const QString queued = waitForQueuedPdf(before);
        QVERIFY2(!queued.isEmpty(), "no PDF came out of the queue");

        const QString direct = printToPdf(layout, QStringLiteral("queued.pdf"));
        // The landscape card comes out turned on the queue's portrait paper.
        const QImage printed = PrintTest::rasterize(queued, 150).transformed(QTransform().rotate(90));
        const QImage reference = PrintTest::rasterize(direct, 150);
        SaveShot(printed, QStringLiteral("card-queue.png"));
        // The queue's paper is larger than the card: compare the inked parts.
        // The screen-only text is missing on paper, so the reference loses it too.
        QImage referenceOnPaper = reference;
        {
            QPainter painter(&referenceOnPaper);
            // The text box starts at 30 and 36 mm and is 30 x 4 mm, which at 150 dpi is about
            // pixel 177, 212 and 177 x 24. Wiping it leaves the ink bounds as they were, since the
            // blue band spans the width and the logo reaches further down.
            painter.fillRect(QRect(177, 212, 180, 24), Qt::white);
        }
        const double share = PrintTest::differingInk(printed, referenceOnPaper);
        qInfo("queue against PDF: %.4f", share);
        QVERIFY2(share < 0.01, qPrintable(QString::number(share)));
    }

    void backSideOnANewPage_data()
    {
        QTest::addColumn<QString>("templateKey");
        QTest::addColumn<int>("pages");
        // The number of pages also decides the later checks: two pages mean that the back text is
        // in the PDF and that the preview receives a back image, one page means neither.
        QTest::newRow("back on a new page") << "\tmalBacksideNewPage" << 2;
        QTest::newRow("back without a new page is not printed") << "" << 1;
    }

    void backSideOnANewPage()
    {
        QFETCH(QString, templateKey);
        QStringList lines = badgeLines();
        lines[0] += QStringLiteral("\tbakBaksida") + templateKey;
        const QString layout = writeBadge(QStringLiteral("front.vmb"), lines);
        // The back side is written as plain Cp1252 text without the package index, since it
        // carries no pictures. The card line names it without folder or extension.
        writeFile(path(QStringLiteral("Baksida.vmc")),
            Cp1252::encode(QStringLiteral("typcsz\twid85,60\thei54,00\r\ntypftx\tlft5\ttop5\twid70\thei8\t") + font
                + QStringLiteral("fsp12\tfst0\tcol0\tdatÅterlämnas i receptionen\r\n")));
        const QString pdf = printToPdf(layout, QStringLiteral("front.pdf"));
        QFETCH(int, pages);
        QCOMPARE(PrintTest::pdfInfo(pdf).pages, pages);
        QCOMPARE(PrintTest::pdfText(pdf).contains(QStringLiteral("Återlämnas i receptionen")), pages == 2);
        // Cleared first so that a value left by an earlier preview cannot pass for this one if no
        // preview is shown.
        capturedHasBack = false;
        QVERIFY(PrintCardJob(card, layout, OutputPreview, 0, 100, 0, 0, false, nullptr));
        QCOMPARE(capturedHasBack, pages == 2);
        // The print button is offered only when the caller allows printing.
        QVERIFY(!capturedShowPrint);
        QVERIFY(!card.previewPrintChosen);
    }

    void templateSheetPlacesTheCards()
    {
        QStringList lines = badgeLines();
        lines[0] += QStringLiteral("\tmalArk");
        const QString layout = writeBadge(QStringLiteral("sheet.vmb"), lines);
        // The sheet is A4 with a heading and four card positions. Three take the front; the fourth
        // is marked bak1 and must not repeat it, which is why the visitor's name is expected three
        // times and not four.
        writeFile(path(QStringLiteral("Ark.vmm")),
            Cp1252::encode(QStringLiteral("typcsz\twid210\thei297\tori1\r\n"
                                          "typftx\tlft10\ttop5\twid100\thei8\t")
                + font
                + QStringLiteral("fsp12\tfst0\tcol0\tdatKortark\r\n"
                                 "typcrd\tlft10\ttop20\twid85,6\thei54\r\n"
                                 "typcrd\tlft10\ttop80\twid85,6\thei54\r\n"
                                 "typcrd\tlft10\ttop140\twid85,6\thei54\r\n"
                                 "typcrd\tlft110\ttop20\twid85,6\thei54\tbak1\r\n")));
        const QString pdf = printToPdf(layout, QStringLiteral("sheet.pdf"));
        const PrintTest::PdfInfo info = PrintTest::pdfInfo(pdf);
        // 210 x 297 mm is 595.3 x 841.9 points, read back as whole points.
        QCOMPARE(info.pagePoints, QSizeF(595, 842));
        const QString text = PrintTest::pdfText(pdf);
        QCOMPARE(text.count(QStringLiteral("Åsa Öberg-Ärlig")), 3);
        QCOMPARE(text.count(QStringLiteral("Kortark")), 1);
        // The card positions are marked on the preview only.
        QVERIFY(!text.contains(QStringLiteral("F 1")));
    }

    void faultyLayoutEndsTheJobCleanly_data()
    {
        QTest::addColumn<int>("output");
        QTest::newRow("pdf") << int(OutputPdf);
        QTest::newRow("printer") << int(OutputPrinter);
    }

    void faultyLayoutEndsTheJobCleanly()
    {
        QFETCH(int, output);
        QStringList lines = badgeLines();
        // A text without its font style, after objects that were drawn.
        lines.append(QStringLiteral("typftx\tlft1\ttop1\twid10\thei5\t") + font + QStringLiteral("fsz3\tdatTrasig"));
        const QString layout = writeBadge(QStringLiteral("faulty.vmb"), lines);
        // Both data rows use the same file name. Removing the file first makes the later check
        // show that this job left no PDF behind.
        QFile::remove(path(QStringLiteral("faulty.pdf")));
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), path(QStringLiteral("faulty.pdf")), QString());
        // The printer is selected for the printer row alone, so a fixture that is not running
        // skips that row and the PDF row is still tested.
        if (output == OutputPrinter && !SelectPrinterByName(PrintQueue::connectionValue(QStringLiteral("queue"))))
            QSKIP("the print queue fixture is not running");
        QString error;
        QVERIFY(!PrintCardJob(card, layout, output, 0, 100, 0, 0, false, &error));
        QVERIFY2(error.contains(QStringLiteral("faulty.vmb")) && error.contains(QStringLiteral("fel")), qPrintable(error));
        QVERIFY(!QFile::exists(path(QStringLiteral("faulty.pdf"))));
        QVERIFY(EnginePrinter().printerState() != QPrinter::Active);
        // The next job runs as usual.
        QVERIFY(!printToPdf(writeBadge(QStringLiteral("sound.vmb")), QStringLiteral("sound.pdf")).isEmpty());
    }

    void visitorValuesAreNeverTheSampleData()
    {
        QStringList lines = badgeLines();
        // The card line now names Prov.dat, which holds sample values for the same two fields as
        // the visitor record. Both sources can fill the card, and the visitor's values have to
        // win.
        lines[0] += QStringLiteral("\ttblProv");
        const QString layout = writeBadge(QStringLiteral("sample.vmb"), lines);
        writeFile(path(QStringLiteral("Prov.dat")), Cp1252::encode(QStringLiteral("Namn\tProv Provsson\r\nFöretag\tProvbolaget\r\n")));
        BadgePrintRequest request;
        request.layout = layout;
        request.visitRecord = visitor();
        request.pdfFile = path(QStringLiteral("sample.pdf"));
        const BadgePrintResult result = PrintBadge(request);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QString text = PrintTest::pdfText(request.pdfFile);
        QVERIFY(text.contains(QStringLiteral("Åsa Öberg-Ärlig")));
        QVERIFY(!text.contains(QStringLiteral("Provsson")));
        // A test print without a visitor shows the layout's sample data.
        card.record.values.clear();
        const QString samplePdf = printToPdf(layout, QStringLiteral("sample-only.pdf"));
        QVERIFY(PrintTest::pdfText(samplePdf).contains(QStringLiteral("Prov Provsson")));
    }

    void editedLayoutIsReadAgain()
    {
        QStringList lines = badgeLines();
        const QString layout = writeBadge(QStringLiteral("edited.vmb"), lines);
        // The two prints go to different files, so the second check cannot read the text of the
        // first PDF.
        QVERIFY(PrintTest::pdfText(printToPdf(layout, QStringLiteral("edited1.pdf"))).contains(QStringLiteral("BESÖKARE")));
        lines[2].replace(QStringLiteral("datBESÖKARE"), QStringLiteral("datGÄST"));
        writeBadge(QStringLiteral("edited.vmb"), lines);
        {
            // Moves the modification time ten seconds ahead, so that the rewritten file differs in
            // time from the first even when both are written within one tick of the file system
            // clock. setFileTime needs an open file.
            QFile touched(layout);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
        }
        const QString text = PrintTest::pdfText(printToPdf(layout, QStringLiteral("edited2.pdf")));
        QVERIFY(text.contains(QStringLiteral("GÄST")));
        QVERIFY(!text.contains(QStringLiteral("BESÖKARE")));
    }

    void badgeRequestsThatCannotPrint_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("error");
        QTest::newRow("no layout") << "" << "" << "Ingen kortlayout";
        QTest::newRow("missing layout") << "saknas" << "" << "finns inte";
        // The layout is given without folder or extension and has to be found as badge.vmb in the
        // engine folder. The request then gets past the layout check and fails at the printer.
        QTest::newRow("unknown printer") << "badge" << "Kortskrivare 9" << "Skrivaren \"Kortskrivare 9\" finns inte";
    }

    void badgeRequestsThatCannotPrint()
    {
        writeBadge(QStringLiteral("badge.vmb"));
        BadgePrintRequest request;
        QFETCH(QString, layout);
        request.layout = layout;
        QFETCH(QString, printer);
        request.printerName = printer;
        request.visitRecord = visitor();
        const BadgePrintResult result = PrintBadge(request);
        QVERIFY(!result.ok);
        QFETCH(QString, error);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        // PrintBadge returns its errors in the result and asks nothing. PrintCardJob differs:
        // missingLayoutIsReported expects one question from it.
        QVERIFY(prompter.asked().isEmpty());
    }

    void capabilityPageInsteadOfACard()
    {
        // PrintCard takes no printer name, so the queue has to be selected beforehand.
        if (!SelectPrinterByName(PrintQueue::connectionValue(QStringLiteral("queue"))))
            QSKIP("the print queue fixture is not running");
        const QString layout = writeBadge(QStringLiteral("caps.vmb"));
        // The fourth argument is 1 here and 0 in the card jobs; it turns the call into the
        // capability page, which arrives as a single message at the prompter.
        PrintCard(card, layout, OutputPrinter, 1, 100, 0.99, 0);
        QCOMPARE(prompter.asked().size(), 1);
        const QString text = prompter.asked().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("ZZTestPDF\n\nUpplösning X:   \t")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Rasterskrivare: \t1")));
        QVERIFY(text.contains(QStringLiteral("Pappersbredd:  \t")));
    }

    void pdfTargetAndSettings_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("askedFolder");
        QTest::addColumn<bool>("written");
        // The file names are relative to the temporary folder. An empty askedFolder means that no
        // dialog may appear, and an empty answer stands for a cancelled one.
        QTest::newRow("a file needs no dialog") << "named.pdf" << "" << "" << true;
        QTest::newRow("a folder asks there") << "out" << "out/chosen.pdf" << "out" << true;
        QTest::newRow("nothing asks in the program folder") << "" << "chosen2.pdf" << "." << true;
        QTest::newRow("cancelled dialog prints nothing") << "out" << "" << "out" << false;
    }

    void pdfTargetAndSettings()
    {
        QFETCH(QString, filename);
        QFETCH(QString, answer);
        QFETCH(QString, askedFolder);
        QFETCH(bool, written);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("out")));
        // The asker below captures nothing and reaches these through static storage. They outlive
        // a data row and are therefore set anew at the start of each.
        static QString askedIn;
        static QString proposed;
        static QString reply;
        askedIn.clear();
        proposed.clear();
        reply = answer.isEmpty() ? QString() : path(answer);
        SetPdfFileAsker([](const QString& folder, const QString& name) {
            askedIn = folder;
            proposed = name;
            return reply;
        });
        // The proposed file name is built from the clock: the day as eight digits, a blank and the
        // time as six. A fixed clock makes it predictable.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(8, 15, 30)));
        const QString layout = writeBadge(QStringLiteral("settings.vmb"));
        QString settings = SetRecordValue(QStringLiteral("Filename"), filename.isEmpty() ? QString() : path(filename), QString());
        settings = SetRecordValue(QStringLiteral("Resolution"), QStringLiteral("abc"), settings);
        settings = SetRecordValue(QStringLiteral("Creator"), QStringLiteral("Reception"), settings);
        PdfSettings() = settings;
        QString error;
        const bool ok = PrintCardJob(card, layout, OutputPdf, 0, 100, 0, 0, false, &error);
        // The clock and the asker are put back before the first comparison. A failing check
        // returns at once and would otherwise leave both in force for the tests that follow.
        Clock::setFixed(QDateTime());
        SetPdfFileAsker(nullptr);
        QCOMPARE(ok, written);
        if (askedFolder.isEmpty()) {
            QVERIFY(askedIn.isEmpty());
        } else {
            // Canonical paths are compared because the same folder can be written in several ways,
            // as with "." or a closing slash.
            QCOMPARE(QDir(askedIn).canonicalPath(), QDir(path(askedFolder)).canonicalPath());
            QCOMPARE(proposed, QStringLiteral("20261217 081530.pdf"));
        }
        if (!written) {
            QVERIFY(error.contains(QStringLiteral("avbröts")));
            return;
        }
        // The job writes the chosen file back into the settings. The expected path is the answer
        // whenever the dialog was used, otherwise the given file name.
        const QString pdf = GetRecordValue(QStringLiteral("Filename"), PdfSettings());
        QCOMPARE(pdf, path(filename.isEmpty() || !answer.isEmpty() ? answer : filename));
        {
            // A resolution that is no number gives the document 300 dpi.
            PrintJob job;
            PdfOutput document;
            QVERIFY(document.begin(job, layout));
            QCOMPARE(job.deviceDpiX, 300);
            QVERIFY(document.end(false));
        }
        const QString info = PrintTest::run(QStringLiteral("pdfinfo"), { pdf });
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Reception\n"))), qPrintable(info));
        // The title is the file name without extension, so chosen.pdf gives "chosen". The closing
        // line break in the pattern rules out a longer title.
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Title:\\s+") + QFileInfo(pdf).completeBaseName() + QLatin1Char('\n'))));
    }

    void missingLayoutIsReported()
    {
        QString error;
        QVERIFY(!PrintCardJob(card, path(QStringLiteral("none.vmb")), OutputPdf, 0, 100, 0, 0, false, &error));
        // The same failure is reported twice: as text in the error string and as one question at
        // the prompter.
        QCOMPARE(error, QStringLiteral("Failed to open ") + path(QStringLiteral("none.vmb")));
        QCOMPARE(prompter.asked().size(), 1);
    }
};

// Supplies main with an application object. The moc file is included after it because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestCardJob)
#include "test_cardjob.moc"
