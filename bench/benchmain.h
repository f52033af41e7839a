#pragma once
// The main of a benchmark program that needs Qt's event loop and no more.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

inline int runBenchmarksInQt(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
