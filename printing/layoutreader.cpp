/*
 * Reads layout files, packages with embedded pictures and value lists, and finds the pictures and
 * companion files that a layout names. Apart from the older .lay form, file bytes are decoded as
 * CP1252, cut into lines and passed to LayoutOfLines; the first line serves as the header. A
 * package has an index of sizes before its text and the picture bytes after it. LoadCardLayouts
 * takes layouts from a locked cache that checks a file's time and size, whereas ReadLayoutHeader
 * and LayoutPageSize read from disk on each call.
 */
#include "layoutreader.h"

#include "engine.h"
#include "geometry.h"
#include "printvalues.h"

#include "layout/layoutline.h"
#include "layout/layoutlookup.h"
#include "layout/layoutpackage.h"
#include "layout/oldlayout.h"
#include "layout/layoutunits.h"

#include "imaging/imagefiles.h"
#include "imaging/metafile.h"

#include "foundation/codec.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"
#include "foundation/text.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QRegularExpression>

#include <utility>

namespace {

QString engineFolder;

QStringList splitLines(const QString& text)
{
    // "\r\n" is tried first, so a Windows line end counts as one break and not two. Only one empty
    // line at the end is dropped; empty lines elsewhere stay.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isScaledKey(const QString& key)
{
    return key == QLatin1String("top") || key == QLatin1String("lft") || key == QLatin1String("wid")
        || key == QLatin1String("hei") || key == QLatin1String("fsz");
}


bool readWholeFile(const QString& fileName, QByteArray& bytes)
{
    QFile file(ResolvePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

// The index text (before the 0xFE byte) and the layout text after it; false
// for a plain file without the byte.
bool splitPackage(const QByteArray& bytes, QStringList& sizes, qsizetype& textStart)
{
    // The first 0xFE ends the index, so the same byte may occur again in the layout text or the
    // pictures.
    const qsizetype marker = bytes.indexOf(char(0xFE));
    if (marker < 0)
        return false;
    QString index = Cp1252::decode(bytes.left(marker));
    // With a closing tab ensured, the item removed below is just the empty one after it: "120 TAB
    // 300" gives two sizes with or without a final tab.
    if (!index.endsWith(QLatin1Char('\t')))
        index += QLatin1Char('\t');
    sizes = index.split(QLatin1Char('\t'));
    sizes.removeLast();
    textStart = marker + 1;
    return true;
}

qsizetype sizeAt(const QStringList& sizes, int n)
{
    bool ok = false;
    // An index beyond the list gives an empty text, which fails the conversion and throws like any
    // other bad size.
    const qsizetype size = sizes.value(n).trimmed().toLongLong(&ok);
    if (!ok || size < 0)
        throw LayoutError(QStringLiteral("Layoutpaketets index är felaktigt: \"%1\"").arg(sizes.value(n)));
    return size;
}

QString layoutTextOf(const QByteArray& bytes, const QStringList& sizes, qsizetype textStart)
{
    const qsizetype size = sizeAt(sizes, 0);
    // mid would quietly return a shorter text, so a cut-off package has to be caught here.
    if (textStart + size > bytes.size())
        throw LayoutError(QStringLiteral("Layoutpaketet är kortare än sitt index"));
    return Cp1252::decode(bytes.mid(textStart, size));
}

} // namespace

QString EngineFolder()
{
    const QString folder = engineFolder.isEmpty() ? AppFolder() : engineFolder;
    // The folder must end in a slash, because FindLayoutImage appends names directly to it.
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('/');
}

void SetEngineFolder(const QString& folder)
{
    engineFolder = folder;
}

double LayoutMm(const LayoutLine& line, const QString& key, double zoom)
{
    const double mm = ParseLayoutDecimal(line.value(key));
    // Only positions and sizes follow the zoom: at 50, an lft of 20 gives 10, while a key such as
    // eml keeps its value. A zoom of 0 or less scales nothing.
    return zoom > 0 && isScaledKey(key) ? mm * zoom / 100 : mm;
}

Layout LayoutOfLines(const QStringList& lines)
{
    Layout layout;
    layout.lines().reserve(lines.size());
    for (const QString& line : lines)
        layout.append(LayoutObject::read(line));
    return layout;
}

QString RecordValueNoCase(const QString& name, const QString& record)
{
    if (name.isEmpty())
        return {};
    // The lookup uses the name with its closing "=", and callers may pass it with or without.
    return LayoutLine::parse(record).valueNoCase(name.endsWith(QLatin1Char('=')) ? name : name + QLatin1Char('='));
}

QString TabItem(int index, const QString& list)
{
    if (list.isEmpty() || index < 0)
        return {};
    const QString padded = list.endsWith(QLatin1Char('\t')) ? list : list + QLatin1Char('\t');
    const QStringList items = padded.split(QLatin1Char('\t'));
    // The last item after padding is the empty one behind the final tab and does not count. For "a
    // TAB b", indexes 0 and 1 give a and b, and 2 gives an empty text.
    return index < items.size() - 1 ? items.at(index) : QString();
}

int TabItemCount(const QString& list)
{
    if (list.isEmpty())
        return 0;
    // Agrees with TabItem: a final tab closes the last item and does not start another.
    return int(list.count(QLatin1Char('\t'))) + (list.endsWith(QLatin1Char('\t')) ? 0 : 1);
}

// Chooses the reader by extension, ignoring ASCII case; an unlisted extension is read as plain
// lines. A missing file is shown to the user, but one that exists and cannot be read is passed
// over silently. In both cases layout keeps its former content.
void LoadLayoutFile(const QString& fileName, Layout& layout)
{
    if (!PathExists(fileName)) {
        ShowPrintProblem(QStringLiteral("Failed to open ") + fileName);
        return;
    }
    const QString ext = AsciiLower(FileExtNoDot(fileName));
    static const QStringList packages { QStringLiteral("vmb"), QStringLiteral("vmc"), QStringLiteral("vme"),
        QStringLiteral("vml"), QStringLiteral("vmm") };
    if (packages.contains(ext)) {
        LoadLayoutPackage(fileName, layout);
        return;
    }
    if (ext == QLatin1String("lay")) {
        // Layouts of the earlier generation go through the layout model's
        // one converter of the old form stream.
        QByteArray bytes;
        if (!readWholeFile(fileName, bytes))
            return;
        QStringList converted;
        QStringList failed;
        ConvertOldLayout(bytes, OldLayoutPictures::forFile(ResolvePath(fileName)), &converted, &failed);
        layout = LayoutOfLines(converted);
        return;
    }
    QByteArray bytes;
    if (readWholeFile(fileName, bytes))
        layout = LayoutOfLines(splitLines(Cp1252::decode(bytes)));
}

void LoadLayoutPackage(const QString& fileName, Layout& layout)
{
    QByteArray bytes;
    if (!readWholeFile(fileName, bytes))
        return;
    QStringList sizes;
    qsizetype at = 0;
    // A file with a package extension but no marker is read as plain layout text; an empty one
    // leaves layout as it was.
    if (!splitPackage(bytes, sizes, at)) {
        if (!bytes.isEmpty())
            layout = LayoutOfLines(splitLines(Cp1252::decode(bytes)));
        return;
    }
    layout = LayoutOfLines(splitLines(layoutTextOf(bytes, sizes, at)));
    if (sizes.size() <= 1)
        return;
    // The empty first name keeps names in step with sizes, whose item 0 is the text's length.
    // Picture n thus belongs to the nth fim line after the header. Fewer pictures than fim lines
    // are accepted, more are an error.
    QStringList names { QString() };
    for (qsizetype i = 1; i < layout.lines().size(); ++i) {
        const LayoutLine& line = layout.lines().at(i).line();
        if (line.value(QStringLiteral("typ")) == QLatin1String("fim"))
            names.append(line.value(QStringLiteral("dat")));
    }
    // Pictures follow the text without gaps. With sizes 100, 40 and 60 and the text at byte 11,
    // they start at 111 and 151.
    at += sizeAt(sizes, 0);
    for (int n = 1; n < sizes.size(); ++n) {
        if (n >= names.size())
            throw LayoutError(QStringLiteral("Layoutpaketet har fler bilder än bildobjekt: %1").arg(fileName));
        const qsizetype size = sizeAt(sizes, n);
        if (at + size > bytes.size())
            throw LayoutError(QStringLiteral("Layoutpaketet är kortare än sitt index: %1").arg(fileName));
        layout.addPicture(names.at(n), bytes.mid(at, size));
        at += size;
    }
}

// Reads just the lines, leaving package pictures out and showing no message, which suits callers
// that need only the header. An empty file gives true and no lines.
bool LoadLayoutText(const QString& fileName, Layout& layout)
{
    QByteArray bytes;
    if (!PathExists(fileName) || !readWholeFile(fileName, bytes))
        return false;
    QStringList sizes;
    qsizetype at = 0;
    if (!splitPackage(bytes, sizes, at))
        layout = LayoutOfLines(splitLines(Cp1252::decode(bytes)));
    else
        layout = LayoutOfLines(splitLines(layoutTextOf(bytes, sizes, at)));
    return true;
}

bool LoadValueLines(const QString& fileName, QStringList& lines)
{
    QByteArray bytes;
    if (!readWholeFile(fileName, bytes))
        return false;
    lines = splitLines(Cp1252::decode(bytes));
    return true;
}

QByteArray LayoutPicture(const Layout& layout, const QString& dat)
{
    const QByteArray exact = layout.picture(dat);
    // The name as written comes first. Only when it finds nothing are the stored names compared
    // with the LogoStoreName form, ignoring ASCII case.
    if (!exact.isEmpty() || layout.pictures().isEmpty())
        return exact;
    const QString wanted = AsciiLower(LogoStoreName(dat));
    if (wanted.isEmpty())
        return {};
    for (auto it = layout.pictures().cbegin(); it != layout.pictures().cend(); ++it) {
        if (AsciiLower(it.key()) == wanted)
            return it.value();
    }
    return {};
}

// Picks the decoder from the name's extension, not from the bytes. picture is replaced only on
// success, so after false the caller still has the former one. Empty data and unreadable
// metafiles, BMPs and PNGs are reported to the job; an unknown extension gives false without a
// report.
bool LoadPackagePicture(Picture& picture, const QByteArray& extractedImage, const QString& name, PrintJob& job)
{
    if (extractedImage.isEmpty()) {
        job.report(QStringLiteral("Failed to open ") + name);
        return false;
    }
    const QString ext = AsciiLower(FileExtNoDot(name));
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
        // A JPEG that will not decode is left out without a box.
        QImage decoded;
        if (LoadJpegStreamAsBitmap(&decoded, extractedImage) == 0)
            return false;
        picture = Picture();
        picture.bitmap = Bitmap(decoded);
        return true;
    }
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf")) {
        QString error;
        std::shared_ptr<const Metafile> metafile = Metafile::fromBytes(extractedImage, &error);
        if (!metafile) {
            job.report(QStringLiteral("Failed to open ") + name);
            return false;
        }
        picture = Picture();
        picture.metafile = metafile;
        return true;
    }
    const char* format = ext == QLatin1String("bmp") ? "BMP" : ext == QLatin1String("png") ? "PNG" : nullptr;
    if (!format)
        return false;
    QImage loaded;
    if (!loaded.loadFromData(extractedImage, format)) {
        job.report(QStringLiteral("Failed to open ") + name);
        return false;
    }
    picture = Picture();
    // An image with transparency keeps its format, since 24 bits per pixel have no room for alpha.
    picture.bitmap = Bitmap(loaded.hasAlphaChannel() ? loaded : To24Bit(loaded));
    return true;
}

bool LoadPackageImage(QImage& image, const QByteArray& bytes, const QString& name, PrintJob& job)
{
    Picture picture;
    if (!LoadPackagePicture(picture, bytes, name, job))
        return false;
    image = picture.metafile ? picture.metafile->toBitmap(picture.metafile->size()) : picture.bitmap.pixels;
    return true;
}

QString ResolveLayoutPath(const QString& path)
{
    return ExpandPath(path, EngineFolder());
}

// Tries the path as given, then the expanded path, then dblogo, logo and the engine folder itself;
// a picture in both logo folders comes from dblogo. A name without an extension is left to
// FindImageFile in that second round. path changes only when a file is found.
bool FindLayoutImage(QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(ResolvePath(path)).isFile()) {
        path = ResolvePath(path);
        return true;
    }
    const QString p = ResolveLayoutPath(path);
    const QString base = EngineFolder();
    const QStringList candidates { p, base + QStringLiteral("dblogo/") + p, base + QStringLiteral("logo/") + p, base + p };
    const bool hasExtension = !FileExtNoDot(p).isEmpty();
    for (const QString& candidate : candidates) {
        QString found;
        if (hasExtension) {
            if (QFileInfo(ResolvePath(candidate)).isFile())
                found = ResolvePath(candidate);
        } else {
            found = FindImageFile(candidate);
        }
        if (!found.isEmpty()) {
            path = found;
            return true;
        }
    }
    return false;
}

bool FindLayoutImageOrEmpty(QString& path)
{
    if (FindLayoutImage(path))
        return true;
    path.clear();
    return false;
}

QString FolderOfFile(const QString& fileName)
{
    // Takes the later of both kinds of slash and keeps it, so a file name can be appended
    // directly. A bare file name gives an empty folder.
    const qsizetype slash = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

LayoutLine ReadLayoutHeader(const QString& fileName)
{
    Layout layout;
    if (!LoadLayoutText(fileName, layout) || layout.lines().isEmpty())
        return {};
    return layout.lines().first().line();
}

bool LayoutPageSize(const QString& fileName, double& widthMm, double& heightMm, double zoom)
{
    const LayoutLine header = ReadLayoutHeader(fileName);
    if (header.isEmpty())
        return false;
    widthMm = LayoutMm(header, QStringLiteral("wid"), zoom);
    heightMm = LayoutMm(header, QStringLiteral("hei"), zoom);
    const QString sheet = header.value(QStringLiteral("mal"));
    // The page is the sheet template when mal names an existing one, so its size replaces the
    // card's. "BacksideNewPage" is a setting in the same key and not a file name.
    if (!sheet.isEmpty() && sheet != QLatin1String("BacksideNewPage")) {
        const QString sheetFile = LayoutFileIn(FolderOfFile(fileName), sheet + QStringLiteral(".vmm"));
        if (PathExists(sheetFile))
            return LayoutPageSize(sheetFile, widthMm, heightMm, zoom);
    }
    return true;
}

namespace {

struct CachedLayout {
    QString key;
    Layout layout;
};

// The layouts read last, by file name; a job gets copies.
QMutex cacheLock;
// Guarded by cacheLock. Entries go by file name alone, so a changed file replaces its old entry.
QHash<QString, CachedLayout> layoutCache;
constexpr int kCachedLayouts = 32;

// The layout of the file, read when it is not cached under its current key.
// A read that throws leaves nothing cached.
Layout cachedLayout(const QString& fileName)
{
    // The key is taken before the file is read. If the file changes meanwhile, the entry carries
    // the older key and the next call reads again.
    const QString key = LayoutCacheKey(fileName);
    {
        // Held for the lookup only, so a slow read does not block other jobs. Two threads may then
        // read the same file, and the later insert stays.
        const QMutexLocker lock(&cacheLock);
        const auto it = layoutCache.constFind(fileName);
        if (it != layoutCache.cend() && it->key == key)
            return it->layout;
    }
    Layout layout;
    LoadLayoutFile(fileName, layout);
    const QMutexLocker lock(&cacheLock);
    // A full cache is emptied as a whole; what is still in use is simply read again.
    if (layoutCache.size() >= kCachedLayouts)
        layoutCache.clear();
    layoutCache.insert(fileName, CachedLayout { key, layout });
    return layout;
}

} // namespace

void ClearLayoutCache()
{
    const QMutexLocker lock(&cacheLock);
    layoutCache.clear();
}

QString LayoutCacheKey(const QString& fileName)
{
    const QFileInfo info(ResolvePath(fileName));
    // Either a new time or a new size makes the cached layout stale. Callers compare the key as a
    // whole and never take it apart.
    return fileName + info.lastModified().toString(Qt::ISODateWithMs) + QString::number(info.size());
}

CardLayouts LoadCardLayouts(const QString& fileName)
{
    CardLayouts layouts;
    layouts.card = cachedLayout(fileName);
    const LayoutLine header = layouts.card.lines().isEmpty() ? LayoutLine() : layouts.card.lines().first().line();
    const QString folder = FolderOfFile(fileName);

    const QString back = header.value(QStringLiteral("bak"));
    const QString backFile = LayoutFileIn(folder, back + QStringLiteral(".vmc"));
    // Existence is checked first because loading a missing file would show a message, while a card
    // without its back is simply printed one-sided.
    layouts.hasBack = !back.isEmpty() && PathExists(backFile);
    if (layouts.hasBack)
        layouts.back = cachedLayout(backFile);

    const QString sheet = header.value(QStringLiteral("mal"));
    const QString sheetFile = LayoutFileIn(folder, sheet + QStringLiteral(".vmm"));
    layouts.hasSheet = !sheet.isEmpty() && sheet != QLatin1String("BacksideNewPage") && PathExists(sheetFile);
    if (layouts.hasSheet)
        layouts.sheet = cachedLayout(sheetFile);

    const QString table = header.value(QStringLiteral("tbl"));
    const QString tableFile = LayoutFileIn(folder, table + QStringLiteral(".dat"));
    // Sample values bypass the cache, which holds layouts only, and are read anew on each call.
    if (!table.isEmpty() && PathExists(tableFile))
        LoadValueLines(tableFile, layouts.sampleValues);
    return layouts;
}
