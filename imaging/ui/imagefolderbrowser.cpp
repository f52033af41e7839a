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

QImage MakeFolderThumbnail(const QString& fileName, int side)
{
    QImage cell = NewBitmap24(side, side);
    QImageReader reader(fileName);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // Decoded at the cell's size: JPEG readers scale while decoding.
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    const QImage picture = reader.read();
    if (picture.isNull())
        return cell;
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
    lvLayouts = new QListWidget(this);
    lvLayouts->setObjectName(QStringLiteral("lvLayouts"));
    lvLayouts->setViewMode(QListView::IconMode);
    lvLayouts->setIconSize(QSize(64, 64));
    lvLayouts->setGridSize(QSize(100, 96));
    lvLayouts->setMovement(QListView::Static);
    lvLayouts->setResizeMode(QListView::Adjust);
    layout->addWidget(lvLayouts, 1);
    auto* bar = new QHBoxLayout;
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
    btFirst = pager("btFirst", QStringLiteral("|<"), QStringLiteral("Visa första sidan"), -2);
    btPrior = pager("btPrior", QStringLiteral("<"), QStringLiteral("Visa föregående sida"), -1);
    btNext = pager("btNext", QStringLiteral(">"), QStringLiteral("Visa nästa sida"), 1);
    btLast = pager("btLast", QStringLiteral(">|"), QStringLiteral("Visa sista sidan"), 2);
    lStat = new QLabel(this);
    lStat->setObjectName(QStringLiteral("lStat"));
    bar->addWidget(lStat, 1);
    btSortForward = new QToolButton(this);
    btSortForward->setObjectName(QStringLiteral("btSortForward"));
    btSortForward->setText(QStringLiteral("A-Ö"));
    btSortForward->setToolTip(QStringLiteral("Sortera fallande"));
    btSortForward->setCheckable(true);
    btSortForward->setChecked(true);
    btSortForward->setAutoExclusive(true);
    btSortBackwards = new QToolButton(this);
    btSortBackwards->setObjectName(QStringLiteral("btSortBackwards"));
    btSortBackwards->setText(QStringLiteral("Ö-A"));
    btSortBackwards->setToolTip(QStringLiteral("Sortera stigande"));
    btSortBackwards->setCheckable(true);
    btSortBackwards->setAutoExclusive(true);
    bar->addWidget(btSortForward);
    bar->addWidget(btSortBackwards);
    connect(btSortForward, &QToolButton::clicked, this, [this] { refresh(true); });
    connect(btSortBackwards, &QToolButton::clicked, this, [this] { refresh(true); });
    btFolder = new QPushButton(QStringLiteral("Mapp"), this);
    btFolder->setObjectName(QStringLiteral("btFolder"));
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    bar->addWidget(btFolder);
    bar->addWidget(btOk);
    bar->addWidget(btCancel);
    layout->addLayout(bar);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btFolder, &QPushButton::clicked, this, [this] {
        QString chosen = folder_;
        if (SelectFolder(chosen, QString())) {
            setFolder(chosen);
            refresh(true);
        }
    });
    connect(lvLayouts, &QListWidget::currentRowChanged, this, [this](int row) { selectItem(row); });
    connect(lvLayouts, &QListWidget::itemDoubleClicked, this, [this] {
        if (btOk->isEnabled())
            btOk->click();
    });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { refresh(true); });
    for (int i = 0; i < kPageSize; ++i)
        lvLayouts->addItem(new QListWidgetItem);
    updateButtons();
}

void TdlgPreViewImages::setFolder(const QString& folder)
{
    folder_ = folder.isEmpty() ? ModuleFolder() : folder;
    setWindowTitle(folder_);
}

void TdlgPreViewImages::showFolderButton(bool show)
{
    btFolder->setVisible(show);
}

int TdlgPreViewImages::lastPage() const
{
    return files_.isEmpty() ? 0 : int((files_.size() - 1) / kPageSize);
}

void TdlgPreViewImages::refresh(bool reload)
{
    const QSignalBlocker block(lvLayouts);
    for (int i = 0; i < kPageSize; ++i) {
        QListWidgetItem* item = lvLayouts->item(i);
        item->setText(QString());
        item->setIcon(QIcon());
    }
    lvLayouts->setCurrentRow(-1);
    if (reload) {
        ListFiles(folder_, masks_);
        files_ = FileList();
        std::sort(files_.begin(), files_.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        if (btSortBackwards->isChecked())
            std::reverse(files_.begin(), files_.end());
        thumbnails_.clear();
        page_ = 0;
    }
    const int first = page_ * kPageSize;
    const int end = std::min<int>(first + kPageSize, int(files_.size()));
    for (int position = first; position < end; ++position) {
        const QString& file = files_[position];
        lStat->setText(QStringLiteral("Öppnar (%1 av %2) %3").arg(position + 1).arg(files_.size()).arg(file));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        auto cached = thumbnails_.find(position);
        if (cached == thumbnails_.end()) {
            cached = thumbnails_.emplace(position, MakeFolderThumbnail(file)).first;
            ++made_;
        }
        QListWidgetItem* item = lvLayouts->item(position % kPageSize);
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
    lStat->setText(QStringLiteral("%1 till %2 av %3").arg(first).arg(last).arg(files_.size()));
}

QString TdlgPreViewImages::statusText() const
{
    return lStat->text();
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

void TdlgPreViewImages::selectItem(int index)
{
    QListWidgetItem* item = index >= 0 ? lvLayouts->item(index) : nullptr;
    if (item && !item->text().isEmpty()) {
        if (lvLayouts->currentRow() != index) {
            const QSignalBlocker block(lvLayouts);
            lvLayouts->setCurrentRow(index);
        }
        lStat->setText(QStringLiteral("Bild %1 av %2 (%3)").arg(page_ * kPageSize + index + 1).arg(files_.size()).arg(item->text()));
    } else {
        const QSignalBlocker block(lvLayouts);
        lvLayouts->setCurrentRow(-1);
        lvLayouts->clearSelection();
        pageStatus();
    }
    updateButtons();
}

QString TdlgPreViewImages::chosenFile() const
{
    const QListWidgetItem* item = lvLayouts->currentItem();
    if (!item || item->text().isEmpty() || lvLayouts->currentRow() < 0)
        return QString();
    return QDir(folder_).filePath(item->text());
}

void TdlgPreViewImages::updateButtons()
{
    btPrior->setEnabled(page_ > 0);
    btFirst->setEnabled(page_ > 0);
    btNext->setEnabled(page_ < lastPage());
    btLast->setEnabled(page_ < lastPage());
    const QListWidgetItem* item = lvLayouts->currentRow() >= 0 ? lvLayouts->currentItem() : nullptr;
    btOk->setEnabled(item && !item->text().isEmpty());
}

void TdlgPreViewImages::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Timer1->start();
}

QString BrowseImageFolder(const QString& start, const QString& masks, bool showFolderButton, QWidget* parent)
{
    TdlgPreViewImages dialog(parent);
    dialog.showFolderButton(showFolderButton);
    dialog.setMasks(masks);
    const QFileInfo info(start);
    dialog.setFolder(info.isFile() ? info.absolutePath() : start);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.chosenFile();
}
