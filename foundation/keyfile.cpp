#include "keyfile.h"

#include "codec.h"
#include "paths.h"
#include "system.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QStringList KeyFile::standardNames()
{
    return { SettingsKey, SettingsIv, UserKey, UserIv, UserRightsKey, UserRightsIv };
}

QString KeyFile::defaultPath()
{
    return AppFolder() + QStringLiteral("keys.dat");
}

QString KeyFile::randomKeyText(int length, bool* ok)
{
    const QString text = RandomText(length, QStringLiteral("Chars=") + kAlphabet + u'\t');
    if (ok)
        *ok = !text.isEmpty();
    return text;
}

bool KeyFile::load(const QString& path, const QStringList& required, QString* error)
{
    path_ = path;
    entries_.clear();

    QByteArray original;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return fail(
                error, QStringLiteral("Nyckelfilen kan inte läsas: %1 (%2)").arg(path, file.errorString()));
        original = file.readAll();
        file.close();
        for (QByteArray line : original.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            const qsizetype eq = line.indexOf('=');
            if (eq <= 0)
                continue;
            const QString name = Cp1252::decode(line.left(eq)).trimmed();
            const QString value = Cp1252::decode(line.mid(eq + 1));
            // An empty value is no key; a later line of the name may give one.
            if (name.isEmpty() || value.isEmpty() || contains(name))
                continue;
            entries_.append({ name, value });
        }
    }

    const qsizetype readCount = entries_.size();
    QByteArray added;
    for (const QString& name : required) {
        if (contains(name))
            continue;
        bool ok = false;
        const QString key = randomKeyText(16, &ok);
        if (!ok) {
            entries_.resize(readCount);
            return fail(error, QStringLiteral("Slumptalskällan gav inga nycklar"));
        }
        entries_.append({ name, key });
        added += Cp1252::encode(name) + '=' + Cp1252::encode(key) + "\r\n";
    }
    if (added.isEmpty())
        return true;

    QByteArray content = original;
    if (!content.isEmpty() && !content.endsWith('\n'))
        content += "\r\n";
    content += added;

    QSaveFile out(path);
    // The mode is set on the temporary file before a key reaches it.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(kOwnerOnly)
        || out.write(content) != content.size() || !out.commit()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        entries_.resize(readCount);
        return fail(error, QStringLiteral("Nyckelfilen kan inte skrivas: %1 (%2)").arg(path, reason));
    }
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}

QString KeyFile::value(const QString& name) const
{
    for (const auto& entry : entries_)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    return QString();
}

bool KeyFile::contains(const QString& name) const
{
    for (const auto& entry : entries_)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
