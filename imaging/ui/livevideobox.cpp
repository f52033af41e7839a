/*
 * Shows a live session's composed preview and keeps the session told of the box size, capture
 * frame and countdown it has to compose for. A new session, new frame values and a resize all end
 * in updateComposition(), and previewChanged brings the result back to paintEvent().
 */
#include "imaging/ui/livevideobox.h"

#include "imaging/livevideo.h"

#include <QPainter>

LiveVideoBox::LiveVideoBox(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pbDS"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LiveVideoBox::setSession(LiveVideoSession* session)
{
    // Without this the earlier session would go on repainting the box beside the new one.
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session)
        connect(session, &LiveVideoSession::previewChanged, this, [this] { repaint(); });
    updateComposition();
}

void LiveVideoBox::setCaptureFrame(const QSize& frame, int countdown)
{
    frame_ = frame;
    countdown_ = countdown;
    updateComposition();
}

void LiveVideoBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateComposition();
}

void LiveVideoBox::updateComposition()
{
    if (session_)
        session_->setComposition({ size(), frame_, countdown_ });
    update();
}

void LiveVideoBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ComposedFrame* preview = session_ ? &session_->preview() : nullptr;
    if (!preview || preview->isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const int top = preview->offset;
    const int bottom = top + preview->preview.height();
    // A box 480 high with a preview 360 high at offset 60 gets black from 0 to 60 and from 420 to
    // 480.
    if (top > 0)
        painter.fillRect(QRect(0, 0, width(), top), Qt::black);
    if (bottom < height())
        painter.fillRect(QRect(0, bottom, width(), height() - bottom), Qt::black);
    painter.drawImage(QPoint(0, top), preview->preview);
}
