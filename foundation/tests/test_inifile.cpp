/*
 * Runs the settings functions on a small INI file in a temporary folder and compares the resulting
 * bytes, so line ends, order and untouched lines count as much as the values. init() resets the
 * settings state, selects the file and installs a key pair before each test or row; cleanup()
 * closes the file. A central rule ties reads to writes: a read records its default, and a later
 * write of that same value removes the line instead of storing it. The last tests cover helpers
 * that search and edit lists of lines in memory, with no file involved.
 */
#include "foundation/codec.h"
#include "foundation/encryptedtext.h"
#include "foundation/inifile.h"
#include "foundation/keyfile.h"
#include "foundation/paths.h"
#include "foundation/system.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened and an empty file both compare equal to an empty array, so tests
// that care about the difference also ask whether the file exists.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Replaces the whole content. A failed check in here leaves the helper and not the test that
// called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Expected bytes in the file's own encoding, where "ö" is one byte and not two as in UTF-8.
QByteArray cp(const QString& text)
{
    return Cp1252::encode(text);
}

// Both texts are 16 characters long, and so is the other key used in encryptedValues().
const QString kKey = QStringLiteral("TestNyckel123456");
const QString kIv = QStringLiteral("TestIvText654321");

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run. init() removes desk.ini, and a test that uses another file
    // name has to remove that file itself.
    QTemporaryDir dir_;
    QString iniPath() const { return dir_.filePath(QStringLiteral("desk.ini")); }

private slots:
    void init()
    {
        // Rows depend on this: "no read in this run" in writeRule_data() would fail if a default
        // recorded by an earlier row were still remembered.
        ResetSettingsState();
        SetSettingsFileName(iniPath());
        SetSettingsKeys(kKey, kIv);
        QFile::remove(iniPath());
    }
    // Runs after a failed test too. Write permission is given back because readOnlyFile() leaves
    // the file without it.
    void cleanup()
    {
        CloseSettings();
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
    }

    // Three edits in a file with comments, odd spacing, a stray line and a
    // section header in blanks: only the three lines change.
    void goldenFileKeepsUntouchedLines()
    {
        const QString path = dir_.filePath(QStringLiteral("golden.ini"));
        // QFile::copy refuses to overwrite, so a copy from before has to go first.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(ZZ_TEST_DATA "/golden.ini"), path));
        // The copy inherits the permissions of its source and would be read-only if the test data
        // is.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(OpenSettingsFile(path));

        // Section and ident are matched without regard to case, also for letters outside ASCII
        // such as "Ö".
        QCOMPARE(ReadSetting(QStringLiteral("FÖNSTER"), QStringLiteral("bredd"), QString()),
            QStringLiteral("800"));
        QCOMPARE(ReadSetting(QStringLiteral("Fönster"), QStringLiteral("Vänster"), QString()),
            QStringLiteral("10"));
        // An ident that is not there gives the caller's default, while "Tomt" below is there with
        // no value and gives an empty text instead of "x".
        QCOMPARE(ReadSetting(QStringLiteral("Fönster"), QStringLiteral("Topp"), QStringLiteral("-")),
            QStringLiteral("-"));
        QCOMPARE(
            ReadSetting(QStringLiteral("databas"), QStringLiteral("Tomt"), QStringLiteral("x")), QString());
        // A plain read returns semicolons untouched; ReadSettingList is what turns them into TABs.
        QCOMPARE(ReadSetting(QStringLiteral("Skrivare"), QStringLiteral("Lista"), QString()),
            QStringLiteral(";;a;b"));

        QVERIFY(WriteSetting(QStringLiteral("FÖNSTER"), QStringLiteral("bredd"), QStringLiteral("1024")));
        // The line found under another case is changed in place. "Port" after it is a new ident,
        // so the edits cover both replacing and adding.
        QVERIFY(WriteSetting(
            QStringLiteral("Databas"), QStringLiteral("KÄLLA"), QStringLiteral("D:\\Nya\\besök.mdb")));
        QVERIFY(WriteSetting(QStringLiteral("Databas"), QStringLiteral("Port"), QStringLiteral("3306")));
        CloseSettings();

        // Splitting at the line feed leaves the carriage return on each piece, so a changed line
        // end shows up as a difference.
        const QList<QByteArray> got = readBytes(path).split('\n');
        const QList<QByteArray> want
            = readBytes(QStringLiteral(ZZ_TEST_DATA "/golden-edited.ini")).split('\n');
        // Guards against a data file that was not found: an empty array splits into a single
        // piece.
        QVERIFY(want.size() > 10);
        // Lines are compared before the counts so that a failure names the first line that
        // differs.
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
            QCOMPARE(got[i], want[i]);
        QCOMPARE(got.size(), want.size());
    }

    // Each row is a script of operations on one file, then the file's bytes.
    void writeRule_data()
    {
        QTest::addColumn<QByteArray>("initial"); // null: no file
        // A step is "operation|section|ident|value", with further fields where the operation takes
        // them. The fifth field of write, writeInt and writeBool is the current default, which
        // matters when the compare flag is set.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QByteArray>("expected"); // null: no file

        const QByteArray bredd1024 = cp(QStringLiteral("[Fönster]\r\nBredd=1024\r\n"));
        // The read returns 1024 but records 800. Writing 800 then removes the line, and the empty
        // section header stays.
        QTest::newRow("read default, write it: stored key removed")
            << bredd1024 << QStringList { "readInt|Fönster|Bredd|800", "writeInt|Fönster|Bredd|800|0" }
            << cp(QStringLiteral("[Fönster]\r\n"));
        // With nothing to remove and nothing to store, the file is not even created.
        QTest::newRow("read default of missing key, write it: nothing stored")
            << QByteArray() << QStringList { "readInt|Fönster|Bredd|800", "writeInt|Fönster|Bredd|800|0" }
            << QByteArray();
        QTest::newRow("read default, write another value: stored")
            << QByteArray() << QStringList { "readInt|Fönster|Bredd|800", "writeInt|Fönster|Bredd|1024|0" }
            << bredd1024;
        // The same write as in the row above the last one, but with no default recorded it is an
        // ordinary value and is stored.
        QTest::newRow("no read in this run: the default value is stored")
            << QByteArray() << QStringList { "writeInt|Fönster|Bredd|800|0" }
            << cp(QStringLiteral("[Fönster]\r\nBredd=800\r\n"));
        QTest::newRow("default recorded under other case of section and ident")
            << bredd1024 << QStringList { "readInt|FÖNSTER|bredd|800", "writeInt|fönster|BREDD|800|0" }
            << cp(QStringLiteral("[Fönster]\r\n"));
        QTest::newRow("value differing from the default only in case is removed") << QByteArray(
            "[A]\r\nB=nej\r\n") << QStringList { "read|A|B|Ja", "write|A|B|JA|" } << QByteArray("[A]\r\n");
        // Defaults add up and do not replace each other: "ja" matches "Ja" although "Kanske" was
        // read after it.
        QTest::newRow("any of several recorded defaults counts")
            << QByteArray("[A]\r\nB=nej\r\n")
            << QStringList { "read|A|B|Ja", "read|A|B|Kanske", "write|A|B|ja|" } << QByteArray("[A]\r\n");
        // The compare comes first. 1024 equals what is stored, so the call ends before the default
        // rule could remove the line.
        QTest::newRow("compare flag: stored value equals, nothing written though a default")
            << bredd1024
            << QStringList { "readInt|Fönster|Bredd|1024", "compare", "writeInt|Fönster|Bredd|1024|0" }
            << bredd1024;
        // With no line to compare against, the value 5 is held against the fifth field, also 5,
        // and nothing is added.
        QTest::newRow("compare flag: absent ident compared with the current default") << QByteArray(
            "[A]\r\nx=1\r\n") << QStringList { "compare", "write|A|B|5|5" } << QByteArray("[A]\r\nx=1\r\n");
        QTest::newRow("compare flag: different value follows the rule")
            << QByteArray("[A]\r\nB=1\r\n") << QStringList { "compare", "write|A|B|2|" }
            << QByteArray("[A]\r\nB=2\r\n");
        // This compare is exact, unlike the one with recorded defaults, which ignores case: "Ja"
        // replaces "ja".
        QTest::newRow("compare flag: an exact compare, case counts")
            << QByteArray("[A]\r\nB=ja\r\n") << QStringList { "compare", "write|A|B|Ja|" }
            << QByteArray("[A]\r\nB=Ja\r\n");
        QTest::newRow("bool default read, then the default written")
            << QByteArray("[A]\r\nB=0\r\n") << QStringList { "readBool|A|B|1", "writeBool|A|B|1|0" }
            << QByteArray("[A]\r\n");
        // "C" is stored although value and current default are both 0, since the compare flag is
        // not set and no read recorded a default.
        QTest::newRow("bool stored as 1 or 0")
            << QByteArray() << QStringList { "writeBool|A|B|1|0", "writeBool|A|C|0|0" }
            << QByteArray("[A]\r\nB=1\r\nC=0\r\n");
        // Writing an empty text is not a removal; the line stays with nothing after "=".
        QTest::newRow("empty value is stored as an empty value")
            << QByteArray("[A]\r\nB=1\r\n") << QStringList { "write|A|B||" } << QByteArray("[A]\r\nB=\r\n");
        QTest::newRow("list stored with semicolons, the default compared in TAB form")
            << QByteArray() << QStringList { "writeList|K|Ordning|a\tb\tc" }
            << QByteArray("[K]\r\nOrdning=a;b;c\r\n");
        // The default is recorded as "a TAB b" and compared in that form before the semicolons are
        // put in. Compared as "a;b", it would not match.
        QTest::newRow("list equal to its default (TAB form) removed")
            << QByteArray("[K]\r\nOrdning=c;b\r\n")
            << QStringList { "readList|K|Ordning|a\tb", "writeList|K|Ordning|a\tb" } << QByteArray("[K]\r\n");
        // The last line has to be ended first, or the new section would be glued to "x=1".
        QTest::newRow("new section after an empty line; a last line without line end gets one") << QByteArray(
            "[A]\r\nx=1") << QStringList { "write|B|y|2|" } << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
        // The new line goes after the last ident and not right before "[B]", so the comment that
        // belongs to B keeps its place.
        QTest::newRow(
            "new ident after the section's last ident, blank lines and comments stay before the next")
            << QByteArray("[A]\r\nx=1\r\n\r\n; om B\r\n[B]\r\n") << QStringList { "write|A|y|2|" }
            << QByteArray("[A]\r\nx=1\r\ny=2\r\n\r\n; om B\r\n[B]\r\n");
        // New lines take the line end already used in the file, for the added blank line and
        // header as well.
        QTest::newRow("LF file gets LF lines")
            << QByteArray("[A]\nx=1\n") << QStringList { "write|A|y|2|", "write|C|z|3|" }
            << QByteArray("[A]\nx=1\ny=2\n\n[C]\nz=3\n");
        // Removing just the first "x" would let the second one come to light at the next read. The
        // "x" in [B] belongs to another section and stays.
        QTest::newRow("every line of a repeated ident is removed")
            << QByteArray("[A]\r\nx=1\r\nx=2\r\n[B]\r\nx=3\r\n")
            << QStringList { "read|A|x|0", "write|A|x|0|" } << QByteArray("[A]\r\n[B]\r\nx=3\r\n");
        // The line end before the removed line goes with it, so the file still ends without one.
        QTest::newRow("removing the last line without a line end")
            << QByteArray("[A]\r\ny=1\r\nx=1") << QStringList { "read|A|x|0", "write|A|x|0|" }
            << QByteArray("[A]\r\ny=1");
        // "[a]" counts as the same name as "[A]". The write goes to the first of them, even though
        // the ident is found in the second.
        QTest::newRow("the first of two sections of one name is used")
            << QByteArray("[A]\r\n[B]\r\n[a]\r\nx=1\r\n") << QStringList { "write|A|x|2|" }
            << QByteArray("[A]\r\nx=2\r\n[B]\r\n[a]\r\nx=1\r\n");
        // The fifth and sixth fields are the text to find and its replacement: each "/" becomes
        // "\\" on the way to the file.
        QTest::newRow("replacement applied just before storing")
            << QByteArray() << QStringList { "writeReplace|A|x|a/b/c|/|\\" }
            << QByteArray("[A]\r\nx=a\\b\\c\r\n");
    }

    void writeRule()
    {
        QFETCH(QByteArray, initial);
        QFETCH(QStringList, script);
        QFETCH(QByteArray, expected);
        // A null array means that no file is written at all, which differs from starting with an
        // empty one.
        if (!initial.isNull())
            writeBytes(iniPath(), initial);
        for (const QString& step : script) {
            // Empty pieces are kept by split, so "write|A|B||" still has a fifth field to read.
            const QStringList a = step.split(QLatin1Char('|'));
            const QString& op = a[0];
            if (op == QLatin1String("compare"))
                SetCompareBeforeWrite(true);
            else if (op == QLatin1String("read"))
                ReadSetting(a[1], a[2], a[3]);
            else if (op == QLatin1String("readInt"))
                ReadSettingInt(a[1], a[2], a[3].toInt());
            else if (op == QLatin1String("readBool"))
                ReadSettingBool(a[1], a[2], a[3] == QLatin1String("1"));
            else if (op == QLatin1String("readList"))
                ReadSettingList(a[1], a[2], a[3]);
            else if (op == QLatin1String("write"))
                QVERIFY(WriteSetting(a[1], a[2], a[3], a[4]));
            else if (op == QLatin1String("writeReplace"))
                QVERIFY(WriteSetting(a[1], a[2], a[3], QString(), a[4], a[5]));
            else if (op == QLatin1String("writeInt"))
                QVERIFY(WriteSettingInt(a[1], a[2], a[3].toInt(), a[4].toInt()));
            else if (op == QLatin1String("writeBool"))
                QVERIFY(WriteSettingBool(a[1], a[2], a[3] == QLatin1String("1"), a[4] == QLatin1String("1")));
            else if (op == QLatin1String("writeList"))
                QVERIFY(WriteSettingList(a[1], a[2], a[3]));
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        // Checked on its own because readBytes() gives the same empty result for a file that does
        // not exist.
        QCOMPARE(QFile::exists(iniPath()), !expected.isNull());
        QCOMPARE(readBytes(iniPath()), expected);
    }

    // Text that is no whole number gives the default: 7 for the integer and true for the boolean.
    // For numbers, zero is false and the other values here are true.
    void typedReads_data()
    {
        QTest::addColumn<QString>("stored"); // null: absent
        QTest::addColumn<int>("asInt"); // default 7
        QTest::addColumn<bool>("asBool"); // default true

        QTest::newRow("number") << QStringLiteral("12") << 12 << true;
        QTest::newRow("blanks around") << QStringLiteral("  -3\t") << -3 << true;
        QTest::newRow("zero") << QStringLiteral("0") << 0 << false;
        QTest::newRow("plus sign") << QStringLiteral("+4") << 4 << true;
        QTest::newRow("absent") << QString() << 7 << true;
        // An empty value counts as no number here, whereas ReadSetting returns the empty text
        // itself.
        QTest::newRow("empty") << QStringLiteral("") << 7 << true;
        // A word is not understood as a boolean; true comes back because it is the default passed
        // in.
        QTest::newRow("True reads as the default") << QStringLiteral("True") << 7 << true;
        QTest::newRow("not a number") << QStringLiteral("12px") << 7 << true;
        // A number too large for an int gives the default and is not cut down to its low bits.
        QTest::newRow("past 32 bits") << QStringLiteral("99999999999") << 7 << true;
    }

    void typedReads()
    {
        QFETCH(QString, stored);
        QFETCH(int, asInt);
        QFETCH(bool, asBool);
        QByteArray file = "[S]\r\n";
        // For a null value the section is written without the ident, so the absent row tests a
        // missing line and not a missing file.
        if (!stored.isNull())
            file += "v=" + cp(stored) + "\r\n";
        writeBytes(iniPath(), file);
        QCOMPARE(ReadSettingInt(QStringLiteral("S"), QStringLiteral("v"), 7), asInt);
        QCOMPARE(ReadSettingBool(QStringLiteral("S"), QStringLiteral("v"), true), asBool);
    }

    void textReads()
    {
        // The long value is 3000 characters, well past the limit checked below.
        writeBytes(iniPath(),
            cp(QStringLiteral("[K]\r\nOrdning=a;b;c\r\nVägar=C:/x/y\r\nLång=")
                + QString(3000, QLatin1Char('x')) + QStringLiteral("\r\n")));
        QCOMPARE(ReadSettingList(QStringLiteral("K"), QStringLiteral("Ordning"), QString()),
            QStringLiteral("a\tb\tc"));
        // The default goes through the same conversion as a stored list, so it may be given with
        // semicolons.
        QCOMPARE(ReadSettingList(QStringLiteral("K"), QStringLiteral("Saknas"), QStringLiteral("x;y")),
            QStringLiteral("x\ty"));
        // The replacement is applied to the value after reading; the file keeps its forward
        // slashes.
        QCOMPARE(ReadSetting(QStringLiteral("K"), QStringLiteral("vägar"), QString(), QStringLiteral("/"),
                     QStringLiteral("\\")),
            QStringLiteral("C:\\x\\y"));
        // A read returns at most 2047 characters and drops the rest without an error.
        QCOMPARE(ReadSetting(QStringLiteral("K"), QStringLiteral("Lång"), QString()).size(), 2047);
        QCOMPARE(ReadSetting(QStringLiteral("Saknas"), QStringLiteral("x"), QStringLiteral("std")),
            QStringLiteral("std"));
    }

    // Items that hold ";" come back as they were, across a fresh read of the
    // file; a list without them is stored as the plain list form.
    void exactLists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("stored");
        // No item holds a semicolon, so TABs simply become ";" and the backslashes stay single.
        QTest::newRow("plain") << QStringLiteral("A={x}\tB=C:\\b\\{y}\t") << QByteArray("A={x};B=C:\\b\\{y};");
        // A value that starts with "\\;" is in the escaped form. There an inner ";" is written
        // "\\;", a backslash is doubled, and a bare ";" separates items.
        QTest::newRow("inside an item") << QStringLiteral("A={x};{y}\tB=C:\\z\t") << QByteArray("\\;A={x}\\;{y};B=C:\\\\z;");
        // After the marker come two escaped semicolons, a separator, one escaped semicolon and the
        // last separator, which reads back as two items.
        QTest::newRow("items of only semicolons") << QStringLiteral(";;\t;\t") << QByteArray("\\;\\;\\;;\\;;");
        QTest::newRow("separator choice") << QStringLiteral("Delimiter=(;)") << QByteArray("\\;Delimiter=(\\;)");
        // The backslash is doubled before the semicolon gets its own, giving three in a row.
        // Without the doubling, reading could not tell the item's backslash from an escape.
        QTest::newRow("backslash before semicolon") << QStringLiteral("a\\;b") << QByteArray("\\;a\\\\\\;b");
    }
    void exactLists()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, stored);
        QVERIFY(WriteSettingListExact(QStringLiteral("L"), QStringLiteral("v"), list));
        QVERIFY2(readBytes(iniPath()).contains("v=" + stored + "\r\n"), readBytes(iniPath()).constData());
        // Closes the settings between write and read, so the list has to come back from the file.
        CloseSettings();
        QCOMPARE(ReadSettingListExact(QStringLiteral("L"), QStringLiteral("v"), QString()), list);
        // A default is taken in the plain form, where ";" separates items.
        QCOMPARE(ReadSettingListExact(QStringLiteral("L"), QStringLiteral("none"), QStringLiteral("d;e")),
            QStringLiteral("d\te"));
    }

    void encryptedValues()
    {
        QVERIFY(WriteSettingEncrypted(
            QStringLiteral("Databas"), QStringLiteral("Lösen"), QStringLiteral("hemligt")));
        const QString stored = QString::fromLatin1(readBytes(iniPath()));
        // The prefix is followed by 16 hex digits, that is 8 bytes, for the 7 characters of the
        // value.
        const QRegularExpression shape(QStringLiteral("Lösen=Encrypted\\.Hex:[0-9A-F]{16}\r\n"));
        // Decoded from the code page because the ident contains "ö"; the Latin-1 text serves the
        // failure message and the search below.
        QVERIFY2(Cp1252::decode(readBytes(iniPath())).contains(shape), qPrintable(stored));
        QVERIFY(!stored.contains(QLatin1String("hemligt")));
        QCOMPARE(ReadSettingDecrypted(QStringLiteral("Databas"), QStringLiteral("Lösen"), QString()),
            QStringLiteral("hemligt"));

        // Another installation's keys read unreadable text, not the secret.
        SetSettingsKeys(QStringLiteral("AnnanNyckel12345"), kIv);
        // The result under a wrong key is not fixed, so the test asks only that it differs from
        // the value.
        QVERIFY(ReadSettingDecrypted(QStringLiteral("Databas"), QStringLiteral("Lösen"), QString())
            != QStringLiteral("hemligt"));
        SetSettingsKeys(kKey, kIv);

        // An empty value is stored as it is, with no prefix and no cipher text, as the plain read
        // shows.
        QVERIFY(WriteSettingEncrypted(QStringLiteral("Databas"), QStringLiteral("Tom"), QString()));
        QCOMPARE(
            ReadSetting(QStringLiteral("Databas"), QStringLiteral("Tom"), QStringLiteral("x")), QString());
    }

    void keysFromTheInstallationsKeyFile()
    {
        const QString saved = AppFolder();
        // KeyFile::defaultPath() follows the application folder, so the key file is looked for in
        // the temporary folder.
        SetAppFolder(dir_.path());
        QCOMPARE(KeyFile::defaultPath(), AppFolder() + QStringLiteral("keys.dat"));
        KeyFile keys;
        // This test puts no keys.dat there, so load() has to succeed without a file prepared for
        // it.
        QVERIFY(keys.load(KeyFile::defaultPath()));
        SetAppFolder(saved);
        // Replaces the fixed pair from init() with the pair from the key file.
        SetSettingsKeys(keys);
        QVERIFY(WriteSettingEncrypted(
            QStringLiteral("Databas"), QStringLiteral("Lösen"), QStringLiteral("hemligt")));
        const QString stored = ReadSetting(QStringLiteral("Databas"), QStringLiteral("Lösen"), QString());
        // "Encrypted.Hex:" is 14 characters long, so mid(14) is the bare hex. Decrypting it
        // directly with the two key file values shows that the settings functions used those and
        // no others.
        QCOMPARE(DecryptHexToText(
                     keys.value(KeyFile::SettingsKey), keys.value(KeyFile::SettingsIv), stored.mid(14)),
            QStringLiteral("hemligt"));
        QCOMPARE(ReadSettingDecrypted(QStringLiteral("Databas"), QStringLiteral("Lösen"), QString()),
            QStringLiteral("hemligt"));
    }

    // Each row must be refused before the file is touched, whether the fault lies in the key or in
    // the text.
    void encryptedValueThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("value");
        QTest::newRow("no key pair installed") << QString() << QStringLiteral("hemligt");
        QTest::newRow("escape the cipher text cannot carry") << kKey << QStringLiteral("a{cr}b");
        QTest::newRow("control byte") << kKey << QStringLiteral("a\x01");
    }

    void encryptedValueThatCannotBeWritten()
    {
        QFETCH(QString, keyText);
        QFETCH(QString, value);
        // An encrypted value is already present, so a refused write must not clear or replace it.
        const QByteArray before = "[Databas]\r\nL=Encrypted.Hex:00\r\n";
        writeBytes(iniPath(), before);
        // In the first row the key is empty while the other text is set; the pair is then not
        // usable.
        SetSettingsKeys(keyText, kIv);
        QVERIFY(!WriteSettingEncrypted(QStringLiteral("Databas"), QStringLiteral("L"), value));
        QVERIFY(!LastSettingsError().isEmpty());
        QCOMPARE(readBytes(iniPath()), before);
    }

    void decryptAndEncryptSetting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("decrypted");
        // The keys are passed in directly, because Qt Test calls this function before init() has
        // run for the rows.
        const QString hex = EncryptTextToHex(kKey, kIv, QStringLiteral("Lösen 1"));
        QTest::newRow("prefix") << QStringLiteral("Encrypted.Hex:") + hex << QStringLiteral("Lösen 1");
        QTest::newRow("prefix in other case")
            << QStringLiteral("encrypted.HEX:") + hex << QStringLiteral("Lösen 1");
        // A colon alone does not make a value encrypted; without the prefix it is returned as it
        // is.
        QTest::newRow("plain value unchanged")
            << QStringLiteral("vanlig:text") << QStringLiteral("vanlig:text");
        // A value that has the prefix but no valid hex after it gives an empty text, not the
        // damaged text.
        QTest::newRow("damaged hex reads empty") << QStringLiteral("Encrypted.Hex:ZZ") << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void decryptAndEncryptSetting()
    {
        QFETCH(QString, value);
        QFETCH(QString, decrypted);
        QCOMPARE(DecryptSetting(value), decrypted);
        // A value that already carries the prefix is returned unchanged and so is not encrypted
        // twice, even when its hex is damaged. Empty stays empty, and other text must survive the
        // round trip.
        const QString encrypted = EncryptSetting(value);
        if (value.isEmpty() || value.startsWith(QLatin1String("Encrypted.Hex:"), Qt::CaseInsensitive))
            QCOMPARE(encrypted, value);
        else
            QCOMPARE(DecryptSetting(encrypted), value);
    }

    void computerSections()
    {
        // Fixes the computer name so that the section names do not depend on the machine running
        // the test.
        SetComputerNameOverride(QStringLiteral("DESK-04"));
        QCOMPARE(ComputerSection(QStringLiteral("Log")), QStringLiteral("Log DESK-04"));
        // The general section holds another width, so a read that fell back to it would give 1
        // instead of 900. The computer's section is written in lower case and must still be found.
        writeBytes(iniPath(), "[Log]\r\nWidth=1\r\n[log desk-04]\r\nWidth=900\r\nKol=a;b\r\n");
        QCOMPARE(ReadComputerSettingInt(QStringLiteral("Log"), QStringLiteral("Width"), 600), 900);
        QCOMPARE(ReadComputerSettingList(QStringLiteral("Log"), QStringLiteral("Kol"), QString()),
            QStringLiteral("a\tb"));
        QVERIFY(WriteComputerSettingInt(QStringLiteral("Log"), QStringLiteral("Height"), 300));
        QVERIFY(
            WriteComputerSettingList(QStringLiteral("Log"), QStringLiteral("Kol"), QStringLiteral("c\td")));
        SetComputerNameOverride(QString());
        // "Kol" is replaced where it stands and "Height" is added after it, in the section as
        // spelled in the file. The general section is unchanged.
        QCOMPARE(readBytes(iniPath()),
            QByteArray("[Log]\r\nWidth=1\r\n[log desk-04]\r\nWidth=900\r\nKol=c;d\r\nHeight=300\r\n"));
    }

    void defaultFileIsTheProgramsIni()
    {
        const QString saved = AppFolder();
        SetAppFolder(dir_.path());
        // An empty name selects the default file, which lies in the application folder. That is
        // why the folder is moved to the temporary one first.
        SetSettingsFileName(QString());
        QCOMPARE(SettingsFileName(), DefaultIniFileName());
        const QString path = dir_.filePath(QStringLiteral("test_inifile.ini"));
        // init() removes desk.ini only, and the comparison below needs a file that starts out
        // absent.
        QFile::remove(path);
        QVERIFY(WriteSetting(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
        QCOMPARE(readBytes(path), QByteArray("[A]\r\nx=1\r\n"));
        // The application folder is shared by the tests and has to be put back.
        SetAppFolder(saved);
    }

    void openFileBracket()
    {
        const QString schema = dir_.filePath(QStringLiteral("Schema.ini"));
        QFile::remove(schema);
        QVERIFY(!DeleteSetting(QStringLiteral("A"), QStringLiteral("x"))); // needs an open file

        QVERIFY(OpenSettingsFile(schema));
        // Returns true but keeps Schema.ini as the current file. The last check of this test
        // confirms it: desk.ini was never created.
        QVERIFY(OpenSettingsFile(iniPath())); // already open: no change of file
        QVERIFY(WriteSetting(
            QStringLiteral("besok.txt"), QStringLiteral("Format"), QStringLiteral("TabDelimited")));
        QVERIFY(WriteSetting(
            QStringLiteral("besok.txt"), QStringLiteral("ColNameHeader"), QStringLiteral("True")));
        // Writes reach the disk at once, also while the file is held open.
        QCOMPARE(
            readBytes(schema), QByteArray("[besok.txt]\r\nFormat=TabDelimited\r\nColNameHeader=True\r\n"));
        QVERIFY(DeleteSetting(QStringLiteral("BESOK.TXT"), QStringLiteral("format")));
        // Deleting an ident that is not there reports false and leaves the other lines alone.
        QVERIFY(!DeleteSetting(QStringLiteral("besok.txt"), QStringLiteral("saknas")));
        CloseSettings();
        CloseSettings(); // closing twice is harmless
        QCOMPARE(readBytes(schema), QByteArray("[besok.txt]\r\nColNameHeader=True\r\n"));
        QVERIFY(!QFile::exists(iniPath()));
    }

    // Nothing the program does not understand is lost: lines it cannot read
    // stay as they are and still let it find its own.
    void garbageLinesSurviveWrites()
    {
        // Starts with a byte order mark and a line outside any section. Further down are a line
        // with no ident before "=" and a header without its "]".
        QByteArray file("\xEF\xBB\xBFskr\xE4p f\xF6re sektion\r\n[A]\r\n=utan namn\r\n[ofullst\xE4ndig\r\n");
        // The length is given because the text holds a zero byte, where a plain string conversion
        // would stop. It counts 4 + 1 + 6 + 2 = 13 bytes.
        file += QByteArray("noll\0byte=1\r\n", 13);
        file += "x=1\r\n\x01\x02\x03\r\n[A]x=2\r\n   \r\n[B]\r\n";
        writeBytes(iniPath(), file);
        // "[ofullständig" opens a section despite the missing bracket, so the "x=1" below it
        // belongs to that section and not to A.
        QCOMPARE(
            ReadSetting(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("-")), QStringLiteral("-"));
        QCOMPARE(ReadSetting(QStringLiteral("ofullständig"), QStringLiteral("x"), QStringLiteral("-")),
            QStringLiteral("1"));
        QVERIFY(WriteSetting(QStringLiteral("ofullständig"), QStringLiteral("x"), QStringLiteral("5")));
        QVERIFY(WriteSetting(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("6")));
        // The expected bytes are built from the original ones with two edits, so a change to any
        // of the odd lines would show.
        QByteArray expected = file;
        expected.replace("x=1\r\n", "x=5\r\n");
        // "[B]" is the last line of the file, so its new ident comes at the very end.
        expected += "y=6\r\n";
        QCOMPARE(readBytes(iniPath()), expected);
    }

    void refusedWritesLeaveTheFile_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("value");
        // Stored as given, the value would end its own line, and the rest would be read as a new
        // section.
        QTest::newRow("line break in value")
            << QStringLiteral("A") << QStringLiteral("x") << QStringLiteral("1\r\n[Hack]\r\ny=2");
        QTest::newRow("line feed in value")
            << QStringLiteral("A") << QStringLiteral("x") << QStringLiteral("1\n2");
        // The line "x=y=1" would be read back as ident "x" with the value "y=1".
        QTest::newRow("= in ident") << QStringLiteral("A") << QStringLiteral("x=y") << QStringLiteral("1");
        // An ident of blanks alone counts as empty.
        QTest::newRow("empty ident") << QStringLiteral("A") << QStringLiteral(" ") << QStringLiteral("1");
        // The bracket would end the header early and the section would not be found under its name
        // again.
        QTest::newRow("] in section") << QStringLiteral("A]x") << QStringLiteral("x") << QStringLiteral("1");
        // The Greek letter has no place in code page 1252, and a substitute character would
        // silently change the value.
        QTest::newRow("outside the code page")
            << QStringLiteral("A") << QStringLiteral("x") << QStringLiteral("\u03A9");
    }

    void refusedWritesLeaveTheFile()
    {
        QFETCH(QString, section);
        QFETCH(QString, ident);
        QFETCH(QString, value);
        const QByteArray before("[A]\r\nx=0\r\n");
        writeBytes(iniPath(), before);
        // A refused write returns false and leaves a message in LastSettingsError(), while the
        // file keeps its bytes.
        QVERIFY(!WriteSetting(section, ident, value));
        QVERIFY(!LastSettingsError().isEmpty());
        QCOMPARE(readBytes(iniPath()), before);
    }

    void readOnlyFile()
    {
        const QByteArray before("[A]\r\nx=0\r\n");
        writeBytes(iniPath(), before);
        // Takes write permission away from the owner too; reading stays possible, so
        // OpenSettings() still succeeds.
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(OpenSettings());
        QCOMPARE(ReadSetting(QStringLiteral("A"), QStringLiteral("x"), QString()), QStringLiteral("0"));
        // One write would change a line and the next would add one. Both must fail, and neither
        // may remain in the copy held in memory.
        QVERIFY(!WriteSetting(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
        QVERIFY(!WriteSetting(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("1")));
        // The open file still agrees with the disk.
        QCOMPARE(ReadSetting(QStringLiteral("A"), QStringLiteral("x"), QString()), QStringLiteral("0"));
        QCOMPARE(
            ReadSetting(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("-")), QStringLiteral("-"));
        CloseSettings();
        // The same refusal with no file held open, where the write has to open the file itself.
        QVERIFY(!WriteSetting(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
        QCOMPARE(readBytes(iniPath()), before);
    }

    void unreadableFileIsNeverOverwritten()
    {
        // A folder in the file's place cannot be read as a file.
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("desk.ini")));
        // A read that cannot reach the file falls back to the default without failing.
        QCOMPARE(ReadSettingInt(QStringLiteral("A"), QStringLiteral("x"), 5), 5);
        QVERIFY(!WriteSetting(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
        QVERIFY(!OpenSettings());
        // The failed open must not leave an empty file in memory that a later write could save
        // over what is there.
        QVERIFY(!WriteSetting(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
        // Closing after an open that failed is allowed.
        CloseSettings();
        QVERIFY(QFileInfo(iniPath()).isDir());
        // init() uses QFile::remove, which cannot delete a folder, so the tests that follow depend
        // on this.
        QVERIFY(QDir(iniPath()).removeRecursively());
    }

    void missingFolder()
    {
        SetSettingsFileName(dir_.filePath(QStringLiteral("saknas/desk.ini")));
        // Reading where even the folder is absent gives the default.
        QCOMPARE(ReadSetting(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("std")),
            QStringLiteral("std"));
        QVERIFY(!WriteSetting(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
        // The failed write does not create the folder on the way.
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("saknas"))));
    }

    void iniTextWriteValue_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        // Zero-based position of the written line in the changed list, which is also the
        // function's return value.
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("after");

        const QStringList abc { "[A]", "a=1", "[B]", "b=2", "[C]", "c=3" };
        QTest::newRow("new name goes before the next section")
            << abc << "B"
            << "x" << 4 << QStringList { "[A]", "a=1", "[B]", "b=2", "x=1", "[C]", "c=3" };
        // Six lines are there already; an empty line takes index 6, the header 7 and the value 8.
        QTest::newRow("missing section after an empty line")
            << abc << "D"
            << "x" << 8 << (abc + QStringList { "", "[D]", "x=1" });
        // The list already ends with an empty line, so no second one is added.
        QTest::newRow("missing section, last line already empty")
            << QStringList { "[A]", "" } << "D"
            << "x" << 3 << QStringList { "[A]", "", "[D]", "x=1" };
        // With no lines above it, the new section gets no empty line first.
        QTest::newRow("empty list") << QStringList {} << "D"
                                    << "x" << 1 << QStringList { "[D]", "x=1" };
        // Section and name are found without regard to case, and the line keeps "b" although the
        // caller asked for "B".
        QTest::newRow("existing name keeps its spelling")
            << abc << "b"
            << "B" << 3 << QStringList { "[A]", "a=1", "[B]", "b=1", "[C]", "c=3" };
        QTest::newRow("last section with header as last line")
            << QStringList { "[A]", "a=1", "[B]" } << "B"
            << "x" << 3 << QStringList { "[A]", "a=1", "[B]", "x=1" };
        // "c" exists under [C], but the search ends at the next header, so a new line is added to
        // [A].
        QTest::newRow("name only in another section is added here")
            << abc << "A"
            << "c" << 2 << QStringList { "[A]", "a=1", "c=1", "[B]", "b=2", "[C]", "c=3" };
    }

    void iniTextWriteValue()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QStringList, after);
        // The list is changed in place. QFETCH made a local copy, so the row's own data is not
        // altered.
        QCOMPARE(IniTextWriteValue(section, name, QStringLiteral("1"), lines), index);
        QCOMPARE(lines, after);
    }

    void iniTextReads()
    {
        const QStringList lines { "[Form1]", "Caption=Besök", "", "[Form2]", "Knapp=OK",
            "Tom=", "  [Form3]  ", "x=1", "[Sista]" };
        // This lookup ignores case but compares the line as it stands, while IniTextSection below
        // also finds the header that has blanks around it.
        QVERIFY(IniTextHasSection(QStringLiteral("form1"), lines));
        QVERIFY(!IniTextHasSection(QStringLiteral("Form3"), lines)); // not trimmed
        QVERIFY(ListHasName(QStringLiteral("CAPTION"), lines));
        // A name with nothing after "=" still counts as present.
        QVERIFY(ListHasName(QStringLiteral("Tom"), lines));
        // The whole name has to match, not just its beginning.
        QVERIFY(!ListHasName(QStringLiteral("Capt"), lines));
        QCOMPARE(ListValue(QStringLiteral("caption"), lines), QStringLiteral("Besök"));
        QCOMPARE(ListValue(QStringLiteral("Saknas"), lines), QString());

        // The two flags ask for the header line and for a line end after the last line. The empty
        // line before "[Form2]" is not part of the result.
        QCOMPARE(IniTextSection(QStringLiteral("Form1"), lines, true, true),
            QStringLiteral("[Form1]\r\nCaption=Besök\r\n"));
        QCOMPARE(
            IniTextSection(QStringLiteral("Form1"), lines, false, false), QStringLiteral("Caption=Besök"));
        // The header is copied with its blanks, although the search ignored them.
        QCOMPARE(IniTextSection(QStringLiteral("form3"), lines, true, false),
            QStringLiteral("  [Form3]  \r\nx=1"));
        // A section with no lines gives an empty text when its header is not asked for, even with
        // the line end requested. That is the same result as for an unknown section.
        QCOMPARE(IniTextSection(QStringLiteral("Sista"), lines, false, true), QString());
        QCOMPARE(IniTextSection(QStringLiteral("Saknas"), lines, true, true), QString());
    }

    // Fields are counted from 0, and the result is the index of the line or -1. Start is the
    // lowest line looked at in both directions.
    void findLineByTabField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<int>("index");
        QTest::newRow("forwards") << 1 << "b" << 0 << false << false << 0;
        QTest::newRow("forwards from start") << 1 << "b" << 1 << false << false << 2;
        // Searching backwards begins at the last line, so the later of the two matches is found.
        QTest::newRow("backwards to start") << 1 << "b" << 0 << false << true << 2;
        QTest::newRow("backwards stops at start") << 1 << "b" << 3 << false << true << -1;
        QTest::newRow("ignoring case") << 0 << "ÅSA" << 0 << false << false << 1;
        QTest::newRow("blanks count without trim") << 2 << "c" << 0 << false << false << -1;
        // Trimming applies to both sides: the wanted " c" and the stored " c " meet as "c".
        QTest::newRow("trimmed") << 2 << " c" << 0 << true << false << 2;
        // A line with too few fields does not match and is passed over.
        QTest::newRow("missing field") << 5 << "x" << 0 << false << false << -1;
        // A start below zero works like 0 and does not index outside the list.
        QTest::newRow("negative start") << 1 << "b" << -4 << false << false << 0;
    }

    void findLineByTabField()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(int, start);
        QFETCH(bool, trim);
        QFETCH(bool, backwards);
        QFETCH(int, index);
        const QStringList lines { "a\tb\t", "åsa\tx\t", "q\tb\t c \t", "z" };
        QCOMPARE(FindLineByTabField(field, value, lines, start, trim, backwards), index);
        QCOMPARE(FindLineByTabField(0, QStringLiteral("a"), QStringList(), 0, false, false), -1);
        // The short form takes no start, trim or direction and finds the same field by the same
        // count from 0.
        QCOMPARE(IndexOfLineByTabField(1, QStringLiteral("x"), lines), 1);
    }
};

// Supplies main() without needing a display. The generated moc code has to be included here, since
// the class is declared in this source file and in no header.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
