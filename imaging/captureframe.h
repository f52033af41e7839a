#pragma once
// The geometry of the capture dialog without its widgets: a fixed frame and
// the picture behind it, placed by its rectangle in frame coordinates (the
// displayed size gives the zoom, the position the pan). Whatever lies under
// the frame when the user accepts becomes the stored picture, cut out at the
// picture's own resolution and reduced to the target size when one is set.
//
// One picture may serve two captures (a photo and a signature from one
// scan): a split percentage keeps the whole picture and frames its first
// part; the next capture in keep mode 100 frames the rest.
//
// Zooming out past the point where the picture covers the frame widens the
// picture with a white margin so the frame stays covered; the margin never
// grows the picture beyond kMaxMarginFactor times the picture it was given
// (each side), so repeated zoom-outs cannot make it grow without bound.
//
// The pictures held are 24-bit. Colour values are not applied here: the
// dialog renders them from working() (see captureadjust.h).
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

struct FrameMemory;

class CaptureFrame {
public:
    static constexpr int kMaxMarginFactor = 3;
    static constexpr double kZoomStep = 1.1;
    static constexpr double kFineZoomStep = 1.01;

    // The frame for a kind (1 photo, 2 signature, 3 square, other: unchanged)
    // with the method (1 video, 61 live camera use their own sizes) and the
    // remembered ratios; liveHeight is the live camera's picture height.
    static QSize FrameSizeFor(int kind, int method, const FrameMemory& memory, int liveHeight, QSize current);

    void setFrameSize(QSize size) { frame_ = size; }
    QSize frameSize() const { return frame_; }
    void setKeepMode(int keepMode, bool splitVertical)
    {
        keepMode_ = keepMode;
        splitVertical_ = splitVertical;
    }
    int keepMode() const { return keepMode_; }

    // A new picture: kept for a following keep-mode-100 call when the keep
    // mode is a split, fitted to the frame when asked, then placed.
    void showCaptured(const QImage& picture, bool fit);
    // The kept picture of an earlier split capture, framed by keep mode 100.
    bool showKept();
    bool hasKept() const { return !kept_.isNull(); }

    const QImage& working() const { return working_; }
    const QImage& unrotated() const { return unrotated_; }
    // Replaces the working picture without touching the geometry (touch-up).
    void setWorking(const QImage& picture) { working_ = picture; }
    // A change every later turn starts from: the working and the un-rotated picture.
    void setBase(const QImage& picture)
    {
        working_ = picture;
        unrotated_ = picture;
        angle_ = 0;
    }
    // The part of the picture under the frame, in picture pixels.
    QRect framedRegion() const;
    QRect imageRect() const { return im_; }
    bool isEmpty() const { return working_.isNull(); }
    // Picture pixels per screen pixel.
    double scale() const;

    void fitToFrame();
    void placeInFrame();
    QPoint frameCentrePoint() const;
    void centreOnPicturePoint(QPoint point);
    void panTo(int left, int top);
    void panBy(int dx, int dy) { panTo(im_.left() + dx, im_.top() + dy); }
    // Positive f multiplies the displayed height, negative divides by -f.
    void zoomBy(double factor);
    // 1 in, 2 out; keeps the picture point under the frame's centre.
    void zoomStep(int direction, bool fine);
    // The zoom to a marked rectangle (frame coordinates): false for one under
    // 8 x 8 pixels, which is only dropped.
    bool zoomToMarked(const QRect& mark);
    // The picture back to its fitted place.
    void resetZoom();

    // The mark (frame coordinates) in picture pixels.
    QRect markInPicture(const QRect& mark) const;
    // White over the mark, or everywhere but the mark (inverse); one undo level.
    bool cut(const QRect& mark, bool inverse);
    bool undoCut();
    bool canUndoCut() const { return cutUndo_.has_value(); }
    void dropCutUndo() { cutUndo_.reset(); }

    int angle() const { return angle_; }
    // The rotation field's value applied from the un-rotated picture: a
    // non-zero angle turns it onto a square, 0 brings back the upright picture.
    void rotateTo(int angle);

    // The part under the frame at the picture's resolution, reduced to the
    // target (only when the target is narrower than the result).
    QImage accept(int targetWidth, int targetHeight) const;

    // The status line's texts: original size, the framed size with its
    // resolution at the print width, the zoom.
    QString originalSizeText() const;
    QString reducedSizeText(double printWidthMm) const;
    QString zoomText() const;

private:
    QSize regionSize(QSize picture) const;

    QSize frame_ { 360, 480 };
    QImage working_;
    QImage unrotated_;
    QImage kept_;
    QSize given_;         // the picture as given, before any margin
    QRect im_;
    int keepMode_ = 0;
    bool splitVertical_ = false;
    QSize region_;        // the split part recorded by the last split capture
    int keptPercent_ = 0; // that capture's split percent
    int angle_ = 0;       // the turn working_ has against unrotated_
    QPoint padOffset_;    // where the last zoom put the old picture in its margin
    std::optional<QImage> cutUndo_;
};
