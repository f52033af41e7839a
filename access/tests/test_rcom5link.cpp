/*
 * Runs visits through the link to the RcoM5 access system, against a test database and a test
 * visitor service. StartLink brings the global state and link to where a started program has them;
 * a test then stores a card record, raises check-in or check-out events and reads the outcome from
 * the service's users or from the Work table. An event goes straight to the service or, with
 * queueAsWork set, becomes a Work row that PerformDueWork carries out when it is due. State, link
 * and clock are shared between tests: cleanup resets the first two, and a test that moves the
 * clock puts it back to kNow itself.
 */
#include "access/rcom5link.h"
#include "access/rcom5transport.h"
#include "access/recipientsync.h"
#include "access/workqueue.h"
#include "data/dbschema.h"
#include "dbharness.h"
#include "foundation/datetimevalue.h"
#include "foundation/inifile.h"
#include "foundation/prompt.h"
#include "visitorservice.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// The values come back in what the service receives: id_person ends the user id "Zozuror:000034",
// id_visit gives the card id "Visit:12", arende selects the VisitCategory_Möte setting, and
// CHECKIN and GILTTOM give the card's dates.
const QString kVisit = QStringLiteral("id_visit=12\tid=000012\tid_person=000034\tid_mottag=M1\tENAMN=Berg\tFNAMN=Ann\t"
                                      "arende=Möte\tCHECKIN=2024-03-05 08:15:00\tGILTTOM=2024-03-06 17:00:00\t");
// The same moment as CHECKIN in kVisit. Retry times and the version cache are measured from here.
const QDateTime kNow(QDate(2024, 3, 5), QTime(8, 15));

// The link as start-up leaves it, on the test database and the test service.
void StartLink(const QSqlDatabase& db, const VisitorService& service, bool queue)
{
    // Both globals are emptied first, and the address is set before RcoM5Init, which fails without
    // one.
    ResetRcoM5State();
    ResetRcoM5Link();
    RcoM5State().serviceAddress = service.url;
    QVERIFY(RcoM5Init());
    RcoM5LinkState& link = RcoM5Link();
    // The password is stored encrypted, so the keys from initTestCase must already be set. The
    // category value is a record of its own with "|" between its fields: a visit whose arende is
    // Möte gets access 1:2,2:1 and department 3.
    link.settings = QStringLiteral("URL=m5.local\tSystem=Hus\tUserID=admin\tPassword=%1\t"
                                   "VisitCategory_Möte=Access=1:2,2:1|Department=3|\t")
                        .arg(EncryptSetting(QStringLiteral("hemligt")));
    link.connection = db;
    link.initAttempted = true;
    link.queueAsWork = queue;
    InitVisitorWork(QStringLiteral("Zozuror"), QStringLiteral("desk"), service.url, db);
    // The table is created only if the first check does not find it usable, and is then checked
    // again. Callers script an IDYES beforehand for the question this raises.
    QVERIFY(CheckRcoM5Tables() || CreateRcoM5Table(db));
    QVERIFY(CheckRcoM5Tables());
}

// Finds a user by field 38, compared exactly and with case. It returns the whole entry, with both
// "user" and "cards", not just the fields it matched on; an empty object means that there is no
// such user.
QJsonObject UserOf(VisitorService& service, const QString& id)
{
    for (const QJsonValue& u : service.users()) {
        const QJsonObject user = u.toObject().value(QStringLiteral("user")).toObject();
        if (user.value(QStringLiteral("38")).toString() == id)
            return u.toObject();
    }
    return {};
}

// One row of Work as the tests read it. A status of -1 stands for NULL in the database, which
// keeps it apart from a stored 0.
struct WorkRow {
    int status = -1;
    int type = 0;
    QString description, result;
    QDateTime scheduled;
};

// Sorted by WorkID, so rows[0] is the item added first and rows[1] the next; the tests index by
// that order. A query that fails gives an empty list.
QList<WorkRow> WorkRows(const QSqlDatabase& db)
{
    QList<WorkRow> rows;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select Status, Type, Description, Result, Scheduled from Work order by WorkID"));
    while (q.next())
        rows.append({q.value(0).isNull() ? -1 : q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toDateTime()});
    return rows;
}

} // namespace

// Tests with an engine column run once per database engine. readiness and cardRecords need no
// database, and cardRecords needs no service either.
class TestRcoM5Link : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void visitRoad_data() { DbHarness::addEngineRows(); }
    void visitRoad();
    void cardFailureIsAFailure_data() { DbHarness::addEngineRows(); }
    void cardFailureIsAFailure();
    void queuedRoadWithTheServiceDown_data() { DbHarness::addEngineRows(); }
    void queuedRoadWithTheServiceDown();
    void checkInPathReportsDatabaseErrors_data() { DbHarness::addEngineRows(); }
    void checkInPathReportsDatabaseErrors();
    void workItems_data() { DbHarness::addEngineRows(); }
    void workItems();
    void readiness();
    void cardRecords_data();
    void cardRecords();
    void recipientSync_data();
    void recipientSync();

private:
    // Installed by address in initTestCase. It supplies the scripted answers and keeps the
    // questions, which the failure tests count through asked().
    ScriptedPrompter prompter_;
};

void TestRcoM5Link::initTestCase()
{
    Prompt::install(&prompter_);
    Clock::setFixed(kNow);
    // Must come before the first EncryptSetting. The round trip on the next line makes a key
    // problem show here and not later as a refused login.
    SetSettingsKeys(QStringLiteral("TestNyckel123456"), QStringLiteral("TestIvText654321"));
    QCOMPARE(DecryptSetting(EncryptSetting(QStringLiteral("hemligt"))), QStringLiteral("hemligt"));
}

// Leaves the clock and the prompter alone; those are set once for the whole run.
void TestRcoM5Link::cleanup()
{
    ResetRcoM5Link();
    ResetRcoM5State();
}

void TestRcoM5Link::visitRoad()
{
    ZZ_OPEN_TEST_DB(t);
    ZZ_OPEN_VISITOR_SERVICE(service);
    prompter_.setNextAnswer(IDYES); // create the link table
    StartLink(t.db(), service, false);
    // The card id is given empty on purpose: the write fills it in from the visit number, as the
    // read-back "Visit:12" shows.
    QVERIFY2(WriteRcoM5Record(12, QStringLiteral("RcoM5_CardNo=4711\tRcoM5_CardPincode=1234\tRcoM5_CardID=\t"), QStringLiteral("desk")),
        qPrintable(RcoM5Link().error));
    QCOMPARE(GetRecordValue(QStringLiteral("RcoM5_CardID"), ReadRcoM5Record(12)), QStringLiteral("Visit:12"));

    QVERIFY2(RcoM5VisitEvent(kRcoM5CheckIn, kVisit, false), qPrintable(RcoM5Link().error));
    // The user is looked up by the system name given to InitVisitorWork, a colon and id_person
    // with its leading zeros.
    const QJsonObject user = UserOf(service, QStringLiteral("Zozuror:000034"));
    QVERIFY(!user.isEmpty());
    const QJsonObject fields = user.value(QStringLiteral("user")).toObject();
    // Field 1 is the visit's ENAMN. Field 11 is the 3 from Department in the category setting, so
    // it also proves that the setting was found through arende.
    QCOMPARE(fields.value(QStringLiteral("1")).toString(), QStringLiteral("Berg"));
    QCOMPARE(fields.value(QStringLiteral("11")).toString(), QStringLiteral("3"));
    QCOMPARE(fields.value(QStringLiteral("UserType")).toString(), QStringLiteral("0"));
    // Cards are keyed by card id. Number and pin come from the stored link record, the start date
    // from CHECKIN cut to the day, and the access from the category setting.
    const QJsonObject card = user.value(QStringLiteral("cards")).toObject().value(QStringLiteral("Visit:12")).toObject();
    QCOMPARE(card.value(QStringLiteral("2")).toString(), QStringLiteral("4711"));
    QCOMPARE(card.value(QStringLiteral("3")).toString(), QStringLiteral("1234"));
    QCOMPARE(card.value(QStringLiteral("StartDate")).toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(card.value(QStringLiteral("CardAccess")).toString(), QStringLiteral("1:2,2:1"));
    // A second check-in updates the one user.
    QVERIFY(RcoM5VisitEvent(kRcoM5CheckIn, kVisit, false));
    QCOMPARE(service.users().size(), 1);

    // Check-out takes the whole user away, not just the card.
    QVERIFY(RcoM5VisitEvent(kRcoM5CheckOut, kVisit, false));
    QVERIFY(UserOf(service, QStringLiteral("Zozuror:000034")).isEmpty());
    QVERIFY(service.users().isEmpty());
}

void TestRcoM5Link::cardFailureIsAFailure()
{
    ZZ_OPEN_TEST_DB(t);
    ZZ_OPEN_VISITOR_SERVICE(service);
    prompter_.setNextAnswer(IDYES);
    StartLink(t.db(), service, false);
    // Number 0 still counts as a card number, so a card is sent and the card step has something to
    // fail on.
    QVERIFY(WriteRcoM5Record(12, QStringLiteral("RcoM5_CardNo=0\t"), QStringLiteral("desk")));
    service.set(QStringLiteral(R"({"cards_fail": true})"));
    // Drops the question about the link table, so the count of 1 below covers nothing but the
    // failure message.
    prompter_.clear();
    // The last argument is true here, and the failure is put to the desk exactly once. The
    // service's own reason must reach the link's error text.
    QVERIFY(!RcoM5VisitEvent(kRcoM5CheckIn, kVisit, true));
    QVERIFY(RcoM5Link().error.contains(QLatin1String("Card store is full")));
    QCOMPARE(prompter_.asked().size(), 1);
    // The service down: the check-in fails and says why, the desk goes on.
    service.setMode(QStringLiteral("down"));
    // A cached version would let the ready check pass without asking the service. Emptying it
    // forces a request, which then meets the service that is down.
    RcoM5State().versionText.clear();
    QVERIFY(!RcoM5VisitEvent(kRcoM5CheckIn, kVisit, false));
    QVERIFY(!RcoM5Link().error.isEmpty());
}

void TestRcoM5Link::queuedRoadWithTheServiceDown()
{
    ZZ_OPEN_TEST_DB(t);
    // CreateTables answers with an error text, so an empty string means success. Work must exist
    // here, because the queued road writes to it.
    QCOMPARE(CreateTables(QStringLiteral("Work"), t.db()), QString());
    ZZ_OPEN_VISITOR_SERVICE(service);
    prompter_.setNextAnswer(IDYES);
    StartLink(t.db(), service, true);
    QVERIFY(WriteRcoM5Record(12, QStringLiteral("RcoM5_CardNo=99\t"), QStringLiteral("desk")));

    // True means that the item was stored, not that it was carried out: the service has been told
    // of one new item, but holds no user until PerformDueWork runs.
    QVERIFY(RcoM5VisitEvent(kRcoM5CheckIn, kVisit, false));
    QCOMPARE(service.state().value(QStringLiteral("work_added")).toArray().size(), 1);
    QVERIFY(service.users().isEmpty()); // nothing sent to the system yet
    QCOMPARE(VisitorWorkToDo(), 1);
    WorkRun run = PerformDueWork();
    QCOMPARE(run.done, 1);
    QVERIFY(!UserOf(service, QStringLiteral("Zozuror:000034")).isEmpty());

    // Check-out while the service is down: the item waits and is retried.
    service.setMode(QStringLiteral("down"));
    RcoM5State().versionText.clear();
    // Succeeds with the service down, since queuing needs nothing but the database.
    QVERIFY(RcoM5VisitEvent(kRcoM5CheckOut, kVisit, false));
    // The argument is the delay in seconds before a failed item is tried again: with the clock at
    // 08:15:00 the new time is 08:20:00.
    run = PerformDueWork(300);
    QCOMPARE(run.failed, 1);
    QList<WorkRow> rows = WorkRows(t.db());
    // The finished check-in stays in the table, so the check-out is the second row.
    QCOMPARE(rows.size(), 2);
    // A failed item goes back to due and keeps the reason in Result; its later time is what holds
    // it back.
    QCOMPARE(rows[1].status, kWorkDue);
    QCOMPARE(rows[1].type, kWorkVisitorDelete);
    QVERIFY(!rows[1].result.isEmpty());
    QCOMPARE(rows[1].scheduled, kNow.addSecs(300));
    QCOMPARE(VisitorWorkToDo(), 0); // not due before its new time

    service.setMode(QStringLiteral("ok"));
    // The service answers again, but the item is still not due: the retry follows the clock, not
    // the state of the service.
    QCOMPARE(PerformDueWork().done, 0); // still waiting
    // One second past the new time. The clock is set back before the comparisons, because a
    // failing QCOMPARE leaves the function at once and would otherwise hand the moved clock to
    // later tests.
    Clock::setFixed(kNow.addSecs(301));
    run = PerformDueWork();
    Clock::setFixed(kNow);
    QCOMPARE(run.done, 1);
    QVERIFY(service.users().isEmpty());
    rows = WorkRows(t.db());
    QCOMPARE(rows[1].status, kWorkDone);
    QCOMPARE(rows[1].result, QStringLiteral("OK"));
}

void TestRcoM5Link::checkInPathReportsDatabaseErrors()
{
    ZZ_OPEN_TEST_DB(t);
    ZZ_OPEN_VISITOR_SERVICE(service);
    prompter_.setNextAnswer(IDYES);
    StartLink(t.db(), service, true); // the queue is on, but Work is missing
    // Forgets the question about the link table, so that the database error alone is counted
    // below.
    prompter_.clear();
    QVERIFY(!RcoM5VisitEvent(kRcoM5CheckIn, kVisit, true));
    QVERIFY(!RcoM5Link().error.isEmpty());
    QCOMPARE(prompter_.asked().size(), 1);
    // No row was stored, so the service must not have been told of new work.
    QCOMPARE(service.state().value(QStringLiteral("work_added")).toArray().size(), 0);
    // A link table that cannot be written is reported too.
    QVERIFY(t.exec({QStringLiteral("drop table RcoM5")}));
    QVERIFY(!WriteRcoM5Record(12, QStringLiteral("RcoM5_CardNo=1\t"), QStringLiteral("desk")));
    QVERIFY(!RcoM5Link().error.isEmpty());
    // Reading from the dropped table gives an empty record, not a failure of its own.
    QCOMPARE(ReadRcoM5Record(12), QString());
}

void TestRcoM5Link::workItems()
{
    ZZ_OPEN_TEST_DB(t);
    QCOMPARE(CreateTables(QStringLiteral("Work"), t.db()), QString());
    // With an empty service address AddWork just writes its row and notifies nobody.
    InitVisitorWork(QStringLiteral("Zozuror"), QStringLiteral("desk"), QString(), t.db());
    QString error;
    // Returns the new row's id, or -1 with the reason in error. An empty QDateTime is stored as
    // NULL and means due at once, as the count of 1 below confirms.
    const int first = AddWork(kWorkVisitorSet, kVisit, QString(), QDateTime(), &error);
    QVERIFY2(first >= 0, qPrintable(error));
    // Type 7 has no name of its own, so its description stays empty instead of the add failing.
    const int other = AddWork(7, kVisit, QString(), kNow.addDays(1), &error);
    QVERIFY(other > first);
    QList<WorkRow> rows = WorkRows(t.db());
    QCOMPARE(rows[0].status, 0);
    // Compared with the plain number and not the constant, because it is stored in the table: a
    // changed constant would no longer match rows already there.
    QCOMPARE(rows[0].type, 401);
    QCOMPARE(rows[0].description, QStringLiteral("RcoM5_VisitorSet"));
    QVERIFY(rows[0].scheduled.isNull());
    QCOMPARE(rows[1].description, QString());
    QCOMPARE(rows[1].scheduled, kNow.addDays(1));
    QCOMPARE(VisitorWorkToDo(), 1); // tomorrow's is not due
    // An existing row updated, its status back to 0.
    QSqlQuery q(t.db());
    // Sets both rows to a status that is not due, which gives WriteWork something to bring back.
    QVERIFY(q.exec(QStringLiteral("update Work set Status = 2")));
    QCOMPARE(VisitorWorkToDo(), 0);
    // A record with workid updates that row and returns the same id, so first comes back. Status
    // is not in the record, yet it returns to 0, which makes the item due again.
    QCOMPARE(WriteWork(QStringLiteral("workid=%1\tResult=again\t").arg(first), &error), first);
    QCOMPARE(WorkRows(t.db())[0].status, 0);
    QCOMPARE(WorkRows(t.db())[0].result, QStringLiteral("again"));
    QCOMPARE(WorkTypeName(402), QStringLiteral("RcoM5_VisitorDelete"));
    QCOMPARE(NotifyWorkAdded(17), QString()); // no service address: nothing sent
    // An invalid connection: the add must report -1 and a reason.
    InitVisitorWork(QStringLiteral("Zozuror"), QStringLiteral("desk"), QString(), QSqlDatabase());
    QCOMPARE(AddWork(kWorkVisitorSet, kVisit, QString(), QDateTime(), &error), -1);
    QVERIFY(!error.isEmpty());
}

void TestRcoM5Link::readiness()
{
    ZZ_OPEN_VISITOR_SERVICE(service);
    ResetRcoM5State();
    ResetRcoM5Link();
    // After the reset there is no service address, so the gate stops before any login.
    QVERIFY(!VisitorRcoM5Ready());
    QCOMPARE(RcoM5Link().error, QStringLiteral("No RcoM5 plugin"));
    RcoM5State().serviceAddress = service.url;
    // Set by hand because StartLink needs a database, which this test does without.
    RcoM5Link().active = true;
    RcoM5Link().initAttempted = true;
    RcoM5Link().settings = QStringLiteral("URL=m5\tUserID=admin\tPassword=%1\t").arg(EncryptSetting(QStringLiteral("fel")));
    QVERIFY(!VisitorRcoM5Ready());
    QCOMPARE(RcoM5Link().error, QStringLiteral("Wrong user or password"));
    // Nothing but the password changes, so an earlier refusal must not stick.
    RcoM5Link().settings = QStringLiteral("URL=m5\tUserID=admin\tPassword=%1\t").arg(EncryptSetting(QStringLiteral("hemligt")));
    QVERIFY(VisitorRcoM5Ready());
    // The login sent the password in clear over TLS, as the dialog's test does.
    const QJsonArray logins = service.state().value(QStringLiteral("logins")).toArray();
    QCOMPARE(logins.last().toObject().value(QStringLiteral("password")).toString(), QStringLiteral("hemligt"));
    // The version is cached for two whole minutes.
    auto versions = [&] {
        int n = 0;
        for (const QJsonValue& c : service.calls())
            n += c.toObject().value(QStringLiteral("method")).toString() == QLatin1String("Dll_RcoM5_Version");
        return n;
    };
    // The clock still stands at kNow, the moment the version was fetched. At 119 seconds the
    // cached one is used; at 120 it has expired and exactly one new request is made.
    const int before = versions();
    Clock::setFixed(kNow.addSecs(119));
    QVERIFY(VisitorRcoM5Ready());
    QCOMPARE(versions(), before);
    Clock::setFixed(kNow.addSecs(120));
    QVERIFY(VisitorRcoM5Ready());
    QCOMPARE(versions(), before + 1);
    // A dead service never passes the gate.
    Clock::setFixed(kNow.addSecs(1000));
    service.setMode(QStringLiteral("down"));
    QVERIFY(!VisitorRcoM5Ready());
    QCOMPARE(RcoM5Link().error, QStringLiteral("Not loged in"));
    Clock::setFixed(kNow);
    // The id field, 38, is searched under category 45; a field without a category of its own gives
    // -1.
    QCOMPARE(RcoM5CategoryOfField(38), 45);
    QCOMPARE(RcoM5CategoryOfField(11), -1);
    QCOMPARE(RcoM5IdFieldIndex(), 38);
}

void TestRcoM5Link::cardRecords_data()
{
    QTest::addColumn<QString>("visit");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("card");
    // An id alone does not make a card: without number and pin the record is empty.
    QTest::newRow("no number, no pin: no card") << kVisit << "RcoM5_CardID=x\t" << "";
    // Number 0 is a number. The dates are CHECKIN and GILTTOM without their times.
    QTest::newRow("number 0, no pin") << kVisit << "RcoM5_CardNo=0\t"
                                      << "1=Visit:12\t2=0\tStartDate=2024-03-05\tEndDate=2024-03-06\t";
    // A pin is enough for a card. There is no CHECKIN, so GILTFROM gives the start; there is no
    // GILTTOM, so EndDate is left out.
    QTest::newRow("valid-from when not checked in") << "id_visit=3\tGILTFROM=2024-02-01 09:00\t" << "RcoM5_CardPincode=12\t"
                                                    << "1=Visit:3\t3=12\tStartDate=2024-02-01\t";
    // Dates in the access value win over those of the visit: the empty StartDate removes
    // 2024-03-05, and 2024-12-31 replaces 2024-03-06.
    QTest::newRow("empty StartDate in the access: none") << kVisit
                                                         << "RcoM5_CardNo=5\tRcoM5_CardAccess=StartDate=;EndDate=2024-12-31;\t"
                                                         << "1=Visit:12\t2=5\tEndDate=2024-12-31\t";
    // A stored id is used as it is in place of "Visit:3".
    QTest::newRow("own card id") << "id_visit=3\t" << "RcoM5_CardID=K-9\tRcoM5_CardNo=5\t" << "1=K-9\t2=5\t";
}

void TestRcoM5Link::cardRecords()
{
    QFETCH(QString, visit);
    QFETCH(QString, link);
    QFETCH(QString, card);
    // The whole text is compared, so the order of the fields and the closing tab count too.
    QCOMPARE(RcoM5CardRecordOfVisit(visit, link), card);
}

void TestRcoM5Link::recipientSync_data()
{
    // Each row: the users at the service, the service's mode, and what the
    // run gives and leaves; the desk starts with K1 (Ek Bo, IT, 123,
    // bo@x.se) and K2 (Al Cy).
    QTest::addColumn<DbHarness::Engine>("engine");
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("result"); // Users/New/Edit, or "Error"
    QTest::addColumn<QString>("check");  // "id:column=value" read back afterwards
    // Field for field the same as the desk's row: 1 is ENAMN, 2 FNAMN, Department COMDEP, 9
    // TELEFON and 13 Email. Any difference would be counted under Edit.
    const QString k1 = QStringLiteral("38=K1\t1=Ek\t2=Bo\tDepartment=IT\t9=123\t13=bo@x.se\t");
    const QString k2 = QStringLiteral("38=K2\t1=Al\t2=Cy\t");
    for (DbHarness::Engine e : DbHarness::engines()) {
        const QString n = DbHarness::engineName(e) + QLatin1Char('/');
        // Users counts all five. The two whose id starts with the system name, in either case, are
        // visitors and are not taken in as recipients; K1 and K2 are equal, so N1 is the one new.
        QTest::newRow(qPrintable(n + "two visitors, one new, two unchanged"))
            << e << QStringList {QStringLiteral("38=Zozuror:000034\t1=Berg\t"), QStringLiteral("38=zozuror:000035\t1=Lind\t"), k1, k2,
                   QStringLiteral("38=N1\t1=Ny\t2=Eva\t13=eva@x.se\t")}
            << "ok" << "5/1/0" << "N1:Email=eva@x.se";
        // A field that is sent empty is a change and clears the column, giving one edit among two
        // users.
        QTest::newRow(qPrintable(n + "changed: an emptied e-mail"))
            << e << QStringList {QStringLiteral("38=K1\t1=Ek\t2=Bo\tDepartment=IT\t9=123\t13=\t"), k2} << "ok" << "2/0/1"
            << "K1:Email=";
        // The id is made up during the run and also stored at the service, where the test reads it
        // back.
        QTest::newRow(qPrintable(n + "a user without id gets one"))
            << e << QStringList {QStringLiteral("1=Utan\t2=Id\t")} << "ok" << "1/1/0" << "new:ENAMN=Utan";
        QTest::newRow(qPrintable(n + "failed service")) << e << QStringList {QStringLiteral("38=N1\t1=Ny\t")} << "http500" << "Error"
                                                        << "N1:ENAMN=<none>";
        QTest::newRow(qPrintable(n + "error reply to the count")) << e << QStringList {QStringLiteral("38=N1\t1=Ny\t")} << "error" << "Error"
                                                       << "N1:ENAMN=<none>";
    }
}

void TestRcoM5Link::recipientSync()
{
    QFETCH(QStringList, users);
    QFETCH(QString, mode);
    QFETCH(QString, result);
    QFETCH(QString, check);
    ZZ_OPEN_TEST_DB(t);
    // StartLink prepares just the link table; the recipients' table has to be made here.
    QCOMPARE(CreateTables(QStringLiteral("Mottag"), t.db()), QString());
    ZZ_OPEN_VISITOR_SERVICE(service);
    prompter_.setNextAnswer(IDYES);
    StartLink(t.db(), service, false);
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("insert into Mottag (ID_MOTTAG, ENAMN, FNAMN, COMDEP, TELEFON, EXTRA, EXTRA2, Email) "
                                  "values ('K1', 'Ek', 'Bo', 'IT', '123', '', '', 'bo@x.se')")));
    // The columns K2 has no fields for at the service are empty strings here, and that must count
    // as unchanged.
    QVERIFY(q.exec(QStringLiteral("insert into Mottag (ID_MOTTAG, ENAMN, FNAMN, COMDEP, TELEFON, EXTRA, EXTRA2, Email) "
                                  "values ('K2', 'Al', 'Cy', '', '', '', '', '')")));
    for (const QString& user : users)
        service.addUser(user);
    if (mode != QLatin1String("ok")) {
        QVERIFY(VisitorRcoM5Ready()); // logged in before the service fails
        service.setMode(mode);
        // With the version still cached the gate passes and the count itself
        // fails: that must not become "-1 users".
        if (mode == QLatin1String("http500"))
            RcoM5State().versionText.clear();
    }
    // The reply is either an error text or a record with the three counts.
    const QString got = RunRcoM5RecipientSync(false);
    if (result == QLatin1String("Error")) {
        QVERIFY(IsErrorReply(got));
        // The command line run maps the same outcome to an exit code, 1 for an error and 0
        // otherwise. It is a second sync, so the column check below sees the table after both
        // runs.
        QCOMPARE(RunRcoM5SyncCommandLine(), 1);
    } else {
        QCOMPARE(QStringLiteral("%1/%2/%3").arg(GetRecordValue(QStringLiteral("Users"), got), GetRecordValue(QStringLiteral("New"), got),
                     GetRecordValue(QStringLiteral("Edit"), got)),
            result);
        QCOMPARE(RunRcoM5SyncCommandLine(), 0);
    }
    // Takes the check apart: "K1:Email=" gives id K1, column Email and an empty value. The id
    // "new" is replaced by the one generated during the sync, which is 17 characters long.
    QString id = check.section(QLatin1Char(':'), 0, 0);
    if (id == QLatin1String("new")) {
        id = service.users()[0].toObject().value(QStringLiteral("user")).toObject().value(QStringLiteral("38")).toString();
        QCOMPARE(id.size(), 17);
    }
    const QString column = check.section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0);
    const QString value = check.section(QLatin1Char('='), 1);
    // A column name cannot be bound as a parameter, so the statement is put together as text from
    // the test's own rows.
    QVERIFY(q.exec(QStringLiteral("select %1 from Mottag where ID_MOTTAG = '%2'").arg(column, id)));
    QCOMPARE(q.next() ? q.value(0).toString() : QStringLiteral("<none>"), value);
}

QTEST_GUILESS_MAIN(TestRcoM5Link)
#include "test_rcom5link.moc"
