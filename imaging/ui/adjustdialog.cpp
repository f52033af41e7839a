/*
 * Lets the user tune a picture region in a modal dialog and hands back the chosen mode and values;
 * the picture itself is not changed here. Data flows one way: the region is kept in working_,
 * scaled down to source_, and every redraw adjusts source_ afresh into rendered_. The text boxes
 * hold the values that result() reads, and the sliders are kept in step with them. Greyscale,
 * histogram contrast and the return to the original replace working_ and rebuild everything after
 * it. Nothing is drawn until setAdjustRegion() has supplied a region.
 */
#include "imaging/ui/adjustdialog.h"

#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/rounding.h"
#include "foundation/ui/translateform.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kFullPreview(320, 240);
constexpr QSize kCompactPreview(360, 270);
constexpr QSize kThumbnail(96, 72);
constexpr QSize kFrame(72, 54);

// Keypad digit to grid steps: rows 7-8-9 contrast +10, 4-5-6 0, 1-2-3 -10;
// columns 7-4-1 brightness +10, 8-5-2 0, 9-6-3 -10.
int ContrastStep(int digit)
{
    // Integer division picks the keypad row: digit 8 gives 7 / 3 = 2, less 1 is 1, so +10; digit 2
    // gives 0 - 1, so -10. Only digits 1 to 9 make sense here.
    return ((digit - 1) / 3 - 1) * 10;
}

int BrightnessStep(int digit)
{
    // The remainder picks the keypad column, counted from the left: digit 7 gives 6 % 3 = 0 and so
    // +10, digit 9 gives 8 % 3 = 2 and so -10.
    return (1 - (digit - 1) % 3) * 10;
}

QString Sign(int step)
{
    return step > 0 ? QStringLiteral("+") : step < 0 ? QStringLiteral("-") : QStringLiteral("0");
}

// Red, green and blue are not touched, so a grid variant differs from its neighbours in contrast
// and brightness alone.
Adjustment Steps(int contrast, int brightness)
{
    Adjustment a;
    a.contrast = contrast;
    a.brightness = brightness;
    return a;
}

} // namespace

AdjustDialog::AdjustDialog(Kind kind, QWidget* parent)
    : QDialog(parent)
    , kind_(kind)
{
    setObjectName(kind == Kind::Full ? QStringLiteral("dlgAdjust") : QStringLiteral("dlgSmallAdjust"));
    setWindowTitle(QStringLiteral("Justera"));
    previewSize_ = kind == Kind::Full ? kFullPreview : kCompactPreview;

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("imgPreview"));
    preview_->setFixedSize(previewSize_);
    preview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    preview_->setFrameShape(QFrame::Box);
    preview_->setMouseTracking(true);
    preview_->installEventFilter(this);
    // The frame is a child of the preview, so its geometry is in the preview's coordinates, which
    // renderFrame() and placeFrame() depend on.
    frame_ = new QLabel(preview_);
    frame_->setObjectName(QStringLiteral("pnlFrame"));
    frame_->setFixedSize(kFrame);
    frame_->setStyleSheet(QStringLiteral("border: 2px solid #ffd400;"));
    // Without this the frame would take the mouse events under the pointer, and the event filter
    // on the preview would miss presses and drags that begin on the frame.
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame_->hide();

    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(preview_);
    if (kind == Kind::Full) {
        colourCount_ = new QLabel(this);
        colourCount_->setObjectName(QStringLiteral("lblColors"));
        previewColumn->addWidget(colourCount_);
    }
    previewColumn->addStretch();

    auto* sliders = new QHBoxLayout;
    const QString captions[ValueCount] = {QStringLiteral("Ljusstyrka"), QStringLiteral("Kontrast"),
        QStringLiteral("Röd"), QStringLiteral("Grön"), QStringLiteral("Blå")};
    for (int v = 0; v < ValueCount; ++v)
        sliders->addWidget(buildSlider(Value(v), captions[v]));

    auto* top = new QHBoxLayout;
    top->addLayout(previewColumn);
    if (kind == Kind::Full) {
        grid_ = new QWidget(this);
        grid_->setObjectName(QStringLiteral("pnlVariants"));
        auto* cells = new QGridLayout(grid_);
        cells->setSpacing(4);
        for (int digit = 1; digit <= 9; ++digit) {
            auto* cell = new QToolButton(grid_);
            cell->setObjectName(QStringLiteral("imgVariant%1").arg(digit));
            cell->setAutoRaise(true);
            cell->setIconSize(kThumbnail);
            cell->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            cell->setText(QString::number(digit));
            cell->setToolTip(Sign(ContrastStep(digit)) + Sign(BrightnessStep(digit)));
            // A cell must not take the focus when clicked, because the keypad digits are caught by
            // the event filter on the OK button and work only while that button has the focus.
            cell->setFocusPolicy(Qt::NoFocus);
            connect(cell, &QToolButton::clicked, this, [this, digit] { chooseVariant(digit); });
            variants_[digit - 1] = cell;
            // The rows are turned over so that the cells lie as on a keypad: digit 7 goes to row
            // 0, column 0, and digit 3 to row 2, column 2.
            cells->addWidget(cell, 2 - (digit - 1) / 3, (digit - 1) % 3);
        }
        signs_ = new QLabel(this);
        signs_->setObjectName(QStringLiteral("pnlSigns"));
        signs_->setAlignment(Qt::AlignCenter);
        signs_->setMinimumWidth(48);
        signs_->setFrameShape(QFrame::Panel);
        signs_->hide();
        auto* gridColumn = new QVBoxLayout;
        gridColumn->addWidget(grid_);
        gridColumn->addWidget(signs_);
        gridColumn->addStretch();
        top->addLayout(gridColumn);
    }
    top->addLayout(sliders);

    grey_ = new QPushButton(QStringLiteral("Gråskala"), this);
    grey_->setObjectName(QStringLiteral("btnGray"));
    histogram_ = new QPushButton(QStringLiteral("Histokontrast"), this);
    histogram_->setObjectName(QStringLiteral("btnHisto"));
    original_button_ = new QPushButton(kind == Kind::Full ? QStringLiteral("Original") : QStringLiteral("Orginal"), this);
    original_button_->setObjectName(QStringLiteral("btnOriginal"));
    original_button_->hide();
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("btnOK"));
    ok_->setDefault(true);
    ok_->installEventFilter(this);
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(grey_, &QPushButton::clicked, this, &AdjustDialog::greyscale);
    connect(histogram_, &QPushButton::clicked, this, &AdjustDialog::histogramContrast);
    connect(original_button_, &QPushButton::clicked, this, &AdjustDialog::original);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(grey_);
    buttons->addWidget(histogram_);
    buttons->addWidget(original_button_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Comes last so that all the widgets exist when the form is translated.
    if (kind == Kind::Full)
        TranslateForm(this);
}

// Builds one column of caption, text box and slider and stores the last two under the index of the
// value. The boxes get the dialog's event filter, which adds the arrow and page keys.
QWidget* AdjustDialog::buildSlider(Value which, const QString& caption)
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 0, 2, 0);
    auto* title = new QLabel(caption, panel);
    title->setAlignment(Qt::AlignHCenter);
    auto* box = new QLineEdit(QStringLiteral("0"), panel);
    const char* names[ValueCount] = {"edBrightness", "edContrast", "edRed", "edGreen", "edBlue"};
    box->setObjectName(QLatin1String(names[which]));
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(48);
    box->installEventFilter(this);
    auto* slider = new QSlider(Qt::Vertical, panel);
    // Skipping the first two letters turns edBrightness into tbBrightness.
    slider->setObjectName(QStringLiteral("tb") + QLatin1String(names[which] + 2));
    // The same limits are applied by value(), valueTyped() and the key handling in eventFilter(),
    // so they have to change together.
    slider->setRange(-50, 50);
    slider->setPageStep(10);
    slider->setSingleStep(1);
    slider->setMinimumHeight(180);
    column->addWidget(title);
    column->addWidget(box, 0, Qt::AlignHCenter);
    column->addWidget(slider, 1, Qt::AlignHCenter);
    boxes_[which] = box;
    sliders_[which] = slider;
    // textEdited is sent for the user's typing only, not for setText(), so the code can write to a
    // box without coming back into valueTyped().
    connect(box, &QLineEdit::textEdited, this, [this, which] { valueTyped(which); });
    connect(slider, &QSlider::valueChanged, this, [this, which](int v) { sliderMoved(which, v); });
    // While a knob is dragged only the frame is redrawn; the whole preview catches up when the
    // knob is let go.
    connect(slider, &QSlider::sliderReleased, this, [this] { renderPreview(); });
    return panel;
}

// Mind the argument order: top, height, width, left. The region is cut to the picture, and one
// that lies outside it or is empty stands for the whole picture.
void AdjustDialog::setAdjustRegion(const QImage& picture, int top, int height, int width, int left)
{
    const QRect region = QRect(left, top, width, height).intersected(picture.rect());
    working_ = To24Bit(picture.copy(region.isEmpty() ? picture.rect() : region));
    original_ = working_;
    if (kind_ == Kind::Compact && !working_.isNull()) {
        // The preview takes the region's shape, its frame panel centred around it.
        const int base = kCompactPreview.width();
        // The longer side becomes 360 and the other follows in proportion: a region of 800 x 600
        // gives 360 x 270, one of 600 x 800 gives 270 x 360. The lower limit of 1 keeps a very
        // narrow region from rounding to a size of zero.
        if (working_.height() < working_.width())
            previewSize_ = QSize(base, qMax(1, int(RoundHalfEven(double(working_.height()) / working_.width() * base))));
        else
            previewSize_ = QSize(qMax(1, int(RoundHalfEven(double(working_.width()) / working_.height() * base))), base);
        preview_->setFixedSize(previewSize_ + QSize(4, 4));
    }
    rebuild();
}

// Runs whenever working_ has been replaced. The order matters: the thumbnails, the preview and the
// limits for the frame are all taken from the new source_. The frame goes back to the middle.
void AdjustDialog::rebuild()
{
    if (working_.isNull())
        return;
    // The proportions are kept, so source_ can be smaller than the preview: a square region in the
    // 320 x 240 preview becomes 240 x 240.
    source_ = To24Bit(working_.scaled(previewSize_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    makeThumbnails();
    renderPreview();
    placeFrame(QPoint(source_.width() / 2, source_.height() / 2));
}

void AdjustDialog::makeThumbnails()
{
    if (kind_ != Kind::Full)
        return;
    // The picture is scaled once and then adjusted nine times, which costs less than adjusting the
    // larger source_ for each cell. The cells follow the current mode through source_, but not the
    // values in the boxes.
    const QImage small = To24Bit(source_.scaled(kThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    for (int digit = 1; digit <= 9; ++digit) {
        const QImage cell = AdjustPixels(small, Steps(ContrastStep(digit), BrightnessStep(digit)));
        variants_[digit - 1]->setIcon(QIcon(QPixmap::fromImage(cell)));
    }
}

// Draws nothing without a source or while chooseVariant() has turned render_ off.
void AdjustDialog::renderPreview()
{
    if (source_.isNull() || !render_)
        return;
    // Starts from source_ each time and not from the last rendered_, so repeated changes do not
    // add up.
    rendered_ = AdjustPixels(source_, result().values);
    preview_->setPixmap(QPixmap::fromImage(rendered_));
    if (colourCount_)
        colourCount_->setText(QStringLiteral("Färger: %1").arg(CountColors24(rendered_)));
    renderFrame();
}

// Adjusts only the part of source_ under the frame, at most 72 x 54 = 3888 pixels against 76800
// for a full 320 x 240 preview, so it can keep up with a dragged knob.
void AdjustDialog::renderFrame()
{
    if (source_.isNull())
        return;
    const QRect region = frame_->geometry().intersected(source_.rect());
    if (region.isEmpty())
        return;
    const QImage part = AdjustPixels(source_.copy(region), result().values);
    frame_->setPixmap(QPixmap::fromImage(part));
}

// Centres the frame on the point as far as the picture's edges allow. In a picture 320 wide the
// left edge stays within 0 and 248, so a point near the left border gives 0.
void AdjustDialog::placeFrame(QPoint centre)
{
    QRect r(QPoint(0, 0), kFrame);
    r.moveCenter(centre);
    const QRect bounds = source_.isNull() ? preview_->rect() : source_.rect();
    // The inner qMax keeps the upper limit from falling below 0 when the picture is smaller than
    // the frame; the frame then stays at the top left.
    r.moveLeft(qBound(0, r.left(), qMax(0, bounds.width() - r.width())));
    r.moveTop(qBound(0, r.top(), qMax(0, bounds.height() - r.height())));
    frame_->move(r.topLeft());
    renderFrame();
}

// Text that is no number, such as an empty box or a lone minus sign, counts as 0, and a number
// outside the range is pulled to the nearest limit, so callers get -50 to 50 whatever the box
// holds.
int AdjustDialog::value(Value which) const
{
    bool ok = false;
    const int v = boxes_[which]->text().toInt(&ok);
    return ok ? qBound(-50, v, 50) : 0;
}

AdjustResult AdjustDialog::result() const
{
    AdjustResult r;
    r.mode = mode_;
    r.values.brightness = value(Brightness);
    r.values.contrast = value(Contrast);
    r.values.red = value(Red);
    r.values.green = value(Green);
    r.values.blue = value(Blue);
    return r;
}

void AdjustDialog::valueTyped(Value which)
{
    QLineEdit* box = boxes_[which];
    const QString text = box->text().trimmed();
    // An empty box or a lone minus sign is the start of a number still being typed, so it brings
    // no message and leaves the slider and preview alone.
    if (text.isEmpty() || text == QLatin1String("-"))
        return;
    bool ok = false;
    int v = text.toInt(&ok);
    if (!ok) {
        MsgBox(Translate(QStringLiteral("You can only use numerals here"), QStringLiteral("You can only use numerals here")),
            MB_OK | MB_ICONINFORMATION);
        box->clear();
        return;
    }
    // The box is corrected at once, so that it shows the value in use: 75 becomes 50.
    if (v < -50 || v > 50) {
        v = qBound(-50, v, 50);
        box->setText(QString::number(v));
    }
    setValueSilently(which, v);
    renderPreview();
    box->setFocus();
}

// setValue() sends valueChanged at once, and sliderMoved() ignores it while moveKnobs_ is false.
// Otherwise the slider would write back to the box and redraw the preview a second time. The
// earlier state is put back instead of plain true, so nested calls work.
void AdjustDialog::setValueSilently(Value which, int v)
{
    const bool saved = moveKnobs_;
    moveKnobs_ = false;
    sliders_[which]->setValue(v);
    moveKnobs_ = saved;
}

void AdjustDialog::sliderMoved(Value which, int v)
{
    if (!moveKnobs_)
        return;
    boxes_[which]->setText(QString::number(v));
    // The knob is held by the mouse, so only the frame is redrawn. Changes by key or wheel go
    // straight to the full preview.
    if (sliders_[which]->isSliderDown()) {
        if (signs_)
            signs_->hide();
        frame_->show();
        renderFrame();
    } else {
        renderPreview();
    }
}

void AdjustDialog::chooseVariant(int digit)
{
    if (digit < 1 || digit > 9)
        return;
    // Holds back drawing until all five values are in place, so that no half-set mixture is shown.
    render_ = false;
    // The order follows the Value enum, and the colour offsets go back to 0. Digit 6 gives
    // brightness -10 and contrast 0, shown as "0-" since the contrast sign comes first.
    const int values[ValueCount] = {BrightnessStep(digit), ContrastStep(digit), 0, 0, 0};
    for (int v = 0; v < ValueCount; ++v) {
        boxes_[v]->setText(QString::number(values[v]));
        setValueSilently(Value(v), values[v]);
    }
    render_ = true;
    renderPreview();
    if (signs_) {
        signs_->setText(Sign(ContrastStep(digit)) + Sign(BrightnessStep(digit)));
        signs_->show();
    }
}

// The caller must have put the matching picture in working_ first, as rebuild() draws from it. The
// button for going back is shown only while a mode is on.
void AdjustDialog::turnToMode(int mode)
{
    mode_ = mode;
    original_button_->setVisible(mode != 0);
    rebuild();
}

void AdjustDialog::greyscale()
{
    // The values stay and apply after the mode, as OK applies them, so the
    // preview keeps showing what the photo will become.
    working_ = GrayScaleGraphic(working_);
    turnToMode(1);
}

void AdjustDialog::histogramContrast()
{
    working_ = HistogramContrast(working_);
    turnToMode(2);
}

// Brings back the region as it was received; the values in the boxes stay in force.
void AdjustDialog::original()
{
    working_ = original_;
    turnToMode(0);
}

QToolButton* AdjustDialog::variant(int digit) const
{
    return digit >= 1 && digit <= 9 ? variants_[digit - 1] : nullptr;
}

void AdjustDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    mode_ = 0;
    // Lets the keypad digits choose a variant as soon as the dialog opens.
    ok_->setFocus();
}

bool AdjustDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ok_ && event->type() == QEvent::KeyPress && kind_ == Kind::Full) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the numeric keypad counts; digits from the main row go on to the button as usual.
        if ((key->modifiers() & Qt::KeypadModifier) && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9) {
            chooseVariant(key->key() - Qt::Key_0);
            return true;
        }
    }
    if (watched == preview_) {
        if (event->type() == QEvent::Enter)
            frame_->show();
        else if (event->type() == QEvent::Leave)
            frame_->hide();
        else if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Asks for the buttons held down, because a move event names no button of its own. A
            // press jumps the frame to the pointer and a drag pulls it along.
            if (mouse->buttons() & Qt::LeftButton) {
                frame_->show();
                placeFrame(mouse->position().toPoint());
            }
        }
        // The events are only watched, so the label still gets them.
        return false;
    }
    for (int v = 0; v < ValueCount; ++v) {
        if (watched != boxes_[v])
            continue;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const int step = key == Qt::Key_Up ? 1 : key == Qt::Key_Down ? -1 : key == Qt::Key_PageUp ? 10
                : key == Qt::Key_PageDown                                              ? -10
                                                                                       : 0;
            if (step != 0) {
                // Steps from the value as value() reads it, so a box with unfinished text starts
                // from 0. Page Up at 45 stops at 50.
                const int next = qBound(-50, value(Value(v)) + step, 50);
                boxes_[v]->setText(QString::number(next));
                setValueSilently(Value(v), next);
                renderPreview();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Queued to run after the click that gave the focus, since that click places the
            // cursor and would undo the selection.
            QMetaObject::invokeMethod(boxes_[v], &QLineEdit::selectAll, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Blocks until the dialog closes. The values are read while the dialog still exists, and applying
// them to the picture is left to the caller.
std::optional<AdjustResult> RunAdjustDialog(
    QWidget* parent, AdjustDialog::Kind kind, const QImage& picture, const QRect& region)
{
    AdjustDialog dialog(kind, parent);
    dialog.setAdjustRegion(picture, region.top(), region.height(), region.width(), region.left());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}
