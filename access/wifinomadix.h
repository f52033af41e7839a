#pragma once
// Guest accounts on a Nomadix gateway: XML commands posted to the gateway's
// command page (Host, the full URL) with its HTTP login (UserID, Password).
// The commands are written by an XML writer, so a value with "&" or "<"
// arrives escaped; they go out as the program's 8-bit text.
//
// The opt-in trace files "sent_to_nomadix.txt" and "recived_from_nomadix.txt"
// of the program folder are overwritten at every create (only when they
// exist), with both passwords as asterisks.
#include "access/wifi.h"

#include <QString>

// The USER_ADD command for the clock's now; *validTo receives the end of the
// account ("yyyy-mm-dd hh:nn:ss").
QString NomadixAddCommand(const QString& account, const QString& settings, QString* validTo);
QString NomadixDeleteCommand(const QString& account);
// Seconds the account lasts from now and its end, by GiltTom and Lifetime.
qint64 NomadixValidSeconds(const QString& giltTom, const QString& lifetime, QString* validTo);

// The gateway's reply to the last create or delete (or the HTTP error text).
QString NomadixLastReply();

// True when the reply holds RESULT="OK" (any case). The account gets ValidTo.
bool CreateNomadixUser(const QString& settings, QString& account);
bool DeleteNomadixUser(const QString& settings, const QString& account);

class NomadixController : public WifiController {
public:
    bool createUser(const QString& settings, QString& account, bool quiet, QString* error) override;
    bool deleteUser(const QString& settings, const QString& account, bool quiet, QString* error) override;
};
