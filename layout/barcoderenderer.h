#pragma once
// The built-in renderer of the one-dimensional symbologies of layouts:
// Code 39, Interleaved 2 of 5, EAN-128, Code 128 and Plessey, drawn straight
// onto a painter, fitted to a box and turned by quarter turns. It adds only
// what the symbology needs (start and stop, the Code 128 check value and
// code-set changes); check digits of the others are the caller's.
//
// A character that a symbology cannot carry (a Swedish letter in Code 39 or
// Code 128, a letter in Interleaved 2 of 5) is not dropped or replaced: the
// symbol is not drawn and the error names the character.
#include <QList>
#include <QRectF>
#include <QString>

class QImage;
class QPainter;

enum class BuiltinSymbology { Code39 = 0, Interleaved2of5 = 1, Ean128 = 2, Code128 = 3, Plessey = 4 };

// The elements of a symbol along its reading direction, in modules, bar
// first and alternating, from the start offset on; and the symbol's unit count.
struct BarcodePattern {
    QList<double> elements;
    double startOffset = 0; // modules before the first bar
    double units = 0; // modules the box's extent is divided into
    bool rectangles = false; // Code 128: bars as rectangles, else one-pixel lines
};

// False, with the reason, for a text the symbology cannot carry.
bool EncodeBuiltinBarcode(const QString& text, BuiltinSymbology symbology, BarcodePattern* pattern, QString* error);
// The Code 128 values of a text (start, FNC1 for EAN-128, data, code-set
// changes and shifts, check value; without the stop pattern).
bool Code128Values(const QString& text, bool ean128, QList<int>* values, QString* error);

// Draws into the box at 0, 90, 180 or 270 degrees (other angles count as 0).
// Bars are black; spaces are left as they are. The painter's pen and brush
// are as before afterwards. An empty text draws nothing and is no error.
bool DrawBarcode(QPainter* painter, const QString& text, BuiltinSymbology symbology, const QRectF& box, int angle,
    QString* error = nullptr);
// The same over a whole image, which is not cleared first.
bool DrawBarcodeToImage(QImage* image, const QString& text, BuiltinSymbology symbology, int angle, QString* error = nullptr);
