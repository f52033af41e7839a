// Setting writes into a workstation-sized ini file: 500 writes into a file of
// 2,000 lines. Every write reaches the disk at once (the whole file replaced
// atomically), so a write costs one parse (when the file is not held open)
// plus one save of the file; "per_write" is the time of one write.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "foundation/inifile.h"

namespace {

constexpr int kSections = 100;
constexpr int kKeysPerSection = 18; // header + 18 keys + a blank line = 20 lines a section
constexpr int kWrites = 500;

QByteArray iniOf2000Lines()
{
    QByteArray bytes;
    for (int s = 0; s < kSections; ++s) {
        bytes += "[Sektion " + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < kKeysPerSection; ++k)
            bytes += "Nyckel" + QByteArray::number(k) + " = v\xE4rde " + QByteArray::number(s * 100 + k)
                + "\r\n";
        bytes += "\r\n";
    }
    return bytes;
}

void resetFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

// Write i changes an existing key; every fifth adds a new one.
void writeAll(int round)
{
    for (int i = 0; i < kWrites; ++i) {
        const QString section = QStringLiteral("Sektion %1").arg((i * 37) % kSections);
        const QString ident = i % 5 == 0 ? QStringLiteral("Ny%1").arg(i)
                                         : QStringLiteral("Nyckel%1").arg((i * 7) % kKeysPerSection);
        if (!WriteSetting(section, ident, QStringLiteral("nytt värde %1-%2").arg(round).arg(i)))
            std::abort();
    }
}

void runWrites(benchmark::State& state, bool heldOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("desk.ini"));
    const QByteArray bytes = iniOf2000Lines();
    ResetSettingsState();
    SetSettingsFileName(path);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CloseSettings();
        resetFile(path, bytes);
        state.ResumeTiming();
        if (heldOpen)
            OpenSettings();
        writeAll(++round);
        if (heldOpen)
            CloseSettings();
    }
    state.counters["per_write"] = benchmark::Counter(
        double(state.iterations()) * kWrites, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Writes500_FileOpenedPerWrite(benchmark::State& state)
{
    runWrites(state, false);
}
void BM_Writes500_FileHeldOpen(benchmark::State& state)
{
    runWrites(state, true);
}

} // namespace

BENCHMARK(BM_Writes500_FileOpenedPerWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Writes500_FileHeldOpen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
