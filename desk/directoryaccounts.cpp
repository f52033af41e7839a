/*
 * Answers the account picker from an LDAP directory. The settings are read afresh at each call; a
 * search yields raw rows that are filtered, sorted and cut here, while a full name comes from a
 * single lookup. The installer goes by the server setting alone when it gives the picker this
 * source or none.
 */
#include "directoryaccounts.h"

#include "data/directorylookup.h"
#include "foundation/records.h"

#include <algorithm>

QString DirectoryAccounts::serverName()
{
    return CurrentDirectorySettings().server.trimmed();
}

QStringList DirectoryAccounts::accountNames(const QString& server)
{
    const DirectorySettings settings = CurrentDirectorySettings();
    DirectorySearch search;
    // The configured server is reached through the settings, which carry its
    // TLS and bind account; another one is named in the address.
    const QString base = settings.baseDn.trimmed();
    const QString host = server.trimmed();
    search.address = host.isEmpty() || host == settings.server.trimmed() ? QStringLiteral("LDAP://") + base
                                                                          : host + u'/' + base;
    search.filter = QStringLiteral("(sAMAccountName=*)");
    search.attributes = { QStringLiteral("sAMAccountName") };
    QList<QStringList> rows;
    if (!SearchDirectoryEntries(search, rows))
        return {};
    QStringList names;
    for (const QStringList& row : std::as_const(rows)) {
        // Computers have account names too; theirs end in "$".
        const QString name = row.value(0);
        if (!name.isEmpty() && !name.endsWith(u'$'))
            names << name;
    }
    // Sorting comes before the cut, so a long list keeps its alphabetically first names.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (names.size() > kMaxListedAccounts)
        names.resize(kMaxListedAccounts);
    return names;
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
    // Calling this again after the setting was emptied replaces an earlier source with none.
    if (CurrentDirectorySettings().server.trimmed().isEmpty())
        SetAccountDirectory(nullptr);
    else
        SetAccountDirectory(std::make_shared<DirectoryAccounts>());
}
