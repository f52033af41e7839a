/*
 * Tests a FieldPropertyContext on bare entry forms, without a real dialog. A test puts a property
 * file of tab-separated lines in a temporary folder, opens a context on a form built from
 * "name:number" entries, applies the properties and then drives the edits and the companion
 * controls laid over them. Calls run in a fixed order: open, applyAll, the actions under test,
 * then close, which is the step that writes the file, so file checks come after it. The folder,
 * the fixed clock and the scripted prompter are set up anew for each test, and expected dates and
 * prompt counts depend on them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include "foundation/codec.h"
#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "records/fieldchecks.h"
#include "records/fieldvalues.h"
#include "records/propertyfile.h"
#include "records/ui/fieldproperties.h"

namespace {

// A dialog's entry form: one label and one edit per field, as the visit
// dialog's standard grid builds them.
struct EntryForm {
    // Must be declared before area and other, whose initialisers call form.get(). It owns them as
    // Qt children, so the raw pointers are valid for as long as this struct lives.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    QWidget* area = new QWidget(form.get());
    QWidget* other = new QWidget(form.get());
    // Keyed by the bare field name, without the "ed" or "la" prefix. The pointers do not own their
    // widgets; area does.
    QHash<QString, QLineEdit*> edits;
    QHash<QString, QLabel*> labels;

    // Splits each entry at the colon: "Regnr:9" gives a label named laRegnr and an edit named
    // edRegnr, both tagged 9. An entry without a colon would get tag 0, since toInt gives 0 for
    // empty text.
    EntryForm(const QStringList& fields)
    {
        // Rows are 44 pixels apart, so 60 per field leaves spare room below the last one. With 11
        // fields the form is 700 high, while the last edit ends at 10 * 44 + 40 + 22 = 502.
        form->resize(600, 60 * int(fields.size()) + 40);
        area->setGeometry(0, 0, 600, 60 * int(fields.size()) + 40);
        int row = 0;
        for (const QString& entry : fields) {
            const QString field = entry.section(':', 0, 0);
            const int tag = entry.section(':', 1, 1).toInt();
            auto* label = new QLabel(field, area);
            label->setObjectName("la" + field);
            SetControlTag(label, tag);
            // The label fills the 16 pixels straight above its edit. The geometry checks in
            // companionsPerType count on that distance.
            label->setGeometry(4, row * 44 + 24, 200, 16);
            auto* edit = new QLineEdit(area);
            edit->setObjectName("ed" + field);
            SetControlTag(edit, tag);
            edit->setGeometry(4, row * 44 + 40, 200, 22);
            edits.insert(field, edit);
            labels.insert(field, label);
            ++row;
        }
    }
};

// A file that can't be opened gives the same empty array as an empty file, so a test that must
// tell them apart also checks for non-empty bytes or for the file's existence.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Encodes the text as Cp1252, so "ä" becomes a single byte, and writes without the Text flag, so
// callers must spell out \r\n. QVERIFY leaves only this helper when the open fails: the test is
// marked as failed, but its caller runs on.
void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Cp1252::encode(text));
}

// An entry form with its property context opened and applied.
struct OpenForm {
    // Declared before context, so the context is built on an existing form and is destroyed before
    // that form.
    EntryForm entry;
    FieldPropertyContext context;
    bool exposed = false;

    // Applies the properties at once. A test that needs text in an edit before applyAll has to
    // build the form and the context itself.
    OpenForm(const QStringList& fields, const QString& path, bool shown = false)
        : entry(fields)
        , context(entry.form.get())
    {
        // Focus and typing need a visible window. The result is kept in exposed because a
        // constructor can't report it, and the test checks it with QVERIFY.
        if (shown) {
            entry.form->show();
            exposed = QTest::qWaitForWindowExposed(entry.form.get());
        }
        context.open(path, { entry.area });
        context.applyAll();
    }
};

// The number is a second way to name a field: 9 in a required list means Regnr. The row order
// matters too, as requiredFields expects its prompts in that order.
const QStringList kFields = { "Enamn:4", "Fnamn:5", "Personnr:6", "Foretag:7", "Nr:8", "Regnr:9", "Extra:10",
    "Extra2:18", "Extra3:23", "Extra4:24", "Extra5:25" };

} // namespace

class TestFieldControls : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void companionsPerType_data();
    void companionsPerType();
    void aliasCombo();
    void typeAheadAndExit();
    void fixedAndNoSaveRules();
    void checkBoxValues();
    void newRecordDefaults();
    void markerClicksAndDoubleClicks();
    void personNumberOnExit();
    void dateFieldTyping();
    void caseModes();
    void requiredFields();
    void uniqueFieldsAndCounters();
    void unchangedCloseKeepsFile();
    void closeWritesChangesAndKeepsOtherLines();
    void normalEverywhereAsksBeforeDeleting();
    void contextsOfTwoDialogsStayApart();

private:
    // Usable only after init has created root_.
    QString path() const { return root_->filePath("properties.cfg"); }
    std::unique_ptr<QTemporaryDir> root_;
    ScriptedPrompter prompter_;
    // Declared after prompter_, so it is destroyed first and never outlives the prompter it points
    // to.
    std::unique_ptr<Prompt::Scope> scope_;
};

// Qt Test runs this before every test function and again for every data row, so no row sees the
// files or prompts of another.
void TestFieldControls::init()
{
    // Replacing the pointer deletes the previous folder with its files.
    root_ = std::make_unique<QTemporaryDir>();
    SetAppFolder(root_->path());
    prompter_.clear();
    // Ends the old scope before a new one starts. With the assignment alone, the new scope would
    // be constructed while the old one was still alive.
    scope_.reset();
    scope_ = std::make_unique<Prompt::Scope>(&prompter_);
    // Expected dates are worked out from this day: 2024-05-17 plus 7 days is 2024-05-24.
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(9, 30)));
}

// Runs after a failed test as well, so the fixed clock and the prompter's scope don't leak out of
// it.
void TestFieldControls::cleanup()
{
    Clock::reset();
    scope_.reset();
}

// The line column holds what follows the field name and its tab. An empty kind means that no
// companion is expected, and readOnly tells whether the edit is locked against typing.
void TestFieldControls::companionsPerType_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("person number") << "1\t0\t0\t" << "QLabel" << false;
    QTest::newRow("combo") << "2\tA;B;\t" << "QComboBox" << false;
    QTest::newRow("date") << "3\t1\t" << "QLabel" << false;
    QTest::newRow("counter") << "4\t0007\t0\t\t" << "QLabel" << true;
    // Differs from the row above only in the last value: the 1 leaves the edit open for typing.
    QTest::newRow("manual counter") << "4\t0007\t0\t\t1" << "QLabel" << false;
    QTest::newRow("choice") << "5\tJa;Nej;\t" << "QGroupBox" << false;
    QTest::newRow("default text") << "6\tGäst" << "QLabel" << true;
    QTest::newRow("random") << "7\t6" << "QLabel" << false;
    QTest::newRow("check box") << "8\tJa;Nej\t1" << "QCheckBox" << false;
    QTest::newRow("note") << "9" << "QLabel" << true;
    // Text that isn't a number and the number 0 are both expected to give no companion and the
    // type -1.
    QTest::newRow("no number") << "x\tA" << "" << false;
    QTest::newRow("normal") << "0\t" << "" << false;
}

// Writes the row's line for the field Extra, so the combo row becomes "Extra\t2\tA;B;\t", and
// checks the companion's class, its link back to the edit, the lock and the geometry.
void TestFieldControls::companionsPerType()
{
    QFETCH(QString, line);
    QFETCH(QString, kind);
    QFETCH(bool, readOnly);
    writeFile(path(), "Extra\t" + line + "\r\n");
    OpenForm open(kFields, path());
    EntryForm& form = open.entry;
    FieldPropertyContext& context = open.context;
    QLineEdit* edit = form.edits.value("Extra");
    QWidget* companion = context.companion(edit);
    if (kind.isEmpty()) {
        QVERIFY(!companion);
        QCOMPARE(context.propertyType(edit), -1);
    } else {
        QVERIFY(companion);
        QCOMPARE(QString(companion->metaObject()->className()), kind);
        QCOMPARE(context.editOf(companion), edit);
        QCOMPARE(edit->isReadOnly(), readOnly);
        // Asks with the companion instead of the edit; either control must lead to the same
        // property.
        QCOMPARE(context.propertyType(companion), FieldProperty::TypeOf(line));
        if (kind == "QLabel") {
            // Marker panels sit inside the edit's right end.
            QVERIFY(edit->geometry().contains(companion->geometry()));
        } else if (kind == "QComboBox") {
            // A combo replaces the edit exactly and leaves the label visible.
            QCOMPARE(companion->geometry(), edit->geometry());
        } else {
            // Radio groups and check boxes cover the label too.
            QCOMPARE(companion->geometry().top(), edit->geometry().top() - 16);
            // Extra stands in row 6, with its label at 288 and its edit at 304, 22 high. The
            // companion must therefore start at 288 and be 38 high.
            QCOMPARE(companion->height(), edit->height() + 16);
        }
        // Moving the edit brings its companion along.
        edit->move(edit->x() + 30, edit->y() + 44 * 2);
        context.alignCompanion(edit);
        QVERIFY(companion->geometry().intersects(edit->geometry()));
    }
    // Reached by the rows without a companion as well: closing must succeed for them too.
    QVERIFY(context.close());
}

// Items written as "A:Alfa" show the caption Alfa in the list but store the key A in the edit.
void TestFieldControls::aliasCombo()
{
    writeFile(path(), "Foretag\t2\tA:Alfa;B:Beta\t3\r\n");
    EntryForm form(kFields);
    FieldPropertyContext context(form.form.get());
    // Set before the properties are applied, to show that the combo takes its first selection from
    // existing text and that "b" matches the key B whatever its case.
    form.edits["Foretag"]->setText("b");
    context.open(path(), { form.area });
    context.applyAll();
    QComboBox* combo = context.comboOf(form.edits["Foretag"]);
    QVERIFY(combo && !combo->isEditable());
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QString("Alfa"));
    QCOMPARE(combo->itemText(1), QString("Beta"));
    QCOMPARE(combo->currentText(), QString("Beta"));
    combo->setCurrentIndex(0);
    QCOMPARE(form.edits["Foretag"]->text(), QString("A"));
    combo->setCurrentIndex(1);
    QCOMPARE(form.edits["Foretag"]->text(), QString("B"));
    QVERIFY(context.close());
    // Choosing among existing items changes the edit only, so the file must come back byte for
    // byte.
    QCOMPARE(bytesOf(path()), QByteArray("Foretag\t2\tA:Alfa;B:Beta\t3\r\n"));
}

// Follows a list whose last value is 0, which accepts new values and learns them: completion while
// typing, tidying on exit, then growth of the list.
void TestFieldControls::typeAheadAndExit()
{
    writeFile(path(), "Foretag\t2\tAlfa;Beta;\t0\r\n");
    EntryForm form(kFields);
    form.form->show();
    FieldPropertyContext context(form.form.get());
    context.open(path(), { form.area });
    context.applyAll();
    QLineEdit* edit = form.edits["Foretag"];
    QComboBox* combo = context.comboOf(edit);
    QVERIFY(combo && combo->isEditable());
    combo->lineEdit()->setFocus();
    QTest::keyClicks(combo->lineEdit(), "al");
    QCOMPARE(combo->currentText(), QString("alfa"));
    // The completion is selected, so the next key would replace it. The typed "al" keeps its lower
    // case until exit, when the text takes the list's spelling, Alfa.
    QCOMPARE(combo->lineEdit()->selectedText(), QString("fa"));
    context.exitOf(combo);
    QCOMPARE(combo->currentText(), QString("Alfa"));
    QCOMPARE(edit->text(), QString("Alfa"));
    // A value not in the list joins it and the written file.
    combo->setEditText("Gamma");
    // Learning happens on exit, not when the text is set. Gamma is appended at index 2, after Alfa
    // and Beta.
    context.exitOf(combo);
    QCOMPARE(combo->findText("Gamma"), 2);
    combo->setEditText("Delta");
    context.exitOf(combo);
    QVERIFY(context.close());
    // Gamma was entered before Delta, yet the file lists Delta first: the written order is not the
    // order of entry.
    QCOMPARE(bytesOf(path()), QByteArray("Foretag\t2\tAlfa;Beta;Delta;Gamma;\t0\r\n"));
}

// Covers the other two list rules: with 1 a new value is accepted but not added to the list, with
// 2 only listed values can be picked.
void TestFieldControls::fixedAndNoSaveRules()
{
    writeFile(path(), "Foretag\t2\tAlfa;Beta;\t1\r\nExtra\t2\tAlfa;Beta;\t2\r\n");
    OpenForm open(kFields, path());
    EntryForm& form = open.entry;
    FieldPropertyContext& context = open.context;
    QComboBox* noSave = context.comboOf(form.edits["Foretag"]);
    noSave->setEditText("Gamma");
    context.exitOf(noSave);
    // The typed value reaches the edit although the list stays at two items.
    QCOMPARE(form.edits["Foretag"]->text(), QString("Gamma"));
    QCOMPARE(noSave->count(), 2);
    QComboBox* fixed = context.comboOf(form.edits["Extra"]);
    QVERIFY(!fixed->isEditable());
    form.edits["Extra"]->setText("Gamma");
    // Brings a text set in the edit over to its combo. A value outside a fixed list leaves nothing
    // selected, index -1.
    context.syncCompanion(form.edits["Extra"]);
    QCOMPARE(fixed->currentIndex(), -1);
    QVERIFY(context.close());
    QCOMPARE(bytesOf(path()), QByteArray("Foretag\t2\tAlfa;Beta;\t1\r\nExtra\t2\tAlfa;Beta;\t2\r\n"));
}

// The pair "Ja;Nej" gives the text for checked and for unchecked. Matching ignores case, so "nej"
// clears the box, and any text outside the pair, such as "Kanske", shows as partially checked.
void TestFieldControls::checkBoxValues()
{
    writeFile(path(), "Extra3\t8:lab=Foto\tJa;Nej\t1\r\n");
    EntryForm form(kFields);
    FieldPropertyContext context(form.form.get());
    context.open(path(), { form.area });
    QLineEdit* edit = form.edits["Extra3"];
    edit->setText("nej");
    context.applyAll();
    auto* box = qobject_cast<QCheckBox*>(context.companion(edit));
    QVERIFY(box);
    // The lab= part of the type value renames both the field's label and the box.
    QCOMPARE(form.labels["Extra3"]->text(), QString("Foto"));
    QCOMPARE(box->text(), QString("Foto"));
    QCOMPARE(box->checkState(), Qt::Unchecked);
    edit->setText("Kanske");
    context.syncCompanion(edit);
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    box->click(); // partially -> checked
    QCOMPARE(box->checkState(), Qt::Checked);
    QCOMPARE(edit->text(), QString("Ja"));
    QVERIFY(context.close());
    QCOMPARE(bytesOf(path()), QByteArray("Extra3\t8:lab=Foto\tJa;Nej\t1\r\n"));
}

void TestFieldControls::newRecordDefaults()
{
    // Nr's line names this file as its last value, so its number must come from here, 0042, and
    // not from the 0001 in the line.
    QVERIFY(WriteCounterFile("\\kort.txt", "0042"));
    writeFile(path(), "Nr\t4\t0001\t0\t\\kort.txt\r\nRegnr\t4\t0009\t0\t\t1\r\nExtra\t3\t3\td7\t\r\nExtra2\t3\t3\t36\t\r\n"
                      "Extra3\t5\tRöd;Grön;Blå;\t1\r\nExtra4\t6\tGäst\r\nExtra5\t8\tJa;Nej\t0\r\n");
    OpenForm open(kFields, path());
    EntryForm& form = open.entry;
    FieldPropertyContext& context = open.context;
    // Fills the edits as for a new record. The manual counter Regnr is left empty and open for
    // typing.
    context.applyNewRecordDefaults();
    QCOMPARE(form.edits["Nr"]->text(), QString("0042"));
    QVERIFY(form.edits["Nr"]->isReadOnly());
    QCOMPARE(form.edits["Regnr"]->text(), QString());
    QVERIFY(!form.edits["Regnr"]->isReadOnly());
    QCOMPARE(form.edits["Extra"]->text(), QString("2024-05-24"));
    // A plain 36 counts months, three years on from 2024-05-17, while d7 above counts days.
    QCOMPARE(form.edits["Extra2"]->text(), QString("2027-05-17"));
    // The default is an index from zero: 1 in "Röd;Grön;Blå;" picks Grön. The check box in Extra5
    // has 0 and starts as Nej.
    QCOMPARE(form.edits["Extra3"]->text(), QString("Grön"));
    QCOMPARE(form.edits["Extra4"]->text(), QString("Gäst"));
    QCOMPARE(form.edits["Extra5"]->text(), QString("Nej"));
    auto* group = qobject_cast<QGroupBox*>(context.companion(form.edits["Extra3"]));
    // findChildren lists siblings in the order they were created, so at(1) is the button for Grön.
    QVERIFY(group->findChildren<QRadioButton*>().at(1)->isChecked());
    // The manual counter fills on double click.
    QTest::mouseDClick(form.edits["Regnr"], Qt::LeftButton);
    QCOMPARE(form.edits["Regnr"]->text(), QString("0009"));

    // Once saved, both counters move on.
    const QList<CounterUse> uses = context.counterUses();
    QCOMPARE(uses.size(), 2);
    QVERIFY(context.close());
    for (const CounterUse& use : uses)
        QVERIFY(AdvanceCounter(use));
    // Counting keeps the leading zeros: 0042 becomes 0043.
    QCOMPARE(ReadCounterFile("\\kort.txt"), QString("0043"));
    PropertyFile file;
    QVERIFY(file.load(path()));
    // Regnr names no counter file, so its next number goes back into its own property line, 0009
    // to 0010, with the other values kept.
    QCOMPARE(file.propertyText("Regnr", 9), QString("4\t0010\t0\t\t1"));
}

// A click on the marker of a random-number field, with either button, draws a new six-digit value;
// a double click in a date field enters the fixed day.
void TestFieldControls::markerClicksAndDoubleClicks()
{
    writeFile(path(), "Extra\t7\t6\r\nExtra2\t3\t1\t\t\r\n");
    OpenForm open(kFields, path());
    EntryForm& form = open.entry;
    FieldPropertyContext& context = open.context;
    QWidget* marker = context.companion(form.edits["Extra"]);
    QTest::mouseClick(marker, Qt::LeftButton);
    const QString first = form.edits["Extra"]->text();
    QCOMPARE(first.size(), 6);
    QVERIFY(first.toLongLong() >= 0);
    QStringList values { first };
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(marker, Qt::RightButton);
        values << form.edits["Extra"]->text();
        QCOMPARE(values.last().size(), 6);
    }
    values.removeDuplicates();
    // Single draws may repeat, so the test asks only for at least two different values out of six.
    QVERIFY(values.size() > 1);
    QTest::mouseDClick(form.edits["Extra2"], Qt::LeftButton);
    QCOMPARE(form.edits["Extra2"]->text(), QString("2024-05-17"));
    QVERIFY(context.close());
}

// Leaving the field puts in a missing dash, so 8112189876 becomes 811218-9876, and updates the
// marker. A number that fails the check stays as typed.
void TestFieldControls::personNumberOnExit()
{
    writeFile(path(), "Personnr\t1\t0\t0\t\r\n");
    EntryForm form(kFields);
    FieldPropertyContext context(form.form.get());
    context.open(path(), { form.area });
    QLineEdit* edit = form.edits["Personnr"];
    edit->setText("640823-3200");
    context.applyAll();
    // Needed here because no exit has happened yet: the marker must follow the text that was
    // already in the edit.
    context.syncCompanions();
    QCOMPARE(context.markerImage(edit), kMarkerEven);
    edit->setText("8112189876");
    context.exitOf(edit);
    QCOMPARE(edit->text(), QString("811218-9876"));
    QCOMPARE(context.markerImage(edit), kMarkerOdd);
    // Two answers are queued because leaving with the wrong last digit, 5 instead of 6, asks
    // twice.
    prompter_.setNextAnswers({ IDOK, IDCANCEL });
    edit->setText("8112189875");
    context.exitOf(edit);
    QCOMPARE(edit->text(), QString("8112189875"));
    QCOMPARE(context.markerImage(edit), kMarkerNeutral);
    QCOMPARE(prompter_.asked().size(), 2);
    QVERIFY(context.close());
}

// Typing works on the selected part of the date, so the test watches the selection as well as the
// text.
void TestFieldControls::dateFieldTyping()
{
    writeFile(path(), "Extra\t3\t0\t\t\r\n");
    OpenForm open(kFields, path(), true);
    QVERIFY(open.exposed);
    EntryForm& form = open.entry;
    FieldPropertyContext& context = open.context;
    QLineEdit* edit = form.edits["Extra"];
    edit->setFocus();
    // Space enters the fixed day and selects its last part, which is why the Up key then moves 17
    // to 18.
    QTest::keyClick(edit, Qt::Key_Space);
    QCOMPARE(edit->text(), QString("2024-05-17"));
    QCOMPARE(edit->selectedText(), QString("17"));
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(edit->text(), QString("2024-05-18"));
    edit->clear();
    // A digit typed into an empty field starts the day, with year and month taken from the clock.
    // The day is complete after "31", and the selection moves on to the month.
    QTest::keyClicks(edit, "3");
    QCOMPARE(edit->text(), QString("2024-05-3"));
    QTest::keyClicks(edit, "1");
    QCOMPARE(edit->text(), QString("2024-05-31"));
    QCOMPARE(edit->selectedText(), QString("05"));
    // Leaving checks the date; a wrong one is refused.
    prompter_.setNextAnswer(IDCANCEL);
    // 2024 is a leap year, but February still ends on the 29th, so leaving must bring up the
    // prompt.
    edit->setText("2024-02-30");
    context.exitOf(edit);
    QCOMPARE(prompter_.asked().size(), 1);
    QCOMPARE(prompter_.asked().at(0).text, QString("Felaktigt datum"));
    QVERIFY(context.close());
}

void TestFieldControls::caseModes()
{
    // The number after each field picks the mode: 1 makes capitals, 2 small letters, and 3
    // capitalises words. Nr is not listed and keeps its text as typed.
    writeFile(path(), "Header\tfrm=Enamn:3;Fnamn:1;Regnr:2\t\r\n");
    OpenForm open(kFields, path());
    EntryForm& form = open.entry;
    FieldPropertyContext& context = open.context;
    form.edits["Enamn"]->setText("anna-karin af ekström");
    // The letter after a hyphen is raised too, while the particle "af" stays small. The mode also
    // acts on text set from code, not just on typed keys.
    QCOMPARE(form.edits["Enamn"]->text(), QString("Anna-Karin af Ekström"));
    form.edits["Fnamn"]->setText("åsa");
    QCOMPARE(form.edits["Fnamn"]->text(), QString("ÅSA"));
    form.edits["Regnr"]->setText("ABC123");
    QCOMPARE(form.edits["Regnr"]->text(), QString("abc123"));
    form.edits["Nr"]->setText("MiXed");
    QCOMPARE(form.edits["Nr"]->text(), QString("MiXed"));
    QCOMPARE(AutoCapitalize("per von otter"), QString("Per von Otter"));
    QVERIFY(context.close());
}

void TestFieldControls::requiredFields()
{
    // The list mixes names with the number 9, which stands for Regnr. Its order doesn't decide
    // which field is reported first: Fnamn, Regnr and Extra3 come up as they stand on the form.
    writeFile(path(), "Header\treq=Extra3;Fnamn;9\t\r\nExtra3\t5\tJa;Nej;\t\r\n");
    OpenForm open(kFields, path(), true);
    QVERIFY(open.exposed);
    EntryForm& form = open.entry;
    FieldPropertyContext& context = open.context;
    QVERIFY(!context.checkRequiredFields(false));
    QCOMPARE(prompter_.asked().last().text, QString("\"Fnamn\" måste fyllas i."));
    QCOMPARE(QApplication::focusWidget(), form.edits["Fnamn"]);
    form.edits["Fnamn"]->setText("Anna");
    // Required by its number; a label without caption names it "Detta fält".
    form.labels["Regnr"]->clear();
    QVERIFY(!context.checkRequiredFields(false));
    QCOMPARE(prompter_.asked().last().text, QString("Detta fält måste fyllas i."));
    form.edits["Regnr"]->setText("ABC");
    QVERIFY(!context.checkRequiredFields(false));
    QCOMPARE(prompter_.asked().last().text, QString("\"Extra3\" måste fyllas i."));
    // Focus goes to the radio group covering the edit, since that is the control the user works
    // with.
    QCOMPARE(QApplication::focusWidget(), context.companion(form.edits["Extra3"]));
    const int asked = int(prompter_.asked().size());
    // With true the check only answers and must not prompt, so the count of prompts stays the
    // same.
    QVERIFY(!context.checkRequiredFields(true));
    QCOMPARE(prompter_.asked().size(), asked);
    // Extra3 is still empty here; a disabled field doesn't count as required.
    form.edits["Extra3"]->setEnabled(false);
    QVERIFY(context.checkRequiredFields(false));
    QVERIFY(context.close());
}

void TestFieldControls::uniqueFieldsAndCounters()
{
    // Uniqueness comes from two places: the header's unq list for Regnr, and the value 1 after the
    // number in Nr's counter line.
    writeFile(path(), "Header\tunq=Regnr\t\r\nNr\t4\t0005\t1\t\r\n");
    OpenForm open(kFields, path());
    EntryForm& form = open.entry;
    FieldPropertyContext& context = open.context;
    context.applyNewRecordDefaults();
    const QStringList taken { "Regnr=ABC123", "Nr=0005", "Nr=0006" };
    auto inUse = [&](const QString& field, const QString& value) { return taken.contains(field + "=" + value); };
    // A unique counter that is taken moves on by itself.
    QVERIFY(context.checkUniqueFields(inUse, false));
    // The counter starts at 0005, finds it and 0006 taken, and stops at 0007.
    QCOMPARE(form.edits["Nr"]->text(), QString("0007"));
    form.edits["Regnr"]->setText("ABC123");
    QVERIFY(!context.checkUniqueFields(inUse, false));
    QVERIFY(prompter_.asked().last().text.startsWith("\"Regnr\" måste vara unikt."));
    form.edits["Regnr"]->setText("XYZ");
    QVERIFY(context.checkUniqueFields(inUse, false));
    // The use must hold the number finally given, not the 0005 it started from. value(0) yields a
    // default entry if the list is empty, so the comparison fails instead of crashing.
    QCOMPARE(context.counterUses().value(0).usedValue, QString("0007"));
    QVERIFY(context.close());
}

void TestFieldControls::unchangedCloseKeepsFile()
{
    QVERIFY(QFile::copy(ZZ_RECORDS_DATA "/properties.cfg", path()));
    // QFile::copy carries permissions over, so the copy of a read-only source could not be
    // written. An unwanted write has to be possible here, or the test could not notice it.
    QFile(path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = bytesOf(path());
    QVERIFY(!before.isEmpty());
    const QDateTime stamp = QFileInfo(path()).lastModified();
    // Moves the clock past the stamp just read, so that a rewrite would show as a new modification
    // time even if it produced the same bytes.
    QThread::msleep(20);
    OpenForm open(kFields, path());
    FieldPropertyContext& context = open.context;
    context.syncCompanions();
    QVERIFY(context.close());
    QCOMPARE(bytesOf(path()), before);
    QCOMPARE(QFileInfo(path()).lastModified(), stamp);
}

void TestFieldControls::closeWritesChangesAndKeepsOtherLines()
{
    // 07 belongs to the interface-layout form, Adr.Mobil to the hidden address panel.
    writeFile(path(), "Personnr\t1\t0\t0\t\r\n07\t6\tGäst\t\r\nAdr.Mobil\t7\t6\t\r\nForetag\t2:lab=Företag\tAlfa;\t0\r\n");
    // The form has only two of the four fields in the file. The lines for 07 and Adr.Mobil match
    // no edit here and must come through close untouched.
    OpenForm open({ "Personnr:6", "Foretag:7" }, path());
    EntryForm& form = open.entry;
    FieldPropertyContext& context = open.context;
    QCOMPARE(form.labels["Foretag"]->text(), QString("Företag"));
    // SetHeaderListMember returns the changed header text, so it has to be handed back with
    // setHeader. The file had no Header line; close must add one at the top.
    context.setHeader(FieldProperty::SetHeaderListMember(context.header(), "req", "Foretag", true));
    context.comboOf(form.edits["Foretag"])->setEditText("Beta");
    context.exitOf(context.comboOf(form.edits["Foretag"]));
    QVERIFY(context.close());
    QCOMPARE(bytesOf(path()),
        Cp1252::encode("Header\treq=Foretag\t\r\nPersonnr\t1\t0\t0\t\r\n07\t6\tGäst\t\r\nAdr.Mobil\t7\t6\t\r\n"
                       "Foretag\t2:lab=Företag\tAlfa;Beta;\t0\r\n"));
}

void TestFieldControls::normalEverywhereAsksBeforeDeleting()
{
    writeFile(path(), "Personnr\t1\t0\t0\t\r\n");
    const QByteArray before = bytesOf(path());
    // IDNO comes first because it keeps the file that the IDYES round then deletes.
    for (int answer : { IDNO, IDYES }) {
        EntryForm form(kFields);
        FieldPropertyContext context(form.form.get());
        context.open(path(), { form.area });
        context.applyAll();
        // Personnr is the only field with a property, so resetting it leaves none, and that is
        // what makes close ask.
        context.resetField(form.edits["Personnr"]);
        prompter_.setNextAnswer(answer);
        QVERIFY(context.close());
        QCOMPARE(prompter_.asked().last().text, QString("Ta bort alla fältegenskaper?"));
        QCOMPARE(QFile::exists(path()), answer == IDNO);
        if (answer == IDNO)
            QCOMPARE(bytesOf(path()), before);
    }
    // Nothing typed and no file: nothing written, nothing asked.
    const int asked = int(prompter_.asked().size());
    OpenForm open(kFields, path());
    FieldPropertyContext& context = open.context;
    QVERIFY(context.close());
    QVERIFY(!QFile::exists(path()));
    QCOMPARE(prompter_.asked().size(), asked);
    // The context was closed above; a second close reports false.
    QVERIFY(!context.close());
}

void TestFieldControls::contextsOfTwoDialogsStayApart()
{
    writeFile(path(), "Foretag\t2\tAlfa;\t\r\n");
    writeFile(root_->filePath("Mottagare properties.cfg"), "Enamn\t6\tX\r\n");
    EntryForm visit(kFields);
    FieldPropertyContext visitContext(visit.form.get());
    visitContext.open(path(), { visit.area });
    visitContext.applyAll();
    {
        // This form and its context live only inside the block. Both are gone when the visit
        // context is checked, so anything shared between the two would show there.
        EntryForm recipient({ "Enamn:4" });
        FieldPropertyContext recipientContext(recipient.form.get());
        recipientContext.open(root_->filePath("Mottagare properties.cfg"), { recipient.area });
        recipientContext.applyAll();
        QVERIFY(recipientContext.companion(recipient.edits["Enamn"]));
        QVERIFY(recipientContext.close());
    }
    QVERIFY(visitContext.isOpen());
    QVERIFY(visitContext.comboOf(visit.edits["Foretag"]));
    QVERIFY(visitContext.close());
    QCOMPARE(bytesOf(path()), QByteArray("Foretag\t2\tAlfa;\t\r\n"));
}

// Supplies a main with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFieldControls)
#include "test_fieldcontrols.moc"
