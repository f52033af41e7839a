/*
 * Loads name and text pairs from one Windows-1252 file, or creates that file with fresh random
 * texts, and answers lookups from memory. load() empties the object first and fills entries_ only
 * once the whole file has passed its checks or the new file has been committed, so a failed load
 * leaves nothing to look up. value() and contains() read that list and do not touch the disk, so
 * load() has to run before them.
 */
#include "keyfile.h"

#include "codec.h"
#include "paths.h"
#include "system.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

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

namespace {

// A line the program wrote: name=value, the name printable.
bool isKeyLine(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    // At least one byte must stand before the "=": "abc" (eq -1) and "=abc" (eq 0) are both
    // refused.
    if (eq <= 0)
        return false;
    for (qsizetype i = 0; i < eq; ++i) {
        // Without the cast a signed char would make a byte such as 0xE5 negative, and the test
        // below would refuse it as a control character.
        const uchar c = uchar(line[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool isCommentOrBlank(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    return t.isEmpty() || t.startsWith('#') || t.startsWith(';');
}

} // namespace

bool KeyFile::load(const QString& path, const QStringList& required, QString* error, bool createWhenMissing)
{
    path_ = path;
    entries_.clear();
    damaged_ = false;

    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return fail(
                error, QStringLiteral("Nyckelfilen kan inte läsas: %1 (%2)").arg(path, file.errorString()));
        const QByteArray original = file.readAll();
        file.close();
        // Every line the program writes ends with a line end; a file that
        // stops without one was cut short.
        bool whole = original.endsWith('\n');
        QList<QPair<QString, QString>> read;
        // Captures the list by reference, so the same test finds duplicates while reading and
        // missing names afterwards.
        const auto known = [&read](const QString& name) {
            for (const auto& entry : read)
                if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // "a=1\r\n" splits into "a=1\r" and an empty piece, which is skipped as blank. An empty
        // file has no line end and so counts as damaged.
        for (QByteArray line : original.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (isCommentOrBlank(line))
                continue;
            if (!isKeyLine(line)) {
                whole = false;
                break;
            }
            const qsizetype eq = line.indexOf('=');
            // Only the name is trimmed: "a = b=c" gives the name "a" and the value " b=c", blank
            // included.
            const QString name = Cp1252::decode(line.left(eq)).trimmed();
            const QString value = Cp1252::decode(line.mid(eq + 1));
            // An empty value is no key; a later line of the name may give one.
            if (name.isEmpty() || value.isEmpty() || known(name))
                continue;
            // The first non-empty value wins: after "user.key=", "user.key=A" and "USER.KEY=B" the
            // value is A.
            read.append({ name, value });
        }
        for (const QString& name : required)
            whole = whole && known(name);
        // Keys made up for a damaged file would make everything written
        // under the lost ones unreadable for good: the file stays as it is.
        if (!whole) {
            // Set only on this path, so a caller can tell a damaged file from one that is absent
            // or cannot be opened.
            damaged_ = true;
            return fail(error, QStringLiteral("Nyckelfilen är skadad: %1").arg(path));
        }
        entries_ = read;
        return true;
    }
    if (!createWhenMissing)
        return fail(error, QStringLiteral("Nyckelfilen saknas: %1").arg(path));

    // Collected aside, so a generator that fails halfway leaves neither a file nor entries behind.
    QByteArray content;
    QList<QPair<QString, QString>> made;
    for (const QString& name : required) {
        bool ok = false;
        const QString key = randomKeyText(16, &ok);
        if (!ok)
            return fail(error, QStringLiteral("Slumptalskällan gav inga nycklar"));
        made.append({ name, key });
        content += Cp1252::encode(name) + '=' + Cp1252::encode(key) + "\r\n";
    }

    QSaveFile out(path);
    // The mode is set on the temporary file before a key reaches it.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(kPrivateFileMode)
        || out.write(content) != content.size() || !out.commit()) {
        // Taken before cancelWriting(), which can replace the error text with its own.
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(error, QStringLiteral("Nyckelfilen kan inte skrivas: %1 (%2)").arg(path, reason));
    }
    QFile::setPermissions(path, kPrivateFileMode);
    entries_ = made;
    return true;
}

QString KeyFile::value(const QString& name) const
{
    // load() stores no empty value, so an empty result means that the name is absent.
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
