/*
 * Checks the table of printer buttons, which keeps each setting as one string with a tab-ended
 * field per button. Buttons are copied out and in as records, deleted, and turned into the texts,
 * widths and icons of the list; at the end, printing is tried where it must fail. The tests that
 * need a table build it anew with threeButtons(), so none depends on what another has changed.
 */
#include "printing/printerbuttons.h"

#include "foundation/records.h"

#include <QTest>

namespace {

// Three buttons, the second with everything a button can carry.
PrinterButtonSettings threeButtons()
{
    // Field n of every string belongs to button n, so each string needs exactly three tabs, even
    // where a button has no value. One tab too few would shift the settings of the buttons after
    // it.
    PrinterButtonSettings t;
    t.Name = QStringLiteral("&Kort\tKopia && &Arkiv\tLista\t");
    t.Printer = QStringLiteral("ZZTestPDF\t\\\\srv\\kort\tHTTP@proxy:8080\t");
    t.FixedLayout = QStringLiteral("Besök\tGäst\t\t");
    t.OffsetLeft = QStringLiteral("0\t1,5\t0\t");
    t.OffsetTop = QStringLiteral("0\t-2\t0\t");
    t.Orientation = QStringLiteral("0\t2\t1\t");
    t.Status = QStringLiteral("1\t0\t0\t");
    t.MultiPage = QStringLiteral("\tArk\t\t");
    t.CopyPrinter = QStringLiteral("\tPrinter=PDFKort\u00FFLayout=Kopia\u00FF\t\t");
    t.Mifare = QStringLiteral("\tType=Desfire\u00FFActive=1\u00FF\t\t");
    t.MagEncode = QStringLiteral("\tType=Fargo\u00FFStart1=[semi]\u00FF\t\t");
    t.PrePrintImages = QStringLiteral("0\t1\t0\t");
    return t;
}

} // namespace

class TestPrinterButtons : public QObject {
    Q_OBJECT

private slots:
    void recordOfAButton()
    {
        const PrinterButtonSettings table = threeButtons();
        QCOMPARE(table.count(), 3);
        const QString record = PrinterButtonRecord(table, 0);
        // Settings that are empty for the button are left out, such as MultiPage and CopyPrinter
        // here, while a "0" counts as a value and is kept.
        QCOMPARE(record, QStringLiteral("Name=&Kort\tPrinter=ZZTestPDF\tFixedLayout=Besök\tOffsetLeft=0\tOffsetTop=0\t"
                                        "Orientation=0\tStatus=1\tPrePrintImages=0\t"));
        PrinterButtonSettings copy = table;
        // Writing a button's own record back must change nothing, and the unknown key must be
        // dropped without disturbing the table.
        SetPrinterButtonRecord(copy, 1, PrinterButtonRecord(table, 1) + QStringLiteral("Unknown=x\t"));
        QCOMPARE(copy, table);
    }

    void deletingKeepsTheOthersWhole()
    {
        PrinterButtonSettings table = threeButtons();
        const QString first = PrinterButtonRecord(table, 0);
        const QString third = PrinterButtonRecord(table, 2);
        // The field has to go from every string at once. The third button then moves to index 1
        // with all its settings intact.
        DeletePrinterButton(table, 1);
        QCOMPARE(table.count(), 2);
        QCOMPARE(PrinterButtonRecord(table, 0), first);
        QCOMPARE(PrinterButtonRecord(table, 1), third);
        // Index 0 twice, because the remaining button moves down after the first deletion. An
        // emptied table must hold empty strings and no leftover tabs.
        DeletePrinterButton(table, 0);
        DeletePrinterButton(table, 0);
        QCOMPARE(table.count(), 0);
        QCOMPARE(table.Printer, QString());
    }

    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accelerator") << "&Kort" << "Kort";
        // A doubled ampersand stands for one that is shown, and a single one only marks the
        // shortcut letter, so the first stays as "&" and the second disappears.
        QTest::newRow("doubled and single") << "Kopia && &Arkiv" << "Kopia & Arkiv";
        QTest::newRow("trailing") << "Slut&" << "Slut";
    }

    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(StripAccelerators(name), shown);
    }

    void rowsOfTheList()
    {
        const PrinterButtonSettings table = threeButtons();
        QCOMPARE(PrinterButtonRow(table, 1),
            QStringList({ "Kopia & Arkiv", "\\\\srv\\kort", "1,5", "-2", "Liggande", "Gäst", "Nej", "PDFKort", "Ark", "Desfire" }));
        // Orientation 1 is left blank in the list, although OrientationCaption has a text for it.
        // The printer column shows a caption in place of the HTTP address.
        QCOMPARE(PrinterButtonRow(table, 2),
            QStringList({ "Lista", "Skicka till Brennika", "0", "0", "", "", "Nej", "", "", "" }));
        QCOMPARE(PrinterButtonRow(table, 0).at(6), QStringLiteral("Ja"));
        PrinterButtonParts parts;
        // A column that is switched off keeps its place with width 0, so column numbers stay the
        // same. Turning on status and multi only changes columns 6 and 8, from 0 to 45 and 40.
        QCOMPARE(PrinterButtonColumnWidths(parts), QList<int>({ 80, 120, 60, 60, 65, 70, 0, 0, 0, 0 }));
        parts.multi = true;
        parts.status = true;
        QCOMPARE(PrinterButtonColumnWidths(parts), QList<int>({ 80, 120, 60, 60, 65, 70, 45, 0, 40, 0 }));
        QCOMPARE(PrinterButtonIcon(table, 1, parts), 1);
        parts.multi = false;
        QCOMPARE(PrinterButtonIcon(table, 2, parts), 4);
        // No print service in this test: a named printer is missing.
        QVERIFY(PrinterButtonPrinterMissing(table, 0));
        // The missing printer gives the first button icon 5. The third has an HTTP address in its
        // printer field and is not counted as missing.
        QCOMPARE(PrinterButtonIcon(table, 0, parts), 5);
        QVERIFY(!PrinterButtonPrinterMissing(table, 2));
    }

    void orientationCaptions()
    {
        QCOMPARE(OrientationCaption(QStringLiteral("1")), QStringLiteral("Stående"));
        QCOMPARE(OrientationCaption(QStringLiteral("2")), QStringLiteral("Liggande"));
        QCOMPARE(OrientationCaption(QStringLiteral("x")), QStringLiteral("Skrivare"));
    }

    void subRecords()
    {
        // Fields count from 0, so this is the second button's copy printer. Unpacking makes it a
        // record GetRecordValue can read, and packing it again must give back the same string.
        const QString packed = TabField(1, threeButtons().CopyPrinter);
        QCOMPARE(GetRecordValue(QStringLiteral("Layout"), UnpackSubRecord(packed)), QStringLiteral("Kopia"));
        QCOMPARE(PackSubRecord(UnpackSubRecord(packed)), packed);
    }

    void printingThroughAButtonThatCannot()
    {
        const PrinterButtonSettings table = threeButtons();
        ButtonPrintResult result = PrintWithPrinterButton(table, 2, QStringLiteral("x"), QString(), QString());
        QVERIFY(!result.ok);
        QVERIFY(result.error.contains(QStringLiteral("finns inte i denna version")));
        // The table has three buttons, so index 7 must be answered with an error text and not be
        // used to look up fields.
        result = PrintWithPrinterButton(table, 7, QStringLiteral("x"), QString(), QString());
        QCOMPARE(result.error, QStringLiteral("Skrivarknappen finns inte"));
    }
};

QTEST_MAIN(TestPrinterButtons)
#include "test_printerbuttons.moc"
