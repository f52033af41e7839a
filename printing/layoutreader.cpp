#include "layoutreader.h"

#include "engine.h"
#include "geometry.h"
#include "printvalues.h"

#include "layout/layoutline.h"
#include "layout/layoutlookup.h"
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
#include <QImageReader>
#include <QRegularExpression>

#include <utility>

namespace {

QString engineFolder;
QByteArray imageStore;
QStringList imageIndex;
QByteArray extractedImage;

QStringList splitLines(const QString& text)
{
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
    const qsizetype marker = bytes.indexOf(char(0xFE));
    if (marker < 0)
        return false;
    QString index = Cp1252::decode(bytes.left(marker));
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
    const qsizetype size = sizes.value(n).trimmed().toLongLong(&ok);
    if (!ok || size < 0)
        throw LayoutError(QStringLiteral("Layoutpaketets index är felaktigt: \"%1\"").arg(sizes.value(n)));
    return size;
}

QString layoutTextOf(const QByteArray& bytes, const QStringList& sizes, qsizetype textStart)
{
    const qsizetype size = sizeAt(sizes, 0);
    if (textStart + size > bytes.size())
        throw LayoutError(QStringLiteral("Layoutpaketet är kortare än sitt index"));
    return Cp1252::decode(bytes.mid(textStart, size));
}

} // namespace

double& PrintZoom()
{
    static double zoom = 0;
    return zoom;
}

QString EngineFolder()
{
    const QString folder = engineFolder.isEmpty() ? AppFolder() : engineFolder;
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('/');
}

void SetEngineFolder(const QString& folder)
{
    engineFolder = folder;
}

double LayoutMm(const LayoutLine& line, const QString& key)
{
    const double mm = ParseLayoutDecimal(line.value(key));
    return PrintZoom() > 0 && isScaledKey(key) ? mm * PrintZoom() / 100 : mm;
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
    return LayoutLine::parse(record).valueNoCase(name.endsWith(QLatin1Char('=')) ? name : name + QLatin1Char('='));
}

QString TabItem(int index, const QString& list)
{
    if (list.isEmpty() || index < 0)
        return {};
    const QString padded = list.endsWith(QLatin1Char('\t')) ? list : list + QLatin1Char('\t');
    const QStringList items = padded.split(QLatin1Char('\t'));
    return index < items.size() - 1 ? items.at(index) : QString();
}

int TabItemCount(const QString& list)
{
    if (list.isEmpty())
        return 0;
    return int(list.count(QLatin1Char('\t'))) + (list.endsWith(QLatin1Char('\t')) ? 0 : 1);
}

void LoadLayoutFile(const QString& fileName, Layout& layout)
{
    if (!PathExists(fileName)) {
        ReportPrintProblem(QStringLiteral("Failed to open ") + fileName);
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
    if (!splitPackage(bytes, sizes, at)) {
        if (!bytes.isEmpty())
            layout = LayoutOfLines(splitLines(Cp1252::decode(bytes)));
        return;
    }
    layout = LayoutOfLines(splitLines(layoutTextOf(bytes, sizes, at)));
    if (sizes.size() <= 1)
        return;
    QStringList names { QString() };
    for (qsizetype i = 1; i < layout.lines().size(); ++i) {
        const LayoutLine& line = layout.lines().at(i).line();
        if (line.value(QStringLiteral("typ")) == QLatin1String("fim"))
            names.append(line.value(QStringLiteral("dat")));
    }
    at += sizeAt(sizes, 0);
    for (int n = 1; n < sizes.size(); ++n) {
        if (n >= names.size())
            throw LayoutError(QStringLiteral("Layoutpaketet har fler bilder än bildobjekt: %1").arg(fileName));
        const qsizetype size = sizeAt(sizes, n);
        if (at + size > bytes.size())
            throw LayoutError(QStringLiteral("Layoutpaketet är kortare än sitt index: %1").arg(fileName));
        StorePackageImage(names.at(n), bytes.mid(at, size));
        layout.addPicture(names.at(n), bytes.mid(at, size));
        at += size;
    }
}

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

void StorePackageImage(const QString& name, const QByteArray& bytes)
{
    imageIndex.append(name + QLatin1Char('\t') + QString::number(imageStore.size()) + QLatin1Char('\t')
        + QString::number(bytes.size()));
    imageStore.append(bytes);
}

bool ExtractPackageImage(const QString& name)
{
    const QString wanted = AsciiLower(name);
    for (const QString& entry : std::as_const(imageIndex)) {
        const QStringList parts = entry.split(QLatin1Char('\t'));
        if (parts.size() < 3 || AsciiLower(parts.at(0)) != wanted)
            continue;
        const qsizetype offset = parts.at(1).toLongLong();
        const qsizetype size = parts.at(2).toLongLong();
        extractedImage = imageStore.mid(offset, size);
        return extractedImage.size() == size;
    }
    return false;
}

const QByteArray& ExtractedImage()
{
    return extractedImage;
}

bool LoadPackagePicture(Picture& picture, const QString& name)
{
    if (extractedImage.isEmpty()) {
        ReportPrintProblem(QStringLiteral("Failed to open ") + name);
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
            ReportPrintProblem(QStringLiteral("Failed to open ") + name);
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
        ReportPrintProblem(QStringLiteral("Failed to open ") + name);
        return false;
    }
    picture = Picture();
    picture.bitmap = Bitmap(loaded.hasAlphaChannel() ? loaded : To24Bit(loaded));
    return true;
}

bool LoadPackageImage(QImage& image, const QString& name)
{
    Picture picture;
    if (!LoadPackagePicture(picture, name))
        return false;
    image = picture.metafile ? picture.metafile->toBitmap(picture.metafile->size()) : picture.bitmap.pixels;
    return true;
}

void ClearPackageImages()
{
    imageIndex.clear();
    imageStore.clear();
}

PackageImageScope::PackageImageScope()
    : store_(std::exchange(imageStore, {}))
    , index_(std::exchange(imageIndex, {}))
    , extracted_(std::exchange(extractedImage, {}))
{
}

PackageImageScope::~PackageImageScope()
{
    imageStore = std::move(store_);
    imageIndex = std::move(index_);
    extractedImage = std::move(extracted_);
}

QString ResolveLayoutPath(const QString& path)
{
    return ExpandPath(path, EngineFolder());
}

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
    const qsizetype slash = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

LayoutLine ReadLayoutHeader(const QString& fileName)
{
    if (fileName.isEmpty()) {
        const Layout& card = LayoutCache().card;
        return card.lines().isEmpty() ? LayoutLine() : card.lines().first().line();
    }
    Layout layout;
    if (!LoadLayoutText(fileName, layout) || layout.lines().isEmpty())
        return {};
    return layout.lines().first().line();
}

bool LayoutPageSize(const QString& fileName, double& widthMm, double& heightMm)
{
    const LayoutLine header = ReadLayoutHeader(fileName);
    if (header.isEmpty())
        return false;
    widthMm = LayoutMm(header, QStringLiteral("wid"));
    heightMm = LayoutMm(header, QStringLiteral("hei"));
    const QString sheet = header.value(QStringLiteral("mal"));
    if (!sheet.isEmpty() && sheet != QLatin1String("BacksideNewPage")) {
        const QString sheetFile = LayoutFileIn(FolderOfFile(fileName), sheet + QStringLiteral(".vmm"));
        if (PathExists(sheetFile))
            return LayoutPageSize(sheetFile, widthMm, heightMm);
    }
    return true;
}

CardLayoutCache& LayoutCache()
{
    static CardLayoutCache cache;
    return cache;
}

void ClearLayoutCache()
{
    CardLayoutCache& cache = LayoutCache();
    cache = CardLayoutCache();
}

QString LayoutCacheKey(const QString& fileName)
{
    const QFileInfo info(ResolvePath(fileName));
    return fileName + info.lastModified().toString(Qt::ISODateWithMs) + QString::number(info.size());
}

void PrepareCardLayouts(const QString& fileName, QStringList& values)
{
    CardLayoutCache& cache = LayoutCache();
    bool reread = false;
    const QString cardKey = LayoutCacheKey(fileName);
    if (cardKey != cache.cardKey) {
        cache.cardFile = fileName;
        cache.card = Layout();
        ClearPackageImages();
        // A key stored before the read would survive a read that throws and
        // leave half a layout cached; it is dropped until the read succeeded.
        cache.cardKey.clear();
        LoadLayoutFile(fileName, cache.card);
        cache.cardKey = cardKey;
        reread = true;
    }
    const LayoutLine header = ReadLayoutHeader(QString());
    const QString folder = FolderOfFile(fileName);

    // A related file is read again when it changed or the card was read again.
    const auto refresh = [reread](const QString& file, Layout& layout, QString& slotKey) {
        const QString key = LayoutCacheKey(file);
        if (key != slotKey || reread) {
            slotKey.clear();
            LoadLayoutFile(file, layout);
            slotKey = key;
        }
    };
    const QString back = header.value(QStringLiteral("bak"));
    const QString backFile = LayoutFileIn(folder, back + QStringLiteral(".vmc"));
    cache.hasBack = !back.isEmpty() && PathExists(backFile);
    if (cache.hasBack)
        refresh(backFile, cache.back, cache.backKey);

    const QString sheet = header.value(QStringLiteral("mal"));
    const QString sheetFile = LayoutFileIn(folder, sheet + QStringLiteral(".vmm"));
    cache.hasSheet = !sheet.isEmpty() && sheet != QLatin1String("BacksideNewPage") && PathExists(sheetFile);
    if (cache.hasSheet)
        refresh(sheetFile, cache.sheet, cache.sheetKey);

    const QString table = header.value(QStringLiteral("tbl"));
    const QString tableFile = LayoutFileIn(folder, table + QStringLiteral(".dat"));
    if (!table.isEmpty() && values.isEmpty() && PathExists(tableFile)) {
        LoadValueLines(tableFile, values);
    }
}
