#pragma once
// The print engine knows no records: its callers put each record into a flat
// list of name TAB value lines, and the layout's texts name the values they
// show. This unit holds that list, the list consulted for fixed texts, the
// photo and signature of the current person, and the small formula language
// of data texts ("[DB]" formats, memo lines, "!!special:" composite texts,
// function_if). Missing names give defaults; nothing here fails.
//
// The renderer takes the values as an argument: PrintValueScope makes a
// caller's list the one PrintValue() reads for the duration of one drawing,
// so one layout serves any number of records without touching the engine's
// own list.
#include <QImage>
#include <QString>
#include <QStringList>

class LayoutLine;

// The engine's lists; created on first use, kept until the program ends.
QStringList& PrintValueList();
QStringList& FixedTextList();

void ClearPrintValues();
// Replaces the first line of that name (compared ignoring case by the
// locale's rules) or appends one.
void SetPrintValue(const QString& name, const QString& value);
void SetPrintValueIn(QStringList& list, const QString& name, const QString& value);

// The value of the name (ASCII case ignored, the last matching line wins),
// template-expanded against the whole list when it holds braces; the default
// when the list is absent or has no such line.
QString LookupValue(const QString& name, const QStringList* list, const QString& defaultValue);
// LookupValue in the values the current drawing reads (the engine's list
// unless a PrintValueScope says otherwise).
QString PrintValue(const QString& name);
QString LookupValueOrName(const QString& name, const QStringList* list);
// The list PrintValue() reads right now.
const QStringList& ActivePrintValues();

class PrintValueScope {
public:
    explicit PrintValueScope(const QStringList& values);
    ~PrintValueScope();
    PrintValueScope(const PrintValueScope&) = delete;
    PrintValueScope& operator=(const PrintValueScope&) = delete;

private:
    const QStringList* saved_;
};

// The photo and signature holders; nullptr when not created. An image that
// is null counts as no picture.
void CreatePrintImages();
void FreePrintImages();
QImage* PrintPhoto();
QImage* PrintSignature();

int DbFieldNumber(const QString& text);
QString DbSuffix(const QString& text);
QString DbPrefix(const QString& text);
QString StripDbMarkers(const QString& text);
// True when the name's first six characters are "memokd" or "memopd" (any case).
bool IsMemoName(const QString& name);
QString JoinMemoLines(const QString& text, const QString& prefix);

// What a fixed or data text object shows; empty for other kinds.
QString ObjectText(const LayoutLine& line);
QString ExpandSpecialText(const QString& text);
// A data picture's composite location with the record's values: each value
// is one part of a file name, so a value holding a folder separator, a drive
// or ".." is refused, and the resolved file must lie below the folder the
// fixed text names. Empty when refused (refused then names the value or path).
QString ExpandDataPictureLocation(const QString& text, QString* refused = nullptr);
QString EvaluateFunctionIf(const QString& text);
