#pragma once
// A benchmark of the project's routine with its floor (the plain Qt call on
// the same pixels) timed beside it: "floor_ms" is the floor's time per
// iteration, "ratio" ours over it.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <functional>

inline double BenchMillis(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

inline void CompareWithFloor(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& floor)
{
    double oursTotal = 0, floorTotal = 0;
    for (auto _ : state) {
        const double ms = BenchMillis(ours);
        oursTotal += ms;
        state.SetIterationTime(ms / 1000);
        floorTotal += BenchMillis(floor);
    }
    const double n = double(state.iterations());
    state.counters["floor_ms"] = floorTotal / n;
    state.counters["ratio"] = floorTotal > 0 ? oursTotal / floorTotal : 0;
}
