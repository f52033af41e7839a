#pragma once
// The image effects of a layout's picture object, one set of rules for the
// designer's screen and for printing: a colour made transparent, greyscale or
// engraving lines, and an opacity against what lies beneath. The settings are
// keys of the object's record (trp, tpf, tpt, ImFx, hei, ImFxLineSpace,
// ImFxLineColor, ImFxLineThreshold, opa). The order is always transparency,
// then greyscale or lines, then laying over the background, then opacity.
//
// On screen the effect is recomputed from the unaltered picture, which the
// picture object keeps while it asks for effects, so repeated changes never
// accumulate.
#include "imaging/bitmap.h"

#include <QList>
#include <QPainter>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

// What the effects need of a layout's picture control.
struct EffectImage {
    Bitmap picture;                // what the control shows
    QString hint;                  // the object's record, as the control carries it
    QSize size;                    // the control's width and height
    bool stretch = true;
    std::optional<Bitmap> cache;   // the unaltered picture while effects apply
};

// Something drawn beneath a picture: its rectangle on the parent and how it
// paints itself there. The layout lists the controls in their owner's order.
struct BackgroundItem {
    QRect rect;
    std::function<void(QPainter* painter, const QRect& rect)> paint;
};

// Fields without "=" get one after their third character (a three-letter
// layout key written straight before its value); fields joined by single TABs.
QString NormalizeHintRecord(const QString& hint);
bool HasImageEffects(const QString& record);
bool ControlHasImageEffects(const EffectImage& image);

// The keypad point of position 1..9 on a picture of the size; false outside 1..9.
bool KeypadPoint(int position, QSize size, QPoint* at);
// The Windows colour of the picture at the keypad position, 0x1FFFFFFF when invalid.
int PixelAtPosition(int position, const QImage& picture);
inline constexpr int kNoColor = 0x1FFFFFFF;

// What lies beneath a control of the parent: the items before it that overlap
// it (strictly) drawn on a parent-sized bitmap, cut to the control's rectangle.
bool CompositeBackground(QSize parentSize, const QRect& control, const QList<BackgroundItem>& below, QImage* out);

// The background every on-screen opacity uses while the designer's opacity
// slider is open; process-wide.
void CaptureEffectBackground(const QImage& background);
void FreeEffectBackground();
bool HasEffectBackground();

// The on-screen effect. `record` replaces the control's hint when given;
// `background` makes what lies beneath when there is no held background. The
// result is that of the transparency step (false without one).
bool ApplyImageEffects(EffectImage* image, const QString* record, bool keepSource,
    const std::function<bool(QImage*)>& background = {});
// Puts the unaltered picture back (when asked) and drops it.
bool RestoreCachedImage(EffectImage* image, bool restore);

// The print effect into the canvas rectangle: on return image->picture holds
// the finished rendering of rect's size, to be drawn at rect. With a canvas
// the page shows through transparent pixels and opacity blends with it.
bool ApplyImageEffectsToCanvas(const QRect& rect, EffectImage* image, const QImage* canvas);
