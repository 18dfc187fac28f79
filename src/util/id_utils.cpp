/*
 * GUIDs come from a per-thread generator and also supply the 32-bit ids, while time-based ids join
 * the UTC second to a counter shared by all threads. The identity number check rejects step by
 * step: length, digits, region, birth date, then check character.
 */
#include "util/id_utils.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <random>

#include "util/date_utils.h"

namespace {

// Guid randomness needs no reproducibility, only independence between threads.
std::mt19937_64& GuidEngine() {
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  return engine;
}

bool ReadInt64(std::string_view text, int64_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed; from_chars alone would accept "12a" as 12.
  return ec == std::errc() && end == text.data() + text.size();
}

// The x between codes prevents matches across neighbours: 45 and 54 joined as 4554 would let 55
// through.
constexpr std::string_view kRegionCodes =
    "11x22x35x44x53x12x23x36x45x54x13x31x37x46x61x14x32x41x50x62x15x33x42x51x63x21x34x43x52x64x65x71x81x82x91";
constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
constexpr char kCheckCharacters[] = "10x98765432";
constexpr double kDaysOfAge = 18 * 365;

}  // namespace

uint32_t IdUtils::GetNewUintId() {
  std::string guid = GetNewGuid();
  uint32_t value = 0;
  std::from_chars(guid.data(), guid.data() + 8, value, 16);
  return value;
}

std::string IdUtils::GetNewGuid() {
  uint64_t high = GuidEngine()(), low = GuidEngine()();
  // Bits 12 to 15 print as the 13th hex digit, which becomes 4; the next line makes the 17th digit
  // 8, 9, a or b.
  high = (high & ~0xF000ull) | 0x4000ull;                          // version 4
  low = (low & ~(0xC000ull << 48)) | (0x8000ull << 48);            // RFC 4122 variant
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  return text;
}

int64_t IdUtils::GenerateId() {
  uint16_t counter = static_cast<uint16_t>(s_counter.fetch_add(1) + 1);
  // Second 1000 with counter 3 gives 1000 × 65536 + 3 = 65,536,003. Within one second, ids repeat
  // after 65,536 calls.
  return (DateUtils::GetNowSeconds() << 16) | counter;
}

bool IdUtils::CheckIDCard(std::string_view number, bool& ofAge, util::DateTime now) {
  ofAge = false;
  if (number.size() != 18) return false;

  int64_t first17 = 0, whole = 0;
  std::string digits(number);
  for (char& c : digits)
    if (c == 'x' || c == 'X') c = '0';
  // The lower bound forces 17 digits without a leading zero or a sign. Reading the original here
  // catches an x before the last place, which the copy has turned into 0.
  if (!ReadInt64(number.substr(0, 17), first17) || first17 < 10'000'000'000'000'000 || !ReadInt64(digits, whole))
    return false;

  if (kRegionCodes.find(number.substr(0, 2)) == std::string_view::npos) return false;

  auto field = [&](size_t pos, size_t len) {
    int value = 0;
    std::from_chars(number.data() + pos, number.data() + pos + len, value);
    return value;
  };
  std::optional<util::DateTime> birth = util::DateTime::FromParts(field(6, 4), field(10, 2), field(12, 2));
  if (!birth) return false;

  ofAge = now.SecondsSince(*birth) / 86'400 >= kDaysOfAge;
  if (birth->year() < 1920) return false;

  int sum = 0;
  // The remainder, 0 to 10, indexes the 11 check characters: a sum of 24 leaves 2, which selects
  // x.
  for (int i = 0; i < 17; ++i) sum += (number[i] - '0') * kWeights[i];
  return std::tolower(static_cast<unsigned char>(number[17])) == kCheckCharacters[sum % 11];
}
