/*
 * Tests sheets of labels, from the division of a page into cells to finished PDFs. A small layout
 * is written to a temporary folder, and PrintLabelSheet draws the part inside the first cell again
 * for each record it pulls from a callback, while the rest appears once per sheet. The callback
 * counts what it hands out, so the tests can tell how many records were consumed. Results are read
 * back as text, ink and decoded barcodes. The prompter, the engine folder and the preview shower
 * are set once, before the first test.
 */
#include "printtesttools.h"

#include "printing/cardjob.h"
#include "printing/engine.h"
#include "printing/labelsheetjob.h"
#include "printing/layoutreader.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include "foundation/codec.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QTest>
#include "foundation/tests/shots.h"

namespace {

// Three columns and eight rows make 24 labels a sheet, the number behind the limits in the tests
// below. The margins are 5 mm at the sides and 10 mm at top and bottom.
const QString kHeader = QStringLiteral("typcsz\twid210\thei297\tetk3\tetr8\teml5\temt10\temr5\temb10");
// Ends with a tab, so the data field can follow directly.
const QString kFont = QStringLiteral("fnmDejaVu Sans\tfsz4\tfst0\tcol0\t");

QStringList sheetLayout()
{
    return { kHeader,
        // At the label's very corner: part of every label.
        QStringLiteral("typdtx\tlft5\ttop10\twid60\thei6\t") + kFont + QStringLiteral("datNamn[DB]"),
        QStringLiteral("typftx\tlft6\ttop20\twid20\thei6\t") + kFont + QStringLiteral("dat!!special:ft\"Nr \"!kd\"EtNr\"!ft\" rad \"!kd\"Rad\"!"),
        // Outside the first cell: once per sheet.
        QStringLiteral("typftx\tlft80\ttop2\twid60\thei6\t") + kFont + QStringLiteral("dat!!special:ft\"Sida \"!kd\"Sida\"!ft\" av \"!kd\"Sidor totalt\"!") };
}

int capturedSheets = 0;
bool countPreview(QImage&, QImage*, bool, bool)
{
    // Counts the previews shown; the false it returns declines to print.
    ++capturedSheets;
    return false;
}

} // namespace

class TestLabelSheetJob : public QObject {
    Q_OBJECT

private:
    // The prompter is declared before the scope that points to it, so it is destroyed after it.
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<Prompt::Scope> scope;

    QString writeSheet()
    {
        const QString file = dir.filePath(QStringLiteral("etiketter.vme"));
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The sheet is plain Cp1252 text without a package index. The file is flushed and closed
        // when the function returns, before a caller prints it.
        out.write(Cp1252::encode(sheetLayout().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return file;
    }

    static NextLabelRecord records(int count, int* given)
    {
        *given = 0;
        // The callback keeps the pointer to the caller's counter, so that variable has to live as
        // long as the callback. The counter rises only when a record is handed out; a refused call
        // leaves it unchanged. Record 7 gets the name "Gäst 07 Åström".
        return [count, given](bool skipPhotos, PrintRecord& record) {
            Q_UNUSED(skipPhotos)
            if (*given >= count)
                return false;
            ++*given;
            SetPrintValueIn(record.values, QStringLiteral("Namn"), QStringLiteral("Gäst %1 Åström").arg(*given, 2, 10, QLatin1Char('0')));
            return true;
        };
    }

private slots:
    void initTestCase()
    {
        scope = std::make_unique<Prompt::Scope>(&prompter);
        SetEngineFolder(dir.path() + QLatin1Char('/'));
        SetCardPreviewShower(&countPreview);
    }

    void cellsAndTheFirstLabel()
    {
        LabelSheetCells cells;
        QVERIFY(LabelSheetCellsOf(LayoutLine::parse(kHeader), &cells));
        // The cell is (210 - 5 - 5) / 3 = 66.67 mm wide and (297 - 10 - 10) / 8 = 34.625 mm high,
        // compared in rounded hundredths of a millimetre.
        QCOMPARE(qRound(cells.cellWidthMm * 100), 6667);
        QCOMPARE(qRound(cells.cellHeightMm * 100), 3463);
        Layout sheet;
        Layout label;
        SplitLabelSheet(LayoutOfLines(sheetLayout()), cells, &sheet, &label);
        // The header line goes into both halves. The two lines that start inside the first cell
        // form the label; the line at 80 mm is beyond its right edge at 71.67 mm and stays on the
        // sheet.
        QCOMPARE(label, LayoutOfLines({ sheetLayout().at(0), sheetLayout().at(1), sheetLayout().at(2) }));
        QCOMPARE(sheet, LayoutOfLines({ sheetLayout().at(0), sheetLayout().at(3) }));
        // Zero columns give no cell size, so the header is refused.
        QVERIFY(!LabelSheetCellsOf(LayoutLine::parse(QStringLiteral("typcsz\twid10\thei10\tetk0\tetr2")), &cells));
        QVERIFY(!LayoutHasPhoto(label));
        QVERIFY(LayoutHasPhoto(LayoutOfLines({ QStringLiteral("typPHO\tknd34") })));
    }

    void twentyFiveRecordsOnTwoSheets()
    {
        const QString file = writeSheet();
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), dir.filePath(QStringLiteral("etiketter.pdf")), QString());
        int given = 0;
        QString error;
        // The total of 25 is passed along with the records, so the first sheet can already say "av
        // 2" before the last record has been fetched.
        QVERIFY2(PrintLabelSheet(file, OutputPdf, 0, records(25, &given), 25, 0, &error), qPrintable(error));
        QCOMPARE(given, 25);
        const QString pdf = dir.filePath(QStringLiteral("etiketter.pdf"));
        const PrintTest::PdfInfo info = PrintTest::pdfInfo(pdf);
        QCOMPARE(info.pages, 2);
        QCOMPARE(info.pagePoints, QSizeF(595, 842));
        const QString text = PrintTest::pdfText(pdf);
        for (int i = 1; i <= 25; ++i) {
            const QString name = QStringLiteral("Gäst %1 Åström").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY2(text.count(name) == 1, qPrintable(name));
        }
        QCOMPARE(text.count(QStringLiteral("Sida 1 av 2")), 1);
        QCOMPARE(text.count(QStringLiteral("Sida 2 av 2")), 1);
        QVERIFY(text.contains(QStringLiteral("Nr 1 rad 1")));
        // Labels fill the rows from left to right, so label 4 opens row 2 and label 24 closes row
        // 8. The number runs on over the sheets while the row starts again: label 25 is in row 1.
        QVERIFY(text.contains(QStringLiteral("Nr 4 rad 2")));
        QVERIFY(text.contains(QStringLiteral("Nr 24 rad 8")));
        QVERIFY(text.contains(QStringLiteral("Nr 25 rad 1")));
        // The last label sits in the first cell of the second sheet.
        const QImage second = PrintTest::rasterize(pdf, 72, 2);
        // At 72 dpi a pixel is a point. The first cell begins at about (14, 28) and ends near
        // (203, 126), so this cut holds its texts. The next one starts to the right of them and
        // below the page heading, and has to be empty.
        QVERIFY(PrintTest::inkBounds(second.copy(0, 20, 200, 90)).isValid());
        QVERIFY(!PrintTest::inkBounds(second.copy(200, 40, 395, 800)).isValid());
    }

    // A Code 128 barcode on every label: each sheet, turned into pixels,
    // decodes to exactly its own labels' numbers.
    void barcodesDecodeOnEveryLabel()
    {
        QStringList lines = sheetLayout();
        // The barcode box ends at 63 mm across and 40 mm down, inside the first cell, so it
        // belongs to every label.
        lines.append(QStringLiteral("typbam\tlft8\ttop26\twid55\thei14\tbtpCode128\tdatNr[DB]"));
        const QString file = dir.filePath(QStringLiteral("streckkoder.vme"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        // The file object stays in scope during the print, so it is closed here to get the text
        // onto disk first.
        out.close();
        const QString pdf = dir.filePath(QStringLiteral("streckkoder.pdf"));
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        int given = 0;
        const NextLabelRecord next = [&given](bool, PrintRecord& record) {
            if (given >= 25)
                return false;
            ++given;
            SetPrintValueIn(record.values, QStringLiteral("Nr"), QStringLiteral("V%1").arg(given, 4, 10, QLatin1Char('0')));
            SetPrintValueIn(record.values, QStringLiteral("Namn"), QStringLiteral("Gäst %1").arg(given));
            return true;
        };
        QString error;
        QVERIFY2(PrintLabelSheet(file, OutputPdf, 0, next, 25, 0, &error), qPrintable(error));
        QCOMPARE(PrintTest::pdfInfo(pdf).pages, 2);
        QStringList decoded;
        for (int page = 1; page <= 2; ++page) {
            QTemporaryDir pages;
            const QString png = pages.filePath(QStringLiteral("sheet.png"));
            const QImage sheet = PrintTest::rasterize(pdf, 200, page);
            QVERIFY(sheet.save(png));
            SaveShot(sheet.scaledToWidth(600, Qt::SmoothTransformation), QStringLiteral("label-sheet%1.png").arg(page));
            // With --raw zbarimg leaves out the symbology and prints the content alone. The
            // numbers are padded to four digits, so sorting as text gives their numeric order.
            QStringList found = PrintTest::run(QStringLiteral("zbarimg"), { QStringLiteral("-q"), QStringLiteral("--raw"), png })
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            found.sort();
            QStringList expected;
            // Page 1 covers labels 1 to 24 and page 2 starts at (2 - 1) * 24 + 1 = 25, where the
            // total of 25 also ends it.
            for (int i = (page - 1) * 24 + 1; i <= qMin(25, page * 24); ++i)
                expected.append(QStringLiteral("V%1").arg(i, 4, 10, QLatin1Char('0')));
            QCOMPARE(found, expected);
        }
    }

    void previewShowsOneSheet_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("asked");
        // With 40 records the preview stops after the 24 that fill one sheet; with 5 it takes them
        // all.
        QTest::newRow("more than a sheet") << 40 << 24;
        QTest::newRow("fewer") << 5 << 5;
    }

    void previewShowsOneSheet()
    {
        QFETCH(int, records);
        QFETCH(int, asked);
        capturedSheets = 0;
        int given = 0;
        // The local variable hides the method of the same name, which is why the call names the
        // class.
        QVERIFY(PrintLabelSheet(writeSheet(), OutputPreview, 0, TestLabelSheetJob::records(records, &given), 0, 0));
        // The callback is asked once more when the records run out.
        QCOMPARE(given, asked);
        QCOMPARE(capturedSheets, 1);
    }

    void continuesFromAGivenLabel()
    {
        const QString file = writeSheet();
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), dir.filePath(QStringLiteral("fortsatt.pdf")), QString());
        int given = 0;
        // The 24 is the number of labels already done, so the first record becomes label 25 on
        // sheet 2. No total is passed here, and the check below therefore ends at "av".
        QVERIFY(PrintLabelSheet(file, OutputPdf, 0, records(2, &given), 0, 24, nullptr));
        const QString text = PrintTest::pdfText(dir.filePath(QStringLiteral("fortsatt.pdf")));
        QVERIFY(text.contains(QStringLiteral("Nr 25 rad 1")));
        QVERIFY(text.contains(QStringLiteral("Sida 2 av")));
    }
};

QTEST_MAIN(TestLabelSheetJob)
#include "test_labelsheetjob.moc"
