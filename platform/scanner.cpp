/*
 * Gets pages and settings from scanners through SANE, in two ways. ScannerSourceNames and
 * ScanImage start SANE, do one job and let it go again by scope; a ScannerConnection keeps it
 * started and a device open between calls, and climbs through levels as its methods are called.
 * Both share the saneUsers count, so one ending does not shut SANE down under the other, and both
 * send the page through scanFromHandle, which reads the raw frames and turns them into 8-bit grey
 * or RGB rows.
 */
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

// SANE is started once however many users it has at a time: the capture
// connection keeps it while the info panel scans.
int saneUsers = 0;

// Adds a user when SANE is already running, else initialises it. A failed sane_init leaves the
// count at 0, so a stopSane belongs to a successful start and to nothing else.
SANE_Status startSane()
{
    if (saneUsers > 0) {
        ++saneUsers;
        return SANE_STATUS_GOOD;
    }
    const SANE_Status status = sane_init(nullptr, nullptr);
    if (status == SANE_STATUS_GOOD)
        saneUsers = 1;
    return status;
}

void stopSane()
{
    // sane_exit ends all use of SANE and closes its devices, so it waits for the last user: with
    // two users the first call goes from 2 to 1 and SANE stays up.
    if (saneUsers > 0 && --saneUsers == 0)
        sane_exit();
}

// sane_init and sane_exit around one call.
class SaneSession {
public:
    SaneSession() { status_ = startSane(); }
    ~SaneSession()
    {
        if (status_ == SANE_STATUS_GOOD)
            stopSane();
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
    // Option 0 holds the number of options, so the search starts at 1 and ends at the first index
    // without a descriptor.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option)
            return;
        if (!option->name || std::strcmp(option->name, SANE_NAME_SCAN_MODE) != 0 || option->type != SANE_TYPE_STRING
            || option->constraint_type != SANE_CONSTRAINT_STRING_LIST || !SANE_OPTION_IS_SETTABLE(option->cap))
            continue;
        for (const SANE_String_Const* mode = option->constraint.string_list; *mode; ++mode) {
            if (std::strcmp(*mode, SANE_VALUE_SCAN_MODE_COLOR) == 0) {
                // The backend may treat the value as a buffer of option->size bytes, so it gets at
                // least that much, zero-filled: for a size of 32, "Color" takes 5 bytes and 27
                // zeros follow.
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
    // A read may fill less than the buffer, so length and not the buffer size says how much to
    // append. SANE_STATUS_EOF is the normal end of a frame; error must not be null here.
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
    // Eight pixels share a byte, the leftmost in the top bit: index 10 is byte 1 with mask 0x80 >>
    // 2, 0x20.
    if (depth == 1) // line art: a set bit is black
        return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
    return line[index];
}

const uchar* lineOf(const QByteArray& frame, int y, int lineBytes)
{
    // The product is formed as qsizetype, so the offset into a large frame does not overflow an
    // int.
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

namespace {

// One page from an open device, its frames read until the last.
bool scanFromHandle(SANE_Handle handle, ScannedImage* image, QString* why)
{
    *image = ScannedImage();
    // A three-pass scanner sends red, green and blue as frames of their own.
    QByteArray planes[3];
    QByteArray grey;
    SANE_Parameters p {};
    // Each round starts and reads one frame until SANE marks the last. The parameters are asked
    // for after sane_start, when they hold for the frame at hand; after the loop p still describes
    // the last frame, and the code below relies on it.
    for (bool last = false; !last;) {
        SANE_Status status = sane_start(handle);
        if (status == SANE_STATUS_GOOD)
            status = sane_get_parameters(handle, &p);
        if (status != SANE_STATUS_GOOD) {
            *why = QStringLiteral("Skanningen kunde inte startas: ") + statusText(status);
            return false;
        }
        if (p.depth != 1 && p.depth != 8 && p.depth != 16) {
            *why = QStringLiteral("Skannern ger %1 bitar per färg, som inte kan läsas").arg(p.depth);
            return false;
        }
        QByteArray frame;
        if (!readFrame(handle, &frame, why))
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
            // Red, green and blue have consecutive values, so the difference is the plane's index:
            // 0, 1 or 2, in whatever order the passes come.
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
    // The height is counted on this one plane: the RGB frame, the red pass or the grey frame. An
    // incomplete last line is dropped by the division, 1000 bytes at 300 a line giving 3 rows.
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
    // Rows are packed without padding, whatever the scanner's own line length: 100 colour pixels
    // give 300 bytes, 100 grey ones 100.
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

} // namespace

bool ScanImage(const QString& deviceName, ScannedImage* image, QString* error)
{
    // scanFromHandle and readFrame write the reason without a null check, so why must point at a
    // string even when the caller gave no error.
    QString ignored;
    QString* why = error ? error : &ignored;
    *image = ScannedImage();
    // The session is declared before the device, so the device is closed before SANE can be shut
    // down.
    SaneSession session;
    if (!session.ok(why))
        return false;
    SaneDevice device(deviceName);
    if (device.status() != SANE_STATUS_GOOD) {
        *why = QStringLiteral("Skannern \"%1\" kunde inte öppnas: %2").arg(deviceName, statusText(device.status()));
        return false;
    }
    preferColour(device.handle());
    return scanFromHandle(device.handle(), image, why);
}

// --- the capture connection ---------------------------------------------------------

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The option of that name, -1 when the device has none.
SANE_Int optionIndex(SANE_Handle handle, const char* name)
{
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (!option)
            return -1;
        if (option->name && std::strcmp(option->name, name) == 0)
            return i;
    }
}

QString optionValueText(SANE_Handle handle, SANE_Int index, const SANE_Option_Descriptor* o)
{
    std::vector<char> buffer(size_t(qMax<SANE_Int>(o->size, 16)), 0);
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return QString();
    switch (o->type) {
    case SANE_TYPE_STRING:
        return QString::fromLocal8Bit(buffer.data());
    case SANE_TYPE_INT:
        return QString::number(*reinterpret_cast<SANE_Int*>(buffer.data()));
    case SANE_TYPE_FIXED:
        // SANE_Fixed has 16 fraction bits: 19660800 / 65536 gives 300.
        return QString::number(SANE_UNFIX(*reinterpret_cast<SANE_Fixed*>(buffer.data())), 'g', 6);
    default:
        return QString();
    }
}

QStringList optionChoices(const SANE_Option_Descriptor* o)
{
    QStringList choices;
    if (o->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        for (const SANE_String_Const* v = o->constraint.string_list; *v; ++v)
            choices << QString::fromLocal8Bit(*v);
    } else if (o->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = o->constraint.word_list;
        for (SANE_Int i = 1; i <= list[0]; ++i)
            choices << (o->type == SANE_TYPE_FIXED ? QString::number(SANE_UNFIX(list[i]), 'g', 6) : QString::number(list[i]));
    } else if (o->constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range* r = o->constraint.range;
        const double lo = o->type == SANE_TYPE_FIXED ? SANE_UNFIX(r->min) : r->min;
        const double hi = o->type == SANE_TYPE_FIXED ? SANE_UNFIX(r->max) : r->max;
        // The usual resolutions inside the range, with its ends.
        choices << QString::number(lo, 'g', 6);
        // Strict comparisons leave out the ends, which are added on their own: 75 to 600 gives 75,
        // 100, 150, 200, 300, 600.
        for (int dpi : { 50, 75, 100, 150, 200, 300, 600, 1200 })
            if (dpi > lo && dpi < hi)
                choices << QString::number(dpi);
        choices << QString::number(hi, 'g', 6);
        choices.removeDuplicates();
    }
    return choices;
}

} // namespace

ScannerConnection::~ScannerConnection()
{
    unload();
}

ScannerConnection& CaptureScanner()
{
    static ScannerConnection connection;
    return connection;
}

// Takes the connection from level 0 to 1. The levels build on one another: 1 means SANE is
// started, 2 that the names are listed, 3 that a device is open. However often it is called, the
// connection counts once in saneUsers, and unload gives that back.
bool ScannerConnection::load(QString* error)
{
    if (level_ > 0)
        return true;
    const SANE_Status status = startSane();
    if (status != SANE_STATUS_GOOD) {
        setError(error, QStringLiteral("SANE kunde inte startas: ") + statusText(status));
        return false;
    }
    level_ = 1;
    return true;
}

// Goes down to level 0 from any level and returns false when already there. An open device is
// closed first, since its handle is worthless after sane_exit. Unlike closeSource, this also
// forgets the selected name.
bool ScannerConnection::unload()
{
    if (level_ == 0)
        return false;
    if (level_ > 2 && !closeSource())
        return false;
    stopSane();
    level_ = 0;
    current_.clear();
    names_.clear();
    return true;
}

// Climbs to level 2, loading SANE if needed, and does not list again while there. If the listing
// fails the connection stays at level 1, still a user of SANE.
bool ScannerConnection::openManager(QString* error)
{
    if (level_ >= 2)
        return true;
    if (!load(error))
        return false;
    const SANE_Device** devices = nullptr;
    const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        setError(error, QStringLiteral("Skannrarna kunde inte listas: ") + statusText(status));
        return false;
    }
    names_.clear();
    for (int i = 0; devices && devices[i]; ++i)
        names_ << QString::fromLocal8Bit(devices[i]->name);
    names_.removeDuplicates();
    level_ = 2;
    return true;
}

QStringList ScannerConnection::sourceNames(QString* error)
{
    if (error)
        error->clear();
    if (!openManager(error))
        return {};
    return names_;
}

// Chooses a device from the list without opening it; openSource does that. Selecting the current
// name again leaves an open device open.
bool ScannerConnection::selectSource(const QString& name, QString* error)
{
    if (!openManager(error))
        return false;
    if (!names_.contains(name)) {
        setError(error, QStringLiteral("Skannern \"%1\" finns inte.").arg(name));
        return false;
    }
    if (name == current_)
        return true;
    // Another device was open: it is closed, the list stays.
    if (handle_) {
        sane_close(static_cast<SANE_Handle>(handle_));
        handle_ = nullptr;
        level_ = 2;
    }
    current_ = name;
    return true;
}

bool ScannerConnection::openSource(const QString& name, QString* error)
{
    // An empty name means the device chosen before, or the first listed when there is none. A new
    // name goes through selectSource, which closes another open device and drops to level 2, so
    // the level 3 test below then fails and the new one is opened.
    if (!name.isEmpty() && name != current_ && !selectSource(name, error))
        return false;
    if (!openManager(error))
        return false;
    if (level_ == 3)
        return true;
    if (current_.isEmpty()) {
        if (names_.isEmpty()) {
            setError(error, QStringLiteral("Ingen skanner hittades."));
            return false;
        }
        current_ = names_.first();
    }
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(current_.toLocal8Bit().constData(), &handle);
    if (status != SANE_STATUS_GOOD) {
        setError(error, QStringLiteral("Skannern \"%1\" kunde inte öppnas: %2").arg(current_, statusText(status)));
        return false;
    }
    handle_ = handle;
    preferColour(handle);
    level_ = 3;
    return true;
}

// Goes back to level 1, from 2 as well as from 3: SANE stays started, but the names are listed
// anew at the next openManager. current_ is kept, so openSource with an empty name returns to the
// same device.
bool ScannerConnection::closeSource()
{
    if (level_ < 2)
        return false;
    if (handle_) {
        sane_cancel(static_cast<SANE_Handle>(handle_));
        sane_close(static_cast<SANE_Handle>(handle_));
        handle_ = nullptr;
    }
    names_.clear();
    level_ = 1;
    return true;
}

// Brings the connection to level 0, or to 1 from above or below. A wanted level of 2 or more
// leaves it as it is, and load's error text is dropped.
void ScannerConnection::restoreLevel(int level)
{
    if (level == level_)
        return;
    if (level <= 0)
        unload();
    else if (level == 1) {
        if (level_ > 1)
            closeSource();
        else
            load(nullptr);
    }
}

QList<ScannerOption> ScannerConnection::options() const
{
    QList<ScannerOption> list;
    if (!handle_)
        return list;
    const auto handle = static_cast<SANE_Handle>(handle_);
    for (const char* name : { SANE_NAME_SCAN_MODE, SANE_NAME_SCAN_RESOLUTION }) {
        const SANE_Int index = optionIndex(handle, name);
        if (index < 0)
            continue;
        const SANE_Option_Descriptor* o = sane_get_option_descriptor(handle, index);
        // An option can exist and yet be switched off by another setting or be read-only, and is
        // then left out.
        if (!o || !SANE_OPTION_IS_ACTIVE(o->cap) || !SANE_OPTION_IS_SETTABLE(o->cap))
            continue;
        ScannerOption option;
        option.name = QString::fromLatin1(name);
        option.title = QString::fromLocal8Bit(o->title ? o->title : name);
        option.choices = optionChoices(o);
        option.value = optionValueText(handle, index, o);
        list << option;
    }
    return list;
}

bool ScannerConnection::setOption(const QString& name, const QString& value, QString* error)
{
    if (!handle_) {
        setError(error, QStringLiteral("Ingen skanner är öppen."));
        return false;
    }
    const auto handle = static_cast<SANE_Handle>(handle_);
    const QByteArray key = name.toLatin1();
    const SANE_Int index = optionIndex(handle, key.constData());
    const SANE_Option_Descriptor* o = index < 0 ? nullptr : sane_get_option_descriptor(handle, index);
    if (!o) {
        setError(error, QStringLiteral("Skannern har ingen inställning \"%1\".").arg(name));
        return false;
    }
    // Stays SANE_STATUS_INVAL for an option type that none of the branches handles, so such an
    // option ends in the error below.
    SANE_Status status = SANE_STATUS_INVAL;
    bool ok = true;
    if (o->type == SANE_TYPE_STRING) {
        const QByteArray text = value.toLocal8Bit();
        std::vector<char> buffer(size_t(qMax<SANE_Int>(o->size, SANE_Int(text.size() + 1))), 0);
        std::memcpy(buffer.data(), text.constData(), size_t(text.size()));
        status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
    } else if (o->type == SANE_TYPE_INT) {
        SANE_Int v = SANE_Int(value.toDouble(&ok));
        if (ok)
            status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &v, nullptr);
    } else if (o->type == SANE_TYPE_FIXED) {
        SANE_Fixed v = SANE_FIX(value.toDouble(&ok));
        if (ok)
            status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &v, nullptr);
    }
    if (!ok || status != SANE_STATUS_GOOD) {
        setError(error, QStringLiteral("Inställningen \"%1\" kunde inte sättas till \"%2\"").arg(name, value));
        return false;
    }
    return true;
}

bool ScannerConnection::acquire(ScannedImage* image, QString* error)
{
    QString ignored;
    QString* why = error ? error : &ignored;
    cancelled_ = false;
    if (!handle_) {
        *why = QStringLiteral("Ingen skanner är öppen.");
        return false;
    }
    // cancel() finds the running scan here; it is set back to null before the closing sane_cancel,
    // so a late call has no handle to act on.
    scanning_ = handle_;
    const bool ok = scanFromHandle(static_cast<SANE_Handle>(handle_), image, why);
    scanning_ = nullptr;
    // Ends the scan on the SANE side, whether it succeeded or not, while the device stays open for
    // the next page.
    sane_cancel(static_cast<SANE_Handle>(handle_));
    if (cancelled_) {
        *why = QStringLiteral("Skanningen avbröts.");
        *image = ScannedImage();
        return false;
    }
    return ok;
}

void ScannerConnection::cancel()
{
    // The flag is set before SANE is told, so when the stopped read returns, acquire already sees
    // it and reports a cancelled scan, not a read error.
    cancelled_ = true;
    if (void* handle = scanning_.load())
        sane_cancel(static_cast<SANE_Handle>(handle));
}
