/*
 * Tests reading, looking up, composing and saving a file of field properties, and the counters
 * kept either in such a file or in a separate one. The usual path is load, then compose with a
 * header and a list of form fields, then differs or save; the central demand is that whatever was
 * not changed keeps its exact bytes. Tests that write use a copy of the test data in a temporary
 * folder, which init() renews, and the originals serve as the expected result. The slots share
 * that folder, so other files left in it stay for later slots.
 */
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/paths.h"
#include "foundation/records.h"
#include "records/propertyfile.h"

using namespace FieldProperty;

namespace {

// An unreadable file and an empty one both give an empty array, so a comparison with non-empty
// bytes also fails when the file is absent.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields of the standard grid that the fixture's lines belong to.
QList<FormFieldLine> standardFields(const PropertyFile& file)
{
    QList<FormFieldLine> fields;
    const struct {
        const char* name;
        int number;
    } grid[] = { { "Enamn", 4 }, { "Personnr", 6 }, { "Foretag", 7 }, { "Nr", 8 }, { "Extra1", 21 }, { "Extra2", 18 },
        { "Extra3", 23 } };
    for (const auto& g : grid) {
        FormFieldLine line;
        line.name = QString::fromUtf8(g.name);
        line.number = g.number;
        const QString text = file.propertyText(line.name, line.number);
        // "-1" is the lookup's answer for a field without a line. Such a field goes in as untyped,
        // which makes compose() write no line for it.
        line.typed = text != "-1";
        line.text = line.typed ? text : QString();
        fields << line;
    }
    return fields;
}

} // namespace

class TestPropertyFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void readsHeaderAndLines();
    void lookup_data();
    void lookup();
    void unchangedComposeKeepsBytes();
    void unchangedHeaderLineStays_data();
    void unchangedHeaderLineStays();
    void savedLinesReadTheSame_data();
    void savedLinesReadTheSame();
    void oneChangedFieldRewritesOnlyItsLine();
    void otherModesLinesAreKept();
    void normalFieldLosesItsLine();
    void newHeaderOnFileWithout();
    void sameProperty_data();
    void sameProperty();
    void headerEntries();
    void nextCounterValue_data();
    void nextCounterValue();
    void counterFilesStayBelowTheDataRoot();
    void advanceCounter();

private:
    // Lives as long as the test object, not for one slot. Qt runs the slots in the order they are
    // declared, and counterFilesStayBelowTheDataRoot() expects no kort.txt at its start, so a slot
    // that creates that file has to come after it.
    QTemporaryDir root_;
    QString fixture_;
};

void TestPropertyFile::init()
{
    QVERIFY(root_.isValid());
    // Counter paths such as \kort.txt are resolved below this folder, which keeps the tests away
    // from real data.
    SetAppFolder(root_.path());
    fixture_ = root_.filePath("properties.cfg");
    // QFile::copy refuses to overwrite, so the copy of the previous run has to go first.
    QFile::remove(fixture_);
    QVERIFY(QFile::copy(ZZ_TEST_DATA "/properties.cfg", fixture_));
    // A copy takes over the permissions of its source, which may be read-only; the tests need to
    // write to it.
    QFile(fixture_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

void TestPropertyFile::readsHeaderAndLines()
{
    PropertyFile file;
    QVERIFY(file.load(fixture_));
    QVERIFY(file.existed());
    QCOMPARE(file.header(), QString("req=Enamn;Personnr\tunq=Nr\tfrm=Enamn:3;Fnamn:1\t"));
    // The header line is included in this count, while header() gives only the text after its key.
    QCOMPARE(file.lines().size(), 9);
    QCOMPARE(file.propertyText("Foretag", 7), QString("2:lab=Företag\tAlfa;Beta;Gamma;\t2"));

    PropertyFile missing;
    // A file that does not exist still loads successfully; existed() is what tells the two cases
    // apart.
    QVERIFY(missing.load(root_.filePath("none.cfg")));
    QVERIFY(!missing.existed());
    QVERIFY(missing.compose(QString(), {}).isEmpty());
}

void TestPropertyFile::lookup_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("name ignoring case") << "noheader.cfg" << "Enamn" << 4 << "1\t0\t1\t";
    // A number of -1 leaves only the name to search by, and case is ignored in it.
    QTest::newRow("first line is a property line without header") << "noheader.cfg" << "enamn" << -1 << "1\t0\t1\t";
    QTest::newRow("number 5 finds key 5") << "noheader.cfg" << "" << 5 << "6\tAnna";
    // Unlike the name table, keys in the file match by numeric value, so 7 finds the line written
    // as 07.
    QTest::newRow("number 7 finds key 07") << "properties.cfg" << "" << 7 << "6\tGäst\t";
    QTest::newRow("digits name 07 finds key 07") << "properties.cfg" << "07" << 7 << "6\tGäst\t";
    QTest::newRow("header is no field") << "properties.cfg" << "Header" << -1 << "-1";
    QTest::newRow("none") << "properties.cfg" << "Extra9" << 29 << "-1";
}

void TestPropertyFile::lookup()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, text);
    PropertyFile properties;
    QVERIFY(properties.load(QStringLiteral(ZZ_TEST_DATA "/") + file));
    QCOMPARE(properties.propertyText(name, number), text);
}

void TestPropertyFile::unchangedComposeKeepsBytes()
{
    PropertyFile file;
    QVERIFY(file.load(fixture_));
    QList<FormFieldLine> fields = standardFields(file);
    // Companions write their lists back in their own spelling: a combo
    // without the final TAB, a check box without its values' final ";".
    fields[2].text = "2:lab=Företag\tAlfa;Beta;Gamma\t2";
    const QStringList out = file.compose(file.header(), fields);
    // Although the text of Foretag differs in spelling, it means the same property, so compose()
    // keeps the line as the file has it and the bytes match the original.
    QVERIFY(!file.differs(out));
    QCOMPARE(PropertyFile::encode(out), readBytes(QStringLiteral(ZZ_TEST_DATA "/properties.cfg")));

    // Without a final CR LF the file still reads as unchanged.
    PropertyFile loose;
    QVERIFY(loose.load(QStringLiteral(ZZ_TEST_DATA "/noheader.cfg")));
    FormFieldLine enamn { "Enamn", 4, true, "1\t0\t1\t" };
    QVERIFY(!loose.differs(loose.compose(QString(), { enamn })));
}

// Header\t, a bare Header and HEADER\t all read as an empty header, yet each has to be written
// back in its own form. Composing the line anew from the empty text would lose the difference.
void TestPropertyFile::unchangedHeaderLineStays_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("header");
    QTest::newRow("empty header") << QByteArray("Header\t\r\nEnamn\t1\t0\t1\t\r\n") << "";
    QTest::newRow("bare header key") << QByteArray("Header\r\nEnamn\t1\t0\t1\t\r\n") << "";
    QTest::newRow("header key in another case") << QByteArray("HEADER\t\r\nEnamn\t1\t0\t1\t\r\n") << "";
    QTest::newRow("header only") << QByteArray("Header\t\r\n") << "";
    QTest::newRow("header with entries") << QByteArray("Header\treq=Enamn\t\r\nEnamn\t1\t0\t1\t\r\n")
                                         << "req=Enamn\t";
}

void TestPropertyFile::unchangedHeaderLineStays()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, header);
    QFile out(fixture_);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size());
    // Closing flushes the buffered bytes; load() opens the file by its path and could otherwise
    // see it incomplete.
    out.close();
    PropertyFile file;
    QVERIFY(file.load(fixture_));
    QCOMPARE(file.header(), header);
    // The row with only a header has no Enamn line, so the field must count as untyped there;
    // otherwise compose() would add a line and the bytes would differ.
    FormFieldLine enamn { "Enamn", 4, file.propertyText("Enamn", 4) != "-1", "1\t0\t1\t" };
    const QStringList lines = file.compose(file.header(), { enamn });
    QVERIFY(!file.differs(lines));
    QCOMPARE(PropertyFile::encode(lines), bytes);
}

// Whatever a file's line ends, what is written of it reads back to the same
// lines and bytes.
void TestPropertyFile::savedLinesReadTheSame_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("no final line end") << QByteArray("Enamn\t1") << QByteArray("Enamn\t1\r\n");
    QTest::newRow("cut after its CR") << QByteArray("Enamn\t1\r") << QByteArray("Enamn\t1\r\n");
    // CRs at the end of a line belong to its line end, however many there are, and one CR LF is
    // written for them. A CR further inside, as two rows below, is content and stays.
    QTest::newRow("cut after two CRs") << QByteArray("Enamn\t1\r\r") << QByteArray("Enamn\t1\r\n");
    QTest::newRow("doubled CR") << QByteArray("Enamn\t1\r\r\nNr\t4\r\n") << QByteArray("Enamn\t1\r\nNr\t4\r\n");
    QTest::newRow("CR inside a line") << QByteArray("Enamn\t1\r2\r\n") << QByteArray("Enamn\t1\r2\r\n");
    // The second CR LF ends an empty line of its own, which has to survive the round trip.
    QTest::newRow("empty last line") << QByteArray("Enamn\t1\r\n\r\n") << QByteArray("Enamn\t1\r\n\r\n");
}

void TestPropertyFile::savedLinesReadTheSame()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    PropertyFile file;
    file.readBytes(bytes);
    QCOMPARE(PropertyFile::encode(file.lines()), saved);
    PropertyFile again;
    again.readBytes(saved);
    QCOMPARE(again.lines(), file.lines());
}

void TestPropertyFile::oneChangedFieldRewritesOnlyItsLine()
{
    PropertyFile file;
    QVERIFY(file.load(fixture_));
    QList<FormFieldLine> fields = standardFields(file);
    fields[2].text = "2:lab=Företag\tAlfa;Beta;Gamma;Delta;\t2";
    const QStringList out = file.compose(file.header(), fields);
    QVERIFY(file.differs(out));
    QVERIFY(PropertyFile::save(fixture_, out, nullptr));
    // The expected bytes come from the untouched original with just the one list extended, so a
    // change to any other line would show up here.
    QByteArray expected = readBytes(QStringLiteral(ZZ_TEST_DATA "/properties.cfg"));
    expected.replace("Gamma;\t2", "Gamma;Delta;\t2");
    QCOMPARE(readBytes(fixture_), expected);
}

void TestPropertyFile::otherModesLinesAreKept()
{
    // The interface-layout form numbers its boxes and shows no Extra fields.
    PropertyFile file;
    QVERIFY(file.load(fixture_));
    FormFieldLine personnr { "06", 6, true, "1\t0\t1\t" };
    const QStringList out = file.compose(file.header(), { personnr });
    // The key 06 has no line yet, so a single line is added at the end. Lines whose fields the
    // form did not pass in stay as they are, in their old order.
    QCOMPARE(out.size(), file.lines().size() + 1);
    for (int i = 0; i < file.lines().size(); ++i)
        QCOMPARE(out.at(i), file.lines().at(i));
    QCOMPARE(out.last(), QString("06\t1\t0\t1\t"));
}

void TestPropertyFile::normalFieldLosesItsLine()
{
    PropertyFile file;
    QVERIFY(file.load(fixture_));
    QList<FormFieldLine> fields = standardFields(file);
    fields[3].typed = false; // Nr back to "Normal"
    const QStringList out = file.compose(file.header(), fields);
    QCOMPARE(out.size(), file.lines().size() - 1);
    // The counter's path stood in the Nr line, so its absence shows that the right line was
    // removed. Adr.Mobil is not among the passed fields and therefore stays.
    QVERIFY(!out.join('\n').contains("\\kort.txt"));
    QVERIFY(out.join('\n').contains("Adr.Mobil\t7\t6\t"));
}

void TestPropertyFile::newHeaderOnFileWithout()
{
    PropertyFile file;
    QVERIFY(file.load(QStringLiteral(ZZ_TEST_DATA "/noheader.cfg")));
    QVERIFY(file.header().isEmpty());
    const QString header = SetHeaderListMember(QString(), "req", "Enamn", true);
    FormFieldLine enamn { "Enamn", 4, true, "1\t0\t1\t" };
    FormFieldLine extra3 { "Extra3", 23, true, "7\t6\t" };
    const QStringList out = file.compose(header, { enamn, extra3 });
    // The header goes in front, ENAMN keeps the file's spelling because its property is unchanged,
    // the line with key 5 is carried over, and Extra3 has no line yet and goes last.
    QCOMPARE(out, QStringList({ "Header\treq=Enamn\t", "ENAMN\t1\t0\t1\t", "5\t6\tAnna", "Extra3\t7\t6\t" }));
}

void TestPropertyFile::sameProperty_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("trailing tab") << "1\t1\t0\t" << "1\t1\t0" << true;
    QTest::newRow("combo list end") << "2\tA;B;\t2" << "2\tA;B\t2" << true;
    QTest::newRow("flags differ") << "2:lab=X\tA;\t" << "2\tA;\t" << false;
    QTest::newRow("counter value") << "4\t0001\t0" << "4\t0002\t0" << false;
    // Only trailing empty parts are ignored; content behind empty columns still makes a
    // difference.
    QTest::newRow("extra field kept") << "6\tx\t\t\t\tmine" << "6\tx" << false;
}

void TestPropertyFile::sameProperty()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(SameProperty(a, b), same);
}

void TestPropertyFile::headerEntries()
{
    QString header = "req=Enamn;Personnr\tfrm=Enamn:3;Fnamn:1\t";
    QVERIFY(IsListed("personnr", GetRecordValue("req", header)));
    header = SetHeaderListMember(header, "req", "Personnr", false);
    header = SetHeaderListMember(header, "req", "Enamn", false);
    // With its last member gone the whole req entry disappears, not just its value.
    QCOMPARE(header, QString("frm=Enamn:3;Fnamn:1\t"));
    QCOMPARE(CaseMode(header, "enamn", true), 3);
    // Mode 3 is reported only when the last argument is true; otherwise the same entry reads as 0.
    QCOMPARE(CaseMode(header, "enamn", false), 0);
    QCOMPARE(CaseMode(header, "Fnamn", false), 1);
    // Mode 0 removes the field from the list, and when the last one goes the frm entry goes too.
    // That is why the header ends up empty after Fnamn, Enamn and Nr have been reset.
    header = SetCaseMode(header, "Fnamn", 0);
    header = SetCaseMode(header, "Nr", 2);
    QCOMPARE(CaseMode(header, "Nr", false), 2);
    header = SetCaseMode(header, "Enamn", 0);
    header = SetCaseMode(header, "Nr", 0);
    QCOMPARE(header, QString());
}

void TestPropertyFile::nextCounterValue_data()
{
    QTest::addColumn<QString>("used");
    QTest::addColumn<QString>("next");
    // The digits at the end are counted up and padded to their old width, so 0099 becomes 0100; 99
    // has no room and grows to 100. The hyphen in A-9 is part of the prefix and not a sign.
    QTest::newRow("width kept") << "0042" << "0043";
    QTest::newRow("carry") << "0099" << "0100";
    QTest::newRow("grows") << "99" << "100";
    QTest::newRow("prefix") << "A-9" << "A-10";
    QTest::newRow("no digits") << "abc" << "abc";
}

void TestPropertyFile::nextCounterValue()
{
    QFETCH(QString, used);
    QFETCH(QString, next);
    QCOMPARE(NextCounterValue(used), next);
}

void TestPropertyFile::counterFilesStayBelowTheDataRoot()
{
    // A counter file that does not exist yet starts at 0001.
    QCOMPARE(ReadCounterFile("\\kort.txt"), QString("0001"));
    QVERIFY(WriteCounterFile("\\kort.txt", "0042"));
    QCOMPARE(readBytes(root_.filePath("kort.txt")), QByteArray("0042\r\n"));
    QCOMPARE(ReadCounterFile("\\kort.txt"), QString("0042"));

    QTemporaryDir outside;
    const QString elsewhere = outside.filePath("counter.txt");
    QFile out(elsewhere);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("0500\r\n");
    out.close();
    QString error;
    QVERIFY(!WriteCounterFile(elsewhere, "0501", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!WriteCounterFile("\\..\\escape.txt", "1", nullptr));
    // Reading is refused as well: the start value comes back and not the 0500 stored in that file.
    QCOMPARE(ReadCounterFile(elsewhere), QString("0001"));
    QCOMPARE(readBytes(elsewhere), QByteArray("0500\r\n"));
    // The path with .. would have put the file beside the root folder, so that is where to look
    // for it.
    QVERIFY(!QFileInfo::exists(QFileInfo(root_.path()).dir().filePath("escape.txt")));

    // A link inside the root leads out of it just the same.
    QVERIFY(QFile::link(outside.path(), root_.filePath("link")));
    QVERIFY(!WriteCounterFile("\\link\\counter.txt", "0777"));
    QCOMPARE(readBytes(elsewhere), QByteArray("0500\r\n"));
}

void TestPropertyFile::advanceCounter()
{
    // In the property line.
    CounterUse use { fixture_, "Nr", 8, QString(), "0001" };
    QVERIFY(AdvanceCounter(use));
    PropertyFile file;
    QVERIFY(file.load(fixture_));
    QCOMPARE(file.propertyText("Nr", 8), QString("4\t0002\t0\t\\kort.txt\t1"));
    QByteArray expected = readBytes(QStringLiteral(ZZ_TEST_DATA "/properties.cfg"));
    expected.replace("\t0001\t", "\t0002\t");
    QCOMPARE(readBytes(fixture_), expected);

    // In the counter file; a number already beyond stays.
    QVERIFY(WriteCounterFile("\\kort.txt", "0042"));
    use.counterFile = "\\kort.txt";
    use.usedValue = "0042";
    QVERIFY(AdvanceCounter(use));
    QCOMPARE(ReadCounterFile("\\kort.txt"), QString("0043"));
    // The number after 0010 would be 0011, below the stored 0043. The call still succeeds but
    // leaves the file alone, so a late save with an old number cannot turn the counter back.
    use.usedValue = "0010";
    QVERIFY(AdvanceCounter(use));
    QCOMPARE(ReadCounterFile("\\kort.txt"), QString("0043"));
}

QTEST_GUILESS_MAIN(TestPropertyFile)
#include "test_propertyfile.moc"
