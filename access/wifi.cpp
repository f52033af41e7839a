/*
 * Holds the process-wide guest Wi-Fi state and carries a visit from account record to controller
 * to delivered credentials. WifiCreateForVisit builds the account, CreateWifiUser passes it
 * through dispatch to the installed controller, and the alert then sends an SMS or prints a
 * voucher, either on the calling thread or from a counted worker. Two locks divide the work: the
 * state mutex covers short reads and writes of shared fields, and the operation lock covers a
 * whole controller call. Settings, controllers and print hooks must be in place before the first
 * request, and WaitForWifiWorkers lets background creations finish before the program ends.
 */
#include "access/wifi.h"

#include "access/wifisms.h"
#include "data/notes.h"
#include "data/upkeep.h"
#include "foundation/delayedrunner.h"
#include "foundation/inifile.h"
#include "foundation/logfile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QThread>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

const QString kSection = QStringLiteral("Inställningar");
const QString kKey = QStringLiteral("WiFi");
const QString kEscapedSemicolon = QStringLiteral("%3B");
const QString kNotInVersion = QStringLiteral("finns inte i denna version");

// Shared by the user-interface thread and the workers. Callers copy what they need out under the
// mutex and then work on the copy.
struct WifiState {
    std::mutex mutex; // guards the fields below, never held across a controller call
    QString settings;
    WifiSwitches switches;
    QString lastError;
    // Shared pointers, so a controller that is replaced during a call lives until that call has
    // returned.
    std::map<int, std::shared_ptr<WifiController>> controllers;
    WifiPrintHooks print;
    int lockTimeoutMs = WifiLockTimeoutMs;
    // Background creations begun and not yet finished; workersDone is signalled each time one
    // ends.
    int workers = 0;
    std::condition_variable workersDone;
};

WifiState& state()
{
    // Built on first use, which the language makes thread-safe, so no start-up order has to be
    // kept.
    static WifiState s;
    return s;
}

// One Wi-Fi operation at a time: the controller sessions, the swapped mail
// server and the print engine are process-wide.
std::timed_mutex& operationLock()
{
    // A timed mutex, so that a caller can give up waiting instead of hanging behind a slow
    // controller.
    static std::timed_mutex m;
    return m;
}

// Draws an index from 0 to size - 1 from the system's secure generator; chars must not be empty.
QChar randomOf(const QString& chars)
{
    return chars.at(int(QRandomGenerator::system()->bounded(quint32(chars.size()))));
}

QString randomText(const QString& chars, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += randomOf(chars);
    return out;
}

const QString kLower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString kDigits = QStringLiteral("0123456789");

const QStringList& passwordKeys()
{
    // MaskedRecord hides the values of these keys before a record is logged, so a new field that
    // carries a password has to be added here as well.
    static const QStringList keys { QStringLiteral("password"), QStringLiteral("WlanPassword"),
        QStringLiteral("WlanSSIDPassword"), QStringLiteral("SSIDPassword"), QStringLiteral("sms.smtp.password") };
    return keys;
}

// The values the stored record holds in the encrypted setting form (a plain
// value written by an older version reads as it stands).
const QStringList& storedSecretKeys()
{
    // Loading and saving both go through this list, so a key added here is encrypted and decrypted
    // as a pair.
    static const QStringList keys { QStringLiteral("Password"), QStringLiteral("sms.smtp.password"), QStringLiteral("SSIDPassword") };
    return keys;
}

// Runs fn while holding the operation lock, or returns false with a last error when the lock is
// not free in time. The state mutex is released before the wait, because fn and SetWifiLastError
// take it themselves. The operation lock is not recursive, so fn must not start another dispatcher
// call on the same thread.
template <typename Fn> bool underOperationLock(Fn&& fn)
{
    int timeout = 0;
    {
        std::lock_guard g(state().mutex);
        timeout = state().lockTimeoutMs;
    }
    std::unique_lock lock(operationLock(), std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(timeout))) {
        SetWifiLastError(QStringLiteral("En annan Wi-Fi-åtgärd pågår fortfarande."));
        return false;
    }
    return fn();
}

// Returns an owning copy, or null when no module is installed for the kind.
std::shared_ptr<WifiController> controllerFor(int kind)
{
    std::lock_guard g(state().mutex);
    const auto it = state().controllers.find(kind);
    return it == state().controllers.end() ? nullptr : it->second;
}

QString missingController(int kind)
{
    return WifiSystemName(kind) + QLatin1Char(' ') + kNotInVersion;
}

// Starts from an empty record, so the result carries the Wlan fields alone; the visit record goes
// to the print hook separately.
QString wlanOnly(const QString& account, const QString& settings)
{
    return WithWlanFields(QString(), account, settings);
}

bool printVoucherOnGuiPath(const QString& account, const QString& visitRecord, const QString& settings)
{
    // Copied out so that the state mutex is not held while the print runs.
    WifiPrintHooks hooks;
    {
        std::lock_guard g(state().mutex);
        hooks = state().print;
    }
    // Set beforehand, so this text stands when no print hook is installed or when the hook fails
    // without giving a reason.
    QString error = QStringLiteral("Utskrift av Wi-Fi-kort ") + kNotInVersion;
    const bool ok = hooks.printVisitCard && hooks.printVisitCard(wlanOnly(account, settings), visitRecord, settings, &error);
    if (!ok) {
        // The print runs quietly, so a voucher that did not come out is said here.
        SetWifiLastError(error);
        MsgBox(error, MB_ICONERROR);
    }
    return ok;
}

// Prints the voucher for a worker. The layout check and the texts are prepared on the worker, and
// only the box or the print itself is handed to the user-interface thread. Problems go to the log,
// except that a missing printer choice shows the credentials in a box.
void backgroundPrint(const QString& account, const QString& visitRecord, const QString& settings)
{
    WifiPrintHooks hooks;
    {
        std::lock_guard g(state().mutex);
        hooks = state().print;
    }
    const QString path = WifiVoucherLayoutPath(settings, hooks.layoutFolder);
    if (!QFileInfo::exists(path)) {
        WriteLogLine(QStringLiteral("Internetaccess - Kan inte hitta layouten ") + path + QLatin1Char('.'));
        return;
    }
    const QString printer = GetRecordValue(QStringLiteral("Printer"), settings);
    // Without a named printer there is nothing to print on from here, so the user gets the user
    // name, password and validity as text instead.
    if (printer.isEmpty() || printer == QLatin1String("-1")) {
        const QString text = QStringLiteral("Granska utskrift fungerar inte när wifi skapas med egen tråd.\r\n\r\n")
            + QStringLiteral("Username: %1\r\nPassword: %2\r\nValid from: %3\r\nValid to: %4")
                  .arg(GetRecordValue(QStringLiteral("username"), account),
                      GetRecordValue(QStringLiteral("password"), account),
                      GetRecordValue(QStringLiteral("ValidFrom"), account),
                      GetRecordValue(QStringLiteral("ValidTo"), account));
        RunOnGuiThread([text] { InfoBox(text); });
        return;
    }
    // The visit's own values with the Wlan fields, never those a print before left.
    const QString values = WithWlanFields(visitRecord, account, settings);
    // Capturing by reference works because RunOnGuiThread returns only when the job has finished
    // or can no longer start.
    RunOnGuiThread([&] {
        QString error;
        if (!hooks.printCard) {
            AddSessionLogLine(QStringLiteral("Internetaccess - Utskrift av Wi-Fi-kort ") + kNotInVersion, true);
        } else if (!hooks.printCard(path, printer, values, settings, &error)) {
            AddSessionLogLine(
                QStringLiteral("Internetaccess - Det gick inte att välja skrivaren ") + printer + QLatin1Char('.'), true);
        }
    });
}

// alertFirst: the credentials go out on the user-interface path (with its
// boxes) as soon as the account exists, never before it was created.
void createThreadProc(const QString& account, const QString& visitRecord, bool alertFirst)
{
    // A copy of its own, because the controller may add to or change the account, and the alert
    // must use the changed one.
    QString created = account;
    // An empty account skips the creation and goes straight to the hand-over.
    if (!created.isEmpty() && !CreateWifiUser(created, true)) {
        AddSessionLogLine(QStringLiteral("Internetaccess - Misslyckades att skapa konto."), true);
        return;
    }
    if (alertFirst) {
        // The values are captured by copy. The 120000 ms limit the wait for the job to begin; once
        // a box is open the worker waits until the user closes it.
        RunOnGuiThread([created, visitRecord] { DoWifiAlert(created, visitRecord); }, 120000);
        return;
    }
    const QString settings = WifiSettings();
    // The SMS is sent from the worker itself, and any other AlertMethod leads to the voucher. A
    // failed SMS is logged rather than shown, as no one is waiting for this call.
    if (TextEquals(GetRecordValue(QStringLiteral("AlertMethod"), settings), QStringLiteral("SMS"))) {
        if (!WifiSendSMS(WithWlanFields(visitRecord, created, settings)))
            AddSessionLogLine(QStringLiteral("Internetaccess - Misslyckades att skicka sms. ") + WifiLastError(), true);
        return;
    }
    backgroundPrint(created, visitRecord, settings);
}

void startCreateThread(const QString& account, const QString& visitRecord, bool alertFirst)
{
    {
        // Counted before the thread starts. If the worker counted itself, a WaitForWifiWorkers
        // call made right after this could see zero and return too early.
        std::lock_guard g(state().mutex);
        ++state().workers;
    }
    RunInThread(
        [account, visitRecord, alertFirst] {
            // The count drops only after the hand-over is done, so a finished wait also means that
            // the worker's boxes and prints are over.
            createThreadProc(account, visitRecord, alertFirst);
            std::lock_guard g(state().mutex);
            --state().workers;
            state().workersDone.notify_all();
        },
        false, 0);
}

} // namespace

// --- settings record -------------------------------------------------------------

QString WifiSettings()
{
    // The caller gets its own copy and keeps a consistent record even if another thread replaces
    // the settings meanwhile.
    std::lock_guard g(state().mutex);
    return state().settings;
}

void SetWifiSettings(const QString& record)
{
    std::lock_guard g(state().mutex);
    state().settings = record;
}

// Rebuilds the record entry by entry from the stored list, undoes the escape, decrypts the secrets
// and makes the result current. With nothing stored, the current record becomes empty.
QString LoadWifiSettings()
{
    QString record;
    const QString stored = ReadSettingList(kSection, kKey, QString());
    for (int i = 0; i < TabFieldCount(stored); ++i) {
        // Everything after the first "=" is the value, so "Password=a=b" gives "a=b". The escape
        // is undone per value, after the list has been split: "ButtonText=A%3BB" becomes
        // "ButtonText=A;B".
        const QString entry = TabField(i, stored);
        if (!entry.isEmpty())
            record = SetRecordEntryKeepEmpty(
                KeyOfEntry(entry) + QLatin1Char('='), entry.section(QLatin1Char('='), 1).replace(kEscapedSemicolon, QStringLiteral(";")), record);
    }
    for (const QString& key : storedSecretKeys()) {
        const QString stored = GetRecordValue(key, record);
        if (!stored.isEmpty())
            record = SetRecordValue(key, DecryptSetting(stored), record);
    }
    // Published once, when complete, so other threads see either the old record or the finished
    // one and never a half-decrypted one.
    SetWifiSettings(record);
    return record;
}

QString StoredWifiSettings(const QString& record)
{
    // Works on a copy, so the record in memory keeps its passwords in plain. Encryption comes
    // before escaping, the reverse of LoadWifiSettings, so a ";" in the encrypted text is escaped
    // too.
    QString copy = record;
    for (const QString& key : storedSecretKeys()) {
        const QString plain = GetRecordValue(key, copy);
        if (!plain.isEmpty())
            copy = SetRecordValue(key, EncryptSetting(plain), copy);
    }
    // The stored list separates its entries with ";", so one inside a value
    // is escaped; everything else is written as it stands.
    QString out;
    for (int i = 0; i < TabFieldCount(copy); ++i) {
        const QString entry = TabField(i, copy);
        if (!entry.isEmpty())
            out = SetRecordEntryKeepEmpty(KeyOfEntry(entry) + QLatin1Char('='),
                entry.section(QLatin1Char('='), 1).replace(QLatin1Char(';'), kEscapedSemicolon), out);
    }
    return out;
}

// Writes a snapshot of the current settings. The error pointer may be null, and the settings are
// closed again whether or not the write succeeded.
bool SaveWifiSettings(QString* error)
{
    if (!OpenSettings()) {
        if (error)
            *error = LastSettingsError();
        return false;
    }
    const bool ok = WriteSettingList(kSection, kKey, StoredWifiSettings(WifiSettings()));
    CloseSettings();
    if (!ok && error)
        *error = LastSettingsError();
    return ok;
}

// Reads the switches from the settings, with off as the default for each, and makes them current.
// Later readers use CurrentWifiSwitches and see a changed setting only after this has run again.
WifiSwitches ReadWifiSwitches()
{
    WifiSwitches s;
    s.useThread = ReadSettingBool(kSection, QStringLiteral("WiFi Use Thread"), false);
    s.alertFirst = ReadSettingBool(kSection, QStringLiteral("WiFi Alert First"), false);
    s.arubaEnabledNoNeed = ReadSettingBool(kSection, QStringLiteral("WiFi Aruba EnabledNoNeed"), false);
    s.arubaFreeAfterSetUser = ReadSettingBool(kSection, QStringLiteral("WiFi Aruba FreeAfterSetUser"), false);
    s.deleteUserVersion2 = ReadSettingBool(kSection, QStringLiteral("WiFi Delete User Version2"), false);
    SetWifiSwitches(s);
    return s;
}

WifiSwitches CurrentWifiSwitches()
{
    std::lock_guard g(state().mutex);
    return state().switches;
}

void SetWifiSwitches(const WifiSwitches& switches)
{
    std::lock_guard g(state().mutex);
    state().switches = switches;
}

int WifiSystem(const QString& settings)
{
    const QString system = GetRecordValue(QStringLiteral("System"), settings);
    // Cisco is not in the list because it is the fallback. Comparing with WifiSystemName keeps the
    // two directions in step: "System=aruba" gives WifiAruba.
    for (int kind : { WifiNomadix, WifiAruba, WifiNexus })
        if (TextEquals(system, WifiSystemName(kind)))
            return kind;
    return WifiCisco;
}

QString WifiSystemName(int kind)
{
    // Indexed by the WifiKind value, so the order must follow the enum. A number outside it, such
    // as 7, gives "Cisco", the same fallback as in WifiSystem.
    static const std::array<QString, 4> names { QStringLiteral("Cisco"), QStringLiteral("Nomadix"),
        QStringLiteral("Aruba"), QStringLiteral("Nexus") };
    return kind >= 0 && kind < int(names.size()) ? names[size_t(kind)] : names[0];
}

// Create and settings keep their default, true, for every kind. The remove flag is more than a
// menu matter: DeleteWifiUser uses it to decide whether the controller is contacted at all.
WifiMenuFlags WifiMenuFlagsFor(int kind)
{
    WifiMenuFlags f;
    f.view = kind == WifiCisco || kind == WifiAruba || kind == WifiNexus;
    f.remove = kind == WifiNomadix || kind == WifiAruba;
    return f;
}

QString WifiButtonText(const QString& settings)
{
    return GetRecordValueDef(QStringLiteral("ButtonText"), settings, QStringLiteral("WiFi"));
}

// --- passwords -------------------------------------------------------------------

QString NewCiscoPassword()
{
    // The capital is a small letter raised afterwards: the draws "k", "qwe" and "4071" give
    // "Kqwe4071".
    return randomText(kLower, 1).toUpper() + randomText(kLower, 3) + randomText(kDigits, 4);
}

QString NewNomadixPassword()
{
    return randomText(kLower, 4) + randomText(kDigits, 4);
}

QString NewNexusPassword()
{
    static const QString specials = QStringLiteral("!\"#\u00A4%&/()=");
    // The special character is always the fourth of the eight, as in "abc%1234".
    return randomText(kLower, 3) + randomOf(specials) + randomText(kDigits, 4);
}

QString NewWifiPassword(int kind)
{
    switch (kind) {
    case WifiCisco:
        return NewCiscoPassword();
    case WifiNexus:
        return NewNexusPassword();
    // Nomadix, Aruba and any unknown kind share this form.
    default:
        return NewNomadixPassword();
    }
}

// --- records ---------------------------------------------------------------------

QString GuestUserName(const QString& visitId)
{
    // Visit id 4711 gives "guest4711". WifiDeleteForVisit builds the name again in the same way,
    // so with a changed prefix it would no longer match the accounts that already exist.
    return QStringLiteral("guest") + visitId;
}

// Maps the visit's columns to the account fields that the controllers and the alert read. ValidTo
// is not among them, since the validity is stored here as GiltFrom and GiltTom.
QString GuestAccountRecord(const QString& visitRecord, const QString& password)
{
    const auto v = [&](const char* key) { return GetRecordValue(QString::fromLatin1(key), visitRecord); };
    QString r;
    r = SetRecordValue(QStringLiteral("username"), GuestUserName(v("id")), r);
    r = SetRecordValue(QStringLiteral("password"), password, r);
    r = SetRecordValue(QStringLiteral("GiltFrom"), v("GILTFROM"), r);
    r = SetRecordValue(QStringLiteral("GiltTom"), v("GILTTOM"), r);
    // Trimmed so that a missing first or last name leaves no stray space: "" and "Berg" give
    // "Berg".
    r = SetRecordValue(QStringLiteral("Name"), (v("FNAMN") + QLatin1Char(' ') + v("ENAMN")).trimmed(), r);
    r = SetRecordValue(QStringLiteral("FirstName"), v("FNAMN"), r);
    r = SetRecordValue(QStringLiteral("LastName"), v("ENAMN"), r);
    r = SetRecordValue(QStringLiteral("Company"), v("FORETAG"), r);
    return SetRecordValue(QStringLiteral("Recipient"), v("MOTTAGARE"), r);
}

QString WithWlanFields(const QString& record, const QString& account, const QString& settings)
{
    QString r = record;
    r = SetRecordValueKeepEmpty(QStringLiteral("WlanSSID"), GetRecordValue(QStringLiteral("SSID"), settings), r);
    r = SetRecordValueKeepEmpty(
        QStringLiteral("WlanSSIDPassword"), GetRecordValue(QStringLiteral("SSIDPassword"), settings), r);
    r = SetRecordValueKeepEmpty(QStringLiteral("WlanUser"), GetRecordValue(QStringLiteral("username"), account), r);
    r = SetRecordValueKeepEmpty(
        QStringLiteral("WlanPassword"), GetRecordValue(QStringLiteral("password"), account), r);
    // GuestAccountRecord does not set ValidTo, so for a new account this has a value only if the
    // controller wrote one into the account during createUser.
    return SetRecordValueKeepEmpty(QStringLiteral("WlanValid"), GetRecordValue(QStringLiteral("ValidTo"), account), r);
}

QString MaskedRecord(const QString& record)
{
    QString r = record;
    // The mask has a fixed length, so it does not show how long the password is. Empty values are
    // left alone, which lets the log show that a password was missing.
    for (const QString& key : passwordKeys())
        if (!GetRecordValue(key, r).isEmpty())
            r = SetRecordValue(key, QStringLiteral("********"), r);
    return r;
}

QString MaskSecrets(QString text, const QStringList& secrets)
{
    for (const QString& secret : secrets)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("********"));
    return text;
}

// One text for the whole process, not one per thread, so read it directly after the call that
// failed; the next request clears it.
QString WifiLastError()
{
    std::lock_guard g(state().mutex);
    return state().lastError;
}

void SetWifiLastError(const QString& text)
{
    std::lock_guard g(state().mutex);
    state().lastError = text;
}

// --- controllers -----------------------------------------------------------------

bool WifiController::deleteUser(const QString&, const QString&, bool, QString*)
{
    // Leaves the error text unset, so dispatch reports the failure with an empty last error.
    return false;
}

bool WifiController::showUsers(const QString&, QString*)
{
    return false;
}

// Clears the record even though nothing is read, so a caller never takes earlier contents for an
// answer.
bool WifiController::getUser(const QString&, const QString&, QString* record, QString*)
{
    if (record)
        record->clear();
    return false;
}

std::shared_ptr<WifiController> InstallWifiController(int kind, std::shared_ptr<WifiController> controller)
{
    std::lock_guard g(state().mutex);
    // Indexing adds an empty entry for an unknown kind, but the entry is filled or erased below,
    // so no null controller stays in the map. The previous module is returned so that a caller can
    // put it back.
    auto previous = state().controllers[kind];
    if (controller)
        state().controllers[kind] = std::move(controller);
    else
        state().controllers.erase(kind);
    return previous;
}

void SetWifiLockTimeoutMs(int ms)
{
    std::lock_guard g(state().mutex);
    state().lockTimeoutMs = ms;
}

namespace {

// Runs one request on the controller of the configured kind under the
// operation lock, with its error as the last error.
template <typename Fn> bool dispatch(bool contacts, Fn&& call)
{
    // Cleared first, so that a message from an earlier request is not taken for this one's.
    SetWifiLastError(QString());
    // One snapshot decides the kind and is also passed to the controller, so the two agree even if
    // the settings change during the wait.
    const QString settings = WifiSettings();
    const int kind = WifiSystem(settings);
    // The kind does not support the request: false with an empty last error, which sets this apart
    // from a failure.
    if (!contacts)
        return false;
    const auto controller = controllerFor(kind);
    if (!controller) {
        SetWifiLastError(missingController(kind));
        return false;
    }
    // When the lock is not obtained, the lambda does not run and the last error is the one set by
    // underOperationLock.
    return underOperationLock([&] {
        QString error;
        const bool ok = call(*controller, settings, &error);
        if (!ok)
            SetWifiLastError(error);
        return ok;
    });
}

int currentKind()
{
    return WifiSystem(WifiSettings());
}

} // namespace

bool CreateWifiUser(QString& account, bool quiet)
{
    // The account is passed by reference, so what the controller adds to it is available to the
    // alert afterwards.
    return dispatch(true, [&](WifiController& c, const QString& settings, QString* error) {
        return c.createUser(settings, account, quiet, error);
    });
}

bool DeleteWifiUser(QString& account, bool quiet)
{
    // For Cisco and Nexus this returns false without contacting the controller.
    return dispatch(WifiMenuFlagsFor(currentKind()).remove, [&](WifiController& c, const QString& settings, QString* error) {
        return c.deleteUser(settings, account, quiet, error);
    });
}

bool ShowWifiUsers()
{
    const int kind = currentKind();
    // This leaves Cisco and Aruba among the known kinds.
    return dispatch(kind != WifiNomadix && kind != WifiNexus, [&](WifiController& c, const QString& settings, QString* error) {
        return c.showUsers(settings, error);
    });
}

bool GetWifiUser(const QString& userName, QString* record)
{
    // Cleared before any check, so every early return leaves the caller with an empty record.
    if (record)
        record->clear();
    // A missing Cisco module is answered quietly with an empty last error, where the other
    // requests would report it through missingController.
    if (currentKind() == WifiCisco && !controllerFor(WifiCisco)) {
        SetWifiLastError(QString());
        return false;
    }
    return dispatch(currentKind() == WifiCisco, [&](WifiController& c, const QString& settings, QString* error) {
        return c.getUser(settings, userName, record, error);
    });
}

// --- hand-over -------------------------------------------------------------------

void InstallWifiPrintHooks(const WifiPrintHooks& hooks)
{
    std::lock_guard g(state().mutex);
    state().print = hooks;
}

bool RunOnGuiThread(const std::function<void()>& job, int timeoutMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    // On the user-interface thread itself, queueing the job and then waiting for it would block
    // for ever, so it runs directly.
    if (!app || QThread::currentThread() == app->thread()) {
        job();
        return true;
    }
    // Tells the waiting caller and the queued job how far the other has come. It is shared because
    // the queued call may be delivered after the caller has given up and returned.
    struct Handoff {
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false;
        bool finished = false;
        bool abandoned = false;
    };
    auto handoff = std::make_shared<Handoff>();
    // Called from another thread, this queues the lambda for the application's thread, which must
    // be processing events for it to run.
    QMetaObject::invokeMethod(app, [job, handoff] {
        {
            std::lock_guard g(handoff->mutex);
            if (handoff->abandoned)
                return;
            handoff->started = true;
        }
        // Runs without the mutex, so the caller can time out meanwhile and see that the job has
        // started.
        job();
        std::lock_guard g(handoff->mutex);
        handoff->finished = true;
        handoff->changed.notify_all();
    });
    std::unique_lock lock(handoff->mutex);
    // The wait tests finished under the mutex, so a job that ended before the wait began is not
    // missed. With a 60000 ms limit, a box opened after 59 seconds and closed after 300 makes this
    // function return true after 300.
    if (handoff->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return handoff->finished; }))
        return true;
    if (!handoff->started) {
        // Not begun in time: it never will, so nothing it refers to is used later.
        handoff->abandoned = true;
        return false;
    }
    // Begun (a box the user still looks at): the job refers to the caller's frame.
    handoff->changed.wait(lock, [&] { return handoff->finished; });
    return true;
}

QString WifiVoucherLayoutPath(const QString& settings, const QString& layoutFolder)
{
    QString layout = GetRecordValue(QStringLiteral("Layout"), settings);
    // "kort" becomes "kort.vmb", while a name that already has an extension is kept.
    if (QFileInfo(layout).suffix().isEmpty())
        layout += QStringLiteral(".vmb");
    // A name that exists as it stands, as a full path or relative to the working directory, wins
    // over both folders.
    if (QFileInfo::exists(layout))
        return layout;
    // Adds a "/" only where one is needed; an empty folder leaves the bare name.
    const auto in = [](QString folder, const QString& name) {
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        return folder + name;
    };
    // Without the key the standard folder is used unchecked, so the caller has to test whether the
    // file exists.
    if (!RecordHasKey(QStringLiteral("LayoutDir"), settings))
        return in(layoutFolder, layout);
    const QString layoutDir = GetRecordValue(QStringLiteral("LayoutDir"), settings);
    if (QFileInfo::exists(in(layoutDir, layout)))
        return in(layoutDir, layout);
    if (QFileInfo::exists(in(layoutFolder, layout)))
        return in(layoutFolder, layout);
    // Found in neither folder: the configured path is returned, and backgroundPrint then names it
    // in its log line.
    return in(layoutDir, layout);
}

// Shows its own boxes on failure, so it belongs on the user-interface thread; the worker path gets
// it there through RunOnGuiThread. Any AlertMethod other than SMS prints the voucher.
bool DoWifiAlert(const QString& account, const QString& visitRecord)
{
    const QString settings = WifiSettings();
    if (!TextEquals(GetRecordValue(QStringLiteral("AlertMethod"), settings), QStringLiteral("SMS")))
        return printVoucherOnGuiPath(account, visitRecord, settings);
    QString record = visitRecord;
    const QString recipientId = GetRecordValue(QStringLiteral("id_Mottag"), visitRecord);
    if (!recipientId.isEmpty()) {
        QString recipient;
        // The recipient's values replace visit fields of the same name. If the recipient cannot be
        // read, the SMS goes ahead with the visit's own values.
        if (TryReadRecipientRecord(recipientId, recipient)) {
            for (const auto& [name, value] : RecipientPrintValues(recipient))
                record = SetRecordValue(name, value, record);
        }
    }
    // Added after the recipient's values, so that none of those can replace the credentials.
    record = WithWlanFields(record, account, settings);
    // Both records hold the new password by now, so they are masked before they are logged.
    WriteLogLine(QStringLiteral("DoWifiAlert - s: %1, dat: %2").arg(MaskedRecord(account), MaskedRecord(record)));
    if (!WifiSendSMS(record)) {
        InfoBox(WifiLastError());
        return false;
    }
    return true;
}

bool WifiCreateForVisit(const QString& visitRecord)
{
    const QString settings = WifiSettings();
    const WifiSwitches switches = CurrentWifiSwitches();
    QString account = GuestAccountRecord(visitRecord, NewWifiPassword(WifiSystem(settings)));
    // Credentials never go out for an account that was not created: "WiFi
    // Alert First" only moves the alert of the background path to the
    // user-interface path, right after the creation.
    if (switches.useThread) {
        startCreateThread(account, visitRecord, switches.alertFirst);
        // True here means only that the work was started; the worker logs a failed creation.
        return true;
    }
    if (!CreateWifiUser(account, false)) {
        MsgBox(QStringLiteral("Misslyckades att skapa konto.\r\n\r\n") + WifiLastError(), MB_ICONERROR);
        return false;
    }
    // The result is not used: the account exists whether or not the alert succeeded, and
    // DoWifiAlert has already told the user about a failure.
    DoWifiAlert(account, visitRecord);
    return true;
}

bool WifiDeleteForVisit(const QString& visitId)
{
    // The record carries only the user name, which is all that is known of the account from the
    // visit id.
    QString account = SetRecordValue(QStringLiteral("username"), GuestUserName(visitId), QString());
    return DeleteWifiUser(account, false);
}

bool WaitForWifiWorkers(int timeoutMs)
{
    // The workers hand their boxes and prints to the user-interface thread,
    // so waiting there keeps its events going.
    QCoreApplication* app = QCoreApplication::instance();
    const bool onGui = app && QThread::currentThread() == app->thread();
    // A steady clock, so that a change of the system time does not shorten or lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            // The inner scope releases the mutex before events are processed. Jobs run by
            // processEvents take the same mutex, which is not recursive.
            std::unique_lock lock(state().mutex);
            // The user-interface thread waits in slices of 10 ms to get back to its events; any
            // other thread waits out the whole timeout at once.
            if (state().workersDone.wait_for(lock, std::chrono::milliseconds(onGui ? 10 : timeoutMs),
                    [] { return state().workers == 0; }))
                return true;
        }
        // Tested after the wait, so even a timeout of 0 checks the worker count once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (onGui)
            QCoreApplication::processEvents();
    }
}
