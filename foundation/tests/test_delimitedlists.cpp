/*
 * Pins down how lists held in a single string are read, extended, searched, edited and sorted.
 * Most tests are a table of rows plus a short function that fetches a row and compares one result.
 * The tables fix the points where the functions differ: what a final separator means, how letter
 * case is folded, and whether an edit keeps the final separator. Functions that change a list in
 * place run on a local copy, and where a returning twin exists both must give the same text.
 */
#include <QTest>

#include "foundation/delimitedlists.h"

// Tables of cases are laid out by hand, one row a line.
// clang-format off
class TestDelimitedLists : public QObject {
    Q_OBJECT

private slots:
    // Indexes count from 0. An empty result can mean an empty field or no field at all, so a
    // caller cannot tell "past the end" from a field that is there but empty.
    void delimitedField_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 0 << "a;b;c" << ";" << "a";
        QTest::newRow("last") << 2 << "a;b;c" << ";" << "c";
        QTest::newRow("past the end") << 3 << "a;b;c" << ";" << "";
        QTest::newRow("negative gives the first") << -1 << "a;b;c" << ";" << "a";
        // Read by index, "a;b;" has three fields: "a", "b" and an empty one. DelimitedFieldCount
        // gives 2 for the same text, so a loop up to the count never visits the empty last field.
        QTest::newRow("final separator makes an empty last field") << 2 << "a;b;" << ";" << "";
        QTest::newRow("before the final separator") << 1 << "a;b;" << ";" << "b";
        QTest::newRow("empty middle field") << 1 << "a;;b" << ";" << "";
        QTest::newRow("two-character separator") << 1 << "a||b||c" << "||" << "b";
        QTest::newRow("separator case folded") << 1 << "aXbxc" << "x" << "b";
        QTest::newRow("empty text") << 0 << "" << ";" << "";
        // With no separator to split on, the whole text is field 0 and index 1 finds nothing.
        QTest::newRow("empty separator: one field") << 0 << "a;b" << "" << "a;b";
        QTest::newRow("empty separator: nothing more") << 1 << "a;b" << "" << "";
    }

    void delimitedField()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        QCOMPARE(DelimitedField(index, text, separator), expected);
    }

    void delimitedFieldCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("expected");
        QTest::newRow("final separator adds no field") << "a;b;" << ";" << 2;
        QTest::newRow("no final separator") << "a;b" << ";" << 2;
        QTest::newRow("empty middle field") << "a;;b" << ";" << 3;
        // The separator ends one empty field and starts no second one, hence 1 and not 2.
        QTest::newRow("lone separator") << ";" << ";" << 1;
        QTest::newRow("empty text") << "" << ";" << 0;
        // "a\tb;c" is counted as "ab;c". Dropping TABs matters when nothing else is left: "\t\t"
        // becomes an empty text and counts 0.
        QTest::newRow("TABs are dropped first") << "a\tb;c" << ";" << 2;
        QTest::newRow("only TABs") << "\t\t" << ";" << 0;
        // When TAB is itself the separator it is not dropped: the fields are "a", an empty one and
        // "b", and the final TAB adds none.
        QTest::newRow("TAB as separator") << "a\t\tb\t" << "\t" << 3;
        QTest::newRow("two-character separator") << "a||b||" << "||" << 2;
        QTest::newRow("separator case folded") << "aXbxc" << "x" << 3;
    }

    void delimitedFieldCount()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(int, expected);
        QCOMPARE(DelimitedFieldCount(text, separator), expected);
    }

    void appending_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("separator added") << "x" << "a;b" << ";" << "a;b;x";
        QTest::newRow("final separator reused") << "x" << "a;b;" << ";" << "a;b;x";
        QTest::newRow("empty list") << "x" << "" << ";" << "x";
        QTest::newRow("two-character separator") << "x" << "a, b" << ", " << "a, b, x";
        QTest::newRow("two-character separator reused") << "x" << "a, " << ", " << "a, x";
        // The list ends in "," and not in the whole ", ", so a full separator is added: "a," + ",
        // " + "x" gives "a,, x".
        QTest::newRow("only half a separator at the end") << "x" << "a," << ", " << "a,, x";
        // An empty item still gets its separator, so the list "a" grows to "a;".
        QTest::newRow("empty item") << "" << "a" << ";" << "a;";
        QTest::newRow("duplicates allowed") << "a" << "a" << ";" << "a;a";
    }

    void appending()
    {
        QFETCH(QString, item);
        QFETCH(QString, list);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        QCOMPARE(AppendWithSeparator(item, list, separator), expected);
        // The in-place form works on a copy, so that the same row checks both forms against one
        // expected text.
        QString variable = list;
        AppendVariantToList(QVariant(item), variable, separator);
        QCOMPARE(variable, expected);
    }

    void appendingTypedValues()
    {
        // The number needs more than 32 bits, so a narrowing to int on the way would show up in
        // the text.
        QCOMPARE(AppendIntWithSeparator(QStringLiteral("1;2"), QStringLiteral(";"), 12345678901LL),
            QStringLiteral("1;2;12345678901"));
        QCOMPARE(AppendIntWithSeparator(QString(), QStringLiteral(","), -4), QStringLiteral("-4"));
        QString list = QStringLiteral("1,");
        AppendVariantToList(QVariant(42), list, QStringLiteral(","));
        QCOMPARE(list, QStringLiteral("1,42"));
        // AppendTerminated puts the separator after the item and adds none before it. The list
        // must therefore already end in one: "a;" gives "a;x;", but "a" runs together with the
        // item into "ax;".
        QCOMPARE(AppendTerminated(QStringLiteral("x"), QStringLiteral("a;"), QStringLiteral(";")),
            QStringLiteral("a;x;"));
        QCOMPARE(AppendTerminated(QStringLiteral("x"), QStringLiteral("a"), QStringLiteral(";")),
            QStringLiteral("ax;"));
    }

    // An item has to equal a whole field, so "12" is not found in "112;312" although the digits
    // occur there.
    void listContains_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("expected");
        QTest::newRow("whole fields only") << "12" << "112;312" << ";" << false;
        QTest::newRow("ASCII case ignored") << "b" << "a;B;c" << ";" << true;
        QTest::newRow("first") << "a" << "a;b" << ";" << true;
        QTest::newRow("last before final separator") << "b" << "a;b;" << ";" << true;
        // Only A to Z are folded in this search. RemoveFromList folds by locale instead, so it can
        // match a letter that this search misses.
        QTest::newRow("Å is not folded") << "å" << "Å;b" << ";" << false;
        // An empty item is found only where the list really has an empty field: "a;;b" has one
        // between the separators, "a;b" has none.
        QTest::newRow("empty field") << "" << "a;;b" << ";" << true;
        QTest::newRow("no empty field") << "" << "a;b" << ";" << false;
        QTest::newRow("two-character separator") << "a b" << "x, a b, c" << ", " << true;
        QTest::newRow("empty list") << "a" << "" << ";" << false;
    }

    void listContains()
    {
        QFETCH(QString, item);
        QFETCH(QString, list);
        QFETCH(QString, separator);
        QFETCH(bool, expected);
        QCOMPARE(ListContains(item, list, separator), expected);
    }

    void listContainsInt()
    {
        QVERIFY(ListContainsInt(QStringLiteral("1;22;3"), QStringLiteral(";"), 22));
        // 2 is compared with whole fields and must not match inside 22.
        QVERIFY(!ListContainsInt(QStringLiteral("1;22;3"), QStringLiteral(";"), 2));
        QVERIFY(ListContainsInt(QStringLiteral("-5"), QStringLiteral(";"), -5));
    }

    // include true adds the item if it is missing; include false takes out the first field that
    // matches. If the list is already as wanted, it comes back unchanged.
    void setListMember_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("include");
        QTest::addColumn<QString>("expected");
        QTest::newRow("remove middle") << "b" << "a;b;c" << ";" << false << "a;c";
        QTest::newRow("remove keeps final separator") << "b" << "a;b;c;" << ";" << false << "a;c;";
        QTest::newRow("remove first") << "a" << "a;b;c" << ";" << false << "b;c";
        // The last field has no separator after it, so the one before it goes instead and "a;b;c"
        // becomes "a;b" with no loose end.
        QTest::newRow("remove last") << "c" << "a;b;c" << ";" << false << "a;b";
        QTest::newRow("remove the only member") << "b" << "b" << ";" << false << "";
        // The member's own separator goes with it, which leaves an empty text and not a lone ";".
        QTest::newRow("remove the only member with separator") << "b" << "b;" << ";" << false << "";
        QTest::newRow("remove only the first duplicate") << "a" << "a;b;a" << ";" << false << "b;a";
        QTest::newRow("remove ignoring case") << "B" << "a;b;c" << ";" << false << "a;c";
        QTest::newRow("remove a whole field only") << "12" << "112;12;312" << ";" << false << "112;312";
        QTest::newRow("remove absent") << "d" << "a;b" << ";" << false << "a;b";
        QTest::newRow("remove, two-character separator") << "b" << "a, b, c" << ", " << false << "a, c";
        QTest::newRow("remove Å: not a member under ASCII folding") << "å" << "Å;b" << ";" << false << "Å;b";
        // An empty separator makes "abc" a single field. That field is not "b", so nothing is
        // removed.
        QTest::newRow("remove without separator") << "b" << "abc" << "" << false << "abc";
        // The final separator is used up by the new member and not put back: "a;b;" becomes
        // "a;b;d".
        QTest::newRow("include after final separator") << "d" << "a;b;" << ";" << true << "a;b;d";
        QTest::newRow("include with separator") << "d" << "a;b" << ";" << true << "a;b;d";
        QTest::newRow("include into empty list") << "d" << "" << ";" << true << "d";
        // "B" counts as the member "b", so nothing is added and the spelling in the list stays.
        QTest::newRow("include a member") << "b" << "a;B;c" << ";" << true << "a;B;c";
        QTest::newRow("include beside a longer member") << "12" << "112" << ";" << true << "112;12";
    }

    void setListMember()
    {
        QFETCH(QString, item);
        QFETCH(QString, list);
        QFETCH(QString, separator);
        QFETCH(bool, include);
        QFETCH(QString, expected);
        QCOMPARE(SetListMember(item, list, separator, include), expected);
    }

    void setTabListMember()
    {
        // Removing here keeps the final TAB, whereas RemoveFromList drops it from the same kind of
        // list.
        QCOMPARE(SetTabListMember(QStringLiteral("b"), QStringLiteral("a\tb\tc\t"), false),
            QStringLiteral("a\tc\t"));
        QCOMPARE(
            SetTabListMember(QStringLiteral("d"), QStringLiteral("a\tb"), true), QStringLiteral("a\tb\td"));
        // The member is already there, so even the final TAB is left as it was.
        QCOMPARE(SetTabListMember(QStringLiteral("a"), QStringLiteral("a\t"), true), QStringLiteral("a\t"));
    }

    void removeFromList_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");
        // A removal also drops the final TAB: "a\tb\tc\t" without "B" is "a\tc". When the item is
        // absent, as in the row for "q", the text is returned untouched with its final TAB.
        QTest::newRow("case ignored, no final TAB") << "B" << "a\tb\tc\t" << "a\tc";
        QTest::newRow("locale folding") << "É" << "é\tx" << "x";
        QTest::newRow("only the first duplicate") << "a" << "a\tb\ta" << "b\ta";
        QTest::newRow("absent: unchanged") << "q" << "a\tb\t" << "a\tb\t";
        // An empty item takes out the first empty field, here the one between the two TABs; the
        // final TAB then goes as in other removals.
        QTest::newRow("empty field") << "" << "a\t\tb\t" << "a\tb";
        QTest::newRow("empty list") << "a" << "" << "";
    }

    void removeFromList()
    {
        QFETCH(QString, item);
        QFETCH(QString, list);
        QFETCH(QString, expected);
        QCOMPARE(RemoveFromList(item, list), expected);
        QString variable = list;
        RemoveVariantFromList(QVariant(item), variable);
        QCOMPARE(variable, expected);
    }

    void removeIntFromList()
    {
        // The 2 is the third field; 22 stays because whole fields are compared.
        QCOMPARE(RemoveIntFromList(QStringLiteral("1\t22\t2\t"), 2), QStringLiteral("1\t22"));
        QString list = QStringLiteral("7\t8");
        // The number in the variant is matched by its text, so 7 finds the field "7".
        RemoveVariantFromList(QVariant(7), list);
        QCOMPARE(list, QStringLiteral("8"));
    }

    // A final TAB in the input ends the last field and does not come back in either order.
    void sortTabList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("ascending");
        QTest::addColumn<QString>("descending");
        QTest::newRow("case ignored") << "b\tA\tc\t" << "A\tb\tc" << "c\tb\tA";
        // Ascending, the empty field comes first and shows as a leading TAB. Descending, it would
        // come last, and there it is dropped: "b\ta".
        QTest::newRow("empty field first, dropped descending") << "b\t\ta" << "\ta\tb" << "b\ta";
        // Compared as text, "10" comes before "9" because "1" is less than "9", and "1" comes
        // before "10" because it is the shorter.
        QTest::newRow("numbers sort as text") << "10\t9\t1" << "1\t10\t9" << "9\t10\t1";
        QTest::newRow("single field") << "x\t" << "x" << "x";
        // "\t\t" holds two empty fields. Joined in ascending order they give one TAB; in
        // descending order nothing is left.
        QTest::newRow("only empty fields") << "\t\t" << "\t" << "";
        QTest::newRow("empty list") << "" << "" << "";
    }

    void sortTabList()
    {
        QFETCH(QString, list);
        QFETCH(QString, ascending);
        QFETCH(QString, descending);
        QCOMPARE(SortTabList(list, false), ascending);
        QCOMPARE(SortTabList(list, true), descending);
    }

    void sortLinesByTabField_data()
    {
        QTest::addColumn<int>("fieldIndex");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        // The line with "1" comes first. The other two both have "2" in field 1, so their whole
        // lines decide and "a\t2" comes before "b\t2".
        QTest::newRow("by second field")
            << 1 << QStringList { "b\t2", "a\t2", "c\t1" } << QStringList { "c\t1", "a\t2", "b\t2" };
        QTest::newRow("whole lines, case ignored")
            << 0 << QStringList { "b", "A", "c" } << QStringList { "A", "b", "c" };
        QTest::newRow("equal fields: whole lines decide")
            << 1 << QStringList { "z\tk", "a\tk" } << QStringList { "a\tk", "z\tk" };
        QTest::newRow("a field before a longer one")
            << 1 << QStringList { "x\tab", "y\ta" } << QStringList { "y\ta", "x\tab" };
        QTest::newRow("field case ignored")
            << 1 << QStringList { "1\tb", "2\tA" } << QStringList { "2\tA", "1\tb" };
        // "c" has no field 2 and sorts as if that field were empty, ahead of "z".
        QTest::newRow("missing field sorts first")
            << 2 << QStringList { "a\tb\tz", "c" } << QStringList { "c", "a\tb\tz" };
        QTest::newRow("one line") << 1 << QStringList { "b\ta" } << QStringList { "b\ta" };
        QTest::newRow("no lines") << 1 << QStringList {} << QStringList {};
    }

    void sortLinesByTabField()
    {
        QFETCH(int, fieldIndex);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        SortLinesByTabField(fieldIndex, lines);
        QCOMPARE(lines, expected);
    }

    // Å, Ä and Ö come after Z whatever the process locale, and the TAB in
    // front of a sorted line still ends a field before any letter.
    void sortsInSwedishOrder()
    {
        // Upper and lower case are mixed on purpose: the order has to follow the letters, whatever
        // their case.
        QCOMPARE(SortTabList(QStringLiteral("Ö\tz\tå\tÄ\ta"), false), QStringLiteral("a\tz\tå\tÄ\tÖ"));
        QCOMPARE(SortTabList(QStringLiteral("Ö\tz\tå\tÄ\ta"), true), QStringLiteral("Ö\tÄ\tå\tz\ta"));
        // The leading numbers run against the expected order, so sorting by whole lines would
        // fail. "a" must also come before "ab", although its line starts with the higher number.
        QStringList lines { "1\tör", "2\tår", "3\tab", "4\ta" };
        SortLinesByTabField(1, lines);
        QCOMPARE(lines, (QStringList { "4\ta", "3\tab", "2\tår", "1\tör" }));
    }
};

// clang-format on

QTEST_GUILESS_MAIN(TestDelimitedLists)
#include "test_delimitedlists.moc"
