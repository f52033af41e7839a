#pragma once
// Drawing with an opacity below 100 %: keep a copy of what lay beneath an
// object, draw the object, then lay the copy back over it with the weight the
// opacity leaves over. Per channel the result is
// (source x alpha + destination x (255 - alpha)) / 255, rounded.
//
// Canvases here are QImages (a page being composed, a preview, a thumbnail);
// a device that cannot be read back (a printer) composes into an image first.
#include <QImage>
#include <QRect>

// round((100 - percent) x 2.55), halves to even; percent is clamped to 0..100.
int BlendAlphaOfPercent(int percent);

// The process-wide copy of the background, taken before an object is drawn.
void CaptureAlphaBackground(const QImage& canvas, const QRect& rect);
void FreeAlphaBackground();
bool HasAlphaBackground();

// Blends the same rectangle of the source canvas (or, without one, the held
// background from (0, 0)) onto the destination's rectangle. False without a
// source, and for a nested call while a blend runs.
bool AlphaBlendRect(int percent, const QRect& rect, QImage* destination, const QImage* source);
// The source from (0, 0) over the whole destination.
bool AlphaBlendBitmap(int percent, QImage* destination, const QImage& source);
// The same with the constant alpha given; with premultiplied set, the source's
// own alpha (premultiplied ARGB) scales it further as the system blend does.
bool AlphaBlendBitmapRaw(int alpha, QImage* destination, const QImage& source, bool premultiplied);
