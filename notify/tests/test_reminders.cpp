// The reminder and automatic check-in jobs: their windows and marks, the
// address condition, one check-in alert per recipient and run, and two
// desks on one MariaDB database that together send each reminder once.
#include "notify/alertengine.h"
#include "notify/reminders.h"
#include "notify/smtpclient.h"
#include "alertfixture.h"
#include "smtpfixture.h"

#include "data/notes.h"
#include "data/dbsettings.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"

#include <QtTest>

using namespace DbModuleTest;
using namespace VisitTest;
using namespace AlertTest;

namespace {

// The moment the clock is fixed at before each test; the visit times are counted from it.
const QDateTime kNow(QDate(2024, 5, 10), QTime(9, 0));

// Gives the time as stored in a visit, to the minute: at(20) is "2024-05-10 09:20".
QString at(int minutes) { return kNow.addSecs(60LL * minutes).toString(QStringLiteral("yyyy-MM-dd hh:mm")); }

// One desk of the two-desk test: a process of its own on the shared
// database, running the reminder job a few times; prints what it sent.
int runDesk()
{
    ScriptedPrompter prompter;
    Prompt::Scope scope(&prompter);
    // Each desk has a folder of its own, so the two processes write separate mail logs, which the
    // parent reads when both have ended.
    SetAppFolder(qEnvironmentVariable("ZZ_DESK_ROOT"));
    SmtpTest::touch(AppFolder() + QStringLiteral("MailLog.txt"));
    DbSource = qEnvironmentVariable("ZZ_DESK_DSN");
    QString error;
    // The parent checks the exit code and shows this stderr text when it is not 0.
    if (!OpenDatabase(&error)) {
        fprintf(stderr, "desk: %s\n", qPrintable(error.isEmpty() ? ReportMainDbErrors() : error));
        return 2;
    }
    SetSettingsConnection(frmDbLite()->ADOConnection1());
    SetCachedAlertSettings(qEnvironmentVariable("ZZ_DESK_SETTINGS"));
    SmtpTransportSettings t;
    t.caFile = qEnvironmentVariable("ZZ_DESK_CA");
    SetSmtpTransportSettings(t);
    // The first window is for reminders, in minutes, and the second for automatic check-in; -1
    // turns a job off.
    SetReminderWindows({ 30, -1 });
    int sent = 0;
    // A run that fails returns -1, which must not be subtracted from what the others sent: 7, -1
    // and 0 add up to 7.
    for (int i = 0; i < 3; ++i)
        sent += qMax(0, SendVisitorReminders(true, false));
    // Mail goes out through a queue, so it is shut down with a generous wait before the process
    // ends; the parent looks for the messages on the server right afterwards.
    ShutdownMailQueue(60000);
    // The parent turns the whole of stdout into a number, so nothing else may be printed there.
    printf("%d\n", sent);
    CloseDatabase();
    return 0;
}

} // namespace

class TestReminders : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    QTemporaryDir root_;

    // The address given here is the one that autoCheckIn expects the recipient's alert to go to.
    bool open(const DbHarness::TestDatabase& t)
    {
        return openWithRecipient(t, QStringLiteral("orjan@example.se"), QStringLiteral("0701"));
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetAppFolder(root_.path());
    }
    // QtTest calls this before each test function and each of its data rows, so a clock moved by
    // one row does not reach the next.
    void init() { Clock::setFixed(kNow); }
    // Runs after each row, also when a check has failed and returned early. The default windows
    // turn both jobs off, so a test has to set the ones it needs.
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
        VisitColumnCache.clear();
        ClearAlertSettingsCache();
        SetReminderWindows({});
        Clock::reset();
    }
    void cleanupTestCase() { ShutdownMailQueue(10000); }

    // Inside the window once a day; the ends of the window are outside.
    void reminderOncePerDay_data() { DbHarness::addEngineRows(); }
    void reminderOncePerDay()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        setMessage("NewVisit", kAlertEmail, "Påminnelse", "Välkommen {fnamn}");
        const QSqlDatabase db = t.db();
        // Of the five visits only this one, at 09:20, is due; each of the others breaks one
        // condition.
        const qint64 due = addVisit(db, "000050", "m1", "1", at(20));
        addVisit(db, "000051", "m1", "1", at(30));        // the window's end
        addVisit(db, "000052", "m1", "1", at(0));         // its start
        addVisit(db, "000053", "m1", "1", at(10), QString()); // no address
        addVisit(db, "000054", "m1", "2", at(10));        // checked in already
        RecordingDeliverer out;

        // -1 means that the job is off or has failed, while 0 means that it ran and found nothing
        // due.
        QCOMPARE(SendVisitorReminders(false, false), -1); // off
        SetReminderWindows({ 30, -1 });
        // With false as its first argument the job only counts. It leaves no mark, so the sending
        // run after it still finds the same visit.
        QCOMPARE(SendVisitorReminders(false, false), 1);
        QCOMPARE(SendVisitorReminders(true, false), 1);
        QCOMPARE(recipientsOf(out.take()), QStringList { "asa@example.se" });
        // The sending run puts a dated mark in the visit's notes. Both runs that follow on the
        // same day find nothing due.
        QVERIFY(ReadVisitNotes(int(due)).startsWith(QLatin1String("Alert visitor: 2024-05-10 09:00:00")));
        QCOMPARE(SendVisitorReminders(false, false), 0);
        QCOMPARE(SendVisitorReminders(true, false), 0);
        QVERIFY(out.take().isEmpty());

        // The next day, still booked and inside the window: due again.
        QVERIFY(run(db, QStringLiteral("UPDATE Besokare SET GILTFROM = ? WHERE ID_Visit = ?"),
                    { kNow.addDays(1).addSecs(600).toString(QStringLiteral("yyyy-MM-dd hh:mm")), due }));
        // The visit now starts at 09:10 on the 11th and the clock stands at 09:00 that day, ten
        // minutes ahead and within the window. The mark from the 10th no longer holds it back.
        Clock::setFixed(kNow.addDays(1));
        QCOMPARE(SendVisitorReminders(true, false), 1);
        QCOMPARE(out.take().size(), 1);
    }

    // Only the SMS reminder on: a visit with an e-mail address alone is not
    // due; a number field that is not a column fails the run.
    void smsOnlyNeedsANumber_data() { DbHarness::addEngineRows(); }
    void smsOnlyNeedsANumber()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        setMessage("NewVisit", kAlertSms, "Reception", "Välkommen");
        SetReminderWindows({ 30, -1 });
        // This visit has the fixture's e-mail address but no number, and the next one a number but
        // no address. Only the second can be reached by SMS.
        addVisit(t.db(), "000055", "m1", "1", at(10));
        addVisit(t.db(), "000056", "m1", "1", at(10), QString(), QStringLiteral("070-11 22 33"));
        QCOMPARE(SendVisitorReminders(false, false), 1);
        RecordingDeliverer out;
        QCOMPARE(SendVisitorReminders(true, false), 1);
        // The number loses its dash and blanks and becomes the local part of an address at the SMS
        // gateway.
        QCOMPARE(recipientsOf(out.take()), QStringList { "070112233@sms.example.se" });
        // Mobil is not a column of the visits, so the run answers -1 and not 0, which would look
        // like a quiet day.
        SetCachedAlertSettings(SetRecordValue(QStringLiteral("Zozuror.SMSNumberField"), QStringLiteral("Mobil"), baseSettings()));
        QCOMPARE(SendVisitorReminders(false, false), -1);
    }

    // Two visits of one recipient: one check-in alert to the recipient, one
    // to each visitor, the rows checked in with their log rows.
    void autoCheckIn_data() { DbHarness::addEngineRows(); }
    void autoCheckIn()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        setMessage("CheckedIn", kAlertEmail, "Incheckad", "{fnamn} är här");
        setMessage("VisitorCheckedIn", kAlertEmail, "Välkommen", "Välkommen {fnamn}");
        const QSqlDatabase db = t.db();
        const qint64 a = addVisit(db, "000060", "m1", "1", at(5), QStringLiteral("a@example.se"));
        const qint64 b = addVisit(db, "000061", "m1", "1", at(10), QStringLiteral("b@example.se"));
        // Forty minutes ahead, outside the window of 15, so this visit must stay booked with
        // status 1.
        const qint64 later = addVisit(db, "000062", "m1", "1", at(40));
        RecordingDeliverer out;
        QCOMPARE(AutoCheckInBooked(false), -1);
        SetReminderWindows({ -1, 15 });
        // Counting changes no row, so the real run after it also finds two.
        QCOMPARE(AutoCheckInBooked(false), 2);
        QCOMPARE(AutoCheckInBooked(true), 2);
        // Three mails for two visits: one to each visitor, and a single one to the recipient they
        // share.
        QCOMPARE(recipientsOf(out.take()), (QStringList { "a@example.se", "b@example.se", "orjan@example.se" }));
        QCOMPARE(columnOf(db, QStringLiteral("Besokare"), a, QStringLiteral("STATUS")), QStringLiteral("2"));
        QCOMPARE(columnOf(db, QStringLiteral("Besokare"), b, QStringLiteral("STATUS")), QStringLiteral("2"));
        QCOMPARE(columnOf(db, QStringLiteral("Besokare"), later, QStringLiteral("STATUS")), QStringLiteral("1"));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Log WHERE ID_Visit IN (?, ?)"), { a, b }), 2);
        // Both visits now have status 2 and are no longer booked, so a second run has nothing to
        // do.
        QCOMPARE(AutoCheckInBooked(true), 0);
    }

    // Two desks, each a process of its own, run the reminders at the same
    // moment on one database: every visit gets its reminder exactly once.
    void twoDesksSendEachReminderOnce()
    {
        const SmtpTest::Server server = SmtpTest::sharedServer();
        if (!server.ok)
            QSKIP(qPrintable(server.error));
        DbHarness::TestDatabase t(DbHarness::Engine::MariaDb);
        if (t.skipped())
            QSKIP(qPrintable(t.error()));
        QVERIFY2(t.isOpen(), qPrintable(t.error()));
        // init() fixed the clock in this process only. The desks run on real time, so the visits
        // must be placed by real time too.
        Clock::reset();
        QVERIFY(open(t));
        setMessage("NewVisit", kAlertEmail, "Påminnelse {ID}", "Välkommen {fnamn}");
        const QDateTime now = QDateTime::currentDateTime();
        // The process id makes the addresses unique to this run, so messages that the shared
        // server holds for others are not counted.
        const QString tag = QString::number(QCoreApplication::applicationPid());
        const int visits = 12;
        // Twelve visits, 000700 to 000711, ten minutes ahead: inside the desks' window of 30, with
        // room for a slow start on either side.
        for (int i = 0; i < visits; ++i)
            addVisit(t.db(), QStringLiteral("%1").arg(700 + i, 6, 10, QLatin1Char('0')), "m1", "1",
                     now.addSecs(600).toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                     QStringLiteral("desk%1.%2@example.se").arg(tag).arg(i));
        // Copied before closing, as the desks open the same database by this source. The checks at
        // the end use the fixture's own connection, t.db().
        const QString dsn = DbSource;
        CloseDatabase();

        QString settings = baseSettings();
        settings = SetRecordValue(QStringLiteral("SmtpServer"), server.host, settings);
        settings = SetRecordValue(QStringLiteral("SmtpPort"), QString::number(server.starttlsPort), settings);
        settings = SetRecordValue(QStringLiteral("SmtpUserID"), server.user, settings);
        settings = SetRecordValue(QStringLiteral("SmtpPassword"), server.password, settings);
        settings = SetRecordValue(QStringLiteral("Zozuror.EmailFrom"), QStringLiteral("reception@example.se"), settings);
        QList<std::shared_ptr<QProcess>> desks;
        // The folders must live until their logs have been read. Neither QTemporaryDir nor
        // QProcess can be copied, so the lists hold shared pointers.
        QList<std::shared_ptr<QTemporaryDir>> roots;
        for (int d = 0; d < 2; ++d) {
            roots << std::make_shared<QTemporaryDir>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // main() looks for this variable and then runs a desk instead of the tests.
            env.insert(QStringLiteral("ZZ_REMINDER_DESK"), QStringLiteral("1"));
            env.insert(QStringLiteral("ZZ_DESK_ROOT"), roots.last()->path());
            env.insert(QStringLiteral("ZZ_DESK_DSN"), dsn);
            env.insert(QStringLiteral("ZZ_DESK_SETTINGS"), settings);
            env.insert(QStringLiteral("ZZ_DESK_CA"), server.ca);
            auto p = std::make_shared<QProcess>();
            p->setProcessEnvironment(env);
            desks << p;
        }
        // Both are started before either is waited for. Waiting inside this loop would run the
        // desks one after the other, and they would never compete for a visit.
        for (auto& p : desks)
            p->start(QCoreApplication::applicationFilePath(), {});
        int total = 0;
        for (auto& p : desks) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            total += p->readAllStandardOutput().trimmed().toInt();
        }
        // The desks may share the visits in any way, such as 7 and 5, but the sum must be 12; a
        // visit sent by both would raise it.
        QCOMPARE(total, visits);
        const QString logs = SmtpTest::fileText(roots.at(0)->filePath(QStringLiteral("MailLog.txt")))
            + SmtpTest::fileText(roots.at(1)->filePath(QStringLiteral("MailLog.txt")));
        QVERIFY2(!logs.contains(QLatin1String("Failed")), qPrintable(logs));
        // The sum alone could hide one visit reminded twice and another missed, so each address is
        // checked for exactly one message.
        for (int i = 0; i < visits; ++i)
            QCOMPARE(SmtpTest::messagesTo(server.mail, QStringLiteral("desk%1.%2@example.se").arg(tag).arg(i)).size(), 1);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Ant WHERE Ant LIKE '%Alert visitor:%'")), visits);
    }

private:
    // Gives one entry per message without merging equal addresses, so a doubled mail shows up in
    // the comparison.
    static QStringList recipientsOf(const QList<Sent>& sent)
    {
        QStringList out;
        for (const Sent& s : sent)
            out << s.to();
        return out;
    }
};

// Written out instead of using a QTEST macro because the same executable also serves as a desk.
// The application object is created first, as both ways need it, and the variable is checked
// before QtTest gets control.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("ZZ_REMINDER_DESK"))
        return runDesk();
    TestReminders test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_reminders.moc"
