#pragma once
// Dates for the scripts: Unix time stamps against the local start of the Unix
// era, and the current time in seconds and milliseconds.
//
// A Unix stamp here is measured from the local Unix start (1970-01-01 00:00:00
// UTC read on the device's wall clock), so stamp and date-time convert with a
// fixed offset: that of the zone in 1970. Date-times print in the shell's
// default form "yyyy/M/d H:mm:ss" (see util::DateTime::ToString).
#include <cstdint>
#include <string>

#include "util/date_time.h"

class DateUtils {
 public:
  // 1970-01-01 00:00:00 UTC on the device's wall clock, computed once.
  static util::DateTime UnixStart();
  // The Unix epoch in ticks of 100 ns since 0001-01-01.
  static constexpr int64_t UnixEpochTicks = util::DateTime::kUnixEpochTicks;

  // Seconds are doubles: a single float cannot hold a present-day stamp to the second.
  static util::DateTime UnixStampToDate(double seconds);
  static std::string GetUnixStampDateStr(double seconds);
  // Seconds from the local Unix start to the date-time; 0 when it lies before.
  static double DateToUnixStamp(util::DateTime date);
  static double GetUnixStampNow();
  static std::string GetCurDateTimeStr();
  // Whole seconds and milliseconds since the epoch, from the UTC clock.
  static int64_t GetNowSeconds();
  static int64_t ClientNow();
};
