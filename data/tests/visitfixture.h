#pragma once
// What the tests of visit rows, status moves, ids and notes share: the data
// module opened on a harness database, a status window that records its
// notices, rows written and read straight in the harness database.
#include "data/datahooks.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "dbmodulefixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

namespace VisitTest {

class RecordingNotices : public ProgressHooks {
public:
    QStringList timed;
    QStringList progressTitles;
    int steps = 0;
    void showStatusTimed(const QString& text, int milliseconds) override
    {
        timed << QStringLiteral("%1 (%2 ms)").arg(text).arg(milliseconds);
    }
    void progressStart(const QString& title, int maximum) override
    {
        progressTitles << QStringLiteral("%1/%2").arg(title).arg(maximum);
    }
    void progressStep() override { ++steps; }
};

using NoticeScope = DbModuleTest::HookScope<ProgressHooks, &DataHooks::installProgress>;

inline QSqlDatabase mainDb() { return frmDbLite()->ADOConnection1(); }

// Runs a statement written for the test with bound values; the query stands
// on its first row when it has one.
inline bool run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}, QSqlQuery* out = nullptr,
                QString* error = nullptr)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text() + QStringLiteral(" in: ") + sql;
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text() + QStringLiteral(" in: ") + sql;
        return false;
    }
    if (out) {
        q.next();
        *out = std::move(q);
    }
    return true;
}

inline QVariant value(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q;
    if (!run(db, sql, values, &q) || !q.isValid())
        return QVariant();
    return q.value(0);
}

inline int count(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    return value(db, sql, values).toInt();
}

// A row written into a table, values bound; its ID_Visit (the one given, or
// the auto key), 0 on failure.
inline qint64 insertVisit(const QSqlDatabase& db, const QString& table, const QVariantMap& values, QString* error = nullptr)
{
    QStringList columns;
    QStringList marks;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        binds << it.value();
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u',')))) {
        if (error)
            *error = q.lastError().text();
        return 0;
    }
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return 0;
    }
    if (values.contains(QStringLiteral("ID_Visit")))
        return values.value(QStringLiteral("ID_Visit")).toLongLong();
    return q.lastInsertId().toLongLong();
}

// A visit row: visitor number, person, times and status.
inline QVariantMap visit(const QString& id, const QString& person, const QString& status = QString(),
                         const QString& giltFrom = QString(), const QString& checkIn = QString(),
                         const QString& checkUt = QString(), const QString& giltTom = QString())
{
    QVariantMap m;
    m.insert(QStringLiteral("ID"), id);
    m.insert(QStringLiteral("ID_PERSON"), person);
    m.insert(QStringLiteral("ENAMN"), QStringLiteral("Person ") + person);
    m.insert(QStringLiteral("STATUS"), status);
    m.insert(QStringLiteral("GILTFROM"), giltFrom);
    m.insert(QStringLiteral("CHECKIN"), checkIn);
    m.insert(QStringLiteral("CHECKUT"), checkUt);
    m.insert(QStringLiteral("GILTTOM"), giltTom);
    return m;
}

// One column of the row with that ID_Visit in a table; "<none>" when the
// table has no such row.
inline QString columnOf(const QSqlDatabase& db, const QString& table, qint64 idVisit, const QString& column)
{
    QSqlQuery q;
    if (!run(db, QStringLiteral("SELECT %1 FROM %2 WHERE ID_Visit = ?").arg(column, table), { idVisit }, &q)
        || !q.isValid())
        return QStringLiteral("<none>");
    return q.value(0).toString();
}

// "table:ID_Visit" of every visit row of the person, over the three tables.
inline QStringList placesOf(const QSqlDatabase& db, const QString& person)
{
    QStringList out;
    for (const char* table : { "Besokare", "BesOld", "BesArc" }) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT ID_Visit FROM %1 WHERE ID_PERSON = ? ORDER BY ID_Visit").arg(QLatin1String(table)));
        q.addBindValue(person);
        q.exec();
        while (q.next())
            out << QStringLiteral("%1:%2").arg(QLatin1String(table)).arg(q.value(0).toLongLong());
    }
    return out;
}

// Opens the data module's visit list on every row of a visit table, in
// ID_Visit order.
inline bool openList(const QString& table, QString* error = nullptr)
{
    Dataset& list = frmDbLite()->Table1;
    if (list.open(mainDb(), SqlStatement(QStringLiteral("Select * From [%1] Order By [ID_Visit]").arg(table)), table))
        return true;
    if (error)
        *error = list.lastError();
    return false;
}

// Makes the row with that ID_Visit current.
inline bool selectVisit(Dataset& list, qint64 idVisit)
{
    return list.locate(QStringLiteral("ID_Visit"), { idVisit });
}

} // namespace VisitTest
