/*
 * Creates, reads, lists and deletes guest users over REST, turning settings and account records
 * into URLs, options and XML, and replies back into records. Each call goes through request, which
 * copies the outcome into a Reply before another request can replace it. CiscoSetUserISE completes
 * the account, posts it, turns to PUT when the name is taken and reads the user back.
 * ListCiscoUsersISE walks the pages first and then reads the users one by one. Both keep the HTTP
 * plugin between requests and have to end with FreeHttpPlugin. CiscoIseController creates and
 * lists over this path or the SSH one, by Protocol.
 */
#include "access/wifiise.h"

#include "access/wifihttp.h"
#include "access/wifisshwlc.h"

#include "foundation/datetext.h"
#include "foundation/logfile.h"
#include "foundation/net/http.h"
#include "foundation/records.h"
#include "foundation/templates.h"
#include "foundation/text.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

const QString kIseType = QStringLiteral("application/vnd.com.cisco.ise.identity.guestuser.2.0+xml");
const QString kGuestNamespace = QStringLiteral("identity.ers.ise.cisco.com");
constexpr int kPageSize = 100;
// Stops a list whose pages keep naming a next one; with 100 users a page the limit is reached at
// 100000 users.
constexpr int kMaxPages = 1000;

// The values go straight to HttpRequest as its method number, so they can't be renumbered here
// alone.
enum Method { Post = 1, Put = 2, Delete = 3, Get = 0 };

QString setting(const char* key, const QString& settings)
{
    return GetRecordValue(QString::fromLatin1(key), settings);
}

// Params is a record inside the settings record, with pipes where a record has tabs:
// Location=Lobby|PortalID=7 answers Lobby for Location.
QString param(const QString& key, const QString& settings)
{
    return GetRecordValue(key, PipesToTabs(setting("Params", settings)));
}

// Every secret the trace could carry: the login, the guest's and the one an
// engine reply holds.
QStringList secretsOf(const QString& settings, const QString& account, const QString& reply = QString())
{
    // Masking works on the texts in this list, so a line that shows a reply needs that reply
    // passed in, or a password the engine chose would be written out.
    QStringList s { setting("Password", settings), GetRecordValue(QStringLiteral("password"), account) };
    const QRegularExpression re(QStringLiteral("<password>([^<]*)</password>"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = re.globalMatch(reply); it.hasNext();)
        s << it.next().captured(1);
    return s;
}

void trace(const QString& line, const QStringList& secrets)
{
    AppendLog(MaskSecrets(line, secrets), false, QStringLiteral("wifilog.txt"));
}

// What one request left behind, copied out of the HTTP layer's last-request values. Callers take a
// request as done only when code is the status they expect and error is empty.
struct Reply {
    QString text;
    int code = 0;     // the response's status
    QString message;  // the error reply's body, reduced to its title
    int errorCode = 0;
    QString error;
};

// Shortens an HTML error page to its title so the user gets one line; a text without a title tag
// comes back whole.
QString reducedToTitle(const QString& text)
{
    if (!ContainsText(QStringLiteral("<title>"), text))
        return text;
    return TextBetween(QStringLiteral("<title>"), QStringLiteral("</title>"), text).trimmed();
}

// One request with the CA of the settings in force for its duration.
Reply request(int method, const QString& settings, const QString& url, const QString& body, bool keepPlugin)
{
    // Has to live until HttpRequest returns, since its destructor puts the former CA settings
    // back.
    const ControllerCaScope ca(settings);
    Reply r;
    r.text = HttpRequest(method, 2, setting("UserID", settings), setting("Password", settings), url, body,
        IseHttpOptions(settings, keepPlugin));
    // These values describe the latest request only, so they are read before anything else can
    // send one.
    r.code = LastHttpResponseCode();
    r.errorCode = LastHttpErrorCode();
    r.error = LastHttpError();
    // An error without a body, such as a failed connection, is described by the error text
    // instead.
    r.message = reducedToTitle(LastHttpErrorMessage().isEmpty() ? r.error : LastHttpErrorMessage());
    return r;
}

// Picks the pair that explains the failure: the error's message and number when the HTTP layer
// reported one, otherwise the reply and its status. A 400 whose page is titled Bad Request gives
// "Bad Request (400)".
QString failureText(const Reply& r)
{
    if (r.errorCode != 0 || !r.error.isEmpty())
        return QStringLiteral("%1 (%2)").arg(r.message).arg(r.errorCode);
    return QStringLiteral("%1 (%2)").arg(r.text).arg(r.code);
}

// The id wins when both are given; the name is used only when the id is empty.
QString userUrl(const QString& settings, const QString& name, const QString& id)
{
    return id.isEmpty() ? IseBaseUrl(settings) + QStringLiteral("/name/") + UrlPathEncode(name)
                        : IseBaseUrl(settings) + QLatin1Char('/') + UrlPathEncode(id);
}

// Finds the name as plain text, ignoring case, so a short name also matches the end of a longer
// one: id is found in guid. Callers put a space in front where that matters. A missing attribute
// or an unclosed quote gives an empty text.
QString attributeValue(const QString& name, const QString& text)
{
    const QString mark = name + QStringLiteral("=\"");
    const qsizetype at = text.indexOf(mark, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype start = at + mark.size();
    const qsizetype end = text.indexOf(QLatin1Char('"'), start);
    return end < 0 ? QString() : text.mid(start, end - start);
}

QString xmlUnescaped(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand comes last so that nothing is unescaped twice: &amp;lt; has to end as &lt; and
    // not as a bare less-than sign.
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Gives midnight of the day, or an invalid value for a text in neither form, which
// IseAccountForCreate treats as a date not given.
QDateTime visitDay(const QString& text)
{
    // A bare date of the visit: the locale's short date or the stored form.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!IsLocaleDateText(text) && !iso.match(text).hasMatch())
        return {};
    const TDateTime d = iso.match(text).hasMatch() ? ParseIsoDateTime(text) : TextToDate(text);
    return d > 0 ? FromDateTimeValue(d) : QDateTime();
}

} // namespace

QString IseBaseUrl(const QString& settings)
{
    QString host = setting("Host", settings);
    // A scheme typed into Host is cut off, as https is put in front whatever it was.
    if (host.contains(QStringLiteral("://")))
        host = TextAfter(QStringLiteral("://"), host);
    const QString port = GetRecordValueDef(QStringLiteral("Port"), settings, QStringLiteral("9060"));
    return QStringLiteral("https://") + host + QLatin1Char(':') + port + QStringLiteral("/ers/config/guestuser");
}

QString IseHttpOptions(const QString& settings, bool keepPlugin)
{
    QString o;
    o = SetRecordValue(QStringLiteral("Accept"), kIseType, o);
    o = SetRecordValue(QStringLiteral("ContentType"), kIseType, o);
    o = SetRecordValue(QStringLiteral("sslv"), QStringLiteral("23"), o);
    o = SetRecordValue(QStringLiteral("CharSet"), QStringLiteral("utf-8"), o);
    o = SetRecordValue(QStringLiteral("Utf8Encode"), QStringLiteral("1"), o);
    o = SetRecordValue(QStringLiteral("UseDLL"), QStringLiteral("1"), o);
    o = SetRecordValue(QStringLiteral("ConnectTimeout"), QStringLiteral("10000"), o);
    o = SetRecordValue(QStringLiteral("ReadTimeout"), QStringLiteral("30000"), o);
    const QString params = PipesToTabs(setting("Params", settings));
    // Params entries are written after the defaults and so replace them: ReadTimeout=60000 takes
    // the place of 30000. The value is everything after the first equals sign, so a=b=c keeps b=c,
    // and an entry without one is passed over.
    for (int i = 0; i < TabFieldCount(params); ++i) {
        const QString entry = TabField(i, params);
        if (entry.contains(QLatin1Char('=')))
            o = SetRecordValue(KeyOfEntry(entry), entry.section(QLatin1Char('='), 1), o);
    }
    // Set after the Params loop so that an entry there can't override the caller's choice. A
    // caller that passes true takes on the FreeHttpPlugin call.
    return SetRecordValue(QStringLiteral("KeepDLL"), keepPlugin ? QStringLiteral("1") : QStringLiteral("0"), o);
}

QString IseDateText(TDateTime value)
{
    // Month first and a 24-hour clock whatever the locale: 5 March 2024 at 14:07 becomes
    // 03/05/2024 14:07.
    return FromDateTimeValue(value).toString(QStringLiteral("MM/dd/yyyy HH:mm"));
}

TDateTime ParseIseDate(const QString& text)
{
    // Reads digits at fixed places, month at 0, day at 3, year at 6, hour at 11 and minute at 14.
    // The separators are not looked at, but leading zeros are needed to keep the places right.
    const auto part = [&](int from, int length, int* out) {
        bool ok = false;
        *out = text.mid(from, length).toInt(&ok);
        return ok;
    };
    int month = 0, day = 0, year = 0, hour = 0, minute = 0;
    // The time is required: 03/05/2024 alone has nothing at place 11 and gives 0, as does any part
    // that is not a number.
    if (!part(0, 2, &month) || !part(3, 2, &day) || !part(6, 4, &year) || !part(11, 2, &hour) || !part(14, 2, &minute))
        return 0;
    if (month == 0 || day == 0 || year == 0)
        return 0;
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, 0, 0, time))
        return 0;
    // A TDateTime counts days in its whole part and the time of day in its fraction, so the two
    // add up.
    return date + time;
}

QString IseDateToText(const QString& text)
{
    const TDateTime d = ParseIseDate(text);
    // The empty result lets CiscoSetUserISE see that the text was unreadable and keep the engine's
    // own wording.
    return d > 0 ? FormatDateTimeSafe(QStringLiteral("ddddd t"), d) : QString();
}

QString IseDateTimeText(const QString& text)
{
    // The engine's own form first: the general reading of "mm/dd/yyyy" keeps
    // only the date.
    TDateTime d = ParseIseDate(text);
    // The general reading is tried only when the first one gives 0, and a text neither accepts
    // comes back unchanged.
    if (d <= 0 && !TryTextToDateTime(text, d, true))
        return text;
    return FormatDateTimeSafe(QStringLiteral("ddddd t"), d);
}

// Works out the visit's period and returns a completed copy. On 8 May 2024 a visit from 2024-05-10
// to 2024-05-12 gets fromdate 05/10/2024 00:00, todate 05/12/2024 23:59 and days 3.
// IseGuestUserBody reads the fields set here, so this has to run first.
QString IseAccountForCreate(const QString& account, const QString& settings)
{
    const QDateTime now = Clock::currentDateTime();
    QDateTime from = visitDay(GetRecordValue(QStringLiteral("GiltFrom"), account));
    // A visit starting today parses as midnight, which has passed, so it starts now; a missing or
    // earlier date does the same.
    if (!from.isValid() || from <= now)
        from = now;
    QDateTime to = visitDay(GetRecordValue(QStringLiteral("GiltTom"), account));
    // The last day is included, so its midnight is moved to 23:59.
    if (to.isValid())
        to = to.addSecs(23 * 3600 + 59 * 60);
    // Reached when the end is missing or not after the start, for instance a last day that was
    // yesterday. Lifetime counts only here; a usable end date goes before it.
    if (!to.isValid() || to <= from) {
        if (setting("Lifetime", settings) == QLatin1String("24h"))
            to = from.addSecs(24 * 3600);
        else // the end of the first day, so a visit starting later is not over before it begins
            to = QDateTime(from.date(), QTime(23, 59));
    }
    QString r = account;
    r = SetRecordValue(QStringLiteral("fromdate"), IseDateText(ToDateTimeValue(from)), r);
    r = SetRecordValue(QStringLiteral("todate"), IseDateText(ToDateTimeValue(to)), r);
    // Counts calendar days with both ends included. A 24h visit from 09:00 touches two dates and
    // gives 2, one ending the same evening gives 1.
    r = SetRecordValue(QStringLiteral("days"), QString::number(from.date().daysTo(to.date()) + 1), r);
    r = SetRecordValue(QStringLiteral("location"), param(QStringLiteral("Location"), settings), r);
    r = SetRecordValue(QStringLiteral("portalId"), param(QStringLiteral("PortalID"), settings), r);
    const QString type = param(QStringLiteral("guestType"), settings);
    return SetRecordValue(QStringLiteral("guestType"), type.isEmpty() ? QStringLiteral("Daily (default)") : type, r);
}

// Builds the XML from an account that IseAccountForCreate has completed; a field the account lacks
// becomes an empty element. No password is written, which is why CiscoSetUserISE reads the user
// back afterwards.
QString IseGuestUserBody(const QString& account)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    const auto v = [&](const char* key) {
        // A line break in a value would only break the body's line layout.
        return GetRecordValue(QString::fromLatin1(key), account).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    const auto nl = [&] { w.writeCharacters(QStringLiteral("\n")); };
    const auto element = [&](const char* name, const char* key) {
        w.writeTextElement(QString::fromLatin1(name), v(key));
        nl();
    };
    w.writeStartDocument(QStringLiteral("1.0"), true);
    nl();
    // Called before the start element, so the declaration lands on guestuser and gives that
    // element the ns3 prefix. The elements inside are written without a namespace.
    w.writeNamespace(kGuestNamespace, QStringLiteral("ns3"));
    w.writeStartElement(kGuestNamespace, QStringLiteral("guestuser"));
    nl();
    w.writeEmptyElement(QStringLiteral("customFields"));
    nl();
    w.writeStartElement(QStringLiteral("guestAccessInfo"));
    nl();
    element("fromDate", "fromdate");
    element("location", "location");
    element("toDate", "todate");
    element("validDays", "days");
    w.writeEndElement();
    nl();
    w.writeStartElement(QStringLiteral("guestInfo"));
    nl();
    element("firstName", "FirstName");
    element("lastName", "LastName");
    element("userName", "UserName");
    w.writeEndElement();
    nl();
    element("guestType", "guestType");
    element("portalId", "portalId");
    w.writeEndElement();
    w.writeEndDocument(); // ends the last line
    // The values have lost their line breaks by now, so only the breaks between elements become CR
    // LF.
    return QString::fromUtf8(out).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Takes the first element of each name, with or without a namespace prefix and in either case, and
// leaves out fields the reply lacks. A reply with none of them and no id gives an empty record,
// which CiscoGetUserISE takes as a sign to hand over the raw reply.
QString IseGuestRecord(const QString& reply)
{
    static const char* const keys[] = { "userName", "password", "firstName", "lastName", "fromDate", "toDate",
        "validDays", "guestType", "sponsorUserName", "location", "notificationLanguage", "status", "enabled",
        "creationTime" };
    QString r;
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        const QRegularExpression re(QStringLiteral("<(?:[A-Za-z0-9]+:)?%1>([^<]*)</").arg(name),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(reply);
        if (m.hasMatch())
            r = SetRecordValue(name, xmlUnescaped(m.captured(1)).trimmed(), r);
    }
    const qsizetype at = reply.indexOf(QStringLiteral(" id=\""));
    if (at >= 0) {
        // Five is the length of the searched text, a space, id, an equals sign and a quote, so
        // start is the first character of the value.
        const qsizetype start = at + 5;
        r = SetRecordValue(QStringLiteral("id"), reply.mid(start, reply.indexOf(QLatin1Char('"'), start) - start), r);
    }
    return r;
}

QString ParseIseUserList(const QString& reply)
{
    QString text = TextBetween(QStringLiteral("<resources>"), QStringLiteral("</resources>"), reply).trimmed();
    // The same list may come with its wrapper under the ns3 prefix, so that spelling is tried when
    // the plain one holds nothing.
    if (text.isEmpty())
        text = TextBetween(QStringLiteral("<ns3:resources>"), QStringLiteral("</ns3:resources>"), reply).trimmed();
    if (text.isEmpty())
        return QString();
    // The opening mark has no closing bracket because attributes follow the name. The prefix is
    // told from the closing tag, whose text is fixed.
    QString open = QStringLiteral("<resource"), close = QStringLiteral("</resource>");
    for (const char* prefix : { "ns5", "ns3" }) {
        const QString candidate = QStringLiteral("</%1:resource>").arg(QLatin1String(prefix));
        if (text.contains(candidate)) {
            open = QStringLiteral("<%1:resource").arg(QLatin1String(prefix));
            close = candidate;
            break;
        }
    }
    QStringList lines;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, pos);
        const qsizetype end = start < 0 ? -1 : text.indexOf(close, start);
        if (end < 0)
            break;
        // Holds the attributes and the content up to the closing tag, so the href is found on the
        // resource itself or on an element inside it.
        const QString element = text.mid(start + open.size(), end - start - open.size()).trimmed();
        pos = end + close.size();
        QString r;
        // The trim took the space before the first attribute. Putting one back lets " name" and "
        // id" match there too, while still not matching the tail of a longer attribute name.
        r = SetRecordValue(QStringLiteral("username"), attributeValue(QStringLiteral(" name"), QLatin1Char(' ') + element), r);
        r = SetRecordValue(QStringLiteral("id"), attributeValue(QStringLiteral(" id"), QLatin1Char(' ') + element), r);
        r = SetRecordValue(QStringLiteral("href"), xmlUnescaped(attributeValue(QStringLiteral("href"), element)), r);
        if (!r.isEmpty())
            lines << r;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString IseNextPage(const QString& reply)
{
    const qsizetype at = reply.indexOf(QStringLiteral("<nextPage"));
    if (at < 0)
        return QString();
    // The search stays inside the nextPage tag, so another element's href is not taken for it.
    // Unescaping turns size=100&amp;page=2 into a query that can be sent as it is.
    return xmlUnescaped(attributeValue(QStringLiteral("href"), reply.mid(at, reply.indexOf(QLatin1Char('>'), at) - at)));
}

// Reads one user by id, or by name when id is empty. Success fills record and leaves error
// untouched; failure clears record and sets error.
bool CiscoGetUserISE(const QString& settings, const QString& name, const QString& id, QString* record, QString* error)
{
    trace(QStringLiteral("CiscoGetUserISE - username: %1, id: %2").arg(name, id), secretsOf(settings, QString()));
    const Reply r = request(Get, settings, userUrl(settings, name, id), QString(), false);
    if (r.code == 200 && r.error.isEmpty()) {
        const QString parsed = IseGuestRecord(r.text);
        *record = parsed.isEmpty() ? r.text : parsed;
        return true;
    }
    record->clear();
    *error = QStringLiteral("%1 (%2)").arg(r.message).arg(r.errorCode);
    return false;
}

bool CiscoDeleteUserISE(const QString& settings, const QString& name, const QString& id, QString* error)
{
    trace(QStringLiteral("CiscoDeleteUserISE - username: %1, id: %2").arg(name, id), secretsOf(settings, QString()));
    const Reply r = request(Delete, settings, userUrl(settings, name, id), QString(), false);
    // Only 204, No Content, counts as deleted; a 200 is reported as a failure.
    if (r.code == 204 && r.error.isEmpty())
        return true;
    *error = QStringLiteral("%1 (%2)").arg(r.message).arg(r.errorCode);
    return false;
}

// Creates the guest or updates one of the same name. The account is changed only on success, when
// it gains the computed fields and what the engine holds. The unnamed quiet flag has no effect on
// this path.
bool CiscoSetUserISE(const QString& settings, QString& account, bool, QString* error)
{
    error->clear();
    trace(QStringLiteral("CiscoSetUserISE - Params: %1").arg(MaskedRecord(account)), secretsOf(settings, account));
    QString full = IseAccountForCreate(account, settings);
    const QString body = IseGuestUserBody(full);
    const QString base = IseBaseUrl(settings);
    trace(QStringLiteral("CiscoSetUserISE - url: %1, userid %2, password: %3, data: %4, params: %5")
              .arg(base, setting("UserID", settings), QStringLiteral("********"), body, IseHttpOptions(settings, true)),
        secretsOf(settings, account));
    Reply r = request(Post, settings, base, body, true);
    // A taken name turns into an update with the same body. The full error body is searched, as
    // r.message may have been cut to a title, and this has to happen before another request
    // replaces it.
    if (r.errorCode == 400 && ContainsText(QStringLiteral("username already exists"), LastHttpErrorMessage()))
        r = request(Put, settings, base + QStringLiteral("/name/") + UrlPathEncode(GetRecordValue(QStringLiteral("username"), account)), body, false);
    const bool ok = (r.code == 200 || r.code == 201) && r.error.isEmpty();
    if (ok) {
        account = full;
        QString back, backError;
        // Fetches the password and dates the engine really holds. The user exists by now, so a
        // failed read leaves the result a success and the account with its computed fields.
        if (CiscoGetUserISE(settings, GetRecordValue(QStringLiteral("username"), account), QString(), &back, &backError)) {
            const QString password = GetRecordValue(QStringLiteral("password"), back);
            if (!password.isEmpty() && password != GetRecordValue(QStringLiteral("password"), account))
                account = SetRecordValue(QStringLiteral("password"), password, account);
            // Fills ValidFrom and ValidTo only where the account has none, in the locale's form,
            // or in the engine's own wording when that can't be read as a date.
            for (const auto& [mine, theirs] : { std::pair { "ValidFrom", "fromDate" }, std::pair { "ValidTo", "toDate" } }) {
                const QString key = QString::fromLatin1(mine);
                if (!GetRecordValue(key, account).isEmpty())
                    continue;
                const QString date = GetRecordValue(QString::fromLatin1(theirs), back);
                const QString text = IseDateToText(date);
                account = SetRecordValue(key, text.isEmpty() ? date : text, account);
            }
        }
    }
    // The POST asked to keep the plugin, and no path returns before this line, so it is released
    // on success and failure alike.
    FreeHttpPlugin();
    if (!ok)
        *error = failureText(r);
    trace(QStringLiteral("CiscoSetUserISE - Result: %1, LastError: %2").arg(r.text, r.error),
        secretsOf(settings, account, r.text));
    return ok;
}

bool ListCiscoUsersISE(const QString& settings, QStringList* records, QString* error)
{
    records->clear();
    // The engine pages its list; each page names the next one.
    QString url = IseBaseUrl(settings) + QStringLiteral("?size=%1&page=1").arg(kPageSize);
    QStringList lines;
    // Ends when a page names no next one or at the page limit. The records are filled only after
    // this loop, so a failing page leaves them empty.
    for (int page = 0; page < kMaxPages && !url.isEmpty(); ++page) {
        const Reply r = request(Get, settings, url, QString(), true);
        if (r.code != 200 || !r.error.isEmpty()) {
            FreeHttpPlugin();
            *error = r.error.isEmpty() ? failureText(r) : r.error;
            return false;
        }
        const QString list = ParseIseUserList(r.text);
        if (!list.isEmpty())
            lines << list.split(QStringLiteral("\r\n"));
        url = IseNextPage(r.text);
    }
    // List lines hold only username, id and href, so the details take one more request per user:
    // 250 users in pages of 100 mean 3 list requests and 250 reads.
    for (const QString& line : lines) {
        QString record, readError;
        if (CiscoGetUserISE(settings, GetRecordValue(QStringLiteral("username"), line), GetRecordValue(QStringLiteral("id"), line), &record, &readError))
            *records << record;
    }
    FreeHttpPlugin();
    return true;
}

// Protocol is compared exactly, so an empty value or HTTPS in capitals goes to the SSH path.
bool CiscoIseController::createUser(const QString& settings, QString& account, bool quiet, QString* error)
{
    if (setting("Protocol", settings) != QLatin1String("https"))
        return CiscoWlcSetUser(settings, account, quiet, error);
    return CiscoSetUserISE(settings, account, quiet, error);
}

bool CiscoIseController::showUsers(const QString& settings, QString* error)
{
    if (setting("Protocol", settings) != QLatin1String("https"))
        return ShowCiscoWlcUsers(settings, error);
    QStringList records;
    if (!ListCiscoUsersISE(settings, &records, error))
        return false;
    if (!listDialog_) {
        *error = QStringLiteral("Kontolistan finns inte i denna version");
        return false;
    }
    // The lambda borrows settings and records by reference, so the dialog call has to be over
    // before this method returns.
    RunOnGuiThread([&] { listDialog_(settings, records); });
    return true;
}

bool CiscoIseController::getUser(const QString& settings, const QString& userName, QString* record, QString* error)
{
    return CiscoGetUserISE(settings, userName, QString(), record, error);
}
