/*
 * Shows the picture files of one folder as a paged grid of thumbnails and returns the path of the
 * one the user picks. The folder and masks are set first; showing the dialog starts a short timer
 * whose reload lists and sorts the files, after which paging redraws the same cells from that
 * list. Page number, file list and thumbnail cache belong together, so a reload resets all three.
 * A cell without text counts as unused everywhere, which is how selection, the OK button and the
 * returned path ignore the blank end of the last page.
 */
#include "imaging/ui/imagefolderbrowser.h"

#include "foundation/filelists.h"
#include "foundation/paths.h"
#include "foundation/ui/folderpicker.h"
#include "imaging/bitmap.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Fits the picture inside a square cell, centred, keeping its proportions. With side 64, a 4000 x
// 3000 picture becomes 64 x 48 and is drawn 8 pixels down. A file that can't be read gives the
// bare cell, so the caller always has an image to show.
QImage MakeFolderThumbnail(const QString& fileName, int side)
{
    QImage cell = NewBitmap24(side, side);
    QImageReader reader(fileName);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    // The lower bound of one pixel matters for very long pictures: 5000 x 20 at side 64 would
    // round to a height of 0.
    if (full.isValid() && !full.isEmpty()) {
        // Decoded at the cell's size: JPEG readers scale while decoding.
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    const QImage picture = reader.read();
    if (picture.isNull())
        return cell;
    // Scaling here is the fallback for formats whose size isn't known before decoding; a picture
    // already decoded to fit touches the cell on at least one side and is used as it is.
    const QImage fitted = picture.width() == side || picture.height() == side
        ? picture
        : picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&cell);
    painter.drawImage(QPoint((side - fitted.width()) / 2, (side - fitted.height()) / 2), fitted);
    return cell;
}

TdlgPreViewImages::TdlgPreViewImages(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPreViewImages"));
    resize(560, 460);
    auto* layout = new QVBoxLayout(this);
    ui_.lvLayouts = new QListWidget(this);
    ui_.lvLayouts->setObjectName(QStringLiteral("lvLayouts"));
    ui_.lvLayouts->setViewMode(QListView::IconMode);
    ui_.lvLayouts->setIconSize(QSize(64, 64));
    ui_.lvLayouts->setGridSize(QSize(100, 96));
    ui_.lvLayouts->setMovement(QListView::Static);
    ui_.lvLayouts->setResizeMode(QListView::Adjust);
    layout->addWidget(ui_.lvLayouts, 1);
    auto* bar = new QHBoxLayout;
    // The tag is the paging step that goToPage() interprets: -1 and 1 move one page, -2 and 2 jump
    // to the ends.
    const auto pager = [&](const char* name, const QString& text, const QString& hint, int tag) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setProperty("tag", tag);
        connect(b, &QToolButton::clicked, this, [this, tag] { goToPage(tag); });
        bar->addWidget(b);
        return b;
    };
    ui_.btFirst = pager("btFirst", QStringLiteral("|<"), QStringLiteral("Visa första sidan"), -2);
    ui_.btPrior = pager("btPrior", QStringLiteral("<"), QStringLiteral("Visa föregående sida"), -1);
    ui_.btNext = pager("btNext", QStringLiteral(">"), QStringLiteral("Visa nästa sida"), 1);
    ui_.btLast = pager("btLast", QStringLiteral(">|"), QStringLiteral("Visa sista sidan"), 2);
    ui_.lStat = new QLabel(this);
    ui_.lStat->setObjectName(QStringLiteral("lStat"));
    bar->addWidget(ui_.lStat, 1);
    ui_.btSortForward = new QToolButton(this);
    ui_.btSortForward->setObjectName(QStringLiteral("btSortForward"));
    ui_.btSortForward->setText(QStringLiteral("A-Ö"));
    ui_.btSortForward->setToolTip(QStringLiteral("Sortera fallande"));
    ui_.btSortForward->setCheckable(true);
    ui_.btSortForward->setChecked(true);
    ui_.btSortForward->setAutoExclusive(true);
    ui_.btSortBackwards = new QToolButton(this);
    ui_.btSortBackwards->setObjectName(QStringLiteral("btSortBackwards"));
    ui_.btSortBackwards->setText(QStringLiteral("Ö-A"));
    ui_.btSortBackwards->setToolTip(QStringLiteral("Sortera stigande"));
    ui_.btSortBackwards->setCheckable(true);
    ui_.btSortBackwards->setAutoExclusive(true);
    bar->addWidget(ui_.btSortForward);
    bar->addWidget(ui_.btSortBackwards);
    // The checked button is the only record of the sort direction, and refresh() reads it only on
    // a reload, so changing direction lists the folder again and returns to the first page.
    connect(ui_.btSortForward, &QToolButton::clicked, this, [this] { refresh(true); });
    connect(ui_.btSortBackwards, &QToolButton::clicked, this, [this] { refresh(true); });
    ui_.btFolder = new QPushButton(QStringLiteral("Mapp"), this);
    ui_.btFolder->setObjectName(QStringLiteral("btFolder"));
    ui_.btOk = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOk->setObjectName(QStringLiteral("btOk"));
    ui_.btOk->setDefault(true);
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));
    bar->addWidget(ui_.btFolder);
    bar->addWidget(ui_.btOk);
    bar->addWidget(ui_.btCancel);
    layout->addLayout(bar);
    connect(ui_.btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The picker works on a copy, so cancelling leaves the current folder alone. setFolder() reads
    // no files, hence the reload after it.
    connect(ui_.btFolder, &QPushButton::clicked, this, [this] {
        QString chosen = folder_;
        if (SelectFolder(chosen, QString())) {
            setFolder(chosen);
            refresh(true);
        }
    });
    connect(ui_.lvLayouts, &QListWidget::currentRowChanged, this, [this](int row) { selectItem(row); });
    // Going through the OK button means a double-click on an unused cell doesn't close the dialog.
    connect(ui_.lvLayouts, &QListWidget::itemDoubleClicked, this, [this] {
        if (ui_.btOk->isEnabled())
            ui_.btOk->click();
    });
    ui_.Timer1 = new QTimer(this);
    ui_.Timer1->setObjectName(QStringLiteral("Timer1"));
    ui_.Timer1->setInterval(300);
    ui_.Timer1->setSingleShot(true);
    connect(ui_.Timer1, &QTimer::timeout, this, [this] { refresh(true); });
    // The cells are created once and then reused; refresh() fetches them by row without a null
    // check, so exactly a page of them must exist before it runs.
    for (int i = 0; i < kPageSize; ++i)
        ui_.lvLayouts->addItem(new QListWidgetItem);
    updateButtons();
}

void TdlgPreViewImages::setFolder(const QString& folder)
{
    folder_ = folder.isEmpty() ? ModuleFolder() : folder;
    setWindowTitle(folder_);
}

void TdlgPreViewImages::showFolderButton(bool show)
{
    ui_.btFolder->setVisible(show);
}

// Zero-based, and 0 for an empty list. If a page held 20, 40 files would give 1 and 41 files 2.
int TdlgPreViewImages::lastPage() const
{
    return files_.isEmpty() ? 0 : int((files_.size() - 1) / kPageSize);
}

void TdlgPreViewImages::refresh(bool reload)
{
    // Clearing the current row would otherwise call selectItem() while the cells are half rebuilt.
    const QSignalBlocker block(ui_.lvLayouts);
    for (int i = 0; i < kPageSize; ++i) {
        QListWidgetItem* item = ui_.lvLayouts->item(i);
        item->setText(QString());
        item->setIcon(QIcon());
    }
    ui_.lvLayouts->setCurrentRow(-1);
    if (reload) {
        // The listing is collected through FileList(), so it has to be fetched after this call.
        ListFiles(folder_, masks_);
        files_ = FileList();
        std::sort(files_.begin(), files_.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        if (ui_.btSortBackwards->isChecked())
            std::reverse(files_.begin(), files_.end());
        // Thumbnails are keyed by position in the list, not by name; after a new listing or order,
        // old entries would show the wrong pictures.
        thumbnails_.clear();
        page_ = 0;
    }
    const int first = page_ * kPageSize;
    const int end = std::min<int>(first + kPageSize, int(files_.size()));
    for (int position = first; position < end; ++position) {
        const QString& file = files_[position];
        ui_.lStat->setText(QStringLiteral("Öppnar (%1 av %2) %3").arg(position + 1).arg(files_.size()).arg(file));
        // Lets the progress text repaint during slow decoding, while holding back clicks and keys
        // that could start another refresh inside this loop.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        auto cached = thumbnails_.find(position);
        if (cached == thumbnails_.end()) {
            cached = thumbnails_.emplace(position, MakeFolderThumbnail(file)).first;
            // Counts thumbnails actually made; pages revisited from the cache add nothing.
            ++made_;
        }
        QListWidgetItem* item = ui_.lvLayouts->item(position % kPageSize);
        item->setText(QFileInfo(file).fileName());
        item->setIcon(QIcon(QPixmap::fromImage(cached->second)));
    }
    updateButtons();
    pageStatus();
}

void TdlgPreViewImages::pageStatus()
{
    const int first = page_ * kPageSize + 1;
    const int last = std::min<int>(page_ * kPageSize + kPageSize, int(files_.size()));
    ui_.lStat->setText(QStringLiteral("%1 till %2 av %3").arg(first).arg(last).arg(files_.size()));
}

QString TdlgPreViewImages::statusText() const
{
    return ui_.lStat->text();
}

void TdlgPreViewImages::goToPage(int tag)
{
    if (tag == -2)
        page_ = 0;
    else if (tag == 2)
        page_ = lastPage();
    else
        page_ = std::clamp(page_ + tag, 0, lastPage());
    refresh(false);
}

// Runs on a row change and can also be called directly, so it moves the list's current row itself
// when that differs, with signals blocked to avoid calling itself again. An index of -1 or an
// unused cell clears the selection and brings back the page status.
void TdlgPreViewImages::selectItem(int index)
{
    QListWidgetItem* item = index >= 0 ? ui_.lvLayouts->item(index) : nullptr;
    if (item && !item->text().isEmpty()) {
        if (ui_.lvLayouts->currentRow() != index) {
            const QSignalBlocker block(ui_.lvLayouts);
            ui_.lvLayouts->setCurrentRow(index);
        }
        ui_.lStat->setText(QStringLiteral("Bild %1 av %2 (%3)").arg(page_ * kPageSize + index + 1).arg(files_.size()).arg(item->text()));
    } else {
        const QSignalBlocker block(ui_.lvLayouts);
        ui_.lvLayouts->setCurrentRow(-1);
        ui_.lvLayouts->clearSelection();
        pageStatus();
    }
    updateButtons();
}

QString TdlgPreViewImages::chosenFile() const
{
    const QListWidgetItem* item = ui_.lvLayouts->currentItem();
    if (!item || item->text().isEmpty() || ui_.lvLayouts->currentRow() < 0)
        return QString();
    return QDir(folder_).filePath(item->text());
}

// Has to follow any change of page, file list or selection. With no files the last page is 0, so
// all four paging buttons are off.
void TdlgPreViewImages::updateButtons()
{
    ui_.btPrior->setEnabled(page_ > 0);
    ui_.btFirst->setEnabled(page_ > 0);
    ui_.btNext->setEnabled(page_ < lastPage());
    ui_.btLast->setEnabled(page_ < lastPage());
    const QListWidgetItem* item = ui_.lvLayouts->currentRow() >= 0 ? ui_.lvLayouts->currentItem() : nullptr;
    ui_.btOk->setEnabled(item && !item->text().isEmpty());
}

void TdlgPreViewImages::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The delay lets the window appear before the thumbnails are decoded; until it fires the cells
    // are blank and OK is disabled.
    ui_.Timer1->start();
}

QString BrowseImageFolder(const QString& start, const QString& masks, bool showFolderButton, QWidget* parent)
{
    TdlgPreViewImages dialog(parent);
    dialog.showFolderButton(showFolderButton);
    dialog.setMasks(masks);
    const QFileInfo info(start);
    // A start path naming a file opens the folder holding it, without selecting that file. The
    // folder and masks must be in place before exec(), since showing the dialog triggers the first
    // listing.
    dialog.setFolder(info.isFile() ? info.absolutePath() : start);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.chosenFile();
}
