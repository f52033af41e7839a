#pragma once
// Opt-in log files: a line is appended only to a log file that already exists
// in the program folder, so creating the (empty) file switches a log on and
// deleting it switches it off again. Logging never raises; a line that cannot
// be written to a log that is on is dropped and the failure kept, so that an
// unattended run can say so and end with an error.
//
// A line is "yyyy-mm-dd hh:nn:ss:zzz" (":zzz" only while the millisecond flag
// is on), a blank, the message and CR LF, in Windows-1252.
//
// Threads of one process and several processes (workstations sharing the
// folder, a scheduled second instance) append to the same files. Within the
// process one lock serialises every append and every save of the run log;
// between processes each append holds an exclusive advisory lock (flock) on
// the file while it writes, and a writer that cannot get it within about 3
// seconds drops its line. So no line is lost to another writer and no line is
// torn. Safe on any thread.
#include <QString>
#include <QStringList>
#include <QVariantList>

// Process-wide; off at start, the main window turns it on.
void SetLogMilliseconds(bool on);
bool LogMilliseconds();

// Appends the message to (AppFolder or ModuleFolder) + fileName when that
// file exists. False when it exists and the line could not be written.
bool AppendLog(const QString& message, bool useModuleFolder, const QString& fileName);
// "Loggfilen kan inte skrivas: " + path + the reason, once per log and reason,
// for every line dropped so far in this process.
QStringList LogWriteFailures();
// The message formatted printf-style (FormatText); with no arguments the
// format is the message as it stands, and a format that does not fit its
// arguments is written as it stands too.
void AppendLogFmt(const QString& format, const QVariantList& arguments, bool useModuleFolder,
                  const QString& fileName);
// AppendLog into "log.txt" of the program folder.
void WriteLogLine(const QString& message);
void WriteLogLineFmt(const QString& format, const QVariantList& arguments);

// True when the file could be held exclusively (no other writer holding it)
// within the time: one try for 0 seconds, retries every 100 ms up to the
// given seconds, and without end for a negative number.
bool WaitForFileAccess(const QString& fileName, int seconds);

// Adds the message ("yyyy-mm-dd hh:nn:ss" and a blank in front when asked) to
// the run log kept in memory, then writes every line of the run log over
// "log.txt" of the program folder, creating the file when it is missing.
void AddSessionLogLine(const QString& message, bool withTimestamp);
