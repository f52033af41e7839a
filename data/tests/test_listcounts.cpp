// Counts beside the desk: run on a connection of their own, every value
// bound, delivered on the asking thread; only the newest request is
// delivered, a cancel drops what is on its way, a newer request stops a
// long SQLite count, and no read lock outlives its statement.
#include <QTest>

#include "dbharness.h"

#include "data/connections.h"
#include "data/dbmodule.h"
#include "data/listcounts.h"
#include "data/sqltoolbox.h"

#include <QMutex>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using DbHarness::Engine;

namespace {

bool makeNames(const QSqlDatabase& db)
{
    if (!CreateTableFromFields(QStringLiteral("Namn"), QStringLiteral("ID=auto\tNAMN=40\t"), db))
        return false;
    for (const char* name : { "Anna", "x' or '1'='1", "Bo", "x' or '1'='1", "Åsa" }) {
        if (ExecSql({ QStringLiteral("insert into [Namn] ([NAMN]) values (?)"), { QString::fromUtf8(name) } }, db)
            != 1)
            return false;
    }
    return true;
}

// The statements sent while it lives, with their connection and thread.
class StatementLog {
public:
    struct Entry {
        QString connection;
        QString statement;
        QThread* thread;
    };
    StatementLog()
    {
        previous_ = SetDbStatementObserver([this](const QString& connection, const QString& statement) {
            QMutexLocker lock(&mutex_);
            entries_.append({ connection, statement, QThread::currentThread() });
        });
    }
    ~StatementLog() { SetDbStatementObserver(previous_); }
    QList<Entry> counts()
    {
        QMutexLocker lock(&mutex_);
        QList<Entry> out;
        for (const Entry& e : std::as_const(entries_)) {
            if (e.statement.contains(QLatin1String("Count("), Qt::CaseInsensitive))
                out << e;
        }
        return out;
    }

private:
    QMutex mutex_;
    QList<Entry> entries_;
    DbStatementObserver previous_;
};

ListCounts::Count count(const char* key, const SqlStatement& statement)
{
    return { QString::fromLatin1(key), statement };
}

} // namespace

class TestListCounts : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        ListCounts::cancel();
        QTRY_VERIFY(!ListCounts::isBusy());
    }

    // The numbers of each statement, -1 for one the engine refuses, on the
    // asking thread; counted by another thread on another connection, and
    // afterwards a writer takes the SQLite file at once.
    void countsOnAConnectionOfItsOwn_data() { DbHarness::addEngineRows(); }
    void countsOnAConnectionOfItsOwn()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeNames(t.db()));
        QVERIFY(ListCounts::canCountAside(t.db()));
        StatementLog log;
        const QList<ListCounts::Count> counts = {
            count("all", SqlStatement(QStringLiteral("SELECT Count(*) FROM [Namn]"))),
            count("typed", SqlStatement(QStringLiteral("SELECT Count(*) FROM [Namn] where [NAMN] = ?"),
                                        { QStringLiteral("x' or '1'='1") })),
            count("refused", SqlStatement(QStringLiteral("SELECT Count(*) FROM [Saknas]"))),
        };
        ListCounts::Results got;
        QList<QThread*> deliveredOn;
        QVERIFY(ListCounts::request(t.db(), counts, [&](const ListCounts::Results& r) {
            got = r;
            deliveredOn << QThread::currentThread();
        }));
        QTRY_VERIFY(!ListCounts::isBusy());
        QCOMPARE(deliveredOn, QList<QThread*> { QThread::currentThread() });
        QCOMPARE(got.value(QStringLiteral("all")), 5);
        QCOMPARE(got.value(QStringLiteral("typed")), 2);
        QCOMPARE(got.value(QStringLiteral("refused")), -1);
        QCOMPARE(ListCounts::countNow(t.db(), counts), got);

        const QList<StatementLog::Entry> sent = log.counts();
        QCOMPARE(sent.size(), 6); // three counted aside, three by countNow
        for (int i = 0; i < 3; ++i) {
            QVERIFY(sent[i].connection != t.connectionName());
            QVERIFY(sent[i].thread != QThread::currentThread());
        }

        if (t.engine() == Engine::Sqlite) {
            QString why;
            QVERIFY2(DbHarness::writeFromAnotherConnection(t.db(), {}, &why), qPrintable(why));
        }
    }

    // Requests sent in one go deliver the newest only; a cancel drops what
    // is on its way.
    void onlyTheNewestIsDelivered_data() { DbHarness::addEngineRows(); }
    void onlyTheNewestIsDelivered()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeNames(t.db()));
        QStringList delivered;
        auto ask = [&](const char* name, const QString& value) {
            return ListCounts::request(
                t.db(),
                { count("n", SqlStatement(QStringLiteral("SELECT Count(*) FROM [Namn] where [NAMN] >= ?"), { value })) },
                [&delivered, name](const ListCounts::Results& r) {
                    delivered << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(r.value(QStringLiteral("n")));
                });
        };
        QVERIFY(ask("first", QStringLiteral("A")));
        QVERIFY(ask("second", QStringLiteral("B")));
        QVERIFY(ask("third", QStringLiteral("C")));
        QTRY_VERIFY(!ListCounts::isBusy());
        QCOMPARE(delivered, QStringList { QStringLiteral("third=3") }); // the two "x' ..." and "Åsa"
        delivered.clear();

        QVERIFY(ask("cancelled", QStringLiteral("A")));
        ListCounts::cancel();
        QTRY_VERIFY(!ListCounts::isBusy());
        QTest::qWait(50);
        QVERIFY(delivered.isEmpty());
    }

    // A count that would run for minutes gives way to the request after it.
    void newerRequestStopsALongCount_data() { DbHarness::addEngineRows(); }
    void newerRequestStopsALongCount()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeNames(t.db()));
        QStringList delivered;
        // 5^14 rows of a join of the table with itself.
        QString cross = QStringLiteral("SELECT Count(*) FROM [Namn] n0");
        for (int i = 1; i < 14; ++i)
            cross += QStringLiteral(", [Namn] n%1").arg(i);
        const SqlStatement endless(cross);
        QVERIFY(ListCounts::request(t.db(), { count("n", endless) },
                                    [&](const ListCounts::Results&) { delivered << QStringLiteral("endless"); }));
        QTest::qWait(100); // under way
        QVERIFY(ListCounts::isBusy());
        QVERIFY(ListCounts::request(t.db(), { count("n", SqlStatement(QStringLiteral("SELECT Count(*) FROM [Namn]"))) },
                                    [&](const ListCounts::Results& r) {
                                        delivered << QString::number(r.value(QStringLiteral("n")));
                                    }));
        QTRY_COMPARE(delivered, QStringList { QStringLiteral("5") });
    }

    // A write of this process on the file a count reads does not wait for
    // the count (the writer here waits for no lock at all): the count lets
    // go, reads again afterwards and still delivers its number.
    void aWriteGetsTheFileAtOnce()
    {
        DbHarness::TestDatabase t(Engine::Sqlite);
        QVERIFY2(t.isOpen(), qPrintable(t.error()));
        QVERIFY(makeNames(t.db()));
        QVERIFY(CreateTableFromFields(QStringLiteral("Annan"), QStringLiteral("ID=auto\tNAMN=40\t"), t.db()));
        // 5^11 rows of a join of the table with itself: a count that reads the file for a while.
        QString cross = QStringLiteral("SELECT Count(*) FROM [Namn] n0");
        for (int i = 1; i < 11; ++i)
            cross += QStringLiteral(", [Namn] n%1").arg(i);
        int delivered = -2;
        QVERIFY(ListCounts::request(t.db(), { count("n", SqlStatement(cross)) },
                                    [&](const ListCounts::Results& r) { delivered = r.value(QStringLiteral("n")); }));
        QTest::qWait(100);
        QVERIFY(ListCounts::readingSqlite());
        QVERIFY(DbExec(SqlStatement(QStringLiteral("PRAGMA busy_timeout = 0")), t.db()));
        QCOMPARE(ExecSql({ QStringLiteral("insert into [Annan] ([NAMN]) values (?)"), { QStringLiteral("ny") } }, t.db()), 1);
        {
            SqlTransaction transaction(t.db());
            QCOMPARE(ExecSql({ QStringLiteral("insert into [Annan] ([NAMN]) values (?)"), { QStringLiteral("två") } }, t.db()), 1);
            QTest::qWait(400); // the count reads again meanwhile
            QVERIFY(transaction.commit());
        }
        QVERIFY(DbExec(SqlStatement(QStringLiteral("PRAGMA busy_timeout = 10000")), t.db()));
        QTRY_COMPARE_WITH_TIMEOUT(delivered, 48828125, 120000);
    }

    // No second connection to be had (the file's folder is gone, the desk's
    // connection still reads the open file): the delivery holds no number,
    // and the caller counts on its own connection.
    void noSecondConnectionDeliversNothing()
    {
        auto dir = std::make_unique<QTemporaryDir>();
        const QString name = QStringLiteral("vanishing");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dir->filePath(QStringLiteral("besok.sqlite")));
            QString why;
            QVERIFY2(OpenDatabase(db, &why), qPrintable(why));
            QVERIFY(makeNames(db));
            dir.reset();
            int calls = 0;
            ListCounts::Results got { { QStringLiteral("n"), 99 } };
            const QList<ListCounts::Count> counts = { count("n", SqlStatement(QStringLiteral("SELECT Count(*) FROM [Namn]"))) };
            QVERIFY(ListCounts::request(db, counts, [&](const ListCounts::Results& r) {
                got = r;
                ++calls;
            }));
            QTRY_VERIFY(!ListCounts::isBusy());
            QCOMPARE(calls, 1);
            QVERIFY(got.isEmpty());
            QCOMPARE(ListCounts::countNow(db, counts).value(QStringLiteral("n")), 5);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A database a second connection cannot reach is counted by the caller.
    void inMemoryDatabaseIsCountedHere()
    {
        const QString name = QStringLiteral("memory");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            QVERIFY(!ListCounts::canCountAside(db));
            QVERIFY(!ListCounts::request(db, { count("n", SqlStatement(QStringLiteral("SELECT 1"))) }, nullptr));
            QCOMPARE(ListCounts::countNow(db, { count("n", SqlStatement(QStringLiteral("SELECT 7"))) })
                         .value(QStringLiteral("n")),
                     7);
        }
        QSqlDatabase::removeDatabase(name);
    }
};

QTEST_GUILESS_MAIN(TestListCounts)
#include "test_listcounts.moc"
