// A label sheet and a list layout made with the designer's properties
// dialogs and pages, saved, and printed to PDF through the label-sheet and
// list jobs: the pages, the texts and a barcode on every label.
#include "editor/propertypages.h"
#include "editor/ui/editordialogs.h"
#include "editor/ui/layoutpropertydialogs.h"

#include "layout/layoutfile.h"
#include "layout/objectediting.h"
#include "printing/engine.h"
#include "printing/labelsheetjob.h"
#include "printing/layoutreader.h"
#include "printing/listjob.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include "foundation/prompt.h"
#include "foundation/records.h"

#include "designerrun.h"
#include "dialogtesttools.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "pdfchecks.h"
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// The tests below reach the controls of these two dialogs through UiOf and UiAs.
ZZ_DIALOG_TESTING(TdlgListProp)
ZZ_DIALOG_TESTING(TdlgEditCol)

class TestDesignedLayouts : public QObject {
    Q_OBJECT

private:
    // Shared by both tests: engine folder, program folder, and the place of the saved layouts and
    // the page pictures read back at the end.
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // Declared after the prompter it points to: members are destroyed in reverse order, so the
    // scope ends while the prompter still exists.
    std::unique_ptr<Prompt::Scope> scope;

private slots:
    void initTestCase()
    {
        scope = std::make_unique<Prompt::Scope>(&prompter);
        SetEngineFolder(dir.path() + QLatin1Char('/'));
    }

    // Builds the sheet without showing a dialog: the runner fills in the properties, the property
    // page functions change the records, and the saved file goes through the label-sheet job. The
    // objects stand on the first label only; the printing repeats them on the others.
    void labelSheetPrintsABarcodeOnEveryLabel()
    {
        Layout layout(LayoutHeader {});
        layout.setFileKind(LayoutFileKind::LabelSheet);
        LayoutPropertiesContext context;
        context.programFolder = dir.path();
        // Stands in for showing the dialog and must be set before the edit call. The result is
        // read back after accept(), so the edit counts as confirmed only if the dialog really
        // closed as accepted.
        SetEditorDialogRunner([](QDialog* dialog) {
            FillTwoByFourSheet(dialog);
            dialog->accept();
            return dialog->result() == QDialog::Accepted;
        });
        LabelSheetSettings settings;
        QVERIFY(EditLabelSheetLayoutProperties(&layout, context, &settings));
        SetEditorDialogRunner({});
        // The 10 mm margins at 4 pixels per millimetre put the first label's corner at 40, 40.
        QCOMPARE(settings.firstLabel.topLeft(), QPoint(40, 40));

        // A data text and a barcode, made by the tools and edited on their pages.
        const DataFieldList fields({ QStringLiteral("Namn=Namn"), QStringLiteral("Nr=Nr") });
        LayoutObject text = NewLayoutObject(ObjectKind::Text);
        // The changes are made on a copy of the object's line, so the object has to be read anew
        // from that line before it is appended; the first object keeps its old values.
        LayoutLine textLine = text.line();
        ApplyTextChange(&textLine, { TextControl::Text, QStringLiteral("{Namn[DB]}") }, fields);
        ApplyTextChange(&textLine, { TextControl::FontName, QStringLiteral("DejaVu Sans") }, fields);
        // Millimetres with a decimal comma, measured from the sheet's corner: 15,00 lies 5 mm
        // inside the first label, which begins at 10 mm.
        textLine.set(QStringLiteral("lft"), QStringLiteral("15,00"));
        textLine.set(QStringLiteral("top"), QStringLiteral("15,00"));
        textLine.set(QStringLiteral("wid"), QStringLiteral("70,00"));
        textLine.set(QStringLiteral("hei"), QStringLiteral("8,00"));
        layout.append(LayoutObject::read(textLine));
        LayoutObject barcode = NewLayoutObject(ObjectKind::BarcodePicture);
        LayoutLine barcodeLine = barcode.line();
        // 3 is the place of Code128 in the list of barcode types, counted from 0: Code39,
        // Interleaved2of5, EAN128, Code128.
        ApplyBarcodeChange(&barcodeLine, { BarcodeControl::Type, 3, false, QStringLiteral("Code128") }, fields);
        ApplyBarcodeChange(&barcodeLine, { BarcodeControl::Data, 0, false, QStringLiteral("{Nr[DB]}") }, fields);
        barcodeLine.set(QStringLiteral("lft"), QStringLiteral("15,00"));
        barcodeLine.set(QStringLiteral("top"), QStringLiteral("30,00"));
        barcodeLine.set(QStringLiteral("wid"), QStringLiteral("60,00"));
        barcodeLine.set(QStringLiteral("hei"), QStringLiteral("15,00"));
        layout.append(LayoutObject::read(barcodeLine));
        QVERIFY2(LayoutObject::read(barcodeLine).isValid(), qPrintable(barcodeLine.text()));

        const QString file = dir.filePath(QStringLiteral("etiketter.vme"));
        QString error;
        QVERIFY2(WriteLayoutFile(layout, file, &error), qPrintable(error));
        CheckElevenLabels(file, dir.path());
        // A failed check inside a helper function returns from the helper alone, so the test has
        // to ask for the failure and stop itself.
        if (QTest::currentTestFailed())
            return;
        QImage first(dir.path() + QStringLiteral("/page1.png"));
        SaveShot(first.scaledToWidth(600, Qt::SmoothTransformation), QStringLiteral("designer-labelsheet-pdf.png"));
    }

    void listLayoutPrintsItsColumns()
    {
        Layout layout(LayoutHeader {});
        layout.setFileKind(LayoutFileKind::List);
        LayoutPropertiesContext context;
        context.programFolder = dir.path();
        context.fields = { QStringLiteral("Namn"), QStringLiteral("Företag") };
        // Answers the column dialog behind the New button. The dialog is built but not shown, and
        // only its width is changed; the field name in the entry is the one the dialog proposes by
        // itself.
        SetColumnDialogRunner([](const QStringList& fields, const QString& previous, const QString& width, bool isNew, QWidget*) {
            TdlgEditCol column(fields, previous, width, isNew);
            UiOf(column).eWidth->setText(QStringLiteral("70,00"));
            return column.entry();
        });
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgListProp>(dialog);
            ui.rbFixed->setChecked(true);
            // Two clicks give two columns. The second gets the next field, which is why the names
            // below are expected to be Namn and then Företag.
            ui.btNew->click();
            ui.btNew->click();
            ui.cbRowFont->setEditText(QStringLiteral("DejaVu Sans"));
            ui.cbColFont->setEditText(QStringLiteral("DejaVu Sans"));
            dialog->accept();
            return true;
        });
        ListLayoutSettings settings;
        QVERIFY(EditListLayoutProperties(&layout, context, &settings));
        SetEditorDialogRunner({});
        SetColumnDialogRunner({});
        QCOMPARE(settings.columns.size(), 2);
        QCOMPARE(layout.listTable()->columnNames, QStringLiteral("Namn;Företag"));
        // The semicolon separates the columns, which leaves the comma free for the decimals.
        QCOMPARE(layout.listTable()->columnWidths, QStringLiteral("70,00;70,00"));
        layout.listTable();
        const QString file = dir.filePath(QStringLiteral("lista.vml"));
        QString error;
        QVERIFY2(WriteLayoutFile(layout, file, &error), qPrintable(error));

        // The list's caller names the columns from the layout's own.
        CheckSeventyRows(file, dir.path());
        if (QTest::currentTestFailed())
            return;
        SaveShot(QImage(dir.path() + QStringLiteral("/list1.png")), QStringLiteral("designer-list-pdf.png"));
    }
};

QTEST_MAIN(TestDesignedLayouts)
#include "test_designedlayouts.moc"
