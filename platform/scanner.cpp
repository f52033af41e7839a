#include "platform/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <vector>

namespace {

QString statusText(SANE_Status status)
{
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// sane_init and sane_exit around one call.
class SaneSession {
public:
    SaneSession() { status_ = sane_init(nullptr, nullptr); }
    ~SaneSession()
    {
        if (status_ == SANE_STATUS_GOOD)
            sane_exit();
    }
    bool ok(QString* error) const
    {
        if (status_ != SANE_STATUS_GOOD && error)
            *error = QStringLiteral("SANE kunde inte startas: ") + statusText(status_);
        return status_ == SANE_STATUS_GOOD;
    }

private:
    SANE_Status status_;
};

// The device opened for one scan, cancelled and closed however the scan ends.
class SaneDevice {
public:
    explicit SaneDevice(const QString& name) { status_ = sane_open(name.toLocal8Bit().constData(), &handle_); }
    ~SaneDevice()
    {
        if (status_ == SANE_STATUS_GOOD) {
            sane_cancel(handle_);
            sane_close(handle_);
        }
    }
    SANE_Status status() const { return status_; }
    SANE_Handle handle() const { return handle_; }

private:
    SANE_Handle handle_ = nullptr;
    SANE_Status status_;
};

// Chooses the colour mode when the device lists one; a device without a
// mode option scans as it is set.
void preferColour(SANE_Handle handle)
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option)
            return;
        if (!option->name || std::strcmp(option->name, SANE_NAME_SCAN_MODE) != 0 || option->type != SANE_TYPE_STRING
            || option->constraint_type != SANE_CONSTRAINT_STRING_LIST || !SANE_OPTION_IS_SETTABLE(option->cap))
            continue;
        for (const SANE_String_Const* mode = option->constraint.string_list; *mode; ++mode) {
            if (std::strcmp(*mode, SANE_VALUE_SCAN_MODE_COLOR) == 0) {
                std::vector<char> value(size_t(qMax<SANE_Int>(option->size, SANE_Int(std::strlen(*mode) + 1))), 0);
                std::memcpy(value.data(), *mode, std::strlen(*mode));
                sane_control_option(handle, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
                return;
            }
        }
        return;
    }
}

// The frame's bytes until its end.
bool readFrame(SANE_Handle handle, QByteArray* bytes, QString* error)
{
    SANE_Byte buffer[32768];
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(handle, buffer, sizeof buffer, &length);
        if (status == SANE_STATUS_EOF)
            return true;
        if (status != SANE_STATUS_GOOD) {
            *error = QStringLiteral("Skannern kunde inte läsas: ") + statusText(status);
            return false;
        }
        bytes->append(reinterpret_cast<const char*>(buffer), length);
    }
}

// One sample of a frame's line at 8 bits.
uchar sample(const uchar* line, int index, int depth)
{
    if (depth == 16)
        return line[index * 2 + 1]; // little-endian: the high byte
    if (depth == 1) // line art: a set bit is black
        return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
    return line[index];
}

const uchar* lineOf(const QByteArray& frame, int y, int lineBytes)
{
    return reinterpret_cast<const uchar*>(frame.constData()) + qsizetype(y) * lineBytes;
}

} // namespace

QStringList ScannerSourceNames(QString* error)
{
    if (error)
        error->clear();
    SaneSession session;
    if (!session.ok(error))
        return {};
    const SANE_Device** devices = nullptr;
    const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        if (error)
            *error = QStringLiteral("Skannrarna kunde inte listas: ") + statusText(status);
        return {};
    }
    QStringList names;
    for (int i = 0; devices && devices[i]; ++i)
        names << QString::fromLocal8Bit(devices[i]->name);
    return names;
}

bool ScanImage(const QString& deviceName, ScannedImage* image, QString* error)
{
    QString ignored;
    QString* why = error ? error : &ignored;
    *image = ScannedImage();
    SaneSession session;
    if (!session.ok(why))
        return false;
    SaneDevice device(deviceName);
    if (device.status() != SANE_STATUS_GOOD) {
        *why = QStringLiteral("Skannern \"%1\" kunde inte öppnas: %2").arg(deviceName, statusText(device.status()));
        return false;
    }
    preferColour(device.handle());

    // A three-pass scanner sends red, green and blue as frames of their own.
    QByteArray planes[3];
    QByteArray grey;
    SANE_Parameters p {};
    for (bool last = false; !last;) {
        SANE_Status status = sane_start(device.handle());
        if (status == SANE_STATUS_GOOD)
            status = sane_get_parameters(device.handle(), &p);
        if (status != SANE_STATUS_GOOD) {
            *why = QStringLiteral("Skanningen kunde inte startas: ") + statusText(status);
            return false;
        }
        if (p.depth != 1 && p.depth != 8 && p.depth != 16) {
            *why = QStringLiteral("Skannern ger %1 bitar per färg, som inte kan läsas").arg(p.depth);
            return false;
        }
        QByteArray frame;
        if (!readFrame(device.handle(), &frame, why))
            return false;
        switch (p.format) {
        case SANE_FRAME_GRAY:
            grey = frame;
            break;
        case SANE_FRAME_RGB:
            planes[0] = frame;
            break;
        case SANE_FRAME_RED:
        case SANE_FRAME_GREEN:
        case SANE_FRAME_BLUE:
            planes[p.format - SANE_FRAME_RED] = frame;
            break;
        default:
            *why = QStringLiteral("Skannerns bildformat kan inte läsas");
            return false;
        }
        last = p.last_frame;
    }

    const bool interleaved = p.format == SANE_FRAME_RGB;
    const bool threePass = p.format >= SANE_FRAME_RED && p.format <= SANE_FRAME_BLUE;
    const QByteArray& first = interleaved || threePass ? planes[0] : grey;
    const int width = p.pixels_per_line;
    const int lineBytes = p.bytes_per_line;
    // A hand scanner does not know its height beforehand: the bytes tell it.
    const int height = lineBytes > 0 ? int(first.size() / lineBytes) : 0;
    if (width <= 0 || height <= 0) {
        *why = QStringLiteral("Skannern gav ingen bild");
        return false;
    }
    image->width = width;
    image->height = height;
    image->color = interleaved || threePass;
    image->bytesPerLine = width * (image->color ? 3 : 1);
    image->pixels.resize(qsizetype(image->bytesPerLine) * height);
    auto* out = reinterpret_cast<uchar*>(image->pixels.data());
    for (int y = 0; y < height; ++y) {
        uchar* row = out + qsizetype(y) * image->bytesPerLine;
        for (int x = 0; x < width; ++x) {
            if (interleaved) {
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] = sample(lineOf(planes[0], y, lineBytes), x * 3 + c, p.depth);
            } else if (threePass) {
                // A plane shorter than the first (a scan cut short) reads as black.
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] = planes[c].size() >= qsizetype(y + 1) * lineBytes
                        ? sample(lineOf(planes[c], y, lineBytes), x, p.depth)
                        : 0;
            } else {
                row[x] = sample(lineOf(grey, y, lineBytes), x, p.depth);
            }
        }
    }
    return true;
}
