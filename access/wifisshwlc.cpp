/*
 * Creates, lists and deletes guest accounts by typing commands at a wireless controller's prompt
 * over SSH and reading the text that comes back. The create, list, delete and dialog calls go
 * through withSession, which hands them a WlcExchange; open must succeed on it before a command is
 * run. run sends one command and joins the pieces of the reply until GetShhConMode recognises a
 * prompt, and evaluate then either answers that prompt or sets the outcome. work_ is the state the
 * two share: it holds the running command until evaluate replaces it with a result. The parsing
 * functions at the end keep no state and turn the controller's fixed-column text into records.
 */
#include "access/wifisshwlc.h"

#include "access/wifi.h"
#include "access/wifissh.h"
#include "foundation/datetext.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The end of the underline row below the column headings, line break included, so that the text
// behind a match starts with the first account line.
const QString kSummaryDashes = QStringLiteral("   --------------------------------\r\n");
// The dots and the closing blank belong to the match, because ParseNetuserStartTime counts its
// fixed columns from the character right after them.
const QString kStartTime = QStringLiteral("Start Time....................................... ");
const QString kDeleteUsage = QStringLiteral("config netuser delete <username/wlan-id> <username>/<WLAN ID>");
const QString kDeleteCommand = QStringLiteral("config netuser delete <username/wlan-id>");
// Built from kDeleteCommand, which must stay defined above it: constants of one source file are
// initialised in the order of their definitions.
const QString kOldDeleteRefused = QStringLiteral("Incorrect input! Use '") + kDeleteCommand;

// Commands are positive and outcomes zero or negative, because both are stored in work_ and run
// waits for the value to change. A new command needs a positive number of its own.
enum Work { Idle = 0, Add = 1, Delete = 2, Summary = 4, Detail = 5 };
enum Outcome { Done = 0, Failed = -1, NameExists = -2, EntryRefused = -3, OldDeleteRefused = -21 };

QString setting(const char* key, const QString& settings)
{
    return GetRecordValue(QString::fromLatin1(key), settings);
}

bool endsWith(const QString& text, const QString& end)
{
    return text.endsWith(end, Qt::CaseInsensitive);
}

// Pads a single digit, "5" to "05", and leaves longer text whole, so a four-digit year passes
// through unchanged.
QString twoDigits(const QString& text)
{
    return text.size() >= 2 ? text : PadLeft(2, text, false, QLatin1Char('0'));
}

// One exchange with the controller over a leased session.
class WlcExchange : public WifiSshExchange {
public:
    WlcExchange(WifiSshSlot::Lease& lease, const QString& settings, bool quiet)
        : WifiSshExchange(lease, settings), quiet_(quiet)
    {
    }

    bool open() override;
    int run(int work, const QString& command);
    bool deleteUser(const QString& name);
    bool getUsers(bool details, QString* accounts);
    bool setUser(QString& account);

private:
    void status(const QString& text) const
    {
        if (!quiet_)
            WifiSshStatus(text);
    }
    bool send(const QString& line);
    // Ends a command because the connection failed, as opposed to a command the controller
    // answered with a refusal. getUsers reads broken_ to tell the two apart: it gives up on the
    // first and only skips an account on the second.
    int broken(const QString& why)
    {
        broken_ = true;
        fail(why);
        return Failed;
    }
    void evaluate(const QString& data);
    void login(int mode);

    bool quiet_;
    bool broken_ = false;
    // The running command while run is reading, then its outcome, which run picks up before it
    // sets Idle again.
    int work_ = Idle;
    // 0 while the user name is awaited, 1 once it is sent, 2 once the password is sent, and -1
    // outside a login.
    int loginStep_ = -1;
    // -1 while the login is going on, 0 when it succeeded, 1 when the user name was asked for
    // again, 2 when a password prompt came out of turn.
    int loginResult_ = -1;
    // The part of a reply received so far that does not yet end at a known prompt.
    QString pending_;
    // What the last Summary or Detail command produced. run clears it at its start, so a caller
    // must use it before running the next command.
    QString resultText_;
    QString failureOutput_;
    // Kept for evaluate, which needs the name once more when the controller answers a delete with
    // its usage text.
    QString userToDelete_;
    // True while the "username" form of the delete command is in use; evaluate then no longer
    // reports OldDeleteRefused, so deleteUser changes form at most once.
    bool newDeleteSyntax_ = false;
    // The accounts gathered over the pages of one summary. run does not clear it, so getUsers has
    // to do so before each listing.
    QString accumulator_;
};

bool WlcExchange::send(const QString& line)
{
    trace(QStringLiteral("SshConSend - Work: %1, Data: %2").arg(work_).arg(line));
    if (s_.shell.send(line))
        return true;
    trace(QStringLiteral("SshConSend - Exception"));
    return false;
}

bool WlcExchange::open()
{
    // A session that can be used again is already past the login, so the prompts below must not be
    // waited for.
    if (reuse())
        return true;
    const SshTarget t = target(true);
    trace(QStringLiteral("SShConOpen - Host: %1, Port: %2, UserID: %3, Password: ********").arg(t.host).arg(t.port).arg(t.user));
    // Both values are typed as lines at a prompt, so a line break inside one would end that line
    // early and leave the rest to be read as further input. The check comes before the connection
    // is made.
    if (!IsSafeCliLine(t.user) || !IsSafeCliLine(t.password))
        return fail(QStringLiteral("Användarnamnet eller lösenordet för Wi-Fi-kontrollern har tecken som inte kan skrivas på "
                                   "dess kommandorad (radbrytning eller annat styrtecken)."));
    QString why;
    if (!s_.shell.open(t, &why)) {
        trace(QStringLiteral("SShConOpen - exception: %1").arg(why));
        return fail(why);
    }
    trace(QStringLiteral("SShConOpen - waiting for login prompt"));
    loginStep_ = 0;
    loginResult_ = -1;
    const int waitMs = CurrentWifiSshLimits().replyMs;
    // Reads until login has set a result. A reply may arrive in pieces, "Pass" and then "word:",
    // so the prompt is looked for in everything collected, and the collected text is dropped once
    // a prompt was handled. The check for a lost connection is made only when no prompt was
    // recognised.
    while (loginResult_ == -1) {
        const SshReply r = s_.shell.readReply(waitMs);
        trace(QStringLiteral("AfterRecive - Mode: 0, Buf: %1, Err: %2").arg(r.data, r.error));
        pending_ += r.data;
        const int mode = GetShhConMode(pending_);
        if (r.bytes > 0 && mode != WlcNoPrompt) {
            pending_.clear();
            login(mode);
        } else if (const QString gone = lost(r, waitMs, QStringLiteral("vid inloggningen")); !gone.isEmpty()) {
            return fail(gone);
        }
    }
    trace(QStringLiteral("SShConOpen - waiting for login prompt, result: %1").arg(loginResult_ == 0 ? 1 : 0));
    if (loginResult_ != 0)
        return fail(loginResult_ == 1 ? QStringLiteral("Wi-Fi-kontrollern godtog inte användaren %1.").arg(t.user)
                                      : QStringLiteral("Wi-Fi-kontrollern godtog inte lösenordet för %1.").arg(t.user));
    // Set only after the command prompt was reached, so a shell that stopped halfway through the
    // login is not marked as ready for commands.
    s_.ready = true;
    return true;
}

// The login at the CLI's prompts. The password goes only to the "Password:"
// that follows the user name; any other "Password:" ends the login.
void WlcExchange::login(int mode)
{
    if (mode == WlcUserPrompt) {
        // Only the first user prompt gets the name. When the controller asks again, at whatever
        // later step, the login ends with result 1 instead of looping.
        if (loginStep_ == 0) {
            loginStep_ = 1;
            status(QStringLiteral("Loggar in..."));
            send(setting("UserID"));
        } else {
            loginResult_ = 1;
            status(QStringLiteral("användarid misslyckad"));
        }
    } else if (mode == WlcPasswordPrompt) {
        if (loginStep_ == 1) {
            loginStep_ = 2;
            status(QStringLiteral("Anger lösenord..."));
            send(setting("Password"));
        } else {
            loginResult_ = 2;
            status(QStringLiteral("lösenord misslyckad"));
        }
    } else if (mode == WlcCommandPrompt && loginStep_ == 2) {
        loginStep_ = -1;
        loginResult_ = 0;
        status(QStringLiteral("Inloggning OK"));
    }
}

// Takes one complete reply for the running command. It either changes work_ to an outcome, which
// ends the loop in run, or sends an answer and leaves work_ alone, so that run reads the next
// reply.
void WlcExchange::evaluate(const QString& data)
{
    const int mode = GetShhConMode(data);
    trace(QStringLiteral("GetShhConMode - Mode: %1, dat: %2").arg(mode).arg(data));
    switch (work_) {
    case Add:
        // An add must return to the command prompt. Anything else leaves the controller waiting
        // for some input, so the text is kept for the error message; the known refusals are looked
        // for only after this test.
        if (mode != WlcCommandPrompt) {
            work_ = Failed;
            failureOutput_ = data;
        } else if (data.contains(QLatin1String("Username already exists"))) {
            work_ = NameExists;
        } else if (data.contains(QLatin1String("Special keys:")) || data.contains(QLatin1String("Unable to set entry"))) {
            work_ = EntryRefused;
        } else {
            work_ = Done;
        }
        break;
    case Delete:
        // The usage text is answered with the "username" form of the command. work_ stays Delete,
        // so the reply to that second command decides the outcome.
        if (mode == WlcDeleteUsage) {
            send(QStringLiteral("config netuser delete username %1").arg(userToDelete_));
        } else if (mode == WlcCommandPrompt) {
            work_ = Done;
        } else if (!newDeleteSyntax_
            && (data.contains(kOldDeleteRefused)
                || (data.contains(QLatin1String("Incorrect input!")) && data.contains(kDeleteCommand)))) {
            trace(QStringLiteral("Delete user failed v1"));
            work_ = OldDeleteRefused;
        } else {
            work_ = Failed;
            failureOutput_ = data;
        }
        break;
    case Summary:
        // Each page is parsed before the next is requested, with "y" for the question about
        // further entries and a blank for the pager. work_ stays Summary until the command prompt
        // shows that the last page has come.
        if (mode == WlcNextEntries || mode == WlcMorePrompt) {
            accumulator_ = ParseNetuserSummary(data, accumulator_);
            send(mode == WlcNextEntries ? QStringLiteral("y") : QStringLiteral(" "));
        } else if (mode == WlcCommandPrompt) {
            accumulator_ = ParseNetuserSummary(data, accumulator_);
            resultText_ = accumulator_;
            work_ = Done;
        } else {
            work_ = Failed;
            failureOutput_ = data;
        }
        break;
    case Detail:
        if (mode == WlcCommandPrompt) {
            resultText_ = ParseNetuserStartTime(data);
            work_ = Done;
        } else {
            work_ = Failed;
            failureOutput_ = data;
        }
        break;
    default:
        break;
    }
    trace(QStringLiteral("AfterRecive End - ConMode: %1, ConDoWork: %2").arg(mode).arg(work_));
}

// Sends the command and reads replies until the command has its outcome. A
// reply that ends at no prompt at all is still coming: it is joined with
// what follows.
int WlcExchange::run(int work, const QString& command)
{
    work_ = work;
    resultText_.clear();
    failureOutput_.clear();
    pending_.clear();
    // When the line cannot be sent but the session can be opened again, the whole command starts
    // over on the new connection.
    if (!send(command)) {
        if (reopen())
            return run(work, command);
        return broken(QStringLiteral("Wi-Fi-kontrollern %1 tog inte emot kommandot.").arg(s_.shell.describe()));
    }
    const int waitMs = CurrentWifiSshLimits().replyMs;
    while (work_ == work) {
        const SshReply r = s_.shell.readReply(waitMs);
        trace(QStringLiteral("AfterRecive - Mode: %1, Buf: %2, Err: %3").arg(work_).arg(r.data, r.error));
        // The session was closed without a single character of an answer, as can happen to one
        // that was kept idle. Once part of a reply has arrived the command may have taken effect,
        // so it is not sent again.
        if (r.closed && r.bytes == 0 && pending_.isEmpty() && reopen())
            return run(work, command);
        if (r.bytes > 0)
            replied();
        pending_ += r.data;
        if (r.bytes > 0 && GetShhConMode(pending_) != WlcNoPrompt) {
            // pending_ is emptied before the reply is evaluated, so the next page starts afresh.
            // Otherwise the question from an earlier page would be found again, since
            // GetShhConMode searches for it anywhere in the text.
            const QString data = pending_;
            pending_.clear();
            evaluate(data);
        } else if (const QString gone = lost(r, waitMs); !gone.isEmpty()) {
            return broken(gone);
        }
    }
    // The outcome is taken out before work_ returns to Idle, which has the same value as Done.
    const int outcome = work_;
    work_ = Idle;
    if (outcome == Failed) {
        // Whatever it waits for now, the next command would be its answer.
        fail(QStringLiteral("Wi-Fi-kontrollern svarade:\r\n") + failureOutput_.trimmed());
    }
    return outcome;
}

bool WlcExchange::deleteUser(const QString& name)
{
    trace(QStringLiteral("SshConDeleteUser - uid: %1").arg(name));
    // The name becomes one word of the command line, so a name with other characters is refused
    // here before anything is sent.
    if (!IsSafeCliToken(name)) {
        error_ = QStringLiteral("Kontot \"%1\" kan inte tas bort: namnet har tecken som inte kan skickas till kontrollern.").arg(name);
        return false;
    }
    userToDelete_ = name;
    newDeleteSyntax_ = CurrentWifiSwitches().deleteUserVersion2;
    int outcome = run(Delete,
        newDeleteSyntax_ ? QStringLiteral("config netuser delete username %1").arg(name)
                         : QStringLiteral("config netuser delete %1").arg(name));
    trace(QStringLiteral("SshConDeleteUser - aft: %1").arg(outcome));
    // The refusal of the shorter command form is answered with one more attempt in the "username"
    // form. The flag has to be set before that run, because evaluate reads it.
    if (outcome == OldDeleteRefused) {
        trace(QStringLiteral("SshConDeleteUser - Version2"));
        newDeleteSyntax_ = true;
        outcome = run(Delete, QStringLiteral("config netuser delete username %1").arg(name));
    }
    newDeleteSyntax_ = false;
    return outcome == Done;
}

bool WlcExchange::getUsers(bool details, QString* accounts)
{
    accumulator_.clear();
    // Emptied first, so that a listing that fails leaves no accounts from an earlier call with the
    // caller.
    accounts->clear();
    trace(QStringLiteral("SshConGetUsers - details: %1").arg(details ? 1 : 0));
    const int outcome = run(Summary, QStringLiteral("show netuser summary"));
    trace(QStringLiteral("SshConGetUsers Work: %1, res: %2").arg(outcome).arg(resultText_));
    if (outcome != Done)
        return false;
    QString list = resultText_;
    // One detail command is run for each account, and only when details are wanted. An account
    // whose name cannot be typed or whose detail command is refused keeps its summary fields,
    // without Created and ValidTo; a broken connection ends the whole listing.
    for (int i = 0; details && i < TabFieldCount(list); ++i) {
        const QString name = RecordKeyAt(i, list);
        if (!IsSafeCliToken(name) || run(Detail, QStringLiteral("show netuser detail ") + name) != Done) {
            if (broken_)
                return false;
            continue;
        }
        // An account's fields are stored inside the list with ";" in place of TAB. They must be
        // turned back into TABs before fields are set and into ";" again before the entry is
        // stored.
        QString entry = SemicolonsToTabs(RecordValueAt(i, list));
        entry = SetRecordValue(QStringLiteral("Created"), resultText_, entry);
        entry = SetRecordValue(QStringLiteral("ValidTo"),
            NetuserValidTo(resultText_, GetRecordValue(QStringLiteral("LifetimeConv"), entry)), entry);
        list = SetRecordValue(name, TabsToSemicolons(entry), list);
    }
    *accounts = list;
    return true;
}

bool WlcExchange::setUser(QString& account)
{
    trace(QStringLiteral("SshConSetUser - Params: %1").arg(MaskedRecord(account)));
    const QString name = GetRecordValue(QStringLiteral("username"), account);
    const QString password = GetRecordValue(QStringLiteral("password"), account);
    // The password is registered as a secret before the command line that contains it is traced
    // further down.
    addSecret(password);
    // Without a Wlan setting the account is made for WLAN 0. A value that is not made of digits is
    // refused below, as it goes into the command as it stands.
    const QString wlan = GetRecordValueDef(QStringLiteral("Wlan"), settings_, QStringLiteral("0")).trimmed();
    if (!IsSafeCliToken(name) || !IsSafeCliToken(password) || !IsDigits(wlan)) {
        error_ = QStringLiteral("Kontot kan inte skapas: användarnamn, lösenord och WLAN får bara ha bokstäver a-z, "
                                "siffror och tecknen - _ . @.");
        return false;
    }
    // Read once, so that the lifetime sent to the controller and the ValidTo written into the
    // account count from the same moment.
    const QDateTime now = Clock::currentDateTime();
    const qint64 lifetime = GuestLifetimeSeconds(
        GetRecordValue(QStringLiteral("GiltTom"), account), setting("Lifetime"), now);
    account = SetRecordValue(QStringLiteral("ValidTo"), IsoDateShortTime(ToDateTimeValue(now.addSecs(lifetime))), account);
    const QString description = WlcDescription(GetRecordValue(QStringLiteral("Description"), account));
    const QString command = QStringLiteral("config netuser add %1 %2 wlan %3 userType %4 lifetime %5 description %6")
                                .arg(name, password, wlan, QStringLiteral("guest"))
                                .arg(lifetime)
                                .arg(description);
    trace(QStringLiteral("SshConSetUser - Send1: %1").arg(command));
    // At most one remedy follows the first attempt: a refused entry is sent again with a plain
    // description, and an existing name is deleted and then added again. If that delete fails, the
    // outcome stays NameExists and the message below tells that the account could not be replaced.
    int outcome = run(Add, command);
    if (outcome == EntryRefused) {
        const QString plain = command.left(command.indexOf(QLatin1String("description "))) + QStringLiteral("description vmVisitor");
        trace(QStringLiteral("SshConSetUser - Send2: %1").arg(plain));
        outcome = run(Add, plain);
    } else if (outcome == NameExists && deleteUser(name)) {
        trace(QStringLiteral("SshConSetUser - Send3: %1").arg(command));
        outcome = run(Add, command);
    }
    if (outcome == NameExists)
        error_ = QStringLiteral("Kontot %1 finns redan på Wi-Fi-kontrollern och kunde inte ersättas.").arg(name);
    else if (outcome == EntryRefused)
        error_ = QStringLiteral("Wi-Fi-kontrollern godtog inte kontot %1.").arg(name);
    resultText_.clear();
    return outcome == Done;
}

// Fixes the slot to WifiCisco, the one that FreeCiscoSession frees, and passes quiet on to the
// WlcExchange.
template <typename Fn> bool withSession(const QString& settings, bool quiet, QString* error, Fn&& fn)
{
    return WithWifiSshExchange<WlcExchange>(WifiCisco, settings, error, std::forward<Fn>(fn), quiet);
}

} // namespace

// Tells by its text what the controller is waiting for. The order of the tests matters, since one
// reply can fit several of them; WlcNoPrompt makes the callers go on reading.
int GetShhConMode(const QString& data)
{
    const QString t = data.trimmed();
    if (endsWith(t, QStringLiteral("User:")))
        return WlcUserPrompt;
    if (endsWith(t, QStringLiteral("Password:")))
        return WlcPasswordPrompt;
    // Must come before the test for ">": the usage text itself ends in ">" and would otherwise
    // pass for the command prompt.
    if (t.contains(kDeleteUsage))
        return WlcDeleteUsage;
    if (endsWith(t, QStringLiteral("--More-- or (q)uit")))
        return WlcMorePrompt;
    if (t.contains(QLatin1String("Would you like to display the next 15 entries? (y/n)")) || endsWith(t, QStringLiteral("(y/n)")))
        return WlcNextEntries;
    if (t.endsWith(QLatin1Char('>')))
        return WlcCommandPrompt;
    return WlcNoPrompt;
}

QString NetuserLifetimeConv(const QString& lifetime)
{
    if (!lifetime.contains(QLatin1String(" mins ")))
        return QString();
    // The days stay unpadded and are followed by the only blank in the result, which is where
    // NetuserValidTo splits it again.
    const QString days = TextBefore(QStringLiteral(" days "), lifetime).trimmed();
    const QString hours = TextBetween(QStringLiteral(" days "), QStringLiteral(" hrs "), lifetime).trimmed();
    const QString minutes = TextBetween(QStringLiteral(" hrs "), QStringLiteral(" mins "), lifetime).trimmed();
    const QString seconds = TextBetween(QStringLiteral(" mins "), QStringLiteral(" secs"), lifetime).trimmed();
    return days + QLatin1Char(' ') + twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':')
        + twoDigits(seconds);
}

QString ParseNetuserSummary(const QString& page, const QString& accounts)
{
    // A page without the underline row adds nothing, and the accounts gathered so far are returned
    // as they were.
    const qsizetype at = page.indexOf(kSummaryDashes);
    if (at < 0)
        return accounts;
    QString body = page.mid(at + kSummaryDashes.size());
    // Two blank lines close the table: the first line break ends the last account line and the
    // other two are the blank lines. When they are missing, the text is cut at its last line
    // break; the lower bound of 0 matters when there is none, because QString::left returns the
    // whole string for a negative length.
    const qsizetype end = body.indexOf(QLatin1String("\r\n\r\n\r\n"));
    // Without the blank lines the page's last line is the pager's question.
    body = end >= 0 ? body.left(end) : body.left(std::max<qsizetype>(0, body.lastIndexOf(QLatin1String("\r\n"))));
    QString out = accounts;
    for (const QString& line : body.split(QStringLiteral("\r\n"))) {
        // The columns have fixed places with one character between them: name 0-24, WLAN 26-32,
        // type 34-43, lifetime 45-76 and description from 78. On a shorter line mid gives empty
        // text for the missing columns. Names with "=" are skipped, as that sign parts name and
        // value in the record.
        const QString name = line.mid(0, 25).trimmed();
        if (name.isEmpty() || name.contains(QLatin1Char('=')))
            continue;
        const QString lifetime = line.mid(45, 32).trimmed();
        QString entry;
        entry = SetRecordValue(QStringLiteral("WLanID"), line.mid(26, 7).trimmed(), entry);
        entry = SetRecordValue(QStringLiteral("UserType"), line.mid(34, 10).trimmed(), entry);
        entry = SetRecordValue(QStringLiteral("Lifetime"), lifetime, entry);
        entry = SetRecordValue(QStringLiteral("LifetimeConv"), NetuserLifetimeConv(lifetime), entry);
        entry = SetRecordValue(QStringLiteral("Description"), line.mid(78, 100).trimmed(), entry);
        out = SetRecordValue(name, TabsToSemicolons(entry), out);
    }
    return out;
}

QString MonthNumber(const QString& month)
{
    static const QStringList months { QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
        QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec") };
    // An unknown month gives index -1 and thus "01"; "Sep" is at index 8 and gives "09". The
    // comparison is case-sensitive.
    const qsizetype i = months.indexOf(month.trimmed());
    return ZeroPad(2, int(i < 0 ? 1 : i + 1), false);
}

QString ParseNetuserStartTime(const QString& output)
{
    const qsizetype at = output.indexOf(kStartTime);
    if (at < 0)
        return QString();
    QString text = output.mid(at + kStartTime.size());
    text = text.left(text.indexOf(QLatin1Char('\r')) < 0 ? text.size() : text.indexOf(QLatin1Char('\r')));
    // Fixed places in a text such as "Mon Jan  5 10:20:30 2015": month from 4, day from 8, time
    // from 11, year from 20. The day may be padded with a blank, so it is trimmed and then filled
    // with a zero, which gives "2015-01-05 10:20:30".
    const QString month = MonthNumber(text.mid(4, 4));
    const QString day = text.mid(8, 3).trimmed();
    const QString time = text.mid(11, 9).trimmed();
    const QString year = text.mid(20, 4).trimmed();
    return QStringLiteral("%1-%2-%3 %4").arg(twoDigits(year), month, twoDigits(day), time);
}

QString NetuserValidTo(const QString& created, const QString& lifetimeConv)
{
    const TDateTime start = ParseIsoDateTime(created);
    if (start <= kNoDate || lifetimeConv.isEmpty())
        return QString();
    QDateTime end = FromDateTimeValue(start);
    // For example, "2015-01-05 10:20:30" with "1 02:03:04" first moves one day to 6 January and
    // then adds 2 hours, 3 minutes and 4 seconds, giving "2015-01-06 12:23:34". A part that is not
    // a number is left out of the sum.
    const QString days = TextBefore(QStringLiteral(" "), lifetimeConv);
    const QStringList clock = TextAfter(QStringLiteral(" "), lifetimeConv).split(QLatin1Char(':'));
    if (IsDigits(days))
        end = end.addDays(days.toLongLong());
    const qint64 unit[] = { 3600, 60, 1 };
    for (int i = 0; i < 3 && i < clock.size(); ++i)
        if (IsDigits(clock[i]))
            end = end.addSecs(clock[i].toLongLong() * unit[i]);
    return IsoDateTime(ToDateTimeValue(end));
}

QString WlcDescription(const QString& description)
{
    if (description.isEmpty())
        return QStringLiteral("vmVisitor");
    // The two strings are read by position, so a letter added to one needs its replacement at the
    // same index in the other.
    static const QString from = QStringLiteral("åäöéèüÅÄÖÉÈÜ");
    static const QString to = QStringLiteral("aaoeeuAAOEEU");
    QString out;
    for (const QChar c : description) {
        const qsizetype i = from.indexOf(c);
        const QChar plain = i >= 0 ? to.at(i) : c;
        out += IsSafeCliToken(QString(plain)) ? plain : QLatin1Char('_');
    }
    // Text longer than 32 characters keeps its first 31 and ends in a full stop, so 40 characters
    // become exactly 32. "Café 3" is short enough and becomes "Cafe_3".
    if (out.size() > 32)
        out = out.left(31) + QLatin1Char('.');
    return out;
}

bool CiscoWlcSetUser(const QString& settings, QString& account, bool quiet, QString* error)
{
    WifiSshTrace(QStringLiteral("CiscoSetUser - Params: %1").arg(MaskedRecord(account)), {});
    const QString logout = setting("LogoutTime", settings).trimmed();
    const bool ok = withSession(settings, quiet, error, [&](WifiSshSlot::Lease& lease, WlcExchange& ex) {
        // LogoutTime is in minutes and keep takes milliseconds, so 5 becomes 300000. With an
        // empty, zero or non-numeric setting keep is not called.
        if (IsDigits(logout) && logout.toInt() > 0)
            lease.keep(logout.toInt() * 60000);
        if (!quiet)
            WifiSshStatus(QStringLiteral("Ansluter till %1, vänta...").arg(setting("Host", settings)));
        const bool opened = ex.open();
        // Closed before the result is looked at, so the status text does not stay up after a
        // failed open.
        WifiSshCloseStatus();
        if (!opened)
            return false;
        WifiSshTrace(QStringLiteral("CiscoSetUser - After Open"), {});
        const bool set = ex.setUser(account);
        WifiSshTrace(QStringLiteral("CiscoSetUser - After Set"), {});
        return set;
    });
    WifiSshTrace(QStringLiteral("CiscoSetUser - Res: %1").arg(ok ? 1 : 0), {});
    return ok;
}

bool CiscoWlcGetUsers(const QString& settings, bool details, QString* accounts, QString* error)
{
    return withSession(settings, true, error, [&](WifiSshSlot::Lease&, WlcExchange& ex) {
        // The listing is run only after a successful open; when open fails, accounts is left
        // untouched.
        return ex.open() && ex.getUsers(details, accounts);
    });
}

bool CiscoWlcDeleteUser(const QString& settings, const QString& name, QString* error)
{
    return withSession(settings, true, error, [&](WifiSshSlot::Lease&, WlcExchange& ex) {
        return ex.open() && ex.deleteUser(name);
    });
}

bool ShowCiscoWlcUsers(const QString& settings, QString* error)
{
    WifiSshTrace(QStringLiteral("CiscoUsers"), {});
    const WifiSshUiHooks hooks = CurrentWifiSshUiHooks();
    if (!hooks.showUsers) {
        *error = QStringLiteral("Kontolistan finns inte i denna version");
        return false;
    }
    // The dialog belongs to the user interface, so a call from another thread, or without an
    // application object, is turned down before any connection is made.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        *error = QStringLiteral("Kontolistan visas bara från huvudfönstret.");
        return false;
    }
    return withSession(settings, false, error, [&](WifiSshSlot::Lease& lease, WlcExchange& ex) {
        lease.keep(60000);
        WifiSshStatus(QStringLiteral("Ansluter till %1...").arg(setting("Host", settings)));
        const bool opened = ex.open();
        WifiSshCloseStatus();
        if (!opened)
            return false;
        WifiSshTrace(QStringLiteral("CiscoUsers Open"), {});
        WifiSshStatus(QStringLiteral("Hämtar användarkonton..."));
        QString accounts;
        const bool listed = ex.getUsers(true, &accounts);
        WifiSshCloseStatus();
        if (!listed)
            return false;
        // The dialog runs inside the lease, and its delete callback refers to ex, so the callback
        // must not be used after showUsers has returned. Each delete calls open first, which logs
        // in again when the session can no longer be reused.
        hooks.showUsers(WifiCisco, accounts, [&](const QString& name) { return ex.open() && ex.deleteUser(name); });
        return true;
    });
}

void FreeCiscoSession()
{
    WifiSshSlotFor(WifiCisco).free();
}
