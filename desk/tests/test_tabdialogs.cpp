// The tab editor "Flikar", the conditions dialog "Villkor", the one-rule
// dialog and the tab bar they rebuild, offscreen.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "data/visittabs.h"
#include "desk/listicons.h"
#include "desk/ui/tabdialogs.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/tests/dialogtesting.h"

// Drives the tab editor, the conditions dialog and the one-rule dialog through their own widgets,
// with callbacks standing in for the dialogs they would open, and then checks the tab bar built
// from the same settings. The tab settings are global state: SetVisitTabs() fills them,
// storeRows() rewrites them from the list rows, and BuildVisitTabs() and the caption, rule and
// colour lookups read them back. Because tests overwrite that state, init() puts the same four
// texts back first. A rule travels in two forms: field, operator and value split by tabs in the
// one-rule dialog, and split by ":=:"-like colons in a stored rule list.
ZZ_DIALOG_TESTING(TdlgRules)

ZZ_DIALOG_TESTING(TdlgSettingsTabs)

ZZ_DIALOG_TESTING(TdlgEditRuleGen)

namespace {

// Tab-separated NAME=caption entries. STATUS has no caption on purpose, so that the dialogs must
// fall back to the column name itself.
const QString kCaptions = QStringLiteral("ENAMN=Efternamn\tFNAMN=Förnamn\tSTATUS\t");

// Reads the top-level rows from first to last, so a comparison with its result checks the order of
// the rows as well as their texts.
QStringList column(const QTreeWidget* list, int c)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(c);
    return texts;
}

// Leaves exactly this row selected, as a user's plain click would. The row must exist:
// topLevelItem() gives null outside the list and the last step dereferences it.
void select(QTreeWidget* list, int row)
{
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(row));
    list->topLevelItem(row)->setSelected(true);
}

} // namespace

// Qt Test runs init() before every test and before every data row, so no test depends on the tabs
// or answers another one left behind.
class TestTabDialogs : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Refers to prompter_ and is therefore declared after it: members are destroyed in reverse
    // order, so the scope goes before the prompter it points to.
    std::unique_ptr<Prompt::Scope> scope_;

private slots:
    void initTestCase() { scope_ = std::make_unique<Prompt::Scope>(&prompter_); }
    void init()
    {
        // Tests count the questions asked from zero, so those of the test before must go.
        prompter_.clear();
        // The four texts are the shown tab keys in order, the captions, the rules of own tabs and
        // their colours. The keys are deliberately out of number order, Egen9 has a caption and
        // rules but is not shown, and Egen2 has a colour but no rules; the renumbering and the row
        // order are checked against these cases.
        SetVisitTabs({ QStringLiteral("Dagens\tEgen4\tAktiva\tEgen2"),
            QStringLiteral("Dagens=Dagens\tAktiva=Aktiva\tEgen4=VIP\tEgen2=Lev\tEgen9=Gömd\tArkiv=Arkiv"),
            QStringLiteral("Egen4=Status:=:2|Enamn:=:A*\tEgen9=Fnamn:=:Bo"),
            QStringLiteral("Egen2=FF0000") });
    }

    // Mode 0 changes a rule, 1 makes a new one and -1 removes one. The item is field, operator and
    // value with tabs between them.
    void oneRule_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("change") << "FNAMN\t<>\tAnna" << 0 << "Ändra regel"
                                << "Förnamn"
                                << "<> (skilt från)" << true;
        QTest::newRow("bare column") << "STATUS\t>=\t2" << 0 << "Ändra regel"
                                     << "STATUS"
                                     << ">= (större eller lika med)" << true;
        QTest::newRow("new starts at the first") << "" << 1 << "Ny regel"
                                                 << "Efternamn"
                                                 << "= (lika med)" << true;
        // A field or operator the lists do not hold makes the dialog show the first entry of each
        // list, not an empty choice.
        QTest::newRow("unknown column and operator") << "NOSUCH\tLIKE\tx" << 0 << "Ändra regel"
                                                     << "Efternamn"
                                                     << "= (lika med)" << true;
        // A removal shows the rule with its field and value locked, while OK stays usable to
        // confirm it.
        QTest::newRow("removal") << "ENAMN\t=\tA*" << -1 << "Ta bort regel"
                                 << "Efternamn"
                                 << "= (lika med)" << false;
    }
    void oneRule()
    {
        QFETCH(QString, item);
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(QString, field);
        QFETCH(QString, condition);
        QFETCH(bool, enabled);
        TdlgEditRuleGen dialog(item, kCaptions, mode);
        auto& ui = UiOf(dialog);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(ui.cbField->currentText(), field);
        QCOMPARE(ui.cbCondition->currentText(), condition);
        QCOMPARE(ui.cbField->isEnabled(), enabled);
        QCOMPARE(ui.edValue->isEnabled(), enabled);
        QVERIFY(ui.btOK->isEnabled());
        QCOMPARE(ui.cbCondition->count(), 6);
        if (enabled) {
            ui.cbField->setCurrentText(QStringLiteral("Förnamn"));
            ui.cbCondition->setCurrentIndex(5);
            ui.edValue->setText(QStringLiteral("Bo"));
            // The item holds the column name and the bare operator, not the texts shown: "Förnamn"
            // becomes FNAMN, and the sixth condition, index 5, becomes <=.
            QCOMPARE(dialog.item(), QStringLiteral("FNAMN\t<=\tBo"));
        }
        ui.btOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Without a field the dialog says so and stays open.
    void oneRuleNeedsField()
    {
        // Empty captions leave the field list with nothing to choose, which is what makes OK
        // refuse.
        TdlgEditRuleGen dialog(QString(), QString(), 1);
        dialog.show();
        UiOf(dialog).btOK->click();
        QCOMPARE(prompter_.asked().size(), 1);
        QCOMPARE(prompter_.asked().first().text, QStringLiteral("Fält måste anges"));
        QVERIFY(dialog.isVisible());
        // Rejected is also the result a QDialog starts with, so this shows that OK did not accept;
        // the visibility check above shows that it did not close either.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void rules()
    {
        // The rules come in with "|" between them here, while rules() below gives them back with a
        // tab between them.
        TdlgRules dialog(QStringLiteral("ENAMN:=:A*|STATUS:>:1"), kCaptions);
        auto& ui = UiOf(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Villkor"));
        QCOMPARE(column(ui.lvRules, 0), (QStringList { "Efternamn", "STATUS" }));
        QCOMPARE(column(ui.lvRules, 1), (QStringList { "= (lika med)", "> (större än)" }));
        QCOMPARE(column(ui.lvRules, 2), (QStringList { "A*", "1" }));
        // No row is selected when the dialog opens, so there is nothing to change or delete yet.
        QVERIFY(!UiOf(dialog).tbEdit->isEnabled());
        QVERIFY(!UiOf(dialog).tbDelete->isEnabled());

        QList<int> modes;
        QStringList given;
        // Takes the place of the one-rule dialog. It notes the mode and the item it is given, and
        // answers by writing to the item, which is passed by reference. For mode -1 it leaves the
        // item alone, and returning true is enough to confirm the removal.
        dialog.setRuleEditor([&](QString& item, const QString&, int mode) {
            modes << mode;
            given << item;
            if (mode == 1)
                item = QStringLiteral("FNAMN\t<>\tAnna");
            else if (mode == 0)
                item = QStringLiteral("ENAMN\t=\tB*");
            return true;
        });
        UiOf(dialog).tbNew->trigger();
        QCOMPARE(ui.lvRules->topLevelItemCount(), 3);
        QVERIFY(ui.lvRules->topLevelItem(2)->isSelected());
        QVERIFY(UiOf(dialog).tbEdit->isEnabled());
        select(ui.lvRules, 0);
        UiOf(dialog).tbEdit->trigger();
        QCOMPARE(given.last(), QStringLiteral("ENAMN\t=\tA*"));
        QCOMPARE(ui.lvRules->topLevelItem(0)->text(2), QStringLiteral("B*"));
        select(ui.lvRules, 1);
        UiOf(dialog).tbDelete->trigger();
        QCOMPARE(modes, (QList<int> { 1, 0, -1 }));
        // Traced from the start: New appends FNAMN <> Anna as the third row, the edit turns A*
        // into B* in the first, and the removal takes STATUS, the second. The first and third are
        // left, in list order.
        QCOMPARE(dialog.rules(), QStringLiteral("ENAMN:=:B*\tFNAMN:<>:Anna"));

        // A cancelled editor changes nothing.
        dialog.setRuleEditor([](QString&, const QString&, int) { return false; });
        select(ui.lvRules, 0);
        UiOf(dialog).tbDelete->trigger();
        QCOMPARE(dialog.rules(), QStringLiteral("ENAMN:=:B*\tFNAMN:<>:Anna"));
    }

    void tabRows()
    {
        // The first argument is the index of the active tab; 1 is "VIP", whose key is Egen4.
        TdlgSettingsTabs dialog(1, kCaptions);
        auto& ui = UiOf(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Flikar"));
        // The shown tabs, the other captioned tabs, then the built-in tabs not listed.
        QCOMPARE(column(ui.lvTabs, 0),
            (QStringList { "Dagens", "VIP", "Aktiva", "Lev", "Gömd", "Arkiv", "Bokade", "Ej klara",
                "Dagens bokade", "Dagens incheckade", "Incheckade" }));
        QStringList checked;
        for (int i = 0; i < ui.lvTabs->topLevelItemCount(); ++i)
            checked << (ui.lvTabs->topLevelItem(i)->checkState(0) == Qt::Checked ? "x" : "-");
        // The four shown tabs are ticked and the seven others are not, so the ticks tell which
        // tabs the bar shows.
        QCOMPARE(checked.join(QString()), QStringLiteral("xxxx-------"));
        // Captions are found whatever the case of the field name: the stored "Enamn" matches ENAMN
        // and shows as Efternamn. "Status" has no caption and appears as it was written.
        QCOMPARE(ui.lvTabs->topLevelItem(1)->text(1), QStringLiteral("(Status = 2), (Efternamn = A*)"));
        // The row of the active tab is selected; own tabs can be edited.
        QVERIFY(ui.lvTabs->topLevelItem(1)->isSelected());
        QVERIFY(UiOf(dialog).tbEdit->isEnabled());
        QVERIFY(UiOf(dialog).tbDelete->isEnabled());
        QVERIFY(UiOf(dialog).miColour->isEnabled());
        // Built-in tabs are grey and have no rules to edit.
        select(ui.lvTabs, 0);
        QCOMPARE(ui.lvTabs->topLevelItem(0)->foreground(0).color(), QColor(Qt::gray));
        QVERIFY(!UiOf(dialog).tbEdit->isEnabled());
        QVERIFY(!UiOf(dialog).tbDelete->isEnabled());
        QVERIFY(!UiOf(dialog).miColour->isEnabled());
        // The first row cannot go up and, further below, the last cannot go down. Moving and
        // renaming are open to built-in tabs too, unlike editing, deleting and colouring.
        QVERIFY(!UiOf(dialog).tbUp->isEnabled());
        QVERIFY(UiOf(dialog).tbDown->isEnabled());
        QVERIFY(UiOf(dialog).miRename->isEnabled());
        select(ui.lvTabs, ui.lvTabs->topLevelItemCount() - 1);
        QVERIFY(UiOf(dialog).tbUp->isEnabled());
        QVERIFY(!UiOf(dialog).tbDown->isEnabled());
    }

    // OK renumbers the own tabs Egen1, Egen2 ... in list order; a hidden own
    // tab keeps its caption and rules; a new row has no key until then.
    void tabsStored()
    {
        TdlgSettingsTabs dialog(0, kCaptions);
        auto& ui = UiOf(dialog);
        // Takes the place of the conditions dialog; the text it writes becomes the rules of the
        // new row.
        dialog.setRulesEditor([](QString& rules, const QString&) {
            rules = QStringLiteral("STATUS:=:1");
            return true;
        });
        dialog.tbNewClick();
        QTreeWidgetItem* added = ui.lvTabs->currentItem();
        QCOMPARE(added->text(0), QStringLiteral("Egen flik"));
        QCOMPARE(added->checkState(0), Qt::Checked);
        QCOMPARE(TdlgSettingsTabs::rowKey(added), QString());
        // A row added here cannot be changed, removed or coloured yet.
        QVERIFY(!UiOf(dialog).tbEdit->isEnabled());
        QVERIFY(!UiOf(dialog).tbDelete->isEnabled());
        QVERIFY(!UiOf(dialog).miColour->isEnabled());
        // Eleven rows, 0 to 10, were there before, so the new one is last at 11 and needs eleven
        // steps up to reach 0.
        QCOMPARE(ui.lvTabs->indexOfTopLevelItem(added), 11);
        // Move it to the top; hide "Lev" (Egen2).
        for (int i = 0; i < 11; ++i)
            dialog.tbUpClick();
        QCOMPARE(ui.lvTabs->indexOfTopLevelItem(added), 0);
        // With the new row on top the order is Egen flik, Dagens, VIP, Aktiva, Lev, which puts Lev
        // at index 4.
        ui.lvTabs->topLevelItem(4)->setCheckState(0, Qt::Unchecked); // Lev
        dialog.storeRows();

        const VisitTabTexts& t = VisitTabs();
        // Own rows are numbered down the list whether ticked or not: Egen flik is 1, VIP (before
        // Egen4) 2, Lev (before Egen2) 3 and Gömd (before Egen9) 4. Lev is unticked, so Egen3 is
        // missing from the shown tabs though it exists.
        QCOMPARE(t.tabs, QStringLiteral("Egen1\tDagens\tEgen2\tAktiva"));
        QCOMPARE(VisitTabCaption(QStringLiteral("Egen1")), QStringLiteral("Egen flik"));
        QCOMPARE(VisitTabCaption(QStringLiteral("Egen2")), QStringLiteral("VIP"));
        QCOMPARE(VisitTabCaption(QStringLiteral("Egen3")), QStringLiteral("Lev"));
        QCOMPARE(VisitTabCaption(QStringLiteral("Egen4")), QStringLiteral("Gömd"));
        QCOMPARE(OwnTabRules(QStringLiteral("Egen1")), QStringLiteral("STATUS:=:1"));
        // Rules and colours must move with their row to its new key. A mix-up would show here,
        // since Egen2 and Egen4 both existed before with other contents.
        QCOMPARE(OwnTabRules(QStringLiteral("Egen2")), QStringLiteral("Status:=:2|Enamn:=:A*"));
        QCOMPARE(OwnTabRules(QStringLiteral("Egen3")), QString());
        QCOMPARE(OwnTabRules(QStringLiteral("Egen4")), QStringLiteral("Fnamn:=:Bo"));
        QCOMPARE(OwnTabColour(QStringLiteral("Egen3")), QStringLiteral("FF0000"));
        QVERIFY(!RecordHasKey(QStringLiteral("Egen9"), t.captions));
        QCOMPARE(VisitTabCaption(QStringLiteral("Bokade")), QStringLiteral("Bokade"));
    }

    // OK ends a caption edit in progress and keeps what was typed.
    void okCommitsCaptionEdit()
    {
        TdlgSettingsTabs dialog(0, kCaptions);
        auto& ui = UiOf(dialog);
        dialog.setRulesEditor([](QString&, const QString&) { return true; });
        dialog.show();
        dialog.tbNewClick();
        QTreeWidgetItem* added = ui.lvTabs->currentItem();
        // The new row opens its caption for editing at once. Qt places that line edit inside the
        // list's viewport, so it is looked for there.
        auto* editor = ui.lvTabs->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("Gäster"));
        // OK is clicked while the editor is still open, with no Enter before it; the typed text
        // must reach the row all the same.
        ui.btOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(added->text(0), QStringLiteral("Gäster"));
        dialog.storeRows();
        QCOMPARE(VisitTabCaption(QStringLiteral("Egen4")), QStringLiteral("Gäster")); // the fourth own row
    }

    void tabColourAndRemoval()
    {
        TdlgSettingsTabs dialog(3, kCaptions); // Lev, red
        QColor offered;
        QColor answer = QColor(0, 200, 0);
        // Takes the place of the colour dialog. Both variables are captured by reference, so the
        // test can change the answer between clicks and see which colour the dialog offered as its
        // start.
        dialog.setColourPicker([&](const QColor& initial) {
            offered = initial;
            return answer;
        });
        dialog.miColourClick();
        QCOMPARE(offered, QColor(255, 0, 0));
        QTreeWidgetItem* row = UiOf(dialog).lvTabs->topLevelItem(3);
        // A row keeps its colour as six hexadecimal digits, red, green, blue: 200 is C8, so (0,
        // 200, 0) gives 00C800.
        QCOMPARE(TdlgSettingsTabs::rowColour(row), QStringLiteral("00C800"));
        QCOMPARE(row->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(0, 200, 0));
        // The plain colour stores none.
        answer = PlainOwnTabColour();
        dialog.miColourClick();
        QCOMPARE(offered, QColor(0, 200, 0));
        QCOMPARE(TdlgSettingsTabs::rowColour(row), QString());
        // A cancelled colour dialog changes nothing.
        answer = QColor();
        // An invalid QColor is what Qt's colour dialog returns when cancelled.
        dialog.miColourClick();
        QCOMPARE(TdlgSettingsTabs::rowColour(row), QString());

        // Removal asks; No keeps the row, Yes removes it.
        prompter_.setNextAnswers({ IDNO, IDYES });
        dialog.tbDeleteClick();
        QCOMPARE(UiOf(dialog).lvTabs->topLevelItemCount(), 11);
        dialog.tbDeleteClick();
        QCOMPARE(UiOf(dialog).lvTabs->topLevelItemCount(), 10);
        QCOMPARE(prompter_.asked().size(), 2);
        QCOMPARE(prompter_.asked().first().text,
            QStringLiteral("Är du säker på att du vill ta bort den här fliken?"));
        QCOMPARE(prompter_.asked().first().type & MB_TYPEMASK, MB_YESNO);
        dialog.storeRows();
        // With Lev gone, VIP is the first own row left among the shown tabs and goes from Egen4 to
        // Egen1.
        QCOMPARE(VisitTabs().tabs, QStringLiteral("Dagens\tEgen1\tAktiva"));
        QVERIFY(VisitTabs().iconColours.isEmpty());
    }

    // The tab bar: captions with the counts they showed, icons, the active
    // index, and no change signal while it is rebuilt.
    void tabBar()
    {
        QTabBar bar;
        BuildVisitTabs(&bar);
        QCOMPARE(bar.count(), 4);
        QCOMPARE(bar.tabText(1), QStringLiteral("VIP"));
        // VIP has no colour of its own in init(), yet an own tab still gets an icon.
        QVERIFY(!bar.tabIcon(1).isNull());
        QCOMPARE(bar.tabIcon(3).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(255, 0, 0));
        bar.setCurrentIndex(2);
        bar.setTabText(0, QStringLiteral("Dagens (12)"));
        bar.setTabText(1, QStringLiteral("VIP (3)"));
        // The spy starts after the test's own setCurrentIndex(2), which would otherwise count as a
        // change.
        QSignalSpy changed(&bar, &QTabBar::currentChanged);
        SetVisitTabs({ QStringLiteral("Dagens\tEgen4\tAktiva"),
            QStringLiteral("Dagens=Dagens\tAktiva=Aktiva\tEgen4=Gäster") });
        BuildVisitTabs(&bar);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(bar.count(), 3);
        QCOMPARE(bar.tabText(0), QStringLiteral("Dagens (12)"));
        // A count is kept while its caption stays the same: "Dagens (12)" survives, but "VIP (3)"
        // does not carry its 3 over to "Gäster".
        QCOMPARE(bar.tabText(1), QStringLiteral("Gäster"));
        QCOMPARE(bar.currentIndex(), 2);
        // Aktiva is at index 2 both before and after Egen2 is dropped, so the active key and the
        // index agree.
        QCOMPARE(CurrentTabKey(), QStringLiteral("Aktiva"));
    }
};

QTEST_MAIN(TestTabDialogs)
#include "test_tabdialogs.moc"
