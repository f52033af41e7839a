/*
 * Answers account questions from an optional installed directory and from the computer's own
 * password database. Lists merge both with the directory first, and a full name falls back to the
 * local account when the directory gives none. The installed source is shared by the whole
 * process.
 */
#include "accounts.h"

#include <QSet>

#include <pwd.h>

#include "foundation/text.h"

namespace {

// A function-local static, so it exists from the first call whatever the order of static
// initialisation.
std::shared_ptr<AccountDirectory>& directory()
{
    static std::shared_ptr<AccountDirectory> installed;
    return installed;
}

constexpr uid_t kFirstUserId = 1000;
constexpr uid_t kNobodyId = 65534;

} // namespace

void SetAccountDirectory(std::shared_ptr<AccountDirectory> source)
{
    directory() = std::move(source);
}

std::shared_ptr<AccountDirectory> CurrentAccountDirectory()
{
    return directory();
}

QString DomainControllerName()
{
    const std::shared_ptr<AccountDirectory> source = directory();
    return source ? source->serverName() : QString();
}

QString ListDomainUsers(const QString& serverName)
{
    QStringList names;
    QSet<QString> seen;
    // Compares names without regard to case and keeps the first spelling: after "Reception",
    // "reception" is dropped. Empty names and repeats do not use up the limit.
    const auto add = [&](const QString& name) {
        if (name.isEmpty() || names.size() >= kMaxListedAccounts)
            return;
        const QString key = name.toLower();
        if (seen.contains(key))
            return;
        seen.insert(key);
        names << name;
    };
    // The local shared_ptr keeps the source alive during the calls, even if another is installed
    // meanwhile.
    if (const std::shared_ptr<AccountDirectory> source = directory()) {
        const QString server = serverName.isEmpty() ? source->serverName() : serverName;
        if (!server.isEmpty()) {
            for (const QString& name : source->accountNames(server))
                add(name);
        }
    }
    // Local accounts get only the room left: after 250 directory names, at most 5.
    for (const QString& name : LocalAccountNames())
        add(name);
    return names.join(u'\t');
}

QString WindowsUserFullName(const QString& accountName, const QString& serverName)
{
    if (const std::shared_ptr<AccountDirectory> source = directory()) {
        const QString server = serverName.isEmpty() ? source->serverName() : serverName;
        if (!server.isEmpty()) {
            const QString name = source->fullName(accountName, server);
            if (!name.isEmpty())
                return name;
        }
    }
    return LocalAccountFullName(accountName);
}

QStringList LocalAccountNames()
{
    QStringList names;
    // getpwent walks a position shared by the process, so the walk is rewound first and closed
    // afterwards. Each name is copied before the next call may overwrite the entry.
    setpwent();
    while (const passwd* entry = getpwent()) {
        if (entry->pw_uid >= kFirstUserId && entry->pw_uid != kNobodyId && entry->pw_name)
            names << QString::fromLocal8Bit(entry->pw_name);
    }
    endpwent();
    return names;
}

QString LocalAccountFullName(const QString& accountName)
{
    if (accountName.isEmpty())
        return QString();
    const QByteArray name = accountName.toLocal8Bit();
    const passwd* entry = getpwnam(name.constData());
    if (!entry || entry->pw_uid < kFirstUserId || !entry->pw_gecos)
        return QString();
    // "Front Desk,Room 4,123" gives "Front Desk".
    return QString::fromLocal8Bit(entry->pw_gecos).section(u',', 0, 0).trimmed();
}
