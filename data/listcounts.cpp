#include "listcounts.h"

#include "connections.h"
#include "dbmodule.h"
#include "dialect.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace ListCounts {

namespace {

// The counting connection is closed after this long without a request.
constexpr auto kIdleClose = std::chrono::seconds(3);
// A count that gave way to a write reads again this long after the write asked.
constexpr auto kYieldPause = std::chrono::milliseconds(200);

// What a second connection to the same database is opened with.
struct Target {
    QString driver, database, user, password, host, options;
    int port = -1;

    static Target of(const QSqlDatabase& db)
    {
        return { db.driverName(), db.databaseName(), db.userName(), db.password(), db.hostName(), db.connectOptions(),
                 db.port() };
    }
    bool operator==(const Target&) const = default;
};

const char* const kConnectionName = "zz-list-counts";

struct Job {
    quint64 id = 0;
    Target target;
    QList<Count> counts;
    Delivery delivery;
};

// A count's statement stopped on purpose (SQLite's interrupt, MariaDB's KILL QUERY).
bool wasStopped(const QSqlQuery& q)
{
    const QString code = q.lastError().nativeErrorCode();
    return code == QLatin1String("9") || code == QLatin1String("1317");
}

int countOf(const QSqlDatabase& db, const SqlStatement& statement, bool* stopped = nullptr)
{
    QSqlQuery q;
    const bool ran = RunStatement(statement, db, q, nullptr) && q.next();
    if (stopped)
        *stopped = !ran && wasStopped(q);
    if (!ran)
        return -1;
    bool ok = false;
    const int n = q.value(0).toInt(&ok);
    // Done with the statement at once: an SQLite reader's lock lasts as long as it.
    q.finish();
    return ok ? n : -1;
}

class Counter {
public:
    ~Counter() { stop(); }

    quint64 submit(Job job, const QSqlDatabase& asking)
    {
        std::lock_guard lock(mutex_);
        startLocked();
        job.id = ++latest_;
        pending_ = std::move(job);
        stopRunningLocked(asking);
        wake_.notify_one();
        return latest_;
    }

    void cancel(const QSqlDatabase& asking, bool close)
    {
        std::lock_guard lock(mutex_);
        ++latest_;
        pending_.reset();
        stopRunningLocked(asking);
        closeSoon_ = closeSoon_ || close;
        // The thread waits for nothing else: a drop while it idles leaves it be.
        if (close || running_ != 0)
            wake_.notify_one();
    }

    // A request to be made once the event loop turns: the older ones end
    // now, as a request ends them; its number, which a newer one outdates.
    quint64 reserve(const QSqlDatabase& asking)
    {
        std::lock_guard lock(mutex_);
        ++latest_;
        pending_.reset();
        stopRunningLocked(asking);
        ++reserved_;
        return latest_;
    }

    // The reserved request's turn: whether it is still the newest.
    bool takeReserved(quint64 id)
    {
        std::lock_guard lock(mutex_);
        --reserved_;
        return isLatest(id);
    }

    bool isLatest(quint64 id) const { return id == latest_.load(); }

    bool readingSqlite() const { return readingSqlite_.load(); }

    void yieldTo(const QString& file)
    {
        std::unique_lock lock(mutex_);
        if (!sqlite_ || running_ == 0 || runningFile_ != file)
            return;
        resumeAfter_ = std::chrono::steady_clock::now() + kYieldPause;
        if (!inStatement_)
            return;
        stopped_ = true;
        sqlite3_interrupt(sqlite_);
        statementDone_.wait_for(lock, std::chrono::seconds(1), [this] { return !inStatement_; });
    }

    bool isBusy()
    {
        std::lock_guard lock(mutex_);
        return pending_.has_value() || running_ != 0 || queued_ > 0 || reserved_ > 0;
    }

    void delivered()
    {
        std::lock_guard lock(mutex_);
        --queued_;
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable())
                return;
            stopping_ = true;
            ++latest_;
            pending_.reset();
            interruptLocked();
            wake_.notify_one();
        }
        thread_.join();
    }

private:
    void startLocked()
    {
        if (thread_.joinable())
            return;
        stopping_ = false;
        thread_ = std::thread([this] { run(); });
        // The connection must be gone before the application's database registry.
        qAddPostRoutine([] { instance().stop(); });
    }

    // A newer request stops the SQLite statement running for an older one.
    void interruptLocked()
    {
        if (running_ != 0 && running_ != latest_ && sqlite_)
            sqlite3_interrupt(sqlite_);
    }

    // The statement running for an older request ends: SQLite's is
    // interrupted; MariaDB has no interrupt of a client's own, so the asking
    // connection ends it (KILL QUERY), under the lock, so that the kill
    // cannot reach the next statement of the counting connection instead.
    void stopRunningLocked(const QSqlDatabase& asking)
    {
        interruptLocked();
        if (running_ == 0 || running_ == latest_ || !inStatement_ || serverThread_ <= 0 || !asking.isOpen()
            || Dialect::of(asking).engine() != SqlEngine::MySql)
            return;
        stopped_ = true;
        QSqlQuery kill;
        RunStatement(SqlStatement(QStringLiteral("KILL QUERY %1").arg(serverThread_)), asking, kill, nullptr);
    }

    void run()
    {
        const QString name = QLatin1String(kConnectionName);
        std::optional<Target> openFor;
        QSqlDatabase db;
        auto closeConnection = [&] {
            {
                std::lock_guard lock(mutex_);
                sqlite_ = nullptr;
                serverThread_ = 0;
            }
            if (db.isValid())
                db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            openFor.reset();
        };
        auto openConnection = [&](const Target& t) {
            closeConnection();
            db = QSqlDatabase::addDatabase(t.driver, name);
            db.setDatabaseName(t.database);
            db.setUserName(t.user);
            db.setPassword(t.password);
            db.setHostName(t.host);
            db.setPort(t.port);
            db.setConnectOptions(t.options);
            if (!OpenDatabase(db, nullptr)) {
                closeConnection();
                return false;
            }
            openFor = t;
            const QVariant handle = db.driver()->handle();
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
                std::lock_guard lock(mutex_);
                sqlite_ = *static_cast<sqlite3* const*>(handle.constData());
            }
            if (Dialect::of(db).engine() == SqlEngine::MySql) {
                QSqlQuery q;
                if (RunStatement(SqlStatement(QStringLiteral("SELECT CONNECTION_ID()")), db, q, nullptr) && q.next()) {
                    std::lock_guard lock(mutex_);
                    serverThread_ = q.value(0).toLongLong();
                }
            }
            return true;
        };

        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                const bool woken = wake_.wait_for(lock, kIdleClose,
                                                  [this] { return stopping_ || pending_.has_value() || closeSoon_; });
                if (stopping_)
                    break;
                if (!pending_) {
                    const bool idle = !woken || closeSoon_;
                    closeSoon_ = false;
                    lock.unlock();
                    if (idle && openFor)
                        closeConnection();
                    continue;
                }
                job = std::move(*pending_);
                pending_.reset();
                closeSoon_ = false;
                running_ = job.id;
            }
            Results results;
            bool superseded = false;
            if (openFor != job.target && !openConnection(job.target)) {
                // No second connection (the server refuses one, say): the
                // asker gets no numbers and counts itself.
                std::lock_guard lock(mutex_);
                running_ = 0;
                if (isLatest(job.id))
                    deliverLocked(job.id, Results(), std::move(job.delivery));
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                runningFile_ = sqlite_ ? job.target.database : QString();
                readingSqlite_ = sqlite_ != nullptr;
            }
            for (const Count& count : std::as_const(job.counts)) {
                int n = -1;
                while (!superseded) {
                    {
                        std::unique_lock lock(mutex_);
                        // After a write asked for the file: give it a moment to commit.
                        while (!stopping_ && isLatest(job.id) && std::chrono::steady_clock::now() < resumeAfter_)
                            wake_.wait_until(lock, resumeAfter_);
                        superseded = !isLatest(job.id) || stopping_;
                        if (superseded)
                            break;
                        inStatement_ = true;
                        stopped_ = false;
                    }
                    bool stopped = false;
                    n = countOf(db, count.statement, &stopped);
                    std::lock_guard lock(mutex_);
                    inStatement_ = false;
                    statementDone_.notify_all();
                    // Stopped for a write or a newer request: the loop's
                    // head tells which; a stop that came too late is retried too.
                    if (n >= 0 || !(stopped_ || stopped))
                        break;
                }
                if (superseded || !isLatest(job.id)) {
                    superseded = true;
                    break;
                }
                results.insert(count.key, n);
            }
            std::lock_guard lock(mutex_);
            running_ = 0;
            runningFile_.clear();
            readingSqlite_ = false;
            if (superseded || !isLatest(job.id))
                continue;
            deliverLocked(job.id, std::move(results), std::move(job.delivery));
        }
        closeConnection();
    }

    void deliverLocked(quint64 id, Results results, Delivery delivery)
    {
        ++queued_;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [id, results = std::move(results), delivery = std::move(delivery)] {
                instance().delivered();
                if (instance().isLatest(id) && delivery)
                    delivery(results);
            },
            Qt::QueuedConnection);
    }

public:
    static Counter& instance()
    {
        static Counter counter;
        return counter;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::atomic<quint64> latest_ = 0;
    std::optional<Job> pending_;
    quint64 running_ = 0;
    int queued_ = 0;
    int reserved_ = 0; // requests to be made once the event loop turns
    bool stopping_ = false;
    bool closeSoon_ = false;
    sqlite3* sqlite_ = nullptr; // of the counting connection while it is open
    // A count's give-way to a write of this process on the SQLite file it reads.
    QString runningFile_;
    std::atomic<bool> readingSqlite_ = false;
    bool inStatement_ = false;
    bool stopped_ = false; // the running statement was stopped on purpose
    qint64 serverThread_ = 0; // MariaDB's id of the counting connection
    std::chrono::steady_clock::time_point resumeAfter_;
    std::condition_variable statementDone_;
};

bool inMemory(const QSqlDatabase& db) { return IsInMemorySqlite(db); }

} // namespace

bool canCountAside(const QSqlDatabase& db)
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() && db.isValid() && db.isOpen() && !inMemory(db);
}

bool request(const QSqlDatabase& db, const QList<Count>& counts, Delivery delivery)
{
    if (!canCountAside(db))
        return false;
    Counter::instance().submit({ 0, Target::of(db), counts, std::move(delivery) }, db);
    return true;
}

bool requestSoon(const QSqlDatabase& db, std::function<QList<Count>()> counts, Delivery delivery)
{
    if (!canCountAside(db))
        return false;
    const quint64 id = Counter::instance().reserve(db);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [id, name = db.connectionName(), counts = std::move(counts), delivery = std::move(delivery)]() mutable {
            if (!Counter::instance().takeReserved(id))
                return;
            const QSqlDatabase db = QSqlDatabase::database(name, false);
            if (!canCountAside(db))
                return; // the connection closed meanwhile (which cancels its counts)
            Counter::instance().submit({ 0, Target::of(db), counts(), std::move(delivery) }, db);
        },
        Qt::QueuedConnection);
    return true;
}

Results countNow(const QSqlDatabase& db, const QList<Count>& counts)
{
    Results results;
    for (const Count& count : counts)
        results.insert(count.key, countOf(db, count.statement));
    return results;
}

void cancel(const QSqlDatabase& asking) { Counter::instance().cancel(asking, true); }

void drop(const QSqlDatabase& asking) { Counter::instance().cancel(asking, false); }

bool isBusy() { return Counter::instance().isBusy(); }

bool readingSqlite() { return Counter::instance().readingSqlite(); }

void yieldToWriter(const QSqlDatabase& db)
{
    if (db.connectionName() != QLatin1String(kConnectionName) && readingSqlite())
        Counter::instance().yieldTo(db.databaseName());
}

} // namespace ListCounts
