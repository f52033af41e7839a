#include "layout/layoutlookup.h"

#include "foundation/codec.h"
#include "foundation/language.h"
#include "foundation/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The parts of a stored name below its folder; false when it would leave it.
bool namePartsBelow(const QString& storedName, QStringList* parts)
{
    QString name = storedName.trimmed();
    if (name.isEmpty() || name.startsWith(u'\\') || name.startsWith(u'/')
        || (name.size() >= 2 && name[1] == u':'))
        return false;
    name.replace(u'\\', u'/');
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return false;
        parts->append(part);
    }
    return !parts->isEmpty();
}

bool entryExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The existing path of parts below dir, each part in any case. Folders whose
// names differ only in case ("Sys" and "sys") are all looked into, the one
// of the stored case first; false when the file is in none of them.
bool walkIgnoringCase(const QString& dir, const QStringList& parts, qsizetype i, QString* found)
{
    const QString& part = parts[i];
    const bool last = i + 1 == parts.size();
    const auto descend = [&](const QString& name) {
        const QString path = dir + name;
        if (last) {
            *found = path;
            return true;
        }
        return walkIgnoringCase(path + u'/', parts, i + 1, found);
    };
    const bool exact = entryExists(dir + part);
    if (exact && descend(part))
        return true;
    const QStringList entries
        = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry != part && entry.compare(part, Qt::CaseInsensitive) == 0 && descend(entry))
            return true;
    }
    return false;
}

// The package index is a few sizes and TABs before the FE byte; the index has
// room for 512 bytes.
constexpr qsizetype kIndexRoom = 512;
constexpr char kPackageSeparator = char(0xFE);
// A header line longer than this is taken as far as it was read.
constexpr qsizetype kHeaderLimit = 64 * 1024;

bool looksLikeIndex(const QByteArray& bytes, qsizetype separator)
{
    if (separator <= 0 || !(bytes[0] >= '0' && bytes[0] <= '9'))
        return false;
    for (qsizetype i = 0; i < separator; ++i) {
        const char c = bytes[i];
        if (!((c >= '0' && c <= '9') || c == '\t' || c == ' '))
            return false;
    }
    return true;
}

} // namespace

QString LayoutFileIn(const QString& folder, const QString& storedName)
{
    QStringList parts;
    if (!namePartsBelow(storedName, &parts))
        return QString();
    // No folder: the name is relative to the current folder, as ResolvePath takes it.
    const QString base = folder.isEmpty() ? QString() : AddTrailingBackslash(folder);
    QString found;
    if (walkIgnoringCase(AddTrailingBackslash(ResolvePath(folder.isEmpty() ? QStringLiteral(".") : base)), parts, 0, &found))
        return found;
    return ResolvePath(base + parts.join(u'/'));
}

QString WithImpliedExtension(const QString& name, const QString& extension)
{
    if (name.isEmpty() || !FileExtNoDot(name).isEmpty())
        return name;
    return name + u'.' + extension;
}

bool LayoutFileExistsIn(const QString& folder, const QString& storedName)
{
    const QString path = LayoutFileIn(folder, storedName);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString LayoutTemplatesFolder(const QString& programFolder)
{
    return AddTrailingBackslash(LayoutFileIn(programFolder, QStringLiteral("Sys/LayoutMallar")));
}

bool IsPlainLayoutName(const QString& name, QString* error)
{
    const QString trimmed = name.trimmed();
    bool plain = !trimmed.isEmpty() && trimmed != QLatin1String(".") && !trimmed.contains(QLatin1String(".."));
    for (const QChar c : trimmed) {
        if (c == u'\\' || c == u'/' || c == u':' || c.unicode() < 32)
            plain = false;
    }
    if (!plain && error) {
        *error = TranslateFmt(QStringLiteral("Not a layout name"),
            QStringLiteral("%s kan inte användas som namn på en layout. Ange ett namn utan katalog."), { name });
    }
    return plain;
}

bool ReadLayoutHeaderLine(const QString& fileName, LayoutLine* header)
{
    *header = LayoutLine();
    // Unbuffered: each read asks the file for one chunk, never for more. A
    // path that opens as it is needs no resolving (a name from a listing).
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        file.setFileName(ResolvePath(fileName));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return false;
    }
    QByteArray bytes;
    qsizetype start = -1;
    qsizetype end = -1;
    while (end < 0 && bytes.size() < kHeaderLimit) {
        const QByteArray chunk = file.read(4096);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        if (start < 0 && (bytes.size() > kIndexRoom + 1 || file.atEnd())) {
            const qsizetype separator = bytes.left(kIndexRoom + 1).indexOf(kPackageSeparator);
            start = looksLikeIndex(bytes, separator) ? separator + 1 : 0;
        }
        if (start >= 0) {
            const qsizetype cr = bytes.indexOf('\r', start);
            const qsizetype lf = bytes.indexOf('\n', start);
            end = cr < 0 ? lf : (lf < 0 ? cr : qMin(cr, lf));
        }
    }
    if (start < 0) {
        const qsizetype separator = bytes.left(kIndexRoom + 1).indexOf(kPackageSeparator);
        start = looksLikeIndex(bytes, separator) ? separator + 1 : 0;
    }
    if (end < 0)
        end = bytes.size();
    if (end <= start)
        return false;
    *header = LayoutLine::parse(Cp1252::decode(bytes.constData() + start, end - start));
    return !header->isEmpty();
}
