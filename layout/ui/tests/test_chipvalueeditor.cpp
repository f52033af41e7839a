/*
 * The tests run the chip value dialog without a user: hooks answer for the formula editor, the
 * password questions and the dialog's own run, and the saved file is then read back through
 * ChipLayout. What the run hook returns acts as OK or Cancel, so true saves the edits and false
 * leaves the file alone. Every test works on the same path, which init() writes anew first, so no
 * edit or password carries over from one test to the next.
 */
#include <QTest>

#include "foundation/md5text.h"
#include "layout/tests/chiptestsettings.h"
#include "foundation/prompt.h"
#include "layout/ui/chipvalueeditor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include "foundation/tests/shots.h"

namespace {

// The names in braces become rows of the dialog. The part after the colon in {fnamn:20} does not
// belong to the name, as the row list in editsAndSaves shows.
const QByteArray kChip = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<mifarelayout>\r\n"
                         "  <Sector Nr=\"1\" KeyA=\"{Key_A}\" KeyB=\"{Key_B}\">\r\n"
                         "    <Object>{kortnr} {fnamn:20}</Object>\r\n"
                         "  </Sector>\r\n"
                         "</mifarelayout>\r\n";

// Searches the top-level rows by the exact text of the first column; null when there is none.
QTreeWidgetItem* row(ChipValueDialog& dialog, const QString& name)
{
    const QList<QTreeWidgetItem*> found = dialog.list()->findItems(name, Qt::MatchExactly, 0);
    return found.value(0);
}

} // namespace

class TestChipValueEditor : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString file_;

private slots:
    void initTestCase() { UseChipTestSettings(); }

    // Qt Test calls this before each test function and each data row.
    void init()
    {
        ChipLayout chip;
        QVERIFY(ChipLayout::fromXml(kChip, &chip));
        // Tab-separated name=value pairs. kortnr is left out on purpose for editsAndSaves, where
        // its row starts with an empty value.
        chip.setValues(QStringLiteral("Key_A=A0A1A2A3A4A5\tKey_B={kortnr}\tfnamn={fnamn}\t"));
        file_ = dir_.filePath(QStringLiteral("kort.vmx"));
        QVERIFY(chip.save(file_));
    }

    void shownValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("shown");
        // One star for each of the twelve characters. Only a fixed key is masked; a key taken from
        // a field shows the field, as in the next row.
        QTest::newRow("fixed key masked") << "A0A1A2A3A4A5" << true << "************";
        QTest::newRow("key from a field, captioned") << "{kortnr}" << true << "{Kortnummer}";
        QTest::newRow("field without caption") << "{fnamn}" << false << "{fnamn}";
        QTest::newRow("fixed field value") << "123" << false << "123";
        QTest::newRow("empty key") << "" << true << "";
    }
    void shownValues()
    {
        QFETCH(QString, value);
        QFETCH(bool, key);
        QFETCH(QString, shown);
        // The field list gives kortnr a caption and fnamn none, which is why {kortnr} is shown as
        // {Kortnummer} while {fnamn} stays.
        QCOMPARE(ShownChipValue(value, key, QStringLiteral("kortnr=Kortnummer\tfnamn\t")), shown);
    }

    // Rows, edits, clearing and saving on OK.
    void editsAndSaves()
    {
        ChipValueEditorHooks hooks;
        // Checks its arguments by its answer: if the dialog passes anything else, -1 comes back
        // and fnamn does not get the value compared at the end.
        hooks.editFormula = [](const QString& caption, const QString& name, const QString& value, const QString&) {
            return caption == QStringLiteral("Värde") && name == QLatin1String("fnamn") && value == QLatin1String("{fnamn}")
                ? QStringLiteral("{fnamn} {enamn}")
                : QStringLiteral("-1");
        };
        hooks.run = [this](ChipValueDialog& dialog) {
            QStringList names;
            for (int i = 0; i < dialog.list()->topLevelItemCount(); ++i)
                names << dialog.list()->topLevelItem(i)->text(0) + QLatin1Char('=') + dialog.list()->topLevelItem(i)->text(1);
            // The row named - stands between the keys and the fields. QCOMPARE cannot be used in a
            // lambda that returns bool, so a mismatch returns false and the QVERIFY around
            // EditMifareDatafields fails.
            if (names != QStringList({ "Key_A=************", "Key_B={Kortnummer}", "-=", "kortnr=", "fnamn={fnamn}" }))
                return false;
            // editSelected, clearSelected and useDataField work on the current row, so the row has
            // to be chosen before each call.
            dialog.list()->setCurrentItem(row(dialog, QStringLiteral("fnamn")));
            dialog.editSelected();
            dialog.list()->setCurrentItem(row(dialog, QStringLiteral("Key_A")));
            dialog.clearSelected();
            dialog.list()->setCurrentItem(row(dialog, QStringLiteral("kortnr")));
            dialog.useDataField(QStringLiteral("besnr"));
            dialog.show();
            SaveShot(dialog.grab(), QStringLiteral("chip-value-editor.png"));
            return true;
        };
        QVERIFY(EditMifareDatafields(file_, QStringLiteral("kortnr=Kortnummer\tbesnr=Besöksnummer\t"), hooks));
        ChipLayout saved;
        QVERIFY(ChipLayout::open(file_, &saved));
        // The cleared Key_A is gone altogether, Key_B is untouched, and kortnr now takes its value
        // from besnr.
        QCOMPARE(saved.values(), QStringLiteral("Key_B={kortnr}\tkortnr={besnr}\tfnamn={fnamn} {enamn}\t"));
    }

    // With a password the dialog opens only for the right one; cancelling
    // after a password change leaves the file as it was.
    void passwords()
    {
        ChipLayout chip;
        QVERIFY(ChipLayout::open(file_, &chip));
        QVERIFY(chip.setPassword(QStringLiteral("hemligt")));
        QVERIFY(chip.save(file_));
        ScriptedPrompter prompter;
        Prompt::Scope scope(&prompter);
        bool shown = false;
        ChipValueEditorHooks hooks;
        hooks.askPassword = [](QString& password) {
            password = QStringLiteral("fel");
            return true;
        };
        // The assignment is also the return value: the hook notes that the dialog ran and answers
        // OK.
        hooks.run = [&shown](ChipValueDialog&) { return shown = true; };
        // A wrong password gives one message and a false result before the run hook is reached.
        QVERIFY(!EditMifareDatafields(file_, QString(), hooks));
        QVERIFY(!shown);
        QCOMPARE(prompter.asked().size(), 1);
        QCOMPARE(prompter.asked().first().text, QStringLiteral("Felaktigt lösenord."));

        hooks.askPassword = [](QString& password) {
            password = QStringLiteral("hemligt");
            return true;
        };
        hooks.askNewPassword = [](QString& password) {
            password = QStringLiteral("nytt");
            return true;
        };
        // Changes the password and then cancels, so the hash in the file must still be that of the
        // old password.
        hooks.run = [](ChipValueDialog& dialog) {
            dialog.changePassword();
            return false;
        };
        QVERIFY(!EditMifareDatafields(file_, QString(), hooks));
        ChipLayout after;
        QVERIFY(ChipLayout::open(file_, &after));
        QCOMPARE(after.passwordHash(), Md5Hex(QStringLiteral("hemligt")));
    }
};

QTEST_MAIN(TestChipValueEditor)
#include "test_chipvalueeditor.moc"
