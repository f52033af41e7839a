#pragma once
// Online update: the small download client, the reading of the server's
// replies, the search for newer files, their download with signature check,
// the customer files, and their installation. The wizard (reports/ui) drives
// these steps; everything here runs on the calling thread.
//
// Nothing downloaded is installed unless its detached signature (the same
// address + ".sig", an Ed25519 or RSA signature over the file's bytes) verifies
// against one of the trusted public keys; by default the one built into the
// program. The program itself is never run from a download: a verified new
// program file is put beside the running one and swapped in on "Slutför".
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// --- download client ---------------------------------------------------------------

struct UpdateProxy {
    bool use = false; // "Använd proxy"
    QString address;
    QString port = QStringLiteral("80");
    QString user;
    QString password; // in the clear in memory only
};

using UpdateProgress = std::function<void(int percent)>;

struct UpdateRequestResult {
    bool ok = false;
    QString error; // transport failure or "HTTP <code>"
    QString header; // HEAD: the response's header lines joined by CR LF
};

// GET into a file (targetFile not empty: the body replaces the file only when
// the whole transfer succeeded) or into *text. Progress is reported only when
// the server announces the length.
UpdateRequestResult UpdateDownload(const QString& url, const QString& targetFile, QString* text,
                                   const UpdateProxy& proxy, const UpdateProgress& progress = {});
UpdateRequestResult UpdateHead(const QString& url, const UpdateProxy& proxy);

// Header readers; header names compared ignoring case (HTTP/2 sends them in
// lower case).
QString HeaderValueOf(const QString& header, const QString& name);
QString ContentLengthOf(const QString& header);
// The Last-Modified date as a UTC date-time; invalid when absent or unreadable.
QDateTime LastModifiedOf(const QString& header);
// The same as local date text and time ("yyyy-MM-dd hh:mm:ss" in local time);
// empty when absent or unreadable.
QString LastModifiedText(const QString& header);
QString MonthNumberOf(const QString& name);

// Versions compared part by part as numbers ("10" after "9", "6.9" before
// "7"); a part without digits compares as text. <0, 0 or >0.
int CompareVersions(const QString& a, const QString& b);

// The proxy fields of the start page in "UpdateOnline.cfg" (password stored
// encrypted). A missing or unreadable file gives the defaults.
UpdateProxy LoadProxySettings(const QString& fileName);
// Deletes the file when nothing differs from the defaults; false when the
// file could not be written or deleted.
bool SaveProxySettings(const QString& fileName, const UpdateProxy& proxy);
// Host and port of the system's proxy joined by ":", empty when none.
QString ReadSystemProxy();
// The question asked when "Använd proxy" is checked, or empty when the
// system's proxy is not to be offered (the page's fields as they stand).
QString SystemProxyQuestion(const QString& systemProxy, const QString& address, const QString& port,
                            QString* host, QString* systemPort);

// --- signatures ----------------------------------------------------------------------

// The public key (PEM) the program trusts for its updates.
QByteArray BuiltInUpdateKey();
// True when the signature over the file's bytes verifies against one of the
// keys; else false with the reason.
bool VerifyDetachedSignature(const QString& fileName, const QByteArray& signature, const QList<QByteArray>& keysPem,
                             QString* error);

// --- the search ----------------------------------------------------------------------

struct UpdateAddresses {
    QString autoFolderUrl;
    QString clientFolderUrl;
    QString clientListUrl;
    QString updateFolderUrl;
    QString autoName; // "auto_" + the program's base name, or the "fil" parameter
};

// The server addresses: the defaults on the update site, then the client
// settings ("VilmaroTervalonPlus", "OnlineDir.*"), then the wizard's "url"
// and "fil" parameters; the auto folder always ends with "/".
UpdateAddresses SettleUpdateAddresses(const QString& exeBase, const QString& updateSite, const QString& productSite,
                                      const QMap<QString, QString>& clientSettings, const QString& urlParameter,
                                      const QString& fileParameter);

struct UpdateEntry {
    QString caption;
    QString size; // kB text, empty when the server gave none
    QString type;
    QString date;
    QString fileName;
    QString folderUrl;
    bool checked = false;
};

struct CustomerSettings {
    QString number;
    QString group;
    bool groupLists = false;
    QString packageKey; // the fixed first part of a customer package's password
};

struct UpdateContext {
    QString exeBase; // lower case
    QString programFile; // the running program file, swapped on a program update
    QString dataFolder; // help, manual, language, layouts and customer files go here
    QString tempFolder; // downloads land here first
    QString activeLanguageFile; // file name of the active language file, empty when none
    QString activeLanguageName;
    QString minimumVersion;
    UpdateAddresses addresses;
    UpdateProxy proxy;
    CustomerSettings customer;
    QList<QByteArray> trustedKeys; // PEM; BuiltInUpdateKey() when empty
};

QString HelpFileName(const UpdateContext& context);
QString ManualFileName(const UpdateContext& context);

enum class UpdateSearchPage { NothingFound = 2, Found = 3 };

struct UpdateSearchResult {
    QList<UpdateEntry> entries;
    UpdateSearchPage page = UpdateSearchPage::NothingFound;
};

// Steps 3 to 11 of the search: the program, help file, manual, language
// file, then the customer files (their messages shown through the prompter
// and deleted at the server after they were shown).
UpdateSearchResult SearchForUpdates(const UpdateContext& context);
void ListCustomerFiles(const UpdateContext& context, QList<UpdateEntry>& entries);
QString CustomerFileType(const QString& fileName);
bool AnyEntryChecked(const QList<UpdateEntry>& entries);

// --- download and installation --------------------------------------------------

struct UpdateDownloads {
    QStringList customerFiles; // verified downloads for InstallCustomerFiles
    QStringList updateFiles; // verified help, manual and language files
    QString newProgramFile; // the verified new program, beside the running one
    bool downloaded = false;
    bool programDownloaded = false;
    QStringList log; // the lines of the download page's log
};

// Downloads and verifies every checked entry. progressText receives the
// entry's caption when it starts, progress its percent.
UpdateDownloads DownloadUpdates(const UpdateContext& context, const QList<UpdateEntry>& entries,
                                const std::function<void(const QString&)>& progressText,
                                const UpdateProgress& progress);

// Installs the customer files, then the update files; messages through the
// prompter. Then, when the program was downloaded, swaps it in. True when the
// program was replaced (the caller asks for a restart).
bool InstallUpdates(const UpdateContext& context, const UpdateDownloads& downloads);
void InstallCustomerFiles(const UpdateContext& context, const QStringList& files);
QString CustomerFileTarget(const UpdateContext& context, const QString& fileName);
