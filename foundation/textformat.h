#pragma once
// The printf-style format routine of messages and translated texts:
//   %[index:][-][width][.precision]type  with type d u e f g n m p s x,
//   "*" for width or precision taken from the arguments, %% for a percent sign.
// Index counts from 0 and moves the argument pointer, as the stored language
// files expect. Numbers use the regional decimal and thousand separators.
// A format that does not fit its arguments (too few, a text where a number
// is wanted, an unknown type, a lone "%" at the end) is a failure, never a crash.
#include <QString>
#include <QVariantList>

// *ok (when given) tells whether the format fitted; on failure the result is empty.
QString FormatText(const QString& format, const QVariantList& arguments, bool* ok = nullptr);

// The formatted text, or the format itself when it does not fit the arguments.
QString FormatTextOrAsIs(const QString& format, const QVariantList& arguments);
