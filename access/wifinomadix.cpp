/*
 * Builds XML commands for a Nomadix gateway, posts them over HTTP and judges the outcome from the
 * reply text. Data runs from the settings and account records through the Command writer to
 * post(), and the reply ends up in one process-wide string behind a mutex. The controller methods
 * read that string back as the error text when a create or delete fails, so each operation empties
 * it first and fills it after the post. A create also computes when the account ends and writes
 * that into the account record.
 */
#include "access/wifinomadix.h"

#include "access/wifihttp.h"
#include "foundation/codec.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/net/http.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
const QString kPasswordMask = QStringLiteral("********");

// Guards lastReply(), so take it for each read and write of that string. As a function-local
// static it is built on first use, with no dependence on the start-up order of other files.
QMutex& replyMutex()
{
    static QMutex m;
    return m;
}

QString& lastReply()
{
    static QString s;
    return s;
}

void setLastReply(const QString& text)
{
    QMutexLocker g(&replyMutex());
    lastReply() = text;
}

QString value(const char* key, const QString& record)
{
    // A line break in a value would only break the command's line layout.
    return GetRecordValue(QString::fromLatin1(key), record).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The command: the declaration, the USG element and its children, one a
// line indented by a blank, CR LF between the lines and none after the last.
class Command {
public:
    explicit Command(const QString& command)
        : w_(&text_)
    {
        // The start tag stays open in the writer until the first text is written, which is why
        // both attributes must come before any element.
        w_.writeStartElement(QStringLiteral("USG"));
        w_.writeAttribute(QStringLiteral("COMMAND"), command);
        w_.writeAttribute(QStringLiteral("MAC_ADDR"), QString());
    }
    Command& element(const QString& name, const QString& text, const QString& attribute = {}, const QString& attrValue = {})
    {
        w_.writeCharacters(QStringLiteral("\n "));
        w_.writeStartElement(name);
        if (!attribute.isEmpty())
            w_.writeAttribute(attribute, attrValue);
        w_.writeCharacters(text);
        w_.writeEndElement();
        return *this;
    }
    // Closes USG and returns the text by value, so it outlives the temporary Command. Call it once
    // and last. The CR LF replacement runs over the whole text, which is why value() must already
    // have turned line breaks inside values into blanks.
    QString finish()
    {
        w_.writeCharacters(QStringLiteral("\n"));
        w_.writeEndElement();
        return QString(kDeclaration + QLatin1Char('\n') + text_).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }

private:
    // Must stay declared before w_: members are built in declaration order, and the writer gets
    // this string's address.
    QString text_;
    QXmlStreamWriter w_;
};

// A plain text search, not an XML parse: RESULT="ok" counts, while RESULT = "OK" with blanks round
// the equals sign does not. An HTTP error text counts as failure as long as it lacks that exact
// sequence.
bool succeeded(const QString& reply)
{
    return reply.contains(QStringLiteral("RESULT=\"OK\""), Qt::CaseInsensitive);
}

// An opt-in trace file, overwritten.
void writeTrace(const QString& name, const QString& text)
{
    const QString path = AppFolder() + name;
    QFile f(path);
    // The file must exist beforehand; creating an empty one turns the trace on and deleting it
    // turns it off. A failed open is ignored, so tracing can't stop an account operation.
    if (!f.exists() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(Cp1252::encode(text));
}

QString post(const QString& settings, const QString& command)
{
    // Kept as a named local so that it lives until HttpPostData has returned; an unnamed temporary
    // would be gone before the request starts.
    const ControllerCaScope ca(settings);
    const QString options = WithControllerTimeouts(QString(), settings);
    return HttpPostData(GetRecordValue(QStringLiteral("Host"), settings), GetRecordValue(QStringLiteral("UserID"), settings),
        GetRecordValue(QStringLiteral("Password"), settings), command, QStringLiteral("text/xml"), {}, QString(), QString(),
        QString(), options);
}

} // namespace

// Tries three ends in order: a GiltTom not yet past, then 24 hours when Lifetime is "24h", then
// 23:59:59 today. A GiltTom already past is passed over, not refused. At 14:00:00 with neither of
// the first two, the result is 9 h 59 min 59 s = 35999 seconds. validTo is written on every path
// and must not be null.
qint64 NomadixValidSeconds(const QString& giltTom, const QString& lifetime, QString* validTo)
{
    const QDateTime now = Clock::currentDateTime();
    const TDateTime until = giltTom.isEmpty() ? 0 : ParseIsoDateTime(giltTom);
    if (until > 0 && FromDateTimeValue(until) >= now) {
        QDateTime end = FromDateTimeValue(until);
        // "-1" is taken as no time of day, and the account then lasts through that date. At
        // 14:00:00, a bare date two days ahead gives 2 * 86400 + 35999 = 208799 seconds, barring a
        // clock change.
        if (TimePartOf(giltTom.trimmed()) == QLatin1String("-1"))
            end = QDateTime(end.date(), QTime(23, 59, 59));
        *validTo = IsoDateTime(ToDateTimeValue(end));
        return now.secsTo(end);
    }
    if (lifetime.compare(QLatin1String("24h"), Qt::CaseInsensitive) == 0) {
        *validTo = IsoDateTime(ToDateTimeValue(now.addDays(1)));
        return 86400;
    }
    const QDateTime end(now.date(), QTime(23, 59, 59));
    *validTo = IsoDateTime(ToDateTimeValue(end));
    return now.secsTo(end);
}

QString NomadixAddCommand(const QString& account, const QString& settings, QString* validTo)
{
    // The seconds sent and the text in *validTo come from the same call, and so from one reading
    // of the clock; computing them apart could let them disagree.
    const qint64 seconds = NomadixValidSeconds(GetRecordValue(QStringLiteral("GiltTom"), account),
        GetRecordValue(QStringLiteral("Lifetime"), settings), validTo);
    return Command(QStringLiteral("USER_ADD"))
        .element(QStringLiteral("USER_NAME"), value("username", account))
        .element(QStringLiteral("PASSWORD"), value("password", account), QStringLiteral("ENCRYPT"), QStringLiteral("FALSE"))
        .element(QStringLiteral("EXPIRY_TIME"), QString::number(seconds), QStringLiteral("UNITS"), QStringLiteral("SECONDS"))
        .element(QStringLiteral("COUNTDOWN"), QStringLiteral("1"))
        .element(QStringLiteral("IP_TYPE"), value("IpType", settings))
        .element(QStringLiteral("BANDWIDTH_UP"), value("BandWidthUp", settings))
        .element(QStringLiteral("BANDWIDTH_DOWN"), value("BandWidthDown", settings))
        .finish();
}

QString NomadixDeleteCommand(const QString& account)
{
    return Command(QStringLiteral("USER_DELETE")).element(QStringLiteral("USER_NAME"), value("username", account)).finish();
}

QString NomadixLastReply()
{
    QMutexLocker g(&replyMutex());
    return lastReply();
}

bool CreateNomadixUser(const QString& settings, QString& account)
{
    setLastReply(QString());
    QString validTo;
    const QString command = NomadixAddCommand(account, settings, &validTo);
    // Stored before the post, so the caller's record holds ValidTo even when the gateway refuses
    // the account.
    account = SetRecordValue(QStringLiteral("ValidTo"), validTo, account);

    // The match can stop at the next "<" because the XML writer escapes that character inside a
    // password. The first group also takes in the ENCRYPT attribute, so the tag is kept whole.
    static const QRegularExpression password(QStringLiteral("(<PASSWORD[^>]*>)[^<]*(</PASSWORD>)"));
    QString traced = command;
    traced.replace(password, QStringLiteral("\\1") + kPasswordMask + QStringLiteral("\\2"));
    // Written before the post, so the command is on disk even if the request hangs or fails. The
    // values go into one arg() call, which fills the places in a single pass; a "%4" inside a host
    // or user name is therefore left as it is.
    writeTrace(QStringLiteral("sent_to_nomadix.txt"),
        QStringLiteral("Host=%1\r\nUserID=%2\r\nPassword=%3\r\nXML\r\n%4")
            .arg(GetRecordValue(QStringLiteral("Host"), settings), GetRecordValue(QStringLiteral("UserID"), settings), kPasswordMask, traced));

    const QString reply = post(settings, command);
    setLastReply(reply);
    // Only the trace copy is masked. lastReply() keeps the reply as received, and a failing
    // createUser hands that text to its caller.
    writeTrace(QStringLiteral("recived_from_nomadix.txt"),
        MaskSecrets(reply, { GetRecordValue(QStringLiteral("password"), account), GetRecordValue(QStringLiteral("Password"), settings) }));
    return succeeded(reply);
}

bool DeleteNomadixUser(const QString& settings, const QString& account)
{
    setLastReply(QString());
    const QString reply = post(settings, NomadixDeleteCommand(account));
    setLastReply(reply);
    return succeeded(reply);
}

// The quiet flag has no effect here. On failure *error is written without a null check, so the
// caller must pass a string.
bool NomadixController::createUser(const QString& settings, QString& account, bool, QString* error)
{
    if (CreateNomadixUser(settings, account))
        return true;
    *error = NomadixLastReply();
    return false;
}

bool NomadixController::deleteUser(const QString& settings, const QString& account, bool, QString* error)
{
    if (DeleteNomadixUser(settings, account))
        return true;
    *error = NomadixLastReply();
    return false;
}
