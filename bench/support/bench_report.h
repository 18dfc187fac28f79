#pragma once
// Collects figures during a benchmark run and prints the BENCH lines at the end:
//   BENCH <name> ratio=<measured/limit> target=<target>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace bench_support {

// Nanoseconds per iteration of every finished benchmark, by name.
class TimeCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.iterations > 0) nsPerIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double Ns(const std::string& name) const {
    auto it = nsPerIteration.find(name);
    return it == nsPerIteration.end() ? 0 : it->second;
  }
  std::map<std::string, double> nsPerIteration;
};

inline void PrintFigure(const std::string& name, double ratio, const std::string& target) {
  std::printf("BENCH %s ratio=%.3f target=%s\n", name.c_str(), ratio, target.c_str());
}

// Runs every registered benchmark and returns the collector with their times.
inline TimeCollector RunAll(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TimeCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  return collector;
}

}  // namespace bench_support
