#include "dbmodule.h"

#include "connections.h"
#include "datahooks.h"
#include "dbguards.h"
#include "dbschema.h"
#include "searchindexes.h"
#include "dialect.h"
#include "followups.h"
#include "listcounts.h"
#include "sqltoolbox.h"
#include "visitids.h"
#include "visitlists.h"
#include "visitmoves.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QSqlDriver>

#include <sqlite3.h>

#include <memory>

QString DbSource;
QString DbUser;
QString DbPassword;
bool DbIsJet = false;
bool DbIsMySql = false;
bool HasIdVisit = false;
bool HasAntIdVisit = false;
bool HasIdGroup = false;
bool HasLogTable = false;
bool HasWorkTable = false;
bool HasFollowUpTable = false;
QString VisitColumnCache;
QString CreatedTables;
QString LastSqlText;

const QString TfrmDbLite::kConnectionName = QStringLiteral("TfrmDbLite.ADOConnection1");
const QString TfrmDbLite::kVisitListDesignSql = QStringLiteral("Select * from Besokare");
const QString TfrmDbLite::kRecipientListDesignSql = QStringLiteral("Select * from Mottag");

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kOtherConnectionName = QStringLiteral("TfrmDbLite.OtherDatabase");
// After a failed reconnect whose attempt completed, the server may be on its
// way up again: one more try after this pause.
constexpr int kReconnectRetryDelayMs = 5000;

std::unique_ptr<TfrmDbLite> theModule;
// What the visitor database was opened with: its connection string and the
// data root its program-relative paths are below.
QString openedConnectionString;

QMutex errorMutex;
QHash<QString, QList<DbErrorEntry>> errorCollections;

QMutex observerMutex;
DbStatementObserver statementObserver;

void setErrors(const QString& connectionName, const QList<DbErrorEntry>& errors)
{
    QMutexLocker lock(&errorMutex);
    errorCollections.insert(connectionName, errors);
}

void setErrorText(const QString& connectionName, const QString& description)
{
    setErrors(connectionName, { DbErrorEntry { QString(), description } });
}

DbErrorEntry entryOf(const QSqlError& e)
{
    return { e.nativeErrorCode(), e.databaseText().isEmpty() ? e.text() : e.databaseText() };
}

void notifyObserver(const QString& connectionName, const QString& statement)
{
    DbStatementObserver observer;
    {
        QMutexLocker lock(&observerMutex);
        observer = statementObserver;
    }
    if (observer)
        observer(connectionName, statement);
}

// Files that answered SQLITE_CORRUPT or SQLITE_NOTADB, or failed their check,
// with the text the desk shows; every connection to one stops writing.
QMutex damageMutex;
QHash<QString, QString> damagedFiles;

QString fileKey(const QSqlDatabase& connection)
{
    const QString name = connection.databaseName();
    if (name.isEmpty() || name == QLatin1String(":memory:"))
        return QString();
    const QFileInfo info(name);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool isDamageError(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (code == 11 || code == 26); // SQLITE_CORRUPT, SQLITE_NOTADB
}

// Reading goes on in a damaged file, so that what it still holds can be seen
// and saved elsewhere; a rollback only gives up a change.
// The statement's first word, up to a blank or (where "(" ends it too) a
// parenthesis; asked of every statement, so without a copy of the text.
QStringView firstWord(const QString& text, bool parenthesisEnds)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    qsizetype end = start;
    while (end < text.size() && !text[end].isSpace() && !(parenthesisEnds && text[end] == QLatin1Char('(')))
        ++end;
    return QStringView(text).mid(start, end - start);
}

bool isOneOf(QStringView word, std::initializer_list<QLatin1StringView> words)
{
    for (QLatin1StringView w : words) {
        if (word.compare(w, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isReadingStatement(const QString& text)
{
    return isOneOf(firstWord(text, true), { QLatin1StringView("select"), QLatin1StringView("with"),
                                            QLatin1StringView("pragma"), QLatin1StringView("explain"),
                                            QLatin1StringView("rollback") });
}

// SQLite refuses these while a cursor of the connection is open.
bool rebuildsTables(const QString& text)
{
    return isOneOf(firstWord(text, false), { QLatin1StringView("vacuum"), QLatin1StringView("drop"), QLatin1StringView("alter") });
}

// The desk hears of it from the event loop: the statement that found the
// damage may run inside a transaction, on a worker thread, or under a box.
void announceDamage(const QString& text)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [text] { DataHooks::desk().databaseDamaged(text); }, Qt::QueuedConnection);
}

void noteDamage(const QSqlDatabase& connection, const QSqlError& e)
{
    MarkDatabaseDamaged(connection, e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

// The check of the open SQLite file: one at a time, on a thread of its own
// with its own read-only connection. Everything but the check itself is
// done on the user-interface thread.
struct FileCheck {
    int serial = 0;
    QString path;
    std::atomic_bool stop { false };
    std::unique_ptr<QThread> thread;
    bool sound = true; // written by the thread before it finishes
    QString problems;

    ~FileCheck()
    {
        stop = true;
        if (thread)
            thread->wait();
    }
};
std::unique_ptr<FileCheck> pendingCheck;
int checkSerial = 0;
bool checksHeld = false;

void dropFileCheck() { pendingCheck.reset(); }

// What the check found, marked while its database is still the open one.
void deliverFileCheck(int serial)
{
    if (!pendingCheck || pendingCheck->serial != serial)
        return; // another database was opened, or this one closed, meanwhile
    const std::unique_ptr<FileCheck> done = std::move(pendingCheck);
    if (done->thread)
        done->thread->wait();
    if (done->sound || !QSqlDatabase::contains(TfrmDbLite::kConnectionName))
        return;
    const QSqlDatabase open = QSqlDatabase::database(TfrmDbLite::kConnectionName, false);
    if (open.isOpen() && open.databaseName() == done->path)
        MarkDatabaseDamaged(open, done->problems);
}

void startFileCheck()
{
    FileCheck* check = pendingCheck.get();
    if (!check || check->thread)
        return;
    check->thread.reset(QThread::create(
        [check] { check->sound = QuickCheckDatabaseFile(check->path, &check->problems, &check->stop); }));
    check->thread->setObjectName(QStringLiteral("database file check"));
    QObject::connect(check->thread.get(), &QThread::finished, QCoreApplication::instance(),
        [serial = check->serial] { deliverFileCheck(serial); }, Qt::QueuedConnection);
    check->thread->start(QThread::LowPriority);
}

void scheduleQuickCheck(const QSqlDatabase& db)
{
    dropFileCheck();
    if (Dialect::of(db).engine() != SqlEngine::Sqlite || !QCoreApplication::instance())
        return;
    const QString path = db.databaseName();
    if (path.isEmpty() || path == QLatin1String(":memory:") || !QFileInfo(path).isFile())
        return;
    pendingCheck = std::make_unique<FileCheck>();
    pendingCheck->serial = ++checkSerial;
    pendingCheck->path = path;
    if (!checksHeld)
        startFileCheck();
}

// The engine asks now and then while a statement of the connection runs;
// the statement ends as interrupted once *stop is set.
void stopWhenAsked(const QSqlDatabase& db, const std::atomic_bool* stop)
{
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    if (sqlite3* engine = *static_cast<sqlite3* const*>(handle.constData()))
        sqlite3_progress_handler(
            engine, 1000, [](void* flag) { return static_cast<const std::atomic_bool*>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic_bool*>(stop));
}

// Whether EnsureSearchIndexes has indexes to build over many rows (told on
// SQLite, whose folded keys and words tables it builds row by row); a small
// table gets them in a moment, unannounced.
bool searchIndexesTakeLong(const QSqlDatabase& db)
{
    const Dialect& dialect = Dialect::of(db);
    const bool sqlite = dialect.engine() == SqlEngine::Sqlite;
    if (!sqlite && !dialect.isMySql())
        return false;
    const auto many = [&db, &dialect](const QString& table) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1 OFFSET 20000").arg(dialect.quoteIdentifier(table)))
            && q.next();
    };
    for (const QString& table : { QStringLiteral("Besokare"), QStringLiteral("BesOld"), QStringLiteral("BesArc") }) {
        const TableSearchIndexes indexes = SearchIndexesOf(db, table);
        // A words table needs the row key. MariaDB's name indexes are plain
        // ones, quick to make; its words table is what takes the minutes,
        // and so does one of an older form made afresh.
        bool missing = (indexes.wordsTable.isEmpty() || MySqlWordsOfOlderForm(indexes, table)
                        || (sqlite && SqliteVisitWordsToMake(db, table)))
            && TableHasColumn(QStringLiteral("ID_Visit"), table, false);
        for (const QString& column : SearchKeyColumns())
            missing = missing || (sqlite && !indexes.hasKey(column) && TableHasColumn(column, table, false));
        if (missing && many(table))
            return true;
    }
    // SQLite's register gets its words made afresh where they are of an
    // older form.
    if (sqlite)
        return SqliteRecipientWordsToMake(db) && many(QStringLiteral("Mottag"));
    // MariaDB's register gets its row key and words in one go, and the
    // words of an import that stopped midway are written at the opening.
    return dialect.isMySql()
        && ((SearchIndexesOf(db, QStringLiteral("Mottag")).wordsTable.isEmpty()
             && TableHasColumn(QStringLiteral("ENAMN"), QStringLiteral("Mottag"), false) && many(QStringLiteral("Mottag")))
            || RecipientWordsLeftByWriter(db));
}

// The search indexes made on a connection of a thread of their own, while
// this thread goes on painting its windows (input waits until they are
// made): the status window tells the table, the percent and the rows of
// the words done. On the connection itself where no other connection
// reaches the database (in memory), where no event loop runs, or where a
// connection of the thread cannot be opened.
bool ensureSearchIndexesAside(const QSqlDatabase& db, QString* error)
{
    const QString lead = QStringLiteral("Bygger sökindex i databasen. Första gången kan det ta flera minuter...");
    ProgressHooks& status = DataHooks::progress();
    status.showStatus(lead);
    const QCoreApplication* app = QCoreApplication::instance();
    const bool aside = app && QThread::currentThread() == app->thread() && !IsInMemorySqlite(db);
    bool ok = false;
    if (aside) {
        QMutex mutex;
        QString done; // the latest report, shown by this thread
        bool opened = false;
        QString why;
        const QString name = db.connectionName();
        std::unique_ptr<QThread> thread(QThread::create([&] {
            ThreadConnection own(name);
            if (!own.isOpen())
                return;
            opened = true;
            ok = EnsureSearchIndexes(own.database(), &why, [&](const QString& table, qint64 rows, qint64 total) {
                const QString text = QStringLiteral("%1: %2 % (%3 av %4 rader)")
                                         .arg(table)
                                         .arg(total > 0 ? int(rows * 100 / total) : 100)
                                         .arg(rows)
                                         .arg(total);
                const QMutexLocker lock(&mutex);
                done = text;
            });
        }));
        QEventLoop loop;
        QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
        QTimer tick;
        QString shown;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            QString now;
            {
                const QMutexLocker lock(&mutex);
                now = done;
            }
            if (now != shown) {
                shown = now;
                status.showStatus(lead + QLatin1Char('\n') + now);
            }
        });
        tick.start(100);
        thread->start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        thread->wait();
        if (error)
            *error = why;
        if (!opened)
            ok = EnsureSearchIndexes(db, error);
    } else {
        ok = EnsureSearchIndexes(db, error);
    }
    status.closeStatus();
    return ok;
}

bool isEmbeddedFileName(const QString& path)
{
    return IsSqliteFileName(path);
}

bool inEmbeddedFolder(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(EmbeddedDatabaseFolder());
}

// An empty file is an empty SQLite database.
bool createEmptyDatabaseFile(const QString& path, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("The database folder %1 cannot be created").arg(QFileInfo(path).absolutePath());
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        *error = QStringLiteral("The database file %1 cannot be created: %2").arg(path, file.errorString());
        return false;
    }
    // The engine gives its journal files the database file's mode.
    file.setPermissions(kPrivateFileMode);
    return true;
}

void waitPumping(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        ProcessMessages();
        QThread::msleep(20);
    }
}

QSqlDatabase mainConnection() { return theModule ? theModule->ADOConnection1() : QSqlDatabase(); }

// The tables of a new database, as the installation ships them.
QString newDatabaseTables()
{
    QStringList names = { QStringLiteral("Besokare"), QStringLiteral("BesArc"), QStringLiteral("BesOld"),
                          QStringLiteral("Adress"),   QStringLiteral("Ant"),    QStringLiteral("Mottag"),
                          QStringLiteral("Arende"),   QStringLiteral("Settings"), QStringLiteral("Log"),
                          QStringLiteral("Work"),     QLatin1String(kIdCounterTable), QLatin1String(kFollowUpTable) };
    if (DataHooks::accessControl().areasInUse())
        names << QStringLiteral("Area") << QStringLiteral("AreaRelation");
    return names.join(QLatin1Char('\t')) + QLatin1Char('\t');
}

bool hasTable(const QString& tableList, const QString& name) { return IndexOfTabItem(name, tableList) >= 0; }

// The tables of the TAB list, each dropped as far as the engine lets it.
void dropTables(const QSqlDatabase& db, const QString& tableList)
{
    const Dialect& dialect = Dialect::of(db);
    for (const QString& name : tableList.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QString quoted = dialect.quoteIdentifier(name);
        if (!quoted.isEmpty())
            DbExec(SqlStatement(QStringLiteral("DROP TABLE %1").arg(quoted)), db);
    }
}

void freeOtherConnection(QSqlDatabase& other)
{
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(kOtherConnectionName);
}

} // namespace

// --- the module -------------------------------------------------------------

TfrmDbLite::TfrmDbLite()
{
    timUpdateNotes.setSingleShot(false);
    connect(&timUpdateNotes, &QTimer::timeout, this, &TfrmDbLite::timUpdateNotesTimer);
}

TfrmDbLite::~TfrmDbLite()
{
    dropFileCheck();
    timUpdateNotes.stop();
    Table1.close();
    TMottag.close();
    TMotSelect.close();
    ADOQuery1.close();
    TReport.close();
    if (QSqlDatabase::contains(kConnectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnectionName);
    }
}

TfrmDbLite& TfrmDbLite::instance()
{
    if (!theModule) {
        theModule.reset(new TfrmDbLite);
        // Freed with the application, while Qt's connection list still exists.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { theModule.reset(); });
    }
    return *theModule;
}

QSqlDatabase TfrmDbLite::ADOConnection1() const
{
    if (!QSqlDatabase::contains(kConnectionName))
        return QSqlDatabase();
    return QSqlDatabase::database(kConnectionName, false);
}

bool TfrmDbLite::isConnected() const { return ADOConnection1().isOpen(); }

void TfrmDbLite::ADOConnection1ConnectComplete()
{
    SetDbConnectEventFlag(true);
    ProcessMessages();
}

void TfrmDbLite::ADOConnection1WillExecute() { }

void TfrmDbLite::FormCloseQuery() { timUpdateNotes.stop(); }

void TfrmDbLite::FormClose() { timUpdateNotes.stop(); }

TfrmDbLite* frmDbLite() { return theModule.get(); }

// --- errors -------------------------------------------------------------------

QList<DbErrorEntry> DbErrorCollection(const QSqlDatabase& connection)
{
    QMutexLocker lock(&errorMutex);
    return errorCollections.value(connection.connectionName());
}

QString ReportDbErrors(const QSqlDatabase& connection)
{
    QString out;
    const QList<DbErrorEntry> errors = DbErrorCollection(connection);
    for (const DbErrorEntry& e : errors)
        out += e.description + kCrLf;
    if (errors.isEmpty() && connection.isValid() && connection.lastError().type() != QSqlError::NoError)
        out += entryOf(connection.lastError()).description + kCrLf;
    return out;
}

QString ReportMainDbErrors()
{
    if (!theModule)
        return QString();
    QString out;
    {
        QMutexLocker lock(&errorMutex);
        for (const DbErrorEntry& e : errorCollections.value(TfrmDbLite::kConnectionName))
            out += e.description + kCrLf;
    }
    return out.isEmpty() ? ReportDbErrors(mainConnection()) : out;
}

bool IsConnectionLostError(const QSqlError& error)
{
    if (error.type() == QSqlError::ConnectionError)
        return true;
    // MySQL/MariaDB client errors for a server that cannot be reached or went
    // away, and the ODBC states of a broken link.
    static const QStringList codes = { QStringLiteral("2002"),  QStringLiteral("2003"),  QStringLiteral("2006"),
                                       QStringLiteral("2013"),  QStringLiteral("2055"),  QStringLiteral("4031"),
                                       QStringLiteral("08S01"), QStringLiteral("08001"), QStringLiteral("08003"),
                                       QStringLiteral("08007") };
    return codes.contains(error.nativeErrorCode().trimmed(), Qt::CaseInsensitive);
}

// --- statements -----------------------------------------------------------------

QString AdaptSqlDialect(const QString& statement)
{
    return DbIsMySql ? Dialect::mysql().adaptIdentifierQuotes(statement) : statement;
}

SqlStatement AdaptSqlDialect(const SqlStatement& statement)
{
    SqlStatement out = statement;
    out.text = AdaptSqlDialect(statement.text);
    return out;
}

namespace {

// Why a statement is not sent (empty: it may be); text gets the statement in
// the connection's identifier quotes unless it is already known (known).
QString refusalOf(const SqlStatement& statement, const QSqlDatabase& connection, const Dialect& dialect, QString& text,
                  bool known)
{
    if (!known)
        text = dialect.adaptIdentifierQuotes(statement.text);
    if (statement.isRefused())
        return statement.error;
    if (text.trimmed().isEmpty())
        return QStringLiteral("Empty statement");
    if (!known) {
        if (const int marks = SqlText::placeholderCount(text); marks != statement.binds.size())
            return QStringLiteral("The statement has %1 placeholders for %2 values").arg(marks).arg(statement.binds.size());
    }
    if (!connection.isValid() || !connection.isOpen())
        return QStringLiteral("The database is not connected");
    if (const QString damage = DatabaseDamage(connection); !damage.isEmpty() && !isReadingStatement(text))
        return damage;
    return QString();
}

bool executePrepared(const SqlStatement& statement, const Dialect& dialect, QSqlQuery& q)
{
    for (int i = 0; i < statement.binds.size(); ++i)
        q.bindValue(i, dialect.bindValue(statement.binds[i]));
    return q.exec();
}

void noteFailure(const QSqlDatabase& connection, const Dialect& dialect, const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    if (dialect.engine() == SqlEngine::Sqlite && isDamageError(e))
        noteDamage(connection, e);
    if (connection.connectionName() == TfrmDbLite::kConnectionName && IsConnectionLostError(e))
        ExpireDbProbe();
}

} // namespace

namespace {

bool runStatement(const SqlStatement& statement, const QSqlDatabase& connection, QSqlQuery& q, QString* refusal,
    bool forwardOnly, const std::function<bool(const QString& text)>* sendOwn, bool* sentOwn)
{
    const Dialect& dialect = Dialect::of(connection);
    QString text;
    const QString why = refusalOf(statement, connection, dialect, text, false);
    if (!why.isEmpty()) {
        q = QSqlQuery();
        if (refusal)
            *refusal = why;
        return false;
    }
    if (refusal)
        refusal->clear();
    notifyObserver(connection.connectionName(), text);
    if (dialect.engine() == SqlEngine::Sqlite && rebuildsTables(text))
        Dataset::releaseCursors(connection);
    if (ListCounts::readingSqlite() && !isReadingStatement(text))
        ListCounts::yieldToWriter(connection);
    if (sentOwn)
        *sentOwn = false;
    if (sendOwn && (*sendOwn)(text)) {
        q = QSqlQuery();
        *sentOwn = true;
        return true;
    }
    q = QSqlQuery(connection);
    q.setForwardOnly(forwardOnly);
    bool ok = false;
    if (statement.binds.isEmpty())
        ok = q.exec(text);
    else
        ok = q.prepare(text) && executePrepared(statement, dialect, q);
    if (!ok)
        noteFailure(connection, dialect, q);
    return ok;
}

} // namespace

bool RunStatement(const SqlStatement& statement, const QSqlDatabase& connection, QSqlQuery& q, QString* refusal,
    bool forwardOnly)
{
    return runStatement(statement, connection, q, refusal, forwardOnly, nullptr, nullptr);
}

bool RunStatementOr(const SqlStatement& statement, const QSqlDatabase& connection, QSqlQuery& q, QString* refusal,
    const std::function<bool(const QString& text)>& sendOwn, bool* sentOwn)
{
    return runStatement(statement, connection, q, refusal, true, &sendOwn, sentOwn);
}

bool ReusedStatement::run(const SqlStatement& statement, const QSqlDatabase& connection, QString* refusal)
{
    const Dialect& dialect = Dialect::of(connection);
    const bool known = prepared_ && statement.text == text_ && connection.connectionName() == connectionName_
        && statement.binds.size() == binds_;
    const QString why = refusalOf(statement, connection, dialect, adapted_, known);
    if (!why.isEmpty()) {
        reset();
        if (refusal)
            *refusal = why;
        return false;
    }
    if (refusal)
        refusal->clear();
    notifyObserver(connection.connectionName(), adapted_);
    if (ListCounts::readingSqlite() && !isReadingStatement(adapted_))
        ListCounts::yieldToWriter(connection);
    bool ok = true;
    if (!known) {
        reset();
        q_ = QSqlQuery(connection);
        q_.setForwardOnly(true);
        ok = q_.prepare(adapted_);
        if (ok) {
            prepared_ = true;
            text_ = statement.text;
            connectionName_ = connection.connectionName();
            binds_ = int(statement.binds.size());
        }
    }
    ok = ok && executePrepared(statement, dialect, q_);
    if (!ok) {
        noteFailure(connection, dialect, q_);
        prepared_ = false; // prepared anew next time
    }
    return ok;
}

namespace {

// The statements kept prepared on a connection, a child of its driver so
// that they go with it.
class KeptStatements : public QObject {
public:
    using QObject::QObject;
    struct Kept {
        ReusedStatement statement;
        const void* handle = nullptr; // the engine connection it was prepared on
    };
    QHash<QString, std::shared_ptr<Kept>> kept;
};

// At most this many texts are kept per connection; beyond it they start over.
constexpr int kKeptStatements = 64;

// The engine's own connection under the driver (MYSQL*), which a reopening replaces.
const void* engineHandle(const QSqlDriver* driver)
{
    const QVariant handle = driver->handle();
    return handle.isValid() && handle.constData() ? *static_cast<const void* const*>(handle.constData()) : nullptr;
}

// Errors of a kept statement the server no longer knows, raised before it
// runs: the statement (or its connection) is gone.
bool preparationLost(const QSqlError& e)
{
    static const QStringList kCodes = { QStringLiteral("1243"), QStringLiteral("2006"), QStringLiteral("2013") };
    return kCodes.contains(e.nativeErrorCode().trimmed());
}

} // namespace

bool RunKeptStatement(const SqlStatement& statement, const QSqlDatabase& connection, QString* refusal, QSqlError* failure,
    const std::function<void(QSqlQuery&)>& read)
{
    if (failure)
        *failure = QSqlError();
    QSqlDriver* driver = connection.driver();
    const bool mariaDriver = connection.driverName() == QLatin1String("QMYSQL")
        || connection.driverName() == QLatin1String("QMARIADB");
    if (!driver || !connection.isOpen() || !mariaDriver || !Dialect::of(connection).isMySql()) {
        QSqlQuery q;
        QString why;
        const bool ok = RunStatement(statement, connection, q, &why);
        if (refusal)
            *refusal = why;
        if (ok && read)
            read(q);
        if (!ok && why.isEmpty() && failure)
            *failure = q.lastError();
        return ok;
    }
    auto* store = driver->findChild<KeptStatements*>(QString(), Qt::FindDirectChildrenOnly);
    if (!store)
        store = new KeptStatements(driver);
    if (store->kept.size() >= kKeptStatements && !store->kept.contains(statement.text))
        store->kept.clear();
    std::shared_ptr<KeptStatements::Kept>& slot = store->kept[statement.text];
    if (!slot)
        slot = std::make_shared<KeptStatements::Kept>();
    const std::shared_ptr<KeptStatements::Kept> kept = slot; // held while read runs
    const void* handle = engineHandle(driver);
    if (kept->handle != handle) {
        kept->statement.reset();
        kept->handle = handle;
    }
    const bool reused = kept->statement.prepared();
    QString why;
    bool ok = kept->statement.run(statement, connection, &why);
    // Prepared on a connection the engine has dropped meanwhile: nothing
    // ran, so it is prepared and run once more (on a connection that is
    // really lost the preparation fails).
    if (!ok && why.isEmpty() && reused && preparationLost(kept->statement.query().lastError())) {
        kept->statement.reset();
        ok = kept->statement.run(statement, connection, &why);
    }
    if (refusal)
        *refusal = why;
    QSqlQuery& q = kept->statement.query();
    if (!ok) {
        if (why.isEmpty() && failure)
            *failure = q.lastError();
        return false;
    }
    if (read)
        read(q);
    q.finish(); // the result released, the statement kept
    return true;
}

void ReusedStatement::reset()
{
    q_ = QSqlQuery();
    prepared_ = false;
    text_.clear();
    connectionName_.clear();
    binds_ = 0;
}

bool DbExec(const SqlStatement& statement, const QSqlDatabase& connection, QSqlQuery* query)
{
    const QString name = connection.connectionName();
    QSqlQuery q;
    QString refusal;
    if (!RunStatement(statement, connection, q, &refusal)) {
        if (!refusal.isEmpty())
            setErrorText(name, refusal);
        else
            setErrors(name, { entryOf(q.lastError()) });
        return false;
    }
    if (query)
        *query = std::move(q);
    return true;
}

QString DatabaseDamage(const QSqlDatabase& connection)
{
    {
        // Asked before every statement: the file's canonical name is only
        // worth finding while some file is marked.
        QMutexLocker lock(&damageMutex);
        if (damagedFiles.isEmpty())
            return QString();
    }
    const QString key = fileKey(connection);
    QMutexLocker lock(&damageMutex);
    return key.isEmpty() ? QString() : damagedFiles.value(key);
}

void MarkDatabaseDamaged(const QSqlDatabase& connection, const QString& problems)
{
    const QString key = fileKey(connection);
    if (key.isEmpty())
        return;
    const QString text = QStringLiteral("Databasen är skadad: %1. Inget mer skrivs till den; "
                                        "kör Packa & reparera eller återställ en säkerhetskopia.\r\n%2")
                             .arg(QDir::toNativeSeparators(key), problems);
    {
        QMutexLocker lock(&damageMutex);
        if (damagedFiles.contains(key))
            return;
        damagedFiles.insert(key, text);
    }
    announceDamage(text);
}

void HoldDatabaseCheck(bool hold)
{
    checksHeld = hold;
    if (!hold)
        startFileCheck();
}

bool FinishDatabaseCheck()
{
    FileCheck* check = pendingCheck.get();
    if (!check)
        return true;
    if (check->thread)
        check->thread->wait();
    else
        check->sound = QuickCheckDatabaseFile(check->path, &check->problems, &check->stop);
    const bool sound = check->sound;
    deliverFileCheck(check->serial);
    return sound;
}

void ForgetDatabaseDamage()
{
    QMutexLocker lock(&damageMutex);
    damagedFiles.clear();
}

bool QuickCheckDatabaseFile(const QString& path, QString* problems, const std::atomic_bool* stop)
{
    static QAtomicInt serial;
    const QString name = QStringLiteral("quick_check_%1").arg(serial.fetchAndAddRelaxed(1));
    bool sound = true;
    QStringList found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        QString why;
        // The indexes are ordered by the Swedish collation: the check needs it.
        if (!db.open()) {
            found << db.lastError().text();
            sound = !isDamageError(db.lastError());
        } else if (!PrepareConnection(db, &why)) {
            found << why;
        } else {
            if (stop)
                stopWhenAsked(db, stop);
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("PRAGMA quick_check"))) {
                QStringList rows;
                while (q.next())
                    rows << q.value(0).toString();
                if (rows != QStringList { QStringLiteral("ok") }) {
                    found = rows;
                    sound = false;
                }
            } else {
                found << q.lastError().text();
                sound = !isDamageError(q.lastError());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (problems)
        *problems = found.join(QStringLiteral("\r\n"));
    return sound;
}

DbStatementObserver SetDbStatementObserver(DbStatementObserver observer)
{
    QMutexLocker lock(&observerMutex);
    std::swap(statementObserver, observer);
    return observer;
}

void NotifyDbStatementObserver(const QString& connectionName, const QString& statement)
{
    notifyObserver(connectionName, statement);
}

void ProcessMessages()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

// --- the embedded database --------------------------------------------------------

QString EmbeddedDatabaseFolder() { return ResolvePath(AppFolder() + QStringLiteral("db/")); }

QString DefaultEmbeddedDatabase() { return QStringLiteral("\\db\\Zozuror.sqlite"); }

// --- opening and closing ------------------------------------------------------------

bool OpenDatabase(QString* connectionError, const DataQuestion& ask, QStringList* messages)
{
    TfrmDbLite& module = TfrmDbLite::instance();
    // The change probe starts over with every database.
    module.lastChangeSeen = 0;
    auto connectionFailed = [&](const QString& why) {
        setErrorText(TfrmDbLite::kConnectionName, why);
        if (connectionError)
            *connectionError = why;
        return false;
    };

    // 2. The database file: a missing embedded file in the data root's
    // database folder is a new installation and is created; any other
    // missing file is asked about.
    DbIsJet = FileExtNoDot(DbSource).compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
    if (DataSourceKind(DbSource) == 1 && (DbIsJet || isEmbeddedFileName(DbSource))) {
        const QString path = ResolvePath(ExpandPath(DbSource));
        // The engine would take an empty file for a new database and write
        // the schema into it: whatever emptied it, the visits are gone and
        // somebody must look before anything is written there.
        if (const QFileInfo info(path); info.isFile() && info.size() == 0)
            return connectionFailed(QStringLiteral("Databasfilen är tom (0 byte): %1").arg(QDir::toNativeSeparators(path)));
        if (!QFileInfo(path).isFile()) {
            if (!DbIsJet && inEmbeddedFolder(path)) {
                QString why;
                if (!createEmptyDatabaseFile(path, &why))
                    return connectionFailed(why);
            } else {
                if (!AskDataQuestion(ask, QStringLiteral("Hittar inte databasen \"") + DbSource
                                              + QStringLiteral("\".Vill du ange var databasen finns?")))
                    DataHooks::desk().endProgram();
                return false;
            }
        }
    }

    // 3.-5. Connect with the new connection string.
    const QString connectionString = BuildConnectionString(DbSource, DbUser, DbPassword, QString());
    const QString openedWith = connectionString + QLatin1Char('\n') + AppFolder();
    VisitColumnCache.clear();
    QString why;
    bool connected = false;
    {
        QSqlDatabase db;
        if (connectionString.isEmpty()) {
            why = QStringLiteral("No database is named");
        } else if (openedWith == openedConnectionString && QSqlDatabase::contains(TfrmDbLite::kConnectionName)) {
            // The same database: closed and opened again in place, so that
            // everything bound to the connection stays valid.
            db = QSqlDatabase::database(TfrmDbLite::kConnectionName, false);
            db.close();
            connected = ::OpenDatabase(db, &why);
            if (!connected)
                db.close();
            module.ADOConnection1ConnectComplete();
        } else {
            if (QSqlDatabase::contains(TfrmDbLite::kConnectionName))
                QSqlDatabase::database(TfrmDbLite::kConnectionName, false).close();
            openedConnectionString.clear();
            connected = OpenConnectionString(connectionString, TfrmDbLite::kConnectionName, db, &why);
            if (connected)
                openedConnectionString = openedWith;
            module.ADOConnection1ConnectComplete();
        }
    }
    if (!connected)
        return connectionFailed(why);
    const QSqlDatabase db = module.ADOConnection1();
    DbIsMySql = IsMySqlConnection(db);
    DbIsJet = IsJetConnection(db);

    // A database without any table is a new one: it gets the whole schema.
    QString listError;
    const QString tables = TableNameList(db, QStringLiteral("\t"), &listError);
    if (!listError.isEmpty())
        return connectionFailed(listError);
    if (tables.isEmpty()) {
        const QString result = CreateTables(newDatabaseTables());
        if (!result.isEmpty() && result != QLatin1String("-1"))
            AddDataMessage(messages, result);
    }

    // 6.-9. Columns of older databases.
    AddColumnIfMissing(QStringLiteral("PassVer"), QStringLiteral("NVARCHAR(32)"), QStringLiteral("Mottag"), false, messages);
    AddColumnIfMissing(QStringLiteral("Email"), QStringLiteral("NVARCHAR(40)"), QStringLiteral("Mottag"), false, messages);
    AddColumnIfMissing(QStringLiteral("WantsEmail"), QStringLiteral("VARCHAR(1)"), QStringLiteral("Mottag"), false, messages);
    const QStringList visitTables = { QStringLiteral("Besokare"), QStringLiteral("BesArc"), QStringLiteral("BesOld") };
    for (const QString& table : visitTables)
        AddColumnIfMissing(QStringLiteral("ID_Group"), QStringLiteral("int"), table, false, messages);
    AddColumnIfMissing(QStringLiteral("ID_Visit"), QStringLiteral("auto"), QStringLiteral("Besokare"), false, messages);
    ProcessMessages();

    HasIdVisit = VisitTableHasColumn(QStringLiteral("ID_Visit"), true);
    if (HasIdVisit) {
        AddColumnIfMissing(QStringLiteral("ID_Visit"), QStringLiteral("auto"), QStringLiteral("BesArc"), false, messages);
        AddColumnIfMissing(QStringLiteral("ID_Visit"), QStringLiteral("auto"), QStringLiteral("BesOld"), false, messages);
    }

    const QList<QPair<QString, QString>> stamps = { { QStringLiteral("Created"), QStringLiteral("datetime") },
                                                    { QStringLiteral("CreatedUser"), QStringLiteral("NVARCHAR(50)") },
                                                    { QStringLiteral("Changed"), QStringLiteral("datetime") },
                                                    { QStringLiteral("ChangedUser"), QStringLiteral("NVARCHAR(50)") } };
    for (const auto& stamp : stamps) {
        for (const QString& table : visitTables)
            AddColumnIfMissing(stamp.first, stamp.second, table, false, messages);
    }

    AddColumnIfMissing(QStringLiteral("ID_Ant"), QStringLiteral("Auto"), QStringLiteral("Ant"), false, messages);
    AddColumnIfMissing(QStringLiteral("ID_Visit"), QStringLiteral("int"), QStringLiteral("Ant"), false, messages);
    AddColumnIfMissing(QStringLiteral("LastChange"), QStringLiteral("datetime"), QStringLiteral("Ant"), false, messages);
    HasAntIdVisit = HasIdVisit && TableHasColumn(QStringLiteral("ID_Visit"), QStringLiteral("Ant"), false);
    // Without them searches scan, as they did: worth a line, not a stop. A
    // large database builds them for minutes at its first opening after the
    // upgrade: the reception is told what it waits for.
    QString searchIndexError;
    const bool built = searchIndexesTakeLong(db) ? ensureSearchIndexesAside(db, &searchIndexError)
                                                 : EnsureSearchIndexes(db, &searchIndexError);
    if (!built)
        setErrorText(TfrmDbLite::kConnectionName, searchIndexError);

    // 10., 11. The settings table; Log and Work only as they are.
    const bool hasSettings = TableExists(QStringLiteral("Settings"), db, &listError);
    if (!listError.isEmpty())
        return connectionFailed(listError);
    if (!hasSettings) {
        CreateTables(QStringLiteral("Settings"));
        if (!hasTable(CreatedTables, QStringLiteral("Settings")))
            AddDataMessage(messages, QStringLiteral("Misslyckades att skapa tabellen \"Settings\""));
    }
    const QString tablesNow = TableNameList(db, QStringLiteral("\t"), &listError);
    if (!listError.isEmpty())
        return connectionFailed(listError);
    // Databases made before the id counters get their table here, outside
    // any transaction. Failing is not fatal: the ids then say why.
    if (!hasTable(tablesNow, QLatin1String(kIdCounterTable)))
        CreateTables(QLatin1String(kIdCounterTable));
    // So are the follow-ups of the visit events; without the table they are
    // carried out at once, as before it.
    HasFollowUpTable = hasTable(tablesNow, QLatin1String(kFollowUpTable));
    if (!HasFollowUpTable) {
        CreateTables(QLatin1String(kFollowUpTable));
        HasFollowUpTable = hasTable(CreatedTables, QLatin1String(kFollowUpTable));
    }
    HasLogTable = hasTable(tablesNow, QStringLiteral("Log"));
    HasWorkTable = hasTable(tablesNow, QStringLiteral("Work"));
    ProcessMessages();

    HasIdGroup = VisitTableHasColumn(QStringLiteral("ID_Group"), true);
    HasIdVisit = VisitTableHasColumn(QStringLiteral("ID_Visit"), true);
    if (HasIdVisit) {
        QString counterError;
        if (!RaiseIdVisitCounter(db, &counterError))
            setErrorText(TfrmDbLite::kConnectionName, counterError);
    }
    scheduleQuickCheck(db);

    ForgetGeneralNoteTime();
    RefreshGeneralNotes();

    DataHooks::desk().bindStampTexts(VisitTableHasColumn(QStringLiteral("Changed"), true));
    DataHooks::desk().rebuildVisitorInfoLabels();

    // What the tabs' first lists would ask the server for the first time.
    PrepareVisitListReads(db);

    // 15. The lists.
    bool result = false;
    QString table = QStringLiteral("Besokare");
    QString listFailure;
    DataHooks::desk().showAddressTab();
    DataHooks::desk().bindVisitDataSource(&module.Table1);
    bool listed = DataHooks::lists().buildVisitList(&listFailure);
    if (listed) {
        result = true;
        table = QStringLiteral("Mottag");
        DataHooks::records().createRecipientRegister();
        DataHooks::records().bindRecipientRegister(&module.TMottag);
        listed = DataHooks::lists().openRecipientList(&listFailure);
    }
    if (!listed) {
        if (!listFailure.isEmpty())
            setErrorText(TfrmDbLite::kConnectionName, listFailure);
        AddDataMessage(messages, QStringLiteral("Kunde inte öppna tabell ") + table + QStringLiteral(": ") + ReportMainDbErrors()
                + kCrLf + kCrLf + QStringLiteral("Senaste sql-fråga:") + kCrLf + LastSqlText);
    }
    DataHooks::desk().setPackMenuVisible(DbIsJet);
    return result;
}

void CloseDatabase()
{
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return;
    module->ADOQuery1.close();
    module->Table1.close();
    module->TMottag.close();
    module->timUpdateNotes.stop();
    dropFileCheck();
    QSqlDatabase db = module->ADOConnection1();
    ListCounts::cancel(db); // no count of this database arrives, or runs on, after it closed
    if (db.isValid())
        db.close();
}

bool ReconnectDatabase(QStringList* messages)
{
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return false;
    SetDbConnectEventFlag(false);
    bool connected = false;
    {
        QSqlDatabase db = module->ADOConnection1();
        if (!db.isValid())
            return false;
        auto attempt = [&] {
            db.close();
            QString why;
            const bool ok = ::OpenDatabase(db, &why);
            if (!ok) {
                setErrorText(TfrmDbLite::kConnectionName, why);
                db.close();
            }
            return ok;
        };
        connected = attempt();
        module->ADOConnection1ConnectComplete();
        if (!connected && DbConnectEventFlag()) {
            ProcessMessages();
            waitPumping(kReconnectRetryDelayMs);
            ProcessMessages();
            connected = attempt();
        }
    }
    return connected && OpenDatabase(nullptr, {}, messages);
}

int CheckOtherDatabase(const QString& sourceUserPassword, const DataQuestion& ask, QStringList* messages)
{
    if (!EnsureDbAlive())
        return 0;
    const QString source = TabField(0, sourceUserPassword);
    const QString user = TabField(1, sourceUserPassword);
    const QString password = TabField(2, sourceUserPassword);
    if (DataSourceKind(source) == 1
        && (FileExtNoDot(source).compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0 || isEmbeddedFileName(source))
        && !QFileInfo(ResolvePath(ExpandPath(source))).isFile()) {
        AddDataMessage(messages, QStringLiteral("Hittar inte databasen \"") + source + QStringLiteral("\"."));
        return 0;
    }

    QSqlDatabase other;
    QString why;
    if (!OpenConnectionString(BuildConnectionString(source, user, password, QString()), kOtherConnectionName, other,
                              &why)) {
        AddDataMessage(messages, QStringLiteral("Kunde inte öppna databas") + kCrLf + kCrLf + why + kCrLf);
        freeOtherConnection(other);
        return 0;
    }

    ProcessMessages();
    QString listError;
    const QString present = TableNameList(other, QStringLiteral("\t"), &listError);
    QStringList wanted = { QStringLiteral("Besokare"), QStringLiteral("BesArc"), QStringLiteral("BesOld"),
                           QStringLiteral("Ant"),      QStringLiteral("Adress"), QStringLiteral("Mottag"),
                           QStringLiteral("Arende"),   QStringLiteral("Settings") };
    if (HasLogTable)
        wanted << QStringLiteral("Log");
    if (HasWorkTable)
        wanted << QStringLiteral("Work");
    if (DataHooks::accessControl().areasInUse())
        wanted << QStringLiteral("Area") << QStringLiteral("AreaRelation");
    if (DataHooks::accessControl().rcoM5LinkAvailable())
        wanted << QStringLiteral("RcoM5");
    QStringList missing;
    for (const QString& name : wanted) {
        if (!hasTable(present, name))
            missing << name;
    }

    QString createdHere;
    if (!missing.isEmpty()) {
        if (!AskDataQuestion(ask, QStringLiteral("Dessa tabeller saknas ") + missing.join(QStringLiteral(", "))
                                      + QStringLiteral(". Vill du skapa dem nu?"))) {
            freeOtherConnection(other);
            return 0;
        }
        const QString result = CreateTables(missing.join(QLatin1Char('\t')), other);
        createdHere = CreatedTables;
        if (!result.isEmpty()) {
            if (result != QLatin1String("-1"))
                AddDataMessage(messages, result);
            freeOtherConnection(other);
            return 0;
        }
    }

    QSqlQuery count;
    if (!DbExec(SqlStatement(QStringLiteral("SELECT Count(*) FROM Besokare")), other, &count)) {
        AddDataMessage(messages, QStringLiteral("Kunde inte öppna databas") + kCrLf + kCrLf + ReportDbErrors(other));
        count = QSqlQuery();
        freeOtherConnection(other);
        return 0;
    }
    const int rows = count.next() ? count.value(0).toInt() : 0;
    count = QSqlQuery();

    if (rows == 0 && AskDataQuestion(ask, QStringLiteral("Vill du kopiera data till de skapade tabellerna?"))) {
        for (const QString& name : wanted) {
            QString notCopied;
            if (!hasTable(createdHere, name) || CopyTableData(mainConnection(), other, name, &notCopied))
                continue;
            AddDataMessage(messages, notCopied);
            // Half a copy is no database to work on: the tables made here go
            // again, so that the next try starts as this one did.
            dropTables(other, createdHere);
            freeOtherConnection(other);
            return 0;
        }
    }
    freeOtherConnection(other);
    return 1;
}

namespace {

// The type a column of the source gets when the destination lacks it, as
// AddColumn takes it: the declared type without the engine's collation.
QString copiedColumnType(const ColumnDeclaration& column)
{
    if (column.autoValue)
        return QStringLiteral("Auto");
    QString type = column.declaredType.trimmed();
    const qsizetype collate = type.indexOf(QStringLiteral(" collate"), 0, Qt::CaseInsensitive);
    if (collate >= 0)
        type.truncate(collate);
    return type.trimmed();
}

// A row named by its keys, for a message: "ID_Visit 4, ID 000004".
QString rowName(const QSqlRecord& row, int number)
{
    QStringList keys;
    for (const char* key : { "ID_Visit", "ID" }) {
        const int i = row.indexOf(QLatin1String(key));
        if (i >= 0 && !row.value(i).isNull())
            keys << QStringLiteral("%1 %2").arg(row.fieldName(i), row.value(i).toString());
    }
    return keys.isEmpty() ? QStringLiteral("rad %1").arg(number) : keys.join(QStringLiteral(", "));
}

// MariaDB outside its strict mode stores a text too long for its column
// cut short, with no more than a warning: the copy holds the server to it.
class StrictSession {
public:
    explicit StrictSession(const QSqlDatabase& db)
        : db_(db)
    {
        if (!Dialect::of(db).isMySql())
            return;
        QSqlQuery mode;
        if (DbExec(SqlStatement(QStringLiteral("SELECT @@SESSION.sql_mode")), db, &mode) && mode.next()) {
            previous_ = mode.value(0).toString();
            const QString strict = previous_.isEmpty() ? QStringLiteral("STRICT_ALL_TABLES")
                                                       : previous_ + QStringLiteral(",STRICT_ALL_TABLES");
            set_ = DbExec(SqlStatement(QStringLiteral("SET SESSION sql_mode = ?"), { strict }), db);
        }
    }
    ~StrictSession()
    {
        if (set_)
            DbExec(SqlStatement(QStringLiteral("SET SESSION sql_mode = ?"), { previous_ }), db_);
    }
    StrictSession(const StrictSession&) = delete;
    StrictSession& operator=(const StrictSession&) = delete;

private:
    QSqlDatabase db_;
    QString previous_;
    bool set_ = false;
};

} // namespace

bool CopyTableData(const QSqlDatabase& source, const QSqlDatabase& destination, const QString& table, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const Dialect& from = Dialect::of(source);
    const Dialect& to = Dialect::of(destination);
    const QString sourceTable = from.quoteIdentifier(table);
    const QString destinationTable = to.quoteIdentifier(table);
    const QString notCopied = QStringLiteral("Tabell ") + table + QStringLiteral(" kunde inte kopieras");
    const QString nothingCopied = kCrLf + kCrLf + QStringLiteral("Ingenting kopierades till tabellen.");

    QSqlQuery rows;
    if (!DbExec(sourceTable.isEmpty() ? SqlStatement::refused(QStringLiteral("The table name cannot be used"))
                                      : SqlStatement(QStringLiteral("Select * From %1").arg(sourceTable)),
                source, &rows)) {
        return failed(QStringLiteral("Kunde inte öppna tabell ") + table + QStringLiteral(" i källdatabasen.") + kCrLf + kCrLf
                + ReportDbErrors(source));
    }
    const auto destinationColumns = [&](QSqlRecord* columns) {
        QSqlQuery probe;
        if (!DbExec(destinationTable.isEmpty()
                        ? SqlStatement::refused(QStringLiteral("The table name cannot be used"))
                        : SqlStatement(QStringLiteral("Select * From %1 where 1 = 2").arg(destinationTable)),
                    destination, &probe)) {
            return failed(QStringLiteral("Kunde inte öppna tabell ") + table + QStringLiteral(" i destinationsdatabasen.")
                    + kCrLf + kCrLf + ReportDbErrors(destination));
        }
        *columns = probe.record();
        return true;
    };
    QSqlRecord destinationRecord;
    if (!destinationColumns(&destinationRecord))
        return false;

    // A column the destination lacks (one that an opening of the source
    // added, a data field) is added to it first: every value is copied.
    const QSqlRecord sourceColumns = rows.record();
    const QList<ColumnDeclaration> sourceDeclarations = from.columnDeclarations(source, table);
    QStringList added;
    for (int i = 0; i < sourceColumns.count(); ++i) {
        const QString name = sourceColumns.fieldName(i);
        if (destinationRecord.indexOf(name) >= 0)
            continue;
        QString type;
        for (const ColumnDeclaration& c : sourceDeclarations) {
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                type = copiedColumnType(c);
        }
        if (type.isEmpty() || !AddColumn(destination, name, type, table)) {
            return failed(notCopied + QStringLiteral(": kolumnen ") + name + QStringLiteral(" kunde inte läggas till i destinationen.")
                    + kCrLf + kCrLf + (type.isEmpty() ? QStringLiteral("Kolumnen har ingen typ.") : ReportDbErrors(destination))
                    + nothingCopied);
        }
        added << name;
    }
    if (!added.isEmpty() && !destinationColumns(&destinationRecord))
        return false;

    // Every column of the source, the keys among them.
    QStringList names;
    bool copiesIdentity = false;
    const QList<ColumnDeclaration> declarations = to.columnDeclarations(destination, table);
    for (int i = 0; i < sourceColumns.count(); ++i) {
        const QString name = sourceColumns.fieldName(i);
        const QString quoted = to.quoteIdentifier(name);
        if (destinationRecord.indexOf(name) < 0 || quoted.isEmpty()) {
            return failed(notCopied + QStringLiteral(": kolumnen ") + name + QStringLiteral(" finns inte i destinationen.")
                    + nothingCopied);
        }
        names << quoted;
        for (const ColumnDeclaration& c : declarations) {
            if (c.autoValue && c.name.compare(name, Qt::CaseInsensitive) == 0)
                copiesIdentity = true;
        }
    }

    int total = 0;
    {
        QSqlQuery count;
        if (DbExec(SqlStatement(QStringLiteral("Select Count(*) From %1").arg(sourceTable)), source, &count) && count.next())
            total = count.value(0).toInt();
    }
    DataHooks::progress().progressStart(QStringLiteral("Kopierar data till tabell ") + table, total);
    const auto closeProgress = qScopeGuard([] { DataHooks::progress().progressClose(); });

    QStringList marks;
    for (int k = 0; k < names.size(); ++k)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(destinationTable, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const StrictSession strict(destination);
    SqlTransaction transaction(destination);
    // SQL Server takes explicit key values only while asked to.
    if (copiesIdentity && to.isSqlServer())
        DbExec(SqlStatement(QStringLiteral("SET IDENTITY_INSERT %1 ON").arg(destinationTable)), destination);
    const auto identityOff = qScopeGuard([&] {
        if (copiesIdentity && to.isSqlServer())
            DbExec(SqlStatement(QStringLiteral("SET IDENTITY_INSERT %1 OFF").arg(destinationTable)), destination);
    });
    int number = 0;
    while (rows.next()) {
        ++number;
        DataHooks::progress().progressStep();
        SqlStatement row(insert);
        for (int i = 0; i < sourceColumns.count(); ++i)
            row.binds << rows.value(i);
        // A row the destination refuses stops the copy: the table is left
        // without any of them, and the message says which row it was.
        if (!DbExec(row, destination)) {
            const QString why = ReportDbErrors(destination);
            transaction.rollback();
            return failed(notCopied + QStringLiteral(": raden med ") + rowName(rows.record(), number)
                    + QStringLiteral(" togs inte emot.") + kCrLf + kCrLf + why + nothingCopied);
        }
    }
    if (rows.lastError().isValid()) {
        const QString why = rows.lastError().text();
        transaction.rollback();
        return failed(notCopied + QStringLiteral(": källan kunde inte läsas till slut.") + kCrLf + kCrLf + why + nothingCopied);
    }
    if (transaction.isActive() && !transaction.commit()) {
        return failed(notCopied + QStringLiteral(".") + kCrLf + kCrLf + transaction.error().text() + nothingCopied);
    }
    return true;
}
