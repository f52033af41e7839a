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

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include "dialogtesttools.h"

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), { pdf });
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

QString pdfPageText(const QString& pdf, int page)
{
    return run(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
        QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-") });
}

// The barcodes zbarimg reads on one page rendered at 300 dpi.
QStringList pageBarcodes(const QString& pdf, int page, const QString& folder)
{
    const QString prefix = folder + QStringLiteral("/page%1").arg(page);
    run(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QString::number(page),
        QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix });
    QStringList codes = run(QStringLiteral("zbarimg"), { QStringLiteral("-q"), QStringLiteral("--raw"), prefix + QStringLiteral(".png") })
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codes.sort();
    return codes;
}

} // namespace

class TestDesignedLayouts : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<Prompt::Scope> scope;

private slots:
    void initTestCase()
    {
        scope = std::make_unique<Prompt::Scope>(&prompter);
        SetEngineFolder(dir.path() + QLatin1Char('/'));
    }

    void labelSheetPrintsABarcodeOnEveryLabel()
    {
        Layout layout(LayoutHeader {});
        layout.setFileKind(LayoutFileKind::LabelSheet);
        LayoutPropertiesContext context;
        context.programFolder = dir.path();
        SetEditorDialogRunner([](QDialog* dialog) {
            child<QLineEdit>(dialog, "eColumns")->setText(QStringLiteral("2"));
            child<QLineEdit>(dialog, "eRows")->setText(QStringLiteral("4"));
            for (const char* margin : { "eTop", "eBottom", "eLeft", "eRight" })
                child<QLineEdit>(dialog, margin)->setText(QStringLiteral("10"));
            dialog->accept();
            return dialog->result() == QDialog::Accepted;
        });
        LabelSheetSettings settings;
        QVERIFY(EditLabelSheetLayoutProperties(&layout, context, &settings));
        SetEditorDialogRunner({});
        QCOMPARE(settings.firstLabel.topLeft(), QPoint(40, 40));

        // A data text and a barcode, made by the tools and edited on their pages.
        const DataFieldList fields({ QStringLiteral("Namn=Namn"), QStringLiteral("Nr=Nr") });
        LayoutObject text = NewLayoutObject(ObjectKind::Text);
        LayoutLine textLine = text.line();
        ApplyTextChange(&textLine, { TextControl::Text, QStringLiteral("{Namn[DB]}") }, fields);
        ApplyTextChange(&textLine, { TextControl::FontName, QStringLiteral("DejaVu Sans") }, fields);
        textLine.set(QStringLiteral("lft"), QStringLiteral("15,00"));
        textLine.set(QStringLiteral("top"), QStringLiteral("15,00"));
        textLine.set(QStringLiteral("wid"), QStringLiteral("70,00"));
        textLine.set(QStringLiteral("hei"), QStringLiteral("8,00"));
        layout.append(LayoutObject::read(textLine));
        LayoutObject barcode = NewLayoutObject(ObjectKind::BarcodePicture);
        LayoutLine barcodeLine = barcode.line();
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
        const QString pdf = dir.filePath(QStringLiteral("etiketter.pdf"));
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        int given = 0;
        const NextLabelRecord next = [&given](bool, PrintRecord& record) {
            if (given >= 11)
                return false;
            ++given;
            record.values.clear();
            SetPrintValueIn(record.values, QStringLiteral("Namn"), QStringLiteral("Gäst %1 Öberg").arg(given));
            SetPrintValueIn(record.values, QStringLiteral("Nr"), QStringLiteral("NR%1").arg(given, 4, 10, QLatin1Char('0')));
            return true;
        };
        QVERIFY2(PrintLabelSheet(file, OutputPdf, 0, next, 11, 0, &error), qPrintable(error));
        QCOMPARE(pdfPages(pdf), 2);
        QStringList codes;
        for (int page = 1; page <= 2; ++page) {
            const QString text = pdfPageText(pdf, page);
            for (int i = (page - 1) * 8 + 1; i <= std::min(11, page * 8); ++i)
                QVERIFY2(text.contains(QStringLiteral("Gäst %1 Öberg").arg(i)), qPrintable(text));
            codes += pageBarcodes(pdf, page, dir.path());
        }
        QStringList expected;
        for (int i = 1; i <= 11; ++i)
            expected.append(QStringLiteral("NR%1").arg(i, 4, 10, QLatin1Char('0')));
        codes.sort();
        QCOMPARE(codes, expected);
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
        SetColumnDialogRunner([](const QStringList& fields, const QString& previous, const QString& width, bool isNew, QWidget*) {
            TdlgEditCol column(fields, previous, width, isNew);
            column.findChild<QLineEdit*>(QStringLiteral("eWidth"))->setText(QStringLiteral("70,00"));
            return column.entry();
        });
        SetEditorDialogRunner([](QDialog* dialog) {
            child<QRadioButton>(dialog, "rbFixed")->setChecked(true);
            child<QPushButton>(dialog, "btNew")->click();
            child<QPushButton>(dialog, "btNew")->click();
            child<QComboBox>(dialog, "cbRowFont")->setEditText(QStringLiteral("DejaVu Sans"));
            child<QComboBox>(dialog, "cbColFont")->setEditText(QStringLiteral("DejaVu Sans"));
            dialog->accept();
            return true;
        });
        ListLayoutSettings settings;
        QVERIFY(EditListLayoutProperties(&layout, context, &settings));
        SetEditorDialogRunner({});
        SetColumnDialogRunner({});
        QCOMPARE(settings.columns.size(), 2);
        QCOMPARE(layout.listTable()->columnNames, QStringLiteral("Namn;Företag"));
        QCOMPARE(layout.listTable()->columnWidths, QStringLiteral("70,00;70,00"));
        layout.listTable();
        const QString file = dir.filePath(QStringLiteral("lista.vml"));
        QString error;
        QVERIFY2(WriteLayoutFile(layout, file, &error), qPrintable(error));

        // The list's caller names the columns from the layout's own.
        ListJobRun job;
        job.table.columns = { { QStringLiteral("Namn"), QStringLiteral("Företag") }, { QStringLiteral("280"), QStringLiteral("280") },
            { QStringLiteral("-1"), QStringLiteral("-1") }, {} };
        const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        int given = 0;
        const int count = 70;
        QVERIFY2(RunListJob(job, file, OutputPdf, count, 0,
                     [&given](PrintRecord& record) {
                         if (given >= count)
                             return false;
                         ++given;
                         record.values.clear();
                         SetPrintValueIn(record.values, QStringLiteral("Namn"), QStringLiteral("Besökare %1").arg(given, 3, 10, QLatin1Char('0')));
                         SetPrintValueIn(record.values, QStringLiteral("Företag"), QStringLiteral("Åkeri %1").arg(given));
                         return true;
                     },
                     &error),
            qPrintable(error));
        const int pages = pdfPages(pdf);
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        QString all;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfPageText(pdf, page);
            QVERIFY2(text.count(QStringLiteral("Företag")) == 1, qPrintable(text + layout.toText()));
            all += text;
        }
        for (int i = 1; i <= count; ++i)
            QVERIFY2(all.count(QStringLiteral("Besökare %1").arg(i, 3, 10, QLatin1Char('0'))) == 1, qPrintable(QString::number(i)));
        run(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("1"),
            QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf,
            dir.path() + QStringLiteral("/list1") });
        SaveShot(QImage(dir.path() + QStringLiteral("/list1.png")), QStringLiteral("designer-list-pdf.png"));
    }
};

QTEST_MAIN(TestDesignedLayouts)
#include "test_designedlayouts.moc"
