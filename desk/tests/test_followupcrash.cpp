// A desk checking visitors out is killed (SIGKILL) at random moments, over
// and over, on SQLite and on MariaDB, and started again each time; the run
// after the last kill ends the work. Every check-out then has its log row
// and its export line exactly once and its recipient's mail on the test
// SMTP server; a mail is repeated only when a kill interrupted its delivery
// before it was marked done, so there are never more repeats than kills.
#include "dbmodulefixture.h"
#include "upkeepfixture.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/dbsettings.h"
#include "data/followups.h"
#include "data/visitmoves.h"
#include "data/visitrows.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/followupwiring.h"
#include "desk/ui/roadwiring.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "notify/alertengine.h"
#include "notify/alertsettings.h"
#include "notify/mailqueue.h"
#include "notify/smtpclient.h"
#include "reports/eventexport.h"

#include <QApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

#pragma push_macro("ZZ_TEST_DATA")
#undef ZZ_TEST_DATA
// One executable plays two parts: main() runs the desk when ZZ_CRASH_DESK is set, otherwise the
// test, which starts itself again as that desk. The test fills the database, closes its own
// connection, kills one desk after another and lets a last one finish, then reopens the database
// and counts the results. What a killed desk leaves to the next is in the database and in the
// files under the shared temporary root; the settings travel through the environment.
#define ZZ_TEST_DATA ZZ_NOTIFY_TEST_DATA
#include "notify/tests/smtpfixture.h"
#pragma pop_macro("ZZ_TEST_DATA")

using namespace UpkeepTest;

namespace {

// The work must outlast all the kills, or the last check of the test fails. With fewer visits or a
// faster check-out this number may have to grow.
constexpr int kVisits = 1000;
constexpr int kKills = 30;

// Visit 7 becomes "700007". The same text is looked for in the export lines and the mail subjects.
QString visitId(int i) { return QStringLiteral("%1").arg(700000 + i, 6, 10, QLatin1Char('0')); }

// One desk: checks out every visit still checked in, one at a time as the
// road does, while its workers deliver; then waits until nothing is left.
int runDesk()
{
    // The prompter is declared before the scope that holds its address, so it is destroyed after
    // it.
    ScriptedPrompter prompter;
    Prompt::Scope scope(&prompter);
    const QString root = qEnvironmentVariable("ZZ_DESK_ROOT");
    SetAppFolder(root);
    DbSource = qEnvironmentVariable("ZZ_DESK_DSN");
    QString error;
    if (!OpenDatabase(&error)) {
        // Each failure ends with its own exit code and a line on stderr, which the test shows as
        // its message.
        fprintf(stderr, "desk: %s\n", qPrintable(error.isEmpty() ? ReportMainDbErrors() : error));
        return 2;
    }
    // Starts from the current settings, so only the certificate file differs.
    SmtpTransportSettings transport = CurrentSmtpTransportSettings();
    transport.caFile = qEnvironmentVariable("ZZ_DESK_CA");
    SetSmtpTransportSettings(transport);
    MailQueueSettings pauses;
    // Short pauses, so that a delivery that failed is tried again within the waiting loop below.
    pauses.firstRetryMs = 200;
    pauses.maxRetryMs = 1000;
    SetMailQueueSettings(pauses);
    SetSettingsConnection(frmDbLite()->ADOConnection1());
    SetCachedAlertSettings(qEnvironmentVariable("ZZ_DESK_ALERTS"));
    // The visit's number in the subject makes each mail traceable: visit 700007 sends "Ut 700007",
    // which the test counts.
    if (!WriteAlertMessageTexts(QStringLiteral("CheckedOut"), QString::fromLatin1(kAlertEmail), QStringLiteral("Ut {ID}"),
                                QStringLiteral("Besökaren {ID} har gått."))) {
        fprintf(stderr, "desk: the alert's texts could not be written\n");
        return 6;
    }
    LoadEventExportLayouts();
    RoadServices road;
    FollowUpAlertHooks hooks;
    // The hooks are in place before the workers start, and are removed only after Stop(), since
    // they live on this function's stack.
    InstallAlertHooks(&hooks);
    FollowUpWorkers::Start();

    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    for (;;) {
        // Queried anew each round: a checked-out visit no longer has STATUS 2, so the next one
        // comes first. A restarted desk therefore carries on from the database, with no progress
        // of its own to restore.
        Dataset rows;
        if (!rows.open(db, SqlStatement(QStringLiteral("select * from [Besokare] where [STATUS] = '2' order by [ID_Visit]")),
                       QStringLiteral("Besokare"))) {
            fprintf(stderr, "desk: %s\n", qPrintable(rows.lastError()));
            return 3;
        }
        if (rows.isEmpty())
            break;
        VisitEventWrites::Steps steps;
        // Leaves the recipient's mail as the one alert, so the test can expect one mail a visit.
        steps.visitorAlert = false;
        QStringList followUps;
        QString record;
        if (!VisitEventWrites::CheckOut(rows, road, steps, followUps, &record)) {
            fprintf(stderr, "desk: the check-out failed: %s\n", qPrintable(LastVisitError()));
            return 4;
        }
        // A check-out can succeed while one of its follow-ups reports a failure, so the messages
        // are searched as well.
        if (followUps.join(u'\n').contains(QLatin1String("failed"))) {
            fprintf(stderr, "desk: %s\n", qPrintable(followUps.join(u'\n')));
            return 5;
        }
    }
    for (int i = 0; i < 600; ++i) {
        FollowUpWorkers::WaitIdle(1000);
        // Idle workers are not enough, as a mail may be waiting for its next try; the open rows in
        // the database decide.
        if (OpenFollowUpCount(db, FollowUpKind::Mail) == 0 && OpenFollowUpCount(db, FollowUpKind::ExportLine) == 0)
            break;
        QThread::msleep(100);
    }
    FollowUpWorkers::Stop();
    InstallAlertHooks(nullptr);
    CloseDatabase();
    printf("done\n");
    return 0;
}

// A file that cannot be opened gives an empty text, which the counts in the test then reject.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

class TestFollowUpCrash : public QObject {
    Q_OBJECT

private slots:
    void killedDesksLoseAndRepeatNothing_data() { DbHarness::addEngineRows(); }
    void killedDesksLoseAndRepeatNothing()
    {
        QFETCH(DbHarness::Engine, engine);
        const SmtpTest::Server smtp = SmtpTest::sharedServer();
        if (!smtp.ok)
            QSKIP(qPrintable(smtp.error));
        ModuleDatabase t;
        QString why;
        const bool opened = t.open(engine, &why);
        // Asked before the result of open(), so that an engine that is skipped does not count as a
        // failure.
        if (t.skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));

        // The process id and the engine keep this run's mails apart from others on the shared mail
        // server.
        const QString tag = QStringLiteral("%1.%2").arg(QCoreApplication::applicationPid()).arg(int(engine));
        const QString address = QStringLiteral("crash.") + tag + QStringLiteral("@example.se");
        QVERIFY2(t.insert(QStringLiteral("Mottag"), { { "ID_MOTTAG", "000900" }, { "ENAMN", "Ek" }, { "FNAMN", "Nils" },
                                                     { "Email", address }, { "WantsEmail", "1" } },
                          &why),
                 qPrintable(why));
        for (int i = 0; i < kVisits; ++i) {
            // One visit per person: the check-out leaves it where it is.
            QVERIFY2(t.insert(QStringLiteral("Besokare"),
                              row({ { "ID", visitId(i) }, { "ID_PERSON", visitId(i) }, { "ID_MOTTAG", "000900" },
                                    { "ENAMN", "Lund" }, { "STATUS", "2" }, { "CHECKIN", "2026-01-02 08:00" } }),
                              &why),
                     qPrintable(why));
        }
        // Taken while the database is open, for the desks to open the same one. The test then lets
        // go of its connection while they work.
        const QString dsn = DbSource;
        CloseDatabase();

        QTemporaryDir root;
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("sys"))));
        QFile layout(root.filePath(QStringLiteral("sys/besok.eex")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        // The first line holds the file settings, the second the template of an export line: visit
        // 700007, checked out, gives "700007 3".
        layout.write("Version=1.0\tFileDir=" + QFile::encodeName(root.filePath(QStringLiteral("ut"))) +
                     "/\tFileName=besok.txt\t\r\nNamn={ID} {Status}\r\n");
        // Writes the buffered text out before a desk reads the file.
        layout.close();
        SmtpTest::touch(root.filePath(QStringLiteral("MailLog.txt")));
        QString alerts;
        alerts = SetRecordValue(QStringLiteral("SmtpServer"), smtp.host, alerts);
        // This port uses STARTTLS, which is why the desk is also given the server's certificate
        // file.
        alerts = SetRecordValue(QStringLiteral("SmtpPort"), QString::number(smtp.starttlsPort), alerts);
        alerts = SetRecordValue(QStringLiteral("SmtpUserID"), smtp.user, alerts);
        alerts = SetRecordValue(QStringLiteral("SmtpPassword"), smtp.password, alerts);
        alerts = SetRecordValue(QStringLiteral("Recipient.EmailFrom"), QStringLiteral("reception@example.se"), alerts);
        alerts = SetRecordValue(QStringLiteral("Recipient.EmailField"), QStringLiteral("Email"), alerts);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZZ_CRASH_DESK"), QStringLiteral("1"));
        env.insert(QStringLiteral("ZZ_DESK_ROOT"), root.path());
        env.insert(QStringLiteral("ZZ_DESK_DSN"), dsn);
        env.insert(QStringLiteral("ZZ_DESK_CA"), smtp.ca);
        env.insert(QStringLiteral("ZZ_DESK_ALERTS"), alerts);
        // Waiting for the start makes the process id valid for the kill and starts the random
        // delay from a running process.
        const auto startDesk = [&env](QProcess& p) {
            p.setProcessEnvironment(env);
            p.start(QCoreApplication::applicationFilePath(), {});
            return p.waitForStarted(10000);
        };

        // The kills: at random moments of the check-outs and of the deliveries.
        int kills = 0;
        // The fixed seed repeats the same delays in each run, though what they interrupt still
        // depends on the machine's speed.
        QRandomGenerator random(20261219u + uint(engine));
        for (int k = 0; k < kKills; ++k) {
            QProcess p;
            QVERIFY(startDesk(p));
            // Waits 100 to 899 ms. False means the desk is still running and is to be killed; true
            // means it ended by itself, which is accepted only with exit code 0.
            if (p.waitForFinished(int(random.bounded(100, 900)))) {
                QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
                break; // the work ended before this kill
            }
            ::kill(pid_t(p.processId()), SIGKILL);
            // The killed desk must be gone before the next one starts, so that two never work side
            // by side.
            QVERIFY(p.waitForFinished(10000));
            ++kills;
        }
        // The rerun ends the work.
        QProcess last;
        QVERIFY(startDesk(last));
        QVERIFY(last.waitForFinished(180000));
        QVERIFY2(last.exitCode() == 0, last.readAllStandardError().constData());
        qInfo("%d kills", kills);

        QString reopen;
        QVERIFY2(DbModuleTest::openModuleOn(t.harness(), &reopen), qPrintable(reopen));
        // Every visit checked out, with exactly one log row.
        QCOMPARE(t.count(QStringLiteral("Besokare"), QStringLiteral("STATUS = '3'")), qint64(kVisits));
        QCOMPARE(t.rows(QStringLiteral("SELECT COUNT(*) FROM Log WHERE Event = 22")), QStringList { QString::number(kVisits) });
        // The total alone could hide one visit without a row and another with two; together the
        // two checks prove one row each.
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_Visit FROM Log WHERE Event = 22 GROUP BY ID_Visit HAVING COUNT(*) > 1")),
                 QStringList());
        QCOMPARE(t.count(QStringLiteral("FollowUp"), QStringLiteral("Status <> 2")), qint64(0));

        // Every export line exactly once.
        QMap<QString, int> lines;
        for (const QString& line : fileText(root.filePath(QStringLiteral("ut/besok.txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            ++lines[line];
        // The number of different lines reveals a torn or foreign line, and the loop below a
        // missing or doubled one.
        QCOMPARE(lines.size(), kVisits);
        for (int i = 0; i < kVisits; ++i)
            QCOMPARE(lines.value(visitId(i) + QStringLiteral(" 3")), 1);

        // Every mail delivered; repeats only of deliveries a kill interrupted.
        QMap<QString, int> mails;
        for (const QJsonObject& m : SmtpTest::messagesTo(smtp.mail, address))
            ++mails[m.value(QStringLiteral("subject")).toString()];
        int repeats = 0;
        for (int i = 0; i < kVisits; ++i) {
            const int n = mails.value(QStringLiteral("Ut ") + visitId(i));
            QVERIFY2(n >= 1, qPrintable(visitId(i)));
            // A visit with three mails adds two repeats. The check above has already ruled out
            // zero, so nothing is subtracted.
            repeats += n - 1;
        }
        // Every visit has its subject by now, so an equal count means that no other subject
        // arrived.
        QCOMPARE(mails.size(), kVisits);
        qInfo("%d mails repeated after %d kills", repeats, kills);
        QVERIFY(repeats <= kills);
        // The mail log holds final outcomes only, each a success.
        const QStringList logged = fileText(root.filePath(QStringLiteral("MailLog.txt"))).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        QVERIFY2(logged.filter(QStringLiteral("Result: OK")).size() == logged.size(), qPrintable(logged.join(u'\n')));
        // A kill can fall between a delivery and its log line, so a repeated mail may be logged
        // once or twice: with 4 repeats, 1000 to 1004 lines are right.
        QVERIFY(logged.size() >= kVisits && logged.size() <= kVisits + repeats);
        // Comes last, so that a run with too few kills still has its results checked.
        QVERIFY2(kills >= kKills, "the desk ended its work before the kills were done: give it more visits");
        CloseDatabase();
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The desk's part returns before a test object is made, so a child process never starts desks
    // of its own.
    if (qEnvironmentVariableIsSet("ZZ_CRASH_DESK"))
        return runDesk();
    TestFollowUpCrash test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_followupcrash.moc"
