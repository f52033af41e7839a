#include "imaging/livecompose.h"

#include "foundation/rounding.h"
#include "imaging/alphablend.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <array>

namespace {

// A black veil laid over a channel with the veil's alpha: (d x (255 - a) + 127) / 255.
const std::array<uchar, 256>& VeilTable()
{
    static const std::array<uchar, 256> table = [] {
        std::array<uchar, 256> t {};
        for (int d = 0; d < 256; ++d)
            t[size_t(d)] = uchar((d * (255 - kLiveVeilAlpha) + 127) / 255);
        return t;
    }();
    return table;
}

void DarkenRow(QRgb* row, int from, int to)
{
    const auto& veil = VeilTable();
    for (int x = from; x < to; ++x) {
        const QRgb p = row[x];
        row[x] = qRgb(veil[size_t(qRed(p))], veil[size_t(qGreen(p))], veil[size_t(qBlue(p))]);
    }
}

// Darkens the whole preview but the frame rectangle.
void LayVeil(QImage& preview, const QRect& keep)
{
    const int w = preview.width();
    for (int y = 0; y < preview.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(preview.scanLine(y));
        if (y < keep.top() || y > keep.bottom()) {
            DarkenRow(row, 0, w);
        } else {
            DarkenRow(row, 0, qBound(0, keep.left(), w));
            DarkenRow(row, qBound(0, keep.right() + 1, w), w);
        }
    }
}

// The number in maroon, centred in the cut-out, blended over it.
void DrawCountdown(QImage& cut, int number, int previewHeight)
{
    QImage text(cut.size(), QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::transparent);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(qMax(1, previewHeight / 2));
    const QString digits = QString::number(number);
    {
        QPainter painter(&text);
        painter.setFont(font);
        painter.setPen(QColor(128, 0, 0));
        const QFontMetrics metrics(font);
        const int x = (cut.width() - metrics.horizontalAdvance(digits)) / 2;
        const int y = (cut.height() - metrics.height()) / 2;
        painter.drawText(QPoint(x, y + metrics.ascent()), digits);
    }
    AlphaBlendBitmapRaw(kLiveCountdownAlpha, &cut, text, true);
}

} // namespace

ComposedFrame ComposeLiveFrame(const QImage& frame, const LiveComposition& composition)
{
    ComposedFrame out;
    const int W = composition.target.width();
    if (frame.isNull() || frame.height() <= 0 || W <= 0)
        return out;
    const int h = int(RoundHalfEven(W / (double(frame.width()) / double(frame.height()))));
    if (h <= 0)
        return out;
    out.preview = QImage(W, h, QImage::Format_RGB32);
    {
        QPainter painter(&out.preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(0, 0, W, h), frame);
    }
    out.offset = (composition.target.height() - h) / 2;

    const QSize fs = composition.captureFrame;
    if (fs.width() > 0 && fs.height() > 0) {
        const QRect rect(int(RoundHalfEven((W - fs.width()) / 2.0)), int(RoundHalfEven((h - fs.height()) / 2.0)),
            fs.width(), fs.height());
        out.frameRect = rect;
        if (composition.countdown >= 0) {
            // The number is drawn into a cut-out of the frame, so it never spills over the veil.
            QImage cut = out.preview.copy(rect);
            DrawCountdown(cut, composition.countdown, h);
            QPainter painter(&out.preview);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(rect.topLeft(), cut);
        }
        LayVeil(out.preview, rect.intersected(out.preview.rect()));
    }
    return out;
}
