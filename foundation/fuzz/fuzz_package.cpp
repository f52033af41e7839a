// The package reader on untrusted bytes. The first input byte picks what the
// rest is: 0 a file as found on disk (marker, digest slot, body), 1 a body's
// plain content (catalogue, FF, data) sealed with a sound digest, so that the
// catalogue and inflating code behind the digest check is reached too.
#include "foundation/package.h"

#include <cstddef>
#include <cstdint>

namespace {

const PackageSettings& fuzzSettings()
{
    static const PackageSettings settings = [] {
        PackageSettings s;
        s.PackageKey = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
        s.PackageIv = QStringLiteral("0123456789abcdef");
        s.DigestKey = QStringLiteral("0123456789").repeated(5) + QStringLiteral("uvwxyz");
        s.DigestIv = QStringLiteral("fedcba9876543210");
        s.CheckText = QStringLiteral("ZzCheck1");
        return s;
    }();
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray file
        = (data[0] & 1) ? SealPackage(rest, QString(), QString(), QString(), fuzzSettings()) : rest;
    PackageReader reader;
    const int count = reader.open(file, 0, QString(), fuzzSettings());
    for (int i = 0; i < count && i < 256; ++i) {
        QByteArray out;
        reader.extract(i, &out);
    }
    return 0;
}
