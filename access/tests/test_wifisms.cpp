// The credentials by SMS: the provider address from the visit's number, the
// templates, the "demo" server, the send through the mail service to the test
// SMTP server (also from the background creation), the mail server record
// restored, and the logs free of the passwords.
#include "access/wifi.h"
#include "access/wifisms.h"
#include "notify/sendmail.h"
#include "notify/smtpclient.h"
#include "smtpfixture.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the Python script over the server's mail folder and keeps the messages whose recipient list
// holds the address, in any letter case. If the script fails or prints no JSON array the result is
// empty, which the callers' count of 1 reports as a failure.
QList<QJsonObject> mailTo(const QString& folder, const QString& rcpt)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(ZZ_NOTIFY_TEST_DATA "/readmail.py"), folder });
    // Blocks the test for at most a minute; output read before the process has finished could be
    // cut off and would not parse.
    p.waitForFinished(60000);
    QList<QJsonObject> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        for (const QJsonValue& r : v.toObject().value(QStringLiteral("rcpt")).toArray())
            if (r.toString().compare(rcpt, Qt::CaseInsensitive) == 0)
                out << v.toObject();
    return out;
}

// Takes the place of a real controller: each account is accepted at once and no network is used,
// so a failure in these tests comes from the message path.
class Controller : public WifiController {
public:
    bool createUser(const QString&, QString& account, bool, QString*) override
    {
        // The account is both input and output. The end of validity set here is how a controller
        // tells the caller what it granted.
        account = SetRecordValue(QStringLiteral("ValidTo"), QStringLiteral("2026-12-18 23:59"), account);
        return true;
    }
};

} // namespace

class TestWifiSms : public QObject {
    Q_OBJECT

    SmtpTest::Server server_;
    QTemporaryDir dir_;
    // Records what would have been shown to the user, which is how address() reads the message in
    // demo mode.
    ScriptedPrompter prompter_;
    // Gives each delivered message its own provider domain, such as sms1.example.se and then
    // bg2.example.se. The mail folder is shared between the tests, and the count of exactly one
    // mail depends on an address that no other test uses.
    int serial_ = 0;

    // The caller chooses the server: DEMO shows the message in a prompt, while the fixture's host
    // sends it. Both ways share the templates and the login below.
    QString settings(const QString& server, const QString& provider) const
    {
        QString s;
        s = SetRecordValue(QStringLiteral("System"), QStringLiteral("Nomadix"), s);
        s = SetRecordValue(QStringLiteral("AlertMethod"), QStringLiteral("SMS"), s);
        s = SetRecordValue(QStringLiteral("SSID"), QStringLiteral("Gäst"), s);
        s = SetRecordValue(QStringLiteral("SSIDPassword"), QStringLiteral("NatNyckel-77"), s);
        s = SetRecordValue(QStringLiteral("sms.smtp.server"), server, s);
        s = SetRecordValue(QStringLiteral("sms.smtp.port"), QString::number(server_.starttlsPort), s);
        s = SetRecordValue(QStringLiteral("sms.smtp.userid"), server_.user, s);
        s = SetRecordValue(QStringLiteral("sms.smtp.password"), server_.password, s);
        s = SetRecordValue(QStringLiteral("sms.smtp.provider"), provider, s);
        s = SetRecordValue(QStringLiteral("sms.smtp.sender"), QStringLiteral("desk@example.se"), s);
        // Names the visit field that holds the number; it must match the field visit() fills in.
        s = SetRecordValue(QStringLiteral("sms.numberfield"), QStringLiteral("MOBIL"), s);
        s = SetRecordValue(QStringLiteral("sms.subject"), QStringLiteral("Wi-Fi {FNAMN}"), s);
        return SetRecordValue(QStringLiteral("sms.body"),
            QStringLiteral("Nät: {WlanSSID} / {WlanSSIDPassword}\u00FFAnvändare: {WlanUser}\u00FFLösen: {WlanPassword}"), s);
    }
    // The id matters beyond the number: fromBackgroundCreation expects the user name guest57 from
    // a visit with id 57.
    QString visit(const QString& number) const
    {
        QString v;
        v = SetRecordValue(QStringLiteral("id"), QStringLiteral("57"), v);
        v = SetRecordValue(QStringLiteral("FNAMN"), QStringLiteral("Åsa"), v);
        return SetRecordValue(QStringLiteral("MOBIL"), number, v);
    }
    QString logText() const { return SmtpTest::fileText(dir_.filePath(QStringLiteral("log.txt"))); }

private slots:
    // The order counts: the application folder, the transport, the prompter, the mail hooks and
    // the controller are all in place before a test sends anything. Without the SMTP server the
    // skip here covers the whole class.
    void initTestCase()
    {
        server_ = SmtpTest::sharedServer();
        if (!server_.ok)
            QSKIP(qPrintable(server_.error));
        SetAppFolder(dir_.path());
        SmtpTest::touch(dir_.filePath(QStringLiteral("log.txt")));
        SmtpTransportSettings t;
        // The fixture brings its own certificate authority, so its file is handed to the transport
        // before any TLS connection is made.
        t.caFile = server_.ca;
        t.connectTimeoutMs = 5000;
        SetSmtpTransportSettings(t);
        Prompt::install(&prompter_);
        // Three functions tie the Wi-Fi code to the mail service: one reads the mail server
        // record, one replaces it and one sends. Having both the first and the second is what lets
        // a send use the SMS server for a moment and then put the user's own record back.
        InstallWifiMailHooks({ [] { return MailSmtpParams(); }, [](const QString& p) { SetMailSmtpParams(p); },
            [](const QString& from, const QString& to, const QString& body, const QString& subject) {
                return SendMailMessage(from, to, QStringLiteral("-1"), 0, body, subject, QStringLiteral("-1"));
            } });
        // The kind must agree with the System value in settings(), as that is the controller the
        // background creation is to use.
        InstallWifiController(WifiNomadix, std::make_shared<Controller>());
    }
    // The prompter is a member of this object and is installed by address, so it is taken out
    // before the object is destroyed.
    void cleanupTestCase() { Prompt::install(nullptr); }
    // Empties the recorded questions, since address() expects exactly one or none for each row.
    void init() { prompter_.clear(); }

    // An empty address column means that the number is to be refused.
    void address_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("address");
        // The dash and the blanks are dropped, so 070-123 45 67 becomes 0701234567 before the
        // provider is added.
        QTest::newRow("dashes and blanks") << "070-123 45 67" << "sms.example.se" << "0701234567@sms.example.se";
        // A provider that already begins with @ must not give a double @.
        QTest::newRow("provider with @") << "0701234567" << "@sms.example.se" << "0701234567@sms.example.se";
        // A leading plus is kept although it is no digit, while the blanks after it go.
        QTest::newRow("leading plus") << "+46 70 1234567" << "sms.example.se" << "+46701234567@sms.example.se";
        // Letters are not stripped like dashes: they make the whole number invalid. The next row
        // expects the same refusal for a missing number.
        QTest::newRow("letters") << "070-ABC" << "sms.example.se" << "";
        QTest::newRow("missing") << "" << "sms.example.se" << "";
    }
    void address()
    {
        QFETCH(QString, number);
        QFETCH(QString, provider);
        QFETCH(QString, address);
        SetWifiSettings(settings(QStringLiteral("DEMO"), provider));
        const bool ok = WifiSendSMS(visit(number));
        QCOMPARE(ok, !address.isEmpty());
        if (ok) {
            QCOMPARE(prompter_.asked().size(), 1);
            // The text is checked up to the line break, so an address with anything left over at
            // its end fails.
            QVERIFY(prompter_.asked()[0].text.contains(QStringLiteral("To: ") + address + QStringLiteral("\r\n")));
        } else {
            QCOMPARE(WifiLastError(), QStringLiteral("Number not numeric."));
            // A refused number must stop the send before the message is shown.
            QVERIFY(prompter_.asked().isEmpty());
        }
    }

    void deliveredAndRestored()
    {
        SetWifiSettings(settings(server_.host, QStringLiteral("sms%1.example.se").arg(++serial_)));
        // Stands for the mail server the user had before. It differs from the SMS server, so the
        // comparison after the send shows whether the record was put back.
        const QString keep = QStringLiteral("Host=keep.example.se\tPort=2525");
        SetMailSmtpParams(keep);
        // Adds the account and the network settings to the visit as the Wlan fields that the
        // templates name; visit() alone would leave those places without values.
        QString v = WithWlanFields(visit(QStringLiteral("070-111 22 33")),
            QStringLiteral("username=guest57\tpassword=Gpw-9876\tValidTo=2026-12-18 23:59"), WifiSettings());
        QVERIFY2(WifiSendSMS(v), qPrintable(WifiLastError()));
        QCOMPARE(MailSmtpParams(), keep);
        const auto mails = mailTo(server_.mail, QStringLiteral("0701112233@sms%1.example.se").arg(serial_));
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails[0].value(QStringLiteral("subject")).toString(), QStringLiteral("Wi-Fi Åsa"));
        // The U+00FF separators have become CRLF, and trimmed() removes only the line ends that
        // the mail adds around the text.
        QCOMPARE(mails[0].value(QStringLiteral("body")).toString().trimmed(),
            QStringLiteral("Nät: Gäst / NatNyckel-77\r\nAnvändare: guest57\r\nLösen: Gpw-9876"));
        const QString log = logText();
        // Shows that the send was logged, so that the missing passwords below mean something.
        QVERIFY(log.contains(QStringLiteral("WifiSendSMS - 3 set: ")));
        for (const QString& secret : { QStringLiteral("Gpw-9876"), QStringLiteral("NatNyckel-77"), server_.password })
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }

    // Sends to the port whose certificate is not trusted. The call must fail, name the full
    // address in its error and still restore the mail server record, so the restoring may not
    // depend on a successful send.
    void failedSendReported()
    {
        SetWifiSettings(SetRecordValue(QStringLiteral("sms.smtp.port"), QString::number(server_.untrustedPort),
            settings(server_.host, QStringLiteral("sms.example.se"))));
        const QString keep = QStringLiteral("Host=keep.example.se");
        SetMailSmtpParams(keep);
        QVERIFY(!WifiSendSMS(visit(QStringLiteral("0709999999"))));
        QCOMPARE(WifiLastError(), QStringLiteral("Misslyckades att skicka epost till \"0709999999@sms.example.se\"."));
        QCOMPARE(MailSmtpParams(), keep);
    }

    // From the background creation the SMS still goes out, through the
    // user-interface thread, with the account's validity.
    void fromBackgroundCreation()
    {
        SetWifiSettings(settings(server_.host, QStringLiteral("bg%1.example.se").arg(++serial_)));
        WifiSwitches sw;
        sw.useThread = true;
        SetWifiSwitches(sw);
        QVERIFY(WifiCreateForVisit(visit(QStringLiteral("0702223344"))));
        // The creation runs on a worker thread, so the mail folder may be read only after the
        // workers are done. The test gives them 30 seconds.
        QVERIFY(WaitForWifiWorkers(30000));
        const auto mails = mailTo(server_.mail, QStringLiteral("0702223344@bg%1.example.se").arg(serial_));
        QCOMPARE(mails.size(), 1);
        QVERIFY(mails[0].value(QStringLiteral("body")).toString().contains(QStringLiteral("Användare: guest57")));
        // The switches are global, so the threaded mode is turned off again after the test.
        SetWifiSwitches({});
    }
};

// Supplies main(); the moc include after it is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestWifiSms)
#include "test_wifisms.moc"
