#pragma once
// Online update: the small download client, the reading of the server's
// replies, the search for newer files, their download with signature check,
// the customer files, and their installation. The wizard (reports/ui) drives
// these steps; everything here runs on the calling thread.
//
// Nothing downloaded is installed unless its signed statement (the same
// address + ".sig", see UpdateStatement) verifies against one of the trusted
// public keys, by default the one built into the program, and names the file
// by the name it was fetched under, with its digest and a version not older
// than the one here. Downloads wait in a folder of their own that only this
// account can change, and are checked against their statement again right
// before they are installed. The program itself is never run from a
// download: the verified new program is swapped in on "Slutför".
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

// Versions compared part by part, the digits of a part as numbers ("10"
// after "9", "6.9" before "7", "1a" between "1" and "2"), the rest as text
// ignoring case; a missing part is "0". One order over all versions. <0, 0
// or >0.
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

// --- signed statements ---------------------------------------------------------------

// The public key (PEM) the program trusts for its updates.
QByteArray BuiltInUpdateKey();

// What the publisher signs for one file: its ".sig" holds the lines
//   File=<the file's name on the server>
//   Version=<its version>
//   SHA-256=<the digest of its bytes, 64 hex digits>
//   Signature=<base64 of the signature>
// in this order or another, each key once, lines ending LF or CR LF; the
// Signature line comes last and signs the bytes of the lines before it as
// they stand (Ed25519 over the bytes themselves, other keys over their
// SHA-256). Other keys before it are signed too and left alone.
struct UpdateStatement {
    QString file;
    QString version;
    QByteArray sha256; // 32 bytes
};
// Reads a statement and checks its signature against one of the keys; false
// with the reason.
bool ReadUpdateStatement(const QByteArray& text, const QList<QByteArray>& keysPem, UpdateStatement* statement,
                         QString* error);
// Whether the statement is about these bytes under this name (the name
// compared ignoring case), at a version not below lowestVersion (empty: any);
// false with the reason.
bool StatementCovers(const UpdateStatement& statement, const QString& fileName, const QByteArray& bytes,
                     const QString& lowestVersion, QString* error);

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
    QString version; // the program's, as the server's description gives it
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
    QString programVersion; // the running program's; an older one is refused
    QString dataFolder; // help, manual, language, layouts and customer files go here
    QString tempFolder; // the private folder of the downloads is made here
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
    QString stagingFolder; // private (see CheckOwnPrivateFolder); empty before a download
    QMap<QString, UpdateStatement> statements; // by staged file: what it was verified against
    QStringList customerFiles; // verified downloads for the customer files' installation
    QStringList updateFiles; // verified help, manual and language files
    QString newProgramFile; // the verified new program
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
// prompter. Then, when the program was downloaded, swaps it in. Each file is
// checked against its statement again first: one that changed since, or a
// staging folder that is no longer private, installs nothing of it. The
// staging folder is removed afterwards. True when the program was replaced
// (the caller asks for a restart).
bool InstallUpdates(const UpdateContext& context, const UpdateDownloads& downloads);
// Removes the staging folder of downloads that are not to be installed.
void DiscardUpdateDownloads(const UpdateDownloads& downloads);
QString CustomerFileTarget(const UpdateContext& context, const QString& fileName);
// Where the versions of the files installed here are kept ("name=version"
// lines), so that an older signed file served again is refused.
QString InstalledVersionsFile(const UpdateContext& context);
