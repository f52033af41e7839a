// Packing and unpacking 20 MB: one file of layout-like text (compresses well)
// or of noise (does not compress).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "foundation/package.h"

namespace {

// A multiple of 4, so the noise can be filled as 5,242,880 whole 32-bit numbers.
constexpr qsizetype kSize = 20 * 1024 * 1024;

PackageSettings benchSettings()
{
    PackageSettings s;
    s.PackageKey = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    s.PackageIv = QStringLiteral("0123456789abcdef");
    // Five times ten digits and six letters make 56 characters, as many as PackageKey has.
    s.DigestKey = QStringLiteral("0123456789").repeated(5) + QStringLiteral("uvwxyz");
    s.DigestIv = QStringLiteral("fedcba9876543210");
    s.CheckText = QStringLiteral("ZzCheck1");
    return s;
}

// Both kinds use a fixed seed, so every run packs the same bytes and timings can be compared.
QByteArray content(bool noise)
{
    QByteArray bytes;
    if (noise) {
        bytes.resize(kSize);
        QRandomGenerator generator(42);
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), kSize / 4);
    } else {
        QRandomGenerator generator(7);
        // The loop overshoots by less than one line, which is shorter than 128 bytes, so the array
        // never grows while it is filled.
        bytes.reserve(kSize + 128);
        while (bytes.size() < kSize)
            bytes += "TXT\tX=" + QByteArray::number(generator.bounded(2000))
                + "\tY=" + QByteArray::number(generator.bounded(3000)) + "\tFont=Arial\tText=Besökare\r\n";
        // Cuts the last line short to give exactly kSize, which the extraction check relies on.
        bytes.truncate(kSize);
    }
    return bytes;
}

// Holds the source file and the package in one temporary folder. dir must stay the first member,
// since the two paths are initialised from it.
struct Fixture {
    QTemporaryDir dir;
    QString source;
    QString package;

    explicit Fixture(bool noise)
        : source(dir.filePath(QStringLiteral("big.dat")))
        , package(dir.filePath(QStringLiteral("big.pkg")))
    {
        SetPackageSettings(benchSettings());
        QFile file(source);
        if (file.open(QIODevice::WriteOnly))
            file.write(content(noise));
    }
    QString fileList() const
    {
        // The name comes first, the folder with its closing slash follows after five tabs, and a
        // tab ends the record.
        return QStringLiteral("big.dat\t\t\t\t\t") + dir.path() + QStringLiteral("/\t");
    }
};

void BM_CreatePackage(benchmark::State& state)
{
    Fixture fixture(state.range(0) != 0);
    for (auto _ : state) {
        if (!CreatePackage(
                fixture.fileList(), fixture.package, QStringLiteral("lösen"), QString(), QString()))
            state.SkipWithError("CreatePackage failed");
    }
    // Counts unpacked bytes for text and noise alike, so the throughput does not depend on how
    // well the content compresses.
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_OpenAndExtract(benchmark::State& state)
{
    Fixture fixture(state.range(0) != 0);
    // Packed once, before the timed loop, so only opening and extracting are measured.
    if (!CreatePackage(fixture.fileList(), fixture.package, QStringLiteral("lösen"), QString(), QString())) {
        state.SkipWithError("CreatePackage failed");
        return;
    }
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        // Extraction is tried only when opening returned 1. The single file is entry 0 and has to
        // come out at its full size.
        if (OpenPackage(fixture.package, QStringLiteral("lösen")) != 1
            || ExtractPackageEntry(0, &buffer) != kSize)
            state.SkipWithError("reading failed");
        ClosePackage();
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

} // namespace

// Argument 0 packs the text, 1 the noise.
BENCHMARK(BM_CreatePackage)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndExtract)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
