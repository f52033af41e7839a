/*
 * Looks for updates on a server, downloads the chosen files and installs them. SearchForUpdates
 * makes the list from the addresses settled beforehand; DownloadUpdates fetches the checked
 * entries into a private staging folder and keeps those whose signed statement matches;
 * InstallUpdates tests the staged bytes again before writing them. The UpdateDownloads value
 * carries the staged paths and their statements from one step to the next. The versions file in
 * the data folder remembers what was installed and sets the lowest version the next download may
 * have.
 */
#include "onlineupdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "foundation/codec.h"
#include "foundation/filelists.h"
#include "foundation/inifile.h"
#include "foundation/language.h"
#include "foundation/logfile.h"
#include "foundation/net/curlclient.h"
#include "foundation/package.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"

// The default key in PEM form, used when the context brings no keys of its own.
extern const char kUpdatePublicKeyPem[];

namespace {

constexpr int kConnectTimeoutMs = 20000;
constexpr int kReadTimeoutMs = 60000;
// Signed statements are small; anything bigger is not one.
constexpr qsizetype kMaxSignatureBytes = 16 * 1024;

// An empty folder stays empty. Adding a slash to it would turn "no folder" into the root.
QString withSlash(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

// The one path by which requests go out. It succeeds only when the transfer finished with a code
// from 200 to 299; otherwise error holds the reason, such as "HTTP 404". Callers pass a sink to
// receive the body, or a body pointer to get it from memory.
UpdateRequestResult perform(HttpInternal::Verb verb, const QString& url, QIODevice* sink, QByteArray* body,
                            const UpdateProxy& proxy, const UpdateProgress& progress)
{
    UpdateRequestResult result;
    HttpInternal::Client client;
    if (!client.isValid()) {
        result.error = QStringLiteral("The HTTP client could not be created");
        return result;
    }
    client.setTimeouts(kConnectTimeoutMs, kReadTimeoutMs);
    client.allowHttp2(true);
    // The proxy takes part only when it is switched on and has an address; a blank port means 80.
    if (proxy.use && !proxy.address.trimmed().isEmpty())
        client.setProxy(proxy.address, proxy.port.trimmed().isEmpty() ? 80 : proxy.port.toInt(), proxy.user,
                        proxy.password);
    // The address is encoded before it is parsed, so the text that is tested is the text that is
    // sent.
    const QByteArray encoded = HttpInternal::EncodeRequestUrl(url, true);
    const HttpInternal::UrlTarget target = HttpInternal::ParseUrlTarget(encoded);
    if (!target.ok) {
        result.error = target.error;
        return result;
    }
    HttpInternal::Request request;
    request.verb = verb;
    request.url = encoded;
    request.sink = sink;
    request.progressFromReply = true;
    request.progress = progress;
    const HttpInternal::Response response = client.perform(request);
    if (!response.transferred) {
        result.error = response.error;
        return result;
    }
    // The code is judged after the transfer, so a caller with a sink must throw away whatever was
    // written to it. UpdateDownload does this by cancelling its file.
    if (response.code < 200 || response.code > 299) {
        result.error = QStringLiteral("HTTP %1").arg(response.code);
        return result;
    }
    QStringList lines;
    lines << QString::fromLatin1(response.statusLine);
    for (const QByteArray& line : response.headerLines)
        lines << QString::fromLatin1(line);
    // The status line and header lines are joined with CR LF, the form HeaderValueOf splits again.
    result.header = lines.join(QStringLiteral("\r\n"));
    if (body)
        *body = response.body;
    result.ok = true;
    return result;
}

QString translated(const char* english, const char* swedish)
{
    return Translate(QString::fromUtf8(english), QString::fromUtf8(swedish));
}

// The local calendar day of a file's modification, or of a server date.
QDate localDay(const QDateTime& when)
{
    return when.isValid() ? when.toLocalTime().date() : QDate();
}

// A missing file gives an invalid time, which the callers read as "no local copy".
QDateTime fileTime(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() ? info.lastModified() : QDateTime();
}

// A date text of a customer list line: ISO forms or the HTTP form; UTC unless
// the text names its zone.
QDateTime parseListDate(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* format : { "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss" }) {
        QDateTime when = QDateTime::fromString(t, QString::fromLatin1(format));
        if (when.isValid()) {
            // This relabels the parsed clock time as UTC without shifting it: "12:00" stays 12:00.
            when.setTimeZone(QTimeZone::utc());
            return when;
        }
    }
    // For texts that name their zone: 12:00 with the offset +02:00 becomes 10:00 UTC.
    QDateTime when = QDateTime::fromString(t, Qt::ISODate);
    if (when.isValid())
        return when.toUTC();
    // Wraps the text in a header line so that the parser for HTTP dates can read it. What that
    // cannot read either comes back invalid.
    return LastModifiedOf(QStringLiteral("Last-Modified: ") + t);
}

// Fetches the statement from the file's own address with ".sig" added. It looks at the size alone,
// from 1 to 16384 bytes; the signature is tested later by ReadUpdateStatement. The output is set
// only on success.
bool downloadStatement(const QString& url, const UpdateProxy& proxy, QByteArray* signature, QString* error)
{
    QByteArray body;
    const UpdateRequestResult r = perform(HttpInternal::Verb::Get, url + QStringLiteral(".sig"), nullptr, &body, proxy, {});
    if (!r.ok) {
        *error = QStringLiteral("no signed statement (%1)").arg(r.error);
        return false;
    }
    if (body.isEmpty() || body.size() > kMaxSignatureBytes) {
        *error = QStringLiteral("no signed statement");
        return false;
    }
    *signature = body;
    return true;
}

// The answer is thrown away, so a failed request neither stops nor undoes an installation.
void requestDeletion(const UpdateContext& context, const QString& name)
{
    QString ignored;
    UpdateDownload(context.addresses.clientListUrl + QStringLiteral("?proc=delete&fil=") + name, QString(), &ignored,
                   context.proxy);
}

void inform(const QString& text, const QString& caption = QString())
{
    Prompt::ask(text, caption, MB_OK | MB_ICONINFORMATION, 0);
}

} // namespace

// --- download client -------------------------------------------------------------

UpdateRequestResult UpdateDownload(const QString& url, const QString& targetFile, QString* text,
                                   const UpdateProxy& proxy, const UpdateProgress& progress)
{
    // With a target the body streams into a QSaveFile, so a file already there stays as it was
    // until commit. Without one the body is collected in memory and handed back as text.
    if (!targetFile.isEmpty()) {
        QSaveFile file(targetFile);
        if (!file.open(QIODevice::WriteOnly)) {
            UpdateRequestResult r;
            r.error = QStringLiteral("%1: %2").arg(targetFile, file.errorString());
            return r;
        }
        UpdateRequestResult r = perform(HttpInternal::Verb::Get, url, &file, nullptr, proxy, progress);
        if (!r.ok) {
            file.cancelWriting();
            return r;
        }
        // The transfer can succeed and the file still fail, for example on a full disk, so ok is
        // taken back here.
        if (!file.commit()) {
            r.ok = false;
            r.error = QStringLiteral("%1: %2").arg(targetFile, file.errorString());
        }
        return r;
    }
    QByteArray body;
    UpdateRequestResult r = perform(HttpInternal::Verb::Get, url, nullptr, &body, proxy, progress);
    if (r.ok && text) {
        // A replacement character shows that the bytes were not valid UTF-8, and then they are
        // read as code page 1252. A lone byte E4, "ä" in that page, takes this way. The text is
        // left alone when the request fails or the pointer is null.
        const QString utf8 = QString::fromUtf8(body);
        *text = utf8.contains(QChar::ReplacementCharacter) ? Cp1252::decode(body) : utf8;
    }
    return r;
}

UpdateRequestResult UpdateHead(const QString& url, const UpdateProxy& proxy)
{
    return perform(HttpInternal::Verb::Head, url, nullptr, nullptr, proxy, {});
}

// Returns the first header of that name, ignoring case, cut at the first colon so that values such
// as times keep theirs. The status line has no name before a colon and is passed over; a missing
// header gives an empty text.
QString HeaderValueOf(const QString& header, const QString& name)
{
    for (const QString& line : header.split(QStringLiteral("\r\n"))) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

QString ContentLengthOf(const QString& header)
{
    return HeaderValueOf(header, QStringLiteral("Content-Length"));
}

// Always gives two digits, and "01" for a name it does not know. A caller that must tell that from
// January has to look at the name itself, as LastModifiedOf does.
QString MonthNumberOf(const QString& name)
{
    static const char* const months[] = { "jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec" };
    for (int i = 0; i < 12; ++i) {
        if (name.trimmed().compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("01");
}

QDateTime LastModifiedOf(const QString& header)
{
    // "Wed, 21 Oct 2015 07:28:00 GMT": the weekday dropped, then day, month,
    // year and time; the zone is always GMT in HTTP.
    QString value = HeaderValueOf(header, QStringLiteral("Last-Modified"));
    const qsizetype comma = value.indexOf(QStringLiteral(", "));
    if (comma >= 0)
        value = value.mid(comma + 2);
    const QStringList words = value.split(u' ', Qt::SkipEmptyParts);
    // Day, month, year and time are required; a zone word after them is not looked at.
    if (words.size() < 4)
        return {};
    // An unknown month name is an unreadable date, not January.
    if (MonthNumberOf(words.at(1)) == QLatin1String("01") && words.at(1).compare(QLatin1String("jan"), Qt::CaseInsensitive) != 0)
        return {};
    bool dayOk = false;
    bool yearOk = false;
    const int day = words.at(0).toInt(&dayOk);
    const int year = words.at(2).toInt(&yearOk);
    const QDate date(year, MonthNumberOf(words.at(1)).toInt(), day);
    const QTime time = QTime::fromString(words.at(3), QStringLiteral("HH:mm:ss"));
    // Number, calendar and clock errors are gathered here. A day such as 31 Feb makes the date
    // invalid and the result empty.
    if (!dayOk || !yearOk || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

// Shown in local time, while LastModifiedOf gives UTC; an unreadable date shows as nothing.
QString LastModifiedText(const QString& header)
{
    const QDateTime when = LastModifiedOf(header);
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

namespace {

// A version part ("10", "1a", "rc2") as runs of digits and of other
// characters. Digit runs compare by value, however long; other runs as text
// ignoring case; at one place a number comes before a text, and a part that
// ends sooner comes first ("1" < "1a" < "2" < "10"). Each step is a total
// order of its own, so the whole stays one: sorting a set of versions gives
// the same order whichever pair is looked at first.
int compareVersionParts(const QString& x, const QString& y)
{
    qsizetype i = 0;
    qsizetype j = 0;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    while (i < x.size() && j < y.size()) {
        const bool xd = isDigit(x.at(i));
        const bool yd = isDigit(y.at(j));
        // One side has a digit where the other has text, so the order is settled without comparing
        // the runs.
        if (xd != yd)
            return xd ? -1 : 1;
        qsizetype ie = i;
        qsizetype je = j;
        while (ie < x.size() && isDigit(x.at(ie)) == xd)
            ++ie;
        while (je < y.size() && isDigit(y.at(je)) == yd)
            ++je;
        QStringView rx = QStringView(x).mid(i, ie - i);
        QStringView ry = QStringView(y).mid(j, je - j);
        int c = 0;
        if (xd) {
            // Leading zeros go, but one digit stays: "007" equals "7", and "0" does not become
            // empty.
            while (rx.size() > 1 && rx.front() == u'0')
                rx = rx.mid(1);
            while (ry.size() > 1 && ry.front() == u'0')
                ry = ry.mid(1);
            // Without leading zeros the longer run is the larger number, so "9" comes before "10".
            // The digits are never converted, so a long run cannot overflow.
            c = rx.size() != ry.size() ? (rx.size() < ry.size() ? -1 : 1) : rx.compare(ry);
        } else {
            c = rx.compare(ry, Qt::CaseInsensitive);
        }
        if (c != 0)
            return c < 0 ? -1 : 1;
        i = ie;
        j = je;
    }
    if (i < x.size())
        return 1;
    return j < y.size() ? -1 : 0;
}

} // namespace

// Splits both texts at the separators and compares part by part; the first difference decides.
// "7.10" against "7.9" gives 1, since 10 is above 9 by value. Separators in a row count as one, so
// "7..1" equals "7.1".
int CompareVersions(const QString& a, const QString& b)
{
    static const QRegularExpression separators(QStringLiteral("[.,\\-_ ]"));
    const QStringList pa = a.trimmed().split(separators, Qt::SkipEmptyParts);
    const QStringList pb = b.trimmed().split(separators, Qt::SkipEmptyParts);
    // A missing part is "0": "7" equals "7.0".
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int c = compareVersionParts(pa.value(i, QStringLiteral("0")), pb.value(i, QStringLiteral("0")));
        if (c != 0)
            return c;
    }
    return 0;
}

// A file that cannot be opened gives the starting values. Names are trimmed and matched without
// case, values are kept as written, and a name that occurs twice takes its last value. The
// password is stored encrypted and decrypted here.
UpdateProxy LoadProxySettings(const QString& fileName)
{
    UpdateProxy proxy;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return proxy;
    const QString text = Cp1252::decode(file.readAll());
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        if (name.compare(QLatin1String("ProxyAddress"), Qt::CaseInsensitive) == 0)
            proxy.address = value;
        else if (name.compare(QLatin1String("ProxyPort"), Qt::CaseInsensitive) == 0)
            proxy.port = value;
        else if (name.compare(QLatin1String("ProxyUserID"), Qt::CaseInsensitive) == 0)
            proxy.user = value;
        else if (name.compare(QLatin1String("ProxyPassword"), Qt::CaseInsensitive) == 0)
            proxy.password = DecryptSetting(value);
        else if (name.compare(QLatin1String("Proxy"), Qt::CaseInsensitive) == 0)
            proxy.use = value.trimmed() == QLatin1String("1");
    }
    if (proxy.port.trimmed().isEmpty())
        proxy.port = QStringLiteral("80");
    return proxy;
}

bool SaveProxySettings(const QString& fileName, const UpdateProxy& proxy)
{
    // Settings without address, use or special port need no file. The file is removed then, and
    // one that is already gone counts as saved.
    if (proxy.address.isEmpty() && !proxy.use && proxy.port == QLatin1String("80"))
        return !QFileInfo::exists(fileName) || QFile::remove(fileName);
    QString text;
    text += QStringLiteral("ProxyAddress=") + proxy.address + QStringLiteral("\r\n");
    text += QStringLiteral("ProxyPort=") + (proxy.port.isEmpty() ? QStringLiteral("80") : proxy.port)
        + QStringLiteral("\r\n");
    text += QStringLiteral("ProxyUserID=") + proxy.user + QStringLiteral("\r\n");
    // A password that cannot be encrypted (no key) is not kept, never in the clear.
    QString password = proxy.password.isEmpty() ? QString() : EncryptSetting(proxy.password);
    // A result that ends in a colon carries nothing after its prefix, which is how a failed
    // encryption is recognised.
    if (password.endsWith(u':'))
        password.clear();
    text += QStringLiteral("ProxyPassword=") + password + QStringLiteral("\r\n");
    text += QStringLiteral("Proxy=") + (proxy.use ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral("\r\n");
    // The old settings remain until commit succeeds. Write errors surface there too, which is why
    // the result of write is not tested.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Cp1252::encode(text));
    return file.commit();
}

// Takes the first variable that is not blank and reduces it to host and port: "u:p@host:8080/x"
// becomes "host:8080". The variables for https come before those for http.
QString ReadSystemProxy()
{
    // The desktop's proxy as the environment gives it ("http://host:port/").
    for (const char* name : { "https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY" }) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (value.isEmpty())
            continue;
        QString rest = value;
        const qsizetype scheme = rest.indexOf(QStringLiteral("://"));
        if (scheme >= 0)
            rest = rest.mid(scheme + 3);
        // The last "@" counts, because a password may contain one itself.
        const qsizetype at = rest.lastIndexOf(u'@');
        if (at >= 0)
            rest = rest.mid(at + 1); // never the credentials
        const qsizetype slash = rest.indexOf(u'/');
        if (slash >= 0)
            rest = rest.left(slash);
        return rest;
    }
    return {};
}

// Returns the question to ask, or an empty text when there is nothing to ask. It asks only while
// the user has no address and the port is blank or 80, so own settings are never talked over. host
// and systemPort must not be null; they are written once that first test has passed.
QString SystemProxyQuestion(const QString& systemProxy, const QString& address, const QString& port, QString* host,
                            QString* systemPort)
{
    if (!address.isEmpty() || !(port.isEmpty() || port == QLatin1String("80")))
        return {};
    // Splits at the last colon: "host:8080" gives "host" and "8080". Without a colon the port is
    // empty.
    const qsizetype colon = systemProxy.lastIndexOf(u':');
    *host = colon >= 0 ? systemProxy.left(colon) : systemProxy;
    *systemPort = colon >= 0 ? systemProxy.mid(colon + 1) : QString();
    if (host->isEmpty() || *host == address || *systemPort == port)
        return {};
    return translated("Proxy settings found in registry.", "Hittade proxyinställningar i registret.")
        + QStringLiteral("\r\n") + QStringLiteral("Adress: ") + *host + QStringLiteral("  Port: ") + *systemPort
        + QStringLiteral("\r\n") + translated("Do you want to use these settings?", "Vill du använda dessa inställningar?");
}

// --- signatures ------------------------------------------------------------------

QByteArray BuiltInUpdateKey()
{
    return QByteArray(kUpdatePublicKeyPem);
}

namespace {

// One matching key is enough. A key that cannot be read is skipped and the next one tried, so a
// bad entry does not block the others; an empty list verifies nothing. The smart pointers free the
// OpenSSL objects on each way out of the loop body.
bool signatureVerifies(const QByteArray& data, const QByteArray& signature, const QList<QByteArray>& keysPem)
{
    for (const QByteArray& pem : keysPem) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
        if (!bio)
            continue;
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                               &EVP_PKEY_free);
        if (!key)
            continue;
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        if (!md)
            continue;
        // Ed25519 signs the message itself; other keys over SHA-256.
        const bool ed = EVP_PKEY_id(key.get()) == EVP_PKEY_ED25519;
        if (EVP_DigestVerifyInit(md.get(), nullptr, ed ? nullptr : EVP_sha256(), nullptr, key.get()) != 1)
            continue;
        // OpenSSL returns 1 for a match and zero or a negative value otherwise, so the result is
        // compared with 1 and not used as a truth value.
        if (EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                             size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                             size_t(data.size()))
            == 1)
            return true;
    }
    return false;
}

QString statementText(const QByteArray& bytes)
{
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.contains(QChar::ReplacementCharacter) ? Cp1252::decode(bytes) : utf8;
}

} // namespace

bool ReadUpdateStatement(const QByteArray& text, const QList<QByteArray>& keysPem, UpdateStatement* statement,
                         QString* error)
{
    // The Signature line is the last line with anything on it.
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == '\n' || text.at(end - 1) == '\r'))
        --end;
    // Without a line break before it, the search gives -1 and the line starts at 0. The statement
    // is then a signature with nothing signed.
    const qsizetype lineStart = text.lastIndexOf('\n', end - 1) + 1;
    const QByteArray last = text.mid(lineStart, end - lineStart);
    static const QByteArray signatureKey("Signature=");
    if (end == 0 || !last.startsWith(signatureKey)) {
        *error = QStringLiteral("no signed statement");
        return false;
    }
    // Strict decoding: a character outside the alphabet refuses the line, where the default would
    // skip it.
    const auto decoded = QByteArray::fromBase64Encoding(last.mid(signatureKey.size()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // The signature covers the raw bytes before its line, including the line break that ends them.
    // Decoding or trimming the text first would change the bytes and fail the test.
    const QByteArray signed_ = text.left(lineStart);
    if (!decoded || decoded.decoded.isEmpty() || !signatureVerifies(signed_, decoded.decoded, keysPem)) {
        *error = QStringLiteral("the signature does not verify");
        return false;
    }
    // The fields are read after the signature has verified, so nothing in an unsigned text is
    // interpreted. The caller's statement is filled only when all of it is accepted.
    UpdateStatement read;
    QStringList seen;
    for (QString line : statementText(signed_).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq > 0 ? line.left(eq).toLower() : QString();
        // Keys are lowered first, so "File" and "file" count as the same key twice. Refusing
        // repeats leaves no doubt about which value holds; a line without a key is refused as
        // well.
        if (key.isEmpty() || seen.contains(key)) {
            *error = QStringLiteral("the statement is unreadable");
            return false;
        }
        seen << key;
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("file"))
            read.file = value;
        else if (key == QLatin1String("version"))
            read.version = value.trimmed();
        else if (key == QLatin1String("sha-256"))
            read.sha256 = QByteArray::fromHex(value.trimmed().toLatin1());
    }
    // A SHA-256 digest is 32 bytes, written as 64 hex digits. A shorter or longer one is refused
    // here instead of failing later as a mismatch.
    if (read.file.isEmpty() || read.version.isEmpty() || read.sha256.size() != 32) {
        *error = QStringLiteral("the statement lacks the file, its version or its digest");
        return false;
    }
    *statement = read;
    return true;
}

// Ties a verified statement to one file: the name must match ignoring case, the digest must be
// that of these bytes, and the version must not be below the lowest. An equal version passes, so
// the same one can be installed again. An empty lowest version leaves the version untested. Call
// it only with a statement that ReadUpdateStatement accepted.
bool StatementCovers(const UpdateStatement& statement, const QString& fileName, const QByteArray& bytes,
                     const QString& lowestVersion, QString* error)
{
    if (statement.file.compare(fileName, Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("the statement is about %1").arg(statement.file);
        return false;
    }
    if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) != statement.sha256) {
        *error = QStringLiteral("the file is not the one the statement names");
        return false;
    }
    if (!lowestVersion.isEmpty() && CompareVersions(statement.version, lowestVersion) < 0) {
        *error = QStringLiteral("version %1 is older than %2").arg(statement.version, lowestVersion);
        return false;
    }
    return true;
}

// --- the search ------------------------------------------------------------------

UpdateAddresses SettleUpdateAddresses(const QString& exeBase, const QString& updateSite, const QString& productSite,
                                      const QMap<QString, QString>& clientSettings, const QString& urlParameter,
                                      const QString& fileParameter)
{
    // The order of the assignments is the precedence, with later ones winning: the site's
    // defaults, then the client settings, then the two parameters. With both "OnlineDir.Client"
    // and "OnlineDir.ClientAsp" set, the folder comes from the first and the list from the second.
    UpdateAddresses a;
    const QString site = withSlash(updateSite);
    a.autoFolderUrl = site + QStringLiteral("download/auto/");
    a.clientFolderUrl = site + QStringLiteral("kundfiler/");
    a.clientListUrl = site + QStringLiteral("cgi-bin/kundfiler.asp");
    a.updateFolderUrl = site + QStringLiteral("updates/");
    a.autoName = QStringLiteral("auto_") + exeBase;
    const auto value = [&](const char* key) { return clientSettings.value(QString::fromLatin1(key)); };
    if (value("VilmaroTervalonPlus") == QLatin1String("1")) {
        a.clientFolderUrl = withSlash(productSite) + QStringLiteral("vmn/plus/kundfiler/");
        a.clientListUrl = withSlash(productSite) + QStringLiteral("vmn/plus/plus_kundfiler.asp");
    }
    if (!value("OnlineDir.Auto").isEmpty())
        a.autoFolderUrl = value("OnlineDir.Auto");
    // The setting is joined to the names as it stands, so it must bring its own closing slash.
    if (!value("OnlineDir.ClientBase").isEmpty()) {
        a.clientFolderUrl = value("OnlineDir.ClientBase") + QStringLiteral("kundfiler/");
        a.clientListUrl = value("OnlineDir.ClientBase") + QStringLiteral("plus_kundfiler.asp");
    }
    if (!value("OnlineDir.Client").isEmpty()) {
        a.clientFolderUrl = value("OnlineDir.Client");
        a.clientListUrl = value("OnlineDir.Client") + QStringLiteral("kundfiler.asp");
    }
    if (!value("OnlineDir.ClientAsp").isEmpty())
        a.clientListUrl = value("OnlineDir.ClientAsp");
    if (!value("OnlineDir.Update").isEmpty())
        a.updateFolderUrl = value("OnlineDir.Update");
    if (!urlParameter.isEmpty())
        a.autoFolderUrl = urlParameter;
    if (!fileParameter.isEmpty())
        a.autoName = fileParameter;
    // File names are appended directly to this address, and a setting or parameter may have come
    // without the slash.
    a.autoFolderUrl = withSlash(a.autoFolderUrl);
    return a;
}

// The language name is added only while a language file is active: "app" with "English" gives
// "app-English.chm", and without a language file "app.chm".
QString HelpFileName(const UpdateContext& context)
{
    return context.exeBase
        + (context.activeLanguageFile.isEmpty() ? QString() : QStringLiteral("-") + context.activeLanguageName)
        + QStringLiteral(".chm");
}

QString ManualFileName(const UpdateContext& context)
{
    return context.exeBase
        + (context.activeLanguageFile.isEmpty() ? QString() : QStringLiteral("-") + context.activeLanguageName)
        + QStringLiteral(".pdf");
}

namespace {

// A missing or unreadable length shows as nothing rather than as zero.
QString sizeTextOf(const QString& header)
{
    bool ok = false;
    const qint64 bytes = ContentLengthOf(header).toLongLong(&ok);
    return ok ? SizeToKbText(bytes) : QString();
}

// A data file of the server: offered when the server has it, checked when
// the local copy is missing or from an earlier day than the server's.
void offerDataFile(const UpdateContext& context, const QString& caption, const QString& type,
                   const QString& folderUrl, const QString& remoteName, const QString& localFile,
                   QList<UpdateEntry>& entries)
{
    // A HEAD request tells size and date without fetching the file. If it fails, the file is left
    // off the list without a message.
    const UpdateRequestResult head = UpdateHead(folderUrl + remoteName, context.proxy);
    if (!head.ok)
        return;
    UpdateEntry e;
    e.caption = caption;
    e.size = sizeTextOf(head.header);
    e.type = type;
    e.date = LastModifiedText(head.header);
    e.fileName = remoteName;
    e.folderUrl = folderUrl;
    const QDateTime local = fileTime(localFile);
    const QDateTime remote = LastModifiedOf(head.header);
    // Compares local calendar days, not times: a copy from 08:00 is not checked against a server
    // file from 17:00 the same day, but is against one from the next day. If the server's date
    // cannot be read, an existing copy is left as it is.
    e.checked = !local.isValid() || (remote.isValid() && localDay(local) < localDay(remote));
    entries << e;
}

} // namespace

// Offers the program first, then its help, manual and language files, then the customer's own
// files. The program's HEAD request decides the middle group: without an offered program those
// three are not looked for.
UpdateSearchResult SearchForUpdates(const UpdateContext& context)
{
    UpdateSearchResult result;
    const UpdateAddresses& a = context.addresses;
    const UpdateRequestResult head = UpdateHead(a.autoFolderUrl + a.autoName + QStringLiteral(".exe"), context.proxy);
    bool programOffered = false;
    if (head.ok) {
        QString description;
        // The description is optional. If it cannot be fetched, the version stays empty and the
        // date comes from the installer's header.
        UpdateDownload(a.autoFolderUrl + a.autoName + QStringLiteral(".txt"), QString(), &description, context.proxy);
        QString version;
        QString date;
        for (QString line : description.split(u'\n')) {
            line.remove(u'\r');
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            if (line.left(eq).trimmed().compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0)
                version = line.mid(eq + 1).trimmed();
            else if (line.left(eq).trimmed().compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
                date = line.mid(eq + 1).trimmed();
        }
        // Both versions must be known for the offer to be held back; an installer without a stated
        // version is still listed.
        const bool belowMinimum = !context.minimumVersion.isEmpty() && !version.isEmpty()
            && CompareVersions(version, context.minimumVersion) < 0;
        if (!belowMinimum) {
            programOffered = true;
            UpdateEntry e;
            e.caption = translated("Application update", "Programuppdatering");
            e.size = sizeTextOf(head.header);
            e.type = version.isEmpty() ? translated("Update", "Uppdatering") : QStringLiteral("Ver ") + version;
            e.date = date.isEmpty() ? LastModifiedText(head.header) : date;
            e.fileName = a.autoName + QStringLiteral(".exe");
            e.folderUrl = a.autoFolderUrl;
            e.version = version;
            e.checked = true;
            // Not again when the program here is from the installer's day or later.
            const QDateTime remote = LastModifiedOf(head.header);
            const QDateTime local = fileTime(context.programFile);
            if (remote.isValid() && local.isValid() && localDay(local) >= localDay(remote))
                e.checked = false;
            // The program has to be the first entry, since DownloadUpdates accepts it as the
            // program at index 0 alone.
            result.entries << e;
        }
    }
    if (programOffered) {
        const QString data = withSlash(context.dataFolder);
        offerDataFile(context, HelpFileName(context), translated("Help file", "Hjälpfil"), a.updateFolderUrl,
                      HelpFileName(context), data + HelpFileName(context), result.entries);
        offerDataFile(context, ManualFileName(context), translated("Manual", "Manual"), a.updateFolderUrl,
                      ManualFileName(context), data + ManualFileName(context), result.entries);
        // The server's name has the program's base in front, so that prefix goes into the folder
        // part: "updates/app-" and "English.lng" join to the address, while the local name stays
        // "English.lng".
        if (!context.activeLanguageFile.isEmpty()) {
            const QString name = QFileInfo(context.activeLanguageFile).fileName();
            offerDataFile(context, name, translated("Language", "Språk"),
                          a.updateFolderUrl + context.exeBase + QStringLiteral("-"), name,
                          data + name, result.entries);
        }
    }
    ListCustomerFiles(context, result.entries);
    // Without a program update the file page is shown only when something is
    // chosen to come.
    result.page = programOffered || AnyEntryChecked(result.entries) ? UpdateSearchPage::Found
                                                                    : UpdateSearchPage::NothingFound;
    return result;
}

QString CustomerFileType(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("vmb"))
        return translated("Layout", "Layout");
    if (ext == QLatin1String("vmc"))
        return translated("Backside", "Baksida");
    if (ext == QLatin1String("vmm"))
        return translated("Template", "Kortmall");
    if (ext == QLatin1String("jpg"))
        return translated("Image", "Bildfil");
    if (ext == QLatin1String("vry"))
        return translated("SafeVry-archive", "SafeVry-paket");
    return translated("Unknown", "Okänd");
}

// Gives a place for the three layout kinds only. Empty means no fixed place: the listing then has
// no local copy to compare with, and the installation uses the data folder.
QString CustomerFileTarget(const UpdateContext& context, const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("vmb") || ext == QLatin1String("vmc") || ext == QLatin1String("vmm"))
        return withSlash(context.dataFolder) + QStringLiteral("layout/") + fileName;
    return {};
}

namespace {

// A name the server gave: a plain file name, nothing that climbs out of the
// folder it is put in.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".")
        && name != QLatin1String("..") && !name.contains(QChar(0));
}

// Reads one line per file: name, size and date, parted by TABs. The message file is shown at once
// instead of being listed. For a group list the captions keep their number and no deletion is
// requested for the message.
void listCustomerList(const UpdateContext& context, const QString& number, bool group, QList<UpdateEntry>& entries)
{
    QString list;
    if (!UpdateDownload(context.addresses.clientListUrl + QStringLiteral("?kundnr=") + number, QString(), &list,
                        context.proxy)
             .ok)
        return;
    const QString messageName = number + QStringLiteral("-mess.txt");
    for (QString line : list.split(u'\n')) {
        line.remove(u'\r');
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(u'\t');
        const QString name = fields.value(0).trimmed();
        // The name later becomes part of a local path, so a line with any other kind of name is
        // passed over.
        if (!isPlainFileName(name))
            continue;
        if (name.compare(messageName, Qt::CaseInsensitive) == 0) {
            QString message;
            const UpdateRequestResult got = UpdateDownload(context.addresses.clientFolderUrl + QStringLiteral("/") + name,
                                                           QString(), &message, context.proxy);
            if (got.ok)
                inform(message, translated("Client message", "Kundmeddelande"));
            if (!group)
                requestDeletion(context, name);
            continue;
        }
        UpdateEntry e;
        e.caption = name;
        if (!group) {
            // Shortens the caption alone: "12345678-card.vmb" shows as "card.vmb", while fileName
            // keeps the full name needed for the download.
            for (const QString& prefix : { number + u' ', number + u'-' }) {
                if (e.caption.startsWith(prefix, Qt::CaseInsensitive)) {
                    e.caption = e.caption.mid(prefix.size());
                    break;
                }
            }
        }
        bool sizeOk = false;
        const qint64 bytes = fields.value(1).trimmed().toLongLong(&sizeOk);
        e.size = sizeOk ? SizeToKbText(bytes) : QString();
        e.type = CustomerFileType(name);
        e.date = fields.value(2).trimmed();
        e.fileName = name;
        e.folderUrl = context.addresses.clientFolderUrl;
        const QString target = CustomerFileTarget(context, name);
        const QDateTime local = target.isEmpty() ? QDateTime() : fileTime(target);
        const QDateTime remote = parseListDate(e.date);
        // Compares exact times here, unlike offerDataFile. A file without a fixed place, or with a
        // date that cannot be read, is also checked.
        e.checked = !local.isValid() || !remote.isValid() || local < remote;
        entries << e;
    }
}

} // namespace

// Adds to the entries already there. A customer without a number has no files. A number of 8
// characters can also have a group list: the stated group if it has 4 characters, otherwise the
// first four of the number, so 12345678 gives 1234.
void ListCustomerFiles(const UpdateContext& context, QList<UpdateEntry>& entries)
{
    const CustomerSettings& c = context.customer;
    if (c.number.isEmpty())
        return;
    listCustomerList(context, c.number, false, entries);
    if (c.number.size() == 8 && c.groupLists) {
        const QString group = c.group.size() == 4 ? c.group : c.number.left(4);
        listCustomerList(context, group, true, entries);
    }
}

bool AnyEntryChecked(const QList<UpdateEntry>& entries)
{
    for (const UpdateEntry& e : entries) {
        if (e.checked)
            return true;
    }
    return false;
}

// --- download and installation ----------------------------------------------

namespace {

const QString kVersionsFileName = QStringLiteral("UpdateVersions.cfg");

// Names are stored and looked up in lower case. If the file cannot be opened the map is empty, and
// then no earlier installation sets a lowest version.
QMap<QString, QString> readInstalledVersions(const UpdateContext& context)
{
    QMap<QString, QString> versions;
    QFile file(InstalledVersionsFile(context));
    if (!file.open(QIODevice::ReadOnly))
        return versions;
    for (QString line : Cp1252::decode(file.readAll()).split(u'\n')) {
        line.remove(u'\r');
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            versions.insert(line.left(eq).toLower(), line.mid(eq + 1));
    }
    return versions;
}

// Reads the whole file, changes one entry and writes it all back, so the other entries survive. A
// failure is only logged, because the file it describes is already in place.
void recordInstalledVersion(const UpdateContext& context, const QString& name, const QString& version)
{
    QMap<QString, QString> versions = readInstalledVersions(context);
    versions.insert(name.toLower(), version);
    QString text;
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        text += it.key() + u'=' + it.value() + QStringLiteral("\r\n");
    QSaveFile file(InstalledVersionsFile(context));
    if (!file.open(QIODevice::WriteOnly) || file.write(Cp1252::encode(text)) < 0 || !file.commit())
        WriteLogLine(QStringLiteral("Online update: %1: %2").arg(InstalledVersionsFile(context), file.errorString()));
}

// The lowest version a download may have: the one installed here last, and
// for the program the running one's.
QString lowestVersion(const UpdateContext& context, const QMap<QString, QString>& installed, const QString& name,
                      bool program)
{
    QString lowest = installed.value(name.toLower());
    // The higher of the two counts: with 7.2 recorded and 7.4 running, the lowest is 7.4. With
    // nothing recorded the running version stands alone.
    if (program && (lowest.isEmpty() || CompareVersions(context.programVersion, lowest) > 0))
        lowest = context.programVersion;
    return lowest;
}

// An empty file and a failed read both return no bytes, so callers must look at the error. It is
// not touched on success and has to be empty before the call.
QByteArray readFile(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return {};
    }
    return file.readAll();
}

// A staged file read back and held against its statement once more: the
// bytes that passed are the bytes installed, never the file read again.
bool takeVerified(const UpdateDownloads& downloads, const QString& staged, QByteArray* bytes, QString* error)
{
    const QFileInfo info(staged);
    // Statements are keyed by the exact staged path, so a file that did not pass DownloadUpdates
    // has none and is refused. Links and anything but a regular file are refused too.
    const auto statement = downloads.statements.constFind(staged);
    if (statement == downloads.statements.cend() || info.isSymLink() || !info.isFile()) {
        *error = QStringLiteral("not a verified download");
        return false;
    }
    QString why;
    *bytes = readFile(staged, &why);
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    // The statement's own name and an empty lowest version are passed, which leaves the digest as
    // the test. Name and version were settled at download.
    return StatementCovers(*statement, statement->file, *bytes, QString(), error);
}

// Writes beside the target and replaces it on commit, so a failure leaves the old file whole. A
// short write counts as failure. Permissions are set before the commit so that the file never
// appears without them; an empty set leaves them to the default.
bool writeFileBytes(const QString& target, const QByteArray& bytes, QFileDevice::Permissions permissions,
                    QString* failure)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || (permissions && !file.setPermissions(permissions)) || !file.commit()) {
        *failure = TranslateFmt(QStringLiteral("Could not replace file %s"), QStringLiteral("Kunde inte ersätta filen %s"),
                                { QFileInfo(target).fileName() });
        return false;
    }
    return true;
}

void refuseChanged(const QString& staged, const QString& why)
{
    const QString name = QFileInfo(staged).fileName();
    WriteLogLine(QStringLiteral("Online update: %1 refused before installation: %2").arg(name, why));
    inform(TranslateFmt(QStringLiteral("The file %s changed after it was verified and is not installed."),
                        QStringLiteral("Filen %s har ändrats efter kontrollen och installeras inte."), { name }));
}

// Handles the files one by one; a failure is told to the user and the next file still gets its
// turn. The version is recorded only after a file is in place, so a failed one does not raise the
// lowest version.
void installCustomerFiles(const UpdateContext& context, const UpdateDownloads& downloads)
{
    const QString data = withSlash(context.dataFolder);
    for (const QString& file : downloads.customerFiles) {
        const QString name = QFileInfo(file).fileName();
        const QString ext = QFileInfo(file).suffix().toLower();
        QByteArray bytes;
        QString why;
        if (!takeVerified(downloads, file, &bytes, &why)) {
            refuseChanged(file, why);
            continue;
        }
        if (ext == QLatin1String("vry")) {
            // Opened from the private folder it was just checked in.
            const int opened = OpenPackage(file, context.customer.packageKey + context.customer.number);
            // A positive result is the number of entries; zero or less is an error code.
            if (opened <= 0) {
                inform(QStringLiteral("Misslyckades att öppna SafeVry-paket.\r\n") + PackageErrorText(opened));
                continue;
            }
            QString errors;
            // A failed entry does not stop the rest. The errors are collected by index and shown
            // together afterwards.
            for (int index = 0; index < opened; ++index) {
                QString folder = data;
                const qint64 rc = ExtractPackageEntryToFolder(index, folder);
                if (rc < 0)
                    errors = SetRecordValueKeepEmpty(QString::number(index),
                                                     QStringLiteral("Error: ") + PackageErrorText(int(rc))
                                                         + u' ' + QString::number(rc),
                                                     errors);
            }
            ClosePackage();
            if (!errors.isEmpty()) {
                inform(errors);
            } else {
                // Reached only when no entry failed. Otherwise the package stays on the server and
                // can be fetched again.
                recordInstalledVersion(context, name, downloads.statements.value(file).version);
                requestDeletion(context, name);
            }
            continue;
        }
        QString target = CustomerFileTarget(context, name);
        if (target.isEmpty())
            target = data + name;
        ForceFolder(QFileInfo(target).absolutePath());
        QString failure;
        if (!writeFileBytes(target, bytes, {}, &failure)) {
            inform(failure);
            continue;
        }
        recordInstalledVersion(context, name, downloads.statements.value(file).version);
        const QString& number = context.customer.number;
        // Deletion is requested only for files named after this customer, with "-", a space or "."
        // after the number. For 12345678 that takes in "12345678-card.vmb" but not
        // "123456789.vmb", nor a group's "1234-card.vmb". The size test keeps at() inside the
        // name.
        if (!number.isEmpty() && name.size() > number.size() && name.startsWith(number, Qt::CaseInsensitive)
            && QStringLiteral("- .").contains(name.at(number.size())))
            requestDeletion(context, name);
    }
}

// Writes the new program next to the running one, then swaps the two by renaming, so a long write
// never leaves a half-written program under the real name. It tells the user the outcome and
// returns true only when the new file is in place.
bool swapInProgram(const UpdateContext& context, const UpdateDownloads& downloads)
{
    QByteArray bytes;
    QString why;
    if (!takeVerified(downloads, downloads.newProgramFile, &bytes, &why)) {
        refuseChanged(downloads.newProgramFile, why);
        return false;
    }
    // The verified new program replaces the running one; the old one is kept
    // beside it until the next update.
    const QString current = context.programFile;
    const QString fresh = current + QStringLiteral("_new");
    const QString old = current + QStringLiteral(".old");
    QString failure;
    // The execute rights are given here, since a newly written file would not have them and the
    // program could not be started.
    bool ok = writeFileBytes(fresh, bytes,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                 | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                 | QFileDevice::ExeOther,
                             &failure);
    if (ok) {
        // QFile::rename does not overwrite, so the backup of the previous update must go first.
        QFile::remove(old);
        ok = QFile::rename(current, old);
        if (ok && !QFile::rename(fresh, current)) {
            // The second rename failed, so the old program goes back under its name; otherwise
            // there would be none to start.
            QFile::rename(old, current);
            ok = false;
        }
    }
    // Clears the new file after a failed swap. After a successful one it has been renamed and
    // there is nothing to remove.
    QFile::remove(fresh);
    if (ok)
        recordInstalledVersion(context, downloads.statements.value(downloads.newProgramFile).file,
                               downloads.statements.value(downloads.newProgramFile).version);
    inform(ok ? QStringLiteral("Uppdateringen slutförd. Starta om programmet.")
              : QStringLiteral("Misslyckades att köra omstartningsproceduren."));
    return ok;
}

} // namespace

QString InstalledVersionsFile(const UpdateContext& context)
{
    return withSlash(context.dataFolder) + kVersionsFileName;
}

// Takes the checked entries in order and sorts what passes into program, customer files and other
// update files. A refused entry is logged with its reason and the run goes on. The log lines are
// for the user; the log file also gets the address.
UpdateDownloads DownloadUpdates(const UpdateContext& context, const QList<UpdateEntry>& entries,
                                const std::function<void(const QString&)>& progressText,
                                const UpdateProgress& progress)
{
    UpdateDownloads out;
    const QList<QByteArray> keys = context.trustedKeys.isEmpty() ? QList<QByteArray> { BuiltInUpdateKey() }
                                                                 : context.trustedKeys;
    const QMap<QString, QString> installed = readInstalledVersions(context);
    const QString okText = translated("downloaded OK", "nedladdad OK");
    const QString failedText = translated("failed to download", "misslyckades att ladda ner");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const UpdateEntry& e = entries.at(i);
        if (!e.checked || !isPlainFileName(e.fileName))
            continue;
        // The folder is made at the first entry that needs it, so a run with nothing checked
        // leaves none behind. Without a private folder nothing is downloaded and the run ends.
        if (out.stagingFolder.isEmpty()) {
            QString why;
            out.stagingFolder = MakeOwnPrivateFolder(context.tempFolder, QStringLiteral("zz-update-"), &why);
            if (out.stagingFolder.isEmpty()) {
                out.log << e.caption + u' ' + failedText + QStringLiteral(" (") + why + u')';
                WriteLogLine(QStringLiteral("Online update: ") + why);
                return out;
            }
        }
        // Position, folder and name must all agree, so a file from a customer list cannot pass as
        // the program by its name alone.
        const bool program = i == 0 && e.folderUrl.compare(context.addresses.autoFolderUrl, Qt::CaseInsensitive) == 0
            && e.fileName.compare(context.addresses.autoName + QStringLiteral(".exe"), Qt::CaseInsensitive) == 0;
        const QString target = withSlash(out.stagingFolder) + e.fileName;
        QFile::remove(target);
        if (progressText)
            progressText(e.caption);
        const QString url = e.folderUrl + e.fileName;
        const UpdateRequestResult r = UpdateDownload(url, target, nullptr, context.proxy, progress);
        QString why = r.error;
        bool ok = r.ok;
        UpdateStatement statement;
        if (ok) {
            QByteArray text;
            const QByteArray bytes = readFile(target, &why);
            // Each step needs the one before it: the bytes read, the statement fetched, its
            // signature verified, and only then its contents compared with the file. The chain
            // stops at the first failure, and why keeps that reason.
            ok = why.isEmpty() && downloadStatement(url, context.proxy, &text, &why)
                && ReadUpdateStatement(text, keys, &statement, &why)
                && StatementCovers(statement, e.fileName, bytes, lowestVersion(context, installed, e.fileName, program),
                                   &why);
            // What the list offered is what comes.
            if (ok && program && !e.version.isEmpty() && CompareVersions(statement.version, e.version) != 0) {
                why = QStringLiteral("version %1 is not the offered %2").arg(statement.version, e.version);
                ok = false;
            }
            if (!ok)
                QFile::remove(target); // never kept, never installed
        }
        if (!ok) {
            out.log << e.caption + u' ' + failedText + QStringLiteral(" (") + why + u')';
            WriteLogLine(QStringLiteral("Online update: %1 refused: %2").arg(url, why));
            continue;
        }
        // The staged path is the key that takeVerified looks up later; without this entry the file
        // would be refused at installation.
        out.statements.insert(target, statement);
        out.downloaded = true;
        out.log << e.caption + u' ' + okText;
        if (program) {
            out.programDownloaded = true;
            out.newProgramFile = target;
        } else if (e.folderUrl.compare(context.addresses.clientFolderUrl, Qt::CaseInsensitive) == 0) {
            out.customerFiles << target;
        } else {
            out.updateFiles << target;
        }
    }
    return out;
}

// Installs customer files first, then help, manual and language files, and the program last. The
// result says only whether the program was replaced, so false is also the answer when just other
// files were installed.
bool InstallUpdates(const UpdateContext& context, const UpdateDownloads& downloads)
{
    QString why;
    // The folder is tested again because time may have passed since the download. With nothing
    // downloaded the function returns without a message.
    if (downloads.stagingFolder.isEmpty() || !CheckOwnPrivateFolder(downloads.stagingFolder, &why)) {
        if (downloads.downloaded) {
            WriteLogLine(QStringLiteral("Online update: nothing installed: ") + why);
            inform(translated("The downloaded files were changed; nothing is installed.",
                              "De nedladdade filerna har ändrats; inget installeras.")
                   + QStringLiteral("\r\n") + why);
        }
        return false;
    }
    installCustomerFiles(context, downloads);
    const QString data = withSlash(context.dataFolder);
    for (const QString& file : downloads.updateFiles) {
        const QString name = QFileInfo(file).fileName();
        // The active language file is replaced where it is in use, which may be outside the data
        // folder; other files go into the data folder.
        const QString target = !context.activeLanguageFile.isEmpty()
                && name.compare(QFileInfo(context.activeLanguageFile).fileName(), Qt::CaseInsensitive) == 0
            ? context.activeLanguageFile
            : data + name;
        QByteArray bytes;
        QString failure;
        if (!takeVerified(downloads, file, &bytes, &failure))
            refuseChanged(file, failure);
        else if (!writeFileBytes(target, bytes, {}, &failure))
            inform(failure);
        else
            recordInstalledVersion(context, name, downloads.statements.value(file).version);
    }
    const bool replaced = downloads.programDownloaded && swapInProgram(context, downloads);
    // Comes after the swap, which still reads the new program from the staging folder.
    DiscardUpdateDownloads(downloads);
    return replaced;
}

// The test for an empty name matters: a QDir without a path means the current directory, and that
// would be removed with its contents. After a run that staged nothing the call does nothing.
void DiscardUpdateDownloads(const UpdateDownloads& downloads)
{
    // Only a folder that is still this account's own is emptied.
    if (!downloads.stagingFolder.isEmpty() && CheckOwnPrivateFolder(downloads.stagingFolder, nullptr))
        QDir(downloads.stagingFolder).removeRecursively();
}
