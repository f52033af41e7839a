#pragma once
// Who is logged in: read by the whole program, written by the login, the
// logout and the password change. User-interface thread only.
#include <QString>

#include "desk/passwordhash.h"

struct LoginState {
    QString userName; // as logged in; empty while nobody is
    QString displayName;
    // The password typed at login, kept only as a proof to compare with; the
    // empty password after an automatic login.
    PasswordProof password;
    // 0 "Systemansvarig" (every right); k >= 1 the k-th user type; below 0 a
    // user whose type is unknown (no rights).
    int typeIndex = -1;
    QString advancedRecord; // the type's advanced rights record, taken at login
};

LoginState& CurrentLogin();
