#pragma once
// Guest accounts on a Nexus access gateway through its SOAP services: a login
// (authenticate) gives a session, then the account is looked up, removed
// when it exists, and added. Host is the services' base URL; UserID and
// Password the administrator's login, AuthorizeMethod the gateway's numeric
// authentication method. Bodies are written by an XML writer and go out in
// UTF-8; the trace ("wifilog.txt", opt-in) carries no password or session.
#include "access/wifi.h"

#include <QDate>
#include <QString>

inline const QString kNexusAuthenticationNamespace = QStringLiteral("urn:guestgateway:ws:authentication:v1");
inline const QString kNexusUserNamespace = QStringLiteral("urn:guestgateway:ws:user:v1");

// Milliseconds since 1970-01-01 00:00 UTC of the day's local midnight.
qint64 DateToUnixMillis(const QDate& date);
// The date of a visit time ("yyyy-mm-dd", "yyyy-mm-dd hh:nn" or the
// workstation's short date); invalid when it holds none.
QDate NexusVisitDate(const QString& text);

QString NexusAuthenticateBody(const QString& settings);
// operation "getAccount" or "remove".
QString NexusAccountBody(const QString& operation, const QString& settings, const QString& session, const QString& userName);
// For the clock's today when the account has no dates.
QString NexusAddBody(const QString& settings, const QString& session, const QString& account);

// The missing settings ("Host, Authentiseringsmetod, ..."); empty when none.
QString NexusMissingSettings(const QString& settings);

// True when the add reply names a non-empty "smsnotify" value.
bool NexusSetUser(const QString& settings, const QString& account, QString* error);

class NexusController : public WifiController {
public:
    bool createUser(const QString& settings, QString& account, bool quiet, QString* error) override;
};
