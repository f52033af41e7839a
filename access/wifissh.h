#pragma once
// The command-line sessions to the Wi-Fi controllers reached over SSH (the
// wireless LAN controller and Aruba), and what their two modules share.
//
// A session is blocking: every wait (the connection, the key exchange, the
// login, each reply) ends after a time limit, and a reply is whatever arrived
// before the controller was quiet for quietMs. Host keys are pinned in a
// known_hosts file of this workstation in the data root: a controller never
// seen before is only trusted once someone confirmed its fingerprint through
// the prompter; a key that differs from the pinned one refuses the session.
//
// A session belongs to one thread. It is kept between operations only on the
// user-interface thread (where its idle timer runs) and is reused only by the
// thread that opened it; a second operation waits for the running one, and one
// started from inside a running operation is refused. Everything the sessions
// trace goes to the opt-in "wifilog.txt" with every password as asterisks.
#include "foundation/datetimevalue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

struct WifiSshLimits {
    int connectMs = 10000; // TCP connection, key exchange and login
    int replyMs = 20000;   // the first byte of each reply
    int quietMs = 200;     // the quiet that ends a reply
    int busyMs = 60000;    // how long an operation waits for a running one
};
WifiSshLimits CurrentWifiSshLimits();
void SetWifiSshLimits(const WifiSshLimits& limits); // tests

// The pinned host keys of this workstation: the data root + "known_hosts."
// + the computer name.
QString WifiKnownHostsFile();

// Whether a user name, password or description may go into a command line as
// one word: 1 to 64 characters, each a letter A-Z or a-z, a digit, or one of
// "-", "_", ".", "@". No blank, CR or LF can then start another command.
bool IsSafeCliToken(const QString& token);
// Whether a text may be typed as one whole line at a prompt (a login name or
// password): no CR, LF or other control character.
bool IsSafeCliLine(const QString& line);

// The seconds a guest account lives from now: to GiltTom (23:59:59 of its
// day when it has no time) when that is not before now, else 24 hours for
// the Lifetime "24h", else to 23:59:59 today.
qint64 GuestLifetimeSeconds(const QString& giltTom, const QString& lifetime, const QDateTime& now);

// The text for the trace: each secret, and the word after "password ", as
// asterisks.
QString MaskCliText(QString text, const QStringList& secrets);
void WifiSshTrace(const QString& line, const QStringList& secrets);

// What the user interface provides: the status window and the account lists.
// A list gets the account list record and deletes one account with
// deleteUser (true when the controller took it). Without hooks no status is
// shown and a list says "finns inte i denna version".
using WifiSshDeleteFn = std::function<bool(const QString& name)>;
struct WifiSshUiHooks {
    std::function<void(const QString& text)> showStatus;
    std::function<void()> closeStatus;
    std::function<void(int kind, const QString& accounts, const WifiSshDeleteFn& deleteUser)> showUsers;
};
void InstallWifiSshUiHooks(const WifiSshUiHooks& hooks);
WifiSshUiHooks CurrentWifiSshUiHooks();
// The status through the hooks, on the user-interface thread.
void WifiSshStatus(const QString& text);
void WifiSshCloseStatus();

// The rows of an account list: the name, then WLanID, UserType, Created,
// ValidTo, the description (Description with "_" as blanks; Aruba: Status)
// and Lifetime of the account's fields.
QList<QStringList> WifiSshUserRows(int kind, const QString& accounts);

struct SshTarget {
    QString host;
    int port = 22;
    QString user;
    QString password;
    bool tryNoLogin = false; // the SSH login without a password first (the CLI asks itself)
};

struct SshReply {
    QString data;
    QString error;
    int bytes = 0;
    bool closed = false;   // the controller ended the session
    bool timedOut = false; // nothing arrived within the wait
};

// One SSH session with a shell on a terminal.
class SshShell {
public:
    SshShell();
    ~SshShell();
    SshShell(const SshShell&) = delete;
    SshShell& operator=(const SshShell&) = delete;

    // Connects, checks the host key, logs in and starts the shell.
    bool open(const SshTarget& target, QString* error);
    // Still connected with the shell running (reads what is waiting).
    bool isOpen();
    // The line and CR; false when the session does not take it.
    bool send(const QString& line);
    // Waits up to waitMs for the first data, then until quietMs passed without any.
    SshReply readReply(int waitMs);
    void close();
    QString describe() const; // "host:port"

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A session of one controller kind kept between operations.
class WifiSshSlot {
public:
    // The kind's session state beyond the shell (logged in, raised).
    struct Session {
        SshShell shell;
        bool ready = false;
        QStringList secrets; // what its trace masks
    };

    explicit WifiSshSlot(QString name);
    ~WifiSshSlot();

    // Holds the slot for one operation; at its end the session is closed
    // unless keep() was called on the user-interface thread.
    class Lease {
    public:
        Lease(Lease&&) noexcept;
        ~Lease();
        Session& session() { return *session_; }
        // Keep the session this long after the operation (0: until the
        // program ends or the controller closes it); the mark stays with the
        // session.
        void keep(int idleMs);
        // The session is in an unknown state: close it at the end.
        void discard() { discard_ = true; }

    private:
        friend class WifiSshSlot;
        Lease(WifiSshSlot* slot, Session* session) : slot_(slot), session_(session) { }
        WifiSshSlot* slot_;
        Session* session_;
        bool discard_ = false;
    };

    // The slot's session: the kept one when this thread opened it and it is
    // still open, else a new one (not open). Empty with *error when another
    // operation holds the slot past the busy wait, or this thread does.
    std::unique_ptr<Lease> acquire(QString* error);
    // Closes the session (the program's end).
    void free();
    bool hasSession();

private:
    void release(Lease& lease);
    void closeIdle();

    QString name_;
    std::timed_mutex busy_;
    std::mutex state_;
    std::unique_ptr<Session> session_;
    void* owner_ = nullptr;         // the thread that opened the session
    void* holder_ = nullptr;        // the thread of the running operation
    int keepMs_ = -1;               // -1: not kept
    qint64 idleUntil_ = 0;          // ms since epoch; 0: no limit
};

// What an exchange of commands with a controller over a leased session
// shares, whichever kind it is.
class WifiSshExchange {
public:
    WifiSshExchange(WifiSshSlot::Lease& lease, const QString& settings);
    virtual ~WifiSshExchange() = default;
    // Logged in (and raised) on the lease's session; at once on a kept one.
    virtual bool open() = 0;
    QString error() const { return error_; }
    void addSecret(const QString& secret) { s_.secrets << secret; }

protected:
    QString setting(const char* key) const;
    // Host, Port (22 when empty, refused when not a number), UserID, Password.
    SshTarget target(bool tryNoLogin) const;
    void trace(const QString& line) const { WifiSshTrace(line, s_.secrets); }
    // The session is in an unknown state: the error, and closed at the end.
    bool fail(const QString& why);
    // True (and the kept session taken) when the session is ready already.
    bool reuse();
    // A kept session the controller closed while it was idle is opened again.
    bool reopen();
    // The error of a reply that did not come (empty when it came), "during" the step.
    QString lost(const SshReply& reply, int waitMs, const QString& during = QString()) const;
    void replied() { reused_ = false; }

    WifiSshSlot::Lease& lease_;
    WifiSshSlot::Session& s_;
    QString settings_;
    QString error_;

private:
    bool reused_ = false; // a kept session that has not answered yet in this operation
};

// The kept session of the wireless LAN controller (WifiCisco) or Aruba.
WifiSshSlot& WifiSshSlotFor(int kind);
// Closes both kinds' sessions (the program's end).
void FreeWifiSshSessions();

// The operation fn(lease, exchange) on the kind's session, with an exchange
// of that kind made of the lease, the settings and args; the exchange's
// error when fn fails.
template <typename Exchange, typename Fn, typename... Args>
bool WithWifiSshExchange(int kind, const QString& settings, QString* error, Fn&& fn, Args&&... args)
{
    QString why;
    auto lease = WifiSshSlotFor(kind).acquire(&why);
    if (!lease) {
        *error = why;
        return false;
    }
    Exchange exchange(*lease, settings, std::forward<Args>(args)...);
    const bool ok = fn(*lease, exchange);
    if (!ok)
        *error = exchange.error();
    return ok;
}
