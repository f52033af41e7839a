#pragma once
// dBase tables (".dbf") read into an in-memory dataset.
//
// The file is the dBase III / IV / FoxPro form: a header with the record
// count, header and record lengths, then one 32-byte descriptor per field
// (name, type letter, length, decimals) ended by 0x0D, then fixed-length
// records whose first byte is '*' for a deleted record (skipped). Texts are
// Windows-1252. Field types: C text, N and F numbers (a whole number without
// decimals up to nine digits is an integer, else a float), D dates
// ("yyyymmdd", shown "yyyy-mm-dd"), L logicals, M memos. Memo texts come
// from the file beside the table with the same name and ".dbt" (dBase III
// blocks of 512 bytes ended by 0x1A, or dBase IV blocks with their own
// length) or ".fpt" (FoxPro blocks with a big-endian length); a memo that
// cannot be read is empty.
//
// A file that is not a dBase table (too short, lengths that do not fit the
// file) is refused with a reason; nothing is guessed from it.
#include <QString>
#include <QStringList>

#include "data/delimitedtext.h"

class Dataset;

// Reads the table into the dataset (opened in memory, first row current).
bool ReadDbaseTable(const QString& fileName, Dataset& table, QString* error = nullptr);
// The same as the import sources' reader of ".dbf" files (importsource.h):
// the table's fields and rows; the options are not used.
bool ReadDbaseImportTable(const QString& fileName, const QString& options, DelimitedTable& table,
                          QString* error = nullptr);

// The table file of a name in a folder, the name compared ignoring case and
// ".dbf" added when it has no extension; empty when there is none.
QString FindDbaseTable(const QString& folder, const QString& tableName);

// The table names (file names without ".dbf") of a folder, sorted.
QStringList DbaseTableNames(const QString& folder);
