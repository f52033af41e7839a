#include "errandsdialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/filelists.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/text.h"
#include "foundation/ui/controlhelpers.h"


namespace {

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QHBoxLayout* okCancel(QDialog* dialog, QPushButton** ok, QPushButton** cancel)
{
    *ok = button("btOK", QStringLiteral("OK"), dialog);
    (*ok)->setDefault(true);
    *cancel = button("btCancel", QStringLiteral("Avbryt"), dialog);
    QObject::connect(*ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}

} // namespace

TdlgArenden_Edit::TdlgArenden_Edit(ErrandLayoutEditorCall editLayout, QWidget* parent)
    : CentredDialog(parent)
    , editLayout_(std::move(editLayout))
{
    setObjectName(QStringLiteral("dlgArenden_Edit"));
    Label1 = new QLabel(QStringLiteral("Ärende"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    cbLayout = new QComboBox(this);
    cbLayout->setObjectName(QStringLiteral("cbLayout"));
    btEditLay = button("btEditLay", QStringLiteral("Öppna"), this);
    btEditLay->setEnabled(false);
    auto* layoutRow = new QHBoxLayout;
    layoutRow->addWidget(cbLayout, 1);
    layoutRow->addWidget(btEditLay);
    auto* form = new QFormLayout;
    form->addRow(Label1, Edit1);
    form->addRow(QStringLiteral("Layout"), layoutRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancel(this, &btOK, &btCancel));
    connect(cbLayout, &QComboBox::currentIndexChanged, this,
        [this](int index) { btEditLay->setEnabled(index >= 0 && editLayout_); });
    connect(btEditLay, &QPushButton::clicked, this, &TdlgArenden_Edit::btEditLayClick);
    resize(380, sizeHint().height());
}

void TdlgArenden_Edit::btEditLayClick()
{
    const QString path = ErrandLayoutFolder() + cbLayout->currentText();
    if (!QFileInfo(ResolvePath(path)).isFile()) {
        InfoBox(QStringLiteral("Hittar inte layouten %1.").arg(path));
        return;
    }
    if (editLayout_)
        editLayout_(path);
}

TdlgArenden::TdlgArenden(ErrandLayoutEditorCall editLayout, QWidget* parent)
    : CentredDialog(parent)
    , editLayout_(std::move(editLayout))
{
    setObjectName(QStringLiteral("dlgArenden"));
    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setHeaderLabels({ QStringLiteral("Ärende"), QStringLiteral("Layout") });
    lv->setRootIsDecorated(false);
    lv->setColumnWidth(0, 150);
    lv->setSortingEnabled(true);
    lv->sortByColumn(0, Qt::AscendingOrder);
    lv->setContextMenuPolicy(Qt::CustomContextMenu);
    btNew = button("btNew", QStringLiteral("Lägg till"), this);
    btEdit = button("btEdit", QStringLiteral("Ändra"), this);
    btDelete = button("btDelete", QStringLiteral("Ta bort"), this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(btNew);
    tools->addWidget(btEdit);
    tools->addWidget(btDelete);
    tools->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(lv, 1);
    layout->addLayout(okCancel(this, &btOK, &btCancel));
    resize(360, 340);
    connect(btNew, &QPushButton::clicked, this, &TdlgArenden::btNewClick);
    connect(btEdit, &QPushButton::clicked, this, &TdlgArenden::btEditClick);
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btEdit->isEnabled())
            btEditClick();
    });
    connect(btDelete, &QPushButton::clicked, this, &TdlgArenden::btDeleteClick);
    connect(lv, &QTreeWidget::itemSelectionChanged, this, &TdlgArenden::updateCommands);
    connect(lv, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Ange som standard"), this, &TdlgArenden::setSelectedAsDefault);
        menu.exec(lv->viewport()->mapToGlobal(at));
    });
    updateCommands();
}

void TdlgArenden::setErrands(const QList<Errand>& errands)
{
    lv->clear();
    for (const Errand& e : errands)
        new QTreeWidgetItem(lv, { e.errand, e.layout });
    if (lv->topLevelItemCount() > 0)
        lv->setCurrentItem(lv->topLevelItem(0));
    paintDefault();
}

QList<Errand> TdlgArenden::errands() const
{
    QList<Errand> list;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        list.append({ lv->topLevelItem(i)->text(0), lv->topLevelItem(i)->text(1) });
    return list;
}

void TdlgArenden::updateCommands()
{
    const bool selected = !lv->selectedItems().isEmpty();
    btEdit->setEnabled(selected);
    btDelete->setEnabled(selected);
}

void TdlgArenden::paintDefault()
{
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lv->topLevelItem(i);
        const bool isDefault = TextEqualsSwedish(item->text(0), defaultErrand) && !defaultErrand.isEmpty();
        QFont font = item->font(0);
        font.setBold(isDefault);
        for (int c = 0; c < 2; ++c) {
            item->setFont(c, font);
            item->setForeground(c, isDefault ? palette().color(QPalette::Highlight) : palette().color(QPalette::Text));
        }
    }
}

void TdlgArenden::setSelectedAsDefault()
{
    const QList<QTreeWidgetItem*> selected = lv->selectedItems();
    defaultErrand = selected.isEmpty() ? QString() : selected.first()->text(0);
    paintDefault();
}

bool TdlgArenden::editErrand(const QString& caption, Errand* errand)
{
    TdlgArenden_Edit dialog(editLayout_, this);
    dialog.setWindowTitle(caption);
    dialog.Label1->setText(windowTitle());
    QStringList layouts;
    ListFileNamesTo(ErrandLayoutFolder(), QStringLiteral("*.vmb"), layouts);
    dialog.cbLayout->addItems(layouts);
    dialog.cbLayout->setCurrentIndex(-1);
    SelectComboText(dialog.cbLayout, errand->layout, -1);
    dialog.btEditLay->setEnabled(dialog.cbLayout->currentIndex() >= 0 && editLayout_);
    dialog.Edit1->setText(errand->errand);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    errand->errand = dialog.Edit1->text();
    errand->layout = dialog.cbLayout->currentIndex() >= 0 ? dialog.cbLayout->currentText() : QString();
    return true;
}

void TdlgArenden::btNewClick()
{
    const QList<QTreeWidgetItem*> selected = lv->selectedItems();
    Errand errand { QString(), selected.isEmpty() ? QString() : selected.first()->text(1) };
    if (!editErrand(QStringLiteral("Lägg till"), &errand) || errand.errand.trimmed().isEmpty())
        return;
    lv->setCurrentItem(new QTreeWidgetItem(lv, { errand.errand, errand.layout }));
    paintDefault();
}

void TdlgArenden::btEditClick()
{
    const QList<QTreeWidgetItem*> selected = lv->selectedItems();
    if (selected.isEmpty())
        return;
    Errand errand { selected.first()->text(0), selected.first()->text(1) };
    if (!editErrand(QStringLiteral("Ändra"), &errand) || errand.errand.trimmed().isEmpty())
        return;
    selected.first()->setText(0, errand.errand);
    selected.first()->setText(1, errand.layout);
    paintDefault();
}

void TdlgArenden::btDeleteClick()
{
    const QList<QTreeWidgetItem*> selected = lv->selectedItems();
    if (selected.isEmpty())
        return;
    if (MsgBoxEx(QStringLiteral("Är du säker på att du vill ta bort denna post?"), MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
        return;
    delete selected.first();
    if (lv->currentItem())
        lv->currentItem()->setSelected(true);
    updateCommands();
}

QString EditErrands(const QString& caption, QString& defaultErrand, const ErrandLayoutEditorCall& editLayout)
{
    TdlgArenden dialog(editLayout);
    const QList<Errand> before = ErrandCache();
    dialog.defaultErrand = defaultErrand;
    dialog.setWindowTitle(caption);
    dialog.lv->headerItem()->setText(0, caption);
    dialog.setErrands(before);
    if (dialog.exec() != QDialog::Accepted)
        return QStringLiteral("-1");
    QString error;
    if (!SaveErrandChanges(before, dialog.errands(), &error))
        MsgBox(QStringLiteral("Kunde inte spara ärendena: ") + error, MB_ICONERROR);
    defaultErrand = dialog.defaultErrand;
    return QString();
}
