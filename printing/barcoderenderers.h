#pragma once
// What the print engine needs of barcode renderers: the built-in
// one-dimensional symbologies drawn straight onto the page, the barcode
// pack's symbols (QR Code, EAN-13), DataMatrix and the Plessey check
// characters. The layout model's renderers are in place from the start;
// tests may put others in for a while.
#include <QRect>
#include <QString>

class QImage;
class QPainter;

struct BarcodeRenderers {
    // Each drawing routine gives false with the reason in error (empty when
    // there is nothing to tell) when it drew nothing.
    // Type 0 Code 39, 1 Interleaved 2 of 5, 2 EAN-128, 3 Code 128, 4 MSI
    // Plessey into the rectangle at the angle (0 to 540, not reduced).
    bool (*drawBarcode)(const QString& text, int type, const QRect& rect, int angle, QPainter& painter, QString* error)
        = nullptr;
    // A barcode pack symbol filling the rectangle of the image; settings are a
    // bare type name ("QrCode", "EAN-13") or a TAB key=value record.
    bool (*renderBarcodeImage)(const QString& text, const QString& settings, QImage& image, const QRect& rect,
        QString* error) = nullptr;
    // The DataMatrix symbol into the image.
    bool (*drawDataMatrix)(const QString& text, QImage& image, int size, QString* error) = nullptr;
    // The Plessey check characters; empty without the plug-in.
    QString (*plesseyCheckChars)(const QString& text) = nullptr;
};

// Not owned; nullptr puts the layout model's back. Returns the previous ones.
const BarcodeRenderers* InstallBarcodeRenderers(const BarcodeRenderers* renderers);
const BarcodeRenderers* InstalledBarcodeRenderers();
