/*
 * Drives the editor's dialogs without a user and compares what they hand back with the expected
 * text. Most tests install a lambda through SetEditorDialogRunner and then call the ordinary entry
 * function, such as EditTextDialog. The lambda receives the dialog, checks and operates its
 * widgets, and returns true for OK or false for cancel. The test then examines the record, string
 * or list that the entry function was given or returned. Two tests build the dialog object
 * themselves, because they check what happens when input is refused. Message prompts are answered
 * by one shared scripted prompter, whose state is cleared between tests.
 */
#include "editor/ui/editordialogs.h"

#include "foundation/prompt.h"

#include "dialogtesttools.h"
#include "foundation/ui/tests/dialogtesting.h"
#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

ZZ_DIALOG_TESTING(TdlgEditText)
ZZ_DIALOG_TESTING(TdlgTextAsLabel)
ZZ_DIALOG_TESTING(TdlgMag)
ZZ_DIALOG_TESTING(TdlgMove)
ZZ_DIALOG_TESTING(TdlgPasteSpec)
ZZ_DIALOG_TESTING(TdlgFelSokvag)
ZZ_DIALOG_TESTING(TdlgAdvancedImageSettings)
ZZ_DIALOG_TESTING(TdlgDataImageLocation)
ZZ_DIALOG_TESTING(TdlgImFxLines)

namespace {


// Fields are separated by tabs, and each begins with a three-letter tag followed directly by its
// value, with a decimal comma in numbers. The character 0xFF inside "dat" separates two lines of
// text. The \xFF escape ends only because "R" is not a hex digit; a second line starting with 0-9
// or A-F would be swallowed by it.
const QString kWrapped = QStringLiteral("typftx\tlft1,00\ttop1,00\twid30,00\thei12,00\tang0\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\twwp1\tvalBottom\tdatRad 1\xFFRad 2");
const DataFieldList kFields({ QStringLiteral("Namn=namn"), QStringLiteral("Företag=foretag") });

} // namespace

class TestEditorDialogs : public QObject {
    Q_OBJECT

private:
    // Must stay declared before scope: members are destroyed in reverse order, so the scope that
    // holds a pointer to the prompter goes first.
    ScriptedPrompter prompter;
    std::unique_ptr<Prompt::Scope> scope;

private slots:
    void initTestCase() { scope = std::make_unique<Prompt::Scope>(&prompter); }
    // Qt Test calls this after each test function, also after a failed one, so no lambda or
    // recorded prompt carries over. Counts such as asked().size() == 1 depend on that.
    void cleanup()
    {
        SetEditorDialogRunner({});
        prompter.clear();
    }

    // Three runs on the same record: switch to single line, return to default spacing, then
    // cancel. Each run starts from what the previous one wrote.
    void textEditorOpensInTheObjectsModeAndWrites()
    {
        LayoutLine record = LayoutLine::parse(kWrapped);
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgEditText>(dialog);
            // Checks inside a runner report failure by returning false, which makes the QVERIFY
            // around the entry function fail. The runner has to return a bool, so the checks are
            // plain conditions here.
            if (!ui.btMulti->isChecked() || !ui.btBottom->isChecked())
                return false;
            if (!shoot(dialog, QStringLiteral("designer-edittext-multi.png")))
                return false;
            ui.btSingle->click();
            if (ui.btTop->isEnabled() || !ui.btAutoFontShrink->isEnabled())
                return false;
            static_cast<TdlgEditText*>(dialog)->chooseLineSpacing(QStringLiteral("1,25"));
            return shoot(dialog, QStringLiteral("designer-edittext-single.png"));
        });
        QVERIFY(EditTextDialog(&record, kFields, false));
        // Single-line mode drops the tags that only matter for several lines, rather than writing
        // them with a neutral value, and joins the lines with a space: "Rad 1", 0xFF, "Rad 2"
        // becomes "Rad 1 Rad 2".
        QVERIFY(!record.has(QStringLiteral("wwp")));
        QVERIFY(!record.has(QStringLiteral("val")));
        QCOMPARE(record.value(QStringLiteral("lsp")), QStringLiteral("1,25"));
        QCOMPARE(record.value(QStringLiteral("dat")), QStringLiteral("Rad 1 Rad 2"));
        SetEditorDialogRunner([](QDialog* dialog) {
            static_cast<TdlgEditText*>(dialog)->chooseLineSpacing(QStringLiteral("1,00"));
            return true;
        });
        QVERIFY(EditTextDialog(&record, kFields, false));
        // A spacing of 1,00 is the default and is stored by leaving the tag out, so the earlier
        // "1,25" must disappear.
        QVERIFY(!record.has(QStringLiteral("lsp")));
        const LayoutLine before = record;
        SetEditorDialogRunner([](QDialog* dialog) {
            UiAs<TdlgEditText>(dialog).re->setPlainText(QStringLiteral("Ändrad"));
            return false;
        });
        QVERIFY(!EditTextDialog(&record, kFields, false));
        QCOMPARE(record, before);
    }

    void textValueHidesTheToolBar()
    {
        QString text = QStringLiteral("{id[DB]}");
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgEditText>(dialog);
            dialog->show();
            // isHidden() is true only when the widget itself is hidden, whereas !isVisible() would
            // also hold just because a parent is not shown.
            const bool hidden = ui.tbEdit->isHidden();
            ui.re->setPlainText(QStringLiteral("A\nB"));
            return hidden;
        });
        QVERIFY(EditTextValue(&text, QString(), true, true));
        // Line breaks come back as CR LF although the editor was given a bare LF.
        QCOMPARE(text, QStringLiteral("A\r\nB"));
    }

    // The value has the form "field:A,B", where the part after the colon is the list of fixed
    // values. Entry 0 of the combo box stands for no field and gives an empty string, so the first
    // of the fields is entry 1.
    void textAsLabel()
    {
        const QStringList fields { QStringLiteral("Namn[DB]"), QStringLiteral("Företag[DB]") };
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgTextAsLabel>(dialog);
            const bool fixed = ui.rbFixed->isChecked() && ui.edLedValues->text() == QLatin1String("A,B")
                && ui.edLedValues->isEnabled();
            shoot(dialog, QStringLiteral("designer-textaslabel.png"));
            ui.ComboBox1->setCurrentIndex(0);
            return fixed && !ui.edLedValues->isEnabled();
        });
        QCOMPARE(TextAsLabelDialog(QStringLiteral("Företag[DB]:A,B"), fields), QString());
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgTextAsLabel>(dialog);
            ui.ComboBox1->setCurrentIndex(1);
            ui.rbFixed->setChecked(true);
            return true;
        });
        // Fixed values are chosen but none are typed, so the result is the field alone with no
        // colon.
        QCOMPARE(TextAsLabelDialog(QString(), fields), QStringLiteral("Namn[DB]"));
        SetEditorDialogRunner([](QDialog*) { return false; });
        // Cancel gives "-1" because an empty string is already a valid answer.
        QCOMPARE(TextAsLabelDialog(QStringLiteral("Namn[DB]"), fields), QStringLiteral("-1"));
    }

    // The list holds three tracks, one for each edit box. Emptied boxes must come back as empty
    // strings so that the list keeps its length, and cancel must leave the list as it was.
    void encoding()
    {
        QStringList tracks { QStringLiteral("%{Kort[DB]}?"), QString(), QStringLiteral(";123?") };
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgMag>(dialog);
            const bool shown = ui.edTr[0]->toPlainText() == QLatin1String("%{Kort[DB]}?");
            shoot(dialog, QStringLiteral("designer-encoding.png"));
            for (QTextEdit* box : ui.edTr)
                box->clear();
            return shown;
        });
        QVERIFY(EditEncoding(&tracks, QString()));
        QCOMPARE(tracks, QStringList({ QString(), QString(), QString() }));
        tracks = QStringList { QStringLiteral("x"), QString(), QString() };
        SetEditorDialogRunner([](QDialog* dialog) {
            UiAs<TdlgMag>(dialog).edTr[0]->clear();
            return false;
        });
        QVERIFY(!EditEncoding(&tracks, QString()));
        QCOMPARE(tracks.first(), QStringLiteral("x"));
    }

    void moveDialog()
    {
        TdlgMove dialog;
        auto& ui = UiOf(dialog);
        QVERIFY(shoot(&dialog, QStringLiteral("designer-move.png")));
        ui.Edit1->setText(QStringLiteral("2,5"));
        ui.Edit2->setText(QStringLiteral("-1"));
        QCOMPARE(dialog.answer(), QStringLiteral("2,5\t-1\t"));
        ui.Edit1->setText(QStringLiteral("två"));
        // The answer has to be queued before accept(), since the prompt is raised and answered
        // inside that call.
        prompter.setNextAnswer(IDOK);
        dialog.accept();
        QCOMPARE(prompter.asked().size(), 1);
        // A fresh QDialog already has the result Rejected, so result() alone can't tell a refused
        // OK from a closed dialog; the visibility check does.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void pasteFormats()
    {
        ClipboardPreview preview;
        // The order is text, metafile, bitmap, the same as the flags in the answer, where each
        // flag is followed by a tab.
        preview.available = { true, false, true };
        preview.text = QStringLiteral("Hej från ett annat program");
        preview.bitmap = QImage(200, 100, QImage::Format_RGB32);
        preview.bitmap.fill(Qt::darkGreen);
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgPasteSpec>(dialog);
            const bool metafileOff = !ui.ckMf->isEnabled() && ui.ckTx->isChecked();
            const QLabel* image = ui.imBm;
            // The 200 x 100 picture keeps its 2:1 shape when scaled down: 58 wide gives 29 high.
            const bool fitted = image->geometry() == QRect(26, 0, 58, 29);
            shoot(dialog, QStringLiteral("designer-pastespec.png"));
            for (QCheckBox* box : { ui.ckTx, ui.ckMf, ui.ckBm })
                box->setChecked(false);
            return metafileOff && fitted;
        });
        QCOMPARE(ChoosePasteFormats(preview), QStringLiteral("0\t0\t0\t"));
        preview.available = { false, false, true };
        SetEditorDialogRunner([](QDialog*) { return false; });
        // On cancel the answer still follows what is available, here only the bitmap.
        QCOMPARE(ChoosePasteFormats(preview), QStringLiteral("0\t0\t1\t"));
    }

    void missingLogo()
    {
        QTemporaryDir dir;
        const QString found = dir.filePath(QStringLiteral("ny.bmp"));
        QImage(4, 4, QImage::Format_RGB32).save(found);
        TdlgFelSokvag dialog(QStringLiteral("C:\\Logo\\borta.bmp"));
        QVERIFY(UiOf(dialog).laMessage->text().startsWith(
            QStringLiteral("Kan inte hitta logo:\nC:\\Logo\\borta.bmp")));
        QVERIFY(shoot(&dialog, QStringLiteral("designer-missinglogo.png")));
        // A path that does not exist leaves the dialog open; the file saved above is then accepted
        // and returned by chosen().
        dialog.takeFile(dir.filePath(QStringLiteral("saknas.bmp")));
        QVERIFY(dialog.isVisible());
        dialog.takeFile(found);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosen(), found);
    }

    void advancedTransparency()
    {
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The red block covers x 20 to 59 and y 15 to 44, so pixel (0, 0) is white and (40, 30) is
        // red. The record names FFFFFF as the fixed colour, so only the white should give way to
        // the background.
        for (int y = 15; y < 45; ++y)
            for (int x = 20; x < 60; ++x)
                picture.setPixelColor(x, y, Qt::red);
        LayoutLine record = LayoutLine::parse(QStringLiteral("typpho\tlft1\ttop1\twid20\thei15\ttpxMethod=1;FixedColor=FFFFFF;Tolerance=4;"));
        SetEditorDialogRunner([](QDialog* dialog) {
            auto* d = static_cast<TdlgAdvancedImageSettings*>(dialog);
            if (d->settings().method != 1 || d->settings().tolerance != 4)
                return false;
            d->setPreviewBackground(qRgb(0, 0, 255));
            // White turned transparent shows the chosen background.
            if (d->preview().pixelColor(0, 0) != QColor(Qt::blue) || d->preview().pixelColor(40, 30) != QColor(Qt::red))
                return false;
            shoot(dialog, QStringLiteral("designer-advanced.png"));
            UiOf(d).rgMethod->button(2)->click();
            return true;
        });
        QVERIFY(EditAdvancedImageSettings(picture, &record));
        // Changing the method rewrites the whole setting: FixedColor goes, an empty
        // RelativePosition appears, and Tolerance is kept.
        QCOMPARE(record.value(QStringLiteral("tpx")), QStringLiteral("Method=2;RelativePosition=;Tolerance=4;"));
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgAdvancedImageSettings>(dialog);
            ui.rgMethod->button(0)->click();
            // "Kantutfyllning" follows "Hitta kant" with its box.
            ui.ckMagic->setChecked(true);
            const bool featherOn = ui.laFeather->isEnabled() && ui.seFeather->isEnabled();
            ui.ckMagic->setChecked(false);
            const bool featherOff = !ui.laFeather->isEnabled() && !ui.seFeather->isEnabled();
            return !ui.gbTolerance->isEnabled() && featherOn && featherOff;
        });
        QVERIFY(EditAdvancedImageSettings(picture, &record));
        // Method 0 is stored by removing the tag altogether.
        QVERIFY(!record.has(QStringLiteral("tpx")));
    }

    void dataImageLocation()
    {
        QString location = QStringLiteral("C:\\Bilder\\{id_person}.jpg");
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgDataImageLocation>(dialog);
            // The folder keeps its trailing backslash and the extension its dot, so joining the
            // three parts restores the path exactly.
            const bool split = ui.edFolder->text() == QLatin1String("C:\\Bilder\\")
                && ui.reFile->toPlainText() == QLatin1String("{id_person}")
                && ui.cbExtension->currentText() == QLatin1String(".jpg");
            shoot(dialog, QStringLiteral("designer-dataimage.png"));
            return split;
        });
        QVERIFY(EditDataImageLocation(&location, QString()));
        QCOMPARE(location, QStringLiteral("C:\\Bilder\\{id_person}.jpg"));
    }

    void lineEffect()
    {
        LayoutLine record = LayoutLine::parse(QStringLiteral("typpho\tlft1\ttop1\twid20\thei15"));
        // Captures this to reach the prompter, and calls accept() itself to exercise the dialog's
        // own check of the spacing.
        SetEditorDialogRunner([this](QDialog* dialog) {
            auto& ui = UiAs<TdlgImFxLines>(dialog);
            auto* d = static_cast<TdlgImFxLines*>(dialog);
            const bool defaults = ui.edSpace->text() == QLatin1String("1,00")
                && ui.tbThreshold->value() == 127
                && ui.laThreshold->text() == QStringLiteral("Tröskelvärde: 127");
            shoot(dialog, QStringLiteral("designer-lines.png"));
            // One step is 0,25, so four steps take 1,00 down to 0,00. The two extra steps show
            // that the value stops there instead of going negative.
            for (int i = 0; i < 6; ++i)
                d->step(false);
            if (ui.edSpace->text() != QLatin1String("0,00")) {
                qWarning("%s", qPrintable(ui.edSpace->text()));
                return false;
            }
            prompter.setNextAnswer(IDOK);
            d->accept(); // 0 is refused and the dialog stays
            if (prompter.asked().size() != 1 || d->result() == QDialog::Accepted) {
                qWarning("asked %d result %d", int(prompter.asked().size()), d->result());
                return false;
            }
            // One step up from 0,00 gives 0,25, which is accepted and is the value expected in the
            // record below.
            d->step(true);
            d->accept();
            return defaults && d->result() == QDialog::Accepted;
        });
        QVERIFY(EditLineEffect(&record));
        QCOMPARE(record.value(QStringLiteral("ImFx=")), QStringLiteral("Line"));
        QCOMPARE(record.value(QStringLiteral("ImFxLineSpace=")), QStringLiteral("0,25"));
        QCOMPARE(record.value(QStringLiteral("ImFxLineColor=")), QStringLiteral("000000"));
        const LayoutLine before = record;
        SetEditorDialogRunner([](QDialog*) { return false; });
        QVERIFY(!EditLineEffect(&record));
        QCOMPARE(record, before);
    }
};

// Supplies main() with an application object, which widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestEditorDialogs)
#include "test_editordialogs.moc"
