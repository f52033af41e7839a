#pragma once
// Reading delimited text files (the import sources "Tab", "(;)", "CSV" or a
// separator of the user's own) into rows of text values.
//
// The reader is ours rather than a text driver's: one pass over the file,
// fields split at the separator, a field that begins with the text delimiter
// runs to the delimiter that closes it, a doubled delimiter inside stands for
// one, and separators and line breaks inside stay part of the value. The file
// is Windows-1252 unless it opens with a UTF-8 byte-order mark. Lines end in
// CR LF, LF or CR; empty lines are skipped. With field names included the
// first row names the columns (empty names become "F1", "F2"..., a repeated
// name gets "_2", "_3"...); without, the columns are "F1", "F2"... as text
// drivers name them. Rows shorter than the widest row get NULL for the
// missing values; a row wider than the names adds "F<n>" columns, so no value
// is dropped.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include "data/dataset.h"

struct DelimitedFormat {
    QString separator = QStringLiteral("\t");
    QChar quote = QLatin1Char('"'); // null: no text delimiter
    bool fieldNamesIncluded = true;

    // From an options record: "Delimiter" (empty or "Tab", "(;)" or "Semi",
    // "CSV" or "Comma", "(x)" or any other text as the separator itself),
    // "TextDelimiter" (absent: a double quote; "{ingen}" or "{none}": none;
    // else its first character) and "FieldNamesIncluded" ("1" or not).
    // "Fixed" (fixed-width columns) has no separator: error says so and the
    // result is false.
    static bool fromOptions(const QString& options, DelimitedFormat& format, QString* error);
};

struct DelimitedTable {
    QList<DatasetField> fields;
    QList<QVector<QVariant>> rows;
};

// Parses text already decoded.
bool ParseDelimitedText(const QString& text, const DelimitedFormat& format, DelimitedTable& table,
                        QString* error);
// The table of rows already split: with field names included the first row
// names the columns, and the columns are named and typed as above.
void BuildDelimitedTable(QList<QVector<QVariant>>&& rows, bool fieldNamesIncluded, DelimitedTable& table);
// Parses a file's bytes: UTF-8 after a byte-order mark, else Windows-1252.
bool ParseDelimitedBytes(const QByteArray& bytes, const DelimitedFormat& format, DelimitedTable& table,
                         QString* error);
// Reads and parses a file; error names the file when it cannot be read, and
// the line of a text delimiter that is never closed.
bool ReadDelimitedFile(const QString& path, const DelimitedFormat& format, DelimitedTable& table,
                       QString* error);
