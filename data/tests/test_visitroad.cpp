// The road of one visit on each engine: registration, check-in, check-out
// with the move to the earlier visits, archiving and reactivation, with the
// visit keeping its ID_Visit (and so its notes, log rows and work items) on
// every move; and the status and move rules of each step as tables.
#include "data/notes.h"
#include "data/visitlog.h"
#include "data/visitmoves.h"
#include "data/visitrows.h"
#include "data/visitstatus.h"
#include "visitfixture.h"

#include "foundation/records.h"

#include <QtTest>

using namespace DbModuleTest;
using namespace VisitTest;
using DbHarness::Engine;

namespace {

// Every data row starts with the clock here, because init() sets it. The expected times in road()
// and checkIn() ("2024-05-10 09:00") and the valid-to dates around the 10th in
// addVisitMovesEarlierRow_data() are worked out from it, so moving it means moving them too.
const QDateTime kMorning(QDate(2024, 5, 10), QTime(9, 0));

// Text in any other form, such as a date without a time, gives an invalid QDateTime and no
// message, so callers must write both parts.
QDateTime at(const QString& text) { return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm")); }

} // namespace

// QtTest runs init() and cleanup() around each data row, so every row opens its own database and
// starts with empty recorders. The doubles are installed once for the whole run and shared by all
// slots. Each slot drives the module through frmDbLite()->Table1 and then reads the tables back
// with separate queries, so what the list shows and what was stored are checked apart.
class TestVisitRoad : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Each scope is declared after the object whose address it is given. Members are destroyed in
    // reverse order, so a scope goes before its prompter, desk or notices. Keep the pairs in this
    // order.
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    RecordingNotices notices_;
    std::unique_ptr<NoticeScope> noticeScope_;
    // Counts the calls of the runner installed in initTestCase(). init() sets it back to zero, so
    // a test can compare it with an exact number.
    int automaticRuns_ = 0;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        noticeScope_ = std::make_unique<NoticeScope>(&notices_);
        // The runner captures this, so it must not stay installed longer than the test object;
        // cleanupTestCase() takes it out again.
        SetAutomaticChangesRunner([this](bool) {
            ++automaticRuns_;
            return false;
        });
    }
    void cleanupTestCase() { SetAutomaticChangesRunner(nullptr); }
    // Runs before each data row, not just once per slot, so nothing a row recorded or set on the
    // clock reaches the next one.
    void init()
    {
        Clock::setFixed(kMorning);
        prompter_.clear();
        // The recorder is assigned anew rather than replaced by another object: its address stays
        // the one deskScope_ was given. The assignment also wipes the user, so the name is set
        // after it; the tests expect it in CreatedUser and ChangedUser.
        desk_ = RecordingDesk();
        desk_.user = QStringLiteral("reception");
        notices_ = RecordingNotices();
        automaticRuns_ = 0;
        // Without this, an error left by an earlier row could satisfy the check in
        // failuresReported() that a message was set.
        SetLastVisitError(QString());
    }
    // A failing QVERIFY or QCOMPARE returns from the test function at once, so the closing is done
    // here, where it also happens after a failure.
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
    }

    // Two visits of one person: today's is checked in and out and moves to
    // the earlier visits; next week's is the person's last row, so it stays
    // checked out, is archived and comes back. The visit keeps its ID_Visit
    // everywhere, and its notes, log rows and work items stay with it.
    void road_data() { DbHarness::addEngineRows(); }
    // One long sequence on purpose: each step starts from the rows, the current list row and the
    // clock the step before left, so steps can't be reordered or taken out singly.
    void road()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));
        Dataset& list = frmDbLite()->Table1;

        // Registration.
        QString today = QStringLiteral("ENAMN=Berg\tFNAMN=Anna\tSTATUS=0\tCheckinChecked=1\t");
        // AddVisit() writes the ids it gave into the record passed in, which is why the record is
        // a variable and is read again below. In the empty database both numbers start at 000001.
        QVERIFY2(AddVisit(list, today), qPrintable(LastVisitError()));
        QCOMPARE(GetRecordValue(QStringLiteral("ID_PERSON"), today), QStringLiteral("000001"));
        QCOMPARE(GetRecordValue(QStringLiteral("ID"), today), QStringLiteral("000001"));
        // Relies on the list standing on the new row after AddVisit(). The ID_Visit taken here is
        // what the visit is followed by through all the tables below.
        const qint64 todayId = CurrentIdVisit(list);
        QVERIFY(todayId > 0);
        QCOMPARE(list.text(QStringLiteral("CreatedUser")), QStringLiteral("reception"));
        // Naming ID_PERSON makes this a second visit of the same person: the person number stays
        // 000001 while the visit number goes on to 000002.
        QString nextWeek = QStringLiteral("ENAMN=Berg\tFNAMN=Anna\tID_PERSON=000001\tGILTFROM=2024-05-17 10:00\tSTATUS=1\t");
        // Today's visit has no valid-to, and the option keeps it from being moved away by this new
        // visit of the same person. The check-in below needs it still in Besokare.
        QVERIFY2(AddVisit(list, nextWeek, QStringLiteral("NoMoveToOld=1")), qPrintable(LastVisitError()));
        QCOMPARE(GetRecordValue(QStringLiteral("ID"), nextWeek), QStringLiteral("000002"));
        const qint64 laterId = CurrentIdVisit(list);
        QVERIFY(laterId > todayId);

        // What refers to today's visit by its ID_Visit.
        QVERIFY(WriteVisitNotes(int(todayId), QStringLiteral("Hämtas i receptionen"), false, QString()));
        // Adding next week's visit left the list on that row, so today's has to be selected again.
        // Both the log row written next and the check-in work on the current row.
        QVERIFY(selectVisit(list, todayId));
        WriteLog(kLogNewVisit, &list);
        QVERIFY2(run(db, QStringLiteral("INSERT INTO Work (Status, Type, id_visit, id) VALUES (0, 1, ?, '000001')"),
                     { todayId }, nullptr, &why),
                 qPrintable(why));

        // Check-in.
        QVERIFY2(CheckInVisit(list), qPrintable(LastVisitError()));
        QCOMPARE(columnOf(db, "Besokare", todayId, "CHECKIN"), QStringLiteral("2024-05-10 09:00"));
        QCOMPARE(columnOf(db, "Besokare", todayId, "STATUS"), QStringLiteral("2"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM BesOld")), 0);

        // Check-out: the person has a second row and today's visit no valid-to.
        Clock::setFixed(at(QStringLiteral("2024-05-10 16:30")));
        // An empty time means the clock's, here 16:30 as set just before; the second check-out
        // below passes its own time instead.
        QVERIFY2(CheckOutVisit(list, false, QString()), qPrintable(LastVisitError()));
        // placesOf() gives one "table:ID_Visit" entry per row of the person. The expected lists
        // name Besokare first, then BesOld, then BesArc, so both the place and the kept id are
        // compared at once.
        QCOMPARE(placesOf(db, QStringLiteral("000001")),
                 QStringList({ QStringLiteral("Besokare:%1").arg(laterId), QStringLiteral("BesOld:%1").arg(todayId) }));
        QCOMPARE(columnOf(db, "BesOld", todayId, "CHECKUT"), QStringLiteral("2024-05-10 16:30"));
        QCOMPARE(columnOf(db, "BesOld", todayId, "STATUS"), QStringLiteral("3"));
        QCOMPARE(columnOf(db, "BesOld", todayId, "ID"), QStringLiteral("000001"));
        QCOMPARE(columnOf(db, "BesOld", todayId, "CreatedUser"), QStringLiteral("reception"));
        // Notes, log row and work item are looked up by the old ID_Visit. They are found after the
        // move because the id went along with the row, not because they were rewritten.
        QCOMPARE(ReadVisitNotes(int(todayId)), QStringLiteral("Hämtas i receptionen"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Log WHERE id_visit = ?"), { todayId }), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Work WHERE id_visit = ?"), { todayId }), 1);
        QCOMPARE(notices_.timed, QStringList({ QStringLiteral("000001 flyttad till tidigare (1000 ms)") }));
        QCOMPARE(list.rowCount(), 1);
        // The list has dropped the moved row and stands on next week's visit. The check-in below
        // depends on this, since it selects no row first.
        QCOMPARE(CurrentIdVisit(list), laterId);
        // The one run belongs to the check-out; the two registrations and the check-in before it
        // added none.
        QCOMPARE(automaticRuns_, 1);

        // Next week: the last row of the person stays checked out.
        Clock::setFixed(at(QStringLiteral("2024-05-17 10:05")));
        QVERIFY2(CheckInVisit(list), qPrintable(LastVisitError()));
        // The time passed in wins over the clock, which stands at 10:05; 11:00 is what the row
        // must still hold after archiving and reactivation.
        QVERIFY2(CheckOutVisit(list, false, QStringLiteral("2024-05-17 11:00")), qPrintable(LastVisitError()));
        // The person still has a row in BesOld, but only another row in Besokare counts for the
        // move, so the visit stays where it is.
        QCOMPARE(placesOf(db, QStringLiteral("000001")),
                 QStringList({ QStringLiteral("Besokare:%1").arg(laterId), QStringLiteral("BesOld:%1").arg(todayId) }));
        QCOMPARE(columnOf(db, "Besokare", laterId, "STATUS"), QStringLiteral("3"));

        // Archiving what was checked out by the end of that day.
        QCOMPARE(ArchiveVisitsBefore(QStringLiteral("2024-05-17 23:59")), 1);
        QCOMPARE(placesOf(db, QStringLiteral("000001")),
                 QStringList({ QStringLiteral("BesOld:%1").arg(todayId), QStringLiteral("BesArc:%1").arg(laterId) }));
        QCOMPARE(notices_.progressTitles, QStringList({ QStringLiteral("Arkiverar/1") }));
        QCOMPARE(list.rowCount(), 0);

        // Reactivating what was checked out since that morning.
        QCOMPARE(ReactivateArchived(QStringLiteral("2024-05-17 00:00")), 1);
        QCOMPARE(placesOf(db, QStringLiteral("000001")),
                 QStringList({ QStringLiteral("Besokare:%1").arg(laterId), QStringLiteral("BesOld:%1").arg(todayId) }));
        QCOMPARE(columnOf(db, "Besokare", laterId, "ID"), QStringLiteral("000002"));
        QCOMPARE(columnOf(db, "Besokare", laterId, "CHECKUT"), QStringLiteral("2024-05-17 11:00"));

        // The same through the list: archive the current row, then bring it
        // back from the archive list.
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));
        QVERIFY(selectVisit(list, laterId));
        QVERIFY2(ArchiveRow(), qPrintable(LastVisitError()));
        QCOMPARE(columnOf(db, "BesArc", laterId, "ID"), QStringLiteral("000002"));
        // The list reference still holds after this: opening BesArc loads the archive into the
        // same Table1. ReactivateCurrentRow() takes no argument and works on the row selected
        // there.
        QVERIFY2(openList(QStringLiteral("BesArc"), &why), qPrintable(why));
        QVERIFY(selectVisit(list, laterId));
        QVERIFY2(ReactivateCurrentRow(), qPrintable(LastVisitError()));
        QCOMPARE(placesOf(db, QStringLiteral("000001")),
                 QStringList({ QStringLiteral("Besokare:%1").arg(laterId), QStringLiteral("BesOld:%1").arg(todayId) }));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM BesArc")), 0);

        // A new visitor after all this gets ids no row has had.
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));
        QString other = QStringLiteral("ENAMN=Lund\t");
        QVERIFY2(AddVisit(list, other), qPrintable(LastVisitError()));
        // The person number follows the highest person, 000001, and the visit number the highest
        // visit, 000002. The two run separately, so a new visitor can have ID 000003 and ID_PERSON
        // 000002.
        QCOMPARE(GetRecordValue(QStringLiteral("ID_PERSON"), other), QStringLiteral("000002"));
        QCOMPARE(GetRecordValue(QStringLiteral("ID"), other), QStringLiteral("000003"));
        QVERIFY(CurrentIdVisit(list) > laterId);
    }

    // Check-in from each starting state: the status written is "2", and a
    // row that had times before leaves a copy with them in the earlier visits.
    void checkIn_data()
    {
        // Declares the engine column first, so each row below must begin with the engine. The
        // values after it have to follow the order of the addColumn calls, as QtTest matches them
        // by position.
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("giltFrom");
        QTest::addColumn<QString>("checkIn");
        QTest::addColumn<QString>("checkUt");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("copy"); // CHECKIN|CHECKUT of the copy in BesOld, empty for none
        // Every case is repeated for each engine, with the engine's name in front of the row name,
        // so a failure tells which engine it came from.
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "booked")) << e << "2024-05-10 08:30" << "" << "" << "1" << "";
            QTest::newRow(qPrintable(n + "registered")) << e << "" << "" << "" << "0" << "";
            QTest::newRow(qPrintable(n + "awaiting area approval")) << e << "" << "" << "" << "6" << "";
            QTest::newRow(qPrintable(n + "returning after a check-out"))
                << e << "" << "2024-05-08 10:00" << "2024-05-08 11:00" << "3" << "2024-05-08 10:00|2024-05-08 11:00";
            // The first check-in had no check-out yet, so the copy's text ends in the bar with
            // nothing after it. The next row is the mirror case, with nothing before the bar:
            // either time alone is enough for a copy.
            QTest::newRow(qPrintable(n + "checked in again")) << e << "" << "2024-05-10 08:00" << "" << "2" << "2024-05-10 08:00|";
            QTest::newRow(qPrintable(n + "check-out time without check-in"))
                << e << "" << "" << "2024-05-09 17:00" << "3" << "|2024-05-09 17:00";
        }
    }
    void checkIn()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QString, giltFrom);
        QFETCH(QString, checkIn);
        QFETCH(QString, checkUt);
        QFETCH(QString, status);
        QFETCH(QString, copy);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        // The times are written straight into the table, so starting states can be set up that the
        // module's own routines might not produce, such as a check-out without a check-in.
        const qint64 id = insertVisit(db, QStringLiteral("Besokare"),
                                      visit("000007", "000007", status, giltFrom, checkIn, checkUt), &why);
        QVERIFY2(id > 0, qPrintable(why));
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));

        QVERIFY2(CheckInVisit(frmDbLite()->Table1), qPrintable(LastVisitError()));

        QCOMPARE(columnOf(db, "Besokare", id, "STATUS"), QStringLiteral("2"));
        QCOMPARE(columnOf(db, "Besokare", id, "CHECKIN"), QStringLiteral("2024-05-10 09:00"));
        QCOMPARE(columnOf(db, "Besokare", id, "CHECKUT"), QString());
        QCOMPARE(columnOf(db, "Besokare", id, "GILTFROM"), giltFrom);
        QCOMPARE(VisitStatusOfRow(frmDbLite()->Table1), QStringLiteral("2"));
        QSqlQuery q;
        // The query already stands on its first row when run() returns, so isValid() tells whether
        // there is any copy and the values are read without calling next().
        QVERIFY(run(db, QStringLiteral("SELECT CHECKIN, CHECKUT, ID, ID_Visit FROM BesOld"), {}, &q));
        if (copy.isEmpty()) {
            QVERIFY(!q.isValid());
            return;
        }
        QVERIFY(q.isValid());
        QCOMPARE(q.value(0).toString() + QLatin1Char('|') + q.value(1).toString(), copy);
        // The copy keeps the visit number ID while getting an ID_Visit of its own. Notes and log
        // rows therefore stay with the visit that goes on.
        QCOMPARE(q.value(2).toString(), QStringLiteral("000007"));
        // The copy is another row: the visit's own ID_Visit stays with the visit.
        QVERIFY(q.value(3).toLongLong() != id);
        // One check-in leaves exactly one copy.
        QVERIFY(!q.next());
    }

    // Check-out and the move to the earlier visits: only when the person has
    // another row and the booked period is over; the person's last row stays.
    void checkOut_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<bool>("secondRow");
        QTest::addColumn<QString>("giltTom");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("moves");
        // Zero keeps the clock still. Any other value makes checkOut() work out for itself whether
        // the row should have moved, so the moves value in the ticking rows is only a filler.
        // Those rows start at 23:59:30 less one minute per step: with before = 2 the clock starts
        // at 23:57:30.
        QTest::addColumn<int>("tickMs"); // the clock moving on at each reading
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // Out as the day turns, the clock a minute on at each reading: the
            // period is looked at with the time the check-out took, not with a
            // later reading in the next day (the turn comes after 0 to 5 readings).
            for (int before = 0; before <= 5; ++before)
                QTest::newRow(qPrintable(
                    n + QStringLiteral("valid to today (date), out as the day turns, %1").arg(before)))
                    << e << true << "2024-05-10"
                    << QDateTime(QDate(2024, 5, 10), QTime(23, 59, 30)).addSecs(-60 * before) << false
                    << false << 60000;
            // The booked period is over, yet the visit stays, because moving it would leave the
            // person without a row in Besokare.
            QTest::newRow(qPrintable(n + "only row, period over"))
                << e << false << "2024-05-09" << at("2024-05-10 14:30") << false << false << 0;
            QTest::newRow(qPrintable(n + "only row, no period"))
                << e << false << "" << at("2024-05-10 14:30") << false << false << 0;
            // A valid-to without a time covers the whole of that day, so 14:30 on the 10th is
            // still inside it. The next row has the same date and moves at 08:00 on the 11th.
            QTest::newRow(qPrintable(n + "valid to today (date)"))
                << e << true << "2024-05-10" << at("2024-05-10 14:30") << false << false << 0;
            QTest::newRow(qPrintable(n + "valid to yesterday (date)"))
                << e << true << "2024-05-10" << at("2024-05-11 08:00") << false << true << 0;
            // With a time given, the valid-to is compared to the minute and not by the day: noon
            // is past at 14:30, while 15:00 in the next row is not.
            QTest::newRow(qPrintable(n + "valid to noon, out at 14:30"))
                << e << true << "2024-05-10 12:00" << at("2024-05-10 14:30") << false << true << 0;
            QTest::newRow(qPrintable(n + "valid to 15:00, out at 14:30"))
                << e << true << "2024-05-10 15:00" << at("2024-05-10 14:30") << false << false << 0;
            // An empty valid-to counts as a period that is over, so the visit moves once the
            // person has another row.
            QTest::newRow(qPrintable(n + "no period"))
                << e << true << "" << at("2024-05-10 14:30") << false << true << 0;
            // Quiet holds back the notice only; the move itself is the same as in the row above.
            QTest::newRow(qPrintable(n + "no period, quiet"))
                << e << true << "" << at("2024-05-10 14:30") << true << true << 0;
        }
    }
    void checkOut()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(bool, secondRow);
        QFETCH(QString, giltTom);
        QFETCH(QDateTime, now);
        QFETCH(bool, quiet);
        QFETCH(bool, moves);
        QFETCH(int, tickMs);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        // Inserted before the second row and never selected: the test relies on the list standing
        // on this visit when it is opened.
        const qint64 id = insertVisit(
            db, QStringLiteral("Besokare"),
            visit("000011", "000005", "2", "2024-05-10 08:00", "2024-05-10 08:05", QString(), giltTom), &why);
        QVERIFY2(id > 0, qPrintable(why));
        if (secondRow)
            QVERIFY2(insertVisit(db, QStringLiteral("Besokare"), visit("000012", "000005", "1", "2024-06-01 10:00"), &why),
                     qPrintable(why));
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));
        // Set only after the database and the list are open, so that no reading made while opening
        // them uses up a tick and shifts the turn of the day.
        Clock::setTicking(now, tickMs);

        QVERIFY2(CheckOutVisit(frmDbLite()->Table1, quiet, QString()), qPrintable(LastVisitError()));
        // Stops the ticking before the results are read.
        Clock::setFixed(now);
        if (tickMs > 0) {
            // Moved exactly when the time it was checked out at is past the period.
            const bool moved = columnOf(db, QStringLiteral("Besokare"), id, "ID") == u"<none>";
            const QString out
                = columnOf(db, moved ? QStringLiteral("BesOld") : QStringLiteral("Besokare"), id, "CHECKUT");
            // Dates written year first sort as text in date order, so comparing strings is enough.
            // Checked out at "2024-05-11 00:00" the date part is greater than "2024-05-10" and the
            // row must have moved; at "2024-05-10 23:59" it must not.
            QCOMPARE(moved, out.left(10) > giltTom);
            return;
        }

        const QString table = moves ? QStringLiteral("BesOld") : QStringLiteral("Besokare");
        QCOMPARE(columnOf(db, table, id, "STATUS"), QStringLiteral("3"));
        QCOMPARE(columnOf(db, table, id, "CHECKUT"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        QCOMPARE(columnOf(db, moves ? "Besokare" : "BesOld", id, "ID"), QStringLiteral("<none>"));
        // With a second row and a move this is 2 - 1 = 1; an only row stays, giving 1 - 0 = 1.
        QCOMPARE(frmDbLite()->Table1.rowCount(), (secondRow ? 2 : 1) - (moves ? 1 : 0));
        const QStringList notice = moves && !quiet ? QStringList({ QStringLiteral("000011 flyttad till tidigare (1000 ms)") })
                                                   : QStringList();
        QCOMPARE(notices_.timed, notice);
        // The runner is called once per check-out, whether or not the row moved and also when
        // quiet.
        QCOMPARE(automaticRuns_, 1);
    }

    // A database from before ids were kept over moves can hold an earlier
    // visit under the ID_Visit of the row being checked out: the row then
    // moves under a fresh ID_Visit, its notes and log rows go with it, the
    // other visit is left alone, and later visits get ids above both.
    void legacyIdCollision_data() { DbHarness::addEngineRows(); }
    void legacyIdCollision()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        QVariantMap mine = visit("000020", "000020", "2", QString(), "2024-05-10 08:00");
        // The id is set by hand on both rows, 5 here and 5 on the twin in BesOld, to build the
        // clash that ids kept over moves would otherwise rule out.
        mine.insert(QStringLiteral("ID_Visit"), 5);
        QVariantMap twin = visit("000030", "000030", "3", QString(), "2023-01-01 08:00", "2023-01-01 09:00");
        twin.insert(QStringLiteral("ID_Visit"), 5);
        QVariantMap other = visit("000021", "000020", "1", "2024-06-01 10:00");
        // Gives the person a second row, without which the check-out would not move the first, and
        // makes 6 the highest id in use.
        other.insert(QStringLiteral("ID_Visit"), 6);
        QVERIFY2(insertVisit(db, "Besokare", mine, &why) && insertVisit(db, "BesOld", twin, &why)
                     && insertVisit(db, "Besokare", other, &why),
                 qPrintable(why));
        QVERIFY(WriteVisitNotes(5, QStringLiteral("mine"), false, QString()));
        QVERIFY(run(db, QStringLiteral("INSERT INTO Log (Event, id_visit) VALUES (21, 5)")));
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));
        QVERIFY(selectVisit(frmDbLite()->Table1, 5));

        QVERIFY2(CheckOutVisit(frmDbLite()->Table1, true, QString()), qPrintable(LastVisitError()));

        // Looked up by the visit number, since the ID_Visit is the very thing that changes here.
        const qint64 moved = value(db, QStringLiteral("SELECT ID_Visit FROM BesOld WHERE ID = '000020'")).toLongLong();
        // 5 and 6 are taken, so the fresh id is 7. The notes and the log row written under 5 must
        // now be found under 7.
        QCOMPARE(moved, qint64(7));
        QCOMPARE(columnOf(db, "BesOld", 5, "ID"), QStringLiteral("000030"));
        QCOMPARE(columnOf(db, "Besokare", 5, "ID"), QStringLiteral("<none>"));
        QCOMPARE(ReadVisitNotes(int(moved)), QStringLiteral("mine"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Log WHERE id_visit = 7")), 1);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Besokare")), 1);

        QString next = QStringLiteral("ENAMN=Ny\t");
        QVERIFY2(AddVisit(frmDbLite()->Table1, next), qPrintable(LastVisitError()));
        // The highest id now lies in BesOld, while Besokare holds only 6. The next id must be
        // above 7, so it can't come from Besokare alone.
        QVERIFY(CurrentIdVisit(frmDbLite()->Table1) > moved);
    }

    // Every routine says so when it changed nothing: here the row was taken
    // away by another workstation after the list was read.
    void failuresReported_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("action");
        for (Engine e : DbHarness::engines()) {
            for (const char* a : { "check in", "check in again", "check out", "archive", "move to earlier", "cancel",
                                   "check out by id" })
                QTest::newRow(qPrintable(DbHarness::engineName(e) + QLatin1Char('/') + QLatin1String(a))) << e << a;
        }
    }
    void failuresReported()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QString, action);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        // This case starts with times from an earlier stay, so its check-in would put a copy in
        // BesOld. The count of BesOld at the end then shows that no copy is left when the check-in
        // itself fails.
        const bool again = action == QLatin1String("check in again");
        const qint64 id = insertVisit(db, QStringLiteral("Besokare"),
                                      visit("000040", "000040", again ? "3" : "1", "2024-05-10 10:00",
                                            again ? "2024-05-09 10:00" : "", again ? "2024-05-09 11:00" : ""),
                                      &why);
        // With another row of the person in place, the check-out would move the visit and the
        // cancel would delete it. Neither can fail merely because it is the person's last row.
        QVERIFY2(id > 0 && insertVisit(db, "Besokare", visit("000041", "000040", "1", "2024-06-01 10:00"), &why),
                 qPrintable(why));
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));
        Dataset& list = frmDbLite()->Table1;
        QVERIFY(selectVisit(list, id));
        // Deleted behind the list's back: the list still shows the row and has it selected, but
        // the table no longer has it.
        QVERIFY(run(db, QStringLiteral("DELETE FROM Besokare WHERE ID_Visit = ?"), { id }));

        bool result = true;
        if (action.startsWith(QLatin1String("check in")))
            result = CheckInVisit(list);
        else if (action == QLatin1String("check out"))
            result = CheckOutVisit(list, true, QString());
        else if (action == QLatin1String("archive"))
            result = ArchiveRow(&list);
        else if (action == QLatin1String("move to earlier"))
            result = MoveRowToOld(list);
        else if (action == QLatin1String("cancel"))
            result = CancelVisit(&list);
        else
            result = CheckOutVisitById(QString::number(id), true, QString());

        QVERIFY(!result);
        QVERIFY(!LastVisitError().isEmpty());
        // A routine that copies first and deletes afterwards must not leave its copy behind when
        // the original turns out to be gone.
        for (const char* table : { "BesOld", "BesArc" })
            QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
        // What remains is the person's other visit, 000041, which none of the actions may touch.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Besokare")), 1);
        QCOMPARE(notices_.timed, QStringList());
    }

    // A new visit of the person of the current row: that row moves to the
    // earlier visits once its period is over, unless asked not to.
    void addVisitMovesEarlierRow_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("rowStatus");
        QTest::addColumn<QString>("rowGiltFrom");
        QTest::addColumn<QString>("rowGiltTom");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("moves");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            const QString same = QStringLiteral("ID_PERSON=000050\tENAMN=Ek\tSTATUS=0\t");
            // The clock stands at 2024-05-10 09:00, so a valid-to of the 11th or the 10th is still
            // running and one of the 9th is over. An empty one counts as over too, as it does at
            // check-out.
            QTest::newRow(qPrintable(n + "valid until tomorrow")) << e << "3" << "" << "2024-05-11" << same << "" << false;
            QTest::newRow(qPrintable(n + "valid until today")) << e << "3" << "" << "2024-05-10" << same << "" << false;
            QTest::newRow(qPrintable(n + "valid until yesterday")) << e << "3" << "" << "2024-05-09" << same << "" << true;
            QTest::newRow(qPrintable(n + "no period")) << e << "3" << "" << "" << same << "" << true;
            QTest::newRow(qPrintable(n + "no move asked")) << e << "3" << "" << "2024-05-09" << same << "NoMoveToOld=1" << false;
            // When both the row and the new visit are booked, the row's start decides: from the
            // 12th it is still to come and stays, although it has no valid-to; from the 9th it has
            // begun and moves.
            QTest::newRow(qPrintable(n + "both booked, row starts later"))
                << e << "1" << "2024-05-12 10:00" << "" << QStringLiteral("ID_PERSON=000050\tSTATUS=1\t") << "" << false;
            QTest::newRow(qPrintable(n + "both booked, row started"))
                << e << "1" << "2024-05-09 10:00" << "" << QStringLiteral("ID_PERSON=000050\tSTATUS=1\t") << "" << true;
            // The record names no ID_PERSON, so it is taken as a new person. The current row stays
            // even though its period is over.
            QTest::newRow(qPrintable(n + "another person"))
                << e << "3" << "" << "2024-05-09" << QStringLiteral("ENAMN=Ny\t") << "" << false;
        }
    }
    void addVisitMovesEarlierRow()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QString, rowStatus);
        QFETCH(QString, rowGiltFrom);
        QFETCH(QString, rowGiltTom);
        QFETCH(QString, record);
        QFETCH(QString, options);
        QFETCH(bool, moves);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        const qint64 earlier = insertVisit(db, QStringLiteral("Besokare"),
                                           visit("000050", "000050", rowStatus, rowGiltFrom, QString(), QString(), rowGiltTom),
                                           &why);
        QVERIFY2(earlier > 0, qPrintable(why));
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));

        QVERIFY2(AddVisit(frmDbLite()->Table1, record, options), qPrintable(LastVisitError()));

        QCOMPARE(columnOf(db, moves ? "BesOld" : "Besokare", earlier, "ID"), QStringLiteral("000050"));
        // The new visit alone when the earlier row moved, otherwise both.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Besokare")), moves ? 1 : 2);
        QCOMPARE(notices_.timed, moves ? QStringList({ QStringLiteral("000050 flyttad till tidigare (1000 ms)") }) : QStringList());
        // The new row has its visitor number above the earlier one.
        QCOMPARE(GetRecordValue(QStringLiteral("ID"), record), QStringLiteral("000051"));
    }

    // Writing a record back: keys present set their columns (empty clears),
    // absent keys leave them, ID_Visit is never written.
    void updateRowFromRecord_data() { DbHarness::addEngineRows(); }
    void updateRowFromRecord()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        QVariantMap row = visit("000060", "000060", "0");
        row.insert(QStringLiteral("FNAMN"), QStringLiteral("Eva"));
        row.insert(QStringLiteral("FORETAG"), QStringLiteral("Firma AB"));
        const qint64 id = insertVisit(db, QStringLiteral("Besokare"), row, &why);
        QVERIFY2(id > 0, qPrintable(why));
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));
        Dataset& list = frmDbLite()->Table1;

        // The ID_Visit in the record is a decoy that must be ignored. The apostrophe in the name
        // has to come through to the column unchanged, and the empty FNAMN must clear the stored
        // "Eva".
        QVERIFY2(UpdateRowFromRecord(list, QStringLiteral("ID_Visit=999\tENAMN=O'Brien\tFNAMN=\tAlertChecked=1\t")),
                 qPrintable(LastVisitError()));

        QCOMPARE(columnOf(db, "Besokare", id, "ENAMN"), QStringLiteral("O'Brien"));
        QCOMPARE(columnOf(db, "Besokare", id, "FNAMN"), QString());
        // FORETAG is not in the record, so its stored value must survive the update.
        QCOMPARE(columnOf(db, "Besokare", id, "FORETAG"), QStringLiteral("Firma AB"));
        QCOMPARE(columnOf(db, "Besokare", id, "ChangedUser"), QStringLiteral("reception"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Besokare WHERE ID_Visit = 999")), 0);
        const QString record = CurrentRowRecord(&list);
        QCOMPARE(GetRecordValue(QStringLiteral("ENAMN"), record), QStringLiteral("O'Brien"));
        // Reading the row back leaves empty columns out of the record altogether. Absent keys mean
        // "leave as it is" when writing, so such a record doesn't tell a cleared column from one
        // not mentioned.
        QVERIFY(!RecordHasKey(QStringLiteral("FNAMN"), record));
    }

    // Cancelling by status: a booking that is the person's only row is kept
    // without its booking; a checked-in visit is refused.
    void cancelVisit_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("giltFrom");
        QTest::addColumn<QString>("checkIn");
        QTest::addColumn<bool>("secondRow");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("after"); // the row's STATUS afterwards, "<none>" when deleted
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // Success without a deletion: the row loses its booking and becomes merely registered,
            // status "0". The registered only row below has nothing to take away, so it is refused
            // and also ends at "0"; the result column tells the two apart.
            QTest::newRow(qPrintable(n + "booked, only row")) << e << "2024-05-12 10:00" << "" << false << true << "0";
            QTest::newRow(qPrintable(n + "booked, other rows")) << e << "2024-05-12 10:00" << "" << true << true << "<none>";
            QTest::newRow(qPrintable(n + "registered, only row")) << e << "" << "" << false << false << "0";
            QTest::newRow(qPrintable(n + "registered, other rows")) << e << "" << "" << true << true << "<none>";
            QTest::newRow(qPrintable(n + "checked in")) << e << "" << "2024-05-10 08:00" << true << false << "2";
        }
    }
    void cancelVisit()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QString, giltFrom);
        QFETCH(QString, checkIn);
        QFETCH(bool, secondRow);
        QFETCH(bool, result);
        QFETCH(QString, after);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        // Derived from the same times the row gets, so status and times agree: "1" with a start,
        // "0" with neither, "2" with a check-in.
        const QString status = VisitStatusOf(giltFrom, checkIn, QString());
        const qint64 id = insertVisit(db, "Besokare", visit("000070", "000070", status, giltFrom, checkIn), &why);
        QVERIFY2(id > 0, qPrintable(why));
        if (secondRow)
            QVERIFY(insertVisit(db, "Besokare", visit("000071", "000070", "1", "2024-07-01 10:00")));
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));
        QVERIFY(selectVisit(frmDbLite()->Table1, id));

        // Without an argument the current row of the list is cancelled, hence the selection just
        // before.
        QCOMPARE(CancelVisit(), result);

        QCOMPARE(columnOf(db, "Besokare", id, "STATUS"), after);
        // A cancelled booking must have lost its start, while a refused cancel must leave it as it
        // was.
        if (after != QLatin1String("<none>"))
            QCOMPARE(columnOf(db, "Besokare", id, "GILTFROM"), result ? QString() : giltFrom);
    }

    // The purge counts first (nothing deleted) and then deletes the visits
    // checked out before the day, with every earlier visit of their persons.
    void purgeCheckedOutBefore_data() { DbHarness::addEngineRows(); }
    void purgeCheckedOutBefore()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        QVERIFY(insertVisit(db, "Besokare", visit("000080", "000080", "3", "", "2019-01-01 10:00", "2019-01-01 11:00")));
        QVERIFY(insertVisit(db, "Besokare", visit("000081", "000081", "3", "", "2024-05-01 10:00", "2024-05-01 11:00")));
        // Checked in long ago but never checked out. The purge goes by the check-out time, so this
        // row must stay.
        QVERIFY(insertVisit(db, "Besokare", visit("000082", "000082", "2", "", "2019-01-01 10:00")));
        QVERIFY(insertVisit(db, "BesArc", visit("000083", "000083", "3", "", "2018-01-01 10:00", "2018-01-01 11:00")));
        QVERIFY(insertVisit(db, "BesOld", visit("000084", "000080", "3", "", "2018-06-01 10:00", "2018-06-01 11:00")));
        QVERIFY(insertVisit(db, "BesOld", visit("000085", "000083", "3", "", "2017-06-01 10:00", "2017-06-01 11:00")));
        // Checked out in 2017, but its person's visit in Besokare was checked out in May 2024.
        // Rows in BesOld go with their person and not by their own date, so this one stays.
        QVERIFY(insertVisit(db, "BesOld", visit("000086", "000081", "3", "", "2017-06-01 10:00", "2017-06-01 11:00")));

        // The flags take in Besokare, then BesArc, and the last one only counts. The four are
        // 000080 with its earlier visit 000084, and 000083 with 000085; the next check shows that
        // BesOld still has all three rows.
        QCOMPARE(PurgeCheckedOutBefore(QStringLiteral("2020-01-01"), true, true, true), 4);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM BesOld")), 3);
        // Besokare alone gives 000080 and 000084. The call after it does the same for BesArc with
        // 000083 and 000085, so the two deletions add up to the four counted first.
        QCOMPARE(PurgeCheckedOutBefore(QStringLiteral("2020-01-01"), true, false, false), 2);
        QCOMPARE(PurgeCheckedOutBefore(QStringLiteral("2020-01-01"), false, true, false), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Besokare")), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM BesArc")), 0);
        QCOMPARE(value(db, QStringLiteral("SELECT ID FROM BesOld")).toString(), QStringLiteral("000086"));
    }

    // A person deleted leaves no row in any visit table; other persons and
    // rows without a person id are never touched.
    void deletePerson_data() { DbHarness::addEngineRows(); }
    void deletePerson()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        const qint64 id = insertVisit(db, "Besokare", visit("000090", "000090", "0"));
        QVERIFY(id > 0);
        QVERIFY(insertVisit(db, "BesOld", visit("000091", "000090", "3")));
        QVERIFY(insertVisit(db, "BesArc", visit("000092", "000090", "3")));
        QVERIFY(insertVisit(db, "Besokare", visit("000093", "000093", "0")));
        // An empty person id is shared by unrelated visits, here this one and 000095 in BesOld.
        const qint64 anonymous = insertVisit(db, "Besokare", visit("000094", "", "0"));
        QVERIFY(insertVisit(db, "BesOld", visit("000095", "", "3")));
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));
        Dataset& list = frmDbLite()->Table1;

        QVERIFY(selectVisit(list, anonymous));
        // Must be refused: deleting by an empty person id would take every visit without one.
        QVERIFY(!DeletePerson(list));
        QVERIFY(selectVisit(list, id));
        QVERIFY2(DeletePerson(list), qPrintable(LastVisitError()));

        QCOMPARE(placesOf(db, QStringLiteral("000090")), QStringList());
        // Left are the other person's visit 000093 and the one without a person, 000094; in BesOld
        // only 000095 remains.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Besokare")), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM BesOld")), 1);
        QCOMPARE(list.rowCount(), 2);
    }

    // The visits of a group: counted, listed as text lines or as records
    // (a line break inside a value kept on its row as U+00FF), with only
    // columns of the table accepted from the options.
    void groupVisits_data() { DbHarness::addEngineRows(); }
    void groupVisits()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        QVariantMap a = visit("000100", "000100", "2");
        a.insert(QStringLiteral("ID_Group"), 3);
        a.insert(QStringLiteral("EXTRA"), QStringLiteral("rad ett\r\nrad två"));
        QVariantMap b = visit("000101", "000101", "1");
        b.insert(QStringLiteral("ID_Group"), 3);
        QVariantMap c = visit("000102", "000102", "2");
        c.insert(QStringLiteral("ID_Group"), 4);
        QVERIFY(insertVisit(db, "Besokare", a) && insertVisit(db, "Besokare", b) && insertVisit(db, "Besokare", c));

        QCOMPARE(CountGroupVisits(3), 2);
        // The added condition narrows the group and doesn't replace it: 000102 also has status 2
        // but belongs to group 4, so only 000100 counts. Its value is passed apart from the text,
        // for the placeholder.
        QCOMPARE(CountGroupVisits(3, SqlStatement(QStringLiteral("[STATUS] = ?"), { QStringLiteral("2") })), 1);
        // Group 0 stands for no group: the count is zero, and the list further down succeeds with
        // no text.
        QCOMPARE(CountGroupVisits(0), 0);

        QString rows;
        QVERIFY(GroupVisitList(3, SqlStatement(), QStringLiteral("Fields=id,status"), rows));
        // Values are parted by tabs and each row, the last one too, ends with a line break.
        QCOMPARE(rows, QStringLiteral("000100\t2\r\n000101\t1\r\n"));
        QVERIFY(GroupVisitList(3, SqlStatement(), QStringLiteral("Fields=id,extra;AsDat=1"), rows));
        // As records, each value is followed by a tab and line breaks stand only between rows. The
        // two characters of the break inside EXTRA become a single U+00FF. 000101 has no EXTRA, so
        // its key is left out instead of being written empty.
        QCOMPARE(rows, QStringLiteral("ID=000100\tEXTRA=rad ett") + QChar(0xFF) + QStringLiteral("rad två\t\r\nID=000101\t"));
        // Field names go into the statement as text, so a name that isn't a column must fail the
        // whole call. The output is emptied as well, although it held the previous listing.
        QVERIFY(!GroupVisitList(3, SqlStatement(), QStringLiteral("Fields=id,status from Besokare --"), rows));
        QCOMPARE(rows, QString());
        QVERIFY(GroupVisitList(0, SqlStatement(), QString(), rows));
        QCOMPARE(rows, QString());
        // One above the highest group in use, 4.
        QCOMPARE(NextGroupId(), 5);
    }

    // The status rules, computed from the times alone.
    void visitStatus_data()
    {
        QTest::addColumn<QString>("giltFrom");
        QTest::addColumn<QString>("checkIn");
        QTest::addColumn<QString>("checkUt");
        QTest::addColumn<QString>("status");
        // The furthest step reached decides: a check-out outranks a check-in, which outranks a
        // booking, whatever the earlier times are.
        QTest::newRow("nothing") << "" << "" << "" << "0";
        QTest::newRow("booked") << "2024-05-10 08:00" << "" << "" << "1";
        QTest::newRow("checked in") << "2024-05-10 08:00" << "2024-05-10 08:05" << "" << "2";
        QTest::newRow("checked out") << "2024-05-10 08:00" << "2024-05-10 08:05" << "2024-05-10 09:00" << "3";
        // The text isn't a time at all: only whether the field is filled counts, and a check-out
        // needs no check-in before it.
        QTest::newRow("out without in") << "" << "" << "x" << "3";
    }
    void visitStatus()
    {
        QFETCH(QString, giltFrom);
        QFETCH(QString, checkIn);
        QFETCH(QString, checkUt);
        QFETCH(QString, status);
        QCOMPARE(VisitStatusOf(giltFrom, checkIn, checkUt), status);
        // Built from the inside out, starting with an empty record. The keys are spelled in
        // differing case on purpose, as the status must be found whatever their case.
        const QString record = SetRecordValue(QStringLiteral("GILTFROM"), giltFrom,
                                              SetRecordValue(QStringLiteral("checkin"), checkIn,
                                                             SetRecordValue(QStringLiteral("CheckUt"), checkUt, QString())));
        QCOMPARE(VisitStatusOfRecord(record), status);
        // A list without a row must give "0", the same as a visit with no times.
        Dataset empty;
        QCOMPARE(VisitStatusOfRow(empty), QStringLiteral("0"));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file has to be
// included after it, because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestVisitRoad)
#include "test_visitroad.moc"
