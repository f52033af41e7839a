/*
 * Converts between Windows-1252 bytes and UTF-16 text through one table of 32 entries for the
 * bytes 80 to 9F; every other byte equals its code point. charOf and byteOf are each other's
 * inverse, and decode and encode apply them position by position, so the number of bytes and of
 * QChars stays the same.
 */
#include "codec.h"

#include <array>

namespace {

// 0x80..0x9F; the undefined bytes map to the C1 control of the same number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

namespace Cp1252 {

QChar charOf(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHigh[byte - 0x80]);
    return QChar(char16_t(byte));
}

int byteOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // The index in the table gives the byte back: U+20AC stands at index 0 and returns 0x80,
    // U+0178 at index 31 and returns 0x9F.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

bool canEncode(QChar c) { return byteOf(c) >= 0; }

QString decode(const char* data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = charOf(static_cast<unsigned char>(data[i]));
    return out;
}

QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

QByteArray encode(const QString& text, bool* lossless)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    bool all = true;
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteOf(text.at(i));
        if (b < 0) {
            all = false;
            // A surrogate pair counts as two QChars and becomes two question marks.
            dst[i] = '?';
        } else {
            dst[i] = static_cast<char>(b);
        }
    }
    if (lossless)
        *lossless = all;
    return out;
}

} // namespace Cp1252
