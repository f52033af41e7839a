/*
 * Checks the conversion of old binary form streams into the tab-separated lines of the present
 * layout format. Helpers assemble streams byte by byte, and ConvertOldLayout turns them into one
 * line for the card followed by lines for the components it knows. A stored fixture covers a whole
 * layout, including saving and rereading it, while small built streams cover one rule at a time.
 * The lower-level lookups of class kinds, property values and colour names have tables of their
 * own. Every test relies on initTestCase having set the Swedish settings and the application
 * folder.
 */
#include <QTest>

#include "foundation/codec.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"
#include "layout/layoutfile.h"
#include "layout/oldlayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Pieces of an old form stream.
QByteArray name(const QByteArray& text)
{
    // One length byte, then the text, so "Left" becomes 04 and four letters. The length must fit
    // in a byte, at most 255. An empty text gives a lone zero, which is also what ends a list.
    return char(text.size()) + text;
}

QByteArray intProperty(const QByteArray& property, int value)
{
    // Type byte 02 announces a one-byte value, so only 0 to 255 can be written here. Larger values
    // need the two-byte form 03 or the four-byte form 04, which some rows below spell out by hand.
    return name(property) + '\x02' + char(value);
}

QByteArray identProperty(const QByteArray& property, const QByteArray& value)
{
    // Type byte 07 marks an identifier, stored as a name and not as quoted text.
    return name(property) + '\x07' + name(value);
}

QByteArray form(const QList<QByteArray>& children)
{
    // The zero after Height ends the form's own properties. At a quarter millimetre per pixel, 200
    // by 100 makes a card of 50 by 25 mm, the card line formStreamRules expects for every row.
    QByteArray stream = "TPF0" + name("TfrmKort") + name("frmKort") + intProperty("Width", 200) + intProperty("Height", 100) + '\0';
    // Two zeros close each child: one ends its properties, the other its empty list of children.
    // The single zero after the loop ends the form's list.
    for (const QByteArray& child : children)
        stream += child + QByteArray(2, '\0');
    return stream + '\0';
}

// A text value, in Windows-1252 as the old forms stored it.
QByteArray textProperty(const QByteArray& property, const char* value)
{
    // Encoding comes before the length is taken, so the length byte counts Windows-1252 bytes: the
    // ä in "Välkommen" is one byte, not the two of UTF-8.
    return name(property) + '\x06' + name(Cp1252::encode(QString::fromUtf8(value)));
}

QByteArray elementSet(const QByteArray& property, const QList<QByteArray>& elements)
{
    // Type byte 0b starts a set. Its elements are plain names, and a zero in place of the next
    // length ends it.
    QByteArray set = name(property) + '\x0b';
    for (const QByteArray& e : elements)
        set += name(e);
    return set + '\0';
}

// A component of the class with the geometry Left 40, Top 8, Width 200, Height 20 and more properties.
QByteArray component(const QByteArray& className, const QByteArray& more = QByteArray())
{
    // In the converted lines this geometry reads lft10,00 top2,00 wid50,00 hei5,00. No closing
    // zeros are written here; form() adds them, or the row itself does between two components.
    return name(className) + name("C1") + intProperty("Left", 40) + intProperty("Top", 8) + intProperty("Width", 200)
        + intProperty("Height", 20) + more;
}

// The hint carries the path of the picture file. The geometry converts to 2, 1, 10 and 5 mm.
QByteArray image(const QByteArray& hint)
{
    return name("TImage") + name("Image1") + intProperty("Left", 8) + intProperty("Top", 4) + intProperty("Width", 40)
        + intProperty("Height", 20) + name("Hint") + '\x06' + name(hint);
}

} // namespace

// The temporary folder dir_ is shared by the tests for the files they write and is removed
// together with the object.
class TestOldLayout : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        LocaleSettings::setCurrent(LocaleSettings::swedish());
        // Pictures below the temporary folder are expected with a path starting at \Logo, not with
        // the full path.
        SetAppFolder(dir_.path());
    }

    // The fixture holds a text, a memo field, a photo with 70 kB of picture
    // data and an unlisted control after it, a label and a barcode.
    void convertsEveryKnownClass()
    {
        // ZZ_TEST_DATA has to be a string literal, since it is joined to the file name at compile
        // time.
        QFile file(QStringLiteral(ZZ_TEST_DATA "/old.lay"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines;
        QStringList failed;
        ConvertOldLayout(file.readAll(), OldLayoutPictures(), &lines, &failed);
        QCOMPARE(failed, QStringList());
        // The card comes first, then the objects in stream order, and the unlisted control leaves
        // no trace. The numbers show the quarter-millimetre rule: a width of 85,50 mm is 342
        // pixels.
        const QStringList expected = {
            "typcsz\tver4.20\twid85,50\thei54,00\ttblVilmaro\t",
            "typftx\tlft5,00\ttop2,00\twid40,00\thei6,00\tang90\tfnmArial\tfsz4,00\tfst1\tcol-2147483640\tdatBesökare",
            "typdtx\tlft5,00\ttop10,00\twid40,00\thei5,00\tang0\tfnmArial\tfsz2,75\tfst0\tcol\tdatMemoPD",
            "typpho\tlft50,00\ttop2,00\twid20,00\thei25,00\t",
            "typshp\tlft1,00\ttop45,00\twid75,00\thei7,50\tbcl65535\tpcl-1\tpsz0,25\tknd0\tprn1\t",
            "typbam\tlft5,00\ttop30,00\twid50,00\thei10,00\tbtpInterleaved2of5\tang0\ttdt12345678\tdatbesnr",
        };
        QCOMPARE(lines, expected);
    }

    // Converted, saved and read again, the layout stays the same.
    void convertedLayoutRoundTrip()
    {
        Layout layout;
        QList<LayoutIssue> issues;
        QString error;
        QVERIFY(ReadLayoutFile(QStringLiteral(ZZ_TEST_DATA "/old.lay"), &layout, &issues, &error));
        QCOMPARE(issues, QList<LayoutIssue>());
        // Five objects, not six: the typcsz line describes the card and is not counted among them.
        QCOMPARE(layout.objects().size(), 5);
        const QString saved = dir_.filePath(QStringLiteral("old.vma"));
        QVERIFY(WriteLayoutFile(layout, saved, &error));
        Layout reread;
        QVERIFY(ReadLayoutFile(saved, &reread, &issues, &error));
        QCOMPARE(reread.toText(), layout.toText());
        QFile first(saved);
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray bytes = first.readAll();
        // Saving what was read back must give the same bytes, so repeated saving cannot make a
        // layout drift, for instance through rounding.
        const QString again = dir_.filePath(QStringLiteral("again.vma"));
        QVERIFY(WriteLayoutFile(reread, again, &error));
        QFile second(again);
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), bytes);
    }

    // Pictures are looked for at their path, in "Logo" beside the layout's
    // folder, in the layout's folder, and last by asking.
    void findsPictures()
    {
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("Logo")));
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("Layouter")));
        QFile logo(dir_.filePath(QStringLiteral("Logo/firma.bmp")));
        QVERIFY(logo.open(QIODevice::WriteOnly));
        // Two bytes are enough, because the test only needs the file to exist.
        logo.write("BM");
        logo.close();
        OldLayoutPictures pictures;
        pictures.layoutFolder = dir_.filePath(QStringLiteral("Layouter"));
        QStringList asked;
        // Records each question and answers with an empty path, which stands for a cancelled
        // dialog.
        pictures.askPath = [&asked](const QString& missing) {
            asked << missing;
            return QString();
        };
        QStringList lines;
        QStringList failed;
        // The folder C:\Gamla plays no part in the match; the file name alone leads to firma.bmp
        // in Logo, so nobody is asked.
        ConvertOldLayout(form({ image("C:\\Gamla\\firma.bmp") }), pictures, &lines, &failed);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1], QStringLiteral("typfim\tlft2,00\ttop1,00\twid10,00\thei5,00\ttrp0\trat1\tdat\\Logo\\firma.bmp"));
        QCOMPARE(asked, QStringList());

        // Nowhere to be found and the question cancelled: left out.
        lines.clear();
        // Only the card line remains. The list of questions is not cleared in between, so its
        // single entry also shows that the first conversion asked nothing.
        ConvertOldLayout(form({ image("C:\\Gamla\\saknas.bmp") }), pictures, &lines, &failed);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(asked, QStringList({ "C:\\Gamla\\saknas.bmp" }));
        // Now the question is answered with a full path, yet the line must hold the short form
        // starting at \Logo.
        pictures.askPath = [this](const QString&) { return dir_.filePath(QStringLiteral("Logo/firma.bmp")); };
        lines.clear();
        ConvertOldLayout(form({ image("C:\\Gamla\\saknas.bmp") }), pictures, &lines, &failed);
        QVERIFY(lines.value(1).endsWith(QLatin1String("dat\\Logo\\firma.bmp")));
    }

    void textDefaultsWithoutFont()
    {
        // No font, angle or colour is given, so the line shows the defaults: angle 0, Arial, 2,75
        // mm, plain style and an empty colour.
        const QByteArray text = name("TkuRotateLabel") + name("L") + intProperty("Left", 4) + intProperty("Top", 4)
            + intProperty("Width", 40) + intProperty("Height", 12) + name("Caption") + '\x06' + name("Hej");
        QStringList lines;
        QStringList failed;
        ConvertOldLayout(form({ text }), OldLayoutPictures(), &lines, &failed);
        QCOMPARE(lines.value(1), QStringLiteral("typftx\tlft1,00\ttop1,00\twid10,00\thei3,00\tang0\tfnmArial\tfsz2,75\tfst0\tcol\tdatHej"));
    }

    // One component of each kind, and the rules every conversion follows:
    // pixels of the old form are quarter millimetres, the font height is
    // 256 less the stored byte, styles and colours by name, memo fields by
    // their data source, the tag that makes a picture a photo and a shape an
    // outline that does not print, and unlisted classes that cut nothing.
    void formStreamRules_data()
    {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QStringList>("lines");
        // Must agree with the geometry written by component(), or every row using it fails.
        const QString geometry = QStringLiteral("lft10,00\ttop2,00\twid50,00\thei5,00\t");
        const auto line = [&](const char* type, const QString& rest) { return QString::fromLatin1(type) + u'\t' + geometry + rest; };
        // The literal is split after \x0b because the F of Font would otherwise be read as another
        // hex digit. Here 0b is the name's length, 11, and 14 counts length, name, type and value.
        // The byte f5 is 245, and 256 - 245 = 11 quarter millimetres give 2,75.
        QTest::newRow("label, font height -11")
            << component("TkuRotateLabel", textProperty("Font.Name", "Times") + QByteArray("\x0b" "Font.Height\x02\xf5", 14)
                                               + textProperty("Caption", "Välkommen"))
            << QStringList { line("typftx", "ang0\tfnmTimes\tfsz2,75\tfst0\tcol\tdatVälkommen") };
        // Bold counts 1 and italic 2, so both give fst3. The byte f0 is 240, and 256 - 240 = 16
        // quarters make 4,00 mm.
        QTest::newRow("bold italic, angle, colour")
            << component("TkuRotateLabel", identProperty("Angle", "ang270") + textProperty("Font.Name", "Arial")
                                               + QByteArray("\x0b" "Font.Height\x02\xf0", 14)
                                               + elementSet("Font.Style", { "fsBold", "fsItalic" })
                                               + identProperty("Font.Color", "clNavy"))
            << QStringList { line("typftx", "ang270\tfnmArial\tfsz4,00\tfst3\tcol8388608\tdat") };
        // A height without a font name leaves fnm empty, unlike the rows with no font properties
        // at all, which get Arial.
        QTest::newRow("italic only")
            << component("TkuRotateLabel", QByteArray("\x0b" "Font.Height\x02\xf4", 14) + elementSet("Font.Style", { "fsItalic" }))
            << QStringList { line("typftx", "ang0\tfnm\tfsz3,00\tfst2\tcol\tdat") };
        QTest::newRow("bold only")
            << component("TkuRotateLabel", QByteArray("\x0b" "Font.Height\x02\xf4", 14) + elementSet("Font.Style", { "fsBold" }))
            << QStringList { line("typftx", "ang0\tfnm\tfsz3,00\tfst1\tcol\tdat") };
        QTest::newRow("data text")
            << component("TkuRotateDBText", textProperty("DataField", "Enamn"))
            << QStringList { line("typdtx", "ang0\tfnmArial\tfsz2,75\tfst0\tcol\tdatEnamn") };
        // The data source decides the suffix: dsPerson adds PD, and dsKort in the next row adds
        // KD. The field name keeps its own case, while the class name is matched in any case.
        QTest::newRow("memo of the person")
            << component("TDBMemo", textProperty("DataField", "memo") + identProperty("DataSource", "dsPerson"))
            << QStringList { line("typdtx", "ang0\tfnmArial\tfsz2,75\tfst0\tcol\tdatmemoPD") };
        QTest::newRow("memo of another source")
            << component("tdbmemo", textProperty("DataField", "Memo") + identProperty("DataSource", "dsKort"))
            << QStringList { line("typdtx", "ang0\tfnmArial\tfsz2,75\tfst0\tcol\tdatMemoKD") };
        QTest::newRow("image with tag 7") << component("TImage", intProperty("Tag", 7))
                                          << QStringList { line("typpho", QString()) };
        QTest::newRow("panel with tag 7") << component("TPanel", intProperty("Tag", 7))
                                          << QStringList { line("typpho", QString()) };
        // With default OldLayoutPictures there is nobody to ask, so the image is left out, and it
        // is not reported in the failed list either.
        QTest::newRow("image of a missing picture") << component("TImage", textProperty("Hint", "C:\\saknas.bmp"))
                                                    << QStringList();
        QTest::newRow("label is an outline that does not print")
            << component("TLabel", intProperty("Tag", 5))
            << QStringList { line("typshp", "bcl-1\tpcl0\tpsz0,25\tknd0\tprn0\t") };
        QTest::newRow("shape is a filled area")
            << component("TMyShape", identProperty("Color", "clAqua"))
            << QStringList { line("typshp", "bcl16776960\tpcl-1\tpsz0,25\tknd0\tprn1\t") };
        QTest::newRow("2 of 5 barcode")
            << component("Tku2of5", textProperty("Text", "0042") + textProperty("DataField", "besnr"))
            << QStringList { line("typbam", "btpInterleaved2of5\tang0\ttdt0042\tdatbesnr") };
        // Values are stored lowest byte first: 56 01 is 342 pixels or 85,50 mm, and 90 01 00 00 is
        // 400 pixels or 100,00 mm. The lengths 3 and 5 are given because a literal holding zero
        // bytes would otherwise be cut at the first one.
        QTest::newRow("two-byte and four-byte values")
            << name("TMyShape") + name("S") + name("Left") + QByteArray("\x03\x56\x01", 3) + intProperty("Top", 1)
                   + name("Width") + QByteArray("\x04\x90\x01\x00\x00", 5) + intProperty("Height", 3)
            << QStringList { "typshp\tlft85,50\ttop0,25\twid100,00\thei0,75\tbcl\tpcl-1\tpsz0,25\tknd0\tprn1\t" };
        // The button's Left of 100 must not leak into a neighbour; both keep the shared geometry.
        QTest::newRow("unlisted class between two")
            << component("TMyShape") + QByteArray(2, '\0') + name("TButton") + name("B") + intProperty("Left", 100)
                   + QByteArray(2, '\0') + component("Tku2of5")
            << QStringList { line("typshp", "bcl\tpcl-1\tpsz0,25\tknd0\tprn1\t"),
                             line("typbam", "btpInterleaved2of5\tang0\ttdt\tdat") };
        // Type byte 0a is followed by a four-byte length, lowest byte first: 70 11 01 00 is 70000,
        // the number of zeros added next. That is more than 65535, so a length cut to two bytes
        // would skip only 4464 bytes.
        QByteArray picture = name("Picture.Data") + '\x0a' + QByteArray("\x70\x11\x01\x00", 4);
        picture += QByteArray(70000, '\0') + QByteArray(2, '\x08') + name("Tku2of5") + "\0";
        QTest::newRow("picture data skipped whole")
            << component("TImage", intProperty("Tag", 7) + picture) + QByteArray(2, '\0') + component("TMyShape")
            << QStringList { line("typpho", QString()), line("typshp", "bcl\tpcl-1\tpsz0,25\tknd0\tprn1\t") };
    }
    void formStreamRules()
    {
        QFETCH(QByteArray, components);
        QFETCH(QStringList, lines);
        QStringList converted;
        QStringList failed;
        // The row's bytes go in as a single child, so a row with several components brings its own
        // separating zeros, and form() closes the last one.
        ConvertOldLayout(form({ components }), OldLayoutPictures(), &converted, &failed);
        QCOMPARE(converted.value(0), QStringLiteral("typcsz\tver4.20\twid50,00\thei25,00\ttblVilmaro\t"));
        QCOMPARE(converted.mid(1), lines);
        QCOMPARE(failed, QStringList());
    }

    void classKinds_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("kind");
        // The stream's signature is looked up like a class name and has a kind of its own. Classes
        // that convert to the same sort of line share a number, such as TDBMemo and
        // TkuRotateDBText with 102.
        QTest::newRow("form") << "TPF0" << 121;
        QTest::newRow("rotated label") << "TkuRotateLabel" << 101;
        QTest::newRow("rotated data text") << "TkuRotateDBText" << 102;
        QTest::newRow("memo") << "TDBMemo" << 102;
        QTest::newRow("label") << "TLabel" << 106;
        QTest::newRow("shape") << "TMyShape" << 106;
        QTest::newRow("2 of 5") << "Tku2of5" << 113;
        QTest::newRow("image") << "TImage" << 104;
        QTest::newRow("panel") << "TPanel" << 104;
        QTest::newRow("any case") << "TKUROTATELABEL" << 101;
        QTest::newRow("unlisted") << "TButton" << 0;
        // The whole name has to match: TImage at the start is not enough. Zero means that the
        // class is not listed.
        QTest::newRow("a longer name") << "TImageList" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void classKinds()
    {
        QFETCH(QString, className);
        QFETCH(int, kind);
        QCOMPARE(OldClassKind(className), kind);
    }

    void properties_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::newRow("byte") << intProperty("Left", 200) << "Left" << "200";
        QTest::newRow("two bytes") << name("Width") + QByteArray("\x03\x56\x01", 3) << "Width" << "342";
        QTest::newRow("four bytes") << name("Width") + QByteArray("\x04\x01\x00\x01\x00", 5) << "Width" << "65537";
        QTest::newRow("four bytes, the last one set") << name("Width") + QByteArray("\x04\x01\x00\x00\x01", 5) << "Width"
                                                      << "16777217";
        // The byte comes back as 245, not -11. The font height rule of 256 less the byte depends
        // on this.
        QTest::newRow("negative byte read unsigned") << name("Font.Height") + QByteArray("\x02\xf5", 2) << "Font.Height"
                                                     << "245";
        QTest::newRow("text") << textProperty("Caption", "Öppet") << "Caption" << "Öppet";
        // When a property occurs twice, the first one wins.
        QTest::newRow("first occurrence") << intProperty("Tag", 5) + intProperty("Tag", 7) << "Tag" << "5";
        // An absent property gives an empty string, which callers can tell apart from a stored 0.
        QTest::newRow("absent") << intProperty("Tag", 5) << "Left" << "";
        // A set comes back raw, with the length byte before each element and without the closing
        // zero. The expected literal is split because the f after \x06 and \x08 would count as a
        // hex digit.
        QTest::newRow("set") << name("Font.Style") + "\x0b" + name("fsBold") + name("fsItalic") + '\0' << "Font.Style"
                             << "\x06" "fsBold\x08" "fsItalic";
        QTest::newRow("identifier") << identProperty("Color", "clRed") << "Color" << "clRed";
        // Searching for Height must not hit the end of Font.Height.
        QTest::newRow("not a longer name's end") << name("Font.Height") + "\x02\x05" << "Height" << "";
        // A two-byte value with only one byte left gives an empty string instead of reading past
        // the end.
        QTest::newRow("cut short") << name("Width") + "\x03\x01" << "Width" << "";
    }
    void properties()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, property);
        QFETCH(QString, value);
        QCOMPARE(ReadOldProperty(property, bytes), value);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("number");
        // The plain colours are red + 256 * green + 65536 * blue: clRed is 255 and clNavy is 128 *
        // 65536 = 8388608. clWindowText is negative because its top bit is set in a signed 32-bit
        // number.
        const char* table[][2] = {
            { "clBlack", "0" },          { "clMaroon", "128" },         { "clGreen", "32768" },
            { "clOlive", "32896" },      { "clNavy", "8388608" },       { "clPurple", "8388736" },
            { "clTeal", "8421376" },     { "clGray", "8421504" },       { "clSilver", "12632256" },
            { "clRed", "255" },          { "clLime", "65280" },         { "clYellow", "65535" },
            { "clBlue", "16711680" },    { "clFuchsia", "16711935" },   { "clAqua", "16776960" },
            { "clLtGray", "12632256" },  { "clDkGray", "8421504" },     { "clWhite", "16777215" },
            { "clNone", "536870911" },   { "clDefault", "536870912" },  { "clWindowText", "-2147483640" },
        };
        for (const auto& row : table)
            QTest::newRow(row[0]) << row[0] << row[1];
        // An unknown name gives 0, the same as clBlack, so the result alone does not tell them
        // apart. Text that is already a number passes through unchanged.
        QTest::newRow("unknown name") << "clBtnFace" << "0";
        QTest::newRow("case-sensitive") << "clred" << "0";
        QTest::newRow("a number") << "12345" << "12345";
    }
    void colours()
    {
        QFETCH(QString, colour);
        QFETCH(QString, number);
        QCOMPARE(ColorIdentToNumber(colour), number);
    }

    void missingFile()
    {
        Layout layout;
        QString error;
        // The list of issues may be left out with a null pointer. A missing file is reported
        // through the return value and the error text.
        QVERIFY(!ReadLayoutFile(dir_.filePath(QStringLiteral("saknas.lay")), &layout, nullptr, &error));
        QVERIFY2(error.startsWith(QLatin1String("Kan inte hitta layout ")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestOldLayout)
#include "test_oldlayout.moc"
