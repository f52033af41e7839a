// The pure parts of the background mail: reading "Host" and "Port", address
// lists, header encoding, the mail log line and the relay's query.
#include "notify/maillog.h"
#include "notify/mailmessage.h"
#include "notify/mailqueue.h"
#include "notify/smtpclient.h"

#include "foundation/paths.h"

#include <QtTest>

// Checks the mail functions that turn strings into other strings or small structs, mostly through
// tables: a slot ending in _data fills rows, and Qt Test runs the slot of the same name once for
// each row. The expected values are literal texts, so no mail server takes part. The log file test
// is the one that touches the disk, and it moves the app folder to a temporary directory before it
// writes.
class TestMailCore : public QObject {
    Q_OBJECT

private slots:
    void endpoint_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("wantHost");
        QTest::addColumn<int>("wantPort");
        QTest::addColumn<bool>("wantTls");
        // The suffix is cut from the host and becomes the TLS flag, and an empty port falls back
        // to 25.
        QTest::newRow("host tls, empty port") << "mail.example.se:tls" << "" << "mail.example.se" << 25 << true;
        QTest::newRow("host TLS capitals") << "mail.example.se:TLS" << "587" << "mail.example.se" << 587 << true;
        QTest::newRow("587 plain host") << "mail.example.se" << "587" << "mail.example.se" << 587 << false;
        // The suffix counts on the port as well: "2525:tls" gives port 2525 with TLS asked for.
        QTest::newRow("port with tls") << "mail.example.se" << "2525:tls" << "mail.example.se" << 2525 << true;
        // The number 465 alone leaves the flag false; in this table it is set only where ":tls" is
        // written out.
        QTest::newRow("465") << "mail.example.se" << "465" << "mail.example.se" << 465 << false;
        QTest::newRow("port not a number") << "mail.example.se" << "smtp" << "mail.example.se" << 25 << false;
    }
    void endpoint()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        const SmtpEndpoint e = SmtpEndpointFromParams(host, port);
        QTEST(e.host, "wantHost");
        QTEST(e.port, "wantPort");
        QTEST(e.tlsAsked, "wantTls");
    }

    // The compose dialog keeps ":tls" as part of the host, and a port with
    // it is no number.
    void plainEndpointKeepsSuffix()
    {
        // Same notation as in the table above, but nothing is cut here: "587:tls" fails as a
        // number, so the port becomes 25.
        const SmtpEndpoint e = SmtpEndpointPlain(QStringLiteral("mail.example.se:tls"), QStringLiteral("587:tls"));
        QCOMPARE(e.host, QStringLiteral("mail.example.se:tls"));
        QCOMPARE(e.port, 25);
        QVERIFY(!e.tlsAsked);
    }

    void addressList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("semicolons") << "a@x.se; b@y.se" << QStringList { "a@x.se", "b@y.se" } << QStringList { "", "" };
        // A TAB separates entries just as a semicolon does, and the quotes around Bo are not part
        // of the name.
        QTest::newRow("named and tab") << "Åsa Ek <asa@x.se>\t\"Bo\" <bo@x.se>" << QStringList { "asa@x.se", "bo@x.se" }
                                       << QStringList { "Åsa Ek", "Bo" };
        // An entry without "@" leaves no trace in either list, so one address and one empty name
        // remain.
        QTest::newRow("no at sign dropped") << "kalle; k@x.se" << QStringList { "k@x.se" } << QStringList { "" };
        QTest::newRow("empty") << "" << QStringList() << QStringList();
    }
    void addressList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, names);
        QStringList gotAddresses, gotNames;
        // The two lists are filled in step, so an address without a name must still add an empty
        // string.
        for (const MailAddress& a : ParseAddressList(text)) {
            gotAddresses << a.address;
            gotNames << a.name;
        }
        QCOMPARE(gotAddresses, addresses);
        QCOMPARE(gotNames, names);
    }

    // Headers carry no line break from a value, Swedish texts are encoded
    // words, and BCC never shows.
    void headersAreSafeAndEncoded()
    {
        MailContent c;
        c.from = { QStringLiteral("Receptionen"), QStringLiteral("desk@x.se") };
        c.to = { { QStringLiteral("Åsa Öberg"), QStringLiteral("asa@x.se") } };
        c.bcc = { { QString(), QStringLiteral("hidden@x.se") } };
        // The CR LF would start a header line of its own if it were copied as it stands.
        c.subject = QStringLiteral("Besök\r\nBcc: evil@x.se");
        c.body = QStringLiteral("Hej");
        const QByteArray m = BuildMailMessage(c, "Thu, 10 May 2024 09:00:00 +0200");
        // The first blank line ends the headers; cutting there keeps the body out of the checks
        // below.
        const QByteArray head = m.left(m.indexOf("\r\n\r\n"));
        QVERIFY(!head.contains("evil@x.se\r\n"));
        QVERIFY(!head.contains("hidden@x.se"));
        QVERIFY(head.contains("Subject: =?UTF-8?B?"));
        QVERIFY(head.contains("To: =?UTF-8?B?"));
        QVERIFY(head.contains("charset=UTF-8"));
        // The blind recipient is missing from the headers but must be in the envelope, since that
        // is what the server delivers by.
        QCOMPARE(EnvelopeRecipients(c), (QStringList { "asa@x.se", "hidden@x.se" }));
        // Splitting at LF leaves the CR on each line, so 999 means the 998 characters a mail line
        // may have, plus CR.
        for (const QByteArray& line : m.split('\n'))
            QVERIFY2(line.size() <= 999, line.constData());
    }

    void mailLogLine_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("line");
        // An empty error text means success. The password item is left out of the line, and the
        // last item keeps its trailing comma and blank.
        QTest::newRow("success") << ""
                                 << "From=a@x.se\tTo=b@x.se\tSubject=Hej\tHost=smtp.x.se\tPassword=hemligt\t"
                                 << "Result: OK, From: a@x.se, To: b@x.se, Subject: Hej, Host: smtp.x.se, ";
        // The equals sign inside the value is replaced too, so "1+1=2" is logged as "1+1: 2".
        QTest::newRow("failure with equals in subject")
            << "Error: Failed to send via smtp.x.se" << "To=b@x.se\tSubject=1+1=2\t"
            << "Result: Failed - Error: Failed to send via smtp.x.se, To: b@x.se, Subject: 1+1: 2, ";
    }
    void mailLogLine()
    {
        QFETCH(QString, error);
        QFETCH(QString, params);
        QTEST(MailLogText(error, params), "line");
    }

    // Only the files that exist are written: with just MailLogFailed.txt a
    // failure is logged and a success is not.
    void onlyExistingLogsAreWritten()
    {
        QTemporaryDir dir;
        SetAppFolder(dir.path());
        QFile failed(dir.filePath(QStringLiteral("MailLogFailed.txt")));
        QVERIFY(failed.open(QIODevice::WriteOnly));
        // The empty file has to be on disk before the first log call, because its existence is
        // what turns this log on.
        failed.close();
        WriteMailLog(QString(), QStringLiteral("To=ok@x.se\t"));
        WriteMailLog(QStringLiteral("Error: x"), QStringLiteral("To=bad@x.se\t"));
        QVERIFY(failed.open(QIODevice::ReadOnly));
        const QByteArray text = failed.readAll();
        QVERIFY(text.contains("To: bad@x.se"));
        QVERIFY(!text.contains("ok@x.se"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("MailLogOK.txt"))));
    }

    // The relay's query keeps its markers for "&" and "|", percent-encodes
    // blanks and non-ASCII, and never carries the credentials.
    void relayQuery()
    {
        const QString q = RelayQuery(QStringLiteral("Hej då"), QStringLiteral("A & B | C"),
                                     QStringLiteral("From=a@x.se\tTo=0701@sms.x.se\tUserID=kund\tPassword=hemligt\t"));
        // "å" becomes its two UTF-8 bytes, %C3%A5, while "@" stays as it is; UserID and Password
        // are dropped from the record.
        QCOMPARE(q, QStringLiteral("From=a@x.se&To=0701@sms.x.se&Subject=Hej%20d%C3%A5&Message=A%20oxcxh%20B%20bxaxr%20C&"));
        QVERIFY(!q.contains(QLatin1String("hemligt")));
        QVERIFY(IsRelayHost(QStringLiteral("CLOUD")));
        QVERIFY(!IsRelayHost(QStringLiteral("smtp.x.se")));
    }
};

// This main creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestMailCore)
#include "test_mailcore.moc"
