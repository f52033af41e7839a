#pragma once
// The touch-up tools of photo capture on 24-bit pixels: brightness, contrast
// and per-channel offsets with an optional saturation change, greyscale,
// histogram contrast, the magic fill and the magic wand's marching outline.
//
// Values are what the user sees, -50..50 each (anything outside is clamped);
// internally contrast is round(v x 2.54) and the offsets round(v x 1.28)
// (RoundScaled).
// Every channel goes through a table built once per call.
#include "imaging/bitmapprocessing.h"

#include <QObject>
#include <QTimer>

struct Adjustment {
    int contrast = 0;
    int brightness = 0;
    int red = 0;
    int green = 0;
    int blue = 0;
    int saturation = 0;
};

// One channel value through contrast factor c, brightness offset b and channel offset k.
int AdjustChannel(int value, int contrastFactor, int brightnessOffset, int channelOffset);
int ContrastFactorOf(int contrast);
int OffsetOf(int value);

// The adjusted copy of the picture (made 24-bit).
QImage AdjustPixels(const QImage& source, const Adjustment& adjustment);
// Greyscale and histogram contrast first when asked, then the values (no saturation).
QImage AdjustImageInPlace(const QImage& image, const Adjustment& adjustment, bool histogram, bool greyscale);

// Every pixel that is not grey becomes (77 R + 150 G + 29 B) >> 8.
QImage GrayScaleGraphic(const QImage& image);
// The grey levels stretched over 0..255; a picture of one grey level stays
// as it is (in grey), since there is no range to stretch.
QImage HistogramContrast(const QImage& image);

// The connected area of the seed colour (grown by five pixels) repainted with
// the fill colour, or, with a seed x below 0, every pixel within tolerance.
// The mask of the area is left in `mask` when one is given.
QImage MagicFill(const QImage& source, QRgb seedColour, QRgb fillColour, int tolerance, int seedX, int seedY,
    FillMask* mask = nullptr);

// Marching ants: the mask's border pixels (never the outermost row or
// column) in runs of five white and five black, shifted by the phase.
void DrawWandOutline(QImage* overlay, const FillMask& mask, int phase);

// The wand outlines the area connected to a point of a picture shown at a
// control's size and moves the outline by two pixels every half second. The
// overlay is what the capture dialog lays exactly over its image; it repaints
// on overlayChanged. One wand runs at a time (the dialog owns it).
class MagicWand : public QObject {
    Q_OBJECT
public:
    explicit MagicWand(QObject* parent = nullptr);

    void start(const QImage& picture, QSize controlSize, QPoint at, int tolerance);
    void stop();
    bool active() const { return active_; }
    const QImage& overlay() const { return overlay_; }
    const FillMask& mask() const { return mask_; }
    int phase() const { return phase_; }
    // One tick of the animation (the timer's work).
    void step();

signals:
    void overlayChanged();

private:
    QTimer timer_;
    QImage working_;
    QImage overlay_;
    FillMask mask_;
    int phase_ = 0;
    bool active_ = false;
};

// What the adjust dialogs hand back: the mode (0 none, 1 greyscale,
// 2 histogram contrast, applied first) and the five values.
struct AdjustResult {
    int mode = 0;
    Adjustment values;
};
// The dialog's result applied to a picture, as its preview showed it.
QImage ApplyAdjustResult(const AdjustResult& result, const QImage& picture);
