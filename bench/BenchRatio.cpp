/*
 * Compares times in two ways. runAndReportRatios pairs whole benchmarks by name, using the times
 * that RecordingReporter collects during the run; RoundRatios compares pairs measured within one
 * benchmark.
 */
#include "BenchRatio.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace quillery::bench {

namespace {

// Keeps the time of each benchmark besides printing it as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With repetitions, the mean is reported after the single runs and replaces their
            // time. The time is in the benchmark's own unit, so both benchmarks of a pair must use
            // the same one.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> m_times;
};

} // namespace

int runAndReportRatios(int argc, char** argv,
                       const std::vector<std::pair<std::string, std::string>>& ratios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [measured, baseline] : ratios) {
        const auto m = reporter.m_times.find(measured);
        const auto b = reporter.m_times.find(baseline);
        // A pair is left out when a filter kept one of its benchmarks from running.
        if (m == reporter.m_times.end() || b == reporter.m_times.end() || b->second <= 0)
            continue;
        std::printf("ratio %s / %s: %.2f\n", measured.c_str(), baseline.c_str(),
                    m->second / b->second);
    }
    return 0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // Sorted values 1, 2, 4, 10 give middle = 2 and a median of (2 + 4) / 2 = 3.
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void RoundRatios::add(double measured, double baseline)
{
    m_measured.push_back(measured);
    m_baseline.push_back(baseline);
    // Pairs 10/10, 20/5 and 30/20 give ratios 1, 4 and 1.5, whose median is 1.5, while the medians
    // alone would give 20/10 = 2.
    m_ratios.push_back(measured / baseline);
}

void RoundRatios::print(const char* what) const
{
    if (m_ratios.empty())
        return;
    std::printf("ratio %s, %zu rounds: min %.2f median %.2f max %.2f\n", what, m_ratios.size(),
                *std::min_element(m_ratios.begin(), m_ratios.end()), median(m_ratios),
                *std::max_element(m_ratios.begin(), m_ratios.end()));
}

} // namespace quillery::bench
