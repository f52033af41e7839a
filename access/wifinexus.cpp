/*
 * Creates a user account on a gateway through SOAP requests built with Envelope and sent by
 * Exchange. NexusSetUser checks the settings, logs in for a session, removes an account of the
 * same name if one is found and then adds the new one. The session from the login goes into each
 * later body, so the order is fixed. Replies are read by searching their text for key and value
 * pairs, and the log masks the passwords and the session. NexusController wraps this and shows
 * missing settings itself on the quiet path.
 */
#include "access/wifinexus.h"

#include "access/wifihttp.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/logfile.h"
#include "foundation/net/http.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QTimeZone>
#include <QXmlStreamWriter>

namespace {

const QString kSoapNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kXsdNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

QString setting(const char* key, const QString& settings)
{
    return GetRecordValue(QString::fromLatin1(key), settings);
}

QString base64(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// A SOAP envelope, every element on a line of its own.
class Envelope {
public:
    // Leaves Envelope, Body and the operation open, so the calls that follow add children to the
    // operation until finish closes all three.
    Envelope(const QString& operationNamespace, const QString& operation)
        : w_(&text_)
    {
        w_.writeNamespace(kSoapNamespace, QStringLiteral("s"));
        w_.writeStartElement(kSoapNamespace, QStringLiteral("Envelope"));
        nl();
        w_.writeStartElement(kSoapNamespace, QStringLiteral("Body"));
        // Body's start tag is still open here, so both declarations land on Body.
        w_.writeNamespace(kXsiNamespace, QStringLiteral("xsi"));
        w_.writeNamespace(kXsdNamespace, QStringLiteral("xsd"));
        nl();
        // The line break before this has ended Body's start tag, so the default namespace goes to
        // the operation element. Without that break it would land on Body.
        w_.writeDefaultNamespace(operationNamespace);
        w_.writeStartElement(operationNamespace, operation);
    }
    // A child of the operation element: in no namespace.
    Envelope& openChild(const QString& name)
    {
        nl();
        w_.writeStartElement(name);
        // The empty xmlns cancels the operation's default namespace for this element and those
        // inside it, which is why open and text don't repeat it.
        w_.writeAttribute(QStringLiteral("xmlns"), QString());
        return *this;
    }
    Envelope& childText(const QString& name, const QString& text)
    {
        openChild(name);
        w_.writeCharacters(text);
        w_.writeEndElement();
        return *this;
    }
    Envelope& open(const QString& name)
    {
        nl();
        w_.writeStartElement(name);
        return *this;
    }
    Envelope& text(const QString& name, const QString& text)
    {
        nl();
        w_.writeTextElement(name, text);
        return *this;
    }
    Envelope& close()
    {
        nl();
        w_.writeEndElement();
        return *this;
    }
    // Writes one key and value entry, the form in which logins and sessions are sent;
    // valueAfterKey reads the same form in replies.
    Envelope& pair(const QString& element, const QString& key, const QString& value)
    {
        return open(element).text(QStringLiteral("key"), key).text(QStringLiteral("value"), value).close();
    }
    QString finish()
    {
        // Closes exactly three levels, so each openChild and open must have had its close, and
        // finish can be called only once.
        close(); // the operation
        close(); // s:Body
        close(); // s:Envelope
        return QString(QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n") + text_).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }

private:
    void nl() { w_.writeCharacters(QStringLiteral("\n")); }
    // Has to be declared before w_: members are built in this order, and the writer is given this
    // string's address.
    QString text_;
    QXmlStreamWriter w_;
};

// Identifies the caller in each request after the login: the user name in base64, as at login, and
// the session just as the gateway sent it.
Envelope& principals(Envelope& e, const QString& settings, const QString& session)
{
    e.openChild(QStringLiteral("subject"));
    e.pair(QStringLiteral("principals"), QStringLiteral("username"), base64(setting("UserID", settings)));
    e.pair(QStringLiteral("principals"), QStringLiteral("session"), session);
    return e.close();
}

// Takes the first value after the key, so a reply with session as key and abc as value gives abc.
// A missing key and an empty value both give an empty text, and NexusSetUser treats either as a
// failure.
QString valueAfterKey(const QString& key, const QString& reply)
{
    const QString mark = QStringLiteral("<key>") + key + QStringLiteral("</key>");
    if (!reply.contains(mark))
        return QString();
    return TextBetween(QStringLiteral("<value>"), QStringLiteral("</value>"), TextAfter(mark, reply));
}

// The settings and secrets shared by the requests of one NexusSetUser call. The list grows when
// the session is known, so later log lines hide it too.
struct Exchange {
    QString settings;
    QStringList secrets;

    void log(const QString& line) const
    {
        AppendLog(MaskSecrets(line, secrets), false, QStringLiteral("wifilog.txt"));
    }

    QString post(const QString& service, const QString& body) const
    {
        // Host is used as it stands, so it has to bring its own scheme.
        const QString url = setting("Host", settings) + QStringLiteral("/ws/services/v1/") + service;
        log(QStringLiteral("NexusSetUser - SendHttp - Url: %1").arg(url));
        QString options;
        options = SetRecordValue(QStringLiteral("CheckIsReadableNoRaise"), QStringLiteral("1"), options);
        options = SetRecordValue(QStringLiteral("Utf8Encode"), QStringLiteral("1"), options);
        // Stays in force until post returns, which covers the request below.
        const ControllerCaScope ca(settings);
        const QString reply = HttpPostData(url, QString(), QString(), body, QStringLiteral("text/xml; charset=utf-8"), {},
            QString(), QString(), QString(), WithControllerTimeouts(options, settings));
        // The login reply carries a session that is not yet among the secrets, so it is added to a
        // copy before the reply is logged.
        QStringList hidden = secrets;
        hidden << valueAfterKey(QStringLiteral("session"), reply);
        AppendLog(MaskSecrets(QStringLiteral("NexusSetUser - SendHttp - Result: %1").arg(reply), hidden), false,
            QStringLiteral("wifilog.txt"));
        return reply;
    }
};

} // namespace

// Midnight at the start of the day in the system's time zone, so the number depends on the
// machine: 2 January 1970 is 86400000 in UTC and 82800000 one hour east of it.
qint64 DateToUnixMillis(const QDate& date)
{
    return QDateTime(date, QTime(0, 0), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
}

// Drops a time of day, then tries the ISO form before the locale's. An empty or unreadable text
// gives an invalid date, which NexusAddBody replaces with today.
QDate NexusVisitDate(const QString& text)
{
    const QString date = DatePartOf(text.trimmed());
    if (date.isEmpty())
        return {};
    TDateTime value = ParseIsoDateTime(date);
    if (value <= 0)
        value = TextToDate(date);
    return value > 0 ? FromDateTimeValue(value).date() : QDate();
}

// The only body without a session. User name and password go as base64, which is an encoding and
// hides nothing, while the method goes as plain text.
QString NexusAuthenticateBody(const QString& settings)
{
    Envelope e(kNexusAuthenticationNamespace, QStringLiteral("authenticate"));
    e.openChild(QStringLiteral("subject"));
    e.pair(QStringLiteral("credentials"), QStringLiteral("username"), base64(setting("UserID", settings)));
    e.pair(QStringLiteral("credentials"), QStringLiteral("password"), base64(setting("Password", settings)));
    e.close();
    e.childText(QStringLiteral("method"), setting("AuthorizeMethod", settings));
    return e.finish();
}

// Serves both getAccount and remove, which differ only in the operation's name.
QString NexusAccountBody(const QString& operation, const QString& settings, const QString& session, const QString& userName)
{
    Envelope e(kNexusUserNamespace, operation);
    principals(e, settings, session);
    e.childText(QStringLiteral("username"), userName);
    return e.finish();
}

QString NexusAddBody(const QString& settings, const QString& session, const QString& account)
{
    const QString user = GetRecordValue(QStringLiteral("username"), account);
    const QDate today = Clock::currentDateTime().date();
    QDate from = NexusVisitDate(GetRecordValue(QStringLiteral("GiltFrom"), account));
    QDate to = NexusVisitDate(GetRecordValue(QStringLiteral("GiltTom"), account));
    if (!from.isValid())
        from = today;
    if (!to.isValid())
        to = today;
    const qint64 validFrom = DateToUnixMillis(from);
    // An end before the start is raised to the start: 10 May to 8 May sends 10 May for both.
    const qint64 validTo = qMax(validFrom, DateToUnixMillis(to));
    // Both globalAccess and methodAccess carry these three fields, so a change here reaches both.
    const auto lockBlock = [](Envelope& e) {
        e.text(QStringLiteral("locked"), QStringLiteral("false"))
            .text(QStringLiteral("maxRetries"), QStringLiteral("10"))
            .text(QStringLiteral("numRetries"), QStringLiteral("0"));
    };

    Envelope e(kNexusUserNamespace, QStringLiteral("add"));
    principals(e, settings, session);
    e.openChild(QStringLiteral("account"));
    e.text(QStringLiteral("displayName"), user).text(QStringLiteral("enabled"), QStringLiteral("true"));
    e.open(QStringLiteral("globalAccess"));
    lockBlock(e);
    e.close();
    e.open(QStringLiteral("methodAccess"));
    lockBlock(e);
    // The account's own password is sent as plain element text, unlike the base64 of the login,
    // and the gateway is told not to generate one.
    e.open(QStringLiteral("passwordProps"))
        .text(QStringLiteral("enabled"), QStringLiteral("true"))
        .text(QStringLiteral("generatePwd"), QStringLiteral("false"))
        .text(QStringLiteral("password"), GetRecordValue(QStringLiteral("password"), account))
        .text(QStringLiteral("pwdNeverExpires"), QStringLiteral("false"))
        .text(QStringLiteral("useDirectoryPwd"), QStringLiteral("false"))
        .text(QStringLiteral("userCannotChangePwd"), QStringLiteral("true"))
        .text(QStringLiteral("userMustChangePwd"), QStringLiteral("false"))
        .close();
    e.text(QStringLiteral("timeLockActivated"), QStringLiteral("false")).text(QStringLiteral("timeLockedTo"), QStringLiteral("0"));
    // Ends methodAccess, so the fields that follow belong to account itself.
    e.close();
    e.text(QStringLiteral("lastLogon"), QStringLiteral("0"))
        .text(QStringLiteral("userName"), user)
        .text(QStringLiteral("validFrom"), QString::number(validFrom))
        .text(QStringLiteral("validTo"), QString::number(validTo));
    e.close();
    // Written after account is closed, as a second child of the operation.
    e.childText(QStringLiteral("linkToDirectory"), QStringLiteral("false"));
    return e.finish();
}

// Lists the empty required settings under the names the user sees: with Host and Password empty it
// gives "Host, Lösenord". An empty result means the settings are complete.
QString NexusMissingSettings(const QString& settings)
{
    QStringList missing;
    const std::pair<const char*, const char*> required[] = { { "Host", "Host" }, { "AuthorizeMethod", "Authentiseringsmetod" },
        { "UserID", "Användare" }, { "Password", "Lösenord" } };
    for (const auto& [key, name] : required)
        if (setting(key, settings).isEmpty())
            missing << QString::fromUtf8(name);
    return missing.join(QStringLiteral(", "));
}

bool NexusSetUser(const QString& settings, const QString& account, QString* error)
{
    error->clear();
    const QString missing = NexusMissingSettings(settings);
    if (!missing.isEmpty()) {
        *error = QStringLiteral("%1 saknas, det går inte att skapa nytt användarkonto.").arg(missing);
        return false;
    }
    // Base64 turns the password into a different text, so both forms are listed for masking.
    Exchange x { settings,
        { setting("Password", settings), base64(setting("Password", settings)), GetRecordValue(QStringLiteral("password"), account) } };
    x.log(QStringLiteral("NexusSetUser - Params: ") + MaskedRecord(account));

    const QString login = x.post(QStringLiteral("Authentication"), NexusAuthenticateBody(settings));
    const QString session = valueAfterKey(QStringLiteral("session"), login);
    // Without a session the later requests have nothing to identify themselves with, so the work
    // stops before an account is touched.
    if (session.isEmpty()) {
        *error = QStringLiteral("Gatewayen gav ingen session: ") + MaskSecrets(login, x.secrets);
        x.log(QStringLiteral("NexusSetUser - Result: 0"));
        return false;
    }
    x.secrets << session;

    const QString user = GetRecordValue(QStringLiteral("username"), account);
    const QString found = x.post(QStringLiteral("UserAccount"), NexusAccountBody(QStringLiteral("getAccount"), settings, session, user));
    // An existing account is replaced, not updated. The name in the reply has to equal the one
    // asked for before anything is removed, and a reply without a userName removes nothing.
    if (TextEquals(TextBetween(QStringLiteral("<userName>"), QStringLiteral("</userName>"), found), user))
        x.post(QStringLiteral("UserAccount"), NexusAccountBody(QStringLiteral("remove"), settings, session, user));

    const QString added = x.post(QStringLiteral("UserAccount"), NexusAddBody(settings, session, account));
    // Success is told by a non-empty smsnotify value in the add reply; a refused or failed request
    // has none, and its text goes into the error with the secrets masked.
    const bool ok = !valueAfterKey(QStringLiteral("smsnotify"), added).isEmpty();
    if (!ok)
        *error = QStringLiteral("Gatewayen skapade inte kontot: ") + MaskSecrets(added, x.secrets);
    x.log(QStringLiteral("NexusSetUser - Result: %1").arg(ok ? 1 : 0));
    return ok;
}

bool NexusController::createUser(const QString& settings, QString& account, bool quiet, QString* error)
{
    if (NexusSetUser(settings, account, error))
        return true;
    // On the background path nobody shows the error, so the missing settings
    // are said here.
    if (quiet && !NexusMissingSettings(settings).isEmpty()) {
        // Copied and captured by value, so the message doesn't depend on the caller's error string
        // when it is shown.
        const QString text = *error;
        RunOnGuiThread([text] { InfoBox(text); });
    }
    return false;
}
