#pragma once
// The accounts the account picker offers: those of the directory (when one is
// installed) and the local accounts of this computer (uid 1000 and above).
// One batch only, as the picker always took: at most 255 accounts.
#include <QString>
#include <QStringList>

#include <memory>

inline constexpr int kMaxListedAccounts = 255;

// A source of directory accounts, installed by the program when a directory
// is set up (tests install a fake).
class AccountDirectory {
public:
    virtual ~AccountDirectory() = default;
    // The directory's server; empty when none is reachable.
    virtual QString serverName() = 0;
    virtual QStringList accountNames(const QString& server) = 0;
    // Empty when the account has none or the lookup fails.
    virtual QString fullName(const QString& account, const QString& server) = 0;
};

void SetAccountDirectory(std::shared_ptr<AccountDirectory> directory);
std::shared_ptr<AccountDirectory> CurrentAccountDirectory();

// The directory's server, empty when there is no directory.
QString DomainControllerName();
// Directory accounts of the server (empty: DomainControllerName), then the
// local ones not already listed; a TAB list of at most 255 names.
QString ListDomainUsers(const QString& serverName);
// The directory's full name of the account, else the local account's.
QString WindowsUserFullName(const QString& accountName, const QString& serverName);

// Local accounts with uid 1000 and above (not "nobody"), in the order the
// system lists them.
QStringList LocalAccountNames();
// The first field of the account's comment (GECOS) field.
QString LocalAccountFullName(const QString& accountName);
