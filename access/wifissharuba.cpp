/*
 * Creates, deletes and lists guest accounts on an Aruba controller by typing commands into its SSH
 * shell and reading the replies as text. Each operation goes through withSession(), which leases
 * the controller's one shared session and builds an ArubaExchange on it. The exchange must be
 * opened, which ends at a command prompt, before run() sends a command, gathers its reply and
 * turns it into an outcome. Where a reply ends is decided by ClassifyPrompt(), used for the login
 * and the commands alike. The account list comes back as a fixed-width table that is parsed into
 * nested records for the user interface.
 */
#include "access/wifissharuba.h"

#include "access/wifissh.h"
#include "foundation/datetext.h"
#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/text.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// These share the variable work_ with the outcomes below: a running command is a positive number
// and an outcome is zero or negative, so storing an outcome is what ends the loop in run().
enum Work { Idle = 0, Add = 1, Delete = 2, List = 4 };
// NameExists and EntryRefused come only from an add. Of these values only Failed makes run() fill
// in the exchange's error text.
enum Outcome { Done = 0, Failed = -1, NameExists = -2, EntryRefused = -3 };

QString setting(const char* key, const QString& settings)
{
    return GetRecordValue(QString::fromLatin1(key), settings);
}

// Callers pass lambdas that capture their locals by reference, so the box has to be finished when
// this returns.
void showOnGui(const std::function<void()>& box)
{
    RunOnGuiThread(box);
}

// One exchange with the controller over a leased session.
class ArubaExchange : public WifiSshExchange {
public:
    // The switches are read once here, so one exchange follows the same rules from login to last
    // command even if they change meanwhile.
    ArubaExchange(WifiSshSlot::Lease& lease, const QString& settings)
        : WifiSshExchange(lease, settings), switches_(CurrentWifiSwitches())
    {
    }

    bool open() override;
    int run(int work, const QString& command);
    QString result() const { return result_; }

private:
    // The trace comes before the send, so a line the session refuses is still in the log. Masking
    // depends on the secrets list; add a new secret there before sending a line that contains it.
    bool send(const QString& line)
    {
        trace(QStringLiteral("SShSend: \r\n%1").arg(line));
        return s_.shell.send(line);
    }
    bool openShell();
    bool raise();
    void evaluate(const QString& text, int mode);
    void refused(const char* what, const QString& text, bool show);

    WifiSwitches switches_;
    // Holds the Work in progress, and then the Outcome that evaluate() or run() puts in its place.
    int work_ = Idle;
    // Filled by a finished List alone and cleared at the start of each run(), so it has to be
    // fetched before the next command.
    QString result_;
};

bool ArubaExchange::openShell()
{
    // The same password is typed again at the "enable" prompt, where a line break would end the
    // line early and turn the rest into a separate command. It is therefore refused before any
    // connection is made.
    if (!IsSafeCliLine(setting("Password")))
        return fail(QStringLiteral("Lösenordet för Wi-Fi-kontrollern har tecken som inte kan skrivas på dess kommandorad "
                                   "(radbrytning eller annat styrtecken)."));
    trace(QStringLiteral("SShOpen - Try to open"));
    QString why;
    if (!s_.shell.open(target(false), &why)) {
        trace(QStringLiteral("SShOpen - Try to open ERR: %1").arg(why));
        return fail(why);
    }
    return true;
}

// Up to the privileged prompt: "enable" at the first command prompt, the
// password only at the "Password:" that answers it.
bool ArubaExchange::raise()
{
    const int waitMs = CurrentWifiSshLimits().replyMs;
    const QString where = s_.shell.describe();
    // Each step names the answer being waited for. It moves forward only, so an unexpected prompt
    // ends in an error instead of the password being sent a second time.
    enum { WaitPrompt, WaitPasswordPrompt, WaitRaised } step = WaitPrompt;
    // A reply ends at a short quiet, so a prompt may arrive in pieces. The pieces are joined here
    // until a prompt is recognised, then cleared so the next step judges only the new answer.
    QString pending;
    for (;;) {
        const SshReply r = s_.shell.readReply(waitMs);
        trace(QStringLiteral("HandleAfterReciveTimer - Bufsize: %1, FSSHDoWork: 0").arg(r.bytes));
        trace(QStringLiteral("HandleAfterReciveTimer s: %1").arg(r.data));
        pending += r.data;
        const int mode = ClassifyPrompt(pending);
        // Text without a prompt yet is no error: lost() is empty for it and the loop reads on. It
        // gives a text when the reply did not come, and that ends the login.
        if (r.bytes == 0 || mode == ArubaNoPrompt) {
            if (const QString gone = lost(r, waitMs, QStringLiteral("när anslutningen öppnades")); !gone.isEmpty())
                return fail(gone);
            continue;
        }
        const QString text = pending.trimmed();
        pending.clear();
        // With this switch the first command prompt is enough, whether it ends in ">" or "#", and
        // "enable" is not sent.
        if (switches_.arubaEnabledNoNeed) {
            if (mode == ArubaCommandPrompt)
                return true;
            return fail(QStringLiteral("Wi-Fi-kontrollern %1 frågade efter inloggning i stället för att visa sin kommandorad.").arg(where));
        }
        switch (step) {
        case WaitPrompt:
            if (mode != ArubaCommandPrompt)
                return fail(QStringLiteral("Wi-Fi-kontrollern %1 visade ingen kommandorad efter inloggningen.").arg(where));
            trace(QStringLiteral("HandleAfterReciveTimer - Aruba not done"));
            if (!send(QStringLiteral("enable")))
                return fail(QStringLiteral("Wi-Fi-kontrollern %1 tog inte emot kommandot.").arg(where));
            step = WaitPasswordPrompt;
            break;
        case WaitPasswordPrompt:
            // ClassifyPrompt() gives the same answer for ">" and "#", so the last character has to
            // be checked: "(host) #" is raised, while "(host) >" is not.
            if (mode == ArubaCommandPrompt && text.endsWith(QLatin1Char('#')))
                return true; // raised without a password
            if (!text.contains(QLatin1String("Password:"), Qt::CaseInsensitive))
                return fail(QStringLiteral("Wi-Fi-kontrollern %1 frågade inte efter lösenordet för enable.").arg(where));
            trace(QStringLiteral("HandleAfterReciveTimer - Aruba password"));
            // The password goes straight to the shell with a fixed row of asterisks in the trace,
            // so hiding it does not depend on the secrets list.
            trace(QStringLiteral("SShSend: \r\n********"));
            if (!s_.shell.send(setting("Password")))
                return fail(QStringLiteral("Wi-Fi-kontrollern %1 tog inte emot lösenordet.").arg(where));
            step = WaitRaised;
            break;
        case WaitRaised:
            if (mode == ArubaCommandPrompt && text.endsWith(QLatin1Char('#')))
                return true;
            return fail(QStringLiteral("Wi-Fi-kontrollern %1 godtog inte lösenordet för enable.").arg(where));
        }
    }
}

bool ArubaExchange::open()
{
    trace(QStringLiteral("SShOpen"));
    // A session that is ready has already been raised, so both login steps are skipped.
    if (reuse())
        return true;
    trace(QStringLiteral("SShOpen Not Open"));
    if (!openShell() || !raise())
        return false;
    // Set only after both steps succeeded; a session that stopped halfway must not pass for a
    // raised one in the next operation.
    s_.ready = true;
    return true;
}

void ArubaExchange::evaluate(const QString& text, int mode)
{
    // Each handled case replaces work_ with an outcome; a new kind of work needs its own case
    // here, or run() would go on reading after the prompt. run() passes on neither unfinished text
    // nor a page prompt, so a mode other than the command prompt means the controller asked for a
    // user or password.
    switch (work_) {
    case Add:
        if (mode != ArubaCommandPrompt) {
            refused("add user", text, true);
        } else if (text.contains(QLatin1String("Username already exists"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("User with same User name or Remote IP already present"), Qt::CaseInsensitive)) {
            work_ = NameExists;
        } else if (text.contains(QLatin1String("Special keys:"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("Unable to set entry"), Qt::CaseInsensitive)) {
            work_ = EntryRefused;
        } else {
            // Success has no text of its own to look for: a command prompt without one of the
            // known refusals counts as added.
            work_ = Done;
        }
        break;
    case Delete:
        if (mode != ArubaCommandPrompt) {
            refused("delete user", text, true);
        } else {
            work_ = Done;
        }
        break;
    case List:
        if (mode != ArubaCommandPrompt) {
            refused("list users", text, false);
        } else {
            work_ = Done;
            result_ = ParseArubaUserList(text);
        }
        break;
    default:
        break;
    }
}

// A reply that does not end at the command prompt; add and delete show it.
void ArubaExchange::refused(const char* what, const QString& text, bool show)
{
    // The error text is not set here. run() adds the controller's reply to it once its loop has
    // ended.
    work_ = Failed;
    trace(QStringLiteral("error - %1 response: %2").arg(QLatin1String(what), text));
    if (show) {
        const QString shown = QStringLiteral("err: ") + text;
        showOnGui([&] { ShowText(shown); });
    }
}

// Sends the command and gathers its reply: pages are joined without the
// erase sequences (a space asks for the next one), and a reply that ends at
// no prompt at all is still coming.
int ArubaExchange::run(int work, const QString& command)
{
    // Set again on each call, since the loop below runs for as long as work_ still equals work.
    work_ = work;
    result_.clear();
    const QString where = s_.shell.describe();
    if (!send(command)) {
        // A kept session may have been closed by the controller while idle, which can first show
        // when a command is sent. After a successful reopen the command starts over from the
        // beginning.
        if (reopen())
            return run(work, command);
        fail(QStringLiteral("Wi-Fi-kontrollern %1 tog inte emot kommandot.").arg(where));
        return Failed;
    }
    const int waitMs = CurrentWifiSshLimits().replyMs;
    QString text;
    while (work_ == work) {
        const SshReply r = s_.shell.readReply(waitMs);
        trace(QStringLiteral("HandleAfterReciveTimer - Bufsize: %1, FSSHDoWork: %2").arg(r.bytes).arg(work_));
        trace(QStringLiteral("HandleAfterReciveTimer s: %1").arg(r.data));
        // Repeated only while nothing of the reply has arrived. After a partial reply the
        // controller may already have carried out the command, so sending it again could do it
        // twice.
        if (r.closed && r.bytes == 0 && text.isEmpty() && reopen())
            return run(work, command);
        if (r.bytes > 0) {
            // The session has now answered in this operation, so a later loss is no longer taken
            // for a kept session that died while idle.
            replied();
            text += r.data;
            // Removed from the joined text rather than from the new piece, so a sequence split
            // over two reads is still found. It must be gone before the prompt is classified and
            // the table is cut into columns.
            text.remove(kArubaPageErase);
            const int mode = ClassifyPrompt(text);
            if (mode == ArubaMore) {
                send(QStringLiteral(" "));
                continue;
            }
            if (mode != ArubaNoPrompt) {
                evaluate(text, mode);
                continue;
            }
        }
        // Reached with no data or with text that ends at no prompt. The time limit applies to each
        // read, not to the whole command, so a long list may take longer than waitMs in total.
        if (const QString gone = lost(r, waitMs); !gone.isEmpty()) {
            fail(gone);
            work_ = Failed;
        }
    }
    // The outcome is saved before work_ is reset. An error that is still empty after Failed means
    // the controller did answer, but at the wrong prompt; a lost reply has set its own text
    // already.
    const int outcome = work_;
    work_ = Idle;
    // It waits for something else now; its next answer would be to that.
    if (outcome == Failed && error_.isEmpty())
        fail(QStringLiteral("Wi-Fi-kontrollern svarade:\r\n") + text.trimmed());
    return outcome;
}

template <typename Fn> bool withSession(const QString& settings, QString* error, Fn&& fn)
{
    return WithWifiSshExchange<ArubaExchange>(WifiAruba, settings, error, [&](WifiSshSlot::Lease& lease, ArubaExchange& ex) {
        // Asked for before the operation runs; a discard() during it still closes the session at
        // the end.
        lease.keep(0);
        return fn(lease, ex);
    });
}

// Serves both a plain delete and the replacing of an existing account. In the second case the
// exchange is open already and open() returns at once. An unsuitable name gives false without an
// error text.
bool deleteOn(ArubaExchange& ex, const QString& name)
{
    if (!IsSafeCliToken(name))
        return false;
    return ex.open() && ex.run(Delete, QStringLiteral("local-userdb del username %1").arg(name)) == Done;
}

} // namespace

// Judges only the end of the text, after trimming, because prompts are followed by blanks: "(host)
// > " becomes "(host) >" and is a command prompt. Output that merely pauses after a ">" or "#"
// looks the same, so these two characters decide when a reply is complete.
int ClassifyPrompt(const QString& reply)
{
    const QString t = reply.trimmed();
    const auto ends = [&](const QString& end) { return t.endsWith(end, Qt::CaseInsensitive); };
    if (ends(QStringLiteral("User:")))
        return ArubaUserPrompt;
    if (ends(QStringLiteral("Password:")))
        return ArubaPasswordPrompt;
    if (ends(QStringLiteral(">")) || ends(QStringLiteral("#")))
        return ArubaCommandPrompt;
    if (ends(kArubaMorePrompt))
        return ArubaMore;
    return ArubaNoPrompt;
}

// Month first, 24-hour clock and no seconds: 23:59:59 on 31 December 2025 becomes "12/31/2025
// 23:59".
QString ArubaExpiryText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("MM/dd/yyyy HH:mm"));
}

// Takes the month-first text apart at its separators and puts the year first, so "12/31/2025
// 23:59" becomes "2025-12-31 23:59". Each part except the year is padded and cut to two
// characters, which also drops anything after the minutes. The parts are not checked to be
// numbers.
QString ArubaExpiryToIso(const QString& expiry)
{
    const auto two = [](const QString& part) { return PadLeft(2, part.trimmed(), false, QLatin1Char('0')).left(2); };
    const QString month = TextBefore(QStringLiteral("/"), expiry);
    const QString afterMonth = TextAfter(QStringLiteral("/"), expiry);
    const QString day = TextBefore(QStringLiteral("/"), afterMonth);
    const QString afterDay = TextAfter(QStringLiteral("/"), afterMonth);
    const QString year = TextBefore(QStringLiteral(" "), afterDay);
    const QString clock = TextAfter(QStringLiteral(" "), afterDay);
    const QString hour = TextBefore(QStringLiteral(":"), clock);
    const QString minute = TextAfter(QStringLiteral(":"), clock);
    return QStringLiteral("%1-%2-%3 %4:%5").arg(year.trimmed(), two(month), two(day), two(hour), two(minute));
}

// Returns a record with one entry per account, its name as the key and its fields as a nested
// record. A reply without the summary heading or a complete header line gives an empty string, the
// same as a list without accounts.
QString ParseArubaUserList(const QString& reply)
{
    const QString marker = QStringLiteral("User Summary\r\n------------\r\n");
    const qsizetype at = reply.indexOf(marker);
    if (at < 0)
        return QString();
    QString rest = reply.mid(at + marker.size());
    const qsizetype headerEnd = rest.indexOf(QLatin1String("\r\n"));
    if (headerEnd < 0)
        return QString();
    const QString header = rest.left(headerEnd);
    rest = rest.mid(headerEnd + 2);
    // Skips the row of dashes under the header. If no line follows it there are no accounts.
    const qsizetype dashesEnd = rest.indexOf(QLatin1String("\r\n"));
    rest = dashesEnd < 0 ? QString() : rest.mid(dashesEnd + 2);
    // The count is preceded by "\r\n\n", not two full line ends. In the other branch lastIndexOf()
    // is -1 when there is no line break, and left(-1) would return the whole text, prompt
    // included; raising it to 0 gives an empty list instead.
    const qsizetype end = rest.indexOf(QLatin1String("\r\n\nUser Entries:"));
    // Without the closing count the last line is the prompt.
    rest = end >= 0 ? rest.left(end) : rest.left(std::max<qsizetype>(0, rest.lastIndexOf(QLatin1String("\r\n"))));
    // Cuts a field by the positions of two headings in the header line. With "Name" at 0 and
    // "Password" at 7, the name is the first seven characters of the row, trimmed. A missing first
    // heading gives an empty field, a missing second one the rest of the line. The two headings
    // must be neighbours in the table, or the field takes in the columns between them.
    const auto column = [&](const QString& line, const char* from, const char* to) {
        const qsizetype start = header.indexOf(QLatin1String(from));
        const qsizetype next = header.indexOf(QLatin1String(to));
        if (start < 0)
            return QString();
        return line.mid(start, next > start ? next - start : -1).trimmed();
    };
    QString out;
    for (const QString& line : rest.split(QStringLiteral("\r\n"))) {
        const QString name = column(line, "Name", "Password");
        // The name becomes a key in the result, so blank rows and names with "=" are left out.
        if (name.isEmpty() || name.contains(QLatin1Char('=')))
            continue;
        const QString expiry = column(line, "Expiry", "Status");
        // An account without an expiry keeps this empty; converting an empty text would still
        // produce the dashes and colon of a date.
        const QString iso = expiry.isEmpty() ? QString() : ArubaExpiryToIso(expiry);
        QString fields;
        fields = SetRecordValue(QStringLiteral("UserType"), column(line, "Role", "E-Mail"), fields);
        fields = SetRecordValue(QStringLiteral("Lifetime"), expiry, fields);
        fields = SetRecordValue(QStringLiteral("LifetimeConv"), iso, fields);
        fields = SetRecordValue(QStringLiteral("ValidTo"), iso, fields);
        fields = SetRecordValue(QStringLiteral("Status"), column(line, "Status", "Sponsor-Name"), fields);
        // The fields are a record themselves and become a single value of the outer record, hence
        // the change of separator.
        out = SetRecordValue(name, TabsToSemicolons(fields), out);
    }
    return out;
}

// Adds a guest account and writes its end time to ValidTo in the caller's account. That happens
// before the command is sent, so ValidTo is changed even when the controller then refuses the
// account.
bool SshSetUser(const QString& settings, QString& account, QString* error)
{
    WifiSshTrace(QStringLiteral("SshSetUser - params - %1").arg(MaskedRecord(account)), {});
    const QString name = GetRecordValue(QStringLiteral("username"), account);
    const QString password = GetRecordValue(QStringLiteral("password"), account);
    // Both words are placed unquoted in the command line, so they are checked before a session is
    // even leased.
    if (!IsSafeCliToken(name) || !IsSafeCliToken(password)) {
        *error = QStringLiteral("Kontot kan inte skapas: användarnamn och lösenord får bara ha bokstäver a-z, siffror "
                                "och tecknen - _ . @.");
        return false;
    }
    const bool freeAfter = CurrentWifiSwitches().arubaFreeAfterSetUser;
    return withSession(settings, error, [&](WifiSshSlot::Lease& lease, ArubaExchange& ex) {
        // Must come before the command is built and sent, because run() traces the whole line with
        // the password in it.
        ex.addSecret(password);
        if (freeAfter)
            lease.discard();
        if (!ex.open()) {
            WifiSshTrace(QStringLiteral("SshSetUser - LastError: Open failed"), {});
            const QString text = Translate(QStringLiteral("Failed to open ssh connection to host."),
                                     QStringLiteral("Misslyckades att öppna anslutning till host."))
                + QStringLiteral("\r\n\r\n") + ex.error();
            showOnGui([&] { InfoBox(text); });
            return false;
        }
        // One reading of the clock serves both the lifetime and the time it is added to; with two,
        // an account meant to end at 23:59:59 could slip into the next day.
        const QDateTime now = Clock::currentDateTime();
        const QDateTime expiry = now.addSecs(GuestLifetimeSeconds(
            GetRecordValue(QStringLiteral("GiltTom"), account), setting("Lifetime", settings), now));
        account = SetRecordValue(QStringLiteral("ValidTo"), IsoDateShortTime(ToDateTimeValue(expiry)), account);
        const QString command = QStringLiteral("local-userdb add username %1 password %2 role %3 expiry time %4")
                                    .arg(name, password, QStringLiteral("guest"), ArubaExpiryText(expiry));
        int outcome = ex.run(Add, command);
        // An existing account is replaced by deleting it and sending the same command once more.
        // If the delete fails or the name is still taken afterwards, the outcome is not Done and
        // the call fails.
        if (outcome == NameExists && deleteOn(ex, name))
            outcome = ex.run(Add, command);
        if (outcome != Done) {
            const QString text = Translate(QStringLiteral("Failed to add account."), QStringLiteral("Misslyckades att skapa konto."));
            showOnGui([&] { InfoBox(text); });
        }
        return outcome == Done;
    });
}

bool SshDeleteUser(const QString& settings, const QString& name, QString* error)
{
    if (!IsSafeCliToken(name)) {
        *error = QStringLiteral("Kontot \"%1\" kan inte tas bort: namnet har tecken som inte kan skickas till kontrollern.").arg(name);
        return false;
    }
    return withSession(settings, error, [&](WifiSshSlot::Lease&, ArubaExchange& ex) { return deleteOn(ex, name); });
}

bool SshGetUsers(const QString& settings, QString* accounts, QString* error)
{
    WifiSshTrace(QStringLiteral("SshGetUsers"), {});
    // Cleared first, so a failed call does not leave an earlier list with the caller.
    accounts->clear();
    return withSession(settings, error, [&](WifiSshSlot::Lease&, ArubaExchange& ex) {
        if (!ex.open() || ex.run(List, QStringLiteral("show local-userdb")) != Done)
            return false;
        *accounts = ex.result();
        return true;
    });
}

bool ShowSshUsers(const QString& settings, QString* error)
{
    const WifiSshUiHooks hooks = CurrentWifiSshUiHooks();
    if (!hooks.showUsers) {
        *error = QStringLiteral("Kontolistan finns inte i denna version");
        return false;
    }
    const QCoreApplication* app = QCoreApplication::instance();
    // The list is a window and has to be opened on the application's own thread; a call from
    // another thread is refused before the controller is contacted.
    if (!app || QThread::currentThread() != app->thread()) {
        *error = QStringLiteral("Kontolistan visas bara från huvudfönstret.");
        return false;
    }
    WifiSshStatus(QStringLiteral("Hämtar användarkonton..."));
    QString accounts;
    // The lease ends when this returns. That matters for the list below, whose deletes lease the
    // session again on this same thread and would be refused while it was still held.
    const bool listed = SshGetUsers(settings, &accounts, error);
    // Closed before the result is looked at, so the status window also goes away after a failure.
    WifiSshCloseStatus();
    if (!listed)
        return false;
    // With no accounts no window opens, and the call still succeeds. The delete function refers to
    // settings by reference, so the list may use it only until showUsers returns; it passes on
    // success or failure but not the error text.
    if (!accounts.isEmpty())
        hooks.showUsers(WifiAruba, accounts, [&](const QString& name) {
            QString why;
            return SshDeleteUser(settings, name, &why);
        });
    return true;
}

void SshFree()
{
    WifiSshSlotFor(WifiAruba).free();
}

bool ArubaController::createUser(const QString& settings, QString& account, bool, QString* error)
{
    return SshSetUser(settings, account, error);
}

bool ArubaController::deleteUser(const QString& settings, const QString& account, bool, QString* error)
{
    // Only the username field of the account is used. When it is empty the delete is refused,
    // since a valid name has at least one character.
    return SshDeleteUser(settings, GetRecordValue(QStringLiteral("username"), account), error);
}

bool ArubaController::showUsers(const QString& settings, QString* error)
{
    return ShowSshUsers(settings, error);
}
