/*
 * Checks how the values of a record become the text on a badge: storing and looking up
 * name-and-value lines, reading the [DB] markers of a layout, and expanding composite texts and
 * formulas. Values are lists of strings in which the first tab parts the name from the value. The
 * tests feed such lists to the functions directly, and ObjectText() is the point where markers,
 * formats, memo lines and fixed texts come together. No test depends on another.
 */
#include "printing/printvalues.h"

#include "layout/layoutline.h"

#include <QTest>

class TestPrintValues : public QObject {
    Q_OBJECT

private slots:
    // A name that matches an entry replaces that line in place, with the new spelling of the name;
    // an unknown name is added last. Here ålder and Ålder match, unlike in PrintValue(), which
    // folds ASCII letters alone.
    void setReplacesByLocaleCase()
    {
        QStringList values { QStringLiteral("Namn\tEva"), QStringLiteral("ålder\t40") };
        SetPrintValueIn(values, QStringLiteral("namn"), QStringLiteral("Per"));
        SetPrintValueIn(values, QStringLiteral("Ålder"), QStringLiteral("41"));
        // A tab inside the value stays part of it, as the first tab ends the name.
        SetPrintValueIn(values, QStringLiteral("Ny"), QStringLiteral("x\ty"));
        QCOMPARE(values, QStringList({ QStringLiteral("namn\tPer"), QStringLiteral("Ålder\t41"), QStringLiteral("Ny\tx\ty") }));
        QCOMPARE(PrintValue(values, QStringLiteral("ny")), QStringLiteral("x\ty"));
    }

    void lookup_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last duplicate wins") << QStringList { "A\t1", "a\t2" } << "A" << "2";
        QTest::newRow("ascii case only") << QStringList { "ålder\t40" } << "Ålder" << "";
        // Ö and ö differ under ASCII folding, so the name is not found although its other letters
        // match.
        QTest::newRow("ascii case ignored") << QStringList { "FÖRNAMN\tEva" } << "förnamn" << "";
        QTest::newRow("plain ascii") << QStringList { "Fornamn\tEva" } << "FORNAMN" << "Eva";
        // Names in braces are replaced by the other values of the same list, so Namn becomes Eva
        // and Öberg with the blank between them.
        QTest::newRow("template from other values")
            << QStringList { "Förnamn\tEva", "Efternamn\tÖberg", "Namn\t{Förnamn} {Efternamn}" } << "Namn"
            << "Eva Öberg";
        QTest::newRow("line without tab has no name") << QStringList { "Namn" } << "Namn" << "";
        QTest::newRow("missing") << QStringList { "Namn\tEva" } << "Bolag" << "";
    }

    void lookup()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(PrintValue(lines, name), expected);
    }

    void lookupDefaults()
    {
        // A null list counts as having no values and gives the default; LookupValueOrName() falls
        // back to the name asked for.
        QCOMPARE(LookupValue(QStringLiteral("x"), nullptr, QStringLiteral("def")), QStringLiteral("def"));
        const QStringList fixed { QStringLiteral("Hej\tHello") };
        QCOMPARE(LookupValueOrName(QStringLiteral("Hej"), &fixed), QStringLiteral("Hello"));
        QCOMPARE(LookupValueOrName(QStringLiteral("Välkommen"), &fixed), QStringLiteral("Välkommen"));
    }

    // The prefix keeps the marker and the suffix is what follows it; -1 means the suffix is not a
    // number. Without a marker the whole text is the prefix.
    void dbMarkers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("number") << "Bild[DB]3" << 3 << "3" << "Bild[DB]" << "Bild3";
        QTest::newRow("format") << "Datum[DB]Date|yyyy-mm-dd" << -1 << "Date|yyyy-mm-dd" << "Datum[DB]" << "DatumDate|yyyy-mm-dd";
        QTest::newRow("nothing after") << "Namn[DB]" << -1 << "" << "Namn[DB]" << "Namn";
        QTest::newRow("no marker") << "Bild" << -1 << "" << "Bild" << "Bild";
        // The lower-case marker does not split the text, or the suffix would be b[DB], but
        // stripping removes both spellings.
        QTest::newRow("lower-case marker") << "a[db]b[DB]" << -1 << "" << "a[db]b[DB]" << "ab";
    }

    void dbMarkers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(DbFieldNumber(text), number);
        QFETCH(QString, suffix);
        QCOMPARE(DbSuffix(text), suffix);
        QFETCH(QString, prefix);
        QCOMPARE(DbPrefix(text), prefix);
        QFETCH(QString, stripped);
        QCOMPARE(StripDbMarkers(text), stripped);
    }

    // Joins MemoKD1, MemoKD2 and so on with line breaks: the empty second value leaves no blank
    // line, and *** ends the list, so efter is not reached.
    void memoLines()
    {
        PrintRecord record;
        record.values = { QStringLiteral("MemoKD1\trad 1"), QStringLiteral("MemoKD2\t"), QStringLiteral("MemoKD3\trad 3"),
            QStringLiteral("MemoKD4\t***"), QStringLiteral("MemoKD5\tefter") };
        QCOMPARE(JoinMemoLines(record.values, QStringLiteral("MemoKD"), QString()), QStringLiteral("rad 1\r\nrad 3"));
        // With no numbered values for the name, the name itself comes back.
        QCOMPARE(JoinMemoLines(record.values, QStringLiteral("Namn"), QString()), QStringLiteral("Namn"));
        QCOMPARE(ObjectText(LayoutLine::parse(QStringLiteral("typdtx\tdatMemoKD[DB]")), record), QStringLiteral("rad 1\r\nrad 3"));
    }

    void objectText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("data text with marker") << "typdtx\tlft1\tdatNamn[DB]" << "Åsa Öberg";
        QTest::newRow("data text without marker") << "typdtx\tdatNamn" << "Åsa Öberg";
        // What follows [DB] formats the value: 2026-12-17 with yyyy gives 2026.
        QTest::newRow("data text with date format") << "typdtx\tdatDatum[DB]Date|yyyy" << "2026";
        QTest::newRow("fixed text as written") << "typftx\tdatVälkommen" << "Välkommen";
        QTest::newRow("fixed text list") << "typftx\tdatBesökare" << "Visitor";
        // A shape gives no text even though dat names a value that exists.
        QTest::newRow("other kind") << "typshp\tdatNamn" << "";
    }

    void objectText()
    {
        PrintRecord record;
        record.values = { QStringLiteral("Namn\tÅsa Öberg"), QStringLiteral("Datum\t2026-12-17") };
        record.fixedTexts = { QStringLiteral("Besökare\tVisitor") };
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(ObjectText(LayoutLine::parse(line), record), expected);
    }

    // A part is a kind, an optional format and a quoted text, closed by an exclamation mark; ft is
    // text as written, kd a value looked up by name.
    void specialText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fixed and value") << "!!special:ft\"Hej \"!kd\"Namn\"!" << "Hej Eva";
        QTest::newRow("value with format") << "!!special:kdDate|yyyy\"Datum\"!" << "2026";
        QTest::newRow("unknown part") << "!!special:xx\"a\"!ft\"b\"!" << "b";
        // The part ends at the first exclamation mark, leaving ft"a without its closing quote, and
        // nothing is shown.
        QTest::newRow("bang in a fixed text ends it") << "!!special:ft\"a!b\"!" << "";
        // The parts are joined first, giving Eva function_if(Eva=Eva then ja else nej), and the
        // formula is worked out on that result.
        QTest::newRow("formula after values") << "!!special:kd\"Namn\"!ft\" function_if(\"!kd\"Namn\"!ft\"=Eva then ja else nej)\"!"
                                              << "Eva ja";
        QTest::newRow("empty") << "!!special:" << "";
    }

    void specialText()
    {
        const QStringList values { QStringLiteral("Namn\tEva"), QStringLiteral("Datum\t2026-12-17") };
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ExpandSpecialText(text, values), expected);
    }

    void specialTextKeepsOnly250AfterAPart()
    {
        // With its kind, quotes and closing mark the second part is 305 characters, well over the
        // limit.
        const QString tail = QString(300, QLatin1Char('x'));
        const QString text = QStringLiteral("!!special:ft\"a\"!ft\"") + tail + QStringLiteral("\"!");
        // The rest after the first part is cut to 250 characters, so the
        // second part loses its end and its closing "!".
        QCOMPARE(ExpandSpecialText(text, {}), QStringLiteral("a"));
    }

    // The location of a data picture built from visitor values stays in its folder.
    void dataPictureLocation_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected"); // relative to the folder; empty: refused
        QTest::newRow("a number") << "4711" << "Bilder/4711.jpg";
        QTest::newRow("a name with blanks") << "Eva Ek" << "Bilder/Eva Ek.jpg";
        QTest::newRow("up and out") << "../../etc/passwd" << "";
        // Refused although the finished name would be ...jpg.
        QTest::newRow("two dots alone") << ".." << "";
        QTest::newRow("backslash") << "..\\hemligt" << "";
        QTest::newRow("a folder inside") << "sub/4711" << "";
        QTest::newRow("a drive") << "C:x" << "";
        QTest::newRow("an absolute path") << "/etc/passwd" << "";
    }
    // The value lands between the layout's own folder and .jpg. The rows with a path separator,
    // two dots or a drive colon must give no location at all, not a shortened one.
    void dataPictureLocation()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        const QString folder = QStringLiteral("/dev/shm/zz-datapictures/");
        const QStringList values = { QStringLiteral("id\t") + id };
        const QString text = QStringLiteral("!!special:ft\"") + folder + QStringLiteral("Bilder/\"!kd\"id\"!ft\".jpg\"!");
        QString refused;
        const QString location = ExpandDataPictureLocation(text, values, &refused);
        QCOMPARE(location, expected.isEmpty() ? QString() : folder + expected);
        // The refusal text must be filled in exactly the rows where no location comes back.
        QCOMPARE(refused.isEmpty(), !expected.isEmpty());
        // A location without values is the layout's own and taken as it stands.
        QCOMPARE(ExpandDataPictureLocation(QStringLiteral("!!special:ft\"../x.jpg\"!"), values), QStringLiteral("../x.jpg"));
    }

    void functionIf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("equal ignoring case") << "X function_if(a=A then ja else nej) Y" << "X ja Y";
        QTest::newRow("different") << "X function_if(a=b then ja else nej) Y" << "X nej Y";
        QTest::newRow("no else") << "function_if(a=a then ja)" << "ja";
        QTest::newRow("no else, false") << "function_if(a=b then ja)" << "";
        // The blank before the equals sign belongs to the left side, so "a " is compared with "a".
        QTest::newRow("blanks count") << "function_if(a =a then ja else nej)" << "nej";
        QTest::newRow("no formula") << "plain (text)" << "plain (text)";
    }

    void functionIf()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(EvaluateFunctionIf(text), expected);
    }
};

// A main without GUI is enough, as these tests handle text alone; one that draws text would need
// QTEST_MAIN.
QTEST_GUILESS_MAIN(TestPrintValues)
#include "test_printvalues.moc"
