// Composing one live camera frame for the capture dialog's picture box (760
// pixels wide): scaled to the box's width, the veil laid outside a 270 x 360
// capture frame and the countdown's number drawn in it, at the two common
// camera sizes. The floor is the least any preview must do: the plain QPainter
// scale of the same frame into the same size. Goal: under 10 ms a frame.
//
//   compose 1280x720   ComposeLiveFrame   vs QPainter::drawImage scaled (smooth)
//   compose 1920x1080  ComposeLiveFrame   vs QPainter::drawImage scaled (smooth)
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>

#include "imaging/livecompose.h"
#include "foundation/rounding.h"

namespace {

constexpr int kBoxWidth = 760;
constexpr int kBoxHeight = 540;

// A camera frame as the pipeline delivers it (32-bit, BGRx).
QImage Frame(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* p = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            p[x] = qRgb((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
    }
    return image;
}

void Compose(benchmark::State& state)
{
    const QImage frame = Frame(int(state.range(0)), int(state.range(1)));
    const LiveComposition composition { QSize(kBoxWidth, kBoxHeight), QSize(270, 360), 3 };
    const int h = int(RoundHalfEven(kBoxWidth / (double(frame.width()) / frame.height())));
    double ours = 0, floor = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ComposedFrame composed = ComposeLiveFrame(frame, composition);
        benchmark::DoNotOptimize(composed.preview.constBits());
        const double ms = t.nsecsElapsed() / 1e6;
        ours += ms;
        state.SetIterationTime(ms / 1000);

        t.restart();
        QImage plain(kBoxWidth, h, QImage::Format_RGB32);
        {
            QPainter painter(&plain);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(0, 0, kBoxWidth, h), frame);
        }
        benchmark::DoNotOptimize(plain.constBits());
        floor += t.nsecsElapsed() / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["ms"] = ours / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}

} // namespace

BENCHMARK(Compose)->Name("compose 1280x720")->Args({ 1280, 720 })->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Compose)->Name("compose 1920x1080")->Args({ 1920, 1080 })->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Fonts need the GUI application.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
