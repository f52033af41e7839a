/*
 * Turns a visit record into an e-mail for an SMS provider and sends it with the SMS server's own
 * mail parameters. WifiSendSMS works out number, address, subject and body, then either shows the
 * message in a box (server "demo") or sends it through the installed hooks. The hooks are shared
 * by the whole process behind a mutex and must be installed before a real send. Failures leave
 * their reason in the Wi-Fi last error, which is cleared at the start.
 */
#include "access/wifisms.h"

#include "access/wifi.h"
#include "foundation/logfile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/templates.h"
#include "foundation/text.h"

#include <mutex>

namespace {

std::mutex& hooksMutex()
{
    static std::mutex m;
    return m;
}

WifiMailHooks& hooks()
{
    static WifiMailHooks h;
    return h;
}

} // namespace

void InstallWifiMailHooks(const WifiMailHooks& newHooks)
{
    std::lock_guard g(hooksMutex());
    hooks() = newHooks;
}

// Two lookups: the settings name the field, and the visit record holds the number in it. "070-123
// 45 67" becomes "0701234567"; other separators are left in and go to the integer test.
QString SmsNumber(const QString& visitRecord, const QString& settings)
{
    QString number = GetRecordValue(GetRecordValue(QStringLiteral("sms.numberfield"), settings), visitRecord);
    number.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    return IsIntegerText(number) ? number : QString();
}

QString SmsAddress(const QString& number, const QString& provider)
{
    return provider.contains(QLatin1Char('@')) ? number + provider : number + QLatin1Char('@') + provider;
}

bool WifiSendSMS(const QString& visitRecord)
{
    WriteLogLine(QStringLiteral("WifiSendSMS - 1"));
    SetWifiLastError(QString());
    const QString settings = WifiSettings();
    const auto sms = [&](const char* key) { return GetRecordValue(QString::fromLatin1(key), settings); };

    const QString number = SmsNumber(visitRecord, settings);
    if (number.isEmpty()) {
        SetWifiLastError(QStringLiteral("Number not numeric."));
        return false;
    }
    const QString from = sms("sms.smtp.sender");
    const QString to = SmsAddress(number, sms("sms.smtp.provider"));
    const QString subject = ExpandTemplate(sms("sms.subject"), visitRecord);
    // Character 0xFF stands for a line break in the stored body. It is replaced before the
    // template is expanded, so the same character in a visitor's own data is left alone.
    const QString body = ExpandTemplate(QString(sms("sms.body")).replace(QChar(0xFF), QStringLiteral("\r\n")), visitRecord);
    // Masked in the log only; the message itself needs both passwords in plain text.
    const QStringList secrets { GetRecordValue(QStringLiteral("WlanPassword"), visitRecord),
        GetRecordValue(QStringLiteral("WlanSSIDPassword"), visitRecord) };
    WriteLogLine(QStringLiteral("WifiSendSMS - 2 from: %1, to: %2, sub: %3, bod: %4")
                     .arg(from, to, MaskSecrets(subject, secrets), MaskSecrets(body, secrets)));

    if (TextEquals(sms("sms.smtp.server"), QStringLiteral("demo"))) {
        const QString text = QStringLiteral("From: %1\r\nTo: %2\r\nSubject: %3\r\nBody: %4").arg(from, to, subject, body);
        RunOnGuiThread([text] { InfoBox(text); });
        WriteLogLine(QStringLiteral("WifiSendSMS - 4 res: "));
        return true;
    }

    WifiMailHooks mail;
    {
        // Copied so that the lock is not held during the send, which may take long or install
        // hooks itself.
        std::lock_guard g(hooksMutex());
        mail = hooks();
    }
    // All three are required, because the send below has to swap the mail parameters and put them
    // back.
    if (!mail.send || !mail.smtpParams || !mail.setSmtpParams) {
        SetWifiLastError(QStringLiteral("Sms ") + QStringLiteral("finns inte i denna version"));
        return false;
    }
    QString params;
    params = SetRecordValue(QStringLiteral("Host"), sms("sms.smtp.server"), params);
    params = SetRecordValue(QStringLiteral("Port"), GetRecordValueDef(QStringLiteral("sms.smtp.port"), settings, QStringLiteral("25")), params);
    params = SetRecordValue(QStringLiteral("UserID"), sms("sms.smtp.userid"), params);
    params = SetRecordValue(QStringLiteral("Password"), sms("sms.smtp.password"), params);
    WriteLogLine(QStringLiteral("WifiSendSMS - 3 set: ")
        + SetRecordValue(QStringLiteral("Password"), params.contains(QStringLiteral("Password=")) ? QStringLiteral("********") : QString(), params));

    bool sent = false;
    const bool ran = RunOnGuiThread([&] {
        // The mail parameters are shared with ordinary mail, so they are saved, replaced for this
        // one message and restored whether or not the send succeeds. Doing it all in one call
        // keeps the swap on the user-interface thread.
        const QString saved = mail.smtpParams();
        mail.setSmtpParams(params);
        // The hook takes body before subject, the reverse of the log line above; both are strings,
        // so a mix-up would compile.
        sent = mail.send(from, to, body, subject);
        mail.setSmtpParams(saved);
    });
    if (!ran || !sent)
        SetWifiLastError(QStringLiteral("Misslyckades att skicka epost till \"%1\".").arg(to));
    WriteLogLine(QStringLiteral("WifiSendSMS - 4 res: ") + WifiLastError());
    return ran && sent;
}
