/*
 * Fetches and posts text over HTTP and converts URL text to and from its escaped form. HttpRequest
 * goes through a plug-in DLL or the built-in Client, while HttpGetText and HttpPostData use the
 * Client directly. The built-in routes share one order: encode the URL, parse its target, refuse
 * credentials over plain http, perform, decode the reply. Settings, last results, plug-in state
 * and the kept post client sit in one static LayerState without a lock, so calls must not overlap
 * and the getters show what the latest calls left there.
 */
#include "http.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cstring>
#include <memory>

#include "foundation/codec.h"
#include "foundation/net/curlclient.h"
#include "foundation/net/multipart.h"
#include "foundation/pluginhost.h"
#include "foundation/records.h"

using namespace HttpInternal;

namespace {

const QString kPlainCredentialsRefused
    = QStringLiteral("Credentials are not sent over plain http; use an https address.");

struct LayerState {
    HttpSettings settings;

    QString lastError;
    QString lastErrorMessage;
    int lastErrorCode = 0;
    int lastResponseCode = 0;

    // Client::perform() reads this through HttpClosedConnectionRelaxed() once a transfer has
    // ended.
    bool closedConnectionRelaxed = false;

    // HttpRequest puts pluginMode back after choosing the route, but keepPlugin, once set, stays
    // on until FreeHttpPlugin().
    bool pluginMode = false;
    bool keepPlugin = false;
    bool pluginLoaded = false;
    QString pluginPath;
    TGenericDllHolder plugin;

    // The client HttpPostData keeps with KeepAlive, and whom it is for.
    std::unique_ptr<Client> postClient;
    QString postClientKey;
};

LayerState& layer()
{
    // Built on first use, so it does not depend on the order in which the globals of different
    // source files are set up.
    static LayerState state;
    return state;
}

// Both routes of HttpRequest start with this. HttpGetText and HttpPostData clear lastError alone,
// so the message and the two codes still belong to the last HttpRequest.
void clearLastResults()
{
    LayerState& s = layer();
    s.lastError.clear();
    s.lastErrorMessage.clear();
    s.lastErrorCode = 0;
    s.lastResponseCode = 0;
}

// Switches the closed-connection relaxation on for one request only.
class RelaxationScope {
public:
    explicit RelaxationScope(bool on)
        : on_(on)
    {
        if (on_)
            layer().closedConnectionRelaxed = true;
    }
    // Runs on every way out of the function, early returns included. It sets false rather than the
    // earlier value, so scopes must not be nested.
    ~RelaxationScope()
    {
        if (on_)
            layer().closedConnectionRelaxed = false;
    }
    RelaxationScope(const RelaxationScope&) = delete;
    RelaxationScope& operator=(const RelaxationScope&) = delete;

private:
    bool on_;
};

QByteArray textBytes(const QString& text, bool utf8)
{
    return utf8 ? text.toUtf8() : Cp1252::encode(text);
}

bool decodeUtf8(const QByteArray& bytes, QString& out)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for
    // more input. The output is filled even on failure, with replacement characters, so callers
    // that get false must overwrite it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder(bytes);
    return !decoder.hasError();
}

// By the reply's charset; without one (or an unknown one) UTF-8 when the
// bytes are valid UTF-8, else Windows-1252.
QString decodeReply(const QByteArray& bytes, const QByteArray& contentType)
{
    QByteArray charset;
    // The name is searched in a lower-case copy and the value cut from the original at the same
    // position; 8 is the length of "charset=". From 'text/html; Charset="ISO-8859-1"; x=1' the
    // steps below leave iso-8859-1. The size check there keeps a lone quote from passing as a
    // pair.
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        charset = contentType.mid(at + 8);
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed().toLower();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
    }
    QString text;
    // A declared UTF-8 is followed even if some bytes are malformed; those become replacement
    // characters.
    if (charset == "utf-8" || charset == "utf8") {
        decodeUtf8(bytes, text);
        return text;
    }
    static const QList<QByteArray> singleByte
        = { "iso-8859-1", "latin1", "latin-1", "windows-1252", "cp1252", "us-ascii", "ascii" };
    // The listed charsets skip the UTF-8 test, because their bytes may happen to be valid UTF-8 as
    // well: C3 A9 under iso-8859-1 is read as two characters, not as one "é".
    if (!singleByte.contains(charset) && decodeUtf8(bytes, text))
        return text;
    return Cp1252::decode(bytes);
}

bool sendsCredentialsInTheClear(const UrlTarget& target, bool withCredentials)
{
    // A user or password inside the URL counts like one passed separately, and only the setting
    // lifts the refusal for plain http.
    return (withCredentials || target.hasUserInfo) && !target.secure()
        && !layer().settings.allowBasicOverPlainHttp;
}

QString statusFailureText(const Response& response)
{
    if (!response.statusLine.isEmpty())
        return QString::fromLatin1(response.statusLine);
    return QStringLiteral("HTTP error %1").arg(response.code);
}

bool isHttpError(const Response& response)
{
    // Without redirect handling a 3xx reply is a failure too, as it always was.
    return response.transferred && response.code >= 300;
}

// --- the plug-in route ------------------------------------------------------

bool LoadHttpPlugin()
{
    LayerState& s = layer();
    if (!s.pluginMode)
        return false;
    // The path is looked up until a file is found and then remembered until FreeHttpPlugin().
    // https.dll wins when both exist.
    if (s.pluginPath.isEmpty()) {
        for (const char* name : { "https.dll", "http.dll" }) {
            const QString path = PluginFilePath(QString::fromLatin1(name));
            if (!path.isEmpty() && QFileInfo(path).isFile()) {
                s.pluginPath = path;
                break;
            }
        }
    }
    // Without keepPlugin the DLL is loaded again for each request, since HttpRequestViaPlugin
    // frees it after the call. With it, a DLL once loaded is reused.
    if (!s.keepPlugin || !s.pluginLoaded)
        s.pluginLoaded = !s.pluginPath.isEmpty() && LoadGenericDll(s.pluginPath, s.plugin);
    return s.pluginLoaded;
}

QString HttpRequestViaPlugin(int method, int authorization, const QString& user, const QString& password,
    const QString& url, const QString& body, const QString& options)
{
    LayerState& s = layer();
    QString params = options;
    params = SetRecordValue(QStringLiteral("Method"), QString::number(method), params);
    params = SetRecordValue(QStringLiteral("Authorization"), QString::number(authorization), params);
    params = SetRecordValue(QStringLiteral("Url"), url, params);
    params = SetRecordValue(QStringLiteral("UserID"), user, params);
    params = SetRecordValue(QStringLiteral("Password"), password, params);

    QString data = body;
    // Changes the body only: "a;b" goes out as "a[semi]b". The option is read from the caller's
    // options, not from the extended params.
    if (GetRecordBool(QStringLiteral("SemiSafe"), options))
        data.replace(QLatin1Char(';'), QLatin1String("[semi]"));

    QString text = QStringLiteral("params=") + params + QStringLiteral("|data=") + data;
    clearLastResults();
    // The same text carries the request in and the answer out: "params" and "data" before the
    // call, "status" and "result" after it.
    CallGenericDll(0, text, s.plugin);
    if (!s.keepPlugin) {
        FreeGenericDll(s.plugin);
        s.pluginLoaded = false;
    }

    const QString status = GetPipeValue(QStringLiteral("status"), text);
    s.lastError = GetRecordValue(QStringLiteral("Error"), status);
    s.lastErrorMessage = GetRecordValue(QStringLiteral("ErrorMessage"), status);
    s.lastErrorCode = GetRecordInt(QStringLiteral("ErrorCode"), status, 0);
    s.lastResponseCode = GetRecordInt(QStringLiteral("Code"), status, 0);
    return GetPipeValue(QStringLiteral("result"), text);
}

// --- the built-in client ----------------------------------------------------

QString requestBuiltIn(int method, int authorization, const QString& user, const QString& password,
    const QString& url, const QString& body, const QString& options, const HttpProgressCallback& progress)
{
    LayerState& s = layer();
    clearLastResults();

    const bool utf8 = GetRecordBool(QStringLiteral("Utf8Encode"), options);
    // Each value but 1 means Basic, though an empty user and password still send no credentials.
    const bool basic = authorization != 1;
    Request request;
    // The URL goes as Windows-1252 whatever Utf8Encode says; here that option governs only the
    // body.
    request.url = EncodeRequestUrl(url, false);
    const UrlTarget target = ParseUrlTarget(request.url);
    if (!target.ok) {
        // The error text is both stored and returned, so a caller of HttpRequest gets it in place
        // of an answer, and LastHttpError() tells the two apart.
        s.lastError = target.error;
        return s.lastError;
    }
    // Checked before a client exists, so nothing has reached the network when the request is
    // refused.
    if (sendsCredentialsInTheClear(target, basic && !(user.isEmpty() && password.isEmpty()))) {
        s.lastError = kPlainCredentialsRefused;
        return s.lastError;
    }

    Client client;
    client.setTimeouts(GetRecordInt(QStringLiteral("ConnectTimeout"), options, 0),
        GetRecordInt(QStringLiteral("ReadTimeout"), options, 0));
    if (basic)
        client.setBasicCredentials(user, password);
    request.progress = progress;

    const QString contentType
        = GetRecordValueDef(QStringLiteral("ContentType"), options, QStringLiteral("application/json"));
    if (RecordHasKey(QStringLiteral("Accept"), options))
        request.headers << HeaderLine("Accept", GetRecordValue(QStringLiteral("Accept"), options));
    if (RecordHasKey(QStringLiteral("ContentEncoding"), options))
        request.headers << HeaderLine(
            "Content-Encoding", GetRecordValue(QStringLiteral("ContentEncoding"), options));

    const bool asForm = GetRecordBool(QStringLiteral("asFormData"), options);
    QByteArray formContentType;
    if (asForm) {
        QList<FormPart> fields;
        // The first "=" splits a field: "a=b=c" gives name "a" and value "b=c", while a field "a"
        // beside others has an empty value. A body with no "=" at all yields no fields.
        if (body.contains(QLatin1Char('='))) {
            const int count = TabFieldCount(body);
            for (int i = 0; i < count; ++i) {
                const QString field = TabField(i, body);
                if (field.isEmpty())
                    continue;
                const qsizetype eq = field.indexOf(QLatin1Char('='));
                FormPart part;
                part.name = textBytes(eq < 0 ? field : field.left(eq), utf8);
                part.value = eq < 0 ? QByteArray() : textBytes(field.mid(eq + 1), utf8);
                fields << part;
            }
        }
        const FormBody form = BuildFormBody(fields);
        request.body = form.bytes;
        formContentType = form.contentType();
    } else {
        request.body = textBytes(body, utf8);
    }

    if (method == 1) {
        request.verb = Verb::Post;
        request.headers << HeaderLine(
            "Content-Type", asForm ? QString::fromLatin1(formContentType) : contentType);
    } else if (method == 2) {
        request.verb = Verb::Put;
        request.headers << HeaderLine("Content-Type", contentType);
    } else if (method == 3) {
        request.verb = Verb::Delete;
        request.body.clear();
    } else {
        // Each number other than 1, 2 and 3 is a Get. The body was built before the verb was
        // chosen, so it is dropped again here, as it is for Delete.
        request.verb = Verb::Get;
        request.body.clear();
        request.headers << HeaderLine("Content-Type", contentType);
    }

    const Response response = client.perform(request);
    QString answer;
    if (!response.transferred) {
        s.lastError = response.error;
    } else if (isHttpError(response)) {
        // For a 404 the status line becomes the error and the return value, while the server's own
        // explanation from the body is available through LastHttpErrorMessage().
        s.lastError = statusFailureText(response);
        s.lastErrorMessage = decodeReply(response.body, response.contentType);
        s.lastErrorCode = response.code;
    } else {
        answer = decodeReply(response.body, response.contentType);
    }
    // Set on success too, for example to 200; it is 0 when no reply arrived.
    s.lastResponseCode = response.code;
    if (!s.lastError.isEmpty())
        answer = s.lastError;
    return answer;
}

} // namespace

QString HttpRequest(int method, int authorization, const QString& user, const QString& password,
    const QString& url, const QString& body, const QString& options, const HttpProgressCallback& progress)
{
    LayerState& s = layer();
    const bool savedMode = s.pluginMode;
    if (GetRecordBool(QStringLiteral("UseDLL"), options))
        s.pluginMode = true;
    if (GetRecordBool(QStringLiteral("KeepDLL"), options)) {
        s.pluginMode = true;
        s.keepPlugin = true;
        // Makes LoadHttpPlugin load the DLL for this request although keepPlugin is on. A later
        // request with UseDLL alone then finds it loaded and reuses it.
        s.pluginLoaded = false;
    }
    const bool viaPlugin = LoadHttpPlugin();
    // Plug-in mode belongs to this request alone, also when the plug-in is missing.
    s.pluginMode = savedMode;
    // The plug-in route takes no progress callback, so none is called there. When the DLL is
    // missing or does not load, the built-in client serves the request instead.
    if (viaPlugin)
        return HttpRequestViaPlugin(method, authorization, user, password, url, body, options);
    return requestBuiltIn(method, authorization, user, password, url, body, options, progress);
}

QString HttpGetText(const QString& url, const QString& user, const QString& password,
    const HttpProgressCallback& progress, const QString& options)
{
    LayerState& s = layer();
    s.lastError.clear();

    Request request;
    request.url = EncodeRequestUrl(url, GetRecordBool(QStringLiteral("Utf8Encode"), options));
    const UrlTarget target = ParseUrlTarget(request.url);
    if (!target.ok) {
        s.lastError = target.error;
        return QString();
    }
    if (sendsCredentialsInTheClear(target, !(user.isEmpty() && password.isEmpty()))) {
        s.lastError = kPlainCredentialsRefused;
        return QString();
    }

    Client client;
    client.setTimeouts(0, 0);
    client.setBasicCredentials(user, password);
    // Lives until the function returns, so it covers the Head as well as the Get.
    const RelaxationScope relaxation(GetRecordBool(QStringLiteral("CheckIsReadableNoRaise"), options));

    // The Head is sent only to learn the length for the percentages, and its copy is made before
    // progress is set, so it reports nothing itself. If it fails or gives no length, downloadTotal
    // stays -1 and the Get runs without reports.
    if (progress) {
        Request head = request;
        head.verb = Verb::Head;
        const Response reply = client.perform(head);
        if (reply.transferred && !isHttpError(reply) && reply.contentLength > 0)
            request.downloadTotal = reply.contentLength;
        request.progress = progress;
    }

    request.verb = Verb::Get;
    const Response response = client.perform(request);
    if (!response.transferred) {
        s.lastError = response.error;
        // An empty page also returns an empty string, so callers need LastHttpError() to tell it
        // from a failure.
        return QString();
    }
    if (isHttpError(response)) {
        s.lastError = statusFailureText(response);
        return QString();
    }
    QString text;
    // The reply's declared charset is not consulted here, unlike in decodeReply: valid UTF-8 is
    // taken as such and the rest as Windows-1252.
    if (!decodeUtf8(response.body, text) || text.isEmpty())
        text = Cp1252::decode(response.body);
    return text;
}

QString HttpPostData(const QString& url, const QString& user, const QString& password, const QString& data,
    const QString& contentType, const HttpProgressCallback& progress, const QString& fieldName,
    const QString& partContentType, const QString& fileName, const QString& options)
{
    LayerState& s = layer();
    s.lastError.clear();
    const bool keepAlive = GetRecordBool(QStringLiteral("KeepAlive"), options);
    const bool utf8 = GetRecordBool(QStringLiteral("Utf8Encode"), options);

    QString answer;
    Request request;
    request.url = EncodeRequestUrl(url, false);
    const UrlTarget target = ParseUrlTarget(request.url);
    if (!target.ok) {
        s.lastError = target.error;
    } else if (sendsCredentialsInTheClear(target, !(user.isEmpty() && password.isEmpty()))) {
        s.lastError = kPlainCredentialsRefused;
    } else {
        // A kept client serves only the peer and user it was made for; its
        // timeouts and credentials are the first call's.
        const QString key = target.scheme + QStringLiteral("://") + target.host + QLatin1Char(':')
            + QString::number(target.port) + QLatin1Char('\n') + user;
        // The port in the key has the scheme's default filled in, so https addresses with and
        // without an explicit 443 share a client. Another user or host replaces it.
        if (s.postClient && s.postClientKey != key)
            s.postClient.reset();
        if (!s.postClient) {
            s.postClient = std::make_unique<Client>();
            s.postClient->setTimeouts(GetRecordInt(QStringLiteral("ConnectTimeout"), options, 0),
                GetRecordInt(QStringLiteral("ReadTimeout"), options, 0));
            s.postClient->setBasicCredentials(user, password);
            s.postClientKey = key;
        }
        const RelaxationScope relaxation(GetRecordBool(QStringLiteral("CheckIsReadableNoRaise"), options));

        request.verb = Verb::Post;
        request.progress = progress;
        if (RecordHasKey(QStringLiteral("Accept"), options))
            request.headers << HeaderLine("Accept", GetRecordValue(QStringLiteral("Accept"), options));
        const QByteArray bytes = textBytes(data, utf8);

        // Only the bare type matches. With parameters behind it, such as a boundary, the data is
        // taken as already built and goes out unchanged through the other branch.
        if (contentType.compare(QLatin1String("multipart/form-data"), Qt::CaseInsensitive) == 0) {
            FormPart part;
            part.filePart = true;
            part.name = textBytes(fieldName, utf8);
            part.fileName = textBytes(fileName, utf8);
            part.value = bytes;
            if (!partContentType.isEmpty())
                part.contentType = partContentType.toUtf8();
            else if (fileName.isEmpty())
                part.contentType = "application/octet-stream";
            else
                part.contentType = ContentTypeForFileName(fileName);
            const FormBody form = BuildFormBody({ part });
            request.body = form.bytes;
            request.headers << HeaderLine("Content-Type", QString::fromLatin1(form.contentType()));
            const Response response = s.postClient->perform(request);
            if (!response.transferred)
                s.lastError = response.error; // no reply, so no status line to answer with
            else if (isHttpError(response))
                answer = UrlDecode(QString::fromLatin1(response.statusLine));
            else
                answer = decodeReply(response.body, response.contentType);
        } else {
            request.body = bytes;
            request.headers << HeaderLine("Content-Type", contentType);
            const Response response = s.postClient->perform(request);
            QString failure;
            if (!response.transferred)
                failure = response.error;
            else if (isHttpError(response))
                failure = statusFailureText(response);
            else
                answer = decodeReply(response.body, response.contentType);
            if (!failure.isEmpty())
                s.lastError = s.lastError.isEmpty() ? failure : s.lastError + QLatin1Char('\t') + failure;
        }
    }

    // Also reached after a refused URL. A call without KeepAlive thus ends a client that an
    // earlier call had kept.
    if (!keepAlive) {
        s.postClient.reset();
        s.postClientKey.clear();
    }
    if (!s.lastError.isEmpty())
        answer = s.lastError;
    return answer;
}

// Besides freeing the DLL this forgets its path, so the next plug-in request searches for the file
// again.
void FreeHttpPlugin()
{
    LayerState& s = layer();
    if (s.keepPlugin || s.plugin)
        FreeGenericDll(s.plugin);
    s.pluginMode = false;
    s.keepPlugin = false;
    s.pluginLoaded = false;
    s.pluginPath.clear();
}

// "&" and "=" are left alone, so a whole parameter string can be passed: "a b&c=é" becomes
// "a%20b&c=%E9". "+" is escaped because servers commonly read it as a space in parameters.
QString UrlParamsEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : Cp1252::encode(text)) {
        const uchar b = uchar(c);
        if (b < 0x20 || b >= 0x80 || std::strchr(" #%*<>+[]", c) != nullptr) {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        } else {
            out += QLatin1Char(c);
        }
    }
    return out;
}

// Unlike UrlParamsEncode this leaves "+" as it is: "a b+c" becomes "a%20b+c". "/" passes too, so
// the path keeps its segments. A percent sign is escaped in any case, so text that is already
// encoded is encoded twice, "%20" becoming "%2520".
QString UrlPathEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : Cp1252::encode(text)) {
        const uchar b = uchar(c);
        if (b < 0x21 || b > 0x80 || std::strchr("#%*<>[]", c) != nullptr) {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 15]);
        } else {
            out += Cp1252::charOf(b);
        }
    }
    return out;
}

// Puts the bytes together first and reads them as Windows-1252 at the end: "%E9" is 14 * 16 + 9 =
// 233, "é". Escaped UTF-8 therefore gives one character per byte, and "+" stays a plus sign.
QString UrlDecode(const QString& text)
{
    const QByteArray bytes = Cp1252::encode(text);
    QByteArray out;
    out.reserve(bytes.size());
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A "%" without two characters behind it is copied as it stands.
        if (bytes.at(i) != '%' || i + 2 >= bytes.size()) {
            out += bytes.at(i);
            continue;
        }
        const int high = hexValue(bytes.at(i + 1));
        const int low = hexValue(bytes.at(i + 2));
        if (high >= 0 && low >= 0)
            out += char(high * 16 + low);
        i += 2;
    }
    return Cp1252::decode(out);
}

QString LastHttpError()
{
    return layer().lastError;
}
QString LastHttpErrorMessage()
{
    return layer().lastErrorMessage;
}
int LastHttpErrorCode()
{
    return layer().lastErrorCode;
}
// Only HttpRequest updates this; HttpGetText and HttpPostData leave the earlier value in place.
int LastHttpResponseCode()
{
    return layer().lastResponseCode;
}

bool HttpClosedConnectionRelaxed()
{
    return layer().closedConnectionRelaxed;
}

HttpSettings CurrentHttpSettings()
{
    return layer().settings;
}

// New clients pick up the changed values. A kept post client goes on with the certificate bundle
// and timeouts it was made with, while the rule on credentials over plain http is read anew for
// each request.
void SetHttpSettings(const HttpSettings& settings)
{
    layer().settings = settings;
}
