/*
 * Asks how a list is to be printed and hands the answer to the list print job. PrintListWithDialog
 * checks that the folder has a layout, runs the dialog with the remembered choices, stores the new
 * ones in the desk settings and builds the job. Inside the dialog the print and preview buttons go
 * through take, which sets preview_ before it accepts. Then choice combines that flag with the
 * widgets' contents, so it is to be read after the dialog was accepted.
 */
#include "desk/ui/listprintdialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/rowrecords.h"
#include "desk/desksettings.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/translateform.h"
#include "printing/printeraccess.h"
#include "printing/printout.h"

namespace {

// Hands back the widget with its own type, so one expression can create, name and assign it.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// File names without the folder, sorted ignoring case; a folder that does not exist gives an empty
// list.
QStringList listLayouts(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.vml") }, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// The first match wins; -1 means none, which the constructor turns into entry 0 with qMax.
int indexIgnoringCase(const QStringList& items, const QString& text)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString TdlgPrintList::pdfEntry()
{
    return QStringLiteral("PDF-fil");
}

TdlgPrintList::TdlgPrintList(const QString& layoutFolder, const QString& rememberedLayout,
    const QString& rememberedPrinter, QWidget* parent)
    : QDialog(parent)
    , folder_(layoutFolder)
{
    setObjectName(QStringLiteral("dlgPrintList"));
    setWindowTitle(QStringLiteral("Skriv ut lista"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ui_.cbLayout = named(new QComboBox(this), "cbLayout");
    ui_.cbLayout->setMinimumWidth(260);
    form->addRow(QStringLiteral("Layout"), ui_.cbLayout);
    ui_.cbPrinter = named(new QComboBox(this), "cbPrinter");
    form->addRow(QStringLiteral("Skrivare"), ui_.cbPrinter);
    auto* pdfRow = new QHBoxLayout;
    ui_.edPdfFile = named(new QLineEdit(this), "edPdfFile");
    ui_.btPdfFile = named(new QPushButton(QStringLiteral("..."), this), "btPdfFile");
    ui_.btPdfFile->setMaximumWidth(ui_.btPdfFile->fontMetrics().horizontalAdvance(ui_.btPdfFile->text()) + 24);
    pdfRow->addWidget(ui_.edPdfFile, 1);
    pdfRow->addWidget(ui_.btPdfFile);
    form->addRow(QStringLiteral("PDF-fil"), pdfRow);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ui_.btPrint = named(new QPushButton(QStringLiteral("Skriv ut"), this), "btPrint");
    ui_.btPrint->setDefault(true);
    ui_.btPreview = named(new QPushButton(QStringLiteral("Granska"), this), "btPreview");
    ui_.btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    for (QPushButton* b : { ui_.btPrint, ui_.btPreview, ui_.btCancel })
        buttons->addWidget(b);
    layout->addLayout(buttons);

    const QStringList layouts = listLayouts(layoutFolder);
    ui_.cbLayout->addItems(layouts);
    // A remembered layout that is no longer in the folder falls back to the first one.
    ui_.cbLayout->setCurrentIndex(qMax(0, indexIgnoringCase(layouts, rememberedLayout)));
    QStringList printers = GetPrinterNames();
    // The PDF entry comes last, so the box has an entry even with no printer installed, and a
    // fallback to index 0 reaches PDF only in that case.
    printers << pdfEntry();
    ui_.cbPrinter->addItems(printers);
    const int printer = indexIgnoringCase(printers, rememberedPrinter.isEmpty() ? CurrentPrinterName() : rememberedPrinter);
    ui_.cbPrinter->setCurrentIndex(qMax(0, printer));

    // Connected after the boxes were filled, so filling them does not trigger it; the call of
    // showPdfFile further down sets the first state.
    connect(ui_.cbPrinter, &QComboBox::currentIndexChanged, this, [this] { showPdfFile(); });
    connect(ui_.btPdfFile, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QString(), ui_.edPdfFile->text(), QStringLiteral("PDF (*.pdf)"));
        // An empty name means the file dialog was cancelled, and the name already entered stays.
        if (!file.isEmpty())
            ui_.edPdfFile->setText(file);
    });
    connect(ui_.btPrint, &QPushButton::clicked, this, [this] { take(false); });
    connect(ui_.btPreview, &QPushButton::clicked, this, [this] { take(true); });
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    showPdfFile();
    TranslateForm(this);
}

void TdlgPrintList::showPdfFile()
{
    const bool pdf = ui_.cbPrinter->currentText() == pdfEntry();
    ui_.edPdfFile->setEnabled(pdf);
    ui_.btPdfFile->setEnabled(pdf);
}

void TdlgPrintList::take(bool preview)
{
    preview_ = preview;
    // The preview writes no file, so it needs no file name even with the PDF entry chosen. A name
    // of blanks counts as empty, as choice trims it too.
    if (!preview && ui_.cbPrinter->currentText() == pdfEntry() && ui_.edPdfFile->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Ange namnet på PDF-filen."), MB_OK | MB_ICONWARNING);
        ui_.edPdfFile->setFocus();
        return;
    }
    accept();
}

QString TdlgPrintList::chosenLayoutName() const
{
    return ui_.cbLayout->currentText();
}

// The preview is tested before the PDF entry: with PDF chosen and preview pressed, output is 1 and
// pdfFile stays empty. For a real printer output keeps its default 2.
ListPrintChoice TdlgPrintList::choice() const
{
    ListPrintChoice c;
    c.layoutFile = QDir(folder_).filePath(ui_.cbLayout->currentText());
    if (preview_) {
        c.output = 1;
    } else if (ui_.cbPrinter->currentText() == pdfEntry()) {
        c.output = 6;
        c.pdfFile = ui_.edPdfFile->text().trimmed();
    } else {
        c.printer = ui_.cbPrinter->currentText();
    }
    return c;
}

bool PrintListWithDialog(Dataset& rows, const QList<ListGridColumn>& columns, QString* error)
{
    // A reference, so the assignments below change the desk's settings themselves.
    DeskSettingsValues& s = DeskSettings();
    if (listLayouts(s.layoutFolder).isEmpty()) {
        if (error)
            *error = QStringLiteral("Det finns ingen listlayout (*.vml) i %1").arg(s.layoutFolder);
        return false;
    }
    TdlgPrintList dialog(s.layoutFolder, s.currentListLayout, s.currentListPrinter);
    if (dialog.exec() != QDialog::Accepted) {
        // The empty error lets the caller tell a cancelled dialog from a failed print.
        if (error)
            error->clear();
        return false;
    }
    const ListPrintChoice choice = dialog.choice();
    // The layout is remembered after a preview or a PDF file too, while the printer is replaced
    // only by a real one: a preview leaves the last printer as it was.
    s.currentListLayout = dialog.chosenLayoutName();
    if (choice.output == 2)
        s.currentListPrinter = choice.printer;

    ListPrintJob job;
    job.layoutFile = choice.layoutFile;
    job.output = choice.output;
    // The job names its target by text: empty for output 1, "pdf" for 6, otherwise the printer's
    // name.
    job.printer = choice.output == 1 ? QString() : choice.output == 6 ? QStringLiteral("pdf") : choice.printer;
    job.columns = columns;
    // The list's rows hold every column of the visit table.
    job.fullRecord = [](const Dataset& row) { return RowToRecord(&row, true); };
    // The job has no field set for the PDF file name; it travels in PdfSettings and must be there
    // before PrintRowsWithLayout runs.
    if (choice.output == 6)
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), choice.pdfFile, PdfSettings());
    return PrintRowsWithLayout(job, rows, error);
}
