/*
 * Runs the picture capture window and the calls that open it. A request selects a source (file,
 * scanner, live camera or plug-in), and what it delivers goes into frame_, which holds the working
 * picture and its zoom, pan, rotation and cuts. applyValues() derives displayed_ from that working
 * picture and the colour values, CaptureView paints it, and acceptImage() turns the framed part
 * into the result. prepareCapture() or prepareAdjust() has to succeed before exec(), because they
 * load the picture or start the camera. The functions at the end wrap the dialog for callers,
 * fetch pictures without it, and keep one dialog alive between the two halves of a split scan.
 */
#include "imaging/ui/capturedialog.h"

#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/statuswindow.h"
#include "imaging/adjust.h"
#include "imaging/bitmapprocessing.h"
#include "imaging/imagefiles.h"
#include "imaging/rotation.h"
#include "imaging/ui/adjustdialog.h"
#include "imaging/ui/imagefolderbrowser.h"
#include "imaging/ui/scanneroptions.h"
#include "platform/scanner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kButtonColumnWidth = 86;
// A single colour count slower than this ends the counting for the rest of the dialog's life, see
// countImageColours().
constexpr int kColourCountLimitMs = 300;

QString notInThisVersion(int method)
{
    switch (method) {
    case CaptureMethod::Video:
        return QStringLiteral("Videoinhämtning finns inte i denna version");
    case CaptureMethod::DirectShow:
        return QStringLiteral("Kamerainhämtning finns inte i denna version");
    case CaptureMethod::SignaturePad:
        return QStringLiteral("Signaturplattan finns inte i denna version");
    case CaptureMethod::Canon:
    case CaptureMethod::CanonPr:
    case CaptureMethod::CanonEos:
        return QStringLiteral("Kamerans insticksprogram finns inte i denna version");
    default:
        return QStringLiteral("Bildinhämtningen finns inte i denna version");
    }
}

// A scanned page as a 24-bit picture of its own.
QImage ImageOfScan(const ScannedImage& scanned)
{
    // The view only points into scanned.pixels, so scanned has to outlive it. Passing bytesPerLine
    // lets rows carry padding. A grey scan needs no copy() of its own, since the conversion to
    // another format already allocates new pixels.
    const QImage view(reinterpret_cast<const uchar*>(scanned.pixels.constData()), scanned.width, scanned.height,
        scanned.bytesPerLine, scanned.color ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    // copy(): the view's bytes belong to the scan.
    return scanned.color ? view.copy() : view.convertToFormat(QImage::Format_RGB888);
}

// An empty hint falls back to the text. Callers that build the object name from a code or a tag
// pass an empty name and set it afterwards.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint = QString())
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint.isEmpty() ? text : hint);
    b->setAutoRaise(true);
    return b;
}

// The standard sliders: code, caption, minus tag, plus tag, label tag.
struct SliderRow {
    // The code is the suffix of the object names of a row: "LM" gives btMinusLM, btPlusLM, laLM
    // and pbLM.
    const char* code;
    const char* caption;
    // The tags are what stepStandard() hands to StepStandardValue(), so they have to agree with
    // that function and not with the row's position.
    int minusTag, plusTag;
    const char* minusHint;
    const char* plusHint;
};
// The row order has to match the field order in standardField(), because both are indexed by the
// same i. Swapping two rows here alone would make a slider change another row's value.
const SliderRow kSliders[6] = {
    { "LM", "Kontrast", 1, 3, "Mindre kontrast", "Mer kontrast" },
    { "DL", "Ljus", 4, 6, "Mindre ljus", "Mer ljus" },
    { "Sat", "Mättnad", 21, 22, "Mindre mättnad", "Mer mättnad" },
    { "CR", "Cyan - Röd", 11, 7, "Mer cyan", "Mer rött" },
    { "MG", "Magenta - Grön", 12, 8, "Mer magenta", "Mer grönt" },
    { "YB", "Gul - Blå", 10, 9, "Mer gult", "Mer blått" },
};

// Returns a pointer into v, so a caller can read or write the value of slider row index. The index
// is not checked and has to be 0 to 5.
int* standardField(StandardValues& v, int index)
{
    int* fields[6] = { &v.contrast, &v.brightness, &v.saturation, &v.cyanRed, &v.magentaGreen, &v.yellowBlue };
    return fields[index];
}

} // namespace

// One shared set of hooks, created at the first call. A hook may be empty, so the callers here
// test it before they call it.
CaptureSourceHooks& CaptureSources()
{
    static CaptureSourceHooks hooks;
    return hooks;
}

// Shared by the dialogs: the adjustment style and the review frame's position carry over from one
// dialog to the next. Code that changes a setting also sets changed.
CaptureDisplaySettings& CaptureDisplay()
{
    static CaptureDisplaySettings settings;
    return settings;
}

// --- the frame ------------------------------------------------------------------------

// The frame `pIm`: the picture behind it at the frame model's rectangle, its
// dotted outline, the marking rectangle and the review frame with its preview.
class CaptureView : public QWidget {
public:
    // Mouse tracking delivers move events without a pressed button too, which is why
    // mouseMoveEvent() has to test reviewDrag_ and dragging_ first.
    explicit CaptureView(TdlgCapture* dialog, QWidget* parent)
        : QWidget(parent)
        , dialog_(dialog)
    {
        setObjectName(QStringLiteral("pIm"));
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
    }

    // True while the mouse zooms and pans, false while it marks an area to cut. The Zoom and Klipp
    // buttons of the dialog set it.
    bool zoomMode = true;
    // In view pixels, not picture pixels. It keeps its value after markShown goes false, so
    // markShown decides whether it counts.
    QRect mark;
    bool markShown = false;

    // Dropping the scaled copy is needed because paintEvent() rescales only when the size differs.
    // New pixels at an unchanged size would otherwise never reach the screen.
    void pictureChanged() { scaled_ = QPixmap(); update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const CaptureFrame& f = dialog_->frame_;
        const QImage& picture = dialog_->displayed_;
        if (!picture.isNull()) {
            const QRect im = f.imageRect();
            // Scaling is the costly step, so its result is kept. Panning moves the rectangle but
            // leaves its size, and then only the drawing position changes, while a zoom changes
            // the size and forces a new copy.
            if (scaled_.size() != im.size())
                scaled_ = QPixmap::fromImage(picture.scaled(im.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            p.drawPixmap(im.topLeft(), scaled_);
            QPen outline(Qt::white, 1, Qt::DotLine);
            p.setPen(outline);
            // drawRect() with a one pixel pen covers one pixel more than the rectangle's width and
            // height, so it is reduced by one to keep the outline on the picture's last column and
            // row.
            p.drawRect(im.adjusted(0, 0, -1, -1));
        }
        if (dialog_->reviewShown_ && !dialog_->reviewPreview_.isNull()) {
            p.drawImage(dialog_->review_.topLeft(), dialog_->reviewPreview_);
            p.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
            p.drawRect(dialog_->review_.adjusted(0, 0, -1, -1));
            p.fillRect(corner().adjusted(1, 1, -1, -1), QColor(255, 212, 0, 160));
        }
        if (markShown) {
            // XOR with white inverts what lies underneath, so the marking stays visible on both
            // light and dark pictures.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(QPen(Qt::white, 1, Qt::DotLine));
            p.drawRect(mark.normalized().adjusted(0, 0, -1, -1));
        }
    }

    // Decides what the whole drag will do. A left press inside a visible review frame belongs to
    // that frame, and all other presses start a mark or a pan on the picture. An empty frame
    // ignores the mouse.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (dialog_->frame_.isEmpty())
            return;
        // The review frame, while it shows, is moved by itself and sized by its corner.
        const QPoint at = e->position().toPoint();
        if (dialog_->reviewShown_ && e->button() == Qt::LeftButton && dialog_->review_.contains(at)) {
            reviewDrag_ = corner().contains(at) ? ReviewDrag::Resize : ReviewDrag::Move;
            reviewGrab_ = at - dialog_->review_.topLeft();
            return;
        }
        down_ = e->position().toPoint();
        button_ = e->button();
        dragging_ = true;
        panned_ = false;
        // In zoom mode the right button draws a mark and the left one pans or zooms. In cut mode
        // every button draws a mark.
        markShown = (zoomMode && e->button() == Qt::RightButton) || !zoomMode;
        mark = QRect(down_, QSize(0, 0));
        // The cut buttons stay off during the drag and come back at release, so they cannot act on
        // a half-drawn mark.
        dialog_->spMarkCut->setEnabled(false);
        dialog_->spMarkCutNot->setEnabled(false);
        update();
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (reviewDrag_ != ReviewDrag::None) {
            dragReview(e->position().toPoint());
            return;
        }
        if (!dragging_)
            return;
        const QPoint at = e->position().toPoint();
        if (markShown) {
            // Building the rectangle from the smaller coordinates and absolute distances lets the
            // user drag in any direction. A press at (100, 80) dragged to (60, 50) gives a mark at
            // (60, 50) of 40 x 30.
            mark = QRect(QPoint(std::min(down_.x(), at.x()), std::min(down_.y(), at.y())),
                QSize(std::abs(at.x() - down_.x()), std::abs(at.y() - down_.y())));
        } else {
            if (zoomMode && !(e->modifiers() & Qt::ShiftModifier))
                setCursor(Qt::ClosedHandCursor);
            // Any movement without a mark counts as a pan, which keeps the release from being
            // taken for a click and zooming.
            panned_ = true;
            dialog_->frame_.panBy(at.x() - down_.x(), at.y() - down_.y());
            // The start point follows the pointer, so the next panBy() gets only the new distance.
            // With a fixed start, moving 5 and then 5 more pixels would pan 5 + 10 instead of 10.
            down_ = at;
            dialog_->geometryChanged();
        }
        update();
    }

    // Finishes what the press began. A review drag is stored through reviewMoved(), a click zooms,
    // a zoom mark is zoomed to, and a cut mark stays on screen until a cut button or the next
    // press takes it.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (reviewDrag_ != ReviewDrag::None) {
            reviewDrag_ = ReviewDrag::None;
            dialog_->reviewMoved(dialog_->review_);
            return;
        }
        if (!dragging_)
            return;
        dragging_ = false;
        const bool fine = e->modifiers() & Qt::ShiftModifier;
        if (zoomMode && !panned_ && !markShown)
            dialog_->zoomStep(button_ == Qt::RightButton ? 2 : 1, fine);
        if (zoomMode) {
            setCursor(Qt::CrossCursor);
            dialog_->btZoomUndo->setEnabled(true);
        }
        if (markShown) {
            if (!zoomMode) {
                dialog_->spMarkCut->setEnabled(true);
                dialog_->spMarkCutNot->setEnabled(true);
            } else if (mark.width() < 8 || mark.height() < 8) {
                markShown = false;
                dialog_->zoomStep(2, false);
            } else {
                dialog_->zoomToMarked(mark);
            }
        }
        dialog_->reviewStale_ = true;
        update();
    }

private:
    enum class ReviewDrag { None, Move, Resize };
    // Size of the grip in the lower right corner and also the lower limit in dragReview(), which
    // keeps the right and bottom edges at least this far from the left and top ones.
    static constexpr int kCorner = 14;

    // QRect::right() is the last pixel inside, so the + 1 makes the grip end exactly on it. With a
    // right edge at 199 the grip covers columns 185 to 199.
    QRect corner() const
    {
        const QRect& r = dialog_->review_;
        return QRect(r.right() - kCorner, r.bottom() - kCorner, kCorner + 1, kCorner + 1);
    }

    // Writes straight into the dialog's review_, so the frame follows the pointer. The preview
    // inside is not rendered anew here; reviewMoved() does that at release, together with storing
    // the position.
    void dragReview(QPoint at)
    {
        QRect& r = dialog_->review_;
        const QRect bounds = rect();
        if (reviewDrag_ == ReviewDrag::Move) {
            QPoint topLeft = at - reviewGrab_;
            // Keeps the frame wholly inside the view: in a view 300 wide, a frame 120 wide can
            // have its left edge at 0 to 180. The inner max() is needed for a frame wider than the
            // view, as std::clamp() requires its upper limit not to be below the lower one.
            topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, bounds.width() - r.width())));
            topLeft.setY(std::clamp(topLeft.y(), 0, std::max(0, bounds.height() - r.height())));
            r.moveTopLeft(topLeft);
        } else {
            r.setRight(std::clamp(at.x(), r.left() + kCorner, bounds.right()));
            r.setBottom(std::clamp(at.y(), r.top() + kCorner, bounds.bottom()));
        }
        update();
    }

    ReviewDrag reviewDrag_ = ReviewDrag::None;
    // Where inside the review frame it was grabbed. Subtracting it during a move keeps the frame
    // from jumping its corner to the pointer.
    QPoint reviewGrab_;
    TdlgCapture* dialog_;
    QPixmap scaled_;
    // The press position while a mark is drawn, but the last pointer position while panning.
    QPoint down_;
    Qt::MouseButton button_ = Qt::NoButton;
    bool dragging_ = false;
    bool panned_ = false;
};

// --- creation ---------------------------------------------------------------------------

namespace {

TdlgCapture::FileChooser& defaultChooser()
{
    static TdlgCapture::FileChooser chooser;
    return chooser;
}

} // namespace

// Each dialog copies the chooser in its constructor, so a change affects only dialogs created
// afterwards. An empty chooser brings back the built-in file dialogs.
void TdlgCapture::setDefaultFileChooser(FileChooser chooser)
{
    defaultChooser() = std::move(chooser);
}

// The window has to be built before the adjustment style is set, because that shows or hides
// panels which buildWindow() creates.
TdlgCapture::TdlgCapture(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgCapture"));
    setWindowTitle(QStringLiteral("Hämta bild"));
    chooser_ = defaultChooser() ? defaultChooser() : [](TdlgCapture* dialog, bool useOpenDialog, const QString& start) {
        if (useOpenDialog)
            return QFileDialog::getOpenFileName(dialog, QString(), start,
                QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                               "Bitmaps (*.bmp)"));
        return BrowseImageFolder(start, QStringLiteral("*.jpg;*.jpeg;*.bmp"), true, dialog);
    };
    scanOptions_ = [](TdlgCapture* dialog) { return RunScannerOptions(dialog, CaptureScanner()); };
    buildWindow();
    setAdjustControlsStyle(CaptureDisplay().adjustStyle);
    review_ = ReviewFrameRect(CaptureDisplay().previewFrame, frame_.frameSize());
}

// done() stops the source as well, so after a normal close stop() runs a second time here. A live
// source has to accept that.
TdlgCapture::~TdlgCapture()
{
    if (live_)
        live_->stop();
}

void TdlgCapture::buildWindow()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    pMain = new QWidget(this);
    pMain->setObjectName(QStringLiteral("pMain"));
    auto* mainLayout = new QGridLayout(pMain);
    mainLayout->setContentsMargins(8, 8, 8, 8);
    pImRam = new QFrame(pMain);
    pImRam->setObjectName(QStringLiteral("pImRam"));
    pImRam->setFrameShape(QFrame::Panel);
    pImRam->setFrameShadow(QFrame::Sunken);
    pImRam->setLineWidth(1);
    view_ = new CaptureView(this, pImRam);
    // One pixel in from the corner leaves room for the sunken border. layoutFrame() makes the
    // surrounding pImRam two pixels larger for the same reason.
    view_->move(1, 1);
    mainLayout->addWidget(pImRam, 0, 0, Qt::AlignCenter);
    pVideo = new QWidget(pMain);
    pVideo->setObjectName(QStringLiteral("pVideo"));
    pVideo->hide();
    pVideo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pVideo, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { videoMenu()->popup(pVideo->mapToGlobal(at)); });
    // The picture, pVideo and pDS share one grid cell and are swapped by showing and hiding. The
    // hidden state of pImRam also serves as the sign that live video is on.
    mainLayout->addWidget(pVideo, 0, 0, Qt::AlignCenter);
    pDS = new QWidget(pMain);
    pDS->setObjectName(QStringLiteral("pDS"));
    pDS->hide();
    mainLayout->addWidget(pDS, 0, 0, Qt::AlignCenter);
    top->addWidget(pMain, 1);
    pButtons = buildButtonColumn();
    top->addWidget(pButtons);
    outer->addLayout(top, 1);

    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* bottom = new QHBoxLayout(Panel4);
    bottom->setContentsMargins(0, 0, 0, 0);
    StatusBar1 = new QStatusBar(Panel4);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Zero means no minimum width; panels 0 and 2 stretch instead. updateCaptureStatus() writes
    // the original size, reduced size, zoom and colour count to panels 0 to 3.
    const int widths[5] = { 0, 190, 0, 150, 50 };
    for (int i = 0; i < 5; ++i) {
        statusPanels_[i] = new QLabel(StatusBar1);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (widths[i] > 0)
            statusPanels_[i]->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(statusPanels_[i], i == 0 || i == 2 ? 1 : 0);
    }
    bottom->addWidget(StatusBar1, 1);
    btOk = new QPushButton(QStringLiteral("OK"), Panel4);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Avbryt"), Panel4);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    bottom->addWidget(btOk);
    bottom->addWidget(btCancel);
    outer->addWidget(Panel4);
    // The dialog closes only when acceptImage() really produced a picture, so a failed accept
    // leaves it open.
    connect(btOk, &QPushButton::clicked, this, [this] {
        if (acceptImage())
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds the capture button and, below it, a separate tool panel. The tools sit in a widget of
// their own so that updateCaptureButtons() can hide them during live video while the capture
// button stays.
QWidget* TdlgCapture::buildButtonColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("pButtons"));
    column->setFixedWidth(kButtonColumnWidth * 2);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 2, 2, 2);
    spCap = toolButton(column, "spCap", QStringLiteral("Öppna fil"));
    spCap->setToolButtonStyle(Qt::ToolButtonTextOnly);
    spCap->setMinimumHeight(32);
    spCap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(spCap, &QToolButton::clicked, this, &TdlgCapture::captureCommand);
    layout->addWidget(spCap);

    toolPanel_ = new QWidget(column);
    toolPanel_->setObjectName(QStringLiteral("pTools"));
    auto* tools = new QVBoxLayout(toolPanel_);
    tools->setContentsMargins(0, 0, 0, 0);
    auto* zoomBar = new QHBoxLayout;
    btZoomMode = toolButton(toolPanel_, "btZoomMode", QStringLiteral("Zoom"),
        QStringLiteral("Zoom - vänster knapp för in, höger för ut, håll ner vänster och dra för att flytta"));
    btZoomMode->setCheckable(true);
    btZoomMode->setChecked(true);
    btZoomUndo = toolButton(toolPanel_, "btZoomUndo", QStringLiteral("1:1"), QStringLiteral("Återställ zoom"));
    btZoomUndo->setEnabled(false);
    btCutMode = toolButton(toolPanel_, "btCutMode", QStringLiteral("Klipp"), QStringLiteral("Markera område för att ta bort"));
    btCutMode->setCheckable(true);
    zoomBar->addWidget(btZoomMode);
    zoomBar->addWidget(btZoomUndo);
    zoomBar->addWidget(btCutMode);
    tools->addLayout(zoomBar);
    paCut = new QWidget(toolPanel_);
    paCut->setObjectName(QStringLiteral("paCut"));
    auto* cutBar = new QHBoxLayout(paCut);
    cutBar->setContentsMargins(0, 0, 0, 0);
    spMarkCut = toolButton(paCut, "spMarkCut", QStringLiteral("Ta bort"), QStringLiteral("Ta bort markerat"));
    spMarkUndo = toolButton(paCut, "spMarkUndo", QStringLiteral("Ångra"), QStringLiteral("Ångra ta bort"));
    spMarkCutNot = toolButton(paCut, "spMarkCutNot", QStringLiteral("Behåll"), QStringLiteral("Ta bort omarkerat"));
    for (QToolButton* b : { spMarkCut, spMarkUndo, spMarkCutNot }) {
        b->setEnabled(false);
        cutBar->addWidget(b);
    }
    paCut->hide();
    tools->addWidget(paCut);
    // A click on a checked button would uncheck it, so each of the two mode handlers sets both
    // buttons explicitly. That way exactly one mode is on after a click.
    connect(btZoomMode, &QToolButton::clicked, this, [this] {
        btZoomMode->setChecked(true);
        btCutMode->setChecked(false);
        view_->zoomMode = true;
        paCut->hide();
    });
    connect(btCutMode, &QToolButton::clicked, this, [this] {
        btCutMode->setChecked(true);
        btZoomMode->setChecked(false);
        view_->zoomMode = false;
        paCut->show();
    });
    connect(btZoomUndo, &QToolButton::clicked, this, &TdlgCapture::resetZoom);
    connect(spMarkCut, &QToolButton::clicked, this, [this] { cutMarked(false); });
    connect(spMarkCutNot, &QToolButton::clicked, this, [this] { cutMarked(true); });
    connect(spMarkUndo, &QToolButton::clicked, this, &TdlgCapture::undoCut);

    auto* zoomButtons = new QHBoxLayout;
    QToolButton* in = toolButton(toolPanel_, "spZoomIn", QStringLiteral("+"), QStringLiteral("Zooma in"));
    QToolButton* out = toolButton(toolPanel_, "spZoomOut", QStringLiteral("-"), QStringLiteral("Zooma ut"));
    zoomButtons->addWidget(in);
    zoomButtons->addWidget(out);
    tools->addLayout(zoomButtons);
    connect(in, &QToolButton::clicked, this, [this] { zoomStep(1, QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(out, &QToolButton::clicked, this, [this] { zoomStep(2, QApplication::keyboardModifiers() & Qt::ShiftModifier); });

    standardPanel_ = buildStandardPanel();
    tools->addWidget(standardPanel_);
    classicPanel_ = buildClassicPanel();
    tools->addWidget(classicPanel_);

    QToolButton* settings = toolButton(toolPanel_, "btSettings", QStringLiteral("Inställningar"));
    settings->setPopupMode(QToolButton::InstantPopup);
    pmButtons = new QMenu(settings);
    pmButtons->setObjectName(QStringLiteral("pmButtons"));
    QMenu* style = pmButtons->addMenu(QStringLiteral("Kontroller för justering"));
    const auto styleItem = [&](const QString& caption, int value) {
        QAction* a = style->addAction(caption);
        a->setCheckable(true);
        // The check mark is read from the shared settings each time the menu opens, since the
        // style can have been changed elsewhere in the meantime.
        connect(style, &QMenu::aboutToShow, a, [a, value] { a->setChecked(CaptureDisplay().adjustStyle == value); });
        connect(a, &QAction::triggered, this, [this, value] {
            CaptureDisplay().adjustStyle = value;
            CaptureDisplay().changed = true;
            setAdjustControlsStyle(value);
        });
    };
    styleItem(QStringLiteral("Klassisk"), 2);
    styleItem(QStringLiteral("Standard"), 0);
    QMenu* presets = pmButtons->addMenu(QStringLiteral("Granskaruta"));
    const std::pair<const char*, const char*> presetRows[] = { { "Hela bilden", "" },
        { "Halva bilden vänsterkant", "Left" }, { "Halva bilden högerkant", "Right" },
        { "Halva bilden överkant", "Top" }, { "Halva bilden nederkant", "Bottom" }, { "Halva bilden centrerad", "Center" } };
    for (const auto& [caption, half] : presetRows) {
        const QString h = QString::fromLatin1(half);
        connect(presets->addAction(QString::fromUtf8(caption)), &QAction::triggered, this, [this, h] { setReviewPreset(h); });
    }
    // The separate adjust dialogs, offered while Shift was held at the last key.
    QAction* separator = pmButtons->addSeparator();
    QAction* oldStyle = pmButtons->addAction(QStringLiteral("Justera som Hedenhös"));
    oldStyle->setObjectName(QStringLiteral("Justerasomhedenhs1"));
    connect(pmButtons, &QMenu::aboutToShow, this, [this, separator, oldStyle] {
        separator->setVisible(shift_);
        oldStyle->setVisible(shift_);
    });
    connect(oldStyle, &QAction::triggered, this, &TdlgCapture::adjustInDialog);
    showReview_ = pmButtons->addAction(QStringLiteral("Visa granskaruta"));
    showReview_->setCheckable(true);
    // Checking this item makes the review frame permanent. Without it the frame shows only while
    // Ctrl is held, a slider is dragged or the pointer is on a colour icon, and applyValues()
    // takes it away again.
    connect(showReview_, &QAction::toggled, this, [this](bool on) {
        reviewShown_ = on;
        if (on)
            renderReview(currentAdjustment());
        view_->update();
    });
    settings->setMenu(pmButtons);
    tools->addWidget(settings);
    tools->addStretch(1);
    layout->addWidget(toolPanel_, 1);
    return column;
}

QWidget* TdlgCapture::buildStandardPanel()
{
    auto* panel = new QWidget(toolPanel_);
    panel->setObjectName(QStringLiteral("pStandard"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    int row = 0;
    // Rotation: -90, the angle, +90 (Shift: 1 degree).
    QToolButton* left = toolButton(panel, "btRotLeft", QStringLiteral("⟲"), QStringLiteral("Rotera 90 grader vänster"));
    QToolButton* right = toolButton(panel, "btRotRight", QStringLiteral("⟳"), QStringLiteral("Rotera 90 grader höger"));
    laAng = new QLabel(QStringLiteral("0"), panel);
    laAng->setObjectName(QStringLiteral("laAng"));
    laAng->setAlignment(Qt::AlignCenter);
    laAng->setToolTip(QStringLiteral("Återställ"));
    grid->addWidget(new QLabel(QStringLiteral("Rotera"), panel), row++, 0, 1, 3);
    grid->addWidget(left, row, 0);
    grid->addWidget(laAng, row, 1);
    grid->addWidget(right, row++, 2);
    // setAngle() takes an absolute angle, so the step of 90, or 1 with Shift, is added to the
    // current one: at 90, a fine step left gives 89.
    const auto turn = [this](int sign) {
        const bool fine = QApplication::keyboardModifiers() & Qt::ShiftModifier;
        setAngle(angle_ + sign * (fine ? 1 : 90));
    };
    connect(left, &QToolButton::clicked, this, [turn] { turn(-1); });
    connect(right, &QToolButton::clicked, this, [turn] { turn(1); });
    // A QLabel has no clicked signal. The event filter catches the mouse release and resets the
    // value, as it does for the slider value labels below.
    laAng->installEventFilter(this);

    for (int i = 0; i < 6; ++i) {
        const SliderRow& r = kSliders[i];
        grid->addWidget(new QLabel(QString::fromUtf8(r.caption), panel), row++, 0, 1, 3);
        QToolButton* minus = toolButton(panel, "", QStringLiteral("-"), QString::fromUtf8(r.minusHint));
        minus->setObjectName(QStringLiteral("btMinus") + QString::fromLatin1(r.code));
        QToolButton* plus = toolButton(panel, "", QStringLiteral("+"), QString::fromUtf8(r.plusHint));
        plus->setObjectName(QStringLiteral("btPlus") + QString::fromLatin1(r.code));
        valueLabels_[i] = new QLabel(QStringLiteral("0"), panel);
        valueLabels_[i]->setObjectName(QStringLiteral("la") + QString::fromLatin1(r.code));
        valueLabels_[i]->setAlignment(Qt::AlignCenter);
        valueLabels_[i]->setToolTip(QStringLiteral("Återställ"));
        grid->addWidget(minus, row, 0);
        grid->addWidget(valueLabels_[i], row, 1);
        grid->addWidget(plus, row++, 2);
        sliders_[i] = new QSlider(Qt::Horizontal, panel);
        sliders_[i]->setObjectName(QStringLiteral("pb") + QString::fromLatin1(r.code));
        sliders_[i]->setRange(-50, 50);
        grid->addWidget(sliders_[i], row++, 0, 1, 3);
        const int minusTag = r.minusTag, plusTag = r.plusTag;
        connect(minus, &QToolButton::clicked, this,
            [this, minusTag] { stepStandard(minusTag, QApplication::keyboardModifiers() & Qt::ShiftModifier); });
        connect(plus, &QToolButton::clicked, this,
            [this, plusTag] { stepStandard(plusTag, QApplication::keyboardModifiers() & Qt::ShiftModifier); });
        // Dragging previews the review frame only; the release renders the picture.
        connect(sliders_[i], &QSlider::sliderMoved, this, [this, i](int v) {
            *standardField(standard_, i) = v;
            valueLabels_[i]->setText(QString::number(v));
            reviewShown_ = true;
            renderReview(standard_.adjustment());
            view_->update();
        });
        connect(sliders_[i], &QSlider::sliderReleased, this, [this, i] {
            *standardField(standard_, i) = sliders_[i]->value();
            setStandardValues(standard_);
        });
        valueLabels_[i]->installEventFilter(this);
    }
    auto* colourRow = new QHBoxLayout;
    QToolButton* grey = toolButton(panel, "btStdGrey", QStringLiteral("Grå"), QStringLiteral("Gråskala"));
    QToolButton* histo = toolButton(panel, "btStdHisto", QStringLiteral("Histo"), QStringLiteral("Histokontrast"));
    restoreColour_ = toolButton(panel, "btStdRestore", QStringLiteral("Färg"), QStringLiteral("Återställ färg"));
    restoreColour_->setEnabled(false);
    colourRow->addWidget(grey);
    colourRow->addWidget(histo);
    colourRow->addWidget(restoreColour_);
    grid->addLayout(colourRow, row++, 0, 1, 3);
    connect(grey, &QToolButton::clicked, this, &TdlgCapture::greyscale);
    connect(histo, &QToolButton::clicked, this, &TdlgCapture::histogramContrast);
    connect(restoreColour_, &QToolButton::clicked, this, &TdlgCapture::restoreColour);
    return panel;
}

QWidget* TdlgCapture::buildClassicPanel()
{
    auto* panel = new QWidget(toolPanel_);
    panel->setObjectName(QStringLiteral("pClassic"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each entry is tag, hint and colour. The order gives the layout, three to a row, so the
    // twelve icons fill rows 0 to 3 and the two button rows below are placed at 4 and 5.
    const std::tuple<int, const char*, QColor> icons[] = {
        { 1, "Mindre kontrast", QColor(140, 140, 140) }, { 0, "Återställ kontrast och ljus", QColor(200, 200, 200) },
        { 3, "Mer kontrast", QColor(20, 20, 20) }, { 4, "Mindre ljus", QColor(90, 90, 90) },
        { 13, "Nollställ färg", QColor(230, 230, 230) }, { 6, "Mer ljus", QColor(250, 250, 250) },
        { 11, "Mer cyan", QColor(0, 200, 200) }, { 7, "Mer rött", QColor(220, 0, 0) },
        { 12, "Mer magenta", QColor(200, 0, 200) }, { 8, "Mer grönt", QColor(0, 180, 0) },
        { 10, "Mer gult", QColor(230, 220, 0) }, { 9, "Mer blått", QColor(0, 0, 220) } };
    int i = 0;
    for (const auto& [tag, hint, colour] : icons) {
        auto* b = toolButton(panel, "", QString(), QString::fromUtf8(hint));
        b->setObjectName(QStringLiteral("imColour%1").arg(tag));
        QPixmap swatch(20, 20);
        swatch.fill(colour);
        b->setIcon(QIcon(swatch));
        // eventFilter() recognises the colour icons by this property. Without it, hovering an icon
        // would do nothing.
        b->setProperty("colourTag", tag);
        b->installEventFilter(this);
        const int t = tag;
        connect(b, &QToolButton::clicked, this, [this, t] { clickIcon(t); });
        grid->addWidget(b, i / 3, i % 3);
        ++i;
    }
    const std::pair<int, const char*> turns[] = { { -90, "Rotera 90 grader vänster" }, { -1, "Rotera 1 grad vänster" },
        { 1, "Rotera 1 grad höger" }, { 90, "Rotera 90 grader höger" }, { 0, "Nollställ rotering" } };
    int col = 0;
    auto* turnRow = new QHBoxLayout;
    for (const auto& [tag, hint] : turns) {
        auto* b = toolButton(panel, "", tag == 0 ? QStringLiteral("0") : QString::number(tag), QString::fromUtf8(hint));
        b->setObjectName(QStringLiteral("spRotate%1").arg(col++));
        const int t = tag;
        // The tag is a step added to the current angle, except 0, which sets the angle to zero.
        connect(b, &QToolButton::clicked, this, [this, t] { setAngle(t == 0 ? 0 : angle_ + t); });
        turnRow->addWidget(b);
    }
    grid->addLayout(turnRow, 4, 0, 1, 3);
    auto* colourRow = new QHBoxLayout;
    QToolButton* grey = toolButton(panel, "spGrey", QStringLiteral("Gråskala"));
    QToolButton* histo = toolButton(panel, "spHisto", QStringLiteral("Histokontrast"));
    QToolButton* restore = toolButton(panel, "spRestoreColour", QStringLiteral("Återställ färg"));
    colourRow->addWidget(grey);
    colourRow->addWidget(histo);
    colourRow->addWidget(restore);
    grid->addLayout(colourRow, 5, 0, 1, 3);
    connect(grey, &QToolButton::clicked, this, &TdlgCapture::greyscale);
    connect(histo, &QToolButton::clicked, this, &TdlgCapture::histogramContrast);
    connect(restore, &QToolButton::clicked, this, &TdlgCapture::restoreColour);
    return panel;
}

// --- the entries' steps -----------------------------------------------------------------

void TdlgCapture::setFrameSizeFor(int kind)
{
    // The live height is known only once the source runs, and is 0 without one. prepareCapture()
    // therefore calls this before the source is opened and again after it.
    const int liveHeight = live_ ? live_->previewSize().height() : 0;
    frame_.setFrameSize(CaptureFrame::FrameSizeFor(kind, method_, CaptureFrameMemory(), liveHeight, frame_.frameSize()));
    layoutFrame();
    // The camera's live picture shows the frame bright in a darkened picture.
    if (live_ && method_ == CaptureMethod::DirectShow)
        live_->setCaptureFrame(frame_.frameSize(), -1);
}

// Brings the widgets in line with the frame's size. review_ is computed again from the stored
// record, so the review frame keeps its relative place when the frame size changes.
void TdlgCapture::layoutFrame()
{
    const QSize f = frame_.frameSize();
    view_->setFixedSize(f);
    pImRam->setFixedSize(f + QSize(2, 2));
    review_ = ReviewFrameRect(CaptureDisplay().previewFrame, f);
    reviewStale_ = true;
}

// Fetches or starts the source before the window shows. A false result with an empty error means
// there is nothing more to tell the user, for example after a cancelled file dialog or a failure
// that was already reported. Files and plug-in pictures are loaded here, whereas a scan and the
// start of live video wait for openSource().
bool TdlgCapture::prepareCapture(const CaptureRequestArgs& args, QString* error)
{
    configuredAngle_ = args.angle;
    method_ = args.method;
    kind_ = args.kind;
    showUI_ = args.showUI;
    useOpenDialog_ = args.useOpenDialog;
    sourceName_ = args.sourceName;
    dsFormat_ = args.dsFormat;
    fileName_ = args.fileName;
    frame_.setKeepMode(args.keepMode, args.splitVertical);
    extraCaption_ = args.sourceName;
    if (method_ == CaptureMethod::DirectShow && !args.dsFormat.isEmpty())
        extraCaption_ += QStringLiteral(", Format: ") + args.dsFormat;
    QString proportionError;
    // An unreadable proportion is only reported, and the capture goes on with what the frame
    // memory holds.
    if (!ReadProportion(args.proportion, kind_, &CaptureFrameMemory(), &proportionError))
        InfoBox(proportionError);
    const bool keptRun = args.keepMode == 100;
    if (keptRun) {
        // The second half of one capture: the method's source is not asked again.
        setFrameSizeFor(kind_);
        if (!frame_.showKept()) {
            if (error)
                *error = QString();
            return false;
        }
        pictureShown();
    } else {
        // The frame needs a size before a picture is placed in it, as showCaptured() fits the
        // picture to the frame.
        setFrameSizeFor(kind_);
        if (method_ == CaptureMethod::File) {
            if (!openPictureFile())
                return false;
        } else if (method_ == CaptureMethod::Video || method_ == CaptureMethod::DirectShow) {
            if (!CaptureSources().live) {
                if (error)
                    *error = notInThisVersion(method_);
                return false;
            }
            // The hook only creates the source, and it may return null. openSource() starts it
            // later, when the panel it draws into is chosen.
            live_ = CaptureSources().live(method_, sourceName_, dsFormat_);
            if (!live_) {
                if (error)
                    *error = notInThisVersion(method_);
                return false;
            }
        } else if (method_ == CaptureMethod::Canon || method_ == CaptureMethod::CanonPr
            || method_ == CaptureMethod::CanonEos || method_ == CaptureMethod::SignaturePad) {
            if (!fetchPluginPicture(error))
                return false;
        } else if (method_ != CaptureMethod::Scanner) {
            if (error)
                *error = notInThisVersion(method_);
            return false;
        }
        if (!openSource(error))
            return false;
        setFrameSizeFor(kind_);
    }
    // Read after openSource(), since the video size belongs to a started camera. A 1280 x 720
    // video adds " (1280 x 720)" to the caption.
    if (method_ == CaptureMethod::DirectShow && live_) {
        const QSize v = live_->videoSize();
        extraCaption_ += QStringLiteral(" (%1 x %2)").arg(v.width()).arg(v.height());
    }
    QString caption = args.caption.isEmpty() ? windowTitle() : args.caption;
    if (!extraCaption_.isEmpty())
        caption += QStringLiteral(" - ") + extraCaption_;
    setWindowTitle(caption);
    return true;
}

// Opens the dialog on an existing picture. It runs as the file method, with adjustMode_ blocking
// the file chooser, so the same tools and accept path apply.
bool TdlgCapture::prepareAdjust(int kind, const QImage& picture, double printWidthMm, const QString& caption,
    const QString& options, QString* error)
{
    adjustMode_ = true;
    printWidthMm_ = printWidthMm;
    method_ = CaptureMethod::File;
    kind_ = kind;
    frame_.setKeepMode(0, false);
    // This memory is shared with the captures, so the target size of an earlier one is cleared
    // first. Otherwise it would decide the size of the adjusted picture.
    FrameMemory& memory = CaptureFrameMemory();
    memory.targetWidth = memory.targetHeight = 0;
    const QString proportion = GetRecordValue(QStringLiteral("Proportion"), options);
    if (!proportion.isEmpty()) {
        QString why;
        if (!ReadProportion(proportion, kind, &memory, &why))
            InfoBox(why);
    }
    setFrameSizeFor(kind);
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("Det finns ingen bild att justera.");
        return false;
    }
    adjustSource_ = To24Bit(picture);
    showCaptured(adjustSource_, true);
    if (!openSource(error))
        return false;
    setWindowTitle(caption.isEmpty() ? Translate(QStringLiteral("Adjust image"), QStringLiteral("Justera bild")) : caption);
    // The order has to match the field list in setClassicText(), because the index i selects the
    // field there.
    const char* keys[5] = { "Contrast", "Brightness", "Red", "Green", "Blue" };
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        if (RecordHasKey(QString::fromLatin1(keys[i]), options)) {
            setClassicText(i, GetRecordValue(QString::fromLatin1(keys[i]), options));
            any = true;
        }
    }
    if (any) {
        // The record's values went into classic_. Without this switch currentAdjustment() would go
        // on reading standard_ and they would have no effect.
        valuesFromStandard_ = false;
        applyValues();
    }
    // The ratios served this frame only.
    memory.photoRatio = memory.signatureRatio = 0;
    return true;
}

// Puts the right panel on screen. With a live source it starts the video and hides the picture;
// otherwise it shows the picture, scanning it first for the scanner method. A kept second half
// skips the scan, as its picture is already in the frame.
bool TdlgCapture::openSource(QString* error)
{
    if (live_) {
        QWidget* panel = method_ == CaptureMethod::DirectShow ? pDS : pVideo;
        resize(800, 600);
        QString why;
        if (!live_->start(panel, &why)) {
            // The dialog still opens; the live source said what went wrong.
            if (!why.isEmpty())
                InfoBox(why);
        }
        // Asked after start(), also when that failed. An empty size falls back to 640 x 480, so
        // the panel becomes 642 x 482 with the border.
        const QSize shown = live_->previewSize();
        panel->setFixedSize((shown.isEmpty() ? QSize(640, 480) : shown) + QSize(2, 2));
        panel->show();
        pImRam->hide();
    } else {
        pVideo->hide();
        pDS->hide();
        pImRam->show();
        if (method_ == CaptureMethod::Scanner && !adjustMode_ && frame_.keepMode() != 100 && !scanIntoDialog()) {
            if (error)
                error->clear();
            // scanIntoDialog() has already shown its own messages, so the error is emptied to keep
            // the caller from showing another.
            return false;
        }
        countImageColours();
        updateCaptureStatus(8);
    }
    updateCaptureButtons();
    return true;
}

// The reply carries either a picture or a file name. A picture is shown as it is, without the
// configured rotation; a file goes through loadPictureFile() and is turned. If neither is usable
// the call ends quietly, with an empty error.
bool TdlgCapture::fetchPluginPicture(QString* error)
{
    if (!CaptureSources().plugin) {
        if (error)
            *error = notInThisVersion(method_);
        return false;
    }
    PluginPicture reply;
    if (!CaptureSources().plugin(method_, &reply, error))
        return false;
    if (!reply.picture.isNull()) {
        showCaptured(reply.picture, true);
        return true;
    }
    if (!QFileInfo(reply.fileName).isFile()) {
        if (error)
            error->clear();
        return false;
    }
    // An angle reported by the camera is combined with the configured one; without a report the
    // configured angle stands alone.
    const int rotation
        = reply.hasAngle ? NormaliseCameraRotation(reply.cameraAngle, configuredAngle_) : configuredAngle_;
    return loadPictureFile(reply.fileName, rotation);
}

// The last chosen file is remembered even if it cannot be read, so the next choice starts from it.
// Cancelling leaves both the name and the picture as they were.
bool TdlgCapture::openPictureFile()
{
    const QString file = chooser_(this, useOpenDialog_, fileName_);
    if (file.isEmpty())
        return false;
    fileName_ = file;
    return loadPictureFile(file, configuredAngle_);
}

bool TdlgCapture::loadPictureFile(const QString& fileName, int angle)
{
    QImage picture;
    QString error;
    // The second reader is tried only when the first one fails. If both fail, the message is shown
    // here, and callers need only the false result.
    if (!LoadPictureAsBitmap(fileName, &picture, &error) && !LoadPictureWithAnyReader(fileName, &picture, &error)) {
        InfoBox(QStringLiteral("Bilden \"%1\" kunde inte läsas: %2").arg(fileName, error));
        return false;
    }
    if (angle != 0)
        RotateGraphic(angle, &picture);
    showCaptured(picture, true);
    return true;
}

// Runs one complete scan: select the source, open it, let the user set options, acquire, unload.
// The exits after a failed open, cancelled options or the scan itself unload the scanner. False
// leaves the earlier picture in the frame.
bool TdlgCapture::scanIntoDialog()
{
    ScannerConnection& scanner = CaptureScanner();
    QString why;
    if (!sourceName_.isEmpty())
        scanner.selectSource(sourceName_, &why);
    if (scanner.level() < 3 && !scanner.openSource(QString(), &why)) {
        InfoBox(QStringLiteral("Misslyckades att öppna twainhanteraren.") + (why.isEmpty() ? QString() : u' ' + why));
        scanner.unload();
        return false;
    }
    if (showUI_ && scanOptions_ && !scanOptions_(this)) {
        scanner.unload();
        return false;
    }
    // The scan runs on a worker thread; the status window's cancel ends it.
    ScannedImage scanned;
    bool ok = false;
    QString scanError;
    QEventLoop wait;
    // The lambda writes to local variables of this function, so nothing may return before
    // worker->wait(). Only after that are ok, scanned and scanError read.
    QThread* worker = QThread::create([&] { ok = scanner.acquire(&scanned, &scanError); });
    // finished is emitted from the worker and queued to this thread. A scan that ends before
    // wait.exec() begins therefore still ends the loop.
    connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    ShowStatusWithCancel(QStringLiteral("Skannar..."));
    QTimer poll;
    // The status window is asked through a function and sends no signal here, hence the timer.
    // cancel() is called from this thread while acquire() runs on the worker, so the connection
    // has to allow that.
    connect(&poll, &QTimer::timeout, this, [&scanner] {
        if (StatusCancelled())
            scanner.cancel();
    });
    poll.start(50);
    worker->start();
    // User input is held back so that the dialog cannot be used or closed under the running scan,
    // while timers and the worker's queued signal still get through.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    poll.stop();
    CloseStatus();
    // Read before the scanner is unloaded, and used to tell a scan the user ended, which stays
    // silent, from a failure that gets a message.
    const bool cancelled = scanner.wasCancelled();
    scanner.unload();
    if (!ok) {
        if (!cancelled)
            InfoBox(QStringLiteral("Misslyckades att hämta bild. (fel ") + scanError + QStringLiteral(")"));
        return false;
    }
    QImage picture = ImageOfScan(scanned);
    if (configuredAngle_ != 0)
        RotateGraphic(configuredAngle_, &picture);
    showCaptured(picture, true);
    return true;
}

// A null picture is ignored, so a failed source never empties the frame.
void TdlgCapture::showCaptured(const QImage& picture, bool fit)
{
    if (picture.isNull())
        return;
    frame_.showCaptured(picture, fit);
    pictureShown();
}

// Resets what belonged to the previous picture: the shown angle and the colour backup, which would
// otherwise bring back the old picture. The colour values are kept and applied to the new one.
void TdlgCapture::pictureShown()
{
    angle_ = 0;
    laAng->setText(QStringLiteral("0"));
    colourBackup_.reset();
    restoreColour_->setEnabled(false);
    applyValues();
    updateCaptureStatus(8);
}

// --- commands ---------------------------------------------------------------------------

void TdlgCapture::captureCommand()
{
    switch (method_) {
    case CaptureMethod::Video:
    case CaptureMethod::DirectShow:
        if (liveShowing())
            freezeLive();
        else
            startLive();
        break;
    case CaptureMethod::Scanner:
        if (scanIntoDialog()) {
            countImageColours();
            updateCaptureStatus(8);
        }
        break;
    case CaptureMethod::File:
        // In adjust mode the picture comes from the caller, so no other file may replace it.
        if (!adjustMode_)
            openPictureFile();
        updateCaptureStatus(8);
        break;
    case CaptureMethod::Canon:
    case CaptureMethod::CanonPr:
    case CaptureMethod::CanonEos: {
        QString error;
        // An empty error means the fetch ended without anything to report, so no message box
        // appears.
        if (!fetchPluginPicture(&error) && !error.isEmpty())
            InfoBox(error);
        updateCaptureStatus(8);
        break;
    }
    default:
        break;
    }
    updateCaptureButtons();
}

bool TdlgCapture::liveShowing() const
{
    // isHidden() tells whether the panel was hidden explicitly. isVisible() would be false for
    // every panel until the dialog itself shows, and this state is needed before that.
    return live_ && pImRam->isHidden();
}

QWidget* TdlgCapture::pictureView() const
{
    return view_;
}

// Requires a live source, which captureCommand() ensures by testing liveShowing(). If the camera
// gives no frame, the video simply stays on. The source is not stopped, only covered by the
// picture.
void TdlgCapture::freezeLive()
{
    const QImage picture = live_->grabFrame();
    if (picture.isNull())
        return;
    // A frozen frame is placed as it came, not fitted.
    frame_.showCaptured(picture, false);
    applyValues();
    pVideo->hide();
    pDS->hide();
    pImRam->show();
    countImageColours();
    updateCaptureStatus(8);
}

// Only swaps the panels back, as freezing left the source running. Code 9 clears the status
// panels, which described the frozen picture.
void TdlgCapture::startLive()
{
    (method_ == CaptureMethod::DirectShow ? pDS : pVideo)->show();
    pImRam->hide();
    updateCaptureStatus(9);
}

// Derives the buttons from the current state, so it has to run after the panels are swapped or the
// picture changes. OK is available only for a shown, non-empty picture, never during live video.
void TdlgCapture::updateCaptureButtons()
{
    btOk->setEnabled(!pImRam->isHidden() && !frame_.isEmpty());
    const bool live = live_ && pImRam->isHidden();
    toolPanel_->setVisible(!live);
    if (live) {
        spCap->setText(Translate(QStringLiteral("Freeze"), QStringLiteral("Frys")));
        return;
    }
    switch (method_) {
    case CaptureMethod::Video:
    case CaptureMethod::DirectShow:
        spCap->setText(Translate(QStringLiteral("Video"), QStringLiteral("Video")));
        break;
    case CaptureMethod::Scanner:
        spCap->setText(Translate(QStringLiteral("Scan"), QStringLiteral("Scan")));
        break;
    case CaptureMethod::File:
        spCap->setText(Translate(QStringLiteral("Open file"), QStringLiteral("Öppna fil")));
        break;
    case CaptureMethod::Canon:
    case CaptureMethod::CanonPr:
    case CaptureMethod::CanonEos:
        spCap->setText(QStringLiteral("Canon"));
        break;
    case CaptureMethod::SignaturePad:
        spCap->setText(QStringLiteral("ePad"));
        break;
    default:
        break;
    }
    // An adjusted picture has no source to ask again, and captureCommand() has no step for the
    // signature pad, so the button is disabled for both.
    spCap->setEnabled(!(adjustMode_ || method_ == CaptureMethod::SignaturePad));
}

void TdlgCapture::updateCaptureStatus(int what)
{
    // Codes 0 to 3 refresh the panel of that number, 8 refreshes all four and 9 clears every
    // panel. With an empty frame the codes other than 9 change nothing.
    if (what == 9) {
        for (QLabel* panel : statusPanels_)
            panel->clear();
        return;
    }
    if (frame_.isEmpty())
        return;
    if (what == 3 || what == 8)
        statusPanels_[3]->setText(colourCount_ == 0 ? QString()
                                                    : Translate(QStringLiteral("Colors"), QStringLiteral("Färger"))
                                                        + QStringLiteral(": ") + QString::number(colourCount_));
    if (what == 0 || what == 8)
        statusPanels_[0]->setText(frame_.originalSizeText());
    if (what == 1 || what == 8)
        statusPanels_[1]->setText(frame_.reducedSizeText(printWidthMm_));
    if (what == 2 || what == 8)
        statusPanels_[2]->setText(frame_.zoomText());
}

QString TdlgCapture::statusText(int panel) const
{
    return panel >= 0 && panel < 5 ? statusPanels_[panel]->text() : QString();
}

// Counts the displayed pixels, so it belongs after applyValues(). A count that takes 350 ms is
// thrown away and no other is tried in this dialog. The count of 0 then leaves the panel empty.
void TdlgCapture::countImageColours()
{
    if (!colourCountGivenUp_ && !displayed_.isNull()) {
        QElapsedTimer watch;
        watch.start();
        colourCount_ = CountColors24(displayed_);
        if (watch.elapsed() > kColourCountLimitMs) {
            colourCount_ = 0;
            colourCountGivenUp_ = true;
        }
    }
    updateCaptureStatus(3);
}

// For changes of zoom, pan or angle. The review frame now lies over other pixels, so its source is
// marked stale; displayed_ is not computed again here.
void TdlgCapture::geometryChanged()
{
    reviewStale_ = true;
    updateCaptureStatus(1);
    updateCaptureStatus(2);
    view_->update();
}

// Direction 1 zooms in and 2 zooms out. Shift, passed in or still held on the keyboard, makes the
// step fine.
void TdlgCapture::zoomStep(int direction, bool fine)
{
    const QSize before = frame_.working().size();
    // The frame may add a margin, which replaces the working picture by a larger one. Comparing
    // the sizes spares the colour calculation for an ordinary step but runs it when displayed_
    // would no longer match.
    frame_.zoomStep(direction, fine || shift_);
    if (frame_.working().size() != before)
        applyValues(); // a margin was added
    view_->pictureChanged();
    updateCaptureButtons();
    geometryChanged();
}

void TdlgCapture::zoomToMarked(const QRect& mark)
{
    view_->markShown = false;
    const QSize before = frame_.working().size();
    frame_.zoomToMarked(mark);
    if (frame_.working().size() != before)
        applyValues();
    view_->pictureChanged();
    geometryChanged();
}

void TdlgCapture::resetZoom()
{
    if (adjustMode_ && adjustSource_.width() < frame_.working().width()) {
        // The margins of zooming out go again.
        frame_.showCaptured(adjustSource_, true);
        applyValues();
    }
    frame_.resetZoom();
    btZoomUndo->setEnabled(false);
    view_->pictureChanged();
    geometryChanged();
}

// Sets the marking from code, with the same effect as drawing it in cut mode. A null rectangle
// removes it and disables the cut buttons.
void TdlgCapture::setMark(const QRect& mark)
{
    view_->mark = mark;
    view_->markShown = !mark.isNull();
    spMarkCut->setEnabled(view_->markShown);
    spMarkCutNot->setEnabled(view_->markShown);
    view_->update();
}

// With inverse set, everything outside the mark goes instead of the inside. The undo button is
// enabled only if the frame reports that something was cut.
void TdlgCapture::cutMarked(bool inverse)
{
    if (!view_->markShown)
        return;
    if (frame_.cut(view_->mark, inverse))
        spMarkUndo->setEnabled(true);
    view_->markShown = false;
    spMarkCut->setEnabled(false);
    spMarkCutNot->setEnabled(false);
    applyValues();
    reviewStale_ = true;
}

void TdlgCapture::undoCut()
{
    if (frame_.undoCut())
        applyValues();
    spMarkUndo->setEnabled(false);
    reviewStale_ = true;
}

// Takes the whole angle from the upright picture, not a step. The normalised value is stored and
// shown, so later steps are added to the normalised angle.
void TdlgCapture::setAngle(int angle)
{
    if (frame_.isEmpty())
        return;
    bool rewritten = false;
    angle = NormaliseRotationField(angle, &rewritten);
    angle_ = angle;
    laAng->setText(QString::number(angle));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    frame_.rotateTo(angle);
    applyValues();
    QApplication::restoreOverrideCursor();
    geometryChanged();
}

// Two sets of colour values exist, one for each panel, and only the one used last counts. They are
// never added together.
Adjustment TdlgCapture::currentAdjustment() const
{
    return valuesFromStandard_ ? standard_.adjustment() : classic_.adjustment();
}

// Always starts from the working picture and never from displayed_, so repeated changes do not
// pile up and setting the values back to zero gives the original colours. Every change of the
// working picture has to be followed by this call.
void TdlgCapture::applyValues()
{
    const Adjustment a = currentAdjustment();
    // With all six values at zero the pixel pass is skipped and the working picture is shown
    // directly.
    const bool none = a.contrast == 0 && a.brightness == 0 && a.red == 0 && a.green == 0 && a.blue == 0 && a.saturation == 0;
    displayed_ = none ? frame_.working() : AdjustPixels(frame_.working(), a);
    reviewStale_ = true;
    // A review frame shown only for a preview disappears now that the whole picture carries the
    // values.
    if (reviewShown_ && !showReview_->isChecked())
        reviewShown_ = false;
    view_->pictureChanged();
}

void TdlgCapture::refreshReviewSource()
{
    // The unadjusted screen pixels under the review frame.
    QImage screen(frame_.frameSize(), QImage::Format_RGB888);
    // White stands in where the picture does not cover the frame.
    screen.fill(Qt::white);
    if (!frame_.isEmpty()) {
        QPainter p(&screen);
        p.drawImage(frame_.imageRect(), frame_.working());
    }
    // Both the drawn picture and review_ are in the frame's screen pixels, so the cut needs no
    // conversion. Keeping this small unadjusted piece makes each slider movement cheap.
    reviewSource_ = screen.copy(review_);
    reviewStale_ = false;
}

// The source piece is fetched again only when marked stale. Code that moves the picture, changes
// its pixels or moves the review frame must therefore set reviewStale_, or the preview shows old
// content.
void TdlgCapture::renderReview(const Adjustment& adjustment)
{
    if (reviewStale_ || reviewSource_.isNull())
        refreshReviewSource();
    reviewPreview_ = AdjustPixels(reviewSource_, adjustment);
}

void TdlgCapture::stepStandard(int tag, bool fine)
{
    // One step is 10, or 1 with Shift. If StepStandardValue() returns false, nothing is rendered.
    if (StepStandardValue(tag, fine || shift_ ? 1 : 10, &standard_))
        setStandardValues(standard_);
}

// The one way in for finished standard values: it updates labels and sliders, makes this set the
// active one and renders the picture. A value beyond the slider's range, such as 60, stays in the
// label while the slider stops at 50.
void TdlgCapture::setStandardValues(const StandardValues& values)
{
    standard_ = values;
    for (int i = 0; i < 6; ++i) {
        const int v = *standardField(standard_, i);
        valueLabels_[i]->setText(QString::number(v));
        const QSignalBlocker block(sliders_[i]);
        sliders_[i]->setValue(std::clamp(v, -50, 50));
    }
    valuesFromStandard_ = true;
    reviewShown_ = false;
    applyValues();
    countImageColours();
}

// Text that is not a number is reported and counts as 0. The result is limited before it is
// stored, and a field outside 0 to 4 is ignored. Nothing is rendered until applyValues().
void TdlgCapture::setClassicText(int field, const QString& text)
{
    int value = 0;
    if (!ValueFieldNumber(text, &value)) {
        InfoBox(QStringLiteral("You can only use numerals here"));
        value = 0;
    }
    int* fields[5] = { &classic_.contrast, &classic_.brightness, &classic_.red, &classic_.green, &classic_.blue };
    if (field >= 0 && field < 5)
        *fields[field] = LimitValueField(value);
}

// Entering and leaving pass opposite steps, 6 and 3 against -6 and -3, on the same classic_, so
// the calls have to come in pairs. Only the review frame shows the step; the picture waits for the
// click.
void TdlgCapture::hoverIcon(int tag, bool entering)
{
    if (!IsClassicIconTag(tag))
        return;
    const Adjustment rendered = StepClassicValues(tag, entering ? 6 : -6, entering ? 3 : -3, &classic_);
    if (entering) {
        renderReview(rendered);
        reviewShown_ = true;
    } else {
        reviewShown_ = showReview_->isChecked();
        if (reviewShown_)
            renderReview(classic_.adjustment());
    }
    view_->update();
}

// The pointer is still on the icon after the click, so it is entered anew. That brings back the
// preview which applyValues() hid and gives the coming leave event an entry to match.
void TdlgCapture::clickIcon(int tag)
{
    ResetClassicValues(tag, &classic_);
    valuesFromStandard_ = false;
    applyValues();
    countImageColours();
    hoverIcon(tag, true);
}

void TdlgCapture::greyscale()
{
    if (frame_.isEmpty())
        return;
    // The backup is taken only if none exists. Grey followed by histogram contrast therefore still
    // restores the picture from before both.
    if (!colourBackup_)
        colourBackup_ = frame_.working();
    frame_.setWorking(GrayScaleGraphic(frame_.working()));
    restoreColour_->setEnabled(true);
    applyValues();
    countImageColours();
}

void TdlgCapture::histogramContrast()
{
    if (frame_.isEmpty())
        return;
    if (!colourBackup_)
        colourBackup_ = frame_.working();
    frame_.setWorking(HistogramContrast(frame_.working()));
    restoreColour_->setEnabled(true);
    applyValues();
    countImageColours();
}

// Dropping the backup lets the next grey or histogram step save the picture as it is then.
void TdlgCapture::restoreColour()
{
    if (!colourBackup_)
        return;
    frame_.setWorking(*colourBackup_);
    colourBackup_.reset();
    restoreColour_->setEnabled(false);
    applyValues();
    countImageColours();
}

void TdlgCapture::adjustInDialog()
{
    if (frame_.isEmpty())
        return;
    // Photos get the full dialog and other kinds the compact one. The frame can reach beyond the
    // picture, so the region passed on is limited to the picture's own area.
    const std::optional<AdjustResult> result = RunAdjustDialog(this,
        kind_ == ImageKind::Photo ? AdjustDialog::Kind::Full : AdjustDialog::Kind::Compact, frame_.working(),
        frame_.framedRegion() & frame_.working().rect());
    if (!result)
        return;
    // The result becomes the new base for rotation. It already contains the turn made so far, so
    // the angle starts again at 0.
    frame_.setBase(ApplyAdjustResult(*result, frame_.working()));
    angle_ = 0;
    laAng->setText(QStringLiteral("0"));
    applyValues();
    countImageColours();
}

// Limits the frame to the visible area and stores its place as a record relative to the frame
// size, which layoutFrame() reads back for other sizes.
void TdlgCapture::reviewMoved(const QRect& rect)
{
    review_ = rect & QRect(QPoint(0, 0), frame_.frameSize());
    CaptureDisplay().previewFrame = ReviewFrameRecord(review_, frame_.frameSize());
    CaptureDisplay().changed = true;
    reviewStale_ = true;
    renderReview(currentAdjustment());
    view_->update();
}

void TdlgCapture::setReviewPreset(const QString& half)
{
    CaptureDisplay().previewFrame = ReviewFramePreset(half);
    CaptureDisplay().changed = true;
    review_ = ReviewFrameRect(CaptureDisplay().previewFrame, frame_.frameSize());
    reviewStale_ = true;
    if (reviewShown_)
        renderReview(currentAdjustment());
    view_->update();
}

// Only 2 shows the classic panel, and every other value gives the standard one. Switching panels
// does not change which set of colour values is in force.
void TdlgCapture::setAdjustControlsStyle(int style)
{
    standardPanel_->setVisible(style != 2);
    classicPanel_->setVisible(style == 2);
}

bool TdlgCapture::acceptImage()
{
    if (frame_.isEmpty() || pImRam->isHidden())
        return false;
    const FrameMemory& memory = CaptureFrameMemory();
    // The colour values apply to what is stored.
    CaptureFrame cut = frame_;
    // The frame's geometry refers to a working picture of this size, so displayed_ may replace it
    // only when the sizes agree.
    cut.setWorking(displayed_.size() == frame_.working().size() ? displayed_ : frame_.working());
    accepted_ = cut.accept(memory.targetWidth, memory.targetHeight);
    frame_.dropCutUndo();
    return !accepted_.isNull();
}

// The menu object is created once, but its contents are rebuilt at each call, so the driver list
// and the check marks are current.
QMenu* TdlgCapture::videoMenu()
{
    if (!PopupMenu1) {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    }
    PopupMenu1->clear();
    // clear() leaves the sub-menus behind as children: the old ones go.
    delete Driver1;
    delete connectAs_;
    // The driver's own dialogs do not exist for a camera here.
    const std::pair<int, const char*> dialogs[] = { { 1, "Source..." }, { 2, "Display..." }, { 3, "Format..." } };
    for (const auto& [tag, caption] : dialogs) {
        QAction* a = PopupMenu1->addAction(QString::fromLatin1(caption), this, [] { InfoBox(QStringLiteral("fel")); });
        a->setData(tag);
    }
    PopupMenu1->addSeparator();
    QMenu* drivers = PopupMenu1->addMenu(QStringLiteral("Driver"));
    drivers->setObjectName(QStringLiteral("Driver1"));
    Driver1 = drivers;
    const QStringList names = CaptureSources().videoDriverNames ? CaptureSources().videoDriverNames() : QStringList();
    for (int i = 0; i < names.size() && i < 10; ++i) {
        QAction* a = drivers->addAction(names[i], this, [this, i] { selectVideoDriver(i); });
        a->setData(i);
        a->setCheckable(true);
        // A driver chosen in this dialog wins. Failing that, the configured name is matched
        // without regard to case, and without a name the first entry is marked.
        a->setChecked(driverIndex_ >= 0 ? i == driverIndex_
                                        : sourceName_.isEmpty() ? i == 0
                                                                : names[i].compare(sourceName_, Qt::CaseInsensitive) == 0);
    }
    QMenu* connectAs = PopupMenu1->addMenu(QStringLiteral("Connect as"));
    connectAs_ = connectAs;
    // A camera shows its video as a preview; it cannot overlay.
    QAction* overlay = connectAs->addAction(QStringLiteral("Overlay"));
    overlay->setCheckable(true);
    overlay->setEnabled(false);
    QAction* preview = connectAs->addAction(QStringLiteral("Preview"));
    preview->setCheckable(true);
    preview->setChecked(true);
    return PopupMenu1;
}

bool TdlgCapture::selectVideoDriver(int index)
{
    const QStringList names = CaptureSources().videoDriverNames ? CaptureSources().videoDriverNames() : QStringList();
    if (index < 0 || index >= names.size() || !CaptureSources().live)
        return false;
    // The old source is stopped and released before the new one is requested, so two never run at
    // once. If the new one cannot be created, the dialog is left without a live source.
    if (live_)
        live_->stop();
    live_.reset();
    live_ = CaptureSources().live(method_, names[index], QString());
    if (!live_)
        return false;
    driverIndex_ = index;
    sourceName_ = names[index];
    QString why;
    const bool started = live_->start(pVideo, &why);
    if (!started && !why.isEmpty())
        InfoBox(why);
    const QSize shown = live_->previewSize();
    pVideo->setFixedSize((shown.isEmpty() ? QSize(640, 480) : shown) + QSize(2, 2));
    pVideo->show();
    pImRam->hide();
    updateCaptureStatus(9);
    updateCaptureButtons();
    return started;
}

// Hiding the button column also changes the keyboard: keyPressEvent() then lets Return freeze and
// accept in one go.
void TdlgCapture::hideControls()
{
    pButtons->hide();
    Panel4->hide();
}

// Stops the camera as soon as the dialog closes by OK or cancel. Waiting for the destructor could
// leave it running, since a dialog may be kept after closing.
void TdlgCapture::done(int result)
{
    if (live_)
        live_->stop();
    QDialog::done(result);
}

void TdlgCapture::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (live_ && pImRam->isHidden())
        QTimer::singleShot(100, this, [this] { (method_ == CaptureMethod::DirectShow ? pDS : pVideo)->show(); });
    updateCaptureButtons();
}

void TdlgCapture::keyPressEvent(QKeyEvent* event)
{
    // True only while Shift is the sole modifier, so Ctrl+Shift does not count. zoomStep(),
    // stepStandard() and the settings menu read it.
    shift_ = event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Control && !showReview_->isChecked() && !frame_.isEmpty()) {
        reviewShown_ = true;
        renderReview(currentAdjustment());
        view_->update();
    }
    // Without the button column one key freezes and accepts.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && pButtons->isHidden()) {
        // The first click freezes the video and updates the OK button through captureCommand(). If
        // no frame came, OK stays disabled and the second click has no effect.
        spCap->click();
        btOk->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TdlgCapture::eventFilter(QObject* watched, QEvent* event)
{
    const QVariant tag = watched->property("colourTag");
    if (tag.isValid()) {
        if (event->type() == QEvent::Enter)
            hoverIcon(tag.toInt(), true);
        else if (event->type() == QEvent::Leave)
            hoverIcon(tag.toInt(), false);
        // False passes the event on, so the icon still gets its own hover handling.
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == laAng) {
            setAngle(0);
            // True ends the event here; the label needs nothing more from it.
            return true;
        }
        for (int i = 0; i < 6; ++i) {
            if (watched == valueLabels_[i]) {
                *standardField(standard_, i) = 0;
                setStandardValues(standard_);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgCapture::keyReleaseEvent(QKeyEvent* event)
{
    shift_ = event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Control && !showReview_->isChecked()) {
        reviewShown_ = false;
        view_->update();
    }
    QDialog::keyReleaseEvent(event);
}

// --- the entries ------------------------------------------------------------------------

bool CaptureImageEx(TdlgCapture* dialog, const CaptureRequestArgs& args, QImage* target)
{
    // A failed preparation with an empty error ends silently. The target is written only after the
    // dialog was accepted.
    QString error;
    if (!dialog->prepareCapture(args, &error)) {
        if (!error.isEmpty())
            InfoBox(error);
        return false;
    }
    if (dialog->exec() != QDialog::Accepted)
        return false;
    *target = dialog->accepted();
    return !target->isNull();
}

// The picture is both input and output, and it stays untouched when preparation fails or the user
// cancels.
bool AdjustImage(QWidget* parent, int kind, QImage* image, const QString& options)
{
    TdlgCapture dialog(parent);
    QString error;
    if (!dialog.prepareAdjust(kind, *image, 30.0, QString(), options, &error)) {
        if (!error.isEmpty())
            InfoBox(error);
        return false;
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *image = dialog.accepted();
    return true;
}

QImage CropAcquired(const QImage& picture, const QString& proportion, int cropKind)
{
    // Without a crop kind, without a picture or with the proportion "all", the picture goes back
    // unchanged.
    if (cropKind <= 0 || picture.isNull() || proportion == u"all")
        return picture;
    int w = 0, h = 0;
    bool hasSize = false;
    if (!ParseProportionSize(proportion, &w, &h, &hasSize)) {
        // With no readable proportion the kind decides: 1 gives 3:4 and 2 gives 4:1, and others
        // are not cropped. Until FitRatioInto() runs, w and h are only a ratio; after it they are
        // pixels.
        if (cropKind == 1) {
            w = 3;
            h = 4;
        } else if (cropKind == 2) {
            w = 4;
            h = 1;
        } else {
            return picture;
        }
        FitRatioInto(&w, &h, picture.width(), picture.height());
    } else if (!hasSize) {
        // A bare proportion: its ratio inside the picture.
        FitRatioInto(&w, &h, picture.width(), picture.height());
    }
    const QRect r = CentredRect(picture.width(), picture.height(), w, h);
    QImage crop = NewBitmap24(w, h);
    QPainter painter(&crop);
    // Copies the chosen rectangle pixel for pixel to the corner of the new bitmap, without
    // scaling.
    painter.drawImage(QPoint(0, 0), To24Bit(picture), r);
    return crop;
}

bool GrabDirectShowFrame(const QString& options, QImage* bitmap, QString* error)
{
    TdlgCapture dialog;
    // Without buttons the user takes the picture with Return. Cancelling clears the error, so the
    // caller can tell it from a camera that could not be set up.
    dialog.hideControls();
    CaptureRequestArgs args;
    args.method = CaptureMethod::DirectShow;
    args.kind = ImageKind::None;
    args.caption = QStringLiteral("ds");
    args.sourceName = GetRecordValue(QStringLiteral("ds-source"), options);
    args.dsFormat = GetRecordValue(QStringLiteral("ds-format"), options);
    QString why;
    if (!dialog.prepareCapture(args, &why)) {
        if (error)
            *error = why;
        return false;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.accepted().isNull()) {
        if (error)
            error->clear();
        return false;
    }
    *bitmap = dialog.accepted();
    return true;
}

bool AcquireImageNoDialog(int method, const QString& options, QImage* bitmap, int cropKind, QString* error)
{
    // Each branch only fills picture, or returns false with the bitmap untouched. Conversion to 24
    // bits and cropping follow once at the end for all methods.
    QImage picture;
    if (method == CaptureMethod::Scanner) {
        QString record = options;
        // Driver and ScanUI are accepted as other names for TwainDriver and TwainUI. They are used
        // only when the Twain key is absent, so that key wins if both are given.
        if (!RecordHasKey(QStringLiteral("TwainDriver"), record) && RecordHasKey(QStringLiteral("Driver"), record))
            record = SetRecordValue(QStringLiteral("TwainDriver"), GetRecordValue(QStringLiteral("Driver"), record), record);
        if (!RecordHasKey(QStringLiteral("TwainUI"), record) && RecordHasKey(QStringLiteral("ScanUI"), record))
            record = SetRecordValue(QStringLiteral("TwainUI"), GetRecordValue(QStringLiteral("ScanUI"), record), record);
        ScannerConnection& scanner = CaptureScanner();
        QString why;
        const QString source = GetRecordValue(QStringLiteral("TwainDriver"), record);
        if ((!source.isEmpty() && !scanner.selectSource(source, &why)) || !scanner.openSource(QString(), &why)) {
            InfoBox(QStringLiteral("Misslyckades att öppna twainhanteraren."));
            scanner.unload();
            if (error)
                *error = why;
            return false;
        }
        // Only the value "0" suppresses the options dialog.
        const bool showUI = GetRecordValue(QStringLiteral("TwainUI"), record) != u"0";
        if (showUI && !RunScannerOptions(nullptr, scanner)) {
            scanner.unload();
            return false;
        }
        ScannedImage scanned;
        // Runs on the calling thread and blocks it until the page is in, unlike scanIntoDialog(),
        // so there is no cancel window here.
        const bool ok = scanner.acquire(&scanned, &why);
        scanner.unload();
        if (!ok) {
            InfoBox(QStringLiteral("Misslyckades att hämta bild. (fel ") + why + QStringLiteral(")"));
            if (error)
                *error = why;
            return false;
        }
        picture = ImageOfScan(scanned);
    } else if (method == CaptureMethod::File) {
        const QString file = QFileDialog::getOpenFileName(nullptr, QString(), QString(),
            QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg *.jpeg);;Bitmaps (*.bmp)"));
        QString why;
        if (file.isEmpty() || !LoadPictureAsBitmap(file, &picture, &why)) {
            if (error)
                *error = why;
            return false;
        }
    } else if (method == CaptureMethod::DirectShow) {
        if (!GrabDirectShowFrame(options, &picture, error))
            return false;
    } else if (method == CaptureMethod::SignaturePad && CaptureSources().plugin) {
        PluginPicture reply;
        // Only a reply with a picture counts here; a file name alone is treated as a failure.
        if (!CaptureSources().plugin(method, &reply, error) || reply.picture.isNull())
            return false;
        picture = reply.picture;
    } else {
        if (error)
            *error = notInThisVersion(method);
        return false;
    }
    *bitmap = CropAcquired(To24Bit(picture), GetRecordValue(QStringLiteral("Proportion"), options), cropKind);
    return true;
}

// --- captures with the settings -----------------------------------------------------------

CaptureSettings& CaptureSettingsNow()
{
    static CaptureSettings settings;
    return settings;
}

namespace {

// The dialog of a split capture, kept for the call that frames the rest.
std::unique_ptr<TdlgCapture>& keptDialog()
{
    // Holds at most one dialog, from an accepted first half until the next call of
    // CaptureWithSettings() takes or drops it.
    static std::unique_ptr<TdlgCapture> dialog;
    return dialog;
}

// A kept dialog whose second half never came goes with the application,
// not after it.
void releaseKeptDialog()
{
    keptDialog().reset();
}

void keepDialog(std::unique_ptr<TdlgCapture> dialog)
{
    // The routine is registered once, however many dialogs are kept. Qt runs it while the
    // application object is being destroyed, since a widget must not outlive it.
    static bool registered = false;
    if (!registered) {
        qAddPostRoutine(releaseKeptDialog);
        registered = true;
    }
    keptDialog() = std::move(dialog);
}

} // namespace

int CaptureKeepModeOf(const CaptureSettings& s, int kind, bool both)
{
    // One scan serves both pictures only if both are wanted, splitting is on and both use the
    // scanner.
    const bool oneScan = both && s.split && s.photoMethod == CaptureMethod::Scanner
        && s.signatureMethod == CaptureMethod::Scanner;
    if (!oneScan)
        return 0;
    // 100 asks for the kept rest and 1 to 99 is the split position of the first half. The clamp
    // keeps a position of 0 or 120 from being read as "no split" or "second half": they become 1
    // and 99.
    return kind == ImageKind::Signature ? 100 : std::clamp(s.splitPos, 1, 99);
}

bool CaptureWithSettings(QWidget* parent, const CaptureSettings& settings, int kind, int keepMode,
    const QString& caption, QImage* picture)
{
    CaptureRequestArgs args = CaptureArgsOf(settings, kind, keepMode, caption);
    if (args.method == CaptureMethod::None)
        return false;
    std::unique_ptr<TdlgCapture> dialog;
    // Taking the dialog out of the slot means it is destroyed when this call ends, so the second
    // half can be fetched only once.
    if (keepMode == 100 && keptDialog())
        dialog = std::move(keptDialog());
    else {
        // Any other capture drops a first half that was never completed, so its picture cannot
        // turn up in a later one.
        keptDialog().reset();
        if (keepMode == 100)
            args.keepMode = 0; // nothing kept: an ordinary capture
        dialog = std::make_unique<TdlgCapture>(parent);
    }
    const bool accepted = CaptureImageEx(dialog.get(), args, picture);
    // Kept only when the first half was taken; cancelling drops it.
    if (accepted && args.keepMode > 0 && args.keepMode < 100)
        keepDialog(std::move(dialog));
    return accepted;
}
