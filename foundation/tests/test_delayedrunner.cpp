/*
 * Tests RunInThread by giving it lambdas and watching what they leave behind. A job runs outside
 * the test's own flow, so it reports through atomics and semaphores, and each wait has a time
 * limit so that a lost job fails instead of hanging. The failure test reads log.txt in a temporary
 * folder set with SetAppFolder. Jobs with the synchronised flag are waited for by polling, since
 * they need the main thread's event loop.
 */
#include <QtTest>

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <stdexcept>

#include "foundation/delayedrunner.h"
#include "foundation/paths.h"

class TestDelayedRunner : public QObject {
    Q_OBJECT

private slots:
    void returnsBeforeTheJobRuns();
    void jobsInARowEachRunOnce_data();
    void jobsInARowEachRunOnce();
    void throwingJobEndsOnlyItsThread();
    void delay_data();
    void delay();
    void synchronisedRunsOnTheMainThread();
};

void TestDelayedRunner::returnsBeforeTheJobRuns()
{
    // The job borrows these locals by reference, so the test must outlast it; acquiring done shows
    // that its writes are finished.
    QSemaphore gate;
    QSemaphore done;
    std::atomic<bool> ran { false };
    std::atomic<QThread*> where { nullptr };
    RunInThread(
        [&] {
            gate.acquire();
            where = QThread::currentThread();
            ran = true;
            done.release();
        },
        false, 0);
    // The job is still held at the gate, so the call came back without it.
    QVERIFY(!ran);
    gate.release();
    QVERIFY(done.tryAcquire(1, 10000));
    QVERIFY(ran);
    QVERIFY(where != QThread::currentThread());
}

void TestDelayedRunner::jobsInARowEachRunOnce_data()
{
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("delayMs");

    QTest::newRow("two, no delay") << 2 << 0;
    QTest::newRow("two, delayed") << 2 << 20;
    QTest::newRow("many, no delay") << 64 << 0;
}

void TestDelayedRunner::jobsInARowEachRunOnce()
{
    QFETCH(int, jobs);
    QFETCH(int, delayMs);
    // Atomics cannot be copied or moved, so the vector gets its full size here and never grows.
    // The counters start at 0.
    std::vector<std::atomic<int>> runs(static_cast<size_t>(jobs));
    QSemaphore done;
    for (int i = 0; i < jobs; ++i) {
        // The index is captured by value because the loop variable moves on before the job reads
        // it.
        RunInThread(
            [&runs, &done, i] {
                ++runs[size_t(i)];
                done.release();
            },
            false, delayMs);
    }
    QVERIFY(done.tryAcquire(jobs, 30000));
    QVERIFY(!done.tryAcquire(1, 200)); // no job ran a second time
    for (int i = 0; i < jobs; ++i)
        QCOMPARE(runs[size_t(i)].load(), 1);
}

void TestDelayedRunner::throwingJobEndsOnlyItsThread()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SetAppFolder(dir.path());
    QFile log(dir.path() + QStringLiteral("/log.txt"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.close();

    RunInThread([] { throw std::runtime_error("boom"); }, false, 0);
    // An int has no message to report, so its log line ends right after "failed".
    RunInThread([] { throw 42; }, false, 0);
    QSemaphore done;
    RunInThread([&done] { done.release(); }, false, 0);
    QVERIFY(done.tryAcquire(1, 10000));

    auto logText = [&log] {
        if (!log.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray text = log.readAll();
        log.close();
        return text;
    };
    // Polled because done belongs to the third job and says nothing about when the other two have
    // logged.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains("RunInThread: the job failed: boom\r\n"), 10000);
    // The line end straight after "failed" keeps the "boom" line from matching here.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains("RunInThread: the job failed\r\n"), 10000);
}

void TestDelayedRunner::delay_data()
{
    QTest::addColumn<int>("delayMs");

    // qMax(0, -5) gives a lower bound of 0 ms.
    QTest::newRow("negative runs at once") << -5;
    QTest::newRow("zero runs at once") << 0;
    QTest::newRow("250 ms") << 250;
}

void TestDelayedRunner::delay()
{
    QFETCH(int, delayMs);
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> startedAfter { -1 };
    QSemaphore done;
    RunInThread(
        [&] {
            startedAfter = clock.elapsed();
            done.release();
        },
        false, delayMs);
    QVERIFY(done.tryAcquire(1, 10000));
    // Never early: the wait is on a monotonic clock.
    QVERIFY2(startedAfter >= qMax(0, delayMs), qPrintable(QString::number(startedAfter)));
}

void TestDelayedRunner::synchronisedRunsOnTheMainThread()
{
    std::atomic<QThread*> where { nullptr };
    RunInThread([&where] { where = QThread::currentThread(); }, true, 10);
    // The macro runs the event loop between checks; blocking on a semaphore here would hold up the
    // very thread the job needs.
    QTRY_VERIFY_WITH_TIMEOUT(where != nullptr, 10000);
    QCOMPARE(where.load(), QCoreApplication::instance()->thread());

    // A throwing synchronised job does not take the event loop down.
    RunInThread([] { throw std::runtime_error("sync"); }, true, 0);
    std::atomic<bool> after { false };
    RunInThread([&after] { after = true; }, true, 0);
    QTRY_VERIFY_WITH_TIMEOUT(after, 10000);
}

QTEST_GUILESS_MAIN(TestDelayedRunner)
#include "test_delayedrunner.moc"
