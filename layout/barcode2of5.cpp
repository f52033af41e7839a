/*
 * Keeps the text, bar widths and outer size of an Interleaved 2 of 5 barcode in step and paints
 * it. Setters that change the length end in updateSize(), which recalculates just the side along
 * the reading direction. draw() takes its digits from drawnText() and encodes them in pairs, the
 * first digit in the bars and the second in the spaces between them.
 */
#include "layout/barcode2of5.h"

#include "foundation/rounding.h"

#include <QPainter>

#include <cmath>

namespace {

const char* const kPatterns[10] = { "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010" };

// draw() indexes the pattern table with the digit minus '0', so just ASCII digits may pass. An
// empty text passes too, and setText() then clears the code.
bool allDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString Interleaved2of5CheckDigit(const QString& digits)
{
    // Weights run 2, 1, 2, 1 from the left. For 1234: 2 + 2 + 6 + 4 = 14, and 10 - 4 gives 6. The
    // outer % 10 turns a 10 into 0.
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        int value = (digits[i].unicode() - '0') * (i % 2 == 0 ? 2 : 1);
        if (value > 9)
            value -= 9;
        sum += value;
    }
    return QString::number((10 - sum % 10) % 10);
}

void Interleaved2of5::setOrientation(Orientation orientation)
{
    if (orientation == orientation_)
        return;
    orientation_ = orientation;
    size_.transpose();
}

void Interleaved2of5::setThinBar(int pixels)
{
    if (pixels == thin_ || pixels <= 0)
        return;
    thin_ = pixels;
    // Thick bars are held between about 2.2 and 3 times the thin ones: with thin 4, a thick of 20
    // drops to 12 and one of 5 rises to 9.
    if (3 * pixels < thick_)
        thick_ = 3 * pixels;
    else if (thick_ < RoundHalfEven(2.2 * pixels))
        thick_ = int(std::trunc(2.2 * pixels)) + 1;
    updateSize();
}

void Interleaved2of5::setThickBar(int pixels)
{
    if (pixels == thick_ || pixels < 3)
        return;
    thick_ = pixels;
    if (pixels > 3 * thin_)
        thin_ = (pixels + 2) / 3;
    else if (pixels < int(std::trunc(2.2 * thin_)))
        thin_ = (10 * pixels + 21) / 22;
    updateSize();
}

void Interleaved2of5::setMaxDigits(int digits)
{
    if (digits == maxDigits_)
        return;
    maxDigits_ = digits % 2 == 1 ? digits + 1 : digits;
    if (text_.size() > maxDigits_)
        text_.truncate(maxDigits_);
    text_ = padded(text_);
    updateSize();
}

void Interleaved2of5::setZeroFill(bool on)
{
    if (on == zeroFill_)
        return;
    zeroFill_ = on;
    text_ = padded(text_);
}

void Interleaved2of5::setQuietZone(bool on)
{
    if (on == quietZone_)
        return;
    quietZone_ = on;
    updateSize();
}

bool Interleaved2of5::setText(const QString& text, QString* error)
{
    if (text == text_)
        return true;
    if (text.size() > maxDigits_ || !allDigits(text)) {
        if (error)
            *error = text.size() > maxDigits_ ? QStringLiteral("%1 innehåller mer än %2 siffror!").arg(text).arg(maxDigits_)
                                               : QStringLiteral("%1 innehåller annat än siffror!").arg(text);
        return false;
    }
    text_ = padded(text);
    return true;
}

QString Interleaved2of5::padded(const QString& text) const
{
    if (!zeroFill_ || text.isEmpty())
        return text;
    return text.rightJustified(check_ ? maxDigits_ - 1 : maxDigits_, QLatin1Char('0'));
}

int Interleaved2of5::symbolLength() const
{
    // Ten thin bars of quiet zone at each end, three thin and two thick elements for each digit,
    // then start and stop. Thin 2, thick 5, 8 digits, quiet zone on: 40 + 128 + 17 = 185.
    return (quietZone_ ? 20 * thin_ : 0) + (3 * thin_ + 2 * thick_) * maxDigits_ + 6 * thin_ + thick_;
}

void Interleaved2of5::updateSize()
{
    if (orientation_ == Orientation::Horizontal)
        size_.setWidth(symbolLength());
    else
        size_.setHeight(symbolLength());
}

QString Interleaved2of5::drawnText() const
{
    QString text = text_;
    if (text.isEmpty())
        return text;
    // The check digit comes first: a zero put in front before it would shift every weight by one
    // place.
    if (check_)
        text += Interleaved2of5CheckDigit(text);
    if (text.size() % 2 == 1)
        text.prepend(QLatin1Char('0'));
    return text;
}

void Interleaved2of5::draw(QPainter* painter, int x, int y) const
{
    const QString text = drawnText();
    if (text.isEmpty())
        return;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    const bool horizontal = orientation_ == Orientation::Horizontal;
    int cursor = 0; // along the reading direction, from the start edge
    // Spaces paint nothing but still move the cursor. Vertical codes run from the bottom edge
    // upwards.
    auto element = [&](int width, bool bar) {
        if (bar) {
            if (horizontal)
                painter->drawRect(x + cursor, y, width, size_.height());
            else
                painter->drawRect(x, y + size_.height() - cursor - width, size_.width(), width);
        }
        cursor += width;
    };
    if (quietZone_)
        cursor += 10 * thin_;
    element(thin_, true);
    element(thin_, false);
    element(thin_, true);
    element(thin_, false);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const char* bars = kPatterns[text[i].unicode() - '0'];
        const char* spaces = kPatterns[text[i + 1].unicode() - '0'];
        for (int k = 0; k < 5; ++k) {
            element(bars[k] == '1' ? thick_ : thin_, true);
            element(spaces[k] == '1' ? thick_ : thin_, false);
        }
    }
    element(thick_, true);
    element(thin_, false);
    element(thin_, true);
    painter->restore();
}
