/*
 * Checks the undo history from two sides: the name given to a change between two record texts, and
 * a full edit, undo and redo on a document. The naming test is a table of page, record before,
 * record after and expected name. The history tests build their own document, selection and
 * history, and an edit is recorded by calling begin before the change and end after it.
 */
#include <QTest>

#include "editor/selection.h"
#include "editor/undohistory.h"
#include "designfixture.h"

class TestUndoHistory : public QObject {
    Q_OBJECT

private slots:
    void describeStateChange_data();
    void describeStateChange();
    void recordsComeBackAsTheyWere();
    void nothingToUndo();
};

void TestUndoHistory::describeStateChange_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("name");
    // Rows copy this text before calling replace, which edits in place. The search words join key
    // and value, such as col0, so that just one spot is hit.
    const QString text = QStringLiteral("typftx\tfnmArial\tfsz3,67\tfst0\tcol0\tdatA");
    QTest::newRow("text colour") << 1 << text << QString(text).replace("col0", "col255") << "färg";
    QTest::newRow("text bold") << 1 << text << QString(text).replace("fst0", "fst1") << "fetstil";
    // The style is a sum of flags: 1 is bold, and going from 1 to 3 adds 2, italic. The name must
    // tell what was added, not what was already set.
    QTest::newRow("text italic of bold") << 1 << QString(text).replace("fst0", "fst1") << QString(text).replace("fst0", "fst3")
                                         << "kursiv";
    // Font and text both change here, and one name has to be picked: the text's. The next row
    // shows that an added prn0 outranks even that.
    QTest::newRow("text: the last field wins") << 1 << text << QString(text).replace("fnmArial", "fnmTahoma").replace("datA", "datB")
                                               << "text";
    QTest::newRow("text: not printing wins") << 1 << text << QString(text).replace("datA", "datB\tprn0") << "skriv inte ut";
    // Equal records give an empty name.
    QTest::newRow("nothing changed") << 1 << text << text << "";
    const QString shape = QStringLiteral("typshp\tbcl-1\tpcl0\tpsz\tknd0");
    QTest::newRow("shape pen") << 3 << shape << QString(shape).replace("pcl0", "pcl255") << "linjefärg";
    QTest::newRow("shape figure") << 3 << shape << QString(shape).replace("knd0", "knd1") << "typ";
    const QString card = QStringLiteral("typcrd\twid100\thei82\tbak0");
    QTest::newRow("card side") << 4 << card << QString(card).replace("bak0", "bak1") << "baksida framsida";
    QTest::newRow("card side and print: print wins") << 4 << card << QString(card).replace("bak0", "bak1\tprn0") << "skriv inte ut";
    const QString barcode = QStringLiteral("typbam\tbtpcode39\tchk0\ttdt1\tdatX");
    // Both `tdt` and `dat` change. Unlike on the text page, a change of `dat` does not win here.
    QTest::newRow("barcode test data wins over data") << 5 << barcode << QString(barcode).replace("tdt1", "tdt2").replace("datX", "datY")
                                                      << "testdata";
    QTest::newRow("picture kind") << 8 << QStringLiteral("typpho\tknd34") << QStringLiteral("typpho\tknd41") << "typ";
    // On this page even a real change of `dat` gets no name.
    QTest::newRow("interface page has none") << 7 << QStringLiteral("typdfl\tdatA") << QStringLiteral("typdfl\tdatB") << "";
}

void TestUndoHistory::describeStateChange()
{
    QFETCH(int, page);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, name);
    QCOMPARE(DescribeStateChange(page, before, after), name);
}

void TestUndoHistory::recordsComeBackAsTheyWere()
{
    // A record whose text holds the characters an entry text would split at.
    DesignDocument document;
    // The literal is split after \xFE and \xFD because the letters e and f are hex digits and
    // would otherwise join the escapes.
    const QString data = QStringLiteral("a;b*c:d\xFE" "e\xFD" "f");
    const qint64 id = document.add(TextAt(QRect(0, 0, 40, 20), data, QStringLiteral("\twwp1")));
    const QString line = document.at(0).object.line().text();
    Selection s;
    AddToSelection(s, document, id);
    UndoHistory h;
    // The history has to see the object before setLine changes it and again afterwards, so begin
    // and end enclose the edit with the same kind and id.
    h.begin(UndoEdit, s, document, id);
    LayoutLine changed = document.at(0).object.line();
    changed.set(QStringLiteral("dat"), QStringLiteral("new"));
    document.setLine(id, changed, true);
    h.end(UndoEdit, s, document, id);
    QCOMPARE(h.undoCaption(), QStringLiteral("Ångra ändra text text"));
    QVERIFY(h.undo(s, document));
    // The whole record is compared, not just `dat`, so a lost or reordered key would show as well.
    QCOMPARE(document.at(0).object.line().text(), line);
    QCOMPARE(document.at(0).value(QStringLiteral("dat")), data);
    QCOMPARE(h.redoCaption(), QStringLiteral("Gör om ändra text text"));
    // Redo is possible only because the undo above succeeded; it must bring back the edited text.
    QVERIFY(h.redo(s, document));
    QCOMPARE(document.at(0).value(QStringLiteral("dat")), QStringLiteral("new"));
}

void TestUndoHistory::nothingToUndo()
{
    DesignDocument document;
    Selection s;
    UndoHistory h;
    QVERIFY(!h.canUndo());
    QVERIFY(!h.canRedo());
    // With an empty history undo reports false, and the caption is empty rather than a bare verb.
    QVERIFY(!h.undo(s, document));
    QCOMPARE(h.undoCaption(), QString());
    // An end without its begin records nothing.
    h.end(UndoMove, s, document, 0);
    QCOMPARE(h.size(), 0);
}

QTEST_MAIN(TestUndoHistory)
#include "test_undohistory.moc"
