#pragma once
// The one way into the designer: a modal window on a layout file that, on
// OK, writes the edited layout to the target file (through a temporary file
// and a rename, so a failed write leaves the old file whole); Cancel leaves
// the target's bytes as they were. Callers pass the same file as open file
// and target to edit a layout, no open file to start a new one (its kind by
// the target's extension), another open file to start from an existing one.
//
// An open file that does not exist is reported and the window is not shown:
// nothing is written to the target.
#include <QString>

class QImage;

// The data-field list is lines of shown name "=" stored name (or empty for
// the layout's own table); the extra field names a TAB list for the generic
// fields. True when the window closed with OK and the layout was written.
bool EditLayout(const QString& openFile, const QString& targetFile, const QString& extraFieldNames,
    const QString& dataFieldList);
bool EditLayoutNoPictures(const QString& openFile, const QString& targetFile, const QString& extraFieldNames,
    const QString& dataFieldList, const QString& tableName);
bool EditLayoutEx(const QString& openFile, const QString& targetFile, const QString& extraFieldNames,
    const QString& dataFieldList, const QString& tableName, const QImage* samplePhoto, const QImage* sampleSignature);
