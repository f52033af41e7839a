/*
 * Lets the user maintain the list of errands, each a name with a layout file, and pick one as the
 * default. TdlgArenden holds the list and opens TdlgArenden_Edit for a single entry; the tree rows
 * are the working copy, and errands() reads them back. Nothing is stored until OK, when
 * EditErrands passes the list from before and the list from after to SaveErrandChanges. The
 * default is remembered by name and not by row, so paintDefault must run again after rows are
 * added or renamed.
 */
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

// Hands the buttons back through ok and cancel so the dialogs can keep them in ui_. The row has no
// parent until the caller adds it to a layout.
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
    ui_.Label1 = new QLabel(QStringLiteral("Ärende"), this);
    ui_.Edit1 = new QLineEdit(this);
    ui_.Edit1->setObjectName(QStringLiteral("Edit1"));
    ui_.cbLayout = new QComboBox(this);
    ui_.cbLayout->setObjectName(QStringLiteral("cbLayout"));
    ui_.btEditLay = button("btEditLay", QStringLiteral("Öppna"), this);
    ui_.btEditLay->setEnabled(false);
    auto* layoutRow = new QHBoxLayout;
    layoutRow->addWidget(ui_.cbLayout, 1);
    layoutRow->addWidget(ui_.btEditLay);
    auto* form = new QFormLayout;
    form->addRow(ui_.Label1, ui_.Edit1);
    form->addRow(QStringLiteral("Layout"), layoutRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancel(this, &ui_.btOK, &ui_.btCancel));
    // Opening takes both a chosen layout and an editor to call; a dialog built with an empty
    // editLayout keeps the button disabled.
    connect(ui_.cbLayout, &QComboBox::currentIndexChanged, this,
        [this](int index) { ui_.btEditLay->setEnabled(index >= 0 && editLayout_); });
    connect(ui_.btEditLay, &QPushButton::clicked, this, &TdlgArenden_Edit::btEditLayClick);
    resize(380, sizeHint().height());
}

void TdlgArenden_Edit::btEditLayClick()
{
    // The box holds file names with their ending, so folder and text make the whole path.
    const QString path = ErrandLayoutFolder() + ui_.cbLayout->currentText();
    // The resolved path is used for the check alone; the message and the editor get the path as it
    // was put together.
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
    ui_.lv = new QTreeWidget(this);
    ui_.lv->setObjectName(QStringLiteral("lv"));
    ui_.lv->setHeaderLabels({ QStringLiteral("Ärende"), QStringLiteral("Layout") });
    ui_.lv->setRootIsDecorated(false);
    ui_.lv->setColumnWidth(0, 150);
    // Sorting stays on, so a row can move when its name changes. The code below therefore holds on
    // to items, not row numbers.
    ui_.lv->setSortingEnabled(true);
    ui_.lv->sortByColumn(0, Qt::AscendingOrder);
    ui_.lv->setContextMenuPolicy(Qt::CustomContextMenu);
    ui_.btNew = button("btNew", QStringLiteral("Lägg till"), this);
    ui_.btEdit = button("btEdit", QStringLiteral("Ändra"), this);
    ui_.btDelete = button("btDelete", QStringLiteral("Ta bort"), this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(ui_.btNew);
    tools->addWidget(ui_.btEdit);
    tools->addWidget(ui_.btDelete);
    tools->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(ui_.lv, 1);
    layout->addLayout(okCancel(this, &ui_.btOK, &ui_.btCancel));
    resize(360, 340);
    connect(ui_.btNew, &QPushButton::clicked, this, &TdlgArenden::btNewClick);
    connect(ui_.btEdit, &QPushButton::clicked, this, &TdlgArenden::btEditClick);
    // Follows the button's state, so a double click does nothing when editing is not possible.
    connect(ui_.lv, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ui_.btEdit->isEnabled())
            btEditClick();
    });
    connect(ui_.btDelete, &QPushButton::clicked, this, &TdlgArenden::btDeleteClick);
    connect(ui_.lv, &QTreeWidget::itemSelectionChanged, this, &TdlgArenden::updateCommands);
    connect(ui_.lv, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // Acts on the selected row; the click position decides only where the menu opens.
        menu.addAction(QStringLiteral("Ange som standard"), this, &TdlgArenden::setSelectedAsDefault);
        // The position comes in viewport coordinates, below the header, so it is the viewport that
        // maps it to the screen.
        menu.exec(ui_.lv->viewport()->mapToGlobal(at));
    });
    updateCommands();
}

void TdlgArenden::setErrands(const QList<Errand>& errands)
{
    ui_.lv->clear();
    for (const Errand& e : errands)
        new QTreeWidgetItem(ui_.lv, { e.errand, e.layout });
    // The first row in sorted order, which need not be the first in errands.
    if (ui_.lv->topLevelItemCount() > 0)
        ui_.lv->setCurrentItem(ui_.lv->topLevelItem(0));
    paintDefault();
}

// Returns the rows in the order shown, which can differ from the order given to setErrands.
QList<Errand> TdlgArenden::errands() const
{
    QList<Errand> list;
    for (int i = 0; i < ui_.lv->topLevelItemCount(); ++i)
        list.append({ ui_.lv->topLevelItem(i)->text(0), ui_.lv->topLevelItem(i)->text(1) });
    return list;
}

void TdlgArenden::updateCommands()
{
    const bool selected = !ui_.lv->selectedItems().isEmpty();
    ui_.btEdit->setEnabled(selected);
    ui_.btDelete->setEnabled(selected);
}

// Goes through all rows, so a row that has lost the default gets its normal font and colour back.
// An empty defaultErrand marks nothing, and two rows whose names count as equal are both marked.
void TdlgArenden::paintDefault()
{
    for (int i = 0; i < ui_.lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_.lv->topLevelItem(i);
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
    const QList<QTreeWidgetItem*> selected = ui_.lv->selectedItems();
    // With no row selected this clears the default. The caller of EditErrands sees the change only
    // after OK.
    defaultErrand = selected.isEmpty() ? QString() : selected.first()->text(0);
    paintDefault();
}

void TdlgArenden_Edit::setErrand(const QString& heading, const QStringList& layouts, const Errand& errand)
{
    ui_.Label1->setText(heading);
    ui_.cbLayout->clear();
    ui_.cbLayout->addItems(layouts);
    // Adding items to an empty box selects the first one; this undoes that, so an errand without a
    // layout does not seem to have one.
    ui_.cbLayout->setCurrentIndex(-1);
    SelectComboText(ui_.cbLayout, errand.layout, -1);
    // Set here as well because currentIndexChanged is silent when the index stays the same.
    ui_.btEditLay->setEnabled(ui_.cbLayout->currentIndex() >= 0 && editLayout_);
    ui_.Edit1->setText(errand.errand);
}

Errand TdlgArenden_Edit::errand() const
{
    // No chosen layout is returned as an empty string.
    return { ui_.Edit1->text(), ui_.cbLayout->currentIndex() >= 0 ? ui_.cbLayout->currentText() : QString() };
}

// Runs the small dialog on a copy: *errand is written on OK and left untouched on cancel. Blank
// names are let through here; the callers turn them away.
bool TdlgArenden::editErrand(const QString& caption, Errand* errand)
{
    TdlgArenden_Edit dialog(editLayout_, this);
    dialog.setWindowTitle(caption);
    QStringList layouts;
    ListFileNamesTo(ErrandLayoutFolder(), QStringLiteral("*.vmb"), layouts);
    // The list's window title, the caption given to EditErrands, serves as the label of the name
    // field.
    dialog.setErrand(windowTitle(), layouts, *errand);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *errand = dialog.errand();
    return true;
}

void TdlgArenden::btNewClick()
{
    const QList<QTreeWidgetItem*> selected = ui_.lv->selectedItems();
    // A new errand starts with the selected row's layout, or none, and an empty name.
    Errand errand { QString(), selected.isEmpty() ? QString() : selected.first()->text(1) };
    // A name of nothing but spaces counts as a cancel; no row is added.
    if (!editErrand(QStringLiteral("Lägg till"), &errand) || errand.errand.trimmed().isEmpty())
        return;
    ui_.lv->setCurrentItem(new QTreeWidgetItem(ui_.lv, { errand.errand, errand.layout }));
    paintDefault();
}

void TdlgArenden::btEditClick()
{
    const QList<QTreeWidgetItem*> selected = ui_.lv->selectedItems();
    if (selected.isEmpty())
        return;
    Errand errand { selected.first()->text(0), selected.first()->text(1) };
    if (!editErrand(QStringLiteral("Ändra"), &errand) || errand.errand.trimmed().isEmpty())
        return;
    // The new name may move the row in the sorted list, but the pointer still refers to the same
    // item, so the layout lands on the right one.
    selected.first()->setText(0, errand.errand);
    selected.first()->setText(1, errand.layout);
    paintDefault();
}

void TdlgArenden::btDeleteClick()
{
    const QList<QTreeWidgetItem*> selected = ui_.lv->selectedItems();
    if (selected.isEmpty())
        return;
    if (MsgBoxEx(QStringLiteral("Är du säker på att du vill ta bort denna post?"), MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
        return;
    // Deleting the item also takes it out of the tree.
    delete selected.first();
    // Selects the row that has become current, so that several can be deleted in turn without
    // clicking in between.
    if (ui_.lv->currentItem())
        ui_.lv->currentItem()->setSelected(true);
    updateCommands();
}

void TdlgArenden::setHeading(const QString& caption)
{
    ui_.lv->headerItem()->setText(0, caption);
}

// Returns "-1" on cancel and an empty string on OK, so the result tells how the dialog was closed.
// On cancel defaultErrand keeps its value.
QString EditErrands(const QString& caption, QString& defaultErrand, const ErrandLayoutEditorCall& editLayout)
{
    TdlgArenden dialog(editLayout);
    // Copied before the dialog opens, as the starting point that SaveErrandChanges gets next to
    // the edited list.
    const QList<Errand> before = ErrandCache();
    // Must be set before setErrands, which paints the default row.
    dialog.defaultErrand = defaultErrand;
    dialog.setWindowTitle(caption);
    dialog.setHeading(caption);
    dialog.setErrands(before);
    if (dialog.exec() != QDialog::Accepted)
        return QStringLiteral("-1");
    QString error;
    if (!SaveErrandChanges(before, dialog.errands(), &error))
        MsgBox(QStringLiteral("Kunde inte spara ärendena: ") + error, MB_ICONERROR);
    defaultErrand = dialog.defaultErrand;
    return QString();
}
