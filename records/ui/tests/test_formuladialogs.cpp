// The formula and format dialogs: captions shown for names and names written
// back, their entry points' results, labels and field commands.
#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QDir>
#include <functional>

#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "records/ui/dialogbuttons.h"
#include "records/ui/formuladialogs.h"
#include "records/ui/placeholderedits.h"

ZZ_DIALOG_TESTING(TdlgEditField)
ZZ_DIALOG_TESTING(TdlgFormel)
ZZ_DIALOG_TESTING(TdlgEditFormat)

namespace {

// What the scripted exec does with the dialog, and its answer.
std::function<int(QDialog*)> onExec;
// Forwards to onExec, so a test can swap in any lambda, also one with captures. onExec must be set
// before a dialog is run this way, since calling an empty std::function throws.
int scriptedExec(QDialog* dialog) { return onExec(dialog); }

// The scripted answer of the field dialog: a field name, optionally followed by a tab and a
// format, as in "fnamn[DB]\t3".
QString runnerResult;
QString runnerCaption;
// Takes the place of the field dialog. It notes the caption, which tells whether the caller meant
// to insert or to change, and extends the caller's list through the reference.
QString scriptedRunner(const QString& caption, const QString&, const QString&, QString& list)
{
    runnerCaption = caption;
    list += QStringLiteral("nytt\t"); // as a name typed into the plain box
    return runnerResult;
}

// textCursor returns a copy, so moving it has no effect on the edit until it is set back.
void cursorAt(QTextEdit* edit, int position)
{
    QTextCursor c = edit->textCursor();
    c.setPosition(position);
    edit->setTextCursor(c);
}

// Compares the whole text, ampersand included. Callers use the result without a null check, so
// their strings must match the menu's exactly.
QAction* action(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// Entries are name=caption, each ended by a tab. Extra is deliberately the start of Extra2, which
// puts replacement by name to the test.
const QString extraFields = QStringLiteral("Extra=Extra fält\tExtra2=Extra två\tfnamn=Förnamn\t");

} // namespace

// Runs the dialogs without user input: the entry points go through the scripted runners, while
// other tests build a dialog directly and use its controls. The runners and their results are
// globals, so each test sets what it needs before the call.
class TestFormulaDialogs : public QObject {
    Q_OBJECT

private slots:
    // Clears the field dialog's answer but not onExec, so a test that runs a dialog through an
    // entry point must assign its own.
    void init()
    {
        SetRecordsDialogRunner(scriptedExec);
        SetFieldDialogRunner(scriptedRunner);
        runnerResult.clear();
    }
    void cleanup()
    {
        SetRecordsDialogRunner(nullptr);
        SetFieldDialogRunner(nullptr);
    }

    // formula is the text with field names passed in, and shown is what the editor must display
    // with captions.
    void formulaCaptions_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("shown");
        // {Extra is replaced first and also changes the start of {Extra2; the
        // way back in the same order restores both.
        QTest::newRow("prefix names in list order") << extraFields << "{Extra2} och {Extra}"
                                                    << "{Extra fält2} och {Extra fält}";
        // Only the name is exchanged; what follows it, ":3" or "[DB]date|long", stays as it is.
        QTest::newRow("format kept") << extraFields << "{fnamn:3} {fnamn[DB]date|long}"
                                     << "{Förnamn:3} {Förnamn[DB]date|long}";
        QTest::newRow("case counts") << extraFields << "{FNAMN}" << "{FNAMN}";
        // Entries without "=" have no caption, so the name itself is shown.
        QTest::newRow("no captions in the list") << "Extra\tfnamn\t" << "{fnamn}" << "{fnamn}";
    }
    // Accepts the dialog without editing, so the result must equal the formula passed in: captions
    // have to turn back into the same names.
    void formulaCaptions()
    {
        QFETCH(QString, fields);
        QFETCH(QString, formula);
        QFETCH(QString, shown);
        QString seen;
        onExec = [&seen](QDialog* d) {
            seen = UiAs<TdlgFormel>(d).edExp->toPlainText();
            return int(QDialog::Accepted);
        };
        // Must come before the check of seen, which is filled only while the dialog runs inside
        // this call.
        QCOMPARE(EditFormula(QString(), QStringLiteral("Dest"), formula, fields), formula);
        QCOMPARE(seen, shown);
    }

    void formulaResults()
    {
        // Cancel is "-1", an emptied formula the empty text.
        onExec = [](QDialog*) { return int(QDialog::Rejected); };
        QCOMPARE(EditFormula(QString(), QStringLiteral("Enamn"), QStringLiteral("{fnamn}"), extraFields), QStringLiteral("-1"));
        onExec = [](QDialog* d) {
            auto* f = static_cast<TdlgFormel*>(d);
            auto& ui = UiOf(f);
            // QCOMPARE and QVERIFY return without a value on failure, which a lambda returning int
            // doesn't allow. The inner lambda takes that return, and the outer one still goes on
            // to give the dialog's answer.
            [&] {
                QCOMPARE(f->windowTitle(), QStringLiteral("Datafält"));
                QCOMPARE(ui.edDest->text(), QStringLiteral("Enamn"));
                QVERIFY(ui.edDest->isReadOnly());
            }();
            // Accepting an emptied formula gives the empty text, which callers can tell from the
            // "-1" of a cancelled dialog.
            ui.edExp->clear();
            return int(QDialog::Accepted);
        };
        QCOMPARE(EditFormula(QString(), QStringLiteral("Enamn"), QStringLiteral("{fnamn}"), extraFields), QString());

        // The named form: labels, a writable destination, the destination returned.
        onExec = [](QDialog* d) {
            auto* f = static_cast<TdlgFormel*>(d);
            auto& ui = UiOf(f);
            [&] {
                QCOMPARE(f->windowTitle(), QStringLiteral("Variabel"));
                QCOMPARE(ui.laDest->text(), QStringLiteral("Namn"));
                QCOMPARE(ui.laExp->text(), QStringLiteral("Data"));
                QVERIFY(!ui.edDest->isReadOnly());
                QVERIFY(!ui.btInsert->isEnabled());
            }();
            ui.edDest->setText(QStringLiteral("ReadOnlyFields"));
            return int(QDialog::Accepted);
        };
        // The named form returns the formula, a tab and the destination, so the name typed into
        // edDest comes back after "enamn,fnamn".
        QCOMPARE(EditNamedFormula(QStringLiteral("Variabel"), QString(), QStringLiteral("enamn,fnamn"), QString(),
                                  QStringLiteral("Namn"), QString(), true),
                 QStringLiteral("enamn,fnamn\tReadOnlyFields"));
        onExec = [](QDialog* d) {
            auto* f = static_cast<TdlgFormel*>(d);
            auto& ui = UiOf(f);
            [&] {
                QVERIFY(ui.edDest->isReadOnly());
                QVERIFY(ui.btInsert->isEnabled());
                QCOMPARE(ui.laDest->text(), QStringLiteral("Destinationsfält"));
            }();
            return int(QDialog::Rejected);
        };
        // With a field list and false as the last argument, the destination is locked and the
        // insert button enabled, and the empty label text falls back to "Destinationsfält". Cancel
        // is "-1" here too.
        QCOMPARE(EditNamedFormula(QString(), QStringLiteral("Dest"), QString(), extraFields, QString(), QString(), false),
                 QStringLiteral("-1"));
    }

    // The insert button and the popup's field commands on the template.
    void fieldCommands()
    {
        TdlgFormel dialog(QString(), extraFields);
        auto& ui = UiOf(dialog);
        dialog.setFormula(QStringLiteral("Hej {fnamn}!"));
        QCOMPARE(ui.edExp->toPlainText(), QStringLiteral("Hej {Förnamn}!"));
        // In "Hej {Förnamn}!" the brace is at 4, so position 7 is inside the field. The button
        // must then change that field and not insert another.
        cursorAt(ui.edExp, 7);
        runnerResult = QStringLiteral("Extra2");
        ui.btInsert->click();
        QCOMPARE(runnerCaption, QStringLiteral("Ändra datafält"));
        QCOMPARE(dialog.formula(), QStringLiteral("Hej {Extra2}!"));
        // A name typed into the dialog's plain box stays in the list while the dialog is open.
        QVERIFY(dialog.fieldList().endsWith(QStringLiteral("nytt\t")));

        // Position 0 lies outside any field, so the command inserts. The answer's tab splits name
        // from format, and the two are joined to {fnamn[DB]3}.
        cursorAt(ui.edExp, 0);
        runnerResult = QStringLiteral("fnamn[DB]\t3");
        action(ui.pmExp, QStringLiteral("&Infoga datafält..."))->trigger();
        QCOMPARE(runnerCaption, QStringLiteral("Infoga datafält"));
        QCOMPARE(dialog.formula(), QStringLiteral("{fnamn[DB]3}Hej {Extra2}!"));

        // The cursor only has to be somewhere inside the field; the command removes it whole,
        // braces included.
        cursorAt(ui.edExp, 3);
        action(ui.pmExp, QStringLiteral("Ta bort datafält"))->trigger();
        QCOMPARE(dialog.formula(), QStringLiteral("Hej {Extra2}!"));
        action(ui.pmExp, QStringLiteral("&Markera alla"))->trigger();
        action(ui.pmExp, QStringLiteral("&Ta bort"))->trigger();
        QCOMPARE(dialog.formula(), QString());
        // One undo brings back the whole deleted text.
        action(ui.pmExp, QStringLiteral("&Ångra"))->trigger();
        QCOMPARE(dialog.formula(), QStringLiteral("Hej {Extra2}!"));
        QCOMPARE(ui.pmExp->actions().size(), 10); // nine items and a separator
    }

    void screenshots()
    {
        TdlgFormel formula(QString(), extraFields);
        UiOf(formula).edDest->setText(QStringLiteral("Efternamn"));
        formula.setFormula(QStringLiteral("{fnamn} {Extra2:3}"));
        TdlgEditFormat format(QStringLiteral("{fnamn} {Extra}"), extraFields);
        TdlgEditField field(QStringLiteral("Ändra datafält"), QStringLiteral("fnamn"), QStringLiteral("-2,-3"), extraFields);
        const QList<QPair<QDialog*, const char*>> dialogs { { &formula, "formula.png" }, { &format, "format.png" },
                                                            { &field, "edit-field.png" } };
        for (const auto& [dialog, name] : dialogs) {
            dialog->show();
            // Lets the shown dialog handle its pending layout and paint events before it is
            // grabbed.
            QApplication::processEvents();
            QVERIFY(SaveShot(dialog->grab(), QLatin1String(name)));
        }
        field.refreshDateExamples();
        // The popup is grabbed without being opened, so it is sized here, after its example texts
        // have been refreshed.
        UiOf(field).pmDateFormat->adjustSize();
        QVERIFY(SaveShot(UiOf(field).pmDateFormat->grab(), QStringLiteral("date-popup.png")));
    }

    void formatDialog()
    {
        const QString fields = QStringLiteral("fnamn=Förnamn\tenamn=Efternamn\tcomdep=Avdelning\t");
        // Passed by reference and rewritten on accept. ENAMN is found in spite of its case and
        // comes back as enamn, the list's spelling, unlike in the formula dialog, where {FNAMN}
        // stays as it is.
        QString format = QStringLiteral("{fnamn} {ENAMN:3} {comdep[DB]5}");
        onExec = [](QDialog* d) {
            auto* f = static_cast<TdlgEditFormat*>(d);
            auto& ui = UiOf(f);
            [&] {
                QCOMPARE(f->windowTitle(), QStringLiteral("Mottagare"));
                QCOMPARE(ui.edExp->toPlainText(), QStringLiteral("{Förnamn} {Efternamn:3} {Avdelning[DB]5}"));
                QCOMPARE(ui.tbField->toolTip(), QStringLiteral("Infoga/ändra datafält"));
            }();
            // A caption typed by hand must be turned into its name just like those the dialog put
            // there: {Efternamn} becomes {enamn}.
            ui.edExp->setPlainText(ui.edExp->toPlainText() + QStringLiteral(" ({Efternamn})"));
            return int(QDialog::Accepted);
        };
        QVERIFY(EditFormat(format, fields, QStringLiteral("Caption=Mottagare\t")));
        QCOMPARE(format, QStringLiteral("{fnamn} {enamn:3} {comdep[DB]5} ({enamn})"));
        onExec = [](QDialog* d) {
            UiAs<TdlgEditFormat>(d).edExp->clear();
            return int(QDialog::Rejected);
        };
        // The script empties the editor and then cancels, so format must keep the text from the
        // accepted run.
        QVERIFY(!EditFormat(format, fields, QString()));
        QCOMPARE(format, QStringLiteral("{fnamn} {enamn:3} {comdep[DB]5} ({enamn})"));
    }
};

QTEST_MAIN(TestFormulaDialogs)
#include "test_formuladialogs.moc"
