#pragma once
// Turning pictures: exact quarter turns of 24-bit pictures, a free rotation
// about a centre onto a plain square, and the rotation of pictures with an
// alpha channel into their bounding box. Positive angles turn clockwise as the
// picture is seen.
#include "imaging/bitmap.h"

// New pixel (x, y) of a 90-degree turn comes from (y, H - 1 - x); 270 from
// (W - 1 - y, x). The picture is made 24-bit.
void RotateBitmap90(QImage* image);
void RotateBitmap180(QImage* image);
void RotateBitmap270(QImage* image);
// The exact turn for 90, 180 or 270; false (and nothing done) for other angles.
bool TurnQuarter(int angle, QImage* image);

// Free rotation onto a square of side max(W, H) filled with the background;
// a centre of -1 means the middle. Angle 0 leaves the picture alone. Corners
// that leave the square are cut off.
void RotateBitmapFree(int angle, QImage* image, int centreX, int centreY, QRgb background);

// 90, 180 and 270 turn exactly, any other angle rotates freely about the
// middle onto white; the picture is always made 24-bit.
void RotateGraphic(int angle, QImage* image);

// A turn of a picture that keeps its kind: one with an alpha channel turns
// by any angle through RotatePng; any other is made 24-bit and turned only by
// exact quarter turns (other angles leave it unturned).
void RotateImage(int angle, QImage* image);

// The capture dialog's free rotation of a preview about a centre onto white.
QImage RotateImageInto(const QImage& source, int angle, int centreX, int centreY);

double NormalizeAngle360(double angle);

// Rotation into the bounding box of the turned picture; the background is
// the bottom-left pixel's colour, transparent where the picture has alpha.
// A turn that moves no far-edge pixel by more than one copies the picture.
QImage RotatePng(const QImage& source, double angle);
