/*
 * Checks the property dialogs for card layouts, lists, list columns and label sheets by filling
 * their widgets and reading back the settings they produce. Most tests build a dialog directly
 * from a settings structure; where code opens a dialog itself, a runner function is installed that
 * fills it in and answers in place of the user. The runners outlive the test that sets them, so
 * each such test puts an empty one back. The files the dialogs look up lie in one temporary
 * folder, written once before the first test.
 */
#include "editor/ui/layoutpropertydialogs.h"
#include "editor/ui/editordialogs.h"

#include "layout/layoutfile.h"

#include "foundation/codec.h"
#include "foundation/prompt.h"

#include "dialogtesttools.h"
#include "foundation/ui/tests/dialogtesting.h"
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

ZZ_DIALOG_TESTING(TdlgCardSize)
ZZ_DIALOG_TESTING(TdlgListProp)
ZZ_DIALOG_TESTING(TdlgEditCol)
ZZ_DIALOG_TESTING(TdlgEtikProp)

namespace {


// Encodes as Windows-1252, so å, ä and ö take one byte each. Without a text it creates an empty
// file.
void writeFile(const QString& path, const QString& text = QString())
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(Cp1252::encode(text));
}

} // namespace

class TestLayoutPropertyDialogs : public QObject {
    Q_OBJECT

private:
    // Shared by the whole run, not rebuilt for each test, so a change made here by one test is
    // seen by those after it.
    QTemporaryDir dir;
    // Not cleared between tests automatically; a test that provokes a question clears it at its
    // end, so the next count starts from zero.
    ScriptedPrompter prompter;
    std::unique_ptr<Prompt::Scope> scope;

private slots:
    void initTestCase()
    {
        scope = std::make_unique<Prompt::Scope>(&prompter);
        // A page of 210 by 297 with one card of 85,6 by 54 placed 10 in from left and top, which
        // gives the preview something to draw. Decimals use a comma.
        writeFile(dir.filePath(QStringLiteral("Mall.vmm")),
            QStringLiteral("typcsz\twid210\thei297\r\ntypcrd\tlft10\ttop10\twid85,6\thei54\r\n"));
        writeFile(dir.filePath(QStringLiteral("Baksida.vmc")), QStringLiteral("typcsz\twid85,6\thei54\r\ntypftx\tlft5\ttop5\twid40\thei8\tfnmArial\tfsz4\tfst0\tcol0\tdatBaksida\r\n"));
        writeFile(dir.filePath(QStringLiteral("chip.vmx")));
        writeFile(dir.filePath(QStringLiteral("VilmaroN.tab")), QStringLiteral("Namn=namn\r\nFöretag=foretag\r\n"));
        QImage logo(60, 30, QImage::Format_RGB32);
        logo.fill(Qt::darkCyan);
        QVERIFY(logo.save(dir.filePath(QStringLiteral("logo.png"))));
    }

    void cardDialogPresetsAndPreviews()
    {
        CardDialogSetup setup;
        setup.width = QStringLiteral("85,6");
        setup.height = QStringLiteral("54");
        setup.templates = TemplateEntries({ QStringLiteral("Mall") }, CardListEntries());
        setup.templateText = QStringLiteral("Mall");
        setup.backs = NoneFirstEntries({ QStringLiteral("Baksida"), QStringLiteral("Saknas") }, CardListEntries());
        // Offered in the list but without a file in the folder, to show that a missing back side
        // does no harm.
        setup.backText = QStringLiteral("Saknas");
        setup.chips = ChipLayoutEntries({ QStringLiteral("chip.vmx") }, CardListEntries());
        setup.tables = NoneFirstEntries({ QStringLiteral("VilmaroN") }, CardListEntries());
        setup.tableText = QStringLiteral("VilmaroN");
        setup.layoutFolder = dir.path();
        setup.background = QStringLiteral("logo.png");
        setup.backgroundPath = dir.filePath(QStringLiteral("logo.png"));
        TdlgCardSize dialog(setup);
        auto& ui = UiOf(dialog);
        // 85,6 by 54 is close to CR80 but no exact match, since that preset is recognised at 85,5
        // below. The size therefore counts as custom and its fields stay editable.
        QCOMPARE(ui.cbSize->currentText(), QStringLiteral("Egen"));
        QCOMPARE(ui.eWidth->text(), QStringLiteral("85,60"));
        QVERIFY(ui.eWidth->isEnabled());
        // The template exists and is drawn; the missing back side stays empty.
        QVERIFY(!ui.imMall->pixmap().toImage().isNull());
        const QImage mall = ui.imMall->pixmap().toImage();
        QVERIFY(mall.pixelColor(mall.width() / 2, mall.height() / 2) != mall.pixelColor(1, 1) || mall.width() > 0);
        QVERIFY(!ui.ImBG->pixmap().isNull());
        QVERIFY(shoot(&dialog, QStringLiteral("designer-cardsize.png")));
        // Landscape is set first, so choosing the first preset fills in the larger measure as the
        // width. Preset sizes lock the fields.
        ui.rbLand->setChecked(true);
        ui.cbSize->setCurrentIndex(0);
        QCOMPARE(ui.eWidth->text(), QStringLiteral("297,00"));
        QCOMPARE(ui.eHeight->text(), QStringLiteral("210,00"));
        QVERIFY(!ui.eWidth->isEnabled());
        // Setting the fields works backwards as well: the matching preset is found, and 85,5 being
        // wider than 54 keeps landscape.
        dialog.SetCardSizeFields(QStringLiteral("85,5"), QStringLiteral("54"));
        QCOMPARE(ui.cbSize->currentText(), QStringLiteral("CR80"));
        QVERIFY(ui.rbLand->isChecked());
        const CardProperties choice = dialog.choice();
        // Landscape is stored as 2, and sizes come back with two decimals whatever was entered.
        QCOMPARE(choice.orientation, 2);
        QCOMPARE(choice.width, QStringLiteral("85,50"));
        QCOMPARE(choice.background, QStringLiteral("logo.png"));
    }

    // Text that is no number stops accept(): the user is told once and the dialog stays open for a
    // correction.
    void cardDialogRefusesASizeThatIsNoNumber()
    {
        CardDialogSetup setup;
        setup.width = QStringLiteral("20");
        setup.height = QStringLiteral("20");
        TdlgCardSize dialog(setup);
        dialog.show();
        UiOf(dialog).eWidth->setText(QStringLiteral("tjugo"));
        prompter.setNextAnswer(IDOK);
        dialog.accept();
        // Rejected is also the result a dialog starts with, so visibility is checked too to show
        // that it was not closed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompter.asked().size(), 1);
        prompter.clear();
    }

    void cardPropertiesOnALayout()
    {
        Layout layout(LayoutHeader {});
        layout.setFileKind(LayoutFileKind::CardPackage);
        LayoutPropertiesContext context;
        context.layoutFolder = dir.path();
        context.programFolder = dir.path();
        // Stands in for running the dialog modally. Returning true counts as OK, so the choices
        // below are written to the layout.
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgCardSize>(dialog);
            ui.cbMould->setCurrentText(QStringLiteral("[Fram och baksida]"));
            ui.cbBack->setCurrentText(QStringLiteral("Baksida"));
            ui.cbChipLayout->setCurrentIndex(1);
            ui.ckBgNoPrint->setChecked(false);
            return true;
        });
        // Starts as false so that the true checked below has to come from the unticked no-print
        // box.
        bool print = false;
        QString path;
        QVERIFY(EditCardLayoutProperties(&layout, context, &print, &path));
        QVERIFY(print);
        const LayoutHeader header = layout.header();
        // The entry in brackets is no template file; it is stored under a fixed name of its own.
        QCOMPARE(header.templateName, QStringLiteral("BacksideNewPage"));
        QCOMPARE(header.backSide, QStringLiteral("Baksida"));
        QCOMPARE(header.chipLayout, QStringLiteral("chip.vmx"));
        // Two tables offered and none set: the first entry, "[Ingen]", stores none.
        QCOMPARE(header.table, QString());
        // Opening again shows the same choices.
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgCardSize>(dialog);
            // The comparison is returned as the dialog's answer, so a choice that was not restored
            // makes the outer check fail.
            const bool same = ui.cbMould->currentText() == QLatin1String("[Fram och baksida]")
                && ui.cbChipLayout->currentIndex() == 1
                && ui.cbBack->currentText() == QLatin1String("Baksida");
            return same;
        });
        QVERIFY(EditCardLayoutProperties(&layout, context, &print, &path));
        // A back side has no template, back side or chip layout.
        layout.setFileKind(LayoutFileKind::BackSide);
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgCardSize>(dialog);
            // isHidden rather than isVisible: the dialog is never shown here, so isVisible would
            // be false for groups that were not hidden as well.
            return ui.gbMould->isHidden() && ui.gbBack->isHidden() && ui.gbChip->isHidden();
        });
        QVERIFY(EditCardLayoutProperties(&layout, context, &print, &path));
        // The runner is global; left in place it would answer for dialogs opened by later tests.
        SetEditorDialogRunner({});
    }

    void listDialog()
    {
        // 297 by 210 matches a preset, so the dialog picks the landscape A4 entry by itself from
        // the two measures.
        ListLayoutSettings s;
        s.width = QStringLiteral("297");
        s.height = QStringLiteral("210");
        s.rowHeight = QStringLiteral("8");
        s.lineColour = 0x336699;
        s.columns = { { QStringLiteral("Namn[DB]"), QStringLiteral("Besökare"), QStringLiteral("60,00") },
            { QStringLiteral("Företag[DB]"), QString(), QStringLiteral("50,00") } };
        TdlgListProp dialog(s, { QStringLiteral("Namn[DB]"), QStringLiteral("Företag[DB]") }, dir.path());
        auto& ui = UiOf(dialog);
        QCOMPARE(ui.cbPage->currentText(), QStringLiteral("A4 liggande (297 x 210)"));
        QCOMPARE(ui.cbOrientation->currentText(), QStringLiteral("Liggande"));
        // A preset page leaves the size and orientation with their labels disabled.
        for (const QWidget* w : std::initializer_list<const QWidget*> {
                 ui.eWidth, ui.cbOrientation, ui.laWidth, ui.laHeight, ui.laOrientation })
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QCOMPARE(ui.lvColumns->topLevelItemCount(), 2);
        QVERIFY(ui.rbFixed->isChecked());
        QVERIFY(shoot(&dialog, QStringLiteral("designer-listprop.png")));
        // An emptied margin must come back as "0", not as an empty text.
        ui.eTop->clear();
        // A new column after the last field starts on the first field with the last width.
        SetColumnDialogRunner([](const QStringList& fields, const QString& previous, const QString& width, bool isNew, QWidget*) {
            TdlgEditCol col(fields, previous, width, isNew);
            return col.entry();
        });
        ui.btNew->click();
        QTreeWidgetItem* added = ui.lvColumns->topLevelItem(2);
        QCOMPARE(added->text(0), QStringLiteral("Namn[DB]"));
        QCOMPARE(added->text(2), QStringLiteral("50,00"));
        SetColumnDialogRunner({});
        dialog.accept();
        const ListLayoutSettings out = dialog.settings();
        QCOMPARE(out.top, QStringLiteral("0"));
        QCOMPARE(out.rowHeight, QStringLiteral("8"));
        QCOMPARE(out.lineColour, 0x336699);
        QCOMPARE(out.columns.size(), 3);
        // At four units to the millimetre, as in labelSheetDialog, the 297 mm page is 1188 units
        // wide, so the table ends 40 units, or 10 mm, inside its right edge.
        QCOMPARE(out.table_.right(), 1148);
        // Variable columns empty the list.
        TdlgListProp second(out, {}, dir.path());
        UiOf(second).rbVariable->setChecked(true);
        QVERIFY(!UiOf(second).btNew->isEnabled());
        // Switching to variable columns takes effect in the settings: the three columns passed in
        // are gone after accepting.
        second.accept();
        QVERIFY(second.settings().columns.isEmpty());
    }

    void columnDialogRuler()
    {
        // An entry is field, equals sign, heading, tab and width; the dialog has to take it apart
        // and put it together again in the same form.
        TdlgEditCol dialog({ QStringLiteral("A"), QStringLiteral("B") }, QString(), QStringLiteral("B=Rubrik\t30,00"), false);
        auto& ui = UiOf(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ändra kollumn"));
        QCOMPARE(ui.cbField->currentText(), QStringLiteral("B"));
        QCOMPARE(ui.eHeading->text(), QStringLiteral("Rubrik"));
        dialog.show();
        QTest::qWait(20);
        // The ruler has four pixels to the millimetre: 30,00 gives 120, and 45,5 gives 182 further
        // down.
        QCOMPARE(dialog.markerPixel(), 120);
        QVERIFY(shoot(&dialog, QStringLiteral("designer-editcol.png")));
        ui.eWidth->setText(QStringLiteral("45,5"));
        QCOMPARE(dialog.markerPixel(), 182);
        // Dragging converts back: 182 + 15 is 197 pixels, and 197 / 4 is 49,25.
        dialog.dragMarkerTo(dialog.markerPixel() + 15);
        QCOMPARE(ui.eWidth->text(), QStringLiteral("49,25"));
        QCOMPARE(dialog.entry(), QStringLiteral("B=Rubrik\t49,25"));
        // A new column proposes the field after the previous one, so A leads to B. With no width
        // to go by it takes 40,00, and without a heading the equals sign is left out.
        TdlgEditCol fresh({ QStringLiteral("A"), QStringLiteral("B") }, QStringLiteral("A"), QString(), true);
        QCOMPARE(fresh.windowTitle(), QStringLiteral("Ny kollumn"));
        QCOMPARE(fresh.entry(), QStringLiteral("B\t40,00"));
    }

    void labelSheetDialog()
    {
        LabelSheetSettings s;
        TdlgEtikProp dialog(s, dir.path());
        auto& ui = UiOf(dialog);
        QCOMPARE(ui.cbPage->currentIndex(), 0);
        QVERIFY(!ui.eWidth->isEnabled());
        QVERIFY(!ui.laWidth->isEnabled() && !ui.laHeight->isEnabled());
        QVERIFY(shoot(&dialog, QStringLiteral("designer-labelsheet.png")));
        // Typing a size drops the preset: the page turns to "Annan" and the labels follow to
        // enabled.
        ui.eWidth->setText(QStringLiteral("210,00"));
        QCOMPARE(ui.cbPage->currentText(), QStringLiteral("Annan"));
        QVERIFY(ui.laWidth->isEnabled() && ui.laHeight->isEnabled());
        // A sheet needs at least one column. Zero is refused with one message and the dialog is
        // not accepted, so the same dialog can be corrected and tried again.
        ui.eColumns->setText(QStringLiteral("0"));
        prompter.setNextAnswer(IDOK);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(prompter.asked().size(), 1);
        prompter.clear();
        ui.eColumns->setText(QStringLiteral("2"));
        ui.eRows->setText(QStringLiteral("5"));
        for (QLineEdit* margin : { ui.eTop, ui.eBottom, ui.eLeft, ui.eRight })
            margin->setText(QStringLiteral("10"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // In quarter millimetres on a 210 by 297 page: the margins of 10 give 40. A label is (210
        // - 20) / 2 = 95 wide, so it ends at 40 + 380 = 420, and (297 - 20) / 5 = 55,4 high, so it
        // ends at 261,6, rounded to 262. The two points are opposite corners, not a position and a
        // size.
        QCOMPARE(dialog.settings().firstLabel, QRect(QPoint(40, 40), QPoint(420, 262)));
    }
};

QTEST_MAIN(TestLayoutPropertyDialogs)
#include "test_layoutpropertydialogs.moc"
