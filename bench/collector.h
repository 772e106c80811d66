#pragma once

// The console reporter of the benchmark programs, which also keeps each benchmark's real time per
// iteration (in the benchmark's own unit) by name, so that a program can print its ratios against the
// baseline measured in the same run.

#include <benchmark/benchmark.h>
#include <map>
#include <string>

namespace benchsupport {

inline std::map<std::string, double> results;

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) results[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace benchsupport
