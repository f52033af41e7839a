// The generated interface layout: its bytes against fixtures, its field
// numbers, and the entry form reading every generated field back.
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/localesettings.h"
#include "foundation/text.h"
#include "records/interfacelayout.h"
#include "records/ui/fieldproperties.h"
#include "records/ui/interfaceform.h"

namespace {

// Gives an empty array when the file can't be opened; the caller has to check for that, or a
// missing fixture would look like an empty expectation.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(ZZ_RECORDS_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Checks the layout from both ends: the generated bytes against stored files, and the generated
// file through the same form builder that reads layouts for entry.
class TestInterfaceLayout : public QObject {
    Q_OBJECT

private slots:
    void bytesMatchTheFixture_data()
    {
        QTest::addColumn<bool>("decimalComma");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("file");
        QTest::newRow("three fields, decimal comma")
            << true << QStringList { "Enamn", "fnamn", "FORETAG" } << "interface-three-fields-comma.vmi";
        QTest::newRow("no field, decimal point") << false << QStringList() << "interface-no-fields-point.vmi";
    }
    void bytesMatchTheFixture()
    {
        QFETCH(bool, decimalComma);
        QFETCH(QStringList, fields);
        QFETCH(QString, file);
        // Must be in force for both the bytes in memory and the written file, because the decimal
        // sign in the lengths follows the locale. As a named local it lasts to the end of the
        // function.
        const LocaleSettings::Scope locale(decimalComma ? LocaleSettings::swedish() : LocaleSettings::english());
        const QByteArray expected = fixture(qPrintable(file));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(InterfaceLayoutBytes(fields), expected);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Interface.vmi"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4000, 'x')); // a longer earlier file is replaced whole
        // Closed so that the 4000 bytes are on disk before the layout is written over them.
        old.close();
        QString error;
        QVERIFY2(WriteInterfaceLayout(path, fields, &error), qPrintable(error));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Compares the whole file, so a single leftover x from the longer file would fail here.
        QCOMPARE(written.readAll(), expected);
    }

    void fieldNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Field names are matched without regard to case, as the mixed spellings in these rows
        // show. The number is text of at least two digits, so 4 is written "04".
        QTest::newRow("enamn") << "ENAMN" << "04";
        QTest::newRow("fnamn") << "fnamn" << "05";
        QTest::newRow("personnr") << "Personnr" << "06";
        QTest::newRow("foretag") << "foretag" << "07";
        QTest::newRow("nr") << "nr" << "08";
        QTest::newRow("regnr") << "RegNr" << "09";
        QTest::newRow("extra") << "Extra" << "10";
        // Extra2 has the number 18 and stands outside the rule of 20 plus the digit, which would
        // have made it 22. Extra5 (25) and Extra19 (39) follow that rule.
        QTest::newRow("extra2") << "extra2" << "18";
        QTest::newRow("Extra5") << "Extra5" << "25";
        QTest::newRow("Extra19") << "Extra19" << "39";
        // 20 above would give Extra85 the number 105, which names no field.
        QTest::newRow("Extra85") << "Extra85" << "185";
        // "Extra" followed by something other than a number gives an empty text, as does a name
        // that is not known.
        QTest::newRow("ExtraX") << "ExtraX" << "";
        QTest::newRow("other") << "Arende" << "";
    }
    void fieldNumbers()
    {
        QFETCH(QString, field);
        QTEST(FieldNumberText(field), "text");
    }

    // Every generated field comes back as the input box of its own number.
    void entryFormReadsEveryField()
    {
        const LocaleSettings::Scope locale(LocaleSettings::swedish());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Interface.vmi"));
        // Deliberately not in number order, and with one field from the range above 100, so the
        // check below can tell list order from number order.
        const QStringList fields { "enamn", "Extra5", "Extra85", "regnr" };
        QString error;
        QVERIFY(WriteInterfaceLayout(path, fields, &error));
        QWidget area;
        QVERIFY2(BuildFormFromLayoutFile(path, &area, QString(), nullptr, &error), qPrintable(error));
        QList<int> numbers;
        QList<int> tops;
        // Direct children come in the order they were created, which is the order of the lines in
        // the layout file.
        for (QLineEdit* edit : area.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
            numbers << ControlTag(edit);
            tops << edit->y();
        }
        QCOMPARE(numbers, (QList<int> { 4, 25, 185, 9 }));
        // The boxes must also run down the page in the order of the list; equal tops would pass.
        QVERIFY(std::is_sorted(tops.begin(), tops.end()));
    }

    void fieldListForTheEditor()
    {
        // Each name=caption entry becomes caption=number: Extra3 gives 20 + 3 = 23. The lines are
        // joined by CRLF, with none after the last.
        QCOMPARE(InterfaceLayoutFieldListOf(QStringLiteral("enamn=Efternamn\tExtra3=Kortnr\tregnr=Bil\t")),
                 QStringLiteral("Efternamn=04\r\nKortnr=23\r\nBil=09"));
        QCOMPARE(InterfaceLayoutFieldListOf(QString()), QString());
    }
};

QTEST_MAIN(TestInterfaceLayout)
#include "test_interfacelayout.moc"
