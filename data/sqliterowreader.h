#pragma once
// SQLite's rows, read past Qt's driver: the driver would turn every text
// into UTF-16 in the engine, then copy it into its row cache and out again.
// The driver reads the first row (it has stepped its statement to it and
// keeps no other); the rest are stepped here on the driver's own statement
// and packed as the engine gives them.
#include "data/rowreader.h"

struct sqlite3_stmt;

class SqliteRowReader final : public RowReader {
public:
    // The reader for an executed query of Qt's SQLite driver running on the
    // library linked here (the query is taken); null otherwise (the query stays).
    static std::unique_ptr<RowReader> over(std::unique_ptr<QSqlQuery>& query, const QSqlDatabase& db);

    Step next(DatasetRows& rows, DatasetRow& row, PackedRows** block, int rowsWanted, QString* error) override;

private:
    SqliteRowReader(std::unique_ptr<QSqlQuery> query, sqlite3_stmt* statement);
    // Packs the row the statement stands on; the index of its first cell.
    int pack(PackedRows& block) const;

    sqlite3_stmt* statement_; // owned by the query
    bool stepping_ = false; // the driver has read its first row
    int precision_ = 0; // the query's QSql::NumericalPrecisionPolicy, as the driver reads a float
};
