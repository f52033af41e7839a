#pragma once
// Where the program's files live and how paths below it are stored.
//
// The program folder is the data root: data folders, plug-ins, language
// files, log files and the ini file are all found from it. Paths below it are
// stored program-relative, with a leading backslash and backslashes between
// the parts ('\Bilder\kort.jpg'), so an installation can move as a whole and
// the stored texts stay the same on every workstation.
//
// Path texts may use "\" or "/" between their parts; these routines take both
// as separators and, where they add one, use the one the text already uses
// ("/" for a text written with "/" only, else "\"). A path text becomes a path
// of this file system only through ResolvePath, which every routine that
// touches a file calls; stored names are found there without regard to case.
//
// Every folder result ends with a separator. Safe on any thread.
#include <QFileDevice>
#include <QString>
#include <QStringList>

// --- the program folder -------------------------------------------------

// The data root with a trailing separator. Until SetAppFolder is called it is
// chosen once by DataRootFor(the process's arguments).
QString AppFolder();
// The one setter, for main and tests; the text is kept as given, with a
// trailing separator added.
void SetAppFolder(const QString& folder);
// The data root the arguments ask for: "--data DIR" (or "--data=DIR"), else
// the ZOZUROR_DATA environment variable, else the executable's folder when it
// is writable, else the user's data folder of the application (created when
// missing). Absolute, with a trailing "/".
QString DataRootFor(const QStringList& arguments);

// --- private files ------------------------------------------------------

// The data root holds the visitor database, the user list and the keys:
// nobody but the account that runs the desk reads them.
inline constexpr QFileDevice::Permissions kPrivateFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kPrivateFolderMode
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// Files and folders the process creates from now on are its account's alone
// (umask 077); start-up calls it first.
void RestrictNewFileModes();
// Without TZ the C library looks the zone file up again for every local
// time it converts (every date-time value a list reads). Pinning TZ to the
// system's zone file makes it read once; a TZ already set is left alone.
void PinLocalTimeZone();
// Creates the folder (and its parents) when missing; a folder made here is
// kPrivateFolderMode, and an existing one of this account's that others may
// enter is closed to them. False when it is not a folder afterwards.
bool MakePrivateFolder(const QString& folder);

// Files checked now and used later (an update between its verification and
// its installation) wait in a folder nobody else can change: one made by
// this process, a folder itself (no link), owned by the account that runs
// the program and open to nobody else. CheckOwnPrivateFolder says whether
// the folder still is one (false with the reason); MakeOwnPrivateFolder
// makes a new one with a name of its own under parent (prefix + six random
// characters) and gives its path, or empty with the reason.
bool CheckOwnPrivateFolder(const QString& folder, QString* error);
QString MakeOwnPrivateFolder(const QString& parent, const QString& prefix, QString* error);

// The running program's file. This code never runs inside a plug-in library
// here, so the module is the program, and its folder in the sense of the
// callers (where a module's log files go) is the data root.
QString ModuleFileName();
QString ModuleFolder();
// The program's file name cut before the first occurrence of its extension.
QString ExeBaseName();
QString ProgramName();
// The data root + the program's base name + ".ini", the file name in lower
// case (A-Z). Only the file name: the data root is a real path here and keeps
// its case.
QString DefaultIniFileName();
// The command-line parameters joined by TAB (no final TAB); with the flag the
// program's path comes first. The data-root option ("--data DIR") is the
// platform's own and is not among them, so a data folder's name can never
// read as a command-line word.
QString CommandLineParams(bool withProgramPath);
QString CommandLineParamsOf(const QStringList& arguments, bool withProgramPath);

// --- path texts -----------------------------------------------------------

QString AddTrailingBackslash(const QString& text);
// One final separator removed, then the folder part of what is left.
QString ParentFolder(const QString& folder);
// A stored path made absolute: "\x" and "..x" below baseFolder, "..\" going
// up from it, "\\server\..." and every other path unchanged. An empty
// baseFolder means AppFolder().
QString ExpandPath(const QString& path, const QString& baseFolder = QString());
// The stored form ("\" + the part below baseFolder, with backslashes) of a
// path below baseFolder, compared under Swedish folding; other paths
// unchanged. An empty baseFolder means AppFolder().
QString MakeRelativePath(const QString& path, const QString& baseFolder = QString());
// A text without "." is taken whole as a folder, otherwise its folder part;
// then a final separator added (an empty result becomes "\") or removed.
QString FolderOf(const QString& path, bool withBackslash);
QString FileNameOnly(const QString& path, bool withExtension);
QString FileExtNoDot(const QString& path);
QString StripExtension(const QString& path);
QString RemoveExtension(const QString& path);
bool HasExtension(const QString& path, const QString& ext);

// --- the file system ------------------------------------------------------

// The one resolver: any path text (stored program-relative form, a path below
// the data root written with "\" or "/", a native path) as a real absolute
// path. Each part of the path that exists with another case is found with the
// case it has on disk; the parts from the first one that exists in no case on
// are kept as given, so the result also names a file about to be created.
// Network (\\server) and drive-letter paths have no meaning here and come back
// unchanged. Keeps a trailing separator ("/").
QString ResolvePath(const QString& path);
// Whether the resolved path names an existing file or folder.
bool PathExists(const QString& path);

// Wildcard masks as the Windows file functions match them, ignoring case:
// "*" and "?", "*.*" matching every name (also one without a dot), "*." the
// names without a dot, "?" before a dot or at the end also matching nothing.
bool MatchesWindowsMask(const QString& fileName, const QString& mask);

// The first existing file of basePath + ".jpg", ".jpeg", ".bmp", ".wmf",
// ".emf", ".png" as a real path; empty when none exists.
QString FindImageFile(const QString& basePath);

// The folders of the system. There is no Windows folder here: the Windows
// folder is "/etc/" (system-wide settings) and the system folder "/usr/lib/"
// (system libraries). The local application-data folder is the user's data
// folder (~/.local/share/); empty when the system gives none.
QString WindowsFolder();
QString SystemFolder();
QString TempFolder();
QString LocalAppDataFolder();
