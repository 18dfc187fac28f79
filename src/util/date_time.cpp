/*
 * Converts between calendar dates and a single count of ticks since 0001-01-01, and reads the
 * clock into that count. Dates go through day numbers of the Unix epoch, shifted by a fixed number
 * of days. A local time is stored as shifted ticks, with no record of its zone.
 */
#include "util/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace util {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Days of the Unix epoch counted from 0001-01-01.
constexpr int64_t kEpochDays = DateTime::kUnixEpochTicks / DateTime::kTicksPerDay;

// Rounds down where plain division rounds toward zero: FloorDiv(-1, 10) is -1, not 0. Times before
// an epoch thus land in the right day or second. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

year_month_day Civil(int64_t ticks) {
  int64_t dayNumber = FloorDiv(ticks, DateTime::kTicksPerDay) - kEpochDays;
  return year_month_day{sys_days{days{dayNumber}}};
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                      std::chrono::day{static_cast<unsigned>(day)}};
  // Settles month lengths and leap years: 29 February passes for 2024 and fails for 2023.
  if (!date.ok()) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return std::nullopt;
  int64_t dayNumber = sys_days{date}.time_since_epoch().count() + kEpochDays;
  int64_t seconds = hour * 3600 + minute * 60 + second;
  return DateTime(dayNumber * kTicksPerDay + seconds * kTicksPerSecond + millisecond * kTicksPerMillisecond);
}

// For second 0 in a zone eight hours ahead, the offset is 28800 and the result reads 1970-01-01
// 08:00.
DateTime DateTime::LocalFromUnix(int64_t unixSeconds, int64_t subsecondTicks) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_gmtoff is the zone's offset at that instant, daylight saving included.
  return DateTime(kUnixEpochTicks + (unixSeconds + tm.tm_gmtoff) * kTicksPerSecond + subsecondTicks);
}

DateTime DateTime::Now() {
  int64_t utc = UtcNow().ticks_ - kUnixEpochTicks;
  // Flooring keeps the remainder from going negative: one tick before 1970 splits into second -1
  // plus kTicksPerSecond - 1 ticks.
  return LocalFromUnix(FloorDiv(utc, kTicksPerSecond), utc - FloorDiv(utc, kTicksPerSecond) * kTicksPerSecond);
}

DateTime DateTime::UtcNow() {
  using namespace std::chrono;
  auto sinceEpoch = duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(
      system_clock::now().time_since_epoch());
  return DateTime(kUnixEpochTicks + sinceEpoch.count());
}

int DateTime::year() const { return static_cast<int>(Civil(ticks_).year()); }
int DateTime::month() const { return static_cast<int>(static_cast<unsigned>(Civil(ticks_).month())); }
int DateTime::day() const { return static_cast<int>(static_cast<unsigned>(Civil(ticks_).day())); }

int64_t DateTime::TimeOfDay() const { return ticks_ - FloorDiv(ticks_, kTicksPerDay) * kTicksPerDay; }

DateTime DateTime::AddSeconds(double seconds) const {
  // Rounded to the nearest tick, since a fraction such as 0.1 is inexact in binary and truncating
  // could lose a tick.
  return DateTime(ticks_ + static_cast<int64_t>(std::llround(seconds * kTicksPerSecond)));
}

std::string DateTime::ToString() const {
  year_month_day date = Civil(ticks_);
  char buf[48];
  // Date and hour are unpadded, minutes and seconds have two digits: 2024/3/5 7:04:09. Fractions
  // of a second are dropped.
  std::snprintf(buf, sizeof buf, "%d/%u/%u %d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), hour(), minute(), second());
  return buf;
}

}  // namespace util
