// Molvane - multitrack recorder
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

/** The console report, followed by how a benchmark compares with its baseline
    measured in the same run, against the target. With repetitions the medians
    are compared. */
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    // A subject with an empty baseline is checked on its own: target is then a ceiling in
    // milliseconds on its time.
    struct Comparison
    {
        std::string subject, baseline, what;
        bool useThroughput; // compare bytes per second instead of time per iteration
        double target; // a ceiling for time ratios, a floor for throughput ratios
    };

    explicit RatioReporter (std::vector<Comparison> c) : comparisons (std::move (c)) {}

    // Records, per function name, time in nanoseconds and bytes per second. Later entries under
    // the same name replace earlier ones.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";

            // Kept: medians, and plain iteration runs without repetitions. Individual repetitions
            // are skipped, so only their median is compared.
            if (! median && (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.repetitions > 1))
                continue;

            const auto name = run.run_name.function_name;
            // Converted to nanoseconds so benchmarks reported in different units compare. For
            // example, 3.5 in kMillisecond becomes 3.5e6.
            times[name] = run.GetAdjustedRealTime() * nanosecondsPer (run.time_unit);

            // Present only for benchmarks that called SetBytesProcessed.
            if (const auto bytes = run.counters.find ("bytes_per_second"); bytes != run.counters.end())
                rates[name] = bytes->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        for (const auto& c : comparisons)
        {
            if (c.baseline.empty())
            {
                if (times.count (c.subject))
                {
                    // Nanoseconds to milliseconds. For example, 2.5e6 ns gives 2.50 ms, which
                    // against a target of 4.0 prints MET.
                    const double ms = times[c.subject] / 1e6;
                    std::printf ("%s: %.2f ms (target: at most %.2f ms) %s\n", c.what.c_str(), ms, c.target, ms <= c.target ? "MET" : "MISSED");
                }

                continue;
            }

            // If either side was not measured, for instance filtered out on the command line, the
            // comparison prints nothing.
            if (c.useThroughput ? (! rates.count (c.subject) || ! rates.count (c.baseline))
                                : (! times.count (c.subject) || ! times.count (c.baseline)))
                continue;

            // Time ratios: 300 µs against 120 µs is 2.50×, which misses a 2.0 ceiling. Throughput:
            // 80 against 100 MB/s is 0.80×, which meets a 0.8 floor.
            const double ratio = c.useThroughput ? rates[c.subject] / rates[c.baseline] : times[c.subject] / times[c.baseline];
            const bool met = c.useThroughput ? ratio >= c.target : ratio <= c.target;
            std::printf ("%s: %.2fx the baseline (target: %s %.2fx) %s\n", c.what.c_str(), ratio, c.useThroughput ? "at least" : "at most", c.target, met ? "MET" : "MISSED");
        }
    }

private:
    static double nanosecondsPer (benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kSecond:
                return 1e9;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kMicrosecond:
                return 1e3;
            default:
                // Anything else, including nanoseconds, is taken as already in nanoseconds.
                return 1.0;
        }
    }

    std::vector<Comparison> comparisons;
    std::map<std::string, double> times, rates;
};

/** main() for a benchmark program with comparisons. */
inline int runWithComparisons (int argc, char** argv, std::vector<RatioReporter::Comparison> comparisons)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter (std::move (comparisons));
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    // Always 0: a MISSED target is only printed, never turned into an exit status.
    return 0;
}
