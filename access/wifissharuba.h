#pragma once
// Guest accounts in the local user database of an Aruba controller through
// its command line over SSH: create (expiring when the visit ends), delete and
// list, with the controller's paging.
//
// The session logs in with UserID and Password and then raises itself to the
// privileged mode with "enable" and the same password. That password is typed
// only in answer to the "Password:" that follows "enable"; a "Password:" at
// any other time fails what is running. With "WiFi Aruba EnabledNoNeed" the
// first command prompt completes the open without the enable step. The
// session is kept until the controller closes it or, with "WiFi Aruba
// FreeAfterSetUser", until an account was created.
#include "access/wifi.h"

#include <QDateTime>
#include <QString>

inline const QString kArubaMorePrompt = QStringLiteral("--More-- (q) quit (u) pageup (/) search (n) repeat");
// What the controller sends to wipe the paging prompt when the next page starts.
inline const QString kArubaPageErase = kArubaMorePrompt + QStringLiteral("\r") + QString(50, QLatin1Char(' ')) + QStringLiteral("\r");

enum ArubaPrompt { ArubaUserPrompt = 1, ArubaPasswordPrompt = 2, ArubaCommandPrompt = 3, ArubaMore = 31, ArubaNoPrompt = 255 };
// The class of a reply by its trimmed end (ignoring case).
int ClassifyPrompt(const QString& reply);

// "MM/DD/YYYY HH:MM" of the create command.
QString ArubaExpiryText(const QDateTime& moment);
// "MM/DD/YYYY HH:MM" as "YYYY-MM-DD HH:MM".
QString ArubaExpiryToIso(const QString& expiry);
// The account list record of a whole (paged) "show local-userdb" reply:
// name = UserType, Lifetime, LifetimeConv, ValidTo, Status with ";" for TAB.
QString ParseArubaUserList(const QString& reply);

bool SshSetUser(const QString& settings, QString& account, QString* error);
bool SshDeleteUser(const QString& settings, const QString& name, QString* error);
bool SshGetUsers(const QString& settings, QString* accounts, QString* error);
// The list dialog of the user interface on a non-empty list; deletes there
// go through SshDeleteUser. Only on the user-interface thread.
bool ShowSshUsers(const QString& settings, QString* error);
// Closes the session.
void SshFree();

class ArubaController : public WifiController {
public:
    bool createUser(const QString& settings, QString& account, bool quiet, QString* error) override;
    bool deleteUser(const QString& settings, const QString& account, bool quiet, QString* error) override;
    bool showUsers(const QString& settings, QString* error) override;
};
