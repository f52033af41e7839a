// Layouts per second: reading and writing a 200-object layout text and a
// 5 MB layout package. Each figure stands beside its floor, the toolkit's
// bare work on the same bytes (splitting lines and entries; copying the
// package's pieces), as the ratio "x_floor".
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "foundation/codec.h"
#include "foundation/localesettings.h"
#include "layout/layoutfile.h"

namespace {

// 256 KiB for each picture, so the 20 pictures of a package come to 20 * 262144 = 5,242,880 bytes.
// The package floors use the same size as their slice length.
constexpr qsizetype kPicture = 262144;

// One header line, then one line per object, cycling through five kinds, so 200 objects give 40 of
// each. Every line ends in CR LF, the last one too, which leaves an empty last piece when the text
// is split.
QString layoutText(int objects)
{
    QString text = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\ttblVilmaroN\t\r\n");
    for (int i = 0; i < objects; ++i) {
        // The two remainders wrap separately: object 130 gets lft50,00 and top30,50.
        const QString at = QStringLiteral("lft%1,00\ttop%2,50\twid20,00\thei5,00\t").arg(i % 80).arg(i % 50);
        switch (i % 5) {
        case 0:
            text += QStringLiteral("typftx\t") + at + QStringLiteral("ang0\tfnmArial\tfsz4\tfsp12\tfst0\tcol0\tfxs0\tdatVälkommen %1").arg(i);
            break;
        case 1:
            text += QStringLiteral("typdtx\t") + at + QStringLiteral("ang90\tfnmArial\tfsz3,67\tfsp11\tfst1\tcol255\tfxs0\tdatfnamn[DB]");
            break;
        case 2:
            // The object number makes each picture name different, so a picture added under this
            // name belongs to a single line.
            text += QStringLiteral("typfim\t") + at + QStringLiteral("rat1\tdat\\Logo\\bild%1.jpg").arg(i);
            break;
        case 3:
            text += QStringLiteral("typshp\t") + at + QStringLiteral("bcl-1\tpcl0\tpsz0,25\tknd0\t");
            break;
        default:
            text += QStringLiteral("typbam\t") + at + QStringLiteral("btpCode128\tang0\ttdt123\tdat!!special:kd\"besnr\"!");
            break;
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

// A package of the 200-object text with pictures for its first 20 picture
// lines, 5 MB in all (as many as a package index holds at that size).
QByteArray packageBytes()
{
    const Layout layout = Layout::fromText(layoutText(200), LayoutFileKind::BackSide);
    Layout withPictures = layout;
    int k = 0;
    // The loop walks the untouched layout while the pictures go into its copy. Picture lines are
    // objects 2, 7, 12 and so on; the first 20 of the 40, up to object 97, get a picture filled
    // with one letter, 'a' to 't'.
    for (const LayoutObject& object : layout.lines()) {
        if (object.kind() == ObjectKind::FixedPicture && k < 20)
            withPictures.addPicture(object.line().value(QStringLiteral("dat")), QByteArray(kPicture, char('a' + k++)));
    }
    QByteArray bytes;
    QString error;
    LayoutBytes(withPictures, LayoutFileKind::BackSide, &bytes, &error);
    return bytes;
}

// Mean wall time of one call in milliseconds; the first call counts like the others.
template <class Work> double averageMs(Work work, int runs = 20)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        work();
    return timer.nsecsElapsed() / 1e6 / runs;
}

// Runs the project's work, sets layouts per second and the ratio to the floor.
template <class Work, class Floor> void measure(benchmark::State& state, Work work, Floor floor)
{
    // The floor runs before the state loop, so its 20 runs stay out of the benchmark's own time.
    const double floorMs = averageMs(floor);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        work();
    // A separate timer spans the whole loop: 50 iterations in 100 ms make 2 ms each, and against a
    // floor of 0.5 ms x_floor is 4.
    const double projectMs = timer.nsecsElapsed() / 1e6 / double(state.iterations());
    // One iteration handles one layout, so the items per second reported are layouts per second.
    state.SetItemsProcessed(state.iterations());
    state.counters["floor_ms"] = floorMs;
    state.counters["x_floor"] = floorMs > 0 ? projectMs / floorMs : 0;
}

void splitFloor(const QString& text)
{
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        benchmark::DoNotOptimize(line.split(QLatin1Char('\t')));
}

void BM_ReadLayout200(benchmark::State& state)
{
    // The generated text has decimal commas, such as 85,60, so the Swedish settings are chosen
    // before it is parsed.
    LocaleSettings::setCurrent(LocaleSettings::swedish());
    const QString text = layoutText(200);
    measure(
        state, [&] { benchmark::DoNotOptimize(Layout::fromText(text, LayoutFileKind::Card)); }, [&] { splitFloor(text); });
}

void BM_WriteLayout200(benchmark::State& state)
{
    const QString text = layoutText(200);
    const Layout layout = Layout::fromText(text, LayoutFileKind::Card);
    // Split outside the timed work; the empty last piece makes the join restore the final CR LF.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QByteArray bytes;
    QString error;
    measure(
        state, [&] { LayoutBytes(layout, LayoutFileKind::Card, &bytes, &error); },
        [&] { benchmark::DoNotOptimize(Cp1252::encode(lines.join(QStringLiteral("\r\n")))); });
}

void BM_ReadPackage5MB(benchmark::State& state)
{
    const QByteArray bytes = packageBytes();
    state.counters["bytes"] = double(bytes.size());
    measure(
        state,
        [&] {
            // A new layout for each iteration, so nothing read earlier is carried over.
            Layout layout;
            QString error;
            ReadLayoutBytes(bytes, LayoutFileKind::BackSide, &layout, nullptr, &error);
            benchmark::DoNotOptimize(layout);
        },
        [&] {
            // Copying the text and the pictures out, and splitting the text.
            const qsizetype fe = bytes.indexOf(char(0xFE));
            QList<QByteArray> pieces;
            // The slices follow fixed steps, not the real picture borders, and mid shortens the
            // last one. Without a 0xFE byte indexOf gives -1 and the slicing starts at 0. At least
            // one slice must result, as first() below needs it.
            for (qsizetype at = fe + 1; at < bytes.size(); at += kPicture)
                pieces.append(bytes.mid(at, kPicture));
            splitFloor(Cp1252::decode(pieces.first()));
            benchmark::DoNotOptimize(pieces);
        });
}

void BM_WritePackage5MB(benchmark::State& state)
{
    const QByteArray bytes = packageBytes();
    Layout layout;
    QString error;
    // The layout to write comes from reading a finished package, done once before any timing.
    ReadLayoutBytes(bytes, LayoutFileKind::BackSide, &layout, nullptr, &error);
    QByteArray out;
    measure(
        state, [&] { LayoutBytes(layout, LayoutFileKind::BackSide, &out, &error); },
        [&] {
            QByteArray joined;
            // Reserving the full size keeps the appends from reallocating, so the floor is copying
            // alone.
            joined.reserve(bytes.size());
            for (qsizetype at = 0; at < bytes.size(); at += kPicture)
                joined += bytes.mid(at, kPicture);
            benchmark::DoNotOptimize(joined);
        });
}

} // namespace

// Milliseconds here match the unit of floor_ms, so the two can be read side by side.
BENCHMARK(BM_ReadLayout200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLayout200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackage5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePackage5MB)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
