#pragma once
// Background mail: every message the system sends on its own (alerts, SMS
// through an e-mail-to-SMS gateway, the mailed alarm list) is handed to
// SendThreadMail, which queues it and returns at once. A bounded pool of
// worker threads delivers the queue over one of three routes, in order of
// precedence:
//   1. the message relay, a web service, when "Host" names it ("cloud",
//      "vidiza" or the relay's address);
//   2. the SMTP plug-in (smtp.so in the program or plug-in folder), one call
//      at a time;
//   3. the built-in SMTP client (smtpclient.h).
//
// A message is never dropped because its server is slow or down: an attempt
// that may succeed later is repeated with growing pauses until it is
// delivered or the retry window ends; only the final outcome goes to the mail
// log (maillog.h), the attempts to the opt-in "log.txt". ShutdownMailQueue
// drains the queue at program close and logs what it could not deliver.
// Callers never wait for a message and learn its fate only from the log.
// Passwords never reach a log or a URL. Safe on any thread.
#include <QString>

#include <functional>

#include "data/followups.h"

// The mail parameters record: "From", "To", "CC", "BCC", "Host" (optionally
// ":tls"), "Port" (optionally ":tls"), "UserID", "Password" (plain or
// encrypted setting form), "Attachments" (";" or TAB list), "Utf8Encode",
// "ContentType". Returns the message's number (> 0) in the queue.
qint64 SendThreadMail(const QString& subject, const QString& body, const QString& params);

struct MailQueueSettings {
    int workers = 4;                      // the pool's size
    int firstRetryMs = 1000;              // pause after the first failed attempt, doubled each time
    int maxRetryMs = 60000;               // the longest pause
    qint64 retryWindowMs = 24 * 3600000LL; // after this a message that still fails is given up
};
MailQueueSettings CurrentMailQueueSettings();
// Takes effect for workers started afterwards and for the next retries.
void SetMailQueueSettings(const MailQueueSettings& settings);

// Messages queued or being sent.
int PendingMailCount();
// Waits until nothing is queued or being sent; false when the time ran out.
bool WaitForMailQueue(int timeoutMs);
// Lets the queue drain for up to the time (failing messages are still tried),
// then stops the workers. Messages still undelivered get a failure line in
// the mail log; their number is returned. A later SendThreadMail starts the
// pool again.
int ShutdownMailQueue(int timeoutMs);

// --- mail that outlives the process ------------------------------------------------
//
// A message can instead be a follow-up in the database (data/followups.h),
// written in the transaction of the visit event it belongs to and delivered
// by a follow-up worker: the same routes, the same attempts in "log.txt" and
// pauses between them, and only the final outcome in the mail log, also
// after a restart of the desk or of the mail server.

// The payload of a mail follow-up.
QString MailFollowUpPayload(const QString& subject, const QString& body, const QString& params);
// One attempt at the follow-up's message. Safe on any thread.
FollowUpOutcome DeliverMailFollowUp(const FollowUpItem& item);

// --- routes ---------------------------------------------------------------------

struct MailAttempt {
    bool ok = false;
    bool retry = false; // a later attempt may succeed
    QString error;      // the mail log's error text
};

// What delivers one message; the default routes as above. Tests and the
// benchmark install their own. Returns the previous one (empty: the default).
using MailDeliverer = std::function<MailAttempt(const QString& subject, const QString& body, const QString& params)>;
MailDeliverer SetMailDeliverer(MailDeliverer deliverer);
MailAttempt DeliverMail(const QString& subject, const QString& body, const QString& params);

// The relay's addresses (settings of the installation): the web host whose
// "/visitormessage/" path takes messages and the cloud host.
struct MailRelaySettings {
    QString webHost;
    QString cloudHost;
};
MailRelaySettings CurrentMailRelaySettings();
void SetMailRelaySettings(const MailRelaySettings& settings);
bool IsRelayHost(const QString& host);
// The relay's query: "From", "To", "Subject", "Message" (with "&" as "oxcxh"
// and "|" as "bxaxr") and "Attachments" (file names of existing files), every
// entry ended by "&", percent-encoded. The credentials go as a Basic login,
// never in the query.
QString RelayQuery(const QString& subject, const QString& body, const QString& params);
QString RelayUrl(const QString& host);

// The SMTP plug-in: searched for once (again while it was not found), loaded
// on first use, freed at program close. One call at a time; a message waits
// at most 10 seconds for its turn and is tried again later.
bool FindSmtpPlugin(const QString& folder);
void FreeSmtpPlugin();
