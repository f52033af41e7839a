#pragma once
// Small pictures of layouts for the layout library, the preview browsers and
// the card-size dialog: the layout drawn by the renderers in their thumbnail
// mode (field names instead of values, sample barcodes, template positions,
// screen-only objects too), scaled to fit, centred and framed.
#include <QImage>
#include <QString>
#include <QStringList>

// Draws the layout file into the bitmap, which keeps its size, with the
// sample values of the layout's data file and the photo given for its photo
// objects. Returns the problems met (each also shown through the prompter).
QStringList DrawLayoutThumbnail(const QString& fileName, QImage& bitmap, const QImage& photo = QImage());

// The zoom (percent) and the offsets (mm) that fit a layout of the size into
// a bitmap, at the design scale of 4 pixels per millimetre.
struct ThumbnailFit {
    double zoom = 100;
    double leftMm = 0;
    double topMm = 0;
};
ThumbnailFit FitThumbnail(double widthMm, double heightMm, QSize bitmap);
