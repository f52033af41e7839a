#pragma once
// The date pattern language the stored settings and layouts use:
//   d dd ddd dddd ddddd (short date) dddddd (long date), m mm mmm mmmm,
//   yy yyyy, h hh, n nn, s ss, z zzz, t (short time) tt (long time),
//   c (short date + long time), am/pm a/p ampm, / and : (the locale's
//   separators), 'quoted' and "quoted" literals. Letters ignore case.
//   m or mm right after an h or hh (letters only count) means minutes.
#include <QString>

#include "datetimevalue.h"
#include "localesettings.h"

// Returns the formatted text; *ok becomes false (and the result empty) when the
// value lies outside the years 1 to 9999. Unknown characters are copied, an
// unclosed quote runs to the end of the format.
QString FormatDelphiDateTime(const QString& format, TDateTime value, const LocaleSettings& locale,
                             bool* ok = nullptr);
QString FormatDelphiDateTime(const QString& format, TDateTime value, bool* ok = nullptr);
