#pragma once
// Rounding as the stored numbers were made: halves go to the even neighbour.
#include <QtGlobal>

qint64 RoundHalfEven(double value);
// The value rounded to the given number of decimals, halves to even.
double RoundHalfEvenTo(double value, int decimals);
