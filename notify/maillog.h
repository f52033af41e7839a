#pragma once
// The opt-in mail log: one line per message outcome in "MailLog.txt" of the
// program folder, or, while that file does not exist, failures in
// "MailLogFailed.txt" and successes in "MailLogOK.txt". Only files that exist
// are written. A line reads
//   2024-05-10 09:00:01 Result: OK, From: a@b, To: c@d, Subject: Hej, Host: smtp, 
// with the message's From, To, CC, BCC, Subject and Host (those not empty),
// every "=" of the entries written as ": ". Passwords never reach it.
// Safe on any thread.
#include <QString>

// An empty error text means success.
void WriteMailLog(const QString& error, const QString& params);
// The text after the time, for tests and the trace lines.
QString MailLogText(const QString& error, const QString& params);
// The parameters record without its "Password" entry, for trace lines.
QString WithoutPassword(const QString& params);
