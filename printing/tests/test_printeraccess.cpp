// Runs against the private print queue of the test fixture (CUPS_SERVER).
#include "printing/engine.h"
#include "printing/printeraccess.h"
#include "printing/printout.h"

#include "foundation/prompt.h"

#include <QImage>

#include <QPrinter>
#include <QTest>

// The tests share the one engine printer, and a selection stays in force until the next. A test
// that needs a certain printer therefore selects it itself.
class TestPrinterAccess : public QObject {
    Q_OBJECT

private slots:
    void theQueueIsListed()
    {
        QVERIFY2(GetPrinterNames().contains(QStringLiteral("ZZTestPDF")), qPrintable(GetPrinterNames().join(',')));
    }

    void selectByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        // The recorded name is what was asked for, in the printer's own spelling when it was
        // found. The current name is the printer actually in use, so the two can differ.
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("current");
        QTest::newRow("own spelling") << "ZZTestPDF" << true << "ZZTestPDF" << "ZZTestPDF";
        QTest::newRow("other case") << "zztestpdf" << true << "ZZTestPDF" << "ZZTestPDF";
        // Relies on the rows above having selected ZZTestPDF. The call returns false and records
        // the unknown name, yet the engine printer stays as it was.
        QTest::newRow("unknown keeps the current") << "Kortskrivare" << false << "Kortskrivare" << "ZZTestPDF";
        // An empty name counts as found and is recorded as empty, while the current printer
        // becomes the default one.
        QTest::newRow("empty is the default") << "" << true << "" << "ZZTestPDF";
    }

    void selectByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QCOMPARE(SelectPrinterByName(name), found);
        QFETCH(QString, recorded);
        QCOMPARE(SelectedPrinterName(), recorded);
        QFETCH(QString, current);
        QCOMPARE(CurrentPrinterName(), current);
        QCOMPARE(EnginePrinter().printerName(), current);
    }

    void resetTakesTheDriversDefaults()
    {
        QVERIFY(SelectPrinterByName(QStringLiteral("ZZTestPDF")));
        // Moves the printer away from its default first, so that the return to Portrait proves the
        // reset. The printer itself must stay selected.
        EnginePrinter().setPageOrientation(QPageLayout::Landscape);
        ResetPrinterDevMode();
        QCOMPARE(EnginePrinter().pageLayout().orientation(), QPageLayout::Portrait);
        QCOMPARE(EnginePrinter().printerName(), QStringLiteral("ZZTestPDF"));
    }

    void bitmapTransferByDevice()
    {
        QVERIFY(SelectPrinterByName(QStringLiteral("ZZTestPDF")));
        QVERIFY(UseDibTransferOn(&EnginePrinter()));
        QVERIFY(SelectPrinterByName(QStringLiteral("PDFKort")));
        QVERIFY(!UseDibTransferOn(&EnginePrinter()));
        // A monochrome image is enough by its format alone, with no resolution set.
        QImage mono(10, 10, QImage::Format_Mono);
        QVERIFY(UseDibTransferOn(&mono));
        QImage fine(10, 10, QImage::Format_RGB32);
        // QImage counts dots per metre: 600 dpi divided by 0.0254 is about 23622. The resolution
        // is the only difference from the screen image below, and it turns the answer from false
        // to true.
        fine.setDotsPerMeterX(qRound(600 / 0.0254));
        fine.setDotsPerMeterY(qRound(600 / 0.0254));
        QVERIFY(UseDibTransferOn(&fine));
        QImage screen(10, 10, QImage::Format_RGB32);
        QVERIFY(!UseDibTransferOn(&screen));
        QVERIFY(!UseDibTransferOn(nullptr));
    }

    void printerInformation()
    {
        ScriptedPrompter prompter;
        Prompt::Scope scope(&prompter);
        // The result is false here and for the unknown printer further down, so it does not tell
        // whether the name was found. The description is read from the prompter instead.
        QVERIFY(!ShowPrinterInfo(QStringLiteral("zztestpdf")));
        QCOMPARE(prompter.asked().size(), 1);
        const QStringList lines = prompter.asked().first().text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines.at(0), QStringLiteral("ZZTestPDF"));
        QCOMPARE(lines.at(2), QStringLiteral("Upplösning X:   \t1200 dpi"));
        QCOMPARE(lines.at(7), QStringLiteral("Rasterskrivare: \t1"));
        // The queue's default paper: A4 or Letter.
        QVERIFY(lines.at(9).startsWith(QStringLiteral("Pappersbredd:  \t")) && lines.at(9).endsWith(QStringLiteral(" mm")));
        const double width = lines.at(9).section('\t', 1).section(' ', 0, 0).replace(',', '.').toDouble();
        QVERIFY2(width > 209 && width < 216.5, qPrintable(lines.at(9)));
        QVERIFY(lines.at(9).contains(QLatin1Char(',')));
        QVERIFY(lines.at(14).startsWith(QStringLiteral("Skrivbar höjd:  \t")));
        // An unknown printer describes the current one.
        QVERIFY(!ShowPrinterInfo(QStringLiteral("Saknas")));
        // In a full run the test before this one leaves PDFKort selected, so finding ZZTestPDF
        // here also shows that the first ShowPrinterInfo call changed the current printer.
        QVERIFY(prompter.asked().last().text.startsWith(QStringLiteral("ZZTestPDF\r\n")));
    }

    void networkNamesAndManufacturer()
    {
        QVERIFY(IsNetworkPrinter(QStringLiteral("\\\\server\\kort")));
        QVERIFY(!IsNetworkPrinter(QStringLiteral("Kortskrivare")));
        // Only the two leading backslashes become commas. The next check has a second pair further
        // in, which must be left alone.
        QCOMPARE(PrinterRegistryName(QStringLiteral("\\\\srv\\p")), QStringLiteral(",,srv\\p"));
        QCOMPARE(PrinterRegistryName(QStringLiteral("\\\\srv\\\\p")), QStringLiteral(",,srv\\\\p"));
        QCOMPARE(PrinterManufacturer(QStringLiteral("ZZTestPDF")), QStringLiteral("Generic"));
        QCOMPARE(PrinterManufacturer(QStringLiteral("Saknas")), QString());
        QVERIFY(IsPrinterOutput(OutputPrinter));
        QVERIFY(!IsPrinterOutput(OutputPdf));
    }
};

QTEST_MAIN(TestPrinterAccess)
#include "test_printeraccess.moc"
