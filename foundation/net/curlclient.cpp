/*
 * Runs single HTTP exchanges on a libcurl easy handle and prepares the URLs and header lines that
 * go into them. The constructor sets the handle's basic options, the setters change those that
 * persist between requests, and perform() sets the rest from a Request. During a transfer libcurl
 * calls the four callbacks, which share one Transfer on perform()'s stack: they fill the Response,
 * watch for a silent peer and report progress. perform() then turns the result code and the
 * Transfer's flags into a transferred reply or an error text.
 */
#include "curlclient.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "foundation/codec.h"
#include "foundation/net/http.h"
#include "foundation/rounding.h"

namespace HttpInternal {

namespace {

    using SteadyClock = std::chrono::steady_clock;

    // A reply bigger than this is a broken or hostile peer, not an answer.
    constexpr qsizetype kMaxReplyBytes = 256 * 1024 * 1024;

    void ensureCurlInit()
    {
        // The initialiser of a local static runs once, even when several threads arrive together,
        // so curl_global_init is called a single time however many clients are made.
        static const bool done = [] {
            curl_global_init(CURL_GLOBAL_DEFAULT);
            return true;
        }();
        (void)done;
    }

    bool isHexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    }

    // Writes one byte as "%XX": 0xE9 gives hex[14] and hex[9], so "%E9". The byte has to be
    // unsigned, or values from 0x80 up would index before the table.
    void appendEscaped(QByteArray& out, uchar byte)
    {
        static const char hex[] = "0123456789ABCDEF";
        out += '%';
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }

    QString takeUrlPart(CURLU* url, CURLUPart part, unsigned flags = 0)
    {
        char* text = nullptr;
        // A part the URL does not have, such as a user name, comes back as an error code and so as
        // an empty string, which ParseUrlTarget reads as absent. Text that is returned belongs to
        // the caller and must go back through curl_free.
        if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text)
            return {};
        const QString result = QString::fromUtf8(text);
        curl_free(text);
        return result;
    }

} // namespace

QByteArray EncodeRequestUrl(const QString& url, bool utf8)
{
    QByteArray out;
    out.reserve(url.size());
    for (qsizetype i = 0; i < url.size(); ++i) {
        const char16_t u = url.at(i).unicode();
        if (u < 0x80) {
            const char a = char(u);
            // Delimiters such as "/", "?", "&" and "#" are not in the list, so the structure of
            // the URL survives. The range check comes first because strchr would also find a NUL,
            // at the end of the list.
            const bool forbidden = u <= 0x20 || u == 0x7F || std::strchr("\"<>\\^`{|}", a) != nullptr;
            // A percent sign is kept only with two hex digits behind it: "%41" passes unchanged,
            // while "%zz" becomes "%25zz" and a final "100%" becomes "100%25".
            const bool strayPercent
                = a == '%' && !(i + 2 < url.size() && isHexDigit(url.at(i + 1)) && isHexDigit(url.at(i + 2)));
            if (forbidden || strayPercent)
                appendEscaped(out, uchar(a));
            else
                out += a;
            continue;
        }
        if (utf8) {
            // A surrogate pair must be converted as one unit, since neither half has a UTF-8 form
            // of its own. U+1F600 takes two QChars and goes out as "%F0%9F%98%80"; adding n - 1 to
            // the index then skips the second half.
            const qsizetype n
                = (QChar::isHighSurrogate(u) && i + 1 < url.size() && url.at(i + 1).isLowSurrogate()) ? 2 : 1;
            for (const char b : QStringView(url).mid(i, n).toUtf8())
                appendEscaped(out, uchar(b));
            i += n - 1;
        } else {
            const int b = Cp1252::byteOf(url.at(i));
            appendEscaped(out, b < 0 ? uchar('?') : uchar(b));
        }
    }
    return out;
}

UrlTarget ParseUrlTarget(const QByteArray& encodedUrl)
{
    ensureCurlInit();
    UrlTarget target;
    CURLU* url = curl_url();
    if (!url) {
        target.error = QStringLiteral("Out of memory");
        return target;
    }
    const CURLUcode rc = curl_url_set(url, CURLUPART_URL, encodedUrl.constData(), CURLU_GUESS_SCHEME);
    if (rc != CURLUE_OK) {
        target.error = QStringLiteral("Malformed URL: %1").arg(QString::fromUtf8(curl_url_strerror(rc)));
        curl_url_cleanup(url);
        return target;
    }
    target.scheme = takeUrlPart(url, CURLUPART_SCHEME).toLower();
    target.host = takeUrlPart(url, CURLUPART_HOST).toLower();
    // The flag fills in the scheme's default port, so an https URL without a port gives 443, the
    // same as one that spells it out.
    target.port = takeUrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT).toInt();
    target.hasUserInfo
        = !takeUrlPart(url, CURLUPART_USER).isEmpty() || !takeUrlPart(url, CURLUPART_PASSWORD).isEmpty();
    curl_url_cleanup(url);
    if (target.scheme != QLatin1String("http") && target.scheme != QLatin1String("https")) {
        target.error = QStringLiteral("Unsupported protocol: %1").arg(target.scheme);
        return target;
    }
    target.ok = true;
    return target;
}

QByteArray HeaderLine(const char* name, const QString& value)
{
    QByteArray line(name);
    line += ':';
    QByteArray clean;
    for (const char c : value.toUtf8()) {
        // Dropping control bytes keeps the value on one line: "a\r\nX: b" becomes "aX: b". The
        // comparison is unsigned so that UTF-8 bytes from 0x80 up are kept.
        if (uchar(c) >= 0x20 && c != 0x7F)
            clean += c;
    }
    clean = clean.trimmed();
    if (!clean.isEmpty()) {
        line += ' ';
        line += clean;
    }
    return line;
}

struct Client::Impl {
    CURL* curl = nullptr;
    // This is no libcurl option: perform() copies it into the Transfer and onProgress enforces it.
    int readTimeoutMs = 0;
    // libcurl writes into this array through the pointer given in the constructor, so the array
    // must stay at its address for as long as the handle exists.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

    struct Transfer {
        const Request* request = nullptr;
        Response* response = nullptr;
        int readTimeoutMs = 0;

        bool connected = false;
        bool readTimedOut = false;
        bool tooLarge = false;
        SteadyClock::time_point lastActivity;
        // Both counters start at -1, so the first progress call, even with 0 bytes, counts as
        // activity.
        curl_off_t lastDown = -1;
        curl_off_t lastUp = -1;

        // Progress as the caller sees it.
        qint64 announcedTotal = -1;
        bool uploadStarted = false;
        bool uploadEnded = false;
        curl_off_t reportedUp = 0;
        curl_off_t reportedDown = 0;
    };

    // The total must be above 0, which both calls check beforehand. More bytes than announced, say
    // 300 of 200, would give 150 and are held at 100.
    void report(const Transfer& t, qint64 done, qint64 total)
    {
        const qint64 percent = RoundHalfEven(double(done) * 100.0 / double(total));
        t.request->progress(int(std::clamp<qint64>(percent, 0, 100)));
    }

    // Returning a number other than the bytes offered makes libcurl end the transfer with a write
    // error. Both failures therefore return 0 and leave a flag that tells them apart.
    size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        if (t->request->sink) {
            if (t->request->sink->write(data, qint64(bytes)) != qint64(bytes)) {
                t->response->sinkFailed = true;
                return 0;
            }
            return bytes;
        }
        // The test comes before the append, so the body never passes 268435456 bytes: with
        // 268435000 held, a further 1000 are refused.
        if (t->response->body.size() + qsizetype(bytes) > kMaxReplyBytes) {
            t->tooLarge = true;
            return 0;
        }
        t->response->body.append(data, qsizetype(bytes));
        return bytes;
    }

    size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        const QByteArray line(data, qsizetype(bytes));
        // Interim replies (100 Continue) and a proxy's CONNECT answer come
        // first; the last status line and the headers after it win.
        if (line.startsWith("HTTP/")) {
            t->response->statusLine = line.trimmed();
            t->response->headerLines.clear();
        } else if (!line.trimmed().isEmpty()) {
            t->response->headerLines.append(line.trimmed());
        }
        return bytes;
    }

    // Called once the connection stands (new or reused), before the request goes.
    int onConnected(void* user, char*, char*, int, int)
    {
        auto* t = static_cast<Transfer*>(user);
        t->connected = true;
        // Restarts the idle clock, so the time spent on name lookup, connecting and the TLS
        // handshake does not count against the read timeout.
        t->lastActivity = SteadyClock::now();
        return CURL_PREREQFUNC_OK;
    }

    // libcurl also calls this while nothing moves, which is what lets silence be noticed; a
    // non-zero return ends the transfer.
    int onProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
    {
        auto* t = static_cast<Transfer*>(user);
        const auto now = SteadyClock::now();
        // The timeout measures silence, not the whole duration. With a limit of 30000 ms and the
        // last byte at second 10, the first call after second 40 stops the transfer, while a slow
        // one that keeps moving goes on.
        if (downNow != t->lastDown || upNow != t->lastUp) {
            t->lastDown = downNow;
            t->lastUp = upNow;
            t->lastActivity = now;
        } else if (t->connected && t->readTimeoutMs > 0
            && now - t->lastActivity > std::chrono::milliseconds(t->readTimeoutMs)) {
            t->readTimedOut = true;
            return 1;
        }

        if (!t->request->progress)
            return 0;
        if (!t->uploadStarted && upTotal > 0) {
            t->uploadStarted = true;
            t->announcedTotal = upTotal;
        }
        // Until the upload is complete the reply is not reported, so the two percentages do not
        // mix. A request without a body has an upTotal of 0, never enters this branch and goes
        // straight to the download.
        if (t->uploadStarted && !t->uploadEnded) {
            if (upNow > t->reportedUp && t->announcedTotal > 0) {
                t->reportedUp = upNow;
                report(*t, upNow, t->announcedTotal);
            }
            if (upNow >= upTotal) {
                t->uploadEnded = true;
                t->announcedTotal = -1;
            }
            return 0;
        }
        // A total known beforehand wins over the announced one. libcurl passes 0 while the length
        // is unknown, and the check below then reports nothing and avoids a division by zero.
        const qint64 total = t->request->downloadTotal > 0 ? t->request->downloadTotal
            : t->request->progressFromReply                 ? qint64(downTotal)
                                                            : 0;
        if (total > 0 && downNow > t->reportedDown) {
            t->reportedDown = downNow;
            report(*t, downNow, total);
        }
        return 0;
    }

} // namespace

Client::Client()
    : d(std::make_unique<Impl>())
{
    ensureCurlInit();
    d->curl = curl_easy_init();
    if (!d->curl)
        return;
    CURL* c = d->curl;
    const HttpSettings settings = CurrentHttpSettings();
    // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, d->errorBuffer);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // The program never used a proxy; an inherited environment must not add one.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caBundlePath.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(settings.caBundlePath).constData());
    // libcurl calls the progress function only with this switched off. The read timeout depends on
    // it even when the caller wants no progress.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &onConnected);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
    setTimeouts(0, 0);
}

Client::~Client()
{
    if (d->curl)
        curl_easy_cleanup(d->curl);
}

bool Client::isValid() const
{
    return d->curl != nullptr;
}

void Client::setTimeouts(int connectMs, int readMs)
{
    const HttpSettings settings = CurrentHttpSettings();
    const int connect = connectMs > 0 ? connectMs : settings.connectTimeoutMs;
    // A value of 0 in the settings as well turns the idle check in onProgress off.
    d->readTimeoutMs = readMs > 0 ? readMs : settings.readTimeoutMs;
    if (d->curl)
        curl_easy_setopt(d->curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(connect, 0)));
}

void Client::setBasicCredentials(const QString& user, const QString& password)
{
    if (!d->curl)
        return;
    if (user.isEmpty() && password.isEmpty()) {
        // The handle keeps its options between requests, so earlier credentials have to be removed
        // explicitly.
        curl_easy_setopt(d->curl, CURLOPT_HTTPAUTH, long(CURLAUTH_NONE));
        curl_easy_setopt(d->curl, CURLOPT_USERNAME, static_cast<char*>(nullptr));
        curl_easy_setopt(d->curl, CURLOPT_PASSWORD, static_cast<char*>(nullptr));
        return;
    }
    curl_easy_setopt(d->curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curl_easy_setopt(d->curl, CURLOPT_USERNAME, user.toUtf8().constData());
    curl_easy_setopt(d->curl, CURLOPT_PASSWORD, password.toUtf8().constData());
}

void Client::setProxy(const QString& host, int port, const QString& user, const QString& password)
{
    if (!d->curl)
        return;
    CURL* c = d->curl;
    if (host.trimmed().isEmpty()) {
        // An empty string turns proxies off altogether, whereas a null pointer would let libcurl
        // take one from the environment variables.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, static_cast<char*>(nullptr));
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, static_cast<char*>(nullptr));
        return;
    }
    // The host alone: a scheme or path typed into the field cannot pick another protocol.
    const QByteArray proxy = "http://" + QUrl::toAce(host.trimmed()) + ':' + QByteArray::number(port > 0 ? port : 80);
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(c, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
    curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 0L);
    if (user.isEmpty() && password.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_NONE));
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, static_cast<char*>(nullptr));
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, static_cast<char*>(nullptr));
    } else {
        curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, user.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, password.toUtf8().constData());
    }
}

void Client::allowHttp2(bool allow)
{
    if (d->curl)
        curl_easy_setopt(d->curl, CURLOPT_HTTP_VERSION, long(allow ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_1));
}

Response Client::perform(const Request& request)
{
    Response response;
    if (!d->curl) {
        response.error = QStringLiteral("The HTTP client could not be created");
        return response;
    }
    CURL* c = d->curl;
    Transfer transfer;
    transfer.request = &request;
    transfer.response = &response;
    transfer.readTimeoutMs = d->readTimeoutMs;
    transfer.lastActivity = SteadyClock::now();

    d->errorBuffer[0] = '\0';
    curl_easy_setopt(c, CURLOPT_URL, request.url.constData());
    // Undoes what an earlier request left in the handle: after a Put or Delete the method word,
    // after a Head the order to skip the body.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    switch (request.verb) {
    case Verb::Get:
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        break;
    case Verb::Head:
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        break;
    case Verb::Post:
    case Verb::Put:
        // libcurl does not copy the body, so the request must outlive the transfer. The explicit
        // size lets a body with zero bytes go out whole.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        if (request.verb == Verb::Put)
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    case Verb::Delete:
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }

    curl_slist* headers = nullptr;
    bool headersOk = true;
    // A failed append returns null and leaves the list as it was, so the old pointer is kept for
    // freeing. The transfer is then not started, rather than sent with a header short.
    const auto addHeader = [&](const char* line) {
        curl_slist* next = curl_slist_append(headers, line);
        if (!next)
            headersOk = false;
        else
            headers = next;
    };
    for (const QByteArray& line : request.headers)
        addHeader(line.constData());
    // The old client never waited for "100 Continue".
    addHeader("Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &transfer);

    const CURLcode rc = headersOk ? curl_easy_perform(c) : CURLE_OUT_OF_MEMORY;

    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    response.code = int(code);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        response.contentType = contentType;
    curl_off_t length = -1;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        response.contentLength = length;

    // If the server closes after 600 of 1000 announced bytes, the result is a partial file. It
    // counts as transferred, with those 600 bytes as the body, only while the relaxation is on.
    const bool closedEarly = rc == CURLE_GOT_NOTHING || rc == CURLE_PARTIAL_FILE;
    if (rc == CURLE_OK || (closedEarly && HttpClosedConnectionRelaxed())) {
        response.transferred = true;
    } else if (transfer.readTimedOut) {
        response.error = QStringLiteral("Read timed out.");
    } else if (transfer.tooLarge) {
        response.error = QStringLiteral("The reply is too large.");
    } else if (d->errorBuffer[0] != '\0') {
        response.error = QString::fromUtf8(d->errorBuffer);
    } else {
        response.error = QString::fromUtf8(curl_easy_strerror(rc));
    }

    // Nothing of this request may outlive it inside the handle.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    // The handle only borrowed the list, so it is detached first and freed afterwards.
    curl_slist_free_all(headers);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    curl_easy_setopt(c, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, static_cast<void*>(nullptr));
    curl_easy_setopt(c, CURLOPT_PREREQDATA, static_cast<void*>(nullptr));
    return response;
}

} // namespace HttpInternal
