#pragma once
// The Windows network-logon test done through PAM: the credentials are
// authenticated and the account checked, and nothing of the logon is kept
// (no session is opened, no credentials are established).
#include <QString>

namespace Platform {

// True when the PAM service accepts user and password and the account is
// usable now. *error (when given) gets PAM's reason on failure. An empty user
// or password is refused here, before PAM is asked.
//
// PAM keeps its own failure delay, so a wrong password costs the caller a few
// seconds; that is the point of it. A process that is not root can, with the
// usual pam_unix set-up, only verify the password of the user it runs as.
bool CheckPamLogon(const QString& service, const QString& user, const QString& password,
                   QString* error = nullptr);

} // namespace Platform
