/*
 * Lists the layout files of a folder, draws a picture of each and returns the path of the one
 * picked. The member next_ drives the filling: -1 means idle, while 0 or more is the index of the
 * next file to draw. showEvent arms startTimer_, fill reads the folder and sets next_ to 0, and
 * drawNext draws one file per call and rearms sliceTimer_ until the files run out. done sets
 * closed_, which keeps a waiting or running step from adding more items. The free functions at the
 * end pack their arguments into options, run the dialog and pass on its path.
 */
#include "editor/ui/layoutpreview.h"

#include "foundation/filelists.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/ui/folderpicker.h"
#include "layout/layoutlookup.h"
#include "printing/printvalues.h"
#include "printing/thumbnails.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The static lives as long as the program, so the photo outlasts each browser window; the setter
// writes through the returned reference and drawNext reads it.
QImage& samplePhoto()
{
    static QImage photo;
    return photo;
}

// The size text of a card layout: "(85,6 x 54 mm)" from the header's raw values.
QString sizeTextOf(const QString& file)
{
    LayoutLine header;
    // An unreadable file, or a header of another type than "csz", gives an empty text, and
    // drawNext then shows the name alone.
    if (!ReadLayoutHeaderLine(file, &header) || header.typ() != QLatin1String("csz"))
        return QString();
    // Both values go in with one arg call, so a percent sign in the first can't be taken for the
    // second place marker.
    return QStringLiteral("(%1 x %2 mm)").arg(header.value(QStringLiteral("wid")), header.value(QStringLiteral("hei")));
}

} // namespace

void SetLayoutPreviewSamplePhoto(const QImage& photo)
{
    samplePhoto() = photo;
}

TdlgPreViewLayouts::TdlgPreViewLayouts(const LayoutPreviewOptions& options, QWidget* parent)
    : CentredDialog(parent)
    , options_(options)
{
    // chosenFile joins folder and name without adding anything between them, so the stored folder
    // must end in a separator; setFolder keeps the same rule.
    options_.folder = AddTrailingBackslash(options_.folder);
    setObjectName(options_.openVariant ? QStringLiteral("dlgPreViewLayoutsEx") : QStringLiteral("dlgPreViewLayouts"));
    setWindowTitle(options_.folder);

    ui_.lvLayouts = new QListWidget(this);
    ui_.lvLayouts->setObjectName(QStringLiteral("lvLayouts"));
    ui_.lvLayouts->setViewMode(QListView::IconMode);
    ui_.lvLayouts->setMovement(QListView::Static);
    ui_.lvLayouts->setResizeMode(QListView::Adjust);
    ui_.lvLayouts->setWrapping(true);
    ui_.lvLayouts->setUniformItemSizes(true);
    ui_.lvLayouts->setIconSize(options_.picture);
    const int textLines = options_.sizes ? 2 : 1;
    // With 128 x 128 pictures a cell is 128 + 24 = 152 pixels wide and 140 pixels plus one or two
    // text lines high.
    ui_.lvLayouts->setGridSize(QSize(options_.picture.width() + 24,
        options_.picture.height() + 12 + textLines * ui_.lvLayouts->fontMetrics().height()));
    ui_.lvLayouts->setSelectionMode(QAbstractItemView::SingleSelection);

    ui_.StatusBar1 = new QLabel(this);
    ui_.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    ui_.btFolder = new QPushButton(QStringLiteral("Mapp"), this);
    ui_.btFolder->setObjectName(QStringLiteral("btFolder"));
    ui_.btFolder->setVisible(options_.folderButton);
    ui_.btOK = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btOK->setDefault(true);
    ui_.btOK->setEnabled(false);
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ui_.btFolder);
    buttons->addWidget(ui_.StatusBar1, 1);
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.lvLayouts, 1);
    layout->addLayout(buttons);

    // Keeps the window between two and five cells wide: 128-pixel pictures give 720 / 152 = 4
    // cells, so a width of 4 * 152 + 40 = 648 pixels.
    const int across = qBound(2, 720 / (options_.picture.width() + 24), 5);
    resize(across * (options_.picture.width() + 24) + 40, qMin(640, 2 * ui_.lvLayouts->gridSize().height() + 80));

    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btFolder, &QPushButton::clicked, this, &TdlgPreViewLayouts::chooseFolder);
    connect(ui_.lvLayouts, &QListWidget::itemSelectionChanged, this, &TdlgPreViewLayouts::updateSelection);
    connect(ui_.lvLayouts, &QListWidget::itemDoubleClicked, this, [this] {
        if (ui_.btOK->isEnabled())
            accept();
    });

    startTimer_.setSingleShot(true);
    startTimer_.setInterval(options_.startDelayMs);
    connect(&startTimer_, &QTimer::timeout, this, &TdlgPreViewLayouts::fill);
    sliceTimer_.setSingleShot(true);
    // Interval 0 returns to the event loop between two files, so clicks and repaints are handled
    // before the next one is drawn.
    sliceTimer_.setInterval(0);
    connect(&sliceTimer_, &QTimer::timeout, this, &TdlgPreViewLayouts::drawNext);
}

void TdlgPreViewLayouts::showEvent(QShowEvent* event)
{
    CentredDialog::showEvent(event);
    // A window can be shown more than once, so the timer starts only when nothing is drawn,
    // running or closed.
    if (!closed_ && next_ < 0 && ui_.lvLayouts->count() == 0 && !startTimer_.isActive())
        startTimer_.start();
}

void TdlgPreViewLayouts::done(int result)
{
    // QDialog's accept and reject both end in done, so setting the flag here covers each way out.
    // It must be set before the base call ends the dialog.
    closed_ = true;
    startTimer_.stop();
    sliceTimer_.stop();
    next_ = -1;
    CentredDialog::done(result);
}

int TdlgPreViewLayouts::drawn() const
{
    return ui_.lvLayouts->count();
}

void TdlgPreViewLayouts::setFolder(const QString& folder)
{
    options_.folder = AddTrailingBackslash(folder);
    setWindowTitle(options_.folder);
    fill();
}

void TdlgPreViewLayouts::fill()
{
    startTimer_.stop();
    // ListFiles leaves its result for FileList to fetch, so these two calls belong together in
    // this order.
    ListFiles(options_.folder, options_.mask);
    files_ = FileList();
    ui_.lvLayouts->clear();
    ui_.btOK->setEnabled(false);
    next_ = 0;
    // Clears the mark left by done; without this drawNext would return at once when a closed
    // dialog is filled again.
    closed_ = false;
    drawNext();
}

void TdlgPreViewLayouts::drawNext()
{
    if (closed_ || next_ < 0)
        return;
    // An empty folder ends here on the first call, so the status shows 0 and filled is still
    // emitted.
    if (next_ >= files_.size()) {
        next_ = -1;
        ui_.StatusBar1->setText(QString::number(files_.size()));
        emit filled();
        return;
    }
    const int index = next_;
    const QString& file = files_[index];
    const QString name = FileNameOnly(file, true);
    const QString opening
        = options_.openVariant ? Translate(QStringLiteral("Opening"), QStringLiteral("Öppnar")) : QStringLiteral("Öppnar");
    // The name is inserted last, because a later arg call would replace a place marker that
    // happened to be part of a file name.
    ui_.StatusBar1->setText(QStringLiteral("%1 (%2/%3) %4").arg(opening).arg(index + 1).arg(files_.size()).arg(name));

    // A new QImage holds undefined pixels, so it is filled before drawing; whatever the thumbnail
    // leaves untouched stays white.
    QImage bitmap(options_.picture, QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    DrawLayoutThumbnail(file, bitmap, options_.openVariant ? QImage() : samplePhoto());
    // A box about a broken layout may have run while the window was closed.
    if (closed_)
        return;

    QString caption = name;
    if (options_.sizes) {
        const QString size = sizeTextOf(file);
        if (!size.isEmpty())
            caption += u'\n' + size;
    }
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(bitmap)), caption);
    // The bare name is stored beside the caption, which may carry a second line with the size;
    // chosenFile needs the name alone.
    item->setData(Qt::UserRole, name);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ui_.lvLayouts->addItem(item);
    if (!options_.current.isEmpty() && name.compare(options_.current, Qt::CaseInsensitive) == 0) {
        ui_.lvLayouts->setCurrentItem(item);
        ui_.lvLayouts->scrollToItem(item);
    }
    next_ = index + 1;
    emit thumbnailDrawn(index, int(files_.size()));
    // A receiver of thumbnailDrawn may have closed the dialog, so the state is tested again before
    // the next slice is armed.
    if (!closed_ && next_ >= 0)
        sliceTimer_.start();
}

void TdlgPreViewLayouts::updateSelection()
{
    QListWidgetItem* item = ui_.lvLayouts->currentItem();
    const bool selected = item && item->isSelected();
    ui_.btOK->setEnabled(selected);
    // During filling the status line belongs to drawNext. Once next_ is negative it shows the
    // position instead, such as 3/12 for the third of twelve.
    if (selected && next_ < 0)
        ui_.StatusBar1->setText(QStringLiteral("%1/%2").arg(ui_.lvLayouts->row(item) + 1).arg(ui_.lvLayouts->count()));
}

void TdlgPreViewLayouts::chooseFolder()
{
    QString folder = options_.folder;
    if (!SelectFolder(folder, QString()))
        return;
    // Cancels the slice still waiting for the old folder before the list is rebuilt.
    sliceTimer_.stop();
    setFolder(folder);
}

QString TdlgPreViewLayouts::chosenFile() const
{
    if (result() != QDialog::Accepted)
        return QString();
    QListWidgetItem* item = ui_.lvLayouts->currentItem();
    if (!item || !item->isSelected())
        return QString();
    return options_.folder + item->data(Qt::UserRole).toString();
}

namespace {

QString runBrowser(LayoutPreviewOptions options)
{
    TdlgPreViewLayouts dialog(options);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.chosenFile();
}

} // namespace

QString ShowLayoutPreviewEx(const QString& folder, const QString& mask, const QString& currentFile, bool folderButton,
    bool sizes, int pictureWidth, int pictureHeight)
{
    return runBrowser({ folder, mask, currentFile, folderButton, sizes, QSize(pictureWidth, pictureHeight), false });
}

QString ShowLayoutPreview(const QString& folder, const QString& mask, const QString& currentFile, bool folderButton)
{
    return ShowLayoutPreviewEx(folder, mask, currentFile, folderButton, false, 128, 128);
}

QString ShowLayoutPreviewOpenEx(const QString& folder, const QString& mask, const QString& currentFile,
    bool folderButton, bool sizes, int pictureWidth, int pictureHeight)
{
    return runBrowser({ folder, mask, currentFile, folderButton, sizes, QSize(pictureWidth, pictureHeight), true });
}

QString ShowLayoutPreviewOpen(const QString& folder, const QString& mask, const QString& currentFile, bool folderButton)
{
    return ShowLayoutPreviewOpenEx(folder, mask, currentFile, folderButton, false, 128, 128);
}
