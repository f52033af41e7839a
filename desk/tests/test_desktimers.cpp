// The timers' computations: the hourly aim on ordinary and daylight-saving
// change days (the tests run in Europe/Stockholm), the spread over the
// workstations, the idle countdown's step and the move of a handled
// external import file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "desk/desktimers.h"

namespace {
// Names an instant by its UTC time, which stays unambiguous when the clock is set back: 00:30 and
// 01:30 UTC on 25 October 2026 both read 02:30 in Stockholm.
QDateTime utc(int y, int m, int d, int h, int min, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::UTC).toLocalTime();
}
// Takes wall-clock time, so it suits only times that occur exactly once that day. The skipped hour
// in March and the repeated one in October need utc().
QDateTime local(int y, int m, int d, int h, int min, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}
// A failed open marks the running test as failed, but QVERIFY returns only from this helper and
// the caller goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
// The marker text keeps a missing file apart from an empty one, so a failed comparison shows which
// it was.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

// Tests functions that take the time, the counter or the folder as arguments, so no timer has to
// run and no test waits. The hour and idle computations are driven mostly by tables of input and
// expected result, the file moves by real files in temporary folders. The change-day rows hold
// only in the Stockholm time zone, which initTestCase checks first; if it fails, QtTest runs none
// of the tests.
class TestDeskTimers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The change days below are Stockholm's of 2026.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Stockholm"));
    }

    // Each expected interval is the real time to the next full hour plus 10 ms, so that the timer
    // fires just after the hour and not before it. At 14:59:59.990 that is 10 + 10 = 20 ms; at
    // 09:00 exactly it is 3600000 + 10.
    void hourInterval_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("expectedMs");
        QTest::addColumn<QDateTime>("target"); // the full hour reached, 10 ms before the timer fires

        QTest::newRow("ordinary day, 10 ms before the hour")
            << local(2026, 5, 12, 14, 59, 59, 990) << qint64(20) << local(2026, 5, 12, 15, 0);
        QTest::newRow("ordinary day, on the hour: the next one")
            << local(2026, 5, 12, 9, 0) << qint64(3600010) << local(2026, 5, 12, 10, 0);
        QTest::newRow("23:30 reaches the next day's midnight")
            << local(2026, 12, 31, 23, 30) << qint64(1800010) << local(2027, 1, 1, 0, 0);
        QTest::newRow("midnight itself: 01:00")
            << local(2026, 5, 13, 0, 0) << qint64(3600010) << local(2026, 5, 13, 1, 0);
        // 29 March 2026: 02:00 CET becomes 03:00 CEST.
        QTest::newRow("spring change, 01:30: 03:00 is half an hour away")
            << local(2026, 3, 29, 1, 30) << qint64(1800010) << local(2026, 3, 29, 3, 0);
        // One step before the skipped hour: the clock jumps from 01:59:59.999 to 03:00, so the
        // target is 03:00 although only 10 ms pass.
        QTest::newRow("spring change, 01:59:59.990")
            << local(2026, 3, 29, 1, 59, 59, 990) << qint64(20) << local(2026, 3, 29, 3, 0);
        QTest::newRow("spring change, 23:30 (a 23-hour day)")
            << local(2026, 3, 29, 23, 30) << qint64(1800010) << local(2026, 3, 30, 0, 0);
        // 25 October 2026: 03:00 CEST becomes 02:00 CET; 02:00-03:00 comes twice.
        QTest::newRow("autumn change, 01:30 CEST")
            << utc(2026, 10, 24, 23, 30) << qint64(1800010) << utc(2026, 10, 25, 0, 0);
        // 00:30 UTC is 02:30 CEST. Half an hour later the clock goes back to 02:00 CET, which is a
        // full hour too, so the aim is 1800000 + 10 ms and not an hour and a half.
        QTest::newRow("autumn change, first 02:30 (CEST): the second 02:00")
            << utc(2026, 10, 25, 0, 30) << qint64(1800010) << utc(2026, 10, 25, 1, 0);
        QTest::newRow("autumn change, second 02:30 (CET): 03:00")
            << utc(2026, 10, 25, 1, 30) << qint64(1800010) << local(2026, 10, 25, 3, 0);
        QTest::newRow("autumn change, 23:30 (a 25-hour day)")
            << local(2026, 10, 25, 23, 30) << qint64(1800010) << local(2026, 10, 26, 0, 0);
    }
    // Passes 12345 as the previous aim, a value no row expects, so falling back to it would show.
    // The last check adds a spread of 4321 ms, which must be below kHourSpreadMs, because larger
    // spreads are cut.
    void hourInterval()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, expectedMs);
        QFETCH(QDateTime, target);
        // An invalid time would make HourTimerInterval return the previous aim; this check puts
        // the blame on the row instead.
        QVERIFY(now.isValid());
        const qint64 ms = HourTimerInterval(now, 0, 12345);
        QCOMPARE(ms, expectedMs);
        const QDateTime reached = now.addMSecs(ms - 10);
        // Compares instants, not clock readings: on the autumn change day 02:00 CEST and 02:00 CET
        // look alike but lie an hour apart.
        QCOMPARE(reached.toMSecsSinceEpoch(), target.toMSecsSinceEpoch());
        QCOMPARE(reached.toLocalTime().time().minute(), 0);
        // The spread comes on top, the same on every kind of day.
        QCOMPARE(HourTimerInterval(now, 4321, 12345), expectedMs + 4321);
    }

    // Without a valid time there is no hour to aim at, so the third argument comes back unchanged.
    void hourIntervalKeepsThePreviousAimWithoutATime()
    {
        QCOMPARE(HourTimerInterval(QDateTime(), 0, 12345), qint64(12345));
    }

    // A spread has to be the same at every call and for either case of the name, and lie from 0 to
    // kHourSpreadMs - 1. The final check asks for ten times the limit and gets that largest value,
    // on top of the 20 ms to the hour.
    void spreadIsStablePerComputerAndDiffersBetweenThem()
    {
        const QStringList names { "RECEPTION1", "RECEPTION2", "ENTRE", "DESK-03", "LAGER" };
        QSet<qint64> spreads;
        for (const QString& name : names) {
            const qint64 spread = HourTimerSpread(name);
            QVERIFY(spread >= 0 && spread < kHourSpreadMs);
            QCOMPARE(HourTimerSpread(name), spread);
            QCOMPARE(HourTimerSpread(name.toLower()), spread); // computer names ignore case
            spreads.insert(spread);
        }
        // Five names fall into a limited range, so one collision is accepted.
        QVERIFY2(spreads.size() >= 4, "the desks all start their hourly jobs at the same moment");
        // However large the spread, the jobs stay within the first minute.
        QCOMPARE(HourTimerInterval(local(2026, 5, 12, 14, 59, 59, 990), 10 * kHourSpreadMs, 0),
                 20 + kHourSpreadMs - 1);
    }

    // The tag is the number of seconds already counted, and remaining is the length minus the new
    // tag: 0 of 30 becomes 1 with 29 left.
    void idleStep_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("mainActive");
        QTest::addColumn<int>("newTag");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("due");

        QTest::newRow("first second of 30") << 0 << 30 << true << 1 << 29 << true << false;
        QTest::newRow("counting down") << 1 << 30 << true << 2 << 28 << true << false;
        // The 30th count reaches the length: the step is due, and the tag returns to 0 so that the
        // next countdown starts afresh.
        QTest::newRow("last second: due, label hidden, count from the start") << 29 << 30 << true << 0 << 0 << false << true;
        // Remaining is still worked out as 30 - 12 = 18 while the label is hidden, so the count
        // can resume where it stood.
        QTest::newRow("another form active: stands still, hidden") << 12 << 30 << false << 12 << 18 << false << false;
        QTest::newRow("idle refresh off") << 0 << 0 << true << 0 << 0 << false << false;
        // A negative length means off. The tag stays at 3, and no step becomes due however often
        // it is called.
        QTest::newRow("switched off with the value remembered") << 3 << -30 << true << 3 << 0 << false << false;
        QTest::newRow("one second") << 0 << 1 << true << 0 << 0 << false << true;
    }
    void idleStep()
    {
        QFETCH(int, tag);
        QFETCH(int, seconds);
        QFETCH(bool, mainActive);
        const IdleStep step = IdleCountdownStep(tag, seconds, mainActive);
        QTEST(step.tag, "newTag");
        QTEST(step.remaining, "remaining");
        QTEST(step.labelVisible, "visible");
        QTEST(step.due, "due");
    }

    void idleCountdownRunsItsFullLength()
    {
        int tag = 0;
        int seconds = 0;
        // The limit of 100 ends the loop if no step ever becomes due; the count would then be 101
        // and the comparison below fails.
        for (; seconds < 100; ++seconds) {
            const IdleStep step = IdleCountdownStep(tag, 30, seconds % 7 != 3); // a dialog now and then
            // The function keeps no state of its own, so the caller has to hand the returned tag
            // to the next call.
            tag = step.tag;
            if (step.due)
                break;
        }
        // 30 counted seconds plus the five with a dialog in front (3, 10, 17, 24, 31).
        QCOMPARE(seconds + 1, 35);
    }

    void externalFileMovesToDone()
    {
        QTemporaryDir dir;
        const QString folder = dir.path();
        writeFile(folder + "/besok1.txt", "1:Ek\t4:Anna");
        // The "done" folder doesn't exist yet; the move has to create it.
        QVERIFY(MoveExternalFileToDone(folder, "besok1.txt"));
        QVERIFY(!QFile::exists(folder + "/besok1.txt"));
        QCOMPARE(readFile(folder + "/done/besok1.txt"), QByteArray("1:Ek\t4:Anna"));

        // A file of the same name handled earlier gives way to the new one.
        writeFile(folder + "/besok1.txt", "1:Lind");
        QVERIFY(MoveExternalFileToDone(folder, "besok1.txt"));
        QCOMPARE(readFile(folder + "/done/besok1.txt"), QByteArray("1:Lind"));
        // A single file shows that the earlier one was replaced and not kept beside it under
        // another name.
        QCOMPARE(QDir(folder + "/done").entryList(QDir::Files).size(), 1);
    }

    void externalFileThatCannotMoveStays()
    {
        QTemporaryDir dir;
        // The import folder lies one level down, so that "../outside.txt" names a file that does
        // exist. Its refusal is then due to the path and not to a missing file.
        const QString folder = dir.path() + "/ext";
        QVERIFY(QDir().mkpath(folder));
        writeFile(dir.path() + "/outside.txt", "keep");
        writeFile(folder + "/a.txt", "a");

        QVERIFY(MoveExternalFileToDone(folder, QString())); // nothing to do
        QVERIFY(!MoveExternalFileToDone(folder, "missing.txt"));
        QVERIFY(!MoveExternalFileToDone(folder, "../outside.txt"));
        QVERIFY(!MoveExternalFileToDone(folder, "..\\outside.txt"));
        QCOMPARE(readFile(dir.path() + "/outside.txt"), QByteArray("keep"));
        // An empty folder is a failure, whereas an empty file name above counts as success with
        // nothing to move.
        QVERIFY(!MoveExternalFileToDone(QString(), "a.txt"));

        // "done" taken by a file: the move fails and the import file stays.
        writeFile(folder + "/done", "not a folder");
        // The plain file "done" can only be written if none of the refused calls above left a
        // folder of that name behind.
        QVERIFY(!MoveExternalFileToDone(folder, "a.txt"));
        QCOMPARE(readFile(folder + "/a.txt"), QByteArray("a"));
    }
};

QTEST_GUILESS_MAIN(TestDeskTimers)
#include "test_desktimers.moc"
