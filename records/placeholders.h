#pragma once
// Placeholders of field templates as the editors read and write them:
// "{" name, an optional "[DB]" tag and format, "}".
#include <QList>
#include <QPair>
#include <QString>

// The braces around the cursor (characters before it): false when the
// cursor is in no placeholder. A "}" before or a "{" after it ends the search.
bool PlaceholderBounds(const QString& text, int cursor, int* open, int* close);
// The text between the braces as name, or name TAB format.
QString SplitPlaceholder(const QString& inner);
// The spans (start, length) of every placeholder, braces included, that the
// editors colour; in "{a{b}" only "{b}".
QList<QPair<int, int>> PlaceholderSpans(const QString& text);

// What the data-field dialog reads from a format, and writes back.
struct FieldFormat {
    bool date = false;
    QString datePattern; // "" Standard, "long", or a pattern
    bool fromEnd = false;
    int start = 0;
    int count = 0;
};
FieldFormat ReadFieldFormat(const QString& format);
// name, or name TAB format; "[DB]" added to a bare name that gets a format.
QString WriteFieldFormat(const QString& name, const FieldFormat& format);

// Field-list entries name=caption swapped in "{x}", "{x:" and "{x[".
QString FormatNamesToCaptions(const QString& format, const QString& fieldList);
QString FormatCaptionsToNames(const QString& format, const QString& fieldList);
