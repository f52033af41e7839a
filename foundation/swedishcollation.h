#pragma once
// Swedish comparison of texts, shared by the SQLite connection functions and
// the client-side sorts so that both order rows as MariaDB's Swedish collation
// does: case-insensitive, the alphabet ... X Y Z Å Ä Ö, Æ with Ä, Ø with Ö,
// Ü with Y, and other accented letters with their base letter (É as E).
#include <QChar>
#include <QString>
#include <QStringView>

namespace SwedishText {

// The primary weight of one character: equal weights compare equal.
int weight(QChar c);
// <0, 0, >0; equal under the collation gives 0.
int compare(QStringView a, QStringView b);
// SQL LIKE: "%" any run, "_" one character, escape (when not null) makes the
// next character literal; characters match when their weights are equal.
bool like(QStringView pattern, QStringView text, QChar escape = QChar());
// The text with every character replaced by a code that stands for its
// weight: two texts compare equal exactly when their keys are the same,
// and a text begins with a prefix under the collation exactly when its key
// begins with the prefix's key. Keys compare by code, so a plain index on
// them serves prefix searches.
QString searchKey(QStringView text);
// The same written to out, which holds room for twice the text's units
// (a character may take two); the units written.
qsizetype searchKey(QStringView text, QChar* out);

} // namespace SwedishText
