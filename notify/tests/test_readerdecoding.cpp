// Reading card and barcode readers without a port: control texts, the
// interface files' defaults, the reader list's accessors, and one decoding
// table per family (chunked, split, a missing end marker, two readers
// interleaved).
#include "notify/readerdecoder.h"
#include "notify/readerinterface.h"
#include "notify/readerports.h"

#include "foundation/records.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes the text to a file and loads it with LoadInterfaceFile, so the tests go through the real
// parser and its defaults. The folder is static and the file is overwritten by each call with the
// same name, which does no harm because the result is returned by value. A failed load gives a
// warning, and the caller's comparison then shows the difference.
ReaderInterface interfaceOf(const QString& text, const QString& name = QStringLiteral("test"))
{
    static QTemporaryDir dir;
    const QString path = InterfaceFilePath(dir.path(), name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text.toLatin1());
    // Closed before loading, as the text may otherwise still sit in the write buffer.
    f.close();
    ReaderInterface i;
    QString error;
    if (!LoadInterfaceFile(path, &i, &error))
        qWarning() << error;
    return i;
}

// Chunks "text@ms" fed in order, then the time runs on to 10 s; the reads
// joined by "|".
QString decode(const ReaderInterface& i, const QStringList& chunks)
{
    ReadDecoder d(i);
    QStringList reads;
    qint64 now = 0;
    for (const QString& c : chunks) {
        // The time is taken after the last "@", so the text itself may contain that character.
        const qint64 at = c.section(QLatin1Char('@'), -1).toLongLong();
        // Timeouts due up to the chunk's time run first, each at its own moment. With "12@0" and
        // "34\r@5000" the lone 12 is therefore gone before the 34 is fed. A negative deadline
        // means that nothing is waiting.
        while (d.deadline() >= 0 && d.deadline() <= at)
            reads += d.expire(now = d.deadline());
        now = at;
        reads += d.feed(c.section(QLatin1Char('@'), 0, -2), now);
    }
    // Ends only when the decoder has no deadline left, so expire() has to clear or move on the one
    // it is given.
    while (d.deadline() >= 0)
        reads += d.expire(d.deadline());
    return reads.join(QLatin1Char('|'));
}

} // namespace

// Runs the parser and the decoders on plain text with made-up times, so no test needs a port or
// has to wait. Most cases are rows in two tables, one for control texts and one for decoding,
// where interfaceOf() and decode() turn a row into a joined string of reads. The remaining tests
// cover the reader list and the search for a USB device.
class TestReaderDecoding : public QObject {
    Q_OBJECT

private slots:
    void controlText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("plain") << "ABC" << "ABC";
        // The literal is split because a hex escape takes in all the hex digits that follow, and
        // A, B and C are such digits.
        QTest::newRow("codes and letters") << "#2,ABC,#13" << "\x02" "ABC\r";
        QTest::newRow("hex") << "#$0D" << "\r";
        QTest::newRow("crlf") << "#13,#10" << "\r\n";
        QTest::newRow("semicolon code") << "#59" << ";";
        // Empty items between or after the commas add nothing, and "ID:" is kept as plain text.
        QTest::newRow("empty items") << "ID:,,#13," << "ID:\r";
    }
    void controlText()
    {
        QFETCH(QString, text);
        QString out;
        QVERIFY(DecodeControlText(text, &out));
        QTEST(out, "decoded");
    }

    void badInterfaceValuesAreReported()
    {
        QString out, error;
        QVERIFY(!DecodeControlText(QStringLiteral("#x1"), &out, &error));
        // The message must quote the faulty item, so the user can find it in the file.
        QVERIFY(error.contains(QLatin1String("#x1")));
        QTemporaryDir dir;
        ReaderInterface i;
        QVERIFY(!LoadInterfaceFile(InterfaceFilePath(dir.path(), QStringLiteral("saknas")), &i, &error));
        QCOMPARE(error, QStringLiteral("Interface \"saknas\" saknas"));
    }

    // Line defaults, the track switches and the marker defaults.
    void interfaceDefaults()
    {
        // Only Stop is given, so the values below are the defaults: the plain family at 9600 baud
        // with 8 data bits, no parity and 1 stop bit.
        const ReaderInterface plain = interfaceOf(QStringLiteral("Stop=#13\r\n"));
        QCOMPARE(plain.family, ReaderFamily::Plain);
        QCOMPARE(plain.baud, 9600);
        QCOMPARE(plain.dataBits, 8);
        QCOMPARE(plain.parity, 'N');
        QCOMPARE(plain.stopBits, 1);
        const ReaderInterface mag = interfaceOf(QStringLiteral("Type=Generic Mag\nStartID=#59\nStopID=#59\nStartID1=%\n"
                                                               "StopBits=1,5\nBaud=19200\nParity=even\n"));
        // Track 1 has no stop marker of its own and takes the one from StopID; the start marker of
        // track 3 comes from StartID in the same way. Such a borrowed marker does not switch the
        // track on, so track 3 stays off.
        QCOMPARE(mag.stopId1, QStringLiteral(";"));
        QVERIFY(mag.track1);
        QVERIFY(mag.track2);
        QVERIFY(!mag.track3);
        QCOMPARE(mag.startId3, QStringLiteral(";"));
        // One and a half stop bits are stored as 3, because the field is a whole number.
        QCOMPARE(mag.stopBits, 3);
        QCOMPARE(mag.baud, 19200);
        QCOMPARE(mag.parity, 'E');
        // CanTr1=0 wins over the start marker that would otherwise turn track 1 on.
        QVERIFY(!interfaceOf(QStringLiteral("StartID1=%\nCanTr1=0\n")).track1);
    }

    void decoding_data()
    {
        QTest::addColumn<QString>("ifc");
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QString>("reads");
        QTest::newRow("bar, no stop: every chunk a read") << "Type=Bar" << QStringList { "1234@0", "56@10" } << "1234|56";
        // The 12 waits for its end, "34\r56" completes 1234 and leaves 56 behind, and "78\r"
        // completes 5678.
        QTest::newRow("bar, stop split over chunks") << "Type=Bar\nStop=#13" << QStringList { "12@0", "34\r56@20", "78\r@40" } << "1234|5678";
        // What came before the start marker is thrown away, so "xx" is not in the read.
        QTest::newRow("bar, start marker restarts") << "Type=Bar\nStart=#2\nStop=#3" << QStringList { "xx@0", "\x02" "AB@5", "C\x03@9" } << "ABC";
        // The 34 at 250 ms falls within the 300 ms and joins the 12; the 99 at 900 ms comes after
        // the timeout and is a read of its own.
        QTest::newRow("bar, timer 300") << "Type=Bar\nStop=Timer:300" << QStringList { "12@0", "34@250", "99@900" } << "1234|99";
        QTest::newRow("bar, count 10 in 6 and 4") << "Type=Bar\nStop=Count:10" << QStringList { "123456@0", "7890@30" } << "1234567890";
        // Four characters make the read although no CR arrives, and the fifth does not turn up in
        // any read.
        QTest::newRow("bar, char count") << "Type=Bar\nStop=#13\nCharCount=4" << QStringList { "12@0", "345@10" } << "1234";
        QTest::newRow("bar, missing end marker dropped") << "Type=Bar\nStop=#13" << QStringList { "12@0", "34\r@5000" } << "34";
        QTest::newRow("bar, ignore") << "Type=Bar\nStop=#13\nIgnore=-" << QStringList { "12-34\r@0" } << "1234";
        // The number is followed by its decimal value, hex 00A1 being 161. XYZ is not hex, so its
        // second field is empty.
        QTest::newRow("em") << "Type=EM\nStop=#13" << QStringList { "00A1\r@0", "XYZ\r@10" } << "00A1\t161|XYZ\t";
        // The fields are tracks 1, 2 and 3 with TABs between. Track 1 has no start marker here, so
        // its data is left out, and track 2 is put together from "45" and "6".
        QTest::newRow("generic mag, track 2 only")
            << "Type=Generic Mag\nStop=#13\nStartID=#59\nStopID=?" << QStringList { "%B123^X?;45@0", "6?\r@20" } << "\t456\t";
        QTest::newRow("generic mag, three tracks")
            << "Type=Generic Mag\nStop=#13\nStartID1=%\nStopID1=?\nStartID=#59\nStopID=?\nStartID3=+\nCanTr3=1"
            << QStringList { "%B1^A?;22?+333?\r@0" } << "B1^A\t22\t333";
        QTest::newRow("generic mag, unfinished read dropped")
            << "Type=Generic Mag\nStop=#13\nStartID=#59\nStopID=?" << QStringList { ";111@0", ";222?\r@3000" } << "\t222\t";
        // The timer ends the read here, and the markers only trim it: "x" before "ID:" and
        // everything from the CR on are cut away.
        QTest::newRow("plain, timer strips ids") << "Stop=Timer:100\nStartID=ID:\nStopID=#13" << QStringList { "xID:77\rz@0" } << "77";
        QTest::newRow("plain, chunk is a read") << "Type=Other" << QStringList { "abc@0" } << "abc";
    }
    void decoding()
    {
        QFETCH(QString, ifc);
        QFETCH(QStringList, chunks);
        QTEST(decode(interfaceOf(ifc), chunks), "reads");
    }

    // Two readers whose characters arrive interleaved keep their reads apart.
    void interleavedReadersStayApart()
    {
        // Each decoder keeps its own half-finished read, so the 34 joins the 12 and not the 98 fed
        // just before it.
        ReadDecoder a(interfaceOf(QStringLiteral("Type=Bar\nStop=#13")));
        ReadDecoder b(interfaceOf(QStringLiteral("Type=Generic Mag\nStop=#13\nStartID=#59\nStopID=?")));
        QStringList reads;
        reads += a.feed(QStringLiteral("12"), 0);
        reads += b.feed(QStringLiteral(";98"), 1);
        reads += a.feed(QStringLiteral("34\r"), 2);
        reads += b.feed(QStringLiteral("76?\r"), 3);
        QCOMPARE(reads, (QStringList { "1234", "\t9876\t" }));
    }

    void readerList()
    {
        // Two readers share port 3, and the last one names no interface, which the lookups by
        // position and by port must cope with.
        SetReaderList(QStringLiteral("Läsare 1=Comport=3;Interface=bar;SearchFound=CheckIn;\t"
                                     "Läsare 3=Comport=3;Interface=em;SearchFound=Adam;\tDörr=Comport=5;SearchFound=Adam;\t"));
        QCOMPARE(ReaderCount(), 3);
        QCOMPARE(ReaderNameAt(2), QStringLiteral("Dörr"));
        QCOMPARE(ReaderInterfaceAt(1), QStringLiteral("em"));
        QCOMPARE(ReaderSettingsAt(9), QString());
        // Settings on the same port are joined by a TAB with none at the end, unlike the list of
        // names below, which ends with one.
        QCOMPARE(ReadersOnComPort(3), QStringLiteral("Comport=3;Interface=bar;SearchFound=CheckIn;\tComport=3;Interface=em;SearchFound=Adam;"));
        QCOMPARE(ReadersOnComPort(0), QString());
        QCOMPARE(AdamReaderNames(), QStringLiteral("Läsare 3\tDörr\t"));
        // The answer is 6, one past the highest port in use, although 1, 2 and 4 do not occur in
        // the list.
        QCOMPARE(NextFreeComport(ReaderList()), 6);
        QCOMPARE(NewReaderName({ "Läsare 1", "Läsare 3", "Dörr" }), QStringLiteral("Läsare 4"));
        QCOMPARE(ReaderActionCaption(QStringLiteral("checkoutin")), QStringLiteral("Checka ut/in"));
        // The list is global, so it is emptied again for the tests that follow.
        SetReaderList(QString());
    }

    // A scanner's tty found by vendor and product id in a sysfs tree.
    void usbScannerBySysfs()
    {
        QTemporaryDir root;
        QDir d(root.path());
        QVERIFY(d.mkpath(QStringLiteral("devices/usb1/1-1/1-1:1.0/ttyACM0")));
        QVERIFY(d.mkpath(QStringLiteral("devices/usb1/1-2/1-2:1.0/ttyACM1")));
        QVERIFY(d.mkpath(QStringLiteral("class/tty")));
        auto write = [&](const QString& path, const QByteArray& text) {
            QFile f(d.filePath(path));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        // The ids end with a line feed, as in the real sysfs, so the search has to trim them
        // before comparing.
        write(QStringLiteral("devices/usb1/1-1/idVendor"), "1234\n");
        write(QStringLiteral("devices/usb1/1-1/idProduct"), "0001\n");
        write(QStringLiteral("devices/usb1/1-2/idVendor"), "080c\n");
        write(QStringLiteral("devices/usb1/1-2/idProduct"), "0400\n");
        for (const char* tty : { "ttyACM0", "ttyACM1" }) {
            const QString parent = QLatin1String(tty) == QLatin1String("ttyACM0") ? "devices/usb1/1-1/1-1:1.0" : "devices/usb1/1-2/1-2:1.0";
            QVERIFY(d.mkpath(QStringLiteral("class/tty/") + tty));
            // As in sysfs, the device link leads to the interface folder, while the id files lie
            // one level above it.
            QVERIFY(QFile::link(d.filePath(parent), d.filePath(QStringLiteral("class/tty/%1/device").arg(QLatin1String(tty)))));
        }
        // "080C" matches the file's "080c", so case does not count. The root is used for the
        // search only; the result is the path under /dev.
        QCOMPARE(FindUsbSerialDevice(QStringLiteral("080C"), QStringLiteral("0400"), root.path()), QStringLiteral("/dev/ttyACM1"));
        // The product id exists in the tree but the vendor id does not, and both must match.
        QCOMPARE(FindUsbSerialDevice(QStringLiteral("ffff"), QStringLiteral("0400"), root.path()), QString());
    }
};

QTEST_GUILESS_MAIN(TestReaderDecoding)
#include "test_readerdecoding.moc"
