#pragma once
// The capture dialog's paint box for live video ("pbDS"): paints the live
// session's composed preview, the frame's top at the preview's offset. It
// paints while the session's signal runs, so a frame that arrives meanwhile
// is dropped by the session rather than queued behind the paint.
#include <QPointer>
#include <QWidget>

class LiveVideoSession;

class LiveVideoBox : public QWidget {
    Q_OBJECT
public:
    explicit LiveVideoBox(QWidget* parent = nullptr);

    // The session whose preview is shown; its composition follows the box's size.
    void setSession(LiveVideoSession* session);
    // The capture frame in preview pixels (empty: no veil) and the countdown (below 0: none).
    void setCaptureFrame(const QSize& frame, int countdown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateComposition();

    QPointer<LiveVideoSession> session_;
    QSize frame_;
    int countdown_ = -1;
};
