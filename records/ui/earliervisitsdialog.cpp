#include "earliervisitsdialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/notes.h"
#include "foundation/filelists.h"
#include "foundation/prompt.h"
#include "foundation/text.h"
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
    if (!EarlierVisitsPrinter.isEmpty())
        cbPrinters->addItem(EarlierVisitsPrinter);

    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btDelete, &QPushButton::clicked, this, &TdlgOld::btDeleteClick);
    connect(btPrint, &QPushButton::clicked, this, &TdlgOld::btPrintClick);
    connect(btPreview, &QPushButton::clicked, this, &TdlgOld::btPrintClick);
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

void TdlgOld::btPrintClick()
{
    if (lvOld->topLevelItemCount() == 0) {
        InfoBox(QStringLiteral("Det finns inget att skriva ut"));
        return;
    }
    InfoBox(QStringLiteral("Utskrift av tidigare besök finns inte i denna version"));
}

void ShowEarlierVisits(const QString& personId, const QString& personName)
{
    TdlgOld dialog(personId, personName);
    dialog.load();
    dialog.exec();
}
