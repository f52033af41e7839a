/*
 * Turns the bytes of a Windows metafile into SVG and keeps a QSvgRenderer for it, which then draws
 * the picture at whatever size is asked for. fromBytes is the centre: it tells the kind by
 * signature, has libwmf or libemf2svg translate, and hands out an object only when the SVG can be
 * drawn and has a size. The loading functions build on it: they fit the picture into a control's
 * box, rasterise it on white and make the colour of the bottom-left pixel transparent. Failures
 * come back as a null pointer or false with a text in the optional error string.
 */
#include "imaging/metafile.h"

#include "foundation/rounding.h"

#include <QFile>
#include <QFileInfo>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdlib>
#include <cstring>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace {

// The length is tested first, so bytes shorter than the signature are refused without reading past
// their end.
bool StartsWith(const QByteArray& bytes, const char* sig, int n)
{
    return bytes.size() >= n && std::memcmp(bytes.constData(), sig, size_t(n)) == 0;
}

bool IsEmf(const QByteArray& b)
{
    // Header record type 1 and the " EMF" signature at offset 40.
    return StartsWith(b, "\x01\x00\x00\x00", 4) && b.size() >= 44 && std::memcmp(b.constData() + 40, " EMF", 4) == 0;
}

bool IsWmf(const QByteArray& b)
{
    // The first signature is that of a placeable WMF; the other two are plain headers of type 1 or
    // 2 with a header size of nine words.
    return StartsWith(b, "\xD7\xCD\xC6\x9A", 4) || StartsWith(b, "\x01\x00\x09\x00", 4)
        || StartsWith(b, "\x02\x00\x09\x00", 4);
}

// Opens the bytes in libwmf, scans them for the bounding box and plays them into libwmf's SVG
// device. An empty result means failure. error is written without a check and must not be null;
// fromBytes passes a local string.
QByteArray WmfToSvg(const QByteArray& bytes, QString* error)
{
    wmfAPI* api = nullptr;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        *error = QStringLiteral("The WMF reader could not start.");
        return {};
    }
    // libwmf wants writable memory and reads from it until wmf_mem_close, so it works on a buffer
    // of its own that lives as long as the api and leaves the caller's bytes alone.
    QByteArray copy = bytes;
    QByteArray svg;
    wmfD_Rect bbox;
    unsigned int width = 0, height = 0;
    // The order is fixed: the scan fills bbox, and the display size in pixels at 96 per inch
    // follows from it. A picture without width or height is refused here, before a device is set
    // up.
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(copy.data()), long(copy.size())) != wmf_E_None
        || wmf_scan(api, 0, &bbox) != wmf_E_None
        || wmf_display_size(api, &width, &height, 96, 96) != wmf_E_None || width == 0 || height == 0) {
        *error = QStringLiteral("The WMF file is damaged or empty.");
    } else {
        wmf_svg_t* device = WMF_SVG_GetData(api);
        // Without a stream of the caller's, libwmf writes to memory, and wmf_stream_destroy hands
        // that memory over.
        device->out = wmf_stream_create(api, nullptr);
        device->Description = const_cast<char*>("metafile");
        device->bbox = bbox;
        device->width = width;
        device->height = height;
        const bool played = wmf_play(api, 0, &bbox) == wmf_E_None;
        char* buffer = nullptr;
        unsigned long length = 0;
        // Called even when playing failed, so that the stream is closed. The buffer belongs to the
        // api's memory, so the SVG is copied out of it before wmf_api_destroy.
        wmf_stream_destroy(api, device->out, &buffer, &length);
        if (played && buffer)
            svg = QByteArray(buffer, qsizetype(length));
        else
            *error = QStringLiteral("The WMF file is damaged.");
    }
    wmf_mem_close(api);
    wmf_api_destroy(api);
    return svg;
}

// Like WmfToSvg, returns an empty array on failure and needs a non-null error.
QByteArray EmfToSvg(const QByteArray& bytes, QString* error)
{
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    // The delimiter makes libemf2svg write the enclosing svg element, without which the output
    // would be no document that QSvgRenderer can load.
    options.svgDelimiter = true;
    options.emfplus = true;
    char* out = nullptr;
    size_t length = 0;
    QByteArray copy = bytes;
    const int ok = emf2svg(copy.data(), size_t(copy.size()), &out, &length, &options);
    QByteArray svg;
    if (ok && out)
        svg = QByteArray(out, qsizetype(length));
    else
        *error = QStringLiteral("The EMF file is damaged.");
    // The library allocates the output with malloc, so it is released with free; a null pointer is
    // harmless there.
    std::free(out);
    return svg;
}

// An EMF's own size is its frame (hundredths of a millimetre) at 96 pixels
// per inch, as the picture was laid out; the bounds are off by one pixel.
QSize EmfFrameSize(const QByteArray& b)
{
    // The frame is four little-endian 32-bit numbers from offset 24: left, top, right, bottom. The
    // last ends at byte 40, within the 44 bytes that IsEmf has made sure of.
    auto at = [&](int offset) { return qFromLittleEndian<qint32>(b.constData() + offset); };
    const double w = at(32) - at(24), h = at(36) - at(28);
    // An empty size makes fromBytes take the SVG's own size instead.
    if (w <= 0 || h <= 0)
        return {};
    // A frame 2540 units wide, one inch, gives 2540 * 96 / 2540 = 96 pixels.
    return {int(RoundHalfEven(w * 96 / 2540)), int(RoundHalfEven(h * 96 / 2540))};
}

} // namespace

Metafile::~Metafile() = default;

bool Metafile::looksLikeMetafile(const QByteArray& bytes)
{
    return IsEmf(bytes) || IsWmf(bytes);
}

std::shared_ptr<const Metafile> Metafile::fromBytes(const QByteArray& bytes, QString* error)
{
    QString e;
    QByteArray svg;
    // Has no value until a signature matches; it is read only when svg is not empty, which needs
    // one of the two branches that set it.
    Kind kind;
    if (IsEmf(bytes)) {
        kind = Kind::Emf;
        svg = EmfToSvg(bytes, &e);
    } else if (IsWmf(bytes)) {
        kind = Kind::Wmf;
        svg = WmfToSvg(bytes, &e);
    } else {
        e = QStringLiteral("The file is not a WMF or EMF metafile.");
    }
    if (!svg.isEmpty()) {
        auto renderer = std::make_unique<QSvgRenderer>(svg);
        // Refusing an SVG without a default size here is what keeps size() from being empty, since
        // that size is the fallback for a WMF and for an EMF with an unusable frame.
        if (renderer->isValid() && !renderer->defaultSize().isEmpty()) {
            std::shared_ptr<Metafile> m(new Metafile);
            m->kind_ = kind;
            m->size_ = kind == Kind::Emf ? EmfFrameSize(bytes) : QSize();
            if (m->size_.isEmpty())
                m->size_ = renderer->defaultSize();
            m->renderer_ = std::move(renderer);
            return m;
        }
        e = QStringLiteral("The metafile could not be drawn.");
    }
    if (error)
        *error = e;
    return nullptr;
}

std::shared_ptr<const Metafile> Metafile::fromFile(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString());
        return nullptr;
    }
    // The reason is collected locally so that the file's name, without its folder, can be put in
    // front of it.
    QString e;
    auto m = fromBytes(file.readAll(), &e);
    if (!m && error)
        *error = QStringLiteral("%1: %2").arg(QFileInfo(fileName).fileName(), e);
    return m;
}

QSize Metafile::size() const
{
    return size_;
}

void Metafile::draw(QPainter* painter, const QRectF& target) const
{
    renderer_->render(painter, target);
}

// The picture is stretched to the size without regard to its proportions; callers who want them
// kept pass a size from MetafileFitSize. White shows wherever the metafile draws nothing. An empty
// size gives a null image.
QImage Metafile::toBitmap(QSize size) const
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return To24Bit(image);
}

// The side that limits the picture takes the box's length and the other follows from the ratio. A
// metafile of 200 x 100 in a box of 100 x 100 compares 1 with 2, takes the width 100 and gets the
// height 100 / (200 / 100) = 50. A very flat one can round to a height of 0, which
// LoadMetafileStreamIntoImage refuses as empty.
QSize MetafileFitSize(QSize metafile, QSize box)
{
    const double mw = metafile.width(), mh = metafile.height();
    const double bw = box.width(), bh = box.height();
    if (mw <= 0 || mh <= 0 || bw <= 0 || bh <= 0)
        return {};
    if (bw / bh >= mw / mh)
        return {int(RoundHalfEven(mw / (mh / bh))), box.height()};
    return {box.width(), int(RoundHalfEven(mh / (mw / bw)))};
}

bool LoadMetafileStreamIntoImage(QSize controlSize, const QByteArray& bytes, bool swap, Bitmap* out, QString* error)
{
    auto metafile = Metafile::fromBytes(bytes, error);
    if (!metafile)
        return false;
    // For an object turned on its side the picture is fitted before turning: a control of 300 x
    // 100 gives a box of 100 x 300.
    const QSize box = swap ? controlSize.transposed() : controlSize;
    const QSize size = MetafileFitSize(metafile->size(), box);
    if (size.isEmpty()) {
        if (error)
            *error = QStringLiteral("The picture's box is empty.");
        return false;
    }
    Bitmap bitmap(metafile->toBitmap(size));
    bitmap.makeTransparent(bitmap.pixels.pixel(0, bitmap.height() - 1));
    *out = bitmap;
    return true;
}

bool LoadMetafileIntoImage(QSize controlSize, const QString& fileName, bool swap, Bitmap* out, QString* error)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file %1 does not exist or cannot be read.").arg(fileName);
        return false;
    }
    return LoadMetafileStreamIntoImage(controlSize, file.readAll(), swap, out, error);
}

Bitmap StretchImageToBitmap(int width, int height, const QImage& picture)
{
    // Each side is chosen by itself and the ratio is not kept: a picture of 200 x 100 with width
    // 400 and height 0 becomes 400 x 100.
    const QSize size(width > 0 ? width : picture.width(), height > 0 ? height : picture.height());
    if (picture.isNull() || size.isEmpty())
        return {};
    Bitmap bitmap(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    bitmap.makeTransparent(bitmap.pixels.pixel(0, bitmap.height() - 1));
    return bitmap;
}
