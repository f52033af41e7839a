#pragma once
// The values typed fields propose for a new record and the automatic
// capitalisation of names, without widgets.
#include <QString>

// The date a date field (its property text) proposes for a new record.
QString ProposedDate(const QString& propertyText);
// The next number of a counter field: its counter file's, else field 1.
QString CounterNextValue(const QString& propertyText);
// count random decimal digits (0 to 255; other counts give nothing).
QString RandomDigits(int count);
// Capitals at the start and after a blank or "-", except where the rest
// begins with "af " or "von "; every other letter in lower case (Swedish-aware).
QString AutoCapitalize(const QString& text);
