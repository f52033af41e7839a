/*
 * Tests the dialogs that edit user types, their rights and their advanced records of database
 * rules and variables. init gives each test a new DeskFixture, a cleared scripted prompter and the
 * same five rule fields, and standardFiles then writes two user types and four users for the tests
 * that need them. A test drives a dialog object directly, or opens it modally with a ModalDriver
 * created beforehand to click inside it. Results are read from the widgets, from the shared
 * Rights() data and from the lines of the fixture's files.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "desk/commandrights.h"
#include "desk/ui/deskcommands.h"
#include "desk/rights.h"
#include "desk/ui/rightsdialogs.h"
#include "desk/ruletexts.h"
#include "deskfixture.h"
#include "fakedeskwindow.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/gendialogs.h"
#include "foundation/ui/tests/modaldriver.h"
#include "foundation/ui/tests/dialogtesting.h"

// Each dialog class that is passed to UiOf further down is named in one of these four lines.
ZZ_DIALOG_TESTING(TdlgRightsAdvanced)

ZZ_DIALOG_TESTING(TdlgRights)

ZZ_DIALOG_TESTING(TdlgEditRuleEx)
ZZ_DIALOG_TESTING(TdlgGenEditString)

namespace {

// Tab-separated FIELD=caption pairs. Foretag has an empty caption on purpose: ruleEditor checks
// that such a field can still be chosen and is answered under its own name. Adding a field here
// changes the count of five expected there.
const QString kCaptions
    = QStringLiteral("ENAMN=Efternamn\tFNAMN=Förnamn\tSTATUS=Status\tGILTFROM=Giltig från\tForetag=\t");

// Finds the tree row by the right's name in column 1; column 0 holds the check box and the heading
// text. Returns null when no row has that name.
QTreeWidgetItem* row(TdlgRights* d, const QString& right)
{
    for (int i = 0; i < UiOf(d).lvU1->topLevelItemCount(); ++i) {
        if (UiOf(d).lvU1->topLevelItem(i)->text(1) == right)
            return UiOf(d).lvU1->topLevelItem(i);
    }
    return nullptr;
}

// The right must have a row in the tree, because the result of row() is used without a null test.
// The same holds for setChecked.
bool checked(TdlgRights* d, const QString& right)
{
    return row(d, right)->checkState(0) == Qt::Checked;
}

void setChecked(TdlgRights* d, const QString& right, bool on)
{
    row(d, right)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// Answers the next input box (the generic one-line dialog) with the text, or cancels it.
std::unique_ptr<ModalDriver> answerInputBox(QString* proposal, const QString& answer)
{
    // The caller keeps the returned driver alive while the dialog is opened, and proposal must
    // live as long, since the lambda writes through the pointer.
    return std::make_unique<ModalDriver>(
        QStringLiteral("dlgGenEditString"), [proposal, answer](QDialog* dialog) {
            // The proposal is read before the answer overwrites the edit box. It is joined as
            // title|label|text, so one comparison covers all three, for example "Ändra namn på
            // behörighet|Nytt namn|Normal".
            auto* d = as<TdlgGenEditString>(dialog);
            if (proposal)
                *proposal = d->windowTitle() + u'|' + UiOf(d).Label1->text() + u'|' + UiOf(d).Edit1->text();
            // Only a null QString cancels. An empty but non-null string would be entered as the
            // answer and confirmed with OK.
            if (answer.isNull()) {
                UiOf(d).btCancel->click();
                return;
            }
            UiOf(d).Edit1->setText(answer);
            UiOf(d).btOK->click();
        });
}

} // namespace

class TestRightsDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnTheType_data();
    void opensOnTheType();
    void marksArePerType();
    void headingsCarryNoRight();
    void deletingATypeKeepsEveryUsersRights();
    void copyTakesTheShownMarks();
    void renameKeepsTheAdvancedRecord();
    void cancelDropsEverything();
    void commandAppliesTheResult();

    void advancedRecordRoundTrip_data();
    void advancedRecordRoundTrip();
    void advancedRules();
    void advancedVariables();

    void ruleEditor_data();
    void ruleEditor();
    void ruleEditorNewRule();

    void shownTexts_data();
    void shownTexts();

    void renders();

private:
    // Not a slot, because QTest runs the private slots as tests. Each test that needs the files
    // calls it itself.
    void standardFiles();

    // Created again in init and released in cleanup, which QTest calls around every test function
    // and every data row.
    std::unique_ptr<DeskFixture> fixture_;
    // One object serves all tests, so init clears the questions and answers left by the test
    // before.
    ScriptedPrompter prompter_;
};

void TestRightsDialogs::init()
{
    fixture_ = std::make_unique<DeskFixture>();
    prompter_.clear();
    // Installs a pointer to a member of this object; cleanup takes it out again.
    Prompt::install(&prompter_);
    // The definitions outlive a single test, so they are emptied before being filled from
    // kCaptions.
    RuleFieldDefinitions().clear();
    FillRuleFieldDefinitions(kCaptions);
}

void TestRightsDialogs::cleanup()
{
    Prompt::install(nullptr);
    // advancedVariables installs a lambda that holds a reference to one of its local variables.
    // Removing it here keeps later tests from calling it after that variable is gone.
    SetNamedValueEditor(nullptr);
    fixture_.reset();
}

void TestRightsDialogs::standardFiles()
{
    // The first line names the types; in the lines after it, column n holds the mark for type n.
    // So "Statistik\t1\t0" gives the right to type 1, "Normal", and not to type 2, "Låg". The
    // AdvRight_ line is tied to its type by name, not by column.
    fixture_->writeRights({ "Normal\tLåg", "Statistik\t1\t0", "Ersätt\t0\t1", "Databas\t1\t1",
        "AdvRight_Normal=DbRules=STATUS:=:2\t" });
    // The last column is the user's type: 0 is the administrator, 1 and 2 are the types named
    // above. Type 5 has no name in the list and shows what happens to a number outside it.
    fixture_->writeUsers({ "Admin\t\t\t0", "Nora\t\tNora\t1", "Lars\t\tLars\t2", "Gammal\t\t\t5" });
    // This window is thrown away when the function returns. A test that looks at window steps
    // creates its own, so the steps made here do not count.
    FakeDeskWindow window;
    CurrentLogin().typeIndex = 0;
    ApplyRights(window);
}

void TestRightsDialogs::opensOnTheType_data()
{
    // The type is counted from 1, the row from 0. Both 9, beyond the two types, and 0 must fall
    // back to row 0.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("statistik");
    QTest::addColumn<QString>("status");
    QTest::newRow("type 1") << 1 << 0 << true << "Databasregler";
    QTest::newRow("type 2") << 2 << 1 << false << "";
    QTest::newRow("beyond the list: the first") << 9 << 0 << true << "Databasregler";
    QTest::newRow("type 0: the first") << 0 << 0 << true << "Databasregler";
}

void TestRightsDialogs::opensOnTheType()
{
    QFETCH(int, type);
    QFETCH(int, row);
    QFETCH(bool, statistik);
    QFETCH(QString, status);
    standardFiles();
    TdlgRights d;
    auto& ui = UiOf(d);
    d.load(type);
    QCOMPARE(ui.lbBehor->count(), 2);
    QCOMPARE(ui.lbBehor->currentRow(), row);
    // selectedType() counts from 0 like the list row, unlike the argument of load().
    QCOMPARE(d.selectedType(), row);
    QCOMPARE(checked(&d, QStringLiteral("Statistik")), statistik);
    // Only "Normal" has an advanced record with rules, so the status text is empty for "Låg".
    QCOMPARE(ui.laAdvStat->text(), status);
    QVERIFY(ui.btAdvRights->isVisibleTo(&d));
    QVERIFY(ui.btEdit->isEnabled());
}

void TestRightsDialogs::marksArePerType()
{
    standardFiles();
    TdlgRights d;
    d.load(1);
    setChecked(&d, QStringLiteral("Statistik"), false);
    setChecked(&d, QStringLiteral("Ersätt"), true);
    // Changing the row must keep the marks of the type being left and show those of the new one.
    // "Låg" still shows its own 0, 1, 1 from the file, although two marks of "Normal" were just
    // changed.
    UiOf(d).lbBehor->setCurrentRow(1);
    QVERIFY(!checked(&d, QStringLiteral("Statistik")));
    QVERIFY(checked(&d, QStringLiteral("Ersätt")));
    QVERIFY(checked(&d, QStringLiteral("Databas")));
    // Clears the marks of the shown type only; Ersätt is still checked for "Normal" after
    // switching back.
    d.checkAll(false);
    setChecked(&d, QStringLiteral("Statistik"), true);
    UiOf(d).lbBehor->setCurrentRow(0);
    QVERIFY(!checked(&d, QStringLiteral("Statistik")));
    QVERIFY(checked(&d, QStringLiteral("Ersätt")));
    QVERIFY(d.store());
    // The names come back with a tab after the last one, although the file was written without it.
    QCOMPARE(Rights().userTypeNames, QStringLiteral("Normal\tLåg\t"));
    const QStringList& table = *Rights().rightsTable;
    // Statistik began as 1, 0. It was cleared for type 1 and set for type 2, which gives 0, 1.
    // Databas began as 1, 1 and lost only type 2 through checkAll(false), which gives 1, 0.
    QCOMPARE(table[0], QStringLiteral("Statistik\t0\t1"));
    QCOMPARE(table[1], QStringLiteral("Ersätt\t1\t0"));
    QCOMPARE(table[2], QStringLiteral("Databas\t1\t0"));
    QCOMPARE(fixture_->rightsLines().mid(1, 3), table.mid(0, 3));
    QVERIFY(TypeHasRight(2, QStringLiteral("Statistik")));
    QVERIFY(!TypeHasRight(1, QStringLiteral("Statistik")));
}

void TestRightsDialogs::headingsCarryNoRight()
{
    standardFiles();
    TdlgRights d;
    d.load(1);
    QTreeWidgetItem* heading = UiOf(d).lvU1->topLevelItem(0);
    QCOMPARE(heading->text(0), QStringLiteral("-Knappar"));
    QVERIFY(!(heading->flags() & Qt::ItemIsUserCheckable));
    // checkAll(true) is the case that could mark a heading by mistake. If it did, store() might
    // write a line for the heading as if it were a right.
    d.checkAll(true);
    QVERIFY(d.store());
    QCOMPARE(FindRightLine(QStringLiteral("-"), *Rights().rightsTable), -1);
}

void TestRightsDialogs::deletingATypeKeepsEveryUsersRights()
{
    standardFiles();
    // Read before the deletion, while Lars still has type 2, to be compared with type 1
    // afterwards.
    const bool larsHad = TypeHasRight(2, QStringLiteral("Ersätt"));
    QList<QList<int>> remapped;
    // The connection ends when listener is destroyed. It is declared after remapped, so it goes
    // first and the lambda never writes to a list that is gone.
    QObject listener;
    connect(&RightsEvents::instance(), &RightsEvents::userTypesRemapped, &listener,
        [&remapped](const QList<int>& map) { remapped << map; });
    // A failing QCOMPARE or QVERIFY in here returns from the lambda only, before btOK is clicked.
    // The failure is still recorded for the test.
    ModalDriver driver(QStringLiteral("dlgRights"), [this](QDialog* dialog) {
        auto* d = as<TdlgRights>(dialog);
        auto& ui = UiOf(d);
        ui.lbBehor->setCurrentRow(0);
        // The answer must be in place before the click, because the delete button asks its
        // question during click().
        prompter_.setNextAnswer(IDYES);
        ui.btDelete->click();
        QCOMPARE(ui.lbBehor->count(), 1);
        // The row number is 0 both before and after the deletion, but it now stands for another
        // type, so the marks have to be shown anew.
        QCOMPARE(ui.lbBehor->currentRow(), 0);
        QVERIFY(checked(d, QStringLiteral("Ersätt"))); // "Låg" now shows in the first column
        ui.btOK->click();
    });
    QVERIFY(EditRights(1));
    QCOMPARE(prompter_.asked().last().text,
        QStringLiteral("Är du säker på att du vill ta bort denna behörighet?"));
    QCOMPARE(prompter_.asked().last().type, MB_YESNO | MB_ICONQUESTION);
    QCOMPARE(Rights().userTypeNames, QStringLiteral("Låg\t"));
    // The column of the deleted type is cut out: "Statistik\t1\t0" loses its 1 and keeps the 0 of
    // "Låg".
    QCOMPARE(Rights().rightsTable->at(0), QStringLiteral("Statistik\t0"));
    // The advanced line stays for its name.
    QVERIFY(Rights().rightsTable->contains(QStringLiteral("AdvRight_Normal=DbRules=STATUS:=:2\t")));
    // Lars ("Låg") keeps his rights as type 1; Nora's type is gone and she gets none.
    QCOMPARE(fixture_->userLines(),
        QStringList({ "Admin\t\t\t0", "Nora\t\tNora\t-1", "Lars\t\tLars\t1", "Gammal\t\t\t5" }));
    QCOMPARE(TypeHasRight(1, QStringLiteral("Ersätt")), larsHad);
    QVERIFY(!TypeHasRight(-1, QStringLiteral("Databas")));
    QCOMPARE(AdvancedRecordOfType(-1), QString());
    // The index is the old type and the value the new one: 0 stays 0, the deleted 1 becomes -1 and
    // 2 moves down to 1. Gammal's type 5 lies outside the map and is left as it was.
    QCOMPARE(remapped, (QList<QList<int>> { { 0, -1, 1 } }));
}

void TestRightsDialogs::copyTakesTheShownMarks()
{
    standardFiles();
    TdlgRights d;
    auto& ui = UiOf(d);
    d.load(1);
    setChecked(&d, QStringLiteral("Ersätt"), true); // not stored yet
    QString asked;
    auto input = answerInputBox(&asked, QStringLiteral("Normal_Kopia"));
    d.btCopyClick();
    // The text has to match the dialog's title letter by letter. The proposed name is that of the
    // chosen type with "_Kopia" added.
    QCOMPARE(asked, QStringLiteral("Kopiera behörghet|Behörighet|Normal_Kopia"));
    QCOMPARE(ui.lbBehor->count(), 3);
    // The copy is added last and selected. Row 2 is type 3 in the checks after store().
    QCOMPARE(ui.lbBehor->currentRow(), 2);
    QVERIFY(checked(&d, QStringLiteral("Statistik")));
    QVERIFY(checked(&d, QStringLiteral("Ersätt")));
    QCOMPARE(d.advancedRecord(), QStringLiteral("DbRules=STATUS:=:2\t"));
    QVERIFY(d.store());
    QVERIFY(TypeHasRight(1, QStringLiteral("Ersätt"))); // the unsaved mark reached the original too
    QVERIFY(TypeHasRight(3, QStringLiteral("Ersätt")));
    QVERIFY(TypeHasRight(3, QStringLiteral("Utskrift"))); // shown checked for "Normal"
    // Neither Utskrift nor Inställningar has a line in the standard files. The copy therefore has
    // to take what the tree shows for them, not only what the table holds.
    QVERIFY(!TypeHasRight(3, QStringLiteral("Inställningar")));
    QCOMPARE(AdvancedRecordOfName(QStringLiteral("Normal_Kopia")), QStringLiteral("DbRules=STATUS:=:2\t"));

    // The null answer presses Cancel in the input box, and no fourth type may appear.
    auto cancelled = answerInputBox(nullptr, QString());
    d.btCopyClick();
    QCOMPARE(ui.lbBehor->count(), 3);
}

void TestRightsDialogs::renameKeepsTheAdvancedRecord()
{
    standardFiles();
    TdlgRights d;
    auto& ui = UiOf(d);
    d.load(1);
    QString asked;
    auto input = answerInputBox(&asked, QStringLiteral("Reception"));
    d.btEditClick();
    QCOMPARE(asked, QStringLiteral("Ändra namn på behörighet|Nytt namn|Normal"));
    QCOMPARE(ui.lbBehor->item(0)->text(), QStringLiteral("Reception"));
    // The line moves to the new name already in the working copy, before store(). Since the record
    // is found by name, "Normal" must no longer find one.
    QVERIFY(d.workingCopy().contains(QStringLiteral("AdvRight_Reception=DbRules=STATUS:=:2\t")));
    QCOMPARE(AdvancedRecordOfName(QStringLiteral("Normal"), &d.workingCopy()), QString());
    QCOMPARE(ui.laAdvStat->text(), QStringLiteral("Databasregler"));

    QString askedNew;
    auto newType = answerInputBox(&askedNew, QStringLiteral("Vakt"));
    d.btNewClick();
    QCOMPARE(askedNew, QStringLiteral("Lägg till behörighet|Behörighet|Ny behörighet"));
    QCOMPARE(ui.lbBehor->currentItem()->text(), QStringLiteral("Vakt"));
    QVERIFY(!checked(&d, QStringLiteral("Statistik")));
    QCOMPARE(ui.laAdvStat->text(), QString());
    QVERIFY(d.store());
    QCOMPARE(Rights().userTypeNames, QStringLiteral("Reception\tLåg\tVakt\t"));
    // Renaming does not change a type's number, so the map leaves 0, 1 and 2 in place. The new
    // type "Vakt" has no old number and therefore no entry.
    QCOMPARE(d.typeMap(), QList<int>({ 0, 1, 2 }));
}

void TestRightsDialogs::cancelDropsEverything()
{
    standardFiles();
    // A copy by value, so that changes made to the shared table by the dialog would show up in the
    // comparison below.
    const QStringList table = *Rights().rightsTable;
    const QStringList fileLines = fixture_->rightsLines();
    ModalDriver driver(QStringLiteral("dlgRights"), [this](QDialog* dialog) {
        auto* d = as<TdlgRights>(dialog);
        d->checkAll(true);
        // The deletion is confirmed, so the dialog really removes the type before Cancel has to
        // drop it together with the marks.
        prompter_.setNextAnswer(IDYES);
        UiOf(d).btDelete->click();
        UiOf(d).btCancel->click();
    });
    QVERIFY(!EditRights(1));
    QCOMPARE(*Rights().rightsTable, table);
    // No tab after the last name, unlike after store(): the names are untouched since they were
    // read.
    QCOMPARE(Rights().userTypeNames, QStringLiteral("Normal\tLåg"));
    QCOMPARE(fixture_->rightsLines(), fileLines);
    QCOMPARE(fixture_->userLines()[1], QStringLiteral("Nora\t\tNora\t1"));
}

void TestRightsDialogs::commandAppliesTheResult()
{
    standardFiles();
    FakeDeskWindow window;
    ModalDriver driver(QStringLiteral("dlgRights"), [](QDialog* dialog) {
        auto* d = as<TdlgRights>(dialog);
        // The administrator's type 0 has no row in the list, so the dialog opens on the first
        // type.
        QCOMPARE(UiOf(d).lbBehor->currentRow(), 0);
        setChecked(d, QStringLiteral("Databas"), false);
        UiOf(d).btOK->click();
    });
    CurrentLogin().typeIndex = 0;
    Behrighet1Click(window);
    QVERIFY(driver.ran());
    QVERIFY(!TypeHasRight(1, QStringLiteral("Databas")));
    QVERIFY(window.steps.contains(QStringLiteral("reports"))); // the rights were applied again

    // Only the administrator reaches it, even by a click made by code.
    CurrentLogin().typeIndex = 1;
    ModalDriver never(QStringLiteral("dlgRights"), [](QDialog*) {});
    Behrighet1Click(window);
    QVERIFY(!never.ran());
}

void TestRightsDialogs::advancedRecordRoundTrip_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("startEmpty");
    QTest::addColumn<QString>("result");
    // The character \xFE stands in for a semicolon inside a variable's value, because the
    // semicolon separates the entries. The literal is split after it, since the compiler would
    // otherwise read the following b as one more hex digit.
    QTest::newRow("rules and variables")
        << QStringLiteral("DbRules=STATUS:=:2;ENAMN:=:and*\tVariables=Note=a\xFE"
                          "b;Kod=1\tOther=x\t")
        << false
        << QStringLiteral("DbRules=STATUS:=:2;ENAMN:=:and*\tVariables=Note=a\xFE"
                          "b;Kod=1\tOther=x\t");
    QTest::newRow("start empty drops other keys")
        << QStringLiteral("DbRules=STATUS:=:2\tOther=x\t") << true << QStringLiteral("DbRules=STATUS:=:2\t");
    // A rule is field:operator:value. Only the first two colons separate its parts, so the one in
    // 10:30 belongs to the value.
    QTest::newRow("a time value keeps its colons")
        << QStringLiteral("DbRules=GILTFROM:>=:2024-03-05 10:30\t") << false
        << QStringLiteral("DbRules=GILTFROM:>=:2024-03-05 10:30\t");
    // An empty record must stay empty, without a DbRules or Variables key that has nothing in it.
    QTest::newRow("nothing") << QString() << false << QString();
}

void TestRightsDialogs::advancedRecordRoundTrip()
{
    QFETCH(QString, record);
    QFETCH(bool, startEmpty);
    QFETCH(QString, result);
    TdlgRightsAdvanced d;
    d.setRecord(record, startEmpty, RuleDefinitions::current());
    QCOMPARE(d.result(), result);
}

void TestRightsDialogs::advancedRules()
{
    TdlgRightsAdvanced d;
    auto& ui = UiOf(d);
    d.setRecord(QStringLiteral("DbRules=STATUS:=:2;ENAMN:<>:o'hara\t"), false, RuleDefinitions::current());
    QCOMPARE(ui.lvRules->topLevelItemCount(), 2);
    QTreeWidgetItem* status = ui.lvRules->topLevelItem(0);
    QCOMPARE(status->text(0), QStringLiteral("Status"));
    QCOMPARE(status->text(1), QStringLiteral("= (lika med)"));
    // A status is stored as its position in the list Normal, Bokad, Incheckad, Utcheckad, counted
    // from 0, so 2 is shown as "Incheckad".
    QCOMPARE(status->text(2), QStringLiteral("Incheckad"));
    QCOMPARE(ui.lvRules->topLevelItem(1)->text(0), QStringLiteral("Efternamn"));
    QVERIFY(!ui.btEditRule->isEnabled());

    ModalDriver editor(QStringLiteral("dlgEditRuleEx"), [](QDialog* dialog) {
        auto* e = as<TdlgEditRuleEx>(dialog);
        auto& ui = UiOf(e);
        QCOMPARE(e->windowTitle(), QStringLiteral("Ändra regel"));
        QCOMPARE(ui.cbField->currentText(), QStringLiteral("Status"));
        QCOMPARE(ui.nbValue->currentWidget(), ui.Status);
        QCOMPARE(ui.cbStatus->currentText(), QStringLiteral("Incheckad"));
        ui.cbStatus->setCurrentIndex(ui.cbStatus->findText(QStringLiteral("Utcheckad")));
        // Index 1 is the operator <>, as the table of ruleEditor_data also shows.
        ui.cbCondition->setCurrentIndex(1);
        ui.btOK->click();
    });
    ui.lvRules->setCurrentItem(status);
    QVERIFY(ui.btEditRule->isEnabled());
    ui.btEditRule->click();
    QVERIFY(editor.ran());
    // The same item pointer is used after the edit, so the editor's answer must be written into
    // the existing row; a rebuilt list would leave the pointer dangling.
    QCOMPARE(status->text(2), QStringLiteral("Utcheckad"));

    prompter_.setNextAnswer(IDYES);
    ui.lvRules->setCurrentItem(ui.lvRules->topLevelItem(1));
    ui.btDeleteRule->click();
    QCOMPARE(
        prompter_.asked().last().text, QStringLiteral("Är du säker på att du vill ta bort denna regel?"));
    // The edited rule is left alone: = became <> and Incheckad, 2, became Utcheckad, 3. The rule
    // for ENAMN was deleted.
    QCOMPARE(d.result(), QStringLiteral("DbRules=STATUS:<>:3\t"));
}

void TestRightsDialogs::advancedVariables()
{
    QStringList calls;
    // Stands in for the editor of a name and its value. It answers with the value first, then a
    // tab and the name, while "-1" means cancelled.
    SetNamedValueEditor([&calls](const QString& caption, const QString& name, const QString& value,
                            const QString& valueLabel, const QString& nameLabel) {
        calls << QStringList { caption, name, value, valueLabel, nameLabel }.join(u'|');
        if (caption == u"Ny variabel")
            return QStringLiteral("Besök (intern); plan 2\tNote");
        return QStringLiteral("-1");
    });
    TdlgRightsAdvanced d;
    auto& ui = UiOf(d);
    d.setRecord(QStringLiteral("Variables=FNAMN=Kalle\t"), false, RuleDefinitions::current());
    QCOMPARE(ui.lvVars->topLevelItem(0)->text(0), QStringLiteral("Förnamn"));
    ui.btNewVar->click();
    QCOMPARE(ui.lvVars->topLevelItemCount(), 2);
    // The new variable becomes the current row, which is why the edit button pressed next opens
    // "Note" and not the first one.
    QCOMPARE(ui.lvVars->currentItem()->text(0), QStringLiteral("Note"));
    ui.btEditVar->click(); // cancelled: unchanged
    QCOMPARE(calls,
        QStringList({ "Ny variabel|||Värde|Namn", "Ändra variabel|Note|Besök (intern); plan 2|Värde|Namn" }));
    // A value holding " (" and ";" is stored whole.
    QCOMPARE(d.result(), QStringLiteral("Variables=FNAMN=Kalle;Note=Besök (intern)\xFE plan 2\t"));
    // Reading the variables turns \xFE back into a semicolon and separates the entries by tabs, so
    // the semicolon is no longer ambiguous.
    QCOMPARE(VariablesOfRecord(d.result()), QStringLiteral("FNAMN=Kalle\tNote=Besök (intern); plan 2"));
}

void TestRightsDialogs::ruleEditor_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("page");
    // The position in the list of operators. These rows fix = at 0, <> at 1, > at 2, >= at 4 and
    // <= at 5; -1 means that nothing is chosen.
    QTest::addColumn<int>("condition");
    QTest::addColumn<QString>("answer");
    QTest::newRow("status by name") << "status"
                                    << "="
                                    << "2"
                                    << "Status" << 0 << "STATUS\t=\t2";
    // Both the field and the value may be given as shown to the user. The answer holds the stored
    // forms, so "Status" becomes STATUS and "Bokad" becomes 1.
    QTest::newRow("status given as its shown name") << "Status"
                                                    << "<>"
                                                    << "Bokad"
                                                    << "Status" << 1 << "STATUS\t<>\t1";
    QTest::newRow("date") << "GILTFROM"
                          << ">="
                          << "{Dagens datum}"
                          << "Date" << 4 << "GILTFROM\t>=\t{Dagens datum}";
    QTest::newRow("date with a time") << "Giltig från"
                                      << "<="
                                      << "2024-03-05 10:30"
                                      << "Date" << 5 << "GILTFROM\t<=\t2024-03-05 10:30";
    QTest::newRow("text") << "ENAMN"
                          << "="
                          << "and*"
                          << "Standard" << 0 << "ENAMN\t=\tand*";
    QTest::newRow("field without caption") << "Foretag"
                                           << ">"
                                           << "m"
                                           << "Standard" << 2 << "Foretag\t>\tm";
    // The unknown operator is not passed on: the middle part of the answer is empty, while the
    // field and the value are kept.
    QTest::newRow("unknown operator: none chosen") << "ENAMN"
                                                   << "LIKE"
                                                   << "x"
                                                   << "Standard" << -1 << "ENAMN\t\tx";
}

void TestRightsDialogs::ruleEditor()
{
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QString, page);
    QFETCH(int, condition);
    QFETCH(QString, answer);
    TdlgEditRuleEx d;
    auto& ui = UiOf(d);
    d.setRule(field, op, value, nullptr, QString(), RuleDefinitions::current());
    // A field that is already given makes this a change of a rule. With an empty field, as in
    // ruleEditorNewRule, the title is "Ny regel".
    QCOMPARE(d.windowTitle(), QStringLiteral("Ändra regel"));
    QCOMPARE(ui.nbValue->currentWidget()->objectName(), page);
    QCOMPARE(ui.cbCondition->currentIndex(), condition);
    QStringList statuses;
    for (int i = 0; i < ui.cbStatus->count(); ++i)
        statuses << ui.cbStatus->itemText(i);
    QCOMPARE(statuses, QStringList({ "Normal", "Bokad", "Incheckad", "Utcheckad" }));
    QCOMPARE(ui.cbField->count(), 5);
    QCOMPARE(d.answer(), answer);
}

void TestRightsDialogs::ruleEditorNewRule()
{
    ModalDriver driver(QStringLiteral("dlgEditRuleEx"), [](QDialog* dialog) {
        auto* d = as<TdlgEditRuleEx>(dialog);
        auto& ui = UiOf(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Ny regel"));
        QCOMPARE(ui.cbField->currentText(), QStringLiteral("Efternamn"));
        QCOMPARE(ui.cbCondition->currentIndex(), 0);
        QCOMPARE(ui.edValue->currentText(), QString());
        // The date box is filled in while another page is showing, so choosing a date field and
        // pressing OK at once gives a complete rule.
        QCOMPARE(ui.edDate->text(), QStringLiteral("{Dagens datum}"));
        ui.cbField->setCurrentIndex(ui.cbField->findText(QStringLiteral("Giltig från")));
        QCOMPARE(ui.nbValue->currentWidget(), ui.Date);
        ui.btOK->click();
    });
    QCOMPARE(EditRuleEx(QString(), QString(), QString(), nullptr, QString(), RuleDefinitions::current()),
        QStringLiteral("GILTFROM\t=\t{Dagens datum}"));
    // A caption passed as the fifth argument replaces the usual title. Rejecting the dialog gives
    // an empty answer; the comparison does not tell null from empty.
    ModalDriver caption(QStringLiteral("dlgEditRuleEx"), [](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Regel för fliken"));
        dialog->reject();
    });
    QCOMPARE(EditRuleEx(QString(), QString(), QString(), nullptr, QStringLiteral("Regel för fliken"),
                 RuleDefinitions::current()),
        QString());
}

void TestRightsDialogs::shownTexts_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("back");
    QTest::newRow("=") << "="
                       << "= (lika med)"
                       << "=";
    QTest::newRow("<>") << "<>"
                        << "<> (skilt från)"
                        << "<>";
    // This operator also begins with >, so the longer one has to win, or the text would be that of
    // >. The same goes for <= and <> against <.
    QTest::newRow(">=") << ">="
                        << ">= (större eller lika med)"
                        << ">=";
    QTest::newRow("<=") << "<="
                        << "<= (mindre eller lika med)"
                        << "<=";
    QTest::newRow(">") << ">"
                       << "> (större än)"
                       << ">";
    QTest::newRow("<") << "<"
                       << "< (mindre än)"
                       << "<";
    // Only the beginning has to match, so => is taken as = and does not come back as it was.
    QTest::newRow("by its first characters") << "=>"
                                             << "= (lika med)"
                                             << "=";
    // A text that begins with no known operator passes through unchanged in both directions.
    QTest::newRow("no operator") << "LIKE"
                                 << "LIKE"
                                 << "LIKE";
}

void TestRightsDialogs::shownTexts()
{
    QFETCH(QString, op);
    QFETCH(QString, shown);
    QFETCH(QString, back);
    QCOMPARE(OperatorShown(op), shown);
    QCOMPARE(OperatorFromShown(shown), back);
}

void TestRightsDialogs::renders()
{
    // The pictures are made only on request. The directory must exist already, since saving does
    // not create it and the QVERIFY on save() would then fail.
    const QByteArray dir = qgetenv("ZZ_SHOTS");
    if (dir.isEmpty())
        QSKIP("set ZZ_SHOTS to render the dialogs");
    const QString base = QString::fromLocal8Bit(dir) + QStringLiteral("/i-");
    standardFiles();
    {
        TdlgRights d;
        d.load(1);
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("rights.png")));
    }
    {
        TdlgRightsAdvanced d;
        d.setWindowTitle(QStringLiteral("Avancerade rättingheter för Normal"));
        d.setRecord(QStringLiteral("DbRules=STATUS:=:2;ENAMN:=:and*;GILTFROM:>=:{Dagens datum}\t"
                                   "Variables=Foretag=Reception AB;Note=Besök (intern)\t"),
            false, RuleDefinitions::current());
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("rightsadvanced.png")));
    }
    // One field for each page of the value editor. The page's name goes into the file name, giving
    // editrule-status.png, editrule-date.png and editrule-standard.png.
    const QList<QPair<QString, QString>> pages { { "STATUS", "2" }, { "GILTFROM", "{Dagens datum}" },
        { "ENAMN", "and*" } };
    for (const auto& [field, value] : pages) {
        TdlgEditRuleEx d;
        d.setRule(field, QStringLiteral(">="), value, nullptr, QString(), RuleDefinitions::current());
        d.show();
        QVERIFY(d.grab().save(base
            + QStringLiteral("editrule-%1.png").arg(UiOf(d).nbValue->currentWidget()->objectName().toLower())));
    }
}

// The class with Q_OBJECT is defined in this source file rather than a header, so the moc output
// has to be included after it; without it the test would not link.
QTEST_MAIN(TestRightsDialogs)
#include "test_rightsdialogs.moc"
