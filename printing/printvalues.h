#pragma once
// The print engine knows no records: its callers put each record into a flat
// list of name TAB value lines (PrintRecord, engine.h), and the layout's texts
// name the values they show. This unit reads such lists and holds the small
// formula language of data texts ("[DB]" formats, memo lines, "!!special:"
// composite texts, function_if). Missing names give defaults; nothing here
// fails, and nothing here keeps a record of its own.
#include "engine.h"

#include <QImage>
#include <QString>
#include <QStringList>

class LayoutLine;

// Replaces the first line of that name (compared ignoring case by the
// locale's rules) or appends one.
void SetPrintValueIn(QStringList& list, const QString& name, const QString& value);

// The value of the name (ASCII case ignored, the last matching line wins),
// template-expanded against the whole list when it holds braces; the default
// when the list is absent or has no such line.
QString LookupValue(const QString& name, const QStringList* list, const QString& defaultValue);
// LookupValue in the values, empty by default.
QString PrintValue(const QStringList& values, const QString& name);
QString LookupValueOrName(const QString& name, const QStringList* list);

int DbFieldNumber(const QString& text);
QString DbSuffix(const QString& text);
QString DbPrefix(const QString& text);
QString StripDbMarkers(const QString& text);
// True when the name's first six characters are "memokd" or "memopd" (any case).
bool IsMemoName(const QString& name);
QString JoinMemoLines(const QStringList& values, const QString& text, const QString& prefix);

// What a fixed or data text object shows for the record; empty for other kinds.
QString ObjectText(const LayoutLine& line, const PrintRecord& record);
QString ExpandSpecialText(const QString& text, const QStringList& values);
// A data picture's composite location with the record's values: each value
// is one part of a file name, so a value holding a folder separator, a drive
// or ".." is refused, and the resolved file must lie below the folder the
// fixed text names. Empty when refused (refused then names the value or path).
QString ExpandDataPictureLocation(const QString& text, const QStringList& values, QString* refused = nullptr);
QString EvaluateFunctionIf(const QString& text);
