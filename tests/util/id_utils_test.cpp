/*
 * Tests the identity number check and the id generators. Small builders assemble 18-character
 * numbers from region, birth date and sequence and compute the check character independently, so a
 * case can break a single property and leave the others intact. Ages are measured against a fixed
 * moment, except in one test that uses the real clock. The generator tests check form, variety and
 * how the counter moves.
 */
#include "util/id_utils.h"

#include <gtest/gtest.h>

#include <set>

#include "util/date_utils.h"

namespace {

// The check character of ISO 7064 MOD 11-2 over 17 digits, computed here from
// the published weights.
char CheckCharacter(const std::string& first17) {
  static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (first17[i] - '0') * weights[i];
  // The remainder, 0 to 10, picks the character, and 2 gives X. For 11010519900307123 the weighted
  // sum is 190, 190 % 11 is 3, and the check character is '9'.
  return "10X98765432"[sum % 11];
}

// The value must be non-negative and fit the width; a longer one would make the unsigned
// subtraction wrap. Pad(7, 2) gives "07".
std::string Pad(int value, int width) {
  std::string s = std::to_string(value);
  return std::string(width - s.size(), '0') + s;
}

// Region 110105 (a Beijing district), the birth date, a sequence number and its check character.
std::string Number(int year, int month, int day, int sequence = 123, std::string region = "110105") {
  // 6 + 4 + 2 + 2 + 3 digits make 17. The date is not checked, which lets the tests build February
  // 30 with a correct check character.
  std::string first17 = region + Pad(year, 4) + Pad(month, 2) + Pad(day, 2) + Pad(sequence, 3);
  return first17 + CheckCharacter(first17);
}

std::string WithLast(std::string number, char last) {
  number[17] = last;
  return number;
}

// A number whose check character is X.
std::string NumberEndingInX() {
  // Only the sequence varies, so the region and date stay valid. An empty result means no X was
  // found, which the caller asserts against.
  for (int sequence = 0; sequence < 1000; ++sequence) {
    std::string n = Number(1985, 7, 14, sequence);
    if (n[17] == 'X') return n;
  }
  return "";
}

const util::DateTime kNow = *util::DateTime::FromParts(2026, 12, 23, 9, 30);

util::DateTime DaysBefore(util::DateTime t, int days) {
  // Cut to midnight first, so the 9:30 in kNow does not affect the birth date.
  util::DateTime midnight = *util::DateTime::FromParts(t.year(), t.month(), t.day());
  return util::DateTime(midnight.ticks() - days * util::DateTime::kTicksPerDay);
}

std::string BornDaysBefore(int days) {
  util::DateTime birth = DaysBefore(kNow, days);
  return Number(birth.year(), birth.month(), birth.day());
}

// Returns a digit that differs from `c`, whatever `c` is.
char OtherDigit(char c) { return c == '5' ? '6' : '5'; }

TEST(IdUtils, CheckIDCard) {
  const std::string valid = Number(1990, 3, 7);
  const std::string x = NumberEndingInX();
  ASSERT_FALSE(x.empty());
  const std::string born1919 = Number(1919, 6, 1);
  // The two results are separate. A wrong check character or a birth in 1919 makes the number
  // invalid but still reports the age; a bad length, region, date or character leaves ofAge false.
  // Of age means 18 * 365 = 6570 days, with leap days not added: 6570 days before 2026-12-23 is
  // 2008-12-27, four days short of the eighteenth birthday.
  struct Case {
    std::string name, number;
    bool valid, ofAge;
  } cases[] = {
      {"valid adult", valid, true, true},
      {"check character X", x, true, true},
      {"check character x", WithLast(x, 'x'), true, true},
      {"wrong check digit", WithLast(valid, OtherDigit(valid[17])), false, true},
      {"X where a digit belongs", WithLast(valid, 'X'), false, true},
      {"born 1919: of age but refused", born1919, false, true},
      {"born 1920", Number(1920, 1, 1), true, true},
      {"minor", Number(2015, 5, 1), true, false},
      {"exactly 18 x 365 days", BornDaysBefore(6570), true, true},
      {"one day short", BornDaysBefore(6569), true, false},
      {"17 characters", valid.substr(0, 17), false, false},
      {"19 characters", valid + "1", false, false},
      {"empty", "", false, false},
      {"unknown region 10", Number(1990, 3, 7, 123, "100105"), false, false},
      {"unknown region 19", Number(1990, 3, 7, 123, "190105"), false, false},
      {"region 91", Number(1990, 3, 7, 123, "910105"), true, true},
      {"February 30", Number(1990, 2, 30), false, false},
      {"month 13", Number(1990, 13, 1), false, false},
      {"day 0", Number(1990, 1, 0), false, false},
      {"x inside the digits", valid.substr(0, 10) + "x" + valid.substr(11), false, false},
      {"letter at the end", WithLast(valid, 'Y'), false, false},
      {"sign in front", "-" + valid.substr(1), false, false},
      {"space at the end", WithLast(valid, ' '), false, false},
  };
  for (const Case& c : cases) {
    bool ofAge = !c.ofAge;  // must be overwritten in every case
    EXPECT_EQ(IdUtils::CheckIDCard(c.number, ofAge, kNow), c.valid) << c.name << " " << c.number;
    EXPECT_EQ(ofAge, c.ofAge) << c.name << " " << c.number;
  }
}

TEST(IdUtils, CheckIDCardUsesTheClock) {
  bool ofAge = false;
  EXPECT_TRUE(IdUtils::CheckIDCard(Number(1990, 3, 7), ofAge));
  EXPECT_TRUE(ofAge);
}

TEST(IdUtils, GuidForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string g = IdUtils::GetNewGuid();
    ASSERT_EQ(g.size(), 32u);
    for (char c : g) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << g;
    // In a version 4 UUID written without dashes, position 12 holds the version, and position 16
    // holds the variant, one of 8, 9, a or b.
    EXPECT_EQ(g[12], '4') << g;
    EXPECT_NE(std::string("89ab").find(g[16]), std::string::npos) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(IdUtils, UintIdsVary) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 100; ++i) seen.insert(IdUtils::GetNewUintId());
  // Allows up to four repeats among the hundred, since the ids are not promised to be unique.
  EXPECT_GT(seen.size(), 95u);
}

TEST(IdUtils, GeneratedIdsCountWithinASecond) {
  // Retried when the clock's second changes between the two calls.
  for (int attempt = 0; attempt < 5; ++attempt) {
    int64_t before = DateUtils::GetNowSeconds();
    int64_t a = IdUtils::GenerateId();
    int64_t b = IdUtils::GenerateId();
    // If the second changed, the ids may carry different times, so the attempt is dropped without
    // a failure.
    if (DateUtils::GetNowSeconds() != before) continue;
    EXPECT_EQ(a >> 16, before);
    // The seconds sit above a 16-bit counter. The mask keeps a wrap inside the counter: after
    // 0xFFFF comes 0, and the seconds are unchanged.
    EXPECT_EQ(b, ((a + 1) & 0xFFFF) | (before << 16));
    return;
  }
  FAIL() << "the clock never held still";
}

TEST(IdUtils, CounterWrapsAfter65536Ids) {
  uint16_t first = static_cast<uint16_t>(IdUtils::GenerateId() & 0xFFFF);
  bool passedZero = false;
  for (int i = 1; i < 65536; ++i) passedZero |= (IdUtils::GenerateId() & 0xFFFF) == 0;
  EXPECT_TRUE(passedZero);
  // One call before the loop and 65535 in it use up the 65536 counter values, so this call returns
  // to the first. Only the low 16 bits are compared, since the seconds may have moved on.
  EXPECT_EQ(IdUtils::GenerateId() & 0xFFFF, first);
}

}  // namespace
