// The online update against a real HTTPS server of the tests (updateserver.py,
// certificate of a test CA made here) and its CONNECT proxy.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QLineEdit>
#include <QTimeZone>
#include <QTreeWidget>

#include <unistd.h>

#include "foundation/inifile.h"
#include "foundation/net/http.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "reports/onlineupdate.h"
#include "reports/ui/updatewizard.h"

ZZ_DIALOG_TESTING(TdlgGetUpdate)

namespace {

// Arguments go to the program as a list, without a shell, so paths need no quoting. The error
// channel is merged into the output, so the warning also carries what openssl complains about. A
// program that cannot start, needs more than 30 seconds or ends with a code other than 0 gives
// false.
bool run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << program << arguments << p.readAll();
        return false;
    }
    return true;
}

// A missing file and an empty one both give an empty array. stagedFilesAreCheckedAgain uses that:
// comparing with QByteArray() there means the help file was not installed.
QByteArray readAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the folders above the file first and replaces old content. A short write counts as
// failure. The file is closed on return, so openssl and the server can read it at once.
bool writeFile(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Changing the time needs an open file. ReadWrite keeps the content, where WriteOnly would empty
// it. The function returns void because a failing QVERIFY leaves by a plain return.
void setTime(const QString& fileName, const QDateTime& when)
{
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// Each test publishes files under root_, searches, downloads and installs through a context whose
// folders all lie in tmp_, and then looks at the disk, at the log and at what the prompter was
// asked. The server, the keys and the prompter are made once in initTestCase and shared by the
// tests, while the folders are made anew for every test and data row.
class TestUpdateWizard : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QString root_; // the server's files
    // Base address of the HTTPS server, ending in a slash. It is empty until the server has told
    // its port, so it can be used from the end of initTestCase on.
    QString site_;
    int proxyPort_ = 0;
    QProcess server_;
    QByteArray publicKey_;
    ScriptedPrompter prompter_;

    QString serverPath(const QString& rel) const { return root_ + u'/' + rel; }

    // A file on the server with its signed statement made by the test key
    // (or by another key, or about other bytes, or the bare signature of the
    // bytes an earlier server gave).
    enum class Signed { Yes, No, OtherBytes, OtherKey, BytesOnly };
    // The statement names the version and a name (empty: the file's own).
    void publish(const QString& rel, const QByteArray& bytes, Signed how = Signed::Yes,
                 const QDateTime& modified = QDateTime(), const QString& version = "1",
                 const QString& statedName = QString())
    {
        const QString file = serverPath(rel);
        QVERIFY(writeFile(file, bytes));
        // A statement left by an earlier publish of the same name would otherwise stay beside the
        // new bytes, and Signed::No would not be unsigned.
        QFile::remove(file + ".sig");
        if (how != Signed::No) {
            // For OtherBytes the digest is taken over the bytes plus an "x", so the signature
            // itself is valid but the digest does not fit the file.
            const QByteArray digest = QCryptographicHash::hash(how == Signed::OtherBytes ? bytes + "x" : bytes,
                                                               QCryptographicHash::Sha256);
            // For updates/zzdesk.chm with the defaults this gives the lines File=zzdesk.chm,
            // Version=1 and SHA-256= with 64 hex digits, each ended by CR LF. The signature covers
            // exactly these bytes, the last line end included, so any change of spacing or order
            // here changes what is signed.
            const QByteArray statement = "File=" + (statedName.isEmpty() ? QFileInfo(file).fileName() : statedName).toUtf8()
                + "\r\nVersion=" + version.toUtf8() + "\r\nSHA-256=" + digest.toHex() + "\r\n";
            // BytesOnly signs the published file itself. The other kinds sign the statement, which
            // is put in a scratch file since openssl reads its input from disk.
            const QString input = how == Signed::BytesOnly ? file : tmp_.filePath("statement.txt");
            QVERIFY(writeFile(tmp_.filePath("statement.txt"), statement));
            const QString key = tmp_.filePath(how == Signed::OtherKey ? "other.key" : "signing.key");
            const QString out = tmp_.filePath("signature.bin");
            // Ed25519 signs the whole message and not a digest made beforehand, which is why
            // -rawin is given. The result is binary and becomes base64 in the .sig file, except
            // for BytesOnly, where the raw signature is the whole file.
            QVERIFY(run("openssl", { "pkeyutl", "-sign", "-inkey", key, "-rawin", "-in", input, "-out", out },
                        tmp_.path()));
            QVERIFY(writeFile(file + ".sig",
                              how == Signed::BytesOnly ? readAll(out)
                                                       : statement + "Signature=" + readAll(out).toBase64() + "\r\n"));
        }
        // Set after the writing, which would itself move the time to now. Without a valid date the
        // file keeps the time it was written.
        if (modified.isValid())
            setTime(file, modified);
    }

    // A fresh context for each test, pointing at the folders that resetFolders makes. The minimum
    // version, the running version and the customer are left at their defaults, and the tests that
    // need them set them on their own copy.
    UpdateContext context() const
    {
        UpdateContext c;
        c.exeBase = "zzdesk";
        c.programFile = tmp_.filePath("prog/zzdesk");
        c.dataFolder = tmp_.filePath("data");
        c.tempFolder = tmp_.filePath("temp");
        c.addresses = SettleUpdateAddresses("zzdesk", site_, site_, {}, {}, {});
        // Only the public half of signing.key is trusted. other.key is never listed here, so what
        // it signs has to be refused.
        c.trustedKeys = { publicKey_ };
        return c;
    }

    // Emptying "srv" also removes deleted.txt and proxy.txt, so a test sees only the entries of
    // its own requests. Files directly in tmp_, such as the keys, evil.chm and UpdateOnline.cfg,
    // stay from one test to the next.
    void resetFolders()
    {
        for (const char* sub : { "srv", "data", "prog", "temp" })
            QDir(tmp_.filePath(sub)).removeRecursively();
        for (const char* sub : { "srv/lists", "srv/kundfiler", "data", "prog", "temp" })
            QDir().mkpath(tmp_.filePath(sub));
        QVERIFY(writeFile(tmp_.filePath("prog/zzdesk"), "old program"));
        // Thirty days old, so a server file dated yesterday is the newer one and the program
        // update comes already checked.
        setTime(tmp_.filePath("prog/zzdesk"), QDateTime::currentDateTimeUtc().addDays(-30));
        prompter_.clear();
    }

private slots:
    // The order matters: the CA must exist before it can sign the server's certificate, the
    // certificate before the server starts, and the server must have told its ports before site_
    // can be built. The HTTP settings, the prompter and the application folder are global and come
    // last.
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        root_ = tmp_.filePath("srv");
        QDir().mkpath(root_);
        const QString dir = tmp_.path();
        // A CA of its own for each run, valid two days. CA:TRUE and keyCertSign are what allow it
        // to sign the server's certificate.
        QVERIFY(run("openssl", { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                 "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=zz update test CA",
                                 "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                 "keyUsage=critical,keyCertSign,cRLSign" },
                    dir));
        QVERIFY(run("openssl", { "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                                 "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1" },
                    dir));
        // The tests address the server by number, and a client checks a numeric host against the
        // IP entries of subjectAltName, not against the common name. Without this entry the
        // certificate would not match 127.0.0.1.
        QVERIFY(writeFile(tmp_.filePath("server.ext"),
                          "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"));
        // By default openssl x509 -req does not take extensions over from the request, so they are
        // handed in through server.ext.
        QVERIFY(run("openssl", { "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                 "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext" },
                    dir));
        QVERIFY(run("openssl", { "genpkey", "-algorithm", "ed25519", "-out", "signing.key" }, dir));
        QVERIFY(run("openssl", { "genpkey", "-algorithm", "ed25519", "-out", "other.key" }, dir));
        QVERIFY(run("openssl", { "pkey", "-in", "signing.key", "-pubout", "-out", "signing.pub" }, dir));
        publicKey_ = readAll(tmp_.filePath("signing.pub"));

        // The server's output goes straight to the output of the test run, so its messages stand
        // beside the failing test and no unread pipe can fill up.
        server_.setProcessChannelMode(QProcess::ForwardedChannels);
        server_.start("python3", { ZZ_UPDATE_SERVER, root_, tmp_.filePath("server.pem"), tmp_.filePath("server.key"),
                                   tmp_.filePath("ready") });
        // The server makes this file when it runs. Waiting for it, for at most 15 seconds, keeps
        // the first request from coming before there is a port to connect to.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tmp_.filePath("ready")), 15000);
        const QList<QByteArray> ports = readAll(tmp_.filePath("ready")).trimmed().split('\t');
        site_ = QString("https://127.0.0.1:%1/").arg(QString::fromLatin1(ports.value(0)));
        proxyPort_ = ports.value(1).toInt();
        // Starts from the settings in force and changes only the CA bundle, so that the test CA is
        // accepted while the rest stays as it was.
        HttpSettings settings = CurrentHttpSettings();
        settings.caBundlePath = tmp_.filePath("ca.pem");
        SetHttpSettings(settings);
        Prompt::install(&prompter_);
        SetAppFolder(tmp_.filePath("data"));
        SetSettingsKeys(QStringLiteral("k3y-of-the-test!"), QStringLiteral("iv-of-the-test!!"));
    }

    // The prompter is a member of this object, so the global pointer is cleared before the object
    // goes. The server is stopped and waited for here, while tmp_ still exists, because its files
    // lie in that folder.
    void cleanupTestCase()
    {
        Prompt::install(nullptr);
        server_.kill();
        server_.waitForFinished();
    }

    // Qt Test calls this before every test function and again before each data row, so no row sees
    // the files or prompts of the row before.
    void init() { resetFolders(); }

    void versionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("10 after 9") << "10" << "9" << 1;
        QTest::newRow("6.9 before 7") << "6.9" << "7" << -1;
        QTest::newRow("7.10 after 7.9") << "7.10" << "7.9" << 1;
        QTest::newRow("7.0 equals 7") << "7.0" << "7" << 0;
        QTest::newRow("text part") << "7.1b" << "7.1a" << 1;
        // The leading number decides before the letters are looked at: 1 is less than 2. Compared
        // as plain text, "10" would also fall before "1a", which the row "10 after 1a" excludes.
        QTest::newRow("digits before letters") << "1a" << "2" << -1;
        QTest::newRow("1a after 1") << "1a" << "1" << 1;
        QTest::newRow("10 after 1a") << "10" << "1a" << 1;
        QTest::newRow("leading zeros") << "7.010" << "7.10" << 0;
        // Twenty nines against a one with twenty zeros. Neither fits in 64 bits, so a comparison
        // that converts to an integer would overflow or fail; the numbers have to be compared as
        // digits.
        QTest::newRow("more digits than a long holds") << "99999999999999999999" << "100000000000000000000" << -1;
        QTest::newRow("letters ignore case") << "7.1RC" << "7.1rc" << 0;
        QTest::newRow("rc2 before rc10") << "7.1rc2" << "7.1rc10" << -1;
        QTest::newRow("a text part after a missing one") << "7.beta" << "7" << 1;
    }
    // Each pair is compared both ways round, and the result must be exactly -1, 0 or 1, not just
    // some negative or positive number.
    void versionsCompareAsNumbers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(CompareVersions(a, b), order);
        QCOMPARE(CompareVersions(b, a), -order);
    }

    // One order over any set: never a < b < c with c < a, and a sort gives
    // what the numbers say.
    void versionsAreOneOrder()
    {
        // Twenty versions give 8000 triples. Comparing numbers as numbers but mixed parts as text
        // would make a ring: 2 before 10, 10 before 1a, and 1a before 2. std::sort has undefined
        // behaviour with such a comparison.
        const QStringList versions { "2", "10", "1a", "1", "1.0", "1b", "1.a", "7.32", "7.4", "7.40", "7.3a",
                                     "7.3-beta", "7.3 rc1", "07.03", "a", "B", "", "0", "1_1", "99999999999999999999" };
        for (const QString& a : versions) {
            for (const QString& b : versions) {
                // With a and b the same this also demands 0, the only number equal to its own
                // negative.
                QCOMPARE(CompareVersions(a, b), -CompareVersions(b, a));
                for (const QString& c : versions) {
                    if (CompareVersions(a, b) <= 0 && CompareVersions(b, c) <= 0)
                        QVERIFY2(CompareVersions(a, c) <= 0, qPrintable(a + " " + b + " " + c));
                }
            }
        }
        QStringList sorted = { "10", "1a", "2", "1", "1.0.1", "7.32", "7.4" };
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return CompareVersions(a, b) < 0; });
        // 7.4 stands before 7.32 because 4 is less than 32; a decimal reading would turn them
        // round. 1.0.1 comes after 1 but before 1a.
        QCOMPARE(sorted, (QStringList { "1", "1.0.1", "1a", "2", "7.4", "7.32", "10" }));
    }

    void headersAreRead_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("local");
        // Test runs keep TZ=Europe/Stockholm: summer time +2, winter +1, and a
        // late hour carries into the next day.
        QTest::newRow("summer") << "HTTP/1.1 200 OK\r\nContent-Length: 5120\r\nLast-Modified: Wed, 21 Oct 2015 07:28:00 GMT"
                                << "5120" << "2015-10-21 09:28:00";
        QTest::newRow("late in winter, lower-case names")
            << "HTTP/2 200\r\ncontent-length: 7\r\nlast-modified: Tue, 02 Jan 2024 23:10:00 GMT" << "7"
            << "2024-01-03 00:10:00";
        QTest::newRow("no such headers") << "HTTP/1.1 200 OK\r\nContent-Type: text/plain" << "" << "";
        QTest::newRow("unreadable date") << "HTTP/1.1 200 OK\r\nLast-Modified: yesterday" << "" << "";
        // MonthNumberOf answers "01" for a month it does not know, as checked below. This row
        // makes sure that such a date still gives an empty text and is not shown as January.
        QTest::newRow("bad month") << "HTTP/1.1 200 OK\r\nLast-Modified: Tue, 02 Foo 2024 23:10:00 GMT" << "" << "";
    }
    void headersAreRead()
    {
        QFETCH(QString, header);
        QFETCH(QString, length);
        QFETCH(QString, local);
        QCOMPARE(ContentLengthOf(header), length);
        QCOMPARE(LastModifiedText(header), local);
        // The month comes as two digits, and lower case is accepted.
        QCOMPARE(MonthNumberOf("jun"), QString("06"));
        QCOMPARE(MonthNumberOf("xyz"), QString("01"));
    }

    void addressesAreSettled_data()
    {
        QTest::addColumn<QStringList>("settings"); // key=value
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("expected"); // auto, client folder, client list, update
        const QString s = "https://upd.example/";
        QTest::newRow("defaults") << QStringList() << ""
                                  << QStringList { s + "download/auto/", s + "kundfiler/", s + "cgi-bin/kundfiler.asp",
                                                   s + "updates/" };
        // Only the client folder and the client list move to the second base address; the auto and
        // update folders stay on the first.
        QTest::newRow("plus edition")
            << QStringList { "VilmaroTervalonPlus=1" } << ""
            << QStringList { s + "download/auto/", "https://prod.example/vmn/plus/kundfiler/",
                             "https://prod.example/vmn/plus/plus_kundfiler.asp", s + "updates/" };
        QTest::newRow("own client folder, url parameter without slash")
            << QStringList { "OnlineDir.Client=https://c.example/k/", "OnlineDir.Update=https://u.example/" }
            << "https://a.example/auto"
            << QStringList { "https://a.example/auto/", "https://c.example/k/", "https://c.example/k/kundfiler.asp",
                             "https://u.example/" };
    }
    void addressesAreSettled()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, url);
        QFETCH(QStringList, expected);
        QMap<QString, QString> map;
        // Splits at the first equals sign only, so a value may hold further ones.
        for (const QString& kv : settings)
            map.insert(kv.section('=', 0, 0), kv.section('=', 1));
        // The base addresses are given without a final slash here, while context() gives them with
        // one. Both forms have to work.
        const UpdateAddresses a
            = SettleUpdateAddresses("zzdesk", "https://upd.example", "https://prod.example", map, url, QString());
        QCOMPARE((QStringList { a.autoFolderUrl, a.clientFolderUrl, a.clientListUrl, a.updateFolderUrl }), expected);
        QCOMPARE(a.autoName, QString("auto_zzdesk"));
    }

    void proxySettingsRoundTrip()
    {
        const QString file = tmp_.filePath("UpdateOnline.cfg");
        UpdateProxy p;
        QVERIFY(SaveProxySettings(file, p));
        QVERIFY(!QFile::exists(file)); // nothing to keep

        p.port = "8080";
        QVERIFY(SaveProxySettings(file, p));
        // A port alone is reason enough to write the file, even with the proxy switched off;
        // compare the untouched settings above, which leave none.
        QVERIFY(readAll(file).contains("Proxy=0"));

        p.use = true;
        p.address = "proxy.local";
        p.user = "anna";
        p.password = "Hemligt-123";
        QVERIFY(SaveProxySettings(file, p));
        // Looks at the raw file as well as at the loaded settings: a round trip alone would also
        // succeed if the password were stored in clear text.
        const QByteArray bytes = readAll(file);
        QVERIFY(!bytes.contains("Hemligt-123"));
        QVERIFY(bytes.contains("ProxyPassword=Encrypted.Hex:"));
        QVERIFY(bytes.startsWith("ProxyAddress=proxy.local\r\nProxyPort=8080\r\nProxyUserID=anna\r\n"));
        const UpdateProxy back = LoadProxySettings(file);
        QCOMPARE(back.use, true);
        QCOMPARE(back.address, QString("proxy.local"));
        QCOMPARE(back.port, QString("8080"));
        QCOMPARE(back.password, QString("Hemligt-123"));

        QString host;
        QString port;
        // The system proxy gives rise to a question when no address is typed and its port is 3128
        // against 80. The same host at port 80 asks nothing, and neither does any case here with
        // an address already typed.
        QVERIFY(!SystemProxyQuestion("sys.local:3128", "", "80", &host, &port).isEmpty());
        QCOMPARE(host, QString("sys.local"));
        QVERIFY(SystemProxyQuestion("sys.local:80", "", "80", &host, &port).isEmpty());
        QVERIFY(SystemProxyQuestion("sys.local:3128", "typed.local", "80", &host, &port).isEmpty());
    }

    // The whole road: found, downloaded with progress, verified, installed.
    void updateFoundDownloadedVerifiedInstalled()
    {
        UpdateContext c = context();
        const QDateTime serverTime = QDateTime::currentDateTimeUtc().addDays(-1);
        publish("download/auto/auto_zzdesk.exe", QByteArray(300000, 'N'), Signed::Yes, serverTime, "7.2");
        // The text file carries the offered version and date and has no statement of its own. The
        // version signed with the program has to be the same 7.2, or the download is refused, as
        // programVersionRules shows.
        publish("download/auto/auto_zzdesk.txt", "Version=7.2\r\nDate=2026-12-16\r\n", Signed::No);
        publish("updates/zzdesk.chm", "help bytes", Signed::Yes, serverTime);

        const UpdateSearchResult found = SearchForUpdates(c);
        QCOMPARE(found.page, UpdateSearchPage::Found);
        QCOMPARE(found.entries.size(), 2); // no manual on the server
        QCOMPARE(found.entries.at(0).caption, QString("Programuppdatering"));
        QCOMPARE(found.entries.at(0).type, QString("Ver 7.2"));
        // The date shown is the one from the text file, not the file time, which is yesterday.
        QCOMPARE(found.entries.at(0).date, QString("2026-12-16"));
        QVERIFY(found.entries.at(0).checked);
        QCOMPARE(found.entries.at(1).type, QString("Hjälpfil"));
        QVERIFY(found.entries.at(1).checked);

        QList<int> percents;
        QStringList captions;
        const UpdateDownloads d = DownloadUpdates(
            c, found.entries, [&](const QString& caption) { captions << caption; }, [&](int p) { percents << p; });
        QVERIFY2(d.programDownloaded, qPrintable(d.log.join('\n')));
        QCOMPARE(d.updateFiles.size(), 1);
        QCOMPARE(captions, (QStringList { "Programuppdatering", "zzdesk.chm" }));
        QVERIFY(!percents.isEmpty());
        QCOMPARE(percents.last(), 100);
        // The percentages run over both files together: they may repeat but not fall, and they end
        // at 100. A count starting again at 0 for the help file would fail here.
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));

        QVERIFY(InstallUpdates(c, d));
        QCOMPARE(readAll(c.programFile), QByteArray(300000, 'N'));
        // Neither the old program, written by writeFile, nor the server's copy is made executable
        // by this test, so the installation has to set that itself.
        QVERIFY(QFileInfo(c.programFile).isExecutable());
        QCOMPARE(readAll(c.programFile + ".old"), QByteArray("old program"));
        QCOMPARE(readAll(tmp_.filePath("data/zzdesk.chm")), QByteArray("help bytes"));
        QCOMPARE(prompter_.asked().last().text, QString("Uppdateringen slutförd. Starta om programmet."));
    }

    void refusedDownloadsInstallNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("statedName");
        QTest::addColumn<QByteArray>("installed"); // the versions file here
        QTest::addColumn<QString>("reason");
        QTest::newRow("unsigned") << int(Signed::No) << "updates/" << "1" << "" << QByteArray() << "no signed statement";
        QTest::newRow("tampered") << int(Signed::OtherBytes) << "updates/" << "1" << "" << QByteArray()
                                  << "not the one the statement names";
        QTest::newRow("signed by another key")
            << int(Signed::OtherKey) << "updates/" << "1" << "" << QByteArray() << "does not verify";
        // The file is published correctly under updates/; only the address asked for differs. The
        // reason is left empty, and every text contains the empty text, so this row checks only
        // the start of the log line.
        QTest::newRow("cut transfer") << int(Signed::Yes) << "broken/updates/" << "1" << "" << QByteArray() << "";
        QTest::newRow("bare signature of the bytes")
            << int(Signed::BytesOnly) << "updates/" << "1" << "" << QByteArray() << "no signed statement";
        QTest::newRow("renamed") << int(Signed::Yes) << "updates/" << "1" << "zzdesk-2019.chm" << QByteArray()
                                 << "the statement is about zzdesk-2019.chm";
        // As numbers 2.9 is before 2.10, though as text it would be after. The installed name is
        // written ZZDesk.chm, so the row also requires that names are matched without regard to
        // case.
        QTest::newRow("older than the one installed")
            << int(Signed::Yes) << "updates/" << "2.9" << "" << QByteArray("ZZDesk.chm=2.10\r\n")
            << "version 2.9 is older than 2.10";
    }
    void refusedDownloadsInstallNothing()
    {
        QFETCH(int, how);
        QFETCH(QString, folder);
        QFETCH(QString, version);
        QFETCH(QString, statedName);
        QFETCH(QByteArray, installed);
        QFETCH(QString, reason);
        UpdateContext c = context();
        // Has to be in place before the download, since the version is compared there and not
        // first at installation.
        if (!installed.isEmpty())
            QVERIFY(writeFile(InstalledVersionsFile(c), installed));
        publish("updates/zzdesk.chm", QByteArray(50000, 'h'), Signed(how), {}, version, statedName);
        // The entry is made by hand, without a search, so that the folder can be chosen freely for
        // each row.
        UpdateEntry e;
        e.caption = "zzdesk.chm";
        e.fileName = "zzdesk.chm";
        e.folderUrl = site_ + folder;
        e.checked = true;
        const UpdateDownloads d = DownloadUpdates(c, { e }, {}, {});
        QVERIFY(!d.downloaded);
        QVERIFY(d.updateFiles.isEmpty());
        QCOMPARE(d.log.size(), 1);
        QVERIFY2(d.log.first().startsWith("zzdesk.chm misslyckades att ladda ner"), qPrintable(d.log.first()));
        QVERIFY2(d.log.first().contains(reason), qPrintable(d.log.first()));
        QVERIFY(!QFile::exists(d.stagingFolder + "/zzdesk.chm"));
        // With nothing downloaded the installation answers false, writes no file, and still clears
        // away the staging folder.
        QVERIFY(!InstallUpdates(c, d));
        QVERIFY(!QFile::exists(tmp_.filePath("data/zzdesk.chm")));
        QVERIFY(!QFile::exists(d.stagingFolder));
    }

    // The program: never older than the running one, and the version the
    // list offered is the version that comes.
    void programVersionRules_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("stated");
        QTest::addColumn<bool>("downloaded");
        // The running program is 7.32. 7.40 is newer, and 7.4 is older because 4 is less than 32.
        // In the last row 7.33 would be new enough, but the list promised 7.40, so it is refused.
        QTest::newRow("newer") << "7.40" << "7.40" << true;
        QTest::newRow("older than the running one") << "7.4" << "7.4" << false;
        QTest::newRow("not the offered version") << "7.40" << "7.33" << false;
    }
    void programVersionRules()
    {
        QFETCH(QString, offered);
        QFETCH(QString, stated);
        QFETCH(bool, downloaded);
        UpdateContext c = context();
        c.programVersion = "7.32";
        publish("download/auto/auto_zzdesk.exe", "program bytes", Signed::Yes,
                QDateTime::currentDateTimeUtc().addDays(-1), stated);
        publish("download/auto/auto_zzdesk.txt", ("Version=" + offered + "\r\n").toLatin1(), Signed::No);
        const UpdateSearchResult found = SearchForUpdates(c);
        // The program is listed in all three rows; the refusal comes first in DownloadUpdates,
        // when the signed version is known.
        QCOMPARE(found.entries.size(), 1);
        const UpdateDownloads d = DownloadUpdates(c, found.entries, {}, {});
        QVERIFY2(d.programDownloaded == downloaded, qPrintable(d.log.join('\n')));
        QCOMPARE(InstallUpdates(c, d), downloaded);
        QCOMPARE(readAll(c.programFile), downloaded ? QByteArray("program bytes") : QByteArray("old program"));
    }

    // What was verified is what is installed: a staged file changed or
    // swapped before "Slutför", or a staging folder no longer private,
    // installs nothing of it.
    void stagedFilesAreCheckedAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("helpInstalled");
        QTest::addColumn<bool>("programInstalled");
        QTest::addColumn<QString>("message");
        QTest::newRow("untouched") << "" << true << true << "Uppdateringen slutförd. Starta om programmet.";
        QTest::newRow("file swapped") << "swap" << false << true
                                      << "Filen zzdesk.chm har ändrats efter kontrollen och installeras inte.";
        // Here the file stays the same file on disk and only its content changes, so comparing the
        // file's identity is not enough. In the swap row it is another file under the old name.
        QTest::newRow("file written in place") << "write" << false << true
                                               << "Filen zzdesk.chm har ändrats efter kontrollen och installeras inte.";
        QTest::newRow("file replaced by a link")
            << "link" << false << true << "Filen zzdesk.chm har ändrats efter kontrollen och installeras inte.";
        QTest::newRow("program swapped") << "program" << true << false
                                         << "Filen auto_zzdesk.exe har ändrats efter kontrollen och installeras inte.";
        QTest::newRow("folder opened to others") << "open" << false << false
                                                 << "De nedladdade filerna har ändrats; inget installeras.";
        QTest::newRow("folder replaced") << "folder" << false << false
                                         << "De nedladdade filerna har ändrats; inget installeras.";
    }
    void stagedFilesAreCheckedAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, helpInstalled);
        QFETCH(bool, programInstalled);
        QFETCH(QString, message);
        UpdateContext c = context();
        const QDateTime serverTime = QDateTime::currentDateTimeUtc().addDays(-1);
        publish("download/auto/auto_zzdesk.exe", "new program", Signed::Yes, serverTime, "7.5");
        publish("download/auto/auto_zzdesk.txt", "Version=7.5\r\n", Signed::No);
        publish("updates/zzdesk.chm", "help bytes", Signed::Yes, serverTime);
        const UpdateDownloads d = DownloadUpdates(c, SearchForUpdates(c).entries, {}, {});
        QVERIFY2(d.programDownloaded && d.updateFiles.size() == 1, qPrintable(d.log.join('\n')));

        // Staged in a folder of its own under the temporary folder, made here and closed to others.
        const QFileInfo staging(d.stagingFolder);
        QCOMPARE(staging.absolutePath(), QFileInfo(tmp_.filePath("temp")).absoluteFilePath());
        QVERIFY(staging.fileName().startsWith("zz-update-"));
        // Qt's permission flags are hexadecimal, one digit each for user, group and others. 0x0700
        // means that the user may read, write and enter, and nobody else may do anything.
        QCOMPARE(int(QFile::permissions(d.stagingFolder) & 0x0777), 0x0700);
        QVERIFY(QFileInfo(d.stagingFolder).ownerId() == ::geteuid());
        QCOMPARE(d.updateFiles.first(), d.stagingFolder + "/zzdesk.chm");

        const QString help = d.updateFiles.first();
        QVERIFY(writeFile(tmp_.filePath("evil.chm"), "evil bytes"));
        if (change == "swap") {
            // The system's rename replaces an existing target in one step, while QFile::rename
            // refuses when the target exists. Both paths lie in tmp_, so it stays within one file
            // system.
            QVERIFY(::rename(QFile::encodeName(tmp_.filePath("evil.chm")).constData(), QFile::encodeName(help).constData()) == 0);
        } else if (change == "write") {
            QVERIFY(writeFile(help, "evil bytes"));
        } else if (change == "link") {
            QVERIFY(QFile::remove(help));
            QVERIFY(QFile::link(tmp_.filePath("evil.chm"), help));
        } else if (change == "program") {
            QVERIFY(writeFile(d.newProgramFile, "evil program"));
        } else if (change == "open") {
            QVERIFY(QFile::setPermissions(d.stagingFolder, QFile::permissions(d.stagingFolder) | QFile::ReadOther
                                                               | QFile::WriteOther | QFile::ExeOther));
        } else if (change == "folder") {
            // Another folder of the same files under the same name.
            const QString moved = d.stagingFolder + "-moved";
            // The link leads to the very same files with unchanged content and permissions, so
            // checking each file alone would find nothing. It is the folder itself that is no
            // longer the one made for the download.
            QVERIFY(QDir().rename(d.stagingFolder, moved));
            QVERIFY(QFile::link(moved, d.stagingFolder));
        }
        // The result tells only whether the program was installed: with the program swapped it is
        // false although the help file went in.
        QCOMPARE(InstallUpdates(c, d), programInstalled);
        QCOMPARE(readAll(tmp_.filePath("data/zzdesk.chm")), helpInstalled ? QByteArray("help bytes") : QByteArray());
        QCOMPARE(readAll(c.programFile), programInstalled ? QByteArray("new program") : QByteArray("old program"));
        QVERIFY(!prompter_.asked().isEmpty());
        QVERIFY2(prompter_.asked().first().text.startsWith(message), qPrintable(prompter_.asked().first().text));
        // What is installed is noted with its signed version, the default 1 for the help file and
        // 7.5 for the program. This is the record that a later download is compared with.
        if (helpInstalled)
            QVERIFY(readAll(InstalledVersionsFile(c)).contains("zzdesk.chm=1\r\n"));
        if (programInstalled)
            QVERIFY(readAll(InstalledVersionsFile(c)).contains("auto_zzdesk.exe=7.5\r\n"));
        if (change != "folder" && change != "open")
            QVERIFY(!QFileInfo::exists(d.stagingFolder));
    }

    void programOfferRules_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("localAgeDays"); // the program here, days before the server's file
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("checked");
        QTest::newRow("under the minimum") << "6.9" << 30 << false << false;
        QTest::newRow("10 is above 7") << "10.0" << 30 << true << true;
        // Both files have the same time here, so the program is offered but not checked in
        // advance.
        QTest::newRow("same day here") << "7.5" << 0 << true << false;
    }
    void programOfferRules()
    {
        QFETCH(QString, version);
        QFETCH(int, localAgeDays);
        QFETCH(bool, offered);
        QFETCH(bool, checked);
        UpdateContext c = context();
        c.minimumVersion = "7";
        // A minute back, so that the server's file is not dated in the future.
        const QDateTime serverTime = QDateTime::currentDateTime().addSecs(-60);
        // The statement keeps the default version 1, which does not matter here: the test only
        // searches, and the offered version comes from the text file.
        publish("download/auto/auto_zzdesk.exe", "new", Signed::Yes, serverTime);
        publish("download/auto/auto_zzdesk.txt", ("Version=" + version + "\r\n").toLatin1(), Signed::No);
        setTime(c.programFile, serverTime.addDays(-localAgeDays));
        const UpdateSearchResult r = SearchForUpdates(c);
        QCOMPARE(!r.entries.isEmpty(), offered);
        QCOMPARE(r.page, offered ? UpdateSearchPage::Found : UpdateSearchPage::NothingFound);
        if (offered)
            QCOMPARE(r.entries.first().checked, checked);
    }

    void customerFilesAndMessages()
    {
        UpdateContext c = context();
        c.customer.number = "1234";
        const QDateTime listDate = QDateTime(QDate(2026, 12, 1), QTime(12, 0), QTimeZone::utc());
        // Each line holds a name, a size and a time with tabs between. Of these five, the message
        // is shown instead of listed and the name with a folder in it is dropped, which leaves
        // logo, card and odd.
        QVERIFY(writeFile(serverPath("lists/1234.txt"), "1234-mess.txt\t20\t2026-12-01 12:00:00\r\n"
                                                        "1234-logo.jpg\t2048\t2026-12-01 12:00:00\r\n"
                                                        "card.vmb\t900\t2026-12-01 12:00:00\r\n"
                                                        "../evil.txt\t1\t2026-12-01 12:00:00\r\n"
                                                        "odd.txt\tmany\t2026-12-01 12:00:00\r\n"));
        QVERIFY(writeFile(serverPath("kundfiler/1234-mess.txt"), "Hej från leverantören"));
        publish("kundfiler/1234-logo.jpg", "jpeg bytes");
        publish("kundfiler/card.vmb", "layout");
        // The layout here is newer than the server's: listed unchecked.
        QVERIFY(writeFile(tmp_.filePath("data/layout/card.vmb"), "local layout"));
        setTime(tmp_.filePath("data/layout/card.vmb"), listDate.addDays(1));

        QList<UpdateEntry> entries;
        ListCustomerFiles(c, entries);
        QCOMPARE(prompter_.asked().size(), 1);
        QCOMPARE(prompter_.asked().first().text, QString("Hej från leverantören"));
        QCOMPARE(prompter_.asked().first().caption, QString("Kundmeddelande"));
        QVERIFY(readAll(serverPath("deleted.txt")).contains("1234-mess.txt"));
        QCOMPARE(entries.size(), 3); // never the message, never a name with a folder in it
        // The caption loses the customer number in front, but the installed file below keeps its
        // full name, 1234-logo.jpg.
        QCOMPARE(entries.at(0).caption, QString("logo.jpg"));
        QCOMPARE(entries.at(0).type, QString("Bildfil"));
        QVERIFY(entries.at(0).checked);
        QCOMPARE(entries.at(1).caption, QString("card.vmb"));
        QVERIFY(!entries.at(1).checked);
        QCOMPARE(entries.at(2).size, QString()); // a size that is no number does not stop the list

        const UpdateDownloads d = DownloadUpdates(c, { entries.at(0) }, {}, {});
        QCOMPARE(d.customerFiles.size(), 1);
        InstallUpdates(c, d);
        QCOMPARE(readAll(tmp_.filePath("data/1234-logo.jpg")), QByteArray("jpeg bytes"));
        QVERIFY(readAll(serverPath("deleted.txt")).contains("1234-logo.jpg"));

        // The group's list for an eight-character number: its message shown, not deleted.
        QFile::remove(serverPath("deleted.txt"));
        prompter_.clear();
        // For 12345678 the list read is that of the first four characters, 1234. The message shown
        // is therefore the one meant for the whole group.
        c.customer.number = "12345678";
        c.customer.groupLists = true;
        QVERIFY(writeFile(serverPath("lists/1234.txt"), "1234-mess.txt\t20\t2026-12-01\r\n"));
        QVERIFY(writeFile(serverPath("kundfiler/1234-mess.txt"), "Till hela gruppen"));
        entries.clear();
        ListCustomerFiles(c, entries);
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY(!QFile::exists(serverPath("deleted.txt")));
        QVERIFY(entries.isEmpty());
    }

    void requestsGoThroughTheProxy()
    {
        publish("updates/zzdesk.chm", "via proxy");
        UpdateProxy p;
        p.use = true;
        p.address = "127.0.0.1";
        p.port = QString::number(proxyPort_);
        p.user = "proxyuser";
        p.password = "proxypass";
        QString text;
        // Without a file name the answer is put into the text. The request itself succeeds only if
        // the proxy accepts the user and password.
        QVERIFY(UpdateDownload(site_ + "updates/zzdesk.chm", QString(), &text, p).ok);
        QCOMPARE(text, QString("via proxy"));
        // The proxy notes the host and port it was asked to connect to, which shows that the
        // request did not go directly to the server.
        QVERIFY(readAll(serverPath("proxy.txt")).contains("127.0.0.1:"));
        p.password = "wrong";
        // A known value beforehand shows that a refused request leaves the caller's text
        // untouched.
        text = "kept";
        QVERIFY(!UpdateDownload(site_ + "updates/zzdesk.chm", QString(), &text, p).ok);
        QCOMPARE(text, QString("kept"));
    }

    // Each call of next() finishes its work before it returns, so the page can be checked directly
    // afterwards: the first searches, the second downloads and the third installs and closes the
    // dialog.
    void wizardWalksThePages()
    {
        UpdateContext c = context();
        publish("download/auto/auto_zzdesk.exe", "wizard program", Signed::Yes,
                QDateTime::currentDateTimeUtc().addDays(-1), "7.3");
        publish("download/auto/auto_zzdesk.txt", "Version=7.3\r\n", Signed::No);
        // A folder of its own keeps this wizard away from the proxy settings that
        // proxySettingsRoundTrip leaves in tmp_.
        const QString cfg = tmp_.filePath("wizard/UpdateOnline.cfg");
        QDir().mkpath(tmp_.filePath("wizard"));
        TdlgGetUpdate wizard(c, "Zozuror", cfg);
        wizard.show();
        QCOMPARE(wizard.windowTitle(), QString("Uppdatera Zozuror"));
        QVERIFY(wizard.grab().save(tmp_.filePath("wizard-start.png")));
        wizard.next();
        QCOMPARE(wizard.page(), 3);
        auto* next = UiOf(wizard).btNext;
        QVERIFY(next->isEnabled());
        wizard.setEntryChecked(0, false);
        QVERIFY(!next->isEnabled()); // nothing chosen, nothing to fetch
        wizard.setEntryChecked(0, true);
        QVERIFY(next->isEnabled());
        QVERIFY(wizard.grab().save(tmp_.filePath("wizard-found.png")));
        wizard.next();
        QCOMPARE(wizard.page(), 7);
        QCOMPARE(next->text(), QString("Slutför"));
        // True as soon as a new program is downloaded, before anything is installed.
        QVERIFY(wizard.restartNeeded());
        QVERIFY(wizard.grab().save(tmp_.filePath("wizard-install.png")));
        wizard.next();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QCOMPARE(readAll(c.programFile), QByteArray("wizard program"));
        // The pictures disappear with tmp_ unless ZZ_SHOTS names a folder to keep them in.
        // QFile::copy does not replace existing files, so older pictures there remain.
        const QString shots = qEnvironmentVariable("ZZ_SHOTS");
        if (!shots.isEmpty()) {
            for (const char* name : { "wizard-start.png", "wizard-found.png", "wizard-install.png" })
                QFile::copy(tmp_.filePath(name), shots + u'/' + name);
        }
    }

    void cancelKeepsTheProxyFields()
    {
        const QString cfg = tmp_.filePath("UpdateOnline.cfg");
        // proxySettingsRoundTrip uses the same file name, and resetFolders does not remove it.
        // Starting without the file makes sure that the port found at the end comes from this
        // dialog.
        QFile::remove(cfg);
        TdlgGetUpdate wizard(context(), "Zozuror", cfg);
        UiOf(wizard).edPort->setText("3128");
        // Cancelling rejects the dialog but still saves the fields typed in it. The port alone is
        // enough for the file to be written.
        UiOf(wizard).btCancel->click();
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
        QVERIFY(readAll(cfg).contains("ProxyPort=3128"));
    }
};

// The test class is declared in this source file, so the code moc makes for it has to be included
// after it; without that its signal and slot tables would be missing when linking.
QTEST_MAIN(TestUpdateWizard)
#include "test_updatewizard.moc"
