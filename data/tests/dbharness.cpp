/*
 * Gives each test a database of its own and removes it afterwards. The TestDatabase constructor
 * registers a uniquely named connection, then opens either a file in a temporary folder or a newly
 * created server database; the outcome is left in the open state, error_ and skipped_ for the
 * caller to check. On the server a second, administrative connection creates the database and
 * stays registered so that the destructor can drop it. Qt keeps connections by name, so handles
 * and queries have to be gone before a name is removed.
 */
#include "dbharness.h"

#include "data/connections.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace DbHarness {

namespace {

// Counts up for the whole process, so two databases alive at once never share a connection name.
int nextConnection = 0;

struct ServerInfo {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString socket;
};

// Reads key=value lines into info; false with the reason in *why, which must not be null.
bool readServer(ServerInfo& info, QString* why)
{
    const QString file = qEnvironmentVariable("ZZ_MARIADB_CONNECTION");
    if (file.isEmpty()) {
        *why = QStringLiteral("MariaDB rows need the test server: run under ctest, or start scripts/mariadb-test-server "
                              "and set ZZ_MARIADB_CONNECTION to its connection file");
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("Cannot read the MariaDB connection file %1").arg(file);
        return false;
    }
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" or without a key. Only the first "=" separates, so a value may
        // contain more of them.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("host"))
            info.host = value;
        else if (key == QLatin1String("port"))
            info.port = value.toInt();
        else if (key == QLatin1String("user"))
            info.user = value;
        else if (key == QLatin1String("password"))
            info.password = value;
        else if (key == QLatin1String("socket"))
            info.socket = value;
    }
    // A port that is missing or no number is 0 here and is refused as well.
    if (info.host.isEmpty() || info.port <= 0) {
        *why = QStringLiteral("The MariaDB connection file %1 names no host and port").arg(file);
        return false;
    }
    return true;
}

// Only registers the connection under name; the caller opens it.
QSqlDatabase mariaDb(const QString& name, const ServerInfo& info, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(info.host);
    db.setPort(info.port);
    db.setUserName(info.user);
    db.setPassword(info.password);
    db.setDatabaseName(database);
    return db;
}

} // namespace

QString engineName(Engine engine) { return engine == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("mariadb"); }

QList<Engine> engines() { return { Engine::Sqlite, Engine::MariaDb }; }

void addEngineColumn() { QTest::addColumn<Engine>("engine"); }

void addEngineRows()
{
    addEngineColumn();
    for (Engine e : engines())
        QTest::newRow(qPrintable(engineName(e))) << e;
}

TestDatabase::TestDatabase(Engine engine) : engine_(engine)
{
    name_ = QStringLiteral("zztest-%1").arg(++nextConnection);
    if (engine == Engine::Sqlite) {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid()) {
            error_ = QStringLiteral("No temporary folder");
            return;
        }
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(dir_->filePath(QStringLiteral("test.sqlite")));
        if (!OpenDatabase(db_, &error_)) {
            error_ = QStringLiteral("SQLite: ") + error_;
            return;
        }
        // The engine writes the file's header only with its first change; the
        // data module refuses an empty file, which a new database is not.
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("CREATE TABLE zz_new (x INTEGER)")) || !q.exec(QStringLiteral("DROP TABLE zz_new")))
            error_ = QStringLiteral("SQLite: ") + q.lastError().text();
        return;
    }

    ServerInfo info;
    if (!readServer(info, &error_)) {
        // Only an unset or empty variable counts as skipped. One that names an unreadable or
        // incomplete file leaves skipped_ false, so ZZ_OPEN_TEST_DB fails the row instead of
        // passing over it.
        skipped_ = qEnvironmentVariableIsEmpty("ZZ_MARIADB_CONNECTION");
        return;
    }
    // Sixteen hex digits, padded with zeros: 255 gives "zz_00000000000000ff". Random, so that runs
    // sharing a server do not meet in one database.
    databaseName_ = QStringLiteral("zz_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    adminName_ = name_ + QStringLiteral("-admin");
    {
        // The connection needs an existing database to log in to, here "zztest". The handle ends
        // with this block, but the connection stays open under adminName_.
        QSqlDatabase admin = mariaDb(adminName_, info, QStringLiteral("zztest"));
        if (!admin.open()) {
            error_ = QStringLiteral("MariaDB: ") + admin.lastError().text();
            return;
        }
        QSqlQuery q(admin);
        if (!q.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_swedish_ci").arg(databaseName_))) {
            error_ = QStringLiteral("MariaDB: ") + q.lastError().text();
            // Nothing was created, so the destructor must find no name to drop.
            databaseName_.clear();
            return;
        }
    }
    db_ = mariaDb(name_, info, databaseName_);
    if (!OpenDatabase(db_, &error_))
        error_ = QStringLiteral("MariaDB: ") + error_;
}

// The test's connection is closed before its database is dropped. The temporary folder goes later
// still, when dir_ is destroyed after this body.
TestDatabase::~TestDatabase()
{
    if (db_.isValid())
        db_.close();
    // Lets go of the member's handle, as Qt warns about a connection still in use when it is
    // removed. Copies a test took from db() should be gone by now too.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    if (!adminName_.isEmpty()) {
        {
            // The false keeps Qt from opening the connection again: if it never opened, there is
            // nothing to drop.
            QSqlDatabase admin = QSqlDatabase::database(adminName_, false);
            if (!databaseName_.isEmpty() && admin.isOpen()) {
                QSqlQuery q(admin);
                q.exec(QStringLiteral("DROP DATABASE %1").arg(databaseName_));
            }
            admin.close();
        }
        QSqlDatabase::removeDatabase(adminName_);
    }
}

// Statements before the failing one keep their effect, as nothing is rolled back here; *error is
// left alone on success.
bool TestDatabase::exec(const QStringList& statements, QString* error)
{
    for (const QString& sql : statements) {
        QSqlQuery q(db_);
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text() + QStringLiteral(" in: ") + sql;
            return false;
        }
    }
    return true;
}

// Uses one fixed connection name, so calls must not overlap. Unlike in exec, error must not be
// null.
bool writeFromAnotherConnection(const QSqlDatabase& db, const QStringList& statements, QString* error)
{
    const QString name = QStringLiteral("zz-other-writer");
    bool ok = true;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(db.databaseName());
        // With no wait, a lock held elsewhere makes BEGIN EXCLUSIVE fail at once instead of after
        // the driver's default timeout.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QSqlQuery write(other);
        if (!other.open()) {
            ok = false;
            *error = other.lastError().text();
        }
        for (const QString& sql : QStringList { QStringLiteral("BEGIN EXCLUSIVE") } + statements + QStringList { QStringLiteral("COMMIT") }) {
            // After the first failure the rest is passed over, COMMIT included. If the second of
            // three statements fails, the first is undone when the connection closes with its
            // transaction open.
            if (ok && !write.exec(sql)) {
                ok = false;
                *error = write.lastError().text() + QStringLiteral(" in: ") + sql;
            }
        }
        // Releases the query's statement before the close, and its hold on the connection before
        // the removal below.
        write = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace DbHarness
