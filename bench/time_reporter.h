#pragma once

// Prints as the console reporter does and keeps each run's real time per
// iteration, so a benchmark program can print its figures after the runs.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class TimeReporter : public benchmark::ConsoleReporter {
public:
    // Reads the benchmark options, prepares the data and runs every benchmark.
    void run(int argc, char** argv, void (*prepare)())
    {
        benchmark::Initialize(&argc, argv);
        prepare();
        benchmark::RunSpecifiedBenchmarks(this);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0)
                m_seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the named run; with --benchmark_repetitions the median.
    double seconds_of(const std::string& name) const
    {
        for (const std::string& key : {name + "_median", name}) {
            const auto it = m_seconds.find(key);
            if (it != m_seconds.end()) return it->second;
        }
        return 0;
    }

private:
    std::map<std::string, double> m_seconds;
};

}   // namespace bench
