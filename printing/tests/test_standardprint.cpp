// The layouts a new installation starts with, printed through the engine as
// the desk and the statistics print them: every text with its Swedish
// letters in the PDF, the badge's barcode read back by a scanner, the
// statistics' charts where their pictures are named.
#include "printtesttools.h"

#include "printing/badgeprint.h"
#include "printing/cardjob.h"
#include "printing/engine.h"
#include "printing/labelsheetjob.h"
#include "printing/layoutreader.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include "foundation/prompt.h"
#include "foundation/records.h"
#include "layout/standardlayouts.h"

#include <QPainter>
#include <QTest>

namespace {

// Folds the pairs into one record string: each SetRecordValue call takes the string so far and
// returns it with one more value set. The literals are UTF-8, so both key and value go through
// fromUtf8 to keep the Swedish letters.
QString visitRecord()
{
    QString r;
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>> {
             { "Förnamn", "Åsa" }, { "Efternamn", "Öberg-Ärlig" }, { "Företag", "Kärnkraft & Söner AB" },
             { "Mottagare", "Vera Vikström" }, { "Dagens datum", "2026-12-21" }, { "ID", "004711" },
             { "Periodnamn", "Året 2026" }, { "From", "2026-01-01" }, { "Tom", "2026-12-31" } })
        r = SetRecordValue(QString::fromUtf8(key), QString::fromUtf8(value), r);
    return r;
}

} // namespace

// One temporary folder holds the layouts, the chart pictures and the PDFs, and is also the
// engine's folder. The pictures are made once in initTestCase. Qt Test calls init before each test
// function and each data row, so no row sees what an earlier one left in card_ or in the prompter.
class TestStandardPrint : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Must stay declared before scope_, which is given its address: members are destroyed in
    // reverse order, so the scope ends while the prompter still exists.
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    // The visit every card shows.
    CardPrintJob card_;

    QString path(const QString& name) const { return dir_.filePath(name); }

    // Writes the built-in layout to the test folder under its own name and returns the path to
    // print from. The name must be one that FindStandardLayout knows, since its result is
    // dereferenced at once. The file closes when out goes out of scope, so the bytes are written
    // before the caller prints.
    QString install(const QString& name)
    {
        const QString file = path(name);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(StandardLayoutBytes(*FindStandardLayout(name)));
        return file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        scope_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetEngineFolder(dir_.path() + QLatin1Char('/'));
        // A chart as the statistics save it, one colour for each.
        int hue = 0;
        // The hue rises by 60 for each picture, from 0 for diaGram over 60, 120 and 180 to 240 for
        // diaTime. cardKinds looks for the colours by these numbers, so a change of order or step
        // here must be made there too.
        for (const char* chart : { "diaGram", "diaMonth", "diaDay", "diaWeek", "diaTime" }) {
            QImage image(400, 200, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(hue, 255, 200));
            hue += 60;
            QVERIFY(image.save(path(QLatin1String(chart) + QStringLiteral(".png"))));
        }
    }

    void init()
    {
        prompter_.clear();
        card_ = CardPrintJob();
        QStringList& values = card_.record.values;
        values = PrintValuesFromRecord(visitRecord());
        // The chart values hold the paths of the pictures, not the pictures themselves. Value and
        // file names do not match word for word: Diagram År takes diaMonth, and Diagram Dag takes
        // diaTime.
        SetPrintValueIn(values, QStringLiteral("Diagram"), path(QStringLiteral("diaGram.png")));
        SetPrintValueIn(values, QStringLiteral("Diagram År"), path(QStringLiteral("diaMonth.png")));
        SetPrintValueIn(values, QStringLiteral("Diagram Månad"), path(QStringLiteral("diaDay.png")));
        SetPrintValueIn(values, QStringLiteral("Diagram Vecka"), path(QStringLiteral("diaWeek.png")));
        SetPrintValueIn(values, QStringLiteral("Diagram Dag"), path(QStringLiteral("diaTime.png")));
    }

    // Card, back, page and statistics layouts through the card job; the
    // words each must show; pictures: how many charts the page holds.
    void cardKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("charts");
        // The first column is both the standard layout's name and the name of the file that
        // install writes.
        QTest::newRow("default badge") << "standard.vmb"
                                       << QStringList { "BESÖKARE", "Åsa", "Öberg-Ärlig", "Kärnkraft & Söner AB",
                                              "Besöker", "Vera Vikström", "2026-12-21", "004711" }
                                       << 0;
        QTest::newRow("one chart") << "Statistik Ett Diagram.vmb"
                                   << QStringList { "Besöksstatistik", "Året 2026", "2026-01-01 – 2026-12-31" } << 1;
        QTest::newRow("all charts") << "Statistik.vmb"
                                    << QStringList { "Besöksstatistik", "Per månad", "Per dag", "Per veckodag", "Per timme" }
                                    << 4;
        QTest::newRow("card template") << "Besökskort.vmb" << QStringList { "BESÖKARE", "Åsa", "Öberg-Ärlig" } << 0;
        // A phrase of several words has to come out of the PDF's text unbroken, as it is looked up
        // with contains.
        QTest::newRow("back template") << "Baksida.vmc" << QStringList { "Bär kortet synligt", "Lämna tillbaka" } << 0;
        QTest::newRow("page template") << "Blankettmall A4.vmm" << QStringList { "Välkommen" } << 0;
    }
    void cardKinds()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, words);
        QFETCH(int, charts);
        const QString layout = install(name);
        const QString pdf = path(name + QStringLiteral(".pdf"));
        // The settings are built from an empty string and replace the old ones whole, so the file
        // name of an earlier row cannot linger.
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        QString error;
        QVERIFY2(PrintCardJob(card_, layout, OutputPdf, 0, 100, 0, 0, false, &error), qPrintable(error));
        QVERIFY2(card_.problems.isEmpty(), qPrintable(card_.problems.join(u'\n')));
        // A print that had to ask the user something fails the row, even when the job itself
        // reported success.
        QVERIFY(prompter_.asked().isEmpty());
        const QString text = PrintTest::pdfText(pdf);
        for (const QString& word : words)
            QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" missing in:\n") + text));
        const QImage page = PrintTest::rasterize(pdf, 150);
        QVERIFY(!page.isNull());
        // With ZZ_SHOTS naming a folder, the page is also saved there to be looked at. The result
        // of the save is not tested, so it cannot fail the row.
        if (!qEnvironmentVariableIsEmpty("ZZ_SHOTS"))
            page.save(QDir(qEnvironmentVariable("ZZ_SHOTS")).filePath(name + QStringLiteral(".png")));
        // Each chart's own colour is on the page, filling a good part of its box.
        int hue = charts == 1 ? 0 : 60;
        // A single chart is diaGram with hue 0. Four charts are the other pictures, so the search
        // starts at 60 and goes on to 240.
        for (int i = 0; i < charts; ++i, hue += 60) {
            const QColor colour = QColor::fromHsv(hue, 255, 200);
            qint64 pixels = 0;
            for (int y = 0; y < page.height(); ++y) {
                for (int x = 0; x < page.width(); ++x) {
                    const QColor p = page.pixelColor(x, y);
                    // Adds one for a pixel within 23 steps of the colour in red, green and blue.
                    // The chart colours differ from each other by 200 in at least one channel, so
                    // the slack for scaling and smoothing cannot take one chart for another.
                    pixels += qAbs(p.red() - colour.red()) < 24 && qAbs(p.green() - colour.green()) < 24
                        && qAbs(p.blue() - colour.blue()) < 24;
                }
            }
            // A single chart must cover more than a quarter of the page, each of four more than a
            // twentieth: on a page of 1,000,000 pixels, 250,000 and 50,000. The message gives the
            // chart's place in the hue order, counted from 0.
            QVERIFY2(pixels > page.width() * page.height() / (charts == 1 ? 4 : 20), qPrintable(QString::number(i)));
        }
    }

    // The badge's barcode carries the visit's number back to a scanner.
    void badgeBarcodeReads()
    {
        const QString pdf = path(QStringLiteral("badge.pdf"));
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        QString error;
        QVERIFY2(PrintCardJob(card_, install(QStringLiteral("standard.vmb")), OutputPdf, 0, 100, 0, 0, false, &error),
            qPrintable(error));
        const QString png = path(QStringLiteral("badge.png"));
        // Drawn at 300 rather than the 150 of cardKinds, to give the scanner more pixels for each
        // bar.
        QVERIFY(PrintTest::rasterize(pdf, 300).save(png));
        bool ok = false;
        // The zbarimg program has to be installed where the test runs. It prints one line for each
        // symbol, with the kind of code before the data.
        const QString symbols = PrintTest::run(QStringLiteral("zbarimg"), { QStringLiteral("-q"), png }, &ok);
        QVERIFY(ok);
        // The whole output is compared, so a second symbol on the badge would fail as well, and so
        // would a number that had lost its leading zeros.
        QCOMPARE(symbols.trimmed(), QStringLiteral("CODE-128:004711"));
    }

    // The label sheet: three across, eight down, each label a visitor.
    void labelSheetTemplate()
    {
        const QString pdf = path(QStringLiteral("etiketter.pdf"));
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        int given = 0;
        // Hands out one visitor for each call and returns false once 24 are given. The count goes
        // up before the name is made, so the names run from Åsa 1 to Åsa 24.
        const auto next = [&given](bool, PrintRecord& record) {
            if (given >= 24)
                return false;
            ++given;
            SetPrintValueIn(record.values, QStringLiteral("Förnamn"), QStringLiteral("Åsa %1").arg(given));
            SetPrintValueIn(record.values, QStringLiteral("Efternamn"), QStringLiteral("Öberg"));
            return true;
        };
        QString error;
        QVERIFY2(PrintLabelSheet(install(QStringLiteral("Etiketter 3x8.vme")), OutputPdf, 0, next, 24, 0, &error),
            qPrintable(error));
        // Three by eight is 24, so the visitors must fill exactly one sheet; a second page would
        // mean that the grid holds fewer.
        QCOMPARE(PrintTest::pdfInfo(pdf).pages, 1);
        const QString text = PrintTest::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Åsa 1")) && text.contains(QStringLiteral("Åsa 24")), qPrintable(text));
        // The surname is the same for all, so its count shows that no label is left out or printed
        // twice.
        QCOMPARE(text.count(QStringLiteral("Öberg")), 24);
    }
};

QTEST_MAIN(TestStandardPrint)
#include "test_standardprint.moc"
