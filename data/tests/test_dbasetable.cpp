// dBase tables read into datasets: the field kinds, memo texts from the
// ".dbt" beside the table, deleted records, and files that are no table.
#include "data/dataset.h"
#include "data/dbasetable.h"
#include "dbasewriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Writes small dBase files into a temporary folder and reads them back through FindDbaseTable and
// ReadDbaseTable, checking field types, values and the file lookup. A second, table-driven test
// feeds byte sequences that must be refused with an error text. Each test has its own folder and
// dataset, so no state passes between them.
class TestDbaseTable : public QObject {
    Q_OBJECT

private slots:
    void readsEveryKindOfField()
    {
        QTemporaryDir dir;
        using namespace DbaseWriter;
        // The line break and the semicolon show that memo text comes back unaltered.
        const QString memoText = QStringLiteral("Första raden\r\nAndra; med semikolon");
        QVERIFY(write(dir.filePath(QStringLiteral("BESOKARE.DBF")),
                      { { "ENAMN", 'C', 20 }, { "Index", 'N', 6 }, { "BELOPP", 'N', 8, 2 }, { "GILTFROM", 'D', 8 },
                        { "AKTIV", 'L', 1 }, { "ANT", 'M', 10 } },
                      { { { "Åberg", "12", "3.50", "20240510", "T", memoText } },
                        { { "Borttagen", "13", "", "", "F", "" }, true },
                        { { "Lund", "", "", "", "", "" } } }));
        // The lookup ignores case and supplies the extension: asking for "Besokare" finds
        // BESOKARE.DBF under the name it has on disk.
        const QString file = FindDbaseTable(dir.path(), QStringLiteral("Besokare"));
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("BESOKARE.DBF"));
        Dataset t;
        QString error;
        QVERIFY2(ReadDbaseTable(file, t, &error), qPrintable(error));
        QCOMPARE(t.fieldNames(), (QStringList { "ENAMN", "Index", "BELOPP", "GILTFROM", "AKTIV", "ANT" }));
        // Both number columns are of kind N; the one with two decimals becomes Float, the one
        // without becomes Integer.
        QCOMPARE(t.field(1).type, FieldType::Integer);
        QCOMPARE(t.field(2).type, FieldType::Float);
        QCOMPARE(t.field(5).type, FieldType::Memo);
        QCOMPARE(t.rowCount(), 2); // the deleted record is left out
        QCOMPARE(t.text(0), QStringLiteral("Åberg"));
        QCOMPARE(t.value(1).toInt(), 12);
        QCOMPARE(t.value(2).toDouble(), 3.5);
        QCOMPARE(t.value(3).toDate(), QDate(2024, 5, 10));
        QCOMPARE(t.value(4).toBool(), true);
        QCOMPARE(t.text(5), memoText);
        QVERIFY(t.next());
        QCOMPARE(t.text(0), QStringLiteral("Lund"));
        // Empty numbers, dates, logicals and memos are NULL, not zero or false.
        for (int f = 1; f < 6; ++f)
            QVERIFY2(t.isNull(f), qPrintable(t.field(f).name));
        // Table names are listed without their extension.
        QCOMPARE(DbaseTableNames(dir.path()), QStringList { "BESOKARE" });
    }

    void refusesWhatIsNoTable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text file") << QByteArray("Efternamn;Förnamn\r\nBerg;Anna\r\n");
        QByteArray header(64, '\0');
        header[0] = 3;
        // The length is stored low byte first: 0x7FFF is 32767 bytes, against a file of 64.
        header[8] = char(0xFF), header[9] = 0x7F; // header longer than the file
        header[10] = 10;
        QTest::newRow("header past the end") << header;
        QByteArray noFields(33, '\0');
        // Here the header length of 33 does match the file, but the end mark stands where the
        // first field description would begin, so there are no columns.
        noFields[0] = 3, noFields[8] = 33, noFields[10] = 1, noFields[32] = 0x0d;
        QTest::newRow("no fields") << noFields;
    }
    void refusesWhatIsNoTable()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.dbf"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        Dataset t;
        QString error;
        QVERIFY(!ReadDbaseTable(file, t, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!ReadDbaseTable(dir.filePath(QStringLiteral("missing.dbf")), t, &error));
        // A name that leads out of the folder finds nothing.
        QVERIFY(FindDbaseTable(dir.path(), QStringLiteral("../x")).isEmpty());
    }
};

QTEST_MAIN(TestDbaseTable)
#include "test_dbasetable.moc"
