#include "util/coarse_clock.h"

#include <gtest/gtest.h>

namespace {
int64_t Nanos(const timespec& ts) { return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec; }
}  // namespace

// The faster entry must read the very clock libc reads: interleaved with
// libc's readings, its own never run backwards or ahead of them.
TEST(CoarseClock, TheFastestReadIsLibcsCoarseMonotonicClock) {
  coarse_clock::ReadFn read = coarse_clock::FastestRead();
  ASSERT_NE(read, nullptr);
  for (int i = 0; i < 1000; ++i) {
    timespec before{}, fast{}, after{};
    ASSERT_EQ(clock_gettime(CLOCK_MONOTONIC_COARSE, &before), 0);
    ASSERT_EQ(read(CLOCK_MONOTONIC_COARSE, &fast), 0);
    ASSERT_EQ(clock_gettime(CLOCK_MONOTONIC_COARSE, &after), 0);
    ASSERT_LE(Nanos(before), Nanos(fast));
    ASSERT_LE(Nanos(fast), Nanos(after));
  }
}
