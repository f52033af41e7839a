#include "desk/ui/attachmentview.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desk/ui/form1.h"
#include "foundation/datetimevalue.h"
#include "foundation/filelists.h"
#include "foundation/prompt.h"
#include "platform/scanner.h"

namespace {

constexpr QStyle::StandardPixmap kStyleIcons[] = { QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogInfoView,
    QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView };

QImage pictureOf(const ScannedImage& scan)
{
    const QImage view(reinterpret_cast<const uchar*>(scan.pixels.constData()), scan.width, scan.height,
        scan.bytesPerLine, scan.color ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    return view.copy(); // the scan's bytes go with the call
}

} // namespace

AttachmentView::AttachmentView(TForm1* form, QHBoxLayout* bar, QPushButton* add)
    : QObject(form)
    , form_(form)
    , saveChooser_([form](const QString& proposed) {
        return QFileDialog::getSaveFileName(form, QString(), proposed,
            QStringLiteral("JPEG (*.jpg);;Bitmap (*.bmp);;PNG (*.png);;TIFF (*.tif);;Ikon (*.ico)"));
    })
{
    // "Visa" and its styles.
    pmAttachVisa = new QMenu(form_);
    pmAttachVisa->setObjectName(QStringLiteral("pmAttachVisa"));
    const char16_t* captions[] = { u"Ikoner", u"Små ikoner", u"Lista", u"Detaljerad lista" };
    for (int style = 0; style < 4; ++style) {
        QAction* item = pmAttachVisa->addAction(form_->style()->standardIcon(kStyleIcons[style]),
            QString::fromUtf16(captions[style]));
        item->setObjectName(QStringLiteral("Ikoner%1").arg(style + 1));
        item->setData(style);
        connect(item, &QAction::triggered, this, [this, style] { setViewStyle(style); });
        styleItems_ << item;
    }
    connect(pmAttachVisa, &QMenu::aboutToShow, this, &AttachmentView::pmAttachVisaPopup);
    btAttachVisa = new QToolButton(form_->tsAttachments);
    btAttachVisa->setObjectName(QStringLiteral("btAttachVisa"));
    btAttachVisa->setText(QStringLiteral("Visa"));
    // The style's picture says it; the caption would crowd the page's buttons.
    btAttachVisa->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btAttachVisa->setToolTip(QStringLiteral("Visa"));
    btAttachVisa->setMenu(pmAttachVisa);
    btAttachVisa->setPopupMode(QToolButton::MenuButtonPopup);
    btAttachVisa->setMinimumWidth(24);
    connect(btAttachVisa, &QToolButton::clicked, this, &AttachmentView::btAttachVisaClick);
    bar->addWidget(btAttachVisa);

    // "Lägg till": a file, or a page from a scanner.
    pmAttachAdd = new QMenu(form_);
    pmAttachAdd->setObjectName(QStringLiteral("pmAttachAdd"));
    QAction* file = pmAttachAdd->addAction(QStringLiteral("Fil..."));
    file->setObjectName(QStringLiteral("miAttachFile"));
    connect(file, &QAction::triggered, form_, &TForm1::btAttachAddClick);
    miAttachTwain = pmAttachAdd->addMenu(QStringLiteral("Twain"));
    miAttachTwain->setObjectName(QStringLiteral("miAttachTwain"));
    connect(miAttachTwain, &QMenu::aboutToShow, this, &AttachmentView::miAttachTwainClick);
    add->setMenu(pmAttachAdd);

    // The files as icons beside the detailed list.
    auto* page = qobject_cast<QVBoxLayout*>(form_->tsAttachments->layout());
    views_ = new QStackedWidget(form_->tsAttachments);
    views_->setObjectName(QStringLiteral("paAttachmentViews"));
    if (page)
        page->removeWidget(form_->lvAttachment);
    lvAttachmentIcons = new QListWidget(views_);
    lvAttachmentIcons->setObjectName(QStringLiteral("lvAttachmentIcons"));
    lvAttachmentIcons->setResizeMode(QListView::Adjust);
    lvAttachmentIcons->setWordWrap(true);
    views_->addWidget(lvAttachmentIcons);
    views_->addWidget(form_->lvAttachment);
    if (page)
        page->addWidget(views_, 1);
    connect(lvAttachmentIcons, &QListWidget::currentRowChanged, this, [this](int row) {
        QTreeWidget* details = form_->lvAttachment;
        if (row >= 0 && row < details->topLevelItemCount())
            details->setCurrentItem(details->topLevelItem(row));
        else
            details->clearSelection();
    });
    connect(lvAttachmentIcons, &QListWidget::itemDoubleClicked, form_, &TForm1::btAttachShowClick);
    setViewStyle(3);
}

void AttachmentView::attachmentsListed()
{
    lvAttachmentIcons->clear();
    const QTreeWidget* details = form_->lvAttachment;
    for (int i = 0; i < details->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* file = details->topLevelItem(i);
        auto* item = new QListWidgetItem(file->icon(0), file->text(0), lvAttachmentIcons);
        item->setToolTip(file->text(0));
    }
}

void AttachmentView::setViewStyle(int style)
{
    style_ = qBound(0, style, 3);
    btAttachVisa->setProperty("Tag", style_);
    btAttachVisa->setIcon(styleItems_.at(style_)->icon());
    if (style_ == 3) {
        views_->setCurrentWidget(form_->lvAttachment);
        return;
    }
    const bool large = style_ == 0;
    lvAttachmentIcons->setViewMode(style_ == 2 ? QListView::ListMode : QListView::IconMode);
    lvAttachmentIcons->setFlow(style_ == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    lvAttachmentIcons->setWrapping(true);
    lvAttachmentIcons->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    lvAttachmentIcons->setGridSize(large ? QSize(84, 64) : style_ == 1 ? QSize(120, 22) : QSize());
    QTreeWidgetItem* current = form_->lvAttachment->currentItem();
    lvAttachmentIcons->setCurrentRow(current ? form_->lvAttachment->indexOfTopLevelItem(current) : -1);
    views_->setCurrentWidget(lvAttachmentIcons);
}

void AttachmentView::btAttachVisaClick()
{
    setViewStyle((style_ + 1) % 4);
}

void AttachmentView::pmAttachVisaPopup()
{
    pmAttachVisa->setDefaultAction(styleItems_.at(style_));
}

void AttachmentView::miAttachTwainClick()
{
    miAttachTwain->clear();
    QString error;
    const QStringList sources = ScannerSourceNames(&error);
    for (const QString& source : sources) {
        QAction* item = miAttachTwain->addAction(source);
        item->setToolTip(source);
        connect(item, &QAction::triggered, this, [this, source] { scanFrom(source); });
    }
    if (sources.isEmpty()) {
        // Never an empty menu: it says why nothing can be scanned.
        miAttachTwain->addAction(error.isEmpty() ? QStringLiteral("Ingen skanner hittades") : error)->setEnabled(false);
    }
}

bool AttachmentView::scanFrom(const QString& device)
{
    if (form_->CurrentAttachmentFolder().isEmpty())
        return false;
    ScannedImage scan;
    QString error;
    if (!ScanImage(device, &scan, &error)) {
        MsgBox(error, MB_OK | MB_ICONWARNING);
        return false;
    }
    return saveScan(pictureOf(scan));
}

bool AttachmentView::saveScan(const QImage& picture)
{
    const QString folder = form_->CurrentAttachmentFolder();
    if (!ForceFolder(folder)) {
        MsgBox(QStringLiteral("Misslyckades att spara bild"), MB_OK | MB_ICONWARNING);
        return false;
    }
    // The date and time as the name: what a file name cannot hold becomes "_", then ".".
    const QString stamp = Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString proposed = QDir(folder).filePath(
        SafeFileName(stamp, false).replace(u':', u'.').replace(u'_', u'.') + QStringLiteral(".jpg"));
    const QString chosen = saveChooser_(proposed);
    if (chosen.isEmpty())
        return false;
    // The encoder follows the chosen extension; an unknown one is JPEG.
    const QString suffix = QFileInfo(chosen).suffix().toLower();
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
        return form_->AddAttachment(target);
    form_->ShowAttachments();
    return true;
}
