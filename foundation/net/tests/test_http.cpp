/*
 * Exercises the HTTP layer through its public calls against loopback servers, comparing the
 * answer, the last-result values and what the server recorded. initTestCase creates the test
 * authorities, four servers and an empty plug-in folder once; init restores the settings and
 * clears the records before every data row, and cleanup unloads the plug-in and deletes its files
 * afterwards. The layer's state is process-wide, so a test that changes settings works on a copy
 * of base_, and the one that keeps a POST client has to release it itself.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#include <memory>

#include "foundation/net/http.h"
#include "foundation/pluginhost.h"
#include "foundation/records.h"
#include "loopbackserver.h"
#include "testpki.h"

namespace {

const QString kTab = QStringLiteral("\t");

// One parsed form part. hasFileName is kept apart from fileName because a missing filename
// parameter and an empty one are different things on the wire.
struct FormField {
    QByteArray name;
    QByteArray fileName;
    bool hasFileName = false;
    QByteArray contentType;
    QByteArray value;
};

// The 9 is the length of "boundary=". Without it in the header, a first line "--abc" gives "abc";
// that route needs at least one part, since an empty form begins with the closing delimiter.
QByteArray boundaryOf(const QByteArray& contentType, const QByteArray& body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (at >= 0)
        return contentType.mid(at + 9);
    // PUT carries the form under another content type: the first line tells it.
    return body.left(body.indexOf("\r\n")).mid(2);
}

// Takes the first match, and "name=\"" also occurs inside "filename=\"", so this relies on the
// name being written before the file name. It stops at the next quote, which holds because the
// sender writes quotes inside a value as %22.
QByteArray quotedParameter(const QByteArray& headers, const QByteArray& name, bool* found = nullptr)
{
    const QByteArray mark = name + "=\"";
    const qsizetype at = headers.indexOf(mark);
    if (found)
        *found = at >= 0;
    if (at < 0)
        return {};
    const qsizetype start = at + mark.size();
    return headers.mid(start, headers.indexOf('"', start) - start);
}

// Splits a multipart/form-data body; an unreadable body gives no fields and *ok false.
QList<FormField> parseForm(const QByteArray& contentType, const QByteArray& body, bool* ok)
{
    QList<FormField> fields;
    const QByteArray boundary = boundaryOf(contentType, body);
    const QByteArray delimiter = "--" + boundary;
    *ok = !boundary.isEmpty() && body.endsWith(delimiter + "--\r\n");
    if (!*ok)
        return fields;
    // Cuts off the closing delimiter, its two dashes and CR LF, hence the 4. An empty form leaves
    // nothing here, so the loop does not run and the result is no fields with *ok true.
    const QByteArray inner = body.left(body.size() - delimiter.size() - 4);
    qsizetype pos = 0;
    // Requires the next delimiter exactly at pos; stray bytes between parts end the loop early,
    // and the length check at the end then turns *ok false.
    while (inner.indexOf(delimiter + "\r\n", pos) == pos) {
        pos += delimiter.size() + 2;
        const qsizetype headEnd = inner.indexOf("\r\n\r\n", pos);
        // headEnd may be -1 here; the check below rejects that before it is used in any offset.
        qsizetype next = inner.indexOf("\r\n" + delimiter, headEnd);
        if (next < 0)
            next = inner.size() - 2; // the last part's CR LF before the closing delimiter
        if (headEnd < 0 || !inner.mid(next).startsWith("\r\n")) {
            *ok = false;
            return fields;
        }
        const QByteArray headers = inner.mid(pos, headEnd - pos);
        FormField field;
        field.name = quotedParameter(headers, "name");
        field.fileName = quotedParameter(headers, "filename", &field.hasFileName);
        for (const QByteArray& line : headers.split('\n')) {
            if (line.startsWith("Content-Type: "))
                field.contentType = line.mid(14).trimmed();
        }
        // With headEnd 50 and next 57 the value starts at 54 and is 3 bytes long, the CR LF before
        // the delimiter left out.
        field.value = inner.mid(headEnd + 4, next - headEnd - 4);
        fields << field;
        // Steps over the CR LF that ends the value, to the next delimiter or, after the last part,
        // to the end of inner.
        pos = next + 2;
    }
    *ok = pos == inner.size();
    return fields;
}

// The expected Authorization value, built here from scratch so that the layer's own encoding is
// checked against something else: UTF-8 first, then Base64.
QByteArray basicHeader(const QString& user, const QString& password)
{
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

// RTLD_NOLOAD never loads the library; it gives a handle only when the file is already in the
// process. That handle counts as one more reference, so it must be closed again or the check
// itself would keep the plug-in loaded.
bool isMapped(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

} // namespace

// The servers and certificates live for the whole run, because issuing certificates and starting
// threads for each row would be wasted work; what a row changes is put back by init and cleanup.
class TestHttp : public QObject {
    Q_OBJECT

private:
    // Holds the PEM files and the plug-in folder. As the first member it is destroyed last, and
    // its content is deleted with it.
    QTemporaryDir dir_;
    std::unique_ptr<TestCertificateAuthority> ca_;
    // Signs no server certificate; trusting it instead of ca_ turns the good https server into one
    // from an unknown authority.
    std::unique_ptr<TestCertificateAuthority> otherCa_;
    std::unique_ptr<LoopbackServer> https_;
    std::unique_ptr<LoopbackServer> http_;
    // Its certificate comes from the trusted authority but names other.invalid, so the host name
    // check is the only thing that can reject it.
    std::unique_ptr<LoopbackServer> wrongName_;
    std::unique_ptr<LoopbackServer> mute_;
    // The settings every row starts from. Tests copy it and pass the copy to SetHttpSettings;
    // changing it in place would reach all later rows.
    HttpSettings base_;
    QString pluginDir_;

    // Maps the server name of a data row to the server. Any name not listed gives the https one,
    // so a misspelled name does not fail here.
    LoopbackServer& server(const QString& which)
    {
        if (which == QLatin1String("http"))
            return *http_;
        if (which == QLatin1String("wrong name"))
            return *wrongName_;
        if (which == QLatin1String("mute"))
            return *mute_;
        return *https_;
    }

    // Returns the full path, or an empty string when the file could not be opened or fully
    // written. The file is closed when the QFile goes out of scope, before the caller uses the
    // path.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return file.fileName();
    }

    // QFile::copy does not overwrite, so this depends on cleanup having removed the last row's
    // plug-in. A failing QVERIFY marks the test as failed but returns from this helper only; the
    // calling test goes on.
    void installPlugin(const QString& fileName)
    {
        QVERIFY(QFile::copy(QStringLiteral(ZZ_TEST_PLUGIN), QDir(pluginDir_).filePath(fileName)));
    }

    // Empties the request lists, not the connection counters, so a test that cares about
    // connections has to compare with a count it took before.
    void clearServers()
    {
        for (auto* s : { https_.get(), http_.get(), wrongName_.get(), mute_.get() })
            s->clear();
    }

private slots:
    // Certificates come first because the https servers take them at construction. The checks are
    // spread between the steps so that a broken setup stops the run at its cause rather than in
    // some later test.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ca_ = std::make_unique<TestCertificateAuthority>("Desk Test CA");
        otherCa_ = std::make_unique<TestCertificateAuthority>("Unrelated Test CA");
        QVERIFY(ca_->isValid() && otherCa_->isValid());
        const TestCertificate local = ca_->issueServerCertificate(
            "localhost", { QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost") });
        const TestCertificate elsewhere
            = ca_->issueServerCertificate("other.invalid", { QStringLiteral("DNS:other.invalid") });
        QVERIFY(!local.certificatePem.isEmpty() && !elsewhere.certificatePem.isEmpty());

        base_.caBundlePath = writeFile(QStringLiteral("ca.pem"), ca_->certificatePem());
        // An empty path would select the system's certificates, and then every https test would
        // fail for a reason far from here.
        QVERIFY(!base_.caBundlePath.isEmpty());
        // Half of the server's kHangMs of 10000, so even with the base limits the client gives up
        // before a silent server hangs up.
        base_.connectTimeoutMs = 5000;
        base_.readTimeoutMs = 5000;

        https_ = std::make_unique<LoopbackServer>(
            LoopbackServer::Mode::Https, local.certificatePem, local.privateKeyPem);
        http_ = std::make_unique<LoopbackServer>(LoopbackServer::Mode::Http);
        wrongName_ = std::make_unique<LoopbackServer>(
            LoopbackServer::Mode::Https, elsewhere.certificatePem, elsewhere.privateKeyPem);
        mute_ = std::make_unique<LoopbackServer>(LoopbackServer::Mode::Mute);
        // A server that could not listen keeps port 0; the constructor itself reports nothing.
        QVERIFY(https_->isListening() && http_->isListening() && wrongName_->isListening()
            && mute_->isListening());

        pluginDir_ = dir_.filePath(QStringLiteral("Plugin"));
        QVERIFY(QDir().mkpath(pluginDir_));
        SetPluginFolder(pluginDir_);
    }

    void init()
    {
        SetHttpSettings(base_);
        clearServers();
    }

    // Runs after failed rows too. The plug-in is unloaded before its file goes, so the next row
    // meets neither a library held from this one nor a file that would block installPlugin's copy.
    void cleanup()
    {
        FreeHttpPlugin();
        for (const QString& name : QDir(pluginDir_).entryList(QDir::Files))
            QFile::remove(QDir(pluginDir_).filePath(name));
    }

    // Each reset waits until that server's thread has ended, so no worker is left running when the
    // test object is destroyed.
    void cleanupTestCase()
    {
        https_.reset();
        http_.reset();
        wrongName_.reset();
        mute_.reset();
    }

    // --- replies --------------------------------------------------------------

    void getReadsTheReply_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        // A negative code makes the test skip its status checks.
        QTest::addColumn<int>("code");
        QTest::newRow("request, utf-8 reply") << "request" << 0 << "/text"
                                              << ""
                                              << "Hej åäö" << 200;
        // The server sends the bytes E5 E4 F6 without a charset. E5 would open a three-byte UTF-8
        // sequence, but E4 cannot continue one, so the reply is not valid UTF-8 and is read as
        // Windows-1252.
        QTest::newRow("request, windows-1252 reply") << "request" << 0 << "/latin"
                                                     << ""
                                                     << "Hej åäö" << 200;
        QTest::newRow("request, json") << "request" << 0 << "/json"
                                       << ""
                                       << "{\"ok\":true}" << 200;
        QTest::newRow("request, 201 is a success") << "request" << 0 << "/status/201"
                                                   << ""
                                                   << "status body 201" << 201;
        // /echo would return the body if it had been sent, so the empty answer and the server's
        // empty record both show that it stayed behind.
        QTest::newRow("request, method 4 is a GET without the body") << "request" << 4 << "/echo"
                                                                     << "not to be sent"
                                                                     << "" << 200;
        // HttpGetText leaves the status values alone.
        QTest::newRow("get text, utf-8 reply") << "gettext" << 0 << "/text"
                                               << ""
                                               << "Hej åäö" << -1;
        QTest::newRow("get text, windows-1252 reply") << "gettext" << 0 << "/latin"
                                                      << ""
                                                      << "Hej åäö" << -1;
    }

    // Runs the row through HttpRequest or HttpGetText and then looks at the server's side. Exactly
    // one GET is expected: without a progress callback HttpGetText asks for nothing beforehand,
    // unlike in progressReportsPercents.
    void getReadsTheReply()
    {
        QFETCH(QString, op);
        QFETCH(int, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QFETCH(int, code);
        const QString answer = op == QLatin1String("request")
            ? HttpRequest(method, 1, QString(), QString(), https_->url(path), body, QString())
            : HttpGetText(https_->url(path), QString(), QString(), {}, QString());
        QCOMPARE(answer, expected);
        QCOMPARE(LastHttpError(), QString());
        if (code >= 0) {
            QCOMPARE(LastHttpResponseCode(), code);
            QCOMPARE(LastHttpErrorCode(), 0);
        }
        const QList<SeenRequest> seen = https_->requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, QByteArray("GET"));
        QCOMPARE(seen[0].body, QByteArray());
    }

    // Judged by the server's record, not by the answer: the verb must be DELETE and the text
    // handed in must not have arrived.
    void deleteSendsNoBody()
    {
        HttpRequest(3, 1, QString(), QString(), https_->url("/echo"), QStringLiteral("not to be sent"), QString());
        const QList<SeenRequest> seen = https_->requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, QByteArray("DELETE"));
        QCOMPARE(seen[0].body, QByteArray());
    }

    void postAndPutSendTheBody_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<QByteArray>("contentEncoding");
        QTest::newRow("post, json by default")
            << 1 << ""
            << "{\"a\":1}" << QByteArray("POST") << QByteArray("application/json") << QByteArray("{\"a\":1}")
            << QByteArray("*/*") << QByteArray();
        QTest::newRow("put, own content type") << 2 << "ContentType=text/plain\t"
                                               << "x" << QByteArray("PUT") << QByteArray("text/plain")
                                               << QByteArray("x") << QByteArray("*/*") << QByteArray();
        // Without Utf8Encode the three letters go out as one byte each, E5 E4 F6; the next row
        // sends the same text as six bytes.
        QTest::newRow("post, windows-1252 body")
            << 1 << ""
            << "åäö" << QByteArray("POST") << QByteArray("application/json") << QByteArray("\xe5\xe4\xf6")
            << QByteArray("*/*") << QByteArray();
        QTest::newRow("post, utf-8 body")
            << 1 << "Utf8Encode=1\t"
            << "åäö" << QByteArray("POST") << QByteArray("application/json")
            << QByteArray("\xc3\xa5\xc3\xa4\xc3\xb6") << QByteArray("*/*") << QByteArray();
        QTest::newRow("accept and content encoding")
            << 1 << "Accept=text/xml\tContentEncoding=identity\t"
            << "<a/>" << QByteArray("POST") << QByteArray("application/json") << QByteArray("<a/>")
            << QByteArray("text/xml") << QByteArray("identity");
        // The CR and LF are dropped and the rest stays in the one Accept value, so "text/xml" and
        // "X-Injected: 1" end up joined. The test also checks that no header named X-Injected
        // exists.
        QTest::newRow("a line break in an option adds no header")
            << 2 << "Accept=text/xml\r\nX-Injected: 1\t"
            << "b" << QByteArray("PUT") << QByteArray("application/json") << QByteArray("b")
            << QByteArray("text/xmlX-Injected: 1") << QByteArray();
    }

    void postAndPutSendTheBody()
    {
        QFETCH(int, method);
        QFETCH(QString, options);
        QFETCH(QString, body);
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, accept);
        QFETCH(QByteArray, contentEncoding);
        const QString answer
            = HttpRequest(method, 1, QString(), QString(), https_->url("/echo"), body, options);
        QCOMPARE(LastHttpError(), QString());
        QCOMPARE(answer, body); // echoed, and read back in the code page it went in
        const QList<SeenRequest> seen = https_->requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, verb);
        QCOMPARE(seen[0].header("Content-Type"), contentType);
        QCOMPARE(seen[0].body, bytes);
        QCOMPARE(seen[0].header("Accept"), accept);
        // header() gives an empty value for a missing header, which is what the rows without
        // ContentEncoding expect.
        QCOMPARE(seen[0].header("Content-Encoding"), contentEncoding);
        QVERIFY(!seen[0].hasHeader("X-Injected"));
        // With "Expect: 100-continue" a client holds its body back for an interim reply, and the
        // loopback server sends none.
        QVERIFY(!seen[0].hasHeader("Expect"));
    }

    void formDataSendsTheRecordAsFields_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QByteArray>("contentType"); // prefix
        // Order counts: the list is compared with the parts in the order they were sent.
        QTest::addColumn<QList<QByteArray>>("fields"); // name=value as sent
        // The TAB after each entry ends it and starts no third field. Without Utf8Encode the "å"
        // in the value travels as the single byte E5.
        QTest::newRow("two entries, two fields")
            << 1 << "a=1\tb=två\t"
            << "asFormData=1\t" << QByteArray("multipart/form-data; boundary=")
            << QList<QByteArray> { "a=1", "b=tv\xe5" };
        QTest::newRow("utf-8 values")
            << 1 << "b=två\t"
            << "asFormData=1\tUtf8Encode=1\t" << QByteArray("multipart/form-data; boundary=")
            << QList<QByteArray> { "b=tv\xc3\xa5" };
        // The entry is cut at its first "=", giving the name "url" and the value "a=b".
        QTest::newRow("a value may hold =")
            << 1 << "url=a=b"
            << "asFormData=1\t" << QByteArray("multipart/form-data; boundary=")
            << QList<QByteArray> { "url=a=b" };
        // Text with no "=" yields no entry, so the body is nothing but the closing delimiter,
        // which parseForm accepts as a valid form without fields.
        QTest::newRow("a body without = gives an empty form")
            << 1 << "just text"
            << "asFormData=1\t" << QByteArray("multipart/form-data; boundary=") << QList<QByteArray> {};
        // The header is plain text/plain without a boundary, so parseForm has to take the boundary
        // from the first line of the body.
        QTest::newRow("put sends the form under the configured type")
            << 2 << "a=1\t"
            << "asFormData=1\tContentType=text/plain\t" << QByteArray("text/plain")
            << QList<QByteArray> { "a=1" };
        // The name holds a quote, CR, LF and what looks like a header line. Encoded as %22%0D%0A
        // it stays inside the quoted name; sent raw, it would show up as a Content-Type of the
        // part, which the test requires to be empty.
        QTest::newRow("a quote or line break in a name stays inside it")
            << 1 << "x\"\r\nContent-Type: text/evil=1\t"
            << "asFormData=1\t" << QByteArray("multipart/form-data; boundary=")
            << QList<QByteArray> { "x%22%0D%0AContent-Type: text/evil=1" };
    }

    // Parses what the server received and rebuilds name=value pairs from it. Record fields are
    // plain form fields, so none may carry a file name or a content type; that is what sets them
    // apart from the part HttpPostData sends.
    void formDataSendsTheRecordAsFields()
    {
        QFETCH(int, method);
        QFETCH(QString, body);
        QFETCH(QString, options);
        QFETCH(QByteArray, contentType);
        QFETCH(QList<QByteArray>, fields);
        HttpRequest(method, 1, QString(), QString(), https_->url("/echo"), body, options);
        QCOMPARE(LastHttpError(), QString());
        const QList<SeenRequest> seen = https_->requests();
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen[0].header("Content-Type").startsWith(contentType), seen[0].header("Content-Type"));
        bool ok = false;
        const QList<FormField> form = parseForm(seen[0].header("Content-Type"), seen[0].body, &ok);
        QVERIFY2(ok, seen[0].body);
        QList<QByteArray> sent;
        for (const FormField& field : form) {
            QVERIFY(!field.hasFileName);
            QVERIFY(field.contentType.isEmpty());
            sent << field.name + '=' + field.value;
        }
        QCOMPARE(sent, fields);
    }

    void postDataSendsOnePart_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("partType");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("sentPartType");
        QTest::addColumn<bool>("sentFileName");
        // Covers two things at once: the multipart type is recognised in any case, and .xml gives
        // text/xml by the special rule in ContentTypeForFileName, not by the MIME database.
        QTest::newRow("multipart in other capitals, type from .xml")
            << "Multipart/Form-Data"
            << ""
            << "data.xml" << QByteArray("text/xml") << true;
        QTest::newRow("type from .json") << "multipart/form-data"
                                         << ""
                                         << "data.json" << QByteArray("application/json") << true;
        QTest::newRow("unknown extension") << "multipart/form-data"
                                           << ""
                                           << "data.zzq" << QByteArray("application/octet-stream") << true;
        // An empty file name leaves the filename parameter out altogether, while the part still
        // gets a content type, the fallback for an unknown one.
        QTest::newRow("no part type, no file name") << "multipart/form-data"
                                                    << ""
                                                    << "" << QByteArray("application/octet-stream") << false;
        // The .xml name would give text/xml, so image/png can only have come from the caller's
        // part type.
        QTest::newRow("own part type wins") << "multipart/form-data"
                                            << "image/png"
                                            << "x.xml" << QByteArray("image/png") << true;
    }

    // The data goes out in Windows-1252, "å" as the byte E5. /echo returns the entire multipart
    // body, delimiters and headers included, so the answer is checked for containing the data, not
    // for being equal to it.
    void postDataSendsOnePart()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, partType);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, sentPartType);
        QFETCH(bool, sentFileName);
        const QString answer
            = HttpPostData(https_->url("/echo"), QString(), QString(), QStringLiteral("<v>å</v>"),
                contentType, {}, QStringLiteral("upload"), partType, fileName, QString());
        QCOMPARE(LastHttpError(), QString());
        QVERIFY(answer.contains(QStringLiteral("<v>å</v>")));
        const QList<SeenRequest> seen = https_->requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, QByteArray("POST"));
        bool ok = false;
        const QList<FormField> form = parseForm(seen[0].header("Content-Type"), seen[0].body, &ok);
        QVERIFY2(ok, seen[0].body);
        QCOMPARE(form.size(), 1);
        QCOMPARE(form[0].name, QByteArray("upload"));
        QCOMPARE(form[0].value, QByteArray("<v>\xe5</v>"));
        QCOMPARE(form[0].contentType, sentPartType);
        QCOMPARE(form[0].hasFileName, sentFileName);
        QCOMPARE(QString::fromLatin1(form[0].fileName), fileName);
    }

    // With a content type other than multipart/form-data the field name and file name play no
    // part: the body is the bare text, and the .xml name does not affect the Content-Type header.
    void postDataSendsAPlainBody()
    {
        const QString answer = HttpPostData(https_->url("/echo"), QString(), QString(),
            QStringLiteral("<a>ö</a>"), QStringLiteral("text/xml"), {}, QStringLiteral("f"), QString(),
            QStringLiteral("x.xml"), QStringLiteral("Utf8Encode=1\t"));
        QCOMPARE(answer, QStringLiteral("<a>ö</a>"));
        const QList<SeenRequest> seen = https_->requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].header("Content-Type"), QByteArray("text/xml"));
        QCOMPARE(seen[0].body, QByteArray("<a>\xc3\xb6</a>"));
    }

    // --- failures ---------------------------------------------------------------

    void httpErrorsSetTheLastResults_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("statusLine");
        QTest::newRow("404") << 404 << "HTTP/1.1 404 Not Found";
        QTest::newRow("500") << 500 << "HTTP/1.1 500 Internal Server Error";
        QTest::newRow("302 is not followed") << 302 << "HTTP/1.1 302 Found";
    }

    // Takes one error status through HttpRequest, HttpGetText and both forms of HttpPostData. The
    // calls build on each other: the successful /text request in the middle shows that the old
    // error values are wiped, and the later calls show how each operation reports the same
    // failure.
    void httpErrorsSetTheLastResults()
    {
        QFETCH(int, code);
        QFETCH(QString, statusLine);
        const QString url = https_->url(QStringLiteral("/status/%1").arg(code));
        const QString bodyText = QStringLiteral("status body %1").arg(code);

        QCOMPARE(HttpRequest(0, 1, QString(), QString(), url, QString(), QString()), statusLine);
        QCOMPARE(LastHttpError(), statusLine);
        QCOMPARE(LastHttpErrorMessage(), bodyText);
        QCOMPARE(LastHttpErrorCode(), code);
        QCOMPARE(LastHttpResponseCode(), code);

        // The next request starts from clean last results.
        QCOMPARE(HttpRequest(0, 1, QString(), QString(), https_->url("/text"), QString(), QString()),
            QStringLiteral("Hej åäö"));
        QCOMPARE(LastHttpError(), QString());
        QCOMPARE(LastHttpErrorMessage(), QString());
        QCOMPARE(LastHttpErrorCode(), 0);
        QCOMPARE(LastHttpResponseCode(), 200);

        // The answer is empty on any failure, so the last error is the one place where the status
        // line can be seen.
        QCOMPARE(HttpGetText(url, QString(), QString(), {}, QString()), QString());
        QCOMPARE(LastHttpError(), statusLine);

        QCOMPARE(HttpPostData(url, QString(), QString(), QStringLiteral("d"), QStringLiteral("text/plain"),
                     {}, QString(), QString(), QString(), QString()),
            statusLine);
        QCOMPARE(LastHttpError(), statusLine);

        // A form post answers with the status line and leaves the error text alone.
        QCOMPARE(HttpPostData(url, QString(), QString(), QStringLiteral("d"),
                     QStringLiteral("multipart/form-data"), {}, QStringLiteral("f"), QString(), QString(),
                     QString()),
            statusLine);
        QCOMPARE(LastHttpError(), QString());
    }

    void timeLimitsEndHangingRequests_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("options");
        // Used for both the connect and the read limit, so that rows with an option start from
        // settings without a limit and the option alone can end the request.
        QTest::addColumn<int>("settingsMs"); // default limits of the settings, 0 none
        QTest::addColumn<QString>("error"); // part of the error text, any case
        // The servers hang up after a while: a limit that did not work shows
        // as another error, not as a hang.
        QTest::newRow("read timeout option") << "request"
                                             << "https"
                                             << "ReadTimeout=300\t" << 0 << "timed out";
        QTest::newRow("read limit of the settings") << "request"
                                                    << "https"
                                                    << "" << 300 << "timed out";
        QTest::newRow("post data read timeout") << "postdata"
                                                << "https"
                                                << "ReadTimeout=300\t" << 0 << "timed out";
        QTest::newRow("get text, limit of the settings") << "gettext"
                                                         << "https"
                                                         << "" << 300 << "timed out";
        // The mute server accepts the TCP connection, so a limit on that step alone would already
        // be met; what hangs is the handshake. The expected text is just "time" because the
        // wording for this stage may differ from a read timeout.
        QTest::newRow("connect timeout covers the TLS handshake") << "request"
                                                                  << "mute"
                                                                  << "ConnectTimeout=300\t" << 0 << "time";
    }

    // Each limit is 300 ms against the 10 seconds after which the server hangs up. The error text
    // is therefore the proof: a limit that is ignored ends in a closed connection, not in a
    // timeout message.
    void timeLimitsEndHangingRequests()
    {
        QFETCH(QString, op);
        QFETCH(QString, server);
        QFETCH(QString, options);
        QFETCH(int, settingsMs);
        QFETCH(QString, error);
        HttpSettings settings = base_;
        settings.connectTimeoutMs = settingsMs;
        settings.readTimeoutMs = settingsMs;
        SetHttpSettings(settings);
        const QString url = server == QLatin1String("mute")
            ? QStringLiteral("https://127.0.0.1:%1/").arg(mute_->port())
            : https_->url("/silent");
        QString answer;
        if (op == QLatin1String("request"))
            answer = HttpRequest(0, 1, QString(), QString(), url, QString(), options);
        else if (op == QLatin1String("postdata"))
            answer = HttpPostData(url, QString(), QString(), QStringLiteral("x"),
                QStringLiteral("text/plain"), {}, QString(), QString(), QString(), options);
        else
            answer = HttpGetText(url, QString(), QString(), {}, options);
        QVERIFY2(LastHttpError().contains(error, Qt::CaseInsensitive), qPrintable(LastHttpError()));
        // HttpGetText reports failure by an empty answer, the other two by returning the error
        // text itself.
        QCOMPARE(answer, op == QLatin1String("gettext") ? QString() : LastHttpError());
        QCOMPARE(LastHttpResponseCode(), 0);
    }

    void tlsPeersAreVerified_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("otherCa");
        QTest::newRow("certificate for another host name") << "wrong name" << false;
        QTest::newRow("certificate from an unknown authority") << "https" << true;
    }

    // Sends credentials and a body on purpose and adds the sslv option, which must not loosen the
    // check. The server has to end up with no request at all, which shows that the client gives up
    // during the handshake, before any of that data leaves it. HttpGetText is then held to the
    // same rule.
    void tlsPeersAreVerified()
    {
        QFETCH(QString, server);
        QFETCH(bool, otherCa);
        if (otherCa) {
            HttpSettings settings = base_;
            // Trusts the unrelated authority in place of the real one, so the https server's
            // otherwise good certificate has no known issuer.
            settings.caBundlePath = writeFile(QStringLiteral("other-ca.pem"), otherCa_->certificatePem());
            SetHttpSettings(settings);
        }
        LoopbackServer& peer = this->server(server);
        const QString answer = HttpRequest(1, 2, QStringLiteral("anna"), QStringLiteral("hemligt"),
            peer.url("/echo"), QStringLiteral("secret"), QStringLiteral("sslv=SSLv23\t"));
        QVERIFY(!LastHttpError().isEmpty());
        QCOMPARE(answer, LastHttpError());
        QCOMPARE(LastHttpResponseCode(), 0);
        QCOMPARE(HttpGetText(peer.url("/text"), QString(), QString(), {}, QString()), QString());
        QVERIFY(!LastHttpError().isEmpty());
        QVERIFY(peer.requests().isEmpty());
    }

    void credentialsGoOnlyWhereAllowed_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("op");
        // Used by the HttpRequest rows alone; HttpGetText and HttpPostData have no such parameter,
        // so their rows carry a 0 that is never passed on.
        QTest::addColumn<int>("authorization");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("userInUrl");
        QTest::addColumn<bool>("allowPlain");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("sent");
        QTest::newRow("basic over https") << "https"
                                          << "request" << 2 << "anna" << false << false << false << true;
        // A user is given but authorization 1 means none, so the request goes out without the
        // header.
        QTest::newRow("authorization 1 sends none")
            << "https"
            << "request" << 1 << "anna" << false << false << false << false;
        QTest::newRow("get text over https") << "https"
                                             << "gettext" << 0 << "anna" << false << false << false << true;
        QTest::newRow("post data over https") << "https"
                                              << "postdata" << 0 << "anna" << false << false << false << true;
        QTest::newRow("request over http refused")
            << "http"
            << "request" << 2 << "anna" << false << false << true << false;
        QTest::newRow("get text over http refused")
            << "http"
            << "gettext" << 0 << "anna" << false << false << true << false;
        QTest::newRow("post data over http refused")
            << "http"
            << "postdata" << 0 << "anna" << false << false << true << false;
        // Authorization is 1 and the user is empty, so the refusal can only come from the user and
        // password written into the address.
        QTest::newRow("user in the address over http refused")
            << "http"
            << "request" << 1 << "" << true << false << true << false;
        // Basic is asked for with an empty user. There is nothing to protect, so the request goes
        // through over plain http without an Authorization header.
        QTest::newRow("no credentials over http") << "http"
                                                  << "request" << 2 << "" << false << false << false << false;
        QTest::newRow("authorization 1 over http")
            << "http"
            << "request" << 1 << "anna" << false << false << false << false;
        // The same call as the refused http row, with the setting as the single difference.
        QTest::newRow("the setting lets http carry them")
            << "http"
            << "request" << 2 << "anna" << false << true << false << true;
    }

    // Checks three outcomes: refused before a connection is made, sent without the header, and
    // sent with it. For a refusal the error must be set, the answer must follow the operation's
    // own way of failing, and the server must have seen neither a request nor a new connection.
    void credentialsGoOnlyWhereAllowed()
    {
        QFETCH(QString, server);
        QFETCH(QString, op);
        QFETCH(int, authorization);
        QFETCH(QString, user);
        QFETCH(bool, userInUrl);
        QFETCH(bool, allowPlain);
        QFETCH(bool, refused);
        QFETCH(bool, sent);
        HttpSettings settings = base_;
        settings.allowBasicOverPlainHttp = allowPlain;
        SetHttpSettings(settings);
        LoopbackServer& peer = this->server(server);
        QString url = peer.url("/echo");
        if (userInUrl)
            url.replace(QStringLiteral("://"), QStringLiteral("://bo:lösen@"));
        const QString password = user.isEmpty() ? QString() : QStringLiteral("hemligt");

        // The counter runs from the server's start and clear() keeps it, so a refusal can be shown
        // only as no change from this value.
        const int connectionsBefore = peer.connectionCount();
        QString answer;
        if (op == QLatin1String("request"))
            answer = HttpRequest(1, authorization, user, password, url, QStringLiteral("body"), QString());
        else if (op == QLatin1String("gettext"))
            answer = HttpGetText(url, user, password, {}, QString());
        else
            answer = HttpPostData(url, user, password, QStringLiteral("body"), QStringLiteral("text/plain"),
                {}, QString(), QString(), QString(), QString());

        const QList<SeenRequest> seen = peer.requests();
        if (refused) {
            QVERIFY(!LastHttpError().isEmpty());
            QCOMPARE(answer, op == QLatin1String("gettext") ? QString() : LastHttpError());
            QVERIFY(seen.isEmpty());
            QCOMPARE(peer.connectionCount(), connectionsBefore); // not even connected
            return;
        }
        QCOMPARE(LastHttpError(), QString());
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].hasHeader("Authorization"), sent);
        if (sent)
            QCOMPARE(seen[0].header("Authorization"), basicHeader(user, password));
    }

    // Proves reuse in two ways: by the connection number the server gave each request, and by
    // which password arrives. The password is not part of what identifies the kept client, so a
    // call for the same user with another password still sends the first one.
    void keptPostClientServesOnePeerAndUser()
    {
        const QString keep = QStringLiteral("KeepAlive=1\tReadTimeout=4000\t");
        const QString url = https_->url("/echo");
        const auto post = [&](const QString& user, const QString& password, const QString& options) {
            return HttpPostData(url, user, password, QStringLiteral("d"), QStringLiteral("text/plain"), {},
                QString(), QString(), QString(), options);
        };
        QCOMPARE(post("anna", "ett", keep), QStringLiteral("d"));
        QCOMPARE(post("anna", "två", keep), QStringLiteral("d")); // same user: first call's credentials
        QCOMPARE(post("bo", "tre", keep), QStringLiteral("d")); // another user: a new client
        QCOMPARE(post("bo", "fyra", QString()), QStringLiteral("d")); // uses the kept one, then lets it go
        QCOMPARE(post("bo", "fem", QString()), QStringLiteral("d"));

        const QList<SeenRequest> seen = https_->requests();
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen[0].header("Authorization"), basicHeader("anna", "ett"));
        QCOMPARE(seen[1].header("Authorization"), basicHeader("anna", "ett"));
        QCOMPARE(seen[2].header("Authorization"), basicHeader("bo", "tre"));
        QCOMPARE(seen[3].header("Authorization"), basicHeader("bo", "tre"));
        QCOMPARE(seen[4].header("Authorization"), basicHeader("bo", "fem"));
        // Expected connections: the two "anna" calls share one, the first "bo" call opens a second
        // and the next "bo" call stays on it, and the last call, made after the client was
        // released, opens a third.
        QCOMPARE(seen[1].connection, seen[0].connection);
        QVERIFY(seen[2].connection != seen[1].connection);
        QCOMPARE(seen[3].connection, seen[2].connection);
        QVERIFY(seen[4].connection != seen[3].connection);

        // Another scheme and port never get the kept client's credentials.
        QCOMPARE(post("anna", "ett", keep), QStringLiteral("d"));
        QCOMPARE(HttpPostData(http_->url("/echo"), QString(), QString(), QStringLiteral("p"),
                     QStringLiteral("text/plain"), {}, QString(), QString(), QString(), keep),
            QStringLiteral("p"));
        const QList<SeenRequest> plain = http_->requests();
        QCOMPARE(plain.size(), 1);
        QVERIFY(!plain[0].hasHeader("Authorization"));
        // init does not release a kept client, so left alone it would live on into later tests and
        // could serve one of their calls to the same peer with this test's timeouts and
        // credentials.
        post(QString(), QString(), QString()); // lets the kept client go
    }

    // Covers the three cases in turn: a download through HttpGetText, an upload through
    // HttpRequest, and a download through HttpRequest, which must stay silent. The list of
    // percents is cleared between them.
    void progressReportsPercents()
    {
        QList<int> seen;
        const HttpProgressCallback record = [&seen](int percent) { seen << percent; };
        // A run must end at 100 and never fall back; the same value twice in a row is allowed. A
        // failed check returns from the lambda only, so the test itself continues.
        const auto checkRun = [&seen]() {
            QVERIFY(!seen.isEmpty());
            QCOMPARE(seen.last(), 100);
            for (qsizetype i = 0; i < seen.size(); ++i) {
                QVERIFY(seen[i] >= 0 && seen[i] <= 100);
                if (i > 0)
                    QVERIFY(seen[i] >= seen[i - 1]);
            }
        };

        const QString text = HttpGetText(https_->url("/big"), QString(), QString(), record, QString());
        QCOMPARE(text.size(), LoopbackServer::kBigSize);
        checkRun();
        const QList<SeenRequest> requests = https_->requests();
        // With a callback HttpGetText sends a HEAD before the GET. The server answers it with the
        // Content-Length of 300000 and no body, so the total is known before the first byte of
        // text arrives.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QByteArray("HEAD"));
        QCOMPARE(requests[1].method, QByteArray("GET"));

        seen.clear();
        // 200000 bytes, enough to go out in several pieces so that more than a single final
        // percent can be reported.
        HttpRequest(1, 1, QString(), QString(), https_->url("/echo"), QString(200000, QLatin1Char('y')),
            QString(), record);
        QCOMPARE(LastHttpError(), QString());
        checkRun();

        // Only HttpGetText reports a download.
        seen.clear();
        HttpRequest(0, 1, QString(), QString(), https_->url("/big"), QString(), QString(), record);
        QCOMPARE(LastHttpError(), QString());
        QVERIFY(seen.isEmpty());
    }

    void closedConnectionRelaxation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("fails");
        QTest::newRow("closed without a reply fails") << "/close"
                                                      << ""
                                                      << "" << true;
        // The same path as the row before; the option alone turns the failure into an empty but
        // successful answer.
        QTest::newRow("closed without a reply reads empty when relaxed") << "/close"
                                                                         << "CheckIsReadableNoRaise=1\t"
                                                                         << "" << false;
        // 10 of 100 announced bytes arrive. Without the option the whole reply counts as failed
        // and the part that came is not returned.
        QTest::newRow("a cut reply fails") << "/short"
                                           << ""
                                           << "" << true;
        QTest::newRow("a cut reply keeps what came when relaxed") << "/short"
                                                                  << "CheckIsReadableNoRaise=1\t"
                                                                  << "0123456789" << false;
    }

    // Runs the path through HttpGetText and HttpPostData, since both honour the option. After each
    // call the process-wide flag must be off again, on the failing rows as well, or other HTTP
    // clients in the process would go on treating cut connections as complete.
    void closedConnectionRelaxation()
    {
        QFETCH(QString, path);
        QFETCH(QString, options);
        QFETCH(QString, answer);
        QFETCH(bool, fails);
        QCOMPARE(HttpGetText(https_->url(path), QString(), QString(), {}, options), answer);
        QCOMPARE(!LastHttpError().isEmpty(), fails);
        QVERIFY(!HttpClosedConnectionRelaxed());

        const QString posted = HttpPostData(https_->url(path), QString(), QString(), QStringLiteral("x"),
            QStringLiteral("text/plain"), {}, QString(), QString(), QString(), options);
        QCOMPARE(!LastHttpError().isEmpty(), fails);
        QCOMPARE(posted, fails ? LastHttpError() : answer);
        QVERIFY(!HttpClosedConnectionRelaxed());
    }

    // --- addresses ----------------------------------------------------------------

    void urlValuesArePercentEncoded_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QByteArray>("target");
        // In Windows-1252 "Å" is the byte C5 and "Ö" is D6, so each becomes one escape; the blank
        // becomes %20, not a plus.
        QTest::newRow("blank and letters in windows-1252") << "request"
                                                           << "namn=Åsa Öberg"
                                                           << "" << QByteArray("/echo?namn=%C5sa%20%D6berg");
        // With Utf8Encode the same "Å" is the two bytes C3 85 and gives two escapes.
        QTest::newRow("get text with Utf8Encode") << "gettext"
                                                  << "namn=Åsa"
                                                  << "Utf8Encode=1\t" << QByteArray("/echo?namn=%C3%85sa");
        QTest::newRow("quotes and angle brackets") << "request"
                                                   << "q=\"<x>\""
                                                   << "" << QByteArray("/echo?q=%22%3Cx%3E%22");
        // CR and LF become %0D%0A and the blank %20, so everything stays within the request line's
        // target. The colon may stand in a query and is left alone.
        QTest::newRow("a line break cannot add a header")
            << "postdata"
            << "a=1\r\nX-Injected: 1"
            << "" << QByteArray("/echo?a=1%0D%0AX-Injected:%201");
        // "%41" is a complete escape and passes unchanged. "%2" at the end lacks its second digit,
        // so its percent sign becomes %25 and the result reads "%252".
        QTest::newRow("escapes stay, a stray percent is escaped") << "request"
                                                                  << "a=%41%2"
                                                                  << "" << QByteArray("/echo?a=%41%252");
        // The Greek letter has no Windows-1252 byte and turns into a question mark, byte 3F. It is
        // escaped, so it is not taken for a second query separator.
        QTest::newRow("a character outside windows-1252") << "request"
                                                          << "a=\u03A9"
                                                          << "" << QByteArray("/echo?a=%3F");
    }

    // The query is appended raw, and the target the server recorded is compared byte for byte, so
    // the test sees what went over the wire and not what the layer believes it sent.
    void urlValuesArePercentEncoded()
    {
        QFETCH(QString, op);
        QFETCH(QString, query);
        QFETCH(QString, options);
        QFETCH(QByteArray, target);
        const QString url = https_->url("/echo?") + query;
        if (op == QLatin1String("request"))
            HttpRequest(0, 1, QString(), QString(), url, QString(), options);
        else if (op == QLatin1String("gettext"))
            HttpGetText(url, QString(), QString(), {}, options);
        else
            HttpPostData(url, QString(), QString(), QStringLiteral("x"), QStringLiteral("text/plain"), {},
                QString(), QString(), QString(), options);
        QCOMPARE(LastHttpError(), QString());
        const QList<SeenRequest> seen = https_->requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].target, target);
        QVERIFY(!seen[0].hasHeader("X-Injected"));
    }

    void unusableAddressesAreRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("ftp") << "ftp://127.0.0.1/";
        QTest::newRow("empty") << "";
        QTest::newRow("no host") << "https://";
    }

    // None of these addresses may lead to a reply, so the status stays 0 and HttpRequest answers
    // with its own error text. HttpGetText must refuse the same address, with an empty answer and
    // an error set.
    void unusableAddressesAreRefused()
    {
        QFETCH(QString, url);
        const QString answer = HttpRequest(0, 1, QString(), QString(), url, QString(), QString());
        QVERIFY(!LastHttpError().isEmpty());
        QCOMPARE(answer, LastHttpError());
        QCOMPARE(LastHttpResponseCode(), 0);
        QCOMPARE(HttpGetText(url, QString(), QString(), {}, QString()), QString());
        QVERIFY(!LastHttpError().isEmpty());
    }

    void urlCoders_data()
    {
        QTest::addColumn<QString>("coder");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // A blank becomes %20, so a plus always means a real plus and is encoded as %2B; the path
        // coder leaves the plus as it is.
        QTest::newRow("params: blank and plus") << "params"
                                                << "a b+c"
                                                << "a%20b%2Bc";
        QTest::newRow("params: reserved set") << "params"
                                              << "#%*<>[]"
                                              << "%23%25%2A%3C%3E%5B%5D";
        // The separators =, & and ? and the slash pass through, so the coder can be given a whole
        // parameter string; a value that itself contains one of them keeps it unescaped.
        QTest::newRow("params: others stay") << "params"
                                             << "a=1&b/c?d"
                                             << "a=1&b/c?d";
        // The euro sign is byte 80 in Windows-1252, hence %80 and not the three escapes of its
        // UTF-8 form.
        QTest::newRow("params: controls and high bytes") << "params"
                                                         << "\x01\u00E5\u20AC"
                                                         << "%01%E5%80";
        QTest::newRow("path: blank encoded, plus stays") << "path"
                                                         << "a b+c"
                                                         << "a%20b+c";
        // The path coder's limit lies above 80: the euro sign, byte 80, stays as it is, while "å",
        // byte E5, is encoded. The params coder encodes both.
        QTest::newRow("path: 0x80 stays, above is encoded") << "path"
                                                            << "\u20AC\u00E5"
                                                            << "\u20AC%E5";
        QTest::newRow("path: reserved set") << "path"
                                            << "#%*<>[]"
                                            << "%23%25%2A%3C%3E%5B%5D";
        QTest::newRow("decode: lower-case hex") << "decode"
                                                << "%4a"
                                                << "J";
        QTest::newRow("decode: high byte") << "decode"
                                           << "%E5%C4"
                                           << "åÄ";
        // The percent sign and the two characters after it are dropped together, so "a%zzb" leaves
        // "ab".
        QTest::newRow("decode: not hex, three characters dropped") << "decode"
                                                                   << "a%zzb"
                                                                   << "ab";
        QTest::newRow("decode: plus stays") << "decode"
                                            << "a+b"
                                            << "a+b";
        // Just one character follows the percent sign, too few for an escape, so the text is kept
        // instead of being dropped as in the row with "zz".
        QTest::newRow("decode: percent at the end stays") << "decode"
                                                          << "a%4"
                                                          << "a%4";
    }

    void urlCoders()
    {
        QFETCH(QString, coder);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        if (coder == QLatin1String("params"))
            QCOMPARE(UrlParamsEncode(input), expected);
        else if (coder == QLatin1String("path"))
            QCOMPARE(UrlPathEncode(input), expected);
        else
            QCOMPARE(UrlDecode(input), expected);
    }

    // --- the plug-in route ----------------------------------------------------------

    void pluginReplyBecomesTheAnswer_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QString>("errorMessage");
        QTest::newRow("json with code 201") << "UseDLL=1\tTestCode=201\t"
                                            << "{\"id\":7}"
                                            << "{\"id\":7}" << 201 << "" << 0 << "";
        // The answer is empty, yet the code is still taken over: a missing result alone is not
        // treated as an error.
        QTest::newRow("no result entry") << "UseDLL=1\tTestNoResult=1\t"
                                         << "x"
                                         << "" << 200 << "" << 0 << "";
        // The bar ends the result, so "a|b" comes back as "a"; a plug-in's text must not contain
        // one if it is to arrive whole.
        QTest::newRow("a result is cut at a bar") << "UseDLL=1\t"
                                                  << "a|b"
                                                  << "a" << 200 << "" << 0 << "";
        // With SemiSafe the semicolon arrives as the text "[semi]"; the row after this one shows
        // that it is untouched without the option.
        QTest::newRow("SemiSafe") << "UseDLL=1\tSemiSafe=1\t"
                                  << "a;b"
                                  << "a[semi]b" << 200 << "" << 0 << "";
        QTest::newRow("semicolons as they are") << "UseDLL=1\t"
                                                << "a;b"
                                                << "a;b" << 200 << "" << 0 << "";
        // KeepDLL without UseDLL is enough to take the plug-in route. Unlike with the built-in
        // client, the error text does not become the answer: that stays empty and the error shows
        // in the last-result values only.
        QTest::newRow("plug-in error") << "KeepDLL=1\tTestCode=404\tTestError=HTTP/1.1 404 Not "
                                          "Found\tTestErrorCode=404\tTestErrorMessage=gone\t"
                                       << ""
                                       << "" << 404 << "HTTP/1.1 404 Not Found" << 404 << "gone";
        // "2x1" is rejected as a whole and gives 0, not the leading 2.
        QTest::newRow("a code that is no number") << "UseDLL=1\tTestCode=2x1\t"
                                                  << "b"
                                                  << "b" << 0 << "" << 0 << "";
    }

    // The address is that of a running server which would echo the body, so its empty request list
    // is the proof that the plug-in, and not the built-in client, gave the answer.
    void pluginReplyBecomesTheAnswer()
    {
        QFETCH(QString, options);
        QFETCH(QString, body);
        QFETCH(QString, answer);
        QFETCH(int, code);
        QFETCH(QString, error);
        QFETCH(int, errorCode);
        QFETCH(QString, errorMessage);
        installPlugin(QStringLiteral("https.so"));
        QCOMPARE(HttpRequest(1, 2, QStringLiteral("anna"), QStringLiteral("hemligt"), https_->url("/echo"),
                     body, options),
            answer);
        QCOMPARE(LastHttpResponseCode(), code);
        QCOMPARE(LastHttpError(), error);
        QCOMPARE(LastHttpErrorCode(), errorCode);
        QCOMPARE(LastHttpErrorMessage(), errorMessage);
        QVERIFY(https_->requests().isEmpty());
    }

    // The test plug-in returns the parameters it was given as its result, which lets the record be
    // read back from the answer. Method and authorization arrive as the caller's numbers: 7 is
    // passed on as 7, although the built-in client would treat it as Basic.
    void pluginGetsTheRequestAndEveryOption()
    {
        installPlugin(QStringLiteral("https.so"));
        const QString url = https_->url("/x");
        const QString params = HttpRequest(2, 7, QStringLiteral("anna"), QStringLiteral("hemligt"), url,
            QStringLiteral("b"), QStringLiteral("UseDLL=1\tTestEcho=params\tOwn=42\t"));
        QCOMPARE(GetRecordValue(QStringLiteral("Method"), params), QStringLiteral("2"));
        QCOMPARE(GetRecordValue(QStringLiteral("Authorization"), params), QStringLiteral("7"));
        QCOMPARE(GetRecordValue(QStringLiteral("Url"), params), url);
        QCOMPARE(GetRecordValue(QStringLiteral("UserID"), params), QStringLiteral("anna"));
        QCOMPARE(GetRecordValue(QStringLiteral("Password"), params), QStringLiteral("hemligt"));
        QCOMPARE(GetRecordValue(QStringLiteral("Own"), params), QStringLiteral("42"));
        QCOMPARE(GetRecordValue(QStringLiteral("UseDLL"), params), QStringLiteral("1"));

        // Without a user the two keys are left out altogether, not sent empty; RecordHasKey is
        // used because reading a value could not tell these apart.
        const QString anonymous = HttpRequest(
            0, 1, QString(), QString(), url, QString(), QStringLiteral("UseDLL=1\tTestEcho=params\t"));
        QVERIFY(!RecordHasKey(QStringLiteral("UserID"), anonymous));
        QVERIFY(!RecordHasKey(QStringLiteral("Password"), anonymous));
        QVERIFY(https_->requests().isEmpty());
    }

    void pluginFileDecidesTheRoute_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("viaPlugin");
        QTest::newRow("https.so") << "https.so" << true;
        QTest::newRow("http.so when https.so is missing") << "http.so" << true;
        QTest::newRow("no plug-in: the built-in client") << "" << false;
    }

    // The plug-in echoes "from plug-in" while the server's /json reply is a different text, so the
    // answer tells which route was taken; the request count confirms it. With no plug-in file the
    // option does not fail, the built-in client takes over.
    void pluginFileDecidesTheRoute()
    {
        QFETCH(QString, installed);
        QFETCH(bool, viaPlugin);
        if (!installed.isEmpty())
            installPlugin(installed);
        const QString answer = HttpRequest(1, 1, QString(), QString(), https_->url("/json"),
            QStringLiteral("from plug-in"), QStringLiteral("UseDLL=1\t"));
        QCOMPARE(answer, viaPlugin ? QStringLiteral("from plug-in") : QStringLiteral("{\"ok\":true}"));
        QCOMPARE(https_->requests().size(), viaPlugin ? 0 : 1);

        // Without the option the built-in client serves, plug-in or not.
        QCOMPARE(HttpRequest(0, 1, QString(), QString(), https_->url("/json"), QString(), QString()),
            QStringLiteral("{\"ok\":true}"));
    }

    // Follows the loaded state through a fixed sequence of calls: UseDLL loads and unloads within
    // the call, KeepDLL leaves the plug-in loaded, and a later UseDLL does not unload a kept one.
    // FreeHttpPlugin is what finally releases it.
    void keepDllKeepsThePluginLoaded()
    {
        installPlugin(QStringLiteral("https.so"));
        // Asked for under the .dll name although the installed file is https.so; the path has to
        // lead to that file for the later isMapped checks to succeed.
        const QString path = PluginFilePath(QStringLiteral("https.dll"));
        const QString url = https_->url("/json");
        const auto request = [&](const QString& options) {
            return HttpRequest(1, 1, QString(), QString(), url, QStringLiteral("p"), options);
        };
        QCOMPARE(request(QStringLiteral("UseDLL=1\t")), QStringLiteral("p"));
        QVERIFY(!isMapped(path));
        QCOMPARE(request(QStringLiteral("KeepDLL=1\t")), QStringLiteral("p"));
        QVERIFY(isMapped(path));
        QCOMPARE(request(QStringLiteral("UseDLL=1\t")), QStringLiteral("p"));
        QVERIFY(isMapped(path));
        // A loaded plug-in does not draw in calls without the option: this one reaches the server,
        // and it accounts for the single request counted next.
        QCOMPARE(request(QString()), QStringLiteral("{\"ok\":true}"));
        QCOMPARE(https_->requests().size(), 1);
        FreeHttpPlugin();
        QVERIFY(!isMapped(path));
    }
};

QTEST_GUILESS_MAIN(TestHttp)
#include "test_http.moc"
