// The layout library and the layout browser at size.
//
// Refresh: the library's three lists that read the folder (front sides with
// their header lines, back sides and templates with the usage index) over
// ZZ_BENCH_FRONTS front sides (1,000) with an embedded picture of
// ZZ_BENCH_PICTURE_KB kB (64) each; the floor lists the folder with QDir and
// reads each front side's first line with QFile::readLine. A third figure
// reads every front side whole, as a reader that parses the files would.
//
// Browser: the time from the start of the fill to the last of
// ZZ_BENCH_THUMBNAILS thumbnails (200) in the browser window, beside the
// floor of DrawLayoutThumbnail called as often in a plain loop; and the
// cancel latency, from a close posted from another thread while thumbnails
// are drawn to the moment the drawing stopped, beside the time of one
// thumbnail (the drawing's unit of work).
#include <benchmark/benchmark.h>

#include "ratioreporter.h"

#include "editor/layoutlibrary.h"
#include "editor/tests/libraryfolder.h"
#include "editor/ui/layoutpreview.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "printing/printvalues.h"
#include "printing/thumbnails.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QTemporaryDir* root = nullptr;
QString libraryFolder;
QString browserFolder;
double refreshProject = 0;
double refreshFloor = 0;
double browserProject = 0;
double browserFloor = 0;
double oneThumbnailMs = 0;

void makeFolders()
{
    libraryFolder = root->path() + QStringLiteral("/library/");
    browserFolder = root->path() + QStringLiteral("/browser/");
    QDir().mkpath(libraryFolder);
    QDir().mkpath(browserFolder);
    const int fronts = envInt("ZZ_BENCH_FRONTS", 1000);
    const int pictureKb = envInt("ZZ_BENCH_PICTURE_KB", 64);
    // An incompressible picture of the size: its bytes, not its looks, matter here.
    QByteArray picture = LibraryFolder::pngBytes(QColor(200, 30, 30));
    while (picture.size() < pictureKb * 1024)
        picture += char(picture.size() * 7919 % 251);
    for (int i = 0; i < fronts; ++i) {
        const QString back = QStringLiteral("bak%1").arg(i % 20);
        const QString sheet = QStringLiteral("mall%1").arg(i % 5);
        LibraryFolder::writeLayout(libraryFolder + QStringLiteral("kort%1.vmb").arg(i, 4, 10, QLatin1Char('0')),
            LibraryFolder::cardHeader(back, sheet) + LibraryFolder::cardBody(QStringLiteral("Kort %1").arg(i), true),
            { picture });
    }
    for (int i = 0; i < 20; ++i)
        LibraryFolder::writeLayout(libraryFolder + QStringLiteral("bak%1.vmc").arg(i),
            LibraryFolder::cardHeader(QString(), QString()) + LibraryFolder::cardBody(QStringLiteral("Baksida"), false));
    for (int i = 0; i < 5; ++i)
        LibraryFolder::writeLayout(libraryFolder + QStringLiteral("mall%1.vmm").arg(i),
            QStringLiteral("typcsz\twid210\thei297\r\n"));

    const int thumbnails = envInt("ZZ_BENCH_THUMBNAILS", 200);
    const QByteArray logo = LibraryFolder::pngBytes(QColor(30, 120, 200), QSize(120, 160));
    for (int i = 0; i < thumbnails; ++i)
        LibraryFolder::writeLayout(browserFolder + QStringLiteral("kort%1.vmb").arg(i, 3, 10, QLatin1Char('0')),
            LibraryFolder::cardHeader(QString(), QString()) + LibraryFolder::cardBody(QStringLiteral("Besökare %1").arg(i), true),
            { logo });
}

void BM_Refresh_Project(benchmark::State& state)
{
    int listed = 0;
    for (auto _ : state) {
        LayoutLibrary library(libraryFolder);
        listed = int(library.fill(LibraryTab::Front).size());
        benchmark::DoNotOptimize(library.fill(LibraryTab::Back));
        benchmark::DoNotOptimize(library.fill(LibraryTab::Template));
    }
    state.counters["fronts"] = listed;
}

void BM_Refresh_Floor(benchmark::State& state)
{
    for (auto _ : state) {
        const QDir dir(libraryFolder);
        for (const QString& mask : { QStringLiteral("*.vmb"), QStringLiteral("*.vmc"), QStringLiteral("*.vmm") }) {
            for (const QFileInfo& info : dir.entryInfoList({ mask }, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
                benchmark::DoNotOptimize(info.size());
                benchmark::DoNotOptimize(info.lastModified());
                if (mask == QLatin1String("*.vmb")) {
                    QFile file(info.filePath());
                    if (file.open(QIODevice::ReadOnly))
                        benchmark::DoNotOptimize(file.readLine());
                }
            }
        }
    }
}

void BM_Refresh_WholeFiles(benchmark::State& state)
{
    for (auto _ : state) {
        const QDir dir(libraryFolder);
        for (const QFileInfo& info : dir.entryInfoList({ QStringLiteral("*.vmb") }, QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                benchmark::DoNotOptimize(file.readAll());
        }
    }
}

LayoutPreviewOptions browserOptions()
{
    LayoutPreviewOptions options;
    options.folder = browserFolder;
    options.mask = QStringLiteral("*.vmb");
    options.startDelayMs = 0;
    return options;
}

// Opens the browser, fills it and waits for the last thumbnail.
void BM_Browser_Project(benchmark::State& state)
{
    for (auto _ : state) {
        TdlgPreViewLayouts dialog(browserOptions());
        QEventLoop loop;
        QObject::connect(&dialog, &TdlgPreViewLayouts::filled, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        dialog.show();
        dialog.fill();
        if (dialog.filling())
            loop.exec();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.counters["thumbnails"] = dialog.drawn();
        dialog.reject();
    }
}

void BM_Browser_Floor(benchmark::State& state)
{
    QStringList files;
    for (const QString& name : QDir(browserFolder).entryList({ QStringLiteral("*.vmb") }, QDir::Files, QDir::Name))
        files << browserFolder + name;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& file : std::as_const(files)) {
            QImage bitmap(128, 128, QImage::Format_RGB888);
            bitmap.fill(Qt::white);
            DrawLayoutThumbnail(file, bitmap);
            benchmark::DoNotOptimize(bitmap);
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}

// A close posted from another thread at a moment the drawing does not
// choose; the latency runs until the browser stopped drawing.
void BM_Browser_CancelLatency(benchmark::State& state)
{
    double worst = 0;
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        TdlgPreViewLayouts dialog(browserOptions());
        std::atomic<qint64> postedAt { 0 };
        QElapsedTimer clock;
        clock.start();
        const int delayMs = 40 + (runs * 17) % 60;
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            postedAt = clock.nsecsElapsed();
            QMetaObject::invokeMethod(&dialog, "reject", Qt::QueuedConnection);
        });
        QTimer::singleShot(0, &dialog, [&] { dialog.fill(); });
        dialog.exec();
        const qint64 stoppedAt = clock.nsecsElapsed();
        closer.join();
        const double ms = (stoppedAt - postedAt) / 1e6;
        state.SetIterationTime(ms / 1e3);
        worst = qMax(worst, ms);
        total += ms;
        ++runs;
        state.counters["drawn"] = dialog.drawn();
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = runs ? total / runs : 0;
}

} // namespace

BENCHMARK(BM_Refresh_Project)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Refresh_Floor)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Refresh_WholeFiles)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Browser_Project)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Browser_Floor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Browser_CancelLatency)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Prompt::setUnattended(true);
    QTemporaryDir dir;
    root = &dir;
    SetAppFolder(dir.path() + QLatin1Char('/'));
    makeFolders();
    benchmark::Initialize(&argc, argv);
    // Two reporters' worth of figures: the refresh pair, then the browser pair.
    double cancel = 0;
    struct Reporter : RatioReporter {
        using RatioReporter::RatioReporter;
        double* browserProject = nullptr;
        double* browserFloor = nullptr;
        double* cancel = nullptr;
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs) {
                const std::string name = run.benchmark_name();
                if (name.find("Browser_Project") != std::string::npos)
                    *browserProject = run.GetAdjustedRealTime();
                else if (name.find("Browser_Floor") != std::string::npos)
                    *browserFloor = run.GetAdjustedRealTime();
                else if (name.find("CancelLatency") != std::string::npos)
                    *cancel = run.GetAdjustedRealTime();
            }
            RatioReporter::ReportRuns(runs);
        }
    } reporter("Refresh_Project", "Refresh_Floor", &refreshProject, &refreshFloor);
    reporter.browserProject = &browserProject;
    reporter.browserFloor = &browserFloor;
    reporter.cancel = &cancel;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const int thumbnails = envInt("ZZ_BENCH_THUMBNAILS", 200);
    oneThumbnailMs = browserFloor / thumbnails;
    if (refreshProject > 0 && refreshFloor > 0)
        std::printf("library refresh, %d front sides: project %.1f ms, floor (QDir + readLine) %.1f ms, ratio %.2f\n",
            envInt("ZZ_BENCH_FRONTS", 1000), refreshProject, refreshFloor, refreshProject / refreshFloor);
    if (browserProject > 0 && browserFloor > 0)
        std::printf("browser, %d thumbnails to the last: project %.1f ms, floor (DrawLayoutThumbnail loop) %.1f ms, "
                    "ratio %.2f\n",
            thumbnails, browserProject, browserFloor, browserProject / browserFloor);
    if (cancel > 0 && oneThumbnailMs > 0)
        std::printf("browser cancel latency: project %.2f ms, floor (one thumbnail) %.2f ms, ratio %.2f\n", cancel,
            oneThumbnailMs, cancel / oneThumbnailMs);
    return 0;
}
