/*
 * Shows one person's earlier visits in a tree list and lets the user delete, print or preview
 * them. The constructor builds the widgets and fills the layout and printer choices; load() reads
 * the visits and must run before the list shows anything. The visit id is stored on the row, and
 * deletion collects those ids before it reloads the list. Printing sends the rows to a list job as
 * they stand on screen, with the same order, visible columns and widths.
 */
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

namespace {

// Rows sort by their text, ignoring case.
class VisitItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares as text in the column being sorted, so "10" comes before "9", while dates written
    // year first still come in time order.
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

TdlgOld::TdlgOld(const QString& personId, const QString& personName, const EarlierVisitsChoice& last, QWidget* parent)
    : CentredDialog(parent)
    , personId_(personId)
    , personName_(personName)
{
    setObjectName(QStringLiteral("dlgOld"));
    setWindowTitle(QStringLiteral("Tidigare besök (%1)").arg(personName));
    ui_.lvOld = new QTreeWidget(this);
    ui_.lvOld->setObjectName(QStringLiteral("lvOld"));
    ui_.lvOld->setRootIsDecorated(false);
    ui_.lvOld->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui_.lvOld->setAllColumnsShowFocus(true);
    ui_.lvOld->setSortingEnabled(true);
    // Column -1 means no sorting: the rows keep the order they were read in until a header is
    // clicked.
    ui_.lvOld->sortByColumn(-1, Qt::AscendingOrder);
    ui_.lvOld->header()->setMinimumSectionSize(0); // a column can be narrowed away, also from the printout
    QStringList captions;
    for (const QString& field : EarlierVisitFields())
        captions << VisitFieldCaption(field);
    ui_.lvOld->setHeaderLabels(captions);
    // Widths for the first six columns; from index 6 on a column gets 90, so the array is not read
    // past its end when there are more fields.
    const int widths[] = { 152, 120, 120, 300, 50, 60 };
    for (int c = 0; c < ui_.lvOld->columnCount(); ++c)
        ui_.lvOld->setColumnWidth(c, c < 6 ? widths[c] : 90);
    ui_.Label1 = new QLabel(this);
    ui_.Label1->setObjectName(QStringLiteral("Label1"));
    ui_.btEdit = button("btEdit", QStringLiteral("Ändra"), this);
    ui_.btDelete = button("btDelete", QStringLiteral("Ta bort"), this);
    ui_.btPrint = button("btPrint", QStringLiteral("Skriv ut"), this);
    ui_.btPreview = button("btPreview", QStringLiteral("Visa"), this);
    ui_.cbPrinters = new QComboBox(this);
    ui_.cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    ui_.cbLayout = new QComboBox(this);
    ui_.cbLayout->setObjectName(QStringLiteral("cbLayout"));
    ui_.btClose = button("btClose", QStringLiteral("Stäng"), this);
    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> { ui_.btEdit, ui_.btDelete, ui_.btPrint, ui_.btPreview })
        tools->addWidget(w);
    tools->addWidget(new QLabel(QStringLiteral("Skrivare"), this));
    tools->addWidget(ui_.cbPrinters, 1);
    tools->addWidget(new QLabel(QStringLiteral("Layout"), this));
    tools->addWidget(ui_.cbLayout, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ui_.Label1, 1);
    bottom->addWidget(ui_.btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(ui_.lvOld, 1);
    layout->addLayout(bottom);
    resize(900, 420);

    QStringList layouts;
    ListFileNamesTo(ErrandLayoutFolder(), QStringLiteral("*.vml"), layouts);
    // The box shows names without the four characters of ".vml"; printList puts the ending back to
    // find the file.
    for (QString& name : layouts)
        name = name.left(name.size() - 4);
    ui_.cbLayout->addItems(layouts);
    // MatchFixedString ignores case. A remembered layout that is gone gives -1, and the first in
    // the list is taken instead.
    const int remembered = ui_.cbLayout->findText(last.layout, Qt::MatchFixedString);
    ui_.cbLayout->setCurrentIndex(remembered >= 0 ? remembered : 0);
    const QStringList printers = GetPrinterNames();
    ui_.cbPrinters->addItems(printers);
    // Without a remembered printer the current one is proposed; a name that is not in the list
    // falls back to the first entry.
    const QString printer = last.printer.isEmpty() ? CurrentPrinterName() : last.printer;
    const int chosen = ui_.cbPrinters->findText(printer, Qt::MatchFixedString);
    ui_.cbPrinters->setCurrentIndex(qMax(0, chosen));

    connect(ui_.btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btDelete, &QPushButton::clicked, this, &TdlgOld::btDeleteClick);
    connect(ui_.btPrint, &QPushButton::clicked, this, &TdlgOld::btPrintClick);
    connect(ui_.btPreview, &QPushButton::clicked, this, &TdlgOld::btPreviewClick);
    connect(ui_.lvOld, &QTreeWidget::itemSelectionChanged, this, &TdlgOld::updateCommands);
    updateCommands();
}

EarlierVisitsChoice TdlgOld::choice() const
{
    return { ui_.cbLayout->currentText(), ui_.cbPrinters->currentText() };
}

// Replaces all rows, so item pointers taken before the call are dead after it. Also run after a
// deletion.
void TdlgOld::load()
{
    ui_.lvOld->clear();
    for (const EarlierVisit& visit : ReadEarlierVisits(personId_)) {
        auto* item = new VisitItem(ui_.lvOld);
        for (int c = 0; c < visit.values.size(); ++c)
            item->setText(c, visit.values.at(c));
        // The id sits on column 0 under UserRole, out of sight; btDeleteClick reads it from the
        // same place, so the two must be changed together.
        item->setData(0, Qt::UserRole, visit.visitId);
    }
    ui_.Label1->setText(QString::number(ui_.lvOld->topLevelItemCount()));
    updateCommands();
}

void TdlgOld::updateCommands()
{
    const int selected = int(ui_.lvOld->selectedItems().size());
    ui_.btEdit->setEnabled(selected == 1); // editing an earlier visit is not offered
    ui_.btDelete->setEnabled(selected >= 1);
}

void TdlgOld::btDeleteClick()
{
    const QList<QTreeWidgetItem*> selected = ui_.lvOld->selectedItems();
    if (selected.isEmpty())
        return;
    const QString question = selected.size() == 1 ? QStringLiteral("Vill du ta bort det markerade tidigare besöket?")
                                                  : QStringLiteral("Vill du ta bort de %1 markerade tidigare besöken?").arg(selected.size());
    // Any answer but yes leaves the table and the list as they were.
    if (MsgBoxEx(question, MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
        return;
    // The ids are copied out while the items live, since load() below destroys the rows that the
    // selected list points to.
    QList<qint64> ids;
    for (const QTreeWidgetItem* item : selected)
        ids << item->data(0, Qt::UserRole).toLongLong();
    QString error;
    const int removed = DeleteEarlierVisits(personId_, ids, &error);
    load(); // the list shows what the table holds now
    // A negative count means failure, with the reason in error; 0 means that none of the chosen
    // visits was left to remove.
    if (removed < 0)
        MsgBox(QStringLiteral("Kunde inte ta bort tidigare besök: ") + error, MB_ICONERROR);
    else if (removed > 0)
        InfoBox(removed == 1 ? QStringLiteral("1 tidigare besök togs bort.")
                             : QStringLiteral("%1 tidigare besök togs bort.").arg(removed));
    else
        InfoBox(QStringLiteral("Inga tidigare besök togs bort; de fanns inte längre."));
}

// Drives the list job in steps with one job object: ListJobBegin with the layout file, ListJobRow
// for the visits with an empty file name, then ListJobEnd. The column table must be filled after
// the begin step and before the first row.
void TdlgOld::printList(int output)
{
    const int count = ui_.lvOld->topLevelItemCount();
    if (count == 0) {
        InfoBox(QStringLiteral("Det finns inget att skriva ut"));
        return;
    }
    ProgressHooks& progress = DataHooks::progress();
    progress.showStatus(QStringLiteral("Laddar layout"));
    const QString printer = ui_.cbPrinters->currentText();
    // Changes printer only for real printing (output 2), and only when the chosen name differs
    // from the current one apart from case. A preview leaves the current printer alone.
    if (output == 2 && !printer.isEmpty() && printer.compare(CurrentPrinterName(), Qt::CaseInsensitive) != 0)
        SelectPrinterByName(printer);
    ListJobRun job;
    const QString file = ErrandLayoutFolder() + ui_.cbLayout->currentText() + QStringLiteral(".vml");
    if (!PrintListJob(job, file, output, ListJobBegin, -1, -1, count, 0, -1, -1, 100, 0, 0)) {
        progress.closeStatus(); // a missing layout has said so itself
        return;
    }
    // The columns as the list shows them, those narrowed to nothing left out.
    QList<int> columns;
    const QHeaderView* header = ui_.lvOld->header();
    ListTableColumns& table = job.table.columns;
    // Walks the header from left to right as shown and translates to the logical column. If the
    // user has dragged logical column 3 to the front, visual 0 gives 3 and that column is printed
    // first.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (header->isSectionHidden(c) || ui_.lvOld->columnWidth(c) <= 0)
            continue;
        // columns, titles, widths and aligns grow together, so one index means the same column in
        // all four.
        columns << c;
        table.titles << ui_.lvOld->headerItem()->text(c);
        table.widths << QString::number(ui_.lvOld->columnWidth(c));
        // Only the horizontal part counts: right gives "1", centre "0", and everything else, also
        // no alignment set, "-1".
        const Qt::Alignment align = Qt::Alignment(ui_.lvOld->headerItem()->textAlignment(c)) & Qt::AlignHorizontal_Mask;
        table.aligns << (align & Qt::AlignRight ? QStringLiteral("1") : align & Qt::AlignHCenter ? QStringLiteral("0") : QStringLiteral("-1"));
    }
    progress.closeStatus();
    progress.progressStart(QStringLiteral("Skriver ut"), count);
    // Taken once before the loop, so both date values come from the same moment.
    const TDateTime now = ToDateTimeValue(Clock::currentDateTime());
    int printed = 0;
    for (int row = 0; row < count; ++row) {
        progress.progressStep();
        const QTreeWidgetItem* item = ui_.lvOld->topLevelItem(row);
        // Values from the row before must not linger. The dates and the visitor's name are
        // therefore present in the first row's record alone.
        job.record.values.clear();
        if (row == 0) {
            SetPrintValueIn(job.record.values, QStringLiteral("Dagens datum"), IsoDate(now));
            SetPrintValueIn(job.record.values, QStringLiteral("Dagens datum och tid"), IsoDateShortTime(now));
            SetPrintValueIn(job.record.values, QStringLiteral("Besökare"), personName_);
        }
        // The value is filed under the column's caption, the same text as in table.titles;
        // captions must differ for the values to be kept apart.
        for (qsizetype i = 0; i < columns.size(); ++i)
            SetPrintValueIn(job.record.values, table.titles.at(i), item->text(columns.at(i)));
        table.rowColors.clear();
        if (!PrintListJob(job, QString(), output, ListJobRow, -1, -1, count, 0, -1, -1, 100, 0, 0)) {
            progress.progressClose(); // a faulty layout ended the job and said why
            return;
        }
        // Counted before the preview check, so a preview that stops at its first row still has
        // printed at 1 and ends with ListJobEnd.
        ++printed;
        // A preview needs no more rows once the job reports it done; other outputs go through the
        // whole list.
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

EarlierVisitsChoice ShowEarlierVisits(
    const QString& personId, const QString& personName, const EarlierVisitsChoice& last)
{
    // How the dialog was closed does not matter: exec()'s result is not looked at, and the layout
    // and printer are read from the boxes afterwards.
    TdlgOld dialog(personId, personName, last);
    dialog.load();
    dialog.exec();
    return dialog.choice();
}
