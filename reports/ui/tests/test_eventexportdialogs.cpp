/*
 * Drives the event-export dialogs and the manual export run against layout files in a temporary
 * application folder. Each test gets a fresh folder and a scripted prompter before the layouts are
 * loaded, so both the shared layout list and the recorded questions start empty. Dialogs that
 * block are answered by a ModalDriver, which must be created before the call that opens the window
 * and is asked afterwards whether it ran. Results are checked in the widgets, in the layout form
 * they produce, and in the files written to disk.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/radiogroup.h"
#include "foundation/ui/tests/modaldriver.h"
#include "records/ui/placeholderedits.h"
#include "records/ui/valuereplacedialog.h"
#include "reports/ui/eventexportdialogs.h"
#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgEventExport)

ZZ_DIALOG_TESTING(TdlgEditRuleSimple)

ZZ_DIALOG_TESTING(TdlgEventExportEditor)
ZZ_DIALOG_TESTING(TdlgEditEexField)
ZZ_DIALOG_TESTING(TdlgEventExportData)
ZZ_DIALOG_TESTING(TdlgEditField)
ZZ_DIALOG_TESTING(TdlgChangeValue)

namespace {

// Tab-ended pairs of field name and caption. The editors show the caption and store the name, so
// the tests below expect "Förnamn" on screen and FNAMN in the layout.
const QString kDeskFields = QStringLiteral("FNAMN=Förnamn\tENAMN=Efternamn\tFORETAG=Företag\tSTATUS=Status\t");

// Writes a layout in Windows-1252 with CRLF after every line, the last one included. The QVERIFY
// here only leaves this helper; the calling test goes on, although it is marked as failed.
void writeLayout(const QString& name, const QStringList& lines)
{
    QDir().mkpath(EventExportLayoutFolder());
    QFile file(EventExportLayoutFolder() + name + QStringLiteral(".eex"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// A file that can't be opened reads as empty text, so comparing with non-empty expected content
// also proves that the file exists.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? Cp1252::decode(file.readAll()) : QString();
}

} // namespace

class TestEventExportDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editorShowsAndReturnsTheLayout();
    void editorOkWritesCancelDoesNot();
    void fieldRows();
    void ruleDialog_data();
    void ruleDialog();
    void fieldButtonOpensTheFieldDialog();
    void replacementsThroughTheValueDialog();
    void layoutListDeleteAsks();
    void manualExportChoice();
    void manualExportRun();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    ScriptedPrompter prompter_;
};

void TestEventExportDialogs::init()
{
    // Replacing the pointer removes the previous test's folder, with all layouts and exported
    // files in it.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The folder must be set before the layouts are loaded, otherwise the list would be filled
    // from the folder of the test before.
    SetAppFolder(dir_->path());
    Prompt::install(&prompter_);
    LoadEventExportLayouts();
}

void TestEventExportDialogs::cleanup()
{
    Prompt::install(nullptr);
    // Forgets the recorded questions, since several tests check that nothing was asked at all.
    prompter_.clear();
}

void TestEventExportDialogs::editorShowsAndReturnsTheLayout()
{
    // The editor's list holds more than the desk's fields: "Händelse" for {Event} isn't in
    // kDeskFields, yet it is translated below.
    const QString fields = EexEditorFieldList(kDeskFields, 1);
    // The first line holds the tab-separated settings and each later line is one export field. The
    // values cover the odd cases: an event without a code, a rule on an unknown field, a field
    // with a trailing comment and a field with no formula.
    const QStringList lines { QStringLiteral("Version=1.0\tApplication=vmvisitor6\tFileDir=\\EventExport\\Pass\\\t"
                                             "FilePrefix=exp\tFileExt=exp\tFileNumLength=4\tSeparator={Semi}\t"
                                             "TextSeparator=\"\tFieldNames=1\tActive=1\tExportButton=1\tEgen=x\t"
                                             "Events=NewP=N;NewC=2;Edit=3;DelC=;DelP=5;Print=3\t"
                                             "Rules=STATUS:>=:2;Okänd:=:a*\tReplace=FORETAG:AB:Aktiebolag:pv\t"
                                             "FormatPhoto=\\Foto\\{FNAMN}_{ENAMN}"),
        QStringLiteral("Händelse={Event}"), QStringLiteral("Namn={FNAMN} {ENAMN} // för passersystemet"),
        QStringLiteral("Företag={FORETAG}"), QStringLiteral("Tom=") };
    const EexLayoutForm form = ReadEexLayoutLines(lines, fields);
    TdlgEventExportEditor dialog(fields);
    auto& ui = UiOf(dialog);
    dialog.setForm(form);
    dialog.setFileTitle(QStringLiteral("/x/sys/Pass.eex"));

    // The title takes only the file name out of the path.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Exportera händelse editor - Pass.eex"));
    QCOMPARE(ui.lvFields->topLevelItemCount(), 4);
    // Rows are numbered from 01 with two digits. The formula column shows captions and leaves out
    // the comment behind the two slashes.
    QCOMPARE(ui.lvFields->topLevelItem(1)->text(0), QStringLiteral("02: Namn"));
    QCOMPARE(ui.lvFields->topLevelItem(1)->text(1), QStringLiteral("{Förnamn} {Efternamn}"));
    QCOMPARE(ui.lvFields->topLevelItem(0)->text(1), QStringLiteral("{Händelse}"));
    QCOMPARE(ui.lvRules->topLevelItem(0)->text(0), QStringLiteral("Status"));
    // A rule on a field missing from the list keeps its own name instead of being dropped.
    QCOMPARE(ui.lvRules->topLevelItem(1)->text(0), QStringLiteral("Okänd"));
    QCOMPARE(ui.lvReplace->topLevelItem(0)->text(1), QStringLiteral("AB (pv)"));
    // Index 3 is DelC, which the layout gives an empty code. That unticks the event, while its
    // edit box still offers "4"; index 0 shows the layout's own code N.
    QVERIFY(!dialog.ckEvent[3]->isChecked());
    QCOMPARE(dialog.edEvent[0]->text(), QStringLiteral("N"));
    QCOMPARE(dialog.edEvent[3]->text(), QStringLiteral("4"));
    QCOMPARE(ui.cbSeparator->currentText(), QStringLiteral("{Semi}"));
    QCOMPARE(ui.pcFile->currentIndex(), 0);
    QCOMPARE(ui.udAnt->value(), 4);
    QCOMPARE(ui.edPhoto->toPlainText(), QStringLiteral("\\Foto\\{Förnamn}_{Efternamn}"));
    QCOMPARE(ui.cbPhoto->itemText(0), QStringLiteral("(Används ej)"));
    // The entry for "not used" plus one for each of the four export fields.
    QCOMPARE(ui.cbPhoto->count(), 5);
    // The dialog hasn't been shown yet, so isVisible would be false for every widget; isVisibleTo
    // tells whether this one would appear with the dialog.
    QVERIFY(!ui.cbApplication->isVisibleTo(&dialog));
    // Filling the widgets from a form must not count as an edit by the user.
    QVERIFY(!dialog.modified());

    // The widgets give back what they were given: nothing is lost on OK.
    QCOMPARE(WriteEexLayoutLines(dialog.form(), fields), WriteEexLayoutLines(form, fields));

    dialog.show();
    QVERIFY(SaveShot(dialog.grab(), QStringLiteral("eventexport-editor-fields") + QStringLiteral(".png")));
    // Page 0 was saved just above, under its own name, so the loop starts at 1.
    for (int page = 1; page < ui.pcMain->count(); ++page) {
        ui.pcMain->setCurrentIndex(page);
        QVERIFY(SaveShot(dialog.grab(), QStringLiteral("eventexport-editor-%1").arg(page) + QStringLiteral(".png")));
    }
    // Unticking switches to the other file page and is the first change that counts as an edit.
    ui.ckOneFile->setChecked(false);
    QCOMPARE(ui.pcFile->currentIndex(), 1);
    QVERIFY(dialog.modified());
}

void TestEventExportDialogs::editorOkWritesCancelDoesNot()
{
    // No such file exists, so the editor opens with its default values.
    const QString path = EventExportLayoutFolder() + QStringLiteral("Ny.eex");
    ModalDriver cancel(QStringLiteral("dlgEventExportEditor"), [](QDialog* d) {
        // A change is made before cancelling so that there is something which could wrongly be
        // written.
        UiOf(qobject_cast<TdlgEventExportEditor*>(d)).ckButton->setChecked(true);
        d->reject();
    });
    QVERIFY(!EditEventExportLayout(path, 1, kDeskFields));
    QVERIFY(cancel.ran());
    QVERIFY(!QFile::exists(path));

    ModalDriver ok(QStringLiteral("dlgEventExportEditor"), [](QDialog* d) {
        auto* editor = qobject_cast<TdlgEventExportEditor*>(d);
        auto& ui = UiOf(editor);
        QVERIFY(ui.ckOneFile->isChecked());
        // Defaults of a new layout: one file per event, eight digits in the number and no text
        // separator.
        QCOMPARE(ui.udAnt->value(), 8);
        QCOMPARE(ui.cbTSep->currentText(), QStringLiteral("{ingen}"));
        ui.ckButton->setChecked(true);
        // Clicks the button instead of accepting the dialog, so that the button's own handling is
        // part of the test.
        ui.btOK->click();
    });
    QVERIFY(EditEventExportLayout(path, 1, kDeskFields));
    QVERIFY(ok.ran());
    // Settings left empty aren't written: there is no FileDir and, with "{ingen}" chosen, no
    // TextSeparator. Without fields the file is the settings line alone, which still ends with a
    // tab and CRLF.
    QCOMPARE(readText(path),
        QStringLiteral("Version=1.0\tApplication=vmvisitor6\tFileNumLength=8\tSeparator={Tab}\tFieldNames=0\t"
                       "Active=1\tExportButton=1\t\r\n"));
}

void TestEventExportDialogs::fieldRows()
{
    TdlgEventExportEditor dialog(EexEditorFieldList(kDeskFields, 1));
    auto& ui = UiOf(dialog);
    // ImagePhoto names the export field B, so the photo box has to follow that field through the
    // deletions below.
    dialog.setForm(ReadEexLayoutLines({ QStringLiteral("Version=1.0\tImagePhoto=B\t"), QStringLiteral("A={FNAMN}"),
                                          QStringLiteral("B=\\foto\\{ENAMN}"), QStringLiteral("C=") },
        EexEditorFieldList(kDeskFields, 1)));
    QCOMPARE(ui.cbPhoto->currentText(), QStringLiteral("B"));

    ModalDriver add(QStringLiteral("dlgEditEexField"), [](QDialog* d) {
        auto* field = qobject_cast<TdlgEditEexField*>(d);
        QCOMPARE(field->windowTitle(), QStringLiteral("Nytt fält"));
        QVERIFY(UiOf(field).edDest->text().isEmpty());
        UiOf(field).edDest->setText(QStringLiteral("D"));
        UiOf(field).edExp->setPlainText(QStringLiteral("{Företag}"));
        UiOf(field).edCom->setText(QStringLiteral("ny"));
        UiOf(field).btOK->click();
    });
    // Doesn't return until the driver has clicked OK in the field dialog, so the new row can be
    // checked straight away.
    dialog.btNewClick();
    QVERIFY(add.ran());
    QCOMPARE(ui.lvFields->topLevelItem(3)->text(0), QStringLiteral("04: D"));
    // The list doesn't show the comment, so it is looked up in the form.
    QCOMPARE(dialog.form().fields.at(3).comment, QStringLiteral("ny"));

    // Deleting a row asks nothing; the photo field stays chosen while it exists.
    ui.lvFields->setCurrentItem(ui.lvFields->topLevelItem(0));
    // Deletes A. The selection moves on to B, which is what the second btDeleteClick below removes
    // without selecting anything first.
    dialog.btDeleteClick();
    QVERIFY(prompter_.asked().isEmpty());
    QCOMPARE(ui.lvFields->topLevelItemCount(), 3);
    QCOMPARE(ui.cbPhoto->currentText(), QStringLiteral("B"));
    QCOMPARE(dialog.form().fields.first().name, QStringLiteral("B"));
    QCOMPARE(ui.lvFields->currentItem()->text(0), QStringLiteral("02: B")); // the others keep their numbers
    dialog.btDeleteClick();
    // With B gone the photo box falls back to "not used", and the settings line no longer names a
    // photo field.
    QCOMPARE(ui.cbPhoto->currentText(), QStringLiteral("(Används ej)"));
    QCOMPARE(WriteEexLayoutLines(dialog.form(), QString()).first().contains(QStringLiteral("ImagePhoto")), false);

    ModalDriver edit(QStringLiteral("dlgEditEexField"), [](QDialog* d) {
        auto* field = qobject_cast<TdlgEditEexField*>(d);
        QCOMPARE(field->windowTitle(), QStringLiteral("Ändra fält"));
        QCOMPARE(UiOf(field).edDest->text(), QStringLiteral("C"));
        UiOf(field).edDest->setText(QStringLiteral("C2"));
        UiOf(field).btOK->click();
    });
    // C and D are left, with C first. Deletion kept the old numbers, but an edit renumbers the
    // list, so C comes back as "01: C2".
    ui.lvFields->setCurrentItem(ui.lvFields->topLevelItem(0));
    dialog.btEditClick();
    QVERIFY(edit.ran());
    QCOMPARE(ui.lvFields->topLevelItem(0)->text(0), QStringLiteral("01: C2"));

    ModalDriver cancel(QStringLiteral("dlgEditEexField"), [](QDialog* d) { d->reject(); });
    // Cancel is reported as the text "-1", so a caller must test for it before using the answer as
    // a field.
    QCOMPARE(EditExportField(QStringLiteral("x"), QStringLiteral("n"), QStringLiteral("f"), kDeskFields, QString()),
        QStringLiteral("-1"));
}

void TestEventExportDialogs::ruleDialog_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("shown");
    // Its first character is an operator too, so a lookup that stops at one character would pick
    // the wrong entry.
    QTest::newRow("two characters before one") << ">=" << ">= (större eller lika med)";
    QTest::newRow("not equal") << "<>" << "<> (skilt från)";
    QTest::newRow("less") << "<" << "< (mindre än)";
    // An operator the dialog doesn't know selects the first entry.
    QTest::newRow("unknown: first entry") << "~" << "= (lika med)";
}

void TestEventExportDialogs::ruleDialog()
{
    QFETCH(QString, op);
    QFETCH(QString, shown);
    TdlgEditRuleSimple dialog(EexEditorFieldList(kDeskFields, 1));
    auto& ui = UiOf(dialog);
    dialog.setRule(QStringLiteral("ENAMN"), op, QStringLiteral("And*,Berg"));
    QCOMPARE(ui.cbField->currentText(), QStringLiteral("Efternamn"));
    QCOMPARE(ui.cbCondition->currentText(), shown);
    QString field, resultOp, values;
    dialog.rule(&field, &resultOp, &values);
    QCOMPARE(field, QStringLiteral("ENAMN"));
    // The operator is the part of the entry before its first space: ">= (större eller lika med)"
    // gives ">=". For the row with "~" this means that the rule comes back with "=".
    QCOMPARE(resultOp, shown.section(QLatin1Char(' '), 0, 0));
    QCOMPARE(values, QStringLiteral("And*,Berg"));

    // Choosing by caption has to return the stored name, here Event for "Händelse".
    ui.cbField->setCurrentText(QStringLiteral("Händelse"));
    dialog.rule(&field, &resultOp, &values);
    QCOMPARE(field, QStringLiteral("Event"));
}

// The export field's "..." is the records room's data-field dialog: the
// field chosen there by its caption goes into the formula at the cursor.
void TestEventExportDialogs::fieldButtonOpensTheFieldDialog()
{
    TdlgEditEexField field(EexEditorFieldList(kDeskFields, 1));
    auto& ui = UiOf(field);
    ui.edExp->setPlainText(QStringLiteral("Hej "));
    // setPlainText leaves the cursor at the start, and the chosen field would then land before
    // "Hej ".
    ui.edExp->moveCursor(QTextCursor::End);
    QString offered;
    ModalDriver pick(QStringLiteral("dlgEditField"), [&](QDialog* d) {
        auto* dialog = qobject_cast<TdlgEditField*>(d);
        QVERIFY(dialog);
        QComboBox* fields = UiOf(dialog).cbFields;
        // Collects every caption with a semicolon after it, so the check can look for the whole
        // entry "Företag;" and a failure prints the list that was offered.
        for (int i = 0; i < fields->count(); ++i)
            offered += fields->itemText(i) + u';';
        fields->setCurrentText(QStringLiteral("Företag"));
        d->accept();
    });
    ui.btEdit->click();
    QVERIFY(pick.ran());
    QVERIFY2(offered.contains(QStringLiteral("Företag;")), qPrintable(offered));
    QCOMPARE(ui.edExp->toPlainText(), QStringLiteral("Hej {FORETAG}")); // the caption's field name
    QVERIFY(prompter_.asked().isEmpty());
}

// "Ny" and "Ändra" of the replacements open the records room's "Ersätt
// värde" on the rule; OK makes the dialog's answer the rule, Cancel keeps it.
void TestEventExportDialogs::replacementsThroughTheValueDialog()
{
    TdlgEventExportEditor dialog(EexEditorFieldList(kDeskFields, 1));
    auto& ui = UiOf(dialog);
    EexLayoutForm form;
    // A replacement is one record of field, old text, new text and flags, separated by colons.
    form.replacements = QStringList { QStringLiteral("FORETAG:AB:Aktiebolag:wv") };
    dialog.setForm(form);
    {
        // The inner block ends this driver's life before the next one, for a dialog of the same
        // name, is created.
        ModalDriver cancel(QStringLiteral("dlgChangeValue"), [](QDialog* d) { d->reject(); });
        dialog.btNewReplaceClick();
        QVERIFY(cancel.ran());
    }
    QVERIFY(prompter_.asked().isEmpty());
    QCOMPARE(ui.lvReplace->topLevelItemCount(), 1);

    QString seen;
    ModalDriver change(QStringLiteral("dlgChangeValue"), [&](QDialog* d) {
        auto* value = qobject_cast<TdlgChangeValue*>(d);
        QVERIFY(value);
        // Notes what the dialog was opened with. The flag wv in the rule arrives as whole word,
        // the 1 at the end of the expected text.
        seen = value->column() + u'|' + value->fromText() + u'|' + value->toText() + u'|'
            + QString::number(value->wholeWord());
        // The switches true, false, true are stored as "cs,pv"; wv disappears because whole word
        // is now off.
        value->setState(value->column(), QStringLiteral("ab"), QStringLiteral("AB"), true, false, true);
        UiOf(value).btnOk->click();
    });
    ui.lvReplace->setCurrentItem(ui.lvReplace->topLevelItem(0));
    dialog.btEditReplaceClick();
    QVERIFY(change.ran());
    QCOMPARE(seen, QStringLiteral("FORETAG|AB|Aktiebolag|1"));
    QCOMPARE(dialog.form().replacements, QStringList { QStringLiteral("FORETAG:ab:AB:cs,pv") });
    QCOMPARE(ui.lvReplace->topLevelItem(0)->text(0), QStringLiteral("Företag"));

    // The edited row is still the current one after the list was refreshed, so deleting needs no
    // new selection. No keeps the row and Yes removes it.
    prompter_.setNextAnswer(IDNO);
    dialog.btDeleteReplaceClick();
    QCOMPARE(ui.lvReplace->topLevelItemCount(), 1);
    prompter_.setNextAnswer(IDYES);
    dialog.btDeleteReplaceClick();
    QCOMPARE(ui.lvReplace->topLevelItemCount(), 0);
    QCOMPARE(prompter_.asked().last().text, QStringLiteral("Ta bort markerad ersätt?"));
}

void TestEventExportDialogs::layoutListDeleteAsks()
{
    {
        // With no layouts the buttons that need a selected row are disabled.
        TdlgEventExport empty(1, kDeskFields);
        auto& ui = UiOf(empty);
        QCOMPARE(ui.lvEEx->topLevelItemCount(), 0);
        QVERIFY(!ui.btEdit->isEnabled());
        QVERIFY(!ui.btDelete->isEnabled());
    }
    // The backslash path counts from the application folder and is shown as a full path in the
    // platform's own notation.
    writeLayout(QStringLiteral("Pass"), { QStringLiteral("Version=1.0\tFileDir=\\ut\\pass\\\t") });
    writeLayout(QStringLiteral("Logg"), { QStringLiteral("Version=1.0\tActive=0\t") });
    LoadEventExportLayouts(); // as the desk does at start; the list itself only loads once
    TdlgEventExport dialog(1, kDeskFields);
    auto& ui = UiOf(dialog);
    QCOMPARE(ui.lvEEx->topLevelItemCount(), 2);
    // Sorted by name, as Logg was written after Pass. It is listed although Active is 0, and
    // having no FileDir it shows the EventExport folder as its target.
    QCOMPARE(ui.lvEEx->topLevelItem(0)->text(0), QStringLiteral("Logg"));
    QCOMPARE(ui.lvEEx->topLevelItem(0)->text(1),
        QDir::toNativeSeparators(dir_->path() + QStringLiteral("/EventExport/")));
    QCOMPARE(ui.lvEEx->topLevelItem(1)->text(1), QDir::toNativeSeparators(dir_->path() + QStringLiteral("/ut/pass/")));
    QVERIFY(ui.btDelete->isEnabled());
    dialog.show();
    QVERIFY(SaveShot(dialog.grab(), QStringLiteral("eventexport-list") + QStringLiteral(".png")));

    prompter_.setNextAnswer(IDNO);
    // The first row is already current when the dialog opens, so the question concerns Logg
    // without any selection being made here.
    dialog.btDeleteClick();
    QVERIFY(QFile::exists(EventExportLayoutFolder() + QStringLiteral("Logg.eex")));
    QVERIFY(!dialog.changed());
    QCOMPARE(prompter_.asked().last().text,
        QStringLiteral("Är du säker på att du vill ta bort eventexport-layouten Logg?"));
    prompter_.setNextAnswer(IDYES);
    dialog.btDeleteClick();
    // Yes removes the file itself as well as the row, and the dialog then reports a change to its
    // caller.
    QVERIFY(!QFile::exists(EventExportLayoutFolder() + QStringLiteral("Logg.eex")));
    QVERIFY(dialog.changed());
    QCOMPARE(ui.lvEEx->topLevelItemCount(), 1);
    QCOMPARE(ui.lvEEx->currentItem()->text(0), QStringLiteral("Pass"));

    // Editing with OK reloads the list and selects the edited layout.
    ModalDriver ok(QStringLiteral("dlgEventExportEditor"), [](QDialog* d) {
        UiOf(qobject_cast<TdlgEventExportEditor*>(d)).ckActive->setChecked(false);
        UiOf(qobject_cast<TdlgEventExportEditor*>(d)).btOK->click();
    });
    dialog.btEditClick();
    QVERIFY(ok.ran());
    // Read from the shared layout list rather than the widgets, which proves that the saved file
    // was loaded again.
    QCOMPARE(GetRecordValue(QStringLiteral("Active"), EventExportLayouts().first().settings), QStringLiteral("0"));
    QCOMPARE(ui.lvEEx->currentItem()->text(0), QStringLiteral("Pass"));
}

void TestEventExportDialogs::manualExportChoice()
{
    ModalDriver none(QStringLiteral("dlgEventExportData"), [](QDialog* d) {
        auto* data = qobject_cast<TdlgEventExportData*>(d);
        QCOMPARE(UiOf(data).ComboBox1->count(), 0);
        QCOMPARE(UiOf(data).cbEvents->currentText(), QStringLiteral("Ändring"));
        UiOf(data).btOK->click();
    });
    // The answer has three tab-separated parts: the ticked layouts, the event's number and the
    // choice of what to export. Without layouts the first part is empty, but the text still
    // differs from that of a cancelled dialog.
    QCOMPARE(ShowEventExportData(), QStringLiteral("\t3\t0"));

    // Nothing here reloads the layouts after the files are written, so ShowEventExportData has to
    // pick them up itself.
    for (const char* name : { "a", "b", "c" })
        writeLayout(QString::fromLatin1(name), { QStringLiteral("Version=1.0\t") });
    ModalDriver three(QStringLiteral("dlgEventExportData"), [](QDialog* d) {
        auto* data = qobject_cast<TdlgEventExportData*>(d);
        QCOMPARE(UiOf(data).ComboBox1->count(), 3);
        // Every layout starts out ticked; the test clears the middle one, which gives "0;2" in the
        // answer.
        QCOMPARE(UiOf(data).ComboBox1->item(2)->checkState(), Qt::Checked);
        data->show();
        QVERIFY(SaveShot(data->grab(), QStringLiteral("eventexport-manual") + QStringLiteral(".png")));
        UiOf(data).ComboBox1->item(1)->setCheckState(Qt::Unchecked);
        UiOf(data).cbEvents->setCurrentText(QStringLiteral("Ta bort besök"));
        UiOf(data).rgExportWhat->setItemIndex(1);
        UiOf(data).btOK->click();
    });
    QCOMPARE(ShowEventExportData(), QStringLiteral("0;2\t4\t1"));
    ModalDriver cancel(QStringLiteral("dlgEventExportData"), [](QDialog* d) { d->reject(); });
    // Cancel gives empty text without tabs, which RunEventExportData takes as nothing to do.
    QCOMPARE(ShowEventExportData(), QString());
}

void TestEventExportDialogs::manualExportRun()
{
    // The two layouts differ in what could stop them: the first is inactive, the second has an
    // empty code for DelC. The prefixes a and b fix their order, which the indexes passed below
    // depend on.
    writeLayout(QStringLiteral("a_av"), { QStringLiteral("Version=1.0\tActive=0\tFileDir=\\ut\\\tFileName=av.txt\t"),
                                            QStringLiteral("N={FNAMN}") });
    writeLayout(QStringLiteral("b_utan"), { QStringLiteral("Version=1.0\tEvents=DelC=\tFileDir=\\ut\\\tFileName=utan.txt\t"),
                                              QStringLiteral("N={FNAMN}") });
    LoadEventExportLayouts();
    const QStringList list { QStringLiteral("FNAMN=Ann\tENAMN=A\t"), QStringLiteral("FNAMN=Bo\tENAMN=B\t") };
    // Layouts 0 and 1, event 4, whole list. The inactive layout still runs and writes both people;
    // the other has no code for event 4 and writes nothing, so the total is 2.
    EventExportResult result = RunEventExportData(QStringLiteral("0;1\t4\t1"), list.first(), list, QStringLiteral("u"));
    QVERIFY(result.ok());
    QCOMPARE(result.written, 2);
    QCOMPARE(readText(dir_->path() + QStringLiteral("/ut/av.txt")), QStringLiteral("Ann\r\nBo\r\n"));
    QVERIFY(!QFile::exists(dir_->path() + QStringLiteral("/ut/utan.txt")));

    // Layout 1, event 3 and only the single record. Its empty code concerned DelC alone, so this
    // time it writes Bo, even though the list holds two people.
    result = RunEventExportData(QStringLiteral("1\t3\t0"), list.last(), list, QStringLiteral("u"));
    QCOMPARE(result.written, 1);
    QCOMPARE(readText(dir_->path() + QStringLiteral("/ut/utan.txt")), QStringLiteral("Bo\r\n"));
    QCOMPARE(RunEventExportData(QString(), list.last(), list, QStringLiteral("u")).written, 0);
}

QTEST_MAIN(TestEventExportDialogs)
#include "test_eventexportdialogs.moc"
