/*
 * Checks how templates are filled from a record of key=value entries ended by tabs. ExpandTemplate
 * replaces each placeholder in braces with the value of its key, shaped by an optional format
 * after a colon or a bracketed tag; FormatFieldValue is also tested alone with the same formats.
 * Most cases share the record built by visitRecord. Swedish regional settings are held from
 * initTestCase to cleanupTestCase, since the month and day names depend on them, and one test lays
 * English ones on top.
 */
#include <QTest>

#include <memory>

#include "foundation/localesettings.h"
#include "foundation/records.h"
#include "foundation/templates.h"

namespace {

// Each call takes the record so far and returns it with one more entry. The last two values hold
// braces on purpose, to show that inserted text isn't read as template text.
QString visitRecord()
{
    QString r;
    r = SetRecordValue("fnamn", "Anna", r);
    r = SetRecordValue("enamn", "Berg", r);
    r = SetRecordValue("nr", "42", r);
    r = SetRecordValue("t", "abcdef", r);
    r = SetRecordValue("d", "2024-05-10 14:30", r);
    r = SetRecordValue("okt", "2024-10-07", r);
    r = SetRecordValue("neg", "-5", r);
    r = SetRecordValue(QString::fromUtf8("\xc3\xa4rende"), "Möte", r);
    r = SetRecordValue("nested", "{fnamn}", r);
    r = SetRecordValue("braces", "x}y{z", r);
    return r;
}

} // namespace

class TestTemplates : public QObject {
    Q_OBJECT

    std::unique_ptr<LocaleSettings::Scope> swedish_;

private slots:
    void initTestCase() { swedish_ = std::make_unique<LocaleSettings::Scope>(LocaleSettings::swedish()); }
    void cleanupTestCase() { swedish_.reset(); }

    void expandTemplate_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("expected");

        QTest::newRow("names") << "{fnamn} {enamn}" << "Anna Berg";
        QTest::newRow("name ignores case") << "{FNAMN}" << "Anna";
        QTest::newRow("swedish letter in the name folds")
            << QString::fromUtf8("{\xc3\x84RENDE}") << QString::fromUtf8("M\xc3\xb6te");
        QTest::newRow("absent key") << "{saknas}" << "";
        QTest::newRow("no placeholders") << "bara text" << "bara text";
        QTest::newRow("empty template") << "" << "";

        // A positive width pads on the left, with zeros for an integer and blanks for text. A
        // longer value keeps its first characters, and with a negative width its last ones.
        QTest::newRow("width pads an integer with zeros") << "{nr:5}" << "00042";
        QTest::newRow("width pads text with blanks") << "{fnamn:6}" << "  Anna";
        QTest::newRow("width cuts the start") << "{fnamn:2}" << "An";
        QTest::newRow("negative width keeps the end") << "{fnamn:-2}" << "na";
        QTest::newRow("width 0 empties") << "{fnamn:0}" << "";
        // An empty value is padded like an integer, so a missing key with width 3 gives three
        // zeros, not blanks.
        QTest::newRow("absent key padded with zeros") << "{saknas:3}" << "000";
        QTest::newRow("plus sign is a width") << "{nr:+4}" << "0042";
        // The zeros go in front of the whole value, sign included: -5 in width 4 becomes 00-5.
        QTest::newRow("negative integer value padded") << "{neg:4}" << "00-5";
        QTest::newRow("huge width leaves the value") << "{nr:99999999999999999999}" << "42";
        // This number can be read as an integer but is above what padding accepts, so the value
        // stays as it is, just as when the number is too long to read.
        QTest::newRow("width too large to pad leaves the value") << "{nr:1000000}" << "42";

        // Start and length: positions count from 1, and length 0 means the rest of the value.
        QTest::newRow("part from 2") << "{t:2,3}" << "bcd";
        QTest::newRow("part to the end") << "{t:2,0}" << "bcdef";
        QTest::newRow("part from the end") << "{t:-1,3}" << "def";
        // A negative start says where the part ends, counted from the end: -2 is the e of abcdef,
        // and three characters up to it are cde. A negative length with a positive start, 2,-3,
        // gives the same part.
        QTest::newRow("part from the end, second") << "{t:-2,3}" << "cde";
        QTest::newRow("negative length counts from the end") << "{t:2,-3}" << "cde";
        // Start 0 takes the length as a width at the end of the value: 2 keeps ef, and 8 pads the
        // six characters with two blanks.
        QTest::newRow("start 0 keeps the last") << "{t:0,2}" << "ef";
        QTest::newRow("start 0 pads a short value") << "{t:0,8}" << "  abcdef";
        QTest::newRow("start 0 pads an integer") << "{nr:0,4}" << "0042";
        QTest::newRow("stars are 0") << "{t:*,*}" << "abcdef";
        QTest::newRow("start beyond the value") << "{t:10,3}" << "";
        QTest::newRow("from the end beyond the value") << "{t:-10,3}" << "";
        // A start or length that can't be read as an integer makes the whole part format void, and
        // the value passes unchanged.
        QTest::newRow("start not an integer") << "{t:x,2}" << "abcdef";
        QTest::newRow("length missing") << "{t:2,}" << "abcdef";
        QTest::newRow("start out of range") << "{t:99999999999,1}" << "abcdef";
        // After the ampersand come the text to find and its replacement, separated by a comma.
        // Without that comma, as in the next row, nothing is replaced.
        QTest::newRow("replace") << "{d:1,0&-,/}" << "2024/05/10 14:30";
        QTest::newRow("replace without a replacement text") << "{d:1,0&-}" << "2024-05-10 14:30";
        // The part is cut out first and the replacement works on what is left: bcd, then bXd.
        QTest::newRow("replace after the part") << "{t:2,3&c,X}" << "bXd";
        QTest::newRow("replace with nothing") << "{t:1,0&a,}" << "bcdef";
        QTest::newRow("replacement is not searched again") << "{t:1,0&a,aa}" << "aabcdef";
        QTest::newRow("empty find changes nothing") << "{t:1,0&,X}" << "abcdef";
        QTest::newRow("stars skip the replacement") << "{t:*,*&a,X}" << "abcdef";

        QTest::newRow("date") << "{d:Date|yyyy-mm-dd}" << "2024-05-10";
        QTest::newRow("date prefix ignores case") << "{d:DATE|yyyy}" << "2024";
        // Right after hours MM means minutes, although the letter M otherwise stands for the
        // month.
        QTest::newRow("date minutes after hours") << "{d:Date|hh:MM}" << "14:30";
        // The case of the format letters sets the case of the name: MMMM gives MAJ, Dddd gives
        // Fredag and dddd gives fredag.
        QTest::newRow("upper month name") << "{d:Date|d MMMM}" << "10 MAJ";
        QTest::newRow("title day name") << "{d:Date|Dddd}" << "Fredag";
        QTest::newRow("upper day and title month") << "{okt:Date|DDDD d Mmmm}" << QString::fromUtf8("M\xc3\x85NDAG 7 Oktober");
        QTest::newRow("short names") << "{okt:Date|Ddd d Mmm}" << QString::fromUtf8("M\xc3\xa5n 7 Okt");
        QTest::newRow("short upper month") << "{okt:Date|MMM}" << "OKT";
        QTest::newRow("long date") << "{d:Date|long}" << "den 10 maj 2024";
        QTest::newRow("lower names stay lower") << "{d:Date|dddd d mmmm}" << "fredag 10 maj";
        // A value that can't be read as a date gives empty text instead of passing through, unlike
        // an unknown format.
        QTest::newRow("not a date") << "{fnamn:Date|yyyy}" << "";
        QTest::newRow("impossible date") << "{t:Date|yyyy}" << "";
        QTest::newRow("empty date format") << "{d:Date|}" << "";
        QTest::newRow("absent key as a date") << "{saknas:Date|yyyy}" << "";

        // The text between the brackets is dropped and what follows is the format, here width 4.
        // With the bracket left open, the text after it is still used as the format.
        QTest::newRow("tag then width") << "{nr[etikett]4}" << "0042";
        QTest::newRow("unclosed tag") << "{nr[4}" << "0042";
        // The tag is looked for before the colon, so the format here is ":5" with its colon, which
        // is no width, and 42 stays unpadded.
        QTest::newRow("tag wins over colon") << "{nr[x]:5}" << "42";
        QTest::newRow("colon inside the tag") << "{nr[a:b]3}" << "042";
        QTest::newRow("unknown format leaves the value") << "{fnamn:abc}" << "Anna";

        QTest::newRow("value holding a placeholder is not expanded") << "{nested}!" << "{fnamn}!";
        QTest::newRow("value holding braces") << "<{braces}>" << "<x}y{z>";
        QTest::newRow("closing brace before any opening") << "a}{fnamn}" << "a}Anna";
        QTest::newRow("unclosed brace drops the rest") << "ab{fnamn" << "ab";
        QTest::newRow("unclosed after a placeholder") << "{fnamn} {enamn" << "Anna ";
        // A placeholder runs from the first opening brace to the first closing one. The name is
        // then {fnamn with its brace, which no key matches, and the last brace remains as plain
        // text.
        QTest::newRow("opening brace inside a placeholder") << "{{fnamn}}" << "}";
        QTest::newRow("empty placeholder") << "a{}b" << "ab";
        QTest::newRow("empty name with a width") << "{:3}" << "000";
        QTest::newRow("lone brace") << "{" << "";
        // The expected literal is split before Anna because a hex escape takes every hex digit
        // that follows, and the A would become part of it.
        QTest::newRow("odd bytes") << QString::fromUtf8("\xc3\xbf{fnamn}\x01\xc3\xbe") << QString::fromUtf8("\xc3\xbf" "Anna\x01\xc3\xbe");
        QTest::newRow("tab in a name") << "{fn\tamn}" << "";
    }

    void expandTemplate()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, expected);
        QCOMPARE(ExpandTemplate(templateText, visitRecord()), expected);
    }

    void expandTemplateOverBrokenRecords_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty record") << "" << "[|00]";
        QTest::newRow("no final tab") << "a=x\tb=7" << "[x|07]";
        QTest::newRow("entries without =") << "a\tb\t" << "[|00]";
        // When a key is repeated the first entry counts. In the next row only the first equals
        // sign separates key from value, so the value may hold more of them.
        QTest::newRow("first entry wins") << "a=1\ta=2\tb=3\t" << "[1|03]";
        QTest::newRow("value holding =") << "a=p=q\t" << "[p=q|00]";
    }

    void expandTemplateOverBrokenRecords()
    {
        QFETCH(QString, record);
        QFETCH(QString, expected);
        // The template reads a plain and b with width 2, so a record without either gives [|00]:
        // nothing for a, two zeros for b.
        QCOMPARE(ExpandTemplate("[{a}|{b:2}]", record), expected);
    }

    void formatFieldValueAlone_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty format") << "" << "abc" << "abc";
        QTest::newRow("empty value, width") << "2" << "" << "00";
        QTest::newRow("sign alone is not a width") << "-" << "abc" << "abc";
        // Minus zero counts as width 0 and empties the value, whereas a sign without digits is no
        // width and leaves it alone.
        QTest::newRow("minus zero") << "-0" << "abc" << "";
        QTest::newRow("seconds form") << "Date|hh:nn:ss" << "2024-05-10 14:30:05" << "14:30:05";
        // The slash stands for the date separator of the regional settings, a hyphen in Swedish,
        // and single letters give numbers without leading zeros.
        QTest::newRow("date of a date-only value") << "Date|d/m" << "2024-05-10" << "10-5";
        QTest::newRow("date of a value with blanks around") << "Date|yyyy" << " 2024-05-10 " << "2024";
    }

    void formatFieldValueAlone()
    {
        QFETCH(QString, format);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatFieldValue(format, value), expected);
    }

    void namesFollowTheRegionalSettings()
    {
        // The English settings apply until this test returns, while the fixture still holds the
        // Swedish ones. The same format codes must now give English names, with the case rules
        // unchanged.
        LocaleSettings::Scope pin(LocaleSettings::english());
        QCOMPARE(ExpandTemplate("{d:Date|dddd d MMMM}", "d=2024-05-10\t"), QStringLiteral("Friday 10 MAY"));
        QCOMPARE(ExpandTemplate("{d:Date|Mmm}", "d=2024-05-10\t"), QStringLiteral("May"));
    }
};

QTEST_GUILESS_MAIN(TestTemplates)
#include "test_templates.moc"
