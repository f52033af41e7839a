// The follow-ups' table and its workers: desks racing for the same items
// each carry out a share and no item twice; the claims of a process that
// stopped come back, those of a live one stay; a workstation's own items
// wait for it; a retry waits for its time.
#include "data/connections.h"
#include "data/dbschema.h"
#include "data/followups.h"
#include "data/sqltoolbox.h"
#include "dbharness.h"

#include "foundation/datetimevalue.h"
#include "foundation/system.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSqlQuery>
#include <QtTest>

using DbHarness::Engine;

namespace {

// Runs FollowUpWorker objects against the FollowUp table and judges them by the calls their
// handlers receive and by the Status left in the rows. A test opens its database into db_ with
// openOn(), queues items with AddFollowUp(), starts its workers and stops them before the final
// checks; cleanup() then drops the database. The outcome a handler returns settles the item. In
// these tests Status 0 is an item not taken, 1 a claimed one and 2 a finished one.
struct Delivered {
    QMutex mutex;
    // Counts per payload, so a second delivery shows as 2 instead of disappearing as it would in a
    // set.
    QMap<QString, int> payloads;
    // The handlers of all three workers share this object, hence the lock.
    void add(const QString& p)
    {
        QMutexLocker lock(&mutex);
        ++payloads[p];
    }
};

// Gives the first column of the first row, or -1 when the query fails or finds nothing. No caller
// expects -1, so a failed query cannot pass as a right answer.
int value(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestFollowUps : public QObject {
    Q_OBJECT

    std::unique_ptr<DbHarness::TestDatabase> db_;

    // db_ is set even when this returns false, so the caller can still ask it whether the engine
    // was skipped and for the error text.
    bool openOn(Engine engine)
    {
        db_ = std::make_unique<DbHarness::TestDatabase>(engine);
        if (db_->skipped())
            return false;
        return db_->isOpen() && CreateTables(QLatin1String(kFollowUpTable), db_->db()).isEmpty();
    }

private slots:
    // Runs after each test, also one that failed halfway. The workers are locals of the test
    // function and are gone by then, so none outlives its database.
    void cleanup() { db_.reset(); }

    // Three workers, as three desks, on 120 items: each one delivered once.
    void racingWorkersDeliverEachOnce_data() { DbHarness::addEngineRows(); }
    void racingWorkersDeliverEachOnce()
    {
        QFETCH(Engine, engine);
        const bool opened = openOn(engine);
        // Asked before opened is checked, because openOn() returns false for a skipped engine too
        // and that must not count as a failure.
        if (db_->skipped())
            QSKIP(qPrintable(db_->error()));
        QVERIFY2(opened, qPrintable(db_->error()));
        constexpr int kItems = 120;
        // The payloads m0 to m119 are unique, so counting by payload is counting by item.
        for (int i = 0; i < kItems; ++i)
            QVERIFY2(AddFollowUp(db_->db(), FollowUpKind::Mail, i, QStringLiteral("m%1").arg(i), false), qPrintable(LastSqlError()));
        Delivered delivered;
        QMap<int, int> perWorker;
        QMutex perWorkerMutex;
        std::vector<std::unique_ptr<FollowUpWorker>> workers;
        for (int w = 0; w < 3; ++w) {
            // The handler takes w by value, since the loop variable is gone when the workers run;
            // the counters it takes by reference outlive the loop.
            workers.push_back(std::make_unique<FollowUpWorker>(
                db_->connectionName(), QList<int> { FollowUpKind::Mail },
                [&, w](const FollowUpItem& item, const FollowUpProgress&) {
                    // Recorded before Done is returned, so when the table shows an item as
                    // finished its delivery is already in the map.
                    delivered.add(item.payload);
                    QMutexLocker lock(&perWorkerMutex);
                    ++perWorker[w];
                    return FollowUpOutcome { FollowUpOutcome::Done, QStringLiteral("OK"), 0 };
                },
                20));
        }
        for (auto& w : workers)
            w->start();
        // Waits on the table and not on the handler calls, because an item is finished only once
        // its outcome is stored.
        QTRY_COMPARE_WITH_TIMEOUT(value(db_->db(), QStringLiteral("select count(*) from FollowUp where Status = 2")), kItems, 60000);
        for (auto& w : workers)
            w->stop();
        // 120 different payloads prove that none was missed; the loop after it proves that none
        // came twice.
        QCOMPARE(delivered.payloads.size(), kItems);
        for (auto it = delivered.payloads.cbegin(); it != delivered.payloads.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        QCOMPARE(OpenFollowUpCount(db_->db(), FollowUpKind::Mail), 0);
    }

    // A claim comes back when its process is gone or its lease ran out.
    void staleClaims_data()
    {
        QTest::addColumn<QString>("claimant");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("taken");
        // A claimant is written as host:pid, so a worker can look up the process only when the
        // host is its own.
        const QString host = ComputerName() + QLatin1Char(':');
        // A pid above the kernel's limit never runs.
        QTest::newRow("gone process of this host") << host + QStringLiteral("99999999") << 5 << true;
        // The parent process is alive while the test runs and has another pid than the test
        // itself.
        QTest::newRow("live process of this host") << host + QString::number(::getppid()) << 5 << false;
        QTest::newRow("another host, fresh") << QStringLiteral("elsewhere:12") << 5 << false;
        // A process on another host cannot be looked up from here, so the age of the claim
        // decides: 60 seconds past the lease it is free, at 5 seconds it is not.
        QTest::newRow("another host, past the lease") << QStringLiteral("elsewhere:12") << kFollowUpLeaseSeconds + 60 << true;
    }
    void staleClaims()
    {
        QFETCH(QString, claimant);
        QFETCH(int, ageSeconds);
        QFETCH(bool, taken);
        QVERIFY2(openOn(Engine::Sqlite), qPrintable(db_->error()));
        QVERIFY(AddFollowUp(db_->db(), FollowUpKind::ExportLine, 1, QStringLiteral("x"), false));
        // Bound as the layer binds its dates.
        QCOMPARE(ExecSql(SqlStatement(QStringLiteral("update [FollowUp] set [Status] = 1, [ClaimedBy] = ?, [Claimed] = ?"),
                                      { claimant, Clock::currentDateTime().addSecs(-ageSeconds) }),
                         db_->db()),
                 1);
        int calls = 0;
        FollowUpWorker worker(db_->connectionName(), { FollowUpKind::ExportLine },
                              [&calls](const FollowUpItem& item, const FollowUpProgress&) {
                                  ++calls;
                                  // Done is returned for a first attempt only: the claim written
                                  // by hand above did not count as one, so the worker's own take
                                  // must be number 1.
                                  return FollowUpOutcome { item.attempts == 1 ? FollowUpOutcome::Done : FollowUpOutcome::GiveUp,
                                                           QString(), 0 };
                              });
        worker.start();
        // The worker also becomes idle when the row stays with its claimant, so the cases that
        // expect no call end here as well.
        QVERIFY(worker.waitIdle(20000));
        worker.stop();
        QCOMPARE(calls, taken ? 1 : 0);
        QCOMPARE(value(db_->db(), QStringLiteral("select Status from FollowUp")), taken ? 2 : 1);
    }

    // An item of another workstation's files waits for it; a retry for its time.
    void localItemsAndRetries()
    {
        QVERIFY2(openOn(Engine::Sqlite), qPrintable(db_->error()));
        QVERIFY(AddFollowUp(db_->db(), FollowUpKind::ExportLine, 1, QStringLiteral("mine"), true));
        QVERIFY(AddFollowUp(db_->db(), FollowUpKind::ExportLine, 2, QStringLiteral("theirs"), true));
        QSqlQuery move(db_->db());
        // Both items were queued as local to this workstation; one is now given to another desk
        // that has no worker here.
        QVERIFY(move.exec(QStringLiteral("update FollowUp set Workstation = 'OTHER-DESK' where Payload = 'theirs'")));
        QStringList seen;
        QMutex mutex;
        FollowUpWorker worker(db_->connectionName(), { FollowUpKind::ExportLine },
                              [&](const FollowUpItem& item, const FollowUpProgress& save) {
                                  QMutexLocker lock(&mutex);
                                  // An entry reads payload/attempt/progress, so mine/2/p1 says
                                  // that the second attempt got back what the first one saved.
                                  seen << item.payload + QLatin1Char('/') + QString::number(item.attempts) + QLatin1Char('/')
                                          + item.progress;
                                  // Saved before the outcome is returned, so that the retry finds
                                  // it.
                                  save(QStringLiteral("p") + QString::number(item.attempts));
                                  if (item.attempts == 1)
                                      return FollowUpOutcome { FollowUpOutcome::Retry, QStringLiteral("busy"), 1500 };
                                  return FollowUpOutcome { FollowUpOutcome::Done, QStringLiteral("OK"), 0 };
                              },
                              50);
        worker.start();
        // Idle means that nothing can be taken now; an item waiting for its retry time does not
        // hold it up.
        QVERIFY(worker.waitIdle(20000));
        {
            // The lock is let go before the wait below, since the second attempt's handler needs
            // the same mutex and would otherwise be stuck.
            QMutexLocker lock(&mutex);
            QCOMPARE(seen, QStringList { QStringLiteral("mine/1/") }); // the retry is not due yet
        }
        QTRY_COMPARE_WITH_TIMEOUT(value(db_->db(), QStringLiteral("select Status from FollowUp where Payload = 'mine'")), 2, 20000);
        worker.stop();
        // Read without the lock: the worker has stopped, so no handler writes to the list any
        // more.
        QCOMPARE(seen, (QStringList { QStringLiteral("mine/1/"), QStringLiteral("mine/2/p1") }));
        QCOMPARE(value(db_->db(), QStringLiteral("select Status from FollowUp where Payload = 'theirs'")), 0);
    }
};

int main(int argc, char** argv)
{
    // Created before the test object and destroyed after it, as Qt's database drivers and events
    // need a living application object.
    QCoreApplication app(argc, argv);
    TestFollowUps test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_followups.moc"
