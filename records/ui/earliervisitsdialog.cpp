#include "earliervisitsdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/datahooks.h"
#include "data/notes.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/filelists.h"
#include "foundation/prompt.h"
#include "foundation/text.h"
#include "printing/listjob.h"
#include "printing/printeraccess.h"
#include "printing/printvalues.h"
#include "records/errandlist.h"

QString EarlierVisitsLayout;
QString EarlierVisitsPrinter;

namespace {

// Rows sort by their text, ignoring case.
class VisitItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TdlgOld::TdlgOld(const QString& personId, const QString& personName, QWidget* parent)
    : CentredDialog(parent)
    , personId_(personId)
    , personName_(personName)
{
    setObjectName(QStringLiteral("dlgOld"));
    setWindowTitle(QStringLiteral("Tidigare besök (%1)").arg(personName));
    lvOld = new QTreeWidget(this);
    lvOld->setObjectName(QStringLiteral("lvOld"));
    lvOld->setRootIsDecorated(false);
    lvOld->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvOld->setAllColumnsShowFocus(true);
    lvOld->setSortingEnabled(true);
    lvOld->sortByColumn(-1, Qt::AscendingOrder);
    lvOld->header()->setMinimumSectionSize(0); // a column can be narrowed away, also from the printout
    QStringList captions;
    for (const QString& field : EarlierVisitFields())
        captions << VisitFieldCaption(field);
    lvOld->setHeaderLabels(captions);
    const int widths[] = { 152, 120, 120, 300, 50, 60 };
    for (int c = 0; c < lvOld->columnCount(); ++c)
        lvOld->setColumnWidth(c, c < 6 ? widths[c] : 90);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    btEdit = button("btEdit", QStringLiteral("Ändra"), this);
    btDelete = button("btDelete", QStringLiteral("Ta bort"), this);
    btPrint = button("btPrint", QStringLiteral("Skriv ut"), this);
    btPreview = button("btPreview", QStringLiteral("Visa"), this);
    cbPrinters = new QComboBox(this);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    cbLayout = new QComboBox(this);
    cbLayout->setObjectName(QStringLiteral("cbLayout"));
    btClose = button("btClose", QStringLiteral("Stäng"), this);
    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> { btEdit, btDelete, btPrint, btPreview })
        tools->addWidget(w);
    tools->addWidget(new QLabel(QStringLiteral("Skrivare"), this));
    tools->addWidget(cbPrinters, 1);
    tools->addWidget(new QLabel(QStringLiteral("Layout"), this));
    tools->addWidget(cbLayout, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(lvOld, 1);
    layout->addLayout(bottom);
    resize(900, 420);

    QStringList layouts;
    ListFileNamesTo(ErrandLayoutFolder(), QStringLiteral("*.vml"), layouts);
    for (QString& name : layouts)
        name = name.left(name.size() - 4);
    cbLayout->addItems(layouts);
    const int remembered = cbLayout->findText(EarlierVisitsLayout, Qt::MatchFixedString);
    cbLayout->setCurrentIndex(remembered >= 0 ? remembered : 0);
    const QStringList printers = GetPrinterNames();
    cbPrinters->addItems(printers);
    const QString printer = EarlierVisitsPrinter.isEmpty() ? CurrentPrinterName() : EarlierVisitsPrinter;
    const int chosen = cbPrinters->findText(printer, Qt::MatchFixedString);
    cbPrinters->setCurrentIndex(qMax(0, chosen));

    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btDelete, &QPushButton::clicked, this, &TdlgOld::btDeleteClick);
    connect(btPrint, &QPushButton::clicked, this, &TdlgOld::btPrintClick);
    connect(btPreview, &QPushButton::clicked, this, &TdlgOld::btPreviewClick);
    connect(lvOld, &QTreeWidget::itemSelectionChanged, this, &TdlgOld::updateCommands);
    connect(this, &QDialog::finished, this, [this] {
        EarlierVisitsLayout = cbLayout->currentText();
        EarlierVisitsPrinter = cbPrinters->currentText();
    });
    updateCommands();
}

void TdlgOld::load()
{
    lvOld->clear();
    for (const EarlierVisit& visit : ReadEarlierVisits(personId_)) {
        auto* item = new VisitItem(lvOld);
        for (int c = 0; c < visit.values.size(); ++c)
            item->setText(c, visit.values.at(c));
        item->setData(0, Qt::UserRole, visit.visitId);
    }
    Label1->setText(QString::number(lvOld->topLevelItemCount()));
    updateCommands();
}

void TdlgOld::updateCommands()
{
    const int selected = int(lvOld->selectedItems().size());
    btEdit->setEnabled(selected == 1); // editing an earlier visit is not offered
    btDelete->setEnabled(selected >= 1);
}

void TdlgOld::btDeleteClick()
{
    const QList<QTreeWidgetItem*> selected = lvOld->selectedItems();
    if (selected.isEmpty())
        return;
    const QString question = selected.size() == 1 ? QStringLiteral("Vill du ta bort det markerade tidigare besöket?")
                                                  : QStringLiteral("Vill du ta bort de %1 markerade tidigare besöken?").arg(selected.size());
    if (MsgBoxEx(question, MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
        return;
    QList<qint64> ids;
    for (const QTreeWidgetItem* item : selected)
        ids << item->data(0, Qt::UserRole).toLongLong();
    QString error;
    const int removed = DeleteEarlierVisits(personId_, ids, &error);
    load(); // the list shows what the table holds now
    if (removed < 0)
        MsgBox(QStringLiteral("Kunde inte ta bort tidigare besök: ") + error, MB_ICONERROR);
    else if (removed > 0)
        InfoBox(removed == 1 ? QStringLiteral("1 tidigare besök togs bort.")
                             : QStringLiteral("%1 tidigare besök togs bort.").arg(removed));
    else
        InfoBox(QStringLiteral("Inga tidigare besök togs bort; de fanns inte längre."));
}

void TdlgOld::printList(int output)
{
    const int count = lvOld->topLevelItemCount();
    if (count == 0) {
        InfoBox(QStringLiteral("Det finns inget att skriva ut"));
        return;
    }
    ProgressHooks& progress = DataHooks::progress();
    progress.showStatus(QStringLiteral("Laddar layout"));
    const QString printer = cbPrinters->currentText();
    if (output == 2 && !printer.isEmpty() && printer.compare(CurrentPrinterName(), Qt::CaseInsensitive) != 0)
        SelectPrinterByName(printer);
    ListJobRun job;
    const QString file = ErrandLayoutFolder() + cbLayout->currentText() + QStringLiteral(".vml");
    if (!PrintListJob(job, file, output, ListJobBegin, -1, -1, count, 0, -1, -1, 100, 0, 0)) {
        progress.closeStatus(); // a missing layout has said so itself
        return;
    }
    // The columns as the list shows them, those narrowed to nothing left out.
    QList<int> columns;
    const QHeaderView* header = lvOld->header();
    ListTableColumns& table = job.table.columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (header->isSectionHidden(c) || lvOld->columnWidth(c) <= 0)
            continue;
        columns << c;
        table.titles << lvOld->headerItem()->text(c);
        table.widths << QString::number(lvOld->columnWidth(c));
        const Qt::Alignment align = Qt::Alignment(lvOld->headerItem()->textAlignment(c)) & Qt::AlignHorizontal_Mask;
        table.aligns << (align & Qt::AlignRight ? QStringLiteral("1") : align & Qt::AlignHCenter ? QStringLiteral("0") : QStringLiteral("-1"));
    }
    progress.closeStatus();
    progress.progressStart(QStringLiteral("Skriver ut"), count);
    const TDateTime now = ToDateTimeValue(Clock::currentDateTime());
    int printed = 0;
    for (int row = 0; row < count; ++row) {
        progress.progressStep();
        const QTreeWidgetItem* item = lvOld->topLevelItem(row);
        job.record.values.clear();
        if (row == 0) {
            SetPrintValueIn(job.record.values, QStringLiteral("Dagens datum"), IsoDate(now));
            SetPrintValueIn(job.record.values, QStringLiteral("Dagens datum och tid"), IsoDateShortTime(now));
            SetPrintValueIn(job.record.values, QStringLiteral("Besökare"), personName_);
        }
        for (qsizetype i = 0; i < columns.size(); ++i)
            SetPrintValueIn(job.record.values, table.titles.at(i), item->text(columns.at(i)));
        table.rowColors.clear();
        if (!PrintListJob(job, QString(), output, ListJobRow, -1, -1, count, 0, -1, -1, 100, 0, 0)) {
            progress.progressClose(); // a faulty layout ended the job and said why
            return;
        }
        ++printed;
        if (output == 1 && job.previewDone)
            break;
    }
    progress.progressClose();
    if (printed > 0) {
        PrintListJob(job, QString(), output, ListJobEnd, -1, -1, count, 0, -1, -1, 100, 0, 0);
        return;
    }
    PrintListJob(job, QString(), output, ListJobAbort, -1, -1, count, 0, -1, -1, 100, 0, 0);
    InfoBox(QStringLiteral("Det finns inget att skriva ut"));
}

void ShowEarlierVisits(const QString& personId, const QString& personName)
{
    TdlgOld dialog(personId, personName);
    dialog.load();
    dialog.exec();
}
