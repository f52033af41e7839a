/*
 * Reduces a message's parameters record to its result and a fixed set of headers, flattens that to
 * readable text and appends it as one line to the log file that matches the outcome.
 */
#include "notify/maillog.h"

#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/records.h"

#include <QFileInfo>

QString MailLogText(const QString& error, const QString& params)
{
    QString record = SetRecordValue(QStringLiteral("Result"),
                                    error.isEmpty() ? QStringLiteral("OK") : QStringLiteral("Failed - ") + error, QString());
    for (const char* key : { "From", "To", "CC", "BCC", "Subject", "Host" }) {
        const QString value = GetRecordValue(QLatin1String(key), params);
        if (!value.isEmpty())
            record += QLatin1String(key) + QLatin1Char('=') + value + QLatin1Char('\t');
    }
    // The record has to be complete before this step, because "=" and TAB are its own separators.
    // A subject "a=b" is logged as "a: b".
    record.replace(QLatin1Char('='), QLatin1String(": "));
    record.replace(QLatin1Char('\t'), QLatin1String(", "));
    // An error text may span lines; the log keeps one line per message.
    record.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return record;
}

void WriteMailLog(const QString& error, const QString& params)
{
    QString file = QStringLiteral("MailLog.txt");
    // Checked anew for each message, so creating or removing the file takes effect without a
    // restart.
    if (!QFileInfo::exists(AppFolder() + file))
        file = error.isEmpty() ? QStringLiteral("MailLogOK.txt") : QStringLiteral("MailLogFailed.txt");
    AppendLog(MailLogText(error, params), false, file);
}

QString WithoutPassword(const QString& params)
{
    return SetRecordValue(QStringLiteral("Password"), QString(), params);
}
