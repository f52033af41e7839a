// Two desks, each a process of its own on one MariaDB database, run what
// their timers run at the same minute (the hourly jobs on their own
// connection, then the automatic check-in of the idle jobs), three times
// over: every visit is checked out, archived and checked in exactly once.
#include "dbmodulefixture.h"
#include "upkeepfixture.h"

#include "data/autojobs.h"
#include "data/dbmodule.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "notify/reminders.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace UpkeepTest;

namespace {

// Must stay at or below 100: id() gives each block a hundred numbers, and the checks find a block
// by the first four digits.
constexpr int kVisits = 8;

// One desk: waits for the common start, then runs the jobs three times and
// prints how many visits it checked in.
int runDesk()
{
    // Scripted answers stand in for a user, as nobody sits at a child process. The scope lives to
    // the end of runDesk, so it covers the jobs too.
    ScriptedPrompter prompter;
    Prompt::Scope scope(&prompter);
    SetAppFolder(qEnvironmentVariable("ZZ_DESK_ROOT"));
    DbSource = qEnvironmentVariable("ZZ_DESK_DSN");
    QString error;
    if (!OpenDatabase(&error)) {
        fprintf(stderr, "desk: %s\n", qPrintable(error.isEmpty() ? ReportMainDbErrors() : error));
        return 2;
    }
    AutoJobSettings jobs;
    jobs.autoCheckout = true;
    jobs.autoCheckoutNoConfirm = true;
    jobs.autoArchive = true;
    jobs.autoArchiveNoConfirm = true;
    SetAutoJobs(jobs);
    SetReminderWindows({ -1, 30 });
    // Milliseconds since the epoch, the same number for both desks. A desk that opens its database
    // later than this does not wait at all.
    const qint64 startAt = qEnvironmentVariable("ZZ_DESK_START").toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::msleep(1);
    int checkedIn = 0;
    for (int i = 0; i < 3; ++i) {
        StartAutomaticChangesThread();
        // The hourly jobs must have ended before the check-in below, so that each round keeps its
        // order. After a minute the desk gives up with exit code 3, which fails the test.
        if (!WaitForAutomaticChanges(60000)) {
            fprintf(stderr, "desk: the hourly jobs did not end\n");
            return 3;
        }
        // A negative result counts as zero, so it cannot hide visits that another round checked
        // in.
        checkedIn += qMax(0, AutoCheckInBooked(true));
    }
    // The parent turns the whole of standard output into one number, so nothing else may be
    // printed there; errors go to stderr.
    printf("%d\n", checkedIn);
    CloseDatabase();
    return 0;
}

// Six digits with leading zeros: id(2, 3) is 2 * 100 + 3, giving "000203".
QString id(int block, int i)
{
    return QStringLiteral("%1").arg(block * 100 + i, 6, 10, QLatin1Char('0'));
}

} // namespace

class TestHourlyDesks : public QObject {
    Q_OBJECT

private slots:
    void twoDesksDoEachJobOnce()
    {
        ModuleDatabase t;
        QString why;
        const bool opened = t.open(DbHarness::Engine::MariaDb, &why);
        // Asked before the result of open() is verified, or a skipped run would be reported as a
        // failure.
        if (t.skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        const QDateTime now = QDateTime::currentDateTime();
        const QString yesterday = now.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        const QString soon = now.addSecs(600).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        for (int i = 0; i < kVisits; ++i) {
            // Long gone: archived. Checked in yesterday: checked out. Booked: checked in.
            QVERIFY2(t.insert(QStringLiteral("Besokare"),
                              row({ { "ID", id(1, i) }, { "ID_PERSON", id(1, i) }, { "STATUS", "3" },
                                    { "CHECKIN", "2024-01-02 08:00" }, { "CHECKUT", "2024-01-02 09:00" } }),
                              &why),
                     qPrintable(why));
            QVERIFY2(t.insert(QStringLiteral("Besokare"),
                              row({ { "ID", id(2, i) }, { "ID_PERSON", id(2, i) }, { "STATUS", "2" },
                                    { "CHECKIN", yesterday + " 08:00" } }),
                              &why),
                     qPrintable(why));
            QVERIFY2(t.insert(QStringLiteral("Besokare"),
                              row({ { "ID", id(3, i) }, { "ID_PERSON", id(3, i) }, { "STATUS", "1" }, { "GILTFROM", soon } }),
                              &why),
                     qPrintable(why));
        }
        const QString dsn = DbSource;
        CloseDatabase();

        // Shared pointers, because neither class can be copied into a list. The list of roots also
        // keeps each folder from being deleted at the end of its loop turn.
        QList<std::shared_ptr<QProcess>> desks;
        QList<std::shared_ptr<QTemporaryDir>> roots;
        // The 1.5 seconds give both processes time to start and connect before they begin
        // together.
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 1500;
        for (int d = 0; d < 2; ++d) {
            roots << std::make_shared<QTemporaryDir>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Sends the child into runDesk. Without it the child would run this test itself and
            // start desks of its own.
            env.insert(QStringLiteral("ZZ_HOURLY_DESK"), QStringLiteral("1"));
            env.insert(QStringLiteral("ZZ_DESK_ROOT"), roots.last()->path());
            env.insert(QStringLiteral("ZZ_DESK_DSN"), dsn);
            env.insert(QStringLiteral("ZZ_DESK_START"), QString::number(startAt));
            auto p = std::make_shared<QProcess>();
            p->setProcessEnvironment(env);
            desks << p;
        }
        for (auto& p : desks)
            p->start(QCoreApplication::applicationFilePath(), {});
        int checkedIn = 0;
        for (auto& p : desks) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            // Only the sum matters: the desks may share the visits as 5 and 3 or as 8 and 0.
            checkedIn += p->readAllStandardOutput().trimmed().toInt();
        }

        // Matches a block by prefix: ids(3) takes "0003" from "000300" and gives ID LIKE '0003%'.
        const auto ids = [](int block) { return QStringLiteral("ID LIKE '%1%'").arg(id(block, 0).left(4)); };
        // Archived once each: one archive row per visit, none left behind.
        QCOMPARE(t.count(QStringLiteral("BesArc"), ids(1)), qint64(kVisits));
        // Eight rows and eight different IDs together rule out a duplicate that makes up for a
        // missing visit. No block filter here, so a visit archived from another block fails too.
        QCOMPARE(t.rows(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM BesArc")), QStringList { QString::number(kVisits) });
        QCOMPARE(t.count(QStringLiteral("Besokare"), ids(1)), qint64(0));
        // Checked out once each: no earlier-visit row twice.
        QCOMPARE(t.count(QStringLiteral("Besokare"), ids(2) + QStringLiteral(" AND STATUS = '3'")), qint64(kVisits));
        QCOMPARE(t.rows(QStringLiteral("SELECT ID FROM BesOld GROUP BY ID HAVING COUNT(*) > 1")), QStringList());
        // Checked in once each: one log row per booked visit.
        QCOMPARE(checkedIn, kVisits);
        QCOMPARE(t.count(QStringLiteral("Besokare"), ids(3) + QStringLiteral(" AND STATUS = '2'")), qint64(kVisits));
        // Log rows are found through ID_Visit, read back from the visits. No event is singled out,
        // so any extra log row for these visits fails the check.
        QCOMPARE(t.count(QStringLiteral("Log"),
                         QStringLiteral("ID_Visit IN (SELECT ID_Visit FROM Besokare WHERE %1)").arg(ids(3))),
                 qint64(kVisits));
        QCOMPARE(t.rows(QStringLiteral("SELECT ID FROM BesOld WHERE %1").arg(ids(3))), QStringList());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The test program doubles as the desk. The application object comes first in both roles,
    // since the test asks it for the path of the program to start.
    if (qEnvironmentVariableIsSet("ZZ_HOURLY_DESK"))
        return runDesk();
    TestHourlyDesks test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_hourlydesks.moc"
