/*
 * Runs command-line sessions to Wi-Fi controllers over libssh and keeps a logged-in session for
 * reuse between operations. SshShell connects, checks the host key against this workstation's
 * pins, logs in and exchanges lines. WifiSshSlot lends one session at a time through a Lease,
 * whose destructor either keeps or drops it. WifiSshExchange works on a lease and marks the
 * session for dropping on failure. Limits, UI hooks and the pin file are shared by the process,
 * each behind a mutex, and questions and status texts go to the user-interface thread.
 */
#include "access/wifissh.h"

#include "access/wifi.h"
#include "foundation/datetext.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <libssh/libssh.h>

#include <chrono>

namespace {

// Guards both limits() and uiHooks(). Getters hand out copies, so no caller holds this lock while
// it connects, waits or shows a dialog.
std::mutex& settingsMutex()
{
    static std::mutex m;
    return m;
}

WifiSshLimits& limits()
{
    static WifiSshLimits l;
    return l;
}

WifiSshUiHooks& uiHooks()
{
    static WifiSshUiHooks h;
    return h;
}

// Every check and every pin of a host key: one at a time in the process.
std::mutex& knownHostsMutex()
{
    static std::mutex m;
    return m;
}

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { ssh_init(); });
}

bool onGuiThread()
{
    // Without an application object the answer is false, so release() then keeps no session.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString sshError(ssh_session session)
{
    // The text belongs to the session, so it has to be fetched before close() frees that session.
    return QString::fromUtf8(ssh_get_error(session)).trimmed();
}

// Gives the key type, a blank and the SHA-256 fingerprint. It is empty when the server key can't
// be had, and only the type and a blank when hashing fails. Key, hash and printable text are
// separate libssh allocations, each with its own release call.
QString fingerprintOf(ssh_session session)
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK)
        return QString();
    unsigned char* hash = nullptr;
    size_t length = 0;
    QString text;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
        char* printable = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
        text = QString::fromLatin1(printable);
        ssh_string_free_char(printable);
        ssh_clean_pubkey_hash(&hash);
    }
    text = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key))) + QLatin1Char(' ') + text;
    ssh_key_free(key);
    return text;
}

bool askToTrust(const QString& where, const QString& fingerprint)
{
    const QString text = QStringLiteral(
        "Den här arbetsstationen har inte anslutit till Wi-Fi-kontrollern %1 förut.\r\n\r\n"
        "Kontrollerns värdnyckel har fingeravtrycket\r\n%2\r\n\r\n"
        "Godkänn bara när en administratör har jämfört fingeravtrycket med det kontrollern själv visar. "
        "Godkänna nyckeln och komma ihåg den?")
                             .arg(where, fingerprint);
    // Starts as No, so a question that could not be shown counts as a refusal. MB_DEFBUTTON2 makes
    // No the default button too, so a stray Enter does not accept the key.
    int answer = IDNO;
    RunOnGuiThread([&] {
        answer = MsgBoxCaption(text, QStringLiteral("Okänd värdnyckel"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    });
    return answer == IDYES;
}

} // namespace

WifiSshLimits CurrentWifiSshLimits()
{
    std::lock_guard g(settingsMutex());
    return limits();
}

void SetWifiSshLimits(const WifiSshLimits& l)
{
    std::lock_guard g(settingsMutex());
    limits() = l;
}

// Each computer has its own pin file: on a computer named DESK7 it is "known_hosts.DESK7" in the
// program folder. A key accepted on one workstation is therefore asked about again on the next.
QString WifiKnownHostsFile()
{
    const QString computer = ComputerName();
    return AppFolder() + QStringLiteral("known_hosts") + (computer.isEmpty() ? QString() : QLatin1Char('.') + computer);
}

// Accepts 1 to 64 characters out of ASCII letters, digits, "-", "_", "." and "@". A blank would
// split the word on the command line; "å" is refused as well, as only ASCII letters pass.
bool IsSafeCliToken(const QString& token)
{
    if (token.isEmpty() || token.size() > 64)
        return false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
            || u == u'_' || u == u'.' || u == u'@';
        if (!ok)
            return false;
    }
    return true;
}

// Refuses control characters, tab included. SshShell::send ends a line with CR, so a CR inside the
// text would reach the controller as two commands. An empty line passes.
bool IsSafeCliLine(const QString& line)
{
    for (const QChar c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// The end is a GiltTom not yet past, otherwise 24 hours for Lifetime "24h", otherwise 23:59:59
// today. The caller passes the clock, so one operation can use the same now throughout.
qint64 GuestLifetimeSeconds(const QString& giltTom, const QString& lifetime, const QDateTime& now)
{
    const TDateTime until = giltTom.trimmed().isEmpty() ? kNoDate : ParseIsoDateTime(giltTom);
    if (until > kNoDate && FromDateTimeValue(until) >= now) {
        QString text = giltTom.trimmed();
        // No blank means no time of day, so the date counts to its last second. From 14:00:00, a
        // date two days ahead gives 2 * 86400 + 35999 = 208799 seconds, barring a clock change.
        if (!text.contains(QLatin1Char(' ')))
            text += QStringLiteral(" 23:59:59");
        return now.secsTo(FromDateTimeValue(ParseIsoDateTime(text)));
    }
    if (lifetime.compare(QLatin1String("24h"), Qt::CaseInsensitive) == 0)
        return 86400;
    return now.secsTo(QDateTime(now.date(), QTime(23, 59, 59)));
}

QString MaskCliText(QString text, const QStringList& secrets)
{
    // Masks whatever word follows "password" and white space, so "username anna password abc" ends
    // in asterisks even when abc is not in the list. The pass over secrets then takes those that
    // stand elsewhere.
    static const QRegularExpression passwordWord(
        QStringLiteral("(password\\s+)\\S+"), QRegularExpression::CaseInsensitiveOption);
    text.replace(passwordWord, QStringLiteral("\\1********"));
    return MaskSecrets(text, secrets);
}

void WifiSshTrace(const QString& line, const QStringList& secrets)
{
    AppendLog(MaskCliText(line, secrets), false, QStringLiteral("wifilog.txt"));
}

void InstallWifiSshUiHooks(const WifiSshUiHooks& hooks)
{
    std::lock_guard g(settingsMutex());
    uiHooks() = hooks;
}

WifiSshUiHooks CurrentWifiSshUiHooks()
{
    std::lock_guard g(settingsMutex());
    return uiHooks();
}

void WifiSshStatus(const QString& text)
{
    // Works on a copy of the hooks taken under the lock. Calling a hook with settingsMutex() held
    // would deadlock if the hook read the limits or hooks, as std::mutex is not recursive.
    const auto hooks = CurrentWifiSshUiHooks();
    if (hooks.showStatus)
        RunOnGuiThread([&] { hooks.showStatus(text); });
}

void WifiSshCloseStatus()
{
    const auto hooks = CurrentWifiSshUiHooks();
    if (hooks.closeStatus)
        RunOnGuiThread([&] { hooks.closeStatus(); });
}

// One row per named account: the outer record maps a name to fields parted by semicolons, which
// are turned into tabs so that GetRecordValue can read them. The column order is fixed here. The
// sixth column is Status for Aruba and otherwise Description, with "Front_desk" shown as "Front
// desk".
QList<QStringList> WifiSshUserRows(int kind, const QString& accounts)
{
    QList<QStringList> rows;
    for (int i = 0; i < TabFieldCount(accounts); ++i) {
        const QString name = RecordKeyAt(i, accounts);
        if (name.isEmpty())
            continue;
        const QString fields = SemicolonsToTabs(RecordValueAt(i, accounts));
        const auto f = [&](const char* key) { return GetRecordValue(QString::fromLatin1(key), fields); };
        const QString last = kind == WifiAruba ? f("Status") : f("Description").replace(QLatin1Char('_'), QLatin1Char(' '));
        rows << QStringList { name, f("WLanID"), f("UserType"), f("Created"), f("ValidTo"), last, f("Lifetime") };
    }
    return rows;
}

// --- the shell -------------------------------------------------------------------

struct SshShell::Impl {
    ssh_session session = nullptr;
    ssh_channel channel = nullptr;
    QString host;
    int port = 22;

    // Returns false so that a caller can write return fail(...). The error pointer may be null.
    bool fail(QString* error, const QString& text)
    {
        if (error)
            *error = text;
        return false;
    }
    bool checkHostKey(QString* error);
};

bool SshShell::Impl::checkHostKey(QString* error)
{
    const QString where = host + QLatin1Char(':') + QString::number(port);
    const QString fingerprint = fingerprintOf(session);
    ssh_known_hosts_e state;
    {
        // The lock covers the file check only, not the question below; a dialog left open would
        // otherwise hold up host key checks for other sessions.
        std::lock_guard g(knownHostsMutex());
        state = ssh_session_is_known_server(session);
    }
    switch (state) {
    case SSH_KNOWN_HOSTS_OK:
        return true;
    // A key that differs from the pinned one is refused with no question asked. Only a host
    // without a pin reaches the dialog, so a changed key can't be accepted by a habitual Yes.
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        return fail(error,
            QStringLiteral("Värdnyckeln för Wi-Fi-kontrollern %1 har ändrats sedan den godkändes. Anslutningen "
                           "avbröts, eftersom någon annan kan svara i kontrollerns ställe.\r\n\r\nNytt fingeravtryck: "
                           "%2\r\n\r\nHar kontrollern fått en ny nyckel, ta bort dess rad ur %3 och anslut igen.")
                .arg(where, fingerprint, QDir::toNativeSeparators(WifiKnownHostsFile())));
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        break;
    case SSH_KNOWN_HOSTS_ERROR:
    default:
        return fail(error, QStringLiteral("Värdnyckeln för %1 kunde inte kontrolleras: %2").arg(where, sshError(session)));
    }
    if (!askToTrust(where, fingerprint))
        return fail(error, QStringLiteral("Värdnyckeln för Wi-Fi-kontrollern %1 godkändes inte; ingen inloggning gjordes.").arg(where));
    // Check and save happen under one lock, so no other session in this process can pin a key
    // between them.
    std::lock_guard g(knownHostsMutex());
    // Another session may have pinned a key meanwhile: it must be this one.
    const ssh_known_hosts_e again = ssh_session_is_known_server(session);
    if (again == SSH_KNOWN_HOSTS_OK)
        return true;
    if (again != SSH_KNOWN_HOSTS_UNKNOWN && again != SSH_KNOWN_HOSTS_NOT_FOUND)
        return fail(error, QStringLiteral("Värdnyckeln för %1 ändrades medan den granskades.").arg(where));
    // A key that can't be saved ends the connection, even though the user accepted it.
    if (ssh_session_update_known_hosts(session) != SSH_OK)
        return fail(error,
            QStringLiteral("Värdnyckeln för %1 kunde inte sparas i %2: %3")
                .arg(where, QDir::toNativeSeparators(WifiKnownHostsFile()), sshError(session)));
    // Has to come after the update, which creates the file when it is missing.
    QFile::setPermissions(WifiKnownHostsFile(), kPrivateFileMode);
    return true;
}

SshShell::SshShell() : d(std::make_unique<Impl>()) { }

SshShell::~SshShell()
{
    close();
}

QString SshShell::describe() const
{
    return d->host + QLatin1Char(':') + QString::number(d->port);
}

bool SshShell::open(const SshTarget& target, QString* error)
{
    // An open shell can be opened again: the old connection goes first. Host and port are then
    // stored before the checks, since describe() and the host key texts read them.
    close();
    initLibrary();
    d->host = target.host;
    d->port = target.port;
    const QString where = describe();
    if (target.host.trimmed().isEmpty())
        return d->fail(error, QStringLiteral("Ingen adress till Wi-Fi-kontrollern är angiven."));
    // Also catches the -1 that WifiSshExchange::target gives for a port that is no number.
    if (target.port <= 0 || target.port > 65535)
        return d->fail(error, QStringLiteral("Porten till Wi-Fi-kontrollern %1 är ogiltig.").arg(target.host));
    d->session = ssh_new();
    if (!d->session)
        return d->fail(error, QStringLiteral("SSH kunde inte startas."));
    const WifiSshLimits l = CurrentWifiSshLimits();
    const QByteArray host = target.host.toUtf8();
    const QByteArray user = target.user.toUtf8();
    const QByteArray knownHosts = QFile::encodeName(WifiKnownHostsFile());
    const unsigned int port = unsigned(target.port);
    // libssh takes the timeout as whole seconds plus microseconds: 7500 ms becomes 7 and 500000.
    const long seconds = l.connectMs / 1000;
    const long micros = long(l.connectMs % 1000) * 1000;
    const bool no = false;
    // Turned off before connecting, so that OpenSSH configuration files on the machine can't
    // change the host, user or known-hosts file set below.
    ssh_options_set(d->session, SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(d->session, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(d->session, SSH_OPTIONS_PORT, &port);
    if (!user.isEmpty())
        ssh_options_set(d->session, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(d->session, SSH_OPTIONS_TIMEOUT, &seconds);
    ssh_options_set(d->session, SSH_OPTIONS_TIMEOUT_USEC, &micros);
    // Only this workstation's pins count, never the system's or the account's.
    ssh_options_set(d->session, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    ssh_options_set(d->session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.constData());
    if (ssh_connect(d->session) != SSH_OK) {
        const QString why = sshError(d->session);
        close();
        return d->fail(error, QStringLiteral("Ingen SSH-anslutning till Wi-Fi-kontrollern %1: %2").arg(where, why));
    }
    // Must stay ahead of the login: the password is only sent to a host whose key is pinned or has
    // just been accepted.
    if (!d->checkHostKey(error)) {
        close();
        return false;
    }
    // Login without credentials is tried only when the target asks for it. The password follows if
    // that fails, and an empty password is not sent at all, so the open then fails here.
    bool in = target.tryNoLogin && ssh_userauth_none(d->session, nullptr) == SSH_AUTH_SUCCESS;
    if (!in && !target.password.isEmpty())
        in = ssh_userauth_password(d->session, nullptr, target.password.toUtf8().constData()) == SSH_AUTH_SUCCESS;
    if (!in) {
        close();
        return d->fail(error, QStringLiteral("Wi-Fi-kontrollern %1 godtog inte inloggningen som %2.").arg(where, target.user));
    }
    d->channel = ssh_channel_new(d->session);
    // The steps depend on each other and stop at the first failure. The terminal is 200 columns by
    // 24 rows and must be requested before the shell starts.
    if (!d->channel || ssh_channel_open_session(d->channel) != SSH_OK
        || ssh_channel_request_pty_size(d->channel, "vt100", 200, 24) != SSH_OK
        || ssh_channel_request_shell(d->channel) != SSH_OK) {
        const QString why = sshError(d->session);
        close();
        return d->fail(error, QStringLiteral("Wi-Fi-kontrollern %1 öppnade ingen kommandorad: %2").arg(where, why));
    }
    return true;
}

// More than a look at flags: polling takes in what the controller has sent, so a close during the
// idle time is noticed. Reading the leftovers away also keeps them out of the next command's
// reply.
bool SshShell::isOpen()
{
    if (!d->session || !d->channel || !ssh_is_connected(d->session))
        return false;
    // What came while the session was idle (a logout notice) is read away.
    char buffer[1024];
    for (int n = ssh_channel_poll(d->channel, 0); n > 0; n = ssh_channel_poll(d->channel, 0))
        if (ssh_channel_read_nonblocking(d->channel, buffer, sizeof buffer, 0) <= 0)
            break;
    return ssh_channel_is_open(d->channel) && !ssh_channel_is_eof(d->channel) && ssh_is_connected(d->session);
}

bool SshShell::send(const QString& line)
{
    if (!d->channel)
        return false;
    const QByteArray bytes = line.toUtf8() + '\r';
    // CR plays the part of the Enter key. True means that every byte was written, not that the
    // controller has answered.
    return ssh_channel_write(d->channel, bytes.constData(), uint32_t(bytes.size())) == int(bytes.size());
}

// A reply has no end mark, so silence ends it: up to waitMs for the first output, then until
// quietMs pass with nothing new. With waits of 10000 and 300 ms, output from 4.0 to 4.2 s returns
// at about 4.5 s. No output sets timedOut; a lost channel sets closed, possibly with data read
// before it.
SshReply SshShell::readReply(int waitMs)
{
    SshReply reply;
    if (!d->channel) {
        reply.closed = true;
        return reply;
    }
    const int quietMs = std::max(1, CurrentWifiSshLimits().quietMs);
    QByteArray out, err;
    char buffer[2048];
    const qint64 start = nowMs();
    qint64 last = 0;
    for (;;) {
        const qint64 now = nowMs();
        // Before any output the wait goes in steps of at most 100 ms, so error output and a closed
        // channel are looked at in between. Afterwards one read waits out what is left of the
        // quiet time.
        const int slice = out.isEmpty() ? int(std::clamp<qint64>(start + waitMs - now, 1, 100))
                                        : int(std::max<qint64>(1, last + quietMs - now));
        const int n = ssh_channel_read_timeout(d->channel, buffer, sizeof buffer, 0, slice);
        if (n > 0) {
            out.append(buffer, n);
            last = nowMs();
        } else if (n == SSH_ERROR) {
            reply.closed = true;
            break;
        }
        // Error output is collected apart and does not count as an answer: a reply with nothing
        // else still runs into the timeout.
        for (int e = ssh_channel_read_nonblocking(d->channel, buffer, sizeof buffer, 1); e > 0;
             e = ssh_channel_read_nonblocking(d->channel, buffer, sizeof buffer, 1))
            err.append(buffer, e);
        if (n > 0)
            continue;
        // Looked at only after a read that gave nothing, so output that arrived just before the
        // close is still collected.
        if (ssh_channel_is_eof(d->channel) || !ssh_channel_is_open(d->channel)) {
            reply.closed = true;
            break;
        }
        const qint64 after = nowMs();
        if (!out.isEmpty() && after - last >= quietMs)
            break;
        if (out.isEmpty() && after - start >= waitMs) {
            reply.timedOut = true;
            break;
        }
        // A controller that never stops talking gets the wait again at most.
        if (!out.isEmpty() && after - start >= 2 * qint64(waitMs))
            break;
    }
    reply.bytes = int(out.size());
    // Decoded once everything is in; a character of several bytes may be split between two reads.
    // For the same reason bytes can be larger than the length of data.
    reply.data = QString::fromUtf8(out);
    reply.error = QString::fromUtf8(err);
    return reply;
}

// The channel goes before the session that owns it, and the error text of the session is gone
// afterwards. Both pointers are cleared, so a second call, such as the one from the destructor,
// does nothing.
void SshShell::close()
{
    if (d->channel) {
        if (ssh_channel_is_open(d->channel))
            ssh_channel_close(d->channel);
        ssh_channel_free(d->channel);
        d->channel = nullptr;
    }
    if (d->session) {
        if (ssh_is_connected(d->session))
            ssh_disconnect(d->session);
        ssh_free(d->session);
        d->session = nullptr;
    }
}

// --- the kept session ------------------------------------------------------------

WifiSshSlot::WifiSshSlot(QString name) : name_(std::move(name)) { }

WifiSshSlot::~WifiSshSlot() = default;

WifiSshSlot::Lease::Lease(Lease&& other) noexcept
    : slot_(other.slot_), session_(other.session_), discard_(other.discard_)
{
    // The emptied lease no longer releases the slot; two releases would unlock busy_ twice.
    other.slot_ = nullptr;
}

WifiSshSlot::Lease::~Lease()
{
    if (slot_)
        slot_->release(*this);
}

// 0 keeps the session with no time limit, and a negative time counts as 0. The slot's own -1 means
// do not keep, which is what a new session starts with.
void WifiSshSlot::Lease::keep(int idleMs)
{
    std::lock_guard g(slot_->state_);
    slot_->keepMs_ = std::max(0, idleMs);
}

// Lends the slot's session, with busy_ held until the lease ends, so the lease must be destroyed
// on the thread that acquired it. Returns null with *error set when the slot stays taken. A new
// session is neither connected nor ready; a reused one keeps its earlier keep time.
std::unique_ptr<WifiSshSlot::Lease> WifiSshSlot::acquire(QString* error)
{
    void* self = QThread::currentThread();
    {
        std::lock_guard g(state_);
        // The same thread can come back here while a dialog of its running operation handles
        // events. Trying to lock busy_ again from its own holder is undefined, so this is refused
        // first.
        if (holder_ == self) {
            *error = QStringLiteral("En åtgärd mot %1 pågår redan; vänta tills den är klar.").arg(name_);
            return nullptr;
        }
    }
    if (!busy_.try_lock_for(std::chrono::milliseconds(CurrentWifiSshLimits().busyMs))) {
        *error = QStringLiteral("En annan åtgärd mot %1 pågår fortfarande; försök igen strax.").arg(name_);
        return nullptr;
    }
    std::lock_guard g(state_);
    holder_ = self;
    if (session_) {
        const bool expired = keepMs_ > 0 && idleUntil_ > 0 && nowMs() >= idleUntil_;
        // A kept session serves only the thread that made it, within its idle time and while the
        // connection still answers. isOpen() comes last, as it touches the network.
        if (owner_ != self || expired || !session_->shell.isOpen()) {
            session_.reset();
            keepMs_ = -1;
        }
    }
    if (!session_) {
        session_ = std::make_unique<Session>();
        owner_ = self;
        keepMs_ = -1;
    }
    return std::unique_ptr<Lease>(new Lease(this, session_.get()));
}

void WifiSshSlot::release(Lease& lease)
{
    {
        std::lock_guard g(state_);
        // Keeping needs all of this: no discard, a keep time set, the user-interface thread and a
        // ready session. The idle timer runs on that thread as well.
        if (lease.discard_ || keepMs_ < 0 || !onGuiThread() || !session_->ready) {
            session_.reset();
            keepMs_ = -1;
            idleUntil_ = 0;
        } else {
            // Earlier timers are not cancelled. With a keep time of 60 s and releases at 0 and 30
            // s, the first timer fires at 60 s, finds idleUntil_ at 90 s and does nothing; the
            // second one closes the session.
            idleUntil_ = keepMs_ > 0 ? nowMs() + keepMs_ : 0;
            if (keepMs_ > 0)
                QTimer::singleShot(keepMs_, QCoreApplication::instance(), [this] { closeIdle(); });
        }
        holder_ = nullptr;
    }
    // Comes after holder_ is cleared and state_ is let go, so the next thread finds the slot's
    // state settled.
    busy_.unlock();
}

void WifiSshSlot::closeIdle()
{
    {
        // An operation of this thread is running (the timer fired inside its dialog).
        std::lock_guard g(state_);
        if (holder_)
            return;
    }
    // Does not wait, so the user-interface thread is not held up. An operation that has the slot
    // arms a new timer itself if it keeps the session.
    std::unique_lock busy(busy_, std::try_to_lock);
    if (!busy.owns_lock())
        return;
    std::lock_guard g(state_);
    if (session_ && idleUntil_ > 0 && nowMs() >= idleUntil_) {
        session_.reset();
        keepMs_ = -1;
        idleUntil_ = 0;
    }
}

void WifiSshSlot::free()
{
    {
        std::lock_guard g(state_);
        // This thread's own operation is still using the session, and waiting for busy_ would be
        // waiting for itself.
        if (holder_ == QThread::currentThread())
            return;
    }
    std::unique_lock busy(busy_, std::defer_lock);
    // Gives up after busyMs and leaves the session to the operation that holds it.
    if (!busy.try_lock_for(std::chrono::milliseconds(CurrentWifiSshLimits().busyMs)))
        return;
    std::lock_guard g(state_);
    session_.reset();
    keepMs_ = -1;
    idleUntil_ = 0;
}

bool WifiSshSlot::hasSession()
{
    std::lock_guard g(state_);
    // Tells only that a session is kept and ready; whether the controller still answers is tested
    // in acquire().
    return session_ && session_->ready;
}

// --- an exchange ------------------------------------------------------------------

WifiSshExchange::WifiSshExchange(WifiSshSlot::Lease& lease, const QString& settings)
    : lease_(lease), s_(lease.session()), settings_(settings)
{
    s_.secrets = { setting("Password") };
}

QString WifiSshExchange::setting(const char* key) const
{
    return GetRecordValue(QString::fromLatin1(key), settings_);
}

SshTarget WifiSshExchange::target(bool tryNoLogin) const
{
    const QString port = setting("Port").trimmed();
    SshTarget t;
    t.host = setting("Host").trimmed();
    // An empty port means 22. Text such as "22a" gives -1, and digits too large for an int give 0;
    // open() refuses both as out of range.
    t.port = port.isEmpty() ? 22 : (IsDigits(port) ? port.toInt() : -1);
    t.user = setting("UserID");
    t.password = setting("Password");
    t.tryNoLogin = tryNoLogin;
    return t;
}

// Besides storing the text it marks the lease, so the session is dropped at release and the next
// operation starts on a new connection.
bool WifiSshExchange::fail(const QString& why)
{
    error_ = why;
    s_.ready = false;
    lease_.discard();
    return false;
}

bool WifiSshExchange::reuse()
{
    // Remembered for reopen(): only a session that was kept from before may be opened again.
    reused_ = s_.ready;
    return s_.ready;
}

// One new try for a kept session that turned out to be dead. reused_ is cleared first, so a loss
// on the new connection is reported, not retried.
bool WifiSshExchange::reopen()
{
    if (!reused_)
        return false;
    reused_ = false;
    trace(QStringLiteral("SShOpen - the kept session was closed, opening again"));
    s_.ready = false;
    s_.shell.close();
    return open();
}

// Empty when the reply neither timed out nor was closed. Seconds are rounded up, so a wait of 1500
// ms is told as 2.
QString WifiSshExchange::lost(const SshReply& reply, int waitMs, const QString& during) const
{
    const QString when = during.isEmpty() ? QString() : QLatin1Char(' ') + during;
    if (reply.timedOut)
        return QStringLiteral("Wi-Fi-kontrollern %1 svarade inte inom %2 sekunder%3.")
            .arg(s_.shell.describe())
            .arg((waitMs + 999) / 1000)
            .arg(when);
    if (reply.closed)
        return QStringLiteral("Wi-Fi-kontrollern %1 stängde anslutningen%2.").arg(s_.shell.describe(), when);
    return QString();
}

WifiSshSlot& WifiSshSlotFor(int kind)
{
    // Function statics, so the slots outlive the idle timers that point to them. Any kind other
    // than WifiAruba gets the Cisco slot.
    static WifiSshSlot wlc(QStringLiteral("Cisco-kontrollern"));
    static WifiSshSlot aruba(QStringLiteral("Aruba-kontrollern"));
    return kind == WifiAruba ? aruba : wlc;
}

// Each slot may wait up to busyMs for a running operation, so the call can take twice that.
void FreeWifiSshSessions()
{
    WifiSshSlotFor(WifiCisco).free();
    WifiSshSlotFor(WifiAruba).free();
}
