#pragma once
// Names of the computer, user and domain, the logon test for users linked to
// a system account, check digits, random texts, size fitting, and the
// developer's message boxes and stopwatch.
//
// The name, logon, check-digit and random routines may run on any thread; the
// message boxes go through the prompter (foundation/prompt.h).
#include <QString>
#include <QStringList>
#include <QVariantList>

// --- names ----------------------------------------------------------------

// The computer's name: the host name up to its first dot, in upper case (a
// workstation name has no domain part), at most 49 characters; empty when it
// cannot be read. A process-wide override, set from the settings at start-up,
// takes its place, so this desk can take over another workstation's settings.
QString ComputerName();
// An empty name removes the override.
void SetComputerNameOverride(const QString& name);

// The logged-on user's account name, at most 49 characters.
QString WindowsUserName();
// The USERDOMAIN environment variable (at most 29 characters); where it is
// not set, the text "%USERDOMAIN%" itself.
QString UserDomain();
// Only a 32-bit process on 64-bit Windows is one; never here.
bool IsWow64();

// --- the logon test ---------------------------------------------------------

// "domain\user" is split at its first "\"; then CheckWindowsLogon.
bool CheckUserLogon(const QString& user, const QString& password);
// Whether the system accepts the credentials (through PAM). An empty password
// is refused before anything is asked. A domain other than empty, "." or this
// computer's name is passed on as "domain\user", the form directory-backed
// PAM modules take. When the test fails and no domain was given, it is tried
// once more with UserDomain(), but only when that variable is actually set.
// Nothing of the logon is kept.
bool CheckWindowsLogon(const QString& domain, const QString& user, const QString& password);
// The PAM service the test asks; "login" unless set.
QString LogonServiceName();
void SetLogonServiceName(const QString& service);

// --- check digits, random texts, sizes -------------------------------------------

// One digit "0"-"9"; method 1 (and below) Luhn, 2 the weights 3 and 1 of EAN
// and UPC, above 2 the weights 2 and 1 without digit sums. Empty for an empty
// text or one with any character other than 0-9.
QString CheckDigit(const QString& digits, int method);
QString LuhnCheckDigit(const QString& digits);

// length characters drawn evenly from the options record's "Chars", or from
// the 62 characters 1-9, 0, A-Z, a-z. The draw uses the system's
// cryptographic generator: these texts become passwords and card codes.
QString RandomText(int length, const QString& options);

// Index of the first line equal to text (TextEquals); -1 when none.
int IndexOfText(const QString& text, const QStringList& lines);

// Scales width x height to fit maxWidth x maxHeight keeping the aspect ratio,
// growing or shrinking, the computed side rounded halves to even. False (and
// nothing changed) when any of the four is below 1.
bool FitSizeInto(int& width, int& height, int maxWidth, int maxHeight);

// --- developer's aids --------------------------------------------------------

// System-modal information boxes captioned "String", "Integer", "Boolean".
void ShowText(const QString& text);
void ShowInt(qint64 number);
void ShowBool(bool value);
void ShowFmt(const QString& format, const QVariantList& arguments);

// One process-wide start time, unprotected: a developer's aid.
void StartStopwatch();
qint64 StopwatchMs();
// StopwatchMs / 1000 as a decimal number in the regional format + " sek".
QString StopwatchText();
void ShowStopwatch();
void ShowStopwatchMs();
