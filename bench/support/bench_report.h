#pragma once
// Collects figures during a benchmark run and prints the lines that
// scripts/run-benchmarks.sh collects:
//   BENCH <name> ratio=<measured/limit> target=<=x|>=x
//   INFO <name> value=<v> <what it is>          (reference figures, no target)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

// Nanoseconds per iteration of every finished benchmark, by name; with
// repetitions, the best one (the least disturbed by other load).
class TimeCollector : public benchmark::ConsoleReporter {
 public:
  // No colour codes: they would precede the BENCH lines.
  TimeCollector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.iterations <= 0 || r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      std::string name = r.run_name.function_name;
      if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
      double t = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      auto it = nsPerIteration.find(name);
      if (it == nsPerIteration.end() || t < it->second) nsPerIteration[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Ns(const std::string& name) const {
    auto it = nsPerIteration.find(name);
    return it == nsPerIteration.end() ? 0 : it->second;
  }
  std::map<std::string, double> nsPerIteration;
};

// `target` is "<=x" or ">=x". A ratio of 0 means the benchmark did not run;
// the harness reports it as missing.
inline void PrintFigure(const std::string& name, double ratio, const std::string& target) {
  std::printf("BENCH %s ratio=%.3f target=%s\n", name.c_str(), ratio, target.c_str());
}

inline void PrintInfo(const std::string& name, double value, const std::string& what) {
  std::printf("INFO %s value=%.3f %s\n", name.c_str(), value, what.c_str());
}

// Runs `measured` and `limit` in turns on every iteration, timing each, and
// appends measured time / limit time to `ratios`. Load from other work on the
// machine then falls on both alike, so the ratio holds where two separately
// timed benchmarks would drift apart. `reset`, untimed, runs before the first
// turn and after every turn (to undo what the turn did). Any of them returns
// false to stop.
template <class Measured, class Limit, class Reset>
void TimeInTurns(benchmark::State& state, std::vector<double>& ratios, Measured measured, Limit limit, Reset reset) {
  using Clock = std::chrono::steady_clock;
  Clock::duration measuredTime{}, limitTime{};
  bool ok = reset();
  bool measuredFirst = true;
  for (auto _ : state) {
    // Which goes first alternates: the second finds the caches warmed by the first.
    auto t0 = Clock::now();
    ok = ok && (measuredFirst ? measured() : limit());
    auto t1 = Clock::now();
    ok = ok && (measuredFirst ? limit() : measured());
    auto t2 = Clock::now();
    ok = ok && reset();
    if (!ok) {
      state.SkipWithError("a step failed");
      return;
    }
    measuredTime += measuredFirst ? t1 - t0 : t2 - t1;
    limitTime += measuredFirst ? t2 - t1 : t1 - t0;
    measuredFirst = !measuredFirst;
  }
  if (limitTime.count() > 0)
    ratios.push_back(std::chrono::duration<double>(measuredTime) / std::chrono::duration<double>(limitTime));
}

template <class Measured, class Limit>
void TimeInTurns(benchmark::State& state, std::vector<double>& ratios, Measured measured, Limit limit) {
  TimeInTurns(state, ratios, measured, limit, [] { return true; });
}

// The same where each side needs its own untimed preparation before every
// turn (a cache dropped for a cold read, state forgotten): `prepareMeasured`
// runs before each `measured`, `prepareLimit` before each `limit`. Any of
// them returns false to stop (a step that skipped the benchmark with its own
// message keeps it).
template <class PrepareMeasured, class Measured, class PrepareLimit, class Limit>
void TimeInTurnsPrepared(benchmark::State& state, std::vector<double>& ratios, PrepareMeasured prepareMeasured,
                         Measured measured, PrepareLimit prepareLimit, Limit limit) {
  using Clock = std::chrono::steady_clock;
  Clock::duration measuredTime{}, limitTime{};
  bool measuredFirst = true;
  auto timed = [](auto& step, Clock::duration& total) {
    const auto t0 = Clock::now();
    const bool ok = step();
    total += Clock::now() - t0;
    return ok;
  };
  for (auto _ : state) {
    bool ok = true;
    for (int turn = 0; turn < 2 && ok; ++turn) {
      const bool ours = (turn == 0) == measuredFirst;
      ok = ours ? prepareMeasured() && timed(measured, measuredTime) : prepareLimit() && timed(limit, limitTime);
    }
    if (!ok) {
      if (!state.error_occurred()) state.SkipWithError("a step failed");
      return;
    }
    measuredFirst = !measuredFirst;
  }
  if (limitTime.count() > 0)
    ratios.push_back(std::chrono::duration<double>(measuredTime) / std::chrono::duration<double>(limitTime));
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs every registered benchmark and returns the collector with their times.
inline TimeCollector RunAll(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TimeCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::fflush(stdout);
  return collector;
}

// The same with `repetitions` repetitions unless the command line asks
// otherwise; each time is the best repetition's.
inline TimeCollector RunBest(int argc, char** argv, int repetitions) {
  std::vector<char*> args(argv, argv + argc);
  std::string flag = "--benchmark_repetitions=" + std::to_string(repetitions);
  bool given = false;
  for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  if (!given) args.push_back(flag.data());
  int n = static_cast<int>(args.size());
  return RunAll(n, args.data());
}

}  // namespace bench_support
