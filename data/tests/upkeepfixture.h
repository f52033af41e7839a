/*
 * A test opens a harness database through the macro at the end, fills it with insert() or exec(),
 * runs the code under test and compares what rows() or count() read back. These helpers use the
 * harness connection directly, so expected values don't pass through the data module. Progress
 * calls made while a ProgressScope is installed can be collected in a RecordingProgress and
 * checked afterwards.
 */
#pragma once
// What the bulk-change, upkeep and automatic-job tests share: a harness
// database with the data module opened on it, rows written and read straight
// through the test's own connection, and a progress hook that records.
#include "dbmodulefixture.h"

#include "data/visitlists.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace UpkeepTest {

// A fresh database of the engine with the data module opened on it (schema
// created by the opening). Skips the test when the engine is not available.
class ModuleDatabase {
public:
    // Returns false both when the engine is skipped and when opening fails, with the reason in
    // why; the caller tells the two apart through skipped().
    bool open(DbHarness::Engine engine, QString* why)
    {
        // A second call replaces the harness database and destroys the earlier one, so connections
        // taken from db() before it must not be used further.
        db_ = std::make_unique<DbHarness::TestDatabase>(engine);
        if (db_->skipped() || !db_->isOpen()) {
            *why = db_->error();
            return false;
        }
        return DbModuleTest::openModuleOn(*db_, why);
    }
    bool skipped() const { return db_ && db_->skipped(); }
    // Dereferences db_, so open() must have run first; skipped() alone can be asked before that
    // and then gives false.
    QSqlDatabase db() const { return db_->db(); }
    DbHarness::TestDatabase& harness() { return *db_; }

    // Binds go to the "?" marks in list order. A failed prepare is carried in ok, so q.exec() is
    // not reached and why gets the prepare error together with the statement.
    bool exec(const QString& sql, const QVariantList& binds = {}, QString* why = nullptr) const
    {
        QSqlQuery q(db());
        bool ok = q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        ok = ok && q.exec();
        if (!ok && why)
            *why = q.lastError().text() + QStringLiteral(" in: ") + sql;
        return ok;
    }
    // One pass over the map fills columns, marks and binds, which keeps them aligned: {STATUS:
    // "x", ID: 5} becomes "INSERT INTO T (ID,STATUS) VALUES (?,?)" with 5 and "x" bound, since a
    // QVariantMap iterates in key order. Table and column names are put in the text as they stand.
    bool insert(const QString& table, const QVariantMap& values, QString* why = nullptr) const
    {
        QStringList columns, marks;
        QVariantList binds;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            columns << it.key();
            marks << QStringLiteral("?");
            binds << it.value();
        }
        return exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    binds, why);
    }
    // The rows of the query, the values of a row joined by "|", NULL as "<null>".
    QStringList rows(const QString& sql, const QVariantList& binds = {}) const
    {
        QStringList out;
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        // A failing query gives one row that starts with "error: ", so a comparison with the
        // expected rows fails and shows the database's message.
        if (!q.exec())
            return { QStringLiteral("error: ") + q.lastError().text() };
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    // The condition is passed without its keyword: count("T", "ID=?", {5}) runs "SELECT COUNT(*)
    // FROM T WHERE ID=?", and an empty condition counts the whole table.
    qint64 count(const QString& table, const QString& where = QString(), const QVariantList& binds = {}) const
    {
        const QStringList r
            = rows(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                   binds);
        return r.isEmpty() ? -1 : r.first().toLongLong();
    }

private:
    std::unique_ptr<DbHarness::TestDatabase> db_;
};

// A column named twice keeps its last value, because insert() on the map replaces.
inline QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantMap m;
    for (const auto& [k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// Titles and maximums grow together, so the same index in both belongs to one start. Nothing is
// reset between runs: a second run on the same object adds to the counts.
class RecordingProgress : public ProgressHooks {
public:
    QStringList titles;
    QList<int> maximums;
    int steps = 0;
    int closes = 0;
    QStringList statuses;
    void progressStart(const QString& title, int maximum) override
    {
        titles << title;
        maximums << maximum;
    }
    void progressStep() override { ++steps; }
    void progressClose() override { ++closes; }
    void showStatus(const QString& text) override { statuses << text; }
};
using ProgressScope = DbModuleTest::HookScope<ProgressHooks, &DataHooks::installProgress>;

} // namespace UpkeepTest

// Use it directly in a test function whose data has an "engine" column: QSKIP and QVERIFY2 leave
// the function they stand in. It declares engine and var in that function's scope, while the inner
// block keeps why_ and opened_ out of it. The skip is tested first, as an unavailable engine would
// otherwise count as a failure.
#define ZZ_OPEN_MODULE_DB(var)                                                                                        \
    QFETCH(DbHarness::Engine, engine);                                                                                \
    UpkeepTest::ModuleDatabase var;                                                                                   \
    {                                                                                                                 \
        QString why_;                                                                                                 \
        const bool opened_ = var.open(engine, &why_);                                                                 \
        if (var.skipped())                                                                                            \
            QSKIP(qPrintable(why_));                                                                                  \
        QVERIFY2(opened_, qPrintable(why_));                                                                          \
    }
