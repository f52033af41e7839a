/*
 * Converts layout lengths between millimetres, editor pixels and texts, and reads and writes the
 * numbers of the files. Reading goes through ParseDecimal or ParseInteger, which give nothing for
 * bad input. Writing builds the text with a point and exchanges the separator last, so the
 * comparisons in between hold for every locale.
 */
#include "layout/layoutunits.h"

#include "foundation/localesettings.h"
#include "foundation/rounding.h"

#include <cmath>

namespace {

QString withSeparator(QString text)
{
    const QChar separator = LocaleSettings::current().decimalSeparator;
    if (separator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

} // namespace

Length Length::fromEditorPixels(double pixels, double zoom)
{
    // A zoom of 0 gives a zero length instead of a division by zero.
    return Length(zoom == 0 ? 0 : pixels / 4.0 / zoom);
}

std::optional<Length> Length::parse(const QString& text)
{
    const std::optional<double> value = ParseDecimal(text);
    if (!value)
        return std::nullopt;
    return Length(*value);
}

int Length::editorPixels(double zoom) const
{
    // Halves go to the even neighbour: 0.625 mm is 2.5 pixels and gives 2, 0.875 mm is 3.5 and
    // gives 4.
    return int(RoundHalfEven(mm_ * 4.0 * zoom));
}

QString Length::text() const
{
    return FormatFixed2(mm_);
}

QString FormatFixed2(double value)
{
    QString text = QString::number(value, 'f', 2);
    // A small negative value such as -0.001 would otherwise show as a negative zero.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return withSeparator(text);
}

QString FormatUpTo2(double value)
{
    QString text = QString::number(value, 'f', 2);
    // Two decimals are there at the start, so the point stops the loop before the whole part:
    // "10.00" becomes "10." and then "10".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // Drops the zero before the point and keeps the sign: "0.5" becomes ".5", "-0.5" becomes
    // "-.5".
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    // A value that rounds to zero gives an empty text.
    if (text == QLatin1String("0") || text == QLatin1String("-0"))
        text.clear();
    return withSeparator(text);
}

QString FormatGeneral(double value)
{
    return withSeparator(QString::number(value, 'g', 15));
}

std::optional<double> ParseDecimal(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // There are no thousands separators: "1,234" reads as 1.234, and "1,234.5" has two points and
    // gives nothing.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> ParseInteger(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    // Checked by hand because toInt would let blanks around the number pass.
    for (qsizetype k = i; k < text.size(); ++k) {
        if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // Digits alone can still overflow: 2147483648 fails here.
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString PixelsToMmText(double pixels, int zoomPercent)
{
    return Length::fromEditorPixels(pixels, zoomPercent / 100.0).text();
}

std::optional<int> MmTextToPixels(const QString& text, int zoomPercent)
{
    const std::optional<Length> length = Length::parse(text);
    if (!length)
        return std::nullopt;
    return length->editorPixels(zoomPercent / 100.0);
}
