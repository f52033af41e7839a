#pragma once
// SQLite's rows, read past Qt's driver: the driver would turn every text
// into UTF-16 in the engine, then copy it into its row cache and out again.
// The driver runs the statement and steps it to its first row; every row,
// the first among them, is then packed from the statement as the engine
// gives it, and the rest are stepped here on the driver's own statement.
//
// A statement whose text comes again (a list opened anew, with other values
// or the same) is kept prepared on its connection once its reading ends:
// the next reading of the text binds its values and steps it here, with the
// fields the first reading found, so that neither the engine's prepare nor
// the driver's execution and description of the columns is done again.
// Kept statements are of the thread that read them; a few per thread, the
// least recently used given up first; none outlives its connection's link
// or a change of the file's schema.
#include "data/datasetrows.h"
#include "data/rowreader.h"

#include <QList>
#include <QVariant>
#include <QVector>

struct sqlite3_stmt;

class SqliteRowReader final : public RowReader {
public:
    // The reader for an executed query of Qt's SQLite driver running on the
    // library linked here (the query is taken); null otherwise (the query stays).
    static std::unique_ptr<RowReader> over(std::unique_ptr<QSqlQuery>& query, const QSqlDatabase& db);
    // The statement of the text kept on the connection, run with the values
    // (each as Dialect::bindValue gives it) and standing on its first row;
    // *fields the fields that reading gave, *schema the schema it was read
    // with (Dialect::schemaStamp), which is still the file's: a change of
    // the schema since makes the engine prepare the statement again at its
    // step, and the statement is then given up. The schema's version is
    // asked only of a statement the engine prepared again. Null when none is kept, a value is
    // of a kind only the driver binds, the schema changed, or the engine
    // refused (the text is then to be run anew; its failure tells why).
    static std::unique_ptr<RowReader> rerun(const QSqlDatabase& db, const QString& text, const QVector<QVariant>& values,
                                            QList<DatasetField>* fields, qint64* schema);
    // How many statements a thread keeps.
    static constexpr int kKeptPerThread = 12;

    ~SqliteRowReader() override;

    Step next(DatasetRows& rows, DatasetRow& row, PackedRows** block, int rowsWanted, QString* error) override;
    void keepFor(const QString& text, qint64 schema, const QList<DatasetField>& fields) override;
    void keepTableFound(std::shared_ptr<const DatasetTableFound> found) override;

private:
    // standing: the statement's first step gave a row, not read yet; else
    // it gave none and the statement has ended.
    SqliteRowReader(std::unique_ptr<QSqlQuery> query, sqlite3_stmt* statement, const QString& connection, bool standing);
    // Packs the row the statement stands on; the index of its first cell.
    int pack(PackedRows& block) const;

    sqlite3_stmt* statement_; // owned by the query
    QString connection_;
    bool standing_ = false; // the statement stands on a row not read yet (its first)
    // The statement gave its last row. It is not stepped again: a step after
    // its end starts it over, and would run the whole statement once more.
    bool ended_ = false;
    int precision_ = 0; // the query's QSql::NumericalPrecisionPolicy, as the driver reads a float
    // Given with keepFor: the text, schema and fields the statement is kept for.
    QString keptText_;
    qint64 keptSchema_ = -1;
    QList<DatasetField> keptFields_;
};
