#pragma once
// Comparison, search, replacement, cutting and padding of texts, and checks
// and conversions of numeric texts. Pure functions, safe on any thread.
//
// Three case-insensitive comparisons are in use and each routine keeps to
// one of them:
// - ASCII folding: A-Z fold to a-z, nothing else changes.
// - Swedish folding: ASCII folding plus Å, Ä, Ö folding to å, ä, ö (record keys).
// - Locale folding: full Unicode case folding (Qt::CaseInsensitive).
// Positions are 1-based where a routine returns one, 0 meaning "not found".
#include <QChar>
#include <QString>

// Comparison and search
bool TextEquals(const QString& a, const QString& b);
bool TextEqualsSwedish(const QString& a, const QString& b);
bool ContainsText(const QString& sub, const QString& text);
qsizetype LastPos(const QString& sub, const QString& text);
int CountText(const QString& sub, const QString& text);
QString LowerCaseSwedish(const QString& text);
QString UpperCaseSwedish(const QString& text);
QChar LastChar(const QString& text);

// Replacing; an empty oldText leaves the text unchanged.
QString ReplaceAll(const QString& oldText, const QString& newText, const QString& text);
QString ReplaceAllText(const QString& oldText, const QString& newText, const QString& text);
QString ReplaceFirst(const QString& oldText, const QString& newText, const QString& text);
QString ReplaceFirstText(const QString& oldText, const QString& newText, const QString& text);
QString ReplaceChar(QChar oldChar, QChar newChar, const QString& text);

// Cutting; separators are found under locale folding, an empty separator never occurs.
QString TextBefore(const QString& separator, const QString& text);
QString TextAfter(const QString& separator, const QString& text);
QString TextAfterLast(const QString& separator, const QString& text);
QString TextBetween(const QString& startMark, const QString& endMark, const QString& text);
QString XmlTagValue(const QString& tag, const QString& text);
QString RightText(const QString& text, qsizetype count);
QString ReverseText(const QString& text);
QString ReverseTextCopy(const QString& text);
QString AppendIfNotEmpty(const QString& suffix, const QString& text);

// Padding
QString PadLeft(int width, const QString& text, bool cut, QChar padChar);
QString ZeroPad(int width, int number, bool cut);

// Numeric texts
bool IsDigits(const QString& text);
bool IsIntegerText(const QString& text);
QString DigitsOnly(const QString& text);
// Either "," or "." is taken as the decimal separator of the regional
// settings; 0 for an empty or unreadable text. No thousands separators.
double ToFloat(const QString& text);
QString QuoteIf(const QString& text, bool quote);

// Escape that turns any field name into a valid component name and back.
QString EncodeIdentifierChars(const QString& text);
QString DecodeIdentifierChars(const QString& text);
