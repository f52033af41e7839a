#pragma once
// MariaDB's rows, read from the structures behind Qt's driver: the values of
// a text result's row from the client library's row (its lengths found once
// a row, a date and time made without parsing it as a text), those of a
// prepared statement's result from the buffers the driver bound, each
// converted as the driver converts it; a kind of value the driver reads
// otherwise is read through it.
#include "data/rowreader.h"

#include <QMetaType>
#include <QVector>

class MySqlRowReader final : public RowReader {
public:
    // The reader for an executed query of Qt's MariaDB driver whose rows can
    // be read here (the query is taken); null otherwise (the query stays).
    static std::unique_ptr<RowReader> over(std::unique_ptr<QSqlQuery>& query, const QSqlRecord* record);

    Step next(DatasetRows& rows, DatasetRow& row, PackedRows** block, int rowsWanted, QString* error) override;

private:
    MySqlRowReader(std::unique_ptr<QSqlQuery> query, void* result, void* bound, QVector<int> kinds,
                   QVector<QMetaType> types);
    int packSent(PackedRows& block, const char* const* values, const unsigned long* lengths) const;
    int packBound(PackedRows& block) const;

    void* result_; // the driver's stored MYSQL_RES, owned by the query
    void* bound_; // the driver's MYSQL_STMT of a result with bound values, owned by the query
    QVector<int> kinds_; // result column -> how its values are read (PackedRows::MySqlKind)
    QVector<QMetaType> types_; // result column -> the type the driver gives its values
};
