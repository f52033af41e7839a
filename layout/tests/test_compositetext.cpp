/*
 * Checks how layout texts that mix fixed words and data fields are converted between what the
 * editor shows, what the layout stores and what a renderer fills in. The names go through a
 * DataFieldList, which pairs shown names such as "Förnamn" with stored ones such as "fnamn". Most
 * conversions are table driven: a _data slot adds rows, and the slot of the same name runs once
 * for each row. The tests build their field list afresh from fields(), so changing one list does
 * not affect another.
 */
#include <QTest>

#include "layout/compositetext.h"
#include "layout/layoutobjects.h"

namespace {

// Each entry is shown=stored; "Företag" without "=" uses one name for both. "Förnamn 2=fnamn2" is
// there because its names begin with those of the first entry, and the two "Fält" entries are the
// generic fields that extraFieldNames() replaces.
DataFieldList fields()
{
    return DataFieldList({ QStringLiteral("Förnamn=fnamn"), QStringLiteral("Förnamn 2=fnamn2"), QStringLiteral("Efternamn=enamn"),
        QStringLiteral("Företag"), QStringLiteral("Fält 1"), QStringLiteral("Fält 2") });
}

} // namespace

// Lets test rows carry TextPart values through Qt's meta type system. The macro specialises a Qt
// template, so it must stand at global scope and before the first use.
Q_DECLARE_METATYPE(TextPart)

class TestCompositeText : public QObject {
    Q_OBJECT

private slots:
    // Editor text -> composite -> editor text; a one-character format comes
    // back with a leading "0", a reference without "[DB]" gains it.
    void encodeDecode_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("back");
        // Fixed words become ft parts and references kd parts, each in quotes and ended by "!".
        // The format 8 is stored as 08 between kd and the quote, and the last "!" of the text is a
        // part of its own: ft"!"!.
        QTest::newRow("words and references")
            << "Hej {Förnamn[DB]} och {Efternamn[DB]8}!"
            << "!!special:ft\"Hej \"!kd\"fnamn\"!ft\" och \"!kd08\"enamn\"!ft\"!\"!"
            << "Hej {Förnamn[DB]} och {Efternamn[DB]08}!";
        QTest::newRow("reference without marker") << "{Förnamn}" << "!!special:kd\"fnamn\"!" << "{Förnamn[DB]}";
        // A name missing from the list is stored as it stands, so the reference survives the trip.
        QTest::newRow("name not in the list") << "{Okänd[DB]}" << "!!special:kd\"Okänd\"!" << "{Okänd[DB]}";
        QTest::newRow("plain name in the list") << "{Företag[DB]}" << "!!special:kd\"Företag\"!" << "{Företag[DB]}";
        QTest::newRow("wider format") << "{Förnamn[DB]12}" << "!!special:kd12\"fnamn\"!" << "{Förnamn[DB]12}";
        QTest::newRow("no braces") << "Besökare" << "!!special:ft\"Besökare\"!" << "Besökare";
        QTest::newRow("empty") << "" << "!!special:" << "";
        // A brace that is never closed is ordinary text, not the start of a reference.
        QTest::newRow("open brace never closed") << "a {b c" << "!!special:ft\"a {b c\"!" << "a {b c";
        // The name ends at "[", and the unfinished marker "[x" is dropped.
        QTest::newRow("bracket without close") << "{Förnamn[x}" << "!!special:kd\"fnamn\"!" << "{Förnamn[DB]}";
    }
    void encodeDecode()
    {
        QFETCH(QString, editor);
        QFETCH(QString, stored);
        QFETCH(QString, back);
        QCOMPARE(EncodeSpecialText(editor, fields()), stored);
        // Decoding starts from the expected text, not from the encoder's result, so a fault in one
        // direction cannot hide one in the other.
        QCOMPARE(DecodeSpecialText(stored, fields()), back);
    }

    void decodeStopsAtAnUnknownPart()
    {
        // The unknown part xx ends the decoding: "a" before it is kept, and "c" after it is not
        // reached.
        QCOMPARE(DecodeSpecialText(QStringLiteral("!!special:ft\"a\"!xx\"b\"!ft\"c\"!"), fields()), QStringLiteral("a"));
        QCOMPARE(DecodeSpecialText(QStringLiteral("!!SPECIAL:ft\"a\"!"), fields()), QStringLiteral("a"));
        // Text without the prefix is returned unchanged.
        QCOMPARE(DecodeSpecialText(QStringLiteral("vanlig text"), fields()), QStringLiteral("vanlig text"));
    }

    // The whole stored name must match, not its beginning.
    void fieldNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mapped") << "fnamn[DB]" << "Förnamn[DB]";
        // Matching only the beginning would take "fnamn" here and give the wrong field.
        QTest::newRow("longer stored name") << "fnamn2[DB]" << "Förnamn 2[DB]";
        QTest::newRow("format kept") << "enamn[DB]08" << "Efternamn[DB]08";
        QTest::newRow("unknown") << "besnr" << "besnr[DB]";
        // The marker is matched in any case as well, and comes back as "[DB]".
        QTest::newRow("case ignored") << "FNAMN[db]" << "Förnamn[DB]";
    }
    void fieldNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(fields().toDisplay(stored), shown);
    }

    void fieldNameLists()
    {
        // What follows the marker, here "=30", and the closing tab are carried over; the next
        // check shows that no closing tab is added where there was none.
        QCOMPARE(fields().toStoredList(QStringLiteral("Förnamn[DB]\tEfternamn[DB]=30\t")), QStringLiteral("fnamn[DB]\tenamn[DB]=30\t"));
        QCOMPARE(fields().toDisplayList(QStringLiteral("fnamn\tenamn")), QStringLiteral("Förnamn[DB]\tEfternamn[DB]"));
        QCOMPARE(fields().displayNames().first(), QStringLiteral("Förnamn[DB]"));
        QCOMPARE(fields().displayNames().at(3), QStringLiteral("Företag[DB]"));
    }

    // Extra names replace the generic fields, also those that got no name.
    void extraFieldNames_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("expected");
        // The position in the tab-separated names gives the field number: Parkering is 1, the
        // empty name 2 and Avdelning 3. Both "Fält" entries go, though field 2 got no name.
        QTest::newRow("no layout") << QString()
                                   << QStringList { "Parkering=Fält 1", "Avdelning=Fält 3", "Förnamn=fnamn", "Förnamn 2=fnamn2",
                                          "Efternamn=enamn", "Företag" };
        // The layout refers to Field3, so the new entries use the English spelling without a
        // space. The "Fält" entries then do not match and stay at the end.
        QTest::newRow("English field names")
            << "typcsz\twid1\t\r\ntypdtx\tdatField3[DB]\r\n"
            << QStringList { "Parkering=Field1", "Avdelning=Field3", "Förnamn=fnamn", "Förnamn 2=fnamn2", "Efternamn=enamn",
                   "Företag", "Fält 1", "Fält 2" };
    }
    void extraFieldNames()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, expected);
        DataFieldList list = fields();
        list.applyExtraFieldNames(QStringLiteral("Parkering\t\tAvdelning\t"), layout);
        QCOMPARE(list.entries(), expected);
    }

    // What a renderer fills, for each way a text can be stored.
    void textParts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<TextPart>>("parts");
        // A part holds whether it is a data field, its text or stored name, and its format. Here
        // "[DB]" is cut away and "08" becomes the format.
        QTest::newRow("data text") << "typdtx\tlft1\ttop1\twid1\thei1\tfsp8\tfst0\tdatfnamn[DB]08"
                                   << QList<TextPart> { { true, "fnamn", "08" } };
        // The character U+00FF stands for a line break in stored text and reaches the renderer as
        // CRLF.
        QTest::newRow("composite")
            << "typftx\tlft1\ttop1\twid1\thei1\tfsp8\tfst0\tdat!!special:ft\"Hej\u00FF\"!kd\"fnamn\"!"
            << QList<TextPart> { { false, "Hej\r\n", "" }, { true, "fnamn", "" } };
        QTest::newRow("fixed, two lines") << "typftx\tlft1\ttop1\twid1\thei1\tfsp8\tfst0\tdatEtt\u00FFtvå"
                                          << QList<TextPart> { { false, "Ett\r\ntvå", "" } };
    }
    void textParts()
    {
        QFETCH(QString, line);
        QFETCH(QList<TextPart>, parts);
        const LayoutObject object = LayoutObject::read(line);
        // Checked before as<TextObject>() is dereferenced, so a bad row is reported with the
        // parser's own message.
        QVERIFY2(object.isValid(), qPrintable(object.error()));
        QCOMPARE(TextPartsOf(*object.as<TextObject>()), parts);
    }
};

QTEST_GUILESS_MAIN(TestCompositeText)
#include "test_compositetext.moc"
