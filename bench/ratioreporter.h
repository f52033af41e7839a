#pragma once
// The console reporter that also keeps the time per iteration of the runs
// whose names hold one of two words (the project's figure and its floor),
// for the ratio line a benchmark prints at its end.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(const char* figureWord, const char* floorWord, double* figure, double* floor)
        : figureWord_(figureWord)
        , floorWord_(floorWord)
        , figure_(figure)
        , floor_(floor)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.benchmark_name().find(figureWord_) != std::string::npos)
                *figure_ = run.GetAdjustedRealTime();
            else if (run.benchmark_name().find(floorWord_) != std::string::npos)
                *floor_ = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    const char* figureWord_;
    const char* floorWord_;
    double* figure_;
    double* floor_;
};
