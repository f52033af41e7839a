/*
 * Builds one preview image from a live camera frame: the frame is scaled to the target width, then
 * the optional countdown is drawn inside the centred capture frame and everything outside that
 * frame is darkened. The countdown and the veil both need a capture frame with a positive size.
 * Input that cannot be scaled gives back a default ComposedFrame.
 */
#include "imaging/livecompose.h"

#include "foundation/rounding.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>


namespace {

// Darkens the whole preview but the frame rectangle: black laid over it at the veil's alpha.
void LayVeil(QImage& preview, const QRect& keep)
{
    QPainter painter(&preview);
    const QColor veil(0, 0, 0, kLiveVeilAlpha);
    const int w = preview.width();
    const int h = preview.height();
    // The four strips do not overlap, so no pixel is darkened twice. QRect::bottom() is the last
    // row inside: with top 100 and height 400 it is 499, and the lower strip starts at 500.
    painter.fillRect(QRect(0, 0, w, keep.top()), veil);
    painter.fillRect(QRect(0, keep.bottom() + 1, w, h - keep.bottom() - 1), veil);
    painter.fillRect(QRect(0, keep.top(), keep.left(), keep.height()), veil);
    painter.fillRect(QRect(keep.right() + 1, keep.top(), w - keep.right() - 1, keep.height()), veil);
}

// The number in maroon, centred in the frame and laid over the picture at
// the countdown's opacity; clipped to the frame, so it never spills onto the veil.
void DrawCountdown(QImage& preview, const QRect& frame, int number, int previewHeight)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(qMax(1, previewHeight / 2));
    const QString digits = QString::number(number);
    const QFontMetrics metrics(font);
    const int x = frame.left() + (frame.width() - metrics.horizontalAdvance(digits)) / 2;
    const int y = frame.top() + (frame.height() - metrics.height()) / 2;
    QPainter painter(&preview);
    painter.setClipRect(frame);
    painter.setFont(font);
    painter.setPen(QColor(128, 0, 0));
    painter.setOpacity(kLiveCountdownAlpha / 255.0);
    // drawText expects the baseline, so the ascent is added to the top of the centred text.
    painter.drawText(QPoint(x, y + metrics.ascent()), digits);
}

} // namespace

ComposedFrame ComposeLiveFrame(const QImage& frame, const LiveComposition& composition)
{
    ComposedFrame out;
    const int W = composition.target.width();
    if (frame.isNull() || frame.height() <= 0 || W <= 0)
        return out;
    // Keeps the proportions: a 640 x 480 frame at width 600 gives 600 / 1.333 = 450.
    const int h = int(RoundHalfEven(W / (double(frame.width()) / double(frame.height()))));
    if (h <= 0)
        return out;
    out.preview = QImage(W, h, QImage::Format_RGB32);
    {
        QPainter painter(&out.preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A new QImage has undefined pixels; Source mode overwrites them instead of blending a
        // translucent frame with them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(0, 0, W, h), frame);
    }
    // Negative when the preview is taller than the target: (600 - 800) / 2 = -100.
    out.offset = (composition.target.height() - h) / 2;

    const QSize fs = composition.captureFrame;
    if (fs.width() > 0 && fs.height() > 0) {
        const QRect rect(int(RoundHalfEven((W - fs.width()) / 2.0)), int(RoundHalfEven((h - fs.height()) / 2.0)),
            fs.width(), fs.height());
        out.frameRect = rect;
        if (composition.countdown >= 0)
            DrawCountdown(out.preview, rect, composition.countdown, h);
        // A capture frame larger than the preview is cut to it here, which keeps the strip sizes
        // from going negative; frameRect keeps the uncut rectangle.
        LayVeil(out.preview, rect.intersected(out.preview.rect()));
    }
    return out;
}
