#pragma once
// MariaDB's rows, read from the structures behind Qt's driver: the values of
// a text result's row from the client library's row (its lengths found once
// a row, a date and time made without parsing it as a text), those of a
// prepared statement's result from the buffers the driver bound, each
// converted as the driver converts it; a kind of value the driver reads
// otherwise is read through it.
#include "data/datasetrows.h"
#include "data/rowreader.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

//
// A prepared statement (one with values) whose text comes again is kept on
// its connection once its reading ends, as on SQLite: the next reading of the
// text binds its values and runs it again, without the server preparing it
// anew, with the fields the first reading found, while the server describes
// its result's columns as then. A few per thread, the least recently used
// given up first; none serves another link of the connection.
class MySqlRowReader final : public RowReader {
public:
    // The reader for an executed query of Qt's MariaDB driver whose rows can
    // be read here (the query is taken); null otherwise (the query stays).
    static std::unique_ptr<RowReader> over(std::unique_ptr<QSqlQuery>& query, const QSqlRecord* record);
    // The statement of the text kept on the connection, run with the values
    // (each as Dialect::bindValue gives it); *fields the fields that reading
    // gave, *columns the server's description of the result's columns
    // (Dialect::resultColumns). Null when none is kept, it is of another link, or the server
    // refused it or now describes other columns (the text is then to be run
    // anew; its failure tells why).
    static std::unique_ptr<RowReader> rerun(const QSqlDatabase& db, const QString& text, const QVector<QVariant>& values,
                                            QList<DatasetField>* fields, QByteArray* columns);
    // How many statements a thread keeps.
    static constexpr int kKeptPerThread = 12;

    ~MySqlRowReader() override;

    Step next(DatasetRows& rows, DatasetRow& row, PackedRows** block, int rowsWanted, QString* error) override;
    void keepFor(const QString& text, qint64 schema, const QList<DatasetField>& fields) override;
    void keepTableFound(std::shared_ptr<const DatasetTableFound> found) override;

private:
    MySqlRowReader(std::unique_ptr<QSqlQuery> query, void* result, void* bound, QVector<int> kinds,
                   QVector<QMetaType> types);
    Step fetchBound(QString* error);
    int packSent(PackedRows& block, const char* const* values, const unsigned long* lengths) const;
    int packBound(PackedRows& block) const;

    void* result_; // the driver's stored MYSQL_RES, owned by the query
    void* bound_; // the driver's MYSQL_STMT of a result with bound values, owned by the query
    // The statement was run again past the driver (whose query stays
    // finished): its rows are fetched here, into the buffers the driver bound.
    bool direct_ = false;
    QVector<int> kinds_; // result column -> how its values are read (PackedRows::MySqlKind)
    QVector<QMetaType> types_; // result column -> the type the driver gives its values
    // Run past the driver: the texts of the row longer than their buffers, fetched whole.
    QVector<QByteArray> whole_;
    // Given with keepFor: the text and fields the statement is kept for, and
    // the server's description of its result's columns then.
    QString keptText_;
    QList<DatasetField> keptFields_;
    QByteArray keptColumns_;
};
