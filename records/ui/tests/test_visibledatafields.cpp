// "Datafält": the visit list's columns, the person fields with their sizes,
// the recipient captions and the interface layout it generates, offscreen.
#include <QtTest>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include "data/dataset.h"
#include "foundation/localesettings.h"
#include "listtexts.h"
#include "foundation/prompt.h"
#include "foundation/tests/shots.h"
#include "records/interfacelayout.h"
#include "records/ui/dialogbuttons.h"
#include "records/ui/visibledatafields.h"
#include "foundation/ui/tests/dialogtesting.h"

// Opens the field dialog and the caption dialog on a small in-memory dataset and checks what they
// show, ask and hand back. The fixture's callbacks stand in for the services around the dialogs:
// they log each call and answer from values a test sets beforehand. The table and the settings are
// shared with the dialog under test, which writes its outcome into them, so init() rebuilds both
// before each test. Tests either call the dialog's methods directly on an object from dialog(), or
// go through EditVisibleDataFields and the EditCaption functions, where a scripted runner plays
// the user.
ZZ_DIALOG_TESTING(TdlgShowDataFieldsEx)
ZZ_DIALOG_TESTING(TdlgEditCaption)

namespace {

// Must hold a function before anything reaches scriptedExec, since calling an empty std::function
// throws. It is not reset between tests, so a test that goes through the runner assigns its own
// first.
std::function<int(QDialog*)> onExec;
// The returned number takes the place of the dialog's result code, so a script ends with Accepted
// or Rejected instead of closing the dialog.
int scriptedExec(QDialog* dialog) { return onExec(dialog); }

DatasetField field(const char* name, const char* label, bool visible = true)
{
    DatasetField f;
    f.name = QLatin1String(name);
    // The labels hold Swedish letters in UTF-8; read as Latin-1, the ö in "Förnamn" would become
    // two characters and no caption would match.
    f.displayLabel = QString::fromUtf8(label);
    f.visible = visible;
    return f;
}

} // namespace

class TestVisibleDataFields : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Declared after prompter_, which it points to, so it is destroyed first.
    std::unique_ptr<Prompt::Scope> prompt_;
    std::unique_ptr<QTemporaryDir> dir_;
    Dataset table_;
    // Passed to the dialog by reference: building a dialog can already change interfaceLayout, and
    // finish() stores captions and hidden columns here.
    VisibleDataFieldsSettings settings_;
    VisibleDataFieldsServices services_;
    QStringList editorCalls_;
    // The layout editor's report: true for a saved layout, false for one left unsaved.
    bool editorAnswer_ = false;
    // One entry per createColumns call, so comparing with a one-entry list also proves that there
    // was a single call.
    QStringList created_;
    // Answer of createColumns: the tab-ended names of fields that could not be made, empty when
    // all were.
    QString failing_;
    QList<QPair<QString, int>> captionQuestions_;
    // Queue of answers, each "caption, tab, size", taken from the front. An empty queue answers
    // with an empty text.
    QStringList captionAnswers_;

    const QString persons_ = QStringLiteral("Efternamn\tFörnamn\tFöretag\tKortnr\t");
    const QString recipients_ = QStringLiteral("Efternamn\tFörnamn\tAvdelning\tTelefon\tExtra\tExtra2\t");

    // The flags have one character per caption in persons_. The default "101" is one short of the
    // four captions, so the fourth comes up shown. The technical names passed first include
    // id_person and idx of the table.
    std::unique_ptr<TdlgShowDataFieldsEx> dialog(const QString& flags = QStringLiteral("101"))
    {
        return std::make_unique<TdlgShowDataFieldsEx>(table_, QStringLiteral("id_person\tpFilter\tid_group\tidx\tant\tAreaID\t"),
                                                      persons_, flags, recipients_, settings_, services_);
    }

private slots:
    void init()
    {
        prompter_.clear();
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        dir_ = std::make_unique<QTemporaryDir>();
        // The cases differ on purpose: regnr is an ordinary column that starts hidden, while idx
        // is technical but starts visible, so the tests can tell the two properties apart.
        table_.openInMemory({ field("enamn", "Efternamn"), field("fnamn", "Förnamn"), field("id_person", "", false),
                              field("foretag", "Företag"), field("regnr", "Bilnummer", false), field("extra3", "Kortnr"),
                              field("idx", "") });
        settings_ = VisibleDataFieldsSettings();
        settings_.captionRecord = QStringLiteral("extra3=Kortnr\t");
        settings_.hiddenColumns = QStringLiteral("regnr\t");
        const QHash<QString, QString> names { { "Efternamn", "enamn" }, { "Förnamn", "fnamn" },
                                              { "Företag", "foretag" }, { "Kortnr", "extra3" } };
        services_ = VisibleDataFieldsServices();
        // The map is captured by value because the callback outlives init(). A caption it lacks,
        // such as "Extra5", comes back unchanged.
        services_.fieldOfCaption = [names](const QString& caption) { return names.value(caption, caption); };
        services_.fieldSize = [](const QString& name) { return name == QLatin1String("extra3") ? 20 : 50; };
        // Stays at 4 however many fields are added, so the dialog has to count its own new ones:
        // first Extra5, then Extra6.
        services_.highestExtraField = [] { return 4; };
        created_.clear();
        failing_.clear();
        // Reads failing_ at the time of the call, so a test may set it after the dialog is built.
        services_.createColumns = [this](const QString& fields) {
            created_ << fields;
            return failing_;
        };
        editorCalls_.clear();
        // Logs the bare file name, since the temporary folder differs from run to run.
        services_.editLayout = [this](const QString& file, const QString& list) {
            editorCalls_ << QFileInfo(file).fileName() + QLatin1Char('|') + list;
            return editorAnswer_;
        };
        captionQuestions_.clear();
        captionAnswers_.clear();
        services_.editCaptionAndSize = [this](const QString& title, const QString& caption, int size) {
            captionQuestions_ << qMakePair(title + QLatin1Char('|') + caption, size);
            return captionAnswers_.isEmpty() ? QString() : captionAnswers_.takeFirst();
        };
        services_.editCaption = [](const QString& caption) { return caption + QStringLiteral(" (ny)"); };
        services_.layoutFile = dir_->filePath(QStringLiteral("Interface.vmi"));
        services_.layoutFieldList = QStringLiteral("Efternamn=04\r\nFörnamn=05");
        // Without the runner, the functions that open a dialog themselves would wait for a user.
        SetRecordsDialogRunner(scriptedExec);
    }
    // Ends the prompt scope here, so that init() does not create the next one while the old one is
    // still alive.
    void cleanup()
    {
        SetRecordsDialogRunner(nullptr);
        prompt_.reset();
    }

    void opening()
    {
        auto d = dialog(QStringLiteral("10"));
        auto& ui = UiOf(d);
        // Every column but the technical ones, hidden columns included.
        QCOMPARE(ListTexts(ui.clbGrid),
            (QStringList { "Efternamn", "Förnamn", "Företag", "Bilnummer", "Kortnr" }));
        // The 0 is "Bilnummer", the column that starts hidden.
        QCOMPARE(ListChecks(ui.clbGrid), QStringLiteral("11101"));
        // A flag text shorter than the list: the rest are shown.
        QCOMPARE(ListChecks(ui.clbVisitor), QStringLiteral("1011"));
        // Each caption goes through fieldOfCaption and then fieldSize: "Kortnr" gives extra3 and
        // so 20, the others 50.
        QCOMPARE(d->sizeRecord(), QStringLiteral("enamn=50\tfnamn=50\tforetag=50\textra3=20\t"));
        QCOMPARE(ListTexts(ui.lbRecipient).size(), 6);
        QCOMPARE(ui.clbVisitor->currentRow(), 0);
        QVERIFY(ui.rbStandard->isChecked());
        QVERIFY(!ui.btEditLayout->isEnabled());
        ui.rbOwn->setChecked(true);
        QVERIFY(ui.btEditLayout->isEnabled());
    }

    // Run without the layout editor, "Redigera" stays off and writes no layout.
    void withoutTheLayoutEditor()
    {
        services_.editLayout = {};
        auto d = dialog();
        UiOf(d).rbOwn->setChecked(true);
        QVERIFY(!UiOf(d).btEditLayout->isEnabled());
        // Called directly, because a disabled button takes no click; the method itself has to
        // decline when there is no editor.
        d->editLayout();
        QVERIFY(!QFile::exists(services_.layoutFile));
    }

    void layoutChoiceFollowsTheFile()
    {
        settings_.interfaceLayout = true;
        // Building and dropping a dialog is enough: the setting is corrected without OK.
        dialog();
        QVERIFY(!settings_.interfaceLayout); // no file: Standard
        QVERIFY(WriteInterfaceLayout(services_.layoutFile, { "enamn" }, nullptr));
        // Set again because the first dialog turned it off.
        settings_.interfaceLayout = true;
        auto d = dialog();
        QVERIFY(UiOf(d).rbOwn->isChecked());
        QVERIFY(UiOf(d).btEditLayout->isEnabled());
        // The file disappears while "own layout" is chosen, so finish() has to look for it again
        // instead of relying on what it found at the start.
        QVERIFY(QFile::remove(services_.layoutFile));
        d->finish();
        QVERIFY(!settings_.interfaceLayout);
    }

    void changePersonField()
    {
        auto d = dialog();
        auto& ui = UiOf(d);
        ui.clbVisitor->setCurrentRow(2);
        // The caption of a hidden column is taken too.
        captionAnswers_ << QStringLiteral("bilnummer\t60");
        d->changeVisitorField();
        QCOMPARE(captionQuestions_.value(0), qMakePair(QStringLiteral("Ändra datafält|Företag"), 50));
        QCOMPARE(prompter_.asked().value(0).text, QStringLiteral("Denna ledtext används redan på ett annat fält."));
        // The refused answer carried size 60 as well; neither its caption nor its size may be
        // taken.
        QCOMPARE(d->sizeRecord(), QStringLiteral("enamn=50\tfnamn=50\tforetag=50\textra3=20\t"));
        QCOMPARE(ui.clbVisitor->item(2)->text(), QStringLiteral("Företag"));
        // Its own caption in another case is free.
        captionAnswers_ << QStringLiteral("FÖRETAG\t60") << QStringLiteral("Organisation\t60");
        d->changeVisitorField();
        QCOMPARE(ui.clbVisitor->item(2)->text(), QStringLiteral("FÖRETAG"));
        QCOMPARE(ui.clbGrid->item(2)->text(), QStringLiteral("FÖRETAG"));
        d->changeVisitorField();
        QCOMPARE(ui.clbGrid->item(2)->text(), QStringLiteral("Organisation"));
        // fieldOfCaption does not know "Organisation", yet the entry is still foretag: the field's
        // name has to survive the change of its caption.
        QCOMPARE(d->sizeRecord(), QStringLiteral("enamn=50\tfnamn=50\tforetag=60\textra3=20\t"));
        // The column's caption is stored on OK.
        QVERIFY(!settings_.captionRecord.contains(QStringLiteral("Organisation")));
        d->finish();
        QVERIFY(settings_.captionRecord.contains(QStringLiteral("foretag=Organisation")));
        // Just the field whose size changed, 50 to 60, is sent to createColumns.
        QCOMPARE(created_, QStringList { "foretag=60\t" });
        QCOMPARE(table_.field(table_.fieldIndex("foretag")).label(), QStringLiteral("Organisation"));
    }

    void newFieldsAndOk()
    {
        auto d = dialog();
        auto& ui = UiOf(d);
        captionAnswers_ << QStringLiteral("Parkering\t30") << QStringLiteral("Badge\t12");
        d->newVisitorField();
        d->newVisitorField();
        QCOMPARE(captionQuestions_.value(0), qMakePair(QStringLiteral("Nytt datafält|Extra5"), 30));
        QCOMPARE(captionQuestions_.value(1).first, QStringLiteral("Nytt datafält|Extra6"));
        // Captions of new fields enter at once; the new ones are not in the list's columns.
        QCOMPARE(settings_.captionRecord, QStringLiteral("extra3=Kortnr\tExtra5=Parkering\tExtra6=Badge\t"));
        QCOMPARE(ui.clbGrid->count(), 5);
        QCOMPARE(ui.clbVisitor->currentItem()->text(), QStringLiteral("Badge"));

        // The second could not be made: it leaves the list and the captions.
        failing_ = QStringLiteral("Extra6\t");
        ui.clbGrid->item(0)->setCheckState(Qt::Unchecked);
        // Row 3 is regnr. Showing it while enamn is hidden turns the stored list from "regnr" into
        // "enamn".
        ui.clbGrid->item(3)->setCheckState(Qt::Checked);
        ui.lbRecipient->setCurrentRow(2);
        d->changeRecipientCaption();
        const QString result = d->finish();
        // Both new fields go out in one call, before it is known that Extra6 fails.
        QCOMPARE(created_, QStringList { "Extra5=30\tExtra6=12\t" });
        QCOMPARE(ListTexts(ui.clbVisitor).last(), QStringLiteral("Parkering"));
        QCOMPARE(settings_.captionRecord, QStringLiteral("extra3=Kortnr\tExtra5=Parkering\t"));
        QCOMPARE(settings_.hiddenColumns, QStringLiteral("enamn\t"));
        // Flags, then character 0xFF, then the recipient captions. "101" plus the fourth caption
        // shown by default plus "Parkering" gives 10111; the failed "Badge" has no flag left.
        QCOMPARE(result, QStringLiteral("10111") + QChar(0xFF)
                             + QStringLiteral("Efternamn\tFörnamn\tAvdelning (ny)\tTelefon\tExtra\tExtra2\t"));
        QVERIFY(!table_.field(table_.fieldIndex("idx")).visible);
    }

    void cancelKeepsOnlyNewCaptions()
    {
        captionAnswers_ << QStringLiteral("Parkering\t30");
        onExec = [](QDialog* d) {
            static_cast<TdlgShowDataFieldsEx*>(d)->newVisitorField();
            UiAs<TdlgShowDataFieldsEx>(d).clbGrid->item(0)->setText(QStringLiteral("Namn"));
            return int(QDialog::Rejected);
        };
        // Starts non-empty so that the test sees Cancel clear it.
        QString result = QStringLiteral("x");
        QVERIFY(!EditVisibleDataFields(table_, QString(), persons_, QString(), recipients_, settings_, result, services_));
        QCOMPARE(result, QString());
        // The new field's caption was recorded when it was entered and survives Cancel, although
        // its column was not created; the column renamed to "Namn" leaves no trace.
        QCOMPARE(settings_.captionRecord, QStringLiteral("extra3=Kortnr\tExtra5=Parkering\t"));
        QVERIFY(created_.isEmpty());
        QCOMPARE(settings_.hiddenColumns, QStringLiteral("regnr\t"));
    }

    void editLayoutGeneratesAFirstVersion()
    {
        // Holds until the test ends, for the generated layout and the expected bytes alike.
        const LocaleSettings::Scope locale(LocaleSettings::swedish());
        auto d = dialog(QStringLiteral("1011"));
        UiOf(d).rbOwn->setChecked(true);
        editorAnswer_ = false;
        d->editLayout();
        QCOMPARE(editorCalls_, QStringList { "Interface.vmi|Efternamn=04\r\nFörnamn=05" });
        // Generated by this click and not saved by the editor: gone again.
        QVERIFY(!QFile::exists(services_.layoutFile));

        services_.editLayout = [this](const QString& file, const QString&) {
            QFile f(file);
            // QVERIFY and QCOMPARE leave the enclosing function with a bare return, which a
            // callback returning bool cannot contain; the inner lambda gives them a void one.
            [&] {
                QVERIFY(f.open(QIODevice::ReadOnly));
                // Flags 1011 leave out the second person field, so the first version holds enamn,
                // foretag and extra3, already on disk when the editor opens.
                QCOMPARE(f.readAll(), InterfaceLayoutBytes({ "enamn", "foretag", "extra3" }));
            }();
            return true;
        };
        auto kept = dialog(QStringLiteral("1011"));
        UiOf(kept).rbOwn->setChecked(true);
        kept->editLayout();
        QVERIFY(QFile::exists(services_.layoutFile));
        // An existing layout is the site's own: never deleted.
        services_.editLayout = [](const QString&, const QString&) { return false; };
        auto again = dialog();
        again->editLayout();
        QVERIFY(QFile::exists(services_.layoutFile));
        kept->finish();
        QVERIFY(settings_.interfaceLayout);
    }

    void captionDialog()
    {
        {
            TdlgEditCaption d(QStringLiteral("Ändra datafält"), QStringLiteral("Kortnr"), true, 20);
            QCOMPARE(d.windowTitle(), QStringLiteral("Ändra datafält"));
            UiOf(d).seSize->setValue(10);
            prompter_.setNextAnswer(IDNO);
            d.confirm();
            // A dialog not yet closed also reports Rejected, so this shows that No kept confirm()
            // from accepting.
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QVERIFY(prompter_.asked().value(0).text.startsWith(QStringLiteral("Om storleken på datafältet minskas")));
            // The second button is the default, so a careless Enter does not shrink the field.
            QCOMPARE(prompter_.asked().value(0).type & MB_DEFMASK, MB_DEFBUTTON2);
            prompter_.setNextAnswer(IDYES);
            d.confirm();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            UiOf(d).seSize->setValue(30);
            // Drops the earlier questions, so the check below sees just this confirm().
            prompter_.clear();
            d.confirm();
            QVERIFY(prompter_.asked().isEmpty()); // a larger size asks nothing
        }
        onExec = [](QDialog* d) {
            auto* c = static_cast<TdlgEditCaption*>(d);
            [&] {
                // The dialog is not on screen here, so isVisible() would be false in any case;
                // isVisibleTo() tells whether the panel itself is hidden.
                QVERIFY(!UiOf(c).paSize->isVisibleTo(c));
                QCOMPARE(c->windowTitle(), QStringLiteral("Ändra ledtext"));
            }();
            UiOf(c).edCaption->setText(QStringLiteral("Ny"));
            return int(QDialog::Rejected);
        };
        // Cancel returns the caption passed in, although the edit already held "Ny".
        QCOMPARE(EditCaption(QStringLiteral("Gammal")), QStringLiteral("Gammal"));
        onExec = [](QDialog* d) {
            auto* c = static_cast<TdlgEditCaption*>(d);
            UiOf(c).edCaption->setText(QStringLiteral("Ny"));
            UiOf(c).seSize->setValue(40);
            return int(QDialog::Accepted);
        };
        QCOMPARE(EditCaptionAndSize(QStringLiteral("Nytt datafält"), QStringLiteral("Extra5"), 30), QStringLiteral("Ny\t40"));
        // The same script also sets a size, but here the caption alone is returned.
        QCOMPARE(EditCaption(QStringLiteral("Gammal")), QStringLiteral("Ny"));
    }

    void screenshot()
    {
        auto d = dialog();
        d->show();
        for (int i = 0; i < UiOf(d).pcFields->count(); ++i) {
            UiOf(d).pcFields->setCurrentIndex(i);
            // Lets the newly chosen page lay itself out and paint before it is grabbed.
            QApplication::processEvents();
            QVERIFY(SaveShot(d->grab(), QStringLiteral("datafields-%1.png").arg(i + 1)));
        }
    }
};

QTEST_MAIN(TestVisibleDataFields)
#include "test_visibledatafields.moc"
