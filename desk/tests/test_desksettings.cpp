// The key table of the main window's settings and the conversions of its reads.
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "desk/desksettings.h"
#include "foundation/inifile.h"
#include "foundation/net/http.h"
#include "foundation/paths.h"
#include "foundation/system.h"
#include "foundation/text.h"

// Checks the settings layer end to end against a real ini file in a temporary program folder. For
// each test function and each data row, init builds a fresh folder, points the settings at
// zozuror.ini in it and fixes the computer name; cleanup undoes this. Tests that need existing
// keys write the file before OpenSettings, and the file is compared byte for byte only after
// CloseSettings. Settings file name, program folder and computer name are state shared by the
// process, so a test that changes one relies on init and cleanup to restore it.
class TestDeskSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyKeyOnceWithAKnownGroup();
    void workstationKeysCarryTheComputerName();
    void decimalSeconds_data();
    void decimalSeconds();
    void oldReaderKeysConvert_data();
    void oldReaderKeysConvert();
    void readerListWithoutAnyKeys();
    void pathKeysRoundTripProgramRelative();
    void httpKeys_data();
    void httpKeys();

private:
    // Owns the program folder of the current test. The next init replaces the pointer, which
    // deletes the previous folder, so cleanup has to close the settings while their folder still
    // exists.
    std::unique_ptr<QTemporaryDir> dir_;
    QString iniText() const;
};

// The order counts: the state left by the previous test is reset before the new file name is set.
// The fixed name DESK-04 makes the workstation keys predictable on every machine the tests run on.
void TestDeskSettings::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    SetAppFolder(dir_->path());
    ResetSettingsState();
    SetSettingsFileName(dir_->filePath(QStringLiteral("zozuror.ini")));
    SetComputerNameOverride(QStringLiteral("DESK-04"));
}

void TestDeskSettings::cleanup()
{
    CloseSettings();
    ResetSettingsState();
    SetComputerNameOverride(QString());
}

// Decodes as Latin-1, so "[Sökväg]" in the file, one byte per letter, compares equal to the
// literal. A file that can't be opened gives an empty string, as an empty file does; a test
// expecting QString() accepts both.
QString TestDeskSettings::iniText() const
{
    QFile file(dir_->filePath(QStringLiteral("zozuror.ini")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Compares section and name in lower case, because two keys differing only in case would share one
// line in the file. The id doubles as the failure message and so names the offending key. A key
// may have no group, but a group it does name must be in SaveSettingsGroups() with the same
// spelling.
void TestDeskSettings::everyKeyOnceWithAKnownGroup()
{
    QSet<QString> seen;
    const QStringList groups = SaveSettingsGroups();
    for (const DeskKey& key : AllDeskKeys()) {
        // "Bildimport" and "BildImport" are one section.
        const QString id = key.sectionText().toLower() + u'|' + key.nameText().toLower();
        QVERIFY2(!seen.contains(id), qPrintable(id));
        seen.insert(id);
        QVERIFY2(key.groupText().isEmpty() || groups.contains(key.groupText()), qPrintable(id));
    }
    QCOMPARE(groups.first(), QStringLiteral("Close"));
}

void TestDeskSettings::workstationKeysCarryTheComputerName()
{
    QCOMPARE(DeskKeys::Width.ident(), QStringLiteral("DESK-04 Width"));
    QCOMPARE(DeskKeys::TabCounts.ident(), QStringLiteral("Visa antal i flikar"));
    // Two workstations sharing one folder keep their own sizes.
    QVERIFY(OpenSettings());
    // The computer name is looked up at each access, so one open session can play two
    // workstations. DESK-05 reads 800, the key's default, although DESK-04 has just stored 1000.
    WriteKeyInt(DeskKeys::Width, 1000);
    SetComputerNameOverride(QStringLiteral("DESK-05"));
    QCOMPARE(ReadKeyInt(DeskKeys::Width), 800);
    WriteKeyInt(DeskKeys::Width, 1200);
    CloseSettings();
    QCOMPARE(iniText(), QStringLiteral("[Utseende]\r\nDESK-04 Width=1000\r\nDESK-05 Width=1200\r\n"));
}

void TestDeskSettings::decimalSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms");
    QTest::newRow("comma") << "0,5" << 500;
    QTest::newRow("point") << "1.25" << 1250;
    QTest::newRow("whole") << "2" << 2000;
    // 0.0005 s is exactly 0.5 ms. Rounding halves up would give 1 here, rounding to even gives 0.
    QTest::newRow("half a millisecond rounds to even") << "0,0005" << 0;
    QTest::newRow("no number") << "snart" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestDeskSettings::decimalSeconds()
{
    QFETCH(QString, text);
    QTEST(DecimalSecondsToMs(text), "ms");
}

// An empty result or autoOut means that the line is left out of the file, not that it is stored
// empty. An empty found means that the converted list carries no SearchFound part at all, as for
// the result code 2.
void TestDeskSettings::oldReaderKeysConvert_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("autoOut");
    QTest::addColumn<QString>("found");
    QTest::newRow("check-out") << "1"
                               << ""
                               << "CheckOut";
    QTest::newRow("prompt") << "4"
                            << ""
                            << "Prompt";
    QTest::newRow("unknown result") << "2"
                                    << ""
                                    << "";
    QTest::newRow("older automatic check-out") << ""
                                               << "1"
                                               << "CheckOut";
    QTest::newRow("older select") << ""
                                  << "0"
                                  << "Select";
}

void TestDeskSettings::oldReaderKeysConvert()
{
    QFETCH(QString, result);
    QFETCH(QString, autoOut);
    QFETCH(QString, found);
    {
        // The inner block closes the file, and so writes it out, before OpenSettings reads it.
        QFile file(dir_->filePath(QStringLiteral("zozuror.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // \xe4 is the Latin-1 byte of "ä". The escape ends there because the following "s" is no
        // hex digit; a letter from a to f would be drawn into it.
        QByteArray text = "[Utseende]\r\nDESK-04 L\xe4sare=Omnikey.vmr\r\nDESK-04 L\xe4sare comport=3\r\n";
        if (!result.isEmpty())
            text += "DESK-04 L\xe4sare Resultat=" + result.toLatin1() + "\r\n";
        if (!autoOut.isEmpty())
            text += "DESK-04 L\xe4sare Automatisk utcheckning=" + autoOut.toLatin1() + "\r\n";
        // A neighbour without the computer name, which the conversion must leave alone. It ends up
        // first in the file, since the old reader lines above it go and the new list is added
        // below.
        text += "Width=900\r\n";
        file.write(text);
    }
    QVERIFY(OpenSettings());
    const QString list = ReadReaderList();
    CloseSettings();
    // One reader entry: its name, "=", the fields each closed by ";", and a tab at the end. The
    // row "prompt" gives "Läsare
    // 1=Interface=Omnikey.vmr;Comport=3;SearchField=ID;SearchFound=Prompt;" and the tab.
    const QString expected = QStringLiteral("Läsare 1=Interface=Omnikey.vmr;Comport=3;SearchField=ID;")
        + (found.isEmpty() ? QString() : QStringLiteral("SearchFound=") + found + u';') + u'\t';
    QCOMPARE(list, expected);
    // The old keys are gone and the list is stored at once; a second start finds it.
    QCOMPARE(iniText(),
        QStringLiteral("[Utseende]\r\nWidth=900\r\nDESK-04 ComLäsare=") + expected + QStringLiteral("\r\n"));
    // Dropping the state in memory makes the second read depend on the file alone. With the old
    // keys gone, the list can come only from the stored ComLäsare line.
    ResetSettingsState();
    SetSettingsFileName(dir_->filePath(QStringLiteral("zozuror.ini")));
    QVERIFY(OpenSettings());
    QCOMPARE(ReadReaderList(), expected);
    CloseSettings();
}

// With nothing to convert, the reader still gets one entry with an empty definition. Unlike a
// conversion, this read must not write the list to the file.
void TestDeskSettings::readerListWithoutAnyKeys()
{
    QVERIFY(OpenSettings());
    QCOMPARE(ReadReaderList(), QStringLiteral("Läsare 1=\t"));
    CloseSettings();
    QCOMPARE(iniText(), QString());
}

void TestDeskSettings::pathKeysRoundTripProgramRelative()
{
    QVERIFY(OpenSettings());
    // AppFolder() is joined to the names below without a separator, so it has to end with one,
    // though init passes a path that has none.
    const QString folder = ReadKeyPath(DeskKeys::LayoutFolder, DeskKeys::LayoutFolder.defaultText());
    QCOMPARE(folder, ResolvePath(AppFolder() + QStringLiteral("layout/")));
    // The default read back is no value of its own.
    WriteKeyPath(DeskKeys::LayoutFolder, folder);
    // A folder below the program folder is stored program-relative.
    WriteKeyPath(DeskKeys::ReportFolder, AppFolder() + QStringLiteral("Egna rapporter/"));
    CloseSettings();
    // Only the report folder leaves a line. The leading backslash takes the place of the program
    // folder, and the slashes are stored as backslashes.
    QCOMPARE(iniText(), QStringLiteral("[Sökväg]\r\nRapporter=\\Egna rapporter\\\r\n"));
}

void TestDeskSettings::httpKeys_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("caBundle"); // "@" stands for the program folder
    QTest::addColumn<bool>("plainCredentials");
    QTest::addColumn<int>("connectMs");
    QTest::addColumn<int>("readMs");
    // The table's defaults are the request layer's own.
    const HttpSettings layer;
    // This row takes its expectations from HttpSettings itself, while the rows below spell out
    // false, 30000 and 60000. A changed default in the request layer therefore has to be changed
    // in those rows too.
    QTest::newRow("no keys") << QByteArray() << "" << layer.allowBasicOverPlainHttp << layer.connectTimeoutMs
                             << layer.readTimeoutMs;
    QTest::newRow("program-relative bundle")
        << QByteArray("[HTTP]\r\nCA bundle file=\\certs\\ca.pem\r\n") << "@certs/ca.pem" << false << 30000 << 60000;
    // The lower-case section name is deliberate input: it must be found like "[HTTP]". The
    // absolute path must come back unchanged.
    QTest::newRow("full bundle path, other limits")
        << QByteArray("[http]\r\nCA bundle file=/etc/ssl/own.pem\r\nConnect timeout ms=2500\r\n"
                      "Read timeout ms=90000\r\nAllow credentials over plain http=1\r\n")
        << "/etc/ssl/own.pem" << true << 2500 << 90000;
    QTest::newRow("limits that are none keep the defaults")
        << QByteArray("[HTTP]\r\nConnect timeout ms=0\r\nRead timeout ms=-5\r\n") << "" << false << 30000
        << 60000;
    // Text in a number key falls back to the key's default, 30000 for the timeout. For the switch,
    // "ja" does not count as yes and leaves it off.
    QTest::newRow("text that is no number") << QByteArray(
        "[HTTP]\r\nConnect timeout ms=snart\r\nAllow credentials over plain http=ja\r\n")
                                            << "" << false << 30000 << 60000;
}

void TestDeskSettings::httpKeys()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, caBundle);
    {
        QFile file(dir_->filePath(QStringLiteral("zozuror.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    QVERIFY(OpenSettings());
    const HttpSettings settings = ReadHttpSettings();
    CloseSettings();
    // "@certs/ca.pem" becomes the program folder plus "certs/ca.pem", resolved. The marker is
    // needed because the folder differs from run to run and isn't known when the rows are written;
    // an empty expectation is compared as it is.
    QCOMPARE(settings.caBundlePath,
        caBundle.startsWith(u'@') ? ResolvePath(AppFolder() + caBundle.mid(1)) : caBundle);
    QTEST(settings.allowBasicOverPlainHttp, "plainCredentials");
    QTEST(settings.connectTimeoutMs, "connectMs");
    QTEST(settings.readTimeoutMs, "readMs");
    // Reading stores nothing.
    QCOMPARE(iniText().toLatin1(), ini);
}

QTEST_GUILESS_MAIN(TestDeskSettings)
#include "test_desksettings.moc"
