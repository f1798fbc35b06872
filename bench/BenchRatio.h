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

} // namespace quillery::bench
