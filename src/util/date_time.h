#pragma once
// A wall-clock date and time without a time zone, counted in ticks of 100 ns
// since 0001-01-01 00:00:00. Whether it means local or UTC time is up to the
// caller, as with the date-times the scripts pass around; differences of two
// date-times are differences of their wall-clock readings.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace util {

class DateTime {
 public:
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
  // 1970-01-01 00:00:00 in ticks.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  constexpr DateTime() = default;
  constexpr explicit DateTime(int64_t ticks) : ticks_(ticks) {}

  // Empty for a date that does not exist (2023-02-30, month 13, year 0).
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, int millisecond = 0);
  // The wall clock of the device's time zone at the given Unix time.
  static DateTime LocalFromUnix(int64_t unixSeconds, int64_t subsecondTicks = 0);
  static DateTime Now();
  static DateTime UtcNow();

  constexpr int64_t ticks() const { return ticks_; }
  int year() const;
  int month() const;
  int day() const;
  int hour() const { return static_cast<int>(TimeOfDay() / (3600 * kTicksPerSecond)); }
  int minute() const { return static_cast<int>(TimeOfDay() / (60 * kTicksPerSecond) % 60); }
  int second() const { return static_cast<int>(TimeOfDay() / kTicksPerSecond % 60); }
  int millisecond() const { return static_cast<int>(TimeOfDay() / kTicksPerMillisecond % 1000); }

  // Rounded to the nearest tick.
  DateTime AddSeconds(double seconds) const;
  // (this - earlier) in seconds.
  double SecondsSince(DateTime earlier) const {
    return static_cast<double>(ticks_ - earlier.ticks_) / kTicksPerSecond;
  }

  // The default text form of the shell: "yyyy/M/d H:mm:ss", e.g. "2024/3/5 8:04:09"
  // (month, day and hour without leading zeros, no fraction of a second).
  std::string ToString() const;

  constexpr auto operator<=>(const DateTime&) const = default;

 private:
  int64_t TimeOfDay() const;
  int64_t ticks_ = 0;
};

}  // namespace util
