// The capture dialog's picture work, each beside the plain Qt call on the
// same pixels: "floor_ms" is the Qt call's time, "ratio" ours over it.
//
//   free rotation 1°   RotateImageInto of 4000 x 3000 by 1 degree     vs QImage::transformed(rotate 1)
//   adjust 12 MP       AdjustPixels of 4000 x 3000                    vs QImage::copy
//   adjust review      AdjustPixels of the 400 x 300 review region    vs QImage::copy of the region
//   folder page        the browser's first page: 20 thumbnails of     vs QImage::load and scaled(64 x 64)
//                      12 MP JPEG files decoded at 64 x 64            for each file
//
// ZZ_BENCH_CAPTURE_FILES sets how many files the folder page reads (20).
// The files are written once into a temporary folder and removed at the end.
#include <benchmark/benchmark.h>

#include "comparebench.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTransform>

#include "imaging/adjust.h"
#include "imaging/rotation.h"
#include "imaging/ui/imagefolderbrowser.h"

#include <functional>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const QImage& Photo()
{
    static const QImage photo = [] {
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        for (int y = 0; y < kHeight; ++y) {
            uchar* p = image.scanLine(y);
            for (int x = 0; x < kWidth; ++x, p += 3) {
                p[0] = uchar((x / 8 + y / 16) & 0xFF);
                p[1] = uchar((y / 12) & 0xFF);
                p[2] = uchar(((x / 20) ^ (y / 20)) & 0xFF);
            }
        }
        return image;
    }();
    return photo;
}

const QImage& Review()
{
    static const QImage region = Photo().copy(1800, 1350, 400, 300);
    return region;
}

struct Folder {
    QTemporaryDir dir { QStringLiteral("/dev/shm/zz-bench-capture-XXXXXX") };
    QStringList files;
};

Folder& Pictures()
{
    static Folder folder = [] {
        Folder f;
        const int count = qEnvironmentVariableIntValue("ZZ_BENCH_CAPTURE_FILES") > 0
            ? qEnvironmentVariableIntValue("ZZ_BENCH_CAPTURE_FILES")
            : 20;
        for (int i = 0; i < count; ++i) {
            const QString file = f.dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            Photo().save(file, "JPG", 85);
            f.files << file;
        }
        return f;
    }();
    return folder;
}

Adjustment Values()
{
    Adjustment a;
    a.contrast = 20;
    a.brightness = -10;
    a.red = 5;
    a.saturation = 10;
    return a;
}

void BM_FreeRotationOneDegree(benchmark::State& state)
{
    CompareWithFloor(
        state, [] { benchmark::DoNotOptimize(RotateImageInto(Photo(), 1, kWidth / 2, kHeight / 2).constBits()); },
        [] { benchmark::DoNotOptimize(Photo().transformed(QTransform().rotate(1), Qt::FastTransformation).constBits()); });
}

void BM_AdjustWholePicture(benchmark::State& state)
{
    const Adjustment a = Values();
    CompareWithFloor(
        state, [&] { benchmark::DoNotOptimize(AdjustPixels(Photo(), a).constBits()); },
        [] { benchmark::DoNotOptimize(Photo().copy().constBits()); });
}

void BM_AdjustReviewRegion(benchmark::State& state)
{
    const Adjustment a = Values();
    CompareWithFloor(
        state, [&] { benchmark::DoNotOptimize(AdjustPixels(Review(), a).constBits()); },
        [] { benchmark::DoNotOptimize(Photo().copy(1800, 1350, 400, 300).constBits()); });
}

void BM_FolderFirstPage(benchmark::State& state)
{
    const QStringList& files = Pictures().files;
    CompareWithFloor(
        state,
        [&] {
            for (const QString& file : files)
                benchmark::DoNotOptimize(MakeFolderThumbnail(file).constBits());
        },
        [&] {
            for (const QString& file : files) {
                QImage full;
                full.load(file);
                benchmark::DoNotOptimize(full.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation).constBits());
            }
        });
}

} // namespace

BENCHMARK(BM_FreeRotationOneDegree)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustWholePicture)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustReviewRegion)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
