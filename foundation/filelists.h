#pragma once
// Listing the files of a folder by wildcard masks, counting them, their sizes
// and dates as display texts, file times, safe file names, folders, copying
// and waiting for a file to be free.
//
// A mask list is masks separated by ";" (Windows wildcards, matched ignoring
// case, see MatchesWindowsMask); an empty mask list means "*.*". The listing
// routines take the list apart from the left and stop at an empty piece (two
// ";" in a row). Per mask the files come in name order, ignoring case (the
// order the Windows file system gives); only plain files count: folders and
// hidden files (names beginning with ".") are left out. A file matching two
// masks is listed twice. Folders and names are found through ResolvePath, so
// their case does not matter; an entry's folder part is the folder as given.
//
// A detail row is a TAB list of four fields, each followed by TAB: the name,
// the size text, the last-write time as the workstation's date-time text
// (without the time at midnight) and the folder with its trailing separator.
//
// The process-wide FileList and the listing routines that fill it belong to
// the user-interface thread.
#include <QString>
#include <QStringList>

#include "datetimevalue.h"

// Filled by the listing routines; read it right after the call.
QStringList& FileList();

// Full names (folder + name) into FileList, cleared first.
int ListFiles(const QString& folder, const QString& masks);
// Entries separated by ";" or TAB, each a folder path with one mask as its
// file-name part ("*.*" when that is empty); full names into FileList.
int ListFilesByPaths(const QString& paths);
int ListFileNames(const QString& folder, const QString& masks);
int ListFileNamesTo(const QString& folder, const QString& masks, QStringList& list);
int ListFileBaseNames(const QString& folder, const QString& masks);
// Names into FileList (cleared when asked); then every entry of FileList,
// also those that were there before, loses one extension. The result is the
// number of entries in FileList.
int ListFileBaseNamesEx(const QString& folder, const QString& masks, bool clearFirst);
// Detail rows, size "0 kB" for an empty file, into the list (cleared first);
// without a list only counted. 0 when the folder does not exist.
int ListFileDetails(const QString& folder, const QString& masks, QStringList* list = nullptr);
int ListFileDetailsGlobal(const QString& folder, const QString& masks);
// Detail rows appended to the list, sizes grouped by thousands and an empty
// file at "1 kB"; the result is the number of entries in the list.
int ListFileDetailsFormatted(const QString& folder, const QString& masks, QStringList* list = nullptr);

// Plain files matching the masks; every ";" splits (empty pieces are skipped).
int CountFiles(const QString& folder, const QString& masks);

// One detail row of a file or folder (hidden ones too), an empty file at
// "1 kB"; empty when nothing is found.
QString FileDetails(const QString& fileName);
QString FileDateText(const QString& fileName);
qint64 FileSizeOf(const QString& fileName);
// bytes / 1024 + 1, rounded to whole kB (halves away from zero), grouped by
// thousands, + " kB".
QString SizeToKbText(qint64 bytes);
QString FileSizeText(const QString& fileName);

// The type of a file as "icon index TAB type name": the index names the
// type's icon in the process's icon list (ShellIconName gives the icon's
// theme name back) and the type name is the system's description of the
// content type. The first reads an existing file (empty text when there is
// none); the second goes by the name alone.
QString ShellFileTypeInfo(const QString& path);
QString ShellFileTypeInfoByName(const QString& path);
QString ShellIconName(int index);

// "created TAB modified TAB accessed TAB" in local time "yyyy-mm-dd hh:nn:ss"
// of the first file matching the name (a mask is allowed); empty when none.
// Where the file system keeps no creation time, the last-write time stands in.
QString FileTimesText(const QString& fileName);
// Local times, 0 leaving that time unchanged, milliseconds dropped. The file
// system here cannot be told a creation time, so that one is accepted and
// not stored. False when the file cannot be changed.
bool SetFileTimes(const QString& fileName, TDateTime created, TDateTime modified, TDateTime accessed);
// The three times of a FileTimesText text, each "yyyy-mm-dd hh:nn:ss" (or
// the date alone), an empty field counting as 0. A field that is no date and
// time sets nothing and gives false with *error "'<field>' is not a valid
// date and time".
bool SetFileTimesFromText(const QString& fileName, const QString& times, QString* error = nullptr);

// Every character a file name cannot hold replaced by "_": control characters,
// " * / : < > ? |, the backslash unless allowed, the Windows-1252 codes 127-144
// and 147-159, and every "." but the one of a three-letter extension at the end.
QString SafeFileName(const QString& text, bool allowBackslash);

// The folder above, with its trailing separator.
QString ParentDirectory(const QString& folder);
bool FolderExists(const QString& folder);
// Creates the folder and its missing parents; false for an empty text and,
// after telling the user "Kan inte skapa katalog "<folder>"", when that fails.
bool ForceFolder(const QString& folder);

// Copies the files (a TAB list; a name may be a mask) into the destination
// folder, creating it when missing. A file that exists there is replaced; with
// confirm the user is asked first (Yes replaces, No skips, Cancel aborts). A
// file is replaced only once its copy is complete. True when every file was
// copied or skipped on request and nothing was aborted; false for an empty list.
bool ShellCopyFiles(const QString& files, const QString& destination, bool confirm);

// As WaitForFileAccess (foundation/logfile.h).
bool WaitUntilFileFree(const QString& fileName, int seconds);

// The path's universal name: a path on a mounted network share
// ("//server/share" mounted at some folder) as "\\server\share\rest"; every
// other path unchanged.
QString UniversalFileName(const QString& path);
