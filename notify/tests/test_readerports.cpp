// Readers on real serial lines: socat pty pairs started by the test stand
// in for the devices, fed timed chunks. Two readers at once, a shared port,
// a reader without interface, a missing interface, the stop bits Linux
// cannot set, and reads that check a visit in and out.
#include "notify/readerinterface.h"
#include "notify/readerports.h"

#include "data/dataset.h"
#include "data/visitlog.h"
#include "data/visitstatus.h"
#include "dbmodulefixture.h"
#include "ptypair.h"
#include "visitfixture.h"

#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QProcess>
#include <QtTest>

#include <algorithm>

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

struct Read {
    int index;
    QString value;
};

void writeInterface(const QString& folder, const QString& name, const QString& text)
{
    QFile f(InterfaceFilePath(folder, name));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toLatin1());
}

} // namespace

class TestReaderPorts : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QList<Read> reads_;
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;

    bool open(const QString& list)
    {
        reads_.clear();
        SetReaderList(list);
        return OpenReaders([this](int index, const QString& value) { reads_ << Read { index, value }; });
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetReaderFolder(dir_.path());
        writeInterface(dir_.path(), QStringLiteral("bar"), QStringLiteral("Type=Bar\r\nStop=#13\r\nBaud=19200\r\n"));
        writeInterface(dir_.path(), QStringLiteral("mag"), QStringLiteral("Type=Generic Mag\r\nStop=#13\r\nStartID=#59\r\nStopID=?\r\n"));
        writeInterface(dir_.path(), QStringLiteral("em"), QStringLiteral("Type=EM\r\nStop=#13\r\n"));
        writeInterface(dir_.path(), QStringLiteral("odd"), QStringLiteral("Type=Bar\r\nStopBits=1,5\r\n"));
    }
    void cleanup() { CloseReaders(); }

    // Characters of two readers arrive interleaved, in pieces: each read is
    // whole and carries its own reader's index.
    void twoReadersAtOnce()
    {
        PtyPair a(dir_.path(), QStringLiteral("a")), b(dir_.path(), QStringLiteral("b"));
        QVERIFY(a.ok() && b.ok());
        SetComPortDevices({ { 3, a.device() }, { 4, b.device() } });
        QVERIFY2(open(QStringLiteral("Läsare 1=Comport=3;Interface=bar;\tLäsare 2=Comport=4;Interface=mag;\t")),
                 qPrintable(ReaderErrors()));
        a.send("12");
        QTest::qWait(30);
        b.send("%B1^X?;98");
        QTest::qWait(30);
        a.send("34\r");
        QTest::qWait(30);
        b.send("76?\r");
        QTRY_COMPARE(reads_.size(), 2);
        // The two ports are served as their characters come; on a loaded
        // machine the second reader's end can be handled first.
        QList<Read> byReader = reads_;
        std::sort(byReader.begin(), byReader.end(), [](const Read& x, const Read& y) { return x.index < y.index; });
        QCOMPARE(byReader.at(0).index, 0);
        QCOMPARE(byReader.at(0).value, QStringLiteral("1234"));
        QCOMPARE(byReader.at(1).index, 1);
        QCOMPARE(byReader.at(1).value, QStringLiteral("\t9876\t"));
    }

    // A read whose end never comes is dropped after the read time and does
    // not prefix the next one.
    void unfinishedReadIsDropped()
    {
        PtyPair a(dir_.path(), QStringLiteral("c"));
        SetComPortDevices({ { 3, a.device() } });
        QVERIFY(open(QStringLiteral("Läsare 1=Comport=3;Interface=em;\t")));
        a.send("FF");
        QTest::qWait(2600);
        a.send("00A1\r");
        QTRY_COMPARE(reads_.size(), 1);
        QCOMPARE(reads_.first().value, QStringLiteral("00A1\t161"));
    }

    // Readers sharing a port are served by the first one with an interface;
    // one without interface in front takes nothing.
    void sharedPort_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value");
        QTest::newRow("two on one port") << "Läsare 1=Comport=3;Interface=em;\tLäsare 2=Comport=3;Interface=bar;\t" << 0 << "0010\t16";
        QTest::newRow("unused reader first") << "Läsare 1=Comport=3;\tLäsare 2=Comport=3;Interface=bar;\t" << 1 << "0010";
    }
    void sharedPort()
    {
        QFETCH(QString, list);
        PtyPair a(dir_.path(), QStringLiteral("d"));
        SetComPortDevices({ { 3, a.device() } });
        QVERIFY2(open(list), qPrintable(ReaderErrors()));
        a.send("0010\r");
        QTRY_COMPARE(reads_.size(), 1);
        QTEST(reads_.first().index, "index");
        QTEST(reads_.first().value, "value");
    }

    // A missing interface and 1.5 stop bits are named; the good reader works.
    void failuresAreNamed()
    {
        PtyPair a(dir_.path(), QStringLiteral("e"));
        SetComPortDevices({ { 3, a.device() }, { 5, a.device() }, { 6, dir_.filePath(QStringLiteral("nothing")) } });
        QVERIFY(!open(QStringLiteral("Läsare 1=Comport=5;Interface=borta;\tLäsare 2=Comport=3;Interface=bar;\t"
                                     "Läsare 3=Comport=7;Interface=odd;\tLäsare 4=Comport=6;Interface=bar;\t")));
        const QString errors = ReaderErrors();
        QCOMPARE(GetRecordValue(QStringLiteral("Läsare 1"), errors), QStringLiteral("Interface \"borta\" saknas"));
        QVERIFY(GetRecordValue(QStringLiteral("Läsare 3"), errors).startsWith(QLatin1String("1,5 stoppbitar")));
        QCOMPARE(GetRecordValue(QStringLiteral("Läsare 4"), errors), QStringLiteral("Kunde inte öppna comport 6"));
        QVERIFY(!RecordHasKey(QStringLiteral("Läsare 2"), errors));
        a.send("77\r");
        QTRY_COMPARE(reads_.size(), 1);
        QCOMPARE(reads_.first().index, 1);
    }

    // A read finds the visit by the reader's search field and checks it in,
    // a second read checks it out: the row and its log rows show both.
    void readChecksInAndOut_data() { DbHarness::addEngineRows(); }
    void readChecksInAndOut()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const qint64 id = insertVisit(t.db(), QStringLiteral("Besokare"), visit(QStringLiteral("000077"), QStringLiteral("000077"), QStringLiteral("1"),
                                                                            QStringLiteral("2024-05-10 08:00")));
        QVERIFY(run(t.db(), QStringLiteral("UPDATE Besokare SET EXTRA = '4711' WHERE ID_Visit = ?"), { id }));
        PtyPair a(dir_.path(), QStringLiteral("f"));
        SetComPortDevices({ { 3, a.device() } });
        SetReaderList(QStringLiteral("Läsare 1=Comport=3;Interface=bar;SearchField=EXTRA;SearchFound=CheckOutIn;\t"));
        int done = 0;
        // What the desk's read callback does, through the data layer.
        QVERIFY(OpenReaders([&](int index, const QString& value) {
            const QString settings = ReaderSettingsAt(index);
            const QString field = GetRecordValue(QStringLiteral("SearchField"), settings);
            Dataset row;
            if (!row.open(t.db(), { QStringLiteral("select * from Besokare where %1 = ?").arg(field), { value } }) || row.isEmpty())
                return;
            if (row.text(QStringLiteral("STATUS")) == QLatin1String("2")) {
                if (CheckOutVisit(row, true, QString()))
                    WriteLog(kLogCheckOut, &row, QStringLiteral("Reader"));
            } else if (CheckInVisit(row)) {
                WriteLog(kLogCheckIn, &row, QStringLiteral("Reader"));
            }
            ++done;
        }));
        a.send("4711\r");
        QTRY_COMPARE(done, 1);
        QCOMPARE(columnOf(t.db(), QStringLiteral("Besokare"), id, QStringLiteral("STATUS")), QStringLiteral("2"));
        a.send("47");
        QTest::qWait(50);
        a.send("11\r");
        QTRY_COMPARE(done, 2);
        QCOMPARE(columnOf(t.db(), QStringLiteral("Besokare"), id, QStringLiteral("STATUS")), QStringLiteral("3"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Log WHERE ID_Visit = ? AND Event IN (21, 22)"), { id }), 2);
        CloseReaders();
        CloseDatabase();
        DbSource.clear();
        VisitColumnCache.clear();
    }
};

QTEST_GUILESS_MAIN(TestReaderPorts)
#include "test_readerports.moc"
