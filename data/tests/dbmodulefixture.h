#pragma once
// What the data-module tests share: pointing the data module at a harness
// database, recording fakes of the desk's hooks, a statement counter, and the
// engines' own records of schema changes.
#include "data/datahooks.h"
#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/searchindexes.h"
#include "dbharness.h"

#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace DbModuleTest {

// The data-source description by which the data module opens the harness
// database: the SQLite file itself, or for MariaDB an ODBC data source whose
// driver is MariaDB's, written to a private odbc.ini (ODBCINI).
inline QString dataSourceOf(const DbHarness::TestDatabase& t)
{
    const QSqlDatabase db = t.db();
    if (t.engine() == DbHarness::Engine::Sqlite)
        return db.databaseName();
    // One file with the data sources of every database of the process.
    static QTemporaryDir odbcDir;
    static QMap<QString, QString> sections;
    const QString file = odbcDir.filePath(QStringLiteral("odbc.ini"));
    const QString dsn = QStringLiteral("zz_dsn_") + db.databaseName();
    sections.insert(dsn, QStringLiteral("[%1]\nDriver=MariaDB\nServer=%2\nPort=%3\nDatabase=%4\nUser=%5\nPassword=%6\n\n")
                             .arg(dsn, db.hostName())
                             .arg(db.port())
                             .arg(db.databaseName(), db.userName(), db.password()));
    QString text = QStringLiteral("[ODBC Data Sources]\n");
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        text += it.key() + QStringLiteral("=MariaDB\n");
    text += QLatin1Char('\n');
    for (const QString& section : sections)
        text += section;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(text.toUtf8());
    f.close();
    qputenv("ODBCINI", QFile::encodeName(file));
    return dsn;
}

// Every statement the data layer sends, while it lives.
class StatementCounter {
public:
    StatementCounter()
    {
        previous_ = SetDbStatementObserver([this](const QString&, const QString& sql) { statements_ << sql; });
    }
    ~StatementCounter() { SetDbStatementObserver(previous_); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    const QStringList& statements() const { return statements_; }
    void clear() { statements_.clear(); }
    // The statements that change the schema.
    QStringList ddl() const { return matching(QStringLiteral("^\\s*(create|alter|drop)\\b")); }
    QStringList matching(const QString& pattern) const
    {
        const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        for (const QString& s : statements_) {
            if (re.match(s).hasMatch())
                out << s;
        }
        return out;
    }

private:
    QStringList statements_;
    DbStatementObserver previous_;
};

// The desk as the data module sees it, recording what it was asked to do.
class RecordingDesk : public DeskHooks {
public:
    QString user;
    int endProgramCalls = 0;
    int closeMainWindowCalls = 0;
    int postQuitCalls = 0;
    QList<bool> stampBindings;
    QList<QList<GeneralNoteItem>> noteLists;
    int notesHidden = 0;
    Dataset* visits = nullptr;
    bool packVisible = false;
    QStringList damage; // what databaseDamaged was told, in order

    SqlStatement rules; // the logged-in user's database rules
    QString currentUserName() override { return user; }
    SqlStatement userDbRules() override { return rules; }
    void bindStampTexts(bool bound) override { stampBindings << bound; }
    void bindVisitDataSource(Dataset* dataset) override { visits = dataset; }
    void setPackMenuVisible(bool visible) override { packVisible = visible; }
    void showGeneralNotes(const QList<GeneralNoteItem>& items) override { noteLists << items; }
    void hideNotesPanel() override { ++notesHidden; }
    void closeMainWindow() override { ++closeMainWindowCalls; }
    void postQuit() override { ++postQuitCalls; }
    void endProgram() override { ++endProgramCalls; }
    void databaseDamaged(const QString& text) override { damage << text; }
};

// Installs a hook object for the scope's life.
template <typename T, T* (*Install)(T*)>
class HookScope {
public:
    explicit HookScope(T* hooks) : previous_(Install(hooks)) { }
    ~HookScope() { Install(previous_); }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

private:
    T* previous_;
};
using DeskScope = HookScope<DeskHooks, &DataHooks::installDesk>;
using MaintenanceScope = HookScope<MaintenanceServices, &DataHooks::installMaintenance>;
using AccessControlScope = HookScope<AccessControlServices, &DataHooks::installAccessControl>;

// Answers the questions of a data routine from a list, keeping each
// question; once the list is used up it answers No.
struct ScriptedQuestions {
    QList<bool> answers;
    QStringList asked;

    DataQuestion port()
    {
        return [this](const QString& question) {
            asked << question;
            return !answers.isEmpty() && answers.takeFirst();
        };
    }
};

// Points the data module at the harness database and opens it; what the
// opening has to tell the user is appended to messages.
inline bool openModuleOn(const DbHarness::TestDatabase& t, QString* why = nullptr, QStringList* messages = nullptr)
{
    DbSource = dataSourceOf(t);
    DbUser.clear();
    DbPassword.clear();
    QString error;
    const bool ok = OpenDatabase(&error, {}, messages);
    if (why)
        *why = error.isEmpty() ? ReportMainDbErrors() : error;
    return ok;
}

// Moves the program clock past the guard's probe interval.
inline void passProbeInterval()
{
    const QDateTime now = Clock::currentDateTime();
    Clock::setFixed(now.addMSecs(kDbProbeIntervalMs + 1000));
}

inline QStringList tableNames(const QSqlDatabase& db)
{
    QStringList out;
    for (const QString& name : db.tables(QSql::Tables)) {
        if (!name.startsWith(QLatin1String("sqlite_")) && !IsSearchIndexTable(name))
            out << name.toLower();
    }
    out.sort();
    return out;
}

inline QStringList columnNames(const QSqlDatabase& db, const QString& table)
{
    QStringList out;
    const QSqlRecord r = db.record(table);
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i).toLower();
    return out;
}

// The engine's own count of schema changes: SQLite's schema version of the
// file, MariaDB's DDL statement counters of the session.
inline qint64 sqliteSchemaVersion(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA schema_version")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

inline qint64 mariaSessionDdlCount(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Com_create_table', 'Com_alter_table', "
                               "'Com_create_index', 'Com_drop_table', 'Com_drop_index')")))
        return -1;
    qint64 total = 0;
    while (q.next())
        total += q.value(1).toLongLong();
    return total;
}

// The statements of a fixture file, split at ";" ending a line.
inline QStringList fixtureStatements(const QString& name)
{
    QFile f(QStringLiteral(ZZ_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    QString current;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    return out;
}

inline QVariant scalar(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

} // namespace DbModuleTest
