/*
 * Stamps and date-times convert by adding to, or subtracting from, one cached local start, while
 * the whole-second and millisecond readings take the UTC clock and bypass that start.
 */
#include "util/date_utils.h"

util::DateTime DateUtils::UnixStart() {
  static const util::DateTime start = util::DateTime::LocalFromUnix(0);
  return start;
}

util::DateTime DateUtils::UnixStampToDate(double seconds) { return UnixStart().AddSeconds(seconds); }

std::string DateUtils::GetUnixStampDateStr(double seconds) { return UnixStampToDate(seconds).ToString(); }

double DateUtils::DateToUnixStamp(util::DateTime date) {
  double seconds = date.SecondsSince(UnixStart());
  // Negative stamps therefore do not round-trip: -5 becomes a date before the start, which
  // converts back to 0.
  return seconds < 0 ? 0 : seconds;
}

double DateUtils::GetUnixStampNow() { return DateToUnixStamp(util::DateTime::Now()); }

std::string DateUtils::GetCurDateTimeStr() { return util::DateTime::Now().ToString(); }

int64_t DateUtils::GetNowSeconds() {
  // Integer division drops the fraction, so 15,999,999 ticks past the epoch give 1.
  return (util::DateTime::UtcNow().ticks() - UnixEpochTicks) / util::DateTime::kTicksPerSecond;
}

int64_t DateUtils::ClientNow() {
  return (util::DateTime::UtcNow().ticks() - UnixEpochTicks) / util::DateTime::kTicksPerMillisecond;
}
