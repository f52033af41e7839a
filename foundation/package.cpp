/*
 * Packs files into one enciphered package and reads them back. Writing compresses each file onto a
 * data block, notes its place in a TAB-separated catalogue, enciphers both together and puts an
 * enciphered MD5 text of the result in front. Reading checks that digest, deciphers the whole body
 * into memory, validates the catalogue and inflates single entries on demand. The free functions
 * share one set of settings and one open package, so settings come first, then opening, then
 * extracting. Long loops dispatch events, and a busy flag turns away a second operation started
 * from a handler.
 */
#include "package.h"

#include "codec.h"
#include "encryptedtext.h"
#include "filelists.h"
#include "md5text.h"
#include "paths.h"
#include "records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

const QByteArray kMarker("SafeVry\r\n");
constexpr qsizetype kDigestSlot = 32;
constexpr qsizetype kBlock = 8;
// Must be at least kBlock - 1: up to seven bytes at the end of a body cannot be deciphered, and
// they have to fall inside this tail.
constexpr qsizetype kTail = 8;
constexpr char kCatalogueEnd = '\xFF';
constexpr qint64 kExeOffset = 59000;
constexpr qint64 kReadPiece = 61440;
constexpr int kInflateStep = 4096;
constexpr qint64 kCopyPiece = 1024;
// Events are dispatched between pieces of this size while enciphering.
constexpr qsizetype kCipherPiece = qsizetype(1) << 20;
constexpr int kInflateStepsPerPump = 64;

PackageSettings currentSettings;
PackageReader openedPackage;
QString lastError;
bool busy = false;

// Set for the length of one public package operation. Dispatching events
// while it is set lets the screen repaint; a handler that starts a second
// package operation meanwhile is refused instead of pulling the open package
// from under the first.
class BusyGuard {
public:
    // The member is initialised before the body runs, so it sees the old flag. A nested guard gets
    // false, and its destructor then leaves the flag to the outer guard.
    BusyGuard()
        : acquired_(!busy)
    {
        busy = true;
    }
    ~BusyGuard()
    {
        if (acquired_)
            busy = false;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    bool acquired() const { return acquired_; }

private:
    bool acquired_;
};

// Dispatches only inside a guarded operation and only on the application's thread. SealPackage()
// or a PackageReader used directly, with no guard held, therefore never runs event handlers.
void pumpMessages()
{
    if (!busy)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

// The length counts Windows-1252 bytes, and a character outside that code page fails the check
// instead of being replaced.
bool fitsLength(const QString& text, int length)
{
    bool lossless = false;
    const QByteArray bytes = Cp1252::encode(text, &lossless);
    return lossless && bytes.size() == length;
}

// Key byte k is byte k+1 of the password (repeated to the key's length) plus
// byte k+1 of the package key text, where one past the end counts as 0 and a
// sum of 0 becomes a space.
QByteArray bodyKey(const QString& password, const PackageSettings& settings)
{
    const int length = PackageSettings::kKeyLength;
    const QByteArray addend = Cp1252::encode(settings.PackageKey);
    QByteArray text = password.isEmpty() ? addend : Cp1252::encode(password);
    // Doubling and then cutting gives the same bytes as repeating the text: "abc" grows to 6, 12,
    // 24 and so on. An empty password uses the package key text in its place.
    while (!text.isEmpty() && text.size() < length)
        text += text;
    text.truncate(length);
    auto byteAt = [](const QByteArray& bytes, int i) { return i < bytes.size() ? int(uchar(bytes[i])) : 0; };
    QByteArray key(length, '\0');
    for (int k = 0; k < length; ++k) {
        const int value = (byteAt(text, k + 1) + byteAt(addend, k + 1)) & 0xFF;
        // With password "ab", k = 0 takes 'b' (0x62); if byte 1 of the package key text is 'A'
        // (0x41), the key byte is 0xA3. At the last k both texts have run out, so the sum is 0 and
        // the byte becomes 0x20.
        key[k] = char(value == 0 ? 0x20 : value);
    }
    return key;
}

// CBC over whole blocks, piece by piece with the chain carried over.
bool runCbc(
    bool encrypt, const QByteArray& key, QByteArray chain, const char* data, qsizetype size, QByteArray* out)
{
    out->clear();
    out->reserve(size);
    // The piece size is a multiple of 8, so a piece never splits a cipher block as long as the
    // caller passes whole blocks.
    for (qsizetype pos = 0; pos < size; pos += kCipherPiece) {
        // The piece points into the caller's memory without copying, so the buffer must stay
        // unchanged until the loop ends, also while events are dispatched.
        const QByteArray piece = QByteArray::fromRawData(data + pos, std::min(kCipherPiece, size - pos));
        QByteArray result;
        const bool ok = encrypt ? Blowfish::encryptCbc(key, chain, piece, &result)
                                : Blowfish::decryptCbc(key, chain, piece, &result);
        if (!ok)
            return false;
        // CBC chains on ciphertext, which is the output when enciphering but the input when
        // deciphering. Taking the wrong one would garble the first block of the next piece.
        chain = QByteArray((encrypt ? result : piece).right(kBlock));
        out->append(result);
        pumpMessages();
    }
    return true;
}

// The digest text of the body, as the slot stores it or as it deciphers.
QByteArray digestText(const char* body, qsizetype size)
{
    Md5Context md5;
    md5.add(body, size);
    return md5.finish().toLatin1();
}

QByteArray digestKey(const PackageSettings& settings)
{
    return Cp1252::encode(settings.DigestKey);
}

QByteArray digestIv(const PackageSettings& settings)
{
    return Blowfish::foldIv(settings.DigestIv);
}

// Lines end at CR LF, CR or LF; a final line break adds no empty line.
QStringList splitLines(const QString& text)
{
    // "a", CR, LF, LF, "b" gives "a", "" and "b". Empty lines inside the text are kept, so they
    // count in entry indexes.
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// A decimal count as the writer prints it; -1 for anything else.
qint64 countField(const QString& text)
{
    // Eighteen digits stay below 10^18, which fits a qint64, so the loop needs no overflow check.
    // A sign or a space is refused as well.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Where an entry lies: offset from the start of the data block, stored length there, and length of
// the original file. -1 marks a field that is not a valid count.
struct EntrySizes {
    qint64 offset = -1;
    qint64 stored = -1;
    qint64 size = -1;
};

EntrySizes entrySizes(const QString& line)
{
    return { countField(TabField(1, line)), countField(TabField(2, line)), countField(TabField(4, line)) };
}

bool fitsData(const EntrySizes& sizes, qint64 dataLength)
{
    // Subtracting instead of adding offset and stored avoids overflow, and the test before it
    // keeps the difference from going negative. With 100 data bytes and offset 90, stored 10 fits
    // and 11 does not.
    return sizes.offset >= 0 && sizes.stored >= 0 && sizes.size >= 0 && sizes.offset <= dataLength
        && sizes.stored <= dataLength - sizes.offset;
}

// One zlib stream of exactly `stored` input bytes that inflates to exactly
// `size` bytes; anything else is not this entry's data.
bool inflateEntry(const char* data, qint64 stored, qint64 size, QByteArray* out)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // Runs inflateEnd on every way out, early returns included.
    struct End {
        z_stream* s;
        ~End() { inflateEnd(s); }
    } end { &stream };

    QByteArray result;
    qint64 inputLeft = stored;
    const auto* next = reinterpret_cast<const Bytef*>(data);
    char step[kInflateStep];
    int ret = Z_OK;
    for (int steps = 1;; ++steps) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            // avail_in is only 32 bits wide, so longer input is handed over in parts of at most 1
            // GiB.
            const uInt piece = uInt(std::min<qint64>(inputLeft, 1 << 30));
            stream.next_in = const_cast<Bytef*>(next);
            stream.avail_in = piece;
            next += piece;
            inputLeft -= piece;
        }
        stream.next_out = reinterpret_cast<Bytef*>(step);
        stream.avail_out = kInflateStep;
        const uInt inBefore = stream.avail_in;
        ret = inflate(&stream, Z_NO_FLUSH);
        const qint64 produced = kInflateStep - stream.avail_out;
        // Checked before appending, so the output never grows beyond the size in the catalogue,
        // however far the stream would expand.
        if (produced > size - result.size())
            return false;
        result.append(step, produced);
        if (ret != Z_OK)
            break;
        if (produced == 0 && stream.avail_in == inBefore)
            return false; // no progress: the input ended inside the stream
        // 64 steps of 4096 bytes: events run after about every 256 KiB of output.
        if (steps % kInflateStepsPerPump == 0)
            pumpMessages();
    }
    // Leftover input counts as failure too. extract() relies on this strictness to tell a
    // compressed entry from one stored as it is. The caller's buffer is written only on success.
    if (ret != Z_STREAM_END || result.size() != size || stream.avail_in != 0 || inputLeft != 0)
        return false;
    *out = result;
    return true;
}

// Compresses the file onto `data` as one stream at level 1; an empty file adds nothing.
bool compressFile(const QString& path, QByteArray* data, qint64* fileSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    z_stream stream {};
    // deflateInit waits for the first bytes read. An empty file thus adds no zlib header, and its
    // entry has both stored length and size 0.
    bool started = false;
    struct End {
        z_stream* s;
        bool* started;
        ~End()
        {
            if (*started)
                deflateEnd(s);
        }
    } end { &stream, &started };

    QByteArray piece(kReadPiece, Qt::Uninitialized);
    QByteArray out(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(piece.data(), kReadPiece);
        if (n < 0)
            return false;
        if (n == 0 && !started)
            break;
        if (!started) {
            if (deflateInit(&stream, 1) != Z_OK)
                return false;
            started = true;
        }
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = uInt(n);
        // The end of the file shows as a read of 0 bytes; that last round has no input and only
        // finishes the stream.
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output buffer means deflate may hold more, so it is called again
        // until some room is left.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            if (deflate(&stream, flush) == Z_STREAM_ERROR)
                return false;
            data->append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        total += n;
        if (n == 0)
            break;
        pumpMessages();
    }
    *fileSize = total;
    return true;
}

// Entry names and values go into TAB fields of a catalogue that ends at FF.
bool storable(const QString& text)
{
    // U+00FF encodes to byte FF in Windows-1252 and would end the catalogue early; TAB, CR and LF
    // would shift fields or split the line.
    bool lossless = false;
    Cp1252::encode(text, &lossless);
    return lossless && !text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0xFF));
}

// The file-name part of an entry name written on either platform.
QString bareName(const QString& entryName)
{
    // For "C:\dir\a.txt" the last separator is at 6, which leaves "a.txt". With no separator all
    // three searches give -1 and the whole name is kept.
    const qsizetype cut = std::max({ entryName.lastIndexOf(QLatin1Char('/')),
        entryName.lastIndexOf(QLatin1Char('\\')), entryName.lastIndexOf(QLatin1Char(':')) });
    return entryName.mid(cut + 1);
}

// A folder of this process that no other user can reach or predict.
QString privateTempFolder()
{
    // Kept until the process ends, because destroying a QTemporaryDir deletes the folder and the
    // files extracted into it.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>();
    return folder->isValid() ? folder->path() + QLatin1Char('/') : QString();
}

bool writeInPieces(QIODevice* stream, const QByteArray& bytes, qint64 piece)
{
    for (qsizetype pos = 0; pos < bytes.size(); pos += piece) {
        const qint64 n = std::min<qint64>(piece, bytes.size() - pos);
        // A short write counts as failure and is not retried. Empty input writes nothing and
        // succeeds.
        if (stream->write(bytes.constData() + pos, n) != n)
            return false;
    }
    return true;
}

QString entryLine(int index)
{
    const QStringList& lines = openedPackage.catalogue();
    return index >= 0 && index < lines.size() ? lines.at(index) : QString();
}

bool fail(const QString& why)
{
    lastError = why;
    return false;
}

} // namespace

bool PackageSettings::isValid() const
{
    return fitsLength(PackageKey, kKeyLength) && fitsLength(PackageIv, kIvLength)
        && fitsLength(DigestKey, kKeyLength) && fitsLength(DigestIv, kIvLength)
        && fitsLength(CheckText, kCheckLength);
}

void SetPackageSettings(const PackageSettings& settings)
{
    currentSettings = settings;
}

PackageSettings CurrentPackageSettings()
{
    return currentSettings;
}

// The layout is header, marker, 32-byte digest slot, body. The body deciphers to check text,
// catalogue, FF, file data and 8 zero bytes. An empty return means failure.
QByteArray SealPackage(const QByteArray& content, const QString& password, const QString& prefix,
    const QString& keyId, const PackageSettings& settings)
{
    if (!settings.isValid())
        return {};
    QString headerText;
    if (!prefix.isEmpty())
        headerText += prefix + QLatin1Char('\t');
    headerText += QStringLiteral("SafeVry Version=2.00\tICheck=MD5\t");
    if (!keyId.isEmpty())
        headerText += QStringLiteral("EncryptKeyID=") + keyId + QLatin1Char('\t');
    const QByteArray header = Cp1252::encode(headerText);
    // The reader takes the first marker it finds, so one brought in by the prefix or key id would
    // make it look for the slot in the wrong place.
    if (header.contains(kMarker))
        return {};

    QByteArray plain = Cp1252::encode(settings.CheckText) + content + QByteArray(kTail, '\0');
    const qsizetype length = plain.size();
    // With 21 bytes, 3 are added so that 24 can be enciphered, and the body is then cut back to
    // 21. The reader deciphers 16 of them; the 5 it cannot recover lie within the 8-byte tail.
    plain.append((kBlock - length % kBlock) % kBlock, '\0'); // filling of a short last block
    QByteArray body;
    if (!runCbc(true, bodyKey(password, settings), Blowfish::foldIv(settings.PackageIv), plain.constData(),
            plain.size(), &body))
        return {};
    plain.clear();
    body.truncate(length);
    QByteArray slot;
    // The digest covers the enciphered body after the cut, exactly the bytes that follow the slot,
    // so a reader can verify them without the password.
    if (!Blowfish::encryptCbc(
            digestKey(settings), digestIv(settings), digestText(body.constData(), body.size()), &slot))
        return {};
    return header + kMarker + slot + body;
}

// Returns the number of catalogue lines, empty ones included, or an error code. The digest is
// compared before the password is used, so damage and a wrong password give different codes.
// Members are filled only at the very end; after a failure the reader is closed.
int PackageReader::open(
    const QByteArray& file, qsizetype searchFrom, const QString& password, const PackageSettings& settings)
{
    close();
    if (!settings.isValid())
        return kPackageNoSettings;
    // Offsets from here on count from the start of the file, not from searchFrom.
    const qsizetype marker = file.indexOf(kMarker, std::max<qsizetype>(searchFrom, 0));
    if (marker < 0)
        return kPackageNotPackage;
    const qsizetype slotStart = marker + kMarker.size();
    if (file.size() - slotStart < kDigestSlot)
        return kPackageDamaged;
    const qsizetype bodyStart = slotStart + kDigestSlot;
    const qsizetype bodyLength = file.size() - bodyStart;
    const char* body = file.constData() + bodyStart;

    QByteArray storedDigest;
    if (!Blowfish::decryptCbc(
            digestKey(settings), digestIv(settings), file.mid(slotStart, kDigestSlot), &storedDigest))
        return kPackageNoSettings;
    if (storedDigest != digestText(body, bodyLength))
        return kPackageDamaged;
    // Check text, catalogue end and tail at the least.
    if (bodyLength < PackageSettings::kCheckLength + 1 + kTail)
        return kPackageCorrupt;

    // A short last block cannot be deciphered; it lies wholly in the tail,
    // which is dropped.
    QByteArray plain;
    if (!runCbc(false, bodyKey(password, settings), Blowfish::foldIv(settings.PackageIv), body,
            bodyLength - bodyLength % kBlock, &plain))
        return kPackageNoSettings;
    // Counted from the full body length, not from the deciphered part: a body of 21 bytes keeps 13
    // of the 16 deciphered.
    plain.truncate(bodyLength - kTail);
    // A wrong key still deciphers without an error and yields other bytes, so the known check text
    // is what reveals a wrong password.
    if (plain.left(PackageSettings::kCheckLength) != Cp1252::encode(settings.CheckText))
        return kPackageWrongPassword;
    // File data may contain FF bytes of its own; the first one after the check text is the end,
    // since storable() keeps FF out of names and values.
    const qsizetype end = plain.indexOf(kCatalogueEnd, PackageSettings::kCheckLength);
    // Catches both a missing end byte (-1) and a catalogue of no length.
    if (end <= PackageSettings::kCheckLength)
        return kPackageCorrupt;
    QStringList lines = splitLines(Cp1252::decode(
        plain.constData() + PackageSettings::kCheckLength, end - PackageSettings::kCheckLength));
    const qint64 dataLength = plain.size() - (end + 1);
    // Every entry is range-checked once here, which is why extract() can form its pointer without
    // testing again.
    for (const QString& line : std::as_const(lines))
        if (!line.isEmpty() && !fitsData(entrySizes(line), dataLength))
            return kPackageCorrupt;

    plain_ = std::move(plain);
    dataStart_ = end + 1;
    catalogue_ = std::move(lines);
    open_ = true;
    return int(catalogue_.size());
}

void PackageReader::close()
{
    plain_.clear();
    dataStart_ = 0;
    catalogue_.clear();
    open_ = false;
}

// The index counts catalogue lines from 0, and an empty line is no entry. `out` is left alone when
// an error code is returned.
qint64 PackageReader::extract(int index, QByteArray* out) const
{
    if (!open_ || index < 0 || index >= catalogue_.size() || catalogue_.at(index).isEmpty())
        return kPackageNoEntry;
    const EntrySizes sizes = entrySizes(catalogue_.at(index));
    const char* data = plain_.constData() + dataStart_ + sizes.offset;
    QByteArray result;
    // An empty file has no zlib stream at all, so inflating is skipped and the result stays empty.
    if (sizes.stored != 0 || sizes.size != 0) {
        // An entry stored as it is has as many stored bytes as the file and
        // does not inflate.
        if (!inflateEntry(data, sizes.stored, sizes.size, &result)) {
            // Stored 500 and size 500 that does not inflate is copied as it is; stored 300 and
            // size 500 can only be a broken stream.
            if (sizes.stored != sizes.size)
                return kPackageCorrupt;
            result = QByteArray(data, sizes.stored);
        }
    }
    *out = result;
    return result.size();
}

bool CreatePackage(const QString& fileList, const QString& packageFileName, const QString& password,
    const QString& prefix, const QString& keyId)
{
    lastError.clear();
    BusyGuard guard;
    if (!guard.acquired())
        return fail(QStringLiteral("Another package operation is running."));
    // A copy, because event handlers run during compression and enciphering, and
    // SetPackageSettings() is not held back by the busy flag.
    const PackageSettings settings = currentSettings;
    if (!settings.isValid())
        return fail(QStringLiteral("The package settings are not set."));

    QByteArray catalogue;
    QByteArray data;
    for (const QString& line : splitLines(fileList)) {
        const QString name = TabField(0, line);
        if (name.isEmpty())
            continue;
        const QString value = TabField(1, line);
        // Folder and name are joined with nothing between them, so a folder in field 5 has to end
        // with its separator. Lines that do not lead to an existing file are passed over.
        const QString path = TabField(5, line) + name;
        if (!QFileInfo(path).isFile())
            continue;
        if (!storable(name) || !storable(value))
            return fail(QStringLiteral("The name or value cannot be stored in a package: %1").arg(name));
        const qsizetype offset = data.size();
        qint64 size = 0;
        // A file that cannot be read or compressed is left out. Cutting its partial bytes keeps
        // the offsets of later entries right.
        if (!compressFile(path, &data, &size)) {
            data.truncate(offset);
            continue;
        }
        // Field order is name, offset, stored length, value, size, then the file times from field
        // 5 on; entrySizes() and the extract functions rely on it. If the first file takes 120
        // stored bytes, the second gets offset 120.
        const QString entry = name + QLatin1Char('\t') + QString::number(offset) + QLatin1Char('\t')
            + QString::number(data.size() - offset) + QLatin1Char('\t') + value + QLatin1Char('\t')
            + QString::number(size) + QLatin1Char('\t') + FileTimesText(path);
        catalogue += Cp1252::encode(entry) + "\r\n";
    }

    const QByteArray bytes = SealPackage(catalogue + kCatalogueEnd + data, password, prefix, keyId, settings);
    if (bytes.isEmpty())
        return fail(QStringLiteral("The package cannot be sealed (prefix or key id, or the cipher)."));
    // QSaveFile replaces the target only on commit, so a failure leaves an existing package as it
    // was. Permissions are set before writing, so the content is never in the file under the
    // default mode.
    QSaveFile file(packageFileName);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kPrivateFileMode) || file.write(bytes) != bytes.size()
        || !file.commit())
        return fail(file.errorString());
    return true;
}

QString PackageLastError()
{
    return lastError;
}

int OpenPackage(const QString& packageFileName, const QString& password)
{
    BusyGuard guard;
    if (!guard.acquired())
        return kPackageBusy;
    // Closed only after the guard is held, so a refused call leaves the open package alone. From
    // here on any failure leaves no package open.
    openedPackage.close();
    const PackageSettings settings = currentSettings;
    if (!settings.isValid())
        return kPackageNoSettings;
    QFile file(packageFileName);
    if (!file.open(QIODevice::ReadOnly))
        return kPackageFileMissing;
    // For a name ending in "exe", in either case, bytes before kExeOffset are not searched, so a
    // marker among them is not taken for the package's. A file no longer than that cannot hold
    // one.
    qsizetype searchFrom = 0;
    if (packageFileName.right(3).compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0) {
        if (file.size() <= kExeOffset)
            return kPackageNotPackage;
        searchFrom = kExeOffset;
    }
    const QByteArray bytes = file.readAll();
    // Deciphering dispatches events, so the work is done in a local reader; handlers that ask for
    // the catalogue meanwhile see a closed package, not a half-filled one.
    PackageReader reader;
    const int result = reader.open(bytes, searchFrom, password, settings);
    if (result >= 0)
        openedPackage = std::move(reader);
    return result;
}

// Writes at the stream's current position, then rewinds it and returns the size of the whole
// stream. With 100 bytes before the position and an entry of 50 the result is 150. A sequential
// stream cannot seek, so the entry's own length is returned.
qint64 ExtractPackageEntry(int index, QIODevice* stream)
{
    BusyGuard guard;
    if (!guard.acquired())
        return kPackageBusy;
    if (!stream)
        return kPackageStreamFailed;
    QByteArray bytes;
    const qint64 result = openedPackage.extract(index, &bytes);
    if (result < 0)
        return result;
    if (!writeInPieces(stream, bytes, kInflateStep))
        return kPackageStreamFailed;
    if (stream->isSequential())
        return result;
    const qint64 size = stream->size();
    stream->seek(0);
    return size;
}

// Unlike ExtractPackageEntry(), this leaves the position after the written bytes and returns the
// entry's length alone, so several entries can be written one after another.
qint64 ExtractPackageEntryToStream(int index, QIODevice* stream)
{
    BusyGuard guard;
    if (!guard.acquired())
        return kPackageBusy;
    if (!stream)
        return kPackageStreamFailed;
    QByteArray bytes;
    const qint64 result = openedPackage.extract(index, &bytes);
    if (result < 0)
        return result;
    if (!writeInPieces(stream, bytes, kCopyPiece))
        return kPackageStreamFailed;
    return result;
}

// An empty `folder` is replaced by the private temporary folder and handed back that way, even
// when the entry then turns out not to exist.
qint64 ExtractPackageEntryToFolder(int index, QString& folder)
{
    BusyGuard guard;
    if (!guard.acquired())
        return kPackageBusy;
    const QString line = entryLine(index);
    if (folder.isEmpty()) {
        folder = privateTempFolder();
        if (folder.isEmpty())
            return kPackageTargetFailed;
    }
    if (line.isEmpty())
        return kPackageNoEntry;
    // Only the file-name part: an entry name never leads out of the folder.
    const QString name = bareName(TabField(0, line));
    // These two contain no separator and pass bareName() unchanged, yet they name folders.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return kPackageTargetFailed;
    QByteArray bytes;
    const qint64 result = openedPackage.extract(index, &bytes);
    if (result < 0)
        return result;
    const QString target = QDir(ResolvePath(folder)).filePath(name);
    QSaveFile file(target);
    // As the file appears under its name only on commit, a failed write leaves no partial file
    // there. The times are set afterwards, because writing would renew them.
    if (!file.open(QIODevice::WriteOnly) || !writeInPieces(&file, bytes, kInflateStep) || !file.commit())
        return kPackageTargetFailed;
    const QString times = TabField(5, line) + QLatin1Char('\t') + TabField(6, line) + QLatin1Char('\t')
        + TabField(7, line) + QLatin1Char('\t');
    SetFileTimesFromText(target, times); // times that do not take are no reason to fail
    return result;
}

// Fields are 0 name, 1 offset, 2 stored length, 3 value, 4 size and 5 to 7 the file times. An
// index out of range, a negative field or a closed package gives an empty string.
QString PackageEntryField(int field, int index)
{
    const QString line = entryLine(index);
    return field < 0 || line.isEmpty() ? QString() : TabField(field, line);
}

QStringList PackageCatalogue()
{
    return openedPackage.catalogue();
}

void ClosePackage()
{
    // Not from an event handler while another package operation runs.
    if (!busy)
        openedPackage.close();
}

QString PackageErrorText(int code)
{
    // The position in the table is the code: -1 is the first text and -18 the last. Texts must not
    // be reordered, and a new one also needs the range test below widened.
    static const char* const texts[] = {
        "Fel 1 - Fil saknas.",
        "Fel 2 - Detta är inte en Safevryfil",
        "Fel 3 - KrypteringsID saknas.",
        "Fel 4 - Hittar inte Safevry Giro.",
        "Fel 5 - Felaktigt applikationslösenord.",
        "Fel 6 - Systemfil saknas.",
        "Fel 7 - Systemfil saknas.",
        "Fel 8 - Systemfil saknas.",
        "Fel 9 - Applikationen är inte certifierad.",
        "Fel 10 - Felaktigt användarlösenord.",
        "Fel 11 - Felaktigt krypteringslösenord.",
        "Fel 12 - Korrupt fil.",
        "Fel 13 - Kan inte läsa filen.",
        "Fel 14 - Operation avbryten.",
        "Fel 15 - Kan inte ta bort tempfil.",
        "Fel 16 - Filen har ändrats eller är skadad.",
        "Fel 17 - Tempfilfel.",
        "Fel 18 - Streamfel.",
    };
    if (code > -1 || code < -18)
        return QString();
    // Code -12 reads index 11. The range test above is what keeps the index within 0 to 17.
    return QString::fromUtf8(texts[-code - 1]);
}
