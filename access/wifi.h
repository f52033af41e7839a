#pragma once
// Guest Wi-Fi: the settings record and its storage, the guest account record,
// the dispatcher that forwards requests to the controller of the configured
// kind, and the hand-over of the credentials (SMS or printed voucher).
//
// Records are TAB key=value texts. The settings record is held in memory for
// the whole run with the passwords in plain; the stored copy (ini section
// "Inställningar", key "WiFi") holds them in the encrypted setting form.
//
// The controllers live in modules of their own and are installed per kind;
// a kind with none installed answers "finns inte i denna version". Every
// dispatcher call holds one lock (one session per controller at a time) and
// gives up after WifiLockTimeoutMs when another call still holds it.
#include <QString>

#include <functional>
#include <memory>

enum WifiKind { WifiCisco = 0, WifiNomadix = 1, WifiAruba = 2, WifiNexus = 3 };

// --- settings record -------------------------------------------------------------

QString WifiSettings();
void SetWifiSettings(const QString& record);
// Reads the stored record (";" list) and decrypts Password and
// sms.smtp.password; the result also becomes the in-memory record.
QString LoadWifiSettings();
// Writes the in-memory record with the two passwords encrypted.
bool SaveWifiSettings(QString* error);
// The stored form of a record: ";" list with the passwords encrypted.
QString StoredWifiSettings(const QString& record);

struct WifiSwitches {
    bool useThread = false;      // "WiFi Use Thread"
    bool alertFirst = false;     // "WiFi Alert First"
    bool arubaEnabledNoNeed = false;
    bool arubaFreeAfterSetUser = false;
    bool deleteUserVersion2 = false;
};
WifiSwitches ReadWifiSwitches();
WifiSwitches CurrentWifiSwitches();
void SetWifiSwitches(const WifiSwitches& switches);

// System compared ignoring case; Cisco when nothing matches.
int WifiSystem(const QString& settings);
QString WifiSystemName(int kind);

struct WifiMenuFlags {
    bool create = true;
    bool view = false;
    bool remove = false;
    bool settings = true;
};
WifiMenuFlags WifiMenuFlagsFor(int kind);
QString WifiButtonText(const QString& settings);

// --- passwords (cryptographic generator) -----------------------------------------

QString NewCiscoPassword();   // one capital, three small letters, four digits
QString NewNomadixPassword(); // four small letters, four digits
QString NewNexusPassword();   // three small letters, one special character, four digits
QString NewWifiPassword(int kind);

// --- records ---------------------------------------------------------------------

// The guest account of a visit row (keys id, FNAMN, ENAMN, GILTFROM,
// GILTTOM, FORETAG, MOTTAGARE; any case).
QString GuestAccountRecord(const QString& visitRecord, const QString& password);
QString GuestUserName(const QString& visitId);
// The record with the five Wlan fields of the account and the settings.
QString WithWlanFields(const QString& record, const QString& account, const QString& settings);
// A record with each password value (password, Password, WlanPassword,
// WlanSSIDPassword, SSIDPassword, sms.smtp.password) written as asterisks.
QString MaskedRecord(const QString& record);
// The text with every occurrence of each non-empty secret written as asterisks.
QString MaskSecrets(QString text, const QStringList& secrets);

QString WifiLastError();
void SetWifiLastError(const QString& text);

// --- controllers -----------------------------------------------------------------

// One controller kind's module. The settings are the whole Wi-Fi settings
// record at the time of the call. Errors go to *error.
class WifiController {
public:
    virtual ~WifiController() = default;
    virtual bool createUser(const QString& settings, QString& account, bool quiet, QString* error) = 0;
    // Default: nothing is done and false (the kind deletes from its list).
    virtual bool deleteUser(const QString& settings, const QString& account, bool quiet, QString* error);
    virtual bool showUsers(const QString& settings, QString* error);
    virtual bool getUser(const QString& settings, const QString& userName, QString* record, QString* error);
};
// The module for the kind (nullptr removes it); returns the previous one.
std::shared_ptr<WifiController> InstallWifiController(int kind, std::shared_ptr<WifiController> controller);

inline constexpr int WifiLockTimeoutMs = 120000;
void SetWifiLockTimeoutMs(int ms); // tests

bool CreateWifiUser(QString& account, bool quiet);
bool DeleteWifiUser(QString& account, bool quiet);
bool ShowWifiUsers();
bool GetWifiUser(const QString& userName, QString* record);

// --- hand-over -------------------------------------------------------------------

// What the desk provides: the voucher print (PrintVisitCard with the Wlan
// fields as extra print values; mode 2 prints, an empty Printer previews) and
// the voucher print of the background path (PrintCard on the named printer
// with the visit's values and the Wlan fields; false when the printer cannot
// be chosen). Without hooks printing says
// "finns inte i denna version".
struct WifiPrintHooks {
    std::function<bool(const QString& wlanValues, const QString& visitRecord, const QString& settings, QString* error)>
        printVisitCard;
    std::function<bool(const QString& layoutPath, const QString& printer, const QString& values,
        const QString& settings, QString* error)>
        printCard;
    QString layoutFolder;
};
void InstallWifiPrintHooks(const WifiPrintHooks& hooks);

// Runs a job on the user-interface thread and waits for it (up to the
// timeout); runs it at once on that thread or without an application.
bool RunOnGuiThread(const std::function<void()>& job, int timeoutMs = 60000);

// The voucher layout of the background path: Layout with ".vmb" added when it
// has no extension, looked up by the LayoutDir rules.
QString WifiVoucherLayoutPath(const QString& settings, const QString& layoutFolder);

// The credentials to the visitor (SMS or the voucher). visitRecord is the
// visit row with the recipient's fields. False with WifiLastError on failure.
bool DoWifiAlert(const QString& account, const QString& visitRecord);

// What the desk calls for "Skapa konto" (and, where the installation wants
// it, at check-in): the account of the visit, the credentials handed over as
// the switches say. With "WiFi Use Thread" the controller call runs on a
// worker and the call returns at once (true); the boxes and prints go back to
// the user-interface thread. Messages through the prompter.
bool WifiCreateForVisit(const QString& visitRecord);
// "Ta bort konto": the account "guest" + id; the result is not shown.
bool WifiDeleteForVisit(const QString& visitId);
// Waits for background creations still running (program close, tests).
bool WaitForWifiWorkers(int timeoutMs);
