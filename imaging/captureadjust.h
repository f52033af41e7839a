#pragma once
// The touch-up values of the capture dialog without its widgets: the five
// classic value fields and the colour icons that step them, the standard
// sliders (contrast, brightness, saturation and three colour balances), the
// rotation field and the review frame over the picture.
//
// The values are absolute: the dialog renders the picture from its working
// copy with them every time, so nothing accumulates rounding.
#include "imaging/adjust.h"

#include <QRect>
#include <QSize>
#include <QString>

// A classic value field as a number: empty and "-" (a number being typed)
// count as 0. False for any other text that is no integer.
bool ValueFieldNumber(const QString& text, int* value);
// The field as written back after a change: limited to -50..50.
int LimitValueField(int value);

// The classic fields: contrast, brightness, red, green, blue.
struct ClassicValues {
    int contrast = 0, brightness = 0, red = 0, green = 0, blue = 0;
    Adjustment adjustment() const { return { contrast, brightness, red, green, blue, 0 }; }
};

// What hovering a colour icon (tag 0..13) renders: the fields stepped by s
// and the half step h; the two reset icons render their fields as 0 and
// leave them. The fields themselves are stepped in *values.
Adjustment StepClassicValues(int tag, int step, int halfStep, ClassicValues* values);
// A click: tag 0 sets contrast and brightness to 0, tag 13 the colours.
void ResetClassicValues(int tag, ClassicValues* values);
// Whether the tag is one of the icons.
bool IsClassicIconTag(int tag);

// The standard sliders' labels.
struct StandardValues {
    int contrast = 0, brightness = 0, saturation = 0;
    int cyanRed = 0, magentaGreen = 0, yellowBlue = 0;
    // The balance is relative: the mean of the three is taken out.
    Adjustment adjustment() const;
};
// A tool button's step (tags 1..12, 21, 22) on the values; false for others.
bool StepStandardValue(int tag, int step, StandardValues* values);
// Slider position and value: value = round(100 / t x left) - 50, t the free track.
int SliderValueOf(int left, int track);
int KnobLeftOf(int value, int track);

// The rotation field's value: a value outside -180..180 is brought inside
// (*rewritten set); the picture is then turned by the new value.
int NormaliseRotationField(int angle, bool* rewritten);

// The review frame inside the frame from its record ("Half" = "Left",
// "Right", "Top", "Bottom", "Center", or "Width", "Height", "Left", "Top");
// empty: the whole frame.
QRect ReviewFrameRect(const QString& record, QSize frame);
// The record of a frame; empty when it is the whole frame at (0, 0).
QString ReviewFrameRecord(const QRect& rect, QSize frame);
QString ReviewFramePreset(const QString& half);
