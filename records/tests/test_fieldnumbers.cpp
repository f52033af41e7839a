/*
 * Tests the mapping between field names, their numbers and their card names, and two helpers that
 * work on tab-separated lists keyed by those numbers. Most slots are table-driven, with a _data
 * slot supplying the rows. One test walks a long list of fields instead, to show that no two of
 * them share a number and that names survive the trip to a number and back. Numbers travel as
 * strings in some functions and as int in others, with "-1" or -1 for no match.
 */
#include <QTest>

#include "records/fieldnumbers.h"

class TestFieldNumbers : public QObject {
    Q_OBJECT
private slots:
    void numberOfName_data();
    void numberOfName();
    void nameOfNumber_data();
    void nameOfNumber();
    void entryFields_data();
    void entryFields();
    void cardNames_data();
    void cardNames();
    void extraFieldsStayDistinct();
    void captionsByNumber();
    void numberedValue();
};

void TestFieldNumbers::numberOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::newRow("extra") << "EXTRA" << "10";
    QTest::newRow("extra2") << "extra2" << "18";
    // Extra5 and Extra19 sit at 20 plus their own number, 25 and 39, while Extra80 sits at 100
    // plus its number, 180.
    QTest::newRow("Extra5") << "Extra5" << "25";
    QTest::newRow("Extra19") << "Extra19" << "39";
    QTest::newRow("Extra80 past the historic range") << "extra80" << "180";
    QTest::newRow("ExtraX") << "ExtraX" << "-1";
    // The part after Extra is read as a signed number: 20 - 15 = 5, written with two digits as
    // "05".
    QTest::newRow("signed minus") << "Extra-15" << "05";
    QTest::newRow("signed minus below zero") << "Extra-25" << "-5";
    // 20 - 100 = -80, of which the first two characters remain.
    QTest::newRow("signed minus cut to two characters") << "Extra-100" << "-8";
    QTest::newRow("signed plus") << "Extra+5" << "25";
    QTest::newRow("sign alone") << "Extra-" << "-1";
    QTest::newRow("table, any case") << "adr.c0" << "51";
    QTest::newRow("Antal") << "Antal" << "19";
    QTest::newRow("unknown") << "Foo" << "-1";
}

void TestFieldNumbers::numberOfName()
{
    QFETCH(QString, name);
    QFETCH(QString, number);
    QCOMPARE(FieldNumberOfName(name), number);
}

void TestFieldNumbers::nameOfNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("25") << "25" << "Extra5";
    // 22 would be 20 + 2, but Extra2 has the number 18, so nothing answers to 22.
    QTest::newRow("22") << "22" << "-1";
    QTest::newRow("40") << "40" << "-1";
    QTest::newRow("18") << "18" << "Extra2";
    QTest::newRow("51") << "51" << "Adr.C0";
    // Numbers are matched as text here, so "04" is not the same as "4".
    QTest::newRow("leading zero finds nothing") << "04" << "-1";
    QTest::newRow("180") << "180" << "Extra80";
}

void TestFieldNumbers::nameOfNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QCOMPARE(FieldNameOfNumber(number), name);
}

void TestFieldNumbers::entryFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("back");
    QTest::newRow("enamn") << "Enamn" << 4 << "enamn";
    QTest::newRow("extra2") << "extra2" << 18 << "extra2";
    QTest::newRow("Extra12") << "Extra12" << 32 << "extra12";
    // With an offset of 20 this field would land on 51, the number of Adr.C0; an offset of 100
    // keeps them apart.
    QTest::newRow("Extra31 clear of the address numbers") << "Extra31" << 131 << "extra31";
    QTest::newRow("not a person field") << "Arende" << -1 << "";
    QTest::newRow("signed minus") << "Extra-15" << 5 << "fnamn";
}

void TestFieldNumbers::entryFields()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, back);
    QCOMPARE(EntryFieldNumber(name), number);
    // A name without a number has nothing to map back, so the back column is not compared for it.
    if (number > 0)
        QCOMPARE(EntryFieldName(number), back);
    QCOMPARE(EntryFieldName(21), QString());
}

void TestFieldNumbers::cardNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("card");
    QTest::newRow("Arende") << "arende" << "Ärende";
    QTest::newRow("EXTRA7 itself") << "EXTRA7" << "EXTRA7";
    // Antal has a number, 19, but no card name, which gives an empty string and not "-1".
    QTest::newRow("Antal") << "Antal" << "";
    QTest::newRow("Adr.PostnrOrt") << "Adr.PostnrOrt" << "Postnr & Ort";
    QTest::newRow("Giltfrom") << "GILTFROM" << "Bokad";
}

void TestFieldNumbers::cardNames()
{
    QFETCH(QString, name);
    QFETCH(QString, card);
    QCOMPARE(CardFieldNameOf(name), card);
}

// Every extra field and every address field gets its own number and card
// name; numbers and names map back onto each other.
void TestFieldNumbers::extraFieldsStayDistinct()
{
    QHash<QString, QString> fieldOfNumber;
    QStringList fields = { "Extra", "Extra2", "Adr.C0", "Adr.UtAdr", "Adr.EPost", "Antal" };
    for (int n = 3; n <= 99; ++n)
        fields << QStringLiteral("Extra%1").arg(n);
    for (const QString& field : fields) {
        const QString number = FieldNumberOfName(field);
        // On a clash the message names both fields, which a bare comparison of numbers would not
        // do.
        QVERIFY2(!fieldOfNumber.contains(number), qPrintable(field + " and " + fieldOfNumber.value(number)));
        fieldOfNumber.insert(number, field);
        // Compared without regard to case, since the mapping returns its own spelling of a name.
        QCOMPARE(FieldNameOfNumber(number).toLower(), field.toLower());
        // Longer than six characters means Extra10 and up; for these the card name is the field
        // name itself.
        if (field.startsWith("Extra") && field.size() > 6)
            QCOMPARE(CardFieldNameOfNumber(number), field);
    }
    QCOMPARE(CardFieldNameOfNumber("4"), QString("Efternamn"));
    QCOMPARE(CardFieldNameOfNumber("53"), QString("Postnr & Ort"));
    QCOMPARE(CardFieldNameOfNumber("19"), QString());
    QCOMPARE(CardFieldNameOfNumber("99"), QString());
}

// Marks its argument with a prefix, so the result list shows which name the callback was given.
QString captionOf(const QString& field)
{
    return "C:" + field;
}

void TestFieldNumbers::captionsByNumber()
{
    const QString list = FieldCaptionsByNumberOf("fnamn\tenamn\tExtra3\tbogus\t", &captionOf);
    // A caption's position is the field number minus one: enamn is 4 and lands at index 3, Extra3
    // is 23 and lands at index 22. The order of the names in the input does not matter.
    QCOMPARE(list.split('\t').value(3), QString("C:enamn"));
    QCOMPARE(list.split('\t').value(4), QString("C:fnamn"));
    QCOMPARE(list.split('\t').value(22), QString("C:Extra3"));
    QCOMPARE(list.split('\t').value(0), QString());
}

void TestFieldNumbers::numberedValue()
{
    const QString record = "5:Anna\t4:Berg\t11:Möte\t4:Second\t";
    // Number 4 occurs twice and the first entry wins. Below, number 1 must not be found inside
    // "11:".
    QCOMPARE(NumberedFieldValue(4, record), QString("Berg"));
    QCOMPARE(NumberedFieldValue(11, record), QString("Möte"));
    QCOMPARE(NumberedFieldValue(1, record), QString());
}

QTEST_GUILESS_MAIN(TestFieldNumbers)
#include "test_fieldnumbers.moc"
