#pragma once
// The console reporter that also keeps the time per iteration of the runs
// whose names hold one of two words (the project's figure and its floor),
// and of a third, optional one (a part of the floor told apart, such as a
// peer process's start-up), for the ratio line a benchmark prints at its end.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(const char* figureWord, const char* floorWord, double* figure, double* floor,
                  const char* partWord = nullptr, double* part = nullptr)
        : figureWord_(figureWord)
        , floorWord_(floorWord)
        , partWord_(partWord)
        , figure_(figure)
        , floor_(floor)
        , part_(part)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (partWord_ && part_ && run.benchmark_name().find(partWord_) != std::string::npos)
                *part_ = run.GetAdjustedRealTime();
            else if (run.benchmark_name().find(figureWord_) != std::string::npos)
                *figure_ = run.GetAdjustedRealTime();
            else if (run.benchmark_name().find(floorWord_) != std::string::npos)
                *floor_ = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    const char* figureWord_;
    const char* floorWord_;
    const char* partWord_;
    double* figure_;
    double* floor_;
    double* part_;
};
