/*
 * Shows the files in the current visitor's attachment folder and lets the user add, open, delete
 * and scan them. The folder is worked out afresh from the visit list's current row on each call,
 * so no person is remembered between calls. ShowAttachments reads the folder into the detail tree,
 * and the icon list is then copied from that tree in the same order. Adding, deleting and saving a
 * scan end in a new listing when they succeed. The tree's current item is what the buttons act on,
 * whichever view is showing, so the icon list passes its current row on to the tree.
 */
#include "desk/ui/attachmentview.h"

#include <QAction>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "desk/attachments.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/datetimevalue.h"
#include "foundation/filelists.h"
#include "foundation/prompt.h"
#include "platform/scanner.h"

namespace {

// Indexed by style number, 0 to 3, in the same order as the captions in createButtons and the
// cases in setViewStyle. A change of order has to be made in all three.
constexpr QStyle::StandardPixmap kStyleIcons[] = { QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogInfoView,
    QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView };

// The row length is passed explicitly because QImage otherwise assumes rows padded to four bytes.
// A colour row 10 pixels wide holds 30 bytes, which QImage would take as 32, and each row would
// then shift against the one before.
QImage pictureOf(const ScannedImage& scan)
{
    const QImage view(reinterpret_cast<const uchar*>(scan.pixels.constData()), scan.width, scan.height,
        scan.bytesPerLine, scan.color ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    return view.copy(); // the scan's bytes go with the call
}

} // namespace

// The order in the body matters: the layout must exist before the two create functions add to it,
// and setViewStyle needs the button, the menu items and both views. The page starts in style 3,
// the detailed list.
AttachmentView::AttachmentView(QWidget* page, VisitListArea* list, std::function<void()> listed)
    : QObject(page)
    , page_(page)
    , list_(list)
    , listed_(std::move(listed))
    , saveChooser_([page](const QString& proposed) {
        return QFileDialog::getSaveFileName(page->window(), QString(), proposed,
            QStringLiteral("JPEG (*.jpg);;Bitmap (*.bmp);;PNG (*.png);;TIFF (*.tif);;Ikon (*.ico)"));
    })
{
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(0, 0, 0, 0);
    createButtons();
    createViews();
    setViewStyle(3);
}

void AttachmentView::createButtons()
{
    bar_ = new QHBoxLayout;
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, page_);
        b->setObjectName(QString::fromLatin1(name));
        // A narrow panel cuts the captions rather than growing past its stored width.
        b->setMinimumWidth(24);
        bar_->addWidget(b);
        return b;
    };
    btAttachAdd = button("btAttachAdd", QStringLiteral("Lägg till..."));
    btAttachDelete = button("btAttachDelete", QStringLiteral("Ta bort"));
    btAttachShow = button("btAttachShow", QStringLiteral("Granska"));
    bar_->addStretch(1);
    // The cast holds because the constructor has just given the page a QVBoxLayout.
    static_cast<QVBoxLayout*>(page_->layout())->addLayout(bar_);
    connect(btAttachAdd, &QPushButton::clicked, this, &AttachmentView::btAttachAddClick);
    connect(btAttachDelete, &QPushButton::clicked, this, &AttachmentView::btAttachDeleteClick);
    connect(btAttachShow, &QPushButton::clicked, this, &AttachmentView::btAttachShowClick);

    // "Visa" and its styles.
    QWidget* window = page_->window();
    pmAttachVisa = new QMenu(window);
    pmAttachVisa->setObjectName(QStringLiteral("pmAttachVisa"));
    const char16_t* captions[] = { u"Ikoner", u"Små ikoner", u"Lista", u"Detaljerad lista" };
    for (int style = 0; style < 4; ++style) {
        QAction* item = pmAttachVisa->addAction(page_->style()->standardIcon(kStyleIcons[style]),
            QString::fromUtf16(captions[style]));
        item->setObjectName(QStringLiteral("Ikoner%1").arg(style + 1));
        item->setData(style);
        // The style is captured by value, since the loop variable is gone when the item is chosen.
        connect(item, &QAction::triggered, this, [this, style] { setViewStyle(style); });
        styleItems_ << item;
    }
    connect(pmAttachVisa, &QMenu::aboutToShow, this, &AttachmentView::pmAttachVisaPopup);
    btAttachVisa = new QToolButton(page_);
    btAttachVisa->setObjectName(QStringLiteral("btAttachVisa"));
    btAttachVisa->setText(QStringLiteral("Visa"));
    // The style's picture says it; the caption would crowd the page's buttons.
    btAttachVisa->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btAttachVisa->setToolTip(QStringLiteral("Visa"));
    btAttachVisa->setMenu(pmAttachVisa);
    // Splits the button in two: the arrow opens the menu, while a click on the picture steps to
    // the next style.
    btAttachVisa->setPopupMode(QToolButton::MenuButtonPopup);
    btAttachVisa->setMinimumWidth(24);
    connect(btAttachVisa, &QToolButton::clicked, this, &AttachmentView::btAttachVisaClick);
    bar_->addWidget(btAttachVisa);

    // "Lägg till": a file, or a page from a scanner.
    pmAttachAdd = new QMenu(window);
    pmAttachAdd->setObjectName(QStringLiteral("pmAttachAdd"));
    QAction* file = pmAttachAdd->addAction(QStringLiteral("Fil..."));
    file->setObjectName(QStringLiteral("miAttachFile"));
    connect(file, &QAction::triggered, this, &AttachmentView::btAttachAddClick);
    miAttachTwain = pmAttachAdd->addMenu(QStringLiteral("Twain"));
    miAttachTwain->setObjectName(QStringLiteral("miAttachTwain"));
    // The submenu is filled as it opens, so scanners are not looked for until the user asks for
    // them.
    connect(miAttachTwain, &QMenu::aboutToShow, this, &AttachmentView::miAttachTwainClick);
    btAttachAdd->setMenu(pmAttachAdd);
}

void AttachmentView::createViews()
{
    // The files in detail, and as icons beside them.
    views_ = new QStackedWidget(page_);
    views_->setObjectName(QStringLiteral("paAttachmentViews"));
    lvAttachmentIcons = new QListWidget(views_);
    lvAttachmentIcons->setObjectName(QStringLiteral("lvAttachmentIcons"));
    lvAttachmentIcons->setResizeMode(QListView::Adjust);
    lvAttachmentIcons->setWordWrap(true);
    views_->addWidget(lvAttachmentIcons);
    lvAttachment = new QTreeWidget(views_);
    lvAttachment->setObjectName(QStringLiteral("lvAttachment"));
    lvAttachment->setHeaderLabels({ QStringLiteral("Filnamn"), QStringLiteral("Senast ändrad"),
        QStringLiteral("Typ"), QStringLiteral("Storlek") });
    lvAttachment->setRootIsDecorated(false);
    views_->addWidget(lvAttachment);
    static_cast<QVBoxLayout*>(page_->layout())->addWidget(views_, 1);
    connect(lvAttachment, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem* item) { OpenAttachment(item->data(0, Qt::UserRole).toString()); });
    // The current item alone is not enough, because a tree keeps its current item after the
    // selection is cleared. Both conditions must hold before the buttons are enabled.
    const auto selectionChanged = [this] {
        const bool selected = lvAttachment->currentItem() && lvAttachment->currentItem()->isSelected();
        btAttachDelete->setEnabled(selected);
        btAttachShow->setEnabled(selected);
    };
    connect(lvAttachment, &QTreeWidget::itemSelectionChanged, this, selectionChanged);
    // Run once by hand, as no signal has come yet; with an empty tree both buttons start disabled.
    selectionChanged();
    // A row number means the same file in both views because the icons are filled from the tree in
    // order. Row -1, when no icon is current, clears the tree's selection and so disables the
    // buttons.
    connect(lvAttachmentIcons, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < lvAttachment->topLevelItemCount())
            lvAttachment->setCurrentItem(lvAttachment->topLevelItem(row));
        else
            lvAttachment->clearSelection();
    });
    // The double-clicked icon is already the current row, so the tree's current item is the same
    // file when the click handler reads it.
    connect(lvAttachmentIcons, &QListWidget::itemDoubleClicked, this, &AttachmentView::btAttachShowClick);
}

// Gives an empty string when there is no list, no open dataset, no row or no ID_Person field.
// Callers take that as having no person to work with.
QString AttachmentView::currentPerson() const
{
    const Dataset* visits = list_ ? list_->visits() : nullptr;
    if (!visits || !visits->isActive() || visits->isEmpty() || !visits->hasField(QStringLiteral("ID_Person")))
        return QString();
    return visits->text(QStringLiteral("ID_Person"));
}

QString AttachmentView::CurrentAttachmentFolder() const
{
    return AttachmentFolder(root_, currentPerson());
}

// Rebuilds both views from the disk, so earlier items and the selection are lost. The listed
// callback comes last, when both views are filled, and may be unset.
void AttachmentView::ShowAttachments()
{
    lvAttachment->clear();
    const QString person = currentPerson();
    const QString folder = AttachmentFolder(root_, person);
    const QFileIconProvider icons;
    for (const QString& name : AttachmentFiles(root_, person)) {
        // Folder and name are joined without a separator, so this relies on AttachmentFolder
        // ending its result with one.
        const QFileInfo file(folder + name);
        auto* item = new QTreeWidgetItem(lvAttachment,
            { name, QLocale().toString(file.lastModified(), QLocale::ShortFormat), file.suffix().toUpper(),
                QLocale().formattedDataSize(file.size()) });
        // The name is kept as data beside the visible text; opening, deleting and fileNames() read
        // it from here.
        item->setData(0, Qt::UserRole, name);
        item->setIcon(0, icons.icon(file));
    }
    attachmentsListed();
    if (listed_)
        listed_();
}

// Returns false silently when the name gives no path for the current person, but with a message
// when the system could not open the target. A set openUrl_ takes the place of the desktop's own
// opening.
bool AttachmentView::OpenAttachment(const QString& fileName)
{
    const QString path = AttachmentPath(root_, currentPerson(), fileName);
    if (path.isEmpty())
        return false;
    // A program among the attachments is never started from here: its folder opens instead.
    const QString target = IsExecutableAttachment(path) ? QFileInfo(path).absolutePath() : path;
    const QUrl url = QUrl::fromLocalFile(target);
    const bool opened = openUrl_ ? openUrl_(url) : QDesktopServices::openUrl(url);
    if (!opened)
        MsgBox(QStringLiteral("Kunde inte öppna ") + target, MB_OK | MB_ICONWARNING);
    return opened;
}

bool AttachmentView::AddAttachment(const QString& sourceFile)
{
    const QString person = currentPerson();
    const QString folder = AttachmentFolder(root_, person);
    const QFileInfo source(sourceFile);
    // isFile() also turns down a directory or a source that does not exist.
    if (folder.isEmpty() || !source.isFile())
        return false;
    // The folder is created first because a person without attachments may not have one yet.
    if (!ForceFolder(folder) || !ShellCopyFiles(source.absoluteFilePath(), folder, true))
        return false;
    // A copy the user declined leaves the folder as it was.
    if (AttachmentPath(root_, person, source.fileName()).isEmpty())
        return false;
    ShowAttachments();
    return true;
}

// The path is looked up for the person current at the time of the call. The list is read again
// only after the file is really gone, so a failed removal leaves the selection in place.
bool AttachmentView::DeleteAttachment(const QString& fileName)
{
    const QString path = AttachmentPath(root_, currentPerson(), fileName);
    if (path.isEmpty())
        return false;
    if (!QFile::remove(path)) {
        MsgBox(QStringLiteral("Misslyckades att ta bort filen \"%1\".").arg(fileName), MB_OK | MB_ICONWARNING);
        return false;
    }
    ShowAttachments();
    return true;
}

void AttachmentView::btAttachAddClick()
{
    // Without a person there is no folder to copy into, so the file dialog is not opened at all.
    if (currentPerson().isEmpty())
        return;
    const QString file
        = QFileDialog::getOpenFileName(page_->window(), QString(), QString(), QStringLiteral("Alla filer (*.*)"));
    if (!file.isEmpty())
        AddAttachment(file);
}

void AttachmentView::btAttachDeleteClick()
{
    if (QTreeWidgetItem* item = lvAttachment->currentItem())
        DeleteAttachment(item->data(0, Qt::UserRole).toString());
}

void AttachmentView::btAttachShowClick()
{
    if (QTreeWidgetItem* item = lvAttachment->currentItem())
        OpenAttachment(item->data(0, Qt::UserRole).toString());
}

// Lists the names in the order shown, as of the latest listing; the disk is not read again.
QStringList AttachmentView::fileNames() const
{
    QStringList names;
    for (int i = 0; i < lvAttachment->topLevelItemCount(); ++i)
        names << lvAttachment->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return names;
}

int AttachmentView::columnWidth(int column) const
{
    return lvAttachment->columnWidth(column);
}

void AttachmentView::setColumnWidth(int column, int width)
{
    lvAttachment->setColumnWidth(column, width);
}

// Walks the tree from the top so that icon row i is tree row i, which the currentRowChanged
// handler in createViews depends on.
void AttachmentView::attachmentsListed()
{
    lvAttachmentIcons->clear();
    const QTreeWidget* details = lvAttachment;
    for (int i = 0; i < details->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* file = details->topLevelItem(i);
        auto* item = new QListWidgetItem(file->icon(0), file->text(0), lvAttachmentIcons);
        item->setToolTip(file->text(0));
    }
}

// Out-of-range styles are pulled to the nearest valid one: -1 becomes 0 and 7 becomes 3. This
// keeps the lookups in styleItems_ within its four entries.
void AttachmentView::setViewStyle(int style)
{
    style_ = qBound(0, style, 3);
    btAttachVisa->setProperty("Tag", style_);
    btAttachVisa->setIcon(styleItems_.at(style_)->icon());
    // The detail tree needs none of the icon list's settings below, so style 3 ends here.
    if (style_ == 3) {
        views_->setCurrentWidget(lvAttachment);
        return;
    }
    const bool large = style_ == 0;
    lvAttachmentIcons->setViewMode(style_ == 2 ? QListView::ListMode : QListView::IconMode);
    lvAttachmentIcons->setFlow(style_ == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    // Set explicitly because a list view does not wrap by default, and style 2 would then be one
    // long column.
    lvAttachmentIcons->setWrapping(true);
    lvAttachmentIcons->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    // Large icons get cells of 84 by 64 and small ones 120 by 22, wide enough for text beside the
    // icon. The empty size for style 2 turns the grid off, so items take their natural size.
    lvAttachmentIcons->setGridSize(large ? QSize(84, 64) : style_ == 1 ? QSize(120, 22) : QSize());
    QTreeWidgetItem* current = lvAttachment->currentItem();
    // Carries the tree's current file over to the icons, so that a change of view keeps the user's
    // place; -1 means no current row.
    lvAttachmentIcons->setCurrentRow(current ? lvAttachment->indexOfTopLevelItem(current) : -1);
    views_->setCurrentWidget(lvAttachmentIcons);
}

void AttachmentView::btAttachVisaClick()
{
    // Steps 0, 1, 2, 3 and back to 0, since (3 + 1) % 4 is 0.
    setViewStyle((style_ + 1) % 4);
}

void AttachmentView::pmAttachVisaPopup()
{
    // The default item is drawn emphasised, which marks the style in use.
    pmAttachVisa->setDefaultAction(styleItems_.at(style_));
}

void AttachmentView::miAttachTwainClick()
{
    // Emptied at each opening; otherwise the same scanners would be added again every time.
    miAttachTwain->clear();
    QString error;
    const QStringList sources = ScannerSourceNames(&error);
    for (const QString& source : sources) {
        QAction* item = miAttachTwain->addAction(source);
        item->setToolTip(source);
        // The name is copied into the handler because the list of sources ends with this function.
        connect(item, &QAction::triggered, this, [this, source] { scanFrom(source); });
    }
    if (sources.isEmpty()) {
        // Never an empty menu: it says why nothing can be scanned.
        miAttachTwain->addAction(error.isEmpty() ? QStringLiteral("Ingen skanner hittades") : error)->setEnabled(false);
    }
}

// The folder is checked before the scanner starts, so that no page is scanned without a person to
// file it under. A failed scan shows the scanner's own error text.
bool AttachmentView::scanFrom(const QString& device)
{
    if (CurrentAttachmentFolder().isEmpty())
        return false;
    ScannedImage scan;
    QString error;
    if (!ScanImage(device, &scan, &error)) {
        MsgBox(error, MB_OK | MB_ICONWARNING);
        return false;
    }
    return saveScan(pictureOf(scan));
}

// Returns true only when the picture ends up in the person's folder. The folder is made before the
// dialog opens, so the proposed path points to a place that exists.
bool AttachmentView::saveScan(const QImage& picture)
{
    const QString folder = CurrentAttachmentFolder();
    if (!ForceFolder(folder)) {
        MsgBox(QStringLiteral("Misslyckades att spara bild"), MB_OK | MB_ICONWARNING);
        return false;
    }
    // The date and time as the name: what a file name cannot hold becomes "_", then ".".
    const QString stamp = Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A stamp of 2024-03-05 14:07:09 is proposed as "2024-03-05 14.07.09.jpg".
    const QString proposed = QDir(folder).filePath(
        SafeFileName(stamp, false).replace(u':', u'.').replace(u'_', u'.') + QStringLiteral(".jpg"));
    const QString chosen = saveChooser_(proposed);
    // An empty answer means the user cancelled, so there is no message.
    if (chosen.isEmpty())
        return false;
    // The encoder follows the chosen extension; an unknown one is JPEG.
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    // A bare name such as "page" becomes "page.jpg"; a name with a suffix is kept as typed. The
    // suffix was lowercased above, so "PAGE.TIFF" is written as TIFF too.
    const QString target = suffix.isEmpty() ? chosen + QStringLiteral(".jpg") : chosen;
    const char* format = suffix == u"bmp" ? "BMP"
        : suffix == u"png"                ? "PNG"
        : suffix == u"tif" || suffix == u"tiff" ? "TIFF"
        : suffix == u"ico"                ? "ICO"
                                          : "JPG";
    if (!picture.save(target, format)) {
        MsgBox(QStringLiteral("Misslyckades att spara bild"), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Saved elsewhere: the person's folder gets its copy, which is what the list shows.
    if (QFileInfo(target).absoluteDir() != QDir(folder))
        return AddAttachment(target);
    ShowAttachments();
    return true;
}
