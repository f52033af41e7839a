#pragma once
// The database tests' harness: every database test runs on SQLite and on
// MariaDB. A test function takes the column "engine" (addEngineRows, or
// engine-prefixed rows of its own) and opens a fresh database per row:
//
//   void f_data() { DbHarness::addEngineRows(); }
//   void f() { ZZ_OPEN_TEST_DB(t); ... t.db() ... }
//
// SQLite: a new file in a temporary folder. MariaDB: a new database
// (zz_<random>) on the server ctest starts (ZZ_MARIADB_CONNECTION names its
// connection file), dropped afterwards. Run by hand without that variable,
// the MariaDB rows are skipped, saying so.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace DbHarness {

enum class Engine { Sqlite, MariaDb };

QString engineName(Engine engine);
QList<Engine> engines();
// The column "engine" with one row per engine, named after it.
void addEngineRows();
// Only the column; rows are added by the caller (engineName(e) + "/" + case).
void addEngineColumn();
// Writes to the SQLite file of db from a connection of its own that does not
// wait for a lock: BEGIN EXCLUSIVE, the statements, COMMIT. False with *error
// when the file is locked (a read lock left behind) or a statement failed.
bool writeFromAnotherConnection(const QSqlDatabase& db, const QStringList& statements, QString* error);

class TestDatabase {
public:
    explicit TestDatabase(Engine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return engine_; }
    bool isOpen() const { return db_.isOpen(); }
    bool skipped() const { return skipped_; }
    QString error() const { return error_; }
    QSqlDatabase db() const { return db_; }
    QString connectionName() const { return name_; }
    // Runs statements written for the test (no values), one after another;
    // false with the reason at the first failure.
    bool exec(const QStringList& statements, QString* error = nullptr);

private:
    Engine engine_;
    QString name_;
    QString adminName_;
    QString databaseName_;
    std::unique_ptr<QTemporaryDir> dir_;
    QSqlDatabase db_;
    QString error_;
    bool skipped_ = false;
};

} // namespace DbHarness

Q_DECLARE_METATYPE(DbHarness::Engine)

#define ZZ_OPEN_TEST_DB(var)                                                                                          \
    QFETCH(DbHarness::Engine, engine);                                                                                \
    DbHarness::TestDatabase var(engine);                                                                              \
    if (var.skipped())                                                                                                \
        QSKIP(qPrintable(var.error()));                                                                               \
    QVERIFY2(var.isOpen(), qPrintable(var.error()))
