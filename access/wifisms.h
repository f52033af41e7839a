#pragma once
// Guest Wi-Fi credentials by SMS: an e-mail to an e-mail-to-SMS provider,
// addressed as the visitor's mobile number at the provider's domain, sent
// through the SMS keys of the Wi-Fi settings record.
//
// The mail itself goes through the notification service's one-message send,
// which the desk installs here (the access room sits beside notify, not
// above it). The send always runs on the user-interface thread.
#include <QString>

#include <functional>

struct WifiMailHooks {
    std::function<QString()> smtpParams;               // MailSmtpParams
    std::function<void(const QString&)> setSmtpParams; // SetMailSmtpParams
    // SendMailMessage in mode 0: true when handed over.
    std::function<bool(const QString& from, const QString& to, const QString& body, const QString& subject)> send;
};
void InstallWifiMailHooks(const WifiMailHooks& hooks);

// The visit record carries the row, the recipient's fields and the Wlan
// fields. False with WifiLastError set on failure.
bool WifiSendSMS(const QString& visitRecord);

// The number of the visit record's number field with "-" and blanks removed;
// empty when that is no integer text.
QString SmsNumber(const QString& visitRecord, const QString& settings);
// Number + "@" + provider (the "@" only when the provider holds none).
QString SmsAddress(const QString& number, const QString& provider);
