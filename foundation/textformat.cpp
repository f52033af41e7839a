/*
 * Expands a format text against a list of QVariant arguments in one pass from left to right.
 * FormatText parses each specifier, picks its argument and applies the width, while formatOne
 * checks that the argument's type suits the type letter and turns the value into text. Numbers are
 * first written with a plain point, and the regional separators go in afterwards. A misfit comes
 * back from formatOne as an empty optional and ends the whole call with an empty text, so no
 * half-formatted result gets out.
 */
#include "textformat.h"

#include <QMetaType>

#include <cmath>
#include <optional>

#include "localesettings.h"

namespace {

// Bool is left out, so a bool given to %d makes the format fail instead of printing 0 or 1.
bool isIntegerType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatType(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || isIntegerType(v);
}

bool isTextType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::Char:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

bool isUnsignedType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool is64Bit(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::ULongLong;
}

// Adds leading zeros and never cuts. A missing precision arrives as -1 and leaves the digits
// alone; 7 with a minimum of 3 gives 007.
QString padDigits(QString digits, int minimum)
{
    if (digits.size() < minimum)
        digits.prepend(QString(minimum - digits.size(), QLatin1Char('0')));
    return digits;
}

// Groups the integer part of a plain decimal text ("-1234567.50").
QString withThousands(const QString& plain, QChar decimal, QChar thousand)
{
    // The minus is set aside so that it does not count as a digit; otherwise -123456 would get a
    // separator straight after the sign.
    qsizetype start = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype dot = plain.indexOf(QLatin1Char('.'));
    if (dot < 0)
        dot = plain.size();
    QString intPart = plain.mid(start, dot - start);
    QString grouped;
    for (qsizetype i = 0; i < intPart.size(); ++i) {
        // A separator goes in where the number of digits still to write is a multiple of three: in
        // 1234567 before index 1 (6 left) and index 4 (3 left). A null separator turns grouping
        // off.
        if (i > 0 && (intPart.size() - i) % 3 == 0 && !thousand.isNull())
            grouped.append(thousand);
        grouped.append(intPart.at(i));
    }
    QString result = plain.left(start) + grouped;
    if (dot < plain.size())
        result += decimal + plain.mid(dot + 1);
    return result;
}

QString fixed(double value, int precision, QChar decimal)
{
    QString text = QString::number(value, 'f', precision);
    return text.replace(QLatin1Char('.'), decimal);
}

// "1.50000000000000E+000": precision significant digits, signed exponent of
// at least three digits.
QString exponent(double value, int precision, QChar decimal)
{
    if (precision < 1)
        precision = 1;
    // The 'E' format counts digits after the point, hence one less than the significant digits.
    // 1234.5 with precision 3 gives 1.23E+03, which the padding turns into 1.23E+003.
    QString text = QString::number(value, 'E', precision - 1);
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    if (e >= 0) {
        QString mantissa = text.left(e);
        QString exp = text.mid(e + 1);
        QChar sign = QLatin1Char('+');
        if (exp.startsWith(QLatin1Char('-')) || exp.startsWith(QLatin1Char('+'))) {
            sign = exp.at(0);
            exp = exp.mid(1);
        }
        text = mantissa + QLatin1Char('E') + sign + padDigits(exp, 3);
    }
    return text.replace(QLatin1Char('.'), decimal);
}

// The shortest form with at most precision significant digits; the exponent
// form only when the fixed one would need it.
QString general(double value, int precision, QChar decimal)
{
    if (precision < 1 || precision > 15)
        precision = 15;
    // log10(0) is minus infinity and has no int value, so zero must leave before the exponent is
    // worked out.
    if (value == 0.0)
        return QStringLiteral("0");
    const int exp10 = int(std::floor(std::log10(std::fabs(value))));
    QString text;
    // 1234567 with precision 3 has exp10 6 and becomes 1.23E+06. 0.00002 has exp10 -5 and still
    // gets the fixed form, 0.000002 does not.
    if (exp10 >= precision || exp10 < -5) {
        text = QString::number(value, 'E', precision - 1);
        const qsizetype e = text.indexOf(QLatin1Char('E'));
        QString mantissa = text.left(e);
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        const int expValue = text.mid(e + 1).toInt();
        text = mantissa + QLatin1Char('E') + (expValue < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            + padDigits(QString::number(std::abs(expValue)), 2);
    } else {
        // The decimals are what the integer digits leave of the precision: 1234.5 has exp10 3, so
        // 15 - 1 - 3 = 11 decimals, trimmed back to 1234.5. Without the test for a point, 100 with
        // precision 3 would be trimmed to 1.
        text = QString::number(value, 'f', qMax(0, precision - 1 - exp10));
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    return text.replace(QLatin1Char('.'), decimal);
}

// Takes the type letter in either case and returns nullopt when it is unknown or does not suit the
// argument. A precision of -1 means none was given. Otherwise it is the minimum number of digits
// for d, u and x, the decimals for f, n and m, the significant digits for e and g, and the maximum
// length for s; p ignores it.
std::optional<QString> formatOne(QChar type, const QVariant& arg, int precision, const LocaleSettings& locale)
{
    const QChar decimal = locale.decimalSeparator.isNull() ? QLatin1Char(',') : locale.decimalSeparator;
    switch (type.toLower().unicode()) {
    case 'd': {
        if (!isIntegerType(arg))
            return std::nullopt;
        if (isUnsignedType(arg)) {
            return padDigits(QString::number(arg.toULongLong()), precision);
        }
        const qlonglong n = arg.toLongLong();
        // Negating after the cast to unsigned also gives the right magnitude for the smallest
        // qlonglong, where a signed negation would overflow. The sign is added after the padding,
        // so -5 with precision 3 prints -005.
        QString digits = QString::number(n < 0 ? -static_cast<qulonglong>(n) : static_cast<qulonglong>(n));
        digits = padDigits(digits, precision);
        return n < 0 ? QLatin1Char('-') + digits : digits;
    }
    case 'u': {
        if (!isIntegerType(arg))
            return std::nullopt;
        qulonglong n = arg.toULongLong();
        // Cutting to 32 bits keeps a negative int at its own width: -1 prints 4294967295, not a
        // number of 20 digits.
        if (!isUnsignedType(arg) && !is64Bit(arg))
            n = static_cast<quint32>(arg.toLongLong());
        return padDigits(QString::number(n), precision);
    }
    case 'x': {
        if (!isIntegerType(arg))
            return std::nullopt;
        qulonglong n = arg.toULongLong();
        if (!isUnsignedType(arg) && !is64Bit(arg))
            n = static_cast<quint32>(arg.toLongLong());
        return padDigits(QString::number(n, 16).toUpper(), precision);
    }
    case 'p': {
        if (!isIntegerType(arg))
            return std::nullopt;
        return padDigits(QString::number(arg.toULongLong(), 16).toUpper(), 8);
    }
    case 'f':
        if (!isFloatType(arg))
            return std::nullopt;
        return fixed(arg.toDouble(), precision < 0 ? 2 : qMin(precision, 18), decimal);
    case 'n':
    case 'm': {
        if (!isFloatType(arg))
            return std::nullopt;
        const QString plain = QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : qMin(precision, 18));
        return withThousands(plain, decimal, locale.thousandSeparator);
    }
    case 'e':
        if (!isFloatType(arg))
            return std::nullopt;
        return exponent(arg.toDouble(), precision < 0 ? 15 : qMin(precision, 18), decimal);
    case 'g':
        if (!isFloatType(arg))
            return std::nullopt;
        return general(arg.toDouble(), precision < 0 ? 15 : precision, decimal);
    case 's': {
        if (!isTextType(arg))
            return std::nullopt;
        QString text = arg.toString();
        if (precision >= 0 && text.size() > precision)
            text.truncate(precision);
        return text;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QString FormatText(const QString& format, const QVariantList& arguments, bool* ok)
{
    const LocaleSettings locale = LocaleSettings::current();
    auto fail = [ok]() {
        if (ok)
            *ok = false;
        return QString();
    };

    QString result;
    result.reserve(format.size() + 16);
    qsizetype argIndex = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            result.append(c);
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            return fail();
        if (format.at(i) == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            ++i;
            continue;
        }

        // A number or "*" (taken from the arguments); -1 when neither is there.
        bool numberFailed = false;
        // Each "*" uses up an argument, so %*.*f takes width, precision and value from three
        // arguments in a row. A written number above 100000 fails, which also keeps value from
        // overflowing on a long run of digits.
        auto readNumber = [&]() -> qlonglong {
            if (i < n && format.at(i) == QLatin1Char('*')) {
                ++i;
                if (argIndex >= arguments.size() || !isIntegerType(arguments.at(argIndex))) {
                    numberFailed = true;
                    return -1;
                }
                return arguments.at(argIndex++).toLongLong();
            }
            qlonglong value = -1;
            // isDigit also accepts the digits of other scripts, for which subtracting '0' gives a
            // wrong value; the bound of 128 leaves 0-9.
            while (i < n && format.at(i).isDigit() && format.at(i).unicode() < 128) {
                value = (value < 0 ? 0 : value) * 10 + (format.at(i).unicode() - '0');
                if (value > 100000) {
                    numberFailed = true;
                    return -1;
                }
                ++i;
            }
            return value;
        };

        // Only a ":" after the first number tells an index from a width. In %1:-8s the 1 moves
        // argIndex to the second argument and first goes back to -1, so that the width 8 is read
        // afresh; in %8s the 8 is the width itself. Later specifiers carry on from the moved
        // argIndex.
        qlonglong first = readNumber();
        if (numberFailed)
            return fail();
        if (i < n && format.at(i) == QLatin1Char(':')) {
            if (first < 0)
                first = 0;
            argIndex = first;
            ++i;
            first = -1;
        }
        bool leftAlign = false;
        if (first < 0 && i < n && format.at(i) == QLatin1Char('-')) {
            leftAlign = true;
            ++i;
        }
        qlonglong width = first >= 0 ? first : readNumber();
        if (numberFailed)
            return fail();
        qlonglong precision = -1;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            precision = readNumber();
            if (numberFailed)
                return fail();
            // A point without a number means zero, so %.f prints no decimals and %.s prints
            // nothing.
            if (precision < 0)
                precision = 0;
        }
        if (i >= n)
            return fail();
        const QChar type = format.at(i++);
        // One argument too few is a failure, while arguments left over at the end are ignored.
        if (argIndex < 0 || argIndex >= arguments.size())
            return fail();
        const std::optional<QString> piece
            = formatOne(type, arguments.at(argIndex++), int(precision), locale);
        if (!piece)
            return fail();
        QString text = *piece;
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = leftAlign ? text + pad : pad + text;
        }
        result.append(text);
    }
    if (ok)
        *ok = true;
    return result;
}

QString FormatTextOrAsIs(const QString& format, const QVariantList& arguments)
{
    bool ok = false;
    // ok has to be asked, because an empty result is also the proper outcome of an empty format.
    const QString text = FormatText(format, arguments, &ok);
    return ok ? text : format;
}
