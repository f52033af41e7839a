#pragma once
// The account picker's directory source over the data layer's LDAP lookup
// (data/directorylookup.h, settings [Katalog]). Only a configured server is
// asked: without one the picker lists the local accounts alone and no
// lookup waits on a guessed host.
#include "desk/accounts.h"

class DirectoryAccounts : public AccountDirectory {
public:
    QString serverName() override;
    // The accounts under the configured base (every entry with an account
    // name, but computers', whose names end in "$"), fetched in pages and
    // sorted; the first 255.
    // Empty when the directory cannot be searched.
    QStringList accountNames(const QString& server) override;
    QString fullName(const QString& account, const QString& server) override;
};

// Installs DirectoryAccounts as the picker's directory when [Katalog] names a server.
void InstallDirectoryAccounts();
