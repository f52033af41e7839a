/*
 * Runs the text helpers through tables of cases with Qt Test. A slot whose name ends in _data
 * fills a table, and Qt Test then calls the slot of the same name once per row, where QFETCH reads
 * the columns by name. A column's name and type must therefore agree in both slots, and values are
 * streamed in the order the columns were added. Two small enums let one table drive a family of
 * related functions through a switch. The number parsing test also picks the regional settings
 * anew for each run.
 */
#include <QTest>

#include "foundation/localesettings.h"
#include "foundation/text.h"

#include <limits>

namespace {

// Chooses which of the four replace functions a row of replacing_data() exercises, so that their
// differences in folding and in number of replacements stand in one table.
enum class Replace { All, AllText, First, FirstText };

// Chooses the cutting function for a row of cutting_data(), in the same way as Replace does for
// replacements.
enum class Cut { Before, After, AfterLast };

} // namespace

// Lets the enums travel through test columns, which store their values by meta type. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace and ahead of the
// first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Replace)
Q_DECLARE_METATYPE(Cut)

// Tables of cases are laid out by hand, one row a line.
// clang-format off
class TestText : public QObject {
    Q_OBJECT

private slots:
    // The three foldings side by side: locale folding takes every letter,
    // Swedish folding only A-Z and Å Ä Ö, ASCII folding only A-Z.
    void foldings_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("locale");
        QTest::addColumn<bool>("swedish");
        // This column holds the result of ContainsText(a, b), a search and not a comparison. It
        // can therefore be true where both equalities are false, and false where both are true.
        QTest::addColumn<bool>("asciiContains");
        QTest::newRow("ASCII letters") << "Anna" << "aNNA" << true << true << true;
        QTest::newRow("Å Ä Ö") << "ÅSA ÄÖ" << "åsa äö" << true << true << false;
        // É and Ü have a lower-case form that only the locale folding knows, so these two rows
        // separate TextEquals from TextEqualsSwedish.
        QTest::newRow("É is not Swedish-folded") << "É" << "é" << true << false << false;
        QTest::newRow("Ü is not Swedish-folded") << "Ü" << "ü" << true << false << false;
        QTest::newRow("different letters") << "abc" << "abd" << false << false << false;
        // "ab" is found inside "abc", yet the lengths differ, so both equality functions must say
        // no.
        QTest::newRow("prefix is not equal") << "ab" << "abc" << false << false << true;
        // Two empty texts are equal, but an empty search text counts as not contained.
        QTest::newRow("both empty") << "" << "" << true << true << false;
    }

    void foldings()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, locale);
        QFETCH(bool, swedish);
        QFETCH(bool, asciiContains);
        QCOMPARE(TextEquals(a, b), locale);
        // Equality has to give the same answer with the arguments swapped. ContainsText is asked
        // one way only, because containment is not symmetric.
        QCOMPARE(TextEquals(b, a), locale);
        QCOMPARE(TextEqualsSwedish(a, b), swedish);
        QCOMPARE(TextEqualsSwedish(b, a), swedish);
        QCOMPARE(ContainsText(a, b), asciiContains);
    }

    void swedishCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        // Mixes letters that change with letters already in the wanted case, so both directions
        // are shown to leave the latter alone.
        QTest::newRow("ASCII and Swedish") << "Ärende ÅÖ åäö xY" << "ärende åö åäö xy" << "ÄRENDE ÅÖ ÅÄÖ XY";
        QTest::newRow("other letters stay") << "ÉéÜüØø" << "ÉéÜüØø" << "ÉéÜüØø";
        // U+00FF lies in the same range as å, ä and ö, but subtracting 0x20 from it would give
        // U+00DF, a different letter. The row pins down that only a and b change when the text is
        // raised to upper case.
        QTest::newRow("FF marker stays") << "a\u00FFb" << "a\u00FFb" << "A\u00FFB";
        QTest::newRow("digits and signs") << "1=2\t;" << "1=2\t;" << "1=2\t;";
        QTest::newRow("empty") << "" << "" << "";
    }

    void swedishCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QCOMPARE(LowerCaseSwedish(text), lower);
        QCOMPARE(UpperCaseSwedish(text), upper);
    }

    void containsText_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("case ignored") << "ANNA" << "Hej anna!" << true;
        // ASCII folding leaves Å and å distinct, so this fails although TextEquals would call the
        // two equal.
        QTest::newRow("Å does not fold") << "Å" << "å" << false;
        // The same letter in the same case is still found: characters outside A-Z are compared as
        // they are.
        QTest::newRow("same Å") << "Å" << "xÅx" << true;
        QTest::newRow("empty sub") << "" << "abc" << false;
        QTest::newRow("sub longer than text") << "abcd" << "abc" << false;
        // The match starts at the last position where one can fit, index 2 in a text of length 3,
        // which guards the upper bound of the search loop.
        QTest::newRow("at the very end") << "C" << "abc" << true;
    }

    void containsText()
    {
        QFETCH(QString, sub);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(ContainsText(sub, text), expected);
    }

    void lastPos_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("text");
        // Positions count from one, which leaves zero free to mean that nothing was found.
        QTest::addColumn<qsizetype>("expected");
        // The values are wrapped in qsizetype because a streamed value must have the column's own
        // type; a bare 6 would be an int. The last a in "banana" has index 5, hence 6.
        QTest::newRow("last of several") << "a" << "banana" << qsizetype(6);
        // "an" occurs at index 1 and index 3; the position reported is where the last occurrence
        // starts, 3 + 1 = 4.
        QTest::newRow("longer sub") << "an" << "banana" << qsizetype(4);
        QTest::newRow("case counts") << "A" << "banana" << qsizetype(0);
        QTest::newRow("none") << "x" << "banana" << qsizetype(0);
        QTest::newRow("empty text") << "a" << "" << qsizetype(0);
        // An empty search text is taken to sit at the end, so the answer is the length of the text
        // and not zero.
        QTest::newRow("empty sub gives length") << "" << "abc" << qsizetype(3);
    }

    void lastPos()
    {
        QFETCH(QString, sub);
        QFETCH(QString, text);
        QFETCH(qsizetype, expected);
        QCOMPARE(LastPos(sub, text), expected);
    }

    void countText_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("ASCII case ignored") << "ab" << "xABxab" << 2;
        // Removing the inner "ab" from "aabb" leaves "ab", which is counted as well. A plain count
        // of occurrences would give 1.
        QTest::newRow("joined parts count") << "ab" << "aabb" << 2;
        QTest::newRow("nested joins") << "ab" << "aaabbb" << 3;
        // The first "aa" is taken away and a single "a" remains, so the overlapping second pair is
        // not counted.
        QTest::newRow("overlaps removed") << "aa" << "aaa" << 1;
        // "abc" is found at index 3, and its removal leaves "xxabc", where the new occurrence
        // starts at index 2. The search must therefore step back from the place of removal, or the
        // second hit is lost.
        QTest::newRow("join far behind the start") << "abc" << "xxaabcbc" << 2;
        QTest::newRow("Å does not fold") << "å" << "ÅÅå" << 1;
        QTest::newRow("none") << "q" << "abc" << 0;
        // An empty search text has to end with zero and not keep matching for ever.
        QTest::newRow("empty sub") << "" << "abc" << 0;
        QTest::newRow("empty text") << "a" << "" << 0;
    }

    void countText()
    {
        QFETCH(QString, sub);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(CountText(sub, text), expected);
    }

    void lastChar()
    {
        QCOMPARE(LastChar(QStringLiteral("abc")), QChar(u'c'));
        // An empty text gives the null character instead of an access outside the string.
        QCOMPARE(LastChar(QString()), QChar(0));
    }

    void replacing_data()
    {
        QTest::addColumn<Replace>("kind");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all: every occurrence") << Replace::All << "a" << "o" << "banana" << "bonono";
        // Each a of the original becomes "aa" once. If the inserted text were searched again, the
        // replacement would never come to an end.
        QTest::newRow("all: inserted text not rescanned") << Replace::All << "a" << "aa" << "aba" << "aabaa";
        QTest::newRow("all: case counts") << Replace::All << "A" << "x" << "aA" << "ax";
        QTest::newRow("all: empty old") << Replace::All << "" << "x" << "ab" << "ab";
        // Å and å are both replaced here, in contrast to the "first text" rows below, where the
        // folding stops at A-Z.
        QTest::newRow("all text: locale folding") << Replace::AllText << "å" << "a" << "ÅsÅ å" << "asa a";
        QTest::newRow("all text: not rescanned") << Replace::AllText << "X" << "xx" << "axa" << "axxa";
        // An empty search text leaves the text unchanged in all four functions; each of them has
        // its own row for it.
        QTest::newRow("all text: empty old") << Replace::AllText << "" << "x" << "ab" << "ab";
        QTest::newRow("first: only the first") << Replace::First << "an" << "AN" << "banana" << "bANana";
        QTest::newRow("first: case counts") << Replace::First << "A" << "x" << "aA" << "ax";
        QTest::newRow("first: absent") << Replace::First << "q" << "x" << "ab" << "ab";
        QTest::newRow("first: empty old") << Replace::First << "" << "x" << "ab" << "ab";
        // The lower-case b at index 1 matches "B" and is replaced, while the later B stays since
        // only one replacement is made.
        QTest::newRow("first text: ASCII folding") << Replace::FirstText << "B" << "x" << "abB" << "axB";
        // Ä is passed over because it does not fold to ä, so the hit is at index 1.
        QTest::newRow("first text: Ä not folded") << Replace::FirstText << "ä" << "x" << "Ääa" << "Äxa";
        QTest::newRow("first text: empty old") << Replace::FirstText << "" << "x" << "ab" << "ab";
        QTest::newRow("first text: to nothing") << Replace::FirstText << "=" << "" << "a=b=c" << "ab=c";
    }

    void replacing()
    {
        QFETCH(Replace, kind);
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The switch has no default, so a new Replace value must get a case here; without one its
        // rows would pass without comparing anything.
        switch (kind) {
        case Replace::All:
            QCOMPARE(ReplaceAll(oldText, newText, text), expected);
            break;
        case Replace::AllText:
            QCOMPARE(ReplaceAllText(oldText, newText, text), expected);
            break;
        case Replace::First:
            QCOMPARE(ReplaceFirst(oldText, newText, text), expected);
            break;
        case Replace::FirstText:
            QCOMPARE(ReplaceFirstText(oldText, newText, text), expected);
            break;
        }
    }

    void replaceChar()
    {
        // Every tab is replaced, the one at the very end included.
        QCOMPARE(ReplaceChar(u'\t', u';', QStringLiteral("a\tb\t")), QStringLiteral("a;b;"));
        QCOMPARE(ReplaceChar(u'x', u'y', QString()), QString());
    }

    void cutting_data()
    {
        QTest::addColumn<Cut>("kind");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A missing separator gives an empty text and not the whole input, so callers cannot tell
        // it from a separator at the edge, as in the "at the start" and "at the end" rows.
        QTest::newRow("before: absent") << Cut::Before << "=" << "abc" << "";
        QTest::newRow("after: absent") << Cut::After << "=" << "abc" << "";
        QTest::newRow("after last: absent") << Cut::AfterLast << "=" << "abc" << "";
        QTest::newRow("before: first") << Cut::Before << "=" << "a=b=c" << "a";
        // Only the first separator cuts, so the later one stays in the result; the "after last"
        // row cuts the same text at the other end.
        QTest::newRow("after: first") << Cut::After << "=" << "a=b=c" << "b=c";
        QTest::newRow("after last: last") << Cut::AfterLast << "=" << "a=b=c" << "c";
        // The separator is matched without regard to case, but the result is cut from the original
        // text and keeps its own spelling.
        QTest::newRow("before: locale folding, case kept") << Cut::Before << "ÅR" << "Ett år gick" << "Ett ";
        QTest::newRow("after: locale folding, case kept") << Cut::After << "É" << "CaféBar" << "Bar";
        QTest::newRow("after last: case folded") << Cut::AfterLast << "x" << "aXbXc" << "c";
        QTest::newRow("before: at the start") << Cut::Before << "a" << "abc" << "";
        QTest::newRow("after: at the end") << Cut::After << "c" << "abc" << "";
        // An empty separator gives an empty result in all three functions instead of matching at
        // the start or the end.
        QTest::newRow("before: empty separator") << Cut::Before << "" << "abc" << "";
        QTest::newRow("after: empty separator") << Cut::After << "" << "abc" << "";
        QTest::newRow("after last: empty separator") << Cut::AfterLast << "" << "abc" << "";
    }

    void cutting()
    {
        QFETCH(Cut, kind);
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // As in replacing(), a new Cut value needs its own case, or its rows would check nothing.
        switch (kind) {
        case Cut::Before:
            QCOMPARE(TextBefore(separator, text), expected);
            break;
        case Cut::After:
            QCOMPARE(TextAfter(separator, text), expected);
            break;
        case Cut::AfterLast:
            QCOMPARE(TextAfterLast(separator, text), expected);
            break;
        }
    }

    void textBetween_data()
    {
        QTest::addColumn<QString>("startMark");
        QTest::addColumn<QString>("endMark");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The end mark is looked for after the start mark, and the first one found wins: "ab]y]"
        // is cut to "ab".
        QTest::newRow("both marks") << "[" << "]" << "x[ab]y]" << "ab";
        // The ] ahead of the start mark must not count. After [ only "ab" is left, with no end
        // mark in it, so the result is empty.
        QTest::newRow("end mark only before start") << "[" << "]" << "]x[ab" << "";
        QTest::newRow("start missing") << "[" << "]" << "ab]" << "";
        QTest::newRow("case folded marks") << "<B>" << "</b>" << "<b>Hej</B>" << "Hej";
    }

    void textBetween()
    {
        QFETCH(QString, startMark);
        QFETCH(QString, endMark);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextBetween(startMark, endMark, text), expected);
    }

    void xmlTagValue_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tag case folded, blanks trimmed") << "Status" << "<status> ok </status>" << "ok";
        // Tabs and line breaks go at both ends, while the blank between x and y stays.
        QTest::newRow("control characters trimmed") << "a" << "<a>\r\n\tx y\t\r\n</a>" << "x y";
        // An unclosed element gives nothing, not the rest of the text.
        QTest::newRow("no closing tag") << "Status" << "<Status>ok" << "";
        QTest::newRow("no opening tag") << "Status" << "ok</Status>" << "";
        QTest::newRow("first of two") << "id" << "<id>1</id><id>2</id>" << "1";
        // An empty result can mean an empty element as well as a missing one; the function makes
        // no difference between them.
        QTest::newRow("empty element") << "id" << "<id></id>" << "";
    }

    void xmlTagValue()
    {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(XmlTagValue(tag, text), expected);
    }

    void smallCuts()
    {
        // Asking for more characters than there are gives the whole text, without padding.
        QCOMPARE(RightText(QStringLiteral("abc"), 5), QStringLiteral("abc"));
        QCOMPARE(RightText(QStringLiteral("abc"), 2), QStringLiteral("bc"));
        QCOMPARE(RightText(QStringLiteral("abc"), 0), QString());
        // A negative count is treated as zero.
        QCOMPARE(RightText(QStringLiteral("abc"), -1), QString());
        QCOMPARE(ReverseText(QStringLiteral("Åbc")), QStringLiteral("cbÅ"));
        QCOMPARE(ReverseTextCopy(QStringLiteral("Åbc")), QStringLiteral("cbÅ"));
        QCOMPARE(ReverseText(QString()), QString());
        QCOMPARE(AppendIfNotEmpty(QStringLiteral(", "), QStringLiteral("a")), QStringLiteral("a, "));
        // The suffix is left out when there is no text, so a list built this way gets no stray
        // separator.
        QCOMPARE(AppendIfNotEmpty(QStringLiteral(", "), QString()), QString());
    }

    void padLeft_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << 5 << "ab" << false << "***ab";
        // Although the padding goes on the left, the cut keeps the leftmost characters: "abcd"
        // becomes "ab", not "cd".
        QTest::newRow("cut to width") << 2 << "abcd" << true << "ab";
        QTest::newRow("longer stays without cut") << 2 << "abcd" << false << "abcd";
        QTest::newRow("exact width") << 2 << "ab" << true << "ab";
        // The cut flag matters only for texts longer than the width; a shorter one is still filled
        // up.
        QTest::newRow("cut does not stop padding") << 4 << "ab" << true << "**ab";
        QTest::newRow("empty text") << 3 << "" << false << "***";
        QTest::newRow("zero width cut") << 0 << "ab" << true << "";
        // A negative width is smaller than every length, so without the cut the text comes back as
        // it was.
        QTest::newRow("negative width") << -3 << "ab" << false << "ab";
    }

    void padLeft()
    {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QFETCH(QString, expected);
        QCOMPARE(PadLeft(width, text, cut, u'*'), expected);
    }

    void zeroPad_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << 4 << 7 << false << "0007";
        QTest::newRow("cut keeps the first digits") << 2 << 1234 << true << "12";
        QTest::newRow("not cut") << 2 << 1234 << false << "1234";
        // The minus is just another character of the text being padded, so "-7" at width 4 gets
        // its two zeros in front of the sign.
        QTest::newRow("zeros before the minus") << 4 << -7 << false << "00-7";
        // The smallest int has no positive counterpart, so a version that negated the number first
        // would fail here. Its eleven characters exceed the width and stay.
        QTest::newRow("smallest integer") << 1 << std::numeric_limits<int>::min() << false << "-2147483648";
    }

    void zeroPad()
    {
        QFETCH(int, width);
        QFETCH(int, number);
        QFETCH(bool, cut);
        QFETCH(QString, expected);
        QCOMPARE(ZeroPad(width, number, cut), expected);
    }

    void numericChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("digits");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("digitsOnly");
        QTest::newRow("negative") << "-12" << false << true << "12";
        QTest::newRow("plus zero") << "+0" << false << true << "0";
        QTest::newRow("lone minus") << "-" << false << false << "";
        QTest::newRow("lone plus") << "+" << false << false << "";
        QTest::newRow("sign inside") << "1-2" << false << false << "12";
        QTest::newRow("leading blank") << " 12" << false << false << "12";
        QTest::newRow("trailing blank") << "12 " << false << false << "12";
        QTest::newRow("two signs") << "--1" << false << false << "1";
        // The two checks part ways on empty text: IsDigits finds no offending character and says
        // yes, while IsIntegerText demands at least one digit.
        QTest::newRow("empty") << "" << true << false << "";
        // The checks look at characters and convert nothing, so the size of the number does not
        // matter.
        QTest::newRow("plain digits, beyond 64 bits")
            << "123456789012345678901234" << true << true << "123456789012345678901234";
        // These are digits to Unicode, but only the characters 0 to 9 are accepted.
        QTest::newRow("Arabic-Indic digits are not digits") << "\u0661\u0662" << false << false << "";
        QTest::newRow("decimal") << "1,5" << false << false << "15";
        QTest::newRow("phone number") << "08-123 45 67" << false << false << "081234567";
    }

    void numericChecks()
    {
        QFETCH(QString, text);
        QFETCH(bool, digits);
        QFETCH(bool, integer);
        QFETCH(QString, digitsOnly);
        QCOMPARE(IsDigits(text), digits);
        QCOMPARE(IsIntegerText(text), integer);
        QCOMPARE(DigitsOnly(text), digitsOnly);
    }

    // Both regional decimal separators read both spellings.
    void toFloat_data()
    {
        QTest::addColumn<bool>("swedish");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // Runs the same rows under both settings, which doubles the table without repeating it.
        for (const bool swedish : { true, false }) {
            const char* locale = swedish ? "sv" : "en";
            // Starts a row with its first column already filled in, so the calls below stream only
            // the text and the expected value. The prefix keeps the row names apart, as in "sv:
            // comma" and "en: comma".
            auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", locale, name) << swedish;
            };
            row("comma") << "2,5" << 2.5;
            row("point") << "2.5" << 2.5;
            // The exponent applies after the comma is read: -3.25 times 100 is -325.
            row("negative with exponent") << "-3,25e2" << -325.0;
            row("plus sign, upper-case exponent") << "+1.5E-1" << 0.15;
            row("integer") << "42" << 42.0;
            row("no leading digit") << ",5" << 0.5;
            row("no digit after separator") << "5." << 5.0;
            row("blanks around") << " 2,5 " << 2.5;
            // Zero is also the answer for text that cannot be read, so from here on the rows
            // expect 0.0 for a refusal.
            row("empty") << "" << 0.0;
            row("letters") << "abc" << 0.0;
            row("trailing junk") << "2,5kr" << 0.0;
            // Comma and point are treated as the same separator, so this text has two of them and
            // is refused instead of being read as 1234.5.
            row("thousands separator") << "1.234,5" << 0.0;
            row("two separators") << "1,2,3" << 0.0;
            row("lone sign") << "-" << 0.0;
            row("lone separator") << "," << 0.0;
            row("exponent without digits") << "1e" << 0.0;
            // The form is valid but the value is too large for a double, and the result is zero,
            // not infinity.
            row("overflow") << "1e999" << 0.0;
            row("infinity word") << "inf" << 0.0;
            row("not a number word") << "nan" << 0.0;
            row("hexadecimal") << "0x10" << 0.0;
            // Blanks are skipped around the number only, so the digits after the inner blank count
            // as junk.
            row("inner blank") << "1 000" << 0.0;
        }
    }

    void toFloat()
    {
        QFETCH(bool, swedish);
        QFETCH(QString, text);
        QFETCH(double, expected);
        // ToFloat reads the current regional settings, so they are chosen before the call, and the
        // named object lives to the end of the slot.
        LocaleSettings::Scope scope(swedish ? LocaleSettings::swedish() : LocaleSettings::english());
        QCOMPARE(ToFloat(text), expected);
    }

    void quoteIf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("quote");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inner quotes doubled") << "O'Brien's" << true << "'O''Brien''s'";
        // The four inner quotes are doubled and one more is put at each end, so the whole text
        // remains a single literal.
        QTest::newRow("injection stays inside the literal") << "x' OR '1'='1" << true << "'x'' OR ''1''=''1'";
        QTest::newRow("empty text quoted") << "" << true << "''";
        // Without the flag the text passes through untouched, its quote not doubled.
        QTest::newRow("not quoted") << "O'Brien" << false << "O'Brien";
    }

    void quoteIf()
    {
        QFETCH(QString, text);
        QFETCH(bool, quote);
        QFETCH(QString, expected);
        QCOMPARE(QuoteIf(text, quote), expected);
    }

    void identifierEscape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // Holds what the encoded text decodes to, which is not the original text in each row.
        QTest::addColumn<QString>("decoded");
        QTest::newRow("blank") << "Giltigt tom" << "Giltigt__20__tom" << "Giltigt tom";
        // Both cases of ö share one code, and decoding writes the lower-case letter, so a round
        // trip loses the capital.
        QTest::newRow("upper Ö encodes, decodes lower") << "Ö" << "__F6__" << "ö";
        // 2D stands for the point and 2E for the hyphen, the reverse of their ASCII numbers, and
        // 3E stands for the equals sign. Decoding must go by the table; reading the codes as
        // hexadecimal would swap the characters.
        QTest::newRow("own labels for . - =") << ".-=" << "__2D____2E____3E__" << ".-=";
        QTest::newRow("whole table")
            << " #$%&()+,.-:=?@^åäöü"
            << "__20____23____24____25____26____28____29____2B____2C____2D____2E____3A____3E____3F____40____5E__"
               "__E5____E4____F6____FC__"
            << " #$%&()+,.-:=?@^åäöü";
        // The single underscore is neither encoded nor mistaken for part of a code.
        QTest::newRow("letters and digits untouched") << "Fält_1" << "F__E4__lt_1" << "Fält_1";
        QTest::newRow("other characters untouched") << "é/*" << "é/*" << "é/*";
        QTest::newRow("empty") << "" << "" << "";
    }

    void identifierEscape()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QFETCH(QString, decoded);
        QCOMPARE(EncodeIdentifierChars(text), encoded);
        QCOMPARE(DecodeIdentifierChars(encoded), decoded);
    }

    void identifierDecodeFoldsCodes()
    {
        // Codes are recognised in lower case too, and 2d still gives the point.
        QCOMPARE(DecodeIdentifierChars(QStringLiteral("a__e5__b__2d__")), QStringLiteral("aåb."));
        // A sequence that is shaped like a code but is not in the table stays as it is.
        QCOMPARE(DecodeIdentifierChars(QStringLiteral("__2X__")), QStringLiteral("__2X__"));
    }
};

// clang-format on

QTEST_GUILESS_MAIN(TestText)
#include "test_text.moc"
