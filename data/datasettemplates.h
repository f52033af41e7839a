#pragma once
// Text templates filled from a dataset row or from a key=value record: the
// column values, recipient display texts and import rows of the data module.
//
// Placeholders are "{name}", "{name:format}" or "{name[tag]format}" (":" is
// tried first; "[" without "]" is part of the name). "{{" and "}}" are no
// placeholders and stay as they are. A value inserted has its braces turned
// into "[" and "]", so it is never expanded again, and the expansion always
// ends. Value formats (FormatTemplateValue):
//   Date|F      the value read as a date-time text, written with the date
//               pattern F ("long" is the long date); Mmmm/MMMM/Ddd... re-case
//               month and day names
//   N           width: the last |N| characters of a longer value, else padded
//               on the left to |N| with "0" (integer texts) or blanks
//   S,L[&F,R]   L characters from position S (negative: from the end; "*" is
//               0; S 0 is the width form), then every F replaced by R
// Differences from the foundation's field templates (foundation/templates.h)
// are deliberate: stored templates of both kinds exist.
#include <QString>

#include <functional>

class Dataset;

QString FormatTemplateValue(const QString& value, const QString& format);
// The field names of the placeholders in order (a name used twice is listed
// twice), each followed by a TAB.
QString TemplateFieldNames(const QString& templateText);
bool TemplateHasFormat(const QString& templateText);
// Filled from the current row. "crlf" is a line break unless the dataset has
// such a field; "Date" and "Dagens datum" (today) and "Now" stand in for
// fields the dataset lacks; extended directory attributes are looked up for
// the row's sAMAccountName (see SetDirectoryAttributeLookup).
QString ExpandDatasetTemplate(const QString& templateText, const Dataset* dataset);
// A template prepared for many rows of one dataset: "{name}" alone, a field
// of the dataset without format, is read by the field's index; any other
// template expands as ExpandDatasetTemplate does. Same results either way.
class DatasetTemplate {
public:
    DatasetTemplate() = default;
    DatasetTemplate(const QString& templateText, const Dataset& dataset);
    QString expand(const Dataset& dataset) const;
    const QString& text() const { return text_; }

private:
    QString text_;
    int field_ = -1;
};
QString ExpandRecordTemplate(const QString& openBrace, const QString& record, const QString& templateText,
                             const QString& closeBrace);

// The directory lookup behind templates over a directory import: called with
// the account and the placeholder's name for a name the row lacks; answers the
// attribute's values joined by ";" when the name is an extended directory
// attribute, else empty. The default asks the directory (directorylookup.h);
// tests install their own, nullptr restores the default.
using DirectoryAttributeLookup = std::function<QString(const QString& account, const QString& attribute)>;
void SetDirectoryAttributeLookup(DirectoryAttributeLookup lookup);
