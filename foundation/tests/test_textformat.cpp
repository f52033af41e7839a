/*
 * Checks that a format text is filled from a list of variants, and that a format which does not
 * fit its arguments is refused as a whole. FormatText reports success through its last parameter,
 * while FormatTextOrAsIs falls back to the format itself, so both are run on the same rows.
 * Decimal and thousands separators come from the current regional settings, which the tests with
 * formatted numbers choose first.
 */
#include <QTest>

#include "foundation/localesettings.h"
#include "foundation/textformat.h"

class TestTextFormat : public QObject {
    Q_OBJECT

private slots:
    void fills_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("expected");

        QTest::newRow("text") << "Kunde inte ersätta filen %s" << QVariantList { QStringLiteral("a.txt") }
                              << "Kunde inte ersätta filen a.txt";
        QTest::newRow("two in order")
            << "%s: %d st" << QVariantList { QStringLiteral("Besök"), 3 } << "Besök: 3 st";
        // An explicit index also moves the place where the next plain placeholder reads: %1 gives
        // b, %0 gives a, and the last %s continues with argument 1.
        QTest::newRow("index moves the pointer")
            << "%1:s %0:s %s" << QVariantList { QStringLiteral("a"), QStringLiteral("b") } << "b a b";
        QTest::newRow("percent sign") << "100%% klart" << QVariantList {} << "100% klart";
        QTest::newRow("width right") << "[%5d]" << QVariantList { 42 } << "[   42]";
        QTest::newRow("width left") << "[%-5s]" << QVariantList { QStringLiteral("ab") } << "[ab   ]";
        // The star takes an argument of its own, ahead of the value: 4 is the width and 7 the
        // number.
        QTest::newRow("star width") << "[%*d]" << QVariantList { 4, 7 } << "[   7]";
        // The precision counts digits without the sign, so -7 gets two zeros after the minus.
        QTest::newRow("zero-padded digits") << "%.3d" << QVariantList { -7 } << "-007";
        QTest::newRow("text cut to precision") << "%.2s" << QVariantList { QStringLiteral("abcdef") } << "ab";
        QTest::newRow("fixed default two decimals") << "%f" << QVariantList { 1.5 } << "1,50";
        QTest::newRow("fixed takes an integer") << "%.1f" << QVariantList { 3 } << "3,0";
        // The thousands are separated by a no-break space. The escape takes exactly four
        // hexadecimal digits, so the 192 after it is ordinary text.
        QTest::newRow("number groups thousands")
            << "%.0n" << QVariantList { 8192.0 } << QString::fromUtf8("8\u00A0192");
        QTest::newRow("number with decimals")
            << "%n" << QVariantList { -1234567.5 } << QString::fromUtf8("-1\u00A0234\u00A0567,50");
        QTest::newRow("general is shortest") << "%g" << QVariantList { 0.25 } << "0,25";
        // Here the precision counts significant digits, three in 1,23, and the exponent is written
        // with a sign and three digits.
        QTest::newRow("exponent") << "%.3e" << QVariantList { 1234.5 } << "1,23E+003";
        QTest::newRow("hex") << "%x/%.4x" << QVariantList { 255, 10 } << "FF/000A";
        // The negative int is read as 32 bits without sign: 4294967296 - 1.
        QTest::newRow("unsigned of negative 32-bit") << "%u" << QVariantList { -1 } << "4294967295";
        QTest::newRow("extra arguments ignored") << "%s" << QVariantList { QStringLiteral("a"), 2 } << "a";
    }

    void fills()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, expected);
        LocaleSettings::Scope swedish(LocaleSettings::swedish());
        // Starts with the opposite of the expected value, so the check below proves that
        // FormatText set it.
        bool ok = false;
        QCOMPARE(FormatText(format, arguments, &ok), expected);
        QVERIFY(ok);
        QCOMPARE(FormatTextOrAsIs(format, arguments), expected);
    }

    // A translated format that does not fit the code's arguments must come
    // out as it stands, never as a crash or a half-filled text.
    void mismatchGivesTheFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("arguments");

        QTest::newRow("too few arguments") << "%s och %s" << QVariantList { QStringLiteral("a") };
        QTest::newRow("no arguments") << "%d poster" << QVariantList {};
        QTest::newRow("text for a number") << "%d poster" << QVariantList { QStringLiteral("tre") };
        QTest::newRow("number for a text") << "Fil %s" << QVariantList { 5 };
        // The number of arguments is right, but each has the wrong type for its place.
        QTest::newRow("swapped placeholders") << "%d av %s" << QVariantList { QStringLiteral("a"), 1 };
        QTest::newRow("unknown type") << "%q" << QVariantList { 1 };
        QTest::newRow("lone percent at the end") << "100%" << QVariantList { 1 };
        QTest::newRow("percent before a blank") << "100% klart" << QVariantList { 1 };
        // An index outside the argument list is a mismatch even though one argument is there.
        QTest::newRow("index past the end") << "%5:s" << QVariantList { QStringLiteral("a") };
        QTest::newRow("star without a number") << "%*d" << QVariantList { QStringLiteral("x"), 1 };
        // An absurd width is refused instead of producing a text of that length.
        QTest::newRow("huge width") << "%999999999d" << QVariantList { 1 };
        // A bool could be converted to a number, but the types must fit without such a conversion.
        QTest::newRow("bool is no number") << "%d" << QVariantList { true };
    }

    void mismatchGivesTheFormat()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, arguments);
        bool ok = true;
        // The failed call gives an empty text, not the part filled so far; the fallback to the
        // format belongs to FormatTextOrAsIs.
        QCOMPARE(FormatText(format, arguments, &ok), QString());
        QVERIFY(!ok);
        QCOMPARE(FormatTextOrAsIs(format, arguments), format);
    }

    void numbersFollowTheRegionalSettings()
    {
        // The same placeholders as in fills(), now with comma for thousands and point for
        // decimals.
        LocaleSettings::Scope english(LocaleSettings::english());
        QCOMPARE(FormatText(QStringLiteral("%.2n"), { 1234.5 }), QStringLiteral("1,234.50"));
        // Two decimals are the default, so 0.126 is rounded to 0.13.
        QCOMPARE(FormatText(QStringLiteral("%f"), { 0.126 }), QStringLiteral("0.13"));
    }
};

QTEST_GUILESS_MAIN(TestTextFormat)
#include "test_textformat.moc"
