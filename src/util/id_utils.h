#pragma once
// Ids for the scripts: random GUIDs, time-based ids, and the check of an
// 18-character resident identity number (GB 11643-1999).
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/date_time.h"

class IdUtils {
 public:
  // The first 8 hex digits of a new GUID, read as a hexadecimal number.
  static uint32_t GetNewUintId();
  // A new random (version 4) GUID as 32 lower-case hex digits, no separators.
  static std::string GetNewGuid();
  // (GetNowSeconds << 16) | the id counter after incrementing it; the 16-bit
  // counter starts at 0 and wraps, so the first id of a run ends in 1.
  static int64_t GenerateId();
  // True for a well-formed number whose check character matches. `ofAge`
  // tells whether 18 × 365 days have passed since the birth date by `now`; it
  // is set once the birth date reads, even when a later check fails.
  static bool CheckIDCard(std::string_view number, bool& ofAge, util::DateTime now = util::DateTime::Now());

 private:
  static inline std::atomic<uint16_t> s_counter{0};
};
