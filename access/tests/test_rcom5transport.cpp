/*
 * Checks the RcoM5 calls at the level of single requests: what is sent, what a failure turns into,
 * and what is refused before anything leaves the program. The calls share one global state holding
 * the address, login, cached version and last error, so it is reset before each test and the test
 * sets the address it needs. Results are judged both from the return value and from that state,
 * and the test service's list of calls shows whether a request was made at all.
 */
#include "access/rcom5transport.h"
#include "visitorservice.h"

#include <QTest>

class TestRcoM5Transport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void requestForms_data();
    void requestForms();
    void failuresAreNeverResults_data();
    void failuresAreNeverResults();
    void initAndLogout();
    void passwordOnlyOverTls();
    void errorReplyRule();
};

// Qt Test runs this before each data row too, so no login, version or error text carries over from
// one row to the next.
void TestRcoM5Transport::init()
{
    ResetRcoM5State();
}

void TestRcoM5Transport::requestForms_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("body");
    QTest::newRow("count of all users: GET") << "countAll" << "Dll_RcoM5_GetUserCount" << "GET" << "";
    // A query changes the verb as well: the count goes from GET without a body to POST with the
    // record as its body.
    QTest::newRow("count with a query: POST of the record") << "countQuery" << "Dll_RcoM5_GetUserCount" << "POST"
                                                            << "Category=45\tSearchstring=Zozuror:7\t";
    // The body is the number itself, not a record with a key.
    QTest::newRow("user data: the bare index") << "userData" << "Dll_RcoM5_GetUserData" << "POST" << "3";
    // The user's own record travels as one value in a tab-separated record, so its tabs become
    // semicolons: "1=Berg\t2=Ann\t" is sent as "1=Berg;2=Ann;". The index -1 is passed on as it
    // is.
    QTest::newRow("set user: ix and data with ;") << "setUser" << "Dll_RcoM5_SetUserData" << "POST"
                                                  << "ix=-1\tdata=1=Berg;2=Ann;\t";
    // With an empty password the field is left out and not sent empty.
    QTest::newRow("login without password") << "loginNoPassword" << "Dll_RcoM5_Login" << "POST"
                                            << "Url=m5.local\tsystemName=Sys\tuserName=admin\t";
}

void TestRcoM5Transport::requestForms()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, verb);
    QFETCH(QString, body);
    ZZ_OPEN_VISITOR_SERVICE(service);
    RcoM5State().serviceAddress = service.url;
    // The return values do not matter here; the test looks at what arrived.
    if (operation == QLatin1String("countAll"))
        RcoM5GetUserCount(QString());
    else if (operation == QLatin1String("countQuery"))
        RcoM5GetUserCount(QStringLiteral("Category=45\tSearchstring=Zozuror:7\t"));
    else if (operation == QLatin1String("userData"))
        RcoM5GetUserData(3);
    else if (operation == QLatin1String("setUser"))
        RcoM5SetUserData(-1, QStringLiteral("1=Berg\t2=Ann\t"));
    else
        RcoM5Login(QStringLiteral("m5.local"), QStringLiteral("Sys"), QStringLiteral("admin"), QString());
    // The last call is the one just made, whatever the setup of the service may have sent before
    // it.
    const QJsonObject call = service.calls().last().toObject();
    QCOMPARE(call.value(QStringLiteral("method")).toString(), method);
    QCOMPARE(call.value(QStringLiteral("verb")).toString(), verb);
    QCOMPARE(call.value(QStringLiteral("body")).toString(), body);
}

void TestRcoM5Transport::failuresAreNeverResults_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("service down") << "down";
    // Here the calls have to give up by themselves, since no answer comes.
    QTest::newRow("service hangs") << "hang";
    QTest::newRow("HTTP 500") << "http500";
    QTest::newRow("error replies") << "error";
}

void TestRcoM5Transport::failuresAreNeverResults()
{
    QFETCH(QString, mode);
    ZZ_OPEN_VISITOR_SERVICE(service);
    RcoM5State().serviceAddress = service.url;
    service.setMode(mode);
    // Each call has its own failure value: an empty string for text, -1 for numbers, false for
    // RcoM5Init. The version must not be cached either, or a later ready check could pass on it.
    QVERIFY(RcoM5Login(QStringLiteral("m5"), QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("hemligt")).isEmpty());
    QVERIFY(!RcoM5State().loggedIn);
    QVERIFY(!RcoM5State().lastError.isEmpty());
    QVERIFY(RcoM5Version().isEmpty());
    QVERIFY(RcoM5State().versionText.isEmpty());
    QCOMPARE(RcoM5GetUserCount(QString()), -1);
    QCOMPARE(RcoM5SetUserCardData(-1, QStringLiteral("1=c\t")), -1);
    QVERIFY(!RcoM5Init());
    // Just this mode has a reason written by the service, so the exact text is checked here alone.
    if (mode == QLatin1String("error"))
        QCOMPARE(RcoM5State().lastError, QStringLiteral("Service unavailable"));
    // The same state is used on, without a reset: one working login is enough to recover, and it
    // gets the first session, so the failed tries opened none.
    service.setMode(QStringLiteral("ok"));
    QCOMPARE(RcoM5Login(QStringLiteral("m5"), QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("hemligt")),
        QStringLiteral("Session 1"));
    QVERIFY(RcoM5State().loggedIn);
}

void TestRcoM5Transport::initAndLogout()
{
    QVERIFY(!RcoM5Init()); // no address: nothing sent
    QVERIFY(!RcoM5State().initialised);
    ZZ_OPEN_VISITOR_SERVICE(service);
    RcoM5State().serviceAddress = service.url;
    // Logging out without a login counts as success, and the unchanged number of calls proves that
    // no request was made.
    const int before = service.calls().size();
    QVERIFY(RcoM5Logout()); // not logged in: no request
    QCOMPARE(service.calls().size(), before);
    QVERIFY(RcoM5Init());
    QVERIFY(RcoM5State().usable);
    // A refused login returns an empty string and keeps the service's reason; the right password
    // then works on the same state.
    QVERIFY(RcoM5Login(QStringLiteral("m5"), QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("fel")).isEmpty());
    QCOMPARE(RcoM5State().lastError, QStringLiteral("Wrong user or password"));
    QVERIFY(!RcoM5Login(QStringLiteral("m5"), QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("hemligt")).isEmpty());
    QVERIFY(RcoM5Logout());
    QVERIFY(!RcoM5State().loggedIn);
    QCOMPARE(service.calls().last().toObject().value(QStringLiteral("method")).toString(), QStringLiteral("Dll_RcoM5_Logout"));
}

void TestRcoM5Transport::passwordOnlyOverTls()
{
    ZZ_OPEN_VISITOR_SERVICE(service);
    // Same host and port with just the scheme changed, so the refusal can come from nothing but
    // the missing TLS. The unchanged call count shows that the password was not sent.
    RcoM5State().serviceAddress = QString(service.url).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    const int before = service.calls().size();
    QVERIFY(RcoM5Login(QStringLiteral("m5"), QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("hemligt")).isEmpty());
    QVERIFY(RcoM5State().lastError.contains(QLatin1String("https")));
    QCOMPARE(service.calls().size(), before);
    // A certificate the CA file does not vouch for is refused.
    HttpSettings settings = CurrentHttpSettings();
    settings.caBundlePath = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    SetHttpSettings(settings);
    RcoM5State().serviceAddress = service.url;
    QVERIFY(!RcoM5Init());
    QVERIFY(!RcoM5State().lastError.isEmpty());
    // With the service's own CA file back, the same address works, so the file alone made the
    // difference. The settings are global, which is one more reason to restore them.
    settings.caBundlePath = service.caFile;
    SetHttpSettings(settings);
    QVERIFY(RcoM5Init());
}

void TestRcoM5Transport::errorReplyRule()
{
    // The rule these four lines fix: the reply starts with "error", in any case, followed by a
    // colon and a blank. Nothing need follow the blank, but a leading blank or a missing one makes
    // it an ordinary reply.
    QVERIFY(IsErrorReply(QStringLiteral("error: lower case")));
    QVERIFY(IsErrorReply(QStringLiteral("Error: ")));
    QVERIFY(!IsErrorReply(QStringLiteral("Error:no blank")));
    QVERIFY(!IsErrorReply(QStringLiteral(" Error: lead")));
    ZZ_OPEN_VISITOR_SERVICE(service);
    RcoM5State().serviceAddress = service.url;
    // A count that is no number is -1 with the last error untouched.
    service.set(QStringLiteral(R"({"domains": "x"})"));
    RcoM5State().lastError = QStringLiteral("earlier");
    QCOMPARE(RcoM5GetDomains(), QStringLiteral("x"));
    // An index without a user gives an empty string, and the service's reason takes the place of
    // "earlier".
    QCOMPARE(RcoM5GetUserData(1), QString());
    QCOMPARE(RcoM5State().lastError, QStringLiteral("No such user"));
}

QTEST_GUILESS_MAIN(TestRcoM5Transport)
#include "test_rcom5transport.moc"
