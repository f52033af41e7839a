/*
 * Shows the layouts of a folder in five tabbed lists and lets the user create, edit, copy, rename
 * and delete them. refresh fills a tab's entries_ from library_ and builds one row per entry; a
 * row carries only its index, so entryOf can lead from a clicked row back to its record. Commands
 * start from selectedEntry, hand source and target paths to the services_ callbacks, and refill
 * lists when the editor returns true, which also sets changed_. The filling_ flag mutes the list
 * signals while rows are rebuilt. The Front list must be filled before Back and Template, and the
 * free functions at the end open the dialog or the designer directly.
 */
#include "editor/ui/layoutlibrarydialog.h"

#include "editor/ui/designercall.h"
#include "editor/ui/templatepicker.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "layout/layoutlookup.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column 0 of each row stores its index into entries_ of the same tab under this role. The index
// holds only as long as rows and entries_ are replaced together, as refresh does.
constexpr int kEntryRole = Qt::UserRole;

// Indexed by the tab number in the constructor's loop, so the order has to follow LibraryTab, and
// a new tab needs its name at the matching position.
const char* const kListNames[kLibraryTabCount] = { "lvFront", "lvBack", "lvMould", "lvList", "lvLabel" };

QIcon kindIcon(const QStyle* style, LibraryTab tab)
{
    switch (tab) {
    case LibraryTab::Front:
        return style->standardIcon(QStyle::SP_FileIcon);
    case LibraryTab::Back:
        return style->standardIcon(QStyle::SP_FileLinkIcon);
    case LibraryTab::Template:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case LibraryTab::List:
        return style->standardIcon(QStyle::SP_FileDialogListView);
    case LibraryTab::Label:
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    }
    return {};
}

// Shared by newLayout and copyLayout. renameLayout has its own text, since it names both the old
// and the new layout.
QString nameExistsText(const QString& name)
{
    return TranslateFmt(QStringLiteral("Layout name exists"),
        QStringLiteral("Det finns redan en layout med namnet %s. Ange ett annat namn"), { name });
}

} // namespace

// Binds the callbacks to the real designer, template picker and name prompt. The dialog receives
// them as a value and calls them only through services_, so another set can be passed in their
// place. An empty templatesFolder makes refreshAfterNew skip the companion step.
LayoutLibraryServices LayoutLibraryServices::real()
{
    LayoutLibraryServices s;
    s.editLayout = OpenLayoutDesigner;
    s.selectTemplate = SelectLayoutTemplate;
    s.askName = EditString;
    s.templatesFolder = LayoutTemplatesFolder(AppFolder());
    return s;
}

// Builds and wires the widgets but leaves the lists empty; fillAll has to be called before the
// dialog has anything to show.
TdlgManageLayouts::TdlgManageLayouts(
    const QString& layoutFolder, const QString& designerFields, LayoutLibraryServices services, QWidget* parent)
    : CentredDialog(parent)
    , library_(layoutFolder)
    , fields_(designerFields)
    , services_(std::move(services))
{
    setObjectName(QStringLiteral("dlgManageLayouts"));
    setWindowTitle(QStringLiteral("Layouter"));

    ui_.ToolBar1 = new QToolBar(this);
    ui_.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ui_.ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto action = [this](const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon) {
        auto* a = new QAction(style()->standardIcon(icon), text, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    ui_.tbNew = action(
        "tbNew", QStringLiteral("Ny"), QStringLiteral("Skapa ny layout"), QStyle::SP_FileDialogNewFolder);
    ui_.tbEdit = action("tbEdit", QStringLiteral("Ändra"), QStringLiteral("Ändra vald layout"),
        QStyle::SP_FileDialogInfoView);
    ui_.tbCopy = action("tbCopy", QStringLiteral("Kopiera"),
        QStringLiteral("Skapa ny layout med vald layout som mall"), QStyle::SP_FileDialogBack);
    ui_.tbDelete = action(
        "tbDelete", QStringLiteral("Ta bort"), QStringLiteral("Ta bort vald layout"), QStyle::SP_TrashIcon);
    // With an empty hint, QAction falls back to its text for the tooltip.
    ui_.tbClose = action("tbClose", QStringLiteral("Stäng"), QString(), QStyle::SP_DialogCloseButton);
    ui_.ToolBar1->addActions({ ui_.tbNew, ui_.tbEdit, ui_.tbCopy, ui_.tbDelete });
    ui_.ToolBar1->addSeparator();
    ui_.ToolBar1->addAction(ui_.tbClose);

    // The menu has its own action objects beside those of the toolbar. Each pair is connected to
    // the same slot further down and switched together in updateCommands, so a new command has to
    // be added in all three places.
    ui_.pmLayouts = new QMenu(this);
    ui_.pmLayouts->setObjectName(QStringLiteral("pmLayouts"));
    ui_.miNew = ui_.pmLayouts->addAction(QStringLiteral("Ny"));
    ui_.miEdit = ui_.pmLayouts->addAction(QStringLiteral("Ändra"));
    ui_.miCopy = ui_.pmLayouts->addAction(QStringLiteral("Kopiera"));
    ui_.miDelete = ui_.pmLayouts->addAction(QStringLiteral("Ta bort"));
    ui_.pmLayouts->addSeparator();
    ui_.miEditBack = ui_.pmLayouts->addAction(QStringLiteral("Ändra baksida"));
    ui_.miEditMould = ui_.pmLayouts->addAction(QStringLiteral("Ändra mall"));
    ui_.miNew->setObjectName(QStringLiteral("miNew"));
    ui_.miEdit->setObjectName(QStringLiteral("miEdit"));
    ui_.miCopy->setObjectName(QStringLiteral("miCopy"));
    ui_.miDelete->setObjectName(QStringLiteral("miDelete"));
    ui_.miEditBack->setObjectName(QStringLiteral("miEditBack"));
    ui_.miEditMould->setObjectName(QStringLiteral("miEditMould"));

    ui_.PageControl1 = new QTabWidget(this);
    ui_.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Pages are added in the order of LibraryTab, which lets activeTab and setActiveTab convert
    // between page index and enum value with a plain cast.
    for (int i = 0; i < kLibraryTabCount; ++i) {
        const LibraryTabKind& kind = LibraryTabKindOf(LibraryTab(i));
        auto* list = new QTreeWidget;
        list->setObjectName(QLatin1String(kListNames[i]));
        list->setRootIsDecorated(false);
        list->setHeaderLabels(kind.columns);
        list->setColumnWidth(0, 220);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // Renaming in place is offered in the Front list alone. The trigger is only half of it:
        // refresh also has to give the Front rows the ItemIsEditable flag, and itemChanged is
        // connected for this list only.
        list->setEditTriggers(LibraryTab(i) == LibraryTab::Front
                ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                : QAbstractItemView::NoEditTriggers);
        lists_[i] = list;
        ui_.PageControl1->addTab(list, kindIcon(style(), LibraryTab(i)), kind.caption);
        connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            if (!filling_)
                showEntry(item);
        });
        // Listened to as well as the current item, because a row can lose its selection and still
        // be current, for example by Ctrl+click. selectedEntry then returns null and the commands
        // must be disabled.
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
            if (!filling_)
                updateCommands();
        });
        // Goes by the state of the Edit action, so a double click does nothing when the command
        // itself is unavailable.
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this] {
            if (ui_.tbEdit->isEnabled())
                editLayout();
        });
        // The position arrives in viewport coordinates, so it is mapped from the viewport; mapping
        // from the list itself would shift the menu by the height of the header.
        connect(list, &QTreeWidget::customContextMenuRequested, this,
            [this, list](const QPoint& pos) { ui_.pmLayouts->popup(list->viewport()->mapToGlobal(pos)); });
        if (LibraryTab(i) == LibraryTab::Front)
            connect(list, &QTreeWidget::itemChanged, this, &TdlgManageLayouts::itemRenamed);
    }
    // Connected after the pages are added: the first addTab already emits currentChanged, and
    // showEntry writes to status labels that are not created until further down.
    connect(ui_.PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (QTreeWidget* l = list(activeTab()); l->currentItem())
            l->scrollToItem(l->currentItem());
        showEntry(list(activeTab())->currentItem());
    });

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    ui_.StatusSize = new QLabel(status);
    ui_.StatusSize->setObjectName(QStringLiteral("StatusSize"));
    ui_.StatusDate = new QLabel(status);
    ui_.StatusDate->setObjectName(QStringLiteral("StatusDate"));
    ui_.StatusSize->setMinimumWidth(150);
    status->addWidget(ui_.StatusSize);
    status->addWidget(ui_.StatusDate, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(ui_.ToolBar1);
    layout->addWidget(ui_.PageControl1, 1);
    layout->addWidget(status);
    resize(640, 460);

    for (QAction* a : { ui_.tbNew, ui_.miNew })
        connect(a, &QAction::triggered, this, &TdlgManageLayouts::newLayout);
    for (QAction* a : { ui_.tbEdit, ui_.miEdit })
        connect(a, &QAction::triggered, this, &TdlgManageLayouts::editLayout);
    for (QAction* a : { ui_.tbCopy, ui_.miCopy })
        connect(a, &QAction::triggered, this, &TdlgManageLayouts::copyLayout);
    for (QAction* a : { ui_.tbDelete, ui_.miDelete })
        connect(a, &QAction::triggered, this, &TdlgManageLayouts::deleteLayout);
    connect(ui_.miEditBack, &QAction::triggered, this, &TdlgManageLayouts::editBackSide);
    connect(ui_.miEditMould, &QAction::triggered, this, &TdlgManageLayouts::editTemplate);
    connect(ui_.tbClose, &QAction::triggered, this, &QDialog::accept);
    // Nothing is selected yet, so this starts the dialog with the commands that need a layout
    // disabled.
    updateCommands();
}

// A tab widget without a current page reports -1, which is turned into 0 so that the result can
// always index lists_ and entries_.
LibraryTab TdlgManageLayouts::activeTab() const
{
    return LibraryTab(qMax(0, ui_.PageControl1->currentIndex()));
}

void TdlgManageLayouts::setActiveTab(LibraryTab tab)
{
    ui_.PageControl1->setCurrentIndex(int(tab));
}

// Finds the tab by comparing the row's tree with lists_, then reads the stored index and checks
// its range. The pointer leads into entries_, so it must not be used after a refresh of that tab;
// callers copy what they need first. Null for no item, a row outside the lists or an index out of
// range.
const LibraryEntry* TdlgManageLayouts::entryOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const QTreeWidget* owner = item->treeWidget();
    for (int i = 0; i < kLibraryTabCount; ++i) {
        if (lists_[i] == owner) {
            const int index = item->data(0, kEntryRole).toInt();
            return index >= 0 && index < entries_[i].size() ? &entries_[i][index] : nullptr;
        }
    }
    return nullptr;
}

// The row must be both current and selected. Qt can keep a current item after the selection is
// cleared, and commands should not act on a row that is not highlighted.
const LibraryEntry* TdlgManageLayouts::selectedEntry() const
{
    QTreeWidgetItem* item = list(activeTab())->currentItem();
    return item && item->isSelected() ? entryOf(item) : nullptr;
}

// Takes the first row whose name matches without regard to case. When none does, it returns false
// and leaves the selection as it was. The row is made current and selected, since selectedEntry
// asks for both.
bool TdlgManageLayouts::selectByName(LibraryTab tab, const QString& name)
{
    QTreeWidget* l = list(tab);
    for (int row = 0; row < l->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = l->topLevelItem(row);
        if (const LibraryEntry* e = entryOf(item); e && e->name.compare(name, Qt::CaseInsensitive) == 0) {
            l->setCurrentItem(item);
            item->setSelected(true);
            return true;
        }
    }
    return false;
}

void TdlgManageLayouts::fillAll(const QString& selectName)
{
    // The front list first: the other two read the usage index it builds.
    for (int i = 0; i < kLibraryTabCount; ++i)
        refresh(LibraryTab(i), i == 0 ? selectName : QString());
    // A name that is not found in the Front list, or an empty one, leaves the active tab as it is.
    if (!selectName.isEmpty() && selectByName(LibraryTab::Front, selectName))
        setActiveTab(LibraryTab::Front);
    if (QTreeWidgetItem* item = list(activeTab())->currentItem())
        list(activeTab())->scrollToItem(item);
    updateCommands();
}

// Rebuilds one tab. A given selectName is selected and its tab brought forward; with an empty name
// the row selected before is found again by name and the active tab stays. If the name is gone,
// for instance after a deletion, no row is selected here.
void TdlgManageLayouts::refresh(LibraryTab tab, const QString& selectName)
{
    QTreeWidget* l = list(tab);
    QString keep = selectName;
    // Read before the list is cleared, as the name comes from the entries_ that are about to be
    // replaced.
    if (keep.isEmpty() && l->currentItem() && l->currentItem()->isSelected())
        keep = entryOf(l->currentItem()) ? entryOf(l->currentItem())->name : QString();
    // From clear until the new rows are in place, rows and entries_ do not match. The flag keeps
    // the list's handlers from looking up entries in between.
    filling_ = true;
    l->clear();
    entries_[int(tab)] = library_.fill(tab);
    const QIcon icon = kindIcon(style(), tab);
    QList<QTreeWidgetItem*> items;
    items.reserve(entries_[int(tab)].size());
    for (qsizetype i = 0; i < entries_[int(tab)].size(); ++i) {
        const LibraryEntry& e = entries_[int(tab)][i];
        auto* item = new QTreeWidgetItem;
        item->setText(0, e.name);
        item->setIcon(0, icon);
        item->setData(0, kEntryRole, int(i));
        if (tab == LibraryTab::Front) {
            item->setText(1, e.back);
            item->setText(2, e.sheet);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        } else if (tab == LibraryTab::Back || tab == LibraryTab::Template) {
            item->setText(1, e.usedIn);
        }
        items.append(item);
    }
    l->addTopLevelItems(items);
    // Lowered before the selection is restored, so that the handlers run for it, now against the
    // new entries_.
    filling_ = false;
    if (!keep.isEmpty() && selectByName(tab, keep)) {
        if (!selectName.isEmpty())
            setActiveTab(tab);
        l->scrollToItem(l->currentItem());
    }
    // The handlers were muted during the rebuild, so the status bar is brought up to date by hand.
    // Without a current row this empties it.
    if (tab == activeTab())
        showEntry(l->currentItem());
    updateCommands();
}

void TdlgManageLayouts::showEntry(QTreeWidgetItem* item)
{
    const LibraryEntry* e = entryOf(item);
    ui_.StatusSize->setText(e ? Translate(QStringLiteral("Size"), QStringLiteral("Storlek")) + QStringLiteral(": ") + e->size
                          : QString());
    ui_.StatusDate->setText(e ? Translate(QStringLiteral("Date"), QStringLiteral("Datum")) + QStringLiteral(": ") + e->date
                          : QString());
    updateCommands();
}

// Sets the enabled state from the selection in the active tab. The two companion commands also
// need the Front tab and a companion name in the entry: a front with a back but no sheet gets
// miEditBack enabled and miEditMould disabled. New and Close are not touched and stay available.
void TdlgManageLayouts::updateCommands()
{
    const LibraryEntry* e = selectedEntry();
    const bool front = activeTab() == LibraryTab::Front;
    for (QAction* a : { ui_.tbEdit, ui_.tbCopy, ui_.tbDelete, ui_.miEdit, ui_.miCopy, ui_.miDelete })
        a->setEnabled(e != nullptr);
    ui_.miEditBack->setEnabled(front && e && !e->back.isEmpty());
    ui_.miEditMould->setEnabled(front && e && !e->sheet.isEmpty());
}

void TdlgManageLayouts::newLayout()
{
    const LibraryTab tab = activeTab();
    const QString answer = services_.selectTemplate(LibraryTabKindOf(tab).mask, QString());
    if (answer.isEmpty())
        return;
    // The picker answers with the name and the template path separated by a tab: "Kort\tmall"
    // gives the name "Kort" and the path "mall". Without a tab the whole answer is the name and
    // the path stays empty, so the editor gets no source file.
    const qsizetype tabChar = answer.indexOf(u'\t');
    const QString typed = (tabChar < 0 ? answer : answer.left(tabChar)).trimmed();
    const QString templatePath = tabChar < 0 ? QString() : answer.mid(tabChar + 1);
    QString error;
    if (!IsPlainLayoutName(typed, &error)) {
        InfoBox(error);
        return;
    }
    const QString name = NewLayoutName(typed, templatePath, tab);
    const QString target = LayoutFileIn(library_.folder(), name);
    // Checked before the editor opens, so an existing layout is not taken as the target of a new
    // one.
    if (QFileInfo::exists(target)) {
        InfoBox(nameExistsText(name));
        return;
    }
    if (!services_.editLayout(templatePath, target, QString(), fields_))
        return;
    changed_ = true;
    refreshAfterNew(QFileInfo(target).fileName());
}

// Refills the lists after a new layout and selects it. A new front goes first: its entry, looked
// up in the refilled list, is passed to CopyMissingCompanions with both folders, and only then are
// Back and Template refilled, so that files added there show up. For the other tabs those two are
// refilled first and the active tab last, with the new name.
void TdlgManageLayouts::refreshAfterNew(const QString& newName)
{
    const LibraryTab tab = activeTab();
    if (tab == LibraryTab::Front) {
        refresh(LibraryTab::Front, newName);
        for (const LibraryEntry& e : std::as_const(entries_[int(LibraryTab::Front)])) {
            if (e.name.compare(newName, Qt::CaseInsensitive) == 0 && !services_.templatesFolder.isEmpty())
                CopyMissingCompanions(e, library_.folder(), services_.templatesFolder);
        }
    }
    refresh(LibraryTab::Back, QString());
    refresh(LibraryTab::Template, QString());
    if (tab != LibraryTab::Front)
        refresh(tab, newName);
    // refresh switches tab only when it finds the name, so the tab is set here for the case where
    // it does not.
    setActiveTab(tab);
    updateCommands();
}

void TdlgManageLayouts::editLayout()
{
    const LibraryEntry* e = selectedEntry();
    if (!e)
        return;
    // Copied because e points into entries_, which the refresh below replaces.
    const QString path = e->path;
    const QString name = e->name;
    if (services_.editLayout(path, path, QString(), fields_)) {
        changed_ = true;
        refresh(activeTab(), name);
    }
}

void TdlgManageLayouts::copyLayout()
{
    const LibraryEntry* e = selectedEntry();
    if (!e)
        return;
    // A full copy of the record, as its name and path are needed after the two modal dialogs.
    const LibraryEntry selected = *e;
    // The proposal goes into askName and the same variable is read back as the user's answer.
    // Cancelling and an empty name both end the command.
    QString answer = CopyProposal(selected.name);
    const QString caption
        = Translate(QStringLiteral("Copy layout"), QStringLiteral("Kopiera layout")) + QStringLiteral(" (") + selected.name + u')';
    if (!services_.askName(caption, Translate(QStringLiteral("Name"), QStringLiteral("Namn")), answer) || answer.isEmpty())
        return;
    QString error;
    if (!IsPlainLayoutName(answer, &error)) {
        InfoBox(error);
        return;
    }
    const QString name = NameWithExtensionOf(answer.trimmed(), selected.name);
    // The copy is placed in the folder of the selected layout, taken from its own path.
    const QString target = LayoutFileIn(FolderOf(selected.path, true), name);
    if (QFileInfo::exists(target)) {
        InfoBox(nameExistsText(name));
        return;
    }
    if (services_.editLayout(selected.path, target, QString(), fields_)) {
        changed_ = true;
        refresh(activeTab(), QFileInfo(target).fileName());
    }
}

void TdlgManageLayouts::deleteLayout()
{
    const LibraryEntry* e = selectedEntry();
    if (!e)
        return;
    if (MsgBoxEx(Translate(QStringLiteral("Delete this layout?"),
                     QStringLiteral("Är du säker på att du vill ta bort denna layout?")),
            MB_YESNO | MB_ICONQUESTION, 0)
        != IDYES)
        return;
    QTreeWidget* l = list(activeTab());
    // The row number is remembered so that a neighbour can be selected afterwards.
    const int row = l->indexOfTopLevelItem(l->currentItem());
    QFile::remove(e->path);
    // With no selected row left, refresh has no name to look for, and the choice of the next row
    // is made below.
    l->clearSelection();
    l->setCurrentItem(nullptr);
    refresh(activeTab(), QString());
    if (l->topLevelItemCount() > 0) {
        // The row that moved up into the gap is selected, or the last one if the gap was at the
        // end: with row 4 of five removed, four remain and qBound(0, 4, 3) gives row 3.
        QTreeWidgetItem* item = l->topLevelItem(qBound(0, row, l->topLevelItemCount() - 1));
        l->setCurrentItem(item);
        item->setSelected(true);
    }
    updateCommands();
}

// Renames the selected front layout. False means refused, and on those paths the list is not
// rebuilt, which itemRenamed relies on when it puts the old text back. A name that comes out
// unchanged counts as success without touching the file.
bool TdlgManageLayouts::renameLayout(const QString& newName)
{
    if (activeTab() != LibraryTab::Front)
        return false;
    const LibraryEntry* e = selectedEntry();
    if (!e)
        return false;
    const LibraryEntry old = *e;
    QString error;
    if (!IsPlainLayoutName(newName, &error)) {
        InfoBox(error);
        return false;
    }
    const QString name = NameWithExtensionOf(newName.trimmed(), old.name);
    if (name == old.name)
        return true;
    // The rename below joins folder and name directly, so folder has to end with a separator.
    const QString folder = FolderOf(old.path, true);
    const QString existing = LayoutFileIn(folder, name);
    // Only the letter case of the name changes: the file found is the layout itself.
    if (QFileInfo::exists(existing) && existing != old.path) {
        InfoBoxFmt(Translate(QStringLiteral("It is not possible to change %s to %s becuse that name allready exists. "
                                            "Please use an other name"),
                       QStringLiteral("Det går inte att byta namn på %s. Det finns redan en layout med namnet %s. "
                                      "Ange ett annat namn")),
            { old.name, name });
        return false;
    }
    QFile::rename(old.path, folder + name);
    refresh(LibraryTab::Front, name);
    return true;
}

// itemChanged is emitted for any change to a row, not just typing. Changes made while filling, in
// other columns, or that leave the text equal to the entry's name are passed over.
void TdlgManageLayouts::itemRenamed(QTreeWidgetItem* item, int column)
{
    if (filling_ || column != 0)
        return;
    const LibraryEntry* e = entryOf(item);
    if (!e || item->text(0) == e->name)
        return;
    // Handled once the item editor has finished: the rename rebuilds the list.
    QTimer::singleShot(0, this, [this, oldName = e->name, typed = item->text(0)] {
        QTreeWidget* l = list(LibraryTab::Front);
        if (!selectByName(LibraryTab::Front, oldName))
            return;
        if (renameLayout(typed))
            return;
        // After a refusal the old name is put back with the handlers muted, and the editor is
        // opened again so the user can try another name.
        filling_ = true;
        l->currentItem()->setText(0, oldName);
        filling_ = false;
        l->editItem(l->currentItem(), 0);
    });
}

// Opens the back side or the page template named in the selected front entry. The file is looked
// for in the front layout's own folder; if it is not there a message names the file and folder,
// and nothing is created.
void TdlgManageLayouts::editCompanion(bool back)
{
    const LibraryEntry* e = selectedEntry();
    if (activeTab() != LibraryTab::Front || !e)
        return;
    const QString name = back ? e->back : e->sheet;
    if (name.isEmpty())
        return;
    const QString folder = FolderOf(e->path, true);
    const QString file = LayoutFileIn(folder, name);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        if (back) {
            InfoBoxFmt(Translate(QStringLiteral("Can not find backside %s in folder %s"),
                           QStringLiteral("Hittar inte baksidan %s i katalogen %s")),
                { name, folder });
        } else {
            InfoBoxFmt(Translate(QStringLiteral("Can not find page layout %s in filder %s"),
                           QStringLiteral("Hittar inte mallen %s i katalogen %s")),
                { name, folder });
        }
        return;
    }
    if (services_.editLayout(file, file, QString(), fields_)) {
        changed_ = true;
        // The empty name keeps the selected front row and the active tab, while back and sheet are
        // read anew.
        refresh(LibraryTab::Front, QString());
    }
}

void TdlgManageLayouts::editBackSide()
{
    editCompanion(true);
}

void TdlgManageLayouts::editTemplate()
{
    editCompanion(false);
}

// Returns whether the dialog recorded a change, not the result of exec, so it makes no difference
// how the window was closed.
bool ShowManageLayouts(const QString& selectName, const QString& dataFieldRecord, const QString& layoutFolder)
{
    TdlgManageLayouts dialog(layoutFolder, DesignerDataFields(dataFieldRecord), LayoutLibraryServices::real());
    dialog.fillAll(selectName);
    dialog.exec();
    return dialog.changed();
}

// Source and target are the same path, so the layout is edited in place. The record is turned into
// the designer's field list first, whereas EditOrCreateLayout expects a finished list.
bool EditLayoutFile(const QString& file, const QString& dataFieldRecord)
{
    return OpenLayoutDesigner(file, file, QString(), DesignerDataFields(dataFieldRecord));
}

// A missing file gives an empty source with the target unchanged, the same call newLayout makes
// when no template was chosen.
bool EditOrCreateLayout(const QString& file, const QString& dataFieldList)
{
    return OpenLayoutDesigner(PathExists(file) ? file : QString(), file, QString(), dataFieldList);
}
