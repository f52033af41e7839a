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

template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QStringList listLayouts(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.vml") }, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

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
    cbLayout = named(new QComboBox(this), "cbLayout");
    cbLayout->setMinimumWidth(260);
    form->addRow(QStringLiteral("Layout"), cbLayout);
    cbPrinter = named(new QComboBox(this), "cbPrinter");
    form->addRow(QStringLiteral("Skrivare"), cbPrinter);
    auto* pdfRow = new QHBoxLayout;
    edPdfFile = named(new QLineEdit(this), "edPdfFile");
    btPdfFile = named(new QPushButton(QStringLiteral("..."), this), "btPdfFile");
    btPdfFile->setMaximumWidth(btPdfFile->fontMetrics().horizontalAdvance(btPdfFile->text()) + 24);
    pdfRow->addWidget(edPdfFile, 1);
    pdfRow->addWidget(btPdfFile);
    form->addRow(QStringLiteral("PDF-fil"), pdfRow);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btPrint = named(new QPushButton(QStringLiteral("Skriv ut"), this), "btPrint");
    btPrint->setDefault(true);
    btPreview = named(new QPushButton(QStringLiteral("Granska"), this), "btPreview");
    btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    for (QPushButton* b : { btPrint, btPreview, btCancel })
        buttons->addWidget(b);
    layout->addLayout(buttons);

    const QStringList layouts = listLayouts(layoutFolder);
    cbLayout->addItems(layouts);
    cbLayout->setCurrentIndex(qMax(0, indexIgnoringCase(layouts, rememberedLayout)));
    QStringList printers = GetPrinterNames();
    printers << pdfEntry();
    cbPrinter->addItems(printers);
    const int printer = indexIgnoringCase(printers, rememberedPrinter.isEmpty() ? CurrentPrinterName() : rememberedPrinter);
    cbPrinter->setCurrentIndex(qMax(0, printer));

    connect(cbPrinter, &QComboBox::currentIndexChanged, this, [this] { showPdfFile(); });
    connect(btPdfFile, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QString(), edPdfFile->text(), QStringLiteral("PDF (*.pdf)"));
        if (!file.isEmpty())
            edPdfFile->setText(file);
    });
    connect(btPrint, &QPushButton::clicked, this, [this] { take(false); });
    connect(btPreview, &QPushButton::clicked, this, [this] { take(true); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    showPdfFile();
    TranslateForm(this);
}

void TdlgPrintList::showPdfFile()
{
    const bool pdf = cbPrinter->currentText() == pdfEntry();
    edPdfFile->setEnabled(pdf);
    btPdfFile->setEnabled(pdf);
}

void TdlgPrintList::take(bool preview)
{
    preview_ = preview;
    if (!preview && cbPrinter->currentText() == pdfEntry() && edPdfFile->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Ange namnet på PDF-filen."), MB_OK | MB_ICONWARNING);
        edPdfFile->setFocus();
        return;
    }
    accept();
}

ListPrintChoice TdlgPrintList::choice() const
{
    ListPrintChoice c;
    c.layoutFile = QDir(folder_).filePath(cbLayout->currentText());
    if (preview_) {
        c.output = 1;
    } else if (cbPrinter->currentText() == pdfEntry()) {
        c.output = 6;
        c.pdfFile = edPdfFile->text().trimmed();
    } else {
        c.printer = cbPrinter->currentText();
    }
    return c;
}

bool PrintListWithDialog(Dataset& rows, const QList<ListGridColumn>& columns, QString* error)
{
    DeskSettingsValues& s = DeskSettings();
    if (listLayouts(s.layoutFolder).isEmpty()) {
        if (error)
            *error = QStringLiteral("Det finns ingen listlayout (*.vml) i %1").arg(s.layoutFolder);
        return false;
    }
    TdlgPrintList dialog(s.layoutFolder, s.currentListLayout, s.currentListPrinter);
    if (dialog.exec() != QDialog::Accepted) {
        if (error)
            error->clear();
        return false;
    }
    const ListPrintChoice choice = dialog.choice();
    s.currentListLayout = dialog.cbLayout->currentText();
    if (choice.output == 2)
        s.currentListPrinter = choice.printer;

    ListPrintJob job;
    job.layoutFile = choice.layoutFile;
    job.output = choice.output;
    job.printer = choice.output == 1 ? QString() : choice.output == 6 ? QStringLiteral("pdf") : choice.printer;
    job.columns = columns;
    // The list's rows hold every column of the visit table.
    job.fullRecord = [](const Dataset& row) { return RowToRecord(&row, true); };
    if (choice.output == 6)
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), choice.pdfFile, PdfSettings());
    return PrintRowsWithLayout(job, rows, error);
}
