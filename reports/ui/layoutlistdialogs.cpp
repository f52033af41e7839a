/*
 * Lets the user manage the layout files of one folder in a modal list, with a second small dialog
 * that asks a new layout's name and kind. The list is read from disk by fill(), and an item
 * carries its bare file name as the key the actions start from. Making and copying run in the same
 * order: ask for a name, open the designer on the target path, then record the result and refill
 * with the new file selected. The outcome gathers in changed and lastCreated, which
 * ManageLayoutsSimple reads once the dialog has closed.
 */
#include "reports/ui/layoutlistdialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/filelists.h"
#include "editor/ui/designercall.h"
#include "foundation/prompt.h"
#include "reports/layouttypes.h"
#include "reports/reportfiles.h"
#include "reports/ui/okcancelrow.h"

namespace {

// An index outside 0 to 4 gives an empty icon, so a file of an unlisted kind still gets its row.
QIcon typeIcon(const QStyle* style, int index)
{
    // The order follows the numbers LayoutTypeIndex returns, and the bound 5 below must change
    // together with the array.
    static const QStyle::StandardPixmap icons[] = { QStyle::SP_FileIcon, QStyle::SP_FileLinkIcon,
                                                    QStyle::SP_DirIcon, QStyle::SP_FileDialogListView,
                                                    QStyle::SP_FileDialogDetailedView };
    return index >= 0 && index < 5 ? style->standardIcon(icons[index]) : QIcon();
}

QToolButton* barButton(QToolBar* bar, const char* name, const QString& text, const QString& hint,
                       QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(b);
    return b;
}

} // namespace

// Builds the widgets only and leaves the list empty; call fill() before showing the dialog.
TdlgManageLayoutsSimple::TdlgManageLayoutsSimple(const QString& folder, const QStringList& extensions,
                                                 const QString& dataFields, QWidget* parent)
    : CentredDialog(parent)
    , folder_(folder)
    , extensions_(extensions)
    , dataFields_(dataFields)
{
    setObjectName(QStringLiteral("dlgManageLayoutsSimple"));
    setWindowTitle(QStringLiteral("Layouter"));
    resize(420, 360);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    ui_.btNew = barButton(bar, "btNew", QStringLiteral("Ny"), QStringLiteral("Skapa ny layout"), QStyle::SP_FileIcon);
    ui_.btEdit = barButton(bar, "btEdit", QStringLiteral("Ändra"), QStringLiteral("Ändra vald layout"),
                       QStyle::SP_FileDialogDetailedView);
    ui_.btCopy = barButton(bar, "btCopy", QStringLiteral("Kopiera"), QStringLiteral("Skapa ny layout med vald layout som mall"),
                       QStyle::SP_FileLinkIcon);
    ui_.btDelete = barButton(bar, "btDelete", QStringLiteral("Ta bort"), QStringLiteral("Ta bort vald layout"),
                         QStyle::SP_TrashIcon);
    ui_.lvList = new QTreeWidget(this);
    ui_.lvList->setObjectName(QStringLiteral("lvList"));
    ui_.lvList->setHeaderLabels({ QStringLiteral("Namn"), QStringLiteral("Typ") });
    ui_.lvList->setRootIsDecorated(false);
    ui_.btClose = new QPushButton(QStringLiteral("&Stäng"), this);
    ui_.btClose->setObjectName(QStringLiteral("btClose"));
    layout->addWidget(bar);
    layout->addWidget(ui_.lvList, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ui_.btClose);
    layout->addLayout(bottom);
    connect(ui_.btNew, &QToolButton::clicked, this, &TdlgManageLayoutsSimple::newLayout);
    connect(ui_.btEdit, &QToolButton::clicked, this, &TdlgManageLayoutsSimple::editLayout);
    connect(ui_.lvList, &QTreeWidget::itemDoubleClicked, this, &TdlgManageLayoutsSimple::editLayout);
    connect(ui_.btCopy, &QToolButton::clicked, this, &TdlgManageLayoutsSimple::copyLayout);
    connect(ui_.btDelete, &QToolButton::clicked, this, &TdlgManageLayoutsSimple::deleteLayout);
    connect(ui_.btClose, &QPushButton::clicked, this, &QDialog::accept);
}

// Rebuilds the list from the folder and makes the file named by select current, ignoring case.
// When no file matches, as with an empty select, no row is picked here.
void TdlgManageLayoutsSimple::fill(const QString& select)
{
    ui_.lvList->clear();
    QStringList masks;
    // The kinds become one mask list: the extensions "a" and "b" give "*.a;*.b".
    for (const QString& ext : extensions_)
        masks << QStringLiteral("*.") + ext;
    QStringList files;
    ListFileNamesTo(folder_, masks.join(QLatin1Char(';')), files);
    for (const QString& f : files) {
        const QString file = QFileInfo(f).fileName();
        auto* item = new QTreeWidgetItem(ui_.lvList, { QFileInfo(file).completeBaseName(), LayoutTypeName(file) });
        // Column 0 shows the name without its extension, so the full file name is kept in the
        // item's data; selectedFile() and deleteLayout() read it there.
        item->setData(0, Qt::UserRole, file);
        item->setIcon(0, typeIcon(style(), LayoutTypeIndex(file)));
        if (file.compare(select, Qt::CaseInsensitive) == 0)
            ui_.lvList->setCurrentItem(item);
    }
}

// A tree can have a current item that is not selected, so both are required. An empty result means
// no choice, and edit, copy and delete then do nothing.
QString TdlgManageLayoutsSimple::selectedFile() const
{
    const QTreeWidgetItem* item = ui_.lvList->currentItem();
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toString() : QString();
}

// An empty source stands for a new layout. When this returns false, newLayout and copyLayout leave
// the list and the recorded outcome as they were.
bool TdlgManageLayoutsSimple::design(const QString& source, const QString& target)
{
    return OpenLayoutDesigner(source, target, QString(), dataFields_);
}

void TdlgManageLayoutsSimple::newLayout()
{
    const QString file = NewLayoutDialog(QStringLiteral("Ny layout"), extensions_.join(QLatin1Char(';')), this);
    if (file.isEmpty())
        return;
    if (!design(QString(), QDir(folder_).filePath(file)))
        return;
    changed = true;
    lastCreated = file;
    fill(file);
}

// Source and target are the same path, so the set of files stays the same: the list is not
// refilled, and changed and lastCreated are not touched.
void TdlgManageLayoutsSimple::editLayout()
{
    const QString file = selectedFile();
    if (file.isEmpty())
        return;
    const QString path = QDir(folder_).filePath(file);
    design(path, path);
}

void TdlgManageLayoutsSimple::copyLayout()
{
    const QString file = selectedFile();
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // The proposal keeps the extension, which makes the name dialog preselect the same kind. Only
    // the last dot splits the name: "a.b.x" is proposed as "a.b_Kopia.x".
    const QString target = NewLayoutDialog(info.completeBaseName() + QStringLiteral("_Kopia.") + info.suffix(),
                                           extensions_.join(QLatin1Char(';')), this);
    if (target.isEmpty())
        return;
    if (!design(QDir(folder_).filePath(file), QDir(folder_).filePath(target)))
        return;
    changed = true;
    lastCreated = target;
    fill(target);
}

void TdlgManageLayoutsSimple::deleteLayout()
{
    const QString file = selectedFile();
    if (file.isEmpty()
        || MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna layout?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A failed removal ends here, with the row still in the list and changed untouched.
    if (!QFile::remove(QDir(folder_).filePath(file))) {
        MsgBox(QStringLiteral("Layouten %1 kunde inte tas bort.").arg(file), MB_OK | MB_ICONERROR);
        return;
    }
    changed = true;
    // The row number has to be taken before the item is deleted. Afterwards the following item has
    // moved up into that row.
    const int row = ui_.lvList->indexOfTopLevelItem(ui_.lvList->currentItem());
    delete ui_.lvList->currentItem();
    // Picks the neighbour to select: with three rows, deleting row 2 leaves two, and qMin(2, 1)
    // takes the new last row. When the list is now empty the index is -1 and next is null.
    const QTreeWidgetItem* next = ui_.lvList->topLevelItem(qMin(row, ui_.lvList->topLevelItemCount() - 1));
    // The name is copied out of the item first, because fill() clears the list and destroys next.
    fill(next ? next->data(0, Qt::UserRole).toString() : QString());
}

TdlgNewLayout::TdlgNewLayout(const QString& proposed, const QStringList& extensions, QWidget* parent)
    : CentredDialog(parent)
    , extensions_(extensions)
{
    setObjectName(QStringLiteral("dlgNewLayout"));
    setWindowTitle(QStringLiteral("Ny layout"));
    auto* grid = new QGridLayout(this);
    ui_.edName = new QLineEdit(this);
    ui_.edName->setObjectName(QStringLiteral("edName"));
    ui_.cbTypes = new QComboBox(this);
    ui_.cbTypes->setObjectName(QStringLiteral("cbTypes"));
    // The combo box gets its entries in the order of extensions_, and fileName() relies on that to
    // turn the chosen index back into an extension.
    for (const QString& ext : extensions_)
        ui_.cbTypes->addItem(typeIcon(style(), LayoutTypeIndex(ext)), LayoutTypeName(ext));
    // Splits the proposal at its last dot: "Kort_Kopia.x" puts "Kort_Kopia" in the name field and
    // prefers the kind "x". Without a dot, as in "Ny layout", the whole text is the name and the
    // first extension is preferred.
    const qsizetype dot = proposed.lastIndexOf(QLatin1Char('.'));
    const QString preferred = dot >= 0 ? proposed.mid(dot + 1) : extensions_.value(0);
    for (int i = 0; i < extensions_.size(); ++i) {
        if (extensions_.at(i).compare(preferred, Qt::CaseInsensitive) == 0)
            ui_.cbTypes->setCurrentIndex(i);
    }
    ui_.edName->setText(dot >= 0 ? proposed.left(dot) : proposed);
    QHBoxLayout* buttons = OkCancelButtons(this, &ui_.btOK, &ui_.btCancel);
    grid->addWidget(new QLabel(QStringLiteral("Namn"), this), 0, 0);
    grid->addWidget(ui_.edName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Typ"), this), 1, 0);
    grid->addWidget(ui_.cbTypes, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // The dialog stays open until the name passes. The text is trimmed as in fileName(), so the
    // name tested is the one returned.
    connect(ui_.btOK, &QPushButton::clicked, this, [this] {
        // A layout name is a file name of the folder and nothing else.
        if (const QString why = PlainFileNameError(ui_.edName->text().trimmed()); !why.isEmpty()) {
            MsgBox(why, MB_OK | MB_ICONWARNING);
            return;
        }
        accept();
    });
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TdlgNewLayout::fileName() const
{
    return ui_.edName->text().trimmed() + QLatin1Char('.') + extensions_.value(ui_.cbTypes->currentIndex());
}

bool ManageLayoutsSimple(const QString& folder, const QString& selectedFile, const QString& dataFields,
                         const QString& extensions, QString* created, QWidget* parent)
{
    // The extensions come as one text and are split by LayoutExtensions before the dialog sees
    // them.
    TdlgManageLayoutsSimple dialog(folder, LayoutExtensions(extensions), dataFields, parent);
    dialog.fill(selectedFile);
    // The result of exec() is not needed: edits to the folder are already done when the dialog
    // closes, however it is closed.
    dialog.exec();
    // Also written when nothing was made, and then the text is empty.
    if (created)
        *created = dialog.lastCreated;
    return dialog.changed;
}

QString NewLayoutDialog(const QString& proposed, const QString& extensions, QWidget* parent)
{
    TdlgNewLayout dialog(proposed, LayoutExtensions(extensions), parent);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.fileName();
}
