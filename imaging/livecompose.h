#pragma once
// What the live video shows of one camera frame: the frame scaled to the
// width of the picture box, and, while the dialog frames a capture, a veil
// that darkens everything outside the capture frame, with the countdown's
// number in the frame. A pure function of its arguments, so that the live
// session, the tests and the benchmark compose frames the same way.
#include <QImage>
#include <QRect>
#include <QSize>

struct LiveComposition {
    QSize target;        // the picture box the preview is painted into
    QSize captureFrame;  // the capture frame in preview pixels; empty: no veil
    int countdown = -1;  // the number shown in the capture frame; below 0: none
};

struct ComposedFrame {
    QImage preview;      // the target's width, the frame's proportion (RGB32)
    int offset = 0;      // where the preview's top goes in the target
    QRect frameRect;     // the bright capture frame within the preview; empty without one

    bool isNull() const { return preview.isNull(); }
};

// Null for an empty frame or a target without width.
ComposedFrame ComposeLiveFrame(const QImage& frame, const LiveComposition& composition);

// Darkening of the veil and opacity of the countdown's number, as alphas 0..255.
inline constexpr int kLiveVeilAlpha = 63;
inline constexpr int kLiveCountdownAlpha = 95;
