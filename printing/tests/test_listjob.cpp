// The list table drawn on a bitmap at a known density, and the list job end
// to end: PDF pages read back with pdfinfo and pdftotext, the preview's page
// flow through a scripted window, and a landscape list through the real print
// queue of the test fixture (CUPS with a cups-pdf queue).
#include "printtesttools.h"

#include "printing/cardjob.h"
#include "printing/engine.h"
#include "printing/layoutreader.h"
#include "printing/listjob.h"
#include "printing/printeraccess.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include "foundation/codec.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QThread>
#include "foundation/tests/shots.h"

namespace {

const QString kFont = QStringLiteral("fnmDejaVu Sans\tfsz3\tfst0\tcol0\t");

// A table 100 mm wide and 50 mm high at the sheet's corner.
QString tableLine(const QString& extra = {})
{
    return QStringLiteral("typlob\tlft0\ttop0\twid100\thei50\trhe5\tpsz0,25\tpcl0\t") + kFont + extra;
}

// Fixed texts read the page numbers like any data text.
const QString kPageText = QStringLiteral("typftx\tlft150\ttop10\twid50\thei6\t") + kFont
    + QStringLiteral("dat!!special:ft\"Sida \"!kd\"PageNo\"!ft\" av \"!kd\"PageCount\"!");

QStringList listLayout(const QString& table, const QString& size = QStringLiteral("wid210\thei297"))
{
    return { QStringLiteral("typcsz\t") + size,
        QStringLiteral("typftx\tlft10\ttop10\twid100\thei8\t") + kFont + QStringLiteral("datBesökslista"), kPageText, table };
}

QString name(int i)
{
    return QStringLiteral("Gäst%1").arg(i, 3, 10, QLatin1Char('0'));
}

struct ShownPage {
    QImage image;
    bool showPrint = false;
    bool showNext = false;
};
QList<ShownPage> shownPages;
QList<int> previewAnswers;

int scriptedPage(QImage& page, bool showPrint, bool showNext)
{
    shownPages.append({ page, showPrint, showNext });
    const int answer = previewAnswers.isEmpty() ? 2 : previewAnswers.takeFirst();
    return answer == 4 && !showNext ? 2 : answer;
}

} // namespace

class TestListJob : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<Prompt::Scope> scope;
    int given = 0;
    // The list job of a test.
    std::unique_ptr<ListJobRun> run;

    QString write(const QString& fileName, const QStringList& lines)
    {
        const QString file = dir.filePath(fileName);
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return file;
    }

    QString pdfPath(const QString& fileName)
    {
        const QString pdf = dir.filePath(fileName);
        QFile::remove(pdf);
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        return pdf;
    }

    std::function<bool(PrintRecord&)> records(int count)
    {
        given = 0;
        return [this, count](PrintRecord& record) {
            if (given >= count)
                return false;
            ++given;
            SetPrintValueIn(record.values, QStringLiteral("Namn"), name(given));
            SetPrintValueIn(record.values, QStringLiteral("Företag"), QStringLiteral("Firma %1").arg(given));
            return true;
        };
    }

    // Draws the table on a white bitmap at 12 pixels per millimetre: the
    // frame and titles, then the given rows with the values each sets.
    QImage drawTable(const QString& line, const QList<QStringList>& rows = {})
    {
        QImage image(1300, 800, QImage::Format_RGB888);
        image.fill(Qt::white);
        QPainter painter(&image);
        PrintJob job;
        job.canvas = &painter;
        job.pixelsPerMmX = 12;
        job.pixelsPerMmY = 12;
        job.deviceDpiY = 305;
        run->table.tableLine = LayoutLine::parse(line);
        DrawListTable(run->table, job, -1, 0, 0);
        for (int r = 0; r < rows.size(); ++r) {
            job.record.values.clear();
            for (int i = 0; i + 1 < rows.at(r).size(); i += 2)
                SetPrintValueIn(job.record.values, rows.at(r).at(i), rows.at(r).at(i + 1));
            DrawListTable(run->table, job, r, 0, 0);
        }
        return image;
    }

    static bool dark(const QImage& image, int x, int y)
    {
        return qGray(image.pixel(x, y)) < 128;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        scope = std::make_unique<Prompt::Scope>(&prompter);
        SetEngineFolder(dir.path() + QLatin1Char('/'));
        SetListPageShower(&scriptedPage);
    }

    void init()
    {
        run = std::make_unique<ListJobRun>();
        run->table.columns = { { QStringLiteral("Namn"), QStringLiteral("Företag") }, { QStringLiteral("200"), QStringLiteral("160") },
            { QStringLiteral("-1"), QStringLiteral("-1") }, {} };
        shownPages.clear();
        previewAnswers.clear();
    }

    void columnsThatDoNotFitEndTheTable()
    {
        // At 12 px/mm: columns of 600, 480, 600 and 60 pixels with 3-pixel
        // lines in a 1200-pixel table. The third does not fit; the fourth
        // would, but the table ends at the first that does not.
        run->table.columns = { { QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("D") },
            { QStringLiteral("200"), QStringLiteral("160"), QStringLiteral("200"), QStringLiteral("20") }, {}, {} };
        const QImage image = drawTable(tableLine());
        // Lines at the left edge and after each taken column, down to the
        // bottom of eight rows (3 + 60 + 8 x 60 = 543).
        for (const int x : { 1, 604, 1087 }) {
            QVERIFY2(dark(image, x, 300), qPrintable(QString::number(x)));
            QVERIFY(dark(image, x, 542));
            QVERIFY(!dark(image, x, 544));
        }
        // The title separator below the 60-pixel title row.
        QVERIFY(dark(image, 300, 61) && dark(image, 900, 62));
        QVERIFY(!dark(image, 300, 64));
        // Nothing right of the second column.
        QVERIFY(!PrintTest::inkBounds(image.copy(1089, 0, 211, 800)).isValid());
        // No row lines without ron.
        QVERIFY(!dark(image, 300, 123));
    }

    void linesByTheirKeys()
    {
        // con 0: no column lines, the columns touch.
        QImage image = drawTable(tableLine(QStringLiteral("\tcon0")));
        QVERIFY(!dark(image, 1, 300));
        QVERIFY(!dark(image, 601, 300));
        QVERIFY(dark(image, 300, 61));
        QVERIFY(!PrintTest::inkBounds(image.copy(1081, 0, 219, 800)).isValid());
        // ron 1 with rco 10 in 50 mm: rows of (600 - 3) div 9 = 66 pixels,
        // a line under the titles and after each row.
        image = drawTable(tableLine(QStringLiteral("\tron1\trco10")));
        QVERIFY(dark(image, 300, 1));
        for (const int y : { 66, 132, 198, 726 }) {
            QVERIFY2(dark(image, 300, y + 1), qPrintable(QString::number(y)));
            QVERIFY(!dark(image, 300, y + 5));
        }
    }

    void cellsTitlesAndSpecialRows()
    {
        run->table.columns = { { QStringLiteral("Namn och mycket mer text än som får plats i kolumnen"), QStringLiteral("Nr") },
            { QStringLiteral("200"), QStringLiteral("160") }, { QStringLiteral("-1"), QStringLiteral("1") },
            { QStringLiteral("255"), QString() } };
        const QString title = run->table.columns.titles.at(0);
        const QImage image = drawTable(tableLine(),
            { { title, QStringLiteral("Eva"), QStringLiteral("Nr"), QStringLiteral("42") },
                { QStringLiteral("SumInfo"), QStringLiteral("Summa 12") },
                { QStringLiteral("RowInfo"), QStringLiteral("Avbrott") } });
        // The long title is cut inside its padding: no ink on or past the
        // column's right line other than the line itself.
        const QRect titleInk = PrintTest::inkBounds(image.copy(4, 0, 598, 60));
        QVERIFY(titleInk.isValid());
        QVERIFY2(titleInk.right() + 4 <= 600 - 3, qPrintable(QString::number(titleInk.right())));
        // Row 0 (y 63 to 123): the name in red at the left padding, the
        // number right-aligned against its padding (column 606 to 1086).
        const QRect name = PrintTest::inkBounds(image.copy(4, 64, 598, 58));
        QVERIFY(name.isValid());
        QVERIFY(name.left() + 4 >= 6 && name.left() + 4 <= 9);
        const QPoint redPixel = [&] {
            for (int y = 64; y < 122; ++y)
                for (int x = 4; x < 600; ++x)
                    if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80)
                        return QPoint(x, y);
            return QPoint(-1, -1);
        }();
        QVERIFY(redPixel.x() >= 0);
        const QRect number = PrintTest::inkBounds(image.copy(607, 64, 478, 58));
        QVERIFY(number.isValid());
        // The text's advance ends at the padding; its ink a little before.
        QVERIFY2(607 + number.right() <= 1086 - 3 && 607 + number.right() >= 1086 - 3 - 8,
            qPrintable(QString::number(607 + number.right())));
        // Row 1: the total alone, ending at the padding before the right edge.
        // The last column line starts at 1086: the text ends right there.
        QVERIFY(!PrintTest::inkBounds(image.copy(4, 124, 598, 58)).isValid());
        const QRect sum = PrintTest::inkBounds(image.copy(607, 124, 479, 58));
        QVERIFY(sum.isValid());
        QVERIFY2(607 + sum.right() < 1086 && 607 + sum.right() >= 1086 - 8, qPrintable(QString::number(607 + sum.right())));
        // Row 2: one text in the first column, left-aligned.
        const QRect info = PrintTest::inkBounds(image.copy(4, 184, 598, 58));
        QVERIFY(info.isValid() && info.left() + 4 <= 9);
        QVERIFY(!PrintTest::inkBounds(image.copy(607, 184, 478, 58)).isValid());
    }

    void faultyTable_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::newRow("colour no number") << QStringLiteral("\tbclvit");
        QTest::newRow("rows no number") << QStringLiteral("\trcotio");
        QTest::newRow("no rows") << QStringLiteral("\trco0");
    }

    void faultyTable()
    {
        QFETCH(QString, extra);
        QString line = tableLine();
        line.replace(QStringLiteral("\tpcl0"), QString());
        QVERIFY_THROWS_EXCEPTION(LayoutError, drawTable(line + extra));
    }

    void rowsOnPageBreaks_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        QTest::newRow("one full page") << 5 << 1;
        QTest::newRow("exactly two pages") << 10 << 2;
        QTest::newRow("one row over") << 11 << 3;
    }

    // Five rows a page: every record once, on its own page, under titles
    // repeated on every page, with the page numbers of the whole list.
    void rowsOnPageBreaks()
    {
        QFETCH(int, records);
        QFETCH(int, pages);
        const QString layout = write(QStringLiteral("lista.vml"),
            listLayout(QStringLiteral("typlob\tlft10\ttop30\twid190\thei60\trhe8\trco5\tpcl0\t") + kFont));
        const QString pdf = pdfPath(QStringLiteral("lista.pdf"));
        QString error;
        QVERIFY2(RunListJob(*run, layout, OutputPdf, records, 0, this->records(records), &error), qPrintable(error));
        QCOMPARE(given, records);
        const PrintTest::PdfInfo info = PrintTest::pdfInfo(pdf);
        QCOMPARE(info.pages, pages);
        QCOMPARE(info.pagePoints, QSizeF(595, 842));
        for (int page = 1; page <= pages; ++page) {
            const QString text = PrintTest::pdfPageText(pdf, page);
            QCOMPARE(text.count(QStringLiteral("Namn")), 1);
            QCOMPARE(text.count(QStringLiteral("Företag")), 1);
            QCOMPARE(text.count(QStringLiteral("Besökslista")), 1);
            QVERIFY2(text.contains(QStringLiteral("Sida %1 av %2").arg(page).arg(pages)), qPrintable(text));
            for (int i = 1; i <= records; ++i) {
                const int expected = (i - 1) / 5 + 1 == page ? 1 : 0;
                QVERIFY2(text.count(name(i)) == expected, qPrintable(QStringLiteral("%1 on page %2").arg(name(i)).arg(page)));
            }
        }
        if (pages == 2) {
            for (int page = 1; page <= 2; ++page)
                SaveShot(PrintTest::rasterize(pdf, 60, page), QStringLiteral("list-page%1.png").arg(page));
        }
        // The rows fill the table from its top on every page.
        const QList<PrintTest::PdfWord> words = PrintTest::pdfWords(pdf);
        double firstRowY[2] = { -1, -1 };
        for (const PrintTest::PdfWord& word : words) {
            if (word.text == name(1))
                firstRowY[0] = word.y;
            if (pages > 1 && word.text == name(6))
                firstRowY[1] = word.y;
        }
        QVERIFY(firstRowY[0] > 30 * 72 / 25.4);
        if (pages > 1)
            QCOMPARE(firstRowY[1], firstRowY[0]);
    }

    // Without rco a page takes as many rows as the box holds: 40 mm with
    // 5 mm rows and the 0.25 mm lines hold 6 rows at 300 dpi.
    void rowsThatFitTheBox()
    {
        const QString layout = write(QStringLiteral("utanrco.vml"),
            listLayout(QStringLiteral("typlob\tlft10\ttop30\twid190\thei40\trhe5\tpcl0\t") + kFont));
        const QString pdf = pdfPath(QStringLiteral("utanrco.pdf"));
        QVERIFY(RunListJob(*run, layout, OutputPdf, 13, 0, records(13)));
        QCOMPARE(PrintTest::pdfInfo(pdf).pages, 3);
        const QList<PrintTest::PdfWord> words = PrintTest::pdfWords(pdf);
        for (int i = 1; i <= 13; ++i) {
            int seen = 0;
            for (const PrintTest::PdfWord& word : words) {
                if (word.text != name(i))
                    continue;
                ++seen;
                QCOMPARE(word.page, (i - 1) / 6 + 1);
                // Inside the box: below the titles, above its bottom at 70 mm.
                QVERIFY(word.y > 35 * 72 / 25.4 && word.y < 70 * 72 / 25.4);
            }
            QCOMPARE(seen, 1);
        }
    }

    void unknownRecordCountLeavesPageCountEmpty()
    {
        const QString layout = write(QStringLiteral("okant.vml"),
            listLayout(QStringLiteral("typlob\tlft10\ttop30\twid190\thei60\trhe8\trco5\tpcl0\t") + kFont));
        const QString pdf = pdfPath(QStringLiteral("okant.pdf"));
        QVERIFY(RunListJob(*run, layout, OutputPdf, -1, 0, records(7)));
        const QString text = PrintTest::pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Sida 2 av")));
        QVERIFY(!text.contains(QStringLiteral("Sida 2 av 2")));
    }

    void previewPageFlow_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("pagesShown");
        QTest::addColumn<int>("recordsAsked");
        QTest::addColumn<bool>("printChosen");
        // Page 1 is shown when the sixth row arrives; the last page by the
        // end step, without the next-page button.
        QTest::newRow("next, next") << 12 << QList<int> { 4, 4, 2 } << 3 << 12 << false;
        QTest::newRow("closed on the first page") << 12 << QList<int> { 2 } << 1 << 6 << false;
        QTest::newRow("print chosen") << 12 << QList<int> { 6 } << 1 << 6 << true;
        QTest::newRow("one page") << 5 << QList<int> { 2 } << 1 << 5 << false;
    }

    void previewPageFlow()
    {
        QFETCH(int, records);
        QFETCH(QList<int>, answers);
        QFETCH(int, pagesShown);
        QFETCH(int, recordsAsked);
        QFETCH(bool, printChosen);
        const QString layout = write(QStringLiteral("forhand.vml"),
            listLayout(QStringLiteral("typlob\tlft10\ttop30\twid190\thei60\trhe8\trco5\tpcl0\t") + kFont));
        previewAnswers = answers;
        run->previewMayPrint = true;
        QVERIFY(RunListJob(*run, layout, OutputPreview, records, 0, this->records(records)));
        QCOMPARE(given, recordsAsked);
        QCOMPARE(shownPages.size(), pagesShown);
        QVERIFY(run->previewDone);
        QCOMPARE(run->previewPrintChosen, printChosen);
        for (int i = 0; i < shownPages.size(); ++i) {
            QVERIFY(shownPages.at(i).showPrint);
            QCOMPARE(shownPages.at(i).showNext, i + 1 < shownPages.size() || recordsAsked < records);
            // Cut to the drawn page: A4 at screen density.
            QVERIFY(shownPages.at(i).image.height() > shownPages.at(i).image.width());
            QVERIFY(PrintTest::inkBounds(shownPages.at(i).image).isValid());
        }
    }

    // Three 54 mm cards side by side at 0, 70 and 140 mm, then the next row
    // 54 mm lower; five rows fill an A4 page.
    void cardLayoutInColumns()
    {
        const QString layout = write(QStringLiteral("kort.vmc"),
            { QStringLiteral("typcsz\twid85,6\thei54"),
                QStringLiteral("typdtx\tlft2\ttop2\twid60\thei6\t") + kFont + QStringLiteral("datNamn[DB]") });
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), dir.filePath(QStringLiteral("kort.pdf")), QString());
        QFile::remove(dir.filePath(QStringLiteral("kort.pdf")));
        QVERIFY(PrintListJob(*run, layout, OutputPdf, ListJobBegin, -1, -1, 16, 0, -1, 3, 100, 0, 0));
        const auto next = records(16);
        while (next(run->record))
            QVERIFY(PrintListJob(*run, QString(), OutputPdf, ListJobRow, -1, -1, 16, 0, -1, 3, 100, 0, 0));
        QVERIFY(PrintListJob(*run, QString(), OutputPdf, ListJobEnd, -1, -1, 16, 0, -1, 3, 100, 0, 0));
        const QString pdf = dir.filePath(QStringLiteral("kort.pdf"));
        // Without a template sheet the cards go on A4 pages, five rows each.
        const PrintTest::PdfInfo info = PrintTest::pdfInfo(pdf);
        QCOMPARE(info.pages, 2);
        QCOMPARE(info.pagePoints, QSizeF(595, 842));
        const double point = 72 / 25.4;
        int seen = 0;
        for (const PrintTest::PdfWord& word : PrintTest::pdfWords(pdf)) {
            if (!word.text.startsWith(QStringLiteral("Gäst")))
                continue;
            ++seen;
            const int i = word.text.mid(4).toInt() - 1;
            QCOMPARE(word.page, i / 15 + 1);
            const int column = i % 3;
            const int row = (i % 15) / 3;
            QVERIFY2(qAbs(word.x - (2 + column * 70) * point) < 2, qPrintable(word.text));
            QVERIFY2(word.y > (2 + row * 54) * point - 1 && word.y < (8 + row * 54) * point, qPrintable(word.text));
        }
        QCOMPARE(seen, 16);
    }

    void missingLayoutIsShownAndPrintsNothing()
    {
        const QString missing = dir.filePath(QStringLiteral("saknas.vml"));
        QString error;
        QVERIFY(!PrintListJob(*run, missing, OutputPdf, ListJobBegin, -1, -1, 1, 0, -1, -1, 100, 0, 0, &error));
        QCOMPARE(prompter.asked().last().text, QStringLiteral("Layout ") + missing + QStringLiteral(" missing."));
        QCOMPARE(prompter.asked().last().caption, QStringLiteral("Error"));
        QCOMPARE(prompter.asked().last().type & MB_ICONMASK, MB_ICONERROR);
        QVERIFY(!PrintListJob(*run, QString(), OutputPdf, ListJobRow, -1, -1, 1, 0, -1, -1, 100, 0, 0));
    }

    void cancelledPdfDialogLeavesNoDocument()
    {
        const QString layout = write(QStringLiteral("avbruten.vml"), listLayout(tableLine()));
        PdfSettings() = QString(); // no file given and nobody to ask
        QString error;
        QVERIFY(!RunListJob(*run, layout, OutputPdf, 3, 0, records(3), &error));
        QVERIFY(error.contains(QStringLiteral("PDF")));
        QVERIFY(!PrintListJob(*run, QString(), OutputPdf, ListJobRow, -1, -1, 3, 0, -1, -1, 100, 0, 0));
        QVERIFY(!PrintListJob(*run, QString(), OutputPdf, ListJobEnd, -1, -1, 3, 0, -1, -1, 100, 0, 0));
    }

    void faultyLayoutEndsTheJobCleanly()
    {
        QString line = tableLine();
        line.replace(QStringLiteral("fst0"), QStringLiteral("fstfet"));
        const QString layout = write(QStringLiteral("trasig.vml"), listLayout(line));
        const QString pdf = pdfPath(QStringLiteral("trasig.pdf"));
        QString error;
        QVERIFY(!RunListJob(*run, layout, OutputPdf, 3, 0, records(3), &error));
        QVERIFY2(error.contains(QStringLiteral("trasig.vml")), qPrintable(error));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!PrintListJob(*run, QString(), OutputPdf, ListJobRow, -1, -1, 3, 0, -1, -1, 100, 0, 0));
        // The next job runs as usual.
        const QString sound = write(QStringLiteral("hel.vml"), listLayout(tableLine()));
        QVERIFY(RunListJob(*run, sound, OutputPdf, 3, 0, records(3)));
        QVERIFY(PrintTest::pdfText(pdf).contains(name(3)));
    }

    void printerNamedPdfWritesAFile()
    {
        const QString layout = write(QStringLiteral("skrivare.vml"), listLayout(tableLine()));
        const QString pdf = pdfPath(QStringLiteral("skrivare.pdf"));
        SelectPrinterByName(QStringLiteral("PDF"));
        QVERIFY(RunListJob(*run, layout, OutputPrinter, 2, 0, records(2)));
        SelectPrinterByName(QString());
        QVERIFY(PrintTest::pdfText(pdf).contains(name(2)));
    }

    void landscapeListThroughThePrintQueue()
    {
        const QString queue = PrintQueue::connectionValue(QStringLiteral("queue"));
        if (queue.isEmpty())
            QSKIP("the print queue fixture is not running");
        QVERIFY(SelectPrinterByName(queue));
        const QString folder = PrintQueue::connectionValue(QStringLiteral("pdfdir"));
        const QStringList before = QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
        QStringList lines = listLayout(QStringLiteral("typlob\tlft10\ttop30\twid250\thei60\trhe8\trco5\tpcl0\t") + kFont,
            QStringLiteral("wid297\thei210"));
        // Beyond a portrait page's width.
        lines.append(QStringLiteral("typftx\tlft260\ttop10\twid30\thei8\t") + kFont + QStringLiteral("datHöger"));
        const QString layout = write(QStringLiteral("liggande.vml"), lines);
        QVERIFY(RunListJob(*run, layout, OutputPrinter, 7, 0, records(7)));
        QString printed;
        QElapsedTimer timer;
        timer.start();
        while (printed.isEmpty() && timer.elapsed() < 60000) {
            for (const QString& file : QDir(folder).entryList({ QStringLiteral("*.pdf") }, QDir::Files)) {
                if (!before.contains(file))
                    printed = folder + QLatin1Char('/') + file;
            }
            QThread::msleep(300);
        }
        QVERIFY2(!printed.isEmpty(), "the queue wrote no PDF");
        QThread::msleep(1500);
        const PrintTest::PdfInfo info = PrintTest::pdfInfo(printed);
        QCOMPARE(info.pages, 2);
        // The queue puts the landscape job on its portrait paper turned by a
        // quarter: the text at 260 mm across lands 260 mm down the paper.
        const QRect ink = PrintTest::inkBounds(PrintTest::rasterize(printed, 36, 1));
        QVERIFY2(ink.height() > 255 * 36 / 25.4 && ink.width() < 120 * 36 / 25.4,
            qPrintable(QStringLiteral("%1 x %2").arg(ink.width()).arg(ink.height())));
        SelectPrinterByName(QString());
    }
};

QTEST_MAIN(TestListJob)
#include "test_listjob.moc"
