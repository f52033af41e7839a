/*
 * Checks how a ChipLayout reads, changes and saves a card document in XML. The tests load the
 * constant kChip with fromXml, then ask for placeholders, set values or a password, or save into a
 * temporary folder, where the file ending picks plain XML or an encrypted package. Results are
 * compared byte for byte with kChip, so a reader that reformatted the document would fail.
 * initTestCase puts the settings in place before the first save or open.
 */
#include <QTest>

#include "foundation/md5text.h"
#include "layout/tests/chiptestsettings.h"
#include "layout/chiplayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The CRLF line ends, the XML comment, the Swedish letters and the mixed spellings of Sector,
// Object and Key_A all matter: the tests compare these bytes exactly, and the lists in
// placeholders() follow from this text. Change both together.
const QByteArray kChip = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<!-- made by the card tool -->\r\n"
                         "<mifarelayout Name=\"Besökskort\" Version=\"2\">\r\n"
                         "  <Sector Nr=\"1\" KeyA=\"{Key_A}{Key_B}\" Access=\"{KEY-1}\" Extra=\"{besnr}\">\r\n"
                         "    <Object Type=\"text\">Namn: {fnamn:20} {enamn}</Object>\r\n"
                         "    <Object>{mfdatarest}</Object>\r\n"
                         "    <Other>{inte}</Other>\r\n"
                         "  </Sector>\r\n"
                         "  <sector Nr=\"2\" KeyA=\"{key_a}\">\r\n"
                         "    <object>{FNAMN}<b>{inbäddad}</b></object>\r\n"
                         "    <Object>{besnr}</Object>\r\n"
                         "  </sector>\r\n"
                         "  <Notes>{ingen sektor}</Notes>\r\n"
                         "</mifarelayout>\r\n";

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY leaves only this helper when it fails; the calling test is marked as failed but runs on.
// The file is closed on return, so the caller can open it at once.
void write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The tests share dir_, which is deleted with the object, so each one uses file names of its own.
class TestChipLayout : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() { UseChipTestSettings(); }

    void placeholders()
    {
        ChipLayout chip;
        QVERIFY(ChipLayout::fromXml(kChip, &chip));
        QStringList keys;
        QStringList fields;
        QVERIFY(chip.placeholders(&keys, &fields));
        // Keys come in document order, once each: {key_a} in the second sector repeats {Key_A} in
        // another case, and the first spelling is kept.
        QCOMPARE(keys, QStringList({ "Key_A", "Key_B", "KEY-1" }));
        // The attribute Extra puts besnr first. "{fnamn:20}" loses its ":20", and {FNAMN} counts
        // as a repeat. {mfdatarest}, the text of Other and Notes, and the <b> nested in an object
        // add nothing.
        QCOMPARE(fields, QStringList({ "besnr", "fnamn", "enamn" }));
    }

    // Read and saved unchanged, plain or packed, the document keeps its bytes.
    void roundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain XML") << "chip.xml";
        QTest::newRow("encrypted package") << "chip.vmx";
    }
    void roundTrips()
    {
        QFETCH(QString, name);
        ChipLayout chip;
        QVERIFY(ChipLayout::fromXml(kChip, &chip));
        // Each value is name=value ended by a tab. The second value is itself a placeholder, which
        // must come back as text and not be filled in.
        chip.setValues(QStringLiteral("Key_A=A0A1A2A3A4A5\tfnamn={fnamn}\t"));
        const QString file = dir_.filePath(name);
        QString error;
        QVERIFY2(chip.save(file, &error), qPrintable(error));
        ChipLayout read;
        QVERIFY2(ChipLayout::open(file, &read, &error), qPrintable(error));
        QCOMPARE(read.xml(), kChip);
        // The second save starts from the layout just read, so it shows that reading lost nothing
        // that saving needs.
        const QString again = dir_.filePath(QStringLiteral("again-") + name);
        QVERIFY(read.save(again, &error));
        if (name.endsWith(QLatin1String(".xml"))) {
            QCOMPARE(bytesOf(again), kChip);
            QCOMPARE(read.values(), QString()); // a plain save writes no values
        } else {
            QCOMPARE(read.values(), chip.values());
        }
    }

    // Keys are never in the clear on disk: not in a package, not beside XML.
    void keysNeverInTheClear()
    {
        ChipLayout chip;
        QVERIFY(ChipLayout::fromXml(kChip, &chip));
        chip.setValues(QStringLiteral("Key_A=A0A1A2A3A4A5\t"));
        // A folder of its own, because the test lists the whole folder and files from other tests
        // in dir_ would upset the comparison.
        QTemporaryDir dir;
        QString error;
        QVERIFY(chip.save(dir.filePath(QStringLiteral("kort.vmx")), &error));
        QVERIFY(chip.save(dir.filePath(QStringLiteral("kort.xml")), &error));
        for (const QString& file : QDir(dir.path()).entryList(QDir::Files))
            QVERIFY2(!bytesOf(dir.filePath(file)).contains("A0A1A2A3A4A5"), qPrintable(file));
        // The list is sorted by name, so "kort.vmx" comes before "kort.xml". A third file, such as
        // a key file beside the XML, would fail here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({ "kort.vmx", "kort.xml" }));
        // The system's temporary folder is searched too, in case a save left a working copy there
        // under the same base name.
        for (const QString& file : QDir(QDir::tempPath()).entryList({ QStringLiteral("kort.*") }, QDir::Files))
            QVERIFY2(!bytesOf(QDir(QDir::tempPath()).filePath(file)).contains("A0A1A2A3A4A5"), qPrintable(file));
    }

    // A package without values takes them from an old ".key" file beside it.
    void oldKeyFileIsRead()
    {
        // No setValues here: the package must be saved without values, or the old file would not
        // be consulted.
        ChipLayout chip;
        QVERIFY(ChipLayout::fromXml(kChip, &chip));
        QString error;
        const QString file = dir_.filePath(QStringLiteral("old.vmx"));
        QVERIFY(chip.save(file, &error));
        // The key file has the package's folder and base name. Its CRLF lines come back as the
        // tab-ended form that values() uses.
        write(dir_.filePath(QStringLiteral("old.key")), "Key_A=FFFFFFFFFFFF\r\nbesnr={besnr}\r\n");
        ChipLayout read;
        QVERIFY(ChipLayout::open(file, &read, &error));
        QCOMPARE(read.values(), QStringLiteral("Key_A=FFFFFFFFFFFF\tbesnr={besnr}\t"));
    }

    // Without a password the hash is empty and the empty password passes; once one is set, the
    // empty password is refused like any wrong one.
    void passwords()
    {
        ChipLayout chip;
        QVERIFY(ChipLayout::fromXml(kChip, &chip));
        QCOMPARE(chip.passwordHash(), QString());
        QVERIFY(chip.checkPassword(QString()));
        QVERIFY(chip.setPassword(QStringLiteral("hemligt")));
        QCOMPARE(chip.passwordHash(), Md5Hex(QStringLiteral("hemligt")));
        QVERIFY(chip.checkPassword(QStringLiteral("hemligt")));
        QVERIFY(!chip.checkPassword(QStringLiteral("fel")));
        QVERIFY(!chip.checkPassword(QString()));
        QVERIFY(chip.xml().contains("<mifarelayout Name=\"Besökskort\" Version=\"2\" Password=\""));
        // From the line break after the root tag to the end, the document must be untouched: the
        // password adds one attribute after Version and nothing else.
        QVERIFY(chip.xml().endsWith(kChip.mid(kChip.indexOf("\r\n  <Sector"))));
        QVERIFY(chip.setPassword(QString()));
        QCOMPARE(chip.xml(), kChip);
    }

    void faults()
    {
        ChipLayout chip;
        QString error;
        QVERIFY(!ChipLayout::open(dir_.filePath(QStringLiteral("saknas.xml")), &chip, &error));
        QVERIFY(!ChipLayout::fromXml("inte xml", &chip, &error));
        write(dir_.filePath(QStringLiteral("broken.vmx")), "not a package");
        QVERIFY(!ChipLayout::open(dir_.filePath(QStringLiteral("broken.vmx")), &chip, &error));
        QVERIFY(!error.isEmpty());
        // A layout that never loaded anything still answers placeholders() with success and two
        // empty lists.
        ChipLayout fresh;
        QStringList keys;
        QStringList fields;
        QVERIFY(fresh.placeholders(&keys, &fields));
        QVERIFY(keys.isEmpty() && fields.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChipLayout)
#include "test_chiplayout.moc"
