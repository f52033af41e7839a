/*
 * Drives the editor for field properties the way a user would and checks what it leaves in the
 * field, in the header and in properties.cfg. A test usually writes the file, builds a Form, opens
 * a FieldPropertyContext on both and calls applyAll before it edits. The helper edit then opens
 * the modal dialog, lets the test act in it and closes it. Changes show in propertyText and header
 * at once, and the tests read the file after close. Each test starts from init, with an empty
 * application folder and an empty question log.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/radiogroup.h"
#include "records/propertyfile.h"
#include "records/ui/fieldproperties.h"
#include "records/ui/propertyeditor.h"
#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgProperty)

namespace {

// A small entry form for the editor to work on. Entries are written "Name:number"; label and box
// get the object names "la" and "ed" plus the name, and share the number as their tag.
struct Form {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    // Owned by widget, which has to be declared first because its pointer is used here. The boxes
    // in edits belong to area in turn, so the hash just refers to them.
    QWidget* area = new QWidget(widget.get());
    QHash<QString, QLineEdit*> edits;

    explicit Form(const QStringList& fields)
    {
        widget->resize(400, 400);
        area->resize(400, 400);
        int row = 0;
        for (const QString& entry : fields) {
            auto* label = new QLabel(entry.section(':', 0, 0), area);
            label->setObjectName("la" + entry.section(':', 0, 0));
            SetControlTag(label, entry.section(':', 1, 1).toInt());
            // Rows are 44 pixels apart, with the box 16 below its label: row 0 has them at 20 and
            // 36, row 1 at 64 and 80.
            label->setGeometry(4, row * 44 + 20, 100, 16);
            auto* edit = new QLineEdit(area);
            edit->setObjectName("ed" + entry.section(':', 0, 0));
            SetControlTag(edit, entry.section(':', 1, 1).toInt());
            edit->setGeometry(4, row * 44 + 36, 200, 22);
            edits.insert(entry.section(':', 0, 0), edit);
            ++row;
        }
    }
};

void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Cp1252::encode(text));
}

// A file that can't be opened reads as an empty text.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? Cp1252::decode(file.readAll()) : QString();
}

// Runs the editor on a field; the action plays the user, then OK (or Cancel).
bool edit(FieldPropertyContext& context, QLineEdit* field, const std::function<void(TdlgProperty*)>& action, bool ok = true)
{
    // Tells a dialog that really opened from a call that returned without one; in the latter case
    // the helper answers false whatever the call said.
    bool ran = false;
    // Queued before the call below, which blocks while the dialog is open, and run by the dialog's
    // own event loop. Capturing the locals by reference works because the function is still
    // waiting at that point.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlgProperty*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ran = true;
        action(dialog);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    });
    const bool result = context.editFieldProperty(field);
    return ran && result;
}

} // namespace

class TestPropertyEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void comboRulesDoNotLeakBetweenFields();
    void dateFormatResets();
    void flagsSurvive();
    void aliasToNoSaveKeepsValues();
    void normalRemovesCompanion();
    void requiredMembership();
    void counterWithFile();
    void written_data();
    void written();
    void cancelChangesNothing();
    void fetchValues_data();
    void fetchValues();
    void screenshot();

private:
    QString path() const { return root_->filePath("properties.cfg"); }
    std::unique_ptr<QTemporaryDir> root_;
    ScriptedPrompter prompter_;
    // Declared after prompter_, so it is destroyed first and never outlasts the prompter it points
    // to.
    std::unique_ptr<Prompt::Scope> scope_;
};

// Qt Test runs this before each test function and again before each data row.
void TestPropertyEditor::init()
{
    // A new folder each time, and the old one is deleted with its files, so no properties.cfg or
    // counter file is carried over.
    root_ = std::make_unique<QTemporaryDir>();
    SetAppFolder(root_->path());
    prompter_.clear();
    // Ends the old scope first. Assigning straight away would construct the new scope while the
    // old one is still in force, and destroy the old one after it.
    scope_.reset();
    scope_ = std::make_unique<Prompt::Scope>(&prompter_);
}

void TestPropertyEditor::comboRulesDoNotLeakBetweenFields()
{
    // Type 2 is the combo box. Foretag has values with aliases and rule 3, Extra has plain values
    // and no rule. Editing Foretag first means that anything left over from it would show up in
    // Extra.
    writeFile(path(), "Foretag\t2\tA:Alfa;B:Beta\t3\r\nExtra\t2\tX;Y;\r\n");
    Form form({ "Foretag:7", "Extra:10" });
    FieldPropertyContext context(form.widget.get());
    context.open(path(), { form.area });
    context.applyAll();
    QVERIFY(edit(context, form.edits["Foretag"], [](TdlgProperty* d) {
        auto& ui = UiOf(d);
        QVERIFY(ui.rbCombo3->isChecked());
        QCOMPARE(ui.sgComboAlias->rowCount(), 2);
        // Row 1, column 1 is the alias of the second value, from "B:Beta".
        QCOMPARE(ui.sgComboAlias->item(1, 1)->text(), QString("Beta"));
    }));
    QVERIFY(edit(context, form.edits["Extra"], [](TdlgProperty* d) {
        auto& ui = UiOf(d);
        // A missing rule selects the automatic choice, not the rule 3 of the field edited before.
        QVERIFY(ui.rbCombo0->isChecked());
        QCOMPARE(ui.mCombo->toPlainText(), QString("X\nY"));
        // The tab counts the values, and the empty piece after the last semicolon is not one of
        // them.
        QCOMPARE(ui.tcCombo->tabText(1), QString("Värden (2)"));
    }));
    QCOMPARE(context.propertyText(form.edits["Extra"]), QString("2\tX;Y;\t"));
    QVERIFY(context.close());
    // In memory Extra now ends with a tab for the empty rule, but the saved line doesn't, so
    // pressing OK without changes leaves the file as it was.
    QCOMPARE(readFile(path()), QString("Foretag\t2\tA:Alfa;B:Beta\t3\r\nExtra\t2\tX;Y;\r\n"));
}

void TestPropertyEditor::dateFormatResets()
{
    // The first field has its own date format and the second has none. Opened after the first, the
    // second must show "Standard" and not the earlier pattern.
    writeFile(path(), "Extra\t3\t1\t\tyyyy-mm-dd hh:nn\t\r\nExtra2\t3\t3\td7\t\r\n");
    Form form({ "Extra:10", "Extra2:18" });
    FieldPropertyContext context(form.widget.get());
    context.open(path(), { form.area });
    context.applyAll();
    QVERIFY(edit(context, form.edits["Extra"], [](TdlgProperty* d) {
        auto& ui = UiOf(d);
        QCOMPARE(ui.btDateFormat->text(), QString("yyyy-mm-dd hh:nn"));
        QCOMPARE(ui.rgDateType->itemIndex(), 1);
    }));
    QVERIFY(edit(context, form.edits["Extra2"], [](TdlgProperty* d) {
        auto& ui = UiOf(d);
        QCOMPARE(ui.btDateFormat->text(), QString("Standard"));
        QCOMPARE(ui.rgDateType->itemIndex(), 3);
        // "d7" is taken apart into the number 7 and the unit days, and put together again in the
        // same form when written.
        QCOMPARE(ui.eInterval->text(), QString("7"));
        QCOMPARE(ui.ppDatePlus->text(), QString("dagar"));
    }));
    QCOMPARE(context.propertyText(form.edits["Extra2"]), QString("3\t3\td7\t"));
    QVERIFY(context.close());
}

void TestPropertyEditor::flagsSurvive()
{
    // The part after "5:" holds flags that belong to the field but not to the type. The editor has
    // to write them back when it changes just the default choice, here to index 1.
    writeFile(path(), "Extra\t5:lab=Foto\tJa;Nej;\r\n");
    Form form({ "Extra:10" });
    FieldPropertyContext context(form.widget.get());
    context.open(path(), { form.area });
    context.applyAll();
    QVERIFY(edit(context, form.edits["Extra"], [](TdlgProperty* d) { UiOf(d).rgRadio->setItemIndex(1); }));
    QCOMPARE(context.propertyText(form.edits["Extra"]), QString("5:lab=Foto\tJa;Nej;\t1"));
    QVERIFY(context.close());
    QCOMPARE(readFile(path()), QString("Extra\t5:lab=Foto\tJa;Nej;\t1\r\n"));
}

void TestPropertyEditor::aliasToNoSaveKeepsValues()
{
    writeFile(path(), "Foretag\t2\tA:Alfa;B:Beta\t3\r\n");
    Form form({ "Foretag:7" });
    FieldPropertyContext context(form.widget.get());
    context.open(path(), { form.area });
    context.applyAll();
    // The answer has to be ready beforehand, because ticking rbCombo1 asks the question while the
    // dialog is open.
    prompter_.setNextAnswer(IDYES);
    QVERIFY(edit(context, form.edits["Foretag"], [](TdlgProperty* d) { UiOf(d).rbCombo1->setChecked(true); }));
    QCOMPARE(prompter_.asked().last().text, QString("Detta kommer att ta bort alla eventuella alias. Vill du fortsätta"));
    // Yes strips the aliases: "A:Alfa;B:Beta" becomes "A;B;", and the rule becomes 1.
    QCOMPARE(context.propertyText(form.edits["Foretag"]), QString("2\tA;B;\t1"));
    // Answering No keeps the aliases.
    QVERIFY(edit(context, form.edits["Foretag"], [this](TdlgProperty* d) {
        auto& ui = UiOf(d);
        ui.rbCombo3->setChecked(true);
        prompter_.setNextAnswer(IDNO);
        ui.rbCombo2->setChecked(true);
        // The choice of rbCombo2 is undone when the answer is No.
        QVERIFY(ui.rbCombo3->isChecked());
    }));
    // The aliases were already lost in the first edit, so back in rule 3 the values have empty
    // ones, "A:" and "B:".
    QCOMPARE(context.propertyText(form.edits["Foretag"]), QString("2\tA:;B:\t3"));
    QVERIFY(context.close());
}

void TestPropertyEditor::normalRemovesCompanion()
{
    writeFile(path(), "Extra\t6\tGäst\r\nExtra2\t7\t4\r\n");
    Form form({ "Extra:10", "Extra2:18" });
    FieldPropertyContext context(form.widget.get());
    context.open(path(), { form.area });
    context.applyAll();
    // The property of type 6 has made the box read-only, which is what has to be lifted again
    // below.
    QVERIFY(form.edits["Extra"]->isReadOnly());
    // Type 0 is the plain field: it has no companion control and no line in the file.
    QVERIFY(edit(context, form.edits["Extra"], [](TdlgProperty* d) { d->chooseType(0); }));
    QVERIFY(!context.companion(form.edits["Extra"]));
    QVERIFY(!form.edits["Extra"]->isReadOnly());
    QVERIFY(context.close());
    // The line for Extra is gone altogether, and the untouched line for Extra2 remains.
    QCOMPARE(readFile(path()), QString("Extra2\t7\t4\r\n"));
}

void TestPropertyEditor::requiredMembership()
{
    Form form({ "Enamn:4", "Fnamn:5" });
    FieldPropertyContext context(form.widget.get());
    // There is no file at this path yet; the context starts with an empty header.
    context.open(path(), { form.area });
    context.applyAll();
    QVERIFY(edit(context, form.edits["Enamn"], [](TdlgProperty* d) {
        auto& ui = UiOf(d);
        ui.ckReq->setChecked(true);
        // Index 3 is the case mode that gives a capital first letter, as the typed "berg" shows
        // further down.
        ui.cbFormat->setCurrentIndex(3);
    }));
    QVERIFY(edit(context, form.edits["Fnamn"], [](TdlgProperty* d) { UiOf(d).ckReq->setChecked(true); }));
    // The required fields share one header record, separated by semicolons and in the order they
    // were added.
    QCOMPARE(GetRecordValue("req", context.header()), QString("Enamn;Fnamn"));
    QCOMPARE(FieldProperty::CaseMode(context.header(), "Enamn", true), 3);
    // The new case mode applies to the open form straight away, without loading it again.
    form.edits["Enamn"]->setText("berg");
    QCOMPARE(form.edits["Enamn"]->text(), QString("Berg"));
    QVERIFY(edit(context, form.edits["Enamn"], [](TdlgProperty* d) {
        auto& ui = UiOf(d);
        QVERIFY(ui.ckReq->isChecked());
        QCOMPARE(ui.cbFormat->currentIndex(), 3);
        ui.ckReq->setChecked(false);
        ui.cbFormat->setCurrentIndex(0);
    }));
    QVERIFY(edit(context, form.edits["Fnamn"], [](TdlgProperty* d) { UiOf(d).ckReq->setChecked(false); }));
    // When the last field leaves the list the key itself must go, not stay with an empty value.
    QVERIFY(!RecordHasKey("req", context.header()));
    QVERIFY(context.header().isEmpty());
    QVERIFY(context.close());
    // With neither header nor properties left, close must not create a file.
    QVERIFY(!QFile::exists(path()));
}

void TestPropertyEditor::counterWithFile()
{
    Form form({ "Nr:8" });
    FieldPropertyContext context(form.widget.get());
    context.open(path(), { form.area });
    context.applyAll();
    QVERIFY(edit(context, form.edits["Nr"], [this](TdlgProperty* d) {
        auto& ui = UiOf(d);
        d->chooseType(4);
        // A counter makes its own values, so the choices for unique data and letter case are
        // locked.
        QVERIFY(!ui.ckUniqueData->isEnabled());
        QVERIFY(!ui.cbFormat->isEnabled());
        // The counter is a text: the leading zero must survive in the property, in the counter
        // file and when the dialog is opened again.
        ui.eCounter->setText("0100");
        ui.ckCounterFile->setChecked(true);
        QVERIFY(ui.edCounterFile->isEnabled());
        ui.edCounterFile->setText(root_->filePath("räknare.txt"));
        ui.ckCounterUnik->setChecked(true);
    }));
    // A file inside the application folder is stored relative to it, with a leading backslash, and
    // is created with the counter's start value.
    QCOMPARE(context.propertyText(form.edits["Nr"]), QString("4\t0100\t1\t\\räknare.txt"));
    QCOMPARE(ReadCounterFile("\\räknare.txt"), QString("0100"));
    // An external file outside the data root is refused, not written.
    QTemporaryDir outside;
    QVERIFY(edit(context, form.edits["Nr"], [&](TdlgProperty* d) {
        auto& ui = UiOf(d);
        QCOMPARE(ui.eCounter->text(), QString("0100"));
        ui.edCounterFile->setText(outside.filePath("x.txt"));
    }));
    QVERIFY(!QFile::exists(outside.filePath("x.txt")));
    // One question in the whole test: the first edit asked nothing, the refused path gave one
    // message.
    QCOMPARE(prompter_.asked().size(), 1);
    QVERIFY(context.close());
}

void TestPropertyEditor::written_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("person number, Finnish") << 1 << "1\t0\t0\tFIN\t";
    QTest::newRow("combo, automatic rule") << 2 << "2\tAlfa;Beta;";
    // The test doesn't set an interval, so the 36 is the dialog's own default. It has no letter
    // before it, where days are written "d7".
    QTest::newRow("date, today plus months") << 3 << "3\t3\t36\t";
    QTest::newRow("choice with default") << 5 << "5\tJa;Nej\t0";
    QTest::newRow("default text") << 6 << "6\tGäst";
    QTest::newRow("random") << 7 << "7\t8";
    QTest::newRow("check box undetermined") << 8 << "8\tJa;Nej";
    QTest::newRow("note") << 9 << "9\t";
}

void TestPropertyEditor::written()
{
    QFETCH(int, type);
    QFETCH(QString, expected);
    Form form({ "Extra:10" });
    FieldPropertyContext context(form.widget.get());
    context.open(path(), { form.area });
    context.applyAll();
    // Fills in the controls of several types whatever the row's type is, so one action serves all
    // the rows and the text must be made from the chosen type's page alone.
    QVERIFY(edit(context, form.edits["Extra"], [type](TdlgProperty* d) {
        auto& ui = UiOf(d);
        d->chooseType(type);
        // The pages lie in the order of the type numbers, and chooseType shows the page with the
        // same index.
        QCOMPARE(ui.pages->currentIndex(), type);
        ui.cbPnrType->setCurrentIndex(0);
        QVERIFY(!ui.ckPnr12->isEnabled());
        ui.mCombo->setPlainText("Alfa\nBeta");
        ui.rgDateType->setItemIndex(3);
        ui.edRadio->setText("Ja;Nej");
        ui.rgRadio->setItemIndex(0);
        ui.edDefault->setText("Gäst");
        ui.seRandom->setValue(8);
        ui.edChecked->setText("Ja");
        ui.edUnchecked->setText("Nej");
    }));
    // Compares just the beginning, since some types write more fields after the part a row names.
    QCOMPARE(context.propertyText(form.edits["Extra"]).left(expected.size() + 1).startsWith(expected), true);
    QCOMPARE(FieldProperty::TypeOf(context.propertyText(form.edits["Extra"])), type);
    // Types 1 to 9 each put a companion control beside the box, in contrast to type 0.
    QVERIFY(context.companion(form.edits["Extra"]));
    QVERIFY(context.close());
}

void TestPropertyEditor::cancelChangesNothing()
{
    writeFile(path(), "Extra\t6\tGäst\r\n");
    Form form({ "Extra:10" });
    FieldPropertyContext context(form.widget.get());
    context.open(path(), { form.area });
    context.applyAll();
    QVERIFY(!edit(context, form.edits["Extra"], [](TdlgProperty* d) {
        d->chooseType(1);
        // Changes the header's side as well as the field's, so that Cancel is checked for both.
        UiOf(d).ckReq->setChecked(true);
    }, false));
    QCOMPARE(context.propertyText(form.edits["Extra"]), QString("6\tGäst"));
    QVERIFY(context.header().isEmpty());
    QVERIFY(context.close());
}

// "&Hämta data" in the values' popup menu: shown only with a source, it asks
// the source for the field's values and keeps what was typed when the source
// finds none.
void TestPropertyEditor::fetchValues_data()
{
    QTest::addColumn<bool>("source");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("values");
    QTest::newRow("no source") << false << "" << "X\nY";
    // The source's CRLF lines become lines of the box, and the break after the last value adds no
    // empty line.
    QTest::newRow("values found") << true << "Alfa\r\nBeta\r\nGamma\r\n" << "Alfa\nBeta\nGamma";
    QTest::newRow("nothing found") << true << "" << "X\nY";
}

void TestPropertyEditor::fetchValues()
{
    QFETCH(bool, source);
    QFETCH(QString, found);
    QFETCH(QString, values);
    writeFile(path(), "Extra\t2\tX;Y;\r\n");
    Form form({ "Extra:10" });
    FieldPropertyContext context(form.widget.get());
    context.open(path(), { form.area });
    context.applyAll();
    QStringList asked;
    // The source refers to locals of this test, so it has to be cleared below before they go away.
    if (source)
        SetFieldValueSource([&](const QString& field, const QString& typed) {
            asked << field + u'|' + typed;
            return found;
        });
    QVERIFY(edit(context, form.edits["Extra"], [&](TdlgProperty* d) {
        auto& ui = UiOf(d);
        QAction* fetch = ui.miGetData;
        QVERIFY(fetch);
        QVERIFY(ui.pmCombo->actions().contains(fetch));
        QCOMPARE(fetch->text(), QString("&Hämta data"));
        // Plays the right click: the menu decides at that moment whether to show the command,
        // which is why visibility is checked after it and not before.
        emit ui.mCombo->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(fetch->isVisible(), source);
        ui.pmCombo->hide();
        // Without a source the command is hidden and not run, so the typed values stay.
        if (fetch->isVisible())
            fetch->trigger();
        QCOMPARE(ui.mCombo->toPlainText(), values);
    }));
    SetFieldValueSource({});
    // The source is asked exactly once and gets the field's name together with the text typed so
    // far.
    QCOMPARE(asked, source ? QStringList { "Extra|X\nY" } : QStringList());
}

void TestPropertyEditor::screenshot()
{
    for (int type : { 2, 4, 8 }) {
        TdlgProperty dialog;
        dialog.chooseType(type);
        UiOf(dialog).mCombo->setPlainText("Alfa\nBeta\nGöteborg");
        UiOf(dialog).tcCombo->setCurrentIndex(1);
        dialog.show();
        // Waits until the window is really on screen, so that the picture is taken of a dialog
        // that has been laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(SaveShot(dialog.grab(), QStringLiteral("propertyeditor-%1.png").arg(type)));
    }
}

QTEST_MAIN(TestPropertyEditor)
#include "test_propertyeditor.moc"
