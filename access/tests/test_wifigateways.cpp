// The two gateway controllers against the test controller service: the XML
// command gateway (USER_ADD / USER_DELETE) and the SOAP gateway (login,
// look-up, remove, add). Golden bodies at a fixed clock, the validity a visit
// gives, create and delete through the dispatcher, a failing, a hanging and a
// refusing gateway, and the traces free of every password.
#include "access/wifinexus.h"
#include "access/wifinomadix.h"
#include "wificontrollerservice.h"

#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sets the entries one after another on top of r, so a caller can pass a ready record as the base
// and have the listed entries replace fields of the same name. With no base it starts from an
// empty record. Keys and values go through SetRecordValue, which keeps the tests independent of
// the record's text format.
QString rec(std::initializer_list<std::pair<const char*, QString>> entries, QString r = {})
{
    for (const auto& [k, v] : entries)
        r = SetRecordValue(QString::fromUtf8(k), v, r);
    return r;
}

// Builds a visit record of the kind both gateways take. GiltFrom and GiltTom are set even when
// empty, so an omitted date reaches the code as an empty field. The names hold a non-ASCII letter;
// neither golden body below contains them, so a change that starts sending them breaks those
// comparisons.
QString guest(const QString& name, const QString& password, const QString& from = {}, const QString& to = {})
{
    return rec({ { "username", name }, { "password", password }, { "GiltFrom", from }, { "GiltTom", to },
        { "FirstName", QStringLiteral("Åsa") }, { "LastName", QStringLiteral("Berg") } });
}

} // namespace

// Qt Test runs init and cleanup around each test function and around each row of a data-driven
// one, so every row starts from a reset service, emptied traces and the same fixed time. The
// golden and validity tests call the body builders directly. The others go through CreateWifiUser
// or WifiDeleteForVisit and then ask the service which accounts and requests it holds, so a result
// is judged from both ends.
class TestWifiGateways : public QObject {
    Q_OBJECT

    ControllerService service_;
    // Serves as the application folder during the run: the controllers' traces land here and are
    // read back through file().
    QTemporaryDir dir_;
    // Installed by address in initTestCase, so it has to be uninstalled before this object is
    // destroyed; cleanupTestCase does that.
    ScriptedPrompter prompter_;

    // Gives an empty string when the file cannot be opened. A check that a text is absent would
    // therefore pass on a file that was not written, which is why the trace checks first look for
    // something that must be present.
    QString file(const QString& name) const
    {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Creates the file or cuts it to nothing. QVERIFY returns from this helper alone, so after a
    // failure the loop in init goes on, but the failure is recorded and Qt Test then skips the
    // test function that init was preparing.
    void emptyFile(const QString& name)
    {
        QFile f(dir_.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    // The service's login record, with extra passed into it, is the base; System and Host are set
    // last and so win over the same fields in extra. The command gateway has its own path on the
    // service, while the SOAP settings use the bare address.
    QString nomadixSettings(const QString& extra = {}) const
    {
        return rec({ { "System", QStringLiteral("Nomadix") }, { "Host", service_.url + QStringLiteral("/usg/command.xml") } },
            service_.login(extra));
    }
    // AuthorizeMethod is required here: nexusRefusals blanks it and expects the create to be
    // refused. Its value ends up in the method element of the login body.
    QString nexusSettings(const QString& extra = {}) const
    {
        return rec({ { "System", QStringLiteral("Nexus") }, { "Host", service_.url }, { "AuthorizeMethod", QStringLiteral("3") } },
            service_.login(extra));
    }
    // Call this after the settings record is complete, since later changes to the caller's string
    // do not reach SetWifiSettings. Both controllers are created anew, so nothing held in an
    // earlier controller object carries over, and the switches are emptied so that none set before
    // can affect the result.
    void useControllers(const QString& settings)
    {
        SetWifiSettings(settings);
        SetWifiSwitches({});
        InstallWifiController(WifiNomadix, std::make_shared<NomadixController>());
        InstallWifiController(WifiNexus, std::make_shared<NexusController>());
    }

private slots:
    void initTestCase()
    {
        // The folder must be valid before it becomes the application folder, and both it and the
        // prompter are in place before any controller runs.
        QVERIFY(dir_.isValid());
        SetAppFolder(dir_.path());
        Prompt::install(&prompter_);
        QString why;
        // A skip in initTestCase skips all the test functions, including the golden and validity
        // tests that do not contact the service themselves.
        if (!service_.open(&why))
            QSKIP(qPrintable(why));
    }
    // Takes out the prompter and both controllers while the test object still exists, so the
    // global registrations do not outlive what they refer to.
    void cleanupTestCase()
    {
        Prompt::install(nullptr);
        InstallWifiController(WifiNomadix, nullptr);
        InstallWifiController(WifiNexus, nullptr);
    }
    void init()
    {
        // The tests count accounts and requests from zero, for example exactly one request for a
        // wrong login, so what an earlier row left behind has to go first.
        service_.control(QStringLiteral("reset"));
        prompter_.clear();
        // The expected numbers depend on this moment. From 09:30:00 to 23:59:59 is 14 h 29 min 59
        // s, or 50400 + 1740 + 59 = 52199 seconds, the figure that returns in several tests.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
        for (const char* name : { "wifilog.txt", "sent_to_nomadix.txt", "recived_from_nomadix.txt" })
            emptyFile(QString::fromLatin1(name));
    }
    // Gives back the real clock even when a test has failed half-way, because Qt Test runs cleanup
    // in that case too.
    void cleanup() { Clock::reset(); }

    // --- XML command gateway ---------------------------------------------------

    void nomadixGoldenCommands()
    {
        // BandWidthDown is left out on purpose of the comparison: the command must still carry its
        // element, empty. No lifetime is given either, so the account ends at the close of the
        // day.
        const QString settings = rec({ { "IpType", QStringLiteral("PUBLIC") }, { "BandWidthUp", QStringLiteral("256") } });
        QString validTo;
        const QString add = NomadixAddCommand(guest(QStringLiteral("guest57"), QStringLiteral("a&b<c>")), settings, &validTo);
        // Compared byte for byte, so the CRLF line ends, the single leading spaces and the absence
        // of a line end after the closing tag all count. The password a&b<c> must appear escaped,
        // or the command would not be well-formed XML.
        QCOMPARE(add.toUtf8(), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
                                          "<USG COMMAND=\"USER_ADD\" MAC_ADDR=\"\">\r\n"
                                          " <USER_NAME>guest57</USER_NAME>\r\n"
                                          " <PASSWORD ENCRYPT=\"FALSE\">a&amp;b&lt;c&gt;</PASSWORD>\r\n"
                                          " <EXPIRY_TIME UNITS=\"SECONDS\">52199</EXPIRY_TIME>\r\n"
                                          " <COUNTDOWN>1</COUNTDOWN>\r\n"
                                          " <IP_TYPE>PUBLIC</IP_TYPE>\r\n"
                                          " <BANDWIDTH_UP>256</BANDWIDTH_UP>\r\n"
                                          " <BANDWIDTH_DOWN></BANDWIDTH_DOWN>\r\n"
                                          "</USG>"));
        QCOMPARE(validTo, QStringLiteral("2026-12-17 23:59:59"));
        // A delete needs the user name alone; the empty password in the record must not produce a
        // PASSWORD element.
        QCOMPARE(NomadixDeleteCommand(guest(QStringLiteral("guest57"), QString())).toUtf8(),
            QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
                       "<USG COMMAND=\"USER_DELETE\" MAC_ADDR=\"\">\r\n"
                       " <USER_NAME>guest57</USER_NAME>\r\n"
                       "</USG>"));
    }

    // Each row gives the time of day, the visit's end and the lifetime setting, then the seconds
    // and end time they must produce. An end still to come wins over the lifetime; an empty or
    // past end falls back to it, where 24h means 86400 seconds and an empty setting means until
    // 23:59:59.
    void nomadixValidity_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("giltTom");
        QTest::addColumn<QString>("lifetime");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("validTo");
        // A bare date is first read as its midnight. At 09:30 the midnight of the 17th has gone
        // by, so this row and the next fall back to the lifetime setting.
        QTest::newRow("today's bare date is past: end of day") << QTime(9, 30) << "2026-12-17" << "" << qint64(52199) << "2026-12-17 23:59:59";
        QTest::newRow("today's bare date is past: 24h") << QTime(9, 30) << "2026-12-17" << "24h" << qint64(86400) << "2026-12-18 09:30:00";
        // Midnight of the 19th is still ahead, so the date counts through its evening: two whole
        // days plus 52199 seconds, 224999 in all.
        QTest::newRow("future bare date ends that evening") << QTime(9, 30) << "2026-12-19" << "" << qint64(2 * 86400 + 52199) << "2026-12-19 23:59:59";
        // A time of day is kept exactly: 09:30 to 16:00 is 6.5 hours, or 23400 seconds, and the
        // 24h lifetime has no say.
        QTest::newRow("visit time") << QTime(9, 30) << "2026-12-17 16:00" << "24h" << qint64(23400) << "2026-12-17 16:00:00";
        QTest::newRow("no end, 24H any case") << QTime(9, 30) << "" << "24H" << qint64(86400) << "2026-12-18 09:30:00";
        QTest::newRow("created at 23:00") << QTime(23, 0) << "" << "" << qint64(3599) << "2026-12-17 23:59:59";
    }
    void nomadixValidity()
    {
        QFETCH(QTime, now);
        QFETCH(QString, giltTom);
        QFETCH(QString, lifetime);
        QFETCH(qint64, seconds);
        QFETCH(QString, validTo);
        // Replaces the 09:30 that init has set, since one row runs at 23:00. cleanup undoes it
        // before the next row.
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), now));
        QString end;
        QCOMPARE(NomadixValidSeconds(giltTom, lifetime, &end), seconds);
        QCOMPARE(end, validTo);
    }

    void nomadixCreateListDelete()
    {
        useControllers(nomadixSettings(rec({ { "IpType", QStringLiteral("PRIVATE") } })));
        QString a = guest(QStringLiteral("guest57"), QStringLiteral("pqrs1234"), {}, QStringLiteral("2026-12-18"));
        QVERIFY2(CreateWifiUser(a, false), qPrintable(WifiLastError()));
        // CreateWifiUser writes the end it worked out back into the caller's record, which is why
        // a is not const.
        QCOMPARE(GetRecordValue(QStringLiteral("ValidTo"), a), QStringLiteral("2026-12-18 23:59:59"));
        QString b = guest(QStringLiteral("guest58"), QStringLiteral("wxyz9876"));
        QVERIFY2(CreateWifiUser(b, false), qPrintable(WifiLastError()));

        QJsonArray accounts = service_.accounts(QStringLiteral("nomadix"));
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts[0].toObject().value(QStringLiteral("PASSWORD")).toString(), QStringLiteral("pqrs1234"));
        // The bare date 2026-12-18 lies ahead of the fixed clock, so the account runs one whole
        // day plus the rest of today: 86400 + 52199 = 138599 seconds. It must agree with the
        // ValidTo checked above.
        QCOMPARE(accounts[0].toObject().value(QStringLiteral("EXPIRY_TIME")).toInt(), 86400 + 52199);
        QCOMPARE(accounts[0].toObject().value(QStringLiteral("IP_TYPE")).toString(), QStringLiteral("PRIVATE"));

        // A second create of a name the gateway holds is refused, with its reply.
        QString again = guest(QStringLiteral("guest57"), QStringLiteral("aaaa0000"));
        QVERIFY(!CreateWifiUser(again, false));
        QVERIFY2(WifiLastError().contains(QStringLiteral("USER_EXISTS")), qPrintable(WifiLastError()));

        // The desk's delete sends "guest" + the visit's id; the reply "ok" in
        // small letters counts; a second delete is refused.
        QVERIFY2(WifiDeleteForVisit(QStringLiteral("57")), qPrintable(WifiLastError()));
        // guest58 has to remain; the delete may take just the account of the visit it was given.
        QCOMPARE(service_.accounts(QStringLiteral("nomadix")).size(), 1);
        QVERIFY(!WifiDeleteForVisit(QStringLiteral("57")));
        QVERIFY2(WifiLastError().contains(QStringLiteral("USER_NOT_FOUND")), qPrintable(WifiLastError()));

        // The traces: the last command with its password as asterisks, the reply.
        const QString sent = file(QStringLiteral("sent_to_nomadix.txt"));
        QVERIFY2(sent.startsWith(QStringLiteral("Host=") + service_.url), qPrintable(sent));
        QVERIFY(sent.contains(QStringLiteral("Password=********\r\nXML\r\n<?xml")));
        // The delete command has no PASSWORD element, so this can come only from a USER_ADD. The
        // sent trace must therefore still show a create after the two deletes above.
        QVERIFY(sent.contains(QStringLiteral("<PASSWORD ENCRYPT=\"FALSE\">********</PASSWORD>")));
        // Likewise the reply to the refused create must still be found here, although the later
        // refused delete was answered with USER_NOT_FOUND.
        QVERIFY(file(QStringLiteral("recived_from_nomadix.txt")).contains(QStringLiteral("USER_EXISTS")));
        // Looks for the gateway login and all three guest passwords in both traces. The checks
        // above have shown that neither trace is empty, so absence means something here.
        for (const QString& secret : { service_.password, QStringLiteral("pqrs1234"), QStringLiteral("wxyz9876"), QStringLiteral("aaaa0000") })
            QVERIFY2(!sent.contains(secret) && !file(QStringLiteral("recived_from_nomadix.txt")).contains(secret), qPrintable(secret));
    }

    // --- SOAP gateway ----------------------------------------------------------

    void nexusGoldenBodies()
    {
        const QString settings = rec({ { "UserID", QStringLiteral("admin") }, { "Password", QStringLiteral("p&ss") },
            { "AuthorizeMethod", QStringLiteral("3") } });
        // The credentials are Base64 of the raw UTF-8 text: admin gives YWRtaW4= and p&ss gives
        // cCZzcw==. Escaping the ampersand before encoding would change the second value and the
        // gateway would receive another password.
        QCOMPARE(NexusAuthenticateBody(settings).toUtf8(),
            QByteArray("<?xml version='1.0' encoding='UTF-8'?>\r\n"
                       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
                       "<s:Body xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\r\n"
                       "<authenticate xmlns=\"urn:guestgateway:ws:authentication:v1\">\r\n"
                       "<subject xmlns=\"\">\r\n"
                       "<credentials>\r\n"
                       "<key>username</key>\r\n"
                       "<value>YWRtaW4=</value>\r\n"
                       "</credentials>\r\n"
                       "<credentials>\r\n"
                       "<key>password</key>\r\n"
                       "<value>cCZzcw==</value>\r\n"
                       "</credentials>\r\n"
                       "</subject>\r\n"
                       "<method xmlns=\"\">3</method>\r\n"
                       "</authenticate>\r\n"
                       "</s:Body>\r\n"
                       "</s:Envelope>"));
        // 2026-12-17 and -18 at local midnight (UTC+1).
        const QString add = NexusAddBody(settings, QStringLiteral("S1"),
            guest(QStringLiteral("guest57"), QStringLiteral("ab<\u00A4&1234"), QStringLiteral("2026-12-17 09:00"), QStringLiteral("2026-12-18 16:00")));
        // Three encodings meet in one body: the administrator's name is Base64, the session id
        // goes in as it is, and the guest's password is XML-escaped plain text with the currency
        // sign as the bytes C2 A4. The visit's times of day, 09:00 and 16:00, are dropped, so
        // validFrom and validTo are the midnights of the two dates in milliseconds, exactly
        // 86400000 apart.
        QCOMPARE(add.toUtf8(),
            QByteArray("<?xml version='1.0' encoding='UTF-8'?>\r\n"
                       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
                       "<s:Body xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\r\n"
                       "<add xmlns=\"urn:guestgateway:ws:user:v1\">\r\n"
                       "<subject xmlns=\"\">\r\n"
                       "<principals>\r\n<key>username</key>\r\n<value>YWRtaW4=</value>\r\n</principals>\r\n"
                       "<principals>\r\n<key>session</key>\r\n<value>S1</value>\r\n</principals>\r\n"
                       "</subject>\r\n"
                       "<account xmlns=\"\">\r\n"
                       "<displayName>guest57</displayName>\r\n"
                       "<enabled>true</enabled>\r\n"
                       "<globalAccess>\r\n<locked>false</locked>\r\n<maxRetries>10</maxRetries>\r\n<numRetries>0</numRetries>\r\n</globalAccess>\r\n"
                       "<methodAccess>\r\n<locked>false</locked>\r\n<maxRetries>10</maxRetries>\r\n<numRetries>0</numRetries>\r\n"
                       "<passwordProps>\r\n<enabled>true</enabled>\r\n<generatePwd>false</generatePwd>\r\n"
                       "<password>ab&lt;\xc2\xa4&amp;1234</password>\r\n<pwdNeverExpires>false</pwdNeverExpires>\r\n"
                       "<useDirectoryPwd>false</useDirectoryPwd>\r\n<userCannotChangePwd>true</userCannotChangePwd>\r\n"
                       "<userMustChangePwd>false</userMustChangePwd>\r\n</passwordProps>\r\n"
                       "<timeLockActivated>false</timeLockActivated>\r\n<timeLockedTo>0</timeLockedTo>\r\n</methodAccess>\r\n"
                       "<lastLogon>0</lastLogon>\r\n"
                       "<userName>guest57</userName>\r\n"
                       "<validFrom>1797462000000</validFrom>\r\n"
                       "<validTo>1797548400000</validTo>\r\n"
                       "</account>\r\n"
                       "<linkToDirectory xmlns=\"\">false</linkToDirectory>\r\n"
                       "</add>\r\n"
                       "</s:Body>\r\n"
                       "</s:Envelope>"));
    }

    // Unlike the command gateway, this one gets two absolute times in milliseconds since 1970,
    // each a local midnight. An empty date becomes today, and an end earlier than the start is
    // raised to the start, so validTo is not below validFrom in any row.
    void nexusValidity_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<qint64>("validFrom");
        QTest::addColumn<qint64>("validTo");
        // Adding whole days to dec17 works because the rows that do so stay within winter time.
        const qint64 day = 86400000, dec17 = 1797462000000; // 2026-12-17 00:00 local = 16th 23:00 UTC
        QTest::newRow("no dates: today's midnight twice") << "" << "" << dec17 << dec17;
        QTest::newRow("end before start is raised") << "2026-12-20" << "2026-12-18" << dec17 + 3 * day << dec17 + 3 * day;
        QTest::newRow("visit times: their dates") << "2026-12-18 08:00" << "2026-12-19 17:00" << dec17 + day << dec17 + 2 * day;
        // Written out in full because the offset is two hours in June: the value is 2027-05-31
        // 22:00 UTC. Using December's one hour would give 1811804400000, an hour too late.
        QTest::newRow("summer time counts from its own midnight") << "2027-06-01" << "2027-06-01" << qint64(1811800800000) << qint64(1811800800000);
    }
    void nexusValidity()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(qint64, validFrom);
        QFETCH(qint64, validTo);
        const QString body = NexusAddBody(QString(), QStringLiteral("S"), guest(QStringLiteral("g"), QStringLiteral("p"), from, to));
        // Takes the text after the opening tag up to the next angle bracket. If the element were
        // absent the text would be empty and convert to 0, which matches no row, so the comparison
        // fails as it should.
        QCOMPARE(body.section(QStringLiteral("<validFrom>"), 1).section(QLatin1Char('<'), 0, 0).toLongLong(), validFrom);
        QCOMPARE(body.section(QStringLiteral("<validTo>"), 1).section(QLatin1Char('<'), 0, 0).toLongLong(), validTo);
    }

    void nexusCreateReplacesAnExistingAccount()
    {
        QString s = nexusSettings();
        useControllers(s);
        QString first = guest(QStringLiteral("Guest57"), QStringLiteral("abc\u00A41234"), QStringLiteral("2026-12-17"), QStringLiteral("2026-12-18"));
        QVERIFY2(CreateWifiUser(first, false), qPrintable(WifiLastError()));
        QJsonArray accounts = service_.accounts(QStringLiteral("nexus"));
        QCOMPARE(accounts.size(), 1);
        // The currency sign arrived as its two UTF-8 bytes.
        QCOMPARE(accounts[0].toObject().value(QStringLiteral("password")).toString(), QStringLiteral("abc\u00A41234"));
        // Midnight at the start of the 18th, the same value as in the golden body, although the
        // date comes here without a time.
        QCOMPARE(accounts[0].toObject().value(QStringLiteral("validTo")).toInteger(), qint64(1797548400000));

        // The same name in other letters: looked up, removed, added again.
        QString second = guest(QStringLiteral("guest57"), QStringLiteral("xyz!5678"));
        QVERIFY2(CreateWifiUser(second, false), qPrintable(WifiLastError()));
        accounts = service_.accounts(QStringLiteral("nexus"));
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts[0].toObject().value(QStringLiteral("userName")).toString(), QStringLiteral("guest57"));
        QStringList operations;
        // Reads the service's own list of received requests, so the order is what actually
        // arrived. The trailing space in each pattern matches an opening tag with attributes and
        // leaves closing tags such as </add> out.
        for (const QJsonValue& r : service_.control(QStringLiteral("state")).value(QStringLiteral("requests")).toArray()) {
            const QString body = r.toObject().value(QStringLiteral("body")).toString();
            for (const char* op : { "<authenticate ", "<getAccount ", "<remove ", "<add " })
                if (body.contains(QString::fromLatin1(op)))
                    operations << QString::fromLatin1(op).mid(1).trimmed();
        }
        // The first create finds nothing and goes straight to add; the second finds the account
        // and removes it before adding. Each create logs in for itself, so authenticate appears
        // twice and no session is reused.
        QCOMPARE(operations, QStringList({ "authenticate", "getAccount", "add", "authenticate", "getAccount", "remove", "add" }));

        const QString log = file(QStringLiteral("wifilog.txt"));
        QVERIFY(log.contains(QStringLiteral("NexusSetUser - Result: 1")));
        QVERIFY(log.contains(QStringLiteral("<key>session</key><value>********</value>")));
        // The login password is sought in its Base64 form as well, since that is how the login
        // body carries it and anyone could decode it from a log.
        for (const QString& secret : { service_.password, QString::fromLatin1(service_.password.toUtf8().toBase64()),
                 QStringLiteral("abc\u00A41234"), QStringLiteral("xyz!5678") })
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }

    // extra holds tab-separated field=value changes to otherwise working settings; nothing after
    // the equals sign blanks the field. The count shows how far the controller got: 0 when the
    // settings are refused before any contact, 1 when the login is sent but no look-up follows for
    // want of a session.
    void nexusRefusals_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        QTest::newRow("settings missing") << "Host=\tAuthorizeMethod=\tUserID=" << "Host, Authentiseringsmetod, Användare saknas, det går inte att skapa nytt användarkonto." << 0;
        QTest::newRow("wrong login: no session") << "Password=fel" << "Gatewayen gav ingen session: " << 1;
    }
    void nexusRefusals()
    {
        QFETCH(QString, extra);
        QFETCH(QString, error);
        QFETCH(int, requests);
        QString s = nexusSettings();
        // Splits at the first equals sign, so a value may contain further ones. The changes must
        // be made before useControllers hands the settings over.
        for (const QString& entry : extra.split(QLatin1Char('\t')))
            s = SetRecordValue(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1), s);
        useControllers(s);
        QString a = guest(QStringLiteral("guest9"), QStringLiteral("pw"));
        QVERIFY(!CreateWifiUser(a, false));
        QVERIFY2(WifiLastError().startsWith(error), qPrintable(WifiLastError()));
        QCOMPARE(service_.control(QStringLiteral("state")).value(QStringLiteral("requests")).toArray().size(), requests);
        QVERIFY(service_.accounts(QStringLiteral("nexus")).isEmpty());
        QVERIFY(prompter_.asked().isEmpty()); // the caller shows the error
    }

    // --- both ------------------------------------------------------------------

    void failingHangingRefusing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("error");
        QTest::newRow("commands: error page") << int(WifiNomadix) << "fail" << "" << "HTTP/1.1 500";
        QTest::newRow("commands: wrong login") << int(WifiNomadix) << "ok" << "Password=fel" << "HTTP/1.1 401";
        // The first equals sign ends the field name, so this sets Params to the text
        // ReadTimeout=700. The empty expected error fits any text, which leaves the separate check
        // for a non-empty message to do the work.
        QTest::newRow("commands: hangs") << int(WifiNomadix) << "hang" << "Params=ReadTimeout=700" << "";
        // Blanking CAFile takes away the certificate authority the client needs for this service.
        // The service itself stays in its ok mode, so the refusal has to come from the client's
        // side.
        QTest::newRow("commands: untrusted certificate") << int(WifiNomadix) << "ok" << "CAFile=" << "";
        QTest::newRow("soap: error page") << int(WifiNexus) << "fail" << "" << "Gatewayen gav ingen session: HTTP/1.1 500";
        QTest::newRow("soap: hangs") << int(WifiNexus) << "hang" << "Params=ReadTimeout=700" << "Gatewayen gav ingen session: ";
        QTest::newRow("soap: untrusted certificate") << int(WifiNexus) << "ok" << "CAFile=" << "Gatewayen gav ingen session: ";
    }
    void failingHangingRefusing()
    {
        QFETCH(int, kind);
        QFETCH(QString, mode);
        QFETCH(QString, extra);
        QFETCH(QString, error);
        // Set before the create, because the mode decides how the service answers the controller's
        // very first request.
        service_.control(QStringLiteral("mode"), mode);
        QString s = kind == WifiNomadix ? nomadixSettings() : nexusSettings();
        if (!extra.isEmpty())
            s = SetRecordValue(extra.section(QLatin1Char('='), 0, 0), extra.section(QLatin1Char('='), 1), s);
        useControllers(s);
        QString a = guest(QStringLiteral("guest9"), QStringLiteral("pw9"));
        QElapsedTimer t;
        t.start();
        QVERIFY(!CreateWifiUser(a, true));
        // Ten seconds is a wide upper limit, meant for the hanging rows: the create has to give up
        // by itself instead of blocking the desk.
        QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!WifiLastError().isEmpty());
        QVERIFY2(WifiLastError().startsWith(error), qPrintable(WifiLastError()));
        // The mode goes back to ok before the accounts are read, so the empty list is read in the
        // normal mode and shows that the failed create left nothing behind.
        service_.control(QStringLiteral("mode"), QStringLiteral("ok"));
        QVERIFY(service_.accounts(kind == WifiNomadix ? QStringLiteral("nomadix") : QStringLiteral("nexus")).isEmpty());
    }
};

// Supplies the main function that runs the private slots. The class with Q_OBJECT sits in this
// .cpp, so its generated moc code has to be included after it.
QTEST_MAIN(TestWifiGateways)
#include "test_wifigateways.moc"
