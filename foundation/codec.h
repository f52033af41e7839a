#pragma once
// Windows-1252 on disk, QString in memory. Every byte maps to one QChar and
// back: the five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) map
// to the C1 controls of the same number, and FF/FE/FD stay U+00FF/U+00FE/U+00FD,
// which the record and list formats use as markers.
#include <QByteArray>
#include <QString>

namespace Cp1252 {

QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);
// Characters outside the code page become '?'; *lossless (when given) tells
// whether every character could be written.
QByteArray encode(const QString& text, bool* lossless = nullptr);
bool canEncode(QChar c);
QChar charOf(unsigned char byte);
// The byte of a character, or -1 when the code page has none.
int byteOf(QChar c);

} // namespace Cp1252
