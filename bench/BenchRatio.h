#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace quillery::bench {

// Runs every registered benchmark, then prints for each (measured, baseline)
// pair of benchmark names the ratio of their mean real times per iteration.
// Returns the process's exit code.
int runAndReportRatios(int argc, char** argv,
                       const std::vector<std::pair<std::string, std::string>>& ratios);

// The median of `values`; 0 when there are none.
double median(std::vector<double> values);

// Times of a measured program and its baseline taken in turn, a pair a
// round, so that a slower moment of the machine falls on both.
class RoundRatios {
public:
    void add(double measured, double baseline);
    [[nodiscard]] double measuredMedian() const { return median(m_measured); }
    [[nodiscard]] double baselineMedian() const { return median(m_baseline); }
    // Prints "ratio <what>, <n> rounds: min .. median .. max .." of the
    // per-round ratios.
    void print(const char* what) const;

private:
    std::vector<double> m_measured;
    std::vector<double> m_baseline;
    std::vector<double> m_ratios;
};

} // namespace quillery::bench
