#include <QTest>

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
    return char(text.size()) + text;
}

QByteArray intProperty(const QByteArray& property, int value)
{
    return name(property) + '\x02' + char(value);
}

QByteArray identProperty(const QByteArray& property, const QByteArray& value)
{
    return name(property) + '\x07' + name(value);
}

QByteArray form(const QList<QByteArray>& children)
{
    QByteArray stream = "TPF0" + name("TfrmKort") + name("frmKort") + intProperty("Width", 200) + intProperty("Height", 100) + '\0';
    for (const QByteArray& child : children)
        stream += child + QByteArray(2, '\0');
    return stream + '\0';
}

QByteArray image(const QByteArray& hint)
{
    return name("TImage") + name("Image1") + intProperty("Left", 8) + intProperty("Top", 4) + intProperty("Width", 40)
        + intProperty("Height", 20) + name("Hint") + '\x06' + name(hint);
}

} // namespace

class TestOldLayout : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        LocaleSettings::setCurrent(LocaleSettings::swedish());
        SetAppFolder(dir_.path());
    }

    // The fixture holds a text, a memo field, a photo with 70 kB of picture
    // data and an unlisted control after it, a label and a barcode.
    void convertsEveryKnownClass()
    {
        QFile file(QStringLiteral(ZZ_TEST_DATA "/old.lay"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines;
        QStringList failed;
        ConvertOldLayout(file.readAll(), OldLayoutPictures(), &lines, &failed);
        QCOMPARE(failed, QStringList());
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
        QCOMPARE(layout.objects().size(), 5);
        const QString saved = dir_.filePath(QStringLiteral("old.vma"));
        QVERIFY(WriteLayoutFile(layout, saved, &error));
        Layout reread;
        QVERIFY(ReadLayoutFile(saved, &reread, &issues, &error));
        QCOMPARE(reread.toText(), layout.toText());
        QFile first(saved);
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray bytes = first.readAll();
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
        logo.write("BM");
        logo.close();
        OldLayoutPictures pictures;
        pictures.layoutFolder = dir_.filePath(QStringLiteral("Layouter"));
        QStringList asked;
        pictures.askPath = [&asked](const QString& missing) {
            asked << missing;
            return QString();
        };
        QStringList lines;
        QStringList failed;
        ConvertOldLayout(form({ image("C:\\Gamla\\firma.bmp") }), pictures, &lines, &failed);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1], QStringLiteral("typfim\tlft2,00\ttop1,00\twid10,00\thei5,00\ttrp0\trat1\tdat\\Logo\\firma.bmp"));
        QCOMPARE(asked, QStringList());

        // Nowhere to be found and the question cancelled: left out.
        lines.clear();
        ConvertOldLayout(form({ image("C:\\Gamla\\saknas.bmp") }), pictures, &lines, &failed);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(asked, QStringList({ "C:\\Gamla\\saknas.bmp" }));
        pictures.askPath = [this](const QString&) { return dir_.filePath(QStringLiteral("Logo/firma.bmp")); };
        lines.clear();
        ConvertOldLayout(form({ image("C:\\Gamla\\saknas.bmp") }), pictures, &lines, &failed);
        QVERIFY(lines.value(1).endsWith(QLatin1String("dat\\Logo\\firma.bmp")));
    }

    void textDefaultsWithoutFont()
    {
        const QByteArray text = name("TkuRotateLabel") + name("L") + intProperty("Left", 4) + intProperty("Top", 4)
            + intProperty("Width", 40) + intProperty("Height", 12) + name("Caption") + '\x06' + name("Hej");
        QStringList lines;
        QStringList failed;
        ConvertOldLayout(form({ text }), OldLayoutPictures(), &lines, &failed);
        QCOMPARE(lines.value(1), QStringLiteral("typftx\tlft1,00\ttop1,00\twid10,00\thei3,00\tang0\tfnmArial\tfsz2,75\tfst0\tcol\tdatHej"));
    }

    void properties_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::newRow("byte") << intProperty("Left", 200) << "Left" << "200";
        QTest::newRow("two bytes") << name("Width") + QByteArray("\x03\x56\x01", 3) << "Width" << "342";
        QTest::newRow("four bytes") << name("Width") + QByteArray("\x04\x01\x00\x01\x00", 5) << "Width" << "65537";
        QTest::newRow("set") << name("Font.Style") + "\x0b" + name("fsBold") + name("fsItalic") + '\0' << "Font.Style"
                             << "\x06" "fsBold\x08" "fsItalic";
        QTest::newRow("identifier") << identProperty("Color", "clRed") << "Color" << "clRed";
        QTest::newRow("not a longer name's end") << name("Font.Height") + "\x02\x05" << "Height" << "";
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
        QTest::newRow("window text") << "clWindowText" << "-2147483640";
        QTest::newRow("white") << "clWhite" << "16777215";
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
        QVERIFY(!ReadLayoutFile(dir_.filePath(QStringLiteral("saknas.lay")), &layout, nullptr, &error));
        QVERIFY2(error.startsWith(QLatin1String("Kan inte hitta layout ")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestOldLayout)
#include "test_oldlayout.moc"
