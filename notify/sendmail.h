#pragma once
// One e-mail that must go out now, with the outcome returned: the guest
// Wi-Fi credentials by SMS and the desk's test mails. The server comes from
// the process-wide record MailSmtpParams ("Host", "Port", "UserID",
// "Password" plain or encrypted), which a caller saves, sets, uses and
// restores. Unlike the background mail this shows its errors (through the
// prompter) and, in the background mode, reports to a completion callback.
//
// The text "-1" in From, To, CC, BCC or Name means "no such field". Modes:
//   0  send at once, no dialog               -> true when sent
//   1  the dialog for editing; OK sends      -> true when sent
//   2  the dialog; OK returns the values     -> true when confirmed
//  -1  the message read-only                 -> false
//  10  send on a worker thread, no dialog    -> false; the callback gets 0,
//      -1 ("Misslyckades att skicka meddelande till %s") or -2
//      ("Misslyckades att ansluta till %s")
// Here only the modes 0 and 10 are sent; the dialog modes are ShowSendMail's
// in notify/ui, which shows "Skicka e-post" and then sends through these.
// User-interface thread.
#include <QString>

#include <functional>

struct MailFields {
    QString from;
    QString to; // TAB list
    QString cc;
    QString bcc;
    QString name;
    QString subject;
    QString body;
    QString attachments; // TAB list of paths
    QString fieldList;   // name=caption TAB list offered in the dialog
    QString caption;
};

QString MailSmtpParams();
void SetMailSmtpParams(const QString& record);

using SendMailCompletionFn = std::function<void(int code, const QString& text)>;
void SetSendMailCompletion(SendMailCompletionFn completion);

// Mode 0 or 10; any other mode sends nothing and returns false.
bool SendMailMessage(const QString& from, const QString& to, const QString& cc, int mode, const QString& body,
                     const QString& subject, const QString& bcc);
bool SendMailFields(const MailFields& fields, int mode);
// True while a mode-10 send is on its way.
bool SendMailBusy();

// The HTML page of a body edited on an HTML original with a style: each
// CR LF of the body a "<br>" line, inside a page with the font and size.
QString BuildHtmlMailBody(const QString& bodyText, const QString& fontName, const QString& fontSize);
