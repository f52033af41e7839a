// The alert engine over a visit row: who receives what on each channel, the
// rules that keep a message back, the visitor's note mark, area requests to
// the responsibles, and every visit event delivered to the real SMTP server
// with the visitor's photo.
#include "notify/alertengine.h"
#include "notify/smtpclient.h"
#include "alertfixture.h"
#include "smtpfixture.h"

#include "access/areas.h"
#include "data/notes.h"
#include "data/upkeep.h"
#include "data/dbsettings.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"

#include <QtTest>

using namespace DbModuleTest;
using namespace VisitTest;
using namespace AlertTest;

namespace {

// Answers the engine's questions to the desk with fixed data, so that the tests control
// suppression and merge fields without a running desk.
class FakeDesk : public AlertHooks {
public:
    bool suppressed = false;
    QString visitMergeFields(const Dataset& visit) override
    {
        // Each merge field is a line of name, TAB and value, ended by CRLF. {Besökare} in a
        // message is filled from the second line, and the first supplies the sender address of
        // visitor alerts.
        return QStringLiteral("Mottagare Epost\torjan@example.se\r\nBesökare\t%1 %2\r\n")
            .arg(visit.text(QStringLiteral("FNAMN")), visit.text(QStringLiteral("ENAMN")));
    }
    bool alertsSuppressed() override { return suppressed; }
    QString areaRefusalReason(const Dataset&) override { return QStringLiteral("Ingen plats"); }
};

// Keeps the order of the recorded list, and the tests compare that order too. Expected addresses
// are written in ascending order: bo stands before orjan although the register holds orjan first.
QStringList recipientsOf(const QList<Sent>& sent)
{
    QStringList out;
    for (const Sent& s : sent)
        out << s.to();
    return out;
}

} // namespace

// Most tests follow one path: open the database, store the message texts, open a visit row, put a
// RecordingDeliverer in place and call SendAlert. The server test leaves the deliverer out, so its
// mail goes through the real queue. Clock and hooks are set once for all tests, while database and
// caches are dropped after each data row.
class TestAlertEngine : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    FakeDesk desk_;
    QTemporaryDir root_;

    // Gives m1 two addresses and a number with a hyphen and spaces, so that splitting and clean-up
    // both have something to work on.
    bool open(const DbHarness::TestDatabase& t)
    {
        return openWithRecipient(t, QStringLiteral("orjan@example.se;bo@example.se"), QStringLiteral("070-123 45 67"));
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        // The engine is handed the address of a member and does not own it. The hooks are
        // therefore taken out again in cleanupTestCase, while desk_ still exists.
        InstallAlertHooks(&desk_);
        SetAppFolder(root_.path());
        // The note mark carries the current time, so a fixed clock is what lets the test compare
        // it as the exact text 2024-05-10 09:00:00.
        Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    }
    void cleanupTestCase()
    {
        InstallAlertHooks(nullptr);
        ShutdownMailQueue(10000);
    }
    // Qt calls this after each data row, also when the row failed. The next row may run on another
    // engine, and a cached connection, column list or settings record from this one would then be
    // wrong.
    void cleanup()
    {
        desk_.suppressed = false;
        CloseDatabase();
        DbSource.clear();
        VisitColumnCache.clear();
        ClearAlertSettingsCache();
    }

    // One message per recipient address, the number cleaned up and sent to
    // the gateway, the texts filled from the visit.
    void recipientGetsEmailAndSms_data() { DbHarness::addEngineRows(); }
    void recipientGetsEmailAndSms()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        setMessage("CheckedIn", kAlertEmail, "Besök: {fnamn} {enamn}", "{Besökare} från {foretag} har kommit.");
        setMessage("CheckedIn", kAlertSms, "Reception", "{fnamn} är här");
        Dataset visit;
        QVERIFY(openVisit(visit, t.db(), addVisit(t.db(), "000042", "m1")));
        // Must exist before SendAlert is called, so that the messages are caught here and not
        // sent. take() then hands over what was caught.
        RecordingDeliverer out;

        // The 1 is a sign that the channel succeeded and not a count: two e-mails went out and the
        // result still says Email=1.
        QCOMPARE(SendAlert(AlertCheckedIn, visit), QStringLiteral("Email=1\tSms=1\t"));
        const QList<Sent> sent = out.take();
        // The stored 070-123 45 67 loses its hyphen and spaces and becomes the local part of a
        // gateway address, so the SMS travels as an e-mail. The two addresses split at the
        // semicolon get a message each.
        QCOMPARE(recipientsOf(sent), (QStringList { "0701234567@sms.example.se", "bo@example.se", "orjan@example.se" }));
        QCOMPARE(sent.at(1).subject, QStringLiteral("Besök: Åsa Öberg"));
        QCOMPARE(sent.at(1).body, QStringLiteral("Åsa Öberg från Ångström AB har kommit."));
        QCOMPARE(sent.at(1).from(), QStringLiteral("reception@example.se"));
        QCOMPARE(sent.at(0).from(), QStringLiteral("sms@example.se"));
        QCOMPARE(sent.at(0).body, QStringLiteral("Åsa är här"));
        // The server settings travel in the message's own parameter record, so delivery can be
        // done from the message alone.
        QCOMPARE(GetRecordValue(QStringLiteral("Host"), sent.at(0).params), QStringLiteral("smtp.example.se"));
    }

    // What keeps a message back.
    void heldBack_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("wantsEmail");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("emailDisabled");
        QTest::addColumn<bool>("suppressed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("to");
        // The engine name goes in front of each row name, which keeps the names unique when the
        // same six cases are repeated for the next engine.
        for (auto e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + "/";
            // The recipient has a usable number and an SMS text is stored, yet nothing is sent. At
            // check-in, declining mail holds back the SMS as well.
            QTest::newRow(qPrintable(n + "check-in, recipient wants no mail"))
                << e << int(AlertCheckedIn) << "0" << "0701" << false << false << "" << QStringList();
            QTest::newRow(qPrintable(n + "check-out ignores wantsemail"))
                << e << int(AlertCheckedOut) << "0" << "0701" << false << false << "Email=1\tSms=1\t"
                << QStringList { "0701@sms.example.se", "orjan@example.se" };
            // A channel that is switched off is missing from the result altogether. Compare the
            // next row, where the SMS was tried and is reported as Sms=0.
            QTest::newRow(qPrintable(n + "e-mail switched off"))
                << e << int(AlertCheckedOut) << "1" << "0701" << true << false << "Sms=1\t"
                << QStringList { "0701@sms.example.se" };
            // The fourth character of the number is the letter O. The number is refused as a whole
            // and not stripped down to its digits, and the e-mail still goes out.
            QTest::newRow(qPrintable(n + "number with letters"))
                << e << int(AlertCheckedOut) << "1" << "07O1 23" << false << false << "Email=1\tSms=0\t"
                << QStringList { "orjan@example.se" };
            QTest::newRow(qPrintable(n + "alerts suppressed"))
                << e << int(AlertCheckedOut) << "1" << "0701" << false << true << "" << QStringList();
            QTest::newRow(qPrintable(n + "unknown kind")) << e << 7 << "1" << "0701" << false << false << "" << QStringList();
        }
    }
    void heldBack()
    {
        QFETCH(int, kind);
        QFETCH(QString, wantsEmail);
        QFETCH(QString, phone);
        QFETCH(bool, emailDisabled);
        QFETCH(bool, suppressed);
        ZZ_OPEN_TEST_DB(t);
        QString why;
        // Opens the module directly and not through open(), because each row needs its own phone
        // number and its own answer on whether the recipient wants mail.
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        SetCachedAlertSettings(baseSettings());
        QVERIFY(addRecipient(t.db(), QStringLiteral("m2"), QStringLiteral("orjan@example.se"), phone, wantsEmail));
        // Both events get texts on both channels. An empty result therefore comes from the rule
        // the row is about and not from a missing message.
        for (const char* event : { "CheckedIn", "CheckedOut" }) {
            setMessage(event, kAlertEmail, "Ämne", "Text");
            setMessage(event, kAlertSms, "Från", "Text");
            SetAlertMessageDisabled(event, kAlertEmail, emailDisabled);
        }
        desk_.suppressed = suppressed;
        Dataset visit;
        QVERIFY(openVisit(visit, t.db(), addVisit(t.db(), "000043", "m2")));
        RecordingDeliverer out;
        // SendAlert has to run before take(), so the two comparisons cannot change places. QTEST
        // compares each value with the data column named last.
        QTEST(SendAlert(kind, visit), "result");
        QTEST(recipientsOf(out.take()), "to");
    }

    // A visitor alert goes to the visit's own field, from the sender the
    // merge record gives, and leaves its mark in the visit's note.
    void visitorAlertLeavesMark_data() { DbHarness::addEngineRows(); }
    void visitorAlertLeavesMark()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        // Only the e-mail text is stored for this event, so the result has no Sms part.
        setMessage("NewVisit", kAlertEmail, "Välkommen {fnamn}", "Du är bokad {giltfrom}.");
        Dataset visit;
        const qint64 id = addVisit(t.db(), "000044", "m1", "1", "2024-05-10 09:20");
        QVERIFY(openVisit(visit, t.db(), id));
        RecordingDeliverer out;
        QCOMPARE(SendAlert(AlertNewVisit, visit), QStringLiteral("Email=1\t"));
        const QList<Sent> sent = out.take();
        QCOMPARE(recipientsOf(sent), QStringList { "asa@example.se" });
        // The sender is the recipient's address from the merge record of FakeDesk, not the
        // reception address that the recipient's own alerts use.
        QCOMPARE(sent.first().from(), QStringLiteral("orjan@example.se"));
        QCOMPARE(sent.first().body, QStringLiteral("Du är bokad 2024-05-10 09:20."));
        // The time is the fixed clock's 09:00:00 and not the booked 09:20. The space after Email
        // belongs to the stored mark, so the comparison must keep it.
        QCOMPARE(ReadVisitNotes(int(id)), QStringLiteral("Alert visitor: 2024-05-10 09:00:00 Email "));
    }

    // Responsibles get the request; one whose relation says no requests gets
    // only the SMS; of several addresses in one responsible's row only the
    // first survives the row's ";" separators.
    void areaRequestToResponsibles_data() { DbHarness::addEngineRows(); }
    void areaRequestToResponsibles()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        // The area tables are created here and must be there before the inserts below.
        QVERIFY(CreateAreaSchema());
        const QSqlDatabase db = t.db();
        QVERIFY(run(db, QStringLiteral("INSERT INTO Area (AreaName) VALUES ('Labb')")));
        // Reads back the new key with plain SQL that works on each engine. The row was inserted
        // just above in this test's own database, so the highest id is the one wanted.
        const int area = value(db, QStringLiteral("SELECT MAX(AreaID) FROM Area")).toInt();
        QVERIFY(addRecipient(db, QStringLiteral("r1"), QStringLiteral("r1@example.se;r1b@example.se"), QStringLiteral("0731")));
        QVERIFY(addRecipient(db, QStringLiteral("r2"), QStringLiteral("r2@example.se"), QStringLiteral("0732")));
        // Both responsibles belong to the same area. r1 has no properties, while r2 carries
        // NoApproveRequest=1, and that one entry is the reason r2's address is absent from the
        // expected list.
        QVERIFY(run(db, QStringLiteral("INSERT INTO AreaRelation (AreaID, AreaMotID, AreaRelationProperties) VALUES (?, 'r1', ''), (?, 'r2', 'NoApproveRequest=1;')"),
                    { area, area }));
        setMessage("AreaRequest", kAlertSms, "Reception", "Godkänn {fnamn}");
        const qint64 id = addVisit(db, "000045", "m1", "6");
        // The area must be stored before openVisit reads the row, because the engine finds the
        // responsibles through the AreaID of the visit it is given.
        QVERIFY(run(db, QStringLiteral("UPDATE Besokare SET AreaID = ? WHERE ID_Visit = ?"), { area, id }));
        Dataset visit;
        QVERIFY(openVisit(visit, db, id));
        RecordingDeliverer out;
        // The e-mail message has no stored body, so only SMS opens the
        // alert; the e-mail then goes out with the built-in texts.
        QCOMPARE(SendAlert(AlertAreaRequest, visit), QStringLiteral("Sms=1\t"));
        const QList<Sent> sent = out.take();
        // Three messages go out: an SMS to each responsible and one e-mail to r1. The second
        // address, r1b, gets nothing.
        QCOMPARE(recipientsOf(sent), (QStringList { "0731@sms.example.se", "0732@sms.example.se", "r1@example.se" }));
        QCOMPARE(sent.at(2).subject, QStringLiteral("Du har besök som behöver godkännas."));
        QCOMPARE(sent.at(2).body, QStringLiteral("Besökare från Ångström AB behöver godkännas."));
    }

    // Each visit event reaches the real server with its recipient, subject,
    // body and, for the recipient's alerts, the visitor's photo.
    void eventsReachTheServer_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("photo");
        // The rows vary the event and not the database, so one engine is enough for the way
        // through the mail server.
        const auto e = DbHarness::Engine::Sqlite;
        QTest::newRow("registered") << e << int(AlertRecipientNewVisit) << "RecipientNewVisit" << "orjan@example.se" << true;
        QTest::newRow("checked in") << e << int(AlertCheckedIn) << "CheckedIn" << "orjan@example.se" << true;
        QTest::newRow("checked out") << e << int(AlertCheckedOut) << "CheckedOut" << "orjan@example.se" << true;
        // The visitor's own alert goes to the visit's address and must come without the photo. The
        // three rows above go to the recipient and must have it.
        QTest::newRow("visitor checked in") << e << int(AlertVisitorCheckedIn) << "VisitorCheckedIn" << "asa@example.se" << false;
    }
    void eventsReachTheServer()
    {
        QFETCH(int, kind);
        QFETCH(QString, event);
        QFETCH(bool, photo);
        const SmtpTest::Server server = SmtpTest::sharedServer();
        if (!server.ok)
            QSKIP(qPrintable(server.error));
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        // Addresses of this run only, so that the shared server's folder can be read.
        const QString tag = QStringLiteral("%1.%2").arg(QCoreApplication::applicationPid()).arg(kind);
        QFETCH(QString, to);
        const QString address = to.section(QLatin1Char('@'), 0, 0) + QLatin1Char('.') + tag + QLatin1Char('@') + to.section(QLatin1Char('@'), 1);
        // The recipient gets this address here, and the visit below is created with the same one.
        // Either kind of event can then be read back from the server by a single address.
        QVERIFY(run(t.db(), QStringLiteral("UPDATE Mottag SET Email = ? WHERE ID_MOTTAG = 'm1'"), { address }));
        QString settings = baseSettings();
        settings = SetRecordValue(QStringLiteral("SmtpServer"), server.host, settings);
        settings = SetRecordValue(QStringLiteral("SmtpPort"), QString::number(server.starttlsPort), settings);
        settings = SetRecordValue(QStringLiteral("SmtpUserID"), server.user, settings);
        settings = SetRecordValue(QStringLiteral("SmtpPassword"), server.password, settings);
        // Replaces the settings that open() put in the cache, so this must come after open() and
        // before SendAlert.
        SetCachedAlertSettings(settings);
        SmtpTransportSettings transport;
        transport.caFile = server.ca;
        SetSmtpTransportSettings(transport);
        setMessage(event, kAlertEmail, "{fnamn} {enamn} – " + event, "Besökare: {fnamn} {enamn}, {foretag}.\r\nVälkommen!");

        SetVisitImageFolder(root_.path());
        // The photo is found by the visit's id: 000046.jpg belongs to the visit added below as
        // 000046. Changing one of them means changing the other.
        QFile picture(root_.filePath(QStringLiteral("000046.jpg")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(QByteArray("\xFF\xD8\xFF\xE0 photo of the visitor"));
        // Closing writes the buffered bytes to disk, so the file is complete when the engine
        // attaches it.
        picture.close();
        const qint64 id = addVisit(t.db(), "000046", "m1", "2", QString(), address);
        Dataset visit;
        QVERIFY(openVisit(visit, t.db(), id));
        QVERIFY(SendAlert(kind, visit).contains(QLatin1String("Email=1")));
        // SendAlert reports success when the mail has been handed over for sending. The server's
        // folder is read only after the queue has emptied.
        QVERIFY(WaitForMailQueue(30000));

        const QList<QJsonObject> got = SmtpTest::messagesTo(server.mail, address);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().value("subject").toString(), QStringLiteral("Åsa Öberg – ") + event);
        // Line ends are made uniform and outer white space is cut, since mail transport uses CRLF
        // and may add a line end after the body.
        QCOMPARE(got.first().value("body").toString().replace("\r\n", "\n").trimmed(), QStringLiteral("Besökare: Åsa Öberg, Ångström AB.\nVälkommen!"));
        const QJsonArray attachments = got.first().value("attachments").toArray();
        QCOMPARE(attachments.size(), photo ? 1 : 0);
        if (photo)
            QCOMPARE(attachments.first().toObject().value("name").toString(), QStringLiteral("000046.jpg"));
    }
};

QTEST_GUILESS_MAIN(TestAlertEngine)
#include "test_alertengine.moc"
