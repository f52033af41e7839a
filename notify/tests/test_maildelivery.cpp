// Background mail delivered to a real SMTP server on loopback: over
// STARTTLS with a login and over implicit TLS, with Swedish texts and the
// visitor's photo; refused for a certificate nobody trusts and for a login
// over a plain connection; and through a server stopped and started again
// while the queue is busy, with nothing lost and nothing doubled.
#include "notify/mailqueue.h"
#include "notify/smtpclient.h"
#include "smtpfixture.h"

#include "foundation/inifile.h"
#include "foundation/keyfile.h"
#include "foundation/paths.h"
#include "foundation/records.h"

#include <QCryptographicHash>
#include <QSet>
#include <QtTest>

using namespace SmtpTest;

namespace {

// Builds the record that SendThreadMail takes, one key at a time. SetRecordValue returns the
// changed record, so a test can call it again on the result to replace a key, as refused() does
// with Host. With login false neither UserID nor Password is in the record, and the mail goes out
// without a login.
QString params(const Server& s, int port, const QString& to, bool login = true)
{
    QString p;
    p = SetRecordValue(QStringLiteral("From"), QStringLiteral("Receptionen Öst <desk@example.se>"), p);
    p = SetRecordValue(QStringLiteral("To"), to, p);
    p = SetRecordValue(QStringLiteral("Host"), s.host, p);
    p = SetRecordValue(QStringLiteral("Port"), QString::number(port), p);
    if (login) {
        p = SetRecordValue(QStringLiteral("UserID"), s.user, p);
        p = SetRecordValue(QStringLiteral("Password"), s.password, p);
    }
    return p;
}

} // namespace

// Each test queues mail with SendThreadMail, waits for the queue, and then compares the messages
// the server stored with the lines in the mail log. The app folder, the transport settings and the
// queue are shared by all tests, so a test that changes a setting puts it back. Qt Test runs the
// slots in the order they are declared, and the test that shuts the queue down therefore stands
// last.
class TestMailDelivery : public QObject {
    Q_OBJECT

    Server server_;
    // Serves as app folder, holding the logs and the photo, and is removed with the test object.
    QTemporaryDir root_;
    int serial_ = 0;

    QString uniqueRecipient(const char* what) { return QStringLiteral("%1-%2-%3@example.se").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid()).arg(++serial_); }
    QString mailLog() const { return fileText(root_.filePath(QStringLiteral("MailLog.txt"))); }

private slots:
    void initTestCase()
    {
        server_ = sharedServer();
        // A skip in initTestCase skips all the tests, so a machine where the server cannot be used
        // reports them as skipped and not as failed.
        if (!server_.ok)
            QSKIP(qPrintable(server_.error));
        SetAppFolder(root_.path());
        // The log is written only if its file exists, so it has to be created before the first
        // mail.
        touch(root_.filePath(QStringLiteral("MailLog.txt")));
        SmtpTransportSettings t;
        t.caFile = server_.ca;
        // The test server's port is not a standard one, so it is listed here for the client to
        // begin with TLS at once instead of STARTTLS.
        t.implicitTlsPorts << server_.smtpsPort;
        t.connectTimeoutMs = 5000;
        SetSmtpTransportSettings(t);
        MailQueueSettings q;
        // Short delays, from 200 ms up to 500 ms, leave room for several attempts during the
        // one-second outage in the restart test.
        q.firstRetryMs = 200;
        q.maxRetryMs = 500;
        q.retryWindowMs = 60000;
        SetMailQueueSettings(q);
    }
    void cleanupTestCase() { ShutdownMailQueue(10000); }

    void delivers_data()
    {
        QTest::addColumn<bool>("implicitTls");
        QTest::addColumn<bool>("encryptedPassword");
        QTest::newRow("starttls, login") << false << false;
        QTest::newRow("starttls, encrypted password") << false << true;
        QTest::newRow("implicit tls") << true << false;
    }
    void delivers()
    {
        QFETCH(bool, implicitTls);
        QFETCH(bool, encryptedPassword);
        const QString to = uniqueRecipient("visit");
        QByteArray photo(5000, '\0');
        // 131 is odd, so the pattern runs through all 256 byte values before it repeats (0, 131,
        // 6, 137 and so on). Zero bytes, CR and LF are thus among the data, and a change to any of
        // them alters the hash.
        for (int i = 0; i < photo.size(); ++i)
            photo[i] = char((i * 131) % 256);
        // Puts the opening bytes of a JPEG over the first three, so the size stays 5000.
        photo.replace(0, 3, "\xFF\xD8\xFF");
        const QString photoPath = root_.filePath(QStringLiteral("Foto 000042.jpg"));
        QFile f(photoPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(photo);
        // Closing flushes the file, so the sender finds the whole photo on disk.
        f.close();
        QString p = params(server_, implicitTls ? server_.smtpsPort : server_.starttlsPort, to);
        if (encryptedPassword) {
            // The keys must be set before encrypting, and the queue needs the same ones to get the
            // password back for the login.
            SetSettingsKeys(QStringLiteral("k3y-of-the-test!"), QStringLiteral("iv-of-the-test!!"));
            const QString encrypted = EncryptSetting(server_.password);
            // The prefix is 14 characters long, so a size above 20 shows that at least seven
            // characters of encrypted text follow it.
            QVERIFY(encrypted.startsWith(QLatin1String("Encrypted.Hex:")) && encrypted.size() > 20);
            p = SetRecordValue(QStringLiteral("Password"), encrypted, p);
        }
        // The second path does not exist. It must be passed over without failing the mail, which
        // is why one attachment is expected below.
        p = SetRecordValue(QStringLiteral("Attachments"), photoPath + QStringLiteral(";/nonexistent/skipped.jpg"), p);

        SendThreadMail(QStringLiteral("Besök från Åsa Öberg"), QStringLiteral("Hej Örjan,\r\nDin besökare är här: Åsa Öberg."), p);
        // Sending only queues the mail, so the server's folder may be read first when the queue is
        // empty.
        QVERIFY(WaitForMailQueue(30000));

        const QList<QJsonObject> got = messagesTo(server_.mail, to);
        QCOMPARE(got.size(), 1);
        const QJsonObject m = got.first();
        QCOMPARE(m.value("subject").toString(), QStringLiteral("Besök från Åsa Öberg"));
        QCOMPARE(m.value("from").toString(), QStringLiteral("Receptionen Öst <desk@example.se>"));
        QCOMPARE(m.value("charset").toString().toLower(), QStringLiteral("utf-8"));
        // Line ends are folded to LF and the ends trimmed, so a line end added in transport makes
        // no difference.
        QCOMPARE(m.value("body").toString().replace("\r\n", "\n").trimmed(), QStringLiteral("Hej Örjan,\nDin besökare är här: Åsa Öberg."));
        const QJsonArray attachments = m.value("attachments").toArray();
        QCOMPARE(attachments.size(), 1);
        const QJsonObject a = attachments.first().toObject();
        QCOMPARE(a.value("name").toString(), QStringLiteral("Foto 000042.jpg"));
        QCOMPARE(a.value("type").toString(), QStringLiteral("image/jpeg"));
        // The hash is taken from the bytes in memory, so it covers reading the file, encoding it
        // and decoding it again.
        QCOMPARE(a.value("sha256").toString(), QString::fromLatin1(QCryptographicHash::hash(photo, QCryptographicHash::Sha256).toHex()));
        QVERIFY(mailLog().contains(QStringLiteral("Result: OK, From: Receptionen Öst <desk@example.se>, To: ") + to));
        QVERIFY(!mailLog().contains(server_.password));
    }

    // A certificate nobody trusts, and a login the server would take in the
    // clear: nothing goes out, the failure is logged once, never retried
    // into a loop, and the password appears nowhere.
    void refused_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("why");
        QTest::newRow("unknown certificate") << 0 << "certificate";
        QTest::newRow("login over plain") << 1 << "";
    }
    void refused()
    {
        QFETCH(int, which);
        QFETCH(QString, why);
        const QString to = uniqueRecipient("refused");
        const int port = which == 0 ? server_.untrustedPort : server_.plainPort;
        QString p = params(server_, port, to);
        // The suffix makes the client ask for TLS, and so meet the certificate. The other row
        // leaves it out and offers its login on a plain connection.
        if (which == 0)
            p = SetRecordValue(QStringLiteral("Host"), server_.host + QStringLiteral(":tls"), p);
        SendThreadMail(QStringLiteral("Refused"), QStringLiteral("x"), p);
        QVERIFY(WaitForMailQueue(30000));
        QCOMPARE(messagesTo(server_.mail, to).size(), 0);
        // The log also holds lines from the other tests; the unique address picks out this mail's
        // line, and a second one would mean that attempts are logged one by one.
        const QStringList lines = mailLog().split(QStringLiteral("\r\n")).filter(to);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("Result: Failed - Error: ")), qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(why, Qt::CaseInsensitive), qPrintable(lines.first()));
        QVERIFY(!mailLog().contains(server_.password));
        QVERIFY(!fileText(root_.filePath(QStringLiteral("log.txt"))).contains(server_.password));
    }

    // Without a login the plain server is fine, and with the setting that
    // allows it a login may go in the clear.
    void plainServerWhenAllowed()
    {
        const QString anonymous = uniqueRecipient("plain");
        SendThreadMail(QStringLiteral("Utan inloggning"), QStringLiteral("x"), params(server_, server_.plainPort, anonymous, false));
        SmtpTransportSettings t = CurrentSmtpTransportSettings();
        t.allowPlainLogin = true;
        // The setting is changed before the mail with the login is queued, as that mail may be
        // sent at any time afterwards.
        SetSmtpTransportSettings(t);
        const QString withLogin = uniqueRecipient("plainlogin");
        SendThreadMail(QStringLiteral("Med inloggning"), QStringLiteral("x"), params(server_, server_.plainPort, withLogin));
        QVERIFY(WaitForMailQueue(30000));
        // The setting goes back only after the queue has run empty; earlier, the mail with the
        // login could still be waiting and would be refused.
        t.allowPlainLogin = false;
        SetSmtpTransportSettings(t);
        QCOMPARE(messagesTo(server_.mail, anonymous).size(), 1);
        QCOMPARE(messagesTo(server_.mail, withLogin).size(), 1);
    }

    // The server goes away after a few messages and comes back: every
    // message arrives exactly once.
    void serverRestartLosesAndDoublesNothing()
    {
        // A server of its own, in the build folder, can be stopped without disturbing the one the
        // other tests use.
        QTemporaryDir own(QDir(QStringLiteral(ZZ_BINARY_DIR)).filePath(QStringLiteral("smtp-restart-XXXXXX")));
        QString output;
        QVERIFY2(serverScript(QStringLiteral("start"), own.path(), &output), qPrintable(output));
        const Server s = readServer(own.filePath(QStringLiteral("connection")));
        QVERIFY(s.ok);
        SmtpTransportSettings t = CurrentSmtpTransportSettings();
        const QString sharedCa = t.caFile;
        // This server has its own CA file, so the shared one is kept aside and restored at the
        // end.
        t.caFile = s.ca;
        SetSmtpTransportSettings(t);

        const int n = 200;
        const QString to = QStringLiteral("restart@example.se");
        // 200 messages keep the queue busy long enough to be interrupted, and the numbered
        // subjects tell them apart afterwards.
        for (int i = 1; i <= n; ++i)
            SendThreadMail(QStringLiteral("Nr %1").arg(i), QStringLiteral("Meddelande %1").arg(i), params(s, s.starttlsPort, to));
        QElapsedTimer timer;
        timer.start();
        // Waits at most 20 seconds for the first stored message, so that the stop falls in the
        // middle of the run.
        while (QDir(s.mail).entryList({ QStringLiteral("*.eml") }).isEmpty() && timer.elapsed() < 20000)
            QThread::msleep(5);
        QVERIFY2(serverScript(QStringLiteral("stop"), own.path(), &output), qPrintable(output));
        // Counted while the server is down, so the number stands still; it is checked against n
        // below.
        const int before = QDir(s.mail).entryList({ QStringLiteral("*.eml") }).size();
        QThread::msleep(1000);
        QVERIFY(PendingMailCount() > 0);
        QVERIFY2(serverScript(QStringLiteral("restart"), own.path(), &output), qPrintable(output));
        QVERIFY(WaitForMailQueue(60000));
        serverScript(QStringLiteral("stop"), own.path());
        t.caFile = sharedCa;
        SetSmtpTransportSettings(t);

        QVERIFY2(before < n, "the server was stopped only after every message had arrived");
        QMap<QString, int> seen;
        for (const QJsonObject& m : messagesTo(s.mail, to))
            ++seen[m.value("subject").toString()];
        // 200 different subjects show that nothing is lost, and the loop shows that none came
        // twice. A bare total of 200 could hide one lost and one doubled.
        QCOMPARE(seen.size(), n);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + QStringLiteral(" arrived %1 times").arg(it.value())));
    }

    // Closing drains the queue; what cannot go out by then is logged.
    void shutdownLogsWhatIsLeft()
    {
        const QString to = uniqueRecipient("closed");
        QString p = params(server_, server_.starttlsPort, to);
        // Replaces the port set by params(), so each connection attempt fails and the mail is
        // still queued at shutdown.
        p = SetRecordValue(QStringLiteral("Port"), QStringLiteral("1"), p); // nothing listens there
        SendThreadMail(QStringLiteral("Kvar"), QStringLiteral("x"), p);
        // The return value is the number of mails given up after the 1.5 seconds, here the single
        // one.
        QCOMPARE(ShutdownMailQueue(1500), 1);
        const QStringList lines = mailLog().split(QStringLiteral("\r\n")).filter(to);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QLatin1String("Result: Failed - Error: Failed to send to ") + to
                                        + QLatin1String(" - not sent before the program closed")),
                 qPrintable(lines.first()));
        QCOMPARE(PendingMailCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMailDelivery)
#include "test_maildelivery.moc"
