/*
 * Unpacks single members of a zip archive held in memory. open() finds the end record, walks the
 * central directory and keeps an entry for each name; read() uses such an entry to locate, unpack
 * and check one member. Sizes and checksum come from the directory, while the local header only
 * tells where the data begins. A successful open() must come before read().
 */
#include "ziparchive.h"

#include <zlib.h>

namespace {

// Builds the value byte by byte, so alignment and host byte order do not matter: 50 4B 05 06 gives
// 0x06054b50. The cast to quint8 keeps bytes above 0x7F from being sign-extended. Callers check
// that four bytes remain.
quint32 le32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}
quint16 le16(const QByteArray& b, qsizetype at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }

bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;

} // namespace

bool ZipArchive::open(const QByteArray& bytes, QString* error)
{
    bytes_.clear();
    entries_.clear();
    const QString notZip = QStringLiteral("Filen är inget zip-arkiv");
    // The end record is the last 22 bytes, or earlier by a comment of up to 64 KB.
    qsizetype end = -1;
    // The record counts only if its comment ends exactly at the end of the file: in 1000 bytes
    // with a 10-byte comment it stands at 968. Under 22 bytes the loop never runs.
    for (qsizetype at = bytes.size() - 22; at >= 0 && at >= bytes.size() - 22 - 0xFFFF; --at) {
        if (le32(bytes, at) == kEndOfDirectory && at + 22 + le16(bytes, at + 20) == bytes.size()) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return failWith(error, notZip);
    const quint16 count = le16(bytes, end + 10);
    const quint32 directorySize = le32(bytes, end + 12);
    const quint32 directoryAt = le32(bytes, end + 16);
    if (count == 0xFFFF || directoryAt == 0xFFFFFFFFu)
        return failWith(error, QStringLiteral("Zip-arkiv av 64-bitarsformen kan inte läsas"));
    // Added in 64 bits, since two 32-bit values could wrap round and pass the test.
    if (qint64(directoryAt) + directorySize > end)
        return failWith(error, notZip);
    qsizetype at = directoryAt;
    for (int i = 0; i < count; ++i) {
        // The 46 fixed bytes must lie before the end record before they are read; the variable
        // part is checked through next.
        if (at + 46 > end || le32(bytes, at) != kDirectoryEntry)
            return failWith(error, notZip);
        Entry e;
        e.flags = le16(bytes, at + 8);
        e.method = le16(bytes, at + 10);
        e.crc = le32(bytes, at + 16);
        e.packedSize = le32(bytes, at + 20);
        e.size = le32(bytes, at + 24);
        const quint16 nameLength = le16(bytes, at + 28);
        const quint16 extraLength = le16(bytes, at + 30);
        const quint16 commentLength = le16(bytes, at + 32);
        e.localOffset = le32(bytes, at + 42);
        const qsizetype next = at + 46 + nameLength + extraLength + commentLength;
        if (next > end)
            return failWith(error, notZip);
        const QByteArray rawName = bytes.mid(at + 46, nameLength);
        // Bit 11 marks UTF-8 names; the parts of a workbook are ASCII either way.
        const QString name = (e.flags & 0x800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        // A name that occurs twice keeps its last entry.
        entries_.insert(name, e);
        at = next;
    }
    // Kept only once the whole directory has parsed; without these bytes read() refuses any
    // member.
    bytes_ = bytes;
    return true;
}

bool ZipArchive::read(const QString& name, QByteArray& out, QString* error) const
{
    out.clear();
    const auto found = entries_.constFind(name);
    if (found == entries_.constEnd())
        return failWith(error, QStringLiteral("Delen %1 saknas i arkivet").arg(name));
    const Entry& e = *found;
    const QString damaged = QStringLiteral("Delen %1 i arkivet är skadad").arg(name);
    if (e.flags & 0x1)
        return failWith(error, QStringLiteral("Delen %1 i arkivet är krypterad").arg(name));
    // Tested before the output buffer is allocated from this size.
    if (e.size > kMemberLimit)
        return failWith(error, QStringLiteral("Delen %1 i arkivet är för stor").arg(name));
    const qint64 local = e.localOffset;
    if (local + 30 > bytes_.size() || le32(bytes_, local) != kLocalHeader)
        return failWith(error, damaged);
    // The local header has its own name and extra lengths, which may differ from the directory's.
    // A header at 100 with an 8-byte name and no extra puts the data at 138.
    const qint64 dataAt = local + 30 + le16(bytes_, local + 26) + le16(bytes_, local + 28);
    if (dataAt + e.packedSize > bytes_.size())
        return failWith(error, damaged);
    const auto* packed = reinterpret_cast<const Bytef*>(bytes_.constData() + dataAt);
    if (e.method == 0) {
        if (e.packedSize != e.size)
            return failWith(error, damaged);
        out = QByteArray(reinterpret_cast<const char*>(packed), e.size);
    } else if (e.method == 8) {
        out.resize(e.size);
        z_stream z {};
        // Negative window bits mean raw deflate data, as zip stores it, without a zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return failWith(error, damaged);
        z.next_in = const_cast<Bytef*>(packed);
        z.avail_in = e.packedSize;
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = e.size;
        const int rc = inflate(&z, Z_FINISH);
        // The buffer has exactly the declared size, so a longer stream never reaches its end and a
        // shorter one fails on total_out.
        const bool whole = rc == Z_STREAM_END && z.total_out == e.size;
        inflateEnd(&z);
        if (!whole) {
            out.clear();
            return failWith(error, damaged);
        }
    } else {
        return failWith(error, QStringLiteral("Delen %1 i arkivet är packad på ett sätt som inte kan läsas").arg(name));
    }
    // Covers stored and inflated members alike; out is emptied so that a failure hands over no
    // data.
    if (crc32(0L, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())) != e.crc) {
        out.clear();
        return failWith(error, damaged);
    }
    return true;
}
