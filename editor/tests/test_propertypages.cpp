// Each row is a change on a page and the record it leaves: the report of
// what the designer writes into an object's record.
#include "editor/propertypages.h"

#include <QTest>

namespace {

// A record is a row of tab-separated entries, each a three-letter key followed directly by its
// value, with a decimal comma in the numbers. Here fsp11 is the size in points and fsz3,67 is the
// same size divided by three, so a change of size has to rewrite both.
const QString kText = QStringLiteral("typftx\tlft10,00\ttop5,00\twid30,00\thei6,00\tang0\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\tdatHej");
const QString kShape = QStringLiteral("typshp\tlft1,00\ttop1,00\twid20,00\thei10,00\tbcl16777215\tpcl0\tpsz0,25\tknd0");
const QString kCard = QStringLiteral("typcrd\tlft0,00\ttop0,00\twid85,60\thei54,00\ttpeb");
// The dat entry is a composed value that refers to the field id. The chk2 entry means check on
// with the second check type, which gives the rows that switch the check off or change its type
// something to alter.
const QString kBarcode = QStringLiteral("typbam\tlft1,00\ttop1,00\twid30,00\thei10,00\tbtpCode128\tang0\ttdt123\tchk2\tdat!!special:kd\"id\"!");
const QString kField = QStringLiteral("typdfl\tlft1,00\ttop1,00\twid30,00\tbcl-2147483643\tfnmArial\tfsz2,67\tfst0\tcol0\tdatNamn[DB]");

// Parses anew on each call, so a test can change its record without touching the constants or the
// next row.
LayoutLine line(const QString& text)
{
    return LayoutLine::parse(text);
}

} // namespace

// The tests go both ways: the Apply functions turn one change into record entries, and the StateOf
// functions turn one or more records into what a page shows. A new entry needs a test in each
// direction, since a record that is written correctly can still be read back wrongly.
class TestPropertyPages : public QObject {
    Q_OBJECT

private slots:
    // A page above 0 needs a current object and kinds that agree: {107, 107} with current 107
    // gives page 1, but {107, 106} gives 0. Page 0 also answers for an empty selection and for a
    // kind without a page, such as 103.
    void pageOfTheSelection_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("current"); // 0: none
        QTest::addColumn<int>("page");
        QTest::newRow("nothing") << QList<int> {} << 0 << 0;
        QTest::newRow("two texts") << QList<int> { 107, 107 } << 107 << 1;
        QTest::newRow("text and shape") << QList<int> { 107, 106 } << 107 << 0;
        QTest::newRow("no current object") << QList<int> { 106 } << 0 << 0;
        QTest::newRow("shape") << QList<int> { 106 } << 106 << 3;
        QTest::newRow("card place") << QList<int> { 121 } << 121 << 4;
        QTest::newRow("barcode") << QList<int> { 113 } << 113 << 5;
        QTest::newRow("interface field") << QList<int> { 131 } << 131 << 7;
        QTest::newRow("photo") << QList<int> { 105, 105 } << 105 << 8;
        // Kinds 105 and 104 share page 8, so a page number cannot be turned back into one kind.
        QTest::newRow("fixed picture") << QList<int> { 104 } << 104 << 8;
        QTest::newRow("2 of 5 has no page") << QList<int> { 103 } << 103 << 0;
    }
    void pageOfTheSelection()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(int, current);
        QList<ObjectKind> selection;
        for (int kind : kinds)
            selection.append(ObjectKind(kind));
        // The int column has no empty state, so 0 stands in for it and must become nullopt here;
        // otherwise ObjectKind(0) would be passed on as if an object were current.
        const std::optional<ObjectKind> cur = current ? std::optional<ObjectKind>(ObjectKind(current)) : std::nullopt;
        // QTEST compares with the named column of the current row and needs the same type on both
        // sides, hence the cast to int.
        QTEST(int(PropertyPageFor(selection, cur)), "page");
    }

    void textChangesWriteTheRecord_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("record");
        const QString head = QStringLiteral("typftx\tlft10,00\ttop5,00\twid30,00\thei6,00\tang0\t");
        QTest::newRow("font name") << int(TextControl::FontName) << "Verdana"
                                   << head + "fnmVerdana\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\tdatHej";
        // The typed text is kept in fsp, while fsz is worked out from whole points: 10,5 rounds to
        // 10, and 10 / 3 gives 3,33. Without the rounding it would be 3,50.
        QTest::newRow("size with a comma stays as typed") << int(TextControl::FontSize) << "10,5"
                                                          << head + "fnmArial\tfsz3,33\tfsp10,5\tfst0\tcol0\tfxs0\tdatHej";
        QTest::newRow("bold") << int(TextControl::Bold) << "1" << head + "fnmArial\tfsz3,67\tfsp11\tfst1\tcol0\tfxs0\tdatHej";
        // Bold and italic share the entry fst, with 1 for bold and 2 for italic.
        QTest::newRow("italic") << int(TextControl::Italic) << "1" << head + "fnmArial\tfsz3,67\tfsp11\tfst2\tcol0\tfxs0\tdatHej";
        // The start record has no ali entry, so one is added. It has to land before dat, which
        // stays last.
        QTest::newRow("centred") << int(TextControl::AlignCenter) << ""
                                 << head + "fnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\talicenter\tdatHej";
        QTest::newRow("right") << int(TextControl::AlignRight) << ""
                               << head + "fnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\taliright\tdatHej";
        // Red is the lowest byte of a colour number, so pure red is 255.
        QTest::newRow("colour red") << int(TextControl::Colour) << "255" << head + "fnmArial\tfsz3,67\tfsp11\tfst0\tcol255\tfxs0\tdatHej";
        QTest::newRow("spacing") << int(TextControl::ExtraSpace) << "-5" << head + "fnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs-5\tdatHej";
        // Spacing that is no number counts as 0. The start record already has fxs0, so its text
        // comes out unchanged.
        QTest::newRow("spacing no number") << int(TextControl::ExtraSpace) << "x" << head + "fnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\tdatHej";
        // Braces mark a field. The text is split into a fixed piece, ft"Hej ", and a field piece,
        // kd"namn", and the shown name Namn becomes the stored name namn through the field list
        // passed in the test.
        QTest::newRow("text with a field") << int(TextControl::Text) << "Hej {Namn[DB]}"
                                           << head + "fnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\tdat!!special:ft\"Hej \"!kd\"namn\"!";
        // A text that is one field and nothing else changes the kind of the object: typftx becomes
        // typdtx, and dat holds plain namn[DB] instead of a composed value. The other entries keep
        // their values and order, so a caller that remembers the kind must read it again after a
        // text change.
        QTest::newRow("one field becomes a data text") << int(TextControl::Text) << "{Namn[DB]}"
                                                       << QStringLiteral("typdtx\tlft10,00\ttop5,00\twid30,00\thei6,00\tang0\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\tdatnamn[DB]");
    }
    void textChangesWriteTheRecord()
    {
        QFETCH(int, control);
        QFETCH(QString, value);
        TextChange change;
        change.control = TextControl(control);
        change.text = value;
        // One column fills all members of the change: "1" sets on and is also colour 1, and text
        // that is no number gives colour 0. The expected records show that a control ignores the
        // members that do not concern it, as bold leaves col0 alone.
        change.on = value == QLatin1String("1");
        change.colour = value.toInt();
        LayoutLine record = line(kText);
        ApplyTextChange(&record, change, DataFieldList({ QStringLiteral("Namn=namn") }));
        QTEST(record.text(), "record");
    }

    void mixedTextsShowMixedButtons()
    {
        LayoutLine bold = line(kText);
        bold.set(QStringLiteral("fst"), QStringLiteral("1"));
        const TextPageState state = TextPageStateOf({ line(kText), bold }, DataFieldList());
        QVERIFY(!state.single);
        // fst is 0 in one record and 1 in the other, so bold is Mixed, while italic is clear in
        // both. Neither record has an ali entry, and a missing one counts as left. A value that
        // both share, such as size 11, is still shown.
        QCOMPARE(state.bold, TriState::Mixed);
        QCOMPARE(state.italic, TriState::Off);
        QCOMPARE(state.alignLeft, TriState::On);
        QCOMPARE(state.fontSize, QStringLiteral("11"));
        const TextPageState one = TextPageStateOf({ bold }, DataFieldList());
        QVERIFY(one.single);
        QCOMPARE(one.bold, TriState::On);
        QCOMPARE(one.text, QStringLiteral("Hej"));
        // The stepper also takes text that is no number as 0, so "x" plus 1 gives 1.
        QCOMPARE(StepExtraSpace(QStringLiteral("x"), 1), QStringLiteral("1"));
        QCOMPARE(StepExtraSpace(QStringLiteral("4"), -1), QStringLiteral("3"));
        // Halves go to the even number, 10,5 to 10 and 11.5 to 12, and both comma and point are
        // accepted. Rounding halves up would give 11 for the first and with it another fsz.
        QCOMPARE(FontPointsOf(QStringLiteral("10,5")), 10);
        QCOMPARE(FontPointsOf(QStringLiteral("11.5")), 12);
    }

    void notPrintMarks()
    {
        LayoutLine hidden = line(kText);
        hidden.set(QStringLiteral("prn"), QStringLiteral("0"));
        // An object prints unless its record has prn0, so the mark is the reverse of the entry and
        // a record without prn reads Off.
        QCOMPARE(CommonMarksOf({ hidden }).notPrint, TriState::On);
        QCOMPARE(CommonMarksOf({ hidden, line(kText) }).notPrint, TriState::Mixed);
        QCOMPARE(CommonMarksOf({ line(kText) }).notPrint, TriState::Off);
    }

    void shapeChanges_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("record");
        const QString head = QStringLiteral("typshp\tlft1,00\ttop1,00\twid20,00\thei10,00\t");
        QTest::newRow("line width") << int(ShapeControl::LineWidth) << "0,5" << 0 << head + "bcl16777215\tpcl0\tpsz0,5\tknd0";
        // A width that is no number replaces the old 0,25 with 0; it does not leave the entry as
        // it was.
        QTest::newRow("line width no number") << int(ShapeControl::LineWidth) << "tjock" << 0 << head + "bcl16777215\tpcl0\tpsz0\tknd0";
        QTest::newRow("ellipse") << int(ShapeControl::Figure) << "" << 4 << head + "bcl16777215\tpcl0\tpsz0,25\tknd4";
        QTest::newRow("falling diagonal") << int(ShapeControl::Figure) << "" << 3 << head + "bcl16777215\tpcl0\tpsz0,25\tknd3";
        // kNoColour is written as -1, outside the range 0 to 16777215, so an object without a pen
        // stays distinct from one with a black pen, which is 0.
        QTest::newRow("no pen") << int(ShapeControl::PenColour) << "" << kNoColour << head + "bcl16777215\tpcl-1\tpsz0,25\tknd0";
        QTest::newRow("red fill") << int(ShapeControl::FillColour) << "" << StandardColourValue(9) << head + "bcl255\tpcl0\tpsz0,25\tknd0";
    }
    void shapeChanges()
    {
        QFETCH(int, control);
        QFETCH(QString, text);
        QFETCH(int, value);
        LayoutLine record = line(kShape);
        ApplyShapeChange(&record, { ShapeControl(control), text, value });
        QTEST(record.text(), "record");
    }

    void shapeHelpers()
    {
        // A millimetre is 4 pixels at 100 %, so 0,1 mm comes to 0,4 and is raised to 1, or the
        // line would vanish. Width 0 stays 0, and 0,5 mm at 200 % gives 0,5 * 4 * 2 = 4.
        QCOMPARE(PenPixels(QStringLiteral("0,1"), 100), 1);
        QCOMPARE(PenPixels(QStringLiteral("0"), 100), 0);
        QCOMPARE(PenPixels(QStringLiteral("0,5"), 200), 4);
        QCOMPARE(StepLineWidth(QStringLiteral("0,25"), true), QStringLiteral("0,30"));
        // The step is 0,05. A step down that would pass below zero is refused and not cut to zero,
        // so 0,03 stays, while 0,05 reaches 0,00.
        QCOMPARE(StepLineWidth(QStringLiteral("0,03"), false), QStringLiteral("0,03"));
        QCOMPARE(StepLineWidth(QStringLiteral("0,05"), false), QStringLiteral("0,00"));
        LayoutLine ellipse = line(kShape);
        ellipse.set(QStringLiteral("knd"), QStringLiteral("4"));
        const ShapePageState state = ShapePageStateOf({ line(kShape), ellipse });
        // When figures differ, the first record gives the main figure and the differing one is
        // listed beside it.
        QCOMPARE(state.figure, 0);
        QCOMPARE(state.mixedFigures, QList<int> { 4 });
        QCOMPARE(state.fill, StandardColourValue(15));
    }

    void cardObjectChanges()
    {
        const CardObjectPageState state = CardObjectPageStateOf({ line(kCard) });
        // The record holds no size index; it is found from wid and hei, and 85,60 x 54,00 is item
        // 3.
        QCOMPARE(state.sizeIndex, 3);
        QCOMPARE(state.back, TriState::On);
        LayoutLine record = line(kCard);
        ApplyCardObjectChange(&record, CardControl::Front, 0);
        // Choosing the front takes two steps, dropping tpeb and writing bak0. The start record has
        // no bak entry and still reads as the back.
        QCOMPARE(record.text(), QStringLiteral("typcrd\tlft0,00\ttop0,00\twid85,60\thei54,00\tbak0\t"));
        QCOMPARE(CardObjectPageStateOf({ record }).back, TriState::Off);
        ApplyCardObjectChange(&record, CardControl::Size, 0);
        ApplyCardObjectChange(&record, CardControl::Angle, 270);
        QCOMPARE(record.text(), QStringLiteral("typcrd\tlft0,00\ttop0,00\twid100,00\thei82,00\tbak0\tang270\t"));
        // Picking item 4 must leave the stored size alone: the page still reads 100,00 x 82,00,
        // which is item 0.
        ApplyCardObjectChange(&record, CardControl::Size, 4);
        QCOMPARE(CardObjectPageStateOf({ record }).sizeIndex, 0);
        QCOMPARE(CardObjectSizeItems().size(), 5);
    }

    void barcodeChanges_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("changed"); // the entries after the change, typ to dat
        // The text outranks the index: DataMatrix stands at 4 in the list that barcodeFilling
        // checks, yet this row gives QrCode. The index decides when the text is empty, as in the
        // next row.
        QTest::newRow("type QR") << int(BarcodeControl::Type) << 4 << false << "QrCode" << "btpQrCode";
        QTest::newRow("type Code39 by index") << int(BarcodeControl::Type) << 0 << false << "" << "btpCode39";
        // A name that is not known falls back to Code39; it is neither written to the record nor
        // ignored in favour of the old Code128.
        QTest::newRow("unknown later item") << int(BarcodeControl::Type) << 7 << false << "Aztec" << "btpCode39";
        QTest::newRow("check off") << int(BarcodeControl::Check) << 1 << false << "" << "chk0";
        // chk holds the index of the check type plus one, which leaves 0 for off: index 0 gives
        // chk1 and index 1 gives chk2.
        QTest::newRow("check standard") << int(BarcodeControl::Check) << 0 << true << "" << "chk1";
        QTest::newRow("check weights 3,1") << int(BarcodeControl::Check) << 1 << true << "" << "chk2";
        QTest::newRow("test data") << int(BarcodeControl::TestData) << 0 << false << "999" << "tdt999";
        QTest::newRow("matrix 12 x 12") << int(BarcodeControl::MatrixSize) << 2 << false << "12 x 12" << "dxw12\tdxh12";
        // A leading minus names a key that must be gone. Auto is stored as no dxw entry and Cr as
        // no lbk entry.
        QTest::newRow("matrix auto") << int(BarcodeControl::MatrixSize) << 0 << false << "Auto" << "-dxw";
        QTest::newRow("line break Lf") << int(BarcodeControl::LineBreak) << 1 << false << "" << "lbkLf";
        QTest::newRow("line break Cr") << int(BarcodeControl::LineBreak) << 0 << false << "" << "-lbk";
        QTest::newRow("matrix type") << int(BarcodeControl::MatrixType) << 1 << false << "" << "dxt1";
    }
    void barcodeChanges()
    {
        QFETCH(int, control);
        QFETCH(int, index);
        QFETCH(bool, checked);
        QFETCH(QString, text);
        QFETCH(QString, changed);
        LayoutLine record = line(kBarcode);
        // Both entries are put in first so that the Auto and Cr rows have something to remove;
        // without them those rows would pass even if the change did nothing.
        record.set(QStringLiteral("dxw"), QStringLiteral("10"));
        record.set(QStringLiteral("lbk"), QStringLiteral("CrLf"));
        ApplyBarcodeChange(&record, { BarcodeControl(control), index, checked, text }, DataFieldList());
        if (changed.startsWith(QLatin1Char('-'))) {
            QVERIFY(!record.has(changed.mid(1)));
            return;
        }
        // One change can write several entries, as dxw12 and dxh12. Each must match whole, so dxw1
        // does not pass for dxw12, but order and the remaining entries are not compared.
        for (const QString& entry : changed.split(QLatin1Char('\t')))
            QVERIFY2(record.entries().contains(entry), qPrintable(record.text()));
    }

    void barcodeFilling()
    {
        const QStringList types = BarcodeTypeItems(false, true);
        QCOMPARE(types, QStringList({ "Code39", "Interleaved2of5", "EAN128", "Code128", "DataMatrix", "QrCode", "EAN13" }));
        const BarcodePageState state = BarcodePageStateOf({ line(kBarcode) }, types, DataFieldList());
        QCOMPARE(state.typeIndex, 3);
        QCOMPARE(state.check, TriState::On);
        QVERIFY(state.checkTypeEnabled);
        QCOMPARE(state.checkType, 1);
        QVERIFY(state.checkVisible);
        // With an empty field list the stored name id has no other name to show, so it appears as
        // it is.
        QCOMPARE(state.data, QStringLiteral("{id[DB]}"));
        LayoutLine ean = line(kBarcode);
        ean.set(QStringLiteral("btp"), QStringLiteral("EAN13"));
        QVERIFY(!BarcodePageStateOf({ ean }, types, DataFieldList()).checkVisible);
        LayoutLine matrix = line(kBarcode);
        matrix.set(QStringLiteral("btp"), QStringLiteral("DataMatrix"));
        matrix.set(QStringLiteral("dxw"), QStringLiteral("18"));
        matrix.set(QStringLiteral("dxh"), QStringLiteral("8"));
        const BarcodePageState m = BarcodePageStateOf({ matrix }, types, DataFieldList());
        QVERIFY(m.dataMatrixPanel);
        QCOMPARE(DataMatrixSizeItems().value(m.matrixSize), QStringLiteral("18 x 8"));
        // The record has no dxt entry, and a missing one reads as type 3, not 0.
        QCOMPARE(m.matrixType, 3);
        LayoutLine unchecked = line(kBarcode);
        unchecked.set(QStringLiteral("chk"), QStringLiteral("0"));
        const BarcodePageState two = BarcodePageStateOf({ line(kBarcode), unchecked }, types, DataFieldList());
        QCOMPARE(two.check, TriState::Mixed);
        // The check type can be chosen only while the check is plainly on; with chk2 and chk0
        // together it is disabled.
        QVERIFY(!two.checkTypeEnabled);
    }

    void interfaceChanges_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("entry");
        QTest::newRow("caption line") << int(InterfaceControl::CaptionLine) << "" << true << "lon1";
        QTest::newRow("no caption line") << int(InterfaceControl::CaptionLine) << "" << false << "lon0";
        QTest::newRow("free height") << int(InterfaceControl::FreeHeight) << "" << true << "mul1";
        QTest::newRow("fixed text") << int(InterfaceControl::FixedText) << "Namn:" << false << "lfxNamn:";
        // No field list is passed to this change, so the name goes into dat exactly as given,
        // capital letter included.
        QTest::newRow("field") << int(InterfaceControl::Field) << "Företag[DB]" << false << "datFöretag[DB]";
        QTest::newRow("bold") << int(InterfaceControl::Bold) << "" << true << "fst1";
        QTest::newRow("size") << int(InterfaceControl::FontSize) << "12" << false << "fsz4,00";
        QTest::newRow("font") << int(InterfaceControl::FontName) << "Tahoma" << false << "fnmTahoma";
    }
    void interfaceChanges()
    {
        QFETCH(int, control);
        QFETCH(QString, text);
        QFETCH(bool, on);
        LayoutLine record = line(kField);
        ApplyInterfaceChange(&record, { InterfaceControl(control), text, on, 0 });
        QFETCH(QString, entry);
        QVERIFY2(record.entries().contains(entry), qPrintable(record.text()));
        // Finding the entry is not enough: the whole record must still read as a valid object
        // after the change.
        QVERIFY(LayoutObject::read(record).isValid());
    }

    void colours()
    {
        QCOMPARE(StandardColourValue(9), 0x0000FF);
        QCOMPARE(StandardColourValue(12), 0xFF0000);
        // Hex text is written red first, while the number has red lowest, so the bytes swap ends:
        // 0x0000FF becomes FF0000, and 00FF80 is read as 0x80FF00. No colour is shown as black.
        QCOMPARE(ColourHex(0x0000FF), QStringLiteral("FF0000"));
        QCOMPARE(ColourHex(kNoColour), QStringLiteral("000000"));
        QCOMPARE(ColourOfHex(QStringLiteral("00FF80")), std::optional<int>(0x80FF00));
        QVERIFY(!ColourOfHex(QStringLiteral("xyz")));
        QCOMPARE(StandardColourIndex(0x808080), 7);
        QCOMPARE(StandardColourIndex(0x123456), -1);
    }
};

// This main creates a QCoreApplication and no GUI, so code tested here must not need fonts or
// widgets.
QTEST_GUILESS_MAIN(TestPropertyPages)
#include "test_propertypages.moc"
