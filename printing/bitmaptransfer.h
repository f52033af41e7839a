#pragma once
// Two ways a picture reaches a rectangle of the output device: as a
// device-independent bitmap (24-bit rows, bottom-up, each row padded to whole
// 32-bit words; the form drivers that handle device bitmaps badly still take)
// or by the painter's own stretch drawing. Which one a job uses is decided per
// device (UseDibTransfer, printout.h). Both fit a picture into its rectangle
// by the same anchor rule. They report failure as false; the callers word the
// message.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

// The picture keeps its proportions, touches two opposite sides of the
// rectangle and sits at the upper left unless the anchor ("LowerLeft",
// "LowerRight", "UpperRight", "Center", compared ignoring case) moves it along
// the free direction.
QRect FitToAnchor(const QRect& rect, const QSize& pictureSize, const QString& anchor);

// A 24-bit bottom-up DIB of the image: the 40-byte header, then the rows.
struct Dib {
    QByteArray header;
    QByteArray bits;
    int width = 0;
    int height = 0;
    int stride = 0;
};
Dib ImageToDib(const QImage& image);

// Stretches the image over the rectangle as a DIB. A transparent picture is
// combined with what lies under it (white lets the page through), an opaque
// one replaces it.
bool BltTBitmapAsDib(QPainter& painter, const QRect& rect, const QImage& image, bool transparent);
bool BltTBitmapAsDibFitted(QPainter& painter, QRect rect, const QImage& image, bool transparent,
    const QString& anchor, bool fit);
bool DoStrechDraw(QPainter& painter, QRect rect, const QImage& image, const QString& anchor, bool fit);
