#pragma once
// A table of a few hundred pages, written straight by the engine into an
// SQLite file (a new one, or behind what the file holds): what the tests of
// damaged files overwrite.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

inline bool writePagedTable(const QString& path, QString* error)
{
    const QString name = QStringLiteral("paged_table_writer");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        ok = db.open() && q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"))
            && q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                                     "INSERT INTO t (v) SELECT printf('%0200d', i) FROM n"))
            && q.exec(QStringLiteral("CREATE INDEX t_v ON t (v)"));
        if (!ok && error)
            *error = q.lastError().text() + db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
