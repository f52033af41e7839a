/*
 * Delivers mail in the background and decides which way each message goes out. SendThreadMail puts
 * a job in a queue, and a pool of worker threads takes the job due first, hands it to DeliverMail
 * and either queues it again after a growing pause or logs its final outcome. DeliverMailFollowUp
 * makes the same decision for a single attempt on a stored item and leaves the waiting to its
 * caller. DeliverMail tries an installed deliverer, then the relay, the plug-in and plain SMTP.
 * Queue, settings, relay and plug-in each have their own lock, and no delivery runs under the
 * queue's or the settings' lock.
 */
#include "notify/mailqueue.h"

#include "notify/maillog.h"
#include "notify/mailmessage.h"
#include "notify/smtpclient.h"

#include "foundation/datetimevalue.h"
#include "foundation/inifile.h"
#include "foundation/logfile.h"
#include "foundation/net/http.h"
#include "foundation/paths.h"
#include "foundation/pluginhost.h"
#include "foundation/records.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// One message on its way. It is owned either by the queue's list or by the worker delivering it,
// never by both, so a worker may change it without the lock.
struct Job {
    qint64 id = 0;
    QString subject;
    QString body;
    QString params;
    int attempts = 0;
    SteadyClock::time_point due;
    SteadyClock::time_point firstTry;
};

// The mutex guards all fields. A worker releases it while delivering, so adding and counting never
// wait for a mail server.
class Queue {
public:
    static Queue& instance()
    {
        static Queue q;
        return q;
    }

    qint64 add(const QString& subject, const QString& body, const QString& params)
    {
        std::lock_guard lock(mutex_);
        // Threads start with the first message, so a program that sends no mail has none.
        startLocked();
        Job job;
        job.id = ++lastId_;
        job.subject = subject;
        job.body = body;
        job.params = params;
        // The retry window is counted from firstTry, that is from when the message was queued,
        // while due moves with each retry.
        job.due = job.firstTry = SteadyClock::now();
        jobs_.push_back(std::move(job));
        wake_.notify_one();
        return lastId_;
    }

    int pending()
    {
        std::lock_guard lock(mutex_);
        // Includes jobs pausing before a retry as well as those being delivered.
        return int(jobs_.size()) + busy_;
    }

    // False when the time ran out first. Jobs pausing before a retry keep the queue from being
    // idle.
    bool waitIdle(int timeoutMs)
    {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return jobs_.empty() && busy_ == 0; });
    }

    // Drains the queue for at most timeoutMs, then stops the workers and logs what is left as
    // failed. Returns the number of messages not sent. The joins can take longer than the timeout,
    // because a delivery under way is not interrupted.
    int shutdown(int timeoutMs)
    {
        std::vector<std::thread> workers;
        std::deque<Job> left;
        {
            std::unique_lock lock(mutex_);
            // Pauses between retries shrink to nothing while draining.
            draining_ = true;
            // Jobs pausing before a retry become due at once, so they get another try before the
            // program closes.
            for (Job& j : jobs_)
                j.due = SteadyClock::now();
            wake_.notify_all();
            idle_.wait_for(lock, std::chrono::milliseconds(qMax(0, timeoutMs)),
                           [this] { return jobs_.empty() && busy_ == 0; });
            // Workers look at this only between jobs.
            stopping_ = true;
            wake_.notify_all();
            // Moved out so that the joins run without the lock, which each worker needs in order
            // to see the stop and leave. With workers_ empty, the next add starts a new pool.
            workers.swap(workers_);
        }
        for (std::thread& t : workers)
            t.join();
        {
            std::lock_guard lock(mutex_);
            // Taken only after the joins, since a worker finishing its last delivery may still put
            // a job back for retry.
            left.swap(jobs_);
            stopping_ = draining_ = false;
        }
        for (const Job& j : left)
            finish(j, QStringLiteral("Error: Failed to send to %1 - not sent before the program closed")
                          .arg(GetRecordValue(QStringLiteral("To"), j.params)));
        return int(left.size());
    }

private:
    // Needs mutex_ held. The worker count is read only here, so a changed setting has no effect
    // while the pool exists. The settings lock is taken inside the queue lock; code holding the
    // settings lock must therefore not call the queue.
    void startLocked()
    {
        if (!workers_.empty())
            return;
        const int n = qBound(1, CurrentMailQueueSettings().workers, 64);
        for (int i = 0; i < n; ++i)
            workers_.emplace_back([this] { run(); });
    }

    // The loop of each worker. It holds the lock except while waiting and while delivering, and
    // after every wait it starts over, because the list may have changed and wake-ups can be
    // spurious.
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stopping_)
                return;
            auto next = jobs_.end();
            for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
                // The strict comparison keeps the earlier entry on equal times.
                if (next == jobs_.end() || it->due < next->due)
                    next = it;
            }
            if (next == jobs_.end()) {
                wake_.wait(lock);
                continue;
            }
            if (next->due > SteadyClock::now()) {
                // A copy: another worker may take and erase the job while
                // this one waits, and wait_until reads its deadline again
                // after every wake-up.
                const SteadyClock::time_point due = next->due;
                wake_.wait_until(lock, due);
                continue;
            }
            Job job = std::move(*next);
            jobs_.erase(next);
            // Counted before the lock is released, so a job in delivery is never missing from both
            // the list and the count.
            ++busy_;
            lock.unlock();
            ++job.attempts;
            const MailAttempt attempt = DeliverMail(job.subject, job.body, job.params);
            const MailQueueSettings s = CurrentMailQueueSettings();
            const auto elapsed = SteadyClock::now() - job.firstTry;
            // Retries end by time, not by number: a failure marked as retryable is tried again as
            // long as the window since the first try is open.
            const bool again = !attempt.ok && attempt.retry
                && elapsed < std::chrono::milliseconds(s.retryWindowMs);
            if (!attempt.ok)
                WriteLogLineFmt(QStringLiteral("SendThreadMail %d attempt %d: %s"),
                                { job.id, job.attempts, attempt.error });
            // Logged before busy_ drops, so once waitIdle reports success the outcomes are already
            // handed to the log.
            if (!again)
                finish(job, attempt.ok ? QString() : attempt.error);
            lock.lock();
            --busy_;
            if (again) {
                qint64 pause = s.firstRetryMs;
                // Doubles once per earlier attempt. With a first pause of 1000 and a limit of
                // 5000, the pauses are 1000, 2000, 4000 and then 5000, where 8000 is cut to the
                // limit.
                for (int i = 1; i < job.attempts && pause < s.maxRetryMs; ++i)
                    pause *= 2;
                job.due = SteadyClock::now() + std::chrono::milliseconds(draining_ ? 200 : qMin<qint64>(pause, s.maxRetryMs));
                // Under the same lock as the decrement above, so nobody sees an idle queue between
                // the two.
                jobs_.push_back(std::move(job));
                wake_.notify_one();
            }
            if (jobs_.empty() && busy_ == 0)
                idle_.notify_all();
        }
    }

    // The subject travels outside the record, so it is put in under the key the mail log reads.
    static void finish(const Job& job, const QString& error)
    {
        WriteMailLog(error, SetRecordValue(QStringLiteral("Subject"), job.subject, job.params));
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<std::thread> workers_;
    int busy_ = 0;
    qint64 lastId_ = 0;
    bool draining_ = false;
    bool stopping_ = false;
};

// Guards the three values below. They are copied out under it and used after it is released.
std::mutex settingsMutex;
MailQueueSettings queueSettings;
MailRelaySettings relaySettings;
MailDeliverer deliverer;

// --- the SMTP route -------------------------------------------------------------

QStringList attachmentPaths(const QString& list)
{
    // Accepts TAB and ";" as separators and silently drops entries that are not existing files.
    QStringList out;
    for (const QString& p : QString(list).replace(QLatin1Char('\t'), QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QFileInfo fi(p.trimmed());
        if (fi.isFile())
            out << fi.absoluteFilePath();
    }
    return out;
}

MailAttempt sendBySmtp(const QString& subject, const QString& body, const QString& params)
{
    MailAttempt a;
    MailContent c;
    const QList<MailAddress> from = ParseAddressList(GetRecordValue(QStringLiteral("From"), params));
    const QString to = GetRecordValue(QStringLiteral("To"), params);
    c.to = ParseAddressList(to);
    c.cc = ParseAddressList(GetRecordValue(QStringLiteral("CC"), params));
    c.bcc = ParseAddressList(GetRecordValue(QStringLiteral("BCC"), params));
    // Bcc recipients count too, so a message with only those is sent. The error quotes the To text
    // as given, not the parsed addresses.
    if (from.isEmpty() || EnvelopeRecipients(c).isEmpty()) {
        a.error = QStringLiteral("Error: Failed to send to ") + to;
        return a;
    }
    c.from = from.first();
    c.subject = subject;
    c.body = body;
    if (RecordHasKey(QStringLiteral("ContentType"), params))
        c.contentType = GetRecordValue(QStringLiteral("ContentType"), params);
    // An "<html>" in the body overrides the ContentType parameter.
    if (body.contains(QLatin1String("<html>"), Qt::CaseInsensitive))
        c.contentType = QStringLiteral("text/html");
    c.attachments = attachmentPaths(GetRecordValue(QStringLiteral("Attachments"), params));

    const QString host = GetRecordValue(QStringLiteral("Host"), params);
    SmtpEndpoint e = SmtpEndpointFromParams(host, GetRecordValue(QStringLiteral("Port"), params));
    e.user = GetRecordValue(QStringLiteral("UserID"), params);
    e.password = DecryptSetting(GetRecordValue(QStringLiteral("Password"), params));
    const SmtpResult r = SendSmtpMessage(e, c);
    a.ok = r.ok;
    a.retry = r.retry;
    // The prefix tells a server that was never reached, named by its host, from an error after the
    // connection was made.
    if (!r.ok)
        a.error = (r.connected ? QStringLiteral("Error: ") : QStringLiteral("Error: Failed to send via %1: ").arg(host)) + r.error;
    return a;
}

// --- the relay route --------------------------------------------------------------

std::mutex relayMutex; // the HTTP layer serves one request at a time

// Percent-encodes the UTF-8 bytes, so "å" becomes "%C3%A5" and a blank "%20". "&" and "=" pass
// unchanged, because the query is encoded as a whole and they separate its fields.
QString relayEncode(const QString& text)
{
    QString out;
    for (const char ch : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x80 || strchr(" #%*+<>[]", b))
            out += QStringLiteral("%%1").arg(int(b), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QLatin1Char(char(b));
    }
    return out;
}

MailAttempt sendByRelay(const QString& subject, const QString& body, const QString& params)
{
    MailAttempt a;
    const QString url = RelayUrl(GetRecordValue(QStringLiteral("Host"), params));
    if (url.isEmpty()) {
        a.error = QStringLiteral("Error: no message relay address is set");
        return a;
    }
    const QString request = url + QLatin1Char('?') + RelayQuery(subject, body, params);
    WriteLogLine(QStringLiteral("SendCloudMessage aUrl: ") + request);
    // Held until the code and error text are read as well, since both belong to the latest request
    // and another thread's call would replace them.
    std::lock_guard lock(relayMutex);
    const QString user = GetRecordValue(QStringLiteral("UserID"), params);
    const QString password = DecryptSetting(GetRecordValue(QStringLiteral("Password"), params));
    const QString reply = HttpRequest(0, user.isEmpty() && password.isEmpty() ? 1 : 0, user, password, request,
                                      QString(), QString());
    const int code = LastHttpResponseCode();
    // A 2xx code is not enough: any text in the reply is taken as the relay's error message.
    a.ok = reply.isEmpty() && code >= 200 && code < 300;
    // No response code or a server error may pass, so it is tried again. Other failures, such as
    // 404 or a 200 with an error text, are final.
    a.retry = !a.ok && (code == 0 || code >= 500);
    if (!a.ok)
        a.error = reply.isEmpty() ? LastHttpError() : reply;
    return a;
}

// --- the plug-in route --------------------------------------------------------------

struct SmtpPlugin {
    // Lets one thread at a time use the plug-in and the fields below. It is timed so that a
    // delivery gives up after a while instead of hanging behind a stuck call.
    std::timed_mutex gate;
    bool searched = false;
    QString file;
    TGenericDllHolder holder;
};

SmtpPlugin& smtpPlugin()
{
    static SmtpPlugin p;
    return p;
}

// The first candidate that exists wins, with the given folder ahead of the default places.
// Relative paths are refused, so the result never depends on the working directory.
QString findPluginFile(const QString& folder)
{
    QStringList candidates;
    if (!folder.isEmpty())
        candidates << AddTrailingBackslash(folder) + QStringLiteral("smtp.so");
    candidates << PluginFilePath(QStringLiteral("smtp.dll")) << AppFolder() + QStringLiteral("smtp.so");
    for (const QString& c : candidates) {
        if (QFileInfo(c).isFile() && QFileInfo(c).isAbsolute())
            return c;
    }
    return QString();
}

// Under the gate.
bool pluginPresentLocked(SmtpPlugin& p)
{
    // An empty result is searched for again each time, so a plug-in installed while the program
    // runs is found. A found path is kept.
    if (!p.searched || p.file.isEmpty()) {
        p.file = findPluginFile(QString());
        p.searched = true;
    }
    return !p.file.isEmpty();
}

MailAttempt sendByPlugin(const QString& subject, const QString& body, const QString& params)
{
    MailAttempt a;
    SmtpPlugin& p = smtpPlugin();
    WriteLogLine(QStringLiteral("SendThreadMail.Execute SmtpPluginInit"));
    if (!p.gate.try_lock_for(std::chrono::seconds(10))) {
        a.error = QStringLiteral("Error: Failed to send to %1 - Timeout").arg(GetRecordValue(QStringLiteral("To"), params));
        // A busy plug-in says nothing about the message, so this failure may be retried.
        a.retry = true;
        return a;
    }
    // The gate is already locked by the timed try; this only takes over releasing it on every
    // return below.
    std::lock_guard lock(p.gate, std::adopt_lock);
    QString request = SetRecordValue(QStringLiteral("Subject"), subject, params);
    request = SetRecordValue(QStringLiteral("Password"), DecryptSetting(GetRecordValue(QStringLiteral("Password"), params)), request);
    request = SetRecordValue(QStringLiteral("Body"), body, request);
    // Loaded on first use and kept in the holder for later messages until FreeSmtpPlugin.
    if (!p.holder && !LoadGenericDll(p.file, p.holder)) {
        a.error = QStringLiteral("Error: Failed to send to %1 - %2").arg(GetRecordValue(QStringLiteral("To"), params), GenericDllError());
        return a;
    }
    const qint32 result = CallGenericDll(0, request, p.holder);
    WriteLogLine(QStringLiteral("SendThreadMail.Execute Res: ") + WithoutPassword(request));
    // The request is also the answer: an error text is read back from its "MailLog" entry. A
    // result of 0 with such a text still counts as failed.
    a.error = GetRecordValue(QStringLiteral("MailLog"), request);
    a.ok = result == 0 && a.error.isEmpty();
    if (!a.ok && a.error.isEmpty())
        a.error = QStringLiteral("Error: Failed to send to ") + GetRecordValue(QStringLiteral("To"), params);
    return a;
}

// Whether messages go by the plug-in. Together with the wait in sendByPlugin, a busy gate can hold
// a message for about twenty seconds before it fails.
bool pluginRoute()
{
    SmtpPlugin& p = smtpPlugin();
    if (!p.gate.try_lock_for(std::chrono::seconds(10)))
        return true; // it is there and busy
    std::lock_guard lock(p.gate, std::adopt_lock);
    return pluginPresentLocked(p);
}

} // namespace

// Returns the job's number at once; delivery and its outcome follow on a worker thread.
qint64 SendThreadMail(const QString& subject, const QString& body, const QString& params)
{
    WriteLogLineFmt(QStringLiteral("SendThreadMail - Subject: %s, Body: %s, Params: %s"),
                    { subject, body, WithoutPassword(params) });
    return Queue::instance().add(subject, body, params);
}

// Stores the three texts under the keys DeliverMailFollowUp reads; change both together.
QString MailFollowUpPayload(const QString& subject, const QString& body, const QString& params)
{
    const QJsonObject o { { "subject", subject }, { "body", body }, { "params", params } };
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Makes one attempt and never sleeps: the outcome tells the caller whether to come back and after
// how many milliseconds. An unreadable payload is given up without a mail log line.
FollowUpOutcome DeliverMailFollowUp(const FollowUpItem& item)
{
    const QJsonDocument doc = QJsonDocument::fromJson(item.payload.toUtf8());
    if (!doc.isObject())
        return { FollowUpOutcome::GiveUp, QStringLiteral("the message cannot be read"), 0 };
    const QString subject = doc.object().value(QLatin1String("subject")).toString();
    const QString body = doc.object().value(QLatin1String("body")).toString();
    const QString params = doc.object().value(QLatin1String("params")).toString();
    const MailAttempt attempt = DeliverMail(subject, body, params);
    const MailQueueSettings s = CurrentMailQueueSettings();
    // An item without a valid creation time counts as new.
    const qint64 elapsedMs = item.created.isValid() ? item.created.msecsTo(Clock::currentDateTime()) : 0;
    const bool again = !attempt.ok && attempt.retry && elapsedMs < s.retryWindowMs;
    if (!attempt.ok)
        WriteLogLineFmt(QStringLiteral("SendThreadMail %d attempt %d: %s"), { item.id, item.attempts, attempt.error });
    if (again) {
        // The same doubling as in the queue, driven by the item's own attempt count; 0 or 1 gives
        // the first pause.
        qint64 pause = s.firstRetryMs;
        for (int i = 1; i < item.attempts && pause < s.maxRetryMs; ++i)
            pause *= 2;
        return { FollowUpOutcome::Retry, attempt.error, qMin<qint64>(pause, s.maxRetryMs) };
    }
    // The log line before the mark: a crash between the two repeats the
    // message, and the log then tells both deliveries.
    WriteMailLog(attempt.ok ? QString() : attempt.error, SetRecordValue(QStringLiteral("Subject"), subject, params));
    if (attempt.ok)
        return { FollowUpOutcome::Done, QStringLiteral("OK"), 0 };
    return { FollowUpOutcome::GiveUp, attempt.error, 0 };
}

MailQueueSettings CurrentMailQueueSettings()
{
    std::lock_guard lock(settingsMutex);
    return queueSettings;
}

void SetMailQueueSettings(const MailQueueSettings& settings)
{
    std::lock_guard lock(settingsMutex);
    queueSettings = settings;
}

int PendingMailCount() { return Queue::instance().pending(); }
bool WaitForMailQueue(int timeoutMs) { return Queue::instance().waitIdle(timeoutMs); }
int ShutdownMailQueue(int timeoutMs) { return Queue::instance().shutdown(timeoutMs); }

// Returns the previous deliverer, so a caller can put it back. An empty one brings back the
// built-in routes.
MailDeliverer SetMailDeliverer(MailDeliverer value)
{
    std::lock_guard lock(settingsMutex);
    std::swap(deliverer, value);
    return value;
}

MailAttempt DeliverMail(const QString& subject, const QString& body, const QString& params)
{
    MailDeliverer custom;
    {
        std::lock_guard lock(settingsMutex);
        // Called through a copy after the lock is released, so a slow deliverer blocks nobody and
        // may itself use the settings functions.
        custom = deliverer;
    }
    if (custom)
        return custom(subject, body, params);
    if (IsRelayHost(GetRecordValue(QStringLiteral("Host"), params)))
        return sendByRelay(subject, body, params);
    if (pluginRoute())
        return sendByPlugin(subject, body, params);
    return sendBySmtp(subject, body, params);
}

MailRelaySettings CurrentMailRelaySettings()
{
    std::lock_guard lock(settingsMutex);
    return relaySettings;
}

void SetMailRelaySettings(const MailRelaySettings& settings)
{
    std::lock_guard lock(settingsMutex);
    relaySettings = settings;
}

// True for two fixed names, compared whole and without regard to case, or for an address on a
// configured relay host. Empty settings are skipped, since an empty cloud host would match that
// path on any server.
bool IsRelayHost(const QString& host)
{
    const QString h = host.trimmed();
    if (h.compare(QLatin1String("cloud"), Qt::CaseInsensitive) == 0 || h.compare(QLatin1String("vidiza"), Qt::CaseInsensitive) == 0)
        return true;
    const MailRelaySettings s = CurrentMailRelaySettings();
    return (!s.webHost.isEmpty() && h.contains(QStringLiteral("://") + s.webHost + QStringLiteral("/visitormessage/"), Qt::CaseInsensitive))
        || (!s.cloudHost.isEmpty() && h.contains(s.cloudHost + QStringLiteral("/visitormessage"), Qt::CaseInsensitive));
}

// A host that is already an address is used as it stands; any other relay name leads to the
// configured web host. Empty when none is set, which sendByRelay reports as an error.
QString RelayUrl(const QString& host)
{
    if (host.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return host.trimmed();
    const QString web = CurrentMailRelaySettings().webHost;
    // Credentials may travel with the request, so the default address is https.
    return web.isEmpty() ? QString() : QStringLiteral("https://") + web + QStringLiteral("/visitormessage/");
}

QString RelayQuery(const QString& subject, const QString& body, const QString& params)
{
    QString message = body;
    // relayEncode leaves "&" alone, so one in the body would end the Message field early; it is
    // replaced by a marker word first.
    message.replace(QLatin1Char('&'), QLatin1String("oxcxh")).replace(QLatin1Char('|'), QLatin1String("bxaxr"));
    QStringList names;
    for (const QString& path : attachmentPaths(GetRecordValue(QStringLiteral("Attachments"), params))) {
        // Only the names go into the query, not the contents, and empty files are left out.
        if (QFileInfo(path).size() > 0)
            names << QFileInfo(path).fileName();
    }
    QString query;
    query = SetRecordValue(QStringLiteral("From"), GetRecordValue(QStringLiteral("From"), params), query);
    query = SetRecordValue(QStringLiteral("To"), GetRecordValue(QStringLiteral("To"), params), query);
    query = SetRecordValue(QStringLiteral("Subject"), subject, query);
    query = SetRecordValue(QStringLiteral("Message"), message, query);
    if (!names.isEmpty())
        query += QStringLiteral("Attachments=") + names.join(QLatin1Char('\t')) + QLatin1Char('\t');
    // Turns the record into a query by making each TAB an "&". Two attachments come out as
    // "Attachments=a.pdf&b.pdf&".
    query.replace(QLatin1Char('\t'), QLatin1Char('&'));
    return relayEncode(query);
}

// Searches again even when a file is already known. Unlike the delivery path, it waits for the
// gate without a time limit.
bool FindSmtpPlugin(const QString& folder)
{
    SmtpPlugin& p = smtpPlugin();
    std::lock_guard lock(p.gate);
    p.file = findPluginFile(folder);
    p.searched = true;
    return !p.file.isEmpty();
}

// Waits for a call under way before unloading. Clearing the search makes the next message look for
// the file again.
void FreeSmtpPlugin()
{
    SmtpPlugin& p = smtpPlugin();
    std::lock_guard lock(p.gate);
    if (p.holder)
        FreeGenericDll(p.holder);
    p.searched = false;
    p.file.clear();
}
