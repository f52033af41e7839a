#include "directoryaccounts.h"

#include "data/directorylookup.h"
#include "foundation/records.h"

QString DirectoryAccounts::serverName()
{
    return CurrentDirectorySettings().server.trimmed();
}

QStringList DirectoryAccounts::accountNames(const QString& server)
{
    Q_UNUSED(server);
    return {};
}

QString DirectoryAccounts::fullName(const QString& account, const QString& server)
{
    Q_UNUSED(server);
    QString record;
    LookupDirectoryUser(account, QStringLiteral("displayName"), QStringLiteral(", "), record);
    return GetRecordValue(QStringLiteral("displayName"), record);
}

void InstallDirectoryAccounts()
{
    if (CurrentDirectorySettings().server.trimmed().isEmpty())
        SetAccountDirectory(nullptr);
    else
        SetAccountDirectory(std::make_shared<DirectoryAccounts>());
}
