/*
 * Writes small layout files to a temporary folder, builds an entry area from them with
 * BuildFormFromLayoutFile and checks the widgets that come out. Built is one such run: its
 * constructor writes a fixed header line and the test's lines, builds into area and keeps the
 * outcome in ok and error. The tests look at ok first and at the child widgets afterwards, since a
 * failed build leaves no children. A layout length times 4 gives pixels, which is where the
 * expected positions and sizes come from.
 */
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/codec.h"
#include "foundation/text.h"
#include "records/ui/fieldproperties.h"
#include "records/ui/interfaceform.h"

namespace {

// An entry area built from layout lines (after a header line).
struct Built {
    QTemporaryDir dir;
    QWidget area;
    bool ok = false;
    QString error;

    Built(const QString& lines, const QString& captions = QString())
    {
        const QString file = dir.filePath("Interface.vmi");
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(Cp1252::encode("typcsz\twid62,00\thei31,00\t\r\n" + lines));
        // Closed before the build, so that the buffered bytes are on disk when the file is opened
        // again by its path.
        f.close();
        ok = BuildFormFromLayoutFile(file, &area, captions, nullptr, &error);
    }

    // Direct children only: a QPlainTextEdit has inner widgets of its own, which a deep search
    // would count as built controls.
    template <class W> QList<W*> all() const { return area.findChildren<W*>(Qt::FindDirectChildrenOnly); }
};

} // namespace

class TestInterfaceForm : public QObject {
    Q_OBJECT
private slots:
    void lengths_data();
    void lengths();
    void headerSizesTheArea();
    void fixedTexts_data();
    void fixedTexts();
    void dataFields();
    void faultsStopTheBuild_data();
    void faultsStopTheBuild();
};

void TestInterfaceForm::lengths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("pixels");
    QTest::newRow("comma") << "2,5" << true << 10;
    QTest::newRow("point") << "2.5" << true << 10;
    // 0.625 * 4 is 2.5, which goes to the even 2; in the next row 0.875 * 4 is 3.5, which goes to
    // the even 4. Rounding halves upwards would give 3 here.
    QTest::newRow("half to even down") << "0.625" << true << 2;
    QTest::newRow("half to even up") << "0.875" << true << 4;
    // An empty length is valid and means 0, unlike text that is no number, which is refused.
    QTest::newRow("empty") << "" << true << 0;
    QTest::newRow("no number") << "X" << false << 0;
}

void TestInterfaceForm::lengths()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, pixels);
    // Starts at a value no row expects, so the 0 for an empty text must really have been written.
    int out = -1;
    QCOMPARE(LayoutTextToPixels(text, out), ok);
    if (ok)
        QCOMPARE(out, pixels);
}

void TestInterfaceForm::headerSizesTheArea()
{
    Built built("");
    QVERIFY2(built.ok, qPrintable(built.error));
    // The header's wid62,00 and hei31,00 times 4.
    QCOMPARE(built.area.size(), QSize(248, 124));
    QVERIFY(built.all<QWidget>().isEmpty());
}

void TestInterfaceForm::fixedTexts_data()
{
    QTest::addColumn<QString>("dat");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("number");
    // The caption list is separated by tabs and counted from 1: six tabs stand before "Företag",
    // which makes it caption 7.
    QTest::newRow("numbered, caption from the list") << "7:" << "Företag" << 7;
    QTest::newRow("numbered with its own caption") << "4:Namn" << "Namn" << 4;
    // Without a number before the colon the control gets the tag -1.
    QTest::newRow("a doubled colon is one colon") << "Tid::" << "Tid:" << -1;
    QTest::newRow("no number before the colon") << "Obs: läs" << "Obs: läs" << -1;
}

void TestInterfaceForm::fixedTexts()
{
    QFETCH(QString, dat);
    QFETCH(QString, caption);
    QFETCH(int, number);
    // The second line, with its !!TABINFO: text, must not become a label, hence the single label
    // expected below.
    Built built("typftx\tlft1,00\ttop1,00\tfst0\tdat" + dat + "\r\ntypftx\tlft1,00\ttop5,00\tfst0\tdat!!TABINFO:x\r\n",
        "\t\t\t\t\t\tFöretag\t");
    QVERIFY2(built.ok, qPrintable(built.error));
    const QList<QLabel*> labels = built.all<QLabel>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), caption);
    QCOMPARE(ControlTag(labels.first()), number);
    QCOMPARE(labels.first()->pos(), QPoint(4, 4));
}

void TestInterfaceForm::dataFields()
{
    Built built("typdfl\tlft1,00\ttop1,00\twid55,00\tlon1\tdat04\r\n"
                "typdfl\tlft1,00\ttop12,00\twid55,00\tdatBesöksnummer\r\n"
                "typdfl\tlft1,00\ttop18,00\twid55,00\thei10,00\tmul1\tdat10[DB]\r\n",
        "\t\t\tEfternamn\t");
    QVERIFY2(built.ok, qPrintable(built.error));
    QList<QLineEdit*> edits = built.all<QLineEdit>();
    QCOMPARE(edits.size(), 2);
    QLabel* label = built.all<QLabel>().value(0);
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Efternamn"));
    QCOMPARE(label->pos(), QPoint(4, 4));
    QCOMPARE(edits.at(0)->objectName(), QString("ed04"));
    QCOMPARE(ControlTag(edits.at(0)), 4);
    // The caption stands at the field's own position and pushes the box down by its height plus 2
    // pixels.
    QCOMPARE(edits.at(0)->geometry().topLeft(), QPoint(4, 4 + label->height() + 2));
    QCOMPARE(edits.at(0)->width(), 220);
    // A word is no number: the line's index (from 0, the header first) numbers it.
    QCOMPARE(ControlTag(edits.at(1)), 2);
    // The name has a letter outside ASCII, so the object name carries its encoded form.
    QCOMPARE(edits.at(1)->objectName(), "ed" + EncodeIdentifierChars("Besöksnummer"));
    auto* memo = built.all<QPlainTextEdit>().value(0);
    QVERIFY(memo);
    // The [DB] after the number does not get in the way of reading 10; mul1 makes the field a
    // multi-line box.
    QCOMPARE(ControlTag(memo), 10);
    QCOMPARE(memo->height(), 40);
}

void TestInterfaceForm::faultsStopTheBuild_data()
{
    QTest::addColumn<QString>("lines");
    QTest::newRow("length no number") << "typdfl\tlftX\ttop1,00\twid5,00\tdat04\r\n";
    QTest::newRow("fixed text without style") << "typftx\tlft1,00\ttop1,00\tdatHej\r\n";
    QTest::newRow("two boxes of one field") << "typdfl\tlft1,00\ttop1,00\twid5,00\tdat04\r\ntypdfl\tlft1,00\ttop9,00\twid5,00\tdat04\r\n";
    QTest::newRow("shape without pen colour") << "typshp\tlft1,00\ttop1,00\twid5,00\thei5,00\tbcl-1\r\n";
}

void TestInterfaceForm::faultsStopTheBuild()
{
    QFETCH(QString, lines);
    // A valid text comes first, so something has already been read when the faulty line is reached
    // and the check for leftovers means something.
    Built built("typftx\tlft1,00\ttop1,00\tfst0\tdatFöre\r\n" + lines);
    QVERIFY(!built.ok);
    QVERIFY(!built.error.isEmpty());
    // Nothing half built stays behind.
    QVERIFY(built.all<QWidget>().isEmpty());
}

QTEST_MAIN(TestInterfaceForm)
#include "test_interfaceform.moc"
