#pragma once
// The picture of a barcode object ("bam"): its symbology, angle, test data
// and check method drawn into an image of the object's size, white left
// transparent. The designer shows it; the print engine draws the same
// routine with the visit's value in place of the test data.
#include <QImage>
#include <QSize>
#include <QString>

#include "layout/layoutobjects.h"

// The symbology numbers of barcode objects: 0 Code 39, 1 Interleaved 2 of 5,
// 2 EAN-128, 3 Code 128, 4 Plessey, 5 DataMatrix, 9 barcode file (not drawn),
// 21 QR Code, 22 EAN-13.
int BarcodeObjectSymbology(const QString& btp);

// The whole number after "[DB]" of a field reference, or -1.
int FieldFormatWidth(const QString& reference);

// The text drawn for a value: check character by `chk`, then zero-padded to
// the width of the object's field reference.
QString BarcodeObjectText(const BarcodePicture& barcode, const QString& value);

// Draws the barcode of value (the test data when empty) into a transparent
// image of size pixels. A null image and the reason when it cannot be drawn.
QImage RenderBarcodeObject(const BarcodePicture& barcode, QSize pixels, const QString& value = QString(),
    QString* error = nullptr);
