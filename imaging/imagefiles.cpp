/*
 * Reads picture files and memory streams into 24-bit bitmaps or metafiles, and writes bitmaps back
 * to disk. The loaders pick a decoder by extension or by content, decode into a local image and
 * assign the caller's target only after success. The savers check the image and extension first
 * and then share WriteImage, which replaces an existing file only once the new one is complete.
 * Error pointers may be null, since messages pass through helpers that test for it.
 */
#include "imaging/imagefiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <array>
#include <cstring>

namespace {

// The length is stored because some signatures contain zero bytes, where a C string function would
// stop short.
struct Signature {
    const char* bytes;
    int length;
    const char* kind;
    bool metafile;
};

const std::array<Signature, 7> kSignatures = {{
    {"BM", 2, "bmp", false},
    {"\xFF\xD8\xFF\xE0", 4, "jpg", false},
    {"\xD7\xCD\xC6\x9A\x00\x00", 6, "wmf", true},
    {"\x01\x00\x00\x00\x58\x00\x00\x00", 8, "emf", true},
    {"%PDF-1", 6, "pdf", false},
    {"II*\x00", 4, "tif", false},
    {"MM\x00*", 4, "tif", false},
}};

// Must be at least the longest length in the table: the file and stream tests read just this many
// bytes, so a longer signature could never match there.
constexpr int kLongestSignature = 8;

QString Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return {};
}

// Lower case and without the dot, taken after the last dot: "a.old.JPG" gives "jpg".
QString Extension(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

// Decodes with the reader of the given format (or of the content when empty).
bool Decode(const QByteArray& bytes, const QByteArray& format, QImage* out, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // An orientation stored in the file is not applied; the pixels come out as they are stored.
    reader.setAutoTransform(false);
    QImage image;
    // On failure *out is left alone, so a caller can try another format with the same image.
    if (!reader.read(&image) || image.isNull()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    *out = image;
    return true;
}

} // namespace

QString ImageTypeOfBytes(const QByteArray& head, bool withMetafiles)
{
    for (const Signature& s : kSignatures) {
        if (s.metafile && !withMetafiles)
            continue;
        // The size test comes first, so a head shorter than the signature is never compared beyond
        // its end.
        if (head.size() >= s.length && std::memcmp(head.constData(), s.bytes, size_t(s.length)) == 0)
            return QString::fromLatin1(s.kind);
    }
    return {};
}

QString ImageTypeOfFile(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives the same empty text as an unknown kind.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ImageTypeOfBytes(file.read(kLongestSignature), false);
}

QString ImageTypeOfStream(QIODevice* stream)
{
    // A null stream, or one that cannot go back to its start, gives the empty text.
    if (!stream || !stream->seek(0))
        return {};
    const QByteArray head = stream->read(kLongestSignature);
    stream->seek(0);
    return ImageTypeOfBytes(head, true);
}

bool LoadPictureAsBitmap(const QString& fileName, QImage* target, QString* error, const LoadProgress& progress)
{
    QFile file(fileName);
    if (!file.exists()) {
        Fail(error, QStringLiteral("The picture file %1 does not exist.").arg(fileName));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Progress starts once the file has been read, so a missing or unopenable file reports none.
    // After that Ending is reported for failures too, and a progress display can rely on it to
    // close.
    if (progress)
        progress(0, LoadStage::Starting);
    const QString ext = Extension(fileName);
    QImage image;
    QString why;
    bool ok;
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf")) {
        auto metafile = Metafile::fromBytes(bytes, &why);
        ok = bool(metafile);
        // Drawn at the metafile's own size.
        if (ok)
            image = metafile->toBitmap(metafile->size());
    } else {
        ok = Decode(bytes, ext.toLatin1(), &image, &why);
    }
    if (!ok) {
        // The extension may lie: try the kind the content names, once.
        const QString real = ImageTypeOfBytes(bytes.left(kLongestSignature), false);
        // Only bmp and jpg get this second try, and only when the name says otherwise. A BMP named
        // .jpg fails as jpg, is recognised by its first bytes and is decoded as bmp; a JPEG named
        // .wmf gets here after the metafile reader has refused it.
        if ((real == QLatin1String("bmp") || real == QLatin1String("jpg")) && real != ext)
            ok = Decode(bytes, real.toLatin1(), &image, &why);
    }
    if (progress)
        progress(100, LoadStage::Ending);
    if (!ok) {
        Fail(error, QStringLiteral("The picture %1 cannot be read: %2")
                        .arg(QFileInfo(fileName).fileName(), why.isEmpty() ? QStringLiteral("unknown format") : why));
        return false;
    }
    *target = To24Bit(image);
    return true;
}

bool LoadPictureOrMetafile(const QString& fileName, Picture* picture, QString* error)
{
    if (!QFileInfo::exists(fileName)) {
        Fail(error, QStringLiteral("The picture file %1 does not exist.").arg(fileName));
        return false;
    }
    const QString ext = Extension(fileName);
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf")) {
        // A metafile that fails to load is not tried as a bitmap; the metafile reader's own
        // message goes to the caller.
        auto metafile = Metafile::fromFile(fileName, error);
        if (!metafile)
            return false;
        *picture = Picture{{}, metafile};
        return true;
    }
    QImage image;
    if (!LoadPictureAsBitmap(fileName, &image, error))
        return false;
    *picture = Picture{Bitmap(image), nullptr};
    return true;
}

bool LoadPictureWithAnyReader(const QString& fileName, QImage* target, QString* error)
{
    QImageReader reader(fileName);
    // The content alone selects the reader, so a wrong or missing extension does not matter here.
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        Fail(error, QStringLiteral("The picture %1 cannot be read: %2").arg(QFileInfo(fileName).fileName(), reader.errorString()));
        return false;
    }
    *target = To24Bit(image);
    return true;
}

qint64 LoadJpegStreamAsBitmap(QImage* target, const QByteArray& jpeg)
{
    QImage image;
    // Empty data is refused before decoding, and the reason for a failure is dropped because the
    // result has no place for it.
    if (jpeg.isEmpty() || !Decode(jpeg, "jpeg", &image, nullptr))
        return 0;
    *target = To24Bit(image);
    return jpeg.size();
}

namespace {

bool WriteImage(const QString& fileName, const QImage& image, const QByteArray& format, int quality, QString* error)
{
    // QSaveFile writes to a temporary file and puts it in place of the target on commit, so a
    // failed save leaves an earlier file intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Fail(error, QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    QImageWriter writer(&file, format);
    // A negative quality leaves the writer at its default.
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        Fail(error, QStringLiteral("Cannot write %1: %2").arg(fileName, writer.errorString()));
        return false;
    }
    // The last of the data may fail to reach the disk here, so success is reported only after the
    // commit.
    if (!file.commit()) {
        Fail(error, QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

} // namespace

bool SaveGraphicToFile(const QImage& graphic, const QString& fileName, int jpegQuality, QString* error)
{
    if (graphic.isNull()) {
        Fail(error, QStringLiteral("There is no picture to save."));
        return false;
    }
    const QString ext = Extension(fileName);
    // The lower bound matters as well as the upper: a negative quality would make WriteImage use
    // the writer's default. A quality of 120 is written as 100.
    if (ext == QLatin1String("jpg"))
        return WriteImage(fileName, To24Bit(graphic), "jpeg", qBound(0, jpegQuality, 100), error);
    if (ext == QLatin1String("bmp"))
        return WriteImage(fileName, graphic, "bmp", -1, error);
    Fail(error, QStringLiteral("Pictures are saved as .jpg or .bmp, not as .%1.").arg(ext));
    return false;
}

bool SaveImageWithAnyWriter(const QString& fileName, const QImage& image, QString* error)
{
    QString ext = Extension(fileName);
    // The list depends on the image plug-ins installed, so the extensions accepted can differ
    // between machines. The test runs before the file is opened.
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    if (image.isNull() || !formats.contains(ext.toLatin1())) {
        Fail(error, QStringLiteral("No writer for .%1 pictures.").arg(ext));
        return false;
    }
    return WriteImage(fileName, image, ext.toLatin1(), -1, error);
}

bool SaveStreamWithAnyWriter(const QString& fileName, const QByteArray& bytes, QString* error)
{
    QImage image;
    QString why;
    // The empty format leaves the choice of reader to the content. The picture is then encoded
    // again for the extension, so PNG data saved under a .bmp name becomes a real BMP.
    if (!Decode(bytes, QByteArray(), &image, &why)) {
        Fail(error, QStringLiteral("The picture cannot be read: %1").arg(why));
        return false;
    }
    return SaveImageWithAnyWriter(fileName, image, error);
}
