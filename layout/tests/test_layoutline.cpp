/*
 * Drives LayoutLine, which parses and edits one layout line: tab-separated entries, each a key
 * with its value directly behind it. The read rows compare a lookup with a literal and with the
 * matching record function, so a change to the key rule has to be made on both sides. The write
 * rows compare the whole resulting text, which also catches an entry that moved or a tab that was
 * lost.
 */
#include <QTest>

#include "foundation/records.h"
#include "layout/layoutline.h"

class TestLayoutLine : public QObject {
    Q_OBJECT

private slots:
    // The tokenizer reads every key as the stored format's rule says, which
    // the foundation's reader of layout lines spells out; both must agree.
    void readsLikeTheRecordReader_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The last entry `da` is shorter than the key `dat`; looking up `dat` must pass it by and
        // give `Hej` from the entry before.
        const QString text = QStringLiteral("typftx\tlft1,50\ttop2.00\tprn0\taliright\tImFx=GrayScale\tdatHej\tda");
        QTest::newRow("plain value") << text << "lft" << "1,50";
        QTest::newRow("flag in one word") << text << "prn" << "0";
        QTest::newRow("word value") << text << "ali" << "right";
        QTest::newRow("key with equals sign") << text << "ImFx=" << "GrayScale";
        QTest::newRow("absent key") << text << "wwp" << "";
        QTest::newRow("keys are case-sensitive") << text << "LFT" << "";
        QTest::newRow("last entry without tab") << text << "dat" << "Hej";
        QTest::newRow("first of two wins") << "typshp\tprn0\tprn1\t" << "prn" << "0";
        // A key counts only at the start of an entry, so the `lft9` behind `datx` is skipped and
        // the second entry gives 3.
        QTest::newRow("key inside a value is no key") << "datxlft9\tlft3" << "lft" << "3";
        QTest::newRow("empty value") << "typfim\tdat\t" << "dat" << "";
        QTest::newRow("empty line") << "" << "typ" << "";
        // The empty entry between the tabs must not stop the search, and text() must give back
        // both tabs.
        QTest::newRow("double tab") << "typcsz\t\twid85,60\t" << "wid" << "85,60";
    }
    void readsLikeTheRecordReader()
    {
        QFETCH(QString, line);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const LayoutLine parsed = LayoutLine::parse(line);
        QCOMPARE(parsed.value(key), expected);
        QCOMPARE(parsed.value(key), GetRecordValueExact(key, line));
        QCOMPARE(parsed.text(), line);
    }

    void keysMatchedIgnoringCase()
    {
        const LayoutLine line = LayoutLine::parse(QStringLiteral("typcsz\tETK3\tetr8\t"));
        QCOMPARE(line.valueNoCase(QStringLiteral("etk")), QStringLiteral("3"));
        QCOMPARE(line.value(QStringLiteral("etk")), QString());
        QCOMPARE(line.valueNoCase(QStringLiteral("etk")), GetRecordValueRaw(QStringLiteral("etk"), line.text()));
    }

    // Writing in place keeps every other entry where it was; a new entry goes
    // before a final `dat`, which the format keeps last.
    void writesInPlace_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replace") << "typftx\tlft1,00\tzzzkeep\tdatA" << "lft" << "2,00" << "typftx\tlft2,00\tzzzkeep\tdatA";
        QTest::newRow("add before dat") << "typftx\tlft1,00\tdatA" << "opa" << "50" << "typftx\tlft1,00\topa50\tdatA";
        // The line's closing tab is kept after a new entry, but a new `dat` in the next row ends
        // the line with no tab.
        QTest::newRow("add to a line ending with tab") << "typshp\tknd0\t" << "opa" << "50" << "typshp\tknd0\topa50\t";
        QTest::newRow("add dat last") << "typshp\tknd0\t" << "dat" << "x" << "typshp\tknd0\tdatx";
        QTest::newRow("empty line") << "" << "typ" << "csz" << "typcsz\t";
        // An empty value means removal: the entry goes together with one tab, so no empty entry is
        // left behind.
        QTest::newRow("remove") << "typftx\tprn0\tdatA" << "prn" << "" << "typftx\tdatA";
        QTest::newRow("remove absent") << "typftx\tdatA" << "ena" << "" << "typftx\tdatA";
    }
    void writesInPlace()
    {
        QFETCH(QString, line);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        LayoutLine parsed = LayoutLine::parse(line);
        parsed.setOrRemove(key, value);
        QCOMPARE(parsed.text(), expected);
    }
};

QTEST_GUILESS_MAIN(TestLayoutLine)
#include "test_layoutline.moc"
