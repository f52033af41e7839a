// Guest users on the REST engine against the test controller service: the
// body bytes at a fixed clock, the dates a visit gives, create (and update
// of a name that exists), read back, the paged list, delete, a refusing and
// a hanging engine, and the trace free of every password.
#include "access/wifiise.h"
#include "wificontrollerservice.h"

#include "foundation/datetimevalue.h"
#include "foundation/net/http.h"
#include "foundation/paths.h"
#include "foundation/records.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Starts from the record service.login() returns and writes the connection fields over it, so
// whatever else the login record holds, such as CAFile, reaches the client as it is.
QString iseSettings(const ControllerService& service)
{
    QString r = service.login();
    r = SetRecordValue(QStringLiteral("Protocol"), QStringLiteral("https"), r);
    r = SetRecordValue(QStringLiteral("Host"), service.url.section(QLatin1Char(':'), 0, 1), r);
    r = SetRecordValue(QStringLiteral("Port"), service.url.section(QLatin1Char(':'), 2), r);
    // Params is a list within one field, parted by a bar. The accented Location is read back from
    // the service's state in createListDelete, which shows that it survives the way there.
    return SetRecordValue(QStringLiteral("Params"), QStringLiteral("PortalID=portal-1|Location=Entré"), r);
}

// The password follows from the length of the name: "guest1" has six characters and gives Gpw6x.
// createListDelete searches the trace for that very word, so a change of the pattern or of the
// names there must be made in both places.
QString account(const QString& name, const QString& first, const QString& from = {}, const QString& to = {})
{
    QString a;
    a = SetRecordValue(QStringLiteral("username"), name, a);
    a = SetRecordValue(QStringLiteral("password"), QStringLiteral("Gpw%1x").arg(name.size()), a);
    a = SetRecordValue(QStringLiteral("FirstName"), first, a);
    a = SetRecordValue(QStringLiteral("LastName"), QStringLiteral("Berg"), a);
    a = SetRecordValue(QStringLiteral("GiltFrom"), from, a);
    return SetRecordValue(QStringLiteral("GiltTom"), to, a);
}

} // namespace

class TestWifiIse : public QObject {
    Q_OBJECT

    ControllerService service_;
    // Serves as the application folder, so the trace lands in a directory that Qt removes when the
    // test object goes.
    QTemporaryDir dir_;

    // An unreadable file gives an empty text, in which no password can be found. A caller that
    // checks for absence must therefore first check that an expected line is present.
    QString traceText() const
    {
        QFile f(dir_.filePath(QStringLiteral("wifilog.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    // A skip here skips the whole class, so a machine that cannot start the service reports no
    // failures.
    void initTestCase()
    {
        QString why;
        if (!service_.open(&why))
            QSKIP(qPrintable(why));
        SetAppFolder(dir_.path());
        // The trace file is made empty before the first test and closes at the end of this
        // function, before anything is traced.
        QFile log(dir_.filePath(QStringLiteral("wifilog.txt")));
        QVERIFY(log.open(QIODevice::WriteOnly));
    }
    // Runs before each data row as well as each plain test. The reset keeps accounts from one test
    // out of the counts of the next, and the fixed clock makes 12/17/2026 09:30 "now" in every
    // expected date.
    void init()
    {
        service_.control(QStringLiteral("reset"));
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
    }
    // QtTest calls this after a failed test too, so the fixed clock never outlives the test that
    // used it.
    void cleanup() { Clock::reset(); }

    // The record has no Port, so the expected address shows the default 9060. The scheme is
    // already part of Host and must not be added a second time.
    void urlAndOptions()
    {
        QString s = SetRecordValue(QStringLiteral("Host"), QStringLiteral("https://ise.example.se"), QString());
        QCOMPARE(IseBaseUrl(s), QStringLiteral("https://ise.example.se:9060/ers/config/guestuser"));
        // Accept and ReadTimeout are given inside Params and must come out as fields of their own
        // in the options record.
        s = SetRecordValue(QStringLiteral("Params"), QStringLiteral("Accept=text/xml|ReadTimeout=500"), s);
        const QString o = IseHttpOptions(s, true);
        QCOMPARE(GetRecordValue(QStringLiteral("Accept"), o), QStringLiteral("text/xml"));
        QCOMPARE(GetRecordValue(QStringLiteral("ReadTimeout"), o), QStringLiteral("500"));
        QCOMPARE(GetRecordValue(QStringLiteral("KeepDLL"), o), QStringLiteral("1"));
    }

    // Two steps are checked together: IseAccountForCreate works out dates, location and portal
    // from the account and settings, then IseGuestUserBody writes them as XML. With no visit dates
    // the validity runs from the fixed clock to 23:59 the same day, which counts as 1 day. The
    // account holds a password, but the expected body has none.
    void goldenBody()
    {
        const QString a = IseAccountForCreate(account(QStringLiteral("guest57"), QStringLiteral("Åsa & <Co> \"A\"")),
            SetRecordValue(QStringLiteral("Params"), QStringLiteral("PortalID=p1|Location=Hall"), QString()));
        // The comparison is of bytes, so element order, the CRLF line ends, the escaping and UTF-8
        // all count. Å is written as the bytes C3 85; a hex escape swallows every hex digit after
        // it and stops here only because "s" is not one, so a name going on with a to f would need
        // the literal split.
        const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                                    "<ns3:guestuser xmlns:ns3=\"identity.ers.ise.cisco.com\">\r\n"
                                    "<customFields/>\r\n"
                                    "<guestAccessInfo>\r\n"
                                    "<fromDate>12/17/2026 09:30</fromDate>\r\n"
                                    "<location>Hall</location>\r\n"
                                    "<toDate>12/17/2026 23:59</toDate>\r\n"
                                    "<validDays>1</validDays>\r\n"
                                    "</guestAccessInfo>\r\n"
                                    "<guestInfo>\r\n"
                                    "<firstName>\xc3\x85sa &amp; &lt;Co&gt; &quot;A&quot;</firstName>\r\n"
                                    "<lastName>Berg</lastName>\r\n"
                                    "<userName>guest57</userName>\r\n"
                                    "</guestInfo>\r\n"
                                    "<guestType>Daily (default)</guestType>\r\n"
                                    "<portalId>p1</portalId>\r\n"
                                    "</ns3:guestuser>\r\n";
        QCOMPARE(IseGuestUserBody(a).toUtf8(), expected);
    }

    // Each row gives the visit's dates and the Lifetime setting, then the validity expected with
    // the clock at 2026-12-17 09:30. The days column counts the calendar days touched, first and
    // last included, not periods of 24 hours.
    void visitDates_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("lifetime");
        QTest::addColumn<QString>("fromDate");
        QTest::addColumn<QString>("toDate");
        QTest::addColumn<QString>("days");
        // A start today without a time becomes the present time, not midnight, while an end
        // without a time lasts to 23:59.
        QTest::newRow("today to today") << "2026-12-17" << "2026-12-17" << "" << "12/17/2026 09:30" << "12/17/2026 23:59" << "1";
        QTest::newRow("today to tomorrow") << "2026-12-17" << "2026-12-18" << "" << "12/17/2026 09:30" << "12/18/2026 23:59" << "2";
        // Only a day still to come starts at 00:00. The 20th and the 21st are both counted, hence
        // 2.
        QTest::newRow("future day starts at midnight") << "2026-12-20" << "2026-12-21" << "" << "12/20/2026 00:00" << "12/21/2026 23:59" << "2";
        // A start that carries a time is replaced by now, even though the 20th lies ahead. With no
        // end given, the validity closes at 23:59 today.
        QTest::newRow("date and time means now") << "2026-12-20 10:00" << "" << "" << "12/17/2026 09:30" << "12/17/2026 23:59" << "1";
        // The lifetime is counted from now: 09:30 plus 24 hours is 09:30 on the 18th. That is one
        // period of 24 hours but touches two days, so the expected count is 2.
        QTest::newRow("no end, 24h") << "" << "" << "24h" << "12/17/2026 09:30" << "12/18/2026 09:30" << "2";
        // An end before the start is moved to 23:59 on the starting day, which leaves a valid span
        // of one day.
        QTest::newRow("end before start: that day") << "2026-12-20" << "2026-12-19" << "" << "12/20/2026 00:00" << "12/20/2026 23:59" << "1";
    }
    void visitDates()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, lifetime);
        QFETCH(QString, fromDate);
        QFETCH(QString, toDate);
        QFETCH(QString, days);
        // Only Lifetime is put in the settings, so the row's dates and that one value decide the
        // outcome.
        const QString a = IseAccountForCreate(account(QStringLiteral("g"), QStringLiteral("A"), from, to),
            SetRecordValue(QStringLiteral("Lifetime"), lifetime, QString()));
        QCOMPARE(GetRecordValue(QStringLiteral("fromdate"), a), fromDate);
        QCOMPARE(GetRecordValue(QStringLiteral("todate"), a), toDate);
        QCOMPARE(GetRecordValue(QStringLiteral("days"), a), days);
    }

    // The steps build on each other and must stay in one function, since init() resets the service
    // before each test. Four accounts are made so that a list paged by three needs a second page.
    void createListDelete()
    {
        const QString s = iseSettings(service_);
        QString error;
        QStringList created;
        for (int i = 1; i <= 4; ++i) {
            // The account has to be a variable, because the create writes the engine's answer back
            // into it. For i = 1 the engine is expected to hand out Srv0001, the number padded to
            // four digits, in place of Gpw6x.
            QString a = account(QStringLiteral("guest%1").arg(i), QStringLiteral("Å & <%1>").arg(i), QStringLiteral("2026-12-17"), QStringLiteral("2026-12-18"));
            QVERIFY2(CiscoSetUserISE(s, a, true, &error), qPrintable(error));
            // The engine's password wins; the validity comes back from it.
            QCOMPARE(GetRecordValue(QStringLiteral("password"), a), QStringLiteral("Srv%1").arg(i, 4, 10, QLatin1Char('0')));
            QVERIFY(!GetRecordValue(QStringLiteral("ValidTo"), a).isEmpty());
            // Collects the passwords handed out, which are known only after each create, for the
            // search of the trace at the end.
            created << GetRecordValue(QStringLiteral("password"), a);
        }
        // Asks the service what it stored instead of trusting the client's answer. The first name
        // comes back as plain text, so the escaping of & and < was undone exactly once.
        const QJsonArray accounts = service_.control(QStringLiteral("state")).value(QStringLiteral("accounts")).toArray();
        QCOMPARE(accounts.size(), 4);
        QCOMPARE(accounts[0].toObject().value(QStringLiteral("firstName")).toString(), QStringLiteral("Å & <1>"));
        QCOMPARE(accounts[0].toObject().value(QStringLiteral("location")).toString(), QStringLiteral("Entré"));

        // A second create of a name updates it in place.
        QString again = account(QStringLiteral("guest2"), QStringLiteral("Ny"));
        QVERIFY2(CiscoSetUserISE(s, again, true, &error), qPrintable(error));
        QCOMPARE(service_.control(QStringLiteral("state")).value(QStringLiteral("accounts")).toArray().size(), 4);

        // The service pages by three: the fourth user is on page two.
        QStringList records;
        QVERIFY2(ListCiscoUsersISE(s, &records, &error), qPrintable(error));
        QCOMPARE(records.size(), 4);
        // The index is in range because a failed QCOMPARE on the size leaves the function first.
        // The list keeps the order of creation, so guest4 is last and the updated guest2 is still
        // second.
        QCOMPARE(GetRecordValue(QStringLiteral("userName"), records[3]), QStringLiteral("guest4"));
        QCOMPARE(GetRecordValue(QStringLiteral("firstName"), records[1]), QStringLiteral("Ny"));

        QVERIFY2(CiscoDeleteUserISE(s, QStringLiteral("guest3"), QString(), &error), qPrintable(error));
        // Deleting the same name again must fail, and the error carries the engine's text with the
        // HTTP status in parentheses.
        QVERIFY(!CiscoDeleteUserISE(s, QStringLiteral("guest3"), QString(), &error));
        QCOMPARE(error, QStringLiteral("Resource not found (404)"));
        // The same list, still holding four records, is passed again. Getting 3 shows that the
        // call replaces the contents; appending would give 7.
        QVERIFY2(ListCiscoUsersISE(s, &records, &error), qPrintable(error));
        QCOMPARE(records.size(), 3);

        const QString log = traceText();
        // Proves that the trace was written and read, without which the search below would pass on
        // an empty text.
        QVERIFY(log.contains(QStringLiteral("CiscoSetUserISE - Result:")));
        for (const QString& secret : created + QStringList { service_.password, QStringLiteral("Gpw6x") })
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }

    // An empty error column means that the wording is left open and only the time and the presence
    // of a message are checked. settingsExtra is one name=value pair that replaces a setting.
    void refusingAndHanging_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("settingsExtra");
        QTest::addColumn<QString>("error");
        QTest::newRow("html error page") << "fail" << "" << "Internal Error (500)";
        QTest::newRow("wrong login") << "ok" << "UserID=intruder" << "401 Unauthorized (401)";
        // The pair is split at the first equals sign only, so the setting Params gets the value
        // ReadTimeout=700. It replaces the portal and location that iseSettings() put there.
        QTest::newRow("hangs") << "hang" << "Params=ReadTimeout=700" << "";
    }
    void refusingAndHanging()
    {
        QFETCH(QString, mode);
        QFETCH(QString, settingsExtra);
        QFETCH(QString, error);
        service_.control(QStringLiteral("mode"), mode);
        QString s = iseSettings(service_);
        if (!settingsExtra.isEmpty())
            s = SetRecordValue(settingsExtra.section(QLatin1Char('='), 0, 0), settingsExtra.section(QLatin1Char('='), 1), s);
        QString a = account(QStringLiteral("guest9"), QStringLiteral("A")), why;
        QElapsedTimer t;
        t.start();
        QVERIFY(!CiscoSetUserISE(s, a, true, &why));
        // The limit of 10 seconds is far above the 700 ms read timeout, so a slow machine passes
        // while a client that waits without end does not.
        if (error.isEmpty())
            QVERIFY2(t.elapsed() < 10000 && !why.isEmpty(), qPrintable(why));
        else
            QCOMPARE(why, error);
        // Leaves the service answering normally, since untrustedCertificateRefused, which comes
        // next, sets no mode of its own.
        service_.control(QStringLiteral("mode"), QStringLiteral("ok"));
    }

    // Empties the CAFile setting, so the client has no authority file to check the service's
    // certificate against.
    void untrustedCertificateRefused()
    {
        QString s = SetRecordValue(QStringLiteral("CAFile"), QString(), iseSettings(service_));
        QString a = account(QStringLiteral("guest8"), QStringLiteral("A")), why;
        QVERIFY(!CiscoSetUserISE(s, a, true, &why));
        // A failed call alone could also mean that the request went out and only the reply was
        // refused. An empty account list shows that nothing was created.
        QVERIFY(service_.control(QStringLiteral("state")).value(QStringLiteral("accounts")).toArray().isEmpty());
    }
};

// Supplies main() for the class. The moc file is included below because a Q_OBJECT class declared
// in a .cpp file has no header for its generated code to come from.
QTEST_MAIN(TestWifiIse)
#include "test_wifiise.moc"
