/*
 * Delivers one message per call over libcurl and sorts the outcome into sent, worth another try,
 * or final. SendSmtpMessage checks the endpoint and the addresses first, then sets up a handle of
 * its own, decides how strictly TLS is required, and lets readMessage feed the built message to
 * libcurl. The endpoint comes from one of two readings of host and port text. The transport
 * settings are the shared state: they are copied in and out under a mutex, so a running send keeps
 * the set it started with.
 */
#include "notify/smtpclient.h"

#include "foundation/inifile.h"

#include <QDateTime>
#include <QLocale>
#include <QMutex>
#include <QTimeZone>

#include <curl/curl.h>

#include <memory>

namespace {

QMutex settingsLock;
SmtpTransportSettings settings;

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensureCurl()
{
    // A function's static is initialised exactly once even when several threads arrive together,
    // so curl_global_init runs once and before the first handle.
    static CurlGlobal once;
    Q_UNUSED(once)
}

struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const qsizetype room = qsizetype(size * count);
    // Copies what fits and moves the offset. With 100 bytes left and room for 64 the calls return
    // 64, 36 and then 0, and the 0 tells libcurl that the message is complete.
    const qsizetype n = qMin(room, up->data.size() - up->offset);
    memcpy(buffer, up->data.constData() + up->offset, size_t(n));
    up->offset += n;
    return size_t(n);
}

bool stripTls(QString& text)
{
    const qsizetype at = text.indexOf(QLatin1String(":tls"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    // Everything from the suffix on is cut, so "mail:TLS" becomes "mail".
    text = text.left(at);
    return true;
}

int portNumber(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // "587" gives 587, while an empty text, "0", "70000" and "587:tls" all give 25.
    return ok && port > 0 && port < 65536 ? port : 25;
}

QByteArray rfc5322Date()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The C locale keeps day and month names English on a Swedish workstation, as the mail format
    // requires. The zone text "UTC+01:00" is reduced to "+0100".
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1()
        + now.timeZone().displayName(now, QTimeZone::OffsetName).remove(QLatin1Char(':')).remove(QLatin1String("UTC")).toLatin1();
}

bool retryable(CURLcode code, long response)
{
    // The server's own answer outranks libcurl's code: 550 is final and 421 may be tried again.
    // Without such an answer the code decides, and codes not listed, a refused certificate among
    // them, are final.
    if (response >= 500)
        return false;
    if (response >= 400)
        return true;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

} // namespace

SmtpEndpoint SmtpEndpointFromParams(const QString& host, const QString& port)
{
    SmtpEndpoint e;
    QString h = host.trimmed(), p = port.trimmed();
    // Both calls run before the results are combined; joined directly with ||, a suffix on the
    // host would leave the one on the port in place, and the port would fall back to 25.
    const bool a = stripTls(h);
    const bool b = stripTls(p);
    e.host = h.trimmed();
    e.port = portNumber(p);
    e.tlsAsked = a || b;
    return e;
}

SmtpEndpoint SmtpEndpointPlain(const QString& host, const QString& port)
{
    SmtpEndpoint e;
    e.host = host.trimmed();
    e.port = portNumber(port);
    return e;
}

SmtpTransportSettings CurrentSmtpTransportSettings()
{
    QMutexLocker lock(&settingsLock);
    return settings;
}

void LoadSmtpTransportSettings()
{
    // Starts from the current settings so that the timeouts and the list of TLS ports survive a
    // reload.
    SmtpTransportSettings s = CurrentSmtpTransportSettings();
    s.allowPlainLogin = ReadSettingBool(QStringLiteral("E-post"), QStringLiteral("SmtpAllowPlainLogin"), false);
    s.caFile = ReadSetting(QStringLiteral("E-post"), QStringLiteral("SmtpCaFile"), QString()).trimmed();
    SetSmtpTransportSettings(s);
}

void SetSmtpTransportSettings(const SmtpTransportSettings& value)
{
    QMutexLocker lock(&settingsLock);
    settings = value;
}

SmtpResult SendSmtpMessage(const SmtpEndpoint& endpoint, const MailContent& content)
{
    ensureCurl();
    SmtpResult result;
    const SmtpTransportSettings s = CurrentSmtpTransportSettings();
    // The host becomes part of a URL, where a slash would end it and an "@" would turn the text
    // before it into a user name.
    if (endpoint.host.isEmpty() || endpoint.host.contains(QLatin1Char('/')) || endpoint.host.contains(QLatin1Char('@'))
        || endpoint.host.contains(QLatin1Char(' '))) {
        result.error = QStringLiteral("Ogiltig e-postserver \"%1\"").arg(endpoint.host);
        return result;
    }
    const QStringList recipients = EnvelopeRecipients(content);
    if (recipients.isEmpty() || content.from.address.isEmpty()) {
        result.error = QStringLiteral("Avsändare eller mottagare saknas");
        return result;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.error = QStringLiteral("libcurl could not start");
        result.retry = true;
        return result;
    }
    const bool implicitTls = s.implicitTlsPorts.contains(endpoint.port);
    const bool login = !endpoint.user.isEmpty();
    // With default settings, port 25 without a login only tries STARTTLS; a user name, port 587 or
    // ":tls" makes it a condition, and the send fails without it.
    const bool demandTls = endpoint.tlsAsked || endpoint.port == 587 || (login && !s.allowPlainLogin);
    // The path of an SMTP URL is the name the client gives in its greeting.
    const QByteArray url = (implicitTls ? QByteArray("smtps://") : QByteArray("smtp://")) + endpoint.host.toUtf8() + ':'
        + QByteArray::number(endpoint.port) + "/localhost";
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals, which is needed when several threads send.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(implicitTls || demandTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = s.caFile.toLocal8Bit();
    if (!ca.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    const QByteArray user = endpoint.user.toUtf8(), password = endpoint.password.toUtf8();
    if (login) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(s.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than one byte a second for this long ends the attempt: 60000 ms gives 60 s. The lower
    // bound of 1 matters because 0 would switch the check off.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(qMax(1, s.stallTimeoutMs / 1000)));
    const QByteArray from = '<' + content.from.address.trimmed().toUtf8() + '>';
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    QList<QByteArray> rcptBytes;
    curl_slist* rcpt = nullptr;
    for (const QString& r : recipients) {
        rcptBytes << '<' + r.toUtf8() + '>';
        rcpt = curl_slist_append(rcpt, rcptBytes.last().constData());
    }
    // libcurl does not copy this list, so it must live until the transfer is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptGuard(rcpt, &curl_slist_free_all);
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    Upload up { BuildMailMessage(content, rfc5322Date()), 0 };
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &up);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode code = curl_easy_perform(h);
    long response = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);
    double connectTime = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME, &connectTime);
    // Either sign is enough: a measured connect time or an answer from the server. Callers choose
    // their "connect" or "send" wording by it.
    result.connected = connectTime > 0 || response > 0;
    if (code == CURLE_OK) {
        result.ok = true;
        return result;
    }
    QString text = QString::fromUtf8(errorBuffer).trimmed();
    // The buffer stays empty when libcurl has no detail to give; the general text for the code
    // then stands in.
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(code));
    if (response > 0)
        text += QStringLiteral(" (%1)").arg(response);
    // libcurl's texts never hold the password; the user name may stay.
    if (!endpoint.password.isEmpty())
        text.replace(endpoint.password, QStringLiteral("***"));
    result.error = text;
    result.retry = retryable(code, response);
    return result;
}
