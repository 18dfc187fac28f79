/*
 * Sums finished intervals and adds the open one on reading, so a reading changes no state. The
 * steady clock keeps results unaffected when the wall clock is set.
 */
#pragma once
// Measures elapsed real time, like the base library's stopwatch: start, stop
// (keeping what was measured), reset, restart.
#include <chrono>
#include <cstdint>

class Stopwatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int64_t Frequency = 1000000000;  // ticks per second

  void Start() {
    // Starting while running keeps the earlier start time, so no measured time is lost.
    if (!running_) {
      started_ = Clock::now();
      running_ = true;
    }
  }
  void Stop() {
    if (running_) {
      elapsed_ += Clock::now() - started_;
      running_ = false;
    }
  }
  void Reset() {
    elapsed_ = {};
    running_ = false;
  }
  void Restart() {
    Reset();
    Start();
  }
  bool IsRunning() const { return running_; }
  int64_t ElapsedTicks() const {
    // The cast makes a tick one nanosecond, matching Frequency whatever the clock's own period is.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(total()).count();
  }
  int64_t ElapsedMilliseconds() const { return ElapsedTicks() / 1000000; }
  double ElapsedSeconds() const { return static_cast<double>(ElapsedTicks()) / Frequency; }

 private:
  Clock::duration total() const { return elapsed_ + (running_ ? Clock::now() - started_ : Clock::duration{}); }
  Clock::duration elapsed_{};
  Clock::time_point started_{};
  bool running_ = false;
};
