// Pixel routines on a 12-megapixel photo (4000 x 3000, 24-bit), each beside
// the nearest plain Qt call on the same pixels: "floor_ms" is the Qt call's
// time, "ratio" ours over it. Where Qt has no such operation the floor is a
// plain copy of the picture, the least any whole-picture routine must do.
//
//   flood fill       ColorFillBitmap of the whole picture from a seed  vs QImage::fill
//   quarter turn     RotateBitmap90                                    vs QImage::transformed(rotate 90)
//   free rotation    RotateBitmapFree by 30 degrees                    vs QImage::transformed(rotate 30)
//   blend            AlphaBlendBitmap at 50 %                          vs QPainter opacity 0.5 drawImage
//   greyscale        GrayScaleGraphic                                  vs convertToFormat(Grayscale8)
//   adjustments      AdjustPixels (contrast, brightness, red)          vs QImage::copy
//   histogram        HistogramContrast                                 vs QImage::copy
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QTransform>

#include "imaging/adjust.h"
#include "imaging/alphablend.h"
#include "imaging/bitmapprocessing.h"
#include "imaging/rotation.h"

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
                p[0] = uchar((x * 7 + y) & 0xFF);
                p[1] = uchar((y * 3) & 0xFF);
                p[2] = uchar((x ^ y) & 0xFF);
            }
        }
        return image;
    }();
    return photo;
}

const QImage& Plain()
{
    static const QImage plain = [] {
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        image.fill(Qt::white);
        return image;
    }();
    return plain;
}

double Millis(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Times ours as the benchmark's own figure and the floor beside it.
void Compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& floor)
{
    double oursTotal = 0, floorTotal = 0;
    for (auto _ : state) {
        const double ms = Millis(ours);
        oursTotal += ms;
        state.SetIterationTime(ms / 1000);
        floorTotal += Millis(floor);
    }
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floorTotal / n;
    state.counters["ratio"] = floorTotal > 0 ? oursTotal / floorTotal : 0;
}

void BM_FloodFill(benchmark::State& state)
{
    Compare(
        state,
        [] {
            Bitmap b(Plain());
            ColorFillBitmap(&b, qRgb(255, 255, 255), 0, 10, 10, 0);
            benchmark::DoNotOptimize(b.pixels.constBits());
        },
        [] {
            QImage copy = Plain().copy();
            copy.fill(Qt::red);
            benchmark::DoNotOptimize(copy.constBits());
        });
}

void BM_QuarterTurn(benchmark::State& state)
{
    Compare(
        state,
        [] {
            QImage image = Photo();
            RotateBitmap90(&image);
            benchmark::DoNotOptimize(image.constBits());
        },
        [] {
            const QImage image = Photo().transformed(QTransform().rotate(90));
            benchmark::DoNotOptimize(image.constBits());
        });
}

void BM_FreeRotation(benchmark::State& state)
{
    Compare(
        state,
        [] {
            QImage image = Photo();
            RotateBitmapFree(30, &image, -1, -1, qRgb(255, 255, 255));
            benchmark::DoNotOptimize(image.constBits());
        },
        [] {
            const QImage image = Photo().transformed(QTransform().rotate(30), Qt::FastTransformation);
            benchmark::DoNotOptimize(image.constBits());
        });
}

void BM_Blend(benchmark::State& state)
{
    Compare(
        state,
        [] {
            QImage dest = Plain().copy();
            AlphaBlendBitmap(50, &dest, Photo());
            benchmark::DoNotOptimize(dest.constBits());
        },
        [] {
            QImage dest = Plain().copy();
            QPainter p(&dest);
            p.setOpacity(0.5);
            p.drawImage(0, 0, Photo());
            p.end();
            benchmark::DoNotOptimize(dest.constBits());
        });
}

void BM_Greyscale(benchmark::State& state)
{
    Compare(
        state,
        [] { benchmark::DoNotOptimize(GrayScaleGraphic(Photo()).constBits()); },
        [] { benchmark::DoNotOptimize(Photo().convertToFormat(QImage::Format_Grayscale8).constBits()); });
}

void BM_Adjustments(benchmark::State& state)
{
    Adjustment a;
    a.contrast = 20;
    a.brightness = -10;
    a.red = 5;
    Compare(
        state, [&] { benchmark::DoNotOptimize(AdjustPixels(Photo(), a).constBits()); },
        [] { benchmark::DoNotOptimize(Photo().copy().constBits()); });
}

void BM_HistogramContrast(benchmark::State& state)
{
    Compare(
        state, [] { benchmark::DoNotOptimize(HistogramContrast(Photo()).constBits()); },
        [] { benchmark::DoNotOptimize(Photo().copy().constBits()); });
}

} // namespace

BENCHMARK(BM_FloodFill)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterTurn)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeRotation)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blend)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Greyscale)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Adjustments)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramContrast)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
