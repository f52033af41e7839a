/*
 * Splits the bytes of a stored layout into its text and pictures, joins them again, and keeps
 * pictures as files in a temporary folder. A package is an index of tab-ended decimal sizes, a
 * separator byte, the layout text and then the pictures in index order. Splitting and joining
 * share the limit on the index length, so what one writes the other can read whole. The folder
 * half works on a path that is empty until ensure succeeds; storing, loading and looking up all go
 * through fileOf, which turns a `dat` value into a file path.
 */
#include "layout/layoutpackage.h"

#include "foundation/filelists.h"
#include "foundation/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr char kSeparator = char(0xFE);
constexpr qsizetype kIndexLimit = 512;
constexpr qsizetype kKeptIndexCharacters = 255;

// A size entry: decimal digits only; nothing for any other text or a number past the file.
std::optional<qint64> sizeOf(const QByteArray& entry)
{
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow.
    if (entry.isEmpty() || entry.size() > 18)
        return std::nullopt;
    for (char c : entry) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return entry.toLongLong();
}

} // namespace

// Adds up whole lines from `from` on while they begin with "typ" in either case, line feed
// included. "typ=a\nTYPb\n" followed by picture bytes gives 6 + 5 = 11. A last line without a line
// feed is not counted.
qsizetype LayoutTextSize(const QByteArray& bytes, qsizetype from)
{
    qsizetype total = 0;
    qsizetype lineStart = from;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        const QByteArray head = bytes.mid(lineStart, 3).toLower();
        if (head != "typ")
            break;
        total += i + 1 - lineStart;
        lineStart = i + 1;
    }
    return total;
}

bool SplitLayoutPackage(const QByteArray& bytes, PackageParts* parts, QStringList* warnings, QString* error)
{
    *parts = PackageParts();
    const qsizetype separator = bytes.indexOf(kSeparator);
    if (separator < 0) {
        parts->text = bytes;
        return true;
    }
    parts->isPackage = true;
    QByteArray index = bytes.left(separator);
    // The loop below takes only entries that a tab ends, so the last size would be lost without
    // this. An empty index becomes one empty entry and is refused as having no text size.
    if (!index.endsWith('\t'))
        index += '\t';
    // The first size and at most 255 characters after it, as every reader keeps them.
    QList<QByteArray> entries;
    QByteArray rest = index;
    while (true) {
        const qsizetype tab = rest.indexOf('\t');
        if (tab < 0)
            break;
        entries.append(rest.left(tab));
        // The first pass cuts the rest to the kept length; later passes only shorten it. A size
        // that the cut leaves without its tab is dropped.
        rest = rest.mid(tab + 1, kKeptIndexCharacters);
    }
    const std::optional<qint64> first = entries.isEmpty() ? std::nullopt : sizeOf(entries.first());
    if (!first) {
        if (error)
            *error = QStringLiteral("the package index does not begin with the size of the layout text");
        return false;
    }
    const qsizetype bodyStart = separator + 1;
    const qint64 available = bytes.size() - bodyStart;
    qint64 sum = 0;
    QList<qint64> sizes;
    for (const QByteArray& entry : entries) {
        // An unreadable picture size counts as 0 and yields an empty picture, so the pictures
        // after it keep their positions.
        const qint64 size = sizeOf(entry).value_or(0);
        sizes.append(size);
        sum += size;
    }
    qint64 textSize = sizes.first();
    // With index sizes 100, 40 and 60 the body must hold 200 bytes. Any other length means the
    // index is out of step, and the text size is then counted from the lines themselves; the
    // picture sizes are still taken from the index.
    if (sum > 0 && sum != available) {
        const qint64 repaired = LayoutTextSize(bytes, bodyStart);
        if (repaired != textSize && warnings)
            warnings->append(QStringLiteral("the package index gives %1 bytes of layout text, %2 are there")
                                 .arg(textSize)
                                 .arg(repaired));
        textSize = repaired;
    }
    if (textSize > available)
        textSize = LayoutTextSize(bytes, bodyStart);
    parts->text = bytes.mid(bodyStart, textSize);
    qint64 offset = bodyStart + textSize;
    for (qsizetype k = 1; k < sizes.size(); ++k) {
        // Comparing with the bytes left, rather than adding the size to the offset, keeps a huge
        // size from overflowing.
        if (sizes[k] > bytes.size() - offset) {
            if (warnings)
                warnings->append(QStringLiteral("picture %1 of %2 bytes runs past the end of the package; it and the "
                                                "pictures after it are left out")
                                     .arg(k)
                                     .arg(sizes[k]));
            break;
        }
        parts->pictures.append(bytes.mid(offset, sizes[k]));
        offset += sizes[k];
    }
    return true;
}

bool JoinLayoutPackage(const QByteArray& text, const QList<QByteArray>& pictures, QByteArray* bytes, QString* error)
{
    QByteArray pictureIndex;
    for (const QByteArray& picture : pictures)
        pictureIndex += QByteArray::number(picture.size()) + '\t';
    const QByteArray index = QByteArray::number(text.size()) + '\t' + pictureIndex;
    // Pictures of five-digit sizes take six characters each: 42 of them need 252 and fit, 43 need
    // 258 and are refused, since splitting would cut the index.
    if (pictureIndex.size() > kKeptIndexCharacters || index.size() + 1 > kIndexLimit) {
        if (error)
            *error = QStringLiteral("the layout has more pictures than a package index can hold (%1 characters of "
                                    "%2); save fewer or smaller pictures")
                         .arg(pictureIndex.size())
                         .arg(kKeptIndexCharacters);
        return false;
    }
    QByteArray out;
    qsizetype total = index.size() + 1 + text.size();
    for (const QByteArray& picture : pictures)
        total += picture.size();
    out.reserve(total);
    out += index;
    out += kSeparator;
    out += text;
    for (const QByteArray& picture : pictures)
        out += picture;
    *bytes = out;
    return true;
}

QString LogoStoreName(const QString& dat)
{
    QString name = SafeFileName(dat, false);
    // SafeFileName keeps "." only before a three-letter extension; a name of
    // dots alone or none at all never names a file of the folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

LogoFolder::~LogoFolder()
{
    remove();
}

// Only finds the first free number; the folder does not exist until ensure creates it.
QString LogoFolder::newFolderName()
{
    const QString base = QDir(TempFolder()).filePath(QStringLiteral("LayoutEdit_LogoDir_"));
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!QFileInfo::exists(candidate))
            return candidate + QLatin1Char('/');
    }
}

bool LogoFolder::ensure(bool clearFiles, QString* error)
{
    if (path_.isEmpty() || !QDir(path_).exists()) {
        const QString folder = path_.isEmpty() ? newFolderName() : path_;
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("cannot create the picture folder %1").arg(folder);
            return false;
        }
        // Set only after the folder exists, so a failed first attempt leaves the path empty. A
        // folder deleted meanwhile is made again under its old path.
        path_ = folder;
    }
    if (clearFiles)
        clear();
    return true;
}

void LogoFolder::clear()
{
    if (path_.isEmpty())
        return;
    QDir dir(path_);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

// The files go first because rmdir removes only an empty folder. Clearing the path makes a second
// call, such as the destructor's, do nothing.
void LogoFolder::remove()
{
    if (path_.isEmpty())
        return;
    clear();
    QDir().rmdir(path_);
    path_.clear();
}

bool LogoFolder::isEmpty() const
{
    return path_.isEmpty() || QDir(path_).entryList(QDir::Files | QDir::Hidden).isEmpty();
}

QString LogoFolder::fileOf(const QString& dat) const
{
    const QString name = LogoStoreName(dat);
    if (path_.isEmpty() || name.isEmpty())
        return QString();
    const QString file = QDir(path_).filePath(name);
    // The store name holds no separator; this only guards against a future change there.
    if (QFileInfo(file).absolutePath() != QFileInfo(QDir(path_).path()).absoluteFilePath())
        return QString();
    return file;
}

bool LogoFolder::store(const QString& dat, const QByteArray& bytes)
{
    const QString file = fileOf(dat);
    if (file.isEmpty())
        return false;
    // The first picture stored under a name stays until the folder is cleared; the new bytes are
    // not compared with it.
    if (QFileInfo::exists(file))
        return true;
    // QSaveFile puts the file in place only on commit, so a failed write leaves no partial picture
    // for contains to find.
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

// A missing file and an empty one both give an empty array; contains tells them apart.
QByteArray LogoFolder::load(const QString& dat) const
{
    const QString file = fileOf(dat);
    if (file.isEmpty())
        return QByteArray();
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool LogoFolder::contains(const QString& dat) const
{
    const QString file = fileOf(dat);
    return !file.isEmpty() && QFileInfo::exists(file);
}
