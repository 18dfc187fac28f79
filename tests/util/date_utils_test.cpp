/*
 * Checks the date type and the Unix stamp helpers against fixed values in a fixed time zone. The
 * zone is set while the program's globals are initialised, before a test body runs, and the
 * expected local times rely on it. Tests that read the real clock compare readings taken in a
 * known order or allow for a tick between them.
 */
#include "util/date_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Every test of this program sees a zone eight hours east of UTC without
// daylight saving, so that local and UTC readings differ and results are fixed.
const bool kZoneSet = [] {
  // POSIX zone strings count hours west of Greenwich as positive, so "-8" means eight hours ahead
  // of UTC. tzset then makes the C library take up the new value.
  setenv("TZ", "CST-8", 1);
  tzset();
  return true;
}();

// Dereferences the result unchecked, so the parts must name a date and time that exist.
util::DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return *util::DateTime::FromParts(y, mo, d, h, mi, s, ms);
}

// Ticks are 100 ns long and start at 0 on 1 January of year 1. Noon on 1969-12-31 is 12 hours
// before the Unix epoch, hence 12 * 3600 * 10,000,000 ticks less.
TEST(DateTime, PartsAndTicksAgree) {
  struct Case {
    int y, mo, d, h, mi, s, ms;
    int64_t ticks;
  } cases[] = {
      {1, 1, 1, 0, 0, 0, 0, 0},
      {1970, 1, 1, 0, 0, 0, 0, 621355968000000000},
      {2000, 2, 29, 23, 59, 59, 999, 630874655999990000},
      {1969, 12, 31, 12, 0, 0, 0, 621355968000000000 - 12 * 3600 * 10'000'000LL},
  };
  for (const Case& c : cases) {
    util::DateTime t = At(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    EXPECT_EQ(t.ticks(), c.ticks) << c.y;
    EXPECT_EQ(t.year(), c.y);
    EXPECT_EQ(t.month(), c.mo);
    EXPECT_EQ(t.day(), c.d);
    EXPECT_EQ(t.hour(), c.h);
    EXPECT_EQ(t.minute(), c.mi);
    EXPECT_EQ(t.second(), c.s);
    EXPECT_EQ(t.millisecond(), c.ms);
  }
}

TEST(DateTime, RejectsDatesThatDoNotExist) {
  EXPECT_FALSE(util::DateTime::FromParts(2023, 2, 29));
  EXPECT_FALSE(util::DateTime::FromParts(2024, 2, 30));
  EXPECT_FALSE(util::DateTime::FromParts(2024, 13, 1));
  EXPECT_FALSE(util::DateTime::FromParts(2024, 4, 31));
  EXPECT_FALSE(util::DateTime::FromParts(0, 1, 1));
  EXPECT_FALSE(util::DateTime::FromParts(2024, 1, 1, 24));
  EXPECT_TRUE(util::DateTime::FromParts(2024, 2, 29));
}

TEST(DateTime, DefaultTextForm) {
  // The 700 ms are dropped, not rounded up; the hour has no leading zero, but minutes and seconds
  // do.
  EXPECT_EQ(At(2024, 3, 5, 8, 4, 9, 700).ToString(), "2024/3/5 8:04:09");
  EXPECT_EQ(At(1999, 12, 31, 23, 59, 59).ToString(), "1999/12/31 23:59:59");
  EXPECT_EQ(At(2024, 10, 15, 0, 0, 0).ToString(), "2024/10/15 0:00:00");
}

TEST(DateUtils, UnixStartIsLocal) {
  EXPECT_EQ(DateUtils::UnixStart(), At(1970, 1, 1, 8));
  EXPECT_EQ(DateUtils::UnixEpochTicks, 621355968000000000);
}

TEST(DateUtils, StampsAndDates) {
  EXPECT_EQ(DateUtils::UnixStampToDate(0), At(1970, 1, 1, 8));
  // 1700000000 is 2023-11-14 22:13:20 UTC; the odd second must survive.
  EXPECT_EQ(DateUtils::GetUnixStampDateStr(1700000001), "2023/11/15 6:13:21");
  EXPECT_EQ(DateUtils::UnixStampToDate(1.5), At(1970, 1, 1, 8, 0, 1, 500));
  EXPECT_DOUBLE_EQ(DateUtils::DateToUnixStamp(At(2023, 11, 15, 6, 13, 21)), 1700000001);
  EXPECT_DOUBLE_EQ(DateUtils::DateToUnixStamp(At(1970, 1, 1, 8, 0, 0, 250)), 0.25);
  // One second before the epoch in local time gives 0 rather than -1: earlier dates are held at
  // zero.
  EXPECT_DOUBLE_EQ(DateUtils::DateToUnixStamp(At(1970, 1, 1, 7, 59, 59)), 0);
  EXPECT_DOUBLE_EQ(DateUtils::DateToUnixStamp(At(1900, 1, 1)), 0);
}

TEST(DateUtils, NowReadingsAgree) {
  int64_t before = DateUtils::GetNowSeconds();
  int64_t system = static_cast<int64_t>(std::time(nullptr));
  double stamp = DateUtils::GetUnixStampNow();
  int64_t ms = DateUtils::ClientNow();
  int64_t after = DateUtils::GetNowSeconds();
  EXPECT_GE(system, before);
  EXPECT_LE(system, after);
  // The zone keeps one offset, so the local stamp is the UTC one.
  EXPECT_GE(stamp, before);
  // The stamp may carry a fraction while `after` is in whole seconds, so it can exceed `after` by
  // less than one.
  EXPECT_LT(stamp, after + 1);
  EXPECT_GE(ms / 1000, before);
  EXPECT_LE(ms / 1000, after);
}

TEST(DateUtils, CurrentTextIsTheLocalClock) {
  std::string text = DateUtils::GetCurDateTimeStr();
  util::DateTime now = util::DateTime::Now();
  // Read within the same second, except when the clock ticked between the two.
  if (text != now.ToString()) {
    EXPECT_EQ(text, now.AddSeconds(-1).ToString());
  }
  // The two clocks are read one after the other, so the 28800-second difference gets a tolerance
  // of 2.
  EXPECT_NEAR(now.SecondsSince(util::DateTime::UtcNow()), 8 * 3600, 2);
}

}  // namespace
