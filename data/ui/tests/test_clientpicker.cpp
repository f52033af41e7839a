/*
 * Tests the client picker dialog and the SelectClients routine around it. Most cases build the
 * dialog directly, feed it the lines in kLines (a key, a TAB and a name) and compare the ticks,
 * the current row, the order and the status text. The helpers turn the list widget's rows into
 * string lists, so that one comparison covers content and order alike. routineReturnsKeys goes
 * through the modal routine, with a driver pressing the buttons. The language setting is shared by
 * the process and is reset before every case.
 */
#include "data/ui/clientpicker.h"
#include "foundation/delimitedlists.h"
#include "foundation/language.h"
#include "foundation/records.h"
#include "foundation/ui/tests/modaldriver.h"

#include "foundation/ui/tests/dialogtesting.h"
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

ZZ_DIALOG_TESTING(TdlgGenSelectClients)

namespace {

// 120 comes before 12, and names start in upper and lower case.
const QStringList kLines = {
    QStringLiteral("120\tAlfa AB"),
    QStringLiteral("12\tBeta AB"),
    QStringLiteral("3\tSigma AB"),
    QStringLiteral("45\tsnickeri Öst"),
    QStringLiteral("7\tÖrebro Bygg"),
    QStringLiteral("130\tAcme"),
};

// Gives the ticked rows in the order shown, not in the order they were ticked.
QStringList tickedLines(const TdlgGenSelectClients& d)
{
    QStringList lines;
    for (int row = 0; row < UiOf(d).CheckListBox1->count(); ++row) {
        if (UiOf(d).CheckListBox1->item(row)->checkState() == Qt::Checked)
            lines.append(UiOf(d).CheckListBox1->item(row)->text());
    }
    return lines;
}

QStringList shownLines(const TdlgGenSelectClients& d)
{
    QStringList lines;
    for (int row = 0; row < UiOf(d).CheckListBox1->count(); ++row)
        lines.append(UiOf(d).CheckListBox1->item(row)->text());
    return lines;
}

// Turns source lines into what the list displays: "12\tBeta AB" becomes "12 - Beta AB".
QStringList shown(QStringList lines)
{
    for (QString& line : lines)
        line.replace(u'\t', QLatin1String(" - "));
    return lines;
}

QToolButton* digit(TdlgGenSelectClients& d, int digit)
{
    return UiOf(d).digitButtons.at(digit);
}

// A .. Z, then Å, Ä, Ö.
QToolButton* letter(TdlgGenSelectClients& d, QChar letter)
{
    // Å, Ä and Ö do not follow Z in Unicode, so they get their places by hand; the others count
    // from A, which puts S at 18. Only capitals work here.
    const int at = letter == u'Å' ? 26 : letter == u'Ä' ? 27 : letter == u'Ö' ? 28 : letter.unicode() - u'A';
    return UiOf(d).letterButtons.at(at);
}

} // namespace

class TestClientPicker : public QObject {
    Q_OBJECT

private slots:
    // Runs before each case and each data row, so a translation left behind by a case that stopped
    // early does not reach the next one.
    void init() { SetLanguage(QString()); }

    void buildsTheForm()
    {
        TdlgGenSelectClients d;
        auto& ui = UiOf(d);
        QCOMPARE(d.objectName(), QStringLiteral("dlgGenSelectClients"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Välj kunder"));
        QCOMPARE(ui.digitButtons.size(), 10);
        QCOMPARE(ui.letterButtons.size(), 29);
        QCOMPARE(digit(d, 7)->text(), QStringLiteral("7"));
        QCOMPARE(ui.letterButtons.last()->text(), QStringLiteral("Ö"));
        QCOMPARE(ui.btSelectAll->text(), QStringLiteral("Markera alla"));
        QCOMPARE(ui.btSelectNone->text(), QStringLiteral("Markera ingen"));
        QVERIFY(ui.btOK->isDefault());
        QCOMPARE(d.columns(), 4);
    }

    // The TAB is shown as " - "; only jumps that lead somewhere are enabled.
    void fillsAndEnablesJumps()
    {
        TdlgGenSelectClients d;
        auto& ui = UiOf(d);
        d.setItems(kLines, QString());
        QCOMPARE(shownLines(d), shown(kLines));
        QStringList enabled;
        for (QToolButton* b : ui.digitButtons + ui.letterButtons) {
            if (b->isEnabled())
                enabled.append(b->text());
        }
        // The keys begin with 1, 3, 4 or 7. A digit further inside a key, like the 2 in 120 or the
        // 5 in 45, enables nothing. Among the names, "snickeri" falls under S like "Sigma".
        QCOMPARE(enabled, QStringList({ "1", "3", "4", "7", "A", "B", "S", "Ö" }));
        QCOMPARE(ui.laStatus->text(), QStringLiteral("0 / 6 markerade"));
    }

    void preselectsKeys_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("current");
        // A stored 12 is 12: a prefix match would tick the 120 above it.
        QTest::newRow("whole key, not a prefix")
            << ""
            << "12\t" << QStringList { "12 - Beta AB" } << "12 - Beta AB";
        // The ticks come out in list order, while the current row follows the stored keys: 7 is
        // stored first, so its row is current although 120 stands above it.
        QTest::newRow("several, first is current")
            << ""
            << "7\t120\t" << QStringList { "120 - Alfa AB", "7 - Örebro Bygg" } << "7 - Örebro Bygg";
        // Key 1 is the start of 120, 12 and 130, yet equals none of them.
        QTest::newRow("unknown key ticks nothing") << ""
                                                   << "99\t1\t" << QStringList {} << "";
        QTest::newRow("single keeps the first")
            << "single=1\t"
            << "3\t130\t" << QStringList { "3 - Sigma AB" } << "3 - Sigma AB";
    }
    void preselectsKeys()
    {
        QFETCH(QString, options);
        QFETCH(QString, keys);
        QFETCH(QStringList, ticked);
        QFETCH(QString, current);
        TdlgGenSelectClients d;
        auto& ui = UiOf(d);
        // The options go in before the lines, so that the single choice already holds when the
        // stored keys are ticked.
        d.applyOptions(options);
        d.setItems(kLines, keys);
        QCOMPARE(tickedLines(d), ticked);
        // With nothing preselected there is no current item, which the data rows write as an empty
        // string.
        QCOMPARE(
            ui.CheckListBox1->currentItem() ? ui.CheckListBox1->currentItem()->text() : QString(), current);
        QCOMPARE(ui.laStatus->text(), QStringLiteral("%1 / 6 markerade").arg(ticked.size()));
    }

    void matchesJumpTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        // Row 1 has exactly the key 12, but row 0 begins with the same characters and is found
        // first.
        QTest::newRow("integer: line prefix") << "12" << 0; // 120 comes first
        QTest::newRow("integer: digit") << "4" << 3;
        QTest::newRow("key equal") << "7" << 4;
        // Sigma in row 2 stands before snickeri in row 3; both begin with S when case is ignored.
        QTest::newRow("name's first letter") << "S" << 2;
        QTest::newRow("letter ignoring case") << "ö" << 4;
        QTest::newRow("no match") << "Z" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void matchesJumpTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        TdlgGenSelectClients d;
        d.setItems(kLines, QString());
        QCOMPARE(d.findItem(text), row);
    }

    // S orders by name and jumps to the first name with S; releasing it
    // returns to the key order; ticks survive both.
    void letterJumpOrdersByName()
    {
        TdlgGenSelectClients d;
        d.setItems(kLines, QStringLiteral("12\t45\t"));
        QToolButton* s = letter(d, u'S');
        s->click();
        QVERIFY(s->isChecked());
        QCOMPARE(d.jumpText(), QStringLiteral("S"));
        QCOMPARE(d.order(), TdlgGenSelectClients::Order::Name);
        QStringList byName = kLines;
        // The expected order comes from the sort routine itself, so the case does not depend on
        // how it places Å, Ä and Ö.
        SortLinesByTabField(1, byName);
        QCOMPARE(shownLines(d), shown(byName));
        // By name Sigma comes before snickeri, so its row is the first with an S.
        QCOMPARE(UiOf(d).CheckListBox1->currentItem()->text(), QStringLiteral("3 - Sigma AB"));
        QCOMPARE(tickedLines(d).size(), 2);

        // Another button releases the first one.
        QToolButton* a = letter(d, u'A');
        a->click();
        QVERIFY(!s->isChecked());
        QCOMPARE(d.jumpText(), QStringLiteral("A"));
        // In name order Acme comes before Alfa; in the order given, Alfa would have been found
        // first.
        QCOMPARE(UiOf(d).CheckListBox1->currentItem()->text(), QStringLiteral("130 - Acme"));

        a->click();
        QVERIFY(!a->isChecked());
        QCOMPARE(d.jumpText(), QString());
        QCOMPARE(d.order(), TdlgGenSelectClients::Order::Key);
        QStringList byKey = kLines;
        // Releasing the letter sorts by the key field; the order in which the lines were given is
        // not brought back.
        SortLinesByTabField(0, byKey);
        QCOMPARE(shownLines(d), shown(byKey));
        QCOMPARE(
            tickedLines(d), shown({ QStringLiteral("12\tBeta AB"), QStringLiteral("45\tsnickeri Öst") }));
        // The keys are separated by TABs with none at the end, unlike the stored form "12\t45\t"
        // that went in.
        QCOMPARE(d.selectedKeys(), QStringLiteral("12\t45"));
    }

    // A digit keeps the key order (here: the order given).
    void digitJumpKeepsKeyOrder()
    {
        TdlgGenSelectClients d;
        d.setItems(kLines, QString());
        digit(d, 1)->click();
        QCOMPARE(d.order(), TdlgGenSelectClients::Order::Key);
        QCOMPARE(shownLines(d), shown(kLines));
        // The first line beginning with 1 is 120, since the list has not been sorted.
        QCOMPARE(UiOf(d).CheckListBox1->currentItem()->text(), QStringLiteral("120 - Alfa AB"));
    }

    void singleTicksOne()
    {
        TdlgGenSelectClients d;
        auto& ui = UiOf(d);
        // Capitals on purpose: preselectsKeys uses "single", and both spellings must work.
        d.applyOptions(QStringLiteral("SINGLE=1\t"));
        QVERIFY(!ui.btSelectAll->isEnabled());
        QVERIFY(!ui.btSelectNone->isEnabled());
        d.setItems(kLines, QStringLiteral("120\t"));
        // The tick is set on the item itself, without a click, and must still clear the
        // preselected 120.
        ui.CheckListBox1->item(2)->setCheckState(Qt::Checked);
        QCOMPARE(tickedLines(d), QStringList { "3 - Sigma AB" });
        QCOMPARE(ui.laStatus->text(), QStringLiteral("1 / 6 markerade"));
    }

    void selectAllAndNone()
    {
        TdlgGenSelectClients d;
        auto& ui = UiOf(d);
        d.setItems(kLines, QStringLiteral("3\t"));
        ui.btSelectAll->click();
        QCOMPARE(tickedLines(d).size(), 6);
        QCOMPARE(ui.laStatus->text(), QStringLiteral("6 / 6 markerade"));
        // All six keys in the order shown, which here is the order given.
        QCOMPARE(d.selectedKeys(), QStringLiteral("120\t12\t3\t45\t7\t130"));
        ui.btSelectNone->click();
        QCOMPARE(d.selectedKeys(), QString());
        QCOMPARE(ui.laStatus->text(), QStringLiteral("0 / 6 markerade"));
    }

    void appliesOptions()
    {
        TdlgGenSelectClients d;
        d.applyOptions(QStringLiteral("caption=Välj mottagare\twidth=900\tHEIGHT=500\tcolumns=2\t"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Välj mottagare"));
        QCOMPARE(d.size(), QSize(900, 500));
        QCOMPARE(d.columns(), 2);
        // "x" is no number, so the column count stays 2. The title stays as well: an option that
        // is not named keeps its earlier value.
        d.applyOptions(QStringLiteral("Columns=x\t"));
        QCOMPARE(d.columns(), 2);
        QCOMPARE(d.windowTitle(), QStringLiteral("Välj mottagare"));
    }

    void routineReturnsKeys_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("keys");
        // Row 5 is ticked before row 4, yet 7 comes before 130: the result follows the list.
        QTest::newRow("OK") << true << "7\t130";
        // The TAB at the end shows that the caller's string was left untouched; a list built anew
        // would end without it.
        QTest::newRow("Avbryt") << false << "12\t";
    }
    void routineReturnsKeys()
    {
        QFETCH(bool, ok);
        QFETCH(QString, keys);
        // Set up before the call, because SelectClients does not return until the dialog has been
        // closed.
        ModalDriver driver(QStringLiteral("dlgGenSelectClients"), [ok](QDialog* dialog) {
            auto* d = as<TdlgGenSelectClients>(dialog);
            auto& ui = UiOf(d);
            ui.CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
            ui.CheckListBox1->item(5)->setCheckState(Qt::Checked);
            ui.CheckListBox1->item(4)->setCheckState(Qt::Checked);
            (ok ? ui.btOK : ui.btCancel)->click();
        });
        QString selected = QStringLiteral("12\t");
        QCOMPARE(SelectClients(selected, kLines, QString()), ok);
        QVERIFY(driver.ran());
        QCOMPARE(selected, keys);
    }

    // Translated except the digits; a letter the language blanks is hidden.
    void translates()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("English.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The entry for tb1 must have no effect, as digits are not translated; the button is
        // checked to still read "1". Å is given "-" as its text, and Ö has no entry at all.
        out.write("[dlgGenSelectClients]\r\ndlgGenSelectClients=Choose customers\r\n"
                  "dlgGenSelectClients.btSelectAll=Select all\r\ndlgGenSelectClients.tb1=X\r\n"
                  "dlgGenSelectClients.tbAring=-\r\ndlgGenSelectClients.tbAuml= \r\n"
                  "selected=selected\r\n");
        out.close();
        SetLanguage(file);
        QVERIFY(LanguageActive());
        TdlgGenSelectClients d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Choose customers"));
        QCOMPARE(UiOf(d).btSelectAll->text(), QStringLiteral("Select all"));
        QCOMPARE(digit(d, 1)->text(), QStringLiteral("1"));
        // isVisible() is false for every child of a hidden dialog, so without this the check on Å
        // would pass for the wrong reason.
        d.show();
        QVERIFY(!letter(d, u'Å')->isVisible());
        QVERIFY(letter(d, u'Ö')->isVisible());
        d.setItems(kLines, QString());
        QCOMPARE(UiOf(d).laStatus->text(), QStringLiteral("0 / 6 selected"));
        SetLanguage(QString());
    }

    void renders()
    {
        // Makes a picture for looking at; without the variable the case is skipped.
        const QByteArray dir = qgetenv("ZZ_SHOTS");
        if (dir.isEmpty())
            QSKIP("set ZZ_SHOTS to render the dialog");
        QStringList lines;
        const QStringList names = { "Alfa Bygg AB", "Bergström & Co", "Citypassage Fastigheter",
            "Dahlberg Konsult", "Ekströms Åkeri", "Fjällräven Service", "Göta Kanal Bolaget", "Hallands Trä",
            "Industrimontage i Väst", "Järnia Centrum", "Kungsbacka Kök", "Lindqvist Revision",
            "Mälardalens El", "Nordisk Säkerhet", "Östra Hamnens Logistik", "Ängby Trädgård",
            "Åre Fjällhotell", "Sigma Teknik" };
        // Keys run 100, 107, 114 and so on. The preselected 107 and 142 are therefore names 1 and
        // 6, Bergström & Co and Göta Kanal Bolaget.
        for (int i = 0; i < names.size(); ++i)
            lines.append(QStringLiteral("%1\t%2").arg(100 + i * 7).arg(names[i]));
        TdlgGenSelectClients d;
        d.setItems(lines, QStringLiteral("107\t142\t"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        letter(d, u'S')->click();
        QVERIFY(d.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/h2-clientpicker.png")));
    }
};

QTEST_MAIN(TestClientPicker)
#include "test_clientpicker.moc"
