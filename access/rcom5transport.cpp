/*
 * Turns each service operation into one HTTP request and its reply into a text, a number or a
 * success flag. Parameters are packed into a record, RcoM5Call sends them, and Succeeded sorts
 * failures from answers. The reason for a failure goes into one process-wide state, so callers
 * read it there after an empty text or a -1. Login and logout also keep the logged-in flag in that
 * state.
 */
#include "access/rcom5transport.h"

#include "foundation/datetimevalue.h"
#include "foundation/net/http.h"
#include "foundation/records.h"

#include <QUrl>

namespace {

const QString kErrorPrefix = QStringLiteral("Error: ");

// The reply rule: a failed request or an "Error: " reply sets the last error.
bool Succeeded(const RcoM5Reply& reply)
{
    // Tested first because the text of an undelivered reply is the transport's reason, without the
    // prefix, and is stored whole.
    if (!reply.delivered) {
        RcoM5State().lastError = reply.text;
        return false;
    }
    if (IsErrorReply(reply.text)) {
        RcoM5State().lastError = reply.text.mid(kErrorPrefix.size());
        return false;
    }
    // Success leaves an earlier lastError standing; login and logout clear it before they start.
    return true;
}

int IntegerOf(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : -1;
}

// The numeric operations: -1 for a failure and for a reply that is no number.
int NumberCall(const QString& method, const QString& params)
{
    const RcoM5Reply reply = RcoM5Call(method, params);
    if (!Succeeded(reply))
        return -1;
    // A reply that is no number gives -1 without setting lastError, so a caller needs its own
    // message when that is empty.
    return IntegerOf(reply.text);
}

QString TextCall(const QString& method, const QString& params)
{
    const RcoM5Reply reply = RcoM5Call(method, params);
    // An empty string can mean a failure or an empty answer.
    return Succeeded(reply) ? reply.text : QString();
}

QString IndexAndData(int index, const QString& data)
{
    // The outer record is itself TAB separated, so the tabs inside data must be replaced or its
    // fields would read as further parameters beside ix and data.
    QString params = SetRecordValue(QStringLiteral("ix"), QString::number(index), QString());
    return SetRecordValue(QStringLiteral("data"), TabsToSemicolons(data), params);
}

} // namespace

RcoM5TransportState& RcoM5State()
{
    static RcoM5TransportState state;
    return state;
}

void ResetRcoM5State()
{
    // Assigns into the same static object, so references already taken from RcoM5State stay valid
    // and see the reset values.
    RcoM5State() = RcoM5TransportState();
}

QDateTime RcoM5Now()
{
    return Clock::currentDateTime();
}

bool IsErrorReply(const QString& reply)
{
    return reply.left(kErrorPrefix.size()).compare(kErrorPrefix, Qt::CaseInsensitive) == 0;
}

RcoM5Reply RcoM5Call(const QString& method, const QString& params)
{
    RcoM5Reply reply;
    const QString url = RcoM5State().serviceAddress + QStringLiteral("/api/") + method;
    const QString options = SetRecordValue(QStringLiteral("ContentType"), QStringLiteral("multipart/form-data"), QString());
    reply.text = HttpRequest(params.isEmpty() ? 0 : 1, 1, QString(), QString(), url, params, options);
    // Status and error text describe the latest request, so both must be read before another one
    // is made.
    const int status = LastHttpResponseCode();
    // Both tests are needed: a request can complete without a transport error and still carry a
    // status such as 500, which is reported as "HTTP 500".
    reply.delivered = LastHttpError().isEmpty() && status >= 200 && status < 300;
    if (!reply.delivered) {
        const QString why = LastHttpError().isEmpty() ? QStringLiteral("HTTP %1").arg(status) : LastHttpError();
        reply.text = QStringLiteral("The visitor web service did not answer: %1").arg(why);
    }
    return reply;
}

bool RcoM5Init()
{
    RcoM5TransportState& s = RcoM5State();
    if (s.serviceAddress.isEmpty()) {
        s.usable = false;
        return false;
    }
    const RcoM5Reply reply = RcoM5Call(QStringLiteral("Init_RcoM5Dll"), QString());
    // Only the exact reply "1" makes the service usable; another delivered reply leaves usable
    // false and lastError untouched.
    s.usable = reply.delivered && reply.text == QLatin1String("1");
    if (!reply.delivered)
        s.lastError = reply.text;
    // Records that the attempt was made, even a failed one; with no address the function has
    // returned before this.
    s.initialised = true;
    return s.usable;
}

QString RcoM5Login(const QString& url, const QString& system, const QString& user, const QString& password)
{
    RcoM5TransportState& s = RcoM5State();
    s.lastError.clear();
    s.loggedIn = false;
    // The check comes before the record is built, so a refused password never leaves the program.
    // An empty address has no scheme and is refused too, while a login without a password may use
    // plain http.
    if (!password.isEmpty() && QUrl(s.serviceAddress).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        s.lastError = QStringLiteral("The visitor web service must be reached over https to log in with a password.");
        return {};
    }
    QString params = SetRecordValue(QStringLiteral("Url"), url, QString());
    params = SetRecordValue(QStringLiteral("systemName"), system, params);
    params = SetRecordValue(QStringLiteral("userName"), user, params);
    params = SetRecordValue(QStringLiteral("password"), password, params);
    const RcoM5Reply reply = RcoM5Call(QStringLiteral("Dll_RcoM5_Login"), params);
    if (!Succeeded(reply))
        return {};
    // The flag, not the returned text, tells whether login worked, since an empty successful reply
    // also returns an empty string.
    s.loggedIn = true;
    return reply.text;
}

bool RcoM5Logout()
{
    RcoM5TransportState& s = RcoM5State();
    s.lastError.clear();
    if (!s.loggedIn)
        return true;
    const RcoM5Reply reply = RcoM5Call(QStringLiteral("Dll_RcoM5_Logout"), QString());
    if (!reply.delivered || IsErrorReply(reply.text))
        return false;
    // Cleared only after the service confirms, so a failed logout can be tried again.
    s.loggedIn = false;
    return true;
}

QString RcoM5Version()
{
    // Stamped before the call, so it marks the latest attempt; versionText keeps the last answer
    // that was not empty.
    RcoM5State().versionTime = RcoM5Now();
    const QString text = TextCall(QStringLiteral("Dll_RcoM5_Version"), QString());
    if (!text.isEmpty())
        RcoM5State().versionText = text;
    return text;
}

int RcoM5GetUserCount(const QString& query)
{
    // The query is passed on as the whole parameter text, so an empty one goes out as a GET.
    return NumberCall(QStringLiteral("Dll_RcoM5_GetUserCount"), query);
}

QString RcoM5GetUserData(int index)
{
    return TextCall(QStringLiteral("Dll_RcoM5_GetUserData"), QString::number(index));
}

int RcoM5SetUserData(int index, const QString& data)
{
    return NumberCall(QStringLiteral("Dll_RcoM5_SetUserData"), IndexAndData(index, data));
}

int RcoM5RemoveUser(int index)
{
    return NumberCall(QStringLiteral("Dll_RcoM5_RemoveUser"), QString::number(index));
}

int RcoM5SetUserCardData(int index, const QString& data)
{
    return NumberCall(QStringLiteral("Dll_RcoM5_SetUserCardData"), IndexAndData(index, data));
}

QString RcoM5GetDomains()
{
    return TextCall(QStringLiteral("Dll_RcoM5_GetDomains"), QString());
}
