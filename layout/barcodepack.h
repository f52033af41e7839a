#pragma once
// The barcodes that the built-in renderer does not draw, through libzint:
// DataMatrix, QR Code, PDF417, EAN-8, EAN-13, UPC-A, PostNet, MSI Plessey,
// Code 93, Codabar and the others of the type-name table, rendered into a box,
// turned and with white left transparent; and the check characters the
// renderers need (modulo 10, Plessey).
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

// The zint symbology of a barcode type name (ignoring case); 0 for none.
int BarcodeSymbologyFromName(const QString& name);

// One modulo-10 check digit: "Mod 10 2:1" (Luhn) or "Mod 10 3:1" (EAN),
// weights from the last digit; empty for an empty text or one that is not digits.
QString BarcodeCheckChars(const QString& text, const QString& checkType);

// The two check characters of a Plessey code (the CRC of its hexadecimal
// digits); empty when the text is not hexadecimal. Stands in for the
// Windows check-character plug-in.
QString PlesseyCheckChars(const QString& text);

bool IsSevenBit(const QString& text);
// The side of the smallest square DataMatrix symbol that holds the text;
// false (and the sides unchanged) above the largest capacity.
bool DataMatrixSize(const QString& text, int* rows, int* columns);

// Settings of a rendering: a key=value record ("Type", "Check", "CheckType",
// "ShowText", "Angle", "lbk"; ";" also separates), or just the type name.
// False, with the reason, when nothing was drawn: an empty text, an unknown
// type, or a text the symbology cannot carry.
bool RenderBarcodeImage(const QString& text, const QString& settings, QPainter* painter, const QRect& box,
    QString* error = nullptr);
// The symbol alone as an image (white background, black modules), for tests
// and previews; null on failure.
QImage BarcodePackImage(const QString& text, const QString& settings, QSize size, QString* error = nullptr);

// A DataMatrix symbol of rows x columns modules (0: the smallest that fits)
// scaled into the box; -1 when nothing could be drawn.
int DrawDataMatrix(const QString& text, QPainter* painter, const QRect& box, int rows, int columns, QString* error = nullptr);
