#include "rounding.h"

#include <cmath>

qint64 RoundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even
    // unless someone changed it; do it explicitly instead.
    const double floorValue = std::floor(value);
    const double diff = value - floorValue;
    qint64 result = static_cast<qint64>(floorValue);
    if (diff > 0.5 || (diff == 0.5 && (result % 2 != 0)))
        ++result;
    return result;
}

double RoundHalfEvenTo(double value, int decimals)
{
    if (decimals <= 0)
        return static_cast<double>(RoundHalfEven(value));
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Values such as 2.675 are not exact in binary; round the scaled value to
    // a few digits first so that what prints as a half rounds as a half.
    const double cleaned = std::round(scaled * 1e6) / 1e6;
    return static_cast<double>(RoundHalfEven(cleaned)) / scale;
}
