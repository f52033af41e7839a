#pragma once
// Field templates: user-configured texts (badge and list texts, alert
// messages, vouchers, export lines) with placeholders in braces filled from a
// key=value record, e.g. "{fnamn} {enamn}" or "{d:Date|d MMMM}".
//
// A placeholder runs from "{" to the first "}" after it; there is no escape
// for a literal "{". Inside it, "name[tag]format" or "name:format" (the tag is
// not used here). Value formats:
//   Date|F      the value read as a fixed-form date and written with the date
//               pattern F in lower case ("long" is the regional long date);
//               capitals in F re-case month and day names (Mmmm, MMM, Dddd ...)
//   N           width: cut to the first N (last -N) characters, or padded on
//               the left with "0" (empty or integer values) or blanks
//   S,L[&F,R]   L characters from position S (negative: from the end, "*" is 0),
//               then every F replaced by R
// Anything else leaves the value as it is. Pure functions; never fail.
#include <QString>

QString ExpandTemplate(const QString& templateText, const QString& record);
QString FormatFieldValue(const QString& format, const QString& value);

// For every "name=caption" entry of the TAB list, in order, "{name}" and
// "{name[" become "{caption}" and "{caption[" (ignoring case), or back.
QString TranslatePlaceholders(const QString& text, const QString& list, bool toCaptions);
