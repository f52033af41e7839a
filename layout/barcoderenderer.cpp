/*
 * Draws Code 39, Interleaved 2 of 5, Plessey, Code 128 and EAN-128 without a library.
 * EncodeBuiltinBarcode turns the text into a BarcodePattern: element widths that alternate between
 * bar and space, the blank offset before the first bar, and the total units the symbol is to span.
 * DrawBarcode divides the box by those units to get the size of one unit and walks the elements,
 * painting every second one. An encoder therefore has to keep the alternation and make the units
 * cover all it emits.
 */
#include "layout/barcoderenderer.h"

#include "foundation/rounding.h"

#include <QImage>
#include <QPainter>

namespace {

// Nine elements each, bar first, "1" wide.
struct Code39Char {
    char c;
    const char* pattern;
};
const Code39Char kCode39[] = {
    { '0', "000110100" }, { '1', "100100001" }, { '2', "001100001" }, { '3', "101100000" }, { '4', "000110001" },
    { '5', "100110000" }, { '6', "001110000" }, { '7', "000100101" }, { '8', "100100100" }, { '9', "001100100" },
    { 'A', "100001001" }, { 'B', "001001001" }, { 'C', "101001000" }, { 'D', "000011001" }, { 'E', "100011000" },
    { 'F', "001011000" }, { 'G', "000001101" }, { 'H', "100001100" }, { 'I', "001001100" }, { 'J', "000011100" },
    { 'K', "100000011" }, { 'L', "001000011" }, { 'M', "101000010" }, { 'N', "000010011" }, { 'O', "100010010" },
    { 'P', "001010010" }, { 'Q', "000000111" }, { 'R', "100000110" }, { 'S', "001000110" }, { 'T', "000010110" },
    { 'U', "110000001" }, { 'V', "011000001" }, { 'W', "111000000" }, { 'X', "010010001" }, { 'Y', "110010000" },
    { 'Z', "011010000" }, { '-', "010000101" }, { '.', "110000100" }, { ' ', "011000100" }, { '$', "010101000" },
    { '/', "010100010" }, { '+', "010001010" }, { '%', "000101010" }, { '*', "010010100" },
};

// Five elements per digit, "1" wide.
const char* const kInterleaved[10]
    = { "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010" };

// Module counts of the six elements of each Code 128 value.
const char* const kCode128[106] = { "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",
    "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211",
    "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113",
    "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113",
    "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112",
    "142211", "241211", "221114", "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112",
    "124211", "411212", "421112", "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113",
    "114311", "411113", "411311", "113141", "114131", "311141", "411131", "211412", "211214", "211232" };
const char* const kCode128Stop = "2331112";
// The limit counts the start and check values too, but not the stop pattern.
constexpr int kMaxCode128Values = 400;

QString cannotCarry(const char* symbology, QChar c)
{
    return QStringLiteral("%1 kan inte bära tecknet \"%2\"").arg(QLatin1String(symbology), QString(c));
}

void code39(const QString& text, BarcodePattern* p, QString* error)
{
    const QString upper = QStringLiteral("*") + text.toUpper() + QStringLiteral("*");
    for (qsizetype i = 0; i < upper.size(); ++i) {
        const QChar c = upper[i];
        const char* pattern = nullptr;
        for (const Code39Char& row : kCode39) {
            if (c == QLatin1Char(row.c))
                pattern = row.pattern;
        }
        // The asterisk is the start and stop character only.
        if (!pattern || (c == QLatin1Char('*') && i != 0 && i != upper.size() - 1)) {
            *error = cannotCarry("Code 39", c);
            return;
        }
        // Three wide elements of 5, six narrow ones of 2 and the gap of 2 below make 29 units per
        // character. The gap is also the tenth element, so the next character begins with a bar
        // again.
        for (int k = 0; k < 9; ++k)
            p->elements << (pattern[k] == '1' ? 5 : 2);
        p->elements << 2;
    }
    p->startOffset = 29;
    // Room for the text, the two asterisks and a blank margin of one character on each side.
    p->units = 29.0 * (text.size() + 4);
}

void interleaved(QString text, BarcodePattern* p, QString* error)
{
    if (text.size() % 2 == 1)
        text.prepend(QLatin1Char('0'));
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > '9') {
            *error = cannotCarry("Interleaved 2 of 5", c);
            return;
        }
    }
    p->elements << 2 << 2 << 2 << 2;
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        // The first digit of a pair sets the five bars and the second the five spaces between
        // them: "12" gives 7 2 2 7 2 2 2 2 7 7.
        const char* bars = kInterleaved[text[i].unicode() - '0'];
        const char* spaces = kInterleaved[text[i + 1].unicode() - '0'];
        for (int k = 0; k < 5; ++k)
            p->elements << (bars[k] == '1' ? 7 : 2) << (spaces[k] == '1' ? 7 : 2);
    }
    p->elements << 7 << 2 << 2;
    p->startOffset = 8;
    // A digit has two wide and three narrow elements, 2 * 7 + 3 * 2 = 20 units. The 40 units on
    // top hold the offset 8, the start 8 and the stop 11, and leave 13 blank at the end.
    p->units = 20.0 * (text.size() + 2);
}

void plessey(const QString& text, BarcodePattern* p, QString* error)
{
    // Four bits, lowest first: a set bit is a wide bar and a narrow space, a clear bit the
    // reverse. Each bit takes 9 units and each character 36. No check characters are computed
    // here; the text is encoded as it comes.
    auto addHex = [p](int value) {
        for (int bit = 0; bit < 4; ++bit) {
            if (value & (1 << bit))
                p->elements << 7 << 2;
            else
                p->elements << 2 << 7;
        }
    };
    addHex(0xB);
    for (QChar c : text.toUpper()) {
        const int value = c.isDigit() && c.unicode() <= '9' ? c.unicode() - '0'
            : c >= QLatin1Char('A') && c <= QLatin1Char('F') ? c.unicode() - 'A' + 10
                                                               : -1;
        if (value < 0) {
            *error = cannotCarry("Plessey", c);
            return;
        }
        addHex(value);
    }
    p->elements << 14 << 9 << 2 << 9 << 2 << 4 << 7 << 4 << 7 << 9;
    p->startOffset = 8;
    p->units = 36.0 * (text.size() + 7);
}

int valueOf(QChar c)
{
    // The position within sets A and B: "A" is 33 and "a" is 65, while the control characters
    // follow at 64, so a tab is 73.
    return c.unicode() >= 32 ? c.unicode() - 32 : c.unicode() + 64;
}

} // namespace

bool Code128Values(const QString& text, bool ean128, QList<int>* values, QString* error)
{
    values->clear();
    for (QChar c : text) {
        if (c.unicode() > 127) {
            *error = cannotCarry(ean128 ? "EAN-128" : "Code 128", c);
            return false;
        }
    }
    const qsizetype n = text.size();
    auto at = [&text](qsizetype i) { return text[i - 1].unicode(); }; // positions from 1
    auto isDigitAt = [&](qsizetype i) { return i >= 1 && i <= n && at(i) >= '0' && at(i) <= '9'; };
    auto fourDigits = [&](qsizetype i) { return isDigitAt(i) && isDigitAt(i + 1) && isDigitAt(i + 2) && isDigitAt(i + 3); };
    // The first position from i where four digits begin, or one past the end when there is none.
    auto nextDigitRun = [&](qsizetype i) {
        for (qsizetype k = i; k <= n - 1; ++k) {
            if (fourDigits(k))
                return k;
        }
        return n + 1;
    };
    // The first character that fits only one of the two sets decides: a control character for A,
    // one from 96 up for B. If neither follows, B is taken.
    auto preferB = [&](qsizetype i) {
        for (qsizetype k = i; k <= n; ++k) {
            if (at(k) < 32)
                return false;
            if (at(k) >= 96)
                return true;
        }
        return true;
    };
    enum Set { A, B, C } set;
    // The start value also names the first set: 105 for C, 104 for B, 103 for A. Set C pays off
    // from four digits on, since it holds two digits in one value.
    if (fourDigits(1)) {
        set = C;
        values->append(105);
    } else if (preferB(1)) {
        set = B;
        values->append(104);
    } else {
        set = A;
        values->append(103);
    }
    // FNC1 directly after the start marks the symbol as EAN-128.
    if (ean128)
        values->append(102);
    qsizetype pos = 1;
    while (pos <= n) {
        if (fourDigits(pos)) {
            if (set != C) {
                values->append(99);
                set = C;
            }
            // An odd last digit is left for set A or B. "12345" gives 105, 12, 34, then 100 to
            // change to B and 21 for the "5".
            while (isDigitAt(pos) && isDigitAt(pos + 1)) {
                values->append(10 * (at(pos) - '0') + (at(pos + 1) - '0'));
                pos += 2;
            }
        }
        const qsizetype run = nextDigitRun(pos);
        // Reached when the digit pairs end the text; the outer loop then stops.
        if (run <= pos)
            continue;
        // One run in set A or B, with shifts for single characters of the other set.
        while (pos < run && pos <= n) {
            if (preferB(pos)) {
                if (set != B) {
                    values->append(100);
                    set = B;
                }
                while (pos < run && pos <= n && at(pos) >= 32)
                    values->append(valueOf(text[pos++ - 1]));
                if (pos < run && pos <= n) { // a control character
                    // If the text after the control character leans towards A, the next round
                    // changes the set for good. Otherwise 98 shifts just this character: "a", tab,
                    // "b" gives 65, 98, 73, 66 after the start value, without leaving B.
                    if (!preferB(pos + 1))
                        continue;
                    values->append(98);
                    values->append(valueOf(text[pos++ - 1]));
                }
            } else {
                if (set != A) {
                    values->append(101);
                    set = A;
                }
                while (pos < run && pos <= n && at(pos) < 96)
                    values->append(valueOf(text[pos++ - 1]));
                if (pos < run && pos <= n) { // a lower-case character
                    // The mirror case: change to B if the rest leans that way, else shift this one
                    // letter.
                    if (preferB(pos + 1))
                        continue;
                    values->append(98);
                    values->append(at(pos) - 32);
                    ++pos;
                }
            }
        }
    }
    // The start value counts once and each later value is multiplied by its position. For "12345"
    // that is 105 + 12 + 68 + 300 + 84 = 569, and 569 % 103 = 54. It has to be computed after all
    // set changes and shifts are in the list.
    int check = values->first();
    for (qsizetype i = 1; i < values->size(); ++i)
        check += int(i) * values->at(i);
    values->append(check % 103);
    if (values->size() > kMaxCode128Values) {
        *error = QStringLiteral("texten är för lång för Code 128 (%1 värden, högst %2)").arg(values->size()).arg(kMaxCode128Values);
        return false;
    }
    return true;
}

bool EncodeBuiltinBarcode(const QString& text, BuiltinSymbology symbology, BarcodePattern* pattern, QString* error)
{
    *pattern = BarcodePattern();
    // The encoders report failure only through this text, so a failing one must leave it
    // non-empty. A failure also empties the pattern, so no half-built elements reach the caller.
    QString reason;
    switch (symbology) {
    case BuiltinSymbology::Code39:
        code39(text, pattern, &reason);
        break;
    case BuiltinSymbology::Interleaved2of5:
        interleaved(text, pattern, &reason);
        break;
    case BuiltinSymbology::Plessey:
        plessey(text, pattern, &reason);
        break;
    case BuiltinSymbology::Code128:
    case BuiltinSymbology::Ean128: {
        QList<int> values;
        if (!Code128Values(text, symbology == BuiltinSymbology::Ean128, &values, &reason))
            break;
        for (int value : values) {
            for (int k = 0; k < 6; ++k)
                pattern->elements << kCode128[value][k] - '0';
        }
        for (int k = 0; kCode128Stop[k]; ++k)
            pattern->elements << kCode128Stop[k] - '0';
        pattern->startOffset = 11;
        pattern->units = 11.0 * (text.size() + 2);
        // The reserved units do not cover every value drawn (set changes, the
        // check value, the stop): the symbol is fitted to the box instead of
        // running past its far edge.
        double modules = pattern->startOffset * 2;
        for (double e : pattern->elements)
            modules += e;
        // "A" takes 46 modules for start, letter, check and stop, 68 with a blank offset on both
        // sides, against 33 reserved, so 68 wins. Twenty digits need only 167 of 242, and the
        // reserved units stay.
        pattern->units = std::max(pattern->units, modules);
        pattern->rectangles = true;
        break;
    }
    }
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        *pattern = BarcodePattern();
        return false;
    }
    if (symbology == BuiltinSymbology::Plessey) {
        double modules = pattern->startOffset * 2;
        for (double e : pattern->elements)
            modules += e;
        pattern->units = std::max(pattern->units, modules);
    }
    return true;
}

bool DrawBarcode(QPainter* painter, const QString& text, BuiltinSymbology symbology, const QRectF& box, int angle,
    QString* error)
{
    if (text.isEmpty())
        return true;
    BarcodePattern pattern;
    if (!EncodeBuiltinBarcode(text, symbology, &pattern, error))
        return false;
    // Only quarter turns are drawn; any other angle counts as 0.
    if (angle != 90 && angle != 180 && angle != 270)
        angle = 0;
    const bool vertical = angle == 90 || angle == 270;
    // At 180 and 270 positions are measured from the far edge, which reverses the order of the
    // bars.
    const bool mirrored = angle == 180 || angle == 270;
    const double extent = vertical ? box.height() : box.width();
    const double length = vertical ? box.width() : box.height();
    const double module = extent / pattern.units;
    painter->save();
    // An outline would widen the bars.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    double p = pattern.startOffset * module;
    bool bar = true;
    for (double modules : pattern.elements) {
        const double w = modules * module;
        if (bar) {
            double from;
            double to;
            // With rectangles set, both edges are rounded, so bars keep their true places but
            // equal ones may differ by a pixel: at 1.4 pixels a module, a single-module bar at
            // 15.4 covers 15 to 17 and one at 21 covers 21 to 22. Without it the width is rounded
            // by itself, and equal bars come out equally wide.
            if (pattern.rectangles) {
                from = mirrored ? double(RoundHalfEven(extent - (p + w))) : double(RoundHalfEven(p));
                to = mirrored ? double(RoundHalfEven(extent - p)) : double(RoundHalfEven(p + w));
            } else {
                from = double(RoundHalfEven(mirrored ? extent - w - p : p));
                to = from + double(RoundHalfEven(w));
            }
            const QRectF rect = vertical ? QRectF(box.left(), box.top() + from, length, to - from)
                                         : QRectF(box.left() + from, box.top(), to - from, length);
            painter->drawRect(rect);
        }
        // The position advances unrounded, so rounding errors do not add up along the symbol.
        p += w;
        bar = !bar;
    }
    painter->restore();
    return true;
}

bool DrawBarcodeToImage(QImage* image, const QString& text, BuiltinSymbology symbology, int angle, QString* error)
{
    // The image is not cleared first: the bars are painted over what it holds, so the caller fills
    // the background.
    QPainter painter(image);
    return DrawBarcode(&painter, text, symbology, QRectF(0, 0, image->width(), image->height()), angle, error);
}
