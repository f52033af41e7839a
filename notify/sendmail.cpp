/*
 * Sends one mail made of text fields, either on the calling thread with a log row and an error
 * box, or on a detached thread that reports to a callback. SendMailFields is the gate: it waits
 * for a background send to end and then picks the path. Both paths turn the fields into a
 * MailContent and the process-wide server record into an SmtpEndpoint, then hand the two to
 * SendSmtpMessage. The record and the callback are plain variables without a lock; only the busy
 * flag is atomic.
 */
#include "notify/sendmail.h"

#include "notify/maillog.h"
#include "notify/mailmessage.h"
#include "notify/smtpclient.h"

#include "foundation/inifile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <atomic>
#include <thread>

namespace {

QString smtpParams;
SendMailCompletionFn completion;
std::atomic<bool> busy { false };

QList<MailAddress> fieldAddresses(const QString& value)
{
    return value == QLatin1String("-1") ? QList<MailAddress>() : ParseAddressList(value);
}

MailContent contentOf(const MailFields& f)
{
    MailContent c;
    // A mail has one sender, so further addresses in From are dropped.
    const QList<MailAddress> from = fieldAddresses(f.from);
    if (!from.isEmpty())
        c.from = from.first();
    c.to = fieldAddresses(f.to);
    c.cc = fieldAddresses(f.cc);
    c.bcc = fieldAddresses(f.bcc);
    c.subject = f.subject;
    c.body = f.body;
    // The body decides the type: an opening html tag without attributes, in any letter case, makes
    // it text/html; otherwise the default of MailContent stays.
    if (f.body.contains(QLatin1String("<html>"), Qt::CaseInsensitive))
        c.contentType = QStringLiteral("text/html");
    // A path that is not an existing file is left out, and the mail goes without it.
    for (const QString& path : f.attachments.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (QFileInfo(path).isFile())
            c.attachments << path;
    }
    return c;
}

SmtpEndpoint endpoint()
{
    // The plain reading leaves tlsAsked false, so here TLS is demanded only by the port or by a
    // login.
    SmtpEndpoint e = SmtpEndpointPlain(GetRecordValue(QStringLiteral("Host"), smtpParams),
                                       GetRecordValue(QStringLiteral("Port"), smtpParams));
    e.user = GetRecordValue(QStringLiteral("UserID"), smtpParams);
    e.password = DecryptSetting(GetRecordValue(QStringLiteral("Password"), smtpParams));
    return e;
}

QString logRecord(const MailFields& f, const QString& host)
{
    QString r;
    r = SetRecordValue(QStringLiteral("From"), f.from == QLatin1String("-1") ? QString() : f.from, r);
    // The TAB list becomes a list with semicolons, and a "-1" in the optional fields is logged as
    // empty.
    r = SetRecordValue(QStringLiteral("To"), QString(f.to).replace(QLatin1Char('\t'), QLatin1Char(';')), r);
    r = SetRecordValue(QStringLiteral("CC"), f.cc == QLatin1String("-1") ? QString() : f.cc, r);
    r = SetRecordValue(QStringLiteral("BCC"), f.bcc == QLatin1String("-1") ? QString() : f.bcc, r);
    r = SetRecordValue(QStringLiteral("Subject"), f.subject, r);
    return SetRecordValue(QStringLiteral("Host"), host, r);
}

bool sendNow(const MailFields& f)
{
    const SmtpEndpoint e = endpoint();
    const SmtpResult r = SendSmtpMessage(e, contentOf(f));
    if (r.ok) {
        WriteMailLog(QString(), logRecord(f, e.host));
        return true;
    }
    const QString text = (r.connected ? QStringLiteral("Misslyckades att skicka meddelande via ")
                                      : QStringLiteral("Misslyckades att ansluta till "))
        + e.host + QStringLiteral("\r\n") + r.error;
    // The log gets the "skicka" wording even when the connection failed; only the box tells the
    // two apart. The row is written first, so it exists while the box waits for an answer.
    WriteMailLog(QStringLiteral("Misslyckades att skicka meddelande via ") + e.host + QStringLiteral("\r\n") + r.error,
                 logRecord(f, e.host));
    MsgBox(text, MB_OK | MB_ICONERROR);
    return false;
}

void sendInBackground(const MailFields& f)
{
    // Set before the thread starts, so that a send requested right after this one already waits.
    busy = true;
    // Server and content are copied here, on the calling thread, so the caller may restore the
    // server record as soon as this returns.
    const SmtpEndpoint e = endpoint();
    const MailContent c = contentOf(f);
    QObject* target = QCoreApplication::instance();
    std::thread([e, c, target] {
        const SmtpResult r = SendSmtpMessage(e, c);
        const int code = r.ok ? 0 : (r.connected ? -1 : -2);
        const QString text = r.ok ? QString()
            : QString(r.connected ? QStringLiteral("Misslyckades att skicka meddelande till %1")
                                  : QStringLiteral("Misslyckades att ansluta till %1"))
                  .arg(e.host);
        // Queued to the application's thread, so the callback runs there and needs a running event
        // loop. The flag drops after the callback returns; a callback must therefore not call
        // SendMailFields, which would wait for it.
        auto finished = [code, text] {
            if (completion)
                completion(code, text);
            busy = false;
        };
        if (target)
            QMetaObject::invokeMethod(target, finished, Qt::QueuedConnection);
        else
            finished();
    }).detach();
}

} // namespace

QString MailSmtpParams() { return smtpParams; }
void SetMailSmtpParams(const QString& record) { smtpParams = record; }
void SetSendMailCompletion(SendMailCompletionFn value) { completion = std::move(value); }
bool SendMailBusy() { return busy; }

bool SendMailFields(const MailFields& fields, int mode)
{
    if (mode != 0 && mode != 10) {
        qWarning("SendMailFields: mode %d is the dialog's", mode);
        return false;
    }
    // Events must be processed while waiting, because the queued function that clears the flag
    // runs on this thread.
    while (busy)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (mode == 10) {
        // The false below means "not known yet", not a failure; the outcome comes through the
        // callback.
        sendInBackground(fields);
        return false;
    }
    return sendNow(fields);
}

bool SendMailMessage(const QString& from, const QString& to, const QString& cc, int mode, const QString& body,
                     const QString& subject, const QString& bcc)
{
    MailFields f;
    f.from = from;
    f.to = to;
    f.cc = cc;
    f.bcc = bcc;
    f.name = QStringLiteral("-1");
    f.body = body;
    f.subject = subject;
    return SendMailFields(f, mode);
}

QString BuildHtmlMailBody(const QString& bodyText, const QString& fontName, const QString& fontSize)
{
    QString body = bodyText;
    // A lone LF gets no break. The finished page starts with a bare html tag, which is what
    // contentOf looks for.
    body.replace(QLatin1String("\r\n"), QLatin1String("<br>\r\n"));
    QString page;
    for (const QString& line : { QStringLiteral("<html>"), QStringLiteral("<head>"),
                                 QStringLiteral("<style type=\"text/css\">"), QStringLiteral("body, td {"),
                                 QStringLiteral("   font-family: ") + fontName + QLatin1Char(';'),
                                 QStringLiteral("   font-size: ") + fontSize + QStringLiteral("pt;"),
                                 QStringLiteral("   border-style: none;"), QStringLiteral("}"), QStringLiteral("</style>"),
                                 QStringLiteral("</head>"), QStringLiteral("<body>") })
        page += line + QStringLiteral("\r\n");
    return page + body + QStringLiteral("</body>\r\n</html>");
}
