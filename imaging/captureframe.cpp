/*
 * Places a picture behind a fixed frame and cuts out what lies under it. im_ is the displayed
 * rectangle in frame coordinates and working_ the picture in its own pixels; the ratio of their
 * sizes converts between the two for zooming, marks and the final cut-out. showCaptured() starts a
 * picture by setting both, together with unrotated_, from which later turns begin. In a split
 * capture kept_, region_ and keptPercent_ carry the picture over to the next capture in keep mode
 * 100.
 */
#include "imaging/captureframe.h"

#include "foundation/language.h"
#include "foundation/rounding.h"
#include "imaging/bitmap.h"
#include "imaging/capture.h"
#include "imaging/rotation.h"

#include <QPainter>

#include <algorithm>

namespace {

int rounded(double v)
{
    return int(RoundHalfEven(v));
}

// ratio is width over height and must be above 0, which the callers check. Ratio 2 at height 480
// asks for 960, so a cap of 720 gives 720 x 360.
QSize limitedByWidth(double ratio, int height, int maxWidth)
{
    const int width = rounded(ratio * height);
    if (width <= maxWidth)
        return { width, height };
    return { maxWidth, rounded(maxWidth / ratio) };
}

} // namespace

QSize CaptureFrame::FrameSizeFor(int kind, int method, const FrameMemory& memory, int liveHeight, QSize current)
{
    switch (kind) {
    case ImageKind::Photo: {
        QSize size(360, 480);
        if (method == CaptureMethod::DirectShow) {
            const int height = rounded((liveHeight > 0 ? liveHeight : 528) / 1.1);
            size = QSize(rounded(height * 0.75), height);
        }
        if (memory.photoRatio > 0)
            size = limitedByWidth(memory.photoRatio, size.height(), 720);
        return size;
    }
    case ImageKind::Signature: {
        if (method == CaptureMethod::Video) {
            if (memory.signatureRatio > 0)
                return limitedByWidth(memory.signatureRatio, 180, 720);
            return { 720, 180 };
        }
        if (memory.signatureRatio > 0) {
            // Here the width is fixed first: ratio 4 gives 360 x 90. Ratio 0.5 would need a height
            // of 720, so the height stops at 480 and the width drops to 240.
            const int height = rounded(360 / memory.signatureRatio);
            if (height <= 480)
                return { 360, height };
            return { rounded(480 * memory.signatureRatio), 480 };
        }
        return { 360, 90 };
    }
    case ImageKind::Other:
        return method == CaptureMethod::Video ? QSize(480, 480) : QSize(360, 360);
    default:
        return current;
    }
}

double CaptureFrame::scale() const
{
    return working_.isNull() || im_.width() <= 0 ? 1.0 : double(working_.width()) / im_.width();
}

void CaptureFrame::showCaptured(const QImage& picture, bool fit)
{
    const QImage image = To24Bit(picture);
    if (image.isNull() || image.width() == 0)
        return;
    working_ = image;
    given_ = image.size();
    angle_ = 0;
    cutUndo_.reset();
    // Modes 0 and 100 leave kept_ alone, so a split capture's picture is still there for the
    // second capture. region_ belongs to the earlier picture; fitToFrame() records a new one, and
    // without a fit regionSize() falls back on keptPercent_.
    if (keepMode_ != 0 && keepMode_ != 100) {
        kept_ = image;
        keptPercent_ = keepMode_;
        region_ = QSize();
    }
    if (fit)
        fitToFrame();
    else
        im_ = QRect(QPoint(0, 0), image.size());
    placeInFrame();
    unrotated_ = working_;
}

bool CaptureFrame::showKept()
{
    if (kept_.isNull())
        return false;
    showCaptured(kept_, true);
    return true;
}

// The part of the picture the frame should show. For 1000 x 800 split vertically at 60, the first
// capture gets 600 x 800 and keep mode 100 gets 400 x 800; without a usable split it is the whole
// picture.
QSize CaptureFrame::regionSize(QSize p) const
{
    const auto splitPart = [&](int percent) {
        return splitVertical_ ? QSize(rounded(p.width() * percent / 100.0), p.height())
                              : QSize(p.width(), rounded(p.height() * percent / 100.0));
    };
    if (keepMode_ > 0 && keepMode_ < 100)
        return splitPart(keepMode_);
    if (keepMode_ == 100) {
        // The split part recorded when the picture was framed, or, for a
        // picture kept unframed (a frozen video frame), its split percent.
        QSize first = region_;
        if (first.isEmpty() && keptPercent_ > 0 && keptPercent_ < 100)
            first = splitPart(keptPercent_);
        const QSize rest = splitVertical_ ? QSize(p.width() - first.width(), first.height())
                                          : QSize(first.width(), p.height() - first.height());
        if (!first.isEmpty() && rest.width() > 0 && rest.height() > 0)
            return rest;
    }
    return p;
}

void CaptureFrame::fitToFrame()
{
    if (working_.isNull() || frame_.isEmpty())
        return;
    const QSize p = working_.size();
    const QSize region = regionSize(p);
    if (keepMode_ > 0 && keepMode_ < 100)
        region_ = region;
    // The smaller ratio makes the region cover the frame both ways: 1200 x 1200 in 360 x 480 gives
    // min(3.33, 2.5) = 2.5 and a display of 480 x 480. The larger ratio would leave a gap in
    // height.
    const double e = std::min(double(region.width()) / frame_.width(), double(region.height()) / frame_.height());
    if (e <= 0)
        return;
    im_.setSize(QSize(rounded(p.width() / e), rounded(p.height() / e)));
}

// A split shows its first part from the left or top edge, keep mode 100 the rest against the right
// or bottom edge. Otherwise the picture is centred: 480 wide in a frame of 360 starts at -60.
void CaptureFrame::placeInFrame()
{
    const int centredLeft = (frame_.width() - im_.width()) / 2;
    const int centredTop = (frame_.height() - im_.height()) / 2;
    QPoint at(centredLeft, centredTop);
    if (keepMode_ > 0 && keepMode_ < 100)
        at = splitVertical_ ? QPoint(0, centredTop) : QPoint(centredLeft, 0);
    else if (keepMode_ == 100)
        at = splitVertical_ ? QPoint(frame_.width() - im_.width(), centredTop)
                            : QPoint(centredLeft, frame_.height() - im_.height());
    im_.moveTopLeft(at);
}

QPoint CaptureFrame::frameCentrePoint() const
{
    if (working_.isNull() || im_.width() <= 0 || im_.height() <= 0)
        return {};
    return QPoint(rounded((frame_.width() / 2.0 - im_.left()) / (double(im_.width()) / working_.width())),
        rounded((frame_.height() / 2.0 - im_.top()) / (double(im_.height()) / working_.height())));
}

void CaptureFrame::centreOnPicturePoint(QPoint point)
{
    if (working_.isNull())
        return;
    const double k = double(im_.width()) / working_.width();
    // The order of the two tests matters. An image of 480 in a frame of 360 may lie from -120 to
    // 0; for one of 300 the first test gives 60 and the second brings it back to 0.
    const auto clamp = [](int v, int frame, int image) {
        if (v < frame - image)
            v = frame - image;
        if (v > 0)
            v = 0;
        return v;
    };
    const int left = clamp(rounded(frame_.width() / 2 - point.x() * k), frame_.width(), im_.width());
    const int top = clamp(rounded(frame_.height() / 2 - point.y() * k), frame_.height(), im_.height());
    im_.moveTopLeft(QPoint(left, top));
}

void CaptureFrame::panTo(int left, int top)
{
    left = left <= 0 ? std::max(left, frame_.width() - im_.width()) : 0;
    top = top <= 0 ? std::max(top, frame_.height() - im_.height()) : 0;
    im_.moveTopLeft(QPoint(left, top));
}

void CaptureFrame::zoomBy(double f)
{
    // Cleared before any return, so zoomStep() and zoomToMarked() shift their point only when this
    // call made a margin.
    padOffset_ = QPoint();
    if (working_.isNull() || f == 0)
        return;
    const int oldW = im_.width(), oldH = im_.height();
    const double a = double(working_.width()) / working_.height();
    const auto times = [](int v, double f) { return f >= 0 ? rounded(v * f) : rounded(v / -f); };
    const int n = times(im_.height(), f);
    if (n < frame_.height() || frame_.width() > n * a) {
        // The picture would leave the frame uncovered: a white margin widens
        // the picture instead, up to the cap.
        const auto widened = [&](int v) { return f >= 0 ? rounded(v / f) : rounded(v * -f); };
        // The factor works the other way round on the picture: f = -1.1 turns 1000 x 1000 into
        // 1100 x 1100 with the old picture at (50, 50). An f above 1 would make it smaller, so
        // that zoom is refused.
        const QSize bigger(widened(working_.width()), widened(working_.height()));
        if (bigger.width() < working_.width() || bigger.height() < working_.height()
            || bigger.width() > given_.width() * kMaxMarginFactor || bigger.height() > given_.height() * kMaxMarginFactor)
            return;
        QImage margin = NewBitmap24(bigger.width(), bigger.height());
        padOffset_ = QPoint((bigger.width() - working_.width()) / 2, (bigger.height() - working_.height()) / 2);
        {
            QPainter painter(&margin);
            painter.drawImage(padOffset_, working_);
        }
        working_ = margin;
        unrotated_ = margin;
        // The saved picture has the size before the margin and would no longer match im_.
        cutUndo_.reset();
        // im_ keeps its size while the picture in it grew, so the old content already looks
        // smaller. The slight enlargement that follows needs room to spare: at height 480 in a
        // frame of 480, 480 / 1.01 rounds to 475 and the method ends here.
        f = kFineZoomStep;
        if (!(rounded(im_.height() / kFineZoomStep) >= frame_.height()
                && rounded(im_.height() * kFineZoomStep) * a >= frame_.width()))
            return;
    }
    const int h = times(im_.height(), f);
    const int w = rounded(h * a);
    im_.setSize(QSize(w, h));
    panTo(im_.left() - (w - oldW) / 2, im_.top() - (h - oldH) / 2);
}

void CaptureFrame::zoomStep(int direction, bool fine)
{
    // Read before zoomBy() changes im_. A margin moves the picture's own coordinates, so
    // padOffset_ is added afterwards: (500, 500) becomes (550, 550) with an offset of 50.
    const QPoint centre = frameCentrePoint();
    const double step = fine ? kFineZoomStep : kZoomStep;
    zoomBy(direction == 1 ? step : -step);
    centreOnPicturePoint(centre + padOffset_);
}

bool CaptureFrame::zoomToMarked(const QRect& mark)
{
    if (working_.isNull() || frame_.height() <= 0 || mark.width() < 8 || mark.height() < 8)
        return false;
    const double k = double(working_.width()) / im_.width();
    const QPoint target(rounded(k * (mark.left() - im_.left())) + rounded(k * mark.width()) / 2,
        rounded(k * (mark.top() - im_.top())) + rounded(k * mark.height()) / 2);
    zoomBy(double(frame_.height()) / mark.height());
    centreOnPicturePoint(target + padOffset_);
    return true;
}

void CaptureFrame::resetZoom()
{
    fitToFrame();
    placeInFrame();
}

QRect CaptureFrame::markInPicture(const QRect& mark) const
{
    const double k = scale();
    const int left = rounded((mark.left() - im_.left()) * k);
    const int top = rounded((mark.top() - im_.top()) * k);
    return QRect(left, top, rounded(mark.width() * k), rounded(mark.height() * k));
}

bool CaptureFrame::cut(const QRect& mark, bool inverse)
{
    if (working_.isNull() || mark.isEmpty())
        return false;
    // Taken before the change and replacing any earlier one. The pixels are shared until the
    // painter writes to result, which then gets its own copy.
    cutUndo_ = working_;
    const QRect r = markInPicture(mark);
    QImage result = working_;
    if (inverse) {
        result = NewBitmap24(working_.width(), working_.height());
        QPainter painter(&result);
        painter.drawImage(r.topLeft(), working_, r);
    } else {
        QPainter painter(&result);
        painter.fillRect(r, Qt::white);
    }
    working_ = result;
    // Unturned, the cut is also what a later turn starts from.
    if (angle_ == 0)
        unrotated_ = working_;
    return true;
}

bool CaptureFrame::undoCut()
{
    if (!cutUndo_)
        return false;
    working_ = *cutUndo_;
    if (angle_ == 0)
        unrotated_ = working_;
    cutUndo_.reset();
    return true;
}

void CaptureFrame::rotateTo(int angle)
{
    if (unrotated_.isNull())
        return;
    angle_ = angle;
    if (angle != 0) {
        // The angle is absolute: 10 followed by 20 ends at 20, and an already turned picture is
        // not resampled again.
        working_ = RotateImageInto(unrotated_, angle, unrotated_.width() / 2, unrotated_.height() / 2);
        const int side = std::max(im_.width(), im_.height());
        im_.setSize(QSize(side, side));
    } else {
        working_ = unrotated_;
        // Coming back from the square, the longer side keeps its length and the shorter is worked
        // out: 900 x 1200 shown in 480 x 480 becomes 360 x 480.
        const double a = double(working_.width()) / working_.height();
        if (working_.width() < working_.height())
            im_.setWidth(rounded(im_.height() * a));
        else
            im_.setHeight(rounded(im_.width() / a));
    }
    placeInFrame();
}

QRect CaptureFrame::framedRegion() const
{
    const double k = scale();
    return QRect(rounded(-im_.left() * k), rounded(-im_.top() * k), rounded(frame_.width() * k),
        rounded(frame_.height() * k));
}

QImage CaptureFrame::accept(int targetWidth, int targetHeight) const
{
    if (working_.isNull())
        return {};
    const double k = scale();
    const int left = rounded(-im_.left() * k);
    const int top = rounded(-im_.top() * k);
    // The edges are rounded on their own, so right - left can differ from size by a pixel: with k
    // 1.33, an offset of 1 and a frame width of 10 they are 1 and 15, while size is 13. The
    // picture is then scaled instead of copied.
    const int right = rounded(-im_.left() * k + frame_.width() * k);
    const int bottom = rounded(-im_.top() * k + frame_.height() * k);
    const QSize size(rounded(frame_.width() * k), rounded(frame_.height() * k));
    if (size.isEmpty())
        return {};
    const QRect source(left, top, right - left, bottom - top);
    QImage result;
    if (source.size() == size && working_.rect().contains(source)) {
        result = working_.copy(source);
    } else {
        result = NewBitmap24(size.width(), size.height());
        QPainter painter(&result);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), working_, source);
    }
    // Only the width decides: 900 x 1200 goes down to a target of 360 x 480, while a target 1000
    // wide leaves it alone. The aspect is not kept, so a target of another shape than the frame
    // stretches the picture.
    if (targetWidth > 0 && targetHeight > 0 && targetWidth < result.width())
        result = result.scaled(targetWidth, targetHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return To24Bit(result);
}

QString CaptureFrame::originalSizeText() const
{
    if (working_.isNull())
        return {};
    return Translate(QStringLiteral("Size"), QStringLiteral("Orginalstorlek: ")) + QString::number(working_.width())
        + QStringLiteral(" x ") + QString::number(working_.height());
}

// The resolution is framed pixels over the print width in inches: 900 pixels at 35 mm give 900 /
// (35 / 25.4), about 653 dpi.
QString CaptureFrame::reducedSizeText(double printWidthMm) const
{
    if (working_.isNull() || printWidthMm <= 0)
        return {};
    const double s = scale();
    return Translate(QStringLiteral("Reduced size: "), QStringLiteral("Storlek: "))
        + QString::number(rounded(frame_.width() * s)) + QStringLiteral(" x ")
        + QString::number(rounded(frame_.height() * s)) + QStringLiteral(" (")
        + QString::number(rounded(frame_.width() * s / (printWidthMm / 25.4))) + QStringLiteral(" dpi)");
}

QString CaptureFrame::zoomText() const
{
    if (working_.isNull())
        return {};
    return QStringLiteral("Zoom: ") + QString::number(rounded(double(im_.height()) / working_.height() * 100))
        + QStringLiteral("%");
}
