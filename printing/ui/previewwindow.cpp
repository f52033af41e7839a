/*
 * Shows rendered pages in a modal dialog and reports which button closed it. The show functions
 * create a window, let preparePage fit the picture to the screen and choose the visible controls,
 * then run it. The choice travels two ways: as the dialog's result code, 6 for print, 4 for next
 * and 2 for close, and as flags shared by all windows, which preparePage resets. The install
 * function hands the show functions to the card and list jobs, which call them through pointers.
 */
#include "previewwindow.h"

#include "printing/cardjob.h"
#include "printing/listjob.h"

#include "imaging/bitmap.h"
#include "imaging/bitmapprocessing.h"

#include "foundation/ui/translateform.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Invalid until set; a valid size takes the place of the real screen in all the sizing below.
QSize pinnedScreen;
PreviewWindow* openWindow = nullptr;

QFrame* bevel(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::VLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// Auto-exclusive buttons exclude each other among children of one parent, so the parent passed
// here decides the group. Fit and 100 % form one pair, front and back another, and the two do not
// disturb each other.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

// With the default rounding mode, halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
// 4.
int roundEven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

void SetPreviewScreenSize(const QSize& size)
{
    pinnedScreen = size;
}

// One set of flags for the whole program, so the choice can still be read after the window is
// gone. The next preparePage clears it.
PreviewFlags& LastPreviewFlags()
{
    static PreviewFlags flags;
    return flags;
}

PreviewWindow::PreviewWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TdlgPreview"));
    setWindowTitle(QStringLiteral("Förhandsgranska"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);

    auto* bars = new QHBoxLayout;
    tbStretch_ = new QWidget(this);
    tbStretch_->setObjectName(QStringLiteral("tbStretch"));
    auto* stretchRow = new QHBoxLayout(tbStretch_);
    stretchRow->setContentsMargins(0, 0, 0, 0);
    btStretch_ = toolButton(tbStretch_, "btStretch", QStringLiteral("Anpassa"));
    btScroll_ = toolButton(tbStretch_, "btScroll", QStringLiteral("100 %"));
    btScroll_->setToolTip(QStringLiteral("100 %"));
    btStretch_->setChecked(true);
    stretchRow->addWidget(btStretch_);
    stretchRow->addWidget(btScroll_);
    tbSide_ = new QWidget(this);
    tbSide_->setObjectName(QStringLiteral("tbSide"));
    auto* sideRow = new QHBoxLayout(tbSide_);
    sideRow->setContentsMargins(0, 0, 0, 0);
    btFront_ = toolButton(tbSide_, "btFront", QStringLiteral("Framsida"));
    btBack_ = toolButton(tbSide_, "btBack", QStringLiteral("Baksida"));
    btFront_->setChecked(true);
    sideRow->addWidget(btFront_);
    sideRow->addWidget(btBack_);
    bars->addWidget(tbStretch_);
    bars->addWidget(tbSide_);
    bars->addStretch();
    outer->addLayout(bars);

    scrollBox_ = new QScrollArea(this);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
    scrollBox_->setAlignment(Qt::AlignCenter);
    {
        QPalette palette = scrollBox_->palette();
        palette.setColor(QPalette::Window, QColor(208, 208, 208));
        scrollBox_->setPalette(palette);
        scrollBox_->setBackgroundRole(QPalette::Window);
    }
    auto* canvas = new QWidget;
    auto* grid = new QGridLayout(canvas);
    grid->setSpacing(0);
    grid->setContentsMargins(4, 4, 4, 4);
    frame_ = new QFrame(canvas);
    frame_->setObjectName(QStringLiteral("Shape1"));
    frame_->setFrameShape(QFrame::Box);
    auto* frameLayout = new QVBoxLayout(frame_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    image_ = new QLabel(frame_);
    image_->setObjectName(QStringLiteral("Image1"));
    // The label stretches its pixmap to its own fixed size, so a picture may be shown at a size
    // other than its own; showBack relies on this.
    image_->setScaledContents(true);
    frameLayout->addWidget(image_);
    shRight_ = new QFrame(canvas);
    shRight_->setObjectName(QStringLiteral("shRight"));
    shBottom_ = new QFrame(canvas);
    shBottom_->setObjectName(QStringLiteral("shBottom"));
    for (QFrame* shadow : { shRight_, shBottom_ }) {
        shadow->setAutoFillBackground(true);
        QPalette palette = shadow->palette();
        palette.setColor(QPalette::Window, QColor(64, 64, 64));
        shadow->setPalette(palette);
    }
    shRight_->setFixedWidth(4);
    shBottom_->setFixedHeight(4);
    // The shadow hugs the page's right and bottom edges, a little offset.
    grid->addWidget(frame_, 1, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->addWidget(shRight_, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(shBottom_, 2, 1, Qt::AlignRight | Qt::AlignTop);
    // The empty outer rows and columns take up the spare room, which keeps the page and its
    // shadows together in the middle.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    scrollBox_->setWidget(canvas);
    scrollBox_->setWidgetResizable(true);
    outer->addWidget(scrollBox_, 1);

    auto* buttons = new QHBoxLayout;
    btPrint_ = new QPushButton(QStringLiteral("Skriv ut"), this);
    btPrint_->setObjectName(QStringLiteral("btPrint"));
    bevel2_ = bevel(this, "Bevel2");
    btNext_ = new QPushButton(QStringLiteral("Nästa sida >"), this);
    btNext_->setObjectName(QStringLiteral("btNext"));
    bevel3_ = bevel(this, "Bevel3");
    btClose_ = new QPushButton(QStringLiteral("Stäng"), this);
    btClose_->setObjectName(QStringLiteral("btClose"));
    buttons->addStretch();
    buttons->addWidget(btPrint_);
    buttons->addWidget(bevel2_);
    buttons->addWidget(btNext_);
    buttons->addWidget(bevel3_);
    buttons->addWidget(btClose_);
    outer->addLayout(buttons);

    // ShowPrintPreviewModal reads the result code while ShowPrintPreview reads the flag, so print
    // has to set both.
    connect(btPrint_, &QPushButton::clicked, this, [this] {
        LastPreviewFlags().printChosen = true;
        done(6);
    });
    connect(btNext_, &QPushButton::clicked, this, [this] {
        LastPreviewFlags().nextChosen = true;
        done(4);
    });
    connect(btClose_, &QPushButton::clicked, this, [this] { done(2); });
    // One connection per pair is enough: pressing the partner button unchecks this one, and
    // toggled then arrives with false.
    connect(btScroll_, &QToolButton::toggled, this, &PreviewWindow::showFullSize);
    connect(btBack_, &QToolButton::toggled, this, &PreviewWindow::showBack);

    // Both bars start hidden; preparePage shows them when the page was reduced or has a back.
    tbSide_->setVisible(false);
    tbStretch_->setVisible(false);
    TranslateForm(this);
    // The height comes first and the width second, unlike in QSize.
    sizeFor(1188, 840);
}

QSize PreviewWindow::screenSize() const
{
    if (pinnedScreen.isValid())
        return pinnedScreen;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1280, 1024);
}

// A negative top centres the window vertically too; any other value is used as its y position.
void PreviewWindow::centreAcross(int top)
{
    const QSize screen = screenSize();
    move((screen.width() - width()) / 2, top < 0 ? (screen.height() - height()) / 2 : top);
}

// Example with the constructor's 1188 x 840 on a 1280 x 1024 screen: the window asks for 926 x
// 1314, which is taller than 971, so it is cut to 970 and moved to y 12. The picture keeps its
// full size and the scroll area takes up the difference.
void PreviewWindow::sizeFor(int imageHeight, int imageWidth)
{
    image_->setFixedSize(imageWidth, imageHeight);
    shBottom_->setFixedWidth(imageWidth);
    shRight_->setFixedHeight(imageHeight);
    const QSize screen = screenSize();
    int w = imageWidth + 86;
    int h = imageHeight + 126;
    if (screen.width() < w)
        w = screen.width() - 24;
    resize(w, h);
    centreAcross(-1);
    if (height() > screen.height() - 53) {
        resize(width(), screen.height() - 54);
        move(x(), 12);
    }
}

// The size is given apart from the picture and remembered, so that showBack can put the other side
// into the same area.
void PreviewWindow::showImage(const QImage& image, const QSize& size)
{
    shown_ = image;
    shownSize_ = size;
    image_->setPixmap(QPixmap::fromImage(image));
    image_->setFixedSize(size);
    shBottom_->setFixedWidth(size.width() - 2);
    shRight_->setFixedHeight(size.height() - 2);
}

// When the page is too large for the screen, front is replaced by its reduced copy, so the
// caller's image changes too. The back image is only read, and its reduced copy is made to the
// front's fitted size.
void PreviewWindow::preparePage(QImage& front, const QImage* back, bool showPrint, bool showNext)
{
    LastPreviewFlags() = PreviewFlags();
    const QSize screen = screenSize();
    const int availableW = screen.width() - 86;
    const int availableH = screen.height() - 162;
    const int w = front.width();
    const int h = front.height();
    reduced_ = !(w <= availableW && h <= availableH);
    QImage backShown = back ? *back : QImage();
    if (!reduced_) {
        fittedSize_ = front.size();
        resize(w + 86, h + 114);
        centreAcross(-1);
        tbStretch_->setVisible(false);
        imOrg_ = front;
    } else {
        double scale;
        // The direction that overflows more sets the scale. Example: a 1240 x 1754 page on a 1920
        // x 1080 screen has 1834 x 918 available; the height ratio 1.91 beats 0.68, so the scale
        // is 0.523, the fitted size 649 x 918 and the hint "52 %".
        if (double(h) / availableH >= double(w) / availableW) {
            scale = double(availableH) / h;
            fittedSize_ = QSize(roundEven(w * scale), availableH);
        } else {
            scale = double(availableW) / w;
            fittedSize_ = QSize(availableW, roundEven(h * scale));
        }
        // Must be taken before front is overwritten below. QImage shares its data until written
        // to, so this costs no copy of the pixels.
        imOrg_ = front;
        QImage reduced = NewBitmap24(fittedSize_.width(), fittedSize_.height());
        ResampleBitmap(front, &reduced, 6);
        front = reduced;
        if (back) {
            backShown = NewBitmap24(fittedSize_.width(), fittedSize_.height());
            ResampleBitmap(*back, &backShown, 6);
        }
        tbStretch_->setVisible(true);
        btStretch_->setToolTip(QStringLiteral("%1 %").arg(roundEven(scale * 100)));
        resize(fittedSize_.width() + 86, fittedSize_.height() + 114);
        centreAcross(8);
    }
    imSmooth_ = front;
    showImage(front, fittedSize_);
    if (back) {
        imOrg_ = front;
        imBack_ = backShown;
        tbSide_->setVisible(true);
    }
    // Each separator follows its button, so a hidden button leaves no stray line behind.
    btPrint_->setVisible(showPrint);
    bevel2_->setVisible(showPrint);
    btNext_->setVisible(showNext);
    bevel3_->setVisible(showNext);
}

// isHidden tells whether the bar itself was hidden, even before the window is on screen; isVisible
// would be false until then. sideBarVisible works the same way.
bool PreviewWindow::zoomBarVisible() const
{
    return !tbStretch_->isHidden();
}

bool PreviewWindow::sideBarVisible() const
{
    return !tbSide_->isHidden();
}

QString PreviewWindow::stretchHint() const
{
    return btStretch_->toolTip();
}

// Going to full size only ever widens the window, up to the screen less 86 pixels: a 1240 pixel
// picture on a 1920 pixel screen gives 1326. The height and y position stay, and the window is
// centred across again.
void PreviewWindow::showFullSize(bool full)
{
    const QSize screen = screenSize();
    if (full) {
        showImage(imOrg_, imOrg_.size());
        if (imOrg_.width() > width() - 86)
            resize(qMin(imOrg_.width() + 86, screen.width() - 86), height());
    } else {
        showImage(imSmooth_, fittedSize_);
        resize(fittedSize_.width() + 86, height());
    }
    move((screen.width() - width()) / 2, y());
}

// Reuses the last shown size, so changing sides keeps the scale. On the way back to the front, the
// 100 % button decides which of its two pictures is used.
void PreviewWindow::showBack(bool back)
{
    showImage(back ? imBack_ : (btScroll_->isChecked() ? imOrg_ : imSmooth_), shownSize_);
}

// Losing activation closes the preview with the same code as the close button. The visibility test
// ignores such events while the window is hidden.
bool PreviewWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        done(2);
    return QDialog::event(event);
}

void SizePreviewWindow(PreviewWindow& window, int imageHeight, int imageWidth)
{
    window.sizeFor(imageHeight, imageWidth);
}

// Any other way out, such as Escape with result 0, is reported as 2, so callers see only 6, 4 or
// 2.
int ShowPrintPreviewModal(QImage& page, bool showPrint, bool showNext)
{
    PreviewWindow window(QApplication::activeWindow());
    openWindow = &window;
    window.preparePage(page, nullptr, showPrint, showNext);
    const int result = window.exec();
    openWindow = nullptr;
    return result == 6 || result == 4 ? result : 2;
}

// The dialog's result is ignored and only the print choice is returned. A choice of next page
// comes back as false here and can be told from closing by LastPreviewFlags.
bool ShowPrintPreview(QImage& front, QImage* back, bool showPrint, bool showNext)
{
    PreviewWindow window(QApplication::activeWindow());
    openWindow = &window;
    window.preparePage(front, back, showPrint, showNext);
    window.exec();
    openWindow = nullptr;
    return LastPreviewFlags().printChosen;
}

bool ShowPrintPreviewPage(QImage& page, bool showPrint, bool showNext)
{
    return ShowPrintPreview(page, nullptr, showPrint, showNext);
}

// Must run before a job wants to show a preview. The card job's function answers with a bool, the
// list job's with a result code.
void InstallPrintPreviewWindow()
{
    SetCardPreviewShower(&ShowPrintPreview);
    SetListPageShower(&ShowPrintPreviewModal);
}
